#include "data/money.h"
#include "data/numbers.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

// The expected figures are written out or computed here in whole numbers
// (ten-thousandths or satang), never by the code under test.

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double largest = std::numeric_limits<double>::max();

// n / d rounded half away from zero, in integers (d > 0).
qint64 divideHalfAway(qint64 n, qint64 d)
{
    const qint64 q = (std::llabs(n) * 2 + d) / (2 * d);
    return n < 0 ? -q : q;
}

} // namespace

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fromDouble_data();
    void fromDouble();
    void notANumberStays();
    void quickWayAgreesWithTheDecimalRule();
    void typedAndComputed_data();
    void typedAndComputed();
    void notNumbers_data();
    void notNumbers();
    void roundedToSatang_data();
    void roundedToSatang();
    void sumsInAnyOrder_data();
    void sumsInAnyOrder();
    void vatOnNet_data();
    void vatOnNet();
    void vatTakenOut_data();
    void vatTakenOut();
    void vatSplitsAddUp();
    void hugeAmounts_data();
    void hugeAmounts();
    void storedDoubles();
};

void TestMoney::fromDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("money");  // four decimals
    QTest::addColumn<double>("twoDecimals");

    QTest::newRow("half of the fourth decimal") << 0.00005 << 0.0001 << 0.0;
    QTest::newRow("fifth decimal") << 1.23456 << 1.2346 << 1.23;
    QTest::newRow("negative half") << -1.23455 << -1.2346 << -1.23;
    QTest::newRow("2.675") << 2.675 << 2.675 << 2.68;
    QTest::newRow("-2.675") << -2.675 << -2.675 << -2.68;
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << 0.3 << 0.3;
    QTest::newRow("large amount") << 12345678.123456 << 12345678.1235 << 12345678.12;
    QTest::newRow("under half a unit, negative") << -0.00004 << 0.0 << 0.0;
    // From 10^15 on a double has no digits past the third decimal: kept as it
    // is, up to the largest double (15 digits would round it to infinity).
    QTest::newRow("10^15 and an eighth") << 1e15 + 0.125 << 1e15 + 0.125 << 1e15 + 0.125;
    QTest::newRow("2^53 + 2") << 9007199254740994.0 << 9007199254740994.0 << 9007199254740994.0;
    QTest::newRow("largest double") << largest << largest << largest;
    QTest::newRow("lowest double") << -largest << -largest << -largest;
    QTest::newRow("infinity stays") << inf << inf << inf;
    QTest::newRow("minus infinity stays") << -inf << -inf << -inf;
}

void TestMoney::fromDouble()
{
    QFETCH(double, value);
    QFETCH(double, money);
    QFETCH(double, twoDecimals);
    // Exact comparisons: the rounded value must be the double of the decimal.
    const double m = Money::fromDouble(value).toDouble();
    const double s = Money::fromDoubleToSatang(value).toDouble();
    QVERIFY2(m == money, qPrintable(QString::number(m, 'g', 17)));
    QVERIFY2(s == twoDecimals, qPrintable(QString::number(s, 'g', 17)));
    QVERIFY(!std::signbit(m) || m != 0); // never "-0"
}

void TestMoney::notANumberStays()
{
    // NaN is no amount: it comes back as NaN, never as 0, for the checks to
    // see, and whatever it is added to becomes NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QVERIFY(std::isnan(Money::fromDouble(nan).toDouble()));
    QVERIFY(std::isnan(Money::fromDoubleToSatang(nan).toDouble()));
    QVERIFY(std::isnan((Money::fromDouble(1.5) + Money::fromDouble(nan)).toDouble()));
    QVERIFY(std::isnan((Money::fromDouble(inf) - Money::fromDouble(inf)).toDouble()));
    QVERIFY(!(Money::fromDouble(nan) == Money::fromDouble(nan)));
    QVERIFY(!(Money::fromDouble(nan) > Money()) && !(Money::fromDouble(nan) < Money()));
}

void TestMoney::quickWayAgreesWithTheDecimalRule()
{
    // The quick way far from a tie gives exactly what rounding the decimal
    // digits gives, for typed amounts, computed sums and values at ties.
    QRandomGenerator random(20261213);
    auto decimalRule = [](double v) { return FormatNumber(v, QStringLiteral("0.0000")).toDouble(); };
    for (int i = 0; i < 200000; ++i) {
        const double magnitude = std::pow(10.0, random.bounded(11)); // 1 .. 1e10
        double v = (random.generateDouble() - 0.5) * magnitude;
        switch (i % 4) {
        case 1: v = std::round(v * 100) / 100; break;           // a typed amount
        case 2: v = std::round(v * 10000) / 10000 + 0.00005; break; // a tie of the fifth decimal
        case 3: v = std::round(v * 100) / 100 * 1.07; break;     // an amount with tax
        default: break;
        }
        QVERIFY2(Money::fromDouble(v).toDouble() == decimalRule(v), qPrintable(QString::number(v, 'g', 17)));
    }
}

void TestMoney::typedAndComputed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("computed"); // the same number reached in doubles
    QTest::addColumn<qint64>("units");    // to four decimals
    QTest::addColumn<qint64>("satang");   // to the satang, directly

    // Doubles just under the tie (1.005 is 1.00499999999999989...): taken as
    // typed, so they round up as the text does; binary rounding gives 1.00.
    QTest::newRow("half a satang") << "0.005" << 0.005 << qint64(50) << qint64(1);
    QTest::newRow("1.005") << "1.005" << 1.005 << qint64(10050) << qint64(101);
    QTest::newRow("2.675") << "2.675" << 2.675 << qint64(26750) << qint64(268);
    QTest::newRow("2.675 reached by a product") << "2.675" << 1.07 * 2.5 << qint64(26750) << qint64(268);
    QTest::newRow("1.015 reached by a sum") << "1.015" << 1.0 + 0.015 << qint64(10150) << qint64(102);
    QTest::newRow("negative 2.675") << "-2.675" << -2.675 << qint64(-26750) << qint64(-268);
    QTest::newRow("negative half a satang") << "-0.005" << -0.005 << qint64(-50) << qint64(-1);
    // Under half a satang, but a half of the fifth decimal: 0.0050 to four
    // decimals, no satang when taken directly (not through four decimals).
    QTest::newRow("just under half a satang") << "0.00499" << 0.00499 << qint64(50) << qint64(0);
    QTest::newRow("half a unit") << "0.00005" << 0.00005 << qint64(1) << qint64(0);
    QTest::newRow("under half a unit") << "0.000049999" << 0.000049999 << qint64(0) << qint64(0);
    QTest::newRow("carry into baht") << "0.99995" << 0.99995 << qint64(10000) << qint64(100);
    QTest::newRow("carry through nines") << "99999.999951" << 99999.999951 << qint64(1000000000) << qint64(10000000);
    QTest::newRow("blanks and a sign") << "  +12.5 " << 12.5 << qint64(125000) << qint64(1250);
    QTest::newRow("no integer digits") << ".25" << 0.25 << qint64(2500) << qint64(25);
    QTest::newRow("no fraction digits") << "7." << 7.0 << qint64(70000) << qint64(700);
    QTest::newRow("leading zeros") << "000000000000000000000012.34" << 12.34 << qint64(123400) << qint64(1234);
    QTest::newRow("an exponent") << "1.5e3" << 1500.0 << qint64(15000000) << qint64(150000);
    QTest::newRow("a hundred thousand million less a satang")
        << "99999999999.99" << 99999999999.99 << qint64(999999999999900) << qint64(9999999999999);
    QTest::newRow("negative zero") << "-0.00001" << -0.00001 << qint64(0) << qint64(0);
}

void TestMoney::typedAndComputed()
{
    QFETCH(QString, typed);
    QFETCH(double, computed);
    QFETCH(qint64, units);
    QFETCH(qint64, satang);
    const std::optional<Money> fromText = Money::fromText(typed);
    const std::optional<Money> fromTextToSatang = Money::fromTextToSatang(typed);
    QVERIFY(fromText && fromTextToSatang);
    QCOMPARE(fromText->units(), units);
    QCOMPARE(fromTextToSatang->units(), satang * Money::UnitsPerSatang);
    QCOMPARE(Money::fromDouble(computed).units(), units);
    QCOMPARE(Money::fromDoubleToSatang(computed).units(), satang * Money::UnitsPerSatang);
    // Stored as the double nearest the decimal.
    QCOMPARE(fromText->toDouble(), QString::number(double(units) / 10000, 'f', 4).toDouble());
    QVERIFY(!std::signbit(fromText->toDouble()) || units != 0);
}

void TestMoney::notNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
    QTest::newRow("letters") << "abc";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("grouped") << "1,000.00";
    QTest::newRow("a sign alone") << "-";
    QTest::newRow("infinity") << "inf";
    QTest::newRow("beyond the largest double") << "1e309";
    QTest::newRow("not a number") << "nan";
}

void TestMoney::notNumbers()
{
    QFETCH(QString, text);
    QVERIFY(!Money::fromText(text));
    QVERIFY(!Money::fromTextToSatang(text));
}

void TestMoney::roundedToSatang_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<qint64>("satang");
    QTest::newRow("half a satang up") << qint64(50) << qint64(1);
    QTest::newRow("under half a satang") << qint64(49) << qint64(0);
    QTest::newRow("negative half a satang away from zero") << qint64(-50) << qint64(-1);
    QTest::newRow("negative under half") << qint64(-49) << qint64(0);
    QTest::newRow("2.6750") << qint64(26750) << qint64(268);
    QTest::newRow("2.6749") << qint64(26749) << qint64(267);
    QTest::newRow("carry into baht") << qint64(9950) << qint64(100);
    QTest::newRow("whole") << qint64(1230000) << qint64(12300);
}

void TestMoney::roundedToSatang()
{
    QFETCH(qint64, units);
    QFETCH(qint64, satang);
    QCOMPARE(Money::fromUnits(units).roundedToSatang(), Money::fromSatang(satang));
    QCOMPARE(Money::fromUnits(units).roundedToSatang().units(), satang * 100);
}

void TestMoney::sumsInAnyOrder_data()
{
    QTest::addColumn<QList<double>>("amounts");
    QTest::addColumn<qint64>("units");
    // Added as doubles, one order comes to 1.615 and the other just under
    // it: a satang apart once shown.
    QTest::newRow("1.615 either way") << QList<double>{1.269, 0.03, 0.316} << qint64(16150);
    QTest::newRow("a hundred tenths") << QList<double>(100, 0.1) << qint64(100000);
    QTest::newRow("tenths and a large amount") << QList<double>{1e8, 0.1, 0.2, -1e8, 0.3} << qint64(6000);
    // Each amount is taken to four decimals as it is added: two amounts
    // under half a unit add nothing, in any order.
    QTest::newRow("parts of a unit") << QList<double>{0.00004, 0.00004, 1.0} << qint64(10000);
    QTest::newRow("negative amounts") << QList<double>{-2.675, 1.005, -0.00005} << qint64(-16701);
}

void TestMoney::sumsInAnyOrder()
{
    QFETCH(QList<double>, amounts);
    QFETCH(qint64, units);
    Money forward, backward;
    for (double a : amounts) forward += Money::fromDouble(a);
    for (auto a = amounts.crbegin(); a != amounts.crend(); ++a) backward += Money::fromDouble(*a);
    QCOMPARE(forward.units(), units);
    QCOMPARE(backward.units(), units);
    QCOMPARE(forward.roundedToSatang(), backward.roundedToSatang());
    Money less = forward;
    for (double a : amounts) less -= Money::fromDouble(a);
    QVERIFY(less.isZero());
}

void TestMoney::vatOnNet_data()
{
    QTest::addColumn<qint64>("net"); // units
    QTest::addColumn<int>("rate");
    QTest::newRow("107.00 at 7") << qint64(1070000) << 7;
    QTest::newRow("a tie of the fifth decimal") << qint64(50) << 7;   // 0.00035
    QTest::newRow("107.005 at 7") << qint64(1070050) << 7;           // 7.49035
    QTest::newRow("one unit") << qint64(1) << 7;
    QTest::newRow("negative tie") << qint64(-50) << 7;
    QTest::newRow("at 10") << qint64(12345) << 10;
    QTest::newRow("at 0") << qint64(9999) << 0;
    QTest::newRow("large") << qint64(999999999999900) << 7;          // 99,999,999,999.99
}

void TestMoney::vatOnNet()
{
    QFETCH(qint64, net);
    QFETCH(int, rate);
    QCOMPARE(Money::fromUnits(net).vatOn(rate).units(), divideHalfAway(net * rate, 100));
}

void TestMoney::vatTakenOut_data()
{
    QTest::addColumn<qint64>("price"); // units, VAT included
    QTest::addColumn<int>("rate");
    QTest::newRow("107.00 at 7") << qint64(1070000) << 7;
    QTest::newRow("1.00 at 7") << qint64(10000) << 7;
    QTest::newRow("0.01 at 7") << qint64(100) << 7;
    QTest::newRow("one unit") << qint64(1) << 7;
    QTest::newRow("8 units") << qint64(8) << 7; // 0.5234 units of VAT
    QTest::newRow("negative") << qint64(-1070050) << 7;
    QTest::newRow("at 10") << qint64(10000) << 10;
    QTest::newRow("at 0") << qint64(10000) << 0;
    QTest::newRow("large") << qint64(999999999999900) << 7;
}

void TestMoney::vatTakenOut()
{
    QFETCH(qint64, price);
    QFETCH(int, rate);
    // VAT = price × rate / (100 + rate): never exactly half a unit for 7 and
    // 10, so the decimal rule and the integer quotient must agree.
    const qint64 vat = divideHalfAway(price * rate, 100 + rate);
    const Money::VatSplit split = Money::fromUnits(price).splitIncludedVat(rate);
    QCOMPARE(split.vat.units(), vat);
    QCOMPARE(split.net.units(), price - vat);
}

void TestMoney::vatSplitsAddUp()
{
    // Every price of the first ten baht: the two parts add up to the price
    // and the VAT is the integer quotient.
    for (qint64 price = 0; price <= 100000; ++price) {
        const Money::VatSplit split = Money::fromUnits(price).splitIncludedVat(7);
        QVERIFY2(split.vat.units() == divideHalfAway(price * 7, 107), qPrintable(QString::number(price)));
        QVERIFY(split.net + split.vat == Money::fromUnits(price));
    }
}

void TestMoney::hugeAmounts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("counted");
    QTest::newRow("a hundred thousand million") << 1e11 << true;
    QTest::newRow("just under 10^14") << 99999999999999.9 << true;
    QTest::newRow("10^14") << 1e14 << false;
    QTest::newRow("minus 10^14") << -1e14 << false;
    QTest::newRow("10^15") << 1e15 << false;
    QTest::newRow("largest double") << largest << false;
}

void TestMoney::hugeAmounts()
{
    QFETCH(double, value);
    QFETCH(bool, counted);
    const Money m = Money::fromDouble(value);
    QCOMPARE(m.isCounted(), counted);
    QCOMPARE(m.toDouble(), value);
    // Adding to itself never wraps around: the sum keeps its sign and size
    // (beyond 10^14 to the 15 digits a double keeps of a typed number).
    const Money twice = m + m;
    QVERIFY2(twice.toDouble() == 2 * value || std::fabs(twice.toDouble() - 2 * value) <= std::fabs(value) * 1e-14,
             qPrintable(QString::number(twice.toDouble(), 'g', 17)));
    QVERIFY((m - m).isZero());
    QCOMPARE((-m).toDouble(), -value);
    QVERIFY(value > 0 ? twice > m : twice < m);
}

void TestMoney::storedDoubles()
{
    // The extremes of the count: kept as doubles (to 15 digits, as a double
    // of that size is taken), nothing wraps.
    const Money top = Money::fromUnits(std::numeric_limits<qint64>::max());
    const Money bottom = Money::fromUnits(std::numeric_limits<qint64>::min());
    QVERIFY(!top.isCounted() && !bottom.isCounted());
    QCOMPARE(top.toDouble(), 922337203685478.0);
    QCOMPARE(bottom.toDouble(), -922337203685478.0);
    QVERIFY(bottom < top);
    // A satang count beyond what is counted.
    QCOMPARE(Money::fromSatang(std::numeric_limits<qint64>::max()).toDouble(), 92233720368547758.07);
    // Between 2^53 units and 10^18 a count is still exact and read back as
    // the double nearest the decimal.
    const Money big = Money::fromUnits(123456789012345678);
    QVERIFY(big.isCounted());
    QCOMPARE(big.toDouble(), 12345678901234.5678);
    QCOMPARE((big + Money::fromUnits(1)).units(), qint64(123456789012345679));
}

QTEST_APPLESS_MAIN(TestMoney)
#include "test_money.moc"
