/*
 * Exercises the conversion between QDate and Buddhist-era date text dd/mm/yyyy, whose year is the
 * Gregorian year plus 543, so 7 March 2007 reads 07/03/2550. TextToDate, IsDateText and
 * ReadDateParts judge typed text, and TextToDate reports bad text through the message service,
 * which ScriptedMessageService records here. DaysInMonth and the month start and end texts apply
 * the Buddhist-era leap rule. AgeYearsMonths and AgeYears count the span between two QDates, and
 * DateKey turns date text into a sortable key. Each *_data slot fills a table whose rows QtTest
 * feeds one by one to the slot of the same name.
 */
#include "data/thaidate.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"

#include <QtTest>

#include <limits>

namespace {
// Information message expected when the text is too short, as in 7/3/2550, or is the empty mask.
const QString kIncomplete = QStringLiteral("ข้อมูล วัน เดือน ปี  ไม่ครบ");
// Information message expected when every place is filled but the text names no real date or holds
// a non-digit.
const QString kWrong = QStringLiteral("ข้ อ ม ู ล วัน เดือน ปี ผิด ต้องตรวจสอบทันที");
} // namespace

class TestDates : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dateToText_data();
    void dateToText();
    void textToDate_data();
    void textToDate();
    void isDateText_data();
    void isDateText();
    void isDateTextNotDigits_data();
    void isDateTextNotDigits();
    void daysInMonthAnyYear_data();
    void daysInMonthAnyYear();
    void monthStartEnd_data();
    void monthStartEnd();
    void ages_data();
    void ages();
    void dateKeyOrder_data();
    void dateKeyOrder();
};

void TestDates::dateToText_data()
{
    // The expected text is compared whole, so padding and spaces count. For the last int year,
    // 2147483647 + 543 = 2147484190, which lies past the int range.
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");

    // 2007 + 543 = 2550, and the day and month are padded to two digits.
    QTest::newRow("7 March 2007") << QDate(2007, 3, 7) << "07/03/2550";
    QTest::newRow("end of year") << QDate(2000, 12, 31) << "31/12/2543";
    // Both the zero date and an invalid QDate give the blank mask, with spaces where the digits
    // go.
    QTest::newRow("zero date") << ZeroDate() << "  /  /    ";
    QTest::newRow("no date") << QDate() << "  /  /    ";
    // The era added in 64 bits: the last year a QDate holds gives its text.
    QTest::newRow("last int year") << QDate(std::numeric_limits<int>::max(), 12, 31) << "31/12/2147484190";
}

void TestDates::dateToText()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(DateToText(date), expected);
}

void TestDates::textToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QStringList>("shown");

    // Valid text returns its QDate and shows no message at all, so the shown list is empty.
    QTest::newRow("date") << "07/03/2550" << QDate(2007, 3, 7) << QStringList();
    QTest::newRow("blanks around") << " 07/03/2550 " << QDate(2007, 3, 7) << QStringList();
    // 2551 - 543 = 2008, a leap year, so 29 February is accepted.
    QTest::newRow("leap day") << "29/02/2551" << QDate(2008, 2, 29) << QStringList();
    // A failure returns ZeroDate rather than an invalid QDate, together with exactly one message.
    QTest::newRow("8 characters") << "7/3/2550" << ZeroDate() << QStringList{kIncomplete};
    QTest::newRow("empty date") << "  /  /    " << ZeroDate() << QStringList{kIncomplete};
    QTest::newRow("31 February") << "31/02/2550" << ZeroDate() << QStringList{kWrong};
    QTest::newRow("29 February, no leap year") << "29/02/2550" << ZeroDate() << QStringList{kWrong};
    // IsDateText lets day 00 and any separator through, but TextToDate refuses both as wrong.
    QTest::newRow("day 00") << "00/03/2550" << ZeroDate() << QStringList{kWrong};
    QTest::newRow("letters") << "ab/03/2550" << ZeroDate() << QStringList{kWrong};
    QTest::newRow("other separators") << "07-03-2550" << ZeroDate() << QStringList{kWrong};
    // 1900 has no 29 February in the Gregorian calendar a QDate follows.
    QTest::newRow("29 February 2443") << "29/02/2443" << ZeroDate() << QStringList{kWrong};
}

void TestDates::textToDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    QFETCH(QStringList, shown);
    // Created before the call so it records what TextToDate shows. The size check below proves
    // that no message of another kind was added.
    ScriptedMessageService messages;
    QCOMPARE(TextToDate(text), expected);
    QCOMPARE(messages.texts(ScriptedMessageService::Entry::Information), shown);
    QCOMPARE(messages.entries.size(), shown.size());
}

void TestDates::isDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    // IsDateText checks the day against the month's length under the Buddhist-era rule. 2551 - 543
    // = 2008 divides by 4; 2550 - 543 = 2007 does not.
    QTest::newRow("leap year 2551") << "29/02/2551" << true;
    QTest::newRow("no leap year 2550") << "29/02/2550" << false;
    QTest::newRow("28 February") << "28/02/2550" << true;
    // The Buddhist-era rule has no century exception (1900 and 2100).
    QTest::newRow("2443 is leap") << "29/02/2443" << true;
    // 2643 - 543 = 2100, which is leap here although the Gregorian calendar skips it.
    QTest::newRow("2643 is leap") << "29/02/2643" << true;
    QTest::newRow("30 April") << "30/04/2550" << true;
    QTest::newRow("31 April") << "31/04/2550" << false;
    QTest::newRow("31 November") << "31/11/2550" << false;
    QTest::newRow("31 December") << "31/12/2550" << true;
    QTest::newRow("32 January") << "32/01/2550" << false;
    // Only the upper bound of the day is checked, so day 00 passes while month 00 does not.
    QTest::newRow("day 00 passes") << "00/01/2550" << true;
    QTest::newRow("month 00") << "15/00/2550" << false;
    QTest::newRow("month 13") << "15/13/2550" << false;
    QTest::newRow("separators not looked at") << "01-01-2550" << true;
    QTest::newRow("blanks around") << " 29/02/2551 " << true;
    // Text shorter than the mask is refused, as is the all-blank mask.
    QTest::newRow("too short") << "7/3/2550" << false;
    QTest::newRow("empty date") << "  /  /    " << false;
}

void TestDates::isDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(IsDateText(text), expected);
}

void TestDates::isDateTextNotDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("day") << "ab/01/2550";
    QTest::newRow("month") << "01/xx/2550";
    QTest::newRow("year") << "01/01/25x0";
    QTest::newRow("blank month") << "01/  /2550";
}

void TestDates::isDateTextNotDigits()
{
    QFETCH(QString, text);
    // ReadDateParts yields either the parts or a DateSlip. Each row has a non-digit field, blanks
    // included, and must give NotANumber.
    const Result<DateParts, DateSlip> parts = ReadDateParts(text);
    QVERIFY(!parts);
    QCOMPARE(parts.slip(), DateSlip::NotANumber);
    QVERIFY(!IsDateText(text));
}

void TestDates::daysInMonthAnyYear_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("days");

    // The leap rule holds at the ends of the int range too.
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    QTest::newRow("February, lowest year") << 2 << lowest << 28;        // (lowest - 543) % 4 == -3
    QTest::newRow("February, lowest + 3") << 2 << lowest + 3 << 29;     // lowest + 3 - 543 divisible by 4
    QTest::newRow("February, highest year") << 2 << highest << 29;      // highest - 543 divisible by 4
    QTest::newRow("February, highest - 1") << 2 << highest - 1 << 28;
    // For year 0, 0 - 543 = -543 leaves -3 modulo 4, so February has 28 days. Year 3 gives -540,
    // which divides evenly, so February has 29.
    QTest::newRow("February, year 0") << 2 << 0 << 28;
    QTest::newRow("February, year 3") << 2 << 3 << 29;
    QTest::newRow("February, negative leap") << 2 << -1 << 29;          // -544
    QTest::newRow("January, lowest year") << 1 << lowest << 31;
    // A month outside 1 to 12 has 0 days whatever the year, even at the extremes.
    QTest::newRow("month 13") << 13 << highest << 0;
    QTest::newRow("lowest month") << lowest << 2550 << 0;
}

void TestDates::daysInMonthAnyYear()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(int, days);
    QCOMPARE(DaysInMonth(month, year), days);
}

void TestDates::monthStartEnd_data()
{
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("year");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");

    QTest::newRow("January") << 1 << 2550 << "01/01/2550" << "31/01/2550";
    QTest::newRow("February, leap") << 2 << 2551 << "01/02/2551" << "29/02/2551";
    QTest::newRow("February") << 2 << 2550 << "01/02/2550" << "28/02/2550";
    // 2443 is leap by the era rule, so MonthEndText gives 29/02/2443. TextToDate still refuses
    // that same text, because 1900 is not leap for QDate.
    QTest::newRow("February 2443, leap by the rule") << 2 << 2443 << "01/02/2443" << "29/02/2443";
    QTest::newRow("April") << 4 << 2550 << "01/04/2550" << "30/04/2550";
    QTest::newRow("September") << 9 << 2550 << "01/09/2550" << "30/09/2550";
    QTest::newRow("December") << 12 << 2550 << "01/12/2550" << "31/12/2550";
}

void TestDates::monthStartEnd()
{
    QFETCH(int, month);
    QFETCH(int, year);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QCOMPARE(MonthStartText(month, year), start);
    QCOMPARE(MonthEndText(month, year), end);
}

void TestDates::ages_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QString>("yearsMonths");
    QTest::addColumn<QString>("years");

    // Dates in the Gregorian calendar; the comments give them as date text.
    QTest::newRow("10/03/2550, born 15/01/2550") << QDate(2007, 3, 10) << QDate(2007, 1, 15) << "0 ป-1 ด" << "0";
    // From 15/01 to 15/03 the day 15 reaches 15, so two full months pass; AgeYears keeps only the
    // 10 years.
    QTest::newRow("15/03/2550, born 15/01/2540") << QDate(2007, 3, 15) << QDate(1997, 1, 15) << "10 ป-2 ด" << "10";
    QTest::newRow("20/03/2550, born 05/03/2500") << QDate(2007, 3, 20) << QDate(1957, 3, 5) << "50 ป-0 ด" << "50";
    // One day short of the birthday, 2007 - 1957 = 50 drops to 49, and the months wrap round to
    // 11.
    QTest::newRow("day before the birthday") << QDate(2007, 3, 4) << QDate(1957, 3, 5) << "49 ป-11 ด" << "49";
    QTest::newRow("on the birthday") << QDate(2007, 3, 5) << QDate(1957, 3, 5) << "50 ป-0 ด" << "50";
    QTest::newRow("month before the birthday") << QDate(2007, 2, 20) << QDate(1957, 3, 5) << "49 ป-11 ด" << "49";
    // Born on 31 January, on 28 February the day has not reached 31, so not even one month has
    // passed.
    QTest::newRow("short month after a 31st") << QDate(2007, 2, 28) << QDate(2007, 1, 31) << "0 ป-0 ด" << "0";
    QTest::newRow("born today") << QDate(2007, 3, 5) << QDate(2007, 3, 5) << "0 ป-0 ด" << "0";
    // A birth after today gives zero rather than a negative age.
    QTest::newRow("birth after today") << QDate(2007, 3, 5) << QDate(2008, 1, 1) << "0 ป-0 ด" << "0";
    // Any two dates a QDate holds: the years are counted in 64 bits, and
    // there is no year 0 between 1 BC and 1 AD.
    constexpr int lowest = std::numeric_limits<int>::min();
    constexpr int highest = std::numeric_limits<int>::max();
    // highest - lowest = 4294967295, less one for the missing year 0, is 4294967294, beyond an
    // int. December against January leaves 11 months.
    QTest::newRow("whole int range") << QDate(highest, 12, 31) << QDate(lowest, 1, 1)
                                     << "4294967294 ป-11 ด" << "4294967294";
    // 199998000 years are 2399976000 months, more than INT_MAX, so the span cannot be taken as an
    // int count of months.
    QTest::newRow("years beyond int months") << QDate(200000000, 3, 5) << QDate(2000, 3, 5)
                                             << "199998000 ป-0 ด" << "199998000";
    // From -1 to 1 is a step of two in year numbers but only one year in time.
    QTest::newRow("1 BC to 1 AD") << QDate(1, 3, 5) << QDate(-1, 3, 5) << "1 ป-0 ด" << "1";
    QTest::newRow("day before, across 1 AD") << QDate(1, 3, 4) << QDate(-1, 3, 5) << "0 ป-11 ด" << "0";
}

void TestDates::ages()
{
    QFETCH(QDate, today);
    QFETCH(QDate, birth);
    QFETCH(QString, yearsMonths);
    QFETCH(QString, years);
    QCOMPARE(AgeYearsMonths(today, birth), yearsMonths);
    QCOMPARE(AgeYears(today, birth), years);
}

void TestDates::dateKeyOrder_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("later");

    // The key orders dates in time, which the date text itself does not.
    QTest::newRow("25/12/2545") << "25/12/2545" << "25451225" << "01/01/2546";
    QTest::newRow("31/01/2550") << "31/01/2550" << "25500131" << "01/02/2550";
    QTest::newRow("31/12/2549") << "31/12/2549" << "25491231" << "01/01/2550";
}

void TestDates::dateKeyOrder()
{
    QFETCH(QString, date);
    QFETCH(QString, key);
    QFETCH(QString, later);
    QCOMPARE(DateKey(date), key);
    // A plain string comparison, which orders these keys correctly because each has the same eight
    // digits.
    QVERIFY(DateKey(date) < DateKey(later));
}

QTEST_APPLESS_MAIN(TestDates)
#include "test_dates.moc"
