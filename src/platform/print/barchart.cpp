/*
 * Computes bar chart totals and a rounded value axis, and draws the chart into a report band as
 * labels, rules and filled frames. BarChart's accessors treat missing values as 0, and AddBarChart
 * builds everything on them: largestTotal feeds ChartScaleFor, whose top and step set the ticks
 * and the proportion of each bar. AddBarChart stacks the title, legend and plot downward from the
 * top of the area, then lays categories either down the side (horizontal) or along the bottom. An
 * empty chart draws only a centred placeholder label.
 */
#include "platform/print/barchart.h"

#include "data/numbers.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

double BarChart::value(int s, int category) const
{
    // A series index outside values reads 0, and QList::value returns 0.0 for a category beyond
    // the row, so ragged or short value lists are allowed.
    if (s < 0 || s >= values.size()) return 0;
    return values.at(s).value(category, 0.0);
}

double BarChart::total(int category) const
{
    double sum = 0;
    // The sum runs over the declared series, so rows in values beyond series.size() are ignored.
    for (int s = 0; s < series.size(); ++s) sum += value(s, category);
    return sum;
}

double BarChart::largestTotal() const
{
    double largest = 0;
    // No categories gives 0, which ChartScaleFor turns into its default scale.
    for (int c = 0; c < categories.size(); ++c) largest = std::max(largest, total(c));
    return largest;
}

bool BarChart::isEmpty() const
{
    // No categories or no series leaves both loops empty, so the chart counts as empty.
    for (int c = 0; c < categories.size(); ++c)
        for (int s = 0; s < series.size(); ++s)
            if (value(s, c) != 0) return false;
    return true;
}

QColor ChartColour(int series)
{
    static const QColor colours[] = {QColor(0x3B, 0x6E, 0xA8), QColor(0xE0, 0x8E, 0x2E), QColor(0x5A, 0x9E, 0x5A),
                                     QColor(0xB0, 0x4A, 0x4A)};
    // Negative indices take the first colour, and the four colours repeat from series 4 onward.
    return colours[qMax(0, series) % 4];
}

ChartScale ChartScaleFor(double largest)
{
    // Zero, negative, NaN or infinite values fall back to ChartScale's defaults, a top of 1 and a
    // step of 0.25.
    if (!(largest > 0) || !std::isfinite(largest)) return {};
    // The smallest step of 1, 2 or 5 times a power of ten that reaches the
    // largest value in at most five steps.
    const double power = std::pow(10.0, std::floor(std::log10(largest / 5)));
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        const double step = factor * power;
        // The 1e-9 keeps an exact multiple from rounding up one step. For 730: a step of 100 needs
        // 8 steps, which is too many, and a step of 200 needs 4, giving top 800 and step 200.
        const double steps = std::ceil(largest / step - 1e-9);
        if (steps <= 5) return {std::max(1.0, steps) * step, step};
    }
    return {largest, largest / 4};
}

namespace {

const QString ChartFont = QStringLiteral("CordiaUPC");
const double TextSize = 11;
const double SmallSize = 10;

// Sets the chart font on an element, at 11 pt unless a size is given.
ReportElement& small(ReportElement& e, double size = TextSize) { return e.font(ChartFont, size); }

} // namespace

void AddBarChart(ReportBand& band, const QRectF& area, const BarChart& chart, const QString& name)
{
    const double x0 = area.left();
    double top = area.top();
    if (!chart.title.isEmpty()) {
        small(band.label(x0, top, chart.title, area.width()), 13).bold().named(name + QStringLiteral("Title"));
        // The title takes 6 mm; everything below starts after it.
        top += 6;
    }
    // A single series needs no key. Each legend entry is 44 mm wide: a 3 mm swatch, then a 40 mm
    // name.
    if (chart.series.size() > 1) {
        double x = x0;
        for (int s = 0; s < chart.series.size(); ++s) {
            band.frame(x, top + 1.2, 3, 3, 0).filled(chart.series.at(s).colour).named(name + QStringLiteral("Key"));
            small(band.label(x + 4, top, chart.series.at(s).name, 40), SmallSize).named(name + QStringLiteral("Legend"));
            x += 44;
        }
        top += 5;
    }
    // Returning here also keeps n nonzero below, since a chart without categories is empty and the
    // slot width divides by n.
    if (chart.isEmpty()) {
        // The placeholder is centred vertically in the space left below the title and legend.
        small(band.label(x0, top + (area.bottom() - top) / 2 - 3, QStringLiteral("ไม่มีข้อมูล"), area.width()))
            .centre()
            .named(name + QStringLiteral("Empty"));
        return;
    }

    const ChartScale scale = ChartScaleFor(chart.largestTotal());
    const int n = int(chart.categories.size());
    // A labelEvery of zero or less is treated as 1.
    const int every = qMax(1, chart.labelEvery);
    const QString tickName = name + QStringLiteral("Tick");
    const QString barName = name + QStringLiteral("Bar");
    const QString categoryName = name + QStringLiteral("Category");
    const QString valueName = name + QStringLiteral("Value");

    if (chart.horizontal) {
        // The category-name column takes 40 % of the width but no more than 50 mm. 16 mm is kept
        // at the right for totals and 5 mm at the bottom for tick numbers.
        const double labelWidth = std::min(area.width() * 0.4, 50.0);
        const double left = x0 + labelWidth + 1;
        const double right = area.right() - 16;
        const double bottom = area.bottom() - 5;
        const double plotWidth = right - left;
        const double slot = (bottom - top) / n;
        const double barHeight = slot * 0.7;
        // Going up to top + step/2 absorbs floating-point drift from repeated addition, so the top
        // tick is still drawn. Top 800 with step 200 gives ticks at 0, 200, 400, 600 and 800.
        for (double v = 0; v <= scale.top + scale.step / 2; v += scale.step) {
            const double x = left + v / scale.top * plotWidth;
            band.vline(x, top, bottom - top, 0.1);
            small(band.label(x - 9, bottom + 0.3, FormatNumber(v, chart.valuePattern), 18), SmallSize).centre().named(tickName);
        }
        band.vline(left, top, bottom - top, 0.3);
        for (int c = 0; c < n; ++c) {
            const double y = top + c * slot + (slot - barHeight) / 2;
            small(band.label(x0, top + c * slot, chart.categories.at(c), labelWidth))
                .height(slot)
                .align(Qt::AlignLeft | Qt::AlignVCenter)
                .named(categoryName);
            double base = 0;
            for (int s = 0; s < chart.series.size(); ++s) {
                // Negative values are drawn as 0, and zero values are skipped, so no zero-width
                // frames are added. Each series starts where the previous one ended (base).
                const double v = std::max(0.0, chart.value(s, c));
                if (v == 0) continue;
                band.frame(left + base / scale.top * plotWidth, y, v / scale.top * plotWidth, barHeight, 0)
                    .filled(chart.series.at(s).colour)
                    .named(barName);
                base += v;
            }
            // The total sits 1 mm past the end of the stack, in a 15 mm label.
            small(band.label(left + base / scale.top * plotWidth + 1, top + c * slot,
                             FormatNumber(chart.total(c), chart.valuePattern), 15),
                  SmallSize)
                .height(slot)
                .align(Qt::AlignLeft | Qt::AlignVCenter)
                .named(valueName);
        }
        return;
    }

    // 16 mm at the left holds the right-aligned tick numbers.
    const double left = x0 + 16;
    const double plotWidth = area.right() - left;
    const double slot = plotWidth / n;
    // Each bar's value above it where the bars are wide enough for it.
    const bool values = slot >= 14;
    // 4 mm is reserved above the plot for the value labels when they are shown, and 1 mm
    // otherwise.
    const double plotTop = top + (values ? 4 : 1);
    const double bottom = area.bottom() - 5;
    const double plotHeight = bottom - plotTop;
    const double barWidth = slot * 0.7;
    for (double v = 0; v <= scale.top + scale.step / 2; v += scale.step) {
        const double y = bottom - v / scale.top * plotHeight;
        band.hline(left, y, plotWidth, 0.1);
        small(band.label(x0, y - 2.2, FormatNumber(v, chart.valuePattern), 15), SmallSize).right().named(tickName);
    }
    band.hline(left, bottom, plotWidth, 0.3);
    for (int c = 0; c < n; ++c) {
        const double x = left + c * slot + (slot - barWidth) / 2;
        double base = 0;
        for (int s = 0; s < chart.series.size(); ++s) {
            const double v = std::max(0.0, chart.value(s, c));
            if (v == 0) continue;
            const double height = v / scale.top * plotHeight;
            // Bars grow upward from the baseline: each frame's top is the stacked height minus
            // this segment's height.
            band.frame(x, bottom - base / scale.top * plotHeight - height, barWidth, height, 0)
                .filled(chart.series.at(s).colour)
                .named(barName);
            base += v;
        }
        // A category whose values are all zero or negative has no bar, and so no value label.
        if (values && base > 0)
            small(band.label(x - 4, bottom - base / scale.top * plotHeight - 4.4, FormatNumber(chart.total(c), chart.valuePattern),
                             barWidth + 8),
                  SmallSize)
                .centre()
                .noClip()
                .named(valueName);
        // Every nth category gets a label as wide as n slots, centred on its bar. With labelEvery
        // 5, categories 0, 5 and 10 get labels 5 slots wide.
        if (c % every == 0) {
            const double width = slot * every;
            small(band.label(left + c * slot + slot / 2 - width / 2, bottom + 0.3, chart.categories.at(c), width), SmallSize)
                .centre()
                .named(categoryName);
        }
    }
}
