#pragma once
// Reads back a spreadsheet (.xlsx) the program wrote, for tests: the zip
// container opened with zlib's inflate (each member's CRC checked), the
// first sheet's cells with their shared strings resolved and the number
// format of each cell's style.

#include <QByteArray>
#include <QMap>
#include <QString>

// The members of a zip file by name; empty with the reason in *error when
// the file is no zip, is cut short or a member's CRC does not match.
QMap<QString, QByteArray> ReadZipMembers(const QString& path, QString* error);

struct XlsxCell {
    enum class Type { Number, Text, Other } type = Type::Other;
    QString value;      // the number as written, or the text
    QString format;     // the style's number format code; empty for General
    bool bold = false;  // the style's font is bold
};

struct XlsxSheet {
    QString error;                 // why the file could not be read; empty when read
    QString name;                  // the first sheet's name
    QMap<QString, XlsxCell> cells; // by reference, "A1", "B2", ...
    QByteArray sheetXml;           // xl/worksheets/sheet1.xml as written
    QByteArray sharedStringsXml;   // xl/sharedStrings.xml as written

    bool ok() const { return error.isEmpty(); }
    XlsxCell cell(const QString& ref) const { return cells.value(ref); }
    bool has(const QString& ref) const { return cells.contains(ref); }
    // The widths of the columns (1 the first), as the sheet sets them.
    QMap<int, double> widths;
    // The frozen rows at the top (0 when none).
    int frozenRows = 0;
};

XlsxSheet ReadXlsx(const QString& path);
