// Line amounts, visit totals in both tax modes, the doctor's fee and the
// billing key.

#include "visit/visitrules.h"

#include <QtTest>

// Lets QTest data columns and QFETCH carry the TaxMode enum; addColumn<TaxMode> needs the type
// registered with the meta-type system.
Q_DECLARE_METATYPE(TaxMode)

class TestVisitRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineAmount_data();
    void lineAmount();
    void totals_data();
    void totals();
    void doctorFeeAndBillingKey();
    void quietDates_data();
    void quietDates();
};

void TestVisitRules::quietDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    // Years are Buddhist Era. 2550 less 543 is 2007, and 2551 is 2008, a leap year, so 29 February
    // is a real day there.
    QTest::newRow("a day") << "07/03/2550" << QDate(2007, 3, 7);
    QTest::newRow("leap day") << "29/02/2551" << QDate(2008, 2, 29);
    // A text that names no real day gives the null QDate, not a guessed date. This holds for day
    // 31 of a 28-day month, for day 00, for blanks and for letters.
    QTest::newRow("no such day") << "31/02/2549" << QDate();
    QTest::newRow("day 00") << "00/02/2549" << QDate();
    QTest::newRow("empty date") << "  /  /    " << QDate();
    QTest::newRow("letters") << "ab/cd/2550" << QDate();
}

void TestVisitRules::quietDates()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QCOMPARE(ReadDateQuietly(text), date);
}

void TestVisitRules::lineAmount_data()
{
    QTest::addColumn<TaxMode>("mode");
    QTest::addColumn<double>("qty");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("disc");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("sum");
    QTest::addColumn<double>("tax");
    QTest::addColumn<double>("total");
    // 2 × 150 = 300, and 10 % off leaves 270. In lump-sum mode no tax is added, although the
    // line's rate is 7.
    QTest::newRow("lump sum, 10 % off") << TaxMode::LumpSum << 2.0 << 150.0 << 10.0 << 7.0 << 270.0 << 0.0 << 270.0;
    // The same line under VAT: 7 % of the discounted 270 is 18.9, so the total is 288.9.
    QTest::newRow("VAT, 10 % off") << TaxMode::Vat << 2.0 << 150.0 << 10.0 << 7.0 << 270.0 << 18.9 << 288.9;
    // 3 × 0.1 = 0.3, and 7 % of it is 0.021. The amounts below a cent are expected as they are,
    // not as 0.02.
    QTest::newRow("no discount") << TaxMode::Vat << 3.0 << 0.1 << 0.0 << 7.0 << 0.3 << 0.021 << 0.321;
    // A rate of 0 under VAT adds no tax.
    QTest::newRow("item without tax") << TaxMode::Vat << 1.0 << 200.0 << 0.0 << 0.0 << 200.0 << 0.0 << 200.0;
}

void TestVisitRules::lineAmount()
{
    QFETCH(TaxMode, mode);
    QFETCH(double, qty);
    QFETCH(double, price);
    QFETCH(double, disc);
    QFETCH(double, rate);
    QFETCH(double, sum);
    QFETCH(double, tax);
    QFETCH(double, total);
    const LineAmount a = LineAmountFor(qty, price, disc, rate, mode);
    QCOMPARE(a.sum, sum);
    QCOMPARE(a.tax, tax);
    QCOMPARE(a.total, total);
}

void TestVisitRules::totals_data()
{
    QTest::addColumn<TaxMode>("mode");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("expected"); // sum tax total rate, from lines then from stored amounts
    // The text lists sum, tax, total and rate twice: first worked out from the line's quantities,
    // then from its stored amounts, and both halves must agree. Taking 20 off 270 leaves 250, and
    // lump sum reports a rate of 0.
    QTest::newRow("lump sum with overall discount") << TaxMode::LumpSum << 20.0 << "270 0 250 0 | 270 0 250 0";
    // Under VAT the overall discount is not taken off. The total is 270 + 18.9, and the rate
    // reported is the line's 7.
    QTest::newRow("VAT ignores the discount") << TaxMode::Vat << 20.0 << "270 18.9 288.9 7 | 270 18.9 288.9 7";
    // A discount takes off no more than the sum, and a negative one nothing.
    QTest::newRow("lump sum, discount above the sum") << TaxMode::LumpSum << 5000.0 << "270 0 0 0 | 270 0 0 0";
    // A discount equal to the sum brings the total to exactly 0.
    QTest::newRow("lump sum, discount of the whole sum") << TaxMode::LumpSum << 270.0 << "270 0 0 0 | 270 0 0 0";
    QTest::newRow("lump sum, negative discount") << TaxMode::LumpSum << -50.0 << "270 0 270 0 | 270 0 270 0";
}

void TestVisitRules::totals()
{
    QFETCH(TaxMode, mode);
    QFETCH(double, discount);
    QFETCH(QString, expected);
    // One line: quantity 2, price 150, 10 % off, rate 7 and stored amount 270. These are the same
    // numbers as the first lineAmount rows.
    const QList<VisitLine> lines = {{2, 150, 10, 7, 270}};
    // Formats the four fields with arg's default 'g' form, so 270.0 prints as 270 and 18.9 as
    // 18.9.
    auto text = [](const VisitTotals& t) {
        return QStringLiteral("%1 %2 %3 %4").arg(t.sum).arg(t.tax).arg(t.total).arg(t.taxRate);
    };
    QCOMPARE(text(TotalsFromLines(lines, mode, discount)) + QStringLiteral(" | ") +
                 text(TotalsFromStoredAmounts(lines, mode, discount)),
             expected);
    // No lines: everything 0.
    QCOMPARE(text(TotalsFromLines({}, mode, discount)), QStringLiteral("0 0 0 0"));
    // The visit saved without lines agrees: its total is not the discount's negative.
    QCOMPARE(text(TotalsFromStoredAmounts({}, mode, discount)), QStringLiteral("0 0 0 0"));
    // With nothing to discount, none of the 20, 5000 or −50 counts as applied.
    QCOMPARE(TotalsFromStoredAmounts({}, mode, discount).appliedDiscount, 0.0);
}

void TestVisitRules::doctorFeeAndBillingKey()
{
    // The fee is 30 % of the sum less the discount: (1000 − 100) × 0.30 = 270.
    QCOMPARE(DoctorFee(30, 1000, 100), 270.0);
    // A share of 0 gives no fee, whatever the amounts.
    QCOMPARE(DoctorFee(0, 1000, 100), 0.0);
    // The doctor's share of a visit whose discount was above its sum: nothing, never a debt.
    const VisitTotals over = TotalsFromLines({{1, 200, 0, 0, 200}}, TaxMode::LumpSum, 5000);
    QCOMPARE(DoctorFee(30, over.sum, over.appliedDiscount), 0.0);
    QCOMPARE(BillingKey(QStringLiteral("07/03/2550"), QStringLiteral("SV012000001"), QStringLiteral("000372")),
             QStringLiteral("50032000372"));
    // Money added as fixed-point amounts: a hundred lines of 0.1 make 10.
    QList<VisitLine> many(100, VisitLine{1, 0.1, 0, 0, 0.1});
    // Both ways of totalling must reach 10 from the hundred lines, whether adding stored amounts
    // or working out each line.
    QCOMPARE(TotalsFromStoredAmounts(many, TaxMode::LumpSum, 0).sum, 10.0);
    QCOMPARE(TotalsFromLines(many, TaxMode::LumpSum, 0).total, 10.0);
}

// These rules need no application object and no widgets, so the appless main is enough.
QTEST_APPLESS_MAIN(TestVisitRules)
#include "test_visitrules.moc"
