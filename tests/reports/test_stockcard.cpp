// The stock card of one item: the balance brought forward from before the
// start date (the base quantity on the lump-sum card), the period's
// movements in date order with the quantity on hand after each, the
// balance at the end date; the two tax modes' cards against the item
// registry's stock; the printed card and the screen.

#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/print/renderer.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "data/stock.h"
#include "data/thaidate.h"
#include "reports/stockcard.h"
#include "reports/stockreports.h"
#include "support/columncheck.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/widgetdriver.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <algorithm>
#include <iterator>

namespace {

// Item D01, base quantity 50 (on the lump-sum card). Before March 2549:
// received 10 (lump-sum) and sold 4; in March
// (dated so that their texts sort in another order than their days):
// received 5 on 02/03, dispensed 2 at a visit on 10/03, sold 1 on 01/03;
// April: received 100. The value-added documents and lines that do not
// move stock (STK_POST 0) never count.
void seed(DataFolderFixture& f)
{
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_TOTAL) values ('D01', 'ยาเอ', 'เม็ด', 50)");
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิกทดสอบ', OF_TAXID = '1234567890123', PACK = '1'");
    FIXTURE_SQL(f, "insert into order0 (INV_NO, INV_DATE, CUST_NO, CUST_NAME, SUM_TOTAL) values"
                   " ('PO013000001', '15/02/2549', 'S01', 'ผู้ขายหนึ่ง', 100),"
                   " ('PO013000002', '02/03/2549', 'S01', 'ผู้ขายหนึ่ง', 50),"
                   " ('PO013000003', '03/04/2549', 'S01', 'ผู้ขายหนึ่ง', 1000),"
                   " ('PO014000001', '20/02/2549', 'S02', 'ผู้ขายสอง', 70)");
    FIXTURE_SQL(f, "insert into order1 (INV_NO, PRO_NO, PRO_NAME, PRO_QTY, PRO_UNIT, PRICE, STK_POST) values"
                   " ('PO013000001', 'D01', 'ยาเอ', 10, 'เม็ด', 100, 2),"
                   " ('PO013000002', 'D01', 'ยาเอ', 5, 'เม็ด', 50, 2),"
                   " ('PO013000002', 'D01', 'ยาเอ', 99, 'เม็ด', 0, 0),"
                   " ('PO013000003', 'D01', 'ยาเอ', 100, 'เม็ด', 1000, 2),"
                   " ('PO014000001', 'D01', 'ยาเอ', 7, 'เม็ด', 70, 2)");
    FIXTURE_SQL(f, "insert into invoice (INV_NO, INV_DATE, CUST_NO, CUST_NAME, SUM_TOTAL) values"
                   " ('IV011000001', '20/02/2549', 'C01', 'ลูกค้าหนึ่ง', 40),"
                   " ('IV011000002', '01/03/2549', 'C02', 'ลูกค้าสอง', 10),"
                   " ('IV012000001', '05/03/2549', 'C03', 'ลูกค้าสาม', 30)");
    FIXTURE_SQL(f, "insert into invoice1 (INV_NO, PRO_NO, PRO_NAME, PRO_QTY, PRO_UNIT, PRICE, STK_POST) values"
                   " ('IV011000001', 'D01', 'ยาเอ', 4, 'เม็ด', 40, 1),"
                   " ('IV011000002', 'D01', 'ยาเอ', 1, 'เม็ด', 10, 1),"
                   " ('IV012000001', 'D01', 'ยาเอ', 3, 'เม็ด', 30, 1)");
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, TOTAL) values"
                   " ('SV011000001', '10/03/2549', 'C04', 'คนไข้สี่', 20), ('SV012000001', '10/03/2549', 'C05', 'คนไข้ห้า', 20)");
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, SUM, STK_POST) values"
                   " ('SV011000001', 'D01', 'ยาเอ', 2, 'เม็ด', 20, 1), ('SV012000001', 'D01', 'ยาเอ', 6, 'เม็ด', 20, 1)");
}

StockCard read(const DataFolderFixture& f, const QString& item, const QString& from, const QString& to, bool vat = false)
{
    const auto card = ReadStockCard(f.db(), {item, from, to, vat});
    if (!card) qFatal("%s", qPrintable(card.failure().text));
    return *card;
}

QStringList numbers(const StockCard& c)
{
    QStringList out;
    for (const StockCardLine& l : c.lines) out << l.number;
    return out;
}

QList<double> onHand(const StockCard& c)
{
    QList<double> out;
    for (const StockCardLine& l : c.lines) out << l.onHand;
    return out;
}

// One document of a random sequence: goods received, a sale or a visit, of
// one tax mode, with a line of item R1 (that moves stock, or now and then
// not) and sometimes a line of another item.
struct RandomDocument {
    enum Kind { Received, Sale, Visit } kind = Received;
    QDate date;
    bool valueAdded = false;
    bool moves = true;
    double quantity = 0, otherQuantity = 0;
};

bool insertDocument(const Connection& c, const RandomDocument& d, int serial, QString* error)
{
    static const char* const prefixes[] = {"PO01", "IV01", "SV01"};
    static const char* const digits[][2] = {{"3", "4"}, {"1", "2"}, {"1", "2"}};
    const QString number = QLatin1String(prefixes[d.kind]) + QLatin1String(digits[d.kind][d.valueAdded]) +
                           QStringLiteral("%1").arg(serial, 6, 10, QLatin1Char('0'));
    const QString date = DateToText(d.date);
    const int post = !d.moves ? 0 : d.kind == RandomDocument::Received ? 2 : 1;
    const QList<std::pair<QString, double>> lines{{QStringLiteral("R1"), d.quantity}, {QStringLiteral("R2"), d.otherQuantity}};
    if (d.kind == RandomDocument::Visit) {
        if (!execSql(c, QStringLiteral("insert into service (SERV_NO, SERV_DATE, CUST_NAME, TOTAL) values (:n, :d, 'คนไข้', 0)"),
                     {{"n", number}, {"d", date}}, error))
            return false;
        for (const auto& [code, qty] : lines)
            if (qty > 0 && !execSql(c, QStringLiteral("insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, SUM, STK_POST)"
                                                      " values (:n, :c, 'ยา', :q, 'เม็ด', 0, :p)"),
                                    {{"n", number}, {"c", code}, {"q", qty}, {"p", post}}, error))
                return false;
        return true;
    }
    const QString header = d.kind == RandomDocument::Received ? QStringLiteral("order0") : QStringLiteral("invoice");
    if (!execSql(c, QStringLiteral("insert into %1 (INV_NO, INV_DATE, CUST_NO, CUST_NAME, SUM_TOTAL) values (:n, :d, 'P1', 'คู่ค้า', 0)")
                        .arg(header),
                 {{"n", number}, {"d", date}}, error))
        return false;
    const QString table = d.kind == RandomDocument::Received ? QStringLiteral("order1") : QStringLiteral("invoice1");
    for (const auto& [code, qty] : lines)
        if (qty > 0 && !execSql(c, QStringLiteral("insert into %1 (INV_NO, PRO_NO, PRO_NAME, PRO_QTY, PRO_UNIT, PRICE, STK_POST)"
                                                  " values (:n, :c, 'ยา', :q, 'เม็ด', 0, :p)")
                                       .arg(table),
                                {{"n", number}, {"c", code}, {"q", qty}, {"p", post}}, error))
            return false;
    return true;
}

// What a card's lines say against its own totals: each line's on hand is
// the one before it moved by the line, the last is the closing balance.
QString inconsistency(const StockCard& c)
{
    double onHand = c.broughtForward;
    for (const StockCardLine& l : c.lines) {
        onHand = Stock({onHand, l.received, 0, l.issued});
        if (l.onHand != onHand) return QStringLiteral("%1: on hand %2, its movement gives %3").arg(l.number).arg(l.onHand).arg(onHand);
    }
    if (c.closing != onHand) return QStringLiteral("closing %1, the lines give %2").arg(c.closing).arg(onHand);
    if (c.broughtForward != Stock({0, c.broughtReceived, 0, c.broughtIssued}))
        return QStringLiteral("brought forward %1 is not %2 received less %3 issued").arg(c.broughtForward).arg(c.broughtReceived).arg(c.broughtIssued);
    return {};
}

} // namespace

class TestStockCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void broughtForwardAndThePeriodsMovements();
    void valueAddedMode();
    void twoCardsMakeTheRegistrysStock();
    void cardsWithoutMovements_data();
    void cardsWithoutMovements();
    void printedCard();
    void printedCardWithoutBalance();
    void headingsStandOverTheirFigures_data();
    void headingsStandOverTheirFigures();
    void screen();
    void headlessPdf();
};

void TestStockCard::broughtForwardAndThePeriodsMovements()
{
    DataFolderFixture f;
    seed(f);
    const StockCard c = read(f, "D01", "01/03/2549", "31/03/2549");
    QVERIFY(c.valid);
    // The base 50 with the 10 received, less the 4 sold before the start:
    // 56 brought forward (the value-added documents aside).
    QCOMPARE(c.base, 50.0);
    QCOMPARE(c.broughtReceived, 60.0);
    QCOMPARE(c.broughtIssued, 4.0);
    QCOMPARE(c.broughtForward, 56.0);
    // Only the period's movements, by their day (01/03 before 02/03 before 10/03).
    QCOMPARE(numbers(c), (QStringList{"IV011000002", "PO013000002", "SV011000001"}));
    QCOMPARE(onHand(c), (QList<double>{55, 60, 58}));
    QCOMPARE(c.lines.at(0).issued, 1.0);
    QCOMPARE(c.lines.at(1).received, 5.0);
    QCOMPARE(c.lines.at(2).issued, 2.0);
    QCOMPARE(c.lines.at(2).kind, StockCardLine::Kind::Dispensed);
    QCOMPARE(c.closing, 58.0);
    QCOMPARE(c.itemName, QStringLiteral("ยาเอ"));
    // The end date counts: April's 100 come in when the period reaches it.
    QCOMPARE(read(f, "D01", "01/03/2549", "30/04/2549").closing, 158.0);
    QCOMPARE(read(f, "D01", "01/04/2549", "30/04/2549").broughtForward, 58.0);
    // A start before every document brings forward the base alone.
    const StockCard early = read(f, "D01", "01/01/2540", "31/01/2540");
    QCOMPARE(early.broughtReceived, 50.0);
    QCOMPARE(early.broughtForward, 50.0);
    QVERIFY(early.lines.isEmpty());
    QVERIFY(!early.isEmpty());
}

void TestStockCard::valueAddedMode()
{
    DataFolderFixture f;
    seed(f);
    const StockCard c = read(f, "D01", "01/03/2549", "31/03/2549", true);
    // The base belongs to the lump-sum card.
    QCOMPARE(c.base, 0.0);
    QCOMPARE(c.broughtReceived, 7.0);
    QCOMPARE(c.broughtForward, 7.0);
    QCOMPARE(numbers(c), (QStringList{"IV012000001", "SV012000001"}));
    QCOMPARE(c.closing, -2.0);
    // The two cards make the registry's 56 of the documents up to 31/03:
    // April's receipt is the difference from the registry today.
    QCOMPARE(read(f, "D01", "01/03/2549", "31/03/2549").closing + c.closing, 56.0);
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("D01")), 156.0);
}

// The two tax modes' cards of an item at any end date add up to the item
// registry's stock on hand as it stood once the documents up to that day
// were entered: over a random sequence of goods received, sales and visit
// lines in both modes, entered day by day. The sequence is seeded, so a
// failure replays; VELINKA_TEST_SEED gives another.
void TestStockCard::twoCardsMakeTheRegistrysStock()
{
    const quint32 seedValue =
        qEnvironmentVariableIsSet("VELINKA_TEST_SEED") ? quint32(qEnvironmentVariableIntValue("VELINKA_TEST_SEED")) : 2549;
    QRandomGenerator random(seedValue);
    DataFolderFixture f;
    const double base = random.bounded(41) / 2.0;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_TOTAL) values ('R1', 'ยาสุ่ม', 'เม็ด', :b)", {"b", base});
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_TOTAL) values ('R2', 'ยาอื่น', 'เม็ด', 100)");

    const QDate first(2006, 1, 1);
    QList<RandomDocument> documents;
    for (int i = 0; i < 90; ++i) {
        RandomDocument d;
        d.kind = RandomDocument::Kind(random.bounded(3));
        d.date = first.addDays(random.bounded(400));
        d.valueAdded = random.bounded(2) == 1;
        d.moves = random.bounded(8) != 0;
        d.quantity = (1 + random.bounded(60)) / 2.0;
        d.otherQuantity = random.bounded(3) == 0 ? 1 + random.bounded(9) : 0;
        documents << d;
    }
    std::stable_sort(documents.begin(), documents.end(),
                     [](const RandomDocument& a, const RandomDocument& b) { return a.date < b.date; });

    // Entered in date order; the registry's figure once each day's documents are in.
    QMap<QDate, double> registry;
    QString error;
    for (int i = 0; i < documents.size(); ++i) {
        QVERIFY2(insertDocument(f.db(), documents.at(i), i + 1, &error), qPrintable(error));
        const DbResult<double> stock = StockOnHand(f.db(), QStringLiteral("R1"));
        QVERIFY(stock);
        registry[documents.at(i).date] = *stock;
    }
    auto registryAt = [&](const QDate& day) {
        auto after = registry.upperBound(day);
        return after == registry.begin() ? base : std::prev(after).value();
    };

    // End dates before the first document, between and on documents' days, and after the last.
    QList<QDate> ends{first.addDays(-1), documents.last().date.addDays(30)};
    for (int i = 0; i < 30; ++i) ends << first.addDays(random.bounded(-20, 420));
    for (int i = 0; i < 5; ++i) ends << documents.at(random.bounded(int(documents.size()))).date;
    for (const QDate& end : ends) {
        // The start date changes how much is brought forward, never the end balance.
        const QString from = DateToText(end.addDays(-random.bounded(300)));
        const QString to = DateToText(end);
        const StockCard lumpSum = read(f, "R1", from, to);
        const StockCard valueAdded = read(f, "R1", from, to, true);
        const QString where = QStringLiteral("seed %1, %2 to %3").arg(seedValue).arg(from, to);
        for (const StockCard* c : {&lumpSum, &valueAdded}) {
            const QString wrong = inconsistency(*c);
            QVERIFY2(wrong.isEmpty(), qPrintable(where + QStringLiteral(": ") + wrong));
        }
        QVERIFY2(lumpSum.closing + valueAdded.closing == registryAt(end),
                 qPrintable(QStringLiteral("%1: lump-sum %2 + value added %3, the registry %4")
                                .arg(where)
                                .arg(lumpSum.closing)
                                .arg(valueAdded.closing)
                                .arg(registryAt(end))));
    }
    // With every document in, the last day's cards are the registry's figure now.
    const QString last = DateToText(documents.last().date);
    QCOMPARE(read(f, "R1", last, last).closing + read(f, "R1", last, last, true).closing, *StockOnHand(f.db(), QStringLiteral("R1")));
}

void TestStockCard::cardsWithoutMovements_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("valid");
    QTest::newRow("the empty item entry") << "" << "01/03/2549" << "31/03/2549" << false;
    QTest::newRow("from after to") << "D01" << "31/03/2549" << "01/03/2549" << false;
    QTest::newRow("no day") << "D01" << "31/02/2549" << "31/03/2549" << false;
    QTest::newRow("an item never moved") << "X99" << "01/03/2549" << "31/03/2549" << true;
    // Codes are matched as stored.
    QTest::newRow("another letter case") << "d01" << "01/03/2549" << "31/03/2549" << true;
}

void TestStockCard::cardsWithoutMovements()
{
    QFETCH(QString, item);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, valid);
    DataFolderFixture f;
    seed(f);
    const StockCard c = read(f, item, from, to);
    QCOMPARE(c.valid, valid);
    QVERIFY(c.lines.isEmpty());
    QCOMPARE(c.broughtForward, 0.0);
    QCOMPARE(c.closing, 0.0);
    QVERIFY(c.isEmpty());
}

void TestStockCard::printedCard()
{
    DataFolderFixture f;
    seed(f);
    const StockCard c = read(f, "D01", "01/03/2549", "31/03/2549");
    const PageDocument doc = StockCardDocument(c, {"คลินิกทดสอบ", "1234567890123"}, true, 1);
    QCOMPARE(doc.pages.size(), 1);
    const DocumentPage& p = doc.pages.first();
    const double m = 9.9;
    QCOMPARE(only(p, "title").text, QStringLiteral("รายงานสินค้าและวัตถุดิบ"));
    QCOMPARE(only(p, "title").rect.left(), m + 36.0);
    QCOMPARE(only(p, "title").rect.top(), m + 1.1);
    // The tax month of the current line (02/03/2549).
    QCOMPARE(only(p, "taxMonth").text, QStringLiteral("เดือนภาษี  03    ปี  2549"));
    QCOMPARE(only(p, "business").text, QStringLiteral("ชื่อสถานประกอบการ  คลินิกทดสอบ"));
    // The period's line under the tax month; what follows it stands 6 mm lower.
    QCOMPARE(only(p, "covers").text, QStringLiteral("ตั้งแต่วันที่ 01/03/2549 ถึงวันที่ 31/03/2549"));
    QCOMPARE(only(p, "taxId").rect.topLeft(), QPointF(m + 137.1, m + 25.1 + 6));
    QCOMPARE(only(p, "itemName").rect.left(), m + 35.7);
    QCOMPARE(only(p, "unit").text, QStringLiteral("เม็ด"));
    // The brought-forward line at 68.5, in the columns of the lines.
    QCOMPARE(only(p, "broughtDate").text, QStringLiteral("01/03/2549"));
    QCOMPARE(only(p, "broughtReceived").text, QStringLiteral("60.00"));
    QCOMPARE(only(p, "broughtReceived").rect.right(), m + 75.2);
    QCOMPARE(only(p, "broughtIssued").text, QStringLiteral("4.00"));
    QCOMPARE(only(p, "broughtIssued").rect.right(), m + 98.2);
    QCOMPARE(only(p, "broughtForward").text, QStringLiteral("56.00"));
    QCOMPARE(only(p, "broughtForward").rect.right(), m + 121.5);
    // (6 mm lower than the form's 68.5: the line that says what the card
    // covers stands under the tax month.)
    QCOMPARE(only(p, "broughtForward").rect.top(), m + 68.5 + 6);
    QCOMPARE(only(p, "broughtLabel").text, QStringLiteral("ยอดยกมา"));
    // The lines under the 76.2 mm heading, 7.1 mm each.
    QCOMPARE(namedTexts(p, "number"), (QStringList{"IV011000002", "PO013000002", "SV011000001"}));
    QCOMPARE(namedTexts(p, "received"), (QStringList{"0.00", "5.00", "0.00"}));
    QCOMPARE(namedTexts(p, "issued"), (QStringList{"1.00", "0.00", "2.00"}));
    QCOMPARE(namedTexts(p, "onHand"), (QStringList{"55.00", "60.00", "58.00"}));
    const QList<PageItem> on = p.named("onHand");
    QCOMPARE(on.first().rect.right(), m + 121.5);
    QCOMPARE(on.first().rect.top(), m + 76.2 + 6);
    QCOMPARE(on.at(1).rect.top(), m + 76.2 + 6 + 7.1);
    QCOMPARE(p.named("date").first().rect.left(), m + 37.6);
    QCOMPARE(p.named("name").first().rect.left(), m + 137.3);
    QCOMPARE(namedTexts(p, "name").last(), QStringLiteral("คนไข้สี่"));
}

void TestStockCard::printedCardWithoutBalance()
{
    DataFolderFixture f;
    seed(f);
    const StockCard c = read(f, "D01", "01/03/2549", "31/03/2549");
    const DocumentPage p = StockCardDocument(c, {}, false).pages.first();
    for (const char* gone : {"broughtDate", "broughtReceived", "broughtIssued", "broughtForward", "broughtLabel", "onHand"})
        QVERIFY2(p.named(gone).isEmpty(), gone);
    QCOMPARE(namedTexts(p, "received"), (QStringList{"0.00", "5.00", "0.00"}));
}

void TestStockCard::headingsStandOverTheirFigures_data()
{
    QTest::addColumn<bool>("showBalance");
    QTest::newRow("with the balance") << true;
    QTest::newRow("without the balance") << false;
}

// Every heading of the card over its figures: the quantities' headings
// right-aligned on their figures' right edges, the date's centred over the
// dates, the number's and the remark's from their texts' left edge; and
// no column's texts run into the next one's, the widest quantity included.
void TestStockCard::headingsStandOverTheirFigures()
{
    QFETCH(bool, showBalance);
    DataFolderFixture f;
    seed(f);
    // A wide figure and a narrow one in each column.
    FIXTURE_SQL(f, "insert into order0 (INV_NO, INV_DATE, CUST_NAME) values ('PO013000009', '25/03/2549', 'ผู้ขายใหญ่')");
    FIXTURE_SQL(f, "insert into order1 (INV_NO, PRO_NO, PRO_QTY, STK_POST) values ('PO013000009', 'D01', 1234567, 2)");
    const StockCard c = read(f, "D01", "01/03/2549", "31/03/2549");
    const DocumentPage p = StockCardDocument(c, {"คลินิกทดสอบ", "1234567890123"}, showBalance).pages.first();
    QList<ColumnHeading> headings{{"hNumber", {"number"}},
                                  {"hDate", {"date", "broughtDate"}},
                                  {"hReceived", {"received", "broughtReceived"}},
                                  {"hIssued", {"issued", "broughtIssued"}},
                                  {"hRemark", {"name", "broughtLabel"}}};
    QStringList quantities{"received", "issued"};
    if (showBalance) {
        headings.insert(4, ColumnHeading{"hOnHand", {"onHand", "broughtForward"}});
        quantities << "onHand";
    } else {
        // No on-hand column, and no heading over blank paper.
        QVERIFY(p.named("hOnHand").isEmpty());
    }
    QCOMPARE(namedTexts(p, "received").last(), QStringLiteral("1,234,567.00"));
    const QStringList off = headingsOffTheirColumns(p, headings, {{"hQuantities", quantities}});
    QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char('\n'))));
    QList<QStringList> columns;
    for (const ColumnHeading& h : headings) columns << h.column;
    const QStringList touching = columnsThatTouch(p, columns);
    QVERIFY2(touching.isEmpty(), qPrintable(touching.join(QLatin1Char('\n'))));
}

void TestStockCard::screen()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    StockCardScreen s;
    s.show();
    QCOMPARE(s.windowTitle(), QStringLiteral("รายงานสินค้าและวัตถุดิบ "));
    auto* item = child<QComboBox>(s, "cmbItem");
    QCOMPARE(item->currentText(), QString());
    QCOMPARE(item->itemText(1), QStringLiteral("D01"));
    QCOMPARE(child<QLabel>(s, "lblBroughtForward")->text(), QStringLiteral("0.00"));
    QVERIFY(!pushButton(s, "btnPrint")->isEnabled());
    // With the empty item nothing matches.
    click(s, "btnProcess");
    QCOMPARE(child<QLabel>(s, "lblBroughtForward")->text(), QStringLiteral("0.00"));
    QVERIFY(!pushButton(s, "btnPrint")->isEnabled());

    child<DateTextEdit>(s, "edFromDate")->setDateText("01/03/2549");
    child<DateTextEdit>(s, "edToDate")->setDateText("31/03/2549");
    item->setEditText("D01");
    // Changing the item or the tax choice does not run.
    QVERIFY(s.card().lines.isEmpty());
    click(s, "btnProcess");
    const auto* grid = child<QTableView>(s, "grdCard");
    QCOMPARE(grid->model()->rowCount(), 3);
    QCOMPARE(grid->model()->index(1, 0).data().toString(), QStringLiteral("PO013000002"));
    QCOMPARE(grid->model()->index(2, 9).data().toString(), QStringLiteral("58.00"));
    QCOMPARE(child<QLabel>(s, "lblBroughtForward")->text(), QStringLiteral("56.00"));
    QCOMPARE(child<QLabel>(s, "lblBalance")->text(), QStringLiteral("58.00"));
    click(s, "btnPrint");
    QCOMPARE(capture.documents().size(), 1);
    child<QRadioButton>(s, "rbValueAdded")->click();
    click(s, "btnProcess");
    QCOMPARE(child<QLabel>(s, "lblBalance")->text(), QStringLiteral("-2.00"));
    QVERIFY(messages.texts().isEmpty());
}

void TestStockCard::headlessPdf()
{
    DataFolderFixture f;
    seed(f);
    RegisterStockPrintables();
    QTemporaryDir dir;
    QString out, err;
    QTextStream o(&out), e(&err);
    const QString pdf = dir.filePath("card.pdf");
    QCOMPARE(runPrintCommand({"stock-card", "--item", "D01", "--from", "01/03/2549", "--to", "31/03/2549", "--pdf", pdf}, o, e), 0);
    QVERIFY(QFile(pdf).size() > 1000);
    QCOMPARE(runPrintCommand({"stock-card", "--from", "01/03/2549", "--pdf", pdf}, o, e), 2);
    QVERIFY(err.contains("--item"));
}

QTEST_MAIN(TestStockCard)
#include "test_stockcard.moc"
