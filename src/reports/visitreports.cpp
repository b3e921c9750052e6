/*
 * Describes the visit reports built on PeriodReport: the income summary, the treatment summary,
 * the treatment detail, treatments by disease and treatments by disease group. Each report
 * function fills a PeriodReport with a statement built from the chosen filter, the grid columns,
 * the total columns, the printouts and, for some, a chart. The screen classes hand that
 * description to PeriodReportScreen, and RegisterVisitReportPrintables hands the same descriptions
 * to the headless print and export commands, so a window and its command read the same rows. The
 * document builders lay ReportDefinition bands over the rows. The detail report adds CSV and
 * spreadsheet export, written from the rows of its last run.
 */
#include "reports/visitreports.h"

#include "app/sharedstate.h"
#include "data/numbers.h"
#include "data/schema.h"
#include "data/textexport.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"
#include "reports/reportcharts.h"

#include <QPushButton>

namespace {

// Both patterns show two decimals and at least one digit before the point. FooterPattern has one
// group fewer of leading positions.
const QString MoneyPattern = QStringLiteral("###,###,##0.00");
const QString FooterPattern = QStringLiteral("##,###,##0.00");
const MarginsMm TenMm{10, 10, 10, 10};

QString S(const char* text) { return QString::fromUtf8(text); }

// The visit date's key between the period's keys.
QString inPeriod(const QString& column = QStringLiteral("SERV_DATE"))
{
    // None of the statements below binds :mBegin or :mEnd itself; they bind only their own names.
    return DateKeySql(column) + QStringLiteral(" between :mBegin and :mEnd");
}

// Every state of a visit (0, 1 and 2), as the treatment reports select them.
const QString AnyProcess = QStringLiteral(" and PROCESS in (:mProcess1, :mProcess2, :mProcess3)");

// The three values fill the three placeholders of AnyProcess and of the detail statement's own
// PROCESS filter, so the names have to stay in step with both.
QVariantMap processBindings()
{
    return {{QStringLiteral("mProcess1"), 0}, {QStringLiteral("mProcess2"), 1}, {QStringLiteral("mProcess3"), 2}};
}

// Shared by the summary and disease statements. The group statement appends ", SICK_GROUP" after
// this list.
const QString SummaryColumns = QStringLiteral(
    "select SERV_NO, SERV_DATE, CUST_NAME, MAKER_NO, MAKER_NAME, RECV_DATE, TOTAL, PROCESS, SICKNESS, REM2");

// With the group column the grid has 8 columns, the group placed just before the amount; without
// it the grid has 7.
QList<PeriodGridColumn> summaryGrid(bool withGroup)
{
    QList<PeriodGridColumn> g{{S("เลขที่"), "SERV_NO", {}},   {S("วันที่"), "SERV_DATE", {}},
                              {S("แพทย์"), "MAKER_NO", {}},    {S("ลูกค้า"), "CUST_NAME", {}, ColumnFit::Stretch},
                              {S("อาการป่วย"), "SICKNESS", {}}};
    if (withGroup) g.append({S("กลุ่มโรค"), "SICK_GROUP", {}});
    g.append({S("จำนวนเงิน"), "TOTAL", MoneyPattern});
    g.append({S("อาการ"), "REM2", {}});
    return g;
}

// The footer of the visit reports: "รวมเงิน" and the amount between two
// rules, on every page.
void totalFooter(ReportDefinition& def, const QString& amount, double rightEdge)
{
    // The label sits 62 mm left of the right edge, and the amount is right-aligned in a 36 mm box
    // ending at that edge. The amount is text formatted beforehand, so every page repeats the
    // whole period's total.
    const double width = PeriodLayoutWidth(def.margins);
    ReportBand& f = def.pageFooter;
    f.height = 9;
    f.hline(0, 0.5, width);
    f.label(rightEdge - 62, 1.5, S("รวมเงิน")).bold().named(QStringLiteral("totalLabel"));
    f.label(0, 1.5, amount, 36).rightAt(rightEdge).named(QStringLiteral("total"));
    f.hline(0, 8, width);
}

// The column headings' band between two rules.
ReportBand& headings(ReportDefinition& def, double y)
{
    // The header grows to y + 8 so that both rules fit. Callers put their heading labels at y + 1,
    // between the rules; with y = 10 the labels go at 11 and the rules at 10 and 17.
    const double width = PeriodLayoutWidth(def.margins);
    def.pageHeader.height = y + 8;
    def.pageHeader.hline(0, y, width);
    def.pageHeader.hline(0, y + 7, width);
    return def.pageHeader;
}

// With a chart on the first page: the chart between the title and the
// column headings there; the headings, between their two rules, in the
// column header band at y (on every page, where the page header's were).
ReportBand& headingsUnderChart(ReportDefinition& def, double y, const BarChart& chart)
{
    const double width = PeriodLayoutWidth(def.margins);
    // The page header keeps only the title's height y. The headings move to the column header
    // band, with rules at 0 and 7, so their labels go at 1 there.
    def.pageHeader.height = y;
    AddFirstPageChart(def, chart);
    ReportBand& c = def.columnHeader;
    c.height = 8;
    c.hline(0, 0, width);
    c.hline(0, 7, width);
    return c;
}

// --- Income summary ---

PageDocument incomeDocument(const PeriodRows& rows, const PeriodPrintContext& ctx)
{
    // The date heading follows the category: "0", "1" and "2" each get their own heading text, and
    // any other category gets the plain one.
    const IncomeCaptions captions = IncomeReportCaptions(ctx.category);
    ReportDefinition def = PeriodLayout(captions.title, TenMm, 2);
    ReportBand& h = headingsUnderChart(def, 10, IncomeChart(rows, ctx.request));
    h.label(11.4, 1, S("เลขที่")).bold();
    h.label(35.2, 1, captions.dateHeading).bold().named(QStringLiteral("dateHeading"));
    h.label(68.0, 1, S("ลูกค้า")).bold();
    h.label(0, 1, S("จำนวนเงิน"), 30).rightAt(193).bold();
    ReportBand& d = def.detail;
    d.height = 5.8;
    d.field(0.8, 0, 30, QStringLiteral("SERV_NO")).centre().named(QStringLiteral("serv_no"));
    d.field(35.5, 0, 20, QStringLiteral("SERV_DATE")).centre().named(QStringLiteral("serv_date"));
    d.field(68.0, 0, 90, QStringLiteral("CUST_NAME")).named(QStringLiteral("cust_name"));
    d.field(0, 0, 32, QStringLiteral("TOTAL")).rightAt(192.8).pattern(FooterPattern).named(QStringLiteral("amount"));
    // The footer total is rows.total(), formatted with the same pattern as the amount column.
    totalFooter(def, FormatNumber(rows.total(), FooterPattern), 192.8);
    AddCoverLine(def, PeriodCoverText(ctx.request.period()), 8, 6);
    return layoutReportFromFeed(def, rows.rowFeed());
}

// --- Treatments: summary, by disease, by disease group ---

PageDocument treatmentDocument(const PeriodRows& rows, const PeriodPrintContext& ctx, const QString& title, bool withSymptom,
                               bool withGroup, const std::optional<BarChart>& chart = std::nullopt)
{
    // With a chart, the headings go in the column header at y 1; without one, they go in the page
    // header at y 11, between its rules at 10 and 17. withGroup narrows SICKNESS from 44 to 24 mm
    // to make room for the group column, which ends at 160.9.
    ReportDefinition def = PeriodLayout(title, TenMm, 2);
    ReportBand& h = chart ? headingsUnderChart(def, 10, *chart) : headings(def, 10);
    const double y = chart ? 1 : 11;
    h.label(2.4, y, S("เลขที่")).bold();
    h.label(37.6, y, S("วันที่")).bold();
    h.label(54.2, y, S("แพทย์")).bold();
    h.label(70.4, y, S("ผู้ป่วย / ลูกค้า")).bold();
    h.label(122.2, y, S("อาการป่วย")).bold();
    if (withGroup) h.label(0, y, S("กลุ่มโรค"), 16).rightAt(160.9).bold();
    h.label(0, y, S("จำนวนเงิน"), 30).rightAt(194.2).bold();
    ReportBand& d = def.detail;
    // With the symptom, each visit takes 10.8 mm: its main line, then the REM2 line at 5.3 across
    // the full width.
    d.height = withSymptom ? 10.8 : 5.8;
    d.field(2.4, 0, 26, QStringLiteral("SERV_NO")).named(QStringLiteral("serv_no"));
    d.field(28.3, 0, 24, QStringLiteral("SERV_DATE")).centre().named(QStringLiteral("serv_date"));
    d.field(54.2, 0, 16, QStringLiteral("MAKER_NO")).named(QStringLiteral("maker_no"));
    d.field(70.6, 0, 51, QStringLiteral("CUST_NAME")).named(QStringLiteral("cust_name"));
    d.field(122.8, 0, withGroup ? 24 : 44, QStringLiteral("SICKNESS")).named(QStringLiteral("sickness"));
    if (withGroup) d.field(0, 0, 10, QStringLiteral("SICK_GROUP")).rightAt(160.9).named(QStringLiteral("sick_group"));
    d.field(0, 0, 28, QStringLiteral("TOTAL")).rightAt(194.2).pattern(MoneyPattern).named(QStringLiteral("amount"));
    if (withSymptom)
        d.field(0, 5.3, PeriodLayoutWidth(def.margins), QStringLiteral("REM2"))
            .font(QStringLiteral("CordiaUPC"), 14)
            .format([](const QVariant& v) { return S("*** ") + (v.isNull() ? QString() : v.toString()); })
            .named(QStringLiteral("rem2"));
    totalFooter(def, FormatNumber(rows.total(), MoneyPattern), 194.2);
    AddCoverLine(def, PeriodCoverText(ctx.request.period()), 8, 6);
    return layoutReportFromFeed(def, rows.rowFeed());
}

QString summaryTitle(const QString& category)
{
    Q_UNUSED(category); // "0", "1" and "2" keep the title as designed
    return S("รายงานการตรวจรักษา");
}

// Returns two printouts, report 1 without the symptom line and report 2 with it. An empty title
// means the summary title is chosen when the printout runs.
QList<PeriodPrintout> treatmentPrintouts(const QString& title, bool diseaseChart = false)
{
    // The lambdas capture title and diseaseChart by value, so the printouts remain valid after
    // this function returns.
    auto build = [title, diseaseChart](bool withSymptom) {
        return [title, withSymptom, diseaseChart](const PeriodRows& rows, const PeriodPrintContext& ctx) {
            const QString t = title.isEmpty() ? summaryTitle(ctx.category) : title;
            // The group column is printed only when the rows carry SICK_GROUP. Of these reports,
            // only the group statement selects it.
            return treatmentDocument(rows, ctx, t, withSymptom, rows.columnIndex(QStringLiteral("SICK_GROUP")) >= 0,
                                     diseaseChart ? std::optional<BarChart>(DiseaseChart(rows)) : std::nullopt);
        };
    };
    // A report with a chart draws it from the rows read whole; the others
    // read their rows as they print.
    return {{"btnReport1", S("&รายงาน 1"), build(false), !diseaseChart},
            {"btnReport2", S("&รายงาน 2"), build(true), !diseaseChart}};
}

// --- Treatments, detail ---

PageDocument detailDocument(const PeriodRows& rows, const PeriodPrintContext& ctx)
{
    // Headings at 11 between the rules at 10 and 17. Detail lines are 5 mm high, in a 12-point
    // face.
    ReportDefinition def = PeriodLayout(S("รายงานการตรวจรักษา"), TenMm, 2);
    ReportBand& h = headings(def, 10);
    h.label(0.3, 11, S("เลขที่")).bold();
    h.label(25.7, 11, S("วันที่")).bold();
    h.label(46.0, 11, S("ลูกค้า")).bold();
    h.label(61.9, 11, S("แพทย์")).bold();
    h.label(79.4, 11, S("รหัสยา")).bold();
    h.label(102.7, 11, S("ชื่อยา - เวชภัณฑ์")).bold();
    h.label(0, 11, S("จำนวน"), 14).rightAt(147).bold();
    h.label(0, 11, S("ราคา / หน่วย"), 20).rightAt(166).bold();
    h.label(167, 11, S("ลด %"), 10).centre().bold();
    h.label(0, 11, S("รวมสุทธิ"), 18).rightAt(195.6).bold();
    ReportBand& d = def.detail;
    d.height = 5;
    // Returns the element by reference, so the chained calls that follow act on the same field.
    auto cordia = [](ReportElement& e) -> ReportElement& { return e.font(QStringLiteral("CordiaUPC"), 12); };
    cordia(d.field(0.3, 0, 25, QStringLiteral("SERV_NO"))).named(QStringLiteral("serv_no"));
    cordia(d.field(25.7, 0, 20, QStringLiteral("SERV_DATE"))).named(QStringLiteral("serv_date"));
    cordia(d.field(46.0, 0, 15.5, QStringLiteral("CUST_NO"))).named(QStringLiteral("cust_no"));
    cordia(d.field(61.9, 0, 17, QStringLiteral("MAKER_NO"))).named(QStringLiteral("maker_no"));
    cordia(d.field(79.4, 0, 23, QStringLiteral("SPR_NO"))).named(QStringLiteral("spr_no"));
    cordia(d.field(102.7, 0, 31, QStringLiteral("DESCRIP"))).named(QStringLiteral("descrip"));
    cordia(d.field(0, 0, 13, QStringLiteral("QTY"))).rightAt(147).pattern(S("##,##0.00")).named(QStringLiteral("qty"));
    cordia(d.field(0, 0, 18, QStringLiteral("P_PERU"))).rightAt(166).pattern(MoneyPattern).named(QStringLiteral("p_peru"));
    cordia(d.field(167, 0, 10, QStringLiteral("DISC"))).centre().pattern(S("##0.00")).named(QStringLiteral("disc"));
    cordia(d.field(0, 0, 18, QStringLiteral("TOTAL_1"))).rightAt(195.6).pattern(MoneyPattern).named(QStringLiteral("line_total"));
    // The footer runs the sum of the lines printed so far.
    const double width = PeriodLayoutWidth(def.margins);
    ReportBand& f = def.pageFooter;
    f.height = 9;
    f.hline(0, 0.5, width);
    f.label(133.6, 1.5, S("รวมเงิน")).bold().named(QStringLiteral("totalLabel"));
    // Unlike totalFooter's fixed text, this figure is produced by the report engine from the
    // TOTAL_1 values it lays out.
    f.sum(0, 1.5, 36, QStringLiteral("TOTAL_1"), SumScope::Report).rightAt(195.6).pattern(MoneyPattern).named(QStringLiteral("total"));
    f.hline(0, 8, width);
    AddCoverLine(def, PeriodCoverText(ctx.request.period()), 8, 6);
    return layoutReportFromFeed(def, rows.rowFeed());
}

// Line by line, so that a year's lines of a streamed run are never held.
AttemptStatus writeTreatmentExport(const PeriodRows& rows, const QString& file)
{
    Cp874LineWriter out(file);
    out.write(ExportNamesLine(rows.columns));
    QString unread;
    // The names line is written first, then one values line per row. When a row cannot be read,
    // forEachRow returns false and fills unread, and the refusal comes before commit is called.
    if (!rows.forEachRow([&out](const QVariantList& r) { out.write(ExportValuesLine(r)); return true; }, &unread))
        return Refused(QStringLiteral("cannot write %1: %2").arg(file, unread));
    // The commit's result is what reports a failure to write the file.
    const AttemptStatus written = out.commit();
    if (!written) return Refused(QStringLiteral("cannot write %1: %2").arg(file, RefusalMessage(written.refusal())));
    return written;
}

} // namespace

// "0" and "2" give the receipt date heading, "1" gives the notified date heading, and any other
// value, including an empty one, gives the plain date heading and a title with a leading space.
IncomeCaptions IncomeReportCaptions(const QString& category)
{
    if (category == QLatin1String("0") || category == QLatin1String("2")) return {S("รายงานสรุปรายรับ"), S("ว.ด.ป.รับ")};
    if (category == QLatin1String("1")) return {S("รายงานสรุปรายรับ"), S("ว.ด.ป.รับแจ้ง")};
    return {S(" รายงานสรุปรายรับ"), S("ว.ด.ป.")};
}

// There is no PROCESS filter here, so visits in every state are listed. TOTAL is the column that
// rows.total() sums for the grid footer and the printout.
PeriodReport IncomeReport()
{
    PeriodReport r;
    r.objectName = QStringLiteral("TfMaster2");
    r.caption = S(" รายงานสรุปรายรับ");
    r.statement = [](const PeriodFilter&) {
        return PeriodStatement{QStringLiteral("select SERV_NO, SERV_DATE, CUST_NAME, RECV_DATE, TOTAL, PROCESS from service"
                                              " where ") + inPeriod() + QStringLiteral(" order by SERV_NO"),
                               {}};
    };
    r.totalColumns = {QStringLiteral("TOTAL")};
    r.grid = {{S("เลขที่"), "SERV_NO", {}},
              {S("วันที่"), "SERV_DATE", {}},
              {S("ลูกค้า"), "CUST_NAME", {}, ColumnFit::Stretch},
              {S("จำนวนเงิน"), "TOTAL", FooterPattern}};
    r.footerLabel = S("รวมเป็นเงิน");
    r.footerTotal = 0;
    // The chart of its first page is drawn from the rows, so the rows are
    // read whole (the pages still are not held).
    r.printouts = {{"btnPrint", S("&พิมพ์รายงาน"), incomeDocument}};
    r.chart = IncomeChart;
    r.width = 1160;
    return r;
}

// The empty title passed to treatmentPrintouts makes each printout take summaryTitle of its
// category.
PeriodReport TreatmentSummaryReport()
{
    PeriodReport r;
    r.objectName = QStringLiteral("TfMaster3");
    r.caption = S(" การตรวจ - รักษา");
    r.period.fromLabel = S("วันที่รักษาตั้งแต่");
    r.statement = [](const PeriodFilter&) {
        return PeriodStatement{SummaryColumns + QStringLiteral(" from service where ") + inPeriod() + AnyProcess +
                                   QStringLiteral(" order by SERV_NO"),
                               processBindings()};
    };
    r.totalColumns = {QStringLiteral("TOTAL")};
    r.grid = summaryGrid(false);
    r.printouts = treatmentPrintouts(QString());
    return r;
}

PeriodReport TreatmentDetailReport()
{
    PeriodReport r;
    r.objectName = QStringLiteral("TfMaster7");
    r.caption = S(" การตรวจ - รักษา (รายละเอียด)");
    r.period.fromLabel = S("วันที่รักษาตั้งแต่วันที่");
    // The same period and PROCESS filters as the summary, here qualified with the service table
    // because service1 is joined in.
    r.statement = [](const PeriodFilter& f) {
        // Each line once and a visit without lines once: the visit number is
        // the table's key and the line's AUTO its own, so no "distinct" (a
        // sort of every row and column) is needed.
        QString sql = QStringLiteral(
            "select service.SERV_NO, service.SERV_DATE, service.CUST_NAME, service.MAKER_NO,"
            " service.MAKER_NAME, service.RECV_DATE, service.TOTAL, service.PROCESS, service.SICKNESS, service.REM2,"
            " service.CUST_NO, service1.*"
            " from service left outer join service1 on service1.SERV_NO = service.SERV_NO"
            " where ") + inPeriod(QStringLiteral("service.SERV_DATE")) +
                      QStringLiteral(" and service.PROCESS in (:mProcess1, :mProcess2, :mProcess3)");
        QVariantMap b = processBindings();
        if (f.one) {
            // The name holds the text anywhere (the text taken as it is, no wildcards).
            sql += QStringLiteral(" and instr(service.CUST_NAME, :pcust_name) > 0");
            b.insert(QStringLiteral("pcust_name"), f.text);
        }
        // Sorting by SERV_NO and then AUTO keeps each visit's lines together and in their own
        // order.
        sql += QStringLiteral(" order by service.SERV_NO, service1.AUTO");
        return PeriodStatement{sql, b};
    };
    PeriodChoice& c = r.choice;
    c.field = PeriodChoice::Field::Text;
    c.title = S(" ลูกค้า - คนไข้  ");
    c.allCaption = S("ทั้งหมด");
    c.oneCaption = S("เฉพาะราย");
    c.fieldLabel = S("ชิ่อลูกค้า ( ส่วนหนึ่งของชื่อ )");
    c.maxLength = ColumnWidth(QStringLiteral("service"), QStringLiteral("CUST_NAME"));
    r.grid = {{S("เลขที่"), "SERV_NO", {}},
              {S("วันที่"), "SERV_DATE", {}},
              {S("แพทย์"), "MAKER_NAME", {}},
              {S("ลูกค้า"), "CUST_NAME", {}, ColumnFit::Stretch},
              {S("อาการป่วย"), "SICKNESS", {}},
              {S("รหัสยา"), "SPR_NO", {}},
              {S("ชื่อยา  - เวชภัณฑ์"), "DESCRIP", {}},
              {S("จำนวน"), "QTY", S("###,###,##0.00")},
              {S("หน่วยนับ"), "U_NAME", {}},
              {S("ราคา / หน่วย"), "P_PERU", MoneyPattern},
              {S("ลด %"), "DISC", S("##0.00")},
              {S("เป็นเงิน"), "SUM", MoneyPattern},
              {S("อ.ภาษี"), "TAX_RATE", S("##0.00")},
              {S("ภาษี"), "TAX", MoneyPattern},
              {S("รวมสุทธิ"), "TOTAL_1", MoneyPattern}};
    // The fourth member is true here, as it is for treatmentPrintouts without a chart.
    r.printouts = {{"btnReport", S("&รายงาน"), detailDocument, true}};
    r.printNeedsRows = true;
    // The name of the selected row is copied as the selection moves.
    r.copyOnRowChange = QStringLiteral("CUST_NAME");
    r.width = 1100;
    r.height = 600;
    return r;
}

PeriodReport DiseaseReport()
{
    PeriodReport r;
    r.objectName = QStringLiteral("TCheck_By_Sickness");
    r.caption = S(" การตรวจ - รักษา แยกตามชื่อโรค");
    r.period.fromLabel = S("วันที่รักษาตั้งแต่");
    r.statement = [](const PeriodFilter& f) {
        QString sql = SummaryColumns + QStringLiteral(" from service where ") + inPeriod() + AnyProcess;
        QVariantMap b = processBindings();
        if (f.one) {
            // The disease begins with the text.
            sql += QStringLiteral(" and SICKNESS like :psickness escape '\\'");
            b.insert(QStringLiteral("psickness"), LikeLiteral(f.text) + QLatin1Char('%'));
        }
        return PeriodStatement{sql + QStringLiteral(" order by SERV_NO"), b};
    };
    r.totalColumns = {QStringLiteral("TOTAL")};
    PeriodChoice& c = r.choice;
    c.field = PeriodChoice::Field::Text;
    c.title = S("  กำหนดโดย  ");
    c.allCaption = S("ทั้งหมด");
    c.oneCaption = S("เฉพาะโรค");
    // Here the choice starts on "เฉพาะโรค" rather than "ทั้งหมด".
    c.allFirst = false;
    c.fieldLabel = S("ชื่อโรค");
    c.maxLength = ColumnWidth(QStringLiteral("service"), QStringLiteral("SICKNESS"));
    c.ownProcessButton = true;
    r.grid = summaryGrid(false);
    r.copyOnClick = QStringLiteral("SICKNESS");
    r.printouts = treatmentPrintouts(S(" รายงาน การตรวจ - รักษา แยกตามชื่อโรค"), true);
    // The chart is drawn from the rows alone; the request is not used.
    r.chart = [](const PeriodRows& rows, const PeriodRequest&) { return DiseaseChart(rows); };
    r.width = 1300;
    return r;
}

// Lists each nonblank group once, sorted. trim drops groups made only of spaces, and a NULL group
// fails the comparison and is left out too.
DbResult<QStringList> ReadDiseaseGroups(const Connection& c)
{
    const auto rows = FetchValueRows(
        c, QStringLiteral("select distinct SICK_GROUP from service where trim(SICK_GROUP) <> '' order by SICK_GROUP"));
    if (!rows) return rows.failure();
    QStringList groups;
    for (const QVariantList& r : *rows) groups << r.value(0).toString();
    return groups;
}

PeriodReport DiseaseGroupReport()
{
    // Starts from DiseaseReport, so it keeps that report's from label, total column, choice
    // titles, allFirst and own process button, and overrides the rest below.
    PeriodReport r = DiseaseReport();
    r.objectName = QStringLiteral("TCheck_By_Group");
    r.caption = S(" การตรวจ - รักษา แยกตามกลุ่มโรค");
    r.statement = [](const PeriodFilter& f) {
        QString sql = SummaryColumns + QStringLiteral(", SICK_GROUP from service where ") + inPeriod() + AnyProcess;
        QVariantMap b = processBindings();
        if (f.one) {
            // A group is matched exactly, as picked from the list that ReadDiseaseGroups fills.
            sql += QStringLiteral(" and SICK_GROUP = :pgroup");
            b.insert(QStringLiteral("pgroup"), f.text);
        }
        return PeriodStatement{sql + QStringLiteral(" order by SERV_NO"), b};
    };
    PeriodChoice& c = r.choice;
    c.field = PeriodChoice::Field::List;
    c.oneCaption = S("เฉพาะกลุ่ม");
    c.fieldLabel = S("กลุ่มโรค");
    c.maxLength = 0;
    c.listEntries = ReadDiseaseGroups;
    r.grid = summaryGrid(true);
    // Cleared because it was inherited from the disease report.
    r.copyOnClick.clear();
    r.printouts = treatmentPrintouts(S(" รายงาน การตรวจ - รักษา แยกตามกลุ่มโรค"));
    // With no chart, its printouts are built without a disease chart, so their rows are read as
    // they print.
    r.chart = nullptr;
    r.width = 900;
    return r;
}

// Builds every line in memory from rows.rows, unlike writeTreatmentExport, which writes line by
// line.
QStringList TreatmentExportLines(const PeriodRows& rows) { return ExportLines(rows.columns, rows.rows); }

// DataFolder is joined directly to "CSV/", so it has to end with a separator.
QString TreatmentExportFolder() { return shared().DataFolder + QStringLiteral("CSV/"); }

QString TreatmentExportFile() { return TreatmentExportFolder() + S("รายงานการตรวจรักษา.csv"); }

QString TreatmentSheetFile() { return SpreadsheetPathFor(TreatmentExportFile()); }

IncomeReportScreen::IncomeReportScreen(QWidget* parent) : PeriodReportScreen(IncomeReport(), parent) {}

TreatmentSummaryScreen::TreatmentSummaryScreen(QWidget* parent) : PeriodReportScreen(TreatmentSummaryReport(), parent) {}

// rowsChanged runs at the end, so the export buttons and btnReport start in whatever state
// lastRunFoundRows gives.
TreatmentDetailScreen::TreatmentDetailScreen(QWidget* parent) : PeriodReportScreen(TreatmentDetailReport(), parent)
{
    export_ = addButton("btnExport", QStringLiteral("Export CSV"));
    connect(export_, &QPushButton::clicked, this, [this] { exportCsv(); });
    exportSheet_ = addButton("btnExportXlsx", QStringLiteral("Excel (.xlsx)"));
    connect(exportSheet_, &QPushButton::clicked, this, [this] { exportSheet(); });
    rowsChanged();
}

void TreatmentDetailScreen::rowsChanged()
{
    // The report and the export want rows.
    const bool any = lastRunFoundRows();
    export_->setEnabled(any);
    exportSheet_->setEnabled(any);
    // btnReport is found by the object name that TreatmentDetailReport gives its printout.
    // Renaming either one would leave this button untouched, and the null check skips it.
    if (auto* report = findChild<QPushButton*>(QStringLiteral("btnReport"))) report->setEnabled(any);
}

// Writes the whole file from the last run's rows. A run without rows, or a failed write, shows a
// message and returns false.
bool TreatmentDetailScreen::exportCsv()
{
    if (!lastRunFoundRows()) {
        messages().information(S("ไม่สามารถดำเนินการได้..."));
        return false;
    }
    const QString file = TreatmentExportFile();
    if (!WriteCp874Lines(file, TreatmentExportLines(rows()))) {
        messages().information(S("ไม่สามารถดำเนิการได้..."));
        return false;
    }
    messages().information(S("บันทึกลงแฟ้ม  ") + file + S(" สำเร็จ..."));
    messages().information(S("ดำเนินการสร้างแฟ้ม ") + file + S(" เรียบร้อยแล้ว..."));
    return true;
}

bool TreatmentDetailScreen::exportSheet()
{
    if (!lastRunFoundRows()) {
        messages().information(S("ไม่สามารถดำเนินการได้..."));
        return false;
    }
    // The result is ExportSpreadsheet's own; no message is shown here on success.
    return ExportSpreadsheet(TreatmentSheetFile(), PeriodSheet(report(), rows()));
}

DiseaseReportScreen::DiseaseReportScreen(QWidget* parent) : PeriodReportScreen(DiseaseReport(), parent) {}

DiseaseGroupReportScreen::DiseaseGroupReportScreen(QWidget* parent) : PeriodReportScreen(DiseaseGroupReport(), parent) {}

// "treatments-detail" is registered twice: once as a printable with an export writer, and once as
// an export to TreatmentExportFile. Both write through writeTreatmentExport, which streams its
// rows. The doctor and fee reports register their own entries at the end.
void RegisterVisitReportPrintables()
{
    RegisterPeriodPrintable(QStringLiteral("income"), S("รายงานสรุปรายรับของช่วงวันที่"), IncomeReport());
    RegisterPeriodPrintable(QStringLiteral("treatments"), S("การตรวจ - รักษา (สรุป): รายงาน 1 หรือ 2 (มีอาการ)"),
                            TreatmentSummaryReport());
    RegisterPeriodPrintable(
        QStringLiteral("treatments-detail"), S("การตรวจ - รักษา (รายละเอียด), --export เขียนแฟ้ม CSV (หรือ .xlsx)"),
        TreatmentDetailReport(), QStringLiteral("customer"),
        [](const Connection&, const PeriodRows& rows, const PeriodPrintContext&, const QString& file) {
            return writeTreatmentExport(rows, file);
        });
    RegisterPeriodExport(
        QStringLiteral("treatments-detail"), S("แฟ้ม CSV ของการตรวจ - รักษา (รายละเอียด) ในโฟลเดอร์ CSV ของข้อมูล"),
        TreatmentDetailReport(), QStringLiteral("customer"),
        [](const Connection&, const PeriodRows& rows, const PeriodPrintContext&, const QString& file) {
            return writeTreatmentExport(rows, file);
        },
        TreatmentExportFile, {}, S("ไม่สามารถดำเนินการได้..."), true);
    RegisterPeriodPrintable(QStringLiteral("by-disease"), S("การตรวจ - รักษา แยกตามชื่อโรค (ชื่อโรคที่ขึ้นต้นด้วยข้อความ)"),
                            DiseaseReport(), QStringLiteral("disease"));
    RegisterPeriodPrintable(QStringLiteral("by-disease-group"), S("การตรวจ - รักษา แยกตามกลุ่มโรค"), DiseaseGroupReport(),
                            QStringLiteral("group"));
    RegisterDoctorReportPrintables();
    RegisterFeeReportPrintables();
}

// Maps each menu action's name to a factory that creates its screen with no parent.
QList<ScreenEntry> VisitReportScreens()
{
    return {{QStringLiteral("actIncome"), [] { return new IncomeReportScreen; }},
            {QStringLiteral("actTreatSummary"), [] { return new TreatmentSummaryScreen; }},
            {QStringLiteral("actTreatDetail"), [] { return new TreatmentDetailScreen; }},
            {QStringLiteral("actByDisease"), [] { return new DiseaseReportScreen; }},
            {QStringLiteral("actByDiseaseGroup"), [] { return new DiseaseGroupReportScreen; }},
            {QStringLiteral("actDoctorWork"), [] { return new DoctorWorkScreen; }},
            {QStringLiteral("actAppointments"), [] { return new AppointmentReportScreen; }},
            {QStringLiteral("actFeesByItem"), [] { return new FeesByItemScreen; }},
            {QStringLiteral("actFeesByGroup"), [] { return new FeesByGroupScreen; }}};
}
