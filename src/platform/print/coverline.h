#pragma once
// Where a printed report says what it covers and when it was made.

#include "platform/print/reportdefinition.h"

#include <QString>

// The line of a printed report's page header that says what the report
// covers and when it was made: the covers text centred between the margins
// at y ("covers"; none when empty, for a header that says it already), and
// at the right "พิมพ์วันที่ dd/mm/yyyy" ("madeDate") and "เวลา hh:mm น."
// ("madeTime"), each left out where the header prints that date or time
// already. Every element of the header whose top lies at
// or below y moves down by shift mm and the header grows as much, so that
// the line takes room of its own.
void AddCoverLine(ReportDefinition& def, const QString& covers, double y, double shift);
