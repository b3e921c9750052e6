#pragma once
// Spreadsheet exports: a table of typed cells written as an Excel workbook
// (.xlsx) with libxlsxwriter. One sheet, one bold header row frozen at the
// top with a filter, then a row per record; numbers are numbers, dates are
// the Buddhist-era text dd/mm/yyyy (a text cell, so that no spreadsheet
// takes 2545 for a Christian year), Thai stays Unicode, and a text with
// commas, quotes or line breaks is one cell. The columns are as wide as
// their contents.
//
// The text exports (textexport.h) stay as they are; a screen or command
// that has one builds its table from the same rows.

#include "data/attempt.h"

#include <QList>
#include <QString>
#include <QVariant>

enum class CellKind {
    Text,    // as it is (a code such as "00123" stays text)
    Integer, // a whole number, no separators
    Number,  // a number shown with `decimals` decimals and thousands separators
    Money,   // an amount: two decimals and thousands separators
    Date,    // a date text dd/mm/yyyy (Buddhist era) or a QDate, written as that text
};

struct SheetColumn {
    QString caption;
    CellKind kind = CellKind::Text;
    int decimals = 2; // Number only
};

struct SheetTable {
    QString name; // the sheet's tab (cut and cleaned to what a sheet name may hold)
    QList<SheetColumn> columns;
    QList<QVariantList> rows; // one value per column; null or missing: an empty cell

    void addColumn(const QString& caption, CellKind kind = CellKind::Text, int decimals = 2)
    {
        columns.append(SheetColumn{caption, kind, decimals});
    }
};

// Yes for a path whose name ends in ".xlsx" (any case).
bool IsSpreadsheetPath(const QString& path);
// The path with its suffix (".csv", ".txt") replaced by ".xlsx".
QString SpreadsheetPathFor(const QString& path);

// How a cell is written: empty (nothing), a number or a text. A number
// column whose value is no number (a text such as "n/a") writes the text;
// a date column writes a QDate as its Buddhist-era text and the empty date
// "  /  /    " as an empty cell.
struct SheetCell {
    enum class Type { Empty, Number, Text } type = Type::Empty;
    double number = 0;
    QString text;
};
SheetCell SheetCellOf(const SheetColumn& column, const QVariant& value);

// Writes the table to `path` as .xlsx: to a temporary file beside it,
// renamed over it when the workbook is complete (outputfile.h), so a
// failure leaves the earlier file as it was and no part of a new one. The
// folder is made when missing. Refused, with a Thai sentence, when the file
// cannot be written.
AttemptStatus WriteSpreadsheet(const QString& path, const SheetTable& table);
