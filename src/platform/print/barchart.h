#pragma once
// A bar chart as data: categories (one bar each, or one stack of the
// series), series with their colours, values. A screen shows it with Qt
// Charts (platform/ui/chartview.h); a printout draws it into a band of its
// report definition as labels, rules and filled frames (AddBarChart), so
// that the printed chart is vector drawing in the page model like the rest
// of the page.

#include "platform/print/reportdefinition.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

struct ChartSeries {
    QString name;
    QColor colour;
};

struct BarChart {
    QString title;
    QStringList categories;       // one bar (or stack) each, in order
    QList<ChartSeries> series;    // stacked in this order
    QList<QList<double>> values;  // values[series][category]; a missing value is 0
    bool horizontal = false;      // categories down the side (long names), bars across
    QString valuePattern = QStringLiteral("#,##0"); // the value axis' numbers and the bars' values
    int labelEvery = 1;           // a category label on every nth bar (days of a month)

    double value(int series, int category) const;
    // The stack of a category: the sum of its series.
    double total(int category) const;
    double largestTotal() const;
    // Nothing to draw: no category, or every value 0.
    bool isEmpty() const;
};

// The colours of the program's charts, first series first.
QColor ChartColour(int series);

// The value axis of a largest value: the top of the axis and the step of
// its ticks, the smallest 1, 2 or 5 times a power of ten that reaches the
// value in at most five steps; 1 and 0.25 for nothing to show.
struct ChartScale {
    double top = 1;
    double step = 0.25;
};
ChartScale ChartScaleFor(double largest);

// Draws the chart into the band within area (mm in the band). The items
// are named after name: name + "Title", "Bar" (one filled frame per value
// that is not 0, in category order, the series of a stack from the axis
// outward), "Category" (the category labels), "Tick" (the value axis'
// numbers), "Value" (the stack's total beside each bar, when the bars
// leave room for it), "Legend" (the series' names, when there are two or
// more) and "Empty" ("ไม่มีข้อมูล" in place of the bars).
void AddBarChart(ReportBand& band, const QRectF& area, const BarChart& chart, const QString& name);
