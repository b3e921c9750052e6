// The fee reports: the item lines of the visits of a period whose item code
// begins with a prefix, or of one item group, straight to their printouts.

#include "data/numbers.h"
#include "data/schema.h"
#include "platform/print/reportengine.h"
#include "reports/visitreports.h"

namespace {

// Shared by the SUM and QTY fields and by the summary totals of both reports, so every amount
// prints with the same pattern.
const QString MoneyPattern = QStringLiteral("###,###,##0.00");
// Also passed to PeriodLayoutWidth in feeLayout, so the printable width always follows these
// margins.
const MarginsMm FeeMargins{5.1, 5.1, 5.1, 5.1};

// The Thai captions are UTF-8 literals, so they must be read with fromUtf8; Latin-1 would garble
// them.
QString S(const char* text) { return QString::fromUtf8(text); }

// The lines of the visits of the period, the visit's number, date and doctor after them.
QString feeLines(const QString& condition)
{
    // The condition is joined on with "and" after the date test, so it must be a bare boolean on
    // service1 or service columns. :mBegin and :mEnd are left for the period's bounds, next to the
    // condition's own parameters. The ordering keeps the lines of one item code together, then by
    // visit, then in AUTO order within a visit.
    return QStringLiteral("select service1.*, service.SERV_NO, service.SERV_DATE, service.MAKER_NAME"
                          " from service1, service where service.SERV_NO = service1.SERV_NO and ") +
           DateKeySql(QStringLiteral("service.SERV_DATE")) + QStringLiteral(" between :mBegin and :mEnd and ") + condition +
           QStringLiteral(" order by service1.SPR_NO, service.SERV_NO, service1.AUTO");
}

// The page of both reports: the title, today's date at the top right,
// the headings (bold) between two rules; "หน้า" and the page number at the foot.
ReportDefinition feeLayout(const QString& title)
{
    // Builds only the parts both reports share; each caller adds its headings at y 11, between the
    // rules at 10 and 17.5, and its total labels at y 1.5 in the summary.
    ReportDefinition def;
    def.caption = title;
    def.paper = ReportPaper::letter();
    def.margins = FeeMargins;
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    const double width = PeriodLayoutWidth(FeeMargins);
    ReportBand& h = def.pageHeader;
    h.height = 19;
    // The title spans the whole printable width and is centred on it.
    h.label(0, 0, title, width).centre().bold().size(18).named(QStringLiteral("title"));
    h.special(0, 2, 24, SpecialField::PrintDate).rightAt(width).named(QStringLiteral("date"));
    h.hline(0, 10, width);
    h.hline(0, 17.5, width);
    ReportBand& f = def.pageFooter;
    f.height = 7;
    // The label starts 20 mm from the right edge and the page number takes the last 12 mm.
    f.label(width - 20, 1, S("หน้า"));
    f.special(width - 12, 1, 12, SpecialField::PageNumber).right().named(QStringLiteral("page"));
    def.summary.height = 8;
    def.summary.hline(0, 0.5, width);
    def.detail.height = 6;
    return def;
}

// Only the detail fields use this font; the headings keep the page font set in feeLayout.
ReportElement& cordia(ReportElement& e) { return e.font(QStringLiteral("CordiaUPC"), 14); }

PageDocument feesByItemDocument(const PeriodRows& rows, const PeriodPrintContext& ctx)
{
    // The total is formatted into a fixed label before layout, so it is rows.total(0) as computed
    // for the rows, not a sum the report engine adds up.
    ReportDefinition def = feeLayout(S("รายงานค่าตรวจ / รักษา"));
    ReportBand& h = def.pageHeader;
    h.label(2.6, 11, S("ที่")).bold();
    h.label(20.6, 11, S("วันที่")).bold();
    h.label(50.0, 11, S("รหัส")).bold();
    h.label(73.3, 11, S("ค่าตรวจ / รักษา")).bold();
    // The heading is right-aligned at 204.0 so it sits over the SUM field, which ends at 204.6.
    h.label(0, 11, S("จำนวนเงิน"), 30).rightAt(204.0).bold();
    ReportBand& d = def.detail;
    cordia(d.special(2.4, 0, 10, SpecialField::RowNumber)).named(QStringLiteral("line"));
    cordia(d.field(15.9, 0, 22, QStringLiteral("SERV_DATE"))).centre().named(QStringLiteral("serv_date"));
    cordia(d.field(45.0, 0, 24, QStringLiteral("SPR_NO"))).centre().named(QStringLiteral("spr_no"));
    cordia(d.field(73.0, 0, 54, QStringLiteral("DESCRIP"))).named(QStringLiteral("descrip"));
    cordia(d.field(127.5, 0, 50, QStringLiteral("MAKER_NAME"))).named(QStringLiteral("maker_name"));
    cordia(d.field(0, 0, 26, QStringLiteral("SUM"))).rightAt(204.6).pattern(MoneyPattern).named(QStringLiteral("sum"));
    ReportBand& s = def.summary;
    s.label(0, 1.5, S("รวม"), 12).rightAt(173.6).bold().named(QStringLiteral("totalLabel"));
    s.label(0, 1.5, FormatNumber(rows.total(0), MoneyPattern), 30).rightAt(204.8).named(QStringLiteral("total"));
    AddCoverLine(def, PeriodCoverText(ctx.request.period()), 8, 6);
    return layoutReport(def, rows.reportRows());
}

PageDocument feesByGroupDocument(const PeriodRows& rows, const PeriodPrintContext& ctx)
{
    // This report shows two totals: rows.total(0) goes under the quantity column and rows.total(1)
    // under the amount, in the order of totalColumns below.
    ReportDefinition def = feeLayout(S("รายงานค่าตรวจ-รักษา การใช้ยา-เวชภัณฑ์ แยกตามกลุ่ม"));
    ReportBand& h = def.pageHeader;
    h.label(1.9, 11, S("ที่")).bold();
    h.label(15.3, 11, S("วันที่")).bold();
    h.label(33.9, 11, S("กลุ่ม")).bold();
    h.label(46.8, 11, S("รหัส")).bold();
    h.label(0, 11, S("จำนวน"), 16).rightAt(136.0).bold();
    h.label(138.1, 11, S("แพทย์")).bold();
    h.label(0, 11, S("จำนวนเงิน"), 30).rightAt(204.0).bold();
    ReportBand& d = def.detail;
    cordia(d.special(1.6, 0, 10, SpecialField::RowNumber)).named(QStringLiteral("line"));
    cordia(d.field(12.7, 0, 20, QStringLiteral("SERV_DATE"))).centre().named(QStringLiteral("serv_date"));
    cordia(d.field(32.3, 0, 12, QStringLiteral("GROUP"))).centre().named(QStringLiteral("group"));
    cordia(d.field(46.8, 0, 25, QStringLiteral("SPR_NO"))).named(QStringLiteral("spr_no"));
    cordia(d.field(72.5, 0, 44, QStringLiteral("DESCRIP"))).named(QStringLiteral("descrip"));
    cordia(d.field(0, 0, 18, QStringLiteral("QTY"))).rightAt(136.0).pattern(MoneyPattern).named(QStringLiteral("qty"));
    cordia(d.field(138.4, 0, 40, QStringLiteral("MAKER_NAME"))).named(QStringLiteral("maker_name"));
    cordia(d.field(0, 0, 24, QStringLiteral("SUM"))).rightAt(204.5).pattern(MoneyPattern).named(QStringLiteral("sum"));
    ReportBand& s = def.summary;
    s.label(0, 1.5, S("รวม"), 12).rightAt(116.2).bold().named(QStringLiteral("totalLabel"));
    s.label(0, 1.5, FormatNumber(rows.total(0), MoneyPattern), 30).rightAt(136.2).named(QStringLiteral("qtyTotal"));
    s.label(0, 1.5, FormatNumber(rows.total(1), MoneyPattern), 30).rightAt(204.8).named(QStringLiteral("total"));
    AddCoverLine(def, PeriodCoverText(ctx.request.period()), 8, 6);
    return layoutReport(def, rows.reportRows());
}

// Both fee reports start from this base; only the object name differs between them, and each adds
// its own statement, choice and printout.
PeriodReport feeReport(const char* objectName)
{
    PeriodReport r;
    r.objectName = QString::fromLatin1(objectName);
    r.caption = S(" รายงานค่าตรวจ / รักษา");
    r.period.fromLabel = S(" ตั้งแต่วันที่");
    r.width = 640;
    r.height = 220;
    return r;
}

} // namespace

PeriodReport FeesByItemReport()
{
    PeriodReport r = feeReport("Trep_service");
    // The prefix is the first two characters of the item code. For example, picking "03" lists
    // code "0312" but not "1030". The text is bound as chosen, without trimming.
    r.statement = [](const PeriodFilter& f) {
        return PeriodStatement{feeLines(QStringLiteral("substr(service1.SPR_NO, 1, 2) = :mTitle")),
                               {{QStringLiteral("mTitle"), f.text}}};
    };
    r.totalColumns = {QStringLiteral("SUM")};
    PeriodChoice& c = r.choice;
    c.field = PeriodChoice::Field::Options;
    c.title = S("  เลือกรหัสนำหน้า  รายการตรวจ / รักษา  ( จะแสดงรายการที่นำหน้าด้วยตัวเลขที่กำหนด )  ");
    // i runs from 0 to 9 and gives the ten options "00" to "09".
    for (int i = 0; i <= 9; ++i) c.options << QStringLiteral("0%1").arg(i);
    c.optionColumns = 5;
    r.printouts = {{"btnReport", S("รายงาน"), feesByItemDocument}};
    return r;
}

PeriodReport FeesByGroupReport()
{
    PeriodReport r = feeReport("Trep_group");
    r.statement = [](const PeriodFilter& f) {
        // The group must match exactly once trimmed, so stray spaces typed around it do not lose
        // the match. The column is quoted because group is an SQL keyword.
        return PeriodStatement{feeLines(QStringLiteral("service1.\"group\" = :mTitle")),
                               {{QStringLiteral("mTitle"), f.text.trimmed()}}};
    };
    r.totalColumns = {QStringLiteral("QTY"), QStringLiteral("SUM")};
    PeriodChoice& c = r.choice;
    c.field = PeriodChoice::Field::TextOnly;
    c.fieldLabel = S("กลุ่มที่ต้องการ");
    c.maxLength = 5;
    r.printouts = {{"btnReport", S("รายงาน"), feesByGroupDocument}};
    return r;
}

// Each screen is built from the same definition as the printable registered below, so the screen
// and the printout always agree.
FeesByItemScreen::FeesByItemScreen(QWidget* parent) : PeriodReportScreen(FeesByItemReport(), parent) {}

FeesByGroupScreen::FeesByGroupScreen(QWidget* parent) : PeriodReportScreen(FeesByGroupReport(), parent) {}

void RegisterFeeReportPrintables()
{
    // The same report definitions are registered under a key, with the name of the parameter that
    // carries the prefix or the group.
    RegisterPeriodPrintable(QStringLiteral("fees-by-code"), S("รายงานค่าตรวจ / รักษา ตามรหัสนำหน้า 00 ถึง 09"),
                            FeesByItemReport(), QStringLiteral("prefix"));
    RegisterPeriodPrintable(QStringLiteral("fees-by-group"), S("รายงานค่าตรวจ-รักษา การใช้ยา-เวชภัณฑ์ แยกตามกลุ่ม"),
                            FeesByGroupReport(), QStringLiteral("group"));
}
