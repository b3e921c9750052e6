// The dashboard: its periods, its figures against the period reports' own
// totals for the same periods, its printed page, the headless command, and
// the screen as a user drives it: a click on a bar opens the report it sums
// up with that period run, as far as the user's level lets them.

#include "app/mainwindow.h"
#include "billing/billingscreen.h"
#include "billing/billingstore.h"
#include "data/money.h"
#include "data/thaidate.h"
#include "platform/print/printcommand.h"
#include "platform/ui/chartview.h"
#include "platform/ui/messageservice.h"
#include "reports/dashboard.h"
#include "reports/movement.h"
#include "reports/visitreports.h"
#include "support/fixture.h"
#include "support/framedriver.h"
#include "support/printdriver.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <map>

namespace {

const QString Day = QStringLiteral("14/12/2569"); // a Monday

// Visits of the 30 days, of the 12 months and outside them; credit visits
// due in the week in every kind and status; lines of twelve items, one in
// a tax invoice; two items with reorder points.
void seed(DataFolderFixture& f)
{
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, TOTAL, PROCESS, DUE_DATE, FG_OK, FG_BILL,"
                   " PBILL) values"
                   " ('SV011000001', '14/12/2569', 'C1', 'สมชาย', 100.25, 1, '16/12/2569', 0, '', '69121C1'),"
                   " ('SV011000002', '14/12/2569', 'C2', 'สมหญิง', 200, 0, '16/12/2569', 2, '', '69121C2'),"
                   " ('SV012000003', '01/12/2569', 'C3', 'มานะ', 300.5, 2, '20/12/2569', 0, null, '69122C3'),"
                   " ('SV011000004', '15/11/2569', 'C1', 'สมชาย', 50, 1, '  /  /    ', 1, '', '69111C1'),"
                   " ('SV011000005', '14/11/2569', 'C1', 'สมชาย', 999, 1, '14/11/2569', 1, '', '69111C1'),"
                   " ('SV011000006', '31/01/2569', 'C2', 'สมหญิง', 70, 1, '31/01/2569', 1, '', '69012C2'),"
                   " ('SV011000007', '31/12/2568', 'C2', 'สมหญิง', 5000, 1, '31/12/2568', 1, '', '68122C2'),"
                   " ('SV011000008', '10/12/2569', 'C3', 'มานะ', 40, 5, '19/12/2569', 2, '', '69123C3'),"
                   " ('SV011000009', '13/12/2569', 'C4', 'ชูใจ', 80, 1, '17/12/2569', 1, '', '69121C4'),"
                   " ('SV011000010', '13/12/2569', 'C4', 'ชูใจ', 90, 1, '18/12/2569', 0, '1', '69121C4'),"
                   " ('SV011000011', '02/12/2569', 'C4', 'ชูใจ', 60, 1, '13/12/2569', 0, '', '69121C4'),"
                   " ('SV012000012', '03/12/2569', 'C5', 'ปิติ', 45.5, 1, '16/12/2569', 0, '', '69122C5')");
    // Twelve items: I01 to I12 of 12, 11, ... 1 baht on visit 1, and I12
    // also 50 on the tax invoice 3 (the largest of them then).
    for (int i = 1; i <= 12; ++i)
        FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, TOTAL, STK_POST) values ('SV011000001', :pcode,"
                       " :pname, 1, :ptotal, 0)",
                    {"pcode", QStringLiteral("I%1").arg(i, 2, 10, QLatin1Char('0'))}, {"pname", QStringLiteral("รายการ %1").arg(i)},
                    {"ptotal", 13 - i});
    FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, TOTAL, STK_POST) values"
                   " ('SV012000003', 'I12', 'รายการ 12', 1, 50, 0),"
                   " ('SV011000004', 'P1', 'ยาเม็ด', 1, 7.5, 1),"
                   " ('SV011000005', 'I01', 'รายการ 1', 1, 500, 0)");
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_TOTAL, PRO_RORDER) values"
                   " ('P1', 'ยาเม็ด', 5, 5), ('P2', 'ยาน้ำ', 10, 2), ('P3', 'ผ้าก๊อซ', 0, 3)");
}

DashboardFigures figuresOf(DataFolderFixture& f, const QString& day = Day)
{
    const auto periods = DashboardPeriodsFor(day);
    if (!periods) qFatal("no periods");
    const auto read = ReadDashboard(f.db(), *periods);
    if (!read) qFatal("the dashboard cannot be read");
    return *read;
}

PeriodRows run(DataFolderFixture& f, const PeriodReport& r, const QString& from, const QString& to, PeriodFilter filter = {})
{
    const DbResult<PeriodRows> rows = RunPeriodReport(f.db(), r, {from, to, filter});
    if (!rows) qFatal("the report cannot be run");
    return *rows;
}

template <typename T> T* newWindow(MainWindow& w, const QList<QMdiSubWindow*>& before)
{
    for (QMdiSubWindow* sub : w.area()->subWindowList())
        if (!before.contains(sub)) return qobject_cast<T*>(sub->widget());
    return nullptr;
}

} // namespace

class TestDashboard : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void periodsOfADay_data();
    void periodsOfADay();
    void chartScale_data();
    void chartScale();
    void figuresEqualThePeriodReports();
    void figuresOfAnEmptyClinic();
    void printedOnOnePage();
    void printCommand();
    void barsOpenTheirReportsAsTheUserMay();
};

void TestDashboard::periodsOfADay_data()
{
    QTest::addColumn<QString>("day");
    QTest::addColumn<QStringList>("expected"); // days from, months from, week from, week to; empty: no periods
    QTest::newRow("a Monday") << Day << QStringList{"15/11/2569", "01/01/2569", "14/12/2569", "20/12/2569"};
    QTest::newRow("after the 29th of February")
        << "01/03/2567" << QStringList{"01/02/2567", "01/04/2566", "26/02/2567", "03/03/2567"};
    QTest::newRow("a new year on a Tuesday")
        << "05/01/2570" << QStringList{"07/12/2569", "01/02/2569", "04/01/2570", "10/01/2570"};
    QTest::newRow("a Sunday") << "20/12/2569" << QStringList{"21/11/2569", "01/01/2569", "14/12/2569", "20/12/2569"};
    QTest::newRow("no such day") << "31/02/2569" << QStringList{};
    QTest::newRow("empty date") << "  /  /    " << QStringList{};
    QTest::newRow("not a date") << "tomorrow" << QStringList{};
}

void TestDashboard::periodsOfADay()
{
    QFETCH(QString, day);
    QFETCH(QStringList, expected);
    const auto p = DashboardPeriodsFor(day);
    QCOMPARE(p.has_value(), !expected.isEmpty());
    if (!p) return;
    QCOMPARE((QStringList{p->daysFrom, p->monthsFrom, p->weekFrom, p->weekTo}), expected);
    QCOMPARE(p->days().size(), 30);
    QCOMPARE(p->days().last(), day);
    QCOMPARE(p->weekDays().size(), 7);
    QCOMPARE(p->months().size(), 12);
    const DateParts d = *ReadDateParts(day);
    QCOMPARE(p->months().last(), std::make_pair(d.month, d.year));
}

void TestDashboard::chartScale_data()
{
    QTest::addColumn<double>("largest");
    QTest::addColumn<double>("top");
    QTest::addColumn<double>("step");
    QTest::newRow("nothing") << 0.0 << 1.0 << 0.25;
    QTest::newRow("below nothing") << -5.0 << 1.0 << 0.25;
    QTest::newRow("a few visits") << 7.0 << 8.0 << 2.0;
    QTest::newRow("a round hundred") << 100.0 << 100.0 << 20.0;
    QTest::newRow("income of a day") << 12345.0 << 15000.0 << 5000.0;
    QTest::newRow("half a baht") << 0.5 << 0.5 << 0.1;
    QTest::newRow("ten million") << 9999999.0 << 10000000.0 << 2000000.0;
}

void TestDashboard::chartScale()
{
    QFETCH(double, largest);
    QFETCH(double, top);
    QFETCH(double, step);
    const ChartScale s = ChartScaleFor(largest);
    QCOMPARE(s.top, top);
    QCOMPARE(s.step, step);
    QVERIFY(s.top >= largest);
}

void TestDashboard::figuresEqualThePeriodReports()
{
    DataFolderFixture f;
    seed(f);
    const DashboardFigures d = figuresOf(f);

    // Each day: the income summary's total and the treatments summary's visits.
    QCOMPARE(d.days.size(), 30);
    int visits = 0;
    for (const DayFigures& day : d.days) {
        QCOMPARE(Money::fromDouble(day.income), Money::fromDouble(run(f, IncomeReport(), day.date, day.date).total()));
        QCOMPARE(day.visits, run(f, TreatmentSummaryReport(), day.date, day.date).count());
        visits += day.visits;
    }
    QCOMPARE(d.days.first().income, 50.0); // the 30th day back counts
    QCOMPARE(d.days.last().income, 300.25);
    QCOMPARE(d.days.at(25).income, 40.0); // a visit of state 5: income, but no visit of the treatment reports
    QCOMPARE(d.days.at(25).visits, 0);
    QCOMPARE(visits, d.visitsOfDays());

    // Each month: the income summary's total of the month.
    QCOMPARE(d.months.size(), 12);
    for (const MonthFigures& m : d.months)
        QCOMPARE(Money::fromDouble(m.income),
                 Money::fromDouble(run(f, IncomeReport(), MonthStartText(m.month, m.beYear), MonthEndText(m.month, m.beYear)).total()));
    QCOMPARE(d.months.first().income, 70.0);
    QCOMPARE(d.months.at(10).income, 1049.0);

    // The ten largest items: the drug-use report's lines of both tax modes, summed by item.
    std::map<QString, Money> byItem;
    for (bool vat : {false, true}) {
        const PeriodRows rows = run(f, MovementReport(MovementKind::DrugUse), d.periods.daysFrom, Day, MovementTaxFilter(vat));
        for (int r = 0; r < rows.count(); ++r)
            byItem[rows.text(r, QStringLiteral("SPR_NO"))] += Money::fromDouble(rows.value(r, QStringLiteral("TOTAL")).toDouble());
    }
    QList<std::pair<QString, Money>> ranked(byItem.begin(), byItem.end());
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QCOMPARE(d.topItems.size(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(d.topItems.at(i).code, ranked.at(i).first);
        QCOMPARE(Money::fromDouble(d.topItems.at(i).amount), ranked.at(i).second);
    }
    QCOMPARE(d.topItems.first().code, QStringLiteral("I12")); // 1 + 50, the most of it on a tax invoice
    QCOMPARE(d.topItems.first().valueAdded, 50.0);
    QCOMPARE(d.topItems.at(1).code, QStringLiteral("I01")); // 12: its 500 lie before the 30 days

    // Each day of the week, kind and status: the debtors screen's grand total.
    QCOMPARE(d.week.size(), 7);
    Money due;
    for (const DebtorDay& day : d.week) {
        const QString key = DateKey(day.date);
        for (const DebtorStatus status : {DebtorStatus::NotProcessed, DebtorStatus::AwaitingCollection}) {
            for (int kind = 0; kind < 2; ++kind) {
                const auto bills = ReadCustomerBills(f.db(), key, key, QString::number(kind + 1), DebtorStatusValue(status));
                QVERIFY(bills);
                QCOMPARE(Money::fromDouble(day.amounts[kind][int(status)]), Money::fromDouble(bills->grandTotal));
            }
            due += Money::fromDouble(day.amount(status));
        }
    }
    // 100.25 + 200 + 45.50 on the 16th, 40 on the 19th, 300.50 on the 20th;
    // received, marked and those due outside the week do not count.
    QCOMPARE(due, Money::fromDouble(686.25));
    QCOMPARE(d.week.at(2).kindDigit(DebtorStatus::NotProcessed), QStringLiteral("1"));
    QCOMPARE(d.week.at(6).kindDigit(DebtorStatus::NotProcessed), QStringLiteral("2"));

    // The reorder items: those of the reorder-point report.
    const auto sums = ReadReorderSums(f.db());
    QVERIFY(sums);
    const auto lines = ReadReorderLines(f.db(), *sums, false);
    QVERIFY(lines);
    QStringList expected, found;
    for (const ReorderLine& l : *lines) expected << l.code;
    for (const ReorderLine& l : d.reorder) found << l.code;
    QCOMPARE(found, expected);
    QCOMPARE(found, (QStringList{"P1", "P3"}));
    // The chart shows the furthest below first: P3 (3 short) before P1 (1 short).
    QCOMPARE(ReorderChartLines(d).first().code, QStringLiteral("P3"));
}

void TestDashboard::figuresOfAnEmptyClinic()
{
    DataFolderFixture f;
    const DashboardFigures d = figuresOf(f);
    QCOMPARE(d.days.size(), 30);
    QCOMPARE(d.months.size(), 12);
    QCOMPARE(d.week.size(), 7);
    QVERIFY(d.topItems.isEmpty());
    QVERIFY(d.reorder.isEmpty());
    QCOMPARE(d.incomeOfDays(), 0.0);
    for (const BarChart& chart : {IncomeByDayChart(d), IncomeByMonthChart(d), VisitsByDayChart(d), TopItemsChart(d),
                                  DebtorsChart(d), ReorderChart(d)})
        QVERIFY2(chart.isEmpty(), qPrintable(chart.title));
    // The page still prints, each chart telling that it has nothing.
    const PageDocument doc = DashboardDocument(d, QString());
    QCOMPARE(doc.pageCount(), 1);
    for (const char* chart : {"incomeDaysEmpty", "incomeMonthsEmpty", "visitDaysEmpty", "topItemsEmpty", "debtorsEmpty",
                              "reorderEmpty"})
        QCOMPARE(namedTexts(doc.pages.first(), chart), QStringList{"ไม่มีข้อมูล"});
    QVERIFY(doc.pages.first().named(QStringLiteral("incomeDaysBar")).isEmpty());
}

void TestDashboard::printedOnOnePage()
{
    DataFolderFixture f;
    seed(f);
    const DashboardFigures d = figuresOf(f);
    const PageDocument doc = DashboardDocument(d, QStringLiteral("คลินิกทดสอบ"));
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.paperSizeMm().toSize(), QSize(210, 297));
    const DocumentPage& p = doc.pages.first();
    QCOMPARE(namedTexts(p, "title"), QStringList{"ภาพรวมของคลินิก"});
    QCOMPARE(namedTexts(p, "day"), QStringList{"ณ วันที่ 14/12/2569"});
    QCOMPARE(namedTexts(p, "summary"), (QStringList{"รายรับ 30 วัน 966.25 บาท", "การตรวจ 30 วัน 8 ครั้ง",
                                                    "ลูกหนี้สัปดาห์นี้ 686.25 บาท", "ถึงจุดสั่งซื้อ 2 รายการ"}));
    // One bar for each day with income, each month with income, each day with visits.
    int daysWithIncome = 0, daysWithVisits = 0, monthsWithIncome = 0;
    for (const DayFigures& day : d.days) {
        daysWithIncome += day.income > 0;
        daysWithVisits += day.visits > 0;
    }
    for (const MonthFigures& m : d.months) monthsWithIncome += m.income > 0;
    QCOMPARE(p.named(QStringLiteral("incomeDaysBar")).size(), daysWithIncome);
    QCOMPARE(p.named(QStringLiteral("visitDaysBar")).size(), daysWithVisits);
    QCOMPARE(p.named(QStringLiteral("incomeMonthsBar")).size(), monthsWithIncome);
    // Every fifth day named under its bar, the 30 days from the first.
    QCOMPARE(namedTexts(p, "incomeDaysCategory"), (QStringList{"15/11", "20/11", "25/11", "30/11", "05/12", "10/12"}));
    // The items by name, the largest first, its bar the longest.
    const QStringList items = namedTexts(p, "topItemsCategory");
    QCOMPARE(items.size(), 10);
    QCOMPARE(items.first(), QStringLiteral("รายการ 12"));
    const QList<PageItem> bars = p.named(QStringLiteral("topItemsBar"));
    QCOMPARE(bars.size(), 10);
    for (const PageItem& b : bars) QVERIFY(b.rect.width() <= bars.first().rect.width());
    QCOMPARE(namedTexts(p, "topItemsValue").first(), QStringLiteral("51"));
    // The week's debtors in two statuses, with their key.
    QCOMPARE(namedTexts(p, "debtorsLegend"), (QStringList{"ยังไม่ดำเนินการ", "รอเรียกเก็บ"}));
    QCOMPARE(namedTexts(p, "debtorsCategory").first(), QStringLiteral("จ. 14/12"));
    QCOMPARE(namedTexts(p, "reorderCategory"), (QStringList{"ผ้าก๊อซ", "ยาเม็ด"}));
    // Everything inside the page's margins.
    const QRectF inside(10, 10, 190, 277);
    for (const PageItem& i : p.items)
        QVERIFY2(inside.adjusted(-0.01, -0.01, 0.01, 0.01).contains(i.rect.normalized()) || i.rect.isEmpty(),
                 qPrintable(QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                                .arg(i.name, i.text)
                                .arg(i.rect.x()).arg(i.rect.y()).arg(i.rect.width()).arg(i.rect.height())));
}

void TestDashboard::printCommand()
{
    DataFolderFixture f;
    seed(f);
    RegisterDashboardPrintables();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("dashboard.pdf"));
    CommandRun r = runPrint({"dashboard", "--date", Day, "--pdf", pdf});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(QFileInfo(pdf).size() > 0);
    if (!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        const QString text = pdfText(pdf);
        for (const char* t : {"ภาพรวมของคลินิก", "ณ วันที่ 14/12/2569", "รายการ 12", "ยาเม็ด"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(QString::fromUtf8(t) + QStringLiteral(" in ") + text));
    }
    QVERIFY(runPrint({"--list"}).out.contains(QStringLiteral("dashboard [--date D]")));
    // A day that is none, and a misspelt option, are usage errors that write nothing.
    for (const QStringList& bad : {QStringList{"dashboard", "--date", "31/02/2569"}, QStringList{"dashboard", "--day", Day}}) {
        const QString other = dir.filePath(QStringLiteral("bad.pdf"));
        r = runPrint(bad + QStringList{"--pdf", other});
        QCOMPARE(r.code, 2);
        QVERIFY(!QFileInfo::exists(other));
    }
}

void TestDashboard::barsOpenTheirReportsAsTheUserMay()
{
    DataFolderFixture f;
    seed(f);
    f.addUser(QStringLiteral("admin"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    ScriptedMessageService msgs;
    MainWindow w;
    QVERIFY(ShowFrame(w));
    LogInToFrame(w);
    w.entry(QStringLiteral("actDashboard"))->trigger();
    auto* dashboard = newWindow<DashboardScreen>(w, {});
    QVERIFY(dashboard);
    // It opens on today; the day typed shows that day's figures.
    QCOMPARE(dashboard->figures().periods.day, TodayText());
    QVERIFY(dashboard->showDay(Day));
    QCOMPARE(dashboard->chartView(DashboardScreen::Figure::IncomeByDay)->chart().values.first().last(), 300.25);

    // A click on the last day's income bar: the income summary of that day, run.
    BarChartView* days = dashboard->chartView(DashboardScreen::Figure::IncomeByDay);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    const QPoint bar = days->barPoint(29);
    QList<QMdiSubWindow*> before = w.area()->subWindowList();
    QSignalSpy clicked(days, &BarChartView::barClicked);
    QTest::mouseMove(days->drawing(), bar);
    QTest::mouseClick(days->drawing(), Qt::LeftButton, {}, bar);
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.first(), (QVariantList{29, 0}));
    auto* income = newWindow<IncomeReportScreen>(w, before);
    QVERIFY(income);
    QVERIFY(income->processed());
    QCOMPARE(income->lastRequest().fromDate, Day);
    QCOMPARE(income->lastRequest().toDate, Day);
    QCOMPARE(income->rows().total(), 300.25);

    // A month: the income summary of the whole month.
    before = w.area()->subWindowList();
    QVERIFY(dashboard->openBar(DashboardScreen::Figure::IncomeByMonth, 10));
    income = newWindow<IncomeReportScreen>(w, before);
    QVERIFY(income);
    QCOMPARE(income->lastRequest().fromDate, QStringLiteral("01/11/2569"));
    QCOMPARE(income->lastRequest().toDate, QStringLiteral("30/11/2569"));
    QCOMPARE(income->rows().total(), 1049.0);

    // The largest item, taken mostly on a tax invoice: the drug-use report of the 30 days in that mode.
    before = w.area()->subWindowList();
    QVERIFY(dashboard->openBar(DashboardScreen::Figure::TopItems, 0));
    auto* use = newWindow<DrugUseReportScreen>(w, before);
    QVERIFY(use);
    QCOMPARE(use->lastRequest().fromDate, QStringLiteral("15/11/2569"));
    QVERIFY(IsValueAdded(use->lastRequest().filter));
    QCOMPARE(use->rows().count(), 1);

    // The debtors awaiting collection on the 16th.
    before = w.area()->subWindowList();
    QVERIFY(dashboard->openBar(DashboardScreen::Figure::Debtors, 2, 1));
    auto* debtors = newWindow<DebtorsScreen>(w, before);
    QVERIFY(debtors);
    QCOMPARE(debtors->bills().rows.size(), 1);
    QCOMPARE(debtors->bills().rows.first().partyName, QStringLiteral("สมหญิง"));
    QCOMPARE(debtors->bills().grandTotal, 200.0);

    // The visits of a day.
    before = w.area()->subWindowList();
    QVERIFY(dashboard->openBar(DashboardScreen::Figure::VisitsByDay, 29));
    auto* visits = newWindow<TreatmentSummaryScreen>(w, before);
    QVERIFY(visits);
    QCOMPARE(visits->rows().count(), 2);
    QVERIFY(msgs.entries.isEmpty());

    // After a logout from the menu the dashboard stays open, and its bars open nothing.
    w.logoutFromMenu();
    before = w.area()->subWindowList();
    QVERIFY(!dashboard->openBar(DashboardScreen::Figure::IncomeByDay, 29));
    QCOMPARE(w.area()->subWindowList().size(), before.size());
    QCOMPARE(msgs.texts(), QStringList{"ผู้ใช้ระดับนี้เปิดหน้าจอนี้ไม่ได้"});
    w.area()->closeAllSubWindows();
    WindowsClosed();
}

QTEST_MAIN(TestDashboard)
#include "test_dashboard.moc"
