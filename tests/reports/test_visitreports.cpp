// The visit reports of a period: income summary, treatments in summary and
// in detail, by disease and by disease group. Which visits each lists, its
// filter, its printed pages, the detail's export and the screens.

#include "app/mainwindow.h"
#include "data/money.h"
#include "data/numbers.h"
#include "platform/print/exportcommand.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/print/renderer.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "reports/visitreports.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/refusal.h"
#include "support/widgetdriver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// The period the tests use by default: all of March 2549, both ends included.
const QString March1 = QStringLiteral("01/03/2549");
const QString March31 = QStringLiteral("31/03/2549");

// March 2549 and the months around it; visit 001 has no lines, 003 three,
// 008 no disease, group or doctor; 005's disease holds "ไข้" further on.
void seed(DataFolderFixture& f)
{
    // The category set here steers the income report's title and date heading (see
    // incomeCaptionsByCategory). CATAGORY is the column's own spelling.
    FIXTURE_SQL(f, "update sevrsys set CATAGORY = '0'");
    // Only 001, 002, 003, 005 and 008 are dated in March 2549. 004 is in April, 006 in December
    // 2548 and 009 in March 2548. Their March totals add to 123.456 + 1000 + 500 + 60 + 40 =
    // 1723.456. The PROCESS values 0, 1 and 2 all appear among them.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, MAKER_NO, MAKER_NAME, TOTAL, PROCESS,"
                   " SICKNESS, SICK_GROUP, REM2) values"
                   " ('SV011000003', '05/03/2549', 'C001', 'สมชาย ใจดี', 'D01', 'นพ.ก้อง', 500, 1, 'ไข้หวัด', '01', 'ไอ มีน้ำมูก'),"
                   " ('SV011000001', '01/03/2549', 'C002', 'สมหญิง ใจงาม', 'D02', 'พญ.แก้ว', 123.456, 0, 'ไข้เลือดออก', '02', ''),"
                   " ('SV011000002', '31/03/2549', 'C003', 'มานะ ขยัน', 'D01', 'นพ.ก้อง', 1000, 2, 'โรคกระเพาะ', '03', 'ปวดท้อง'),"
                   " ('SV011000005', '28/03/2549', 'C004', 'ชูใจ ใจเย็น', 'D02', 'พญ.แก้ว', 60, 1, 'หวัดไข้', '01', ''),"
                   " ('SV011000008', '15/03/2549', 'C005', 'ไม่ระบุ', null, null, 40, 1, null, null, null),"
                   " ('SV011000004', '01/04/2549', 'C001', 'สมชาย ใจดี', 'D02', 'พญ.แก้ว', 77, 1, 'ไข้หวัด', '01', ''),"
                   " ('SV011000006', '25/12/2548', 'C003', 'มานะ ขยัน', 'D01', 'นพ.ก้อง', 10, 1, 'ปวดหัว', '04', ''),"
                   " ('SV011000009', '20/03/2548', 'C003', 'มานะ ขยัน', 'D01', 'นพ.ก้อง', 999, 1, 'ไข้หวัด', '01', '')");
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, P_PERU, DISC, SUM, TAX_RATE, TAX, TOTAL,"
                   " \"group\") values"
                   " ('SV011000003', '0101', 'ค่าตรวจรักษา', 1, 'ครั้ง', 200, 0, 200, 0, 0, 200, 'SV'),"
                   " ('SV011000003', '0203', 'ยาแก้ไอ', 2, 'ขวด', 50, 10, 100, 0, 0, 90, 'DRUG'),"
                   " ('SV011000003', '0105', 'ทำแผล', 1, 'ครั้ง', 210, 0, 210, 0, 0, 210, 'SV'),"
                   " ('SV011000002', '0101', 'ค่าตรวจรักษา', 1, 'ครั้ง', 1000, 0, 1000, 7, 70, 1070, 'SV'),"
                   " ('SV011000008', '0201', 'พาราเซตามอล', 10, 'เม็ด', 1.5, 0, 15, 0, 0, 15, 'DRUG'),"
                   " ('SV011000004', '0101', 'ค่าตรวจรักษา', 1, 'ครั้ง', 77, 0, 77, 0, 0, 77, 'SV')");
}

// Defaults to no filter and the whole of March. A failed run stops the test binary through qFatal,
// so every caller sees rows.
PeriodRows run(const DataFolderFixture& f, const PeriodReport& r, PeriodFilter filter = {},
               const QString& from = March1, const QString& to = March31)
{
    const auto rows = RunPeriodReport(f.db(), r, {from, to, filter});
    if (!rows) qFatal("%s", qPrintable(rows.failure().text));
    return *rows;
}

// Sets the period through the date edits' text, the way a user would type it, rather than through
// a QDate.
void setPeriod(const QWidget& screen, const QString& from, const QString& to)
{
    child<DateTextEdit>(screen, "edFromDate")->setDateText(from);
    child<DateTextEdit>(screen, "edToDate")->setDateText(to);
}

// Reads the displayed text of one grid column, so formatting such as "123.46" is checked as the
// screen shows it.
QStringList gridColumn(const QWidget& screen, int column)
{
    const auto* grid = child<QTableView>(screen, "grdReport");
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, column).data().toString();
    return out;
}

// Collects the horizontal headings the grid model reports, left to right.
QStringList gridHeadings(const QWidget& screen)
{
    const auto* grid = child<QTableView>(screen, "grdReport");
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << grid->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

class TestVisitReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void incomeListsEveryVisitOfThePeriod();
    void treatmentsByDisease_data();
    void treatmentsByDisease();
    void treatmentsByDiseaseGroup_data();
    void treatmentsByDiseaseGroup();
    void diseaseGroupsOfferedOnce();
    void detailListsEachLineAndVisitsWithoutLines();
    void detailByCustomerNamePart_data();
    void detailByCustomerNamePart();
    void incomeCaptionsByCategory_data();
    void incomeCaptionsByCategory();
    void incomeReportPositions();
    void summaryReportsOneAndTwo();
    void groupReportAddsTheGroup();
    void detailFooterRunsTheSumOfLinesPrintedSoFar();
    void detailExportLines();
    void incomeScreen();
    void detailScreen();
    void detailExportFromTheScreen();
    void diseaseScreen();
    void diseaseGroupScreen();
    void printCommands_data();
    void printCommands();
    void printCommandWritesThePdf();
    void printCommandRefusesBadOptions_data();
    void printCommandRefusesBadOptions();
    void exportCommandWritesTheScreensFiles();
    void menuEntriesOpenTheScreensAtTheTopLeft();
};

void TestVisitReports::incomeListsEveryVisitOfThePeriod()
{
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, IncomeReport());
    // Every state, every disease or none, in number order.
    QCOMPARE(rows.texts("SERV_NO"), (QStringList{"SV011000001", "SV011000002", "SV011000003", "SV011000005", "SV011000008"}));
    QCOMPARE(rows.columns, (QStringList{"SERV_NO", "SERV_DATE", "CUST_NAME", "RECV_DATE", "TOTAL", "PROCESS"}));
    // 123.456 + 1000 + 500 + 60 + 40 = 1723.456, kept unrounded in the rows.
    QCOMPARE(rows.total(), 1723.456);
    // The summary lists the same visits (each state 0, 1, 2) with their disease and symptom.
    const PeriodRows summary = run(f, TreatmentSummaryReport());
    QCOMPARE(summary.texts("SERV_NO"), rows.texts("SERV_NO"));
    QCOMPARE(summary.total(), 1723.456);
    // Row 2 is SV011000003, the visit that has a symptom text and doctor D01.
    QCOMPARE(summary.text(2, "REM2"), QStringLiteral("ไอ มีน้ำมูก"));
    QCOMPARE(summary.text(2, "MAKER_NO"), QStringLiteral("D01"));
}

void TestVisitReports::treatmentsByDisease_data()
{
    QTest::addColumn<bool>("one");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("numbers");
    // The match is on the start of the disease name. 001 and 003 begin with the text, while 005
    // only holds it further on and is left out.
    QTest::newRow("begins with, not further on") << true << "ไข้" << QStringList{"SV011000001", "SV011000003"};
    QTest::newRow("longer beginning") << true << "ไข้ห" << QStringList{"SV011000003"};
    QTest::newRow("whole name") << true << "โรคกระเพาะ" << QStringList{"SV011000002"};
    QTest::newRow("text from the middle") << true << "กระเพาะ" << QStringList{};
    // A typed % is compared as a literal character, so it matches no disease name.
    QTest::newRow("a wildcard typed is a character") << true << "%" << QStringList{};
    // With one set to false the text is ignored, and visit 008, which has no disease, is listed as
    // well.
    QTest::newRow("all, with or without a disease")
        << false << "ไม่สนใจ" << QStringList{"SV011000001", "SV011000002", "SV011000003", "SV011000005", "SV011000008"};
}

void TestVisitReports::treatmentsByDisease()
{
    QFETCH(bool, one);
    QFETCH(QString, text);
    QFETCH(QStringList, numbers);
    DataFolderFixture f;
    seed(f);
    // The filter pair is whether to restrict, then the text to match.
    const PeriodRows rows = run(f, DiseaseReport(), {one, text});
    QCOMPARE(rows.texts("SERV_NO"), numbers);
    Money total;
    // The report's total must equal the sum of its own rows' TOTAL taken through Money. For the
    // first row that is 123.456 + 500 = 623.456.
    for (int r = 0; r < rows.count(); ++r) total += Money::fromDouble(rows.value(r, "TOTAL").toDouble());
    QCOMPARE(rows.total(), total.toDouble());
}

void TestVisitReports::treatmentsByDiseaseGroup_data()
{
    QTest::addColumn<bool>("one");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("group 01") << true << "01" << QStringList{"SV011000003", "SV011000005"};
    // The group is compared as a whole value, so "0" does not match "01".
    QTest::newRow("the group exactly") << true << "0" << QStringList{};
    QTest::newRow("all") << false << "01"
                         << QStringList{"SV011000001", "SV011000002", "SV011000003", "SV011000005", "SV011000008"};
}

void TestVisitReports::treatmentsByDiseaseGroup()
{
    QFETCH(bool, one);
    QFETCH(QString, group);
    QFETCH(QStringList, numbers);
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, DiseaseGroupReport(), {one, group});
    QCOMPARE(rows.texts("SERV_NO"), numbers);
    QVERIFY(rows.columnIndex("SICK_GROUP") >= 0);
}

void TestVisitReports::diseaseGroupsOfferedOnce()
{
    DataFolderFixture f;
    seed(f);
    // Group 04 occurs only on the December 2548 visit, so the list is not limited to a period. The
    // repeated 01 appears once, and 008's null group is not offered.
    const auto groups = ReadDiseaseGroups(f.db());
    QVERIFY(groups);
    QCOMPARE(*groups, (QStringList{"01", "02", "03", "04"}));
}

void TestVisitReports::detailListsEachLineAndVisitsWithoutLines()
{
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, TreatmentDetailReport());
    // There is one row per line. 003 appears three times, while 001 and 005, which have no lines,
    // still appear once each.
    QCOMPARE(rows.texts("SERV_NO"), (QStringList{"SV011000001", "SV011000002", "SV011000003", "SV011000003",
                                                 "SV011000003", "SV011000005", "SV011000008"}));
    // Lines in the order they were added; a visit without lines has empty item columns.
    QCOMPARE(rows.texts("SPR_NO"), (QStringList{"", "0101", "0101", "0203", "0105", "", "0201"}));
    // A visit without lines gets null line values, not zeros.
    QVERIFY(rows.value(0, "TOTAL_1").isNull());
    // The visit's total and the line's net amount are told apart.
    QCOMPARE(rows.value(3, "TOTAL").toDouble(), 500.0);
    QCOMPARE(rows.value(3, "TOTAL_1").toDouble(), 90.0);
    QCOMPARE(rows.text(3, "CUST_NO"), QStringLiteral("C001"));
}

void TestVisitReports::detailByCustomerNamePart_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("numbers");
    // This matches the three lines of visit 003. The same customer's April visit 004 falls outside
    // the period.
    QTest::newRow("beginning") << "สมชาย" << QStringList{"SV011000003", "SV011000003", "SV011000003"};
    QTest::newRow("any part") << "ใจง" << QStringList{"SV011000001"};
    // The text can sit anywhere in the name, giving 001, 003's three lines and 005.
    QTest::newRow("in two names") << "ใจ" << QStringList{"SV011000001", "SV011000003", "SV011000003", "SV011000003", "SV011000005"};
    // An underscore is compared literally, so it matches no name.
    QTest::newRow("a wildcard is a character") << "_" << QStringList{};
    QTest::newRow("nobody") << "ไม่มีใคร" << QStringList{};
}

void TestVisitReports::detailByCustomerNamePart()
{
    QFETCH(QString, name);
    QFETCH(QStringList, numbers);
    DataFolderFixture f;
    seed(f);
    QCOMPARE(run(f, TreatmentDetailReport(), {true, name}).texts("SERV_NO"), numbers);
}

void TestVisitReports::incomeCaptionsByCategory_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("heading");
    // Categories 0 and 2 give the same captions. Category 1 changes only the date heading. Any
    // other value, including empty, gives a title with a leading space and the plain date heading.
    QTest::newRow("0") << "0" << "รายงานสรุปรายรับ" << "ว.ด.ป.รับ";
    QTest::newRow("2") << "2" << "รายงานสรุปรายรับ" << "ว.ด.ป.รับ";
    QTest::newRow("1") << "1" << "รายงานสรุปรายรับ" << "ว.ด.ป.รับแจ้ง";
    QTest::newRow("other") << "5" << " รายงานสรุปรายรับ" << "ว.ด.ป.";
    QTest::newRow("empty") << "" << " รายงานสรุปรายรับ" << "ว.ด.ป.";
}

void TestVisitReports::incomeCaptionsByCategory()
{
    QFETCH(QString, category);
    QFETCH(QString, title);
    QFETCH(QString, heading);
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, IncomeReport());
    // Builds the first printout straight from the rows, so the category under test is the only
    // thing that changes between data rows.
    const PageDocument doc = IncomeReport().printouts.first().build(rows, {category, {March1, March31, {}}, 0});
    QCOMPARE(namedTexts(doc.pages.first(), "title"), QStringList{title});
    QCOMPARE(namedTexts(doc.pages.first(), "dateHeading"), QStringList{heading});
}

void TestVisitReports::incomeReportPositions()
{
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, IncomeReport());
    const PageDocument doc = IncomeReport().printouts.first().build(rows, {"0", {March1, March31, {}}, 0});
    QCOMPARE(doc.pageSize.id(), QPageSize::Letter);
    QCOMPARE(doc.pageCount(), 1);
    const DocumentPage& p = doc.pages.first();
    const PageItem& title = only(p, "title");
    QCOMPARE(title.font.pointSize, 18.0);
    QVERIFY(title.font.bold);
    QVERIFY(title.alignment & Qt::AlignHCenter);
    QCOMPARE(p.findText(QStringLiteral("เลขที่"))->rect.left(), 10 + 11.4);
    QCOMPARE(p.findText(QStringLiteral("ลูกค้า"))->rect.left(), 10 + 68.0);
    QCOMPARE(p.findText(QStringLiteral("จำนวนเงิน"))->rect.right(), 10 + 193.0);
    QCOMPARE(only(p, "dateHeading").rect.left(), 10 + 35.2);
    QCOMPARE(namedTexts(p, "serv_no"), rows.texts("SERV_NO"));
    // The amounts are printed to two decimals in row order: 123.456 becomes 123.46.
    QCOMPARE(namedTexts(p, "amount"), (QStringList{"123.46", "1,000.00", "500.00", "60.00", "40.00"}));
    QCOMPARE(p.named(QStringLiteral("amount")).first().rect.right(), 10 + 192.8);
    QCOMPARE(p.named(QStringLiteral("serv_date")).first().rect.left(), 10 + 35.5);
    QCOMPARE(p.named(QStringLiteral("cust_name")).first().rect.left(), 10 + 68.0);
    QCOMPARE(only(p, "total").text, QStringLiteral("1,723.46"));
    QVERIFY(only(p, "totalLabel").font.bold);
    QCOMPARE(only(p, "totalLabel").text, QStringLiteral("รวมเงิน"));
    QCOMPARE(namedTexts(p, "page"), QStringList{"1"});
    QVERIFY(p.findText(QStringLiteral("หน้า")));
}

void TestVisitReports::summaryReportsOneAndTwo()
{
    DataFolderFixture f;
    seed(f);
    const PeriodReport r = TreatmentSummaryReport();
    const PeriodRows rows = run(f, r);
    // The treatment summary offers two printouts, told apart by caption.
    QCOMPARE(r.printouts.size(), 2);
    QCOMPARE(r.printouts.at(0).caption, QStringLiteral("&รายงาน 1"));
    QCOMPARE(r.printouts.at(1).caption, QStringLiteral("&รายงาน 2"));
    for (int which : {0, 1}) {
        // Both printouts share the heading layout and the total and differ only in line spacing
        // and the symptom line.
        const PageDocument doc = r.printouts.at(which).build(rows, {"1", {March1, March31, {}}, 0});
        const DocumentPage& p = doc.pages.first();
        QCOMPARE(namedTexts(p, "title"), QStringList{"รายงานการตรวจรักษา"});
        QCOMPARE(p.findText(QStringLiteral("ผู้ป่วย / ลูกค้า"))->rect.left(), 10 + 70.4);
        QCOMPARE(p.findText(QStringLiteral("อาการป่วย"))->rect.left(), 10 + 122.2);
        QCOMPARE(p.findText(QStringLiteral("จำนวนเงิน"))->rect.right(), 10 + 194.2);
        QCOMPARE(namedTexts(p, "sickness").first(), QStringLiteral("ไข้เลือดออก"));
        QCOMPARE(namedTexts(p, "amount").at(1), QStringLiteral("1,000.00"));
        QCOMPARE(only(p, "total").text, QStringLiteral("1,723.46"));
        const QList<PageItem> numbers = p.named(QStringLiteral("serv_no"));
        // One line per visit, or two with the symptom under it.
        QCOMPARE(numbers.at(1).rect.top() - numbers.at(0).rect.top(), which == 0 ? 5.8 : 10.8);
        if (which == 0) {
            QVERIFY(namedTexts(p, "rem2").isEmpty());
        } else {
            QCOMPARE(namedTexts(p, "rem2").at(2), QStringLiteral("*** ไอ มีน้ำมูก"));
            // A visit with no symptom still prints the "*** " prefix on its symptom line.
            QCOMPARE(namedTexts(p, "rem2").at(0), QStringLiteral("*** "));
            QCOMPARE(p.named(QStringLiteral("rem2")).first().font.family, QStringLiteral("CordiaUPC"));
        }
    }
}

void TestVisitReports::groupReportAddsTheGroup()
{
    DataFolderFixture f;
    seed(f);
    const PeriodReport r = DiseaseGroupReport();
    // Group 01 in March covers 003 and 005, so the total is 500 + 60 = 560.00.
    const PeriodRows rows = run(f, r, {true, "01"});
    const PageDocument doc = r.printouts.at(0).build(rows, {"0", {March1, March31, {true, "01"}}, 0});
    const DocumentPage& p = doc.pages.first();
    QCOMPARE(namedTexts(p, "title"), QStringList{" รายงาน การตรวจ - รักษา แยกตามกลุ่มโรค"});
    QCOMPARE(p.findText(QStringLiteral("กลุ่มโรค"))->rect.right(), 10 + 160.9);
    QCOMPARE(namedTexts(p, "sick_group"), (QStringList{"01", "01"}));
    QCOMPARE(p.named(QStringLiteral("sick_group")).first().rect.right(), 10 + 160.9);
    QCOMPARE(only(p, "total").text, QStringLiteral("560.00"));
    // The disease report has no group column.
    const PageDocument disease = DiseaseReport().printouts.at(0).build(run(f, DiseaseReport()), {"0", {}, 0});
    QCOMPARE(namedTexts(disease.pages.first(), "title"), QStringList{" รายงาน การตรวจ - รักษา แยกตามชื่อโรค"});
    QVERIFY(!disease.pages.first().findText(QStringLiteral("กลุ่มโรค")));
}

void TestVisitReports::detailFooterRunsTheSumOfLinesPrintedSoFar()
{
    DataFolderFixture f;
    // 40 visits of two lines each: 1.10 + 2.20 ... enough for several pages.
    for (int v = 1; v <= 40; ++v) {
        // The numbers are "SV01100" plus four digits: v = 7 gives SV011000007. The visit totals
        // are 0, so the footer can only come from the line totals.
        const QString no = QStringLiteral("SV01100%1").arg(v, 4, 10, QLatin1Char('0'));
        FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NAME, TOTAL, PROCESS) values (:pno, '10/06/2550', 'ลูกค้า', 0, 1)",
                    {"pno", no});
        for (int l = 0; l < 2; ++l)
            FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, TOTAL) values (:pno, '0101', 'ค่าตรวจ', 1, :ptotal)",
                        {"pno", no}, {"ptotal", 1.1 * v + l});
    }
    const PeriodRows rows = run(f, TreatmentDetailReport(), {}, "01/06/2550", "30/06/2550");
    QCOMPARE(rows.count(), 80);
    const PageDocument doc = TreatmentDetailReport().printouts.first().build(rows, {"0", {}, 0});
    QVERIFY(doc.pageCount() >= 2);
    Money running;
    int printed = 0;
    for (const DocumentPage& p : doc.pages) {
        for (const PageItem& i : p.named(QStringLiteral("line_total"))) {
            // Grouping commas are removed before parsing, so the printed line amounts can be
            // summed back through Money.
            running += Money::fromText(QString(i.text).remove(QLatin1Char(','))).value();
            ++printed;
        }
        // Each page's footer: the lines printed on it and before it.
        QCOMPARE(only(p, "total").text, running.text("###,###,##0.00"));
        QCOMPARE(only(p, "total").rect.right(), 10 + 195.6);
        QVERIFY(p.findText(QStringLiteral("ชื่อยา - เวชภัณฑ์")));
    }
    QCOMPARE(printed, 80);
    // 1.1 * (1 + ... + 40) * 2 + 40
    QCOMPARE(namedTexts(doc.pages.last(), "total"), QStringList{"1,844.00"});
    QCOMPARE(doc.pages.first().named(QStringLiteral("serv_no")).first().font.family, QStringLiteral("CordiaUPC"));
    QCOMPARE(doc.pages.first().named(QStringLiteral("serv_no")).first().font.pointSize, 12.0);
}

void TestVisitReports::detailExportLines()
{
    DataFolderFixture f;
    seed(f);
    // The filter leaves 003's three lines, so the export has one heading line plus three data
    // lines.
    const QStringList lines = TreatmentExportLines(run(f, TreatmentDetailReport(), {true, QStringLiteral("สมชาย")}));
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.first().startsWith(QStringLiteral("'SERV_NO','SERV_DATE','CUST_NAME',")));
    QVERIFY(lines.first().contains(QStringLiteral("'SERV_NO_1'")));
    QVERIFY(lines.first().endsWith(QStringLiteral("'TOTAL_1','CUT_STOCK','STK_POST'")));
    QVERIFY(lines.at(2).startsWith(QStringLiteral("'SV011000003','05/03/2549','สมชาย ใจดี','D01','นพ.ก้อง',")));
    QVERIFY(lines.at(2).contains(QStringLiteral(",'ยาแก้ไอ',")));
    // Each field is wrapped in single quotes and separated by "','". A heading with n − 1
    // separators has n fields, so a data line must hold 2n quotes. This checks that it has as many
    // fields as the heading.
    QCOMPARE(lines.at(2).count(QLatin1Char('\'')), 2 * lines.first().count(QStringLiteral("','")) + 2);
}

void TestVisitReports::incomeScreen()
{
    DataFolderFixture f;
    seed(f);
    // Collects the messages the screen would show, so the test can check that none appear on a
    // normal run.
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    IncomeReportScreen screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral(" รายงานสรุปรายรับ"));
    QCOMPARE(gridHeadings(screen), (QStringList{"เลขที่", "วันที่", "ลูกค้า", "จำนวนเงิน"}));
    QCOMPARE(pushButton(screen, "btnPrint")->text(), QStringLiteral("&พิมพ์รายงาน"));
    QCOMPARE(child<QLabel>(screen, "lblTotal")->text(), QStringLiteral("0.00"));
    setPeriod(screen, March1, March31);
    click(screen, "btnProcess");
    QCOMPARE(gridColumn(screen, 0), run(f, IncomeReport()).texts("SERV_NO"));
    QCOMPARE(gridColumn(screen, 3).first(), QStringLiteral("123.46"));
    QCOMPARE(child<QLabel>(screen, "lblTotal")->text(), QStringLiteral("1,723.46"));
    // The category comes from the sevrsys row that seed sets to '0'.
    QCOMPARE(screen.category(), QStringLiteral("0"));
    click(screen, "btnPrint");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(namedTexts(capture.documents().first().pages.first(), "dateHeading"), QStringList{"ว.ด.ป.รับ"});
    QVERIFY(messages.texts().isEmpty());
}

void TestVisitReports::detailScreen()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    TreatmentDetailScreen screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral(" การตรวจ - รักษา (รายละเอียด)"));
    QCOMPARE(child<QLabel>(screen, "lblFromDate")->text(), QStringLiteral("วันที่รักษาตั้งแต่วันที่"));
    // The detail grid has 15 columns; column 14 holds the line's net amount.
    QCOMPARE(gridHeadings(screen).size(), 15);
    QCOMPARE(gridHeadings(screen).at(6), QStringLiteral("ชื่อยา  - เวชภัณฑ์"));
    auto* name = lineEdit(&screen, "edFilter");
    QCOMPARE(child<QLabel>(screen, "lblFilter")->text(), QStringLiteral("ชิ่อลูกค้า ( ส่วนหนึ่งของชื่อ )"));
    QVERIFY(!name->isEnabled());
    QVERIFY(!pushButton(screen, "btnReport")->isEnabled());
    QVERIFY(!pushButton(screen, "btnExport")->isEnabled());
    QCOMPARE(child<QRadioButton>(screen, "rbAll")->text(), QStringLiteral("ทั้งหมด"));

    setPeriod(screen, March1, March31);
    click(screen, "btnProcess");
    QCOMPARE(gridColumn(screen, 0).size(), 7);
    // Row 3 is 003's second line, whose net is 2 × 50 − 10 = 90.00.
    QCOMPARE(gridColumn(screen, 14).at(3), QStringLiteral("90.00"));
    QVERIFY(pushButton(screen, "btnReport")->isEnabled());
    QVERIFY(pushButton(screen, "btnExport")->isEnabled());
    // The current row's customer goes into the name field.
    QCOMPARE(name->text(), QStringLiteral("สมหญิง ใจงาม"));
    // Row 2 is the first line of 003, so its customer's name replaces the one before.
    goToRow(child<QTableView>(screen, "grdReport"), 2);
    QCOMPARE(name->text(), QStringLiteral("สมชาย ใจดี"));

    // One customer by part of the name.
    child<QRadioButton>(screen, "rbOne")->click();
    QVERIFY(name->isEnabled());
    name->setText(QStringLiteral("ใจง"));
    click(screen, "btnProcess");
    QCOMPARE(gridColumn(screen, 0), QStringList{"SV011000001"});
    click(screen, "btnReport");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(namedTexts(capture.documents().first().pages.first(), "serv_no"), QStringList{"SV011000001"});

    // Nobody: no rows, the report and export are off and refused.
    name->setText(QStringLiteral("ไม่มีใคร"));
    click(screen, "btnProcess");
    QCOMPARE(gridColumn(screen, 0).size(), 0);
    QVERIFY(!pushButton(screen, "btnReport")->isEnabled());
    QVERIFY(!pushButton(screen, "btnExport")->isEnabled());
    // With no rows the screen gives no document for printout 0 and shows one "no data" message
    // instead.
    QVERIFY(!screen.printoutDocument(0));
    QCOMPARE(messages.texts(), QStringList{"ไม่มีข้อมูล..."});
    // The count is still the one document from the earlier report click, so nothing was previewed
    // this time.
    QCOMPARE(capture.documents().size(), 1);
}

void TestVisitReports::detailExportFromTheScreen()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    TreatmentDetailScreen screen;
    setPeriod(screen, March1, March31);
    click(screen, "btnProcess");
    // The CSV folder is made when it is missing.
    QVERIFY(!QDir(f.folder() + QStringLiteral("CSV")).exists());
    click(screen, "btnExport");
    const QString file = f.folder() + QStringLiteral("CSV/รายงานการตรวจรักษา.csv");
    // One message names the file written and a second confirms the file was made, both with the
    // full path.
    QCOMPARE(messages.texts(), (QStringList{QStringLiteral("บันทึกลงแฟ้ม  ") + file + QStringLiteral(" สำเร็จ..."),
                                            QStringLiteral("ดำเนินการสร้างแฟ้ม ") + file + QStringLiteral(" เรียบร้อยแล้ว...")}));
    const QString text = readCp874(file);
    // The file is read as code page 874 and split on CRLF. Its lines must equal the export lines
    // of the rows the screen holds.
    QCOMPARE(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts), TreatmentExportLines(screen.rows()));
}

void TestVisitReports::diseaseScreen()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    DiseaseReportScreen screen;
    screen.show();
    // Waits for the window to be active, since the focus checks below only hold in an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral(" การตรวจ - รักษา แยกตามชื่อโรค"));
    auto* field = lineEdit(&screen, "edFilter");
    auto* one = child<QRadioButton>(screen, "rbOne");
    auto* all = child<QRadioButton>(screen, "rbAll");
    QCOMPARE(one->text(), QStringLiteral("เฉพาะโรค"));
    QVERIFY(all->isChecked());
    QVERIFY(!field->isEnabled());
    // Focus is only expected to arrive, so it is polled rather than checked at once.
    QTRY_VERIFY(pushButton(screen, "btnProcess2")->hasFocus());

    one->click();
    QVERIFY(field->isEnabled());
    QTRY_VERIFY(field->hasFocus());
    field->setText(QStringLiteral("ไข้"));
    // Enter in the field goes to the process button beside it.
    QTest::keyClick(field, Qt::Key_Return);
    QTRY_VERIFY(pushButton(screen, "btnProcess2")->hasFocus());
    setPeriod(screen, March1, March31);
    click(screen, "btnProcess2");
    QCOMPARE(gridColumn(screen, 0), (QStringList{"SV011000001", "SV011000003"}));

    // A row clicked gives its disease to the field.
    auto* grid = child<QTableView>(screen, "grdReport");
    // Row 1 is visit 003, whose disease text is copied into the field.
    Q_EMIT grid->clicked(grid->model()->index(1, 0));
    QCOMPARE(field->text(), QStringLiteral("ไข้หวัด"));

    all->click();
    QVERIFY(!field->isEnabled());
    QTRY_VERIFY(pushButton(screen, "btnProcess2")->hasFocus());
    // With all selected, processing lists all five March visits, including 008 without a disease.
    click(screen, "btnProcess");
    QCOMPARE(gridColumn(screen, 0).size(), 5);
    QVERIFY(messages.texts().isEmpty());
}

void TestVisitReports::diseaseGroupScreen()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    DiseaseGroupReportScreen screen;
    screen.show();
    auto* list = child<QComboBox>(screen, "cmbFilter");
    // The list holds the four groups from ReadDiseaseGroups and starts on the first. It stays
    // disabled until one group is chosen.
    QCOMPARE(list->count(), 4);
    QCOMPARE(list->currentText(), QStringLiteral("01"));
    QVERIFY(!list->isEnabled());
    QCOMPARE(gridHeadings(screen).at(5), QStringLiteral("กลุ่มโรค"));
    QCOMPARE(child<QRadioButton>(screen, "rbOne")->text(), QStringLiteral("เฉพาะกลุ่ม"));
    child<QRadioButton>(screen, "rbOne")->click();
    QVERIFY(list->isEnabled());
    // Index 2 is group 03, which only SV011000002 has in March.
    list->setCurrentIndex(2);
    setPeriod(screen, March1, March31);
    click(screen, "btnProcess");
    QCOMPARE(gridColumn(screen, 0), QStringList{"SV011000002"});
    QCOMPARE(gridColumn(screen, 5), QStringList{"03"});
    QVERIFY(messages.texts().isEmpty());
}

void TestVisitReports::printCommands_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("income") << QStringList{"income"} << "serv_no"
                            << QStringList{"SV011000001", "SV011000002", "SV011000003", "SV011000005", "SV011000008"};
    // --report 2 selects the second printout, the one that prints a symptom line under each visit.
    QTest::newRow("treatments, report 2") << QStringList{"treatments", "--report", "2"} << "rem2"
                                          << QStringList{"*** ", "*** ปวดท้อง", "*** ไอ มีน้ำมูก", "*** ", "*** "};
    QTest::newRow("by disease") << QStringList{"by-disease", "--disease", "ไข้"} << "serv_no"
                                << QStringList{"SV011000001", "SV011000003"};
    QTest::newRow("by disease group") << QStringList{"by-disease-group", "--group", "01"} << "sick_group"
                                      << QStringList{"01", "01"};
    QTest::newRow("detail, one customer") << QStringList{"treatments-detail", "--customer", "สมชาย"} << "spr_no"
                                          << QStringList{"0101", "0203", "0105"};
}

void TestVisitReports::printCommands()
{
    QFETCH(QStringList, args);
    QFETCH(QString, element);
    QFETCH(QStringList, texts);
    DataFolderFixture f;
    seed(f);
    RegisterVisitReportPrintables();
    PrintableDocument printable;
    // Picks the registered printable whose name matches the first argument; build stays empty if
    // none does.
    for (const PrintableDocument& d : printableDocuments())
        if (d.name == args.first()) printable = d;
    QVERIFY(printable.build);
    PrintOptions o{{"from", March1}, {"to", March31}};
    // The arguments after the name are read as pairs with the leading "--" dropped, so "--disease"
    // and its text become the option disease. The period options are preset to March.
    for (int i = 1; i + 1 < args.size(); i += 2) o.insert(args.at(i).mid(2), args.at(i + 1));
    const auto doc = printable.build(o);
    QVERIFY2(doc, qPrintable(Told(doc)));
    QCOMPARE(namedTexts(doc->pages.first(), qPrintable(element)), texts);
}

void TestVisitReports::printCommandWritesThePdf()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    DataFolderFixture f;
    seed(f);
    RegisterVisitReportPrintables();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("income.pdf"));
    const QString csv = dir.filePath(QStringLiteral("detail.csv"));
    CommandRun r = runPrint({"income", "--from", March1, "--to", March31, "--pdf", pdf});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString text = pdfText(pdf, true);
    // Read back as printed, tone marks and vowels above included.
    for (const char* t : {"รายงานสรุปรายรับ", "SV011000003", "1,723.46", "สมหญิง ใจงาม", "จำนวนเงิน", "รวมเงิน"})
        QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + QStringLiteral(" in ") + text));
    // The detail's export, headless.
    r = runPrint({"treatments-detail", "--from", March1, "--to", March31, "--export", csv, "--pdf", dir.filePath("d.pdf")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const QString detail = pdfText(dir.filePath("d.pdf"), true);
    for (const char* t : {"ชื่อยา - เวชภัณฑ์", "ยาแก้ไอ", "ค่าตรวจรักษา"})
        QVERIFY2(detail.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + QStringLiteral(" in ") + detail));
    // Eight lines: the heading plus the seven detail rows of March.
    QCOMPARE(readCp874(csv).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 8);
    const CommandRun list = runPrint({"--list"});
    // Each name must be followed by a space, so "treatments" cannot pass merely by being part of
    // "treatments-detail".
    for (const char* name : {"income", "treatments", "treatments-detail", "by-disease", "by-disease-group"})
        QVERIFY2(list.out.contains(QString::fromLatin1(name) + QLatin1Char(' ')), name);
}

void TestVisitReports::printCommandRefusesBadOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code"); // 2 usage, 1 refused or failed
    QTest::addColumn<QString>("message");
    // 31/02/2549 is not a real day, so --from is rejected as a usage error.
    QTest::newRow("no day") << QStringList{"income", "--from", "31/02/2549"} << 2 << "--from";
    QTest::newRow("report 3") << QStringList{"treatments", "--report", "3"} << 2 << "--report";
    QTest::newRow("report 0") << QStringList{"by-disease", "--report", "0"} << 2 << "--report";
    // Asking to export from a report that has no export is a usage error, not a failure.
    QTest::newRow("export of a report without one") << QStringList{"income", "--export", "x.csv"} << 2 << "export";
    // /dev/null is not a folder, so writing under it fails at run time with code 1.
    QTest::newRow("export into no folder")
        << QStringList{"treatments-detail", "--from", March1, "--to", March31, "--export", "/dev/null/x.csv"} << 1
        << "cannot write";
}

void TestVisitReports::printCommandRefusesBadOptions()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    DataFolderFixture f;
    seed(f);
    RegisterVisitReportPrintables();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    const CommandRun r = runPrint(args + QStringList{"--pdf", pdf});
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // No PDF is written when the command refuses or fails.
    QVERIFY(!QFile::exists(pdf));
}

void TestVisitReports::menuEntriesOpenTheScreensAtTheTopLeft()
{
    DataFolderFixture f;
    ScriptedMessageService messages;
    MainWindow w;
    w.setAskOnClose(false);
    w.registerScreens(VisitReportScreens());
    // Every menu entry must open a window, including those for screens that this file does not
    // test any further.
    for (const char* entry : {"actIncome", "actTreatSummary", "actTreatDetail", "actByDisease", "actByDiseaseGroup",
                              "actDoctorWork", "actAppointments", "actFeesByItem", "actFeesByGroup"})
        QVERIFY2(w.opensWindow(QString::fromLatin1(entry)), entry);
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QPoint elsewhere(200, 150);
    auto* screen = new TreatmentSummaryScreen;
    // The requested position is ignored: the child window is placed at the top left of the area.
    w.openChild(screen, &elsewhere);
    auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    QVERIFY(sub);
    QCOMPARE(sub->pos(), QPoint(0, 0));
    // At 1366×768 the child window must fit inside the area's visible height.
    QVERIFY(sub->frameGeometry().bottom() < w.area()->viewport()->height());
    // "เ&ลิก" closes the child window and frees the screen.
    QPointer<QWidget> alive(screen);
    click(screen, "btnClose");
    // The screen is freed through the event loop, so the check waits for the pointer to become
    // null.
    QTRY_VERIFY(alive.isNull());
    QVERIFY(w.area()->subWindowList().isEmpty());
}

void TestVisitReports::exportCommandWritesTheScreensFiles()
{
    DataFolderFixture f;
    seed(f);
    // Giving visit 003 an appointment gives the appointments export a row to write.
    FIXTURE_SQL(f, "update service set APP_DATE = '20/03/2549', APP_TIME = '09:00', APP_FOR = 'ตรวจซ้ำ'"
                   " where SERV_NO = 'SV011000003'");
    RegisterVisitReportPrintables();
    const CommandRun list = runExport({"--list"});
    QVERIFY(list.out.contains(QStringLiteral("treatments-detail")));
    QVERIFY(list.out.contains(QStringLiteral("appointments")));
    // Where the screen writes it, the CSV folder made; or to --file.
    const QStringList period = {"--from", March1, "--to", March31};
    CommandRun r = runExport(QStringList{"treatments-detail"} + period);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // Without --file, the detail export goes to the same file the screen writes.
    QVERIFY(QFile::exists(TreatmentExportFile()));
    QVERIFY(readCp874(TreatmentExportFile()).contains(QStringLiteral("SV011000001")));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.txt"));
    r = runExport(QStringList{"appointments"} + period + QStringList{"--file", file});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(QFile::exists(file));
    // With --file the output goes only to that file, and the screen's default appointments file is
    // not created.
    QVERIFY(!QFile::exists(AppointmentExportFile()));
    r = runExport({"income"});
    // income has no export, so asking for one is a usage error with code 2.
    QCOMPARE(r.code, 2);
    QVERIFY(r.err.contains(QStringLiteral("unknown export")));
}

QTEST_MAIN(TestVisitReports)
#include "test_visitreports.moc"
