#include "platform/print/printcommand.h"

#include "platform/print/renderer.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

QMap<QString, PrintableDocument>& registry()
{
    static QMap<QString, PrintableDocument> documents;
    return documents;
}

void printUsage(QTextStream& stream)
{
    stream << "usage: velinka print --list\n"
              "       velinka print <document> [--key value ...] --pdf FILE\n";
}

} // namespace

void registerPrintableDocument(PrintableDocument document)
{
    const QString name = document.name;
    registry().insert(name, std::move(document));
}

void registerPrintableDocument(const QString& name, const QString& arguments, const QString& description,
                               decltype(PrintableDocument::build) build, const QStringList& flags)
{
    registerPrintableDocument(PrintableDocument{name, arguments, description, std::move(build), flags});
}

QList<PrintableDocument> printableDocuments()
{
    return registry().values();
}

bool ReadCommandOptions(const QStringList& args, PrintOptions* options, QTextStream& err, const QStringList& flags)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--")) || arg.size() < 3) {
            err << "unexpected argument: " << arg << '\n';
            return false;
        }
        if (flags.contains(arg.mid(2))) {
            options->insert(arg.mid(2), QStringLiteral("yes"));
            continue;
        }
        if (i + 1 >= args.size()) {
            err << "option " << arg << " needs a value\n";
            return false;
        }
        options->insert(arg.mid(2), args.at(i + 1));
        ++i;
    }
    return true;
}

std::optional<bool> FlagOption(const PrintOptions& options, const QString& name, bool absent)
{
    if (!options.contains(name)) return absent;
    const QString v = options.value(name).trimmed().toLower();
    if (v == QLatin1String("1") || v == QLatin1String("yes") || v == QLatin1String("true")) return true;
    if (v == QLatin1String("0") || v == QLatin1String("no") || v == QLatin1String("false")) return false;
    return std::nullopt;
}

int runPrintCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    if (args.isEmpty()) {
        printUsage(err);
        return 2;
    }
    if (args.first() == QLatin1String("--list")) {
        for (const PrintableDocument& d : printableDocuments()) {
            out << d.name;
            if (!d.arguments.isEmpty())
                out << ' ' << d.arguments;
            out << " --pdf FILE\n";
            if (!d.description.isEmpty())
                out << "    " << d.description << '\n';
        }
        out.flush();
        return 0;
    }

    const QString name = args.first();
    const auto found = registry().constFind(name);
    if (found == registry().constEnd()) {
        err << "unknown document: " << name << " (velinka print --list shows the documents)\n";
        err.flush();
        return 2;
    }

    PrintOptions options;
    if (!ReadCommandOptions(args.mid(1), &options, err, found->flags)) {
        printUsage(err);
        err.flush();
        return 2;
    }
    const QString pdf = options.take(QStringLiteral("pdf"));
    if (pdf.isEmpty()) {
        err << "missing --pdf FILE\n";
        printUsage(err);
        err.flush();
        return 2;
    }

    QString error;
    const std::optional<PageDocument> document = found->build ? found->build(options, &error) : std::nullopt;
    if (!document) {
        err << name << ": " << (error.isEmpty() ? QStringLiteral("the document cannot be built") : error) << '\n';
        err.flush();
        return 1;
    }
    if (!writePdf(*document, pdf, &error)) {
        err << name << ": " << error << '\n';
        err.flush();
        return 1;
    }
    out << "written " << QFileInfo(pdf).absoluteFilePath() << " (" << document->pageCount()
        << (document->pageCount() == 1 ? " page)\n" : " pages)\n");
    out.flush();
    return 0;
}
