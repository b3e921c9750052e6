/*
 * Checks the credit and warranty term helpers with Qt Test's data-driven slots: each _data slot
 * lays out rows of a date text, a term and the expected outcome, and its partner slot fetches one
 * row at a time and compares. DueDate and WarrantyEndDate take a dd/MM/yyyy text and a term and
 * return a date text. ComputeDueDate and ComputeWarrantyEndDate return a Result whose slip tells
 * why no date came out. A ScriptedMessageService is made before each call so the messages that
 * call shows can be checked afterwards.
 */
#include "data/terms.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"

#include <QtTest>

namespace {
// The message expected when a date text reads as numbers but names no calendar day, such as 31
// February; the rows compare it whole.
const QString kWrong = QStringLiteral("ข้ อ ม ู ล วัน เดือน ปี ผิด ต้องตรวจสอบทันที");
} // namespace

class TestTerms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creditTerms();
    void dueDate_data();
    void dueDate();
    void dueDateNotANumber_data();
    void dueDateNotANumber();
    void warrantyEndDate_data();
    void warrantyEndDate();
    void warrantyNotANumber_data();
    void warrantyNotANumber();
};

void TestTerms::creditTerms()
{
    // The terms in list order: cash, then day terms, then month terms from 0 to 6. A change of
    // order or spelling fails here, and the due date rows below use the same spellings.
    const QStringList expected{"สด", "3 ว.", "7 ว.", "15 ว.", "30 ว.", "45 ว.", "60 ว.", "90 ว.",
                               "120 ว.", "0 ด.", "1 ด.", "2 ด.", "3 ด.", "4 ด.", "5 ด.", "6 ด."};
    QCOMPARE(CreditTerms(), expected);
}

void TestTerms::dueDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("shown");

    // Day terms add whole days: 31/01/2550 plus 30 days crosses a 28-day February to 02/03/2550.
    // The rows treat 2551 as having a 29 February, so 27/02/2551 plus 3 days is 01/03/2551.
    QTest::newRow("30 days over February") << "31/01/2550" << "30 ว." << "02/03/2550" << QStringList();
    QTest::newRow("3 days into a leap day") << "27/02/2551" << "3 ว." << "01/03/2551" << QStringList();
    QTest::newRow("3 days over the new year") << "30/12/2550" << "3 ว." << "02/01/2551" << QStringList();
    QTest::newRow("120 days") << "01/01/2550" << "120 ว." << "01/05/2550" << QStringList();
    // Month terms give the last day of the month that many months on: 0 months keeps the month, so
    // 15/04 gives 30/04, and 15/01/2550 plus one month gives 28/02/2550.
    QTest::newRow("end of own month") << "31/01/2550" << "0 ด." << "31/01/2550" << QStringList();
    QTest::newRow("0 months mid-month") << "15/04/2550" << "0 ด." << "30/04/2550" << QStringList();
    QTest::newRow("6 months") << "31/01/2550" << "6 ด." << "31/07/2550" << QStringList();
    QTest::newRow("1 month to February") << "15/01/2550" << "1 ด." << "28/02/2550" << QStringList();
    QTest::newRow("3 months into a leap February") << "10/11/2550" << "3 ด." << "29/02/2551" << QStringList();
    QTest::newRow("1 month over the new year") << "15/12/2550" << "1 ด." << "31/01/2551" << QStringList();
    // Cash, a term not in the list and no term all leave the date as it is; an empty date stays
    // empty.
    QTest::newRow("cash") << "15/01/2550" << "สด" << "15/01/2550" << QStringList();
    QTest::newRow("term not in the list") << "15/01/2550" << "9 ว." << "15/01/2550" << QStringList();
    QTest::newRow("no term") << "15/01/2550" << "" << "15/01/2550" << QStringList();
    QTest::newRow("no date") << "" << "30 ว." << "" << QStringList();
    // A date that reads as numbers but is no calendar day gives the blank mask and shows kWrong
    // once, for day and month terms alike.
    QTest::newRow("no calendar date, days") << "31/02/2550" << "30 ว." << "  /  /    " << QStringList{kWrong};
    QTest::newRow("no calendar date, months") << "15/13/2550" << "1 ด." << "  /  /    " << QStringList{kWrong};
    // A date text holds four-digit years: a due date past 9999 is its last day.
    QTest::newRow("days past 9999") << "15/12/9999" << "30 ว." << "31/12/9999" << QStringList();
    // Rows that reach 31/12/9999 without any clamping sit beside rows that would pass it, so a
    // clamp that also moves in-range results is caught.
    QTest::newRow("days up to the last day") << "01/12/9999" << "30 ว." << "31/12/9999" << QStringList();
    QTest::newRow("months past 9999") << "15/10/9999" << "6 ด." << "31/12/9999" << QStringList();
    QTest::newRow("months into 9999") << "15/06/9999" << "6 ด." << "31/12/9999" << QStringList();
    QTest::newRow("months in 9998") << "15/06/9998" << "2 ด." << "31/08/9998" << QStringList();
}

void TestTerms::dueDate()
{
    QFETCH(QString, date);
    QFETCH(QString, term);
    QFETCH(QString, expected);
    QFETCH(QStringList, shown);
    // Made before the call so it holds whatever the call shows; an empty list means nothing was
    // shown.
    ScriptedMessageService messages;
    QCOMPARE(DueDate(date, term), expected);
    QCOMPARE(messages.texts(), shown);
}

void TestTerms::dueDateNotANumber_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("term");

    // The blank mask or letters fail with NotANumber whatever the term, even cash, which leaves a
    // readable date unchanged.
    QTest::newRow("empty date, cash") << "  /  /    " << "สด";
    QTest::newRow("empty date, days") << "  /  /    " << "30 ว.";
    QTest::newRow("letters in the day") << "ab/01/2550" << "1 ด.";
    QTest::newRow("letters in the year") << "01/01/25xx" << "สด";
}

void TestTerms::dueDateNotANumber()
{
    QFETCH(QString, date);
    QFETCH(QString, term);
    const Result<QString, DateSlip> due = ComputeDueDate(date, term);
    // The Result tests false when it holds a slip instead of a date.
    QVERIFY(!due);
    QCOMPARE(due.slip(), DateSlip::NotANumber);
}

void TestTerms::warrantyEndDate_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("expected");

    // The start day counts as the first day.
    QTest::newRow("3 days") << "05/03/2550" << "3 ว." << "07/03/2550";
    // Day terms count the start day: 31/12/2550 is day 1 of 7, so day 7 is 06/01/2551, and 180
    // days from 01/01/2550 end on 29/06/2550.
    QTest::newRow("7 days over the new year") << "31/12/2550" << "7 ว." << "06/01/2551";
    QTest::newRow("180 days") << "01/01/2550" << "180 ว." << "29/06/2550";

    // For start days 2 to 27 a month term ends the day before the same day number N months on:
    // 10/01 plus one month ends 09/02.
    QTest::newRow("1 month, day 10") << "10/01/2550" << "1 ด." << "09/02/2550";
    QTest::newRow("1 month, day 2") << "02/01/2550" << "1 ด." << "01/02/2550";
    QTest::newRow("1 month, day 27") << "27/01/2550" << "1 ด." << "26/02/2550";
    QTest::newRow("3 months over the new year") << "15/11/2550" << "3 ด." << "14/02/2551";
    // A start on day 1 ends on the last day of the month N minus one months on: 01/03 plus one
    // month ends 31/03.
    QTest::newRow("day 1 ends the month before") << "01/03/2550" << "1 ด." << "31/03/2550";
    QTest::newRow("day 1 in January") << "01/01/2550" << "1 ด." << "31/01/2550";
    QTest::newRow("day 1 into a leap February") << "01/01/2551" << "2 ด." << "29/02/2551";
    // The month before January is December of the year before.
    QTest::newRow("day 1 back across January") << "01/12/2550" << "1 ด." << "31/12/2550";
    // From day 28 on, each row here ends on the last day of the target month: 28/03 gives 30/04,
    // and 31/01 gives 28/02, or 29/02 in 2551.
    QTest::newRow("day 28 gives the month end") << "28/03/2550" << "1 ด." << "30/04/2550";
    QTest::newRow("day 28 into February") << "28/01/2550" << "1 ด." << "28/02/2550";
    QTest::newRow("day 28 into a leap February") << "28/01/2551" << "1 ด." << "29/02/2551";
    QTest::newRow("day 29 into a leap February") << "29/01/2551" << "1 ด." << "29/02/2551";
    QTest::newRow("day 31 cut to February") << "31/01/2550" << "1 ด." << "28/02/2550";
    QTest::newRow("day 31 cut to June") << "31/05/2550" << "1 ด." << "30/06/2550";
    QTest::newRow("day 30 stays") << "30/03/2550" << "1 ด." << "30/04/2550";
    QTest::newRow("day 31 stays") << "31/03/2550" << "2 ด." << "31/05/2550";

    // Year terms keep the day and month, except that 1 January ends on 31 December of the last
    // year counted and 29 February falls to 28 February in a common year.
    QTest::newRow("1 year") << "05/03/2550" << "1 ป." << "05/03/2551";
    QTest::newRow("1 January, 1 year") << "01/01/2550" << "1 ป." << "31/12/2550";
    QTest::newRow("1 January, 3 years") << "01/01/2550" << "3 ป." << "31/12/2552";
    QTest::newRow("leap day to a common year") << "29/02/2551" << "1 ป." << "28/02/2552";

    // A date text holds four-digit years: an end past 9999 is its last day.
    QTest::newRow("3 years from 9997") << "05/03/9997" << "3 ป." << "31/12/9999";
    QTest::newRow("3 years from 1 January 9997") << "01/01/9997" << "3 ป." << "31/12/9999";
    QTest::newRow("2 years in range") << "05/03/9997" << "2 ป." << "05/03/9999";
    QTest::newRow("months past 9999") << "15/12/9999" << "1 ด." << "31/12/9999";
    QTest::newRow("day 1, months past 9999") << "01/12/9999" << "2 ด." << "31/12/9999";
    QTest::newRow("day 1, last month of 9999") << "01/12/9999" << "1 ด." << "31/12/9999";
    QTest::newRow("days past 9999") << "20/12/9999" << "180 ว." << "31/12/9999";

    // An unknown or empty term leaves the start date as it is; the list has no 9-month term.
    QTest::newRow("no term") << "05/03/2550" << "" << "05/03/2550";
    QTest::newRow("term not in the list") << "05/03/2550" << "9 ด." << "05/03/2550";
    QTest::newRow("no date") << "" << "1 ด." << "";
}

void TestTerms::warrantyEndDate()
{
    QFETCH(QString, date);
    QFETCH(QString, term);
    QFETCH(QString, expected);
    ScriptedMessageService messages;
    QCOMPARE(WarrantyEndDate(date, term), expected);
    // A warranty end never shows a message in these rows, the clamped ones included.
    QVERIFY(messages.entries.isEmpty());
}

void TestTerms::warrantyNotANumber_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("term");

    // The blank mask, or letters in the month, fail with NotANumber for month and day terms alike.
    QTest::newRow("empty date, months") << "  /  /    " << "1 ด.";
    QTest::newRow("letters in the month, days") << "01/ab/2550" << "3 ว.";
}

void TestTerms::warrantyNotANumber()
{
    QFETCH(QString, date);
    QFETCH(QString, term);
    const Result<QString, DateSlip> end = ComputeWarrantyEndDate(date, term);
    QVERIFY(!end);
    QCOMPARE(end.slip(), DateSlip::NotANumber);
}

QTEST_APPLESS_MAIN(TestTerms)
#include "test_terms.moc"
