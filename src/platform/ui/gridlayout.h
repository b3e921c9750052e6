#pragma once
// The widths of a grid's columns, set by one rule for every grid of the
// program: each column as wide as its heading and the texts it shows (a
// sample of the rows at hand: a lazy list is never read further for it),
// the name column taking the width that is left, flags (0 / 1) narrow,
// amounts right-aligned and never squeezed. When the grid is narrower than
// the columns want, the name column and the other texts give way down to
// their least width, and only when even those do not fit does the grid
// scroll across. The widths follow the grid: they are set again when its
// size, its rows or its columns change.
//
// A grid says what each column is either in the call, or through its
// model's horizontal header data of ColumnFitRole (an int of ColumnFit);
// a column that says nothing is sized to its content.

#include <QList>
#include <Qt>

class QTableView;
class QWidget;

enum class ColumnFit {
    Content, // as wide as its heading and texts (long texts may give way)
    Stretch, // the name or description: takes the spare width, gives way first
    Money,   // an amount, total, balance or price: right-aligned, never squeezed
    Flag,    // a short code or 0 / 1: narrow and centred
};

// The header data role a model answers with int(ColumnFit) for a column.
constexpr int ColumnFitRole = Qt::UserRole + 0x6766;

// Sets the grid up to size its columns by the rule, now and whenever it
// changes; `kinds` by logical column (columns past it ask the model). A
// grid without a Stretch column gives the spare width to its widest text
// column. Calling it again replaces the kinds.
void FitGridColumns(QTableView* view, const QList<ColumnFit>& kinds = {});
// Sizes the columns again now (after columns were hidden or shown).
void RefitGridColumns(QTableView* view);

// What a column of a fitted grid is (Content for a grid not fitted).
ColumnFit ColumnFitOf(const QTableView* view, int logicalColumn);

// The widths the visible columns of a fitted grid want, added up: the
// least they can do with (amounts whole, texts at their least) and their
// full natural width. 0 for a grid not fitted.
struct GridWidths {
    int least = 0;
    int natural = 0;
};
GridWidths GridWidthsOf(const QTableView* view);

// The grids of a window that are fitted and shown.
QList<QTableView*> FittedGrids(const QWidget* window);
