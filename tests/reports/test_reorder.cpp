// The reorder-point report: the items whose stock on hand (base + received
// - sold - dispensed, as the item registry shows it) lies below their
// reorder point.

#include "app/mainwindow.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/ui/messageservice.h"
#include "reports/reorder.h"
#include "reports/stockreports.h"
#include "support/columncheck.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/widgetdriver.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// Collects the item codes in list order, so that a whole ordering can be checked with one
// comparison.
QStringList codes(const QList<ReorderLine>& lines)
{
    QStringList out;
    for (const ReorderLine& l : lines) out << l.code;
    return out;
}

// Returns the first item on the page with that name, or a default PageItem if there is none.
PageItem first(const DocumentPage& page, const char* name) { return page.named(QString::fromLatin1(name)).value(0); }

} // namespace

// Covers which items fall below their reorder point, the two sort orders, the printed page layout,
// the screen opened from the main window, and the headless print command.
class TestReorder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void belowThePoint_data();
    void belowThePoint();
    void orderAndPrintout();
    void screenAndHeadless();
};

// Each row gives SQL statements, separated by ';', that run after P1 is inserted. It also gives
// the reorder point text, whether P1 should be listed, and its expected stock on hand. In the
// "received lifts it" row, 5 + 1 received - 2 dispensed = 4, which is below 5, so P1 is listed.
void TestReorder::belowThePoint_data()
{
    QTest::addColumn<QString>("lines"); // SQL run after the item: 'P1', base 5, point 5
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<double>("onHand");
    // Five on hand against a point of five is not listed, so the comparison is strictly "below".
    QTest::newRow("no movement: 5 is not below 5") << QString() << "5" << false << 5.0;
    QTest::newRow("one unit dispensed") << "insert into service1 (SPR_NO, QTY, STK_POST) values ('P1', 1, 1)" << "5" << true << 4.0;
    // The code 'p1' still counts against P1, so codes are matched without regard to case.
    QTest::newRow("code in another case") << "insert into service1 (SPR_NO, QTY, STK_POST) values ('p1', 1, 1)" << "5" << true << 4.0;
    QTest::newRow("a line that does not move stock") << "insert into service1 (SPR_NO, QTY, STK_POST) values ('P1', 1, 0)" << "5" << false << 5.0;
    QTest::newRow("a sale counts") << "insert into invoice1 (PRO_NO, PRO_QTY, STK_POST) values ('P1', 3, 1)" << "5" << true << 2.0;
    QTest::newRow("a sale that does not move stock") << "insert into invoice1 (PRO_NO, PRO_QTY, STK_POST) values ('P1', 3, 0)" << "5" << false << 5.0;
    QTest::newRow("received lifts it") << "insert into order1 (PRO_NO, PRO_QTY, STK_POST) values ('P1', 1, 2);"
                                          "insert into service1 (SPR_NO, QTY, STK_POST) values ('P1', 2, 1)" << "5" << true << 4.0;
    // 5 - 5 = 0 is not below 0. In the next row 5 - 6 = -1 is below 0, and with a null point the
    // item is listed just the same.
    QTest::newRow("point 0, on hand 0") << "insert into service1 (SPR_NO, QTY, STK_POST) values ('P1', 5, 1)" << "0" << false << 0.0;
    QTest::newRow("point 0, negative") << "insert into service1 (SPR_NO, QTY, STK_POST) values ('P1', 6, 1)" << "0" << true << -1.0;
    QTest::newRow("no point") << "insert into service1 (SPR_NO, QTY, STK_POST) values ('P1', 6, 1)" << "null" << true << -1.0;
}

void TestReorder::belowThePoint()
{
    QFETCH(QString, lines);
    QFETCH(QString, point);
    QFETCH(bool, printed);
    QFETCH(double, onHand);
    DataFolderFixture f;
    QString error;
    // The point is spliced into the SQL as text, so the row value "null" stores an SQL null.
    QVERIFY(execSql(f.db(), QStringLiteral("insert into product (PRO_NO, PRO_NAME, PRO_TOTAL, PRO_RORDER) values ('P1', 'ยา', 5, %1)").arg(point), {}, &error));
    // SkipEmptyParts means the first row, whose text is empty, runs no statement.
    for (const QString& sql : lines.split(QLatin1Char(';'), Qt::SkipEmptyParts)) QVERIFY2(execSql(f.db(), sql, {}, &error), qPrintable(error));
    // The sums are read once and then handed to ReadReorderLines, which builds the lines from
    // them.
    const auto sums = ReadReorderSums(f.db());
    QVERIFY(sums.ok());
    const auto got = ReadReorderLines(f.db(), *sums, false);
    QVERIFY(got.ok());
    QCOMPARE(got->size(), printed ? 1 : 0);
    if (printed) QCOMPARE(got->first().onHand, onHand);
}

void TestReorder::orderAndPrintout()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_TOTAL, PRO_RORDER) values"
                   " ('B1', 'ยาก', 1, 10), ('A1', 'ยาข', 2, 10), ('C1', 'ยาค', 50, 10)");
    const StockTable sums = *ReadReorderSums(f.db());
    // With false the lines come in code order, A1 then B1. C1 has 50 on hand, which is not below
    // 10, so it is left out.
    QCOMPARE(codes(*ReadReorderLines(f.db(), sums, false)), (QStringList{"A1", "B1"}));
    const QList<ReorderLine> byName = *ReadReorderLines(f.db(), sums, true);
    // With true they come in name order: ยาก sorts before ยาข, so B1 comes first.
    QCOMPARE(codes(byName), (QStringList{"B1", "A1"}));
    const DocumentPage p = ReorderDocument(byName).pages.first();
    // m is the page margin, added to every expected horizontal position below.
    const double m = 10;
    QCOMPARE(first(p, "title").text, QStringLiteral("รายงานสินค้าถึงจุดสั่งซื้อ"));
    QCOMPARE(first(p, "title").rect.left(), m + 76.2);
    QCOMPARE(first(p, "title").font.family, QStringLiteral("EucrosiaUPC"));
    QCOMPARE(first(p, "title").font.pointSize, 18.0);
    QCOMPARE(first(p, "hCode").rect.left(), m + 3.2);
    QCOMPARE(first(p, "hName").rect.left(), m + 46.3);
    QCOMPARE(first(p, "hPoint").text, QStringLiteral("จำนวนต่ำสุด"));
    QCOMPARE(first(p, "hPoint").rect.right(), m + 162.2);
    QCOMPARE(first(p, "hOnHand").text, QStringLiteral("จำนวนที่มี"));
    QCOMPARE(first(p, "hOnHand").rect.right(), m + 192.1);
    QCOMPARE(first(p, "hOnHand").font.family, QStringLiteral("CordiaUPC"));
    QVERIFY(first(p, "hOnHand").font.bold);
    QCOMPARE(namedTexts(p, "code"), (QStringList{"B1", "A1"}));
    QCOMPARE(first(p, "code").rect.left(), m + 3.2);
    QCOMPARE(first(p, "name").rect.left(), m + 46.0);
    // Quantities print with two decimals.
    QCOMPARE(namedTexts(p, "point"), (QStringList{"10.00", "10.00"}));
    QCOMPARE(first(p, "point").rect.right(), m + 162.1);
    QCOMPARE(namedTexts(p, "onHand"), (QStringList{"1.00", "2.00"}));
    QCOMPARE(first(p, "onHand").rect.right(), m + 191.8);
    // Each pair maps a heading to the columns beneath it. The call returns one message per heading
    // that does not line up, so an empty list means all of them do.
    const QStringList off = headingsOffTheirColumns(
        p, {{"hCode", {"code"}}, {"hName", {"name"}}, {"hPoint", {"point"}}, {"hOnHand", {"onHand"}}});
    QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char('\n'))));
}

void TestReorder::screenAndHeadless()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_TOTAL, PRO_RORDER) values ('A1', 'ยา', 5, 5)");
    FIXTURE_SQL(f, "insert into service1 (SPR_NO, QTY, STK_POST) values ('A1', 1, 1)");
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    MainWindow w;
    // Turns off the question asked on close, so the window can be torn down without an answer.
    w.setAskOnClose(false);
    w.registerScreens(StockScreens());
    w.show();
    w.entry(QStringLiteral("actReorder"))->trigger();
    auto* screen = qobject_cast<ReorderScreen*>(w.area()->activeSubWindow()->widget());
    QVERIFY(screen);
    QCOMPARE(screen->windowTitle(), QStringLiteral(" รายงานสินค้าถึงจุดสั่งซื้อ"));
    QCOMPARE(w.area()->activeSubWindow()->pos(), QPoint(5, 5));
    // A unit dispensed after the window opened shows only when it is opened again.
    FIXTURE_SQL(f, "insert into service1 (SPR_NO, QTY, STK_POST) values ('A1', 1, 1)");
    click(screen, "btnReport");
    // The capture takes the previewed document instead of showing it, so exactly one document
    // exists after the first click.
    QCOMPARE(capture.documents().size(), 1);
    // Shows 5 - 1 = 4: only the dispense made before the screen opened is counted.
    QCOMPARE(namedTexts(capture.documents().first().pages.first(), "onHand"), QStringList{"4.00"});
    // Switching to name order and running again produces a second document.
    child<QRadioButton>(screen, "rbByName")->click();
    click(screen, "btnReport");
    QCOMPARE(capture.documents().size(), 2);

    // The printables must be registered before runPrintCommand can find "reorder".
    RegisterStockPrintables();
    QTemporaryDir dir;
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(runPrintCommand({"reorder", "--by-name", "--pdf", dir.filePath("r.pdf")}, o, e), 0);
    QVERIFY(QFile::exists(dir.filePath("r.pdf")));
    // An extra argument "x" makes the command fail with exit code 2.
    QCOMPARE(runPrintCommand({"reorder", "--by-name", "x", "--pdf", dir.filePath("r.pdf")}, o, e), 2);
}

QTEST_MAIN(TestReorder)
#include "test_reorder.moc"
