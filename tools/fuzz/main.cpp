// velinka-fuzz: the pure rules over random and adversarial inputs, built with
// AddressSanitizer and UndefinedBehaviorSanitizer (a sanitizer report ends
// the run at once). Beyond running cleanly, each routine is held to its
// properties; a case that breaks one is a failure.
//
//   velinka-fuzz [--seed N] [--cases N]
//
// --cases is the number of cases per routine. Prints, per routine, the cases
// run, the properties checked and the failures found (the first few with
// their input); the exit code is 1 when anything failed.

#include "data/bahttext.h"
#include "data/money.h"
#include "data/numbers.h"
#include "data/runningnumber.h"
#include "data/terms.h"
#include "data/thaidate.h"
#include "data/thaiid.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Counts what the rules tell the user; the fuzz never shows a box.
class CountingMessages : public MessageService {
public:
    void information(const QString&) override { ++shown; }
    void error(const QString&) override { ++shown; }
    bool question(const QString&) override { ++shown; return false; }
    QString inputBox(const QString&, const QString&, const QString& preset) override { ++shown; return preset; }
    long long shown = 0;
};

struct Routine {
    explicit Routine(const char* routineName) : name(routineName) {}
    const char* name;
    long long cases = 0;
    long long checks = 0;
    long long failures = 0;
    std::vector<std::string> examples; // the first failures, for the report
};

Routine* current = nullptr;

void fail(const QString& what)
{
    ++current->failures;
    if (current->examples.size() < 5) current->examples.push_back(what.toStdString());
}

// One property of one case.
void check(bool holds, const QString& what)
{
    ++current->checks;
    if (!holds) fail(what);
}

class Random {
public:
    explicit Random(std::uint64_t seed) : engine(seed) {}

    std::uint64_t bits() { return engine(); }
    // A number from 0 to n - 1.
    int below(int n) { return int(engine() % std::uint64_t(n)); }
    bool chance(int percent) { return below(100) < percent; }
    int between(int lo, int hi) { return lo + int(engine() % std::uint64_t(qint64(hi) - lo + 1)); }

    // An int, often one at an edge.
    int anyInt()
    {
        static const int edges[] = {0, 1, -1, 2, 3, 4, 542, 543, 544, 999, 1000, 2443, 2543, 2643, 9997, 9998,
                                    9999, 10000, 99999, -99999, std::numeric_limits<int>::max(),
                                    std::numeric_limits<int>::max() - 1, std::numeric_limits<int>::min(),
                                    std::numeric_limits<int>::min() + 1, 178956970, -178956970};
        switch (below(4)) {
        case 0: return edges[below(int(std::size(edges)))];
        case 1: return int(std::uint32_t(bits()));
        case 2: return between(-20000, 20000);
        default: return between(-100, 100);
        }
    }

    // A double: edges, ties of the decimal places, money, any bit pattern.
    double anyDouble()
    {
        static const double edges[] = {0.0, -0.0, 0.5, -0.5, 0.005, 0.00005, 2.675, 1.005, 999999999.995, 1e9, 1e11,
                                       1e15, 1e15 - 0.125, 9007199254740992.0, 1e21, 1e300, 5e-324, 2.2250738585072014e-308,
                                       std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                       std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                       std::numeric_limits<double>::quiet_NaN()};
        switch (below(6)) {
        case 0: return edges[below(int(std::size(edges)))];
        case 1: return std::bit_cast<double>(bits());
        case 2: { // money: a whole number of satang or of ten-thousandths, maybe half a unit more
            const double unit = chance(50) ? 0.01 : 0.0001;
            const double v = double(qint64(bits() % 100000000000ULL)) * unit + (chance(30) ? unit / 2 : 0.0);
            return chance(20) ? -v : v;
        }
        case 3: { // any magnitude
            const double v = std::ldexp(double(bits() >> 11) / 9007199254740992.0, between(-1074, 1023));
            return chance(50) ? -v : v;
        }
        case 4: return std::pow(10.0, between(-20, 20)) * (chance(50) ? 1 : -1) * (1 + double(below(1000)) / 1000);
        default: return double(between(-100000, 100000)) / double(1 + below(10000));
        }
    }

    // A character of any kind: digits (ASCII, Thai, Arabic-Indic), the signs
    // the rules look for, letters, Thai, a lone surrogate, a NUL.
    QChar anyChar()
    {
        static const char16_t chars[] = {u'0', u'1', u'2', u'5', u'9', u'/', u' ', u'.', u'-', u'+', u'e', u'E',
                                         u',', u'a', u'x', u'\t', u'\n', u'\0', 0x0E51, 0x0E50, 0x0661, 0xFF11,
                                         0x0E2A, 0x0E14, 0x0E27, 0x0E1B, 0xD800, 0xDFFF, 0x00A0, 0xFFFF};
        if (chance(50)) return QChar(char16_t(u'0' + below(10)));
        return QChar(chars[below(int(std::size(chars)))]);
    }

    QString anyText(int maxLength)
    {
        QString s;
        const int n = chance(10) ? 0 : below(maxLength + 1);
        for (int i = 0; i < n; ++i) s += anyChar();
        return s;
    }

    QString digits(int n)
    {
        QString s;
        for (int i = 0; i < n; ++i) s += QChar(char16_t(u'0' + below(10)));
        return s;
    }

    // A date text: mostly a real or nearly real one, with every part at
    // its edges, sometimes with a character changed, a five-digit year or
    // blanks around; sometimes anything.
    QString dateText()
    {
        switch (below(8)) {
        case 0: return anyText(14);
        case 1: return EmptyDateText();
        case 2: { // a five-digit or a negative year
            const int year = chance(50) ? between(10000, 99999) : -between(1, 999);
            return QStringLiteral("%1/%2/%3").arg(between(0, 31), 2, 10, QChar(u'0')).arg(between(0, 13), 2, 10, QChar(u'0')).arg(year);
        }
        default: break;
        }
        static const int years[] = {0, 1, 542, 543, 544, 1000, 2443, 2444, 2543, 2551, 2642, 2643, 9996, 9997, 9998, 9999};
        const int year = chance(40) ? years[below(int(std::size(years)))] : between(0, 9999);
        const int month = chance(90) ? between(1, 12) : between(0, 99);
        const int day = chance(80) ? between(1, 31) : between(0, 99);
        QString t = DateText(day, month, year);
        if (chance(10)) t[below(10)] = anyChar();
        if (chance(10)) t = QStringLiteral(" ") + t + QStringLiteral(" ");
        return t;
    }

    // A date a QDate holds, at any year (there is no year 0).
    QDate anyDate()
    {
        if (chance(3)) return QDate();
        int year = chance(50) ? between(1, 4000) : anyInt();
        if (year == 0) year = 1;
        const int month = between(1, 12);
        QDate d(year, month, 1);
        if (!d.isValid()) return QDate();
        return QDate(year, month, between(1, d.daysInMonth()));
    }

private:
    std::mt19937_64 engine;
};

bool isAsciiDigits(const QString& s)
{
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Whether the day, month and year of the text read as numbers.
bool readsAsDateParts(const QString& text) { return ReadDateParts(text).ok(); }

// The service that stays installed between the routines' own counters.
CountingMessages* quiet = nullptr;

// ---------------------------------------------------------------- dates

int anyMonth(Random& r) { return r.chance(85) ? r.between(1, 12) : r.anyInt(); }

void fuzzDates(Random& r)
{
    // Month lengths at any year: 28 to 31 for a month, 0 for another; the
    // Buddhist-era leap rule counted here in 64 bits.
    const int month = anyMonth(r);
    const int year = r.anyInt();
    const int days = DaysInMonth(month, year);
    if (month < 1 || month > 12) {
        check(days == 0, QStringLiteral("DaysInMonth(%1, %2) = %3, not 0").arg(month).arg(year).arg(days));
    } else {
        const bool leap = (qint64(year) - 543) % 4 == 0;
        static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        const int expected = month == 2 && leap ? 29 : lengths[month - 1];
        check(days == expected, QStringLiteral("DaysInMonth(%1, %2) = %3").arg(month).arg(year).arg(days));
        const QString end = MonthEndText(month, year);
        if (year >= 0 && year <= 9999) {
            check(end.size() == 10 && IsDateText(end) && ReadDateParts(end).ok() && ReadDateParts(end)->day == days,
                  QStringLiteral("MonthEndText(%1, %2) = %3").arg(month).arg(year).arg(end));
            check(MonthStartText(month, year) == DateText(1, month, year), QStringLiteral("MonthStartText"));
        }
    }

    // A date text: the checks agree with each other and with TextToDate.
    const QString text = r.dateText();
    const bool parts = readsAsDateParts(text);
    const bool isDate = IsDateText(text);
    check(parts || !isDate, QStringLiteral("IsDateText passed unreadable parts: '%1'").arg(text));
    const bool real = IsEmptyOrRealDate(text);
    QString stripped = text;
    stripped.remove(u' ').remove(u'/');
    // (Before 1 AD, year 544, the calendars differ in leap years: a QDate
    // has 29 February in 1 BC, 0542, which the Buddhist-era rule has not.)
    if (real && !stripped.isEmpty() && ReadDateParts(text)->year >= 544) {
        // A real date: TextToDate gives it without a word and it comes back as typed.
        CountingMessages counter;
        setMessageService(&counter);
        const QDate date = TextToDate(text);
        setMessageService(quiet);
        check(date.isValid() && date != ZeroDate() && counter.shown == 0,
              QStringLiteral("IsEmptyOrRealDate passed, TextToDate refused: '%1'").arg(text));
        check(DateToText(date) == text.trimmed(), QStringLiteral("'%1' came back as '%2'").arg(text, DateToText(date)));
        check(isDate, QStringLiteral("IsEmptyOrRealDate passed, IsDateText refused: '%1'").arg(text));
        check(DateKey(text.trimmed()).size() == 8, QStringLiteral("DateKey of '%1'").arg(text));
    }
    if (isDate && parts) {
        // Where both calendars agree (1901 to 2099), every date text with
        // digits, "/" and a day from 1 is a real date.
        const QString t = text.trimmed();
        const DateParts p = *ReadDateParts(t);
        const bool plain = t.at(2) == u'/' && t.at(5) == u'/' && isAsciiDigits(t.mid(0, 2)) &&
                           isAsciiDigits(t.mid(3, 2)) && isAsciiDigits(t.mid(6, 4));
        if (plain && p.day >= 1 && p.year >= 2444 && p.year <= 2642)
            check(real, QStringLiteral("IsDateText passed, IsEmptyOrRealDate refused: '%1'").arg(text));
    }

    // Any QDate a date text holds (Gregorian -543 to 9456) goes there and back.
    const QDate d = r.anyDate();
    const QString dt = DateToText(d);
    if (d.isValid() && d != ZeroDate() && d.year() >= -543 && d.year() <= 9456) {
        CountingMessages counter;
        setMessageService(&counter);
        const QDate back = TextToDate(dt);
        setMessageService(quiet);
        check(back == d && counter.shown == 0, QStringLiteral("%1 as '%2' came back as %3")
                                                   .arg(d.toString(Qt::ISODate), dt, back.toString(Qt::ISODate)));
    }

    // Month and year fields.
    const auto my = ReadMonthYear(r.chance(50) ? QString::number(r.anyInt()) : r.anyText(6),
                                  r.chance(50) ? QString::number(r.anyInt()) : r.anyText(6));
    check(!my || (my->first >= 1 && my->first <= 12 && my->second >= 1000 && my->second <= 9999),
          QStringLiteral("ReadMonthYear out of range"));
}

// ---------------------------------------------------------------- ages

qint64 readCount(const QString& s, bool* ok) { return s.toLongLong(ok); }

void fuzzAges(Random& r)
{
    QDate birth = r.anyDate();
    QDate today = r.chance(30) ? birth.addDays(r.between(-800, 40000)) : r.anyDate();
    if (!today.isValid() || !birth.isValid()) return; // a QDate() is never a birth date or today
    const QString yearsMonths = AgeYearsMonths(today, birth);
    const QString years = AgeYears(today, birth);
    if (today < birth) {
        check(yearsMonths == QStringLiteral("0 ป-0 ด") && years == QStringLiteral("0"), QStringLiteral("age before birth"));
        return;
    }
    // "y ป-m ด": y from 0, m 0 to 11; AgeYears is the same y; and y years
    // and m months after the birth is not after today (the count in 64
    // bits with the year before 1 AD as 0).
    const qsizetype dash = yearsMonths.indexOf(QStringLiteral(" ป-"));
    bool okY = false, okM = false, okA = false;
    const qint64 y = dash < 0 ? -1 : readCount(yearsMonths.left(dash), &okY);
    QString monthsText = dash < 0 ? QString() : yearsMonths.mid(dash + 3);
    if (monthsText.endsWith(QStringLiteral(" ด"))) monthsText.chop(2);
    const qint64 m = readCount(monthsText, &okM);
    const qint64 a = readCount(years, &okA);
    const QString where = QStringLiteral("today %1, birth %2: '%3', '%4'")
                              .arg(today.toString(Qt::ISODate), birth.toString(Qt::ISODate), yearsMonths, years);
    check(okY && okM && okA && y >= 0 && m >= 0 && m <= 11 && a == y, where);
    auto count = [](const QDate& dd) { return dd.year() < 0 ? qint64(dd.year()) + 1 : qint64(dd.year()); };
    const qint64 months = (count(today) - count(birth)) * 12 + today.month() - birth.month() - (today.day() < birth.day() ? 1 : 0);
    check(y * 12 + m == months, QStringLiteral("months ") + where);
    if (std::llabs(count(today)) < 100000 && std::llabs(count(birth)) < 100000) {
        // Within this range QDate adds months itself: the age is reached and the next month is not.
        const QDate reached = birth.addMonths(int(months));
        const QDate next = birth.addMonths(int(months) + 1);
        check(reached <= today && (next > today || next.day() < birth.day()), QStringLiteral("addMonths ") + where);
    }
}

// ---------------------------------------------------------------- terms

void fuzzTerms(Random& r, const QStringList& credit, const QStringList& warranty)
{
    const QString text = r.dateText();
    const bool due = r.chance(50);
    const QStringList& list = due ? credit : warranty;
    const QString term = r.chance(90) ? list.at(r.below(int(list.size()))) : r.anyText(6);

    const Result<QString, DateSlip> computed = due ? ComputeDueDate(text, term) : ComputeWarrantyEndDate(text, term);
    const QString result = computed.valueOr(QString());

    const QString where = QStringLiteral("%1('%2', '%3') = '%4'").arg(due ? "DueDate" : "WarrantyEndDate", text, term, result);
    if (!computed && computed.slip() == DateSlip::NotANumber) {
        // Only a part that is no number is NotANumber.
        check(!readsAsDateParts(text), QStringLiteral("not a number: ") + where);
        return;
    }
    if (!list.contains(term) || (due && term == QStringLiteral("สด"))) return;
    QString stripped = text;
    stripped.remove(u' ').remove(u'/');
    if (!IsEmptyOrRealDate(text) || stripped.isEmpty()) return;
    // A real date from 1 AD on moves to a date text that IsDateText accepts,
    // not before the start and never past 31/12/9999; nothing is told.
    const DateParts start = *ReadDateParts(text);
    if (start.year < 544) return; // before 1 AD the two calendars differ in leap years
    check(computed.ok(), QStringLiteral("refused: ") + where);
    check(result.size() == 10 && readsAsDateParts(result) && IsDateText(result), QStringLiteral("not a date text: ") + where);
    if (result.size() == 10 && readsAsDateParts(result)) {
        check(DateKey(result) >= DateKey(text.trimmed()),
              QStringLiteral("before the start: ") + where);
        check(DateKey(result) <= QStringLiteral("99991231"), QStringLiteral("past 9999: ") + where);
    }
}

// ---------------------------------------------------------------- numbers

double ulp(double v) { return std::nextafter(std::fabs(v), std::numeric_limits<double>::infinity()) - std::fabs(v); }

void fuzzNumbers(Random& r)
{
    // ReadNumber: finite or nothing, for any text.
    const QString text = r.chance(50) ? r.anyText(40) : QString::number(r.anyDouble(), 'g', r.between(1, 20));
    const std::optional<double> read = ReadNumber(text);
    check(!read || std::isfinite(*read), QStringLiteral("ReadNumber('%1') not finite").arg(text));

    const double v = r.anyDouble();
    static const QString patterns[] = {QStringLiteral("###,###,##0.00"), QStringLiteral("##,###,##0.00"),
                                       QStringLiteral("#######0.00"),    QStringLiteral("000000000.00"),
                                       QStringLiteral("##.#"),           QStringLiteral("0.00"),
                                       QStringLiteral("0.0000")};
    const QString& pattern = patterns[r.below(int(std::size(patterns)))];
    const QString shown = FormatNumber(v, pattern);
    const QString where = QStringLiteral("FormatNumber(%1, %2) = '%3'").arg(QString::number(v, 'g', 17), pattern, shown);
    // The shape: an optional minus, digits in groups of three when the
    // pattern groups, an optional point and decimals.
    QString plain = shown;
    if (pattern.contains(u',')) {
        const QString integer = shown.section(u'.', 0, 0).remove(u'-');
        for (qsizetype i = integer.size() - 4; i >= 0; i -= 4)
            check(integer.at(i) == u',', QStringLiteral("grouping: ") + where);
        plain.remove(u',');
    }
    if (std::isfinite(v)) {
        const int decimals = int(pattern.size() - pattern.indexOf(u'.') - 1);
        const double back = plain.isEmpty() ? 0.0 : ReadNumber(plain).value_or(std::numeric_limits<double>::quiet_NaN());
        // Within half a unit of the last decimal, or of the 15th significant
        // digit for values with more digits than a typed number keeps.
        const double tolerance = 0.5 * std::pow(10.0, -decimals) * (1 + 1e-9) + 5e-15 * std::fabs(v) + 2 * ulp(v);
        check(std::isfinite(back) && std::fabs(back - v) <= tolerance, QStringLiteral("reads back as %1: ").arg(back, 0, 'g', 17) + where);
        check(!shown.startsWith(u'-') || back != 0, QStringLiteral("minus on a zero: ") + where);
    }

    // Money from a double, to four decimals and to the satang: finite for
    // finite input, near the value, idempotent, symmetric; a non-finite value
    // stays as it is.
    auto roundedTo = [](int places, double x) {
        return (places == 4 ? Money::fromDouble(x) : Money::fromDoubleToSatang(x)).toDouble();
    };
    for (int places : {4, 2}) {
        const double rounded = roundedTo(places, v);
        const QString w = QStringLiteral("%1(%2) = %3")
                              .arg(places == 4 ? "Money::fromDouble" : "Money::fromDoubleToSatang",
                                   QString::number(v, 'g', 17), QString::number(rounded, 'g', 17));
        if (!std::isfinite(v)) {
            check(std::isnan(v) ? std::isnan(rounded) : rounded == v, QStringLiteral("non-finite changed: ") + w);
            continue;
        }
        const double again = roundedTo(places, rounded);
        const double mirrored = roundedTo(places, -v);
        const double tolerance = 0.5 * std::pow(10.0, -places) * (1 + 1e-9) + 5e-15 * std::fabs(v) + 2 * ulp(v);
        check(std::isfinite(rounded), QStringLiteral("not finite: ") + w);
        check(std::fabs(rounded - v) <= tolerance, QStringLiteral("too far: ") + w);
        check(again == rounded, QStringLiteral("not idempotent: ") + w);
        check(mirrored == -rounded, QStringLiteral("not symmetric: ") + w);
        if (places == 4 && std::fabs(v) < 1e9) // the quick way is the decimal rule
            check(rounded == FormatNumber(v, QStringLiteral("0.0000")).toDouble(), QStringLiteral("not the decimal rule: ") + w);
    }

    // Money adds exactly: in either order, and what was added comes off
    // again; an amount beyond the count never wraps around to another sign.
    {
        const Money a = Money::fromDouble(v);
        const Money b = Money::fromDouble(r.anyDouble());
        const QString w = QStringLiteral("%1 and %2").arg(a.toDouble(), 0, 'g', 17).arg(b.toDouble(), 0, 'g', 17);
        const Money sum = a + b;
        check(sum == b + a || std::isnan(sum.toDouble()), QStringLiteral("not commutative: ") + w);
        if (a.isCounted() && b.isCounted() && sum.isCounted()) check(sum - b == a, QStringLiteral("not exact: ") + w);
        const double twice = (a + a).toDouble();
        check(std::isnan(twice) || a.isZero() || (twice > 0) == (a.toDouble() > 0), QStringLiteral("wrapped: ") + w);
    }

    // A line's check: a line that passes has a quantity, a price not below 0,
    // a discount of 0 to 100 percent and a finite gross amount below the limit.
    const double q = r.anyDouble();
    const double p = r.anyDouble();
    const double d = r.chance(50) ? r.anyDouble() : double(r.between(-5, 105));
    const LineSlip slip = CheckLineNumbers(q, p, d);
    if (slip == LineSlip::None)
        check(q > 0 && p >= 0 && d >= 0 && d <= 100 && std::isfinite(q * p) && std::fabs(q * p) < 1e11,
              QStringLiteral("CheckLineNumbers passed %1 × %2 less %3 %").arg(q).arg(p).arg(d));
    check(!LineSlipText(slip).isEmpty() == (slip != LineSlip::None), QStringLiteral("LineSlipText"));

    // The overall discount: what it takes off a sum is never below 0 nor
    // beyond the sum, and one that passes the check against a document's
    // lines takes itself off whole (to the satang).
    const double discount = r.chance(50) ? r.anyDouble() : double(r.between(-50, 500));
    const double sum = r.chance(50) ? r.anyDouble() : double(r.between(-50, 500));
    const double applied = AppliedDiscount(discount, sum);
    check(applied >= 0 && (applied == 0 || applied <= sum), QStringLiteral("AppliedDiscount(%1, %2) = %3").arg(discount).arg(sum).arg(applied));
    const DiscountSlip dslip = CheckOverallDiscount(discount, sum, true);
    if (dslip == DiscountSlip::None && sum > 0 && std::isfinite(sum))
        check(Money::fromDoubleToSatang(applied) == Money::fromDoubleToSatang(discount), QStringLiteral("a passed discount %1 of %2 cut to %3").arg(discount).arg(sum).arg(applied));
    check(!DiscountSlipText(dslip, sum).isEmpty() == (dslip != DiscountSlip::None), QStringLiteral("DiscountSlipText"));
}

// ---------------------------------------------------------------- amount in words

// The number of Thai words back, e.g. "หนึ่งพันสองร้อยสามสิบสี่ล้าน" gives
// 1234000000; nothing when a word is not a number word.
std::optional<unsigned long long> readThaiCount(QString words)
{
    static const std::pair<QString, int> digits[] = {
        {QStringLiteral("หนึ่ง"), 1}, {QStringLiteral("เอ็ด"), 1}, {QStringLiteral("สอง"), 2}, {QStringLiteral("ยี่"), 2},
        {QStringLiteral("สาม"), 3},  {QStringLiteral("สี่"), 4},  {QStringLiteral("ห้า"), 5},  {QStringLiteral("หก"), 6},
        {QStringLiteral("เจ็ด"), 7},  {QStringLiteral("แปด"), 8}, {QStringLiteral("เก้า"), 9}};
    static const std::pair<QString, unsigned long long> places[] = {
        {QStringLiteral("สิบ"), 10}, {QStringLiteral("ร้อย"), 100}, {QStringLiteral("พัน"), 1000},
        {QStringLiteral("หมื่น"), 10000}, {QStringLiteral("แสน"), 100000}};
    unsigned long long total = 0, group = 0, digit = 0;
    bool haveDigit = false;
    words.remove(u' ');
    while (!words.isEmpty()) {
        bool matched = false;
        for (const auto& [word, value] : digits)
            if (words.startsWith(word)) {
                digit = unsigned(value);
                haveDigit = true;
                words.remove(0, word.size());
                matched = true;
                break;
            }
        if (matched) continue;
        for (const auto& [word, value] : places)
            if (words.startsWith(word)) {
                group += (haveDigit ? digit : 1) * value;
                haveDigit = false;
                words.remove(0, word.size());
                matched = true;
                break;
            }
        if (matched) continue;
        if (words.startsWith(QStringLiteral("ล้าน"))) {
            total = (total + group + (haveDigit ? digit : 0)) * 1000000ULL;
            group = 0;
            haveDigit = false;
            words.remove(0, 4);
            continue;
        }
        return std::nullopt;
    }
    return total + group + (haveDigit ? digit : 0);
}

void fuzzBahtText(Random& r)
{
    QString text;
    switch (r.below(4)) {
    case 0: text = r.anyText(30); break;
    case 1: text = QString::number(r.anyDouble(), 'f', r.between(0, 6)); break;
    case 2: text = QString::number(r.anyDouble(), 'g', 17); break;
    default: text = QString::number(double(r.bits() % 10000000000000ULL) / 100.0, 'f', 2); break;
    }
    const std::optional<double> amount = ReadNumber(text);
    const std::optional<QString> read = BahtText(text);
    if (!read) {
        check(!amount, QStringLiteral("BahtText refused a number: '%1'").arg(text));
        return;
    }
    const QString words = *read;
    const QString where = QStringLiteral("BahtText('%1') = '%2'").arg(text, words);
    check(amount.has_value(), QStringLiteral("no error on no number: ") + where);
    if (!amount) return;
    check(!words.isEmpty(), QStringLiteral("empty: ") + where);
    check(words.endsWith(QStringLiteral("ถ้วน")) || words.endsWith(QStringLiteral("สตางค์ ")), QStringLiteral("ending: ") + where);
    const QString rounded = FormatNumber(*amount, QStringLiteral("0.00"));
    const bool zero = rounded.startsWith(u'-') || rounded == QStringLiteral("0.00");
    check(zero == (words == QStringLiteral("ศูนย์บาทถ้วน")), QStringLiteral("zero: ") + where);
    if (zero || *amount >= 1e15) return;
    // The words read back as the rounded amount: baht before "บาท", satang after.
    const qsizetype baht = words.indexOf(QStringLiteral("บาท"));
    const std::optional<unsigned long long> wholeWords = readThaiCount(words.left(baht));
    QString satangWords = words.mid(baht + 3);
    satangWords.remove(QStringLiteral("ถ้วน")).remove(QStringLiteral("สตางค์"));
    const std::optional<unsigned long long> satang = readThaiCount(satangWords);
    const qsizetype point = rounded.indexOf(u'.');
    check(baht >= 0 && wholeWords && satang && *wholeWords == rounded.left(point).toULongLong() &&
              *satang == rounded.mid(point + 1).toULongLong(),
          QStringLiteral("reads back wrong: ") + where);
}

// ---------------------------------------------------------------- Thai ID

void fuzzThaiId(Random& r)
{
    QString text;
    switch (r.below(4)) {
    case 0: text = r.anyText(16); break;
    case 1: text = r.digits(r.between(0, 15)); break;
    default: {
        text = r.digits(12);
        int sum = 0;
        for (int i = 0; i < 12; ++i) sum += (text.at(i).unicode() - u'0') * (13 - i);
        text += QChar(char16_t(u'0' + (11 - sum % 11) % 10));
        if (r.chance(40)) text[r.below(13)] = r.chance(50) ? QChar(char16_t(u'0' + r.below(10))) : r.anyChar();
    }
    }
    // The rule written out again: 13 ASCII digits, the last one the check digit.
    bool thirteen = text.size() == 13;
    for (QChar c : text)
        if (c < u'0' || c > u'9') thirteen = false;
    std::optional<int> digit;
    if (text.size() >= 12 && isAsciiDigits(text.left(12))) {
        int sum = 0;
        for (int i = 0; i < 12; ++i) sum += (text.at(i).unicode() - u'0') * (13 - i);
        digit = (11 - sum % 11) % 10;
    }
    const QString where = QStringLiteral("'%1'").arg(text);
    check(IsThirteenDigits(text) == thirteen, QStringLiteral("IsThirteenDigits ") + where);
    check(ThaiIdCheckDigit(text) == digit, QStringLiteral("ThaiIdCheckDigit ") + where);
    check(IsValidThaiId(text) == (thirteen && digit == text.at(12).unicode() - u'0'), QStringLiteral("IsValidThaiId ") + where);
}

// ---------------------------------------------------------------- running numbers

void fuzzRunningNumber(Random& r)
{
    const QString head = r.chance(80) ? DocumentHead(QStringLiteral("V00") + QChar(char16_t(u'0' + r.below(10))), QString::number(r.below(10)))
                                      : r.anyText(5).leftJustified(5, u'x', true);
    QString running;
    switch (r.below(5)) {
    case 0: running = r.anyText(8); break;
    case 1: running = r.chance(50) ? QStringLiteral("999999") : QStringLiteral("999998"); break;
    case 2: running = (r.chance(50) ? QStringLiteral("-") : QString()) + r.digits(r.between(0, 30)); break;
    default: running = r.digits(6); break;
    }
    CountingMessages counter;
    setMessageService(&counter);
    const QString last = head + running;
    const QString next = NumberAfter(head, last);
    const bool accepted = CheckDocumentNumber(next) == NumberSlip::None;
    const bool acceptedAny = CheckDocumentNumber(r.anyText(14)) == NumberSlip::None;
    setMessageService(quiet);
    (void)acceptedAny;

    const QString where = QStringLiteral("after '%1': '%2'").arg(last, next);
    const QString part = last.mid(5, 6);
    check(next.startsWith(head), QStringLiteral("head lost ") + where);
    if (part.size() == 6 && isAsciiDigits(part)) {
        // Six digits: the next number, zero-filled; accepted while it has six digits.
        const int value = part.toInt() + 1;
        check(next == head + QString::number(value).rightJustified(6, u'0'), QStringLiteral("not the next ") + where);
        check(accepted == (value <= 999999), QStringLiteral("acceptance ") + where);
    }
    // Whatever is accepted has a running part of six ASCII digits.
    if (accepted) check(isAsciiDigits(next.mid(5)) && next.mid(5).size() == 6, QStringLiteral("accepted ") + where);
}

struct Options {
    std::uint64_t seed = 1;
    long long cases = 10000;
};

bool readOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return false;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(argv[++i], &end, 10);
        if (*end != '\0') return false;
        if (arg == "--seed") options.seed = value;
        else if (arg == "--cases") options.cases = (long long)value;
        else return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!readOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: velinka-fuzz [--seed N] [--cases N]\n");
        return 2;
    }
    // Nothing may reach a real message box: the default service is replaced
    // for the whole run (routines that count what is told install their own).
    CountingMessages quietService;
    quiet = &quietService;
    setMessageService(quiet);

    const QStringList credit = CreditTerms();
    const QStringList warranty = WarrantyTerms();
    struct Entry {
        Routine routine;
        std::function<void(Random&)> run;
    };
    std::vector<Entry> entries;
    entries.push_back({Routine("dates"), fuzzDates});
    entries.push_back({Routine("ages"), fuzzAges});
    entries.push_back({Routine("due/warranty dates"), [&](Random& r) { fuzzTerms(r, credit, warranty); }});
    entries.push_back({Routine("numbers"), fuzzNumbers});
    entries.push_back({Routine("amount in words"), fuzzBahtText});
    entries.push_back({Routine("Thai ID"), fuzzThaiId});
    entries.push_back({Routine("running number"), fuzzRunningNumber});

    long long failures = 0;
    std::printf("velinka-fuzz seed %llu, %lld cases per routine (AddressSanitizer, UndefinedBehaviorSanitizer)\n",
                (unsigned long long)options.seed, options.cases);
    std::printf("%-20s %12s %12s %9s\n", "routine", "cases", "checks", "failures");
    for (std::size_t k = 0; k < entries.size(); ++k) {
        Entry& e = entries[k];
        current = &e.routine;
        Random random(options.seed * 1000003ULL + k); // each routine its own stream
        for (long long i = 0; i < options.cases; ++i) {
            ++e.routine.cases;
            try {
                e.run(random);
            } catch (const std::exception& error) {
                fail(QStringLiteral("unexpected exception: ") + QString::fromUtf8(error.what()));
            }
            setMessageService(quiet);
        }
        std::printf("%-20s %12lld %12lld %9lld\n", e.routine.name, e.routine.cases, e.routine.checks, e.routine.failures);
        for (const std::string& example : e.routine.examples) std::printf("    %s\n", example.c_str());
        failures += e.routine.failures;
    }
    setMessageService(nullptr);
    std::printf("failures found: %lld\n", failures);
    return failures == 0 ? 0 : 1;
}
