/*
 * Data-driven Qt tests for the number helpers: text for a double under a pattern, reading that
 * text back, telling whether a text is a number, zero padding, and checking a line's quantity,
 * price and percent discount and an overall discount against a sum. Each _data slot fills a table
 * of rows, and its twin slot fetches the columns of one row, makes one call and compares the
 * result. The checks must also give a text to show exactly when they report a slip. IsNumberText
 * runs inside a ScriptedMessageService, which catches any message it shows so the test can compare
 * it.
 */
#include "data/numbers.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"

#include <QtTest>

#include <cmath>
#include <limits>

class TestNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formatNumber_data();
    void formatNumber();
    void largestShownReadsBack();
    void isNumberText_data();
    void isNumberText();
    void zeroPad_data();
    void zeroPad();
    void lineFigures_data();
    void lineFigures();
    void overallDiscount_data();
    void overallDiscount();
};

// # marks an optional digit and 0 a required one; a comma turns on grouping by threes, which goes
// on past the pattern's width, so 1234567890 becomes 1,234,567,890.00 under a pattern with room
// for eight integer digits, and extra integer digits are never cut.
void TestNumbers::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    QTest::newRow("grouped money") << 1234567.891 << "###,###,##0.00" << "1,234,567.89";
    QTest::newRow("zero money") << 0.0 << "###,###,##0.00" << "0.00";
    QTest::newRow("under a thousand, no comma") << 999.5 << "##,###,##0.00" << "999.50";
    QTest::newRow("negative grouped") << -1234.5 << "##,###,##0.00" << "-1,234.50";
    // The rounding carry runs through every digit: 999.995 becomes 1000.00, and the grouping is
    // applied to the new four-digit integer part.
    QTest::newRow("rounding carries into a new group") << 999.995 << "###,###,##0.00" << "1,000.00";
    QTest::newRow("beyond the pattern's places") << 1234567890.0 << "##,###,##0.00" << "1,234,567,890.00";
    // 2.675 and 1.005 are stored as doubles slightly below the typed values, so rounding the
    // stored double would give 2.67 and 1.00; the expected texts need the number rounded as typed.
    QTest::newRow("2.675 as typed") << 2.675 << "0.00" << "2.68";
    QTest::newRow("1.005 as typed") << 1.005 << "0.00" << "1.01";
    // 0.125 is exact in binary and sits on the half; rounding half away from zero gives 0.13,
    // where rounding half to even would give 0.12.
    QTest::newRow("0.125 as typed") << 0.125 << "0.00" << "0.13";
    QTest::newRow("just under half") << 1.0049 << "0.00" << "1.00";
    QTest::newRow("half away from zero when negative") << -0.125 << "0.00" << "-0.13";
    QTest::newRow("no minus on a rounded zero") << -0.004 << "0.00" << "0.00";
    // 0.1 + 0.2 is the double 0.30000000000000004, whose extra digits must not show.
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0.00" << "0.30";
    QTest::newRow("tiny value") << 1e-20 << "0.00" << "0.00";
    // From 10^15 on at 20 significant digits: the double itself.
    QTest::newRow("19 digits, as the double holds them") << 1234567890123456789.0 << "#######0.00"
                                                        << "1234567890123456768.00";
    // Doubles near 1e15 are spaced 0.125 apart, so 1e15 + 0.125 is exact, and the exact half
    // rounds away from zero to .13.
    QTest::newRow("10^15 and an eighth") << 1e15 + 0.125 << "0.00" << "1000000000000000.13";
    // Below 10^15 the expected text is what rounding to 15 significant digits gives:
    // 999999999999999.9 has sixteen and rounds up to 10^15.
    QTest::newRow("just under 10^15") << 999999999999999.9 << "0.00" << "1000000000000000.00";
    QTest::newRow("leading zeros") << 5.0 << "000000000.00" << "000000005.00";
    QTest::newRow("leading zeros, ten digits") << 1234567890.5 << "000000000.00" << "1234567890.50";
    QTest::newRow("no grouping") << 12345678.9 << "#######0.00" << "12345678.90";
    QTest::newRow("no grouping, nine digits") << 123456789.0 << "#######0.00" << "123456789.00";
    QTest::newRow("no grouping, fraction only") << 0.5 << "#######0.00" << "0.50";

    // "##.#" has no required digit: trailing zero decimals drop, a zero
    // shows nothing, a value under one has no integer digit.
    QTest::newRow("optional: whole") << 7.0 << "##.#" << "7";
    QTest::newRow("optional: half") << 7.5 << "##.#" << "7.5";
    QTest::newRow("optional: zero") << 0.0 << "##.#" << "";
    QTest::newRow("optional: rounds up") << 7.25 << "##.#" << "7.3";
    QTest::newRow("optional: rounds to whole") << 7.04 << "##.#" << "7";
    QTest::newRow("optional: under one") << 0.5 << "##.#" << ".5";
    QTest::newRow("optional: wider than pattern") << 123.4 << "##.#" << "123.4";
    QTest::newRow("optional: negative") << -7.5 << "##.#" << "-7.5";
    // The sign follows the rounded value, so -0.04 loses its minus along with its digits.
    QTest::newRow("optional: negative to zero") << -0.04 << "##.#" << "";
}

void TestNumbers::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(FormatNumber(value, pattern), expected);
}

void TestNumbers::largestShownReadsBack()
{
    // Rounded to 15 digits the largest double would be shown as a number
    // beyond it, which reads as infinity.
    for (double v : {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 1.7976931348623e308}) {
        // The "0.00" pattern writes all 309 integer digits; ReadNumber must return a value equal
        // to the original bit for bit, and an empty optional or infinity fails the check.
        const std::optional<double> back = ReadNumber(FormatNumber(v, QStringLiteral("0.00")));
        QVERIFY2(back && *back == v, qPrintable(QString::number(v, 'g', 17)));
    }
}

void TestNumbers::isNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");

    QTest::newRow("decimal") << "12.5" << true;
    QTest::newRow("negative") << "-3" << true;
    QTest::newRow("blanks around") << " 7 " << true;
    QTest::newRow("exponent") << "1e3" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letters") << "abc" << false;
    // Grouped text, as FormatNumber writes it with a comma pattern, does not count as a number
    // here.
    QTest::newRow("thousands separator") << "1,000" << false;
    QTest::newRow("trailing letter") << "12a" << false;
    QTest::newRow("point alone") << "." << false;
    // Only finite decimal forms count: inf is refused, though strtod would accept it.
    QTest::newRow("infinity") << "inf" << false;
}

void TestNumbers::isNumberText()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    // The service collects the texts shown while it lives; a refused text must show exactly the
    // one message, trailing blank included, and an accepted text none.
    ScriptedMessageService messages;
    QCOMPARE(IsNumberText(text), expected);
    QCOMPARE(messages.texts(), expected ? QStringList() : QStringList{"ตัวเลข...ไม่ถูกต้อง "});
}

void TestNumbers::zeroPad_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");

    // ZeroPad trims blanks first, pads with leading zeros up to the width, never cuts a longer
    // text, and gives an empty text, not zeros, when nothing is left after trimming.
    QTest::newRow("short") << "12" << 6 << "000012";
    QTest::newRow("trimmed first") << " 12 " << 6 << "000012";
    QTest::newRow("exact width") << "123456" << 6 << "123456";
    QTest::newRow("longer stays") << "1234567" << 6 << "1234567";
    QTest::newRow("empty") << "" << 6 << "";
    QTest::newRow("blanks only") << "   " << 6 << "";
}

void TestNumbers::zeroPad()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, expected);
    QCOMPARE(ZeroPad(text, width), expected);
}

// QTest columns need the enum types declared as metatypes; without these the addColumn calls below
// do not compile.
Q_DECLARE_METATYPE(LineSlip)
Q_DECLARE_METATYPE(DiscountSlip)

// What a line of a visit, a trade document or a product set may hold.
void TestNumbers::lineFigures_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discount"); // percent
    QTest::addColumn<LineSlip>("expected");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("a plain line") << 2.0 << 150.0 << 10.0 << LineSlip::None;
    QTest::newRow("a free item") << 1.0 << 0.0 << 0.0 << LineSlip::None;
    // A 100 percent discount is allowed; only values above 100 are out of range, as 100.01 shows.
    QTest::newRow("all of it off") << 1.0 << 150.0 << 100.0 << LineSlip::None;
    QTest::newRow("a fraction of a unit") << 0.5 << 99.99 << 0.0 << LineSlip::None;
    QTest::newRow("no quantity") << 0.0 << 100.0 << 0.0 << LineSlip::NoQuantity;
    QTest::newRow("a negative quantity") << -2.0 << 100.0 << 0.0 << LineSlip::NoQuantity;
    QTest::newRow("a negative price") << 1.0 << -2.0 << 0.0 << LineSlip::NegativePrice;
    QTest::newRow("a negative price, a cent") << 1.0 << -0.01 << 0.0 << LineSlip::NegativePrice;
    QTest::newRow("150 percent off") << 1.0 << 100.0 << 150.0 << LineSlip::DiscountOutOfRange;
    QTest::newRow("just over 100 percent") << 1.0 << 100.0 << 100.01 << LineSlip::DiscountOutOfRange;
    QTest::newRow("a negative discount") << 1.0 << 100.0 << -10.0 << LineSlip::DiscountOutOfRange;
    QTest::newRow("a discount of 1e308") << 1.0 << 100.0 << 1e308 << LineSlip::DiscountOutOfRange;
    QTest::newRow("a discount that is no number") << 1.0 << 100.0 << nan << LineSlip::DiscountOutOfRange;
    // Quantity alone can exceed the limit: 1e12 is refused even at a price of 0, so the check is
    // not only on the gross amount.
    QTest::newRow("a huge quantity") << 1e12 << 1.0 << 0.0 << LineSlip::TooLarge;
    QTest::newRow("a huge quantity of a free item") << 1e12 << 0.0 << 0.0 << LineSlip::TooLarge;
    QTest::newRow("a price of 1e308") << 1.0 << 1e308 << 0.0 << LineSlip::TooLarge;
    // -1e308 must come out as too large and not as a negative price, so size is judged before the
    // sign of the price.
    QTest::newRow("a price of -1e308") << 1.0 << -1e308 << 0.0 << LineSlip::TooLarge;
    // 1e6 × 1e6 = 1e12 is refused while 1e5 × 999999.99 ≈ 9.99999999e10 passes, which puts the
    // gross limit between the two.
    QTest::newRow("a gross amount beyond the limit") << 1e6 << 1e6 << 0.0 << LineSlip::TooLarge;
    QTest::newRow("a gross amount just under it") << 1e5 << 999999.99 << 0.0 << LineSlip::None;
    // A NaN quantity must come out TooLarge, not NoQuantity, and an infinite price the same.
    QTest::newRow("a quantity that is no number") << nan << 1.0 << 0.0 << LineSlip::TooLarge;
    QTest::newRow("an endless price") << 1.0 << inf << 0.0 << LineSlip::TooLarge;
}

void TestNumbers::lineFigures()
{
    QFETCH(double, quantity);
    QFETCH(double, price);
    QFETCH(double, discount);
    QFETCH(LineSlip, expected);
    const LineSlip slip = CheckLineNumbers(quantity, price, discount);
    QCOMPARE(slip, expected);
    // Every slip but None must have a text to show, and None must have an empty one.
    QCOMPARE(LineSlipText(slip).isEmpty(), slip == LineSlip::None);
}

// The overall discount in baht of a lump-sum visit or a trade document
// against the sum of its lines, and what it takes off that sum.
void TestNumbers::overallDiscount_data()
{
    // The applied discount is the entered one held between 0 and the sum: a negative or NaN
    // discount applies 0, anything above the sum applies the sum, so 5000 off 200 applies 200.
    QTest::addColumn<double>("discount");
    QTest::addColumn<double>("sum");
    QTest::addColumn<bool>("hasLines");
    QTest::addColumn<DiscountSlip>("expected");
    QTest::addColumn<double>("applied");
    const double nan = std::numeric_limits<double>::quiet_NaN();

    QTest::newRow("part of the sum") << 20.0 << 270.0 << true << DiscountSlip::None << 20.0;
    QTest::newRow("none") << 0.0 << 270.0 << true << DiscountSlip::None << 0.0;
    QTest::newRow("the whole sum") << 270.0 << 270.0 << true << DiscountSlip::None << 270.0;
    QTest::newRow("the whole sum, summed in binary") << 0.3 << 0.1 + 0.2 << true << DiscountSlip::None << 0.3;
    QTest::newRow("a satang above the sum") << 270.01 << 270.0 << true << DiscountSlip::AboveSum << 270.0;
    QTest::newRow("5,000 off 200.00") << 5000.0 << 200.0 << true << DiscountSlip::AboveSum << 200.0;
    QTest::newRow("anything off lines worth 0") << 1.0 << 0.0 << true << DiscountSlip::AboveSum << 0.0;
    QTest::newRow("negative") << -50.0 << 600.0 << true << DiscountSlip::Negative << 0.0;
    // Negative and too-large discounts are reported with or without lines; only a plausible
    // discount waits for lines, as the last row shows.
    QTest::newRow("negative, no lines") << -50.0 << 0.0 << false << DiscountSlip::Negative << 0.0;
    QTest::newRow("1e308") << 1e308 << 600.0 << true << DiscountSlip::TooLarge << 600.0;
    QTest::newRow("1e308, no lines") << 1e308 << 0.0 << false << DiscountSlip::TooLarge << 0.0;
    // NaN counts as too large for the slip but applies 0, where 1e308 applies the whole sum.
    QTest::newRow("no number") << nan << 600.0 << true << DiscountSlip::TooLarge << 0.0;
    // A new document: the party's standing discount waits for the lines.
    QTest::newRow("no lines yet") << 50.0 << 0.0 << false << DiscountSlip::None << 0.0;
}

void TestNumbers::overallDiscount()
{
    QFETCH(double, discount);
    QFETCH(double, sum);
    QFETCH(bool, hasLines);
    QFETCH(DiscountSlip, expected);
    QFETCH(double, applied);
    const DiscountSlip slip = CheckOverallDiscount(discount, sum, hasLines);
    QCOMPARE(slip, expected);
    QCOMPARE(AppliedDiscount(discount, sum), applied);
    QCOMPARE(DiscountSlipText(slip, sum).isEmpty(), slip == DiscountSlip::None);
}

QTEST_APPLESS_MAIN(TestNumbers)
#include "test_numbers.moc"
