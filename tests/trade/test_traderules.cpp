// The trade documents' kinds and money rules: what each kind stores and
// shows, the line amounts with and without VAT (added or taken out), the
// document totals with the header discount, and the bill group.

#include "data/schema.h"
#include "trade/traderules.h"

#include <QtTest>

// Checks the trade document kinds and their money rules against fixed tables of expected results,
// using Qt Test's data-driven slots: each _data slot fills rows and its partner slot runs once per
// row. Kinds are built either from a mode and VAT flag (TradeKindFor) or from a document number
// (TradeKindOfNumber). Each kind is checked for its stored fields, labels and print captions. Line
// amounts, document totals and bill groups are then computed for those kinds and compared as
// space-joined strings. The metatype declaration lets a list of TradeLineValues be a column in the
// totals table.
Q_DECLARE_METATYPE(QList<TradeLineValues>)

namespace {

// Builds a number with the kind digit as its fifth character, the place TradeKindOfNumber reads it
// from. For example, digit 4 gives TRAD4000001.
TradeKind kind(int digit) { return TradeKindOfNumber(QStringLiteral("TRAD%1000001").arg(digit)); }

QString amount(double v) { return QString::number(v, 'g', 12); }
QString amounts(double a, double b, double c) { return amount(a) + u' ' + amount(b) + u' ' + amount(c); }

} // namespace

// Qt Test calls each private slot in turn, and before each test slot it calls the matching _data
// slot to get its rows.
class TestTradeRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void kindsStoreAndCount_data();
    void kindsStoreAndCount();
    void kindsShow_data();
    void kindsShow();
    void kindOfANumber_data();
    void kindOfANumber();
    void lineAmounts_data();
    void lineAmounts();
    void documentTotals_data();
    void documentTotals();
    void billGroup_data();
    void billGroup();
};

void TestTradeRules::kindsStoreAndCount_data()
{
    // Mode 1 is a sale, 3 is goods received and 7 is a quotation; with VAT registration the stored
    // digit becomes one higher (2, 4, 8).
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("vatRegistered");
    // digit, INV_TYPE, header, lines, party, prefix, que column, STK_POST of a
    // tracked and of an untracked item, moves stock, header discount shown,
    // discount counts, header tax rate
    QTest::addColumn<QString>("expected");
    QTest::newRow("sale, no VAT") << 1 << false << "1 1 invoice invoice1 customer PREFIX1 - 1/0 moves shown counts 0";
    QTest::newRow("sale, VAT") << 1 << true << "2 2 invoice invoice1 customer PREFIX2 - 1/0 moves hidden ignored 7";
    QTest::newRow("goods received, flat-rate") << 3 << false
                                               << "3 3 order0 order1 supply PREFIX3 QUE_ORD_N 2/0 moves shown counts 0";
    QTest::newRow("goods received, VAT") << 3 << true
                                         << "4 4 order0 order1 supply PREFIX4 QUE_ORD_V 2/0 moves hidden ignored 7";
    QTest::newRow("quotation") << 7 << false << "7 7 quotation quotation1 customer PREFIX7 - 1/0 still shown counts 0";
    // The digit becomes 8, but the stored INV_TYPE stays 7, so both quotation kinds share one
    // stored type.
    QTest::newRow("quotation with VAT: stored as type 7")
        << 7 << true << "8 7 quotation quotation1 customer PREFIX8 - 1/0 still shown ignored 7";
}

void TestTradeRules::kindsStoreAndCount()
{
    QFETCH(int, mode);
    QFETCH(bool, vatRegistered);
    QFETCH(QString, expected);
    const TradeKind k = TradeKindFor(mode, vatRegistered);
    // An empty queue column is shown as a dash so the joined string keeps one field per column.
    const QString que = k.queColumn().isEmpty() ? QStringLiteral("-") : k.queColumn();
    const QStringList got = {k.kindText(), k.storedType(), k.headerTable(), k.lineTable(), k.partyTable(),
                             k.prefixColumn(), que,
                             QStringLiteral("%1/%2").arg(k.stockPost(true)).arg(k.stockPost(false)),
                             k.movesStock() ? QStringLiteral("moves") : QStringLiteral("still"),
                             k.showsHeaderDiscount() ? QStringLiteral("shown") : QStringLiteral("hidden"),
                             k.discountCounts() ? QStringLiteral("counts") : QStringLiteral("ignored"),
                             QString::number(k.headerTaxRate())};
    QCOMPARE(got.join(QLatin1Char(' ')), expected);
    // The kind's VAT flag follows the registration flag given to TradeKindFor.
    QCOMPARE(k.vat, vatRegistered);
}

void TestTradeRules::kindsShow_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<QStringList>("texts"); // title, party code and name, salesperson, reference, quantity, price
    QTest::addColumn<QStringList>("prints"); // print 1, print 2, document set
    const QStringList sale = {QStringLiteral("รหัสลูกค้า"), QStringLiteral("ชื่อลูกค้า"), QStringLiteral("พนักงานขาย"),
                              QStringLiteral("อ้างถึงใบสั่งซื้อ"), QStringLiteral("จำนวนขาย"), QStringLiteral("ราคาขาย")};
    const QStringList received = {QStringLiteral("รหัสผู้ขาย"), QStringLiteral("ชื่อผู้ขาย"), QStringLiteral("พนักงาน"),
                                  QStringLiteral("อ้างถึง"), QStringLiteral("จำนวนซื้อ"), QStringLiteral("ราคาซื้อ")};
    const QStringList quoted = {QStringLiteral("รหัสผู้ซื้อ"), QStringLiteral("ชื่อผู้ซื้อ"), QStringLiteral("พนักงาน"),
                                QStringLiteral("อ้างถึง"), QStringLiteral("จำนวนขาย"), QStringLiteral("ราคาขาย")};
    // Goods received kinds show this dash string for the print captions they lack, while
    // quotations give empty strings instead.
    const QString off = QStringLiteral("------");
    QTest::newRow("1") << 1 << QStringList{QStringLiteral("ขายสินค้าโดย ใบส่งของ ชั่วคราว  DELIVERY  ORDER")} + sale
                       << QStringList{QStringLiteral("ใบส่งของ"), QStringLiteral("ใบเสร็จ"), off};
    QTest::newRow("2") << 2 << QStringList{QStringLiteral("ขายสินค้าโดย ใบกำกับภาษี  TAX INVOICE ")} + sale
                       << QStringList{QStringLiteral("ใบส่งสินค้า/กำกับ"), QStringLiteral("ใบเสร็จ/กำกับ"),
                                      QStringLiteral("เอกสารชุด")};
    QTest::newRow("3") << 3 << QStringList{QStringLiteral("ซื้อสินค้า/วัตถุดิบ โดยภาษีเหมาจ่าย  ")} + received
                       << QStringList{QStringLiteral("ใบนำเข้า"), off, off};
    QTest::newRow("4") << 4 << QStringList{QStringLiteral("ซื้อสินค้า/วัตถุดิบ โดยภาษีมูลค่าเพิ่ม")} + received
                       << QStringList{QStringLiteral("ใบนำเข้า"), off, off};
    QTest::newRow("7") << 7 << QStringList{QStringLiteral("ใบเสนอราคา")} + quoted
                       << QStringList{QStringLiteral("ใบเสนอราคา"), QString(), QString()};
    // Digits 7 and 8 share every label and caption, so VAT does not change how a quotation is
    // shown.
    QTest::newRow("8") << 8 << QStringList{QStringLiteral("ใบเสนอราคา")} + quoted
                       << QStringList{QStringLiteral("ใบเสนอราคา"), QString(), QString()};
}

void TestTradeRules::kindsShow()
{
    QFETCH(int, digit);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, prints);
    const TradeKind k = kind(digit);
    QCOMPARE(k.digit, digit);
    QCOMPARE((QStringList{k.windowTitle(), k.partyCodeLabel(), k.partyNameLabel(), k.salespersonLabel(),
                          k.referenceLabel(), k.quantityLabel(), k.priceLabel()}),
             texts);
    QCOMPARE((QStringList{k.print1Caption(), k.print2Caption(), k.documentSetCaption()}), prints);
}

void TestTradeRules::kindOfANumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("digit");
    QTest::addColumn<int>("family"); // TradeFamily
    QTest::addColumn<bool>("vat");
    QTest::newRow("sale") << "IV011000001" << 1 << int(TradeFamily::Sale) << false;
    QTest::newRow("tax invoice") << "IV022000001" << 2 << int(TradeFamily::Sale) << true;
    QTest::newRow("goods received") << "RC013000001" << 3 << int(TradeFamily::GoodsReceived) << false;
    QTest::newRow("goods received with VAT") << "RC024000001" << 4 << int(TradeFamily::GoodsReceived) << true;
    QTest::newRow("quotation") << "QT017000001" << 7 << int(TradeFamily::Quotation) << false;
    QTest::newRow("quotation with VAT") << "QT028000001" << 8 << int(TradeFamily::Quotation) << true;
    // Five characters are enough: the digit at the fifth character sets the kind even with nothing
    // after it.
    QTest::newRow("a head alone") << "QT028" << 8 << int(TradeFamily::Quotation) << true;
    // A number too short to reach the fifth character, or whose fifth character is not a known
    // kind digit, falls back to digit 3, goods received, without VAT.
    QTest::newRow("too short") << "QT02" << 3 << int(TradeFamily::GoodsReceived) << false;
    QTest::newRow("empty") << "" << 3 << int(TradeFamily::GoodsReceived) << false;
    QTest::newRow("purchase order") << "PO015000001" << 3 << int(TradeFamily::GoodsReceived) << false;
    QTest::newRow("no digit") << "ABCDX000001" << 3 << int(TradeFamily::GoodsReceived) << false;
}

void TestTradeRules::kindOfANumber()
{
    QFETCH(QString, number);
    QFETCH(int, digit);
    QFETCH(int, family);
    QFETCH(bool, vat);
    const TradeKind k = TradeKindOfNumber(number);
    QCOMPARE(k.digit, digit);
    QCOMPARE(int(k.family), family);
    QCOMPARE(k.vat, vat);
}

void TestTradeRules::lineAmounts_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<bool>("pricesIncludeVat");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("unitPrice");
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("taxRate");
    QTest::addColumn<QString>("expected"); // PRICE TAX TOTAL

    // 3 × 100.00 less 10 % at 7 %, every kind, prices with and without VAT.
    for (int digit : {1, 2, 3, 4, 7, 8}) {
        for (bool incl : {false, true}) {
            // Tax is taken out of VAT-inclusive prices only for digits 2 and 8; digit 4 adds tax
            // even when prices include VAT.
            const bool takenOut = incl && (digit == 2 || digit == 8);
            const bool vat = digit == 2 || digit == 4 || digit == 8;
            // 3 × 100 less 10 % is 270. Adding 7 % gives 18.9 and a total of 288.9, while taking
            // it out gives 270 / 1.07 = 252.3364 and a tax of 17.6636. Kinds without VAT keep 270
            // with no tax.
            const QString expected = !vat ? QStringLiteral("270 0 270")
                                   : takenOut ? QStringLiteral("252.3364 17.6636 270")
                                              : QStringLiteral("270 18.9 288.9");
            QTest::addRow("kind %d, prices %s VAT", digit, incl ? "with" : "without")
                << digit << incl << 3.0 << 100.0 << 10.0 << 7.0 << expected;
        }
    }
    QTest::newRow("tax-free item, tax taken out") << 2 << true << 3.0 << 100.0 << 10.0 << 0.0 << "270 0 270";
    QTest::newRow("tax-free item, tax added") << 4 << false << 3.0 << 100.0 << 10.0 << 0.0 << "270 0 270";
    // 107 / 1.07 is exactly 100, so the taken-out tax is the remaining 7.
    QTest::newRow("107 with VAT is 100 and 7") << 8 << true << 1.0 << 107.0 << 0.0 << 7.0 << "100 7 107";
    QTest::newRow("the whole line off") << 2 << false << 2.0 << 50.0 << 100.0 << 7.0 << "0 0 0";
    // 1.5 × 33.34 is 50.01, and 7 % of that is 3.5007, which shows that four decimals are kept.
    QTest::newRow("part units, four decimals") << 4 << false << 1.5 << 33.34 << 0.0 << 7.0 << "50.01 3.5007 53.5107";
    QTest::newRow("no quantity") << 1 << false << 0.0 << 100.0 << 0.0 << 7.0 << "0 0 0";
}

void TestTradeRules::lineAmounts()
{
    QFETCH(int, digit);
    QFETCH(bool, pricesIncludeVat);
    QFETCH(double, quantity);
    QFETCH(double, unitPrice);
    QFETCH(double, discount);
    QFETCH(double, taxRate);
    QFETCH(QString, expected);
    const TradeLineAmount a = TradeLineAmountFor(kind(digit), pricesIncludeVat, quantity, unitPrice, discount, taxRate);
    QCOMPARE(amounts(a.price, a.tax, a.total), expected);
    // PRICE + TAX is TOTAL to the last decimal kept, whichever way the tax went.
    QCOMPARE(QString::number(a.price + a.tax, 'f', 4), QString::number(a.total, 'f', 4));
}

void TestTradeRules::documentTotals_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<bool>("pricesIncludeVat");
    QTest::addColumn<QList<TradeLineValues>>("lines");
    QTest::addColumn<double>("headerDiscount");
    QTest::addColumn<QString>("expected"); // value before tax, tax, grand total

    // 500 of lines at 7 %: 2 × 200 and 125 less 20 %.
    const QList<TradeLineValues> lines500 = {{2, 200, 0, 7}, {1, 125, 20, 7}};
    // Kinds without VAT take the header discount of 50 off the grand total (450) but leave the
    // value before tax at 500. VAT kinds ignore the discount and add 7 % (35).
    QTest::newRow("kind 1 takes the discount off") << 1 << false << lines500 << 50.0 << "500 0 450";
    QTest::newRow("kind 2 adds the tax, no discount") << 2 << false << lines500 << 50.0 << "500 35 535";
    QTest::newRow("kind 3 takes the discount off") << 3 << false << lines500 << 50.0 << "500 0 450";
    QTest::newRow("kind 4 adds the tax, no discount") << 4 << false << lines500 << 50.0 << "500 35 535";
    QTest::newRow("kind 7 takes the discount off") << 7 << false << lines500 << 50.0 << "500 0 450";
    QTest::newRow("kind 8 keeps the discount out") << 8 << false << lines500 << 50.0 << "500 35 535";
    QTest::newRow("kind 2, tax taken out of 535") << 2 << true << QList<TradeLineValues>{{1, 535, 0, 7}} << 50.0
                                                  << "500 35 535";
    // The first line gives 100 + 7, and the second (270) gives 252.3364 + 17.6636. The sums are
    // 352.3364 and 24.6636, with a grand total of 377.
    QTest::newRow("kind 8, tax taken out line by line")
        << 8 << true << QList<TradeLineValues>{{1, 107, 0, 7}, {3, 100, 10, 7}} << 0.0 << "352.3364 24.6636 377";
    QTest::newRow("kind 4, prices with VAT still add it") << 4 << true << lines500 << 0.0 << "500 35 535";
    // Each line is taxed at its own rate: 7 % of 100 plus 0 % of 100 gives 7.
    QTest::newRow("mixed rates") << 4 << false << QList<TradeLineValues>{{1, 100, 0, 7}, {1, 100, 0, 0}} << 0.0
                                 << "200 7 207";
    // The discount takes off no more than the lines come to: never below zero.
    QTest::newRow("no lines, kind 1") << 1 << false << QList<TradeLineValues>{} << 50.0 << "0 0 0";
    // Even a VAT kind, which would not take the discount, gives zeros when there are no lines.
    QTest::newRow("no lines, kind 2") << 2 << false << QList<TradeLineValues>{} << 50.0 << "0 0 0";
    QTest::newRow("no lines, kind 7") << 7 << false << QList<TradeLineValues>{} << 50.0 << "0 0 0";
    QTest::newRow("no lines, kind 8") << 8 << true << QList<TradeLineValues>{} << 50.0 << "0 0 0";
    // A discount of 50 on lines worth 30 stops the grand total at 0, while the value before tax
    // still shows 30.
    QTest::newRow("a discount above the lines") << 3 << false << QList<TradeLineValues>{{1, 30, 0, 7}} << 50.0
                                                << "30 0 0";
    QTest::newRow("a discount of the whole value") << 1 << false << QList<TradeLineValues>{{1, 30, 0, 7}} << 30.0
                                                   << "30 0 0";
    // A negative header discount leaves the grand total at the line value instead of adding to it.
    QTest::newRow("a negative discount raises nothing") << 1 << false << lines500 << -50.0 << "500 0 500";
}

void TestTradeRules::documentTotals()
{
    QFETCH(int, digit);
    QFETCH(bool, pricesIncludeVat);
    QFETCH(QList<TradeLineValues>, lines);
    QFETCH(double, headerDiscount);
    QFETCH(QString, expected);
    const TradeTotals t = TradeTotalsFor(kind(digit), pricesIncludeVat, lines, headerDiscount);
    QCOMPARE(amounts(t.beforeTax, t.tax, t.grandTotal), expected);
}

void TestTradeRules::billGroup_data()
{
    QTest::addColumn<QString>("dueDate");
    QTest::addColumn<int>("digit");
    QTest::addColumn<QString>("party");
    QTest::addColumn<QString>("expected");
    // The group is the two-digit year, the two-digit month, the kind digit and the party code, run
    // together. Here that is 50, 01, 3 and S001.
    QTest::newRow("goods received") << "31/01/2550" << 3 << "S001" << "50013S001";
    QTest::newRow("goods received with VAT, December") << "05/12/2549" << 4 << "S001" << "49124S001";
    QTest::newRow("quotation with VAT keeps its digit") << "28/02/2551" << 8 << "C01" << "51028C01";
    // A ten-character party code gives a fifteen-character group, the longest case checked against
    // the column widths below.
    QTest::newRow("longest party code") << "30/04/2550" << 2 << "C123456789" << "50042C123456789";
    // Without a due date, the group is only the kind digit and the party code.
    QTest::newRow("no due date") << "" << 1 << "C01" << "1C01";
}

void TestTradeRules::billGroup()
{
    QFETCH(QString, dueDate);
    QFETCH(int, digit);
    QFETCH(QString, party);
    QFETCH(QString, expected);
    const TradeKind k = kind(digit);
    const QString group = TradeBillGroup(dueDate, k, party);
    QCOMPARE(group, expected);
    // The bill column of the document and of its lines holds it whole.
    QVERIFY(ColumnWidth(k.headerTable(), QStringLiteral("P_BILL")) >= group.size());
    QVERIFY(ColumnWidth(k.lineTable(), QStringLiteral("P_BILL")) >= group.size());
    // The party code must also fit the header's CUST_NO column.
    QVERIFY(ColumnWidth(k.headerTable(), QStringLiteral("CUST_NO")) >= party.size());
}

// A main without a GUI application is used, since the rules under test need no widgets.
QTEST_GUILESS_MAIN(TestTradeRules)
#include "test_traderules.moc"
