/*
 * Turns trade lines into amounts kept as fixed-point Money. TradeLineAmountFor gives each line's
 * price, tax and total, taking tax out of included-VAT prices, adding it on top, or ignoring it.
 * TradeTotalsFor sums those line by line and applies the header discount for kinds that count it.
 * TradeBillGroup builds a grouping text from the due date, kind and party.
 */
#include "trade/traderules.h"

#include "data/money.h"
#include "data/numbers.h"

namespace {

// The kinds whose printed prices may include VAT (quorvexsys.TYPE_VAT).
bool taxTakenOut(const TradeKind& kind, bool pricesIncludeVat)
{
    // Only kinds 2 and 8 ever take tax out of the price.
    return pricesIncludeVat && (kind.digit == 2 || kind.digit == 8);
}

} // namespace

TradeLineAmount TradeLineAmountFor(const TradeKind& kind, bool pricesIncludeVat, double quantity, double unitPrice,
                                   double discountPercent, double taxRate)
{
    // Summed as fixed-point amounts of four decimals, as every amount is.
    const double gross = quantity * unitPrice;
    // Example: 3 at 100 with 10% gives gross 300 and net 270.
    const Money net = Money::fromDouble(gross - discountPercent / 100 * gross);
    TradeLineAmount a;
    if (!kind.vat) {
        a.price = a.total = net.toDouble();
    } else if (taxTakenOut(kind, pricesIncludeVat)) {
        // Included VAT: the net amount is split into price and tax, and the total stays the net
        // amount.
        const Money::VatSplit split = net.splitIncludedVat(taxRate);
        a.tax = split.vat.toDouble();
        a.price = split.net.toDouble();
        a.total = net.toDouble();
    } else {
        const Money tax = net.vatOn(taxRate);
        a.price = net.toDouble();
        a.tax = tax.toDouble();
        a.total = (net + tax).toDouble();
    }
    return a;
}

TradeTotals TradeTotalsFor(const TradeKind& kind, bool pricesIncludeVat, const QList<TradeLineValues>& lines,
                           double headerDiscount)
{
    TradeTotals t;
    Money beforeTax, tax;
    for (const TradeLineValues& l : lines) {
        const TradeLineAmount a =
            TradeLineAmountFor(kind, pricesIncludeVat, l.quantity, l.unitPrice, l.discount, l.taxRate);
        beforeTax += Money::fromDouble(a.price);
        tax += Money::fromDouble(a.tax);
    }
    t.beforeTax = beforeTax.toDouble();
    t.tax = tax.toDouble();
    // The discount as typed (not rounded itself): the grand total is rounded once.
    t.appliedDiscount = kind.discountCounts() ? AppliedDiscount(headerDiscount, t.beforeTax) : 0;
    // Discount kinds subtract the discount and add no tax; other kinds add the summed tax.
    t.grandTotal = (kind.discountCounts() ? Money::fromDouble(t.beforeTax - t.appliedDiscount) : beforeTax + tax).toDouble();
    return t;
}

QString TradeBillGroup(const QString& dueDate, const TradeKind& kind, const QString& partyCode)
{
    // Characters 9–10 then 4–5 of the due date, followed by the kind text and the party code.
    return dueDate.mid(8, 2) + dueDate.mid(3, 2) + kind.kindText() + partyCode;
}
