#pragma once
// Headless exports: "velinka export <name> [--key value ...] [--file FILE]"
// writes the file a screen's export button writes (a CSV in the data
// folder's CSV folder, Appointment.txt, ...), without a window; a FILE
// whose name ends in ".xlsx" is written as the spreadsheet the screen's
// "Excel (.xlsx)" button writes. Each module registers its exports at
// start-up, beside its printable documents.

#include "data/spreadsheet.h"
#include "platform/print/printcommand.h"

#include <QList>
#include <QString>

#include <functional>

struct ExportableFile {
    QString name;      // as typed after "velinka export"
    QString arguments; // help text of its options, e.g. "--from D --to D"; the options it takes (DeclaredOptions)
    QString description;
    // Writes the file: to `file` when given, else where the screen writes
    // it. Gives the path written, or refuses (nothing to export, a failure):
    // the command then tells the refusal and exits 1, and writes nothing when
    // there is nothing to export.
    std::function<Attempt<QString>(const PrintOptions& options, const QString& file)> write;
    // Options that stand alone ("--vat"): given, they read "yes".
    QStringList flags = {};
    OptionCheck check = {};
    // The spreadsheet of the same rows, for a --file ending in ".xlsx";
    // refuses as `write` does. An export without one takes no such file.
    std::function<Attempt<SheetTable>(const PrintOptions& options)> sheet = {};
    // The screen whose export it is; none: administrators only.
    CommandScreen screen = {};
};

// Registers (or replaces, by name) an export.
void registerExportableFile(ExportableFile file);
void registerExportableFile(const QString& name, const QString& arguments, const QString& description,
                            decltype(ExportableFile::write) write, const QStringList& flags = {},
                            OptionCheck check = {}, decltype(ExportableFile::sheet) sheet = {});
// The registered exports, ordered by name.
QList<ExportableFile> exportableFiles();
// Names the screen of a registered export (false when none has that name).
bool setExportableScreen(const QString& name, CommandScreen screen);

// Runs the arguments that follow "velinka export":
//   --list                                   each export with its arguments
//   <name> [--key value ...] [--file FILE]   writes the file; FILE.xlsx the spreadsheet
// Returns 0 on success; 1 when there is nothing to export or the file
// cannot be written; 2 for a usage error (unknown name, an option without a
// value, an option the export does not declare, a value its declaration or
// check does not take, a .xlsx file for an export without a spreadsheet),
// with the usage and nothing written. Messages go to
// err.
// With a gate, the person is let in as runPrintCommand tells.
int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err, const CommandGate& gate);
