// The stock card of one item: the balance brought forward from before the
// start date, the period's movements in date order with the quantity on
// hand after each, the balance at the end date; the printed card and the
// screen.

#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/print/renderer.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "reports/stockcard.h"
#include "reports/stockreports.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/widgetdriver.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// Item D01 before March 2549: received 10 (lump-sum) and sold 4; in March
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

} // namespace

class TestStockCard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void broughtForwardAndThePeriodsMovements();
    void valueAddedMode();
    void cardsWithoutMovements_data();
    void cardsWithoutMovements();
    void printedCard();
    void printedCardWithoutBalance();
    void screen();
    void headlessPdf();
};

void TestStockCard::broughtForwardAndThePeriodsMovements()
{
    DataFolderFixture f;
    seed(f);
    const StockCard c = read(f, "D01", "01/03/2549", "31/03/2549");
    QVERIFY(c.valid);
    // Received 10 and sold 4 before the start: 6 brought forward (the base
    // quantity and the value-added documents aside).
    QCOMPARE(c.broughtReceived, 10.0);
    QCOMPARE(c.broughtIssued, 4.0);
    QCOMPARE(c.broughtForward, 6.0);
    // Only the period's movements, by their day (01/03 before 02/03 before 10/03).
    QCOMPARE(numbers(c), (QStringList{"IV011000002", "PO013000002", "SV011000001"}));
    QCOMPARE(onHand(c), (QList<double>{5, 10, 8}));
    QCOMPARE(c.lines.at(0).issued, 1.0);
    QCOMPARE(c.lines.at(1).received, 5.0);
    QCOMPARE(c.lines.at(2).issued, 2.0);
    QCOMPARE(c.lines.at(2).kind, StockCardLine::Kind::Dispensed);
    QCOMPARE(c.closing, 8.0);
    QCOMPARE(c.itemName, QStringLiteral("ยาเอ"));
    // The end date counts: April's 100 come in when the period reaches it.
    QCOMPARE(read(f, "D01", "01/03/2549", "30/04/2549").closing, 108.0);
    QCOMPARE(read(f, "D01", "01/04/2549", "30/04/2549").broughtForward, 8.0);
}

void TestStockCard::valueAddedMode()
{
    DataFolderFixture f;
    seed(f);
    const StockCard c = read(f, "D01", "01/03/2549", "31/03/2549", true);
    QCOMPARE(c.broughtForward, 7.0);
    QCOMPARE(numbers(c), (QStringList{"IV012000001", "SV012000001"}));
    QCOMPARE(c.closing, -2.0);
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
    QCOMPARE(only(p, "taxId").rect.topLeft(), QPointF(m + 137.1, m + 25.1));
    QCOMPARE(only(p, "itemName").rect.left(), m + 35.7);
    QCOMPARE(only(p, "unit").text, QStringLiteral("เม็ด"));
    QCOMPARE(only(p, "hReceived").rect.left(), m + 75.1);
    QCOMPARE(only(p, "hOnHand").rect.left(), m + 117.5);
    // The brought-forward line at 68.5.
    QCOMPARE(only(p, "broughtDate").text, QStringLiteral("01/03/2549"));
    QCOMPARE(only(p, "broughtDate").rect.left(), m + 33.3);
    QCOMPARE(only(p, "broughtReceived").text, QStringLiteral("10.00"));
    QCOMPARE(only(p, "broughtReceived").rect.right(), m + 67.7);
    QCOMPARE(only(p, "broughtIssued").text, QStringLiteral("4.00"));
    QCOMPARE(only(p, "broughtIssued").rect.right(), m + 90.2);
    QCOMPARE(only(p, "broughtForward").text, QStringLiteral("6.00"));
    QCOMPARE(only(p, "broughtForward").rect.right(), m + 114.0);
    QCOMPARE(only(p, "broughtForward").rect.top(), m + 68.5);
    QCOMPARE(only(p, "broughtLabel").text, QStringLiteral("ยอดยกมา"));
    // The lines under the 76.2 mm heading, 7.1 mm each.
    QCOMPARE(namedTexts(p, "number"), (QStringList{"IV011000002", "PO013000002", "SV011000001"}));
    QCOMPARE(namedTexts(p, "received"), (QStringList{"0.00", "5.00", "0.00"}));
    QCOMPARE(namedTexts(p, "issued"), (QStringList{"1.00", "0.00", "2.00"}));
    QCOMPARE(namedTexts(p, "onHand"), (QStringList{"5.00", "10.00", "8.00"}));
    const QList<PageItem> on = p.named("onHand");
    QCOMPARE(on.first().rect.right(), m + 113.5);
    QCOMPARE(on.first().rect.top(), m + 76.2);
    QCOMPARE(on.at(1).rect.top(), m + 76.2 + 7.1);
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
    QCOMPARE(grid->model()->index(2, 9).data().toString(), QStringLiteral("8.00"));
    QCOMPARE(child<QLabel>(s, "lblBroughtForward")->text(), QStringLiteral("6.00"));
    QCOMPARE(child<QLabel>(s, "lblBalance")->text(), QStringLiteral("8.00"));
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
