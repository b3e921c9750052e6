/*
 * Builds the printable page document of a stored trade document. ReadTradePrintData gathers the
 * header, lines, party, office row, data folder and payment QR setting, and TradeDocumentPrintout
 * then picks a layout through TradeLayoutFor from the kind digit, the command and the office's
 * LINE5. TradePrintout wraps the data in a TradePrint, whose constructor works out totals and
 * titles once; letter or halfLetter then fills the header, detail and footer bands of a
 * ReportDefinition and hands it, with the rows of lineRows, to layoutReport. ShowTradePrintout
 * previews the result or tells the refusal, and tradeFor serves the same path to the headless
 * print command.
 */
#include "trade/tradeprints.h"

#include "app/sharedstate.h"
#include "data/bahttext.h"
#include "data/numbers.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/toldrules.h"
#include "trade/traderules.h"
#include "trade/tradestore.h"

#include <QDir>
#include <QImage>

namespace {

// Number patterns: money for unit prices and footer figures, quantity and amount for line columns,
// percent for discounts and the tax rate.
const QString MoneyPattern = QStringLiteral("##,###,##0.00");
const QString QuantityPattern = QStringLiteral("###,###,##0.00");
const QString AmountPattern = QStringLiteral("###,###,##0.00");
const QString PercentPattern = QStringLiteral("#0.##");

QString money(double v) { return FormatNumber(v, MoneyPattern); }
// A missing column gives an invalid QVariant, so the text is empty rather than an error.
QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }

// The two compact layouts go on half-Letter paper and are drawn by halfLetter; all others by
// letter.
bool compact(TradeLayout l) { return l == TradeLayout::TPrnDO4s || l == TradeLayout::TPrnDO9s; }
// These layouts start the line table with the running row number instead of the item code.
bool runningNumberFirst(TradeLayout l) { return l == TradeLayout::TPrnDO9 || l == TradeLayout::TPrnDO4s; }
// Only the two Letter sales layouts get the payment QR and the payment-method block in letter.
bool salesLayout(TradeLayout l) { return l == TradeLayout::TPrnDO8 || l == TradeLayout::TPrnDO9; }

// The printed figures of a document.
struct PrintedTotals {
    // The sum of the lines' before-tax prices, from TradeTotalsFor.
    double value = 0;         // V
    double discount = 0;      // printed blank when 0
    // Value less the discount when the kind counts a header discount; otherwise the same as value.
    double afterDiscount = 0;
    double tax = 0;
    // For discount kinds this is value less discount with no tax added; otherwise value plus tax.
    double grandTotal = 0;
};

// What every layout draws from: the data, the title and the choices of the
// settings (full form or data only, logo, dates).
class TradePrint : public FormParts {
public:
    // Holds d only by reference, so the TradePrintData must outlive this object, as it does inside
    // TradePrintout.
    TradePrint(const TradePrintData& d, TradeLayout layout) : d_(d), layout_(layout)
    {
        // The document set goes onto its own pre-printed forms.
        formHidden_ = text(d.office, "LINE1").trimmed() == QLatin1String("0") || d.command == 0;
        // Any LINE4 other than "0" keeps room for a logo, so the office name shifts right even
        // when no logo file loads.
        logoRoom_ = text(d.office, "LINE4").trimmed() != QLatin1String("0");
        // A missing or unreadable file leaves logo_ null, so hasLogo is false and the picture is
        // skipped.
        if (logoRoom_ && !d.dataFolder.isEmpty()) logo_.load(QDir(d.dataFolder).filePath(QStringLiteral("logo.bmp")));
        // Goods-received documents always print their date.
        showDates_ = layout == TradeLayout::TPrnSV_IN8 || text(d.office, "HIDE_DATE").trimmed() != QLatin1String("0");

        // Totals follow the same rule used to store the header, with the header's DISCOUNT passed
        // in.
        const TradeTotals t = TradeTotalsFor(d.kind, d.pricesIncludeVat, AsTradeLineValues(d.lines), headerDiscount());
        totals_.value = t.beforeTax;
        totals_.tax = t.tax;
        totals_.grandTotal = t.grandTotal;
        totals_.discount = t.appliedDiscount;
        // Only kinds whose discount counts print a reduced after-discount figure.
        totals_.afterDiscount = d.kind.discountCounts() ? t.beforeTax - totals_.discount : t.beforeTax;
        setTitles();
    }

    const TradePrintData& data() const { return d_; }
    TradeLayout layout() const { return layout_; }
    // True for the document set (command 0) or when LINE1 is "0"; the layouts draw it through the
    // shared form parts.
    bool dataOnly() const { return formHidden_; }
    bool showDates() const { return showDates_; }
    bool hasLogo() const { return !logo_.isNull(); }
    const QImage& logo() const { return logo_; }
    bool logoRoom() const { return logoRoom_; }
    const PrintedTotals& totals() const { return totals_; }
    QString title() const { return title_; }
    QString englishTitle() const { return englishTitle_; }
    // Header and office column text, empty when the column is missing.
    QString h(const char* column) const { return text(d_.header, column); }
    QString o(const char* column) const { return text(d_.office, column); }
    bool vat() const { return d_.kind.vat; }
    // Command 2 is the second print button, the receipt.
    bool receipt() const { return d_.command == 2; }
    // The sales receipt's PromptPay code of the grand total; false when it prints none.
    bool paymentQr(ReportBand& b, double x, double y, double side, const QRectF& text) const
    {
        // Only sales receipts carry the code; every other family or command draws nothing and
        // reports false.
        if (!receipt() || d_.kind.family != TradeFamily::Sale) return false;
        // The code is built for the grand total and drawn at x, y with the given side, its caption
        // in text.
        return AddPaymentQr(b, d_.paymentQr, totals_.grandTotal, x, y, side, text);
    }
    // The header's TAX_RATE, formatted with PercentPattern; a missing rate reads as 0.
    QString rate() const { return FormatNumber(d_.header.value(QStringLiteral("TAX_RATE")).toDouble(), PercentPattern); }
    QString taxLine() const
    {
        // Non-VAT kinds print an empty tax-id line, so the label stays in place but blank.
        return vat() ? QStringLiteral("เลขประจำตัวผู้เสียภาษี  ") + o("OF_TAXID") : QString();
    }
    // Dates print blank when the settings hide them.
    QString date(const char* column) const { return showDates_ ? h(column) : QString(); }

    // A value right-aligned with its right edge at right.
    ReportElement& amount(ReportBand& b, double right, double y, const QString& s, const QString& name,
                          double width = 34) const
    {
        // The label starts at x 0 and rightAt then moves it so its right edge lands on right,
        // whatever its width.
        return b.label(0, y, s, width).rightAt(right).named(name);
    }

    ReportDefinition definition() const
    {
        ReportDefinition def;
        // The document set has no title, so the caption falls back to a fixed text before the
        // number.
        def.caption = (title_.isEmpty() ? QStringLiteral("เอกสารชุด") : title_) + QLatin1Char(' ') + h("INV_NO");
        // Office offsets shift the whole page; a missing value reads as 0.
        const double top = d_.office.value(QStringLiteral("PRN_TOP")).toDouble();
        const double left = d_.office.value(QStringLiteral("PRN_LEFT")).toDouble();
        if (compact(layout_)) {
            // Half of Letter: 215.9 by 139.7 mm, the Letter sheet cut across its height.
            def.paper = ReportPaper::custom(215.9, 139.7);
            // The top offset adds to the top margin and takes from the bottom one, clamped at 0:
            // top 3 gives 8.08 and 2.08, top 6 gives 11.08 and 0.
            def.margins = {5.08 + left, 5.08 + top, 5.08, qMax(0.0, 5.08 - top)};
        } else {
            def.paper = ReportPaper::letter();
            // The bottom margin gives way to the top offset, so that the
            // page footer moves with the rest of the page.
            def.margins = {left, top, 0, qMax(0.0, 12.5 - top)};
        }
        // Size 14 is the default for every label that does not set its own.
        def.font = {QStringLiteral("EucrosiaUPC"), 14};
        return def;
    }

private:
    // Reads 0 when the header has no DISCOUNT.
    double headerDiscount() const { return d_.header.value(QStringLiteral("DISCOUNT")).toDouble(); }

    // Quotations and goods received get a fixed title for every command and no English title;
    // sales titles depend on the command and on VAT.
    void setTitles()
    {
        switch (d_.kind.family) {
        case TradeFamily::Quotation: title_ = QStringLiteral("ใบเสนอราคา"); return;
        case TradeFamily::GoodsReceived: title_ = QStringLiteral("ใบสั่งซื้อ"); return;
        case TradeFamily::Sale: break;
        }
        if (d_.command == 0) return; // the set's forms carry their titles
        // Command 2 picks the receipt wording; command 1 the delivery wording.
        const bool second = d_.command == 2;
        if (d_.kind.vat) {
            title_ = second ? QStringLiteral("ใบเสร็จรับเงิน/ใบกำกับภาษี") : QStringLiteral("ใบส่งสินค้า/ใบกำกับภาษี");
            englishTitle_ = second ? QStringLiteral("RECEIPT/TAX INVOICE") : QStringLiteral("TAX INVOICE");
        } else {
            title_ = second ? QStringLiteral("ใบเสร็จรับเงิน") : QStringLiteral("ใบส่งของ");
            englishTitle_ = second ? QStringLiteral("RECEIPT") : QStringLiteral("DELIVERY ORDER");
        }
    }

    // A reference into the caller's data, not a copy.
    const TradePrintData& d_;
    TradeLayout layout_;
    // Set by the constructor; the default is never read before that.
    bool logoRoom_ = true;
    bool showDates_ = true;
    QImage logo_;
    PrintedTotals totals_;
    QString title_, englishTitle_;
};

// A column of the line table: caption, left edge, width, line column (empty:
// the running line number), alignment, pattern.
struct LineColumn {
    QString caption;
    double x, width;
    QString column;
    Qt::Alignment align;
    QString pattern;
};

// For each column, draws its caption in the header band at headerY and its value in the detail
// band 0.5 below the row top. Data fields are inset 0.8 on each side (width less 1.6); the
// row-number special uses the full width. Each element is named LINE_NO or its column, and a
// pattern is set only when one is given.
void lineTable(const TradePrint& p, ReportBand& header, double headerY, ReportBand& detail, const QList<LineColumn>& cols)
{
    for (const LineColumn& c : cols) {
        p.caption(header, c.x, headerY, c.caption, c.width).align(Qt::AlignHCenter | Qt::AlignTop);
        ReportElement& f = c.column.isEmpty() ? detail.special(c.x, 0.5, c.width, SpecialField::RowNumber)
                                              : detail.field(c.x + 0.8, 0.5, c.width - 1.6, c.column);
        f.align(c.align | Qt::AlignTop).named(c.column.isEmpty() ? QStringLiteral("LINE_NO") : c.column);
        if (!c.pattern.isEmpty()) f.pattern(c.pattern);
    }
}

// The signature captions under the footer; their count decides the spacing of the signature lines
// in both layouts.
QStringList signersOf(const TradePrint& p)
{
    const TradePrintData& d = p.data();
    switch (p.layout()) {
    case TradeLayout::TPrnQUO3:
        return {QStringLiteral("ผู้เสนอราคา"), QStringLiteral("ผู้ส่งของ"), QStringLiteral("ผู้จัดการ")};
    case TradeLayout::TPrnSV_IN8: {
        QStringList s = {QStringLiteral("ผู้สั่งซื้อ"), QStringLiteral("ผู้ส่งของ"), QStringLiteral("ผู้รับเงิน")};
        // Goods received add a fourth signer only on command 2.
        if (d.command == 2) s << QStringLiteral("ผู้จัดการ");
        return s;
    }
    case TradeLayout::TPrnDO4s:
    // Both compact layouts always have exactly two signers.
    case TradeLayout::TPrnDO9s: return {QStringLiteral("ผู้รับเงิน"), QStringLiteral("ผู้รับของ")};
    default: {
        QStringList s = {QStringLiteral("ผู้รับของ"), QStringLiteral("ผู้ส่งของ")};
        // Receipts add a third signer before the last, giving four; other sales commands give
        // three.
        if (p.receipt()) s << QStringLiteral("ผู้รับเงิน");
        s << QStringLiteral("ผู้จัดการ");
        return s;
    }
    }
}

// The rows of the detail band, with the item text of the compact layouts.
ReportRows lineRows(const TradePrintData& d)
{
    // Each line is copied, since the loop variable is a value, so the caller's lines stay
    // unchanged.
    QList<QVariantMap> rows;
    for (QVariantMap line : d.lines) {
        // ITEM_TEXT joins the name and the trimmed ATTRIB: a name "Pump" with ATTRIB " SN12 "
        // becomes "Pump SN12"; a blank ATTRIB leaves the name alone.
        const QString serial = text(line, "ATTRIB").trimmed();
        QString item = text(line, "PRO_NAME");
        if (!serial.isEmpty()) item += QLatin1Char(' ') + serial;
        line.insert(QStringLiteral("ITEM_TEXT"), item);
        rows.append(line);
    }
    return rowsFromMaps(rows);
}

// The Letter layouts: sales, quotations and goods received.
PageDocument letter(const TradePrint& p)
{
    const TradePrintData& d = p.data();
    ReportDefinition def = p.definition();
    // The printable width of every band is 196, and each detail row is 6 high.
    const double w = 196;
    const double row = 6;

    ReportBand& h = def.pageHeader;
    // Room for the title, the office block (to about 40), the party block at 41 to 79 and the
    // column heads at 82 to 90.
    h.height = 91;
    if (p.hasLogo()) h.picture(0, 0, 16, 16, p.logo()).named(QStringLiteral("logo"));
    h.label(0, 0, p.title(), w).centre().bold().size(18).named(QStringLiteral("title"));
    h.label(0, 8, p.englishTitle(), w).centre().named(QStringLiteral("englishTitle"));
    // Room for the logo is kept from LINE4 alone, independent of whether the file loaded.
    const double nameX = p.logoRoom() ? 18 : 0;
    h.label(nameX, 15, p.o("OF_NAME"), 150).bold().size(16).named(QStringLiteral("OF_NAME"));
    h.label(nameX, 22, TradeHeadingAddress(d.office), w - nameX).named(QStringLiteral("address"));
    h.label(nameX, 28, TradeHeadingContact(d.office), w - nameX).named(QStringLiteral("contact"));
    h.label(nameX, 34, p.taxLine(), w - nameX).named(QStringLiteral("taxid"));

    // The party block is split at mid 118: left captions at 2 and values at 26, right captions at
    // 120 and values at 148.
    const double blockY = 41, mid = 118, lx = 2, lv = 26, rx = mid + 2, rv = mid + 30;
    p.frame(h, 0, blockY, w, 38);
    p.vrule(h, mid, blockY, 38);
    // Goods received take their party captions from the kind; sales use fixed customer captions.
    const bool goods = d.kind.family == TradeFamily::GoodsReceived;
    const QString codeCaption = goods ? d.kind.partyCodeLabel() : QStringLiteral("รหัสลูกค้า");
    const QString nameCaption = goods ? d.kind.partyNameLabel() : QStringLiteral("ชื่อลูกค้า");
    const QString staffCaption = goods ? d.kind.salespersonLabel() : QStringLiteral("พนักงานขาย");
    // Row i of the party block: y(0) is 42.5 and y(4) is 66.5, six apart.
    auto y = [&](int i) { return blockY + 1.5 + row * i; };
    p.caption(h, lx, y(0), codeCaption);
    h.label(lv, y(0), p.h("CUST_NO"), mid - lv).named(QStringLiteral("CUST_NO"));
    p.caption(h, lx, y(1), nameCaption);
    h.label(lv, y(1), p.h("CUST_NAME"), mid - lv).named(QStringLiteral("CUST_NAME"));
    p.caption(h, lx, y(2), QStringLiteral("ที่อยู่"));
    h.label(lv, y(2), TradePartyAddress1(d.party), mid - lv).named(QStringLiteral("partyAddress1"));
    h.label(lv, y(3), TradePartyAddress2(d.party), mid - lv).named(QStringLiteral("partyAddress2"));
    p.caption(h, lx, y(4), QStringLiteral("อ้างถึง"));
    h.label(lv, y(4), p.h("REF_ORDER"), mid - lv).named(QStringLiteral("REF_ORDER"));
    p.caption(h, rx, y(0), QStringLiteral("วันที่"));
    h.label(rv, y(0), p.date("INV_DATE"), w - rv).named(QStringLiteral("INV_DATE"));
    p.caption(h, rx, y(1), QStringLiteral("เลขที่"));
    h.label(rv, y(1), TradePrintedNumber(p.h("INV_NO")), w - rv).named(QStringLiteral("INV_NO"));
    p.caption(h, rx, y(2), staffCaption);
    h.label(rv, y(2), p.h("SALE_NO"), w - rv).named(QStringLiteral("SALE_NO"));
    p.caption(h, rx, y(3), QStringLiteral("กำหนดชำระเงิน"));
    h.label(rv, y(3), p.h("CUST_CRE"), w - rv).named(QStringLiteral("CUST_CRE"));
    p.caption(h, rx, y(4), QStringLiteral("วันครบกำหนด"));
    h.label(rv, y(4), p.date("DUE_DATE"), w - rv).named(QStringLiteral("DUE_DATE"));

    const double headY = 82;
    p.frame(h, 0, headY, w, 8);
    // The first column is a 14-wide row number or a 28-wide item code, so the name column starts
    // at 14 or 28 and ends at 100 (86 or 72 wide).
    const LineColumn first = runningNumberFirst(p.layout())
                                 ? LineColumn{QStringLiteral("ลำดับที่"), 0, 14, QString(), Qt::AlignHCenter, QString()}
                                 : LineColumn{QStringLiteral("รหัสสินค้า"), 0, 28, QStringLiteral("PRO_NO"), Qt::AlignLeft, QString()};
    const double nameColX = first.x + first.width;
    ReportBand& line = def.detail;
    line.height = row;
    lineTable(p, h, headY + 1, line,
              {first,
               {QStringLiteral("รายการ"), nameColX, 100 - nameColX, QStringLiteral("PRO_NAME"), Qt::AlignLeft, QString()},
               {QStringLiteral("จำนวน"), 100, 20, QStringLiteral("PRO_QTY"), Qt::AlignRight, QuantityPattern},
               {QStringLiteral("หน่วย"), 120, 16, QStringLiteral("PRO_UNIT"), Qt::AlignHCenter, QString()},
               {QStringLiteral("ราคา/หน่วย"), 136, 24, QStringLiteral("UNIT_PRICE"), Qt::AlignRight, MoneyPattern},
               {QStringLiteral("ลด%"), 160, 10, QStringLiteral("DISCOUNT"), Qt::AlignRight, PercentPattern},
               {QStringLiteral("จำนวนเงิน"), 170, 26, QStringLiteral("PRICE"), Qt::AlignRight, AmountPattern}});
    // The serial number on the second row, the second detail on the third.
    line.field(nameColX + 0.8, row + 0.5, 100 - nameColX - 1.6, QStringLiteral("ATTRIB")).named(QStringLiteral("ATTRIB"));
    // The second detail line sits two rows down, on the third row of the band.
    line.field(nameColX + 0.8, 2 * row + 0.5, 100 - nameColX - 1.6, QStringLiteral("ATTRIB2")).named(QStringLiteral("ATTRIB2"));
    // Sizes each row by its attributes: both blank gives 6, ATTRIB only gives 12, and any ATTRIB2
    // gives 18 even when ATTRIB is blank. Blank attribute fields are hidden so nothing prints in
    // their place.
    line.beforePrint = [row](BandInstance& b) {
        const bool serial = !b.row.value(QStringLiteral("ATTRIB")).toString().trimmed().isEmpty();
        const bool detail = !b.row.value(QStringLiteral("ATTRIB2")).toString().trimmed().isEmpty();
        b.height = detail ? 3 * row : serial ? 2 * row : row;
        if (!serial) b.hide(QStringLiteral("ATTRIB"));
        if (!detail) b.hide(QStringLiteral("ATTRIB2"));
    };

    ReportBand& f = def.pageFooter;
    // Holds the totals (to 34), the receipt's payment block (36 to 62) and the signature lines at
    // 74.
    f.height = 82;
    const PrintedTotals& t = p.totals();
    // Totals captions start at 122, and every amount ends at 195, one inside the width.
    const double capX = 122, right = w - 1;
    p.rule(f, 0, 0.5, w);
    // Quotations leave out the goods-received note; every other Letter layout prints it.
    if (p.layout() != TradeLayout::TPrnQUO3)
        p.caption(f, 2, 1.5, QStringLiteral("** ได้รับสินค้าตามรายการข้างบนนี้แล้ว"), 110).named(QStringLiteral("goodsNote"));
    p.caption(f, capX, 1.5, QStringLiteral("รวมเงิน "));
    p.amount(f, right, 1.5, money(t.value), QStringLiteral("value"));
    p.caption(f, capX, 7.5, QStringLiteral("ส่วนลด"));
    // A zero discount prints blank rather than 0.00.
    p.amount(f, right, 7.5, t.discount != 0 ? money(t.discount) : QString(), QStringLiteral("discount"));
    p.caption(f, capX, 13.5, QStringLiteral("ราคาหลังหักส่วนลด"));
    p.amount(f, right, 13.5, money(t.afterDiscount), QStringLiteral("afterDiscount"));
    // The VAT row and its rate appear only for VAT kinds; otherwise that row stays empty.
    if (p.vat()) {
        p.caption(f, capX, 19.5, QStringLiteral("ภาษี [VAT]"));
        f.label(capX + 20, 19.5, p.rate(), 8).right().named(QStringLiteral("rate"));
        p.caption(f, capX + 29, 19.5, QStringLiteral("%"));
        p.amount(f, right, 19.5, money(t.tax), QStringLiteral("tax"), 30);
    }
    // The QR is tried only on Letter sales layouts, and paymentQr further limits it to sales
    // receipts.
    if (salesLayout(p.layout())) p.paymentQr(f, 2, 7.5, 18, QRectF(22, 9.5, 60, 14));
    // The grand total box at 26 to 34 holds the amount in words on the left and the figure on the
    // right.
    p.frame(f, 0, 26, w, 8);
    f.label(2, 27.2, TradeAmountInWords(t.grandTotal), 118).italic().named(QStringLiteral("words"));
    p.caption(f, capX, 27.2, QStringLiteral("รวมเงินทั้งสิ้น")).bold();
    p.amount(f, right, 27.2, money(t.grandTotal), QStringLiteral("grandTotal")).bold();

    // The payment-method block prints only on receipts of the Letter sales layouts.
    if (salesLayout(p.layout()) && p.receipt()) {
        p.frame(f, 0, 36, w, 26);
        p.caption(f, 2, 37, QStringLiteral("ชำระเงินโดย")).bold();
        p.caption(f, 25, 37, QStringLiteral("( ในกรณีชำระด้วยเช็ค โปรดสั่งจ่ายและขีดคร่อมในนาม บริษัทฯ เท่านั้น )"), 168);
        p.caption(f, 25, 43, QStringLiteral("(  ) เงินสด"));
        p.caption(f, 25, 49,
                  QStringLiteral("(  ) บัตรเครดิต  ..............................................................................................................."),
                  168);
        p.caption(f, 25, 55,
                  QStringLiteral("(  ) เช็คธนาคาร ......................... สาขา .................. เลขที่ ................ ลงวันที่ ................"),
                  168);
    }
    const QStringList signers = signersOf(p);
    const double step = w / signers.size();
    for (int i = 0; i < signers.size(); ++i) {
        const double x = step * i + 3;
        p.rule(f, x, 74, step - 6);
        p.caption(f, x, 75, signers.at(i), step - 6).centre().named(QStringLiteral("signer"));
    }
    // Each line supplies one detail row, in the order of the data.
    return layoutReport(def, lineRows(d));
}

// The half-Letter sales layouts.
PageDocument halfLetter(const TradePrint& p)
{
    const TradePrintData& d = p.data();
    ReportDefinition def = p.definition();
    // 205 fits 215.9 less two 5.08 margins (205.74) when PRN_LEFT is 0.
    const double w = 205;

    ReportBand& h = def.pageHeader;
    // Office block and title on top, number and dates on the right, customer on the left at 23 to
    // 38, column heads between the rules at 39.5 and 46.5.
    h.height = 48;
    if (p.hasLogo()) h.picture(0, 0, 14, 14, p.logo()).named(QStringLiteral("logo"));
    const double nameX = p.logoRoom() ? 16 : 0;
    h.label(nameX, 0, p.o("OF_NAME"), 110).bold().size(16).named(QStringLiteral("OF_NAME"));
    h.label(nameX, 6.5, TradeHeadingAddress(d.office), 120).named(QStringLiteral("address"));
    h.label(nameX, 11.5, TradeHeadingContact(d.office), 120).named(QStringLiteral("contact"));
    h.label(nameX, 16.5, p.taxLine(), 120).named(QStringLiteral("taxid"));
    // The title fills 120 to 205 right-aligned; the compact layouts print no English title.
    h.label(120, 0, p.title(), w - 120).right().bold().size(18).named(QStringLiteral("title"));
    const double cx = 140, vx = 165;
    p.caption(h, cx, 8, QStringLiteral("เลขที่"));
    h.label(vx, 8, TradePrintedNumber(p.h("INV_NO")), w - vx).named(QStringLiteral("INV_NO"));
    p.caption(h, cx, 13, QStringLiteral("วันที่"));
    h.label(vx, 13, p.date("INV_DATE"), w - vx).named(QStringLiteral("INV_DATE"));
    p.caption(h, cx, 23, QStringLiteral("กำหนดชำระเงิน"));
    h.label(vx, 23, p.h("CUST_CRE"), w - vx).named(QStringLiteral("CUST_CRE"));
    p.caption(h, cx, 28, QStringLiteral("วันครบกำหนด"));
    h.label(vx, 28, p.date("DUE_DATE"), w - vx).named(QStringLiteral("DUE_DATE"));
    p.caption(h, 0, 23, QStringLiteral("ชื่อลูกค้า"));
    h.label(18, 23, p.h("CUST_NAME"), 120).named(QStringLiteral("CUST_NAME"));
    p.caption(h, 0, 28, QStringLiteral("ที่อยู่"));
    h.label(18, 28, TradePartyAddress1(d.party), 120).named(QStringLiteral("partyAddress1"));
    h.label(18, 33, TradePartyAddress2(d.party), 120).named(QStringLiteral("partyAddress2"));

    p.rule(h, 0, 39.5, w);
    p.rule(h, 0, 46.5, w);
    // A 12-wide row number or a 28-wide code, so the name column runs from 12 or 28 to 110.
    const LineColumn first = runningNumberFirst(p.layout())
                                 ? LineColumn{QStringLiteral("ลำดับ"), 0, 12, QString(), Qt::AlignHCenter, QString()}
                                 : LineColumn{QStringLiteral("รหัส"), 0, 28, QStringLiteral("PRO_NO"), Qt::AlignLeft, QString()};
    const double nameColX = first.x + first.width;
    ReportBand& line = def.detail;
    // Fixed row height with no beforePrint: the serial travels inside ITEM_TEXT on the same line
    // instead of on extra rows.
    line.height = 5.5;
    lineTable(p, h, 40.5, line,
              {first,
               {QStringLiteral("รายการ"), nameColX, 110 - nameColX, QStringLiteral("ITEM_TEXT"), Qt::AlignLeft, QString()},
               {QStringLiteral("จำนวน"), 110, 20, QStringLiteral("PRO_QTY"), Qt::AlignRight, QuantityPattern},
               {QStringLiteral("หน่วย"), 130, 16, QStringLiteral("PRO_UNIT"), Qt::AlignHCenter, QString()},
               {QStringLiteral("ราคา/หน่วย"), 146, 24, QStringLiteral("UNIT_PRICE"), Qt::AlignRight, MoneyPattern},
               {QStringLiteral("ลด %"), 170, 10, QStringLiteral("DISCOUNT"), Qt::AlignRight, PercentPattern},
               {QStringLiteral("จำนวนเงิน"), 180, 25, QStringLiteral("PRICE"), Qt::AlignRight, AmountPattern}});

    // One footer row.
    ReportBand& f = def.pageFooter;
    // All totals sit on one row, with amounts ending at 38, 74, 114, 158 and 205 right after their
    // captions.
    f.height = 24;
    const PrintedTotals& t = p.totals();
    const double y = 1.5;
    p.rule(f, 0, 0.5, w);
    p.caption(f, 0, y, QStringLiteral("รวม"));
    p.amount(f, 38, y, money(t.value), QStringLiteral("value"), 30);
    p.caption(f, 40, y, QStringLiteral("ส่วนลด"));
    p.amount(f, 74, y, t.discount != 0 ? money(t.discount) : QString(), QStringLiteral("discount"), 22);
    p.caption(f, 76, y, QStringLiteral("ราคาสุทธิ"));
    p.amount(f, 114, y, money(t.afterDiscount), QStringLiteral("afterDiscount"), 24);
    if (p.vat()) {
        p.caption(f, 116, y, QStringLiteral("ภาษี"));
        f.label(123, y, p.rate(), 7).right().named(QStringLiteral("rate"));
        p.caption(f, 130.5, y, QStringLiteral("%"));
        p.amount(f, 158, y, money(t.tax), QStringLiteral("tax"), 24);
    }
    p.caption(f, 160, y, QStringLiteral("รวมทั้งสิ้น")).bold();
    p.amount(f, w, y, money(t.grandTotal), QStringLiteral("grandTotal"), 28).bold();
    // Called for every compact printout; paymentQr draws only on sales receipts, below the totals
    // row.
    p.paymentQr(f, 0, 7.5, 15.5, QRectF(16.5, 9, 22, 13));
    const QStringList signers = signersOf(p);
    for (int i = 0; i < signers.size(); ++i) {
        // Compact layouts always have two signers, so the lines run 40 to 95 and 120 to 175.
        const double x = 40 + 80 * i;
        p.rule(f, x, 15, 55);
        p.caption(f, x, 16, signers.at(i), 55).centre().named(QStringLiteral("signer"));
    }
    return layoutReport(def, lineRows(d));
}

// Options of the headless print command: --document is required, and --command defaults to 1 and
// must be an integer from 0 to 2.
Attempt<PageDocument> tradeFor(const PrintOptions& o)
{
    if (!o.contains(QStringLiteral("document"))) return Refused(QStringLiteral("missing --document"));
    int command = 1;
    if (o.contains(QStringLiteral("command"))) {
        bool ok = false;
        command = o.value(QStringLiteral("command")).toInt(&ok);
        if (!ok || command < 0 || command > 2) return Refused(QStringLiteral("--command must be 0, 1 or 2"));
    }
    // The printout is read through a default-constructed Connection.
    Connection c;
    return TradeDocumentPrintout(c, o.value(QStringLiteral("document")), command);
}

} // namespace

std::optional<TradeLayout> TradeLayoutFor(int kindDigit, int command, const QString& salesForm)
{
    // A command outside 0 to 2 has no layout for any kind.
    if (command < 0 || command > 2) return std::nullopt;
    switch (kindDigit) {
    case 1:
    case 2: {
        // LINE5 is trimmed, so " 2 " picks TPrnDO4s; empty or any unlisted value falls to TPrnDO8.
        const QString form = salesForm.trimmed();
        if (form == QLatin1String("0")) return TradeLayout::TPrnDO9s;
        if (form == QLatin1String("2")) return TradeLayout::TPrnDO4s;
        if (form == QLatin1String("3")) return TradeLayout::TPrnDO9;
        return TradeLayout::TPrnDO8;
    }
    case 3:
    case 4:
        // Goods received have no document-set printout; commands 1 and 2 share one layout.
        if (command == 0) return std::nullopt;
        return TradeLayout::TPrnSV_IN8;
    case 7:
    case 8:
        // Quotations print only from the first button.
        if (command != 1) return std::nullopt;
        return TradeLayout::TPrnQUO3;
    default: return std::nullopt;
    }
}

// The enum's own name as text; a value outside the enum gives an empty string.
QString TradeLayoutName(TradeLayout layout)
{
    switch (layout) {
    case TradeLayout::TPrnDO8: return QStringLiteral("TPrnDO8");
    case TradeLayout::TPrnDO9: return QStringLiteral("TPrnDO9");
    case TradeLayout::TPrnDO4s: return QStringLiteral("TPrnDO4s");
    case TradeLayout::TPrnDO9s: return QStringLiteral("TPrnDO9s");
    case TradeLayout::TPrnQUO3: return QStringLiteral("TPrnQUO3");
    case TradeLayout::TPrnSV_IN8: return QStringLiteral("TPrnSV_IN8");
    }
    return QString();
}

QString TradePrintedNumber(const QString& number)
{
    // The running number is the last six characters and the kind digit the
    // one before; the prefix is what remains, without the blanks of a short one.
    if (number.size() < 7) return number;
    // Example: "P 1000123" has length 9, so kindAt is 2, giving "P", "1" and "000123", printed
    // "P-1-000123". A seven-character number gets an empty prefix: "-1-000123".
    const qsizetype kindAt = number.size() - 7;
    return number.left(kindAt).trimmed() + QLatin1Char('-') + number.mid(kindAt, 1) + QLatin1Char('-') + number.right(6);
}

QString TradeHeadingAddress(const QVariantMap& office)
{
    QString out;
    // Every column is followed by one space even when empty, so the text always ends in a space.
    for (const char* column : {"OF_ADD1", "OF_ADD2", "OF_ADD4", "OF_ZIP"}) out += text(office, column).trimmed() + QLatin1Char(' ');
    return out;
}

QString TradeHeadingContact(const QVariantMap& office)
{
    QString out;
    // Only non-empty values are added, each with its caption; with none the result is empty.
    auto add = [&](const char* caption, const char* column) {
        const QString value = text(office, column).trimmed();
        if (!value.isEmpty()) out += QString::fromUtf8(caption) + value;
    };
    add(" Tel. ", "OF_TEL");
    add(" Fax. ", "OF_FAX");
    add(" Email : ", "OF_EMAIL");
    return out;
}

QString TradePartyAddress1(const QVariantMap& party)
{
    // The second address line joins with one space only when it is not blank.
    QString out = text(party, "CUST_ADD1").trimmed();
    const QString second = text(party, "CUST_ADD2").trimmed();
    if (!second.isEmpty()) out += QLatin1Char(' ') + second;
    return out;
}

QString TradePartyAddress2(const QVariantMap& party)
{
    QString out;
    // Each non-empty value carries its own leading caption or space, so blanks leave no gaps.
    auto add = [&](const char* caption, const char* column) {
        const QString value = text(party, column).trimmed();
        if (!value.isEmpty()) out += QString::fromUtf8(caption) + value;
    };
    add(" ", "CUST_ADD4");
    add(" ", "CUST_ZIP");
    add(" Tel. ", "CUST_TEL");
    add(" Fax. ", "CUST_FAX");
    return out;
}

QString TradeAmountInWords(double grandTotal)
{
    // Two decimals and no grouping before conversion: 1234.5 goes in as "1234.50"; the words come
    // back inside angle brackets.
    return QLatin1Char('<') + BahtTextTold(FormatNumber(grandTotal, QStringLiteral("#######0.00"))) + QLatin1Char('>');
}

// Reads in order and stops at the first failing read with its failure. The kind comes from the
// number itself and picks, with the settings, where the header, lines and party are read. A header
// that reads fine but is absent gives a not-found refusal; an absent party or office row becomes
// an empty map.
Attempt<TradePrintData> ReadTradePrintData(const Connection& c, const QString& number, int command)
{
    const TradeKind kind = TradeKindOfNumber(number);
    const DbResult<TradeSettings> settings = ReadTradeSettings(c);
    if (!settings) return Refused(settings.failure());
    const TradeContext t = TradeContextFor(kind, *settings);
    const auto header = ReadTradeHeader(c, t, number);
    if (!header) return Refused(header.failure());
    if (!header->has_value()) return Refused(QStringLiteral("ไม่พบเอกสารเลขที่ %1").arg(number));
    TradePrintData d;
    d.kind = kind;
    d.command = command;
    d.pricesIncludeVat = t.pricesIncludeVat;
    d.header = **header;
    const auto lines = ReadTradeLines(c, t, number);
    if (!lines) return Refused(lines.failure());
    d.lines = *lines;
    const auto party = ReadTradeParty(c, t, d.header.value(QStringLiteral("CUST_NO")).toString());
    if (!party) return Refused(party.failure());
    // The party is looked up by the header's CUST_NO.
    d.party = party->value_or(QVariantMap());
    const auto office = FetchRow(c, QStringLiteral("select * from quorvexsys "));
    if (!office) return Refused(office.failure());
    d.office = office->value_or(QVariantMap());
    d.dataFolder = shared().DataFolder;
    const auto qr = ReadPaymentQrSetting(c);
    if (!qr) return Refused(qr.failure());
    d.paymentQr = *qr;
    return d;
}

// The TradePrint lives on the stack while the chosen layout is built from it.
PageDocument TradePrintout(const TradePrintData& data, TradeLayout layout)
{
    const TradePrint p(data, layout);
    return compact(layout) ? halfLetter(p) : letter(p);
}

Attempt<PageDocument> TradeDocumentPrintout(const Connection& c, const QString& number, int command)
{
    // The document is read again on each call; nothing is cached between printouts.
    const Attempt<TradePrintData> data = ReadTradePrintData(c, number, command);
    if (!data) return data.refusal();
    const std::optional<TradeLayout> layout =
        TradeLayoutFor(data->kind.digit, command, text(data->office, "LINE5"));
    if (!layout) return Refused(QStringLiteral("เอกสารเลขที่ %1 ไม่มีแบบพิมพ์สำหรับคำสั่งนี้").arg(number));
    return TradePrintout(*data, *layout);
}

// A refusal is shown through TellRefusal and no preview opens.
void ShowTradePrintout(const Connection& c, const QString& number, int command, QWidget* parent)
{
    const Attempt<PageDocument> document = TradeDocumentPrintout(c, number, command);
    if (!document) {
        TellRefusal(document.refusal());
        return;
    }
    showPrintPreview(*document, parent);
}

// Makes "trade" available to the headless print command with its usage and description, served by
// tradeFor.
void RegisterTradePrintables()
{
    registerPrintableDocument(QStringLiteral("trade"), QStringLiteral("--document INV_NO [--command 0|1|2]"),
                              QStringLiteral("เอกสารซื้อขาย (1) ปุ่มพิมพ์แรก, (2) ใบเสร็จ, (0) เอกสารชุด"), tradeFor);
}
