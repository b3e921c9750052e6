#pragma once
// Money as the program counts it: a whole number of ten-thousandths of a
// baht (a hundredth of a satang) in 64 bits, so that a sum is the same in
// any order of adding. Amounts are taken to four decimals wherever they are
// computed, summed and stored (a line's discounted amount keeps them), and
// shown to the satang. The columns keep their floating-point values: an
// amount is read from a double and written back as the double nearest it.
//
// The rounding is written here once: half away from zero, on the decimal
// digits of the value as it was typed. A double is taken at 15 significant
// digits, what it holds exactly of a typed number, so 2.675 (stored as
// 2.67499999...) rounds to 2.68 and 1.005 to 1.01; a text is taken exactly.
//
// An amount of 10^14 baht and more, infinity and NaN are not counted: they
// are kept as the double (rounded by the same rule where they are finite
// and below 10^15) and computed with in doubles, so that the checks that
// refuse them (CheckLineNumbers) still see them and nothing wraps around.

#include <QString>
#include <QtGlobal>

#include <compare>
#include <optional>

class Money {
public:
    static constexpr qint64 UnitsPerBaht = 10000;
    static constexpr qint64 UnitsPerSatang = 100;

    constexpr Money() = default;
    // Counted amounts; a count of 10^18 units and more is kept as a double.
    static Money fromUnits(qint64 units);
    static Money fromSatang(qint64 satang);

    // The double taken to four decimals.
    static Money fromDouble(double amount);
    // The double taken to the satang directly (not through four decimals:
    // 0.00499 is no satang).
    static Money fromDoubleToSatang(double amount);
    // A typed number, taken exactly as written (digits with a full stop as
    // decimal separator, a sign, blanks around; any other form the screens
    // read as a number is taken as its double), to four decimals or to the
    // satang; nothing when the text is not a finite number.
    static std::optional<Money> fromText(const QString& text);
    static std::optional<Money> fromTextToSatang(const QString& text);

    // amount × percent / 100, computed in doubles and rounded once at the
    // end: a tax, a doctor's share. The amount may be a sum not yet rounded
    // (a line's net before it is added).
    static Money percentOf(double amount, double percent);

    // Whether the amount is counted (false for 10^14 baht and more,
    // infinity, NaN).
    bool isCounted() const { return counted_; }
    // The count of ten-thousandths; only for a counted amount.
    qint64 units() const { return units_; }
    // The double nearest the amount: what a column stores.
    double toDouble() const;
    bool isZero() const { return counted_ ? units_ == 0 : value_ == 0; }

    // The amount to the satang, half away from zero.
    Money roundedToSatang() const;

    // The VAT on this amount before tax: amount × rate / 100.
    Money vatOn(double rate) const { return percentOf(toDouble(), rate); }
    // This amount as a price that includes VAT at the rate, split into the
    // VAT (price − price / ((rate + 100) / 100), rounded once) and the net
    // price (the price less that VAT, exactly): the two add up to it.
    struct VatSplit;
    VatSplit splitIncludedVat(double rate) const;

    Money operator-() const;
    Money& operator+=(Money other);
    Money& operator-=(Money other);
    friend Money operator+(Money a, Money b) { return a += b; }
    friend Money operator-(Money a, Money b) { return a -= b; }
    friend bool operator==(Money a, Money b);
    // Unordered when either is NaN.
    friend std::partial_ordering operator<=>(Money a, Money b);

    // The amount in a FormatNumber pattern ("##,###,##0.00" and the like).
    QString text(const QString& pattern) const;

private:
    static Money kept(double value); // not counted: the double itself
    bool counted_ = true;
    qint64 units_ = 0;  // when counted
    double value_ = 0;  // when not
};

struct Money::VatSplit {
    Money net;
    Money vat;
};

// A quantity kept as amounts are, to four decimals by the same rule, so
// that a quantity equal to the stock compares equal to it.
double RoundQuantity(double quantity);
