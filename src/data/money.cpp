#include "data/money.h"

#include "data/numbers.h"

#include <QByteArray>

#include <cmath>
#include <cstdlib>

namespace {

// A count of ten-thousandths is kept below 10^18 (10^14 baht): two of them
// add up without overflow, and a double holds such amounts to a unit up to
// 2^53 units (about 9 × 10^11 baht) and is read from their text beyond.
constexpr qint64 countLimit = 1'000'000'000'000'000'000;
constexpr double largestTyped = 1e15; // a double from here on is a multiple of 1/8

bool countable(qint64 units) { return units > -countLimit && units < countLimit; }

// Decimal digits of a number as written: a sign, the integer digits and
// the fraction digits (either may be empty, not both).
struct Digits {
    bool negative = false;
    QString integer;
    QString fraction;
};

std::optional<Digits> digitsOf(const QString& text)
{
    QString t = text.trimmed();
    Digits d;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        d.negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(u'.');
    d.integer = point < 0 ? t : t.left(point);
    d.fraction = point < 0 ? QString() : t.mid(point + 1);
    if (d.integer.isEmpty() && d.fraction.isEmpty()) return std::nullopt;
    for (const QString* part : {&d.integer, &d.fraction})
        for (QChar c : *part)
            if (c < u'0' || c > u'9') return std::nullopt;
    return d;
}

// The digits taken half away from zero to `places` decimals, as a count of
// 10^-places; nothing when the count does not fit below 10^18.
std::optional<qint64> countOf(const Digits& d, int places)
{
    QString integer = d.integer;
    while (integer.startsWith(u'0')) integer.remove(0, 1);
    QString all = integer + d.fraction.left(places).leftJustified(places, u'0');
    if (all.size() > 18) return std::nullopt;
    qint64 count = all.isEmpty() ? 0 : all.toLongLong();
    if (d.fraction.size() > places && d.fraction.at(places) >= u'5') ++count;
    if (count >= countLimit) return std::nullopt;
    return d.negative ? -count : count;
}

// A FormatNumber text of the pattern "0.0000" or "0.00" as a count.
std::optional<qint64> countOfFormatted(const QString& text, int places)
{
    const std::optional<Digits> d = digitsOf(text);
    return d ? countOf(*d, places) : std::nullopt;
}

} // namespace

Money Money::kept(double value)
{
    Money m;
    m.counted_ = false;
    m.value_ = value;
    return m;
}

Money Money::fromUnits(qint64 units)
{
    if (!countable(units)) {
        // Beyond what is counted: the double of its text, rounded as any double.
        QByteArray t = QByteArray::number(units);
        t.insert(t.size() - 4, '.');
        return fromDouble(t.toDouble());
    }
    Money m;
    m.units_ = units;
    return m;
}

Money Money::fromSatang(qint64 satang)
{
    if (satang <= -countLimit / UnitsPerSatang || satang >= countLimit / UnitsPerSatang)
        return fromDouble(double(satang) / 100.0);
    return fromUnits(satang * UnitsPerSatang);
}

Money Money::fromDouble(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) >= largestTyped) return kept(amount);
    // Far from a tie the decimal rounding and the binary one agree: below a
    // thousand million a double holds at least six decimals of the typed
    // number, so a scaled fraction more than 0.01 from one half rounds the
    // same either way. Sums of many amounts take this way.
    if (std::fabs(amount) < 1e9) {
        const double scaled = std::fabs(amount) * 10000.0;
        const double fraction = scaled - std::floor(scaled);
        if (std::fabs(fraction - 0.5) > 0.01) {
            const qint64 r = qint64(std::floor(scaled)) + (fraction > 0.5 ? 1 : 0);
            return fromUnits(amount < 0 ? -r : r);
        }
    }
    const QString text = FormatNumber(amount, QStringLiteral("0.0000"));
    const std::optional<qint64> units = countOfFormatted(text, 4);
    return units ? fromUnits(*units) : kept(text.toDouble());
}

Money Money::fromDoubleToSatang(double amount)
{
    if (!std::isfinite(amount) || std::fabs(amount) >= largestTyped) return kept(amount);
    const QString text = FormatNumber(amount, QStringLiteral("0.00"));
    const std::optional<qint64> satang = countOfFormatted(text, 2);
    return satang ? fromSatang(*satang) : kept(text.toDouble());
}

namespace {

std::optional<Money> moneyOfText(const QString& text, int places)
{
    const std::optional<double> number = ReadNumber(text);
    if (!number) return std::nullopt;
    // Plain digits are taken as written; any other form (an exponent) and
    // an amount not counted are taken as their double.
    if (const std::optional<Digits> d = digitsOf(text))
        if (const std::optional<qint64> count = countOf(*d, places))
            return places == 4 ? Money::fromUnits(*count) : Money::fromSatang(*count);
    return places == 4 ? Money::fromDouble(*number) : Money::fromDoubleToSatang(*number);
}

} // namespace

std::optional<Money> Money::fromText(const QString& text) { return moneyOfText(text, 4); }

std::optional<Money> Money::fromTextToSatang(const QString& text) { return moneyOfText(text, 2); }

Money Money::percentOf(double amount, double percent) { return fromDouble(amount * percent / 100); }

double Money::toDouble() const
{
    if (!counted_) return value_;
    // Both exact below 2^53: the quotient is the double nearest the amount.
    if (std::llabs(units_) < (qint64(1) << 53)) return double(units_) / double(UnitsPerBaht);
    QByteArray t = QByteArray::number(units_);
    t.insert(t.size() - 4, '.');
    return t.toDouble();
}

Money Money::roundedToSatang() const
{
    if (!counted_) return fromDoubleToSatang(value_);
    const qint64 magnitude = (std::llabs(units_) + UnitsPerSatang / 2) / UnitsPerSatang * UnitsPerSatang;
    return fromUnits(units_ < 0 ? -magnitude : magnitude);
}

Money::VatSplit Money::splitIncludedVat(double rate) const
{
    const double price = toDouble();
    const Money vat = fromDouble(price - price / ((rate + 100) / 100));
    return {*this - vat, vat};
}

Money Money::operator-() const
{
    if (!counted_) return kept(-value_);
    return fromUnits(-units_);
}

Money& Money::operator+=(Money other)
{
    if (counted_ && other.counted_ && countable(units_ + other.units_))
        units_ += other.units_;
    else
        *this = fromDouble(toDouble() + other.toDouble());
    return *this;
}

Money& Money::operator-=(Money other)
{
    if (counted_ && other.counted_ && countable(units_ - other.units_))
        units_ -= other.units_;
    else
        *this = fromDouble(toDouble() - other.toDouble());
    return *this;
}

bool operator==(Money a, Money b)
{
    if (a.counted_ && b.counted_) return a.units_ == b.units_;
    return a.toDouble() == b.toDouble();
}

std::partial_ordering operator<=>(Money a, Money b)
{
    if (a.counted_ && b.counted_) return a.units_ <=> b.units_;
    return a.toDouble() <=> b.toDouble();
}

QString Money::text(const QString& pattern) const { return FormatNumber(toDouble(), pattern); }

double RoundQuantity(double quantity) { return Money::fromDouble(quantity).toDouble(); }
