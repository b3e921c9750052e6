/*
 * Keeps a name-keyed registry of headless exports and runs the export command line against it.
 * Modules register at start-up, and setExportableScreen can later attach the screen used for
 * access checks. A run lists the registry, or looks up one export. It then reads and validates the
 * options, applies the optional gate, and calls either the sheet or the write function depending
 * on whether the file ends in .xlsx. Exit codes are 0 for success, 1 for a failed or refused
 * write, 2 for usage problems, or the gate's own nonzero code.
 */
#include "platform/print/exportcommand.h"

#include "data/connection.h"
#include "platform/ui/failures.h"

#include <QFileInfo>
#include <QMap>
#include <QTextStream>

namespace {

QMap<QString, ExportableFile>& registry()
{
    // A function-local static avoids depending on initialisation order when modules register
    // during static start-up. QMap keeps the exports sorted by name.
    static QMap<QString, ExportableFile> files;
    return files;
}

void exportUsage(QTextStream& stream)
{
    stream << "usage: velinka export --list\n"
              "       velinka export <name> [--key value ...] [--file FILE]\n"
              "A FILE whose name ends in .xlsx is written as a spreadsheet (Excel).\n";
}

void fileUsage(QTextStream& stream, const ExportableFile& f)
{
    stream << "usage: velinka export " << f.name;
    if (!f.arguments.isEmpty()) stream << ' ' << f.arguments;
    stream << " [--file FILE]\n";
}

} // namespace

void registerExportableFile(ExportableFile file)
{
    // The name is copied first because file is moved into the map. Inserting a name that already
    // exists replaces that export.
    const QString name = file.name;
    registry().insert(name, std::move(file));
}

void registerExportableFile(const QString& name, const QString& arguments, const QString& description,
                            decltype(ExportableFile::write) write, const QStringList& flags, OptionCheck check,
                            decltype(ExportableFile::sheet) sheet)
{
    registerExportableFile(
        ExportableFile{name, arguments, description, std::move(write), flags, std::move(check), std::move(sheet)});
}

QList<ExportableFile> exportableFiles() { return registry().values(); }

bool setExportableScreen(const QString& name, CommandScreen screen)
{
    const auto found = registry().find(name);
    if (found == registry().end()) return false;
    found->screen = std::move(screen);
    return true;
}

int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // A default-constructed gate is empty, so this overload never runs an access check.
    return runExportCommand(args, out, err, CommandGate());
}

int runExportCommand(const QStringList& args, QTextStream& out, QTextStream& err, const CommandGate& gate)
{
    if (args.isEmpty()) {
        exportUsage(err);
        err.flush();
        return 2;
    }
    if (args.first() == QLatin1String("--list")) {
        for (const ExportableFile& f : exportableFiles()) {
            out << f.name;
            if (!f.arguments.isEmpty()) out << ' ' << f.arguments;
            out << " [--file FILE]\n";
            if (!f.description.isEmpty()) out << "    " << f.description << '\n';
            if (f.sheet) out << "    --file FILE.xlsx: the same rows as a spreadsheet (Excel)\n";
        }
        out.flush();
        return 0;
    }
    const QString name = args.first();
    const auto found = registry().constFind(name);
    if (found == registry().constEnd()) {
        err << "unknown export: " << name << " (velinka export --list shows the exports)\n";
        err.flush();
        return 2;
    }
    PrintOptions options;
    // ReadCommandOptions needs the flags to know which options take no value.
    if (!ReadCommandOptions(args.mid(1), &options, err, found->flags)) {
        exportUsage(err);
        err.flush();
        return 2;
    }
    QList<DeclaredOption> declared = DeclaredOptions(found->arguments, found->flags);
    // --file is accepted by every export, on top of its declared options.
    declared.append(DeclaredOption{QStringLiteral("file"), QStringLiteral("FILE"), false});
    QStringList problems = OptionProblems(declared, options, QStringLiteral("velinka export --list"));
    // take removes file from the options, so check, sheet and write never see it as one of the
    // export's own options.
    const QString file = options.take(QStringLiteral("file"));
    const bool spreadsheet = IsSpreadsheetPath(file);
    if (problems.isEmpty() && spreadsheet && !found->sheet)
        problems << QStringLiteral("this export has no spreadsheet form: give a --file that does not end in .xlsx");
    // The export's own check runs only once the generic checks pass; removeAll then drops any null
    // entries it returned.
    if (problems.isEmpty() && found->check) problems << found->check(options);
    problems.removeAll(QString());
    if (!problems.isEmpty()) {
        for (const QString& p : problems) err << name << ": " << p << '\n';
        fileUsage(err, *found);
        err.flush();
        return 2;
    }
    if (gate)
        if (const int refused = gate(CommandNeed{found->screen.of(options), CurrentDatabase()}); refused != 0) {
            err.flush();
            return refused;
        }
    // Starts as a refusal with empty text, so an export with neither write nor a matching sheet
    // ends as "cannot be written".
    Attempt<QString> written = Refused(QString());
    if (spreadsheet) {
        const Attempt<SheetTable> table = found->sheet(options);
        if (!table) written = table.refusal();
        else if (const AttemptStatus done = WriteSpreadsheet(file, *table); !done) written = done.refusal();
        else written = file;
    } else if (found->write) {
        written = found->write(options, file);
    }
    const QString message = written ? QString() : RefusalMessage(written.refusal());
    // An empty path counts as a failure just like a refusal, and the exit code is 1.
    if (!written || written->isEmpty()) {
        err << name << ": " << (message.isEmpty() ? QStringLiteral("the file cannot be written") : message) << '\n';
        err.flush();
        return 1;
    }
    out << "written " << QFileInfo(*written).absoluteFilePath() << '\n';
    out.flush();
    return 0;
}
