#pragma once
// Dates as the screens show and store them: the text dd/mm/yyyy with the
// year in the Buddhist era (Gregorian year + 543), "  /  /    " when empty.
//
// Leap years of the date text follow the Buddhist-era rule: a year is leap
// when (year - 543) is divisible by 4, with no century rule. The checks and
// month ends on texts (IsDateText, DaysInMonth, MonthEndText and the term
// rules) use that rule. A QDate follows the Gregorian calendar, which has no
// 29 February in 1900 or 2100 (2443, 2643): TextToDate can only give what a
// QDate holds, so it refuses those two days as wrong dates. Between 1901 and
// 2099 both rules agree. (Before 1 AD, year 0544, they differ more: a QDate
// has no year 0 and its leap years there are 1 BC, 5 BC, ...; a date text
// of such a year may name a day the other rule lacks.)
//
// A date text holds four-digit years: DateToText of a date after 9456 AD
// gives a longer year, which the checks on texts refuse.

#include "data/result.h"

#include <QDate>
#include <QString>

#include <optional>
#include <utility>

// The platform's zero date, 30 December 1899: a missing date.
QDate ZeroDate();
// "  /  /    ".
QString EmptyDateText();

// 28, 29, 30 or 31 for a month 1 to 12 of a Buddhist-era year; 0 for another month.
int DaysInMonth(int month, int beYear);

// Why a date text gives no date.
enum class DateSlip {
    Incomplete, // not 10 characters (trimmed)
    Wrong,      // 10 characters that name no day (31/02, letters, other separators)
    NotANumber, // a day, month or year part that is no number (the detail is the part)
};
// What the user is told of a slip: "ข้อมูล วัน เดือน ปี  ไม่ครบ", "ข้ อ ม ู ล วัน
// เดือน ปี ผิด ต้องตรวจสอบทันที", and for a part that is no number the
// platform's conversion text naming it.
QString DateSlipText(DateSlip slip, const QString& detail = QString());

// The day, month and year numbers of a date text (trimmed; characters 1-2,
// 4-5 and 7-10). A part that is not a number is NotANumber.
struct DateParts {
    int day;
    int month;
    int year; // Buddhist era
};
Result<DateParts, DateSlip> ReadDateParts(const QString& dateText);

// The date text of a day, month and Buddhist-era year, two-digit day and month.
QString DateText(int day, int month, int beYear);

// The date as date text; the zero date (or no date) gives the empty date.
QString DateToText(const QDate& date);
// The date of a date text: a text not 10 characters long (trimmed) is
// Incomplete, a text that is no date Wrong. Tells the user nothing (the
// screens' TextToDate of platform/ui/toldrules.h does).
Result<QDate, DateSlip> ReadDate(const QString& text);
// Yes when the trimmed text is 10 characters, the month 1 to 12 and the day
// not beyond the month's last day (a day 00 passes; separators are not
// looked at). Non-digits in the day, month or year make it no date text
// (ReadDateParts tells them apart).
bool IsDateText(const QString& text);

// Yes for a date text with no date in it (only blanks and "/", as the
// empty date) and for one that names a day the calendar has: "dd/mm/yyyy"
// with digits only, a month 1 to 12 and a day from 1 to the month's last
// (31/02/2540 and 00/01/2540 are no days). The day is the one TextToDate
// gives, so a text that passes never makes it a Wrong date. Tells the user
// nothing.
bool IsEmptyOrRealDate(const QString& text);
// As IsEmptyOrRealDate, without the empty date: the text names a day.
bool IsRealDate(const QString& text);

// "01/mm/yyyy" and the month's last day "dd/mm/yyyy" of a month 1 to 12.
QString MonthStartText(int month, int beYear);
QString MonthEndText(int month, int beYear);

// The age from the birth date to today as "years ป-months ด" ("34 ป-7 ด");
// "0 ป-0 ด" when today is before the birth date. Any two dates a QDate holds
// give their age (counted in 64 bits; 1 BC to 1 AD is one year).
QString AgeYearsMonths(const QDate& today, const QDate& birth);
// The age in whole years as a decimal number; "0" when today is before the birth date.
QString AgeYears(const QDate& today, const QDate& birth);

// The sort and filter key yyyymmdd of a date text (25/12/2545 gives
// 25451225), the same key the SQL builds from a stored date column.
QString DateKey(const QString& dateText);

// A month (1 to 12) and a four-digit year as typed in two fields, or nothing.
std::optional<std::pair<int, int>> ReadMonthYear(const QString& monthText, const QString& yearText);

// Today's date as date text.
QString TodayText();

// The Thai name of a month 1 to 12 ("มกราคม"); empty for any other number.
QString ThaiMonthName(int month);
