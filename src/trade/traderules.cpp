#include "trade/traderules.h"

#include "data/numbers.h"

namespace {

// The kinds whose printed prices may include VAT (quorvexsys.TYPE_VAT).
bool taxTakenOut(const TradeKind& kind, bool pricesIncludeVat)
{
    return pricesIncludeVat && (kind.digit == 2 || kind.digit == 8);
}

} // namespace

TradeLineAmount TradeLineAmountFor(const TradeKind& kind, bool pricesIncludeVat, double quantity, double unitPrice,
                                   double discountPercent, double taxRate)
{
    // Summed as fixed-point amounts of four decimals, as every amount is.
    const double gross = quantity * unitPrice;
    const double net = RoundMoney(gross - discountPercent / 100 * gross);
    TradeLineAmount a;
    if (!kind.vat) {
        a.price = a.total = net;
    } else if (taxTakenOut(kind, pricesIncludeVat)) {
        a.tax = RoundMoney(net - net / ((taxRate + 100) / 100));
        a.price = RoundMoney(net - a.tax);
        a.total = net;
    } else {
        a.price = net;
        a.tax = RoundMoney(net * taxRate / 100);
        a.total = RoundMoney(net + a.tax);
    }
    return a;
}

TradeTotals TradeTotalsFor(const TradeKind& kind, bool pricesIncludeVat, const QList<TradeLineValues>& lines,
                           double headerDiscount)
{
    TradeTotals t;
    for (const TradeLineValues& l : lines) {
        const TradeLineAmount a =
            TradeLineAmountFor(kind, pricesIncludeVat, l.quantity, l.unitPrice, l.discount, l.taxRate);
        t.beforeTax = RoundMoney(t.beforeTax + a.price);
        t.tax = RoundMoney(t.tax + a.tax);
    }
    t.appliedDiscount = kind.discountCounts() ? AppliedDiscount(headerDiscount, t.beforeTax) : 0;
    t.grandTotal = RoundMoney(kind.discountCounts() ? t.beforeTax - t.appliedDiscount : t.beforeTax + t.tax);
    return t;
}

QString TradeBillGroup(const QString& dueDate, const TradeKind& kind, const QString& partyCode)
{
    return dueDate.mid(8, 2) + dueDate.mid(3, 2) + kind.kindText() + partyCode;
}
