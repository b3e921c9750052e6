// The charts of the income summary and of the report by disease: made from
// a run's rows, shown beside the grid, printed on the first page above the
// column headings (which the next pages keep where they were).

#include "data/money.h"
#include "data/thaidate.h"
#include "platform/ui/chartview.h"
#include "platform/ui/messageservice.h"
#include "reports/reportcharts.h"
#include "reports/visitreports.h"
#include "support/fixture.h"
#include "support/printdriver.h"

#include <QtTest>

namespace {

PeriodRows visitRows(const QList<std::pair<const char*, double>>& visits)
{
    PeriodRows rows;
    rows.columns = {QStringLiteral("SERV_DATE"), QStringLiteral("TOTAL"), QStringLiteral("SICKNESS")};
    for (const auto& [date, total] : visits) rows.rows.append({QString::fromLatin1(date), total, QVariant()});
    return rows;
}

PeriodRows diseaseRows(const QStringList& diseases)
{
    PeriodRows rows;
    rows.columns = {QStringLiteral("SERV_DATE"), QStringLiteral("TOTAL"), QStringLiteral("SICKNESS")};
    for (const QString& d : diseases) rows.rows.append({QStringLiteral("01/03/2569"), 10.0, d.isNull() ? QVariant() : QVariant(d)});
    return rows;
}

} // namespace

class TestReportCharts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void incomeBarsFollowThePeriod_data();
    void incomeBarsFollowThePeriod();
    void diseaseBarsTheMostFirst();
    void printedOnTheFirstPageAboveTheHeadings();
    void shownBesideTheGridAfterARun();
};

void TestReportCharts::incomeBarsFollowThePeriod_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("categories"); // the first and the last
    QTest::addColumn<int>("bars");
    QTest::addColumn<QString>("titleStart");
    QTest::newRow("a month: days") << "01/02/2567" << "29/02/2567" << QStringList{"01/02", "29/02"} << 29 << "รายรับรายวัน";
    QTest::newRow("62 days: still days") << "01/01/2569" << "03/03/2569" << QStringList{"01/01", "03/03"} << 62 << "รายรับรายวัน";
    QTest::newRow("a year: months") << "01/01/2569" << "31/12/2569" << QStringList{"ม.ค. 69", "ธ.ค. 69"} << 12 << "รายรับรายเดือน";
    QTest::newRow("across years: months") << "15/11/2568" << "10/02/2569" << QStringList{"พ.ย. 68", "ก.พ. 69"} << 4 << "รายรับรายเดือน";
    QTest::newRow("ten years: years") << "01/01/2560" << "31/12/2569" << QStringList{"2560", "2569"} << 10 << "รายรับรายปี";
    QTest::newRow("one day") << "05/03/2569" << "05/03/2569" << QStringList{"05/03", "05/03"} << 1 << "รายรับรายวัน";
}

void TestReportCharts::incomeBarsFollowThePeriod()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, categories);
    QFETCH(int, bars);
    QFETCH(QString, titleStart);
    const PeriodRows rows = visitRows({{"05/03/2569", 100.25}, {"05/03/2569", 0.5}, {"01/01/2569", 7}});
    const BarChart chart = IncomeChart(rows, {from, to, {}});
    QCOMPARE(chart.categories.size(), bars);
    QCOMPARE(chart.categories.first(), categories.first());
    QCOMPARE(chart.categories.last(), categories.last());
    QVERIFY2(chart.title.startsWith(titleStart), qPrintable(chart.title));
    // The bars hold what the rows of the period sum to.
    Money bars_, rows_;
    for (double v : chart.values.first()) bars_ += Money::fromDouble(v);
    for (const QVariantList& r : rows.rows)
        if (DateKey(r.at(0).toString()) >= DateKey(from) && DateKey(r.at(0).toString()) <= DateKey(to))
            rows_ += Money::fromDouble(r.at(1).toDouble());
    QCOMPARE(bars_, rows_);
}

void TestReportCharts::diseaseBarsTheMostFirst()
{
    QStringList diseases;
    // Twelve diseases, disease k on k visits; two visits without a disease.
    for (int k = 1; k <= 12; ++k)
        for (int i = 0; i < k; ++i) diseases << QStringLiteral("โรค %1").arg(k, 2, 10, QLatin1Char('0'));
    diseases << QString() << QStringLiteral("  ");
    const BarChart chart = DiseaseChart(diseaseRows(diseases));
    QVERIFY(chart.horizontal);
    QCOMPARE(chart.categories.size(), DiseaseChartBars + 1);
    QCOMPARE(chart.categories.first(), QStringLiteral("โรค 12"));
    QCOMPARE(chart.values.first().first(), 12.0);
    // The tenth: disease 03 on 3 visits, then the rest together: 2 + 2 (no disease) + 1.
    QCOMPARE(chart.categories.at(DiseaseChartBars - 1), QStringLiteral("โรค 03"));
    QCOMPARE(chart.categories.last(), QStringLiteral("อื่น ๆ"));
    QCOMPARE(chart.values.first().last(), 5.0);
    // A few diseases: no "others"; a visit without one named so.
    const BarChart few = DiseaseChart(diseaseRows({QStringLiteral("ไข้หวัด"), QString(), QStringLiteral("ไข้หวัด")}));
    QCOMPARE(few.categories, (QStringList{"ไข้หวัด", "(ไม่ระบุ)"}));
    QVERIFY(DiseaseChart(diseaseRows({})).isEmpty());
}

void TestReportCharts::printedOnTheFirstPageAboveTheHeadings()
{
    // Enough visits for a second page.
    PeriodRows rows;
    rows.columns = {QStringLiteral("SERV_NO"), QStringLiteral("SERV_DATE"), QStringLiteral("CUST_NAME"), QStringLiteral("TOTAL"),
                    QStringLiteral("SICKNESS"), QStringLiteral("MAKER_NO"), QStringLiteral("REM2")};
    for (int i = 1; i <= 60; ++i)
        rows.rows.append({QStringLiteral("SV0110000%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("%1/03/2569").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                          QStringLiteral("ลูกค้า"), 10.0 * i, i % 3 ? QStringLiteral("ไข้หวัด") : QStringLiteral("ปวดหัว"), QStringLiteral("D1"), QString()});
    rows.totals = {18300};
    const PeriodRequest march{QStringLiteral("01/03/2569"), QStringLiteral("31/03/2569"), {}};
    struct Case {
        PeriodReport report;
        const char* heading;
        const char* bar;
    };
    for (const Case& c : {Case{IncomeReport(), "เลขที่", "chartBar"}, Case{DiseaseReport(), "ผู้ป่วย / ลูกค้า", "chartBar"}}) {
        const PageDocument doc = c.report.printouts.first().build(rows, {"0", march, 0});
        QVERIFY(doc.pageCount() >= 2);
        const DocumentPage& first = doc.pages.first();
        const DocumentPage& second = doc.pages.at(1);
        QVERIFY(!first.named(QString::fromLatin1(c.bar)).isEmpty());
        QVERIFY(second.named(QString::fromLatin1(c.bar)).isEmpty());
        const PageItem* title = first.findText(QStringLiteral("หน้า"));
        const PageItem* heading = first.findText(QString::fromUtf8(c.heading));
        QVERIFY(title && heading);
        // The chart between the page header and the headings.
        for (const PageItem& bar : first.named(QString::fromLatin1(c.bar))) {
            QVERIFY(bar.rect.top() > title->rect.bottom());
            QVERIFY(bar.rect.bottom() < heading->rect.top());
        }
        // The next pages keep the headings where the page header had them:
        // under the top margin, the title and the line that says what the
        // report covers.
        QCOMPARE(second.findText(QString::fromUtf8(c.heading))->rect.top(), 10 + 11.0 + 6);
        QCOMPARE(namedTexts(first, "chartTitle").size(), 1);
    }
    // The income's bars: one per day of March that has visits.
    const PageDocument income = IncomeReport().printouts.first().build(rows, {"0", march, 0});
    QCOMPARE(income.pages.first().named(QStringLiteral("chartBar")).size(), 28);
    // The group report has no chart.
    const PageDocument group = DiseaseGroupReport().printouts.first().build(rows, {"0", march, 0});
    QVERIFY(group.pages.first().named(QStringLiteral("chartBar")).isEmpty());
}

void TestReportCharts::shownBesideTheGridAfterARun()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NAME, TOTAL, PROCESS, SICKNESS) values"
                   " ('SV011000001', '01/03/2569', 'ก', 100, 1, 'ไข้หวัด'),"
                   " ('SV011000002', '03/03/2569', 'ข', 50.5, 1, 'ไข้หวัด'),"
                   " ('SV011000003', '03/03/2569', 'ค', 20, 1, 'ปวดหัว')");
    ScriptedMessageService msgs;
    IncomeReportScreen income;
    income.show();
    auto* view = income.findChild<BarChartView*>(QStringLiteral("chtReport"));
    QVERIFY(view);
    QVERIFY(view->chart().isEmpty()); // nothing before a run
    QVERIFY(income.runFor({QStringLiteral("01/03/2569"), QStringLiteral("31/03/2569"), {}}));
    QCOMPARE(view->chart().categories.size(), 31);
    QCOMPARE(view->chart().values.first().at(2), 70.5);
    DiseaseReportScreen disease;
    disease.show();
    // The report of one disease: its chart shows that disease only.
    QVERIFY(disease.runFor({QStringLiteral("01/03/2569"), QStringLiteral("31/03/2569"), {true, QStringLiteral("ไข้")}}));
    QCOMPARE(disease.rows().count(), 2);
    view = disease.findChild<BarChartView*>(QStringLiteral("chtReport"));
    QVERIFY(view);
    QCOMPARE(view->chart().categories, QStringList{"ไข้หวัด"});
    QVERIFY(msgs.entries.isEmpty());
}

QTEST_MAIN(TestReportCharts)
#include "test_reportcharts.moc"
