// The fee reports by item-code prefix and by group: which lines, in which
// order, the printed pages and their sums, the screens that go straight to
// the report, and the headless command.

#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "reports/visitreports.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/refusal.h"
#include "support/widgetdriver.h"

#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

// Bounds of the period that every run below uses.
const QString March1 = QStringLiteral("01/03/2549");
const QString March31 = QStringLiteral("31/03/2549");

// Lines of two March visits and of visits of February and April; codes
// beginning with "01", one holding "01" further on.
void seed(DataFolderFixture& f)
{
    // Two March visits, one in February and one in April, inserted out of number order; only the
    // March visits should contribute lines.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, MAKER_NAME, PROCESS) values"
                   " ('SV011000002', '20/03/2549', 'พญ.แก้ว', 1),"
                   " ('SV011000001', '05/03/2549', 'นพ.ก้อง', 1),"
                   " ('SV011000003', '28/02/2549', 'นพ.ก้อง', 1),"
                   " ('SV011000004', '01/04/2549', 'นพ.ก้อง', 1)");
    // SUM and TOTAL differ on 0203 (100 against 90), which lets the group totals show which column
    // is summed: DRUG gives 15 + 100 = 115. Code 1010 holds '01' without starting with it.
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, SUM, TOTAL, \"group\") values"
                   " ('SV011000001', '0105', 'ทำแผล', 1, 210, 210, 'SV'),"
                   " ('SV011000001', '0101', 'ค่าตรวจรักษา', 1, 200, 200, 'SV'),"
                   " ('SV011000001', '0203', 'ยาแก้ไอ', 2, 100, 90, 'DRUG'),"
                   " ('SV011000002', '0101', 'ค่าตรวจรักษา', 1, 300.25, 300.25, 'SV'),"
                   " ('SV011000002', '1010', 'มีศูนย์หนึ่งตรงกลาง', 1, 5, 5, 'SV'),"
                   " ('SV011000002', '0201', 'พาราเซตามอล', 10.5, 15, 15, 'DRUG'),"
                   " ('SV011000003', '0101', 'เดือนก่อน', 1, 99, 99, 'SV'),"
                   " ('SV011000004', '0101', 'เดือนหน้า', 1, 77, 77, 'SV')");
}

// Every run sets the filter flag and uses the text as prefix or group; a query failure aborts with
// its text.
PeriodRows run(const DataFolderFixture& f, const PeriodReport& r, const QString& text)
{
    const auto rows = RunPeriodReport(f.db(), r, {March1, March31, {true, text}});
    if (!rows) qFatal("%s", qPrintable(rows.failure().text));
    return *rows;
}

} // namespace

class TestFeeReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void byItemCodePrefix_data();
    void byItemCodePrefix();
    void byGroup_data();
    void byGroup();
    void itemReportPage();
    void groupReportPage();
    void nothingFoundPrintsHeadingsAndZeros();
    void itemScreenGoesStraightToTheReport();
    void groupScreen();
    void printCommands();
};

void TestFeeReports::byItemCodePrefix_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QStringList>("visits");
    // Prefix 01 matches 0101 and 0105 but not 1010; lines sort by code and then by visit, so both
    // 0101 lines come before 0105 even though SV011000001's 0105 was inserted first.
    QTest::newRow("01: by code, one code's lines together")
        << "01" << QStringList{"0101", "0101", "0105"} << QStringList{"SV011000001", "SV011000002", "SV011000001"};
    QTest::newRow("02") << "02" << QStringList{"0201", "0203"} << QStringList{"SV011000002", "SV011000001"};
    // No code starts with 09, so both lists are empty.
    QTest::newRow("09: none") << "09" << QStringList{} << QStringList{};
}

void TestFeeReports::byItemCodePrefix()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, visits);
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, FeesByItemReport(), prefix);
    QCOMPARE(rows.texts("SPR_NO"), codes);
    QCOMPARE(rows.texts("SERV_NO"), visits);
}

void TestFeeReports::byGroup_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("sum");
    // Group SV in code order: quantities 1 + 1 + 1 + 1 = 4, amounts 200 + 300.25 + 210 + 5 =
    // 715.25.
    QTest::newRow("SV") << "SV" << QStringList{"0101", "0101", "0105", "1010"} << 4.0 << 715.25;
    // Blanks around the group text are trimmed before matching.
    QTest::newRow("blanks around") << "  SV " << QStringList{"0101", "0101", "0105", "1010"} << 4.0 << 715.25;
    // The group must match as a whole: S finds nothing although SV begins with it.
    QTest::newRow("the whole group text") << "S" << QStringList{} << 0.0 << 0.0;
    // DRUG: quantities 10.5 + 2 = 12.5; amounts 15 + 100 = 115 from SUM, where TOTAL would give
    // 105.
    QTest::newRow("DRUG") << "DRUG" << QStringList{"0201", "0203"} << 12.5 << 115.0;
}

void TestFeeReports::byGroup()
{
    QFETCH(QString, group);
    QFETCH(QStringList, codes);
    QFETCH(double, qty);
    QFETCH(double, sum);
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, FeesByGroupReport(), group);
    QCOMPARE(rows.texts("SPR_NO"), codes);
    // total(0) sums quantity and total(1) amount, as the expected values show.
    QCOMPARE(rows.total(0), qty);
    QCOMPARE(rows.total(1), sum);
}

void TestFeeReports::itemReportPage()
{
    DataFolderFixture f;
    seed(f);
    // Built with a default parameter set; positions below are offsets from a 5.1 left margin on a
    // Letter page.
    const PageDocument doc = FeesByItemReport().printouts.first().build(run(f, FeesByItemReport(), "01"), {});
    QCOMPARE(doc.pageSize.id(), QPageSize::Letter);
    const DocumentPage& p = doc.pages.first();
    const double left = 5.1;
    QCOMPARE(only(p, "title").text, QStringLiteral("รายงานค่าตรวจ / รักษา"));
    QCOMPARE(only(p, "title").font.pointSize, 18.0);
    QCOMPARE(only(p, "date").rect.right(), left + 205.7);
    QCOMPARE(p.findText(QStringLiteral("ค่าตรวจ / รักษา"))->rect.left(), left + 73.3);
    QVERIFY(p.findText(QStringLiteral("ค่าตรวจ / รักษา"))->font.bold);
    QCOMPARE(p.findText(QStringLiteral("จำนวนเงิน"))->rect.right(), left + 204.0);
    // Line numbers count the printed rows from 1.
    QCOMPARE(namedTexts(p, "line"), (QStringList{"1", "2", "3"}));
    QCOMPARE(namedTexts(p, "serv_date"), (QStringList{"05/03/2549", "20/03/2549", "05/03/2549"}));
    QCOMPARE(namedTexts(p, "maker_name"), (QStringList{"นพ.ก้อง", "พญ.แก้ว", "นพ.ก้อง"}));
    // Amounts print to two decimals in row order; they add up to 710.25, the total below.
    QCOMPARE(namedTexts(p, "sum"), (QStringList{"200.00", "300.25", "210.00"}));
    QCOMPARE(p.named(QStringLiteral("sum")).first().rect.right(), left + 204.6);
    QCOMPARE(p.named(QStringLiteral("sum")).first().font.family, QStringLiteral("CordiaUPC"));
    QCOMPARE(p.named(QStringLiteral("descrip")).first().rect.left(), left + 73.0);
    QCOMPARE(only(p, "totalLabel").rect.right(), left + 173.6);
    QVERIFY(only(p, "totalLabel").font.bold);
    QCOMPARE(only(p, "total").text, QStringLiteral("710.25"));
    QCOMPARE(only(p, "total").rect.right(), left + 204.8);
    QCOMPARE(namedTexts(p, "page"), QStringList{"1"});
}

void TestFeeReports::groupReportPage()
{
    DataFolderFixture f;
    seed(f);
    // DRUG rows: 0201 (quantity 10.5) precedes 0203 (2), so qty reads 10.50, then 2.00.
    const PageDocument doc = FeesByGroupReport().printouts.first().build(run(f, FeesByGroupReport(), "DRUG"), {});
    const DocumentPage& p = doc.pages.first();
    const double left = 5.1;
    QCOMPARE(only(p, "title").text, QStringLiteral("รายงานค่าตรวจ-รักษา การใช้ยา-เวชภัณฑ์ แยกตามกลุ่ม"));
    QCOMPARE(p.findText(QStringLiteral("จำนวน"))->rect.right(), left + 136.0);
    QCOMPARE(p.findText(QStringLiteral("แพทย์"))->rect.left(), left + 138.1);
    QCOMPARE(namedTexts(p, "group"), (QStringList{"DRUG", "DRUG"}));
    QCOMPARE(namedTexts(p, "qty"), (QStringList{"10.50", "2.00"}));
    QCOMPARE(p.named(QStringLiteral("qty")).first().rect.right(), left + 136.0);
    // 12.50 is 10.5 + 2; the total 115.00 is 15 + 100.
    QCOMPARE(only(p, "qtyTotal").text, QStringLiteral("12.50"));
    QCOMPARE(only(p, "qtyTotal").rect.right(), left + 136.2);
    QCOMPARE(only(p, "total").text, QStringLiteral("115.00"));
    QCOMPARE(only(p, "totalLabel").rect.right(), left + 116.2);
}

void TestFeeReports::nothingFoundPrintsHeadingsAndZeros()
{
    DataFolderFixture f;
    seed(f);
    // Both reports, with a text that matches nothing, still build one page with headings, no rows
    // and a zero total.
    for (const PeriodReport& r : {FeesByItemReport(), FeesByGroupReport()}) {
        const PageDocument doc = r.printouts.first().build(run(f, r, "09"), {});
        QCOMPARE(doc.pageCount(), 1);
        const DocumentPage& p = doc.pages.first();
        QVERIFY(p.findText(QStringLiteral("รหัส")));
        QVERIFY(namedTexts(p, "spr_no").isEmpty());
        QCOMPARE(only(p, "total").text, QStringLiteral("0.00"));
    }
}

void TestFeeReports::itemScreenGoesStraightToTheReport()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    // This screen has no grid and no process button; each report click reads the rows itself.
    FeesByItemScreen screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral(" รายงานค่าตรวจ / รักษา"));
    QCOMPARE(child<QLabel>(screen, "lblFromDate")->text(), QStringLiteral(" ตั้งแต่วันที่"));
    QVERIFY(screen.findChildren<QTableView*>().isEmpty());
    QVERIFY(!screen.findChild<QPushButton*>(QStringLiteral("btnProcess")));
    QCOMPARE(pushButton(screen, "btnReport")->text(), QStringLiteral("รายงาน"));
    QCOMPARE(pushButton(screen, "btnClose")->text(), QStringLiteral("เลิก"));
    // Prefix 00 is chosen when the screen opens; option buttons run up to 09.
    QVERIFY(child<QRadioButton>(screen, "rbOption00")->isChecked());
    QVERIFY(screen.findChild<QRadioButton*>(QStringLiteral("rbOption09")));
    child<DateTextEdit>(screen, "edFromDate")->setDateText(March1);
    child<DateTextEdit>(screen, "edToDate")->setDateText(March31);
    child<QRadioButton>(screen, "rbOption01")->click();
    click(screen, "btnReport");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(namedTexts(capture.documents().first().pages.first(), "spr_no"), (QStringList{"0101", "0101", "0105"}));
    // Another prefix, the report again, read anew.
    child<QRadioButton>(screen, "rbOption02")->click();
    click(screen, "btnReport");
    // A second document is captured, so each click makes a new preview from rows read for the
    // current prefix.
    QCOMPARE(capture.documents().size(), 2);
    QCOMPARE(namedTexts(capture.documents().last().pages.first(), "spr_no"), (QStringList{"0201", "0203"}));
    QVERIFY(messages.texts().isEmpty());
}

void TestFeeReports::groupScreen()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    FeesByGroupScreen screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    auto* field = lineEdit(&screen, "edFilter");
    // The group text is limited to five characters.
    QCOMPARE(field->maxLength(), 5);
    QCOMPARE(child<QLabel>(screen, "lblFilter")->text(), QStringLiteral("กลุ่มที่ต้องการ"));
    field->setFocus();
    // Return in the group field moves focus to the report button; QTRY_VERIFY polls until the
    // focus has moved.
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(pushButton(screen, "btnReport")->hasFocus());
    child<DateTextEdit>(screen, "edFromDate")->setDateText(March1);
    child<DateTextEdit>(screen, "edToDate")->setDateText(March31);
    // Padded text is trimmed as in byGroup, giving the four SV lines.
    field->setText(QStringLiteral(" SV "));
    click(screen, "btnReport");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(namedTexts(capture.documents().first().pages.first(), "spr_no"), (QStringList{"0101", "0101", "0105", "1010"}));
    QVERIFY(messages.texts().isEmpty());
}

void TestFeeReports::printCommands()
{
    DataFolderFixture f;
    seed(f);
    // Registers the printable documents, so the registry can be keyed by name below.
    RegisterVisitReportPrintables();
    QMap<QString, PrintableDocument> docs;
    for (const PrintableDocument& d : printableDocuments()) docs.insert(d.name, d);
    // Arguments are name and value pairs; from, to and prefix stand in for the screen's fields.
    auto item = docs.value("fees-by-code").build({{"from", March1}, {"to", March31}, {"prefix", "02"}});
    QVERIFY2(item, qPrintable(Told(item)));
    QCOMPARE(namedTexts(item->pages.first(), "spr_no"), (QStringList{"0201", "0203"}));
    // Without a prefix: "00", as the screen opens, which March has none of.
    item = docs.value("fees-by-code").build({{"from", March1}, {"to", March31}});
    // No rows means the build is refused, and the refusal text is the common no-data message.
    QVERIFY(!item);
    QCOMPARE(Told(item), NoDataText());
    // With prefix 1 and no period, the refusal names the --prefix option.
    const auto prefix = docs.value("fees-by-code").build({{"prefix", "1"}});
    QVERIFY(!prefix);
    QVERIFY2(Told(prefix).contains(QStringLiteral("--prefix")), qPrintable(Told(prefix)));
    // Group DRUG over March gives qtyTotal 12.50, as in the page test.
    const auto group = docs.value("fees-by-group").build({{"from", March1}, {"to", March31}, {"group", "DRUG"}});
    QVERIFY2(group, qPrintable(Told(group)));
    QCOMPARE(only(group->pages.first(), "qtyTotal").text, QStringLiteral("12.50"));
}

QTEST_MAIN(TestFeeReports)
#include "test_feereports.moc"
