/*
 * Shows a BarChart on screen by building a new QChart for each setChart call: one stacked bar
 * series, vertical or horizontal, with one bar set per series, a category axis and a value axis.
 * Horizontal charts reverse the category order on the axis, and the lambda at() maps both ways
 * between axis position and category. The BarChart is kept in chart_ so that hover tooltips and
 * barPoint read the same values that were drawn. Clicks report the category and series through
 * barClicked, and barPoint finds the middle of a drawn bar in viewport coordinates.
 */
#include "platform/ui/chartview.h"

#include "data/numbers.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QHorizontalStackedBarSeries>
#include <QStackedBarSeries>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

BarChartView::BarChartView(QWidget* parent) : QWidget(parent)
{
    view_ = new QChartView(this);
    view_->setObjectName(QStringLiteral("chartView"));
    view_->setRenderHint(QPainter::Antialiasing);
    view_->setMinimumSize(200, 150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // An empty chart here means view_->chart() is set from the start, so setChart always has an
    // old chart to replace.
    setChart({});
}

void BarChartView::setChart(const BarChart& chart)
{
    chart_ = chart;
    auto* c = new QChart;
    c->setAnimationOptions(QChart::NoAnimation);
    c->setMargins(QMargins(4, 4, 4, 4));
    c->setBackgroundRoundness(0);
    QFont titleFont = font();
    titleFont.setBold(true);
    c->setTitleFont(titleFont);
    // Only a titled chart with no data gets the Thai "no data" note after its title; an untitled
    // empty chart stays untitled.
    c->setTitle(chart.isEmpty() && !chart.title.isEmpty() ? chart.title + QStringLiteral("  (ไม่มีข้อมูล)") : chart.title);
    // With a single series the bar colour already says which series it is, so the legend is shown
    // only for two or more.
    c->legend()->setVisible(chart.series.size() > 1);
    c->legend()->setAlignment(Qt::AlignBottom);

    const int n = int(chart.categories.size());
    // Horizontal bars list their categories from the top down: the axis
    // counts from the bottom up.
    const bool horizontal = chart.horizontal;
    // For example, with n = 4 on a horizontal chart, axis position 0 (the bottom) is category 3,
    // so category 0 ends up at the top.
    auto at = [horizontal, n](int i) { return horizontal ? n - 1 - i : i; };
    QAbstractBarSeries* series = chart.horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                                                  : static_cast<QAbstractBarSeries*>(new QStackedBarSeries);
    series->setBarWidth(0.7);
    for (int s = 0; s < chart.series.size(); ++s) {
        auto* set = new QBarSet(chart.series.at(s).name);
        set->setColor(chart.series.at(s).colour);
        set->setBorderColor(chart.series.at(s).colour);
        // Negative values are drawn as zero; barPoint clamps the values it stacks in the same way,
        // so its middles match the drawing.
        for (int i = 0; i < n; ++i) *set << std::max(0.0, chart.value(s, at(i)));
        // The clicked index is an axis position; at() turns it back into the category index of
        // chart_.
        connect(set, &QBarSet::clicked, this, [this, s, at](int index) { Q_EMIT barClicked(at(index), s); });
        connect(set, &QBarSet::hovered, this, [this, s, at](bool over, int index) {
            if (!over) {
                QToolTip::hideText();
                return;
            }
            const int category = at(index);
            // The tooltip reads chart_ at the moment of hovering. These sets are deleted along
            // with their chart when setChart runs again.
            QString text = chart_.categories.value(category);
            if (chart_.series.size() > 1) text += QStringLiteral("  ") + chart_.series.at(s).name;
            text += QStringLiteral(" : ") + FormatNumber(chart_.value(s, category), chart_.valuePattern);
            QToolTip::showText(QCursor::pos(), text, view_);
        });
        series->append(set);
    }
    c->addSeries(series);

    // A category axis wants its labels distinct: those not shown are made
    // of a different count of invisible spaces each.
    // Long names (the side of a horizontal chart) are cut to a width the
    // bars can live beside.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    const QFontMetrics metrics(small);
    QStringList labels;
    const int every = qMax(1, chart.labelEvery);
    for (int i = 0; i < n; ++i) {
        const int category = at(i);
        const QString text = chart.horizontal ? metrics.elidedText(chart.categories.at(category), Qt::ElideRight, 170)
                                              : chart.categories.at(category);
        // Hidden labels are i + 1 zero-width spaces. For example, with labelEvery 3, positions 1
        // and 2 get one and two invisible characters, so no two labels are equal.
        labels << (category % every == 0 ? text : QString(i + 1, QChar(0x200B)));
    }
    auto* categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setTruncateLabels(false);
    auto* values = new QValueAxis;
    const ChartScale scale = ChartScaleFor(chart.largestTotal());
    values->setRange(0, scale.top);
    // Ticks run from 0 to top in steps of step, with rounding against floating error. For example,
    // top 100 and step 20 gives 5 + 1 = 6 ticks: 0, 20, …, 100.
    values->setTickCount(int(scale.top / scale.step + 0.5) + 1);
    values->setLabelFormat(QStringLiteral("%.0f"));
    categories->setLabelsFont(small);
    values->setLabelsFont(small);
    c->addAxis(categories, chart.horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(values, chart.horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);

    QChart* old = view_->chart();
    view_->setChart(c);
    // QChartView::setChart does not delete the chart it replaces, so the old one is deleted here
    // once the view no longer shows it.
    delete old;
}

QWidget* BarChartView::drawing() const { return view_->viewport(); }

QPoint BarChartView::barPoint(int category, int s) const
{
    QChart* c = view_->chart();
    if (!c || c->series().isEmpty() || category < 0 || category >= chart_.categories.size()) return {};
    // A bar whose value is zero or less is not drawn, so there is no point to give for it.
    if (chart_.value(s, category) <= 0) return {};
    double below = 0;
    for (int i = 0; i < s; ++i) below += std::max(0.0, chart_.value(i, category));
    // The middle of stacked bar s lies above the clamped totals of the sets below it. For example,
    // values 3 and 5 in a category give series 1 a middle of 3 + 5/2 = 5.5.
    const double middle = below + chart_.value(s, category) / 2;
    const int n = int(chart_.categories.size());
    const QPointF value = chart_.horizontal ? QPointF(middle, n - 1 - category) : QPointF(category, middle);
    // Chart values map to chart item coordinates through the first series' axes, then to scene
    // coordinates, and finally to the view's viewport coordinates.
    const QPointF inScene = c->mapToScene(c->mapToPosition(value, c->series().first()));
    return view_->mapFromScene(inScene); // the view's viewport coordinates
}
