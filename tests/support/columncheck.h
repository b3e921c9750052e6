#pragma once
// Whether the headings of a printed list stand over their figures, read
// from the page model: where each placed text puts ink across the paper
// (its box, its alignment in the box and its measured width), compared
// between a heading and the texts of its column.

#include "platform/print/pagemodel.h"

#include <QList>
#include <QString>
#include <QStringList>

// The stretch of paper, left to right in mm, that a placed text covers.
struct InkSpan {
    double left = 0, right = 0;
    double centre() const { return (left + right) / 2; }
};
InkSpan inkSpan(const PageItem& item);

// A heading and the elements whose texts form its column (the detail
// field, and the brought-forward or summary figure under it, if any).
// The heading stands over its column when its ink overlaps the column's
// and it is aligned as the column is: the right edges meet over
// right-aligned figures, the left edges over left-aligned texts, the
// centres over centred ones.
struct ColumnHeading {
    QString heading;
    QStringList column;
};
// A heading over several columns: centred over the boxes of their texts,
// from the left edge of the first column's to the right edge of the last's.
struct SpanningHeading {
    QString heading;
    QStringList columns;
};

// One line for each pair of neighbouring columns (named left to right,
// each by the elements of its texts) whose inks meet or overlap.
QStringList columnsThatTouch(const DocumentPage& page, const QList<QStringList>& columnsLeftToRight);

// One line for each heading that misses its column (or is missing, or
// has no column on the page); empty when all stand where they should.
QStringList headingsOffTheirColumns(const DocumentPage& page, const QList<ColumnHeading>& headings,
                                    const QList<SpanningHeading>& spanning = {});
