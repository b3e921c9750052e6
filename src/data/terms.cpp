#include "data/terms.h"

#include <algorithm>

namespace {

struct Term {
    int count;
    QChar unit; // ว days, ด months, ป years
};

// "15 ว." gives 15 days; only called with an entry of a term list.
Term readTerm(const QString& term)
{
    const QStringList parts = term.split(u' ');
    return {parts.at(0).toInt(), parts.at(1).at(0)};
}

// The month n months after (or before) a month, passing into the next or
// previous year.
void addMonths(int& month, int& year, int n)
{
    const int index = year * 12 + month - 1 + n;
    year = index / 12;
    month = index % 12 + 1;
}

constexpr int kEraOffset = 543;
constexpr int kLastYear = 9999; // the last year a date text holds

// The date text of a due or end date; one past the last year a date text
// holds (a warranty of 3 years from 9997 on) is its last day, 31/12/9999.
QString dateTextOrLast(int day, int month, int beYear)
{
    if (beYear > kLastYear) return DateText(31, 12, kLastYear);
    return DateText(day, month, beYear);
}

QString dateTextOrLast(const QDate& date)
{
    if (date.year() > kLastYear - kEraOffset) return DateText(31, 12, kLastYear);
    return DateToText(date);
}

} // namespace

QStringList CreditTerms()
{
    return {QStringLiteral("สด"),    QStringLiteral("3 ว."),  QStringLiteral("7 ว."),  QStringLiteral("15 ว."),
            QStringLiteral("30 ว."), QStringLiteral("45 ว."), QStringLiteral("60 ว."), QStringLiteral("90 ว."),
            QStringLiteral("120 ว."), QStringLiteral("0 ด."),  QStringLiteral("1 ด."),  QStringLiteral("2 ด."),
            QStringLiteral("3 ด."),  QStringLiteral("4 ด."),  QStringLiteral("5 ด."),  QStringLiteral("6 ด.")};
}

QStringList WarrantyTerms()
{
    return {QStringLiteral("3 ว."),  QStringLiteral("7 ว."),  QStringLiteral("15 ว."), QStringLiteral("30 ว."),
            QStringLiteral("45 ว."), QStringLiteral("60 ว."), QStringLiteral("90 ว."), QStringLiteral("120 ว."),
            QStringLiteral("180 ว."), QStringLiteral("1 ด."), QStringLiteral("2 ด."),  QStringLiteral("3 ด."),
            QStringLiteral("4 ด."),  QStringLiteral("5 ด."),  QStringLiteral("6 ด."),  QStringLiteral("1 ป."),
            QStringLiteral("2 ป."),  QStringLiteral("3 ป.")};
}

// A date text that reads but is no date (31/02, month 13) cannot be moved by
// a term: its slip is given (the screens tell it and show the empty date).
Result<QString, DateSlip> ComputeDueDate(const QString& dateText, const QString& term)
{
    if (dateText.trimmed().isEmpty()) return QString();
    const Result<DateParts, DateSlip> parts = ReadDateParts(dateText);
    if (!parts) return {parts.slip(), parts.detail()};
    const DateParts& start = *parts;
    if (term == QStringLiteral("สด") || !CreditTerms().contains(term)) return dateText;

    const Result<QDate, DateSlip> read = ReadDate(dateText);
    if (!read) return read.slip();
    const QDate& date = *read;
    if (date == ZeroDate()) return EmptyDateText(); // the platform's "no date"
    const Term t = readTerm(term);
    if (t.unit == u'ว') return dateTextOrLast(date.addDays(t.count));

    int month = start.month;
    int year = start.year;
    addMonths(month, year, t.count);
    return dateTextOrLast(DaysInMonth(month, year), month, year);
}

// An empty date text gives an empty result, as for the due date.
Result<QString, DateSlip> ComputeWarrantyEndDate(const QString& dateText, const QString& term)
{
    if (!WarrantyTerms().contains(term)) return dateText;
    if (dateText.trimmed().isEmpty()) return QString();
    const Result<DateParts, DateSlip> parts = ReadDateParts(dateText);
    if (!parts) return {parts.slip(), parts.detail()};
    const DateParts& start = *parts;
    const Result<QDate, DateSlip> read = ReadDate(dateText);
    if (!read) return read.slip();
    const QDate& date = *read;
    if (date == ZeroDate()) return EmptyDateText(); // the platform's "no date"
    const Term t = readTerm(term);

    if (t.unit == u'ว') return dateTextOrLast(date.addDays(t.count - 1));

    if (t.unit == u'ด') {
        int month = start.month;
        int year = start.year;
        addMonths(month, year, t.count);
        const int last = DaysInMonth(month, year);
        if (start.day == 1) {
            // The last day of the month before the new month, in that
            // month's own year: a start on 01/12/2550 for one month ends on
            // 31/12/2550, not in December 2551.
            addMonths(month, year, -1);
            return dateTextOrLast(DaysInMonth(month, year), month, year);
        }
        if (start.day <= 27) return dateTextOrLast(start.day - 1, month, year);
        if (start.day == 28) return dateTextOrLast(last, month, year);
        return dateTextOrLast(std::min(start.day, last), month, year);
    }

    // Years: day and month stay; 1 January ends on 31 December of the year
    // before, and 29 February is cut to the new year's last day of February.
    const int year = start.year + t.count;
    if (start.day == 1 && start.month == 1) return dateTextOrLast(31, 12, year - 1);
    return dateTextOrLast(std::min(start.day, DaysInMonth(start.month, year)), start.month, year);
}
