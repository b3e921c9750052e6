/*
 * Works out the money of a visit: each line's amount, the visit totals, the doctor's fee and the
 * billing key, plus a date reader that shows no messages. Totals are added up as Money values and
 * turned back into double only at the end. They come either from quantity × price or from the
 * stored SUM of each line. The tax mode picks between VAT added per line and an overall discount
 * in baht taken off the sum.
 */
#include "visit/visitrules.h"

#include "data/money.h"
#include "data/numbers.h"
#include "data/thaidate.h"

TaxMode TaxModeFromSetting(const QString& fPer1)
{
    // Only the exact text "0" gives lump-sum; an empty or missing setting gives VAT.
    return fPer1 == QLatin1String("0") ? TaxMode::LumpSum : TaxMode::Vat;
}

int VisitTaxRate(TaxMode mode) { return mode == TaxMode::Vat ? 7 : 0; }

LineAmount LineAmountFor(double quantity, double price, double discountPercent, double taxRate, TaxMode mode)
{
    const double gross = quantity * price;
    // A discount of zero or below is ignored. For example, 3 × 20 = 60 with 25% off gives 45.
    const Money sum = Money::fromDouble(discountPercent > 0 ? gross - discountPercent * gross / 100 : gross);
    const Money tax = mode == TaxMode::Vat ? sum.vatOn(taxRate) : Money();
    return {sum.toDouble(), tax.toDouble(), (sum + tax).toDouble()};
}

VisitTotals TotalsFromLines(const QList<VisitLine>& lines, TaxMode mode, double overallDiscount)
{
    VisitTotals t;
    // Each line's net and tax taken to four decimals, then added exactly.
    Money sum, tax;
    for (const VisitLine& l : lines) {
        const double gross = l.quantity * l.price;
        const double net = gross - (l.discount > 0 ? l.discount * gross / 100 : 0);
        sum += Money::fromDouble(net);
        if (mode == TaxMode::Vat && l.taxRate > 0) tax += Money::percentOf(net, l.taxRate);
        // A lump-sum visit has no tax rate, even when a copied line carries one.
        t.taxRate = mode == TaxMode::Vat ? l.taxRate : 0;
    }
    t.sum = sum.toDouble();
    t.tax = tax.toDouble();
    // With no lines, the applied discount and the total both stay 0, whatever discount was typed.
    if (lines.isEmpty()) return t;
    // The discount as typed (not rounded itself): the total is rounded once.
    t.appliedDiscount = mode == TaxMode::LumpSum ? AppliedDiscount(overallDiscount, t.sum) : 0;
    // Lump-sum: sum 500 with discount 120 gives 380. VAT: sum plus tax, and the overall discount
    // is not used.
    t.total = (mode == TaxMode::LumpSum ? Money::fromDouble(t.sum - t.appliedDiscount) : sum + tax).toDouble();
    return t;
}

VisitTotals TotalsFromStoredAmounts(const QList<VisitLine>& lines, TaxMode mode, double overallDiscount)
{
    VisitTotals t;
    Money sum, tax;
    for (const VisitLine& l : lines) {
        sum += Money::fromDouble(l.sum);
        if (mode == TaxMode::Vat) tax += Money::percentOf(l.sum, l.taxRate);
        t.taxRate = mode == TaxMode::Vat ? l.taxRate : 0;
    }
    t.sum = sum.toDouble();
    t.tax = tax.toDouble();
    t.appliedDiscount = mode == TaxMode::LumpSum ? AppliedDiscount(overallDiscount, t.sum) : 0;
    // There is no early return for an empty list here. The tax is zero in lump-sum mode because it
    // only builds up in VAT mode.
    t.total = (Money::fromDouble(t.sum - t.appliedDiscount) + tax).toDouble();
    return t;
}

double DoctorFee(double percent, double sum, double discount)
{
    // Percent 30, sum 1000 and discount 100 give 30% of 900, which is 270.
    return percent > 0 ? Money::percentOf(sum - discount, percent).toDouble() : 0;
}

QString BillingKey(const QString& visitDate, const QString& visitNumber, const QString& customerNo)
{
    // "31/01/2545" gives "45" and "01". The fifth character of the number is the one after the
    // 4-character prefix, which is the mode digit of the head.
    return visitDate.mid(8, 2) + visitDate.mid(3, 2) + visitNumber.mid(4, 1) + customerNo;
}

QDate ReadDateQuietly(const QString& dateText)
{
    if (!IsDateText(dateText)) return {};
    const DateParts p = *ReadDateParts(dateText); // a date text reads
    // The year is in the Buddhist era, so 2545 becomes 2002. Day 00 is refused here, and an
    // impossible day such as 31/02 makes QDate invalid.
    return p.day >= 1 ? QDate(p.year - 543, p.month, p.day) : QDate();
}
