#pragma once
// The money rules of a trade document: the amounts of a line and the
// document totals from its lines. One rule for the screen, the store, the
// printouts and the tax ledgers.
//
// Line (Q quantity, U price per unit, P discount percent, R the item's tax
// rate): N = Q × U − P/100 × Q × U. For a VAT kind the tax is R/100 × N and
// the line's TOTAL is N + tax; except that for the VAT sales and quotation
// kinds (2, 8) with prices that include VAT (quorvexsys.TYPE_VAT "1") the
// tax is taken out of N: tax = N − N / ((R + 100) / 100), PRICE = N − tax,
// TOTAL = N. Non-VAT kinds: tax 0, TOTAL = PRICE = N.
//
// Totals: value before tax = sum of PRICE, tax = sum of tax; grand total =
// value before tax + tax for the VAT kinds, value before tax − the header
// discount for the others, the discount taken only as far as the value
// before tax goes (AppliedDiscount): a grand total is never below zero,
// also for a document without lines that has a discount. Amounts are
// stored unrounded.

#include "trade/tradekind.h"

#include <QList>

struct TradeLineAmount {
    double price = 0; // PRICE: after the discount, before tax
    double tax = 0;   // TAX
    double total = 0; // TOTAL
};

// pricesIncludeVat: quorvexsys.TYPE_VAT is "1" (it counts for kinds 2 and 8 only).
TradeLineAmount TradeLineAmountFor(const TradeKind& kind, bool pricesIncludeVat, double quantity, double unitPrice,
                                   double discountPercent, double taxRate);

// A stored line as the totals read it.
struct TradeLineValues {
    double quantity = 0;  // PRO_QTY
    double unitPrice = 0; // UNIT_PRICE
    double discount = 0;  // DISCOUNT, percent
    double taxRate = 0;   // TAX_RATE
};

struct TradeTotals {
    double beforeTax = 0; // TOTAL of the header
    double tax = 0;       // TAX
    double grandTotal = 0; // SUM_TOTAL
    double appliedDiscount = 0; // what the header discount took off (the kinds it counts for)
};

TradeTotals TradeTotalsFor(const TradeKind& kind, bool pricesIncludeVat, const QList<TradeLineValues>& lines,
                           double headerDiscount);

// The bill group of a document (P_BILL): the due date's year (its last two
// digits) and month, the kind digit and the party code, joined.
QString TradeBillGroup(const QString& dueDate, const TradeKind& kind, const QString& partyCode);
