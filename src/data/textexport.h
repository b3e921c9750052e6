#pragma once
// Text files written for other programs: code page 874 (Thai), lines ended
// by CR LF, an existing file replaced without asking.

#include "data/attempt.h"

#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSqlQuery;

// Writes the lines to the file, each followed by CR LF, in code page 874. A
// character that code page has no byte for is written as '?'. The file's
// folder is made when it is missing; the file is written whole or not at
// all, never over a database file (outputfile.h). Refused, with the reason,
// when the file cannot be written.
AttemptStatus WriteCp874Lines(const QString& path, const QStringList& lines);

// The same, a line at a time, for an export too long to hold: what is
// written goes out in pieces, and the file is there only once committed
// (a writer destroyed first leaves the target as it was).
class Cp874LineWriter {
public:
    explicit Cp874LineWriter(const QString& path);
    ~Cp874LineWriter();
    Cp874LineWriter(const Cp874LineWriter&) = delete;
    Cp874LineWriter& operator=(const Cp874LineWriter&) = delete;

    void write(const QString& line);
    // Writes what is left and renames the file over the target; refused
    // with the reason of the first failure.
    AttemptStatus commit();

private:
    bool flush();

    class OutputFile* out_ = nullptr;
    QString path_;
    QString pending_;
    std::optional<Refusal> failure_;
};

// A value as an export writes it: a number in its shortest form to ten
// decimals (0.1 + 0.2 as 0.3, 5.0 as 5), a text as it is, null as empty.
QString ExportValueText(const QVariant& value);

// The lines of an export: the column names, then a line per row, every name
// and value in single quotes (written as they are, quotes inside not
// escaped) and separated by commas.
QStringList ExportLines(const QStringList& columns, const QList<QVariantList>& rows);
// One line of them: the names, or a row's values.
QString ExportNamesLine(const QStringList& columns);
QString ExportValuesLine(const QVariantList& values);

// Writes the rows of an executed query to the file: a line of the column
// names, then a line per row, every name and value in single quotes
// (written as they are, quotes inside not escaped; a null value is empty)
// and separated by commas. Nothing is written when it has no rows. The
// screens call ExportQueryToFile of platform/ui/toldrules.h, which tells the
// outcome.
enum class ExportOutcome { Written, NoRows, NotWritten };
ExportOutcome WriteQueryExport(const QString& path, QSqlQuery& query);
// What the user is told of an outcome.
QString ExportOutcomeText(ExportOutcome outcome, const QString& path);
