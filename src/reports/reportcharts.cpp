/*
 * Builds bar charts from the rows a period report holds, and places a chart in a report
 * definition's title band for its first page. The income chart adds up TOTAL into one bar per day,
 * month or year of SERV_DATE, choosing the size of bar from the period's length. The disease chart
 * counts rows per SICKNESS and draws the largest counts first, horizontally. Both charts iterate
 * rows.rows only, so a streamed run, whose rows stay empty, charts nothing.
 */
#include "reports/reportcharts.h"

#include "data/money.h"
#include "data/thaidate.h"
#include "reports/dashboard.h"

#include <QDate>
#include <QHash>

#include <algorithm>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// A date text that cannot be read gives a null QDate, which the loops below skip.
QDate dateOf(const QString& text) { return ReadDate(text).valueOr(QDate()); }

// Gives the year as it is written in DateToText's text, not QDate's own year.
int beYearOf(const QDate& d) { return ReadDateParts(DateToText(d))->year; }

} // namespace

BarChart IncomeChart(const PeriodRows& rows, const PeriodRequest& request)
{
    QDate from = dateOf(request.fromDate);
    QDate to = dateOf(request.toDate);
    const int dateColumn = rows.columnIndex(QStringLiteral("SERV_DATE"));
    const int totalColumn = rows.columnIndex(QStringLiteral("TOTAL"));
    // With the whole history or an unreadable period, the span becomes the earliest and latest
    // readable row dates.
    if (!from.isValid() || !to.isValid() || request.whole) {
        from = to = QDate();
        for (const QVariantList& r : rows.rows) {
            const QDate d = dateOf(r.value(dateColumn).toString());
            if (!d.isValid()) continue;
            if (!from.isValid() || d < from) from = d;
            if (!to.isValid() || d > to) to = d;
        }
    }
    BarChart chart;
    chart.series = {{S("รายรับ"), ChartColour(0)}};
    chart.values = {{}};
    // Without a usable span, for example when no rows have readable dates, the chart keeps its
    // single series with no bars.
    if (!from.isValid() || !to.isValid() || from > to) {
        chart.title = S("รายรับ");
        return chart;
    }
    // Both counts include both ends. For 1 Jan to 31 Jan: days 31 and months 1, so one bar per
    // day. For 1 Jan to 15 Mar: days 75 is over 62 and months 3, so one bar per month. Over 60
    // months gives one bar per year.
    const qint64 days = from.daysTo(to) + 1;
    const int months = (to.year() - from.year()) * 12 + to.month() - from.month() + 1;
    enum class By { Day, Month, Year } by = days <= 62 ? By::Day : months <= 60 ? By::Month : By::Year;
    // The key of a day in its bar, and the bars in order.
    auto keyOf = [by](const QDate& d) {
        switch (by) {
        case By::Day: return d.toJulianDay();
        // year*12+month is unique for each month, and Julian days are unique for each day, so one
        // key identifies one bar.
        case By::Month: return qint64(d.year()) * 12 + d.month();
        case By::Year: break;
        }
        return qint64(d.year());
    };
    QList<qint64> keys;
    for (QDate d = from; d <= to;) {
        keys << keyOf(d);
        chart.categories << (by == By::Day     ? DateToText(d).left(5)
                             : by == By::Month ? ShortMonthText(d.month(), beYearOf(d))
                                               : QString::number(beYearOf(d)));
        // Month and year steps restart from the first of the month or year. Stepping 15 Mar by a
        // month would reach 15 Apr, past a to-date of 10 Apr, and April's bar would be lost.
        d = by == By::Day ? d.addDays(1) : by == By::Month ? QDate(d.year(), d.month(), 1).addMonths(1) : QDate(d.year() + 1, 1, 1);
    }
    // Adding up as Money avoids double drift. A row dated outside the requested span finds no key
    // (-1) and is dropped.
    QList<Money> sums(keys.size());
    for (const QVariantList& r : rows.rows) {
        const QDate d = dateOf(r.value(dateColumn).toString());
        if (!d.isValid()) continue;
        const qsizetype i = keys.indexOf(keyOf(d));
        if (i >= 0) sums[i] += Money::fromDouble(r.value(totalColumn).toDouble());
    }
    for (const Money& m : sums) chart.values[0] << m.toDouble();
    const QString period = DateToText(from) + QStringLiteral(" - ") + DateToText(to);
    chart.title = (by == By::Day ? S("รายรับรายวัน ") : by == By::Month ? S("รายรับรายเดือน ") : S("รายรับรายปี ")) + period;
    // Keeps about ten labels: 31 bars give (31+9)/10 = 4, so every fourth bar is labelled. Ten or
    // fewer bars label every bar.
    chart.labelEvery = qMax(1, int((keys.size() + 9) / 10));
    return chart;
}

BarChart DiseaseChart(const PeriodRows& rows)
{
    QHash<QString, int> visits;
    QStringList order;
    const int column = rows.columnIndex(QStringLiteral("SICKNESS"));
    for (const QVariantList& r : rows.rows) {
        QString disease = r.value(column).toString().trimmed();
        // Blank disease names are counted together under one "(ไม่ระบุ)" bar.
        if (disease.isEmpty()) disease = S("(ไม่ระบุ)");
        // order records each disease once, at its first appearance, before the sort ranks it.
        if (!visits.contains(disease)) order << disease;
        ++visits[disease];
    }
    std::sort(order.begin(), order.end(), [&](const QString& a, const QString& b) {
        // Larger counts come first, and equal counts fall back to name order.
        return visits.value(a) != visits.value(b) ? visits.value(a) > visits.value(b) : a < b;
    });
    BarChart chart;
    chart.title = S("จำนวนการตรวจ แยกตามชื่อโรค");
    chart.series = {{S("การตรวจ"), ChartColour(2)}};
    chart.values = {{}};
    chart.horizontal = true;
    int others = 0;
    for (int i = 0; i < order.size(); ++i) {
        if (i < DiseaseChartBars) {
            chart.categories << order.at(i);
            chart.values[0] << visits.value(order.at(i));
        } else {
            others += visits.value(order.at(i));
        }
    }
    // The "อื่น ๆ" bar appears only when diseases beyond the first DiseaseChartBars were found.
    if (others > 0) {
        chart.categories << S("อื่น ๆ");
        chart.values[0] << others;
    }
    return chart;
}

void AddFirstPageChart(ReportDefinition& def, const BarChart& chart)
{
    const QSizeF paper = def.paper.size.size(QPageSize::Millimeter);
    // The width between margins uses the paper's height for landscape, since the page is turned.
    const double width =
        (def.orientation == QPageLayout::Landscape ? paper.height() : paper.width()) - def.margins.left - def.margins.right;
    def.title.height = 66;
    AddBarChart(def.title, QRectF(0, 2, width, 62), chart, QStringLiteral("chart"));
}
