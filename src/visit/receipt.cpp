/*
 * Turns one visit into a printable receipt. ReadReceiptData gathers the visit row, its lines, the
 * settings and office rows, the patient's contact details and the payment-code setting into a
 * ReceiptData, and stops at the first read that fails. ReceiptDocument then picks a layout by
 * number. Each layout wraps the data in a Receipt, which works out the totals once and answers the
 * form and logo choices. The layout then fills fixed-position bands and passes the definition,
 * with the visit lines as rows, to layoutReport.
 */
#include "visit/receipt.h"

#include "platform/ui/failures.h"

#include "app/sharedstate.h"
#include "data/bahttext.h"
#include "data/numbers.h"
#include "data/texts.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/toldrules.h"
#include "visit/visitstore.h"

#include <QDir>
#include <QImage>

namespace {

// Patterns handed to FormatNumber for amounts, line quantities, line discount percents and the
// visit's tax rate, in that order.
const QString MoneyPattern = QStringLiteral("##,###,##0.00");
const QString QuantityPattern = QStringLiteral("##,##0.##");
const QString PercentPattern = QStringLiteral("#0.##");
const QString RatePattern = QStringLiteral("##.#");

QString money(double v) { return FormatNumber(v, MoneyPattern); }

// What every layout draws from: the receipt data and the choices of the
// settings (blank paper or a pre-printed form, the logo).
class Receipt : public FormParts {
public:
    // d_ is held by reference, so the ReceiptData must outlive the Receipt; each layout builds and
    // uses both within one call. The totals are computed here once from the lines, tax mode and
    // overall discount, so every band of a layout shows the same figures.
    Receipt(const ReceiptData& d, bool invoiceStyle)
        : d_(d), invoiceStyle_(invoiceStyle), totals_(TotalsFromLines(AsVisitLines(d.lines), d.mode, d.overallDiscount))
    {
        const int blank = d.settings.value(QStringLiteral("BLANK")).toInt();
        // The invoice style takes its form for BLANK 1 only; the others for any value but 0.
        formHidden_ = invoiceStyle ? blank == 1 : blank != 0;
        if (d.settings.value(QStringLiteral("LOGO")).toInt() != 0) {
            // The invoice style reads its logo from the data folder, the others from the working
            // folder. A file that fails to load leaves logo_ null, so hasLogo is false and the
            // layouts move the business name left.
            const QString folder = invoiceStyle ? d.dataFolder : d.workingFolder;
            logo_.load(QDir(folder).filePath(QStringLiteral("logo.bmp")));
        }
    }

    // Columns missing from the visit or office row read as empty text.
    QString v(const char* column) const { return d_.visit.value(QString::fromLatin1(column)).toString(); }
    QString o(const char* column) const { return d_.office.value(QString::fromLatin1(column)).toString(); }
    bool preprinted() const { return formHidden_; }
    bool hasLogo() const { return !logo_.isNull(); }
    const QImage& logo() const { return logo_; }
    const ReceiptData& data() const { return d_; }
    const VisitTotals& totals() const { return totals_; }
    bool vat() const { return d_.mode == TaxMode::Vat; }
    double visitTax() const { return d_.visit.value(QStringLiteral("TAX")).toDouble(); }
    double visitDiscount() const { return d_.visit.value(QStringLiteral("DISCOUNT")).toDouble(); }
    QString rate() const { return FormatNumber(visitTax(), RatePattern); }

    QString title() const { return d_.settings.value(QStringLiteral("LINE2")).toString(); }
    QString businessName() const { return o("OF_NAME").trimmed(); }
    // Each part is added only when it is not blank, with its caption in front. Every caption
    // starts with a space, so the result also starts with one; the invoice style removes it.
    // Example: telephone "123" with fax and email blank gives " Tel. 123". telephoneOnly leaves
    // out fax and email.
    QString contactLine(bool telephoneOnly = false) const
    {
        QString out;
        auto add = [&out](const QString& caption, const QString& value) {
            if (!value.trimmed().isEmpty()) out += caption + value.trimmed();
        };
        add(QStringLiteral(" Tel. "), o("OF_TEL"));
        if (!telephoneOnly) {
            add(QStringLiteral(" Fax. "), o("OF_FAX"));
            add(QStringLiteral(" Email : "), o("OF_EMAIL"));
        }
        if (invoiceStyle_ && out.startsWith(QLatin1Char(' '))) out.remove(0, 1);
        return out;
    }

    // A value right-aligned with its right edge at right.
    ReportElement& amount(ReportBand& b, double right, double y, const QString& text, const QString& name) const
    {
        // The label is made 34 wide and then placed so that its right edge sits at right. This
        // keeps every amount in a column aligned on one edge whatever its length.
        return b.label(0, y, text, 34).rightAt(right).named(name);
    }

    // The PromptPay code of the total: a square of side at (x, y), its
    // caption and amount in text. False when the receipt prints none.
    bool paymentQr(ReportBand& b, double x, double y, double side, const QRectF& text,
                   Qt::Alignment align = Qt::AlignLeft) const
    {
        // The amount encoded is always the receipt total, not the sum before tax or discount.
        return AddPaymentQr(b, d_.paymentQr, totals_.total, x, y, side, text, align);
    }

    ReportDefinition definition(const ReportPaper& paper, double bottomMargin) const
    {
        ReportDefinition def;
        def.caption = QStringLiteral("ใบเสร็จรับเงิน ") + v("SERV_NO");
        def.paper = paper;
        // PRN_TOP and PRN_LEFT shift the whole printout on the paper; a missing setting reads as
        // 0.
        const double top = d_.settings.value(QStringLiteral("PRN_TOP")).toDouble();
        const double left = d_.settings.value(QStringLiteral("PRN_LEFT")).toDouble();
        // The bottom margin gives way to the top offset, so that the page
        // footer moves with the rest of the page.
        def.margins = {left, top, 0, qMax(0.0, bottomMargin - top)};
        def.font = {QStringLiteral("EucrosiaUPC"), 14};
        return def;
    }

private:
    const ReceiptData& d_;
    bool invoiceStyle_;
    VisitTotals totals_;
    QImage logo_;
};

// The columns of a line table: caption, left edge, width, line column, alignment, pattern.
struct LineColumn {
    QString caption;
    double x, width;
    QString column; // empty: the running line number
    Qt::Alignment align;
    QString pattern;
};

// Each column gets a header caption in the header band at headerY and one cell in the detail band.
// A data cell is inset 0.8 on each side (its width less 1.6). An empty column name gets the
// running row number, which spans the full width. underlined marks only the header captions.
void lineTable(const Receipt& r, ReportBand& header, double headerY, ReportBand& detail, const QList<LineColumn>& cols,
               bool underlined)
{
    for (const LineColumn& c : cols) {
        ReportElement& h = r.caption(header, c.x, headerY, c.caption, c.width).align(Qt::AlignHCenter | Qt::AlignTop);
        if (underlined) h.underline();
        ReportElement& f = c.column.isEmpty() ? detail.special(c.x, 0.6, c.width, SpecialField::RowNumber)
                                              : detail.field(c.x + 0.8, 0.6, c.width - 1.6, c.column);
        f.align(c.align | Qt::AlignTop);
        if (!c.pattern.isEmpty()) f.pattern(c.pattern);
    }
}

// The visit lines become the report rows, so the detail band repeats once per line.
PageDocument layOut(ReportDefinition& def, const ReceiptData& d)
{
    return layoutReport(def, rowsFromMaps(d.lines));
}

// Full Letter receipt.
PageDocument fullLetter(const ReceiptData& d)
{
    // Full Letter layout: a tall header with receipt facts, business block, patient block and
    // symptom text; a framed line table; and a footer with totals, amount in words, three
    // signatures and the appointment remark.
    const Receipt r(d, false);
    ReportDefinition def = r.definition(ReportPaper::letter(), 12.5);
    const double big = 20;

    ReportBand& h = def.pageHeader;
    h.height = 116.7;
    h.label(8.7, 1.6, r.title(), 189).centre().bold().size(24).named(QStringLiteral("title"));
    r.caption(h, 114.3, 11.9, QStringLiteral("เลขที่"));
    h.label(162.7, 11.9, r.v("SERV_NO")).named(QStringLiteral("SERV_NO"));
    r.caption(h, 114.3, 18.5, QStringLiteral("วันที่"));
    h.label(162.7, 18.5, d.visitDate).named(QStringLiteral("SERV_DATE"));
    r.caption(h, 150.5, 25.1, QStringLiteral("เครดิต"));
    h.label(167.5, 25.1, r.v("CUST_CRE")).named(QStringLiteral("CUST_CRE"));
    r.caption(h, 142.9, 31.8, QStringLiteral("กำหนดชำระ"));
    h.label(165.9, 31.8, r.v("DUE_DATE")).named(QStringLiteral("DUE_DATE"));
    if (r.hasLogo()) h.picture(15.3, 31.2, 15.9, 15.9, r.logo()).named(QStringLiteral("logo"));
    // With a logo, the business name starts right of it at 35.5 instead of 15.1.
    h.label(r.hasLogo() ? 35.5 : 15.1, 39.4, r.businessName(), 100).bold().size(big).named(QStringLiteral("OF_NAME"));
    h.label(15.1, 49.7, ReceiptAddressLine(d.office), 185).named(QStringLiteral("address"));
    h.label(15.1, 56.6, r.contactLine(), 120).named(QStringLiteral("contact"));
    h.label(15.1, 63.0, ReceiptTaxIdLine(d.office), 120).named(QStringLiteral("taxid"));
    r.caption(h, 139.4, 62.2, QStringLiteral("รหัสแพทย์"));
    h.label(161.1, 62.2, r.v("MAKER_NO")).named(QStringLiteral("MAKER_NO"));
    r.rule(h, 14.0, 70.1, 188);
    r.caption(h, 15.1, 74.1, QStringLiteral("ได้รับเงินจาก"));
    h.label(37.6, 74.1, r.v("CUST_NAME"), 160).named(QStringLiteral("CUST_NAME"));
    r.caption(h, 15.3, 80.7, QStringLiteral("ที่อยู่"));
    h.label(24.6, 81.0, ReceiptPatientAddress(d), 175).named(QStringLiteral("patientAddress"));
    r.caption(h, 15.3, 91.0, QStringLiteral("เพื่อชำระค่ารักษาอาการ"));
    // The symptom text wraps within a fixed height of 11 under its caption.
    h.label(53.7, 91.3, r.v("REM2"), 147).height(11).wrap().named(QStringLiteral("REM2"));
    r.frame(h, 13.0, 104.8, 189, 8);

    ReportBand& line = def.detail;
    line.height = 6.6;
    lineTable(r, h, 105.8, line,
              {{QStringLiteral("ที่"), 13, 10, QString(), Qt::AlignHCenter, QString()},
               {QStringLiteral("รายการ"), 23, 82, QStringLiteral("DESCRIP"), Qt::AlignLeft, QString()},
               {QStringLiteral("จำนวน"), 105, 20, QStringLiteral("QTY"), Qt::AlignRight, QuantityPattern},
               {QStringLiteral("หน่วย"), 125, 18, QStringLiteral("U_NAME"), Qt::AlignHCenter, QString()},
               {QStringLiteral("ราคา/หน่วย"), 143, 22, QStringLiteral("P_PERU"), Qt::AlignRight, MoneyPattern},
               {QStringLiteral("ลด %"), 165, 12, QStringLiteral("DISC"), Qt::AlignRight, PercentPattern},
               {QStringLiteral("รวม"), 177, 25, QStringLiteral("SUM"), Qt::AlignRight, MoneyPattern}},
              false);

    ReportBand& f = def.pageFooter;
    f.height = 73.3;
    const double right = 201.2;
    r.rule(f, 13.0, 0.5, 189);
    r.caption(f, 143, 1.5, QStringLiteral("รวม"));
    r.amount(f, right, 1.5, money(r.totals().sum), QStringLiteral("sum"));
    // Without VAT the discount prints with its caption. With VAT the discount amount prints only
    // on a pre-printed form, and without a caption; the tax rate and tax amount follow.
    if (!r.vat()) {
        r.caption(f, 143, 8.0, QStringLiteral("ส่วนลด"));
        r.amount(f, right, 8.0, money(r.totals().appliedDiscount), QStringLiteral("discount"));
    } else {
        if (r.preprinted()) r.amount(f, right, 8.0, money(r.totals().appliedDiscount), QStringLiteral("discount"));
        r.caption(f, 143, 14.5, QStringLiteral("ภาษี"));
        f.label(152, 14.5, r.rate(), 10).right().named(QStringLiteral("rate"));
        r.caption(f, 163, 14.5, QStringLiteral("%"));
        r.amount(f, right, 14.5, money(r.totals().tax), QStringLiteral("tax"));
    }
    // The return value is ignored here: nothing else in this footer moves when no code prints.
    r.paymentQr(f, 15.0, 1.5, 19.5, QRectF(36.0, 4.0, 60, 14));
    r.frame(f, 13.0, 22.0, 189, 8.5);
    f.label(15.0, 23.2, ReceiptAmountInWords(r.totals().total), 125).named(QStringLiteral("words"));
    r.caption(f, 143, 23.2, QStringLiteral("ยอดรวม")).bold();
    r.amount(f, right, 23.2, money(r.totals().total), QStringLiteral("total")).bold();
    const double signY = 46;
    const QStringList signers = {QStringLiteral("แพทย์"), QStringLiteral("ผู้รับเงิน"), QStringLiteral("ลูกค้า")};
    // Three signature lines, each 55 wide, at x 18, 81 and 144, with their captions centred below.
    for (int i = 0; i < signers.size(); ++i) {
        const double x = 18 + 63 * i;
        r.rule(f, x, signY, 55);
        r.caption(f, x, signY + 1, signers.at(i), 55).centre();
    }
    r.caption(f, 15.1, 58.0, QStringLiteral("หมายเหตุ")).underline();
    f.label(33.0, 58.0, ReceiptAppointmentRemark(d.visit, false), 168).named(QStringLiteral("remark"));
    return layOut(def, d);
}

// The half-Letter receipts, with the running line number or the item number first.
PageDocument halfLetter(const ReceiptData& d, bool itemNumbers)
{
    // Half-Letter layout: a shorter header, an underlined line table, and a single footer row of
    // totals.
    const Receipt r(d, false);
    ReportDefinition def = r.definition(ReportPaper::custom(215.9, 139.7), 22);
    const double nameX = r.hasLogo() ? 32.5 : 10.3;

    ReportBand& h = def.pageHeader;
    h.height = 64;
    h.label(10.3, 1.0, r.title(), 100).bold().size(20).named(QStringLiteral("title"));
    if (r.hasLogo()) h.picture(10.3, 10.8, 18.8, 18.8, r.logo()).named(QStringLiteral("logo"));
    h.label(nameX, 10.8, r.businessName(), 110).bold().size(18).named(QStringLiteral("OF_NAME"));
    h.label(nameX, 18.6, ReceiptAddressLine(d.office), 110).named(QStringLiteral("address"));
    h.label(nameX, 24.0, r.contactLine(), 110).named(QStringLiteral("contact"));
    h.label(nameX, 29.4, ReceiptTaxIdLine(d.office), 110).named(QStringLiteral("taxid"));
    const double capX = 146, valX = 170;
    r.caption(h, capX, 3.0, QStringLiteral("เลขที่"));
    h.label(valX, 3.0, r.v("SERV_NO")).named(QStringLiteral("SERV_NO"));
    r.caption(h, capX, 8.6, QStringLiteral("วันที่"));
    h.label(valX, 8.6, d.visitDate).named(QStringLiteral("SERV_DATE"));
    r.caption(h, capX, 14.2, QStringLiteral("เครดิต"));
    h.label(valX, 14.2, r.v("CUST_CRE")).named(QStringLiteral("CUST_CRE"));
    r.caption(h, capX, 19.8, QStringLiteral("วันครบชำระ"));
    h.label(valX, 19.8, r.v("DUE_DATE")).named(QStringLiteral("DUE_DATE"));
    r.caption(h, capX, 25.4, QStringLiteral("รหัสแพทย์"));
    h.label(valX, 25.4, r.v("MAKER_NO")).named(QStringLiteral("MAKER_NO"));
    r.rule(h, 10.3, 36.0, 195);
    r.caption(h, 10.3, 37.5, QStringLiteral("ได้รับเงินจาก"));
    h.label(32.0, 37.5, r.v("CUST_NAME"), 170).named(QStringLiteral("CUST_NAME"));
    r.caption(h, 10.3, 43.3, QStringLiteral("ที่อยู่"));
    h.label(32.0, 43.3, ReceiptPatientAddress(d), 170).named(QStringLiteral("patientAddress"));
    r.caption(h, 10.3, 49.1, QStringLiteral("อาการ"));
    h.label(32.0, 49.1, r.v("REM2"), 170).named(QStringLiteral("REM2"));

    ReportBand& line = def.detail;
    line.height = 5.6;
    // A code column is 28 wide, so the description narrows. With item numbers descX is 38.3 and
    // the description 74.7 wide; with running numbers descX is 20.3 and it is 92.7 wide. Both end
    // at 113.
    const LineColumn first = itemNumbers
                                 ? LineColumn{QStringLiteral("รหัส"), 10.3, 28, QStringLiteral("SPR_NO"), Qt::AlignLeft, QString()}
                                 : LineColumn{QStringLiteral("ที่"), 10.3, 10, QString(), Qt::AlignHCenter, QString()};
    const double descX = first.x + first.width;
    lineTable(r, h, 57.0, line,
              {first,
               {QStringLiteral("รายการ"), descX, 113 - descX, QStringLiteral("DESCRIP"), Qt::AlignLeft, QString()},
               {QStringLiteral("จำนวน"), 113, 20, QStringLiteral("QTY"), Qt::AlignRight, QuantityPattern},
               {QStringLiteral("หน่วย"), 133, 18, QStringLiteral("U_NAME"), Qt::AlignHCenter, QString()},
               {QStringLiteral("ราคา/หน่วย"), 151, 20, QStringLiteral("P_PERU"), Qt::AlignRight, MoneyPattern},
               {QStringLiteral("ส่วนลด%"), 171, 12, QStringLiteral("DISC"), Qt::AlignRight, PercentPattern},
               {QStringLiteral("รวม"), 183, 22, QStringLiteral("SUM"), Qt::AlignRight, MoneyPattern}},
              true);

    // One footer row; each pair prints only when it applies.
    ReportBand& f = def.pageFooter;
    f.height = 30;
    r.rule(f, 10.3, 0.5, 195);
    const VisitTotals& t = r.totals();
    const double y = 1.8;
    // The sum prints only when there is tax or a discount to set it against; otherwise only the
    // final total shows. Both tests read the visit's own TAX and DISCOUNT fields, not the tax
    // mode.
    if (r.visitTax() > 0 || r.visitDiscount() > 0) {
        r.caption(f, 10.3, y, QStringLiteral("รวม"));
        r.amount(f, 48, y, money(t.sum), QStringLiteral("sum"));
    }
    if (r.visitDiscount() > 0) {
        r.caption(f, 50, y, QStringLiteral("ส่วนลด"));
        r.amount(f, 84, y, money(t.appliedDiscount), QStringLiteral("discount"));
        r.caption(f, 86, y, QStringLiteral("ราคาสุทธิ"));
        // Net is the sum less the discount actually applied, as worked out in the totals.
        r.amount(f, 126, y, money(t.sum - t.appliedDiscount), QStringLiteral("net"));
    }
    // All pairs share the one row at y, each at its own x, so a pair that is skipped leaves a gap
    // instead of shifting the others.
    if (r.vat()) {
        r.caption(f, 128, y, QStringLiteral("ภาษี"));
        f.label(135, y, r.rate(), 7).right().named(QStringLiteral("rate"));
        r.caption(f, 142.5, y, QStringLiteral("%"));
        r.amount(f, 166, y, money(t.tax), QStringLiteral("tax"));
    }
    r.caption(f, 168, y, QStringLiteral("รวมทั้งสิ้น")).bold();
    r.amount(f, 205, y, money(t.total), QStringLiteral("total")).bold();
    const QStringList signers = {QStringLiteral("ผู้รับเงิน"), QStringLiteral("ลูกค้า")};
    for (int i = 0; i < signers.size(); ++i) {
        const double x = 60 + 80 * i;
        r.rule(f, x, 14.5, 55);
        r.caption(f, x, 15.3, signers.at(i), 55).centre();
    }
    // The code goes left of the signatures; the remark row moves right of it.
    const double remarkX = r.paymentQr(f, 10.3, 7.5, 19, QRectF(30.0, 8.0, 28, 14)) ? 31.0 : 10.3;
    r.caption(f, remarkX, 22.0, QStringLiteral("หมายเหตุ")).underline();
    f.label(remarkX + 16.7, 22.0, ReceiptAppointmentRemark(d.visit, false), 188.3 - remarkX).named(QStringLiteral("remark"));
    return layOut(def, d);
}

// The 3-inch roll: 65 mm of content on a Letter page.
PageDocument roll(const ReceiptData& d)
{
    // 3-inch roll layout: everything goes in the title and summary bands, once per receipt, around
    // a three-column line table.
    const Receipt r(d, false);
    ReportDefinition def = r.definition(ReportPaper::letter(), 22);
    const double w = 65;
    // The roll prints at 13 points instead of the 14 that definition sets.
    def.font.pointSize = 13;

    ReportBand& t = def.title;
    double y = 0;
    // next adds a step to y and returns the new y, so each row sits below the last and the spacing
    // is set by the step alone.
    auto next = [&y](double step) { return y += step; };
    t.label(0, y, r.title(), w).centre().bold().size(16).named(QStringLiteral("title"));
    r.caption(t, 0, next(7), QStringLiteral("เลขที่"));
    t.label(14, y, r.v("SERV_NO"), w - 14).named(QStringLiteral("SERV_NO"));
    r.caption(t, 0, next(5), QStringLiteral("วันที่"));
    t.label(14, y, d.visitDate, w - 14).named(QStringLiteral("SERV_DATE"));
    next(5.5);
    // The logo is centred at (65 - 15) / 2 = 25 and pushes the rows after it down by 16.
    if (r.hasLogo()) {
        t.picture((w - 15) / 2, y, 15, 15, r.logo()).named(QStringLiteral("logo"));
        next(16);
    }
    t.label(0, y, r.businessName(), w).centre().bold().size(15).wrap().height(6.5).named(QStringLiteral("OF_NAME"));
    t.label(0, next(6.5), ReceiptAddressLine(d.office).trimmed(), w).height(10).wrap().centre().named(QStringLiteral("address"));
    t.label(0, next(10), r.contactLine(true).trimmed(), w).centre().named(QStringLiteral("contact"));
    t.label(0, next(5), ReceiptTaxIdLine(d.office), w).centre().named(QStringLiteral("taxid"));
    r.rule(t, 0, next(5.5), w);
    r.caption(t, 0, next(1), QStringLiteral("แพทย์"));
    t.label(12, y, d.doctorName, w - 12).named(QStringLiteral("doctor"));
    r.rule(t, 0, next(5.5), w);
    r.caption(t, 0, next(1), QStringLiteral("ลูกค้า"));
    t.label(12, y, r.v("CUST_NAME"), w - 12).named(QStringLiteral("CUST_NAME"));
    r.caption(t, 0, next(5), QStringLiteral("ที่อยู่"));
    t.label(12, y, ReceiptPatientAddress(d), w - 12).height(10).wrap().named(QStringLiteral("patientAddress"));
    r.caption(t, 0, next(10), QStringLiteral("โทร."));
    t.label(12, y, d.telephone, w - 12).named(QStringLiteral("telephone"));
    r.rule(t, 0, next(5.5), w);
    // The line-table header goes between these two rules, and the band ends 1 below the second.
    const double headY = next(1);
    r.rule(t, 0, next(5.5), w);
    t.height = next(1);

    ReportBand& line = def.detail;
    line.height = 5;
    // The three columns, 7, 38 and 20 wide, fill the 65 of the roll exactly.
    lineTable(r, t, headY, line,
              {{QStringLiteral("ที่"), 0, 7, QString(), Qt::AlignHCenter, QString()},
               {QStringLiteral("รายการ"), 7, 38, QStringLiteral("DESCRIP"), Qt::AlignLeft, QString()},
               {QStringLiteral("รวม"), 45, 20, QStringLiteral("SUM"), Qt::AlignRight, MoneyPattern}},
              false);

    ReportBand& s = def.summary;
    s.height = 34;
    r.rule(s, 0, 0.5, w);
    r.caption(s, 0, 1.5, QStringLiteral("รวมทั้งสิ้น")).bold();
    r.amount(s, w, 1.5, money(r.totals().total), QStringLiteral("total")).bold();
    r.rule(s, 0, 7.5, w);
    s.label(0, 8.5, ReceiptAmountInWords(r.totals().total), w).centre().wrap().height(10).named(QStringLiteral("words"));
    r.rule(s, 10, 26, w - 20);
    r.caption(s, 10, 27, QStringLiteral("ผู้รับเงิน"), w - 20).centre();
    const double side = 26;
    // The code sits centred at y 34, below the signature, with its caption under it at 60.5. Only
    // when a code prints does the summary grow by 26 + 11 = 37, to 71, which covers the caption's
    // bottom at 70.5.
    if (r.paymentQr(s, (w - side) / 2, 34, side, QRectF(0, 34 + side + 0.5, w, 10), Qt::AlignHCenter))
        s.height += side + 11;
    return layOut(def, d);
}

// The invoice style for a pre-printed or the customer's own form.
PageDocument invoiceStyle(const ReceiptData& d)
{
    // Invoice layout in a 195-wide area. The business block is top left and the appointment remark
    // top right. Framed customer and reference blocks lead into the line table. The footer holds
    // totals, amount in words, payment choices and four signatures.
    const Receipt r(d, true);
    ReportDefinition def = r.definition(ReportPaper::letter(), 10);
    const double w = 195;

    ReportBand& h = def.pageHeader;
    h.height = 82;
    h.label(0, 0, r.title(), w).centre().bold().size(20).named(QStringLiteral("title"));
    if (r.hasLogo()) h.picture(3.2, 2.9, 17, 17, r.logo()).named(QStringLiteral("logo"));
    const double nameX = r.hasLogo() ? 22.0 : 2.4;
    h.label(nameX, 9.0, r.businessName(), 100).bold().size(18).named(QStringLiteral("OF_NAME"));
    h.label(nameX, 16.5, ReceiptAddressLine(d.office).trimmed(), 110).named(QStringLiteral("address"));
    h.label(nameX, 21.8, r.contactLine(), 110).named(QStringLiteral("contact"));
    h.label(nameX, 27.1, ReceiptTaxIdLine(d.office), 110).named(QStringLiteral("taxid"));
    // The remark is built in its invoice form and wraps within a height of 20.
    h.label(120, 9.0, ReceiptAppointmentRemark(d.visit, true), w - 120).height(20).wrap().named(QStringLiteral("remark"));

    r.frame(h, 0, 34, w, 36);
    const double lx = 2.4, lv = 24, rx = 128, rv = 155;
    r.caption(h, lx, 35.5, QStringLiteral("รหัสลูกค้า"));
    h.label(lv, 35.5, r.v("CUST_NO")).named(QStringLiteral("CUST_NO"));
    r.caption(h, lx, 41.5, QStringLiteral("ชื่อลูกค้า"));
    h.label(lv, 41.5, r.v("CUST_NAME"), 100).named(QStringLiteral("CUST_NAME"));
    r.caption(h, lx, 47.5, QStringLiteral("ที่อยู่"));
    // The patient address splits over two lines: the two address lines on one, province and zip on
    // the next, each joined by two spaces.
    h.label(lv, 47.5, JoinNonBlank(TrimmedParts({d.address1, d.address2}), QStringLiteral("  ")), 100).named(QStringLiteral("address1"));
    h.label(lv, 53.5, JoinNonBlank(TrimmedParts({d.province, d.zip}), QStringLiteral("  ")), 100).named(QStringLiteral("address2"));
    r.caption(h, lx, 59.5, QStringLiteral("อ้างถึง"));
    const QString number = r.v("SERV_NO");
    // The visit number is split after its fourth and fifth characters: ABCDEFGH shows as
    // ABCD-E-FGH. A shorter number leaves empty parts, so ABC shows as ABC--.
    const QString shown = number.left(4) + QLatin1Char('-') + number.mid(4, 1) + QLatin1Char('-') + number.mid(5);
    // rightSide and rightNames are matched by position, so a row added to one needs an entry in
    // the other. Rows go down 6 at a time from 35.5.
    const QList<std::pair<QString, QString>> rightSide = {{QStringLiteral("วันที่"), d.visitDate},
                                                          {QStringLiteral("เลขที่"), shown},
                                                          {QStringLiteral("แพทย์"), r.v("MAKER_NO")},
                                                          {QStringLiteral("กำหนดชำระเงิน"), r.v("CUST_CRE")},
                                                          {QStringLiteral("วันครบกำหนด"), r.v("DUE_DATE")}};
    const QStringList rightNames = {QStringLiteral("SERV_DATE"), QStringLiteral("SERV_NO"), QStringLiteral("MAKER_NO"),
                                    QStringLiteral("CUST_CRE"), QStringLiteral("DUE_DATE")};
    for (int i = 0; i < rightSide.size(); ++i) {
        r.caption(h, rx, 35.5 + 6 * i, rightSide.at(i).first);
        h.label(rv, 35.5 + 6 * i, rightSide.at(i).second, w - rv).named(rightNames.at(i));
    }
    r.frame(h, 0, 72, w, 8);

    ReportBand& line = def.detail;
    line.height = 6;
    lineTable(r, h, 73.2, line,
              {{QStringLiteral("รหัส"), 0, 28, QStringLiteral("SPR_NO"), Qt::AlignLeft, QString()},
               {QStringLiteral("รายการ"), 28, 75, QStringLiteral("DESCRIP"), Qt::AlignLeft, QString()},
               {QStringLiteral("จำนวน"), 103, 18, QStringLiteral("QTY"), Qt::AlignRight, QuantityPattern},
               {QStringLiteral("หน่วย"), 121, 18, QStringLiteral("U_NAME"), Qt::AlignHCenter, QString()},
               {QStringLiteral("ราคา/หน่วย"), 139, 22, QStringLiteral("P_PERU"), Qt::AlignRight, MoneyPattern},
               {QStringLiteral("ลด%"), 161, 10, QStringLiteral("DISC"), Qt::AlignRight, PercentPattern},
               {QStringLiteral("จำนวนเงิน"), 171, 24, QStringLiteral("SUM"), Qt::AlignRight, MoneyPattern}},
              false);

    ReportBand& f = def.pageFooter;
    f.height = 86;
    const VisitTotals& t = r.totals();
    const double capX = 128, right = 194;
    r.rule(f, 0, 0.5, w);
    r.caption(f, capX, 1.5, QStringLiteral("รวมเงิน "));
    r.amount(f, right, 1.5, money(t.sum), QStringLiteral("sum"));
    // The discount caption and net line print whenever the visit has a discount. The discount
    // amount itself is also gated on overallDiscount.
    if (r.visitDiscount() > 0) {
        r.caption(f, capX, 7.5, QStringLiteral("ส่วนลด"));
        if (d.overallDiscount > 0) r.amount(f, right, 7.5, money(t.appliedDiscount), QStringLiteral("discount"));
        r.caption(f, capX, 13.5, QStringLiteral("ราคาหลังหักส่วนลด"));
        r.amount(f, right, 13.5, money(t.sum - t.appliedDiscount), QStringLiteral("net"));
    }
    if (r.vat()) {
        r.caption(f, capX, 19.5, QStringLiteral("ภาษี"));
        f.label(capX + 10, 19.5, r.rate(), 8).right().named(QStringLiteral("rate"));
        r.caption(f, capX + 19, 19.5, QStringLiteral("%"));
        r.amount(f, right, 19.5, money(t.tax), QStringLiteral("tax"));
    }
    // The code sits left of the totals; its return is ignored because no other element depends on
    // it.
    r.paymentQr(f, 2.4, 2.0, 22, QRectF(26.0, 5.0, 60, 14));
    r.frame(f, 0, 26, w, 8);
    f.label(2.4, 27.2, ReceiptAmountInWords(t.total), 120).italic().named(QStringLiteral("words"));
    r.caption(f, capX, 27.2, QStringLiteral("รวมเงินทั้งสิ้น")).bold();
    r.amount(f, right, 27.2, money(t.total), QStringLiteral("total")).bold();

    r.frame(f, 0, 36, w, 25);
    r.caption(f, 2.4, 37.0, QStringLiteral("ชำระเงินโดย")).bold();
    r.caption(f, 25, 37.0, QStringLiteral("(  ) เงินสด"));
    // These payment choices are fixed captions with blanks for hand-filling; nothing from the data
    // marks one.
    r.caption(f, 25, 42.5, QStringLiteral("(  ) บัตรเครดิต  ..............................................................................................................."), 168);
    r.caption(f, 25, 48.0,
              QStringLiteral("(  ) เช็คธนาคาร ......................... สาขา .................. เลขที่ ................ ลงวันที่ ................"),
              168);
    r.caption(f, 25, 53.5, QStringLiteral("( ในกรณีชำระด้วยเช็ค โปรดสั่งจ่ายและขีดคร่อมในนาม บริษัทฯ เท่านั้น )"), 168);
    const QStringList signers = {QStringLiteral("ผู้รับของ"), QStringLiteral("ผู้ส่งของ"), QStringLiteral("ผู้รับเงิน"),
                                 QStringLiteral("ผู้มีอำนาจ")};
    // Four signature lines, each 43 wide and 49 apart, at x 2, 51, 100 and 149.
    for (int i = 0; i < signers.size(); ++i) {
        const double x = 2 + 49 * i;
        r.rule(f, x, 74, 43);
        r.caption(f, x, 75, signers.at(i), 43).centre();
    }
    return layOut(def, d);
}

} // namespace

QString ReceiptAddressLine(const QVariantMap& office)
{
    auto o = [&office](const char* c) { return office.value(QString::fromLatin1(c)).toString(); };
    // Office address parts are trimmed and blank ones are dropped before joining.
    const QString line = JoinNonBlank(TrimmedParts({o("OF_ADD1"), o("OF_ADD2"), o("OF_ADD4"), o("OF_ZIP")}));
    // A non-empty line gets a leading space, so the layouts that centre it or start it at a fixed
    // x trim it first. An empty line stays empty.
    return line.isEmpty() ? line : QLatin1Char(' ') + line;
}

QString ReceiptPatientAddress(const ReceiptData& d)
{
    // Blank parts are dropped, so a missing province does not leave a double gap.
    return JoinNonBlank(TrimmedParts({d.address1, d.address2, d.province, d.zip}), QStringLiteral("  "));
}

QString ReceiptAppointmentRemark(const QVariantMap& visit, bool invoiceStyle)
{
    auto v = [&visit](const char* c) { return visit.value(QString::fromLatin1(c)).toString(); };
    // An empty date field keeps its slashes ("  /  /    "): no appointment either.
    if (v("APP_DATE").remove(QLatin1Char('/')).trimmed().isEmpty()) return QStringLiteral(".");
    // The invoice style adds a "***" prefix; the others start with a space.
    return (invoiceStyle ? QStringLiteral("*** นัดตรวจครั้งต่อไปวันที่ ") : QStringLiteral(" นัดตรวจครั้งต่อไปวันที่ ")) +
           v("APP_DATE") + QStringLiteral("  เวลา ") + v("APP_TIME") + QStringLiteral(" เพื่อ") + v("APP_FOR");
}

QString ReceiptTaxIdLine(const QVariantMap& office)
{
    const QString id = office.value(QStringLiteral("OF_TAXID")).toString();
    // A blank tax ID gives empty text, so the label prints nothing instead of a caption with no
    // number.
    return id.trimmed().isEmpty() ? QString() : QStringLiteral("เลขประจำตัวผู้เสียภาษี  ") + id;
}

QString ReceiptAmountInWords(double total)
{
    // The total is formatted with two decimals and no thousands separators before it is turned
    // into words; the words are wrapped in angle brackets.
    return QLatin1Char('<') + BahtTextTold(FormatNumber(total, QStringLiteral("########0.00"))) + QLatin1Char('>');
}

QString NoReceiptVisitText(const QString& visitNumber) { return QStringLiteral("ไม่พบใบตรวจ-รักษาเลขที่ %1").arg(visitNumber); }

// There are three outcomes: a failure from any read, an empty optional when no visit has that
// number, or the filled data. Missing settings, office or customer rows fall back to empty maps,
// so those fields print blank.
DbResult<std::optional<ReceiptData>> ReadReceiptData(const Connection& c, const QString& visitNumber)
{
    // A read that fails stops the receipt: it never prints blanks for a row it could not read.
    auto failed = [](const DbFailure& f) { return DbResult<std::optional<ReceiptData>>(f); };
    const auto visit = FetchRow(c, QStringLiteral("select * from Service where Serv_No = :mmServ_No "), {{"mmServ_No", visitNumber}});
    if (!visit) return failed(visit.failure());
    // A visit number with no row returns an empty optional, not a failure; NoReceiptVisitText
    // builds the message for that case.
    if (!visit->has_value()) return std::optional<ReceiptData>();
    ReceiptData d;
    d.visit = **visit;
    const auto lines = ReadVisitLines(c, visitNumber);
    if (!lines) return failed(lines.failure());
    d.lines = *lines;
    const auto settings = FetchRow(c, QStringLiteral("select * from sevrsys"));
    if (!settings) return failed(settings.failure());
    d.settings = settings->value_or(QVariantMap());
    const auto office = FetchRow(c, QStringLiteral("select * from quorvexsys"));
    if (!office) return failed(office.failure());
    d.office = office->value_or(QVariantMap());
    // The customer row is looked up by the visit's own CUST_NO, so this read depends on the visit
    // row above.
    const auto customer = FetchRow(c, QStringLiteral("select * from customer where cust_no =:p_cust_no"),
                                   {{"p_cust_no", d.visit.value(QStringLiteral("CUST_NO"))}});
    if (!customer) return failed(customer.failure());
    const QVariantMap patient = customer->value_or(QVariantMap());
    auto p = [&patient](const char* col) { return patient.value(QString::fromLatin1(col)).toString(); };
    d.address1 = p("CUST_ADD1");
    d.address2 = p("CUST_ADD2");
    d.province = p("CUST_ADD4");
    d.zip = p("CUST_ZIP");
    d.telephone = p("CUST_TEL");
    d.visitDate = d.visit.value(QStringLiteral("SERV_DATE")).toString();
    d.doctorName = d.visit.value(QStringLiteral("MAKER_NAME")).toString();
    // overallDiscount and visitDiscount both read the visit's DISCOUNT.
    d.overallDiscount = d.visit.value(QStringLiteral("DISCOUNT")).toDouble();
    // The tax mode comes from the visit number alone, not from any column of the visit row.
    d.mode = TaxModeOfVisit(visitNumber);
    // The working folder is the process's current directory at the time of reading. Only the
    // non-invoice layouts take their logo from it.
    d.workingFolder = QDir::currentPath();
    d.dataFolder = shared().DataFolder;
    const auto qr = ReadPaymentQrSetting(c);
    if (!qr) return failed(qr.failure());
    d.paymentQr = *qr;
    return std::optional<ReceiptData>(std::move(d));
}

PageDocument ReceiptDocument(const ReceiptData& data, int layout)
{
    // Layouts 0 and 5 give the invoice style; 2 and 3 give half-Letter with running numbers and
    // with item numbers; 4 gives the roll. Any other value, 1 included, falls to the full Letter.
    switch (layout) {
    case 0:
    case 5: return invoiceStyle(data);
    case 2: return halfLetter(data, false);
    case 3: return halfLetter(data, true);
    case 4: return roll(data);
    default: return fullLetter(data);
    }
}
