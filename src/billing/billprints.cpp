/*
 * Builds the printed pages of the bills: one customer bill's bill and receipt, the customer bills
 * report and the supplier bills report, and registers them as headless print commands.
 * ReadCustomerBillPrint gathers the letterhead, the printer offsets, the customer's address, the
 * last recorded payment and the PromptPay setting into a CustomerBillPrint. CustomerBillDocument
 * and CustomerReceiptDocument lay that out as report bands over the bill's lines, which lineMaps
 * turns into SERV_NO, SERV_DATE, DUE_DATE and TOTAL rows. Both bills reports go through
 * billsReport and differ only in a BillsReportLayout of positions. Each registered command opens
 * its own Connection, selects by its options, and refuses with a message when no bill is found.
 */
#include "billing/billprints.h"

#include "data/money.h"
#include "data/numbers.h"
#include "data/texts.h"
#include "data/thaidate.h"
#include "platform/print/coverline.h"
#include "platform/print/printcommand.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "visit/receipt.h"

namespace {

// The Thai face of every band here, except the receipt's body, whose default is Arial so each of
// its labels sets this face itself.
const QString Thai = QStringLiteral("EucrosiaUPC");
const QString MoneyPattern = QStringLiteral("##,###,##0.00");
// Used only for the amounts column of the bills reports; bill totals, line amounts and the grand
// total use MoneyPattern.
const QString ListPattern = QStringLiteral("###,###,###.00");

// The first part, then each further part that is not empty after one blank.
QString joinAfterFirst(const QString& first, const QStringList& rest)
{
    // The first part is kept even when empty, so the result then starts with a blank: first "",
    // rest {"Bangkok", "", "10110"} gives " Bangkok 10110", while first "12 Road" gives "12 Road
    // Bangkok 10110".
    QString text = first.trimmed();
    for (const QString& part : rest)
        if (!part.trimmed().isEmpty()) text += QLatin1Char(' ') + part.trimmed();
    return text;
}

// A column the row lacks yields an invalid QVariant, whose text is empty, so a missing column
// prints as blank rather than failing.
QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }

// Each line is keyed by the service column names the detail bands read; only number, date, due
// date and amount are carried, so the line's party and status never reach the page.
QList<QVariantMap> lineMaps(const BillDocuments& lines)
{
    QList<QVariantMap> maps;
    maps.reserve(lines.documents.size());
    for (const BillDocument& d : lines.documents)
        maps.append({{QStringLiteral("SERV_NO"), d.number},
                     {QStringLiteral("SERV_DATE"), d.date},
                     {QStringLiteral("DUE_DATE"), d.dueDate},
                     {QStringLiteral("TOTAL"), d.amount}});
    return maps;
}

// A tick box of the payment block, ticked or not.
void tickBox(ReportBand& b, double x, double y, bool ticked, const QString& name)
{
    // A 4 mm square; the X is drawn 0.8 mm above its top in a 4 mm wide centred label, and only
    // when ticked, so an unticked box has no named label.
    b.frame(x, y, 4, 4);
    if (ticked) b.label(x, y - 0.8, QStringLiteral("X"), 4).centre().bold().named(name);
}

QString money(double v) { return FormatNumber(v, MoneyPattern); }

} // namespace

// Goes through ClinicSettingsFromRow so a raw row and stored settings give the letterhead by the
// same rules.
Letterhead BillLetterhead(const QVariantMap& business) { return BusinessLetterhead(ClinicSettingsFromRow(business).business); }

Letterhead BusinessLetterhead(const BusinessDetails& business)
{
    Letterhead l;
    l.name = business.name.trimmed() + QLatin1Char(' ');
    l.address = joinAfterFirst(business.add1, {business.add2, business.province, business.zip});
    const QString tel = business.tel.trimmed();
    const QString fax = business.fax.trimmed();
    const QString email = business.email.trimmed();
    // Each present value adds its own leading blank and caption: tel "021234567" with no fax or
    // email gives " Tel. 021234567"; all three empty leave contact empty.
    if (!tel.isEmpty()) l.contact += QStringLiteral(" Tel. ") + tel;
    if (!fax.isEmpty()) l.contact += QStringLiteral(" Fax. ") + fax;
    if (!email.isEmpty()) l.contact += QStringLiteral(" Email : ") + email;
    return l;
}

// Every read that fails returns its failure at once, so no partly filled print is ever returned.
DbResult<CustomerBillPrint> ReadCustomerBillPrint(const Connection& c, const BillRow& bill, const BillDocuments& lines)
{
    CustomerBillPrint p;
    p.bill = bill;
    p.lines = lines;
    // The business and the printer's offsets as they stand at print time.
    const auto settings = ReadClinicSettings(c);
    if (!settings) return settings.failure();
    p.letterhead = BusinessLetterhead(settings->business);
    // Negative offsets are clamped to zero because they become the receipt's left and top margins.
    p.top = qMax(0.0, settings->printTop);
    p.left = qMax(0.0, settings->printLeft);
    // The customer is the one of the first line; with no lines the list row's party is used
    // instead.
    const QString customerNo = lines.documents.isEmpty() ? bill.partyNo : lines.documents.first().partyNo;
    const auto customer = FetchRow(c,
                                   QStringLiteral("select CUST_ADD1, CUST_ADD2, CUST_ADD4, CUST_ZIP from customer"
                                                  " where CUST_NO = :pno"),
                                   {{"pno", customerNo}});
    if (!customer) return customer.failure();
    // A customer with no row is not an error: the address just stays empty.
    if (customer->has_value()) {
        const QVariantMap& r = **customer;
        p.customerAddress = joinAfterFirst(text(r, "CUST_ADD1"),
                                           {text(r, "CUST_ADD2"), text(r, "CUST_ADD4"), text(r, "CUST_ZIP")});
    }
    // The payment is looked up by the list row's bill key and party, not the line's; with none
    // recorded the default PaymentDetails stays, so the receipt ticks nothing and prints no paid
    // amount.
    const auto payment = ReadPaymentDetails(c, bill.bill, bill.partyNo);
    if (!payment) return payment.failure();
    if (payment->has_value()) p.payment = **payment;
    const auto qr = ReadPaymentQrSetting(c);
    if (!qr) return qr.failure();
    p.paymentQr = *qr;
    return p;
}

// Uses fixed margins, unlike the receipt, which takes the stored printer offsets; the date is a
// blank rule to be filled in by hand.
PageDocument CustomerBillDocument(const CustomerBillPrint& p)
{
    ReportDefinition def;
    def.caption = QStringLiteral("ใบวางบิล");
    def.paper = ReportPaper::letter();
    def.margins = {5.1, 9.9, 5.1, 9.9};
    def.font = {Thai, 14};

    ReportBand& h = def.pageHeader;
    h.height = 86.8;
    h.label(90.5, 4.5, QStringLiteral("ใบวางบิล")).size(18).bold().named(QStringLiteral("title"));
    h.label(143.1, 9.0, QStringLiteral("เลขที่")).bold();
    h.label(154.5, 9.0, PrintedBillNumber(p.bill.bill), 34.4).right().named(QStringLiteral("number"));
    h.label(143.9, 18.5, QStringLiteral("วันที่   ")).bold();
    h.label(154.0, 18.3, QStringLiteral("______________________"));
    h.label(17.5, 27.3, p.letterhead.name, 171.7).size(14).bold().named(QStringLiteral("name"));
    h.label(17.5, 37.8, QStringLiteral("ที่อยู่"));
    h.label(33.1, 37.8, p.letterhead.address, 155).named(QStringLiteral("address"));
    h.label(17.5, 46.3, QStringLiteral("โทร."));
    h.label(32.8, 46.3, p.letterhead.contact, 155).named(QStringLiteral("contact"));
    h.hline(16.9, 53.4, 171);
    h.label(17.5, 67.2, QStringLiteral("บริษัท/ห้าง/ร้าน"));
    h.label(44.2, 67.2, p.bill.partyName, 140).bold().named(QStringLiteral("customer"));
    h.label(17.5, 75.4, QStringLiteral("ได้รับบิลจาก"));
    h.label(38.4, 75.1, p.letterhead.name, 105).bold().named(QStringLiteral("from"));
    h.label(145.5, 75.9, QStringLiteral("เพื่อเตรียมเบิกจ่าย  ดังนี้"));

    ReportBand& t = def.title;
    t.height = 12.2;
    t.hline(13.8, 0.3, 171);
    t.label(21.4, 3.0, QStringLiteral("ที่")).bold();
    t.label(44.7, 3.0, QStringLiteral("เลขที่ใบส่งของ")).bold();
    t.label(85.2, 3.0, QStringLiteral("วันที่สั่งซื้อ")).bold();
    t.label(121.2, 3.0, QStringLiteral("กำหนดชำระ")).bold();
    t.label(170.4, 3.0, QStringLiteral("เป็นเงิน")).bold();
    t.hline(13.8, 11.9, 171);

    ReportBand& d = def.detail;
    d.height = 7.7;
    d.hline(13.8, 0, 171);
    d.hline(13.8, 7.7, 171);
    d.vline(13.8, 0, 7.7);
    // Numbers each detail row in print order as a plain integer.
    d.special(13.8, 1.0, 14, SpecialField::RowNumber).centre().pattern(QStringLiteral("0")).named(QStringLiteral("count"));
    d.field(34.9, 1.0, 40, QStringLiteral("SERV_NO")).centre().named(QStringLiteral("number"));
    d.field(77.5, 1.0, 24, QStringLiteral("SERV_DATE")).centre().named(QStringLiteral("date"));
    d.field(115.9, 1.0, 24, QStringLiteral("DUE_DATE")).centre().named(QStringLiteral("dueDate"));
    d.field(154.0, 1.0, 28.8, QStringLiteral("TOTAL")).right().pattern(MoneyPattern).named(QStringLiteral("amount"));

    ReportBand& f = def.pageFooter;
    f.height = 53.2;
    // Printed only on the last page, so the total and its words appear once, after the final rows.
    f.lastPageOnly = true;
    f.hline(13.8, 2.9, 171);
    f.hline(13.8, 14.0, 171);
    // Both the words and the total come from the lines' own total, not from the list row's amount.
    f.label(16.7, 6.3, ReceiptAmountInWords(p.lines.total), 116.7).size(16).named(QStringLiteral("words"));
    f.frame(16.7, 5.6, 116.7, 7.6);
    f.label(138.4, 6.9, QStringLiteral("รวมเงิน"));
    f.label(154.5, 6.9, money(p.lines.total), 28).right().named(QStringLiteral("total"));
    f.label(184.7, 6.9, QStringLiteral("บาท"));
    f.label(19.1, 22.8, QStringLiteral("นัดชำระวันที่"));
    f.hline(40, 28.3, 60);
    f.label(19.1, 34.7, QStringLiteral("ผู้รับบิล"));
    f.hline(34, 40.2, 60);
    f.label(105.8, 34.9, QStringLiteral("ผู้วางบิล"));
    f.hline(121, 40.2, 60);

    return layoutReport(def, rowsFromMaps(lineMaps(p.lines)));
}

// The left and top margins are the stored PRN_LEFT and PRN_TOP offsets, clamped at zero when read,
// so the receipt can be moved to fit preprinted paper.
PageDocument CustomerReceiptDocument(const CustomerBillPrint& p)
{
    ReportDefinition def;
    def.caption = QStringLiteral("ใบเสร็จรับเงิน");
    def.paper = ReportPaper::letter();
    def.margins = {p.left, p.top, 5.1, 9.9};
    def.font = {QStringLiteral("Arial"), 10};

    ReportBand& h = def.pageHeader;
    h.height = 89.7;
    h.label(86.5, 3.4, QStringLiteral("ใบเสร็จรับเงิน")).font(Thai, 18).bold().named(QStringLiteral("title"));
    h.label(142.9, 4.5, QStringLiteral("เลขที่")).font(Thai, 14).bold();
    h.label(154.3, 4.5, PrintedBillNumber(p.bill.bill), 34.4).font(Thai, 14).right().named(QStringLiteral("number"));
    h.label(142.9, 13.8, QStringLiteral("วันที่   ")).font(Thai, 14).bold();
    h.label(154.5, 13.5, QStringLiteral("________________________")).font(Thai, 14);
    h.label(17.2, 23.5, p.letterhead.name, 171).font(Thai, 14).bold().named(QStringLiteral("name"));
    h.label(16.9, 34.4, p.letterhead.address, 171).font(Thai, 12).named(QStringLiteral("address"));
    h.label(17.2, 42.9, p.letterhead.contact, 171).font(Thai, 12).named(QStringLiteral("contact"));
    h.hline(16.7, 49.5, 171);
    h.label(17.2, 60.6, QStringLiteral("ได้รับเงินจาก")).font(Thai, 14);
    h.label(38.6, 60.6, p.bill.partyName, 150).font(Thai, 14).named(QStringLiteral("customer"));
    h.label(17.2, 69.8, QStringLiteral("ที่อยู่")).font(Thai, 14);
    h.label(25.1, 70.4, p.customerAddress, 163).font(Thai, 12).named(QStringLiteral("customerAddress"));
    h.label(17.2, 80.2, QStringLiteral("ตามใบส่งของ / ใบกำกับภาษี  ดังนี้")).font(Thai, 14);

    ReportBand& ch = def.columnHeader;
    ch.height = 12.7;
    ch.hline(13.5, 0.3, 171);
    ch.label(21.2, 3.0, QStringLiteral("ที่")).font(Thai, 14).bold();
    ch.label(34.7, 3.0, QStringLiteral("เลขที่ใบส่งของ/ใบกำกับภาษี")).font(Thai, 14).bold();
    ch.label(84.9, 3.0, QStringLiteral("วันที่สั่งซื้อ")).font(Thai, 14).bold();
    ch.label(120.9, 3.0, QStringLiteral("กำหนดชำระ")).font(Thai, 14).bold();
    ch.label(170.1, 3.0, QStringLiteral("เป็นเงิน")).font(Thai, 14).bold();
    ch.hline(13.5, 12.4, 171);

    ReportBand& d = def.detail;
    d.height = 7.9;
    d.special(13.5, 1.5, 14, SpecialField::RowNumber).centre().pattern(QStringLiteral("0")).named(QStringLiteral("count"));
    d.field(37.6, 1.5, 40, QStringLiteral("SERV_NO")).centre().named(QStringLiteral("number"));
    d.field(79.6, 1.5, 24, QStringLiteral("SERV_DATE")).centre().named(QStringLiteral("date"));
    d.field(116.9, 1.5, 24, QStringLiteral("DUE_DATE")).centre().named(QStringLiteral("dueDate"));
    d.field(152.1, 1.5, 30, QStringLiteral("TOTAL")).right().pattern(MoneyPattern).named(QStringLiteral("amount"));

    ReportBand& f = def.pageFooter;
    f.height = 64.6;
    f.lastPageOnly = true;
    f.hline(13.5, 2.9, 171);
    f.hline(13.5, 14.0, 171);
    f.label(16.7, 6.1, ReceiptAmountInWords(p.lines.total), 116.7).font(Thai, 16).named(QStringLiteral("words"));
    f.frame(16.7, 5.4, 116.7, 7.8);
    f.label(138.1, 6.9, QStringLiteral("รวมเงิน")).font(Thai, 14);
    f.label(152.1, 7.7, money(p.lines.total), 30).font(Thai, 14).right().named(QStringLiteral("total"));
    f.label(184.9, 6.9, QStringLiteral("บาท")).font(Thai, 14);

    // How the money was paid, as recorded with the bill's status.
    const PaymentDetails& pay = p.payment;
    // Cash and cheque boxes follow the recorded amounts being above zero; the card box is always
    // drawn unticked since PaymentDetails holds no card amount.
    tickBox(f, 16.4, 21.7, pay.cash > 0, QStringLiteral("cashTick"));
    f.label(23.3, 21.2, QStringLiteral("เงินสด")).font(Thai, 14);
    tickBox(f, 35.2, 21.2, false, QStringLiteral("cardTick"));
    f.label(42.6, 21.2, QStringLiteral("บัตรเครดิต")).font(Thai, 14);
    tickBox(f, 62.2, 21.4, pay.cheque > 0, QStringLiteral("chequeTick"));
    f.label(69.6, 21.2, QStringLiteral("เช็ค / ดราฟท์     เลขที่")).font(Thai, 14);
    f.hline(102, 26.4, 31);
    f.label(102, 21.2, pay.chequeNo.trimmed(), 31).font(Thai, 14).centre().named(QStringLiteral("chequeNo"));
    f.label(135.2, 21.2, QStringLiteral("ธนาคาร")).font(Thai, 14);
    f.hline(147, 26.4, 40);
    f.label(147, 21.2, pay.bank.trimmed(), 40).font(Thai, 14).centre().named(QStringLiteral("bank"));

    f.label(25.1, 29.6, QStringLiteral("สาขา")).font(Thai, 14);
    f.hline(33, 34.8, 47);
    f.label(33, 29.6, pay.branch.trimmed(), 47).font(Thai, 14).centre().named(QStringLiteral("branch"));
    f.label(82.5, 29.6, QStringLiteral("ลงวันที่")).font(Thai, 14);
    f.hline(95, 34.8, 31);
    // A date made only of slashes and blanks, such as "  /  /    ", counts as no date and prints
    // nothing; any other text prints as stored, trimmed.
    const QString chequeDate = pay.chequeDate.trimmed().remove(QLatin1Char('/')).trimmed().isEmpty()
                                   ? QString() : pay.chequeDate.trimmed();
    f.label(95, 29.6, chequeDate, 31).font(Thai, 14).centre().named(QStringLiteral("chequeDate"));
    f.label(128.6, 29.6, QStringLiteral("จำนวนเงิน")).font(Thai, 14);
    f.hline(146, 34.8, 33);
    // Cash and cheque are added as Money values before turning back to a double; a sum of zero or
    // less prints as blank, not "0.00".
    const double paid = (Money::fromDouble(pay.cash) + Money::fromDouble(pay.cheque)).toDouble();
    f.label(146, 29.6, paid > 0 ? money(paid) : QString(), 32).font(Thai, 14).right().named(QStringLiteral("paid"));
    f.label(180.4, 29.6, QStringLiteral("บาท")).font(Thai, 14);

    f.label(39.2, 42.6, QStringLiteral("ผู้รับเงิน")).font(Thai, 14);
    f.hline(55, 47.8, 50);
    f.label(115.4, 42.6, QStringLiteral("ผู้จัดการ")).font(Thai, 14);
    f.hline(131, 47.8, 50);
    f.label(24.3, 56.1,
            QStringLiteral("หมายเหตุ  : ชำระเงินด้วยเช็ค ใบเสร็จนี้จะสมบูรณ์ต่อเมื่อ บริษัทฯ ได้นำเช็คขึ้นเงินจากธนาคารได้แล้ว"))
        .font(Thai, 12);
    // The PromptPay code of the bill total, under the note.
    if (AddPaymentQr(f, p.paymentQr, p.lines.total, 16.7, 62.5, 22, QRectF(41, 65.5, 70, 14)))
        f.height += 26;

    return layoutReport(def, rowsFromMaps(lineMaps(p.lines)));
}

namespace {

// Where the report of a bills list puts its texts (mm from the left margin).
struct BillsReportLayout {
    QString title;
    MarginsMm margins;
    double headingSize;
    // X positions of the column header's four titles.
    double numberTitleX, billTitleX, nameTitleX, amountTitleX;
    // X positions of the detail band's row number, bill key and name.
    double countX, billX, nameX;
    // Right edges of the detail amounts and of the grand total, and where the summary's rule and
    // caption begin.
    double amountRight, totalCaptionX, totalRight;
};

PageDocument billsReport(const BillsReportLayout& l, const BillList& bills, const QString& headingBill)
{
    // Printable width of a letter page (215.9 mm) less the side margins: 195.9 mm for the customer
    // report, 205.7 mm for the supplier one.
    const double width = 215.9 - l.margins.left - l.margins.right;
    ReportDefinition def;
    def.caption = l.title;
    def.paper = ReportPaper::letter();
    def.margins = l.margins;
    def.font = {Thai, 14};

    ReportBand& h = def.pageHeader;
    h.height = 18;
    h.label(0, 0, l.title, width).centre().size(18).bold().named(QStringLiteral("title"));
    h.label(0, 8.5, BillMonthHeading(headingBill), width).centre().size(l.headingSize).named(QStringLiteral("month"));
    AddCoverLine(def, QString(), 8.5, 0); // the month heading says what it covers

    ReportBand& ch = def.columnHeader;
    ch.height = 8;
    ch.hline(0, 0.3, width);
    ch.label(l.numberTitleX, 1.2, QStringLiteral("ที่")).bold();
    ch.label(l.billTitleX, 1.2, QStringLiteral("เลขใบวางบิล")).bold();
    ch.label(l.nameTitleX, 1.2, QStringLiteral("ชื่อลูกค้า")).bold();
    ch.label(l.amountTitleX, 1.2, QStringLiteral("จำนวนเงิน")).bold();
    ch.hline(0, 7.6, width);

    ReportBand& d = def.detail;
    d.height = 6.2;
    d.special(l.countX, 0.3, 10, SpecialField::RowNumber).centre().named(QStringLiteral("count"));
    d.field(l.billX, 0.3, 30, QStringLiteral("P_BILL")).centre().named(QStringLiteral("bill"));
    d.field(l.nameX, 0.3, 70, QStringLiteral("CUST_NAME")).named(QStringLiteral("name"));
    // A 30 mm box placed by its right edge at amountRight, so the x given here is not used for
    // position.
    d.field(0, 0.3, 30, QStringLiteral("TOTAL")).rightAt(l.amountRight).pattern(ListPattern).named(QStringLiteral("amount"));

    ReportBand& s = def.summary;
    s.height = 9;
    // The rule runs from the caption to the right edge of the printable width: 133.9 to 195.9 mm
    // in the customer report.
    s.hline(l.totalCaptionX, 0.5, width - l.totalCaptionX);
    s.label(l.totalCaptionX, 1.5, QStringLiteral("รวมเป็นเงิน")).bold();
    // The grand total is the list's own grandTotal, each amount rounded before adding, not a sum
    // of the printed rows.
    s.label(0, 1.5, money(bills.grandTotal), 36.4).rightAt(l.totalRight).named(QStringLiteral("grandTotal"));

    ReportBand& f = def.pageFooter;
    f.height = 7;
    f.label(width - 22, 1, QStringLiteral("หน้า"));
    f.special(width - 14, 1, 14, SpecialField::PageNumber).right().named(QStringLiteral("page"));

    // Both sides use the same keys; the party number is never printed.
    QList<QVariantMap> maps;
    maps.reserve(bills.rows.size());
    for (const BillRow& r : bills.rows)
        maps.append({{QStringLiteral("P_BILL"), r.bill},
                     {QStringLiteral("CUST_NAME"), r.partyName},
                     {QStringLiteral("TOTAL"), r.amount}});
    return layoutReport(def, rowsFromMaps(maps));
}

} // namespace

PageDocument CustomerBillsReport(const BillList& bills, const QString& headingBill)
{
    // The amounts' boxes begin at 163.0 and the total's at 156.6, both ending at 193.0.
    const BillsReportLayout l{QStringLiteral("รายงานการ วางบิล"), {10, 10, 10, 10}, 14,
                              7.9, 39.7, 87.3, 174.4, 4.0, 33.1, 87.0, 193.0, 133.9, 193.0};
    return billsReport(l, bills, headingBill);
}

PageDocument SupplierBillsReport(const BillList& bills, const QString& headingBill)
{
    // The total's box ends at 196.0 and begins at 159.6; the amounts' boxes end at 196.1 and begin
    // at 166.1.
    const BillsReportLayout l{QStringLiteral("รายงานรับ วางบิล"), {5.1, 9.9, 5.1, 9.9}, 16,
                              13.5, 42.3, 84.7, 180.4, 8.7, 34.7, 84.7, 196.1, 142.9, 196.0};
    return billsReport(l, bills, headingBill);
}

namespace {

// The bills of the options --from, --to, --type and --status, and the row
// of --bill (the first row when not given).
struct CustomerSelection {
    BillList bills;
    int current = 0;
    BillDocuments lines;
};

// Defaults are kind "1" and status "0"; a status that is not a number also reads as 0. The period
// texts become yyyymmdd keys by DateKey for both the list and the lines, so the lines fall in the
// same period as the list.
Attempt<CustomerSelection> selectCustomerBills(const Connection& c, const PrintOptions& o)
{
    const QString from = o.value(QStringLiteral("from")).trimmed();
    const QString to = o.value(QStringLiteral("to")).trimmed();
    const QString kind = o.value(QStringLiteral("type"), QStringLiteral("1")).trimmed();
    const QString statusText = o.value(QStringLiteral("status"), QStringLiteral("0")).trimmed();
    CustomerSelection s;
    const auto bills = ReadCustomerBills(c, DateKey(from), DateKey(to), kind, statusText.toInt());
    if (!bills) return Refused(bills.failure());
    s.bills = *bills;
    // As the screen finds none: no row, or one without a bill.
    if (s.bills.rows.isEmpty() || (s.bills.rows.size() == 1 && s.bills.rows.first().bill.isEmpty()))
        return Refused(QStringLiteral("ไม่พบข้อมูลการวางบิลนี้.."));
    const QString wanted = o.value(QStringLiteral("bill")).trimmed();
    if (!wanted.isEmpty()) {
        s.current = -1;
        // The list has one row per visit, so a bill spans consecutive rows; the loop stops at the
        // first match, and that row's party chooses the lines. The key must match exactly, after
        // trimming the option.
        for (int i = 0; i < s.bills.rows.size() && s.current < 0; ++i)
            if (s.bills.rows.at(i).bill == wanted) s.current = i;
        if (s.current < 0) return Refused(QStringLiteral("no bill %1 in that period").arg(wanted));
    }
    // With no --bill, current stays 0, the first row, which exists since the empty list was
    // refused above.
    const BillRow& row = s.bills.rows.at(s.current);
    const auto lines = ReadCustomerBillLines(c, row.bill, row.partyNo, DateKey(from), DateKey(to));
    if (!lines) return Refused(lines.failure());
    s.lines = *lines;
    return s;
}

// Bill and receipt are built from the same gathered data; only the layout differs.
Attempt<PageDocument> printCustomerBill(const PrintOptions& o, bool receipt)
{
    Connection c;
    const Attempt<CustomerSelection> s = selectCustomerBills(c, o);
    if (!s) return s.refusal();
    const auto data = ReadCustomerBillPrint(c, s->bills.rows.at(s->current), s->lines);
    if (!data) return Refused(data.failure());
    return receipt ? CustomerReceiptDocument(*data) : CustomerBillDocument(*data);
}

Attempt<PageDocument> printCustomerReport(const PrintOptions& o)
{
    Connection c;
    const Attempt<CustomerSelection> s = selectCustomerBills(c, o);
    if (!s) return s.refusal();
    // The month heading is taken from the chosen row: the --bill row when given, otherwise the
    // first.
    return CustomerBillsReport(s->bills, s->bills.rows.at(s->current).bill);
}

Attempt<PageDocument> printSupplierReport(const PrintOptions& o)
{
    // An unreadable month or year is refused with OptionMonthYearProblem's message before any
    // connection is opened.
    const auto monthYear = ReadMonthYear(o.value(QStringLiteral("month")), o.value(QStringLiteral("year")));
    const QString kind = o.value(QStringLiteral("type"), QStringLiteral("3")).trimmed();
    if (!monthYear) return Refused(OptionMonthYearProblem(o));
    Connection c;
    const auto bills = ReadSupplierBills(c, monthYear->first, monthYear->second, kind);
    if (!bills) return Refused(bills.failure());
    if (bills->rows.isEmpty() || (bills->rows.size() == 1 && bills->rows.first().bill.isEmpty()))
        return Refused(QStringLiteral("ไม่พบข้อมูลการรับวางบิลนี้.."));
    // The heading uses the first row's key, the list being in bill-key order and of a single
    // month.
    return SupplierBillsReport(*bills, bills->rows.first().bill);
}

} // namespace

void RegisterBillingPrintables()
{
    // The screen's choices start on kind 1 and money status 0 (kind 3 for the suppliers' bills).
    const QString period = QStringLiteral("--from D --to D [--type 1|2] [--status 0|1|2] [--bill KEY]");
    registerPrintableDocument(QStringLiteral("bill"), period, QStringLiteral("ใบวางบิลของลูกหนี้ (บิลแรกของช่วง หรือ --bill)"),
                              [](const PrintOptions& o) { return printCustomerBill(o, false); });
    registerPrintableDocument(QStringLiteral("bill-receipt"), period,
                              QStringLiteral("ใบเสร็จรับเงินของบิลลูกหนี้ (บิลแรกของช่วง หรือ --bill)"),
                              [](const PrintOptions& o) { return printCustomerBill(o, true); });
    registerPrintableDocument(QStringLiteral("bill-report"), period, QStringLiteral("รายงานการวางบิลของช่วงวันครบชำระ"),
                              printCustomerReport);
    // The supplier report also hands OptionMonthYearProblem to the registration, the same check
    // its print function applies to --month and --year.
    registerPrintableDocument(QStringLiteral("supplier-bill-report"), QStringLiteral("--month MM --year YYYY [--type 3|4]"),
                              QStringLiteral("รายงานรับวางบิล / จ่ายเงินของเดือน (ปี พ.ศ.)"), printSupplierReport, {},
                              OptionMonthYearProblem);
}
