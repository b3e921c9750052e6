/*
 * Reads back what printouts and exports give. It picks the named elements of a laid-out page, runs
 * the headless print and export commands in-process with their output captured into strings, and
 * turns PDF and CP874 files into text through the pdftotext and iconv tools.
 */
#include "support/printdriver.h"

#include "platform/print/exportcommand.h"
#include "platform/print/printcommand.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

QStringList namedTexts(const DocumentPage& page, const char* name)
{
    QStringList out;
    for (const PageItem& i : page.named(QString::fromLatin1(name))) out << i.text;
    return out;
}

PageItem only(const DocumentPage& page, const char* name)
{
    const QList<PageItem> items = page.named(QString::fromLatin1(name));
    // Exactly one match is required; none, or two or more, end the test program, with the count in
    // the message.
    if (items.size() != 1) qFatal("%d items named %s", int(items.size()), name);
    return items.first();
}

namespace {

CommandRun runCommand(int (*command)(const QStringList&, QTextStream&, QTextStream&), const QStringList& args)
{
    CommandRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    // The command writes into streams over the strings of r; the explicit flushes put any buffered
    // text into out and err before r is returned.
    r.code = command(args, out, err);
    out.flush();
    err.flush();
    return r;
}

} // namespace

CommandRun runPrint(const QStringList& args) { return runCommand(runPrintCommand, args); }

CommandRun runExport(const QStringList& args) { return runCommand(runExportCommand, args); }

QString pdfText(const QString& file, bool layout)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // Without pdftotext the result is an empty string, which the test can check for.
    if (tool.isEmpty()) return {};
    QStringList args;
    if (layout) args << QStringLiteral("-layout");
    // The output file "-" makes pdftotext write to standard output, which is read once the process
    // ends or after 30 seconds.
    args << file << QStringLiteral("-");
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString readCp874(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QProcess iconv;
    // The file's bytes are piped through iconv from CP874 to UTF-8; closing the write channel lets
    // iconv see the end of its input and finish. A file that cannot be opened gives an empty
    // string.
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP874"), QStringLiteral("-t"), QStringLiteral("UTF-8")});
    iconv.write(f.readAll());
    iconv.closeWriteChannel();
    iconv.waitForFinished(10000);
    return QString::fromUtf8(iconv.readAllStandardOutput());
}
