#pragma once
// Numbers as the screens type, check and show them.

#include <QString>

#include <optional>

// The text read as a floating-point number (full stop as decimal separator,
// blanks around it allowed); nothing when it is not a finite number.
std::optional<double> ReadNumber(const QString& text);

// The trimmed text with zeros in front up to the width; an empty text stays
// empty and a longer one is returned unchanged.
QString ZeroPad(const QString& text, int width);

// The value in a display pattern: '0' a digit always shown, '#' a digit
// shown when there is one, ',' in the integer part groups thousands with
// ',', '.' the decimal point. The value is rounded half away from zero to
// the pattern's decimals, digits beyond the pattern's integer places are all
// shown, a negative value has a leading "-" and a value that rounds to zero
// has none. Digits are taken at 15 significant digits (what a typed number
// keeps), from 10^15 on at 20 (the double itself below 10^20, and a text
// that reads back as the same double above, the largest one too). A value that
// is not finite is shown as 0. Used with "###,###,##0.00", "##,###,##0.00", "#######0.00",
// "000000000.00", "##.#" and "0.00".
QString FormatNumber(double value, const QString& pattern);

// The money a document's figures may hold, one rule for the lines and
// headers of visits, trade documents and product sets; the screens check
// what was typed with it before they save and tell the slip's text.
//
// A line: a quantity above 0, a price not below 0, a discount of 0 to 100
// percent, and money small enough to be kept to the satang (quantity, price
// and the line's gross amount each below a hundred thousand million). A
// line without a discount (a product set's) checks a discount of 0.
enum class LineSlip { None, NoQuantity, NegativePrice, DiscountOutOfRange, TooLarge };
LineSlip CheckLineNumbers(double quantity, double price, double discountPercent);
QString LineSlipText(LineSlip slip);

// The overall discount in baht of a document (a lump-sum visit, a trade
// document) against the sum of its lines after their own discounts: not
// below 0, small enough to be kept, and not above the sum once the
// document has lines. A document without lines yet (a new one, with the
// party's standing discount) keeps its discount for the lines to come; it
// takes off no more than they add up to (AppliedDiscount).
enum class DiscountSlip { None, Negative, AboveSum, TooLarge };
DiscountSlip CheckOverallDiscount(double discount, double sum, bool hasLines);
// The text of a slip; the sum is named in the text of AboveSum.
QString DiscountSlipText(DiscountSlip slip, double sum);

// The part of an overall discount that a sum takes: the discount, but
// never below 0 and never more than the sum, so that no total goes below
// zero (a discount stored before its lines, lines deleted or lowered after
// it) and none is raised (a negative discount an older program stored).
double AppliedDiscount(double discount, double sum);
