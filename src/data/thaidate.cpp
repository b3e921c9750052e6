#include "data/thaidate.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kEraOffset = 543;

// In 64 bits, so that the far ends of the int range take no overflow.
bool isLeapYear(int beYear) { return (qint64(beYear) - kEraOffset) % 4 == 0; }

// The years of a date counted on without a gap: a QDate has no year 0 (1 BC
// is year -1), so the year before 1 AD counts as 0. In 64 bits, so that the
// years of any two dates subtract.
qint64 yearCount(const QDate& date) { return date.year() < 0 ? qint64(date.year()) + 1 : date.year(); }

// A part of a date text as a number: its trimmed characters must all be digits.
std::optional<int> readPart(const QString& part)
{
    const QString trimmed = part.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    for (QChar c : trimmed)
        if (c < u'0' || c > u'9') return std::nullopt;
    return trimmed.toInt();
}

} // namespace

QDate ZeroDate() { return QDate(1899, 12, 30); }

QString EmptyDateText() { return QStringLiteral("  /  /    "); }

int DaysInMonth(int month, int beYear)
{
    switch (month) {
    case 2: return isLeapYear(beYear) ? 29 : 28;
    case 4: case 6: case 9: case 11: return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    default: return 0;
    }
}

QString DateSlipText(DateSlip slip, const QString& detail)
{
    switch (slip) {
    case DateSlip::Incomplete: return QStringLiteral("ข้อมูล วัน เดือน ปี  ไม่ครบ");
    case DateSlip::Wrong: return QStringLiteral("ข้ อ ม ู ล วัน เดือน ปี ผิด ต้องตรวจสอบทันที");
    case DateSlip::NotANumber: break;
    }
    return QStringLiteral("'%1' is not a valid integer value").arg(detail);
}

Result<DateParts, DateSlip> ReadDateParts(const QString& dateText)
{
    const QString t = dateText.trimmed();
    const QString parts[] = {t.mid(0, 2), t.mid(3, 2), t.mid(6, 4)};
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        const std::optional<int> value = readPart(parts[i]);
        if (!value) return {DateSlip::NotANumber, parts[i]};
        values[i] = *value;
    }
    return DateParts{values[0], values[1], values[2]};
}

namespace {

// The year in 64 bits: a QDate's year plus the era passes the int range.
QString dateText(int day, int month, qint64 beYear)
{
    return QStringLiteral("%1/%2/%3").arg(day, 2, 10, QChar(u'0')).arg(month, 2, 10, QChar(u'0')).arg(beYear, 4, 10, QChar(u'0'));
}

} // namespace

QString DateText(int day, int month, int beYear) { return dateText(day, month, beYear); }

QString DateToText(const QDate& date)
{
    if (!date.isValid() || date == ZeroDate()) return EmptyDateText();
    return dateText(date.day(), date.month(), qint64(date.year()) + kEraOffset);
}

Result<QDate, DateSlip> ReadDate(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() != 10) return DateSlip::Incomplete;
    // Read as day/month/Gregorian year; a part that is no number or a
    // separator that is not "/" makes it no date, as a day that does not exist.
    const std::optional<int> day = readPart(t.mid(0, 2));
    const std::optional<int> month = readPart(t.mid(3, 2));
    const std::optional<int> year = readPart(t.mid(6, 4));
    QDate date;
    if (day && month && year && t.at(2) == u'/' && t.at(5) == u'/')
        date = QDate(*year - kEraOffset, *month, *day);
    if (!date.isValid()) return DateSlip::Wrong;
    return date;
}

bool IsDateText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.size() != 10) return false;
    const Result<DateParts, DateSlip> read = ReadDateParts(t);
    if (!read) return false;
    const DateParts& p = *read;
    if (p.month < 1 || p.month > 12) return false;
    return p.day <= DaysInMonth(p.month, p.year);
}

bool IsEmptyOrRealDate(const QString& text)
{
    QString rest = text;
    rest.remove(QLatin1Char(' ')).remove(QLatin1Char('/'));
    if (rest.isEmpty()) return true;
    const QString t = text.trimmed();
    if (t.size() != 10 || t.at(2) != u'/' || t.at(5) != u'/') return false;
    for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (t.at(i) < u'0' || t.at(i) > u'9') return false;
    return QDate(t.mid(6, 4).toInt() - kEraOffset, t.mid(3, 2).toInt(), t.mid(0, 2).toInt()).isValid();
}

bool IsRealDate(const QString& text)
{
    return IsEmptyOrRealDate(text) && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

QString MonthStartText(int month, int beYear) { return DateText(1, month, beYear); }

QString MonthEndText(int month, int beYear) { return DateText(DaysInMonth(month, beYear), month, beYear); }

QString AgeYearsMonths(const QDate& today, const QDate& birth)
{
    if (today < birth) return QStringLiteral("0 ป-0 ด");
    qint64 months = (yearCount(today) - yearCount(birth)) * 12 + today.month() - birth.month();
    if (today.day() < birth.day()) --months;
    return QStringLiteral("%1 ป-%2 ด").arg(months / 12).arg(months % 12);
}

QString AgeYears(const QDate& today, const QDate& birth)
{
    if (today < birth) return QStringLiteral("0");
    qint64 years = yearCount(today) - yearCount(birth);
    if (today.month() < birth.month() || (today.month() == birth.month() && today.day() < birth.day())) --years;
    return QString::number(years);
}

QString DateKey(const QString& dateText) { return dateText.mid(6, 4) + dateText.mid(3, 2) + dateText.mid(0, 2); }

QString TodayText() { return DateToText(QDate::currentDate()); }

QString ThaiMonthName(int month)
{
    static const char* const names[] = {"มกราคม", "กุมภาพันธ์", "มีนาคม",  "เมษายน",  "พฤษภาคม",   "มิถุนายน",
                                        "กรกฎาคม", "สิงหาคม",   "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม"};
    if (month < 1 || month > 12) return QString();
    return QString::fromUtf8(names[month - 1]);
}

std::optional<std::pair<int, int>> ReadMonthYear(const QString& monthText, const QString& yearText)
{
    bool okMonth = false;
    bool okYear = false;
    const int month = monthText.trimmed().toInt(&okMonth);
    const int year = yearText.trimmed().toInt(&okYear);
    if (!okMonth || !okYear || month < 1 || month > 12 || year < 1000 || year > 9999) return std::nullopt;
    return std::make_pair(month, year);
}
