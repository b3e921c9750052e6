#pragma once
// The charts of the period reports that people would rather look at than
// read: the income summary's income per day (or month, or year) and the
// visits per disease of the report by disease. Each is made from a run's
// rows, so it shows what the grid lists; the screen shows it beside the
// grid and the printouts on their first page.

#include "platform/print/barchart.h"
#include "reports/periodreport.h"

// The income of each day of the period (a period of at most 62 days), of
// each month (at most 60 months), else of each year: the sums of the rows'
// TOTAL, every day, month or year of the period present. A period whose
// dates name no day is taken from the rows' dates.
BarChart IncomeChart(const PeriodRows& rows, const PeriodRequest& request);

// The visits of each disease (SICKNESS), the most first (then by name); the
// diseases beyond the twelfth as one bar "อื่น ๆ"; a visit without a
// disease under "(ไม่ระบุ)".
BarChart DiseaseChart(const PeriodRows& rows);
inline constexpr int DiseaseChartBars = 10;

// The chart at the top of a report's first page: in the title band, under
// the page header, 66 mm tall. The items are named "chart..." (AddBarChart).
void AddFirstPageChart(ReportDefinition& def, const BarChart& chart);
