// The doctors' work and the appointment table.

#include "app/sharedstate.h"
#include "data/numbers.h"
#include "data/schema.h"
#include "data/textexport.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"
#include "reports/visitreports.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString MoneyPattern = QStringLiteral("###,###,##0.00");

// Turns UTF-8 literals into QString; this file uses it for every Thai caption and QStringLiteral
// for ASCII-only text.
QString S(const char* text) { return QString::fromUtf8(text); }

// The condition compares the column's date key rather than the raw text. The named parameters
// :mBegin and :mEnd are never bound in this file: each statement built here leaves them out of its
// own bindings.
QString periodOf(const QString& column)
{
    return DateKeySql(column) + QStringLiteral(" between :mBegin and :mEnd");
}

// Configures the all-or-one-doctor choice shared by both reports. presence is either empty or a
// condition that ends in " and ", and it is placed before the period condition so the doctor list
// uses the same filters as the report rows.
void doctorChoice(PeriodChoice& c, const QString& title, const QString& dateColumn, const QString& presence)
{
    c.field = PeriodChoice::Field::Doctors;
    c.title = title;
    c.allCaption = S("0. ทั้งหมด");
    c.oneCaption = S("1. เฉพาะราย");
    c.fieldLabel = S("ชื่อแพทย์ที่ต้องการให้แสดง");
    // The doctors of the period, whatever the state of their visits.
    c.doctorsStatement = [dateColumn, presence](const PeriodRequest&) {
        // Binds nothing of its own and ignores the request, so the list depends only on the period
        // values bound to :mBegin and :mEnd.
        return PeriodStatement{QStringLiteral("select distinct MAKER_NAME from service where ") + presence +
                                   periodOf(dateColumn) + QStringLiteral(" order by MAKER_NAME"),
                               {}};
    };
}

// --- Doctors' work ---

PageDocument doctorWorkDocument(const PeriodRows& rows, const PeriodPrintContext& ctx)
{
    const MarginsMm margins{6.4, 9.9, 7.6, 9.9};
    // The page header, detail and footer bands below fill in this period layout; width is the
    // printable width left inside the margins.
    ReportDefinition def = PeriodLayout(S(" รายงานผลงานแพทย์"), margins, 2);
    const double width = PeriodLayoutWidth(margins);
    ReportBand& h = def.pageHeader;
    h.height = 18;
    h.hline(0, 10, width);
    h.label(13.5, 11, S("เลขที่")).bold();
    h.label(32.8, 11, S("แพทย์")).bold();
    h.label(83.9, 11, S("ลูกค้า")).bold();
    // Right-aligned labels and fields share a right edge with their column: 156.9 for the amount
    // and about 199 for the doctor's share, so headers, values and totals line up.
    h.label(0, 11, S("เป็นเงินรวม"), 26).rightAt(156.9).bold();
    h.label(159.0, 11, S("อัตรา %"), 14).centre().bold();
    h.label(0, 11, S("% แพทย์"), 24).rightAt(198.9).bold();
    h.hline(0, 17, width);
    ReportBand& d = def.detail;
    d.height = 5.8;
    d.field(2.4, 0, 30, QStringLiteral("SERV_NO")).centre().named(QStringLiteral("serv_no"));
    d.field(32.8, 0, 50, QStringLiteral("MAKER_NAME")).named(QStringLiteral("maker_name"));
    d.field(84.1, 0, 45, QStringLiteral("CUST_NAME")).named(QStringLiteral("cust_name"));
    d.field(0, 0, 26, QStringLiteral("TOTAL")).rightAt(156.9).pattern(MoneyPattern).named(QStringLiteral("amount"));
    d.field(158.8, 0, 14, QStringLiteral("MAKER_PERC")).centre().pattern(S("##0.00")).named(QStringLiteral("maker_perc"));
    d.field(0, 0, 26, QStringLiteral("FOR_MAKER")).rightAt(199.2).pattern(MoneyPattern).named(QStringLiteral("for_maker"));
    ReportBand& f = def.pageFooter;
    f.height = 9;
    f.hline(0, 0.5, width);
    f.label(113.5, 1.5, S("รวมเงิน")).bold().named(QStringLiteral("totalLabel"));
    // The footer texts are formatted once, when the document is built, from every row. Each page's
    // footer therefore repeats the grand totals, not a page subtotal. total(0) sits under the
    // amount column and total(1) under the doctor's share column.
    f.label(0, 1.5, FormatNumber(rows.total(0), MoneyPattern), 36).rightAt(156.7).named(QStringLiteral("total"));
    f.label(0, 1.5, FormatNumber(rows.total(1), MoneyPattern), 36).rightAt(199.2).named(QStringLiteral("shareTotal"));
    f.hline(0, 8, width);
    // Adds the period's cover text to the layout; the two numbers are passed through to
    // AddCoverLine unchanged.
    AddCoverLine(def, PeriodCoverText(ctx.request.period()), 8, 6);
    return layoutReport(def, rows.reportRows());
}

// --- Appointments ---

PageDocument appointmentDocument(const PeriodRows& rows, const PeriodPrintContext& ctx)
{
    const MarginsMm margins{10, 10, 10, 10};
    ReportDefinition def = PeriodLayout(S(" รายงานการนัดพบแพทย์"), margins, 2);
    const double width = PeriodLayoutWidth(margins);
    ReportBand& h = def.pageHeader;
    ReportBand& d = def.detail;
    d.height = 5.8;
    // All doctors: the doctor is a column and the header is 18 high. One doctor: the name moves
    // into a 29-high header, and the visit's date and number take its place in the detail.
    if (!ctx.request.filter.one) {
        h.height = 18;
        h.hline(0, 10, width);
        h.label(0.8, 11, S("ชื่อแพทย์")).bold();
        h.label(47.6, 11, S("ชื่อลูกค้า")).bold();
        h.label(106.1, 11, S("วันที่นัด")).bold();
        h.label(123.8, 11, S("เวลานัด")).bold();
        h.label(0, 11, S("วัตถุประสงค์การนัด"), 40).rightAt(194.8).bold();
        h.hline(0, 17, width);
        d.field(0.5, 0, 46, QStringLiteral("MAKER_NAME")).named(QStringLiteral("maker_name"));
        d.field(47.6, 0, 50, QStringLiteral("CUST_NAME")).named(QStringLiteral("cust_name"));
        d.field(99.7, 0, 20, QStringLiteral("APP_DATE")).centre().named(QStringLiteral("app_date"));
        d.field(123.3, 0, 12, QStringLiteral("APP_TIME")).centre().named(QStringLiteral("app_time"));
        d.field(0, 0, 58, QStringLiteral("APP_FOR")).rightAt(194.7).named(QStringLiteral("app_for"));
    } else {
        // With no rows, the doctor's name falls back to the filter's text; otherwise it is
        // MAKER_NAME of the row at ctx.currentRow.
        const QString doctor = rows.isEmpty() ? ctx.request.filter.text : rows.text(ctx.currentRow, QStringLiteral("MAKER_NAME"));
        h.height = 29;
        h.label(1.3, 14.8, S("ชื่อแพทย์")).bold();
        h.label(20.6, 14.8, doctor, 100).named(QStringLiteral("doctor"));
        h.hline(0, 21, width);
        h.label(1.6, 22, S("วันที่ตรวจรักษา")).bold();
        h.label(28.3, 22, S("เลขใบสำคัญ")).bold();
        h.label(50.0, 22, S("ชื่อลูกค้า")).bold();
        h.label(106.1, 22, S("วันที่นัด")).bold();
        h.label(124.1, 22, S("เวลานัด")).bold();
        h.label(0, 22, S("วัตถุประสงค์การนัด"), 40).rightAt(194.8).bold();
        h.hline(0, 28, width);
        d.field(1.6, 0, 21, QStringLiteral("SERV_DATE")).named(QStringLiteral("serv_date"));
        d.field(23.3, 0, 26, QStringLiteral("SERV_NO")).centre().named(QStringLiteral("serv_no"));
        d.field(50.3, 0, 49, QStringLiteral("CUST_NAME")).named(QStringLiteral("cust_name"));
        d.field(101.9, 0, 20, QStringLiteral("APP_DATE")).centre().named(QStringLiteral("app_date"));
        d.field(123.6, 0, 12, QStringLiteral("APP_TIME")).centre().named(QStringLiteral("app_time"));
        d.field(0, 0, 58, QStringLiteral("APP_FOR")).rightAt(194.7).named(QStringLiteral("app_for"));
    }
    AddCoverLine(def, PeriodCoverText(ctx.request.period()), 8, 6);
    return layoutReport(def, rows.reportRows());
}

// Written near the end of every export file, just before the clinic's contact line.
const QString AppointmentWeb = QStringLiteral("www.quorvex.com");

// A doctor's number of the registry stands for the name the visits carry.
QString doctorName(const Connection& c, const QString& given)
{
    // The given text is bound as MAK_NO. When the read fails or finds no maker, the given text is
    // returned unchanged, so a doctor's name given instead of a number passes straight through to
    // the MAKER_NAME filter.
    const auto name = FetchValue(c, QStringLiteral("select MAK_NAME from maker where MAK_NO = :pmak_no"), {{"pmak_no", given}});
    return name && name->has_value() ? (*name)->toString() : given;
}

} // namespace

// Builds the doctors' work report: each visit of the period with its total, the doctor's
// percentage and the doctor's share, with totals over TOTAL and FOR_MAKER.
PeriodReport DoctorWorkReport()
{
    PeriodReport r;
    r.objectName = QStringLiteral("TfMaster6");
    r.caption = S(" ผลงานแพทย์");
    r.statement = [](const PeriodFilter& f) {
        QString sql = QStringLiteral("select SERV_NO, SERV_DATE, CUST_NAME, RECV_DATE, SUM, TOTAL, PROCESS, MAKER_NAME,"
                                     " MAKER_PERC, FOR_MAKER from service where ") + periodOf(QStringLiteral("SERV_DATE"));
        QVariantMap b;
        if (f.one) {
            // One doctor: every state of the visits.
            sql += QStringLiteral(" and MAKER_NAME = :mmCust_Name");
            // The bound value is the doctor's name from the filter, compared with MAKER_NAME.
            b.insert(QStringLiteral("mmCust_Name"), f.text);
        } else {
            // All doctors: visits with PROCESS below 1 are left out, while one doctor's run keeps
            // them. The all-doctors total can therefore be smaller than the sum of the
            // single-doctor totals.
            sql += QStringLiteral(" and PROCESS >= 1");
        }
        return PeriodStatement{sql + QStringLiteral(" order by SERV_NO"), b};
    };
    r.totalColumns = {QStringLiteral("TOTAL"), QStringLiteral("FOR_MAKER")};
    // An empty presence means the doctor list is drawn from every visit dated in the period by
    // SERV_DATE.
    doctorChoice(r.choice, S("แสดง"), QStringLiteral("SERV_DATE"), QString());
    r.grid = {{S("เลฃที่"), "SERV_NO", {}},        {S("แพทย์"), "MAKER_NAME", {}},
              {S("ลูกค้า"), "CUST_NAME", {}, ColumnFit::Stretch},       {S("เป็นเงินรวม"), "TOTAL", MoneyPattern},
              {S("อัตรา %"), "MAKER_PERC", MoneyPattern}, {S("% แพทย์"), "FOR_MAKER", MoneyPattern}};
    r.footerTotal = 1;
    // The "btnReport" button lays the rows out with doctorWorkDocument.
    r.printouts = {{"btnReport", S("&รายงาน"), doctorWorkDocument}};
    return r;
}

// Builds the appointment table: the visits that carry an appointment whose APP_DATE falls in the
// period, not their visit date.
PeriodReport AppointmentReport()
{
    PeriodReport r;
    r.objectName = QStringLiteral("Trep_appointment");
    r.caption = S(" รายการนัด");
    r.period.fromLabel = S("วันที่ตรวจตั้งแต่");
    // A blank or all-space APP_DATE means no appointment. The same condition keeps such visits out
    // of both the rows and the doctor list.
    const QString present = QStringLiteral("trim(APP_DATE) <> '' and ");
    r.statement = [present](const PeriodFilter& f) {
        QString sql = QStringLiteral("select SERV_NO, SERV_DATE, CUST_NAME, APP_DATE, APP_TIME, APP_FOR, MAKER_NO,"
                                     " MAKER_NAME from service where ") + present + periodOf(QStringLiteral("APP_DATE"));
        QVariantMap b;
        // One doctor is ordered by MAKER_NAME and then SERV_NO; all doctors are ordered by SERV_NO
        // alone.
        if (f.one) {
            sql += QStringLiteral(" and MAKER_NAME = :mmCust_Name order by MAKER_NAME, SERV_NO");
            b.insert(QStringLiteral("mmCust_Name"), f.text);
        } else {
            sql += QStringLiteral(" order by SERV_NO");
        }
        return PeriodStatement{sql, b};
    };
    // Passing present limits the doctor list to doctors who have an appointment in the period.
    doctorChoice(r.choice, S("  เลือกชื่อแพทย์  "), QStringLiteral("APP_DATE"), present);
    r.grid = {{S("แพทย์"), "MAKER_NAME", {}},  {S("ชื่อลูกค้า"), "CUST_NAME", {}, ColumnFit::Stretch},
              {S("วันที่นัด"), "APP_DATE", {}},   {S("เวลานัด"), "APP_TIME", {}},
              {S("วัตถุประสงค์"), "APP_FOR", {}}, {S("เลขที่ใบสำคัญ"), "SERV_NO", {}},
              {S("วันที่รักษา"), "SERV_DATE", {}}};
    r.printouts = {{"btnReport", S("&รายงาน"), appointmentDocument}};
    r.width = 960;
    return r;
}

// The doctor's line always reads row 0. With two appointments the list holds 3 header lines, 4
// lines for each appointment and 4 closing lines, 15 in all.
QStringList AppointmentExportLines(const PeriodRows& rows, const QString& contact)
{
    QStringList lines{QStringLiteral("<Quorvex Velinka 5.0>"), QStringLiteral("Appointment For .."),
                      QStringLiteral("Dr. : ") + rows.text(0, QStringLiteral("MAKER_NAME"))};
    for (int r = 0; r < rows.count(); ++r) {
        // Each appointment begins with a line holding a single carriage return, which serves as
        // its separator in the written file.
        lines << QStringLiteral("\r");
        lines << rows.text(r, QStringLiteral("APP_DATE")) + QStringLiteral("  Time ") + rows.text(r, QStringLiteral("APP_TIME"));
        lines << rows.text(r, QStringLiteral("CUST_NAME"));
        lines << QStringLiteral("Rem. ") + rows.text(r, QStringLiteral("APP_FOR"));
    }
    // Two lines of a single space come before the web line and the clinic's contact.
    lines << QStringLiteral(" ") << QStringLiteral(" ") << AppointmentWeb << contact;
    return lines;
}

DbResult<QString> ReadAppointmentContact(const Connection& c)
{
    // A failed settings read is passed on unchanged; otherwise the name and the phone number are
    // each trimmed and joined as "name  Tel. phone".
    const auto settings = ReadClinicSettings(c);
    if (!settings) return settings.failure();
    return settings->business.name.trimmed() + QStringLiteral("  Tel. ") + settings->business.tel.trimmed();
}

// DataFolder is joined to the file name with no separator added.
QString AppointmentExportFile() { return shared().DataFolder + QStringLiteral("Appointment.txt"); }

// The spreadsheet's path is derived from the text export's path by SpreadsheetPathFor.
QString AppointmentSheetFile() { return SpreadsheetPathFor(AppointmentExportFile()); }

DoctorWorkScreen::DoctorWorkScreen(QWidget* parent) : PeriodReportScreen(DoctorWorkReport(), parent) {}

AppointmentReportScreen::AppointmentReportScreen(QWidget* parent) : PeriodReportScreen(AppointmentReport(), parent)
{
    // Adds a text export button and a spreadsheet export button next to the period report's own
    // buttons.
    QPushButton* exportButton = addButton("btnExport", S("E&xport"));
    connect(exportButton, &QPushButton::clicked, this, [this] { exportAppointments(); });
    QPushButton* sheetButton = addButton("btnExportXlsx", QStringLiteral("Excel (.xlsx)"));
    connect(sheetButton, &QPushButton::clicked, this, [this] { exportSheet(); });

    // The export panel stays hidden until an export fills it. Its Back button only hides the
    // panel, so the report and its rows stay as they were.
    auto* panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("pnlExport"));
    auto* box = new QVBoxLayout(panel);
    exportPath_ = new QLabel(S("กำลังเขียนข้อมูลลงแฟ้ม "), panel);
    exportPath_->setObjectName(QStringLiteral("lblExportFile"));
    box->addWidget(exportPath_);
    box->addWidget(new QLabel(S("สามารถนำเข้าโทรศัพท์มือถือ / PDA ได้"), panel));
    exportText_ = new QPlainTextEdit(panel);
    exportText_->setObjectName(QStringLiteral("memExport"));
    exportText_->setReadOnly(true);
    box->addWidget(exportText_);
    QPushButton* back = makeButton(panel, "btnBack", S("กลับ"));
    box->addWidget(back, 0, Qt::AlignRight);
    connect(back, &QPushButton::clicked, panel, &QWidget::hide);
    panel->hide();
    exportPanel_ = panel;
    screenLayout()->addWidget(panel);
}

bool AppointmentReportScreen::exportAppointments()
{
    // The contact is read first; when that read fails, nothing is shown and nothing is written.
    const DbResult<QString> contact = ReadAppointmentContact(connection());
    if (!contact) {
        TellFailure(contact.failure());
        return false;
    }
    const QString file = AppointmentExportFile();
    const QStringList lines = AppointmentExportLines(rows(), *contact);
    // The panel and its text are filled before writing, so the user sees the lines even when the
    // write then fails.
    exportPanel_->show();
    exportPath_->setText(file);
    // The text box shows a line of a single carriage return as an empty line.
    QStringList shown = lines;
    shown.replaceInStrings(QStringLiteral("\r"), QString());
    exportText_->setPlainText(shown.join(QLatin1Char('\n')));
    // The file is written in the CP874 code page, with the carriage-return lines kept. A failure
    // names the file, asks the user to check the folder and press Export again, and adds the
    // refusal's message.
    if (const AttemptStatus written = WriteCp874Lines(file, lines); !written) {
        messages().error(S("เขียนแฟ้ม ") + file +
                         S(" ไม่ได้ ตรวจดูว่าโฟลเดอร์ข้อมูลมีอยู่และเขียนได้ และแฟ้มไม่ได้เปิดอยู่ในโปรแกรมอื่น แล้วกด Export อีกครั้ง\n\n") +
                         RefusalMessage(written.refusal()));
        return false;
    }
    return true;
}

bool AppointmentReportScreen::exportSheet()
{
    // Refuses when the last run found no rows and says so, instead of writing an empty sheet.
    if (!lastRunFoundRows()) {
        messages().information(NoDataText());
        return false;
    }
    return ExportSpreadsheet(AppointmentSheetFile(), PeriodSheet(report(), rows()));
}

namespace {

// The command-line export: the same lines as the screen's export, with failures returned as
// refusals instead of messages; the print context is not used.
AttemptStatus writeAppointments(const Connection& c, const PeriodRows& rows, const PeriodPrintContext&, const QString& file)
{
    const DbResult<QString> contact = ReadAppointmentContact(c);
    if (!contact) return Refused(contact.failure());
    const AttemptStatus written = WriteCp874Lines(file, AppointmentExportLines(rows, *contact));
    if (!written) return Refused(QStringLiteral("cannot write %1: %2").arg(file, RefusalMessage(written.refusal())));
    return written;
}

} // namespace

void RegisterDoctorReportPrintables()
{
    // Both reports take an optional doctor option, passed through doctorName so that a maker's
    // number is turned into the name the visits carry. The appointments report is also registered
    // as an export that writes AppointmentExportFile.
    RegisterPeriodPrintable(QStringLiteral("doctors-work"), S("รายงานผลงานแพทย์ (--doctor ชื่อหรือรหัสแพทย์: เฉพาะราย)"),
                            DoctorWorkReport(), QStringLiteral("doctor"), {}, doctorName);
    RegisterPeriodPrintable(QStringLiteral("appointments"),
                            S("รายงานการนัดพบแพทย์ (--doctor: เฉพาะราย), --export เขียนแฟ้มนัด (หรือ .xlsx)"), AppointmentReport(),
                            QStringLiteral("doctor"), writeAppointments, doctorName);
    RegisterPeriodExport(QStringLiteral("appointments"), S("แฟ้มนัด Appointment.txt ในโฟลเดอร์ข้อมูล (--doctor: เฉพาะราย)"),
                         AppointmentReport(), QStringLiteral("doctor"), writeAppointments, AppointmentExportFile,
                         doctorName);
}
