/*
 * Reports, as readable lines, where neighbouring columns of a printed list run into each other and
 * where headings do not stand over their columns. inkSpan turns each placed text into the stretch
 * of paper its ink covers. spanOf and columnSpan join those stretches over the texts of an element
 * and over the elements of a column. columnsThatTouch and headingsOffTheirColumns compare the
 * joined stretches and word each mismatch with describe, reading the page afresh on every call.
 */
#include "support/columncheck.h"

#include "platform/print/fonts.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Edges that meet to within the engine's rounding and a pen's width.
constexpr double EdgeTolerance = 0.5;
// Centres that agree to within half a narrow character.
constexpr double CentreTolerance = 1.0;

// The ink of the texts of that name, or (boxes) the boxes they are placed in.
std::optional<InkSpan> spanOf(const DocumentPage& page, const QString& name, Qt::Alignment* alignment = nullptr,
                              bool boxes = false)
{
    // Stays empty until a non-empty text of that name is found, so an element without text counts
    // as not on the page.
    std::optional<InkSpan> span;
    for (const PageItem& i : page.named(name)) {
        if (i.kind != PageItem::Kind::Text || i.text.isEmpty()) continue;
        const InkSpan s = boxes ? InkSpan{i.rect.left(), i.rect.right()} : inkSpan(i);
        // Overwritten for each text, so the alignment given back is that of the name's last text,
        // with only its horizontal flags.
        if (alignment) *alignment = i.alignment & Qt::AlignHorizontal_Mask;
        // Union of the spans: texts at 10-20 mm and 15-30 mm give 10-30 mm.
        span = span ? InkSpan{std::min(span->left, s.left), std::max(span->right, s.right)} : s;
    }
    return span;
}

// The ink of a column's texts, and the alignment of its first text.
std::optional<InkSpan> columnSpan(const DocumentPage& page, const QStringList& names, Qt::Alignment* alignment = nullptr)
{
    std::optional<InkSpan> column;
    for (const QString& name : names) {
        // The alignment is asked for only until a first name yields a span, so later names cannot
        // overwrite it.
        const std::optional<InkSpan> s = spanOf(page, name, column ? nullptr : alignment);
        if (s) column = column ? InkSpan{std::min(column->left, s->left), std::max(column->right, s->right)} : *s;
    }
    return column;
}

// One decimal each: 12.34 to 20 mm reads "12.3-20.0 mm".
QString describe(const InkSpan& s) { return QStringLiteral("%1-%2 mm").arg(s.left, 0, 'f', 1).arg(s.right, 0, 'f', 1); }

} // namespace

InkSpan inkSpan(const PageItem& item)
{
    double width = textSizeMm(item.font, item.text).width();
    // A clipped text shows no more ink than its box is wide.
    if (item.clip) width = std::min(width, item.rect.width());
    const QRectF& r = item.rect;
    // Right-aligned ink ends at the box's right edge: a 12 mm text in a box from 10 to 40 mm
    // covers 28-40 mm.
    if (item.alignment & Qt::AlignRight) return {r.right() - width, r.right()};
    // Centred ink sits evenly about the box's centre: the same text and box give 19-31 mm.
    if (item.alignment & Qt::AlignHCenter) return {r.center().x() - width / 2, r.center().x() + width / 2};
    return {r.left(), r.left() + width};
}

QStringList columnsThatTouch(const DocumentPage& page, const QList<QStringList>& columnsLeftToRight)
{
    QStringList problems;
    // Starting at 1 compares each column with the one on its left; fewer than two columns give no
    // lines.
    for (int i = 1; i < columnsLeftToRight.size(); ++i) {
        const QStringList& left = columnsLeftToRight.at(i - 1);
        const QStringList& right = columnsLeftToRight.at(i);
        const std::optional<InkSpan> a = columnSpan(page, left);
        const std::optional<InkSpan> b = columnSpan(page, right);
        // A column without text is reported rather than compared; columns that only meet, the left
        // ending where the right begins, already count, with no tolerance.
        if (!a || !b)
            problems << QStringLiteral("%1 | %2: not on the page").arg(left.join(QLatin1Char('/')), right.join(QLatin1Char('/')));
        else if (a->right >= b->left)
            problems << QStringLiteral("%1 at %2 meets %3 at %4")
                            .arg(left.join(QLatin1Char('/')), describe(*a), right.join(QLatin1Char('/')), describe(*b));
    }
    return problems;
}

QStringList headingsOffTheirColumns(const DocumentPage& page, const QList<ColumnHeading>& headings,
                                    const QList<SpanningHeading>& spanning)
{
    QStringList problems;
    for (const ColumnHeading& h : headings) {
        const std::optional<InkSpan> heading = spanOf(page, h.heading);
        // Left is assumed until the column's first element with text sets the alignment.
        Qt::Alignment alignment = Qt::AlignLeft;
        const std::optional<InkSpan> column = columnSpan(page, h.column, &alignment);
        if (!heading || !column) {
            problems << QStringLiteral("%1: %2").arg(h.heading, heading ? QStringLiteral("no column on the page")
                                                                        : QStringLiteral("not on the page"));
            continue;
        }
        const QString where = QStringLiteral("%1 at %2 over %3 at %4")
                                  .arg(h.heading, describe(*heading), h.column.join(QLatin1Char('/')), describe(*column));
        // At most one complaint per heading, overlap first; edges that merely touch count as
        // beside.
        if (heading->right <= column->left || heading->left >= column->right)
            problems << where + QStringLiteral(": beside its column");
        else if (alignment & Qt::AlignRight && std::abs(heading->right - column->right) > EdgeTolerance)
            problems << where + QStringLiteral(": right edges apart");
        else if (alignment & Qt::AlignHCenter && std::abs(heading->centre() - column->centre()) > CentreTolerance)
            problems << where + QStringLiteral(": not centred");
        else if (alignment == Qt::AlignLeft && std::abs(heading->left - column->left) > EdgeTolerance)
            problems << where + QStringLiteral(": left edges apart");
    }
    for (const SpanningHeading& h : spanning) {
        const std::optional<InkSpan> heading = spanOf(page, h.heading);
        // Measured against the boxes rather than the ink, so the heading is centred over the full
        // width given to those columns.
        const std::optional<InkSpan> first = spanOf(page, h.columns.value(0), nullptr, true);
        const std::optional<InkSpan> last = spanOf(page, h.columns.value(h.columns.size() - 1), nullptr, true);
        if (!heading || !first || !last) {
            problems << h.heading + QStringLiteral(": it or its columns not on the page");
            continue;
        }
        const InkSpan span{first->left, last->right};
        // The heading may reach past the edge tolerance on neither side, and its centre may be off
        // by 1 mm: over boxes from 20 to 80 mm, a heading at 44-57 mm (centre 50.5) passes.
        if (heading->left < span.left - EdgeTolerance || heading->right > span.right + EdgeTolerance ||
            std::abs(heading->centre() - span.centre()) > CentreTolerance)
            problems << QStringLiteral("%1 at %2 is not centred over its columns at %3").arg(h.heading, describe(*heading), describe(span));
    }
    return problems;
}
