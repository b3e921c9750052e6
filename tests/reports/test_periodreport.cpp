// The period-report pattern: the period's keys, which rows a run takes and
// its totals, the screen's dates and commands, failures, and the date-key
// index under every report's statement.

#include "platform/print/printpreview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "reports/periodreport.h"
#include "reports/visitreports.h"
#include "support/fixture.h"
#include "support/widgetdriver.h"

#include "data/thaidate.h"

#include <QLabel>
#include <QSqlError>
#include <QTableView>
#include <QtTest>

namespace {

// Visits around the turn of the year 2548/2549 and in March 2549, stored
// out of number order; one of March 2548 whose day and month text sorts
// inside March 2549.
void seed(DataFolderFixture& f)
{
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NAME, TOTAL, PROCESS) values"
                   " ('SV011000004', '01/03/2549', 'ต้นเดือน', 100.00005, 1),"
                   " ('SV011000001', '25/12/2548', 'ปลายปี', 10, 1),"
                   " ('SV011000003', '31/03/2549', 'ปลายเดือน', 0.333333, 0),"
                   " ('SV011000002', '05/01/2549', 'ต้นปี', 20, 2),"
                   " ('SV011000005', '20/03/2548', 'ปีก่อน', 999, 1),"
                   " ('SV011000006', '01/04/2549', 'เดือนหน้า', 7, 1)");
}

PeriodRows run(const DataFolderFixture& f, const PeriodReport& r, const QString& from, const QString& to,
               PeriodFilter filter = {})
{
    const auto rows = RunPeriodReport(f.db(), r, {from, to, filter});
    if (!rows) qFatal("%s", qPrintable(rows.failure().text));
    return *rows;
}

// The SQLite plan of a statement, its parameters bound.
QString planOf(const DataFolderFixture& f, const PeriodStatement& st)
{
    QSqlQuery q = f.db().query(QStringLiteral("explain query plan ") + st.sql);
    QVariantMap b = st.bindings;
    b.insert(QStringLiteral("mBegin"), QStringLiteral("25490301"));
    b.insert(QStringLiteral("mEnd"), QStringLiteral("25490331"));
    for (auto it = b.cbegin(); it != b.cend(); ++it) q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
    QStringList plan;
    while (q.next()) plan << q.value(3).toString();
    return plan.join(QLatin1Char('\n'));
}

} // namespace

class TestPeriodReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void periodTakesItsDaysByDateKey_data();
    void periodTakesItsDaysByDateKey();
    void totalTakesEachAmountToFourDecimals();
    void periodKeys_data();
    void periodKeys();
    void likeLiteralTakesWildcardsAsThemselves();
    void everyStatementUsesTheDateKeyIndex_data();
    void everyStatementUsesTheDateKeyIndex();
    void screenOpensOnThisMonthAndRunsOnlyOnProcess();
    void fromDateMovesTheToDateToItsMonthEnd();
    void printBeforeAnyRunIsRefused();
    void failedReadIsToldAndNotShownAsNoRows();
};

void TestPeriodReport::periodTakesItsDaysByDateKey_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("a month, first and last day included")
        << "01/03/2549" << "31/03/2549" << QStringList{"SV011000003", "SV011000004"};
    QTest::newRow("across the turn of the year")
        << "25/12/2548" << "05/01/2549" << QStringList{"SV011000001", "SV011000002"};
    QTest::newRow("one day") << "31/03/2549" << "31/03/2549" << QStringList{"SV011000003"};
    QTest::newRow("from-date after to-date") << "31/03/2549" << "01/03/2549" << QStringList{};
    QTest::newRow("the same month a year before") << "01/03/2548" << "31/03/2548" << QStringList{"SV011000005"};
    QTest::newRow("no day in from-date") << "31/02/2549" << "31/03/2549" << QStringList{};
    QTest::newRow("empty to-date") << "01/03/2549" << "  /  /    " << QStringList{};
}

void TestPeriodReport::periodTakesItsDaysByDateKey()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, numbers);
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, IncomeReport(), from, to);
    QCOMPARE(rows.texts(QStringLiteral("SERV_NO")), numbers);
    QCOMPARE(rows.totals.size(), 1);
    if (numbers.isEmpty()) QCOMPARE(rows.total(), 0.0);
}

void TestPeriodReport::totalTakesEachAmountToFourDecimals()
{
    DataFolderFixture f;
    seed(f);
    // 100.00005 -> 100.0001 and 0.333333 -> 0.3333.
    const PeriodRows rows = run(f, IncomeReport(), QStringLiteral("01/03/2549"), QStringLiteral("31/03/2549"));
    QCOMPARE(rows.total(), 100.3334);
    QCOMPARE(rows.total(1), 0.0); // no second total
    QCOMPARE(rows.value(0, QStringLiteral("cust_name")).toString(), QStringLiteral("ปลายเดือน")); // SV011000003 first
    QVERIFY(!rows.value(0, QStringLiteral("NO_SUCH_COLUMN")).isValid());
}

void TestPeriodReport::periodKeys_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("keys");
    QTest::newRow("a month") << "01/03/2549" << "31/03/2549" << "25490301-25490331";
    QTest::newRow("blanks around") << " 25/12/2545" << "05/01/2546 " << "25451225-25460105";
    QTest::newRow("29 February of a leap year") << "29/02/2547" << "29/02/2547" << "25470229-25470229";
    QTest::newRow("29 February of another year") << "29/02/2548" << "01/03/2548" << "";
    QTest::newRow("month 13") << "01/13/2548" << "01/03/2548" << "";
    QTest::newRow("empty") << "" << "01/03/2548" << "";
}

void TestPeriodReport::periodKeys()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, keys);
    const auto k = PeriodKeys({from, to, {}});
    QCOMPARE(k ? k->first + QLatin1Char('-') + k->second : QString(), keys);
}

void TestPeriodReport::likeLiteralTakesWildcardsAsThemselves()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, SICKNESS, PROCESS) values"
                   " ('SV1', '01/03/2549', '50% ไข้', 1), ('SV2', '01/03/2549', '50 ไข้', 1),"
                   " ('SV3', '01/03/2549', 'a_b', 1), ('SV4', '01/03/2549', 'axb', 1), ('SV5', '01/03/2549', 'c\\d', 1)");
    const PeriodReport r = DiseaseReport();
    auto find = [&](const QString& text) {
        return run(f, r, QStringLiteral("01/03/2549"), QStringLiteral("01/03/2549"), {true, text}).texts(QStringLiteral("SERV_NO"));
    };
    QCOMPARE(find(QStringLiteral("50%")), QStringList{"SV1"});
    QCOMPARE(find(QStringLiteral("a_")), QStringList{"SV3"});
    QCOMPARE(find(QStringLiteral("c\\")), QStringList{"SV5"});
    QCOMPARE(LikeLiteral(QStringLiteral("a%b_c\\")), QStringLiteral("a\\%b\\_c\\\\"));
}

void TestPeriodReport::everyStatementUsesTheDateKeyIndex_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("one");
    QTest::addColumn<QString>("index");
    const char* names[] = {"income", "treatments", "detail", "disease", "group", "doctors", "appointments", "fees by item", "fees by group"};
    for (int i = 0; i < 9; ++i)
        for (bool one : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(names[i]), one ? "one" : "all")))
                << i << one << (i == 6 ? QStringLiteral("dx_service_app_date") : QStringLiteral("dx_service_serv_date"));
}

void TestPeriodReport::everyStatementUsesTheDateKeyIndex()
{
    if (OnTestServer()) QSKIP("the plan is the embedded file's (EXPLAIN QUERY PLAN)");
    QFETCH(int, which);
    QFETCH(bool, one);
    QFETCH(QString, index);
    DataFolderFixture f;
    const QList<PeriodReport> reports{IncomeReport(),     TreatmentSummaryReport(), TreatmentDetailReport(),
                                      DiseaseReport(),    DiseaseGroupReport(),     DoctorWorkReport(),
                                      AppointmentReport(), FeesByItemReport(),      FeesByGroupReport()};
    const QString plan = planOf(f, reports.at(which).statement({one, QStringLiteral("01")}));
    QVERIFY2(plan.contains(index), qPrintable(plan));
    QVERIFY2(!plan.contains(QStringLiteral("SCAN service\n")) && !plan.endsWith(QStringLiteral("SCAN service")),
             qPrintable(plan));
}

void TestPeriodReport::screenOpensOnThisMonthAndRunsOnlyOnProcess()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    IncomeReportScreen screen;
    screen.show();
    QCOMPARE(screen.objectName(), QStringLiteral("TfMaster2"));
    auto* from = child<DateTextEdit>(screen, "edFromDate");
    auto* to = child<DateTextEdit>(screen, "edToDate");
    const DateParts today = *ReadDateParts(TodayText());
    QCOMPARE(from->dateText(), MonthStartText(today.month, today.year));
    QCOMPARE(to->dateText(), MonthEndText(today.month, today.year));
    QCOMPARE(child<QLabel>(screen, "lblFromDate")->text(), QStringLiteral("ตั้งแต่วันที่"));
    QCOMPARE(child<QLabel>(screen, "lblToDate")->text(), QStringLiteral("ถึงวันที่"));
    QCOMPARE(pushButton(screen, "btnProcess")->text(), QStringLiteral("&ประมวลผล"));
    QCOMPARE(pushButton(screen, "btnClose")->text(), QStringLiteral("เ&ลิก"));

    auto* grid = child<QTableView>(screen, "grdReport");
    QCOMPARE(grid->model()->rowCount(), 0);
    QVERIFY(!screen.processed());
    from->setDateText(QStringLiteral("01/03/2549"));
    to->setDateText(QStringLiteral("31/03/2549"));
    QCOMPARE(grid->model()->rowCount(), 0); // changing the dates runs nothing
    click(screen, "btnProcess");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("SV011000003"));
    QCOMPARE(currentRowOf(grid), 0);
    QVERIFY(grid->editTriggers() == QAbstractItemView::NoEditTriggers);
    QVERIFY(messages.texts().isEmpty());
    click(screen, "btnClose");
    QVERIFY(!screen.isVisible());
}

void TestPeriodReport::fromDateMovesTheToDateToItsMonthEnd()
{
    DataFolderFixture f;
    TreatmentSummaryScreen screen;
    auto* from = child<DateTextEdit>(screen, "edFromDate");
    auto* to = child<DateTextEdit>(screen, "edToDate");
    from->pick(QStringLiteral("15/02/2547"));
    QCOMPARE(to->dateText(), QStringLiteral("29/02/2547"));
    from->textField()->setText(QStringLiteral("10/12/2548"));
    Q_EMIT from->textField()->editingFinished();
    QCOMPARE(to->dateText(), QStringLiteral("31/12/2548"));
    // The to-date alone moves nothing.
    to->pick(QStringLiteral("05/01/2549"));
    QCOMPARE(from->dateText(), QStringLiteral("10/12/2548"));
}

void TestPeriodReport::printBeforeAnyRunIsRefused()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    IncomeReportScreen screen;
    click(screen, "btnPrint");
    QCOMPARE(messages.texts(), QStringList{"ไม่มีข้อมูล..."});
    QVERIFY(capture.documents().isEmpty());
    // After a run that found nothing the report prints with its 0.00.
    messages.clear();
    child<DateTextEdit>(screen, "edFromDate")->setDateText(QStringLiteral("01/05/2549"));
    child<DateTextEdit>(screen, "edToDate")->setDateText(QStringLiteral("31/05/2549"));
    click(screen, "btnProcess");
    QCOMPARE(child<QLabel>(screen, "lblTotal")->text(), QStringLiteral("0.00"));
    click(screen, "btnPrint");
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(capture.documents().first().pages.first().named(QStringLiteral("total")).first().text, QStringLiteral("0.00"));
}

void TestPeriodReport::failedReadIsToldAndNotShownAsNoRows()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    IncomeReportScreen screen;
    child<DateTextEdit>(screen, "edFromDate")->setDateText(QStringLiteral("01/03/2549"));
    child<DateTextEdit>(screen, "edToDate")->setDateText(QStringLiteral("31/03/2549"));
    QVERIFY(screen.process());
    QCOMPARE(child<QTableView>(screen, "grdReport")->model()->rowCount(), 2);

    // The table cannot be read (another program holds the file in a broken state).
    FIXTURE_SQL(f, "alter table service rename to service_gone");
    QVERIFY(!RunPeriodReport(f.db(), IncomeReport(), screen.request()));
    QVERIFY(!screen.process());
    QCOMPARE(messages.texts(ScriptedMessageService::Entry::Error).size(), 1);
    QVERIFY(messages.texts(ScriptedMessageService::Entry::Error).first().contains(QStringLiteral("service")));
    // The earlier run's rows are not left on show, and nothing prints as an empty report.
    QCOMPARE(child<QTableView>(screen, "grdReport")->model()->rowCount(), 0);
    QCOMPARE(child<QLabel>(screen, "lblTotal")->text(), QStringLiteral("0.00"));
    messages.clear();
    click(screen, "btnPrint");
    QCOMPARE(messages.texts(), QStringList{"ไม่มีข้อมูล..."});
    QVERIFY(capture.documents().isEmpty());
}

QTEST_MAIN(TestPeriodReport)
#include "test_periodreport.moc"
