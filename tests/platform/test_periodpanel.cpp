// The period of the period screens: the keys of a date range, of a month
// and of the whole history, and the panel's three kinds as a screen shows
// and reads them.

#include "data/thaidate.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/periodpanel.h"
#include "reports/periodreport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using Keys = std::optional<std::pair<QString, QString>>;
// Lets the optional pair of keys be a QTest data column and be compared with QCOMPARE.
Q_DECLARE_METATYPE(Keys)

class TestPeriodPanel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data();
    void keys();
    void datesOpenOnTheMonthAndFollowIt();
    void optionalDatesStartWithTheWholeHistory();
    void monthYearReadsTypedMonthsAndLocks();
};

void TestPeriodPanel::keys_data()
{
    QTest::addColumn<Period>("period");
    QTest::addColumn<Keys>("expected");
    // Fills the period in the order whole, from date, to date and month with year, here with no
    // month.
    auto dates = [](const char* from, const char* to) {
        return Period{false, QString::fromLatin1(from), QString::fromLatin1(to), std::nullopt};
    };
    auto month = [](int m, int y) { return Period{false, {}, {}, std::make_pair(m, y)}; };
    // Keys are the dates rewritten year first: "01/03/2549" becomes "25490301".
    QTest::newRow("a month of days") << dates("01/03/2549", "31/03/2549")
                                     << Keys(std::make_pair(QStringLiteral("25490301"), QStringLiteral("25490331")));
    // A reversed range is keyed as it stands, not swapped.
    QTest::newRow("from after to still keys") << dates("31/03/2549", "01/03/2549")
                                              << Keys(std::make_pair(QStringLiteral("25490331"), QStringLiteral("25490301")));
    // The empty date mask of blanks and slashes gives no keys at all.
    QTest::newRow("an empty date") << dates("  /  /    ", "31/03/2549") << Keys();
    QTest::newRow("not a day") << dates("01/03/2549", "31/02/2549") << Keys();
    // Only the full dd/mm/yyyy form is read, not an unpadded day or month.
    QTest::newRow("a short text") << dates("1/3/2549", "31/03/2549") << Keys();
    // Day 00 and day 99 bound every day of the month, so any date key of March 2549 falls between
    // them.
    QTest::newRow("a month") << month(3, 2549)
                             << Keys(std::make_pair(QStringLiteral("25490300"), QStringLiteral("25490399")));
    QTest::newRow("december") << month(12, 2550)
                              << Keys(std::make_pair(QStringLiteral("25501200"), QStringLiteral("25501299")));
    QTest::newRow("month 13") << month(13, 2549) << Keys();
    QTest::newRow("month 0") << month(0, 2549) << Keys();
    // A year must have four digits; 49 gives no keys.
    QTest::newRow("a year of two digits") << month(3, 49) << Keys();
    // The whole history gives no date keys, whatever dates the period still holds.
    QTest::newRow("the whole history") << Period{true, QStringLiteral("01/03/2549"), QStringLiteral("31/03/2549"), std::nullopt}
                                       << Keys();
}

void TestPeriodPanel::keys()
{
    QFETCH(Period, period);
    QFETCH(Keys, expected);
    QCOMPARE(PeriodDateKeys(period), expected);
    // A period report's run takes the same keys, and every key for the whole history.
    const PeriodRequest request{period.fromDate, period.toDate, {}, period.whole, period.monthYear};
    const Keys run = PeriodKeys(request);
    // For the whole history the report run takes a range that holds every eight-digit key.
    if (period.whole)
        QCOMPARE(run, Keys(std::make_pair(QStringLiteral("00000000"), QStringLiteral("99999999"))));
    else
        QCOMPARE(run, expected);
}

void TestPeriodPanel::datesOpenOnTheMonthAndFollowIt()
{
    QWidget screen;
    PeriodSetup setup;
    setup.fromLabel = QStringLiteral("เริ่มต้น");
    setup.toLabel = QStringLiteral("สิ้นสุด");
    setup.spacing = 12;
    PeriodPanel panel(setup, &screen);
    auto* row = new QHBoxLayout(&screen);
    panel.addTo(row);
    // Label, field, the gap, label, field.
    QCOMPARE(row->count(), 5);
    QCOMPARE(row->itemAt(0)->widget()->property("text").toString(), QStringLiteral("เริ่มต้น"));
    QCOMPARE(row->itemAt(1)->widget(), panel.from());
    QVERIFY(row->itemAt(2)->spacerItem());
    QCOMPARE(row->itemAt(4)->widget(), panel.to());

    // The panel opens on the month that holds today.
    const DateParts today = *ReadDateParts(TodayText());
    QCOMPARE(panel.period().fromDate, MonthStartText(today.month, today.year));
    QCOMPARE(panel.period().toDate, MonthEndText(today.month, today.year));
    QVERIFY(!panel.period().whole);
    // Picking a from-date moves the to-date to the end of that month: 2548 is 2005, not a leap
    // year, so the 28th.
    panel.from()->pick(QStringLiteral("15/02/2548"));
    QCOMPARE(panel.period().toDate, QStringLiteral("28/02/2548"));
    QCOMPARE(panel.keys(), Keys(std::make_pair(QStringLiteral("25480215"), QStringLiteral("25480228"))));
    // The fields are the two text fields in from, to order.
    QCOMPARE(panel.fields(), (QList<QWidget*>{panel.from()->textField(), panel.to()->textField()}));

    // Opened on today, the to-date stays where it is.
    PeriodSetup todaySetup;
    // Opened on today, both dates are today and the to-date does not follow the from-date.
    todaySetup.opening = PeriodSetup::Opening::Today;
    PeriodPanel onToday(todaySetup, &screen);
    QCOMPARE(onToday.period().fromDate, TodayText());
    QCOMPARE(onToday.period().toDate, TodayText());
    onToday.from()->pick(QStringLiteral("15/02/2548"));
    QCOMPARE(onToday.period().toDate, TodayText());
}

void TestPeriodPanel::optionalDatesStartWithTheWholeHistory()
{
    QWidget screen;
    PeriodSetup setup;
    setup.kind = PeriodSetup::Kind::OptionalDates;
    setup.opening = PeriodSetup::Opening::Month;
    setup.frameTitle = QStringLiteral("วันที่");
    setup.allCaption = QStringLiteral("ทั้งหมด");
    setup.someCaption = QStringLiteral("ระบุวันที่");
    PeriodPanel panel(setup, &screen);
    // Optional dates open with the whole history chosen and so give no keys.
    QVERIFY(panel.period().whole);
    QCOMPARE(panel.keys(), Keys());
    // The dates are inside the frame, whatever is chosen.
    QVERIFY(screen.findChild<QWidget*>(QStringLiteral("grpDates"))->isAncestorOf(panel.from()));
    // Choosing given dates ends the whole history.
    panel.someChoice()->setChecked(true);
    QVERIFY(!panel.period().whole);
    // Opened on the month without following it.
    panel.from()->pick(QStringLiteral("15/02/2548"));
    const DateParts today = *ReadDateParts(TodayText());
    QCOMPARE(panel.period().toDate, MonthEndText(today.month, today.year));
    // Disabling the panel disables the choices and the dates but leaves the frame itself enabled.
    panel.setEnabled(false);
    QVERIFY(!panel.allChoice()->isEnabled());
    QVERIFY(!panel.from()->isEnabled());
    QVERIFY(screen.findChild<QWidget*>(QStringLiteral("grpDates"))->isEnabled());
}

void TestPeriodPanel::monthYearReadsTypedMonthsAndLocks()
{
    QWidget screen;
    PeriodPanel panel(PeriodSetup::monthYear(QStringLiteral("ภาษีซื้อเดือน")), &screen);
    // A month-and-year panel has no date fields; its fields are the month and year boxes.
    QVERIFY(!panel.from());
    QCOMPARE(panel.fields(), (QList<QWidget*>{panel.month(), panel.year()}));
    int chosen = 0;
    // The callback counts how often a month and year are chosen.
    panel.onMonthYearChosen(&screen, [&chosen] { ++chosen; });
    panel.month()->setCurrentText(QStringLiteral("4"));
    panel.year()->setCurrentText(QStringLiteral("2549"));
    // Finishing the edit of the month's typed text calls the callback once and reads month 4 of
    // 2549.
    Q_EMIT panel.month()->lineEdit()->editingFinished();
    QCOMPARE(chosen, 1);
    QCOMPARE(panel.period().monthYear, std::optional(std::make_pair(4, 2549)));
    QCOMPARE(panel.keys(), Keys(std::make_pair(QStringLiteral("25490400"), QStringLiteral("25490499"))));
    // A two-digit year makes the month and year unreadable, so no keys.
    panel.year()->setCurrentText(QStringLiteral("49"));
    QCOMPARE(panel.period().monthYear, std::nullopt);
    QCOMPARE(panel.keys(), Keys());
    panel.setEnabled(false);
    QVERIFY(!panel.month()->isEnabled());
    QVERIFY(!panel.year()->isEnabled());
}

QTEST_MAIN(TestPeriodPanel)
#include "test_periodpanel.moc"
