#pragma once
// A bar chart on a screen, drawn by Qt Charts from the same BarChart a
// printout draws (platform/print/barchart.h). A click on a bar tells which
// category and series it was; hovering a bar shows its category and value.

#include "platform/print/barchart.h"

#include <QWidget>

class QChart;
class QChartView;

class BarChartView : public QWidget {
    Q_OBJECT
public:
    explicit BarChartView(QWidget* parent = nullptr);

    void setChart(const BarChart& chart);
    const BarChart& chart() const { return chart_; }
    QChartView* view() const { return view_; }
    // The widget the chart is drawn on, which takes the mouse.
    QWidget* drawing() const;
    // Where the bar of a category and series is drawn (its middle), in the
    // drawing's coordinates; nothing drawn there gives a null point.
    QPoint barPoint(int category, int series = 0) const;

Q_SIGNALS:
    void barClicked(int category, int series);

private:
    BarChart chart_;
    QChartView* view_ = nullptr;
};
