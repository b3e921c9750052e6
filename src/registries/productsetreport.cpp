/*
 * Builds the printed product set and registers it as a print command. BuildProductSetReport reads
 * the set row first, so the page header shows the stored code and name. It then reads that code's
 * lines in auto order and passes both to layoutReport with the definition from
 * ProductSetReportDefinition. The registered command opens its own Connection for each print and
 * refuses at once when --set is missing.
 */
#include "registries/productsetreport.h"

#include "platform/print/printcommand.h"
#include "platform/print/reportengine.h"

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// The quantity in its general form (12, 0.5).
QString generalNumber(const QVariant& v)
{
    // A null or blank value prints as an empty cell rather than as 0, so a quantity never entered
    // stays empty.
    if (v.isNull() || v.toString().trimmed().isEmpty()) return {};
    const double d = v.toDouble();
    // The 'g' form with 15 significant digits drops trailing zeros: 12.0 prints "12" and 0.5
    // prints "0.5".
    return d == 0 ? QStringLiteral("0") : QString::number(d, 'g', 15);
}

} // namespace

ReportDefinition ProductSetReportDefinition(const QString& setCode, const QString& setName)
{
    ReportDefinition def;
    def.caption = S("รายงานสินค้าจัดเป็นชุด");
    def.paper = ReportPaper::a4();
    def.orientation = QPageLayout::Portrait;
    // The 190 mm width used below is the A4 width of 210 mm less the two 10 mm side margins.
    def.margins = {10, 10, 10, 10};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    const double width = 190; // between the margins

    ReportBand& header = def.pageHeader;
    header.height = 25;
    header.label(0, 0, S("รายงานสินค้าจัดเป็นชุด"), width).named(QStringLiteral("title")).centre().size(18).height(9);
    header.label(0, 11, S("รหัสชุดสินค้า"), 28);
    header.label(30, 11, setCode, 60).named(QStringLiteral("suit_no"));
    header.label(0, 17, S("ชื่อชุดสินค้า"), 28);
    header.label(30, 17, setName, 160).named(QStringLiteral("suit_name"));
    header.hline(0, 24, width, 0.3);

    ReportBand& line = def.detail;
    line.height = 6.5;
    line.field(0, 0, 30, QStringLiteral("SPR_NO")).named(QStringLiteral("spr_no"));
    line.field(31, 0, 72, QStringLiteral("DESCRIP")).named(QStringLiteral("descrip"));
    // QTY and P_PERU have x 0 and are placed by rightAt instead, with their right edges at 122 and
    // 149 mm, between the description and the unit columns.
    line.field(0, 0, 18, QStringLiteral("QTY")).named(QStringLiteral("qty")).rightAt(122).format(generalNumber);
    line.field(0, 0, 24, QStringLiteral("P_PERU")).named(QStringLiteral("p_peru")).rightAt(149).pattern(S("##,###,##0.00"));
    line.field(152, 0, 20, QStringLiteral("U_NAME")).named(QStringLiteral("u_name"));
    line.field(173, 0, 9, QStringLiteral("GROUP")).named(QStringLiteral("group"));
    line.field(182, 0, 8, QStringLiteral("CUT_STOCK")).named(QStringLiteral("cut_stock")).centre();

    ReportBand& footer = def.pageFooter;
    footer.height = 8;
    footer.hline(0, 1, width, 0.3);
    // The page number's right edge is placed at the full 190 mm width, the right margin.
    footer.special(0, 2, 20, SpecialField::PageNumber).named(QStringLiteral("page")).rightAt(width);
    return def;
}

Attempt<PageDocument> BuildProductSetReport(const Connection& c, const QString& setCode)
{
    // A read that fails is told as such, never as a set that is not there.
    const DbResult<std::optional<QVariantMap>> set =
        FetchRow(c, QStringLiteral("select suit_no, suit_name from suit where suit_no = :psuit_no"), {{"psuit_no", setCode}});
    // A failed read passes its own failure on as the refusal.
    if (!set) return Refused(set.failure());
    if (!*set) return Refused(QStringLiteral("no product set %1").arg(setCode));
    // The code and name come from the stored row, and that code is what the lines are read by.
    const QString code = (*set)->value(QStringLiteral("SUIT_NO")).toString();
    const QString name = (*set)->value(QStringLiteral("SUIT_NAME")).toString();

    const DbResult<QList<QVariantMap>> lines =
        FetchRows(c, QStringLiteral(" select * from suit1  where  suit_no = :psuit_no order by auto"), {{"psuit_no", code}});
    if (!lines) return Refused(lines.failure());
    // An empty line list still goes to layoutReport.
    return layoutReport(ProductSetReportDefinition(code, name), rowsFromMaps(*lines));
}

void RegisterProductSetPrintable()
{
    registerPrintableDocument(
        QStringLiteral("product-set"), QStringLiteral("--set SUIT_NO"), S("สินค้าจัดเป็นชุด: the lines of one product set"),
        [](const PrintOptions& options) -> Attempt<PageDocument> {
            if (!options.contains(QStringLiteral("set"))) return Refused(QStringLiteral("missing --set SUIT_NO"));
            const Connection c;
            return BuildProductSetReport(c, options.value(QStringLiteral("set")));
        });
}
