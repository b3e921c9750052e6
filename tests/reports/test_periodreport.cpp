// The period-report pattern: the period's keys, which rows a run takes and
// its totals, the screen's dates and commands, failures, and the date-key
// index under every report's statement.

#include "app/printables.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "reports/periodreport.h"
#include "reports/visitreports.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/widgetdriver.h"

#include "data/thaidate.h"

#include <QLabel>
#include <QSqlError>
#include <QTableView>
#include <QTextStream>
#include <QtTest>

namespace {

// Visits around the turn of the year 2548/2549 and in March 2549, stored
// out of number order; one of March 2548 whose day and month text sorts
// inside March 2549.
void seed(DataFolderFixture& f)
{
    // TOTAL values 100.00005 and 0.333333 test rounding in totalTakesEachAmountToFourDecimals.
    // SV011000005's day/month text sits inside March 2549 when compared as text, so a plain text
    // comparison of dates would wrongly include it. SV011000006 lies just after March.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NAME, TOTAL, PROCESS) values"
                   " ('SV011000004', '01/03/2549', 'ต้นเดือน', 100.00005, 1),"
                   " ('SV011000001', '25/12/2548', 'ปลายปี', 10, 1),"
                   " ('SV011000003', '31/03/2549', 'ปลายเดือน', 0.333333, 0),"
                   " ('SV011000002', '05/01/2549', 'ต้นปี', 20, 2),"
                   " ('SV011000005', '20/03/2548', 'ปีก่อน', 999, 1),"
                   " ('SV011000006', '01/04/2549', 'เดือนหน้า', 7, 1)");
}

// Same as the movement helper: it aborts the run with qFatal on a read failure and takes a
// default-constructed filter.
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
    // The statement is run with SQLite's EXPLAIN QUERY PLAN prefix, so it is planned but not
    // executed for its rows.
    QSqlQuery q = f.db().query(QStringLiteral("explain query plan ") + st.sql);
    QVariantMap b = st.bindings;
    // mBegin and mEnd are the date keys in the year-month-day form that PeriodKeys produces, here
    // March 2549. They are added to the statement's own bindings.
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
    void coverText_data();
    void coverText();
    void printoutsSayWhatTheyCoverAndWhenMade_data();
    void printoutsSayWhatTheyCoverAndWhenMade();
};

// The period is compared on year-month-day keys, so it includes both end days and crosses the turn
// of a year in order.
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
    // A reversed period, an impossible day and a blank masked to-date all give an empty result
    // instead of a failure.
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
    // IncomeReport always has exactly one total, even when no rows match, and that total is then
    // 0.
    QCOMPARE(rows.totals.size(), 1);
    if (numbers.isEmpty()) QCOMPARE(rows.total(), 0.0);
}

// The March run holds SV011000003 and SV011000004.
void TestPeriodReport::totalTakesEachAmountToFourDecimals()
{
    DataFolderFixture f;
    seed(f);
    // 100.00005 -> 100.0001 and 0.333333 -> 0.3333.
    const PeriodRows rows = run(f, IncomeReport(), QStringLiteral("01/03/2549"), QStringLiteral("31/03/2549"));
    // 100.0001 + 0.3333 = 100.3334.
    QCOMPARE(rows.total(), 100.3334);
    // Asking for a total index that does not exist gives 0 rather than failing.
    QCOMPARE(rows.total(1), 0.0); // no second total
    // Column lookup here uses lower case against CUST_NAME, and the rows are ordered by number, so
    // SV011000003 comes first.
    QCOMPARE(rows.value(0, QStringLiteral("cust_name")).toString(), QStringLiteral("ปลายเดือน")); // SV011000003 first
    // An unknown column gives an invalid QVariant.
    QVERIFY(!rows.value(0, QStringLiteral("NO_SUCH_COLUMN")).isValid());
}

void TestPeriodReport::periodKeys_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("keys");
    QTest::newRow("a month") << "01/03/2549" << "31/03/2549" << "25490301-25490331";
    // Leading and trailing blanks are trimmed before the date is read.
    QTest::newRow("blanks around") << " 25/12/2545" << "05/01/2546 " << "25451225-25460105";
    QTest::newRow("29 February of a leap year") << "29/02/2547" << "29/02/2547" << "25470229-25470229";
    // 29/02/2547 is accepted while 29/02/2548 is not, so the day check follows the real calendar.
    // Any invalid end gives no keys at all.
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
    // An absent result compares as an empty string, matching the "" rows of the data table.
    QCOMPARE(k ? k->first + QLatin1Char('-') + k->second : QString(), keys);
}

// The search text goes into a LIKE pattern. LikeLiteral escapes %, _ and the backslash with a
// backslash, so each matches only itself: "50%" finds SV1 but not "50 ไข้", and "a_" finds "a_b"
// but not "axb".
void TestPeriodReport::likeLiteralTakesWildcardsAsThemselves()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, SICKNESS, PROCESS) values"
                   " ('SV1', '01/03/2549', '50% ไข้', 1), ('SV2', '01/03/2549', '50 ไข้', 1),"
                   " ('SV3', '01/03/2549', 'a_b', 1), ('SV4', '01/03/2549', 'axb', 1), ('SV5', '01/03/2549', 'c\\d', 1)");
    const PeriodReport r = DiseaseReport();
    // Searches SICKNESS on the single day 01/03/2549 with the filter's flag set and the given
    // text.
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
    // The order of names must match the reports list in the test slot, since only the index i
    // travels in the data. Index 6, the appointments report, is keyed on the appointment date and
    // must use dx_service_app_date. All 9 reports are tried with both values of one, giving 18
    // rows.
    const char* names[] = {"income", "treatments", "detail", "disease", "group", "doctors", "appointments", "fees by item", "fees by group"};
    for (int i = 0; i < 9; ++i)
        for (bool one : {false, true})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(names[i]), one ? "one" : "all")))
                << i << one << (i == 6 ? QStringLiteral("dx_service_app_date") : QStringLiteral("dx_service_serv_date"));
}

void TestPeriodReport::everyStatementUsesTheDateKeyIndex()
{
    // EXPLAIN QUERY PLAN belongs to the embedded SQLite file and cannot be asked of the test
    // server.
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
    // A full table scan shows as a bare "SCAN service" line. It is checked as a whole line,
    // followed by a newline or at the end, so that "SCAN service USING INDEX ..." does not count
    // as a full scan.
    QVERIFY2(!plan.contains(QStringLiteral("SCAN service\n")) && !plan.endsWith(QStringLiteral("SCAN service")),
             qPrintable(plan));
}

// Checks the initial state of the screen and that only btnProcess reads data.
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
    // The expected dates are built from today, so the test holds in any month.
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
    // Editing the dates alone leaves the grid empty.
    QCOMPARE(grid->model()->rowCount(), 0); // changing the dates runs nothing
    click(screen, "btnProcess");
    // March gives SV011000003 and SV011000004 in number order, with the first row current and the
    // grid read-only.
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(0, 0).data().toString(), QStringLiteral("SV011000003"));
    QCOMPARE(currentRowOf(grid), 0);
    QVERIFY(grid->editTriggers() == QAbstractItemView::NoEditTriggers);
    QVERIFY(messages.texts().isEmpty());
    click(screen, "btnClose");
    QVERIFY(!screen.isVisible());
}

// Setting the from-date, either by picking or by finishing a typed edit, moves the to-date to the
// last day of that month: 15/02/2547 gives 29/02/2547 and 10/12/2548 gives 31/12/2548.
void TestPeriodReport::fromDateMovesTheToDateToItsMonthEnd()
{
    DataFolderFixture f;
    TreatmentSummaryScreen screen;
    auto* from = child<DateTextEdit>(screen, "edFromDate");
    auto* to = child<DateTextEdit>(screen, "edToDate");
    from->pick(QStringLiteral("15/02/2547"));
    QCOMPARE(to->dateText(), QStringLiteral("29/02/2547"));
    from->textField()->setText(QStringLiteral("10/12/2548"));
    // Typing alone does not move the to-date; the editingFinished signal does.
    Q_EMIT from->textField()->editingFinished();
    QCOMPARE(to->dateText(), QStringLiteral("31/12/2548"));
    // The to-date alone moves nothing.
    to->pick(QStringLiteral("05/01/2549"));
    QCOMPARE(from->dateText(), QStringLiteral("10/12/2548"));
}

// The screen tells "never run" apart from "ran and found nothing". Only the first refuses to
// print.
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

// Replaces the screen's rows with a failed read and checks that the failure is shown as an error,
// not as an empty result.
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
    // The failure shows first at the data level, then through the screen.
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

// The cover line depends on the form of the period: two different days, one day, a month and year,
// or the whole history (first field true).
void TestPeriodReport::coverText_data()
{
    QTest::addColumn<Period>("period");
    QTest::addColumn<QString>("text");
    QTest::newRow("days") << Period{false, "01/03/2549", "31/03/2549", std::nullopt}
                          << "ตั้งแต่วันที่ 01/03/2549 ถึงวันที่ 31/03/2549";
    QTest::newRow("one day") << Period{false, "29/02/2547", "29/02/2547", std::nullopt} << "วันที่ 29/02/2547";
    QTest::newRow("month") << Period{false, {}, {}, std::pair{12, 2549}} << "ประจำเดือน ธันวาคม 2549";
    QTest::newRow("whole history") << Period{true, {}, {}, std::nullopt} << "ทุกวันที่";
}

void TestPeriodReport::coverText()
{
    QFETCH(Period, period);
    QFETCH(QString, text);
    QCOMPARE(PeriodCoverText(period), text);
}

void TestPeriodReport::printoutsSayWhatTheyCoverAndWhenMade_data()
{
    QTest::addColumn<QStringList>("args");
    // Each command gets the March period except purchase-tax, which takes a month and year, and
    // audit-trail, which takes today's date.
    QTest::addColumn<QString>("covers"); // empty: the report's own heading says it
    const QStringList march{"--from", "01/03/2549", "--to", "31/03/2549"};
    const QString marchText = QStringLiteral("ตั้งแต่วันที่ 01/03/2549 ถึงวันที่ 31/03/2549");
    QTest::newRow("income") << QStringList{"income"} + march << marchText;
    QTest::newRow("treatments 1") << QStringList{"treatments"} + march << marchText;
    QTest::newRow("treatments 2") << QStringList{"treatments", "--report", "2"} + march << marchText;
    QTest::newRow("treatment detail") << QStringList{"treatments-detail"} + march << marchText;
    QTest::newRow("by disease") << QStringList{"by-disease"} + march << marchText;
    QTest::newRow("by disease group") << QStringList{"by-disease-group"} + march << marchText;
    QTest::newRow("one day") << QStringList{"income", "--from", "05/01/2549", "--to", "05/01/2549"}
                             << "วันที่ 05/01/2549";
    QTest::newRow("doctors' work") << QStringList{"doctors-work"} + march << marchText;
    QTest::newRow("appointments") << QStringList{"appointments"} + march << marchText;
    QTest::newRow("one doctor's appointments") << QStringList{"appointments", "--doctor", "นพ.ก้อง"} + march << marchText;
    QTest::newRow("fees by code") << QStringList{"fees-by-code", "--prefix", "01"} + march << marchText;
    QTest::newRow("fees by group") << QStringList{"fees-by-group", "--group", "A"} + march << marchText;
    QTest::newRow("purchases") << QStringList{"purchases", "--vat"} + march << marchText;
    QTest::newRow("sales summary") << QStringList{"sales", "--layout", "summary2"} + march << marchText;
    QTest::newRow("purchase tax") << QStringList{"purchase-tax", "--month", "03", "--year", "2549"}
                                  << "ประจำเดือน มีนาคม 2549";
    QTest::newRow("stock card") << QStringList{"stock-card", "--item", "A1", "--vat"} + march << marchText;
    const QString today = DateToText(QDate::currentDate());
    // Audit-trail expects no covers item, since its own heading states the period.
    QTest::newRow("audit trail") << QStringList{"audit-trail", "--from", today, "--to", today} << QString();
}

// The heading of every period report's first page names its period and
// the date and time it was made, on a line of its own: nothing else of the
// heading is printed over it, and the rest of the heading stays on the page.
void TestPeriodReport::printoutsSayWhatTheyCoverAndWhenMade()
{
    QFETCH(QStringList, args);
    QFETCH(QString, covers);
    DataFolderFixture f;
    seed(f);
    // Fills every visit with the doctor, sickness, group and appointment data, so that each report
    // finds something to print for March.
    FIXTURE_SQL(f, "update service set MAKER_NO = 'D01', MAKER_NAME = 'นพ.ก้อง', SICKNESS = 'ไข้หวัด', SICK_GROUP = '01',"
                   " APP_DATE = '20/03/2549', APP_TIME = '14:00', APP_FOR = 'ล้างแผล'");
    // One fee line in group A with code 0101, for the fees-by-code (prefix 01) and fees-by-group
    // (group A) commands.
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, P_PERU, DISC, SUM, TAX_RATE, TAX, TOTAL,"
                   " \"group\") values ('SV011000004', '0101', 'ค่าตรวจ', 1, 'ครั้ง', 200, 0, 200, 0, 0, 200, 'A')");
    // A goods-received document and a sale, each with one line of item A1, for the purchases,
    // sales, purchase-tax and stock-card printouts.
    FIXTURE_SQL(f, "insert into order0 (INV_NO, INV_DATE, CUST_NAME, TOTAL, TAX, SUM_TOTAL) values"
                   " ('PO014000001', '02/03/2549', 'บริษัท ยาดี จำกัด', 1000, 70, 1070)");
    FIXTURE_SQL(f, "insert into order1 (INV_NO, PRO_NO, PRO_NAME, PRO_QTY, PRO_UNIT, PRICE, TOTAL, STK_POST) values"
                   " ('PO014000001', 'A1', 'พาราเซตามอล', 10, 'เม็ด', 100, 1000, 2)");
    FIXTURE_SQL(f, "insert into invoice (INV_NO, INV_DATE, CUST_NAME, TOTAL, TAX, SUM_TOTAL) values"
                   " ('SL011000001', '05/03/2549', 'ขายสด', 300, 0, 300)");
    FIXTURE_SQL(f, "insert into invoice1 (INV_NO, PRO_NO, PRO_NAME, PRO_QTY, PRO_UNIT, PRICE, TOTAL, STK_POST) values"
                   " ('SL011000001', 'A1', 'พาราเซตามอล', 3, 'เม็ด', 100, 300, 1)");
    // Must run before printableDocuments() is searched below, or the lookup finds nothing.
    RegisterPrintableDocuments();

    // The first argument is the command name; the rest are parsed with that printable's flags,
    // which decide which options are accepted.
    const QString name = args.takeFirst();
    std::optional<PrintableDocument> printable;
    for (const PrintableDocument& d : printableDocuments())
        if (d.name == name) printable = d;
    QVERIFY2(printable, qPrintable(name));
    PrintOptions options;
    QString problem;
    QTextStream err(&problem);
    QVERIFY2(ReadCommandOptions(args, &options, err, printable->flags), qPrintable(problem));
    const auto doc = printable->build(options);
    // A build can refuse, for example when nothing is found. The refusal text is shown as the
    // failure reason.
    if (!doc) QFAIL(qPrintable(RefusalMessage(doc.refusal())));
    const DocumentPage& page = doc->pages.first();

    if (!covers.isEmpty()) QCOMPARE(namedTexts(page, "covers"), QStringList{covers});
    else QVERIFY(namedTexts(page, "covers").isEmpty());
    // The date and time it was made, unless the heading prints them already.
    const QString heading = page.texts().join(QLatin1Char('\n'));
    QVERIFY2(heading.contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/25\\d\\d"))), qPrintable(heading));
    QVERIFY2(heading.contains(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d"))), qPrintable(heading));
    QVERIFY2(heading.contains(DateToText(QDate::currentDate())), qPrintable(heading));

    // The line's texts overlap no other text of the page; the line lies
    // under the title.
    const PageItem title = only(page, "title");
    for (const char* lineItem : {"covers", "madeDate", "madeTime"}) {
        for (const PageItem& mine : page.named(QString::fromLatin1(lineItem))) {
            QVERIFY2(mine.rect.top() >= title.rect.bottom() - 0.01, lineItem);
            for (const PageItem& other : page.items) {
                if (other.kind != PageItem::Kind::Text || other.name == mine.name) continue;
                QVERIFY2(!mine.rect.intersects(other.rect),
                         qPrintable(QStringLiteral("%1 over \"%2\"").arg(QString::fromLatin1(lineItem), other.text)));
            }
        }
    }
}

QTEST_MAIN(TestPeriodReport)
#include "test_periodreport.moc"
