// The item movement reports: drug use (visit lines), purchases (goods
// received) and sales of a period and tax mode; the documents' discounts,
// the four layouts, the export, the screens and the headless commands.

#include "app/mainwindow.h"
#include "app/sharedstate.h"
#include "data/thaidate.h"
#include "platform/print/exportcommand.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "reports/movement.h"
#include "reports/stockreports.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/widgetdriver.h"

#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// The default period of run() below, written as day/month/year text in the same form the seed
// stores in its date columns.
const QString March1 = QStringLiteral("01/03/2549");
const QString March31 = QStringLiteral("31/03/2549");

// March 2549: visit 001 (lump-sum) three lines and a discount of 10.00,
// saved out of line order; 002 no lines and a discount of 5.00; the VAT
// visit 2-001 one line with tax; 003 in April. One goods received and one
// sale of each tax mode.
void seed(DataFolderFixture& f)
{
    // The visits are inserted out of number order, so the order of the report's rows comes from
    // the report and not from the insertion order. SV011000003 is dated in April and must fall
    // outside every March run. SV011000002 gets a discount but no lines in service1.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NO, DISCOUNT) values"
                   " ('SV011000002', '06/03/2549', 'C002', 5),"
                   " ('SV011000001', '05/03/2549', 'C001', 10),"
                   " ('SV012000001', '05/03/2549', 'C003', 3),"
                   " ('SV011000003', '01/04/2549', 'C001', 0)");
    // Lines are saved as D01, the VAT line, D02, the April line and F01, yet the lump-sum report
    // expects D01, D02, F01. Lump-sum net is 100 + 27 + 200 = 327, where D02's 30 less 10% gives
    // 27. The double quotes in the first name are there for the CSV quoting check in exportLines.
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, P_PERU, DISC, SUM, TAX_RATE, TAX, TOTAL) values"
                   " ('SV011000001', 'D01', 'ยา \"เอ\"', 2, 'เม็ด', 50, 0, 100, 0, 0, 100),"
                   " ('SV012000001', 'D01', 'ยาเอ', 1, 'เม็ด', 100, 0, 100, 7, 7, 107),"
                   " ('SV011000001', 'D02', 'ยาบี', 1, 'ขวด', 30, 10, 30, 0, 0, 27),"
                   " ('SV011000003', 'D01', 'ยาเอ', 9, 'เม็ด', 1, 0, 9, 0, 0, 9),"
                   " ('SV011000001', 'F01', 'ค่าตรวจ', 1, 'ครั้ง', 200, 0, 200, 0, 0, 200)");
    // Two goods-received documents: PO013000001 appears in the lump-sum run with a document
    // discount of 2, and PO014000001 appears in the value-added run with a line tax of 14.
    FIXTURE_SQL(f, "insert into order0 (INV_NO, INV_DATE, CUST_NO, DISCOUNT, CUST_DISC) values"
                   " ('PO013000001', '10/03/2549', 'S01', 2, 2), ('PO014000001', '11/03/2549', 'S02', 0, 0)");
    FIXTURE_SQL(f, "insert into order1 (INV_NO, PRO_NO, PRO_NAME, PRO_QTY, PRO_UNIT, UNIT_PRICE, DISCOUNT, PRICE, TAX, TOTAL) values"
                   " ('PO013000001', 'D01', 'ยาเอ', 100, 'เม็ด', 1.5, 0, 150, 0, 150),"
                   " ('PO014000001', 'D02', 'ยาบี', 10, 'ขวด', 20, 0, 200, 14, 214)");
    // Only one sale is seeded and it is lump-sum, so the value-added sales row of the data table
    // expects no lines and zero totals.
    FIXTURE_SQL(f, "insert into invoice (INV_NO, INV_DATE, CUST_NO, DISCOUNT, CUST_DISC) values"
                   " ('IV011000001', '12/03/2549', 'C009', 1, 1)");
    FIXTURE_SQL(f, "insert into invoice1 (INV_NO, PRO_NO, PRO_NAME, PRO_QTY, PRO_UNIT, UNIT_PRICE, DISCOUNT, PRICE, TAX, TOTAL) values"
                   " ('IV011000001', 'D01', 'ยาเอ', 4, 'เม็ด', 3, 0, 12, 0, 12)");
}

// Runs a movement report with the tax filter for the given mode. qFatal is used instead of QVERIFY
// because the helper returns a value, so a failed read ends the whole test run.
PeriodRows run(const DataFolderFixture& f, MovementKind kind, bool vat, const QString& from = March1,
               const QString& to = March31)
{
    const auto rows = RunPeriodReport(f.db(), MovementReport(kind), {from, to, MovementTaxFilter(vat)});
    if (!rows) qFatal("%s", qPrintable(rows.failure().text));
    return *rows;
}

// Returns the single page item with that name. Zero or several matches abort, so every caller also
// checks that the name is unique on the page.
PageItem only(const DocumentPage& page, const QString& name)
{
    const QList<PageItem> items = page.named(name);
    if (items.size() != 1) qFatal("%d items named %s", int(items.size()), qPrintable(name));
    return items.first();
}

// Finds a radio button by its visible text. This ties the test to the texts returned by
// ValueAddedTaxText() and LumpSumTaxText(), not to object names.
QRadioButton* taxButton(const QWidget& screen, const QString& text)
{
    for (QRadioButton* b : screen.findChildren<QRadioButton*>())
        if (b->text() == text) return b;
    qFatal("no tax button %s", qPrintable(text));
}

} // namespace

// Each slot builds its own DataFolderFixture and seeds it, so no slot depends on data changed by
// another.
class TestMovement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesOfThePeriodAndTaxMode_data();
    void linesOfThePeriodAndTaxMode();
    void discountCountsOncePerDocumentAndWithoutLines();
    void noLinesNoTotals();
    void documentsOfTheLines();
    void layoutPositions_data();
    void layoutPositions();
    void summaryByTaxMode();
    void summaryLayoutOneLinePerDocument();
    void exportLines();
    void drugUseScreen();
    void buySaleScreenFollowsTheMenu();
    void headless();
};

// The expected discount is the sum of the document discounts of the period and mode. For lump-sum
// drug use that is 10 (SV011000001) + 5 (SV011000002, which has no lines) = 15. For value-added
// drug use it is 3.
void TestMovement::linesOfThePeriodAndTaxMode_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("vat");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<double>("net");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("discount");
    // Lines in document and line order, whatever order they were saved in.
    QTest::newRow("drug use, lump-sum") << int(MovementKind::DrugUse) << false
                                        << QStringList{"SV011000001", "SV011000001", "SV011000001"}
                                        << QStringList{"D01", "D02", "F01"} << 327.0 << 0.0 << 15.0;
    // The single value-added visit: net 107 includes its tax of 7, and its document discount is 3.
    QTest::newRow("drug use, value added") << int(MovementKind::DrugUse) << true << QStringList{"SV012000001"}
                                           << QStringList{"D01"} << 107.0 << 7.0 << 3.0;
    // Purchases and sales of one period and mode never mix.
    QTest::newRow("purchases, lump-sum") << int(MovementKind::Purchases) << false << QStringList{"PO013000001"}
                                         << QStringList{"D01"} << 150.0 << 0.0 << 2.0;
    // Only PO014000001 carries tax, so the value-added purchases run holds it alone, with net 214,
    // tax 14 and no discount.
    QTest::newRow("purchases, value added") << int(MovementKind::Purchases) << true << QStringList{"PO014000001"}
                                            << QStringList{"D02"} << 214.0 << 14.0 << 0.0;
    QTest::newRow("sales, lump-sum") << int(MovementKind::Sales) << false << QStringList{"IV011000001"}
                                     << QStringList{"D01"} << 12.0 << 0.0 << 1.0;
    // An empty result must still produce zero totals rather than fail.
    QTest::newRow("sales, value added") << int(MovementKind::Sales) << true << QStringList{} << QStringList{} << 0.0
                                        << 0.0 << 0.0;
}

// The kind is stored as an int in the data table and cast back here. MovementColumnsOf picks the
// number and code columns per kind, because the visit and invoice tables name them differently.
void TestMovement::linesOfThePeriodAndTaxMode()
{
    QFETCH(int, kind);
    QFETCH(bool, vat);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, items);
    QFETCH(double, net);
    QFETCH(double, tax);
    QFETCH(double, discount);
    DataFolderFixture f;
    seed(f);
    const MovementKind k = MovementKind(kind);
    const PeriodRows rows = run(f, k, vat);
    const MovementColumns c = MovementColumnsOf(k);
    QCOMPARE(rows.texts(c.number), numbers);
    QCOMPARE(rows.texts(c.code), items);
    const MovementTotals t = MovementTotalsOf(rows);
    QCOMPARE(t.net, net);
    QCOMPARE(t.tax, tax);
    QCOMPARE(t.discount, discount);
    // Derived totals: for lump-sum drug use, beforeTax is 327 - 0 = 327 and afterDiscount is 327 -
    // 15 = 312.
    QCOMPARE(t.beforeTax(), net - tax);
    QCOMPARE(t.afterDiscount(), net - discount);
}

// The document discount sits on the header row, while the report lists joined lines. This slot
// checks that a discount is neither multiplied by its lines nor lost when a document has no lines.
void TestMovement::discountCountsOncePerDocumentAndWithoutLines()
{
    DataFolderFixture f;
    seed(f);
    // Only the document with three lines and 10.00: counted once.
    FIXTURE_SQL(f, "update service set DISCOUNT = 0 where SERV_NO = 'SV011000002'");
    // With SV011000002's discount zeroed, the three lines of SV011000001 must give 10, not 3 × 10
    // = 30.
    QCOMPARE(MovementTotalsOf(run(f, MovementKind::DrugUse, false)).discount, 10.0);
    // A document without lines is not listed, yet its discount counts.
    FIXTURE_SQL(f, "update service set DISCOUNT = 5 where SERV_NO = 'SV011000002'");
    const PeriodRows rows = run(f, MovementKind::DrugUse, false);
    QVERIFY(!rows.texts("SERV_NO").contains("SV011000002"));
    // 10 + 5 = 15 even though SV011000002 has no rows. afterDiscount is then 327 - 15 = 312.
    QCOMPARE(MovementTotalsOf(rows).discount, 15.0);
    QCOMPARE(MovementTotalsOf(rows).afterDiscount(), 312.0);
}

// Both a reversed period and a month without documents must give an empty result and a zero
// discount, not an error.
void TestMovement::noLinesNoTotals()
{
    DataFolderFixture f;
    seed(f);
    // A period whose from-date lies after its to-date, and one without documents.
    QVERIFY(run(f, MovementKind::DrugUse, false, March31, March1).isEmpty());
    const PeriodRows rows = run(f, MovementKind::DrugUse, false, "01/01/2549", "31/01/2549");
    QVERIFY(rows.isEmpty());
    QCOMPARE(MovementTotalsOf(rows).discount, 0.0);
}

// MovementDocuments folds the lines into one row per document by adding their columns. For
// SV011000001 that gives QTY 2 + 1 + 1 = 4, SUM 100 + 30 + 200 = 330 and TOTAL 100 + 27 + 200 =
// 327.
void TestMovement::documentsOfTheLines()
{
    DataFolderFixture f;
    seed(f);
    const PeriodRows docs = MovementDocuments(MovementKind::DrugUse, run(f, MovementKind::DrugUse, false));
    QCOMPARE(docs.count(), 1);
    QCOMPARE(docs.text(0, "SERV_NO"), QStringLiteral("SV011000001"));
    QCOMPARE(docs.value(0, "QTY").toDouble(), 4.0);
    QCOMPARE(docs.value(0, "SUM").toDouble(), 330.0);
    QCOMPARE(docs.value(0, "TOTAL").toDouble(), 327.0);
}

// Expected column edges before the offset of 10 that the assertions add. The portrait layout has
// three left edges because it has no party column; the landscape layout has four.
void TestMovement::layoutPositions_data()
{
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QList<double>>("lefts");  // number, date, (party), item name
    QTest::addColumn<QList<double>>("rights"); // qty, price per unit, disc, amount, tax, net
    QTest::newRow("layout 1") << false << QList<double>{0.5, 23.8, 41.5}
                              << QList<double>{102.4, 126.4, 137.1, 155.8, 173.3, 194.5};
    QTest::newRow("layout 2") << true << QList<double>{0.5, 28.8, 52.7, 74.3}
                              << QList<double>{146.3, 174.0, 187.6, 213.5, 233.6, 258.2};
}

// Builds the detail layout of the lump-sum purchases and checks that each value and its heading
// share the same left edge (text columns) or the same right edge (number columns).
void TestMovement::layoutPositions()
{
    QFETCH(bool, landscape);
    QFETCH(QList<double>, lefts);
    QFETCH(QList<double>, rights);
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, MovementKind::Purchases, false);
    const PeriodPrintContext ctx{QString(), {March1, March31, MovementTaxFilter(false)}, 0};
    // The last argument is false here; summaryLayoutOneLinePerDocument passes true for the
    // one-line-per-document layout.
    const PageDocument doc = MovementDocument(MovementKind::Purchases, rows, ctx, landscape, false);
    QCOMPARE(doc.orientation, landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    const DocumentPage& p = doc.pages.first();
    QCOMPARE(only(p, "title").text, QStringLiteral("รายการซื้อ-นำเข้า ยา - เวชภัณฑ์"));
    QVERIFY(only(p, "title").font.underline);
    QCOMPARE(only(p, "title").font.pointSize, 18.0);
    QCOMPARE(only(p, "number").font.family, QStringLiteral("CordiaUPC"));
    QStringList leftNames{"number", "date"};
    QStringList headingNames{"hNumber", "hDate"};
    if (landscape) {
        leftNames << "party";
        headingNames << "hParty";
    }
    leftNames << "item";
    headingNames << "hItem";
    // The name lists are built in the same order as the lefts entries, so index i pairs each name
    // with its expected edge.
    for (int i = 0; i < lefts.size(); ++i) {
        QCOMPARE(only(p, leftNames.at(i)).rect.left(), 10 + lefts.at(i));
        QCOMPARE(only(p, headingNames.at(i)).rect.left(), 10 + lefts.at(i));
    }
    const QStringList rightNames{"qty", "unitPrice", "disc", "amount", "tax", "net"};
    const QStringList rightHeadings{"hQty", "hUnitPrice", "hDisc", "hAmount", "hTax", "hNet"};
    for (int i = 0; i < rights.size(); ++i) {
        QCOMPARE(only(p, rightNames.at(i)).rect.right(), 10 + rights.at(i));
        QCOMPARE(only(p, rightHeadings.at(i)).rect.right(), 10 + rights.at(i));
    }
    QCOMPARE(only(p, "hUnitPrice").text, QStringLiteral("เป็นเงิน"));
    QCOMPARE(only(p, "hDisc").text, QStringLiteral("ลด %"));
    if (landscape) QCOMPARE(only(p, "hParty").text, QStringLiteral("ผู้ขาย"));
    if (landscape) QCOMPARE(only(p, "party").text, QStringLiteral("S01"));
    else QVERIFY(p.named("party").isEmpty());
    // Numbers print with two decimals: a quantity of 100 becomes "100.00" and a unit price of 1.5
    // becomes "1.50".
    QCOMPARE(only(p, "qty").text, QStringLiteral("100.00"));
    QCOMPARE(only(p, "unitPrice").text, QStringLiteral("1.50"));
    // The document's footer: "รวม " and its sums.
    QCOMPARE(only(p, "docLabel").text, QStringLiteral("รวม "));
    // The document footer's net lines up on the right with the net column, at rights.last().
    QCOMPARE(only(p, "docNet").text, QStringLiteral("150.00"));
    QCOMPARE(only(p, "docNet").rect.right(), 10 + rights.last());
    QCOMPARE(namedTexts(p, "page"), QStringList{"1"});
}

// The last page carries the grand totals. Which ones appear depends on the tax mode, but the
// discount is always applied to the net.
void TestMovement::summaryByTaxMode()
{
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, MovementKind::DrugUse, false);
    const PeriodPrintContext lump{QString(), {March1, March31, MovementTaxFilter(false)}, 0};
    const DocumentPage p = MovementDocument(MovementKind::DrugUse, rows, lump, false, false).pages.last();
    // Lump-sum: the sum 327, the discount 15 and 327 - 15 = 312 both after the discount and as
    // net, with no tax line.
    QCOMPARE(only(p, "sumTotal").text, QStringLiteral("327.00"));
    QCOMPARE(only(p, "discountTotal").text, QStringLiteral("15.00"));
    QCOMPARE(only(p, "afterDiscountLabel").text, QStringLiteral("หลังส่วนลดรวม"));
    QCOMPARE(only(p, "afterDiscountTotal").text, QStringLiteral("312.00"));
    QCOMPARE(only(p, "netTotal").text, QStringLiteral("312.00"));
    QVERIFY(p.named("taxTotal").isEmpty());
    // Value added: the tax shows, the discount does not, yet it is still subtracted.
    PeriodRows vatRows = run(f, MovementKind::DrugUse, true);
    const PeriodPrintContext vat{QString(), {March1, March31, MovementTaxFilter(true)}, 0};
    const DocumentPage q = MovementDocument(MovementKind::DrugUse, vatRows, vat, true, false).pages.last();
    QCOMPARE(only(q, "taxTotal").text, QStringLiteral("7.00"));
    // Value added: the sum shows 107 - 7 = 100 before tax, and the net is 107 - 3 = 104, so the
    // hidden discount of 3 is still taken off.
    QCOMPARE(only(q, "sumTotal").text, QStringLiteral("100.00"));
    QVERIFY(q.named("discountTotal").isEmpty());
    QCOMPARE(only(q, "netTotal").text, QStringLiteral("104.00"));
}

// The summary layout prints one line per document, so the per-line headings and item texts are
// absent. The remaining columns keep the edges of layout 1.
void TestMovement::summaryLayoutOneLinePerDocument()
{
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, MovementKind::DrugUse, false);
    const PeriodPrintContext ctx{QString(), {March1, March31, MovementTaxFilter(false)}, 0};
    const DocumentPage p = MovementDocument(MovementKind::DrugUse, rows, ctx, false, true).pages.first();
    QCOMPARE(namedTexts(p, "docNumber"), QStringList{"SV011000001"});
    QCOMPARE(namedTexts(p, "docDateLabel"), QStringList{"วันที่"});
    QCOMPARE(namedTexts(p, "docNet"), QStringList{"327.00"});
    // 194.5 and 102.4 are layout 1's net and quantity right edges from layoutPositions_data.
    QCOMPARE(only(p, "docNet").rect.right(), 10 + 194.5);
    // Without the number, date, item, price per unit and discount headings.
    for (const char* gone : {"hNumber", "hDate", "hItem", "hUnitPrice", "hDisc"}) QVERIFY2(p.named(gone).isEmpty(), gone);
    QCOMPARE(only(p, "hQty").rect.right(), 10 + 102.4);
    QVERIFY(p.named("item").isEmpty());
}

// The export is four heading lines, one line per report row and two trailing lines: 4 + 3 + 2 = 9
// for lump-sum drug use.
void TestMovement::exportLines()
{
    DataFolderFixture f;
    seed(f);
    const QStringList use = MovementExportLines(MovementKind::DrugUse, run(f, MovementKind::DrugUse, false));
    QCOMPARE(use.size(), 4 + 3 + 2);
    QCOMPARE(use.at(0), QStringLiteral("<Quorvex Velinka 4.0>"));
    QCOMPARE(use.at(1), QStringLiteral("Report_Use .."));
    QCOMPARE(use.at(2), QString());
    QVERIFY(use.at(3).startsWith(QStringLiteral("ใบสำคัญ , วันที่ , รหัสลูกค้า , รหัสยา-เวชภัณฑ์")));
    // A quote inside a name is doubled, so the columns stay where they are.
    QCOMPARE(use.at(4), QStringLiteral("\"SV011000001\",\"05/03/2549\",\"C001\",\"D01\",\"ยา \"\"เอ\"\"\",\"2\",\"เม็ด\",\"50\",\"0\",\"100\",\"0\",\"100\""));
    // The two trailing lines hold a single blank each.
    QCOMPARE(use.mid(7), (QStringList{" ", " "}));
    const QStringList buy = MovementExportLines(MovementKind::Purchases, run(f, MovementKind::Purchases, false));
    QCOMPARE(buy.at(0), QStringLiteral("<Quorvex Storvane 4.02>"));
    QCOMPARE(buy.at(1), QStringLiteral("Report_Buy .."));
    // The eighth value is the extended price: quantity times price per unit.
    QCOMPARE(buy.at(4), QStringLiteral("\"PO013000001\",\"10/03/2549\",\"S01\",\"D01\",\"ยาเอ\",\"100\",\"เม็ด\",\"150\",\"0\",\"150\",\"0\",\"150\""));
    // An empty row set still yields the heading lines, with the kind's report name.
    QCOMPARE(MovementExportLines(MovementKind::Sales, {}).at(1), QStringLiteral("Report_Sale .."));
}

// Exercises the drug-use screen from its initial state through one run, the tax switch, printing
// and export, and then a run that finds nothing.
void TestMovement::drugUseScreen()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    DrugUseReportScreen screen;
    screen.show();
    QCOMPARE(screen.objectName(), QStringLiteral("Trep_drug"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("การใช้ยา - เวชภัณฑ์"));
    // Both dates start on today.
    QCOMPARE(child<DateTextEdit>(screen, "edFromDate")->dateText(), TodayText());
    QCOMPARE(child<DateTextEdit>(screen, "edToDate")->dateText(), TodayText());
    // Nothing to print or export before a run finds lines.
    for (const char* b : {"btnReport1", "btnSummary1", "btnReport2", "btnSummary2"}) QVERIFY(pushButton(screen, b)->isHidden());
    QVERIFY(!pushButton(screen, "btnExport")->isEnabled());

    child<DateTextEdit>(screen, "edFromDate")->setDateText(March1);
    child<DateTextEdit>(screen, "edToDate")->setDateText(March31);
    click(screen, "btnProcess");
    // Three lines of SV011000001; the invalid-free lines of other modes and months are filtered
    // out.
    QCOMPARE(child<QTableView>(screen, "grdReport")->model()->rowCount(), 3);
    QCOMPARE(child<QTableView>(screen, "grdReport")->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("รายการสินค้า"));
    for (const char* b : {"btnReport1", "btnSummary1", "btnReport2", "btnSummary2"}) QVERIFY(!pushButton(screen, b)->isHidden());
    QCOMPARE(child<QLabel>(screen, "lblSum")->text(), QStringLiteral("327.00"));
    QCOMPARE(child<QLabel>(screen, "lblDiscount")->text(), QStringLiteral("15.00"));
    QCOMPARE(child<QLabel>(screen, "lblAfterDiscount")->text(), QStringLiteral("312.00"));
    QCOMPARE(child<QLabel>(screen, "lblNet")->text(), QStringLiteral("312.00"));
    // Lump-sum mode hides the tax label and shows the discount.
    QVERIFY(child<QLabel>(screen, "lblTax")->isHidden());
    QVERIFY(!child<QLabel>(screen, "lblDiscount")->isHidden());
    // The tax choice shows its figures at once, without a run.
    taxButton(screen, ValueAddedTaxText())->click();
    QVERIFY(!child<QLabel>(screen, "lblTax")->isHidden());
    QVERIFY(child<QLabel>(screen, "lblDiscount")->isHidden());
    QVERIFY(child<QLabel>(screen, "lblAfterDiscount")->isHidden());
    QCOMPARE(child<QTableView>(screen, "grdReport")->model()->rowCount(), 3);
    // Switched back to lump-sum before printing, so the export below contains the lump-sum lines.
    taxButton(screen, LumpSumTaxText())->click();

    // btnSummary2 prints in landscape, matching layout 2 of layoutPositions_data.
    click(screen, "btnSummary2");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(capture.documents().first().orientation, QPageLayout::Landscape);
    click(screen, "btnExport");
    QCOMPARE(messages.texts().last(), QStringLiteral("Export ข้อมูล TO : Report_Use.csv เรียบร้อยแล้ว..."));
    // The export is written to the data folder and read back as CP874. Each line ends with CR LF,
    // so splitting the 9 lines leaves an empty tenth piece.
    const QStringList lines = readCp874(f.folder() + "Report_Use.csv").split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), QStringLiteral("<Quorvex Velinka 4.0>"));
    QCOMPARE(lines.size(), 9 + 1); // the last line ends with CR LF too

    // A run without lines hides the commands and shows zeros.
    child<DateTextEdit>(screen, "edFromDate")->setDateText("01/01/2549");
    child<DateTextEdit>(screen, "edToDate")->setDateText("31/01/2549");
    click(screen, "btnProcess");
    QVERIFY(pushButton(screen, "btnReport1")->isHidden());
    QVERIFY(!pushButton(screen, "btnExport")->isEnabled());
    QCOMPARE(child<QLabel>(screen, "lblDiscount")->text(), QStringLiteral("0.00"));
}

// Purchases and sales share one screen class. The menu entry chooses the caption, the party column
// heading and which tables are read.
void TestMovement::buySaleScreenFollowsTheMenu()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    MainWindow w;
    // Turned off so the window can close at the end of the test without asking a question.
    w.setAskOnClose(false);
    w.registerScreens(StockScreens());
    w.show();
    struct Case {
        const char* entry;
        QString caption;
        QString party;
        QString number;
    };
    // actBuyReport and actBuyReport2 both open the purchases report; only actSaleReport opens
    // sales, with "ลูกค้า" as its party heading.
    const QList<Case> cases{{"actBuyReport", "รายการซื้อ-นำเข้า ยา - เวชภัณฑ์", "ผู้ขาย", "PO013000001"},
                            {"actBuyReport2", "รายการซื้อ-นำเข้า ยา - เวชภัณฑ์", "ผู้ขาย", "PO013000001"},
                            {"actSaleReport", "รายการขาย-จำหน่าย ยา - เวชภัณฑ์", "ลูกค้า", "IV011000001"}};
    for (const Case& c : cases) {
        // Triggering the entry makes its subwindow active, which the lines below rely on to reach
        // the new screen.
        w.entry(QString::fromLatin1(c.entry))->trigger();
        auto* screen = qobject_cast<PurchasesOrSalesScreen*>(w.area()->activeSubWindow()->widget());
        QVERIFY2(screen, c.entry);
        QCOMPARE(screen->windowTitle(), c.caption);
        QCOMPARE(child<QTableView>(screen, "grdReport")->model()->headerData(2, Qt::Horizontal).toString(), c.party);
        child<DateTextEdit>(screen, "edFromDate")->setDateText(March1);
        child<DateTextEdit>(screen, "edToDate")->setDateText(March31);
        QVERIFY(screen->process());
        QCOMPARE(screen->rows().texts("INV_NO"), QStringList{c.number});
        // The report opens at the top left.
        QCOMPARE(w.area()->activeSubWindow()->pos(), QPoint(0, 0));
        // Closed each time so that the next entry's screen becomes the active subwindow.
        w.area()->activeSubWindow()->close();
    }
}

// Drives the command-line printer and exporter. Exit code 0 means success and 2 means an argument
// was rejected.
void TestMovement::headless()
{
    DataFolderFixture f;
    seed(f);
    RegisterStockPrintables();
    QTemporaryDir dir;
    QString out, err;
    // Both streams are reused across all calls, and err is never cleared, so each later contains()
    // check also sees earlier errors.
    QTextStream o(&out), e(&err);
    const QString pdf = dir.filePath("m.pdf");
    QCOMPARE(runPrintCommand({"drug-use", "--from", March1, "--to", March31, "--layout", "summary2", "--pdf", pdf}, o, e), 0);
    QVERIFY(QFile::exists(pdf));
    // --vat stands alone: a word after it is no option.
    QCOMPARE(runPrintCommand({"sales", "--from", March1, "--to", March31, "--vat", "maybe", "--pdf", pdf}, o, e), 2);
    QVERIFY(err.contains("unexpected argument: maybe"));
    QCOMPARE(runPrintCommand({"purchases", "--from", March1, "--to", March31, "--vat", "--pdf", pdf}, o, e), 0);
    // "3" is not an accepted layout name, and the error names the option.
    QCOMPARE(runPrintCommand({"purchases", "--layout", "3", "--pdf", pdf}, o, e), 2);
    QVERIFY(err.contains("--layout"));
    // The export, where the screen writes it and to a file given.
    QCOMPARE(runExportCommand({"purchases", "--from", March1, "--to", March31, "--vat"}, o, e), 0);
    const QStringList buy = readCp874(f.folder() + "Report_Buy.csv").split(QStringLiteral("\r\n"));
    QVERIFY(buy.at(4).startsWith(QStringLiteral("\"PO014000001\"")));
    const QString csv = dir.filePath("s.csv");
    QCOMPARE(runExportCommand({"sales", "--from", March1, "--to", March31, "--file", csv}, o, e), 0);
    QVERIFY(readCp874(csv).contains(QStringLiteral("IV011000001")));
    QString list;
    QTextStream l(&list);
    runPrintCommand({"--list"}, l, e);
    // Each name is matched with a trailing space, so "drug-use " cannot be satisfied by
    // "drug-use-history".
    for (const char* name : {"drug-use ", "purchases ", "sales ", "stock-card ", "reorder ", "item-list ", "drug-use-history "})
        QVERIFY2(list.contains(QString::fromLatin1(name)), name);
    list.clear();
    runExportCommand({"--list"}, l, e);
    for (const char* name : {"drug-use ", "purchases ", "sales ", "product-list "}) QVERIFY2(list.contains(QString::fromLatin1(name)), name);
}

QTEST_MAIN(TestMovement)
#include "test_movement.moc"
