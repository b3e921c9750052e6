#pragma once
// Credit terms with their due dates, and warranty terms with their end dates.
// A term is "n ว." (days), "n ด." (months) or "n ป." (years); "สด" is cash.

#include "data/thaidate.h"

#include <QString>
#include <QStringList>

// The 16 credit terms in the order the drop-down lists offer them.
QStringList CreditTerms();
// The warranty terms of an item.
QStringList WarrantyTerms();

// The payment due date of a date text under a credit term: "สด" and a term
// not in the list give the date itself, a day term the date plus the days,
// a month term the last day of the month n months on. An empty text gives an
// empty result; a day, month or year that is no number (the empty date
// "  /  /    " too) is NotANumber, and a date text that reads but is no date
// (31/02, month 13) under a listed term other than cash is Incomplete or
// Wrong as ReadDate has it. A due date past the last day a date text holds
// (a year beyond 9999) is that day, 31/12/9999. The screens call DueDate of
// platform/ui/toldrules.h, which tells the slip.
Result<QString, DateSlip> ComputeDueDate(const QString& dateText, const QString& term);

// The last day of a warranty that starts on the date text (the start day is
// its first day). An empty term or one not in the list gives the date itself.
// An end past 31/12/9999, the last day a date text holds, is that day. The
// slips are those of ComputeDueDate.
Result<QString, DateSlip> ComputeWarrantyEndDate(const QString& dateText, const QString& term);
