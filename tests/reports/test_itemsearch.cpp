// The item search with its balances, printout and export, and the
// drug-use history with its item list page and printout.

#include "data/textexport.h"
#include "platform/print/exportcommand.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "reports/drughistory.h"
#include "reports/itemsearch.h"
#include "reports/stockreports.h"
#include "support/columncheck.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/widgetdriver.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// Four items: A1 base 10, received 5 (and 50 not posted), dispensed 2 on a
// visit line coded "a1", sold 3; B2 with no lines and no base; C3 base 7
// with a quote in its name; D4 in group "GR".
void seed(DataFolderFixture& f)
{
    // B2's null base quantity and null buying price are what give its balance of 0 and its empty
    // buying-price field in the export. C3's name carries double quotes, which the export has to
    // escape.
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_TOTAL, PRO_UNIT, PRO_GROUP, PRO_BPRICE, PRO_SPRICE) values"
                   " ('A1', 'พาราเซตามอล', 10, 'เม็ด', 'DR', 1.5, 2),"
                   " ('B2', 'แอสไพริน', null, 'เม็ด', 'DR', null, 3),"
                   " ('C3', 'ยา \"พิเศษ\"', 7, 'ขวด', 'DR', 10, 20.25),"
                   " ('D4', 'ค่าตรวจ', 0, 'ครั้ง', 'GR', 0, 100)");
    // Only the posted receipt counts toward the balance: A1 ends at 10 + 5 - 2 - 3 = 10, whereas
    // counting the unposted 50 would give 60.
    FIXTURE_SQL(f, "insert into order1 (INV_NO, PRO_NO, PRO_QTY, STK_POST) values"
                   " ('PO013000001', 'A1', 5, 2), ('PO013000001', 'A1', 50, 0)");
    FIXTURE_SQL(f, "insert into invoice1 (INV_NO, PRO_NO, PRO_QTY, STK_POST) values ('IV011000001', 'A1', 3, 1)");
    // The third visit's date is blank padding in the same dd/mm/yyyy width as the range bounds.
    // Its lines appear when no range is asked for and drop out of any range.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE) values"
                   " ('SV011000001', '05/03/2549'), ('SV011000002', '20/04/2549'), ('SV011000003', '  /  /    ')");
    // The lowercase "a1" checks that codes are matched ignoring case for balances. D4's fee line
    // is unposted: D4's balance stays 0 rather than -1, yet the line still shows in the drug-use
    // history. C3's two posted lines take 1 and 4 off its base of 7.
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, P_PERU, STK_POST) values"
                   " ('SV011000001', 'a1', 'พาราเซตามอล', 2, 'เม็ด', 2, 1),"
                   " ('SV011000001', 'D4', 'ค่าตรวจ', 1, 'ครั้ง', 100, 0),"
                   " ('SV011000002', 'C3', 'ยา \"พิเศษ\"', 1, 'ขวด', 20.25, 1),"
                   " ('SV011000003', 'C3', 'ยา \"พิเศษ\"', 4, 'ขวด', 20.25, 1)");
}

// Reads the display text of column c for every row, top to bottom, so a test checks both the order
// and the formatting the grid shows.
QStringList column(const QTableView* grid, int c)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, c).data().toString();
    return out;
}

// Keeps the rows' order, so a comparison checks how the search sorted as well as what it found.
QStringList codes(const QList<ItemListRow>& rows)
{
    QStringList out;
    for (const ItemListRow& r : rows) out << r.code;
    return out;
}

// The text is set before the option is clicked because the click itself reruns the search. In the
// screen test the grid empties after search(s, 3, "X") without any key press.
void search(ItemSearchScreen& s, int option, const QString& text)
{
    lineEdit(&s, "edSearch")->setText(text);
    child<QRadioButton>(&s, QStringLiteral("rbOption%1").arg(option))->click();
}

} // namespace

// Each slot builds and seeds its own DataFolderFixture, so no test depends on data another one
// left behind.
class TestItemSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchOptions_data();
    void searchOptions();
    void balancesAreTheStockOnHand();
    void printout();
    void exportLines();
    void screen();
    void screenExport();
    void historyRows_data();
    void historyRows();
    void historyPrintout();
    void historyScreen();
    void headless();
};

// Each row gives a search option, its text, whether to sort by code rather than by name, and the
// codes expected in order.
void TestItemSearch::searchOptions_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<QStringList>("found");
    // Thai names sort by their code points: ค่าตรวจ, พาราเซตามอล, ยา "พิเศษ", แอสไพริน.
    QTest::newRow("1 empty: every item") << 1 << "" << false << QStringList{"D4", "A1", "C3", "B2"};
    // An empty text matches everything, and byCode true orders the result by code instead of by
    // name.
    QTest::newRow("2 empty: every item") << 2 << "" << true << QStringList{"A1", "B2", "C3", "D4"};
    QTest::newRow("1 name begins") << 1 << "พารา" << false << QStringList{"A1"};
    // Option 1 matches only at the start of a name: the text occurs inside A1's name but not at
    // its start. Option 2 on the same text does find A1.
    QTest::newRow("1 not further on") << 1 << "เซตา" << false << QStringList{};
    QTest::newRow("2 part of the name") << 2 << "เซตา" << false << QStringList{"A1"};
    // A lowercase "c" finds C3, so the code prefix is compared ignoring case.
    QTest::newRow("3 code begins, any case") << 3 << "c" << false << QStringList{"C3"};
    // "4" sits inside D4 and at the start of no code, so this row tells option 4 apart from option
    // 3.
    QTest::newRow("4 part of the code") << 4 << "4" << false << QStringList{"D4"};
    QTest::newRow("5 group") << 5 << "G" << true << QStringList{"D4"};
    // Option 6 returns every item even for a text that matches nothing.
    QTest::newRow("6 whatever the text") << 6 << "zzz" << true << QStringList{"A1", "B2", "C3", "D4"};
}

void TestItemSearch::searchOptions()
{
    QFETCH(int, option);
    QFETCH(QString, text);
    QFETCH(bool, byCode);
    QFETCH(QStringList, found);
    DataFolderFixture f;
    seed(f);
    // Only codes and their order are compared here, so a default StockTable is passed in place of
    // real sums.
    const auto rows = ReadItemList(f.db(), {option, text, byCode}, StockTable());
    QVERIFY(rows.ok());
    QCOMPARE(codes(*rows), found);
}

void TestItemSearch::balancesAreTheStockOnHand()
{
    DataFolderFixture f;
    seed(f);
    // The sums are read once and handed to ReadItemList. With option 6 by code the rows come back
    // A1, B2, C3, D4, which are indexes 0 to 3.
    const auto sums = ReadItemSearchSums(f.db());
    QVERIFY(sums.ok());
    const auto rows = ReadItemList(f.db(), {6, {}, true}, *sums);
    QVERIFY(rows.ok());
    // A1: 10 + 5 - 2 (the visit line's "a1" matched ignoring case) - 3 sold.
    QCOMPARE(rows->at(0).balance, 10.0);
    // No lines: the base quantity, 0 when empty.
    QCOMPARE(rows->at(1).balance, 0.0);
    // Both C3 lines are deducted, including the one on the blank-date visit, giving 2.
    QCOMPARE(rows->at(2).balance, 7.0 - 1 - 4);
    QCOMPARE(rows->at(3).balance, 0.0);
}

void TestItemSearch::printout()
{
    DataFolderFixture f;
    seed(f);
    const auto rows = ReadItemList(f.db(), {6, {}, true}, *ReadItemSearchSums(f.db()));
    // Four rows fit on one page, so everything is checked on the first page.
    const PageDocument doc = ItemListDocument(*rows);
    const DocumentPage& p = doc.pages.first();
    QCOMPARE(only(p, "title").text, QStringLiteral("ทะเบียนค่าตรวจ - รักษา - ยา - เวชภัณฑ์"));
    QCOMPARE(only(p, "title").font.pointSize, 18.0);
    QCOMPARE(only(p, "hBalance").text, QStringLiteral("จำนวนคงเหลือ"));
    QVERIFY(only(p, "hBalance").alignment & Qt::AlignRight);
    QVERIFY(only(p, "hUnit").alignment & Qt::AlignHCenter);
    QVERIFY(only(p, "hGroup").alignment & Qt::AlignRight);
    QCOMPARE(namedTexts(p, "no"), (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(namedTexts(p, "code"), (QStringList{"A1", "B2", "C3", "D4"}));
    // Balances print with two decimals here, while the export writes them as plain numbers such as
    // "10".
    QCOMPARE(namedTexts(p, "balance"), (QStringList{"10.00", "0.00", "2.00", "0.00"}));
    QCOMPARE(only(p, "totalLabel").text, QStringLiteral("รวม"));
    // The total is the sum of the balance column: 10 + 0 + 2 + 0 = 12.00.
    QCOMPARE(only(p, "total").text, QStringLiteral("12.00"));
    QCOMPARE(only(p, "total").rect.right(), only(p, "hBalance").rect.right());
    QCOMPARE(namedTexts(p, "page"), QStringList{"1"});
    QCOMPARE(only(p, "pageLabel").text, QStringLiteral("หน้า"));
    // Each heading is paired with the cell names that must sit under it. The balance heading also
    // covers the total, and any heading reported off its column is printed when the check fails.
    const QStringList off = headingsOffTheirColumns(p, {{"hNo", {"no"}},
                                                        {"hCode", {"code"}},
                                                        {"hName", {"name"}},
                                                        {"hBalance", {"balance", "total"}},
                                                        {"hUnit", {"unit"}},
                                                        {"hGroup", {"group"}}});
    QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char('\n'))));
}

void TestItemSearch::exportLines()
{
    DataFolderFixture f;
    seed(f);
    const auto rows = ReadItemList(f.db(), {6, {}, true}, *ReadItemSearchSums(f.db()));
    const QStringList lines = ItemListExportLines(*rows);
    // The first three lines are a header, a blank line and the column names, so item lines start
    // at index 3.
    QCOMPARE(lines.mid(0, 3), (QStringList{"<Quorvex Velinka 4.0>", "", "รหัส , ชื่อ , กลุ่ม , ราคาซื้อ , ราคาขาย , คงเหลือ , หน่วยนับ  "}));
    QCOMPARE(lines.at(3), QStringLiteral("\"A1\",\"พาราเซตามอล\",\"DR\",\"1.5\",\"2\",\"10\",\"เม็ด\""));
    // B2's null buying price is written as an empty field, while its null base becomes a balance
    // of "0".
    QCOMPARE(lines.at(4), QStringLiteral("\"B2\",\"แอสไพริน\",\"DR\",\"\",\"3\",\"0\",\"เม็ด\""));
    // A quote inside a name is doubled: the columns do not shift.
    QCOMPARE(lines.at(5), QStringLiteral("\"C3\",\"ยา \"\"พิเศษ\"\"\",\"DR\",\"10\",\"20.25\",\"2\",\"ขวด\""));
    // The four item lines fill indexes 3 to 6, and the export closes with two lines holding a
    // single space each.
    QCOMPARE(lines.mid(7), (QStringList{" ", " "}));
}

void TestItemSearch::screen()
{
    DataFolderFixture f;
    seed(f);
    // The message service records messages instead of showing them, and the preview capture keeps
    // each printed document, so the test runs without dialogs.
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    ItemSearchScreen s;
    s.show();
    // Before any search the title has a leading space, the grid is empty, and printing and
    // exporting are disabled.
    QCOMPARE(s.windowTitle(), QStringLiteral(" ทะเบียนค่าตรวจ - รักษา - ยา - เวชภัณฑ์"));
    QVERIFY(child<QRadioButton>(&s, "rbOption1")->isChecked());
    QVERIFY(!pushButton(s, "btnPrint")->isEnabled());
    QVERIFY(!pushButton(s, "btnExport")->isEnabled());
    const auto* grid = child<QTableView>(&s, "grdItems");
    QCOMPARE(grid->model()->rowCount(), 0);

    // A visit saved while the window is open does not change the balances shown.
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, QTY, STK_POST) values ('SV011000001', 'A1', 100, 1)");
    // Return runs the default option 1 with an empty text: every item, sorted by name, and the
    // title changes.
    auto* text = lineEdit(&s, "edSearch");
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(s.windowTitle(), QStringLiteral(" ค้นหา่ "));
    QCOMPARE(column(grid, 0), (QStringList{"D4", "A1", "C3", "B2"}));
    // Had the visit line inserted above been counted, A1 would show 10 - 100 = -90.00, so the sums
    // are the ones read before it.
    QCOMPARE(column(grid, 2), (QStringList{"0.00", "10.00", "2.00", "0.00"}));
    QVERIFY(pushButton(s, "btnPrint")->isEnabled());

    // No code begins with "X", so the grid empties and the print and export buttons are disabled
    // again. The label follows the chosen option.
    search(s, 3, "X");
    QCOMPARE(child<QLabel>(&s, "lblSearch")->text(), QStringLiteral("รหัสสินค้า ที่ต้องการค้นหา"));
    QCOMPARE(grid->model()->rowCount(), 0);
    QVERIFY(!pushButton(s, "btnPrint")->isEnabled());
    QVERIFY(!pushButton(s, "btnExport")->isEnabled());

    search(s, 6, "X");
    QCOMPARE(child<QLabel>(&s, "lblSearch")->text(), QStringLiteral("สินค้าทั้งหมด"));
    // Sorting by code reorders the grid in place, so row 3 is D4 and row 2 is C3 for the clicks
    // below. Column 2 holds the balance and falls back to copying the code.
    child<QRadioButton>(&s, "rbSortCode")->click();
    QCOMPARE(column(grid, 0), (QStringList{"A1", "B2", "C3", "D4"}));
    // A click copies the name, the group, or else the code.
    const QAbstractItemModel* m = grid->model();
    Q_EMIT const_cast<QTableView*>(grid)->clicked(m->index(3, 1));
    QCOMPARE(text->text(), QStringLiteral("ค่าตรวจ"));
    Q_EMIT const_cast<QTableView*>(grid)->clicked(m->index(3, 4));
    QCOMPARE(text->text(), QStringLiteral("GR"));
    Q_EMIT const_cast<QTableView*>(grid)->clicked(m->index(2, 2));
    QCOMPARE(text->text(), QStringLiteral("C3"));
    // A double-click searches again for the name with the options unchanged.
    search(s, 1, QString());
    child<QRadioButton>(&s, "rbSortName")->click();
    QCOMPARE(column(grid, 0), (QStringList{"D4", "A1", "C3", "B2"}));
    Q_EMIT const_cast<QTableView*>(grid)->doubleClicked(grid->model()->index(1, 0));
    QCOMPARE(text->text(), QStringLiteral("พาราเซตามอล"));
    QCOMPARE(column(grid, 0), QStringList{"A1"});

    // Printing uses what the grid shows at that moment, so the document holds only A1.
    click(s, "btnPrint");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(namedTexts(capture.documents().first().pages.first(), "code"), QStringList{"A1"});
    QVERIFY(messages.texts().isEmpty());
}

void TestItemSearch::screenExport()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    ItemSearchScreen s;
    s.show();
    search(s, 6, QString());
    // The file lands in the fixture's data folder, is read back in the CP874 code page and
    // separates its lines with CR LF.
    QVERIFY(s.exportList());
    QCOMPARE(messages.texts(), QStringList{"Export ข้อมูล TO : Report_Product.csv เรียบร้อยแล้ว..."});
    const QString written = readCp874(f.folder() + "Report_Product.csv");
    QVERIFY(written.startsWith(QStringLiteral("<Quorvex Velinka 4.0>\r\n\r\n")));
    QVERIFY(written.contains(QStringLiteral("\"C3\",\"ยา \"\"พิเศษ\"\"\"")));
    // The list is left on its last row.
    QCOMPARE(currentRowOf(child<QTableView>(&s, "grdItems")), 3);
}

// Each row gives whether a date range applies, one item's code (empty for all items), and the
// expected visit number of each line in order.
void TestItemSearch::historyRows_data()
{
    QTest::addColumn<bool>("dates");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("visits");
    // Every line of every item, fees and the empty-date visit included.
    QTest::newRow("all, all") << false << QString() << QStringList{"SV011000001", "SV011000001", "SV011000002", "SV011000003"};
    // The empty date "  /  /    " falls in no range.
    QTest::newRow("March to April") << true << QString() << QStringList{"SV011000001", "SV011000001", "SV011000002"};
    // Over all dates C3's blank-date visit is included.
    QTest::newRow("one item, all dates") << false << "C3" << QStringList{"SV011000002", "SV011000003"};
    QTest::newRow("one item in the range") << true << "C3" << QStringList{"SV011000002"};
}

void TestItemSearch::historyRows()
{
    QFETCH(bool, dates);
    QFETCH(QString, item);
    QFETCH(QStringList, visits);
    DataFolderFixture f;
    seed(f);
    // The range 01/03 to 30/04 covers the visits of 05/03 and 20/04. The one-item flag is set
    // whenever a code is given.
    const auto rows = ReadDrugHistory(f.db(), {dates, "01/03/2549", "30/04/2549", !item.isEmpty(), item});
    QVERIFY(rows.ok());
    QStringList got;
    // One entry per line, so a visit with two lines appears twice.
    for (const ReportRow& r : *rows) got << r.value("SERV_NO").toString();
    QCOMPARE(got, visits);
}

void TestItemSearch::historyPrintout()
{
    DataFolderFixture f;
    seed(f);
    const auto rows = ReadDrugHistory(f.db(), {false, {}, {}, true, "C3"});
    const DocumentPage p = DrugHistoryDocument(*rows).pages.first();
    QCOMPARE(only(p, "title").text, QStringLiteral("ประวัติการใช้ยา-เวชภัณฑ์"));
    QCOMPARE(only(p, "title").font.pointSize, 16.0);
    // The heading names the item of the page's first line.
    QCOMPARE(only(p, "itemCode").text, QStringLiteral("C3"));
    QCOMPARE(only(p, "itemName").text, QStringLiteral("ยา \"พิเศษ\""));
    // The lines keep their order, and the blank date is printed just as it is stored.
    QCOMPARE(namedTexts(p, "qty"), (QStringList{"1", "4"}));
    QCOMPARE(namedTexts(p, "date"), (QStringList{"20/04/2549", "  /  /    "}));
    QVERIFY(only(p, "hDate").alignment & Qt::AlignRight);
    const QStringList off = headingsOffTheirColumns(p, {{"hCode", {"code"}},
                                                        {"hName", {"name"}},
                                                        {"hQty", {"qty"}},
                                                        {"hNumber", {"number"}},
                                                        {"hDate", {"date"}}});
    QVERIFY2(off.isEmpty(), qPrintable(off.join(QLatin1Char('\n'))));
}

void TestItemSearch::historyScreen()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    DrugUseHistoryScreen s;
    s.show();
    QCOMPARE(s.windowTitle(), QStringLiteral(" ประวัติการใช้ยา-เวชภัณฑ์"));
    // The code field and Find are disabled until the one-item option is chosen.
    auto* code = lineEdit(&s, "edItemCode");
    QVERIFY(!code->isEnabled());
    QVERIFY(!pushButton(s, "btnFind")->isEnabled());
    QCOMPARE(s.rowCount(), 0);
    // With the default options Process loads every line of every item over all dates: four lines.
    click(s, "btnProcess");
    QCOMPARE(s.rowCount(), 4);

    child<QRadioButton>(&s, "rbOneItem")->click();
    QVERIFY(code->isEnabled());
    QVERIFY(pushButton(s, "btnFind")->isEnabled());
    // The item list page, by code then by name.
    click(s, "btnFind");
    auto* pages = child<QStackedWidget>(&s, "pages");
    QCOMPARE(pages->currentIndex(), 1);
    const auto* items = child<QTableView>(&s, "grdItems");
    QCOMPARE(column(items, 0), (QStringList{"C3", "D4", "a1"}));
    child<QRadioButton>(&s, "rbItemsByName")->click();
    QCOMPARE(column(items, 0), (QStringList{"D4", "a1", "C3"}));
    // Row 2 of the list sorted by name is C3, and going back copies its code into the field.
    goToRow(const_cast<QTableView*>(items), 2);
    click(s, "btnBack");
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(code->text(), QStringLiteral("C3"));
    // Enter in the code: that item over all dates, whatever the date option.
    child<QRadioButton>(&s, "rbSomeDates")->click();
    child<DateTextEdit>(&s, "edFromDate")->setDateText("01/01/2550");
    child<DateTextEdit>(&s, "edToDate")->setDateText("31/01/2550");
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(s.rowCount(), 2);
    click(s, "btnProcess"); // with the dates: none
    QCOMPARE(s.rowCount(), 0);
    // A double-click on the list: back with the code and its lines, codes
    // beginning with any character alike.
    click(s, "btnFind");
    // Row 0 of the list, still sorted by name, is D4. Its one line is dated 05/03/2549, outside
    // the 2550 range, so the double-click loads over all dates just as Enter does.
    goToRow(const_cast<QTableView*>(items), 0);
    Q_EMIT const_cast<QTableView*>(items)->doubleClicked(items->model()->index(0, 0));
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(code->text(), QStringLiteral("D4"));
    QCOMPARE(s.rowCount(), 1);
    click(s, "btnPrint");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(only(capture.documents().first().pages.first(), "itemCode").text, QStringLiteral("D4"));
    QVERIFY(messages.texts().isEmpty());
}

void TestItemSearch::headless()
{
    DataFolderFixture f;
    seed(f);
    // The printables are registered first so that the command runners know the report names used
    // below.
    RegisterStockPrintables();
    QTemporaryDir dir;
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(runPrintCommand({"item-list", "--option", "2", "--text", "ไพ", "--pdf", dir.filePath("i.pdf")}, o, e), 0);
    // Option 7 is out of range. The command exits with 2 and names the bad option on the error
    // stream.
    QCOMPARE(runPrintCommand({"item-list", "--option", "7", "--pdf", dir.filePath("i.pdf")}, o, e), 2);
    QVERIFY(err.contains("--option"));
    QCOMPARE(runPrintCommand({"drug-use-history", "--item", "C3", "--pdf", dir.filePath("h.pdf")}, o, e), 0);
    QVERIFY(QFile::exists(dir.filePath("h.pdf")));
    // Without --file the export writes Report_Product.csv into the data folder.
    QCOMPARE(runExportCommand({"product-list", "--order", "code"}, o, e), 0);
    QVERIFY(readCp874(f.folder() + "Report_Product.csv").contains(QStringLiteral("\"D4\",\"ค่าตรวจ\",\"GR\"")));
    const QString csv = dir.filePath("p.csv");
    // Codes beginning with "B" give only B2. Once empty lines are dropped, that leaves the header
    // and the column names, one item line, and the two single-space closing lines: 2 + 1 + 2.
    QCOMPARE(runExportCommand({"product-list", "--option", "3", "--text", "B", "--file", csv}, o, e), 0);
    QCOMPARE(readCp874(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 2 + 1 + 2);
}

// QTEST_MAIN creates the application object the widget tests need and runs each private slot in
// turn.
QTEST_MAIN(TestItemSearch)
#include "test_itemsearch.moc"
