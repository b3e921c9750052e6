#include "platform/print/printcommand.h"

#include "data/audit.h"
#include "data/connection.h"
#include "data/progress.h"

#include "data/thaidate.h"
#include "platform/print/renderer.h"
#include "platform/ui/failures.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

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

void documentUsage(QTextStream& stream, const PrintableDocument& d)
{
    stream << "usage: velinka print " << d.name;
    if (!d.arguments.isEmpty()) stream << ' ' << d.arguments;
    stream << " --pdf FILE\n";
}

} // namespace

void registerPrintableDocument(PrintableDocument document)
{
    const QString name = document.name;
    registry().insert(name, std::move(document));
}

void registerPrintableDocument(const QString& name, const QString& arguments, const QString& description,
                               decltype(PrintableDocument::build) build, const QStringList& flags, OptionCheck check)
{
    registerPrintableDocument(PrintableDocument{name, arguments, description, std::move(build), flags, std::move(check)});
}

QList<PrintableDocument> printableDocuments()
{
    return registry().values();
}

bool setPrintableScreen(const QString& name, CommandScreen screen)
{
    const auto found = registry().find(name);
    if (found == registry().end()) return false;
    found->screen = std::move(screen);
    return true;
}

bool ReadCommandOptions(const QStringList& args, PrintOptions* options, QTextStream& err, const QStringList& flags)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!arg.startsWith(QLatin1String("--")) || arg.size() < 3) {
            err << "unexpected argument: " << arg << '\n';
            return false;
        }
        if (options->contains(arg.mid(2))) {
            err << "ตัวเลือก " << arg << " ซ้ำ: ใส่แต่ละตัวเลือกครั้งเดียว\n";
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

namespace {

// SERV_NO, NAME, NO: a word that stands for a text.
bool isPlaceholderWord(const QString& word)
{
    static const QRegularExpression capitals(QStringLiteral("^[A-Z_]+$"));
    return capitals.match(word).hasMatch();
}

bool isDigits(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

bool isDatePlaceholder(const QString& value)
{
    return value == QLatin1String("D") || value == QLatin1String("DD/MM/YYYY");
}

// A Buddhist-era date text dd/mm/yyyy that names a day the calendar has.
bool isDay(const QString& text)
{
    const QString t = text.trimmed();
    return t.size() == 10 && t.at(0) >= u'0' && t.at(0) <= u'9' && IsEmptyOrRealDate(t);
}

// A whole number of digits only, kept to nine of them; nothing otherwise.
std::optional<int> wholeNumber(const QString& text)
{
    if (!isDigits(text) || text.size() > 9) return std::nullopt;
    return text.toInt();
}

QString alternatives(const QStringList& words)
{
    if (words.size() < 2) return words.join(QString());
    return words.mid(0, words.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" หรือ ") + words.last();
}

// What the option's value is not, by its placeholder; empty when it is fine.
QString valueProblem(const DeclaredOption& d, const QString& value)
{
    const QString option = QStringLiteral("--") + d.name;
    if (d.value.isEmpty()) {
        // A flag stands alone; the command line reads it as "yes".
        return value == QLatin1String("yes") ? QString() : QStringLiteral("%1 ไม่รับค่า ใส่ %1 อย่างเดียว").arg(option);
    }
    if (value.trimmed().isEmpty()) return QStringLiteral("%1 ว่างอยู่: ใส่ %2").arg(option, d.value);
    if (isDatePlaceholder(d.value)) {
        if (isDay(value)) return {};
        return QStringLiteral("%1 %2 ไม่ใช่วันที่ พ.ศ. แบบ วว/ดด/ปปปป ที่มีในปฏิทิน เช่น 31/01/2569").arg(option, value);
    }
    static const QRegularExpression range(QStringLiteral("^([0-9]+)(?:-|\\.\\.)([0-9]+)$"));
    if (const QRegularExpressionMatch m = range.match(d.value); m.hasMatch()) {
        const int low = m.captured(1).toInt();
        const int high = m.captured(2).toInt();
        const std::optional<int> n = wholeNumber(value);
        if (n && *n >= low && *n <= high) return {};
        return QStringLiteral("%1 ต้องเป็นเลขจำนวนเต็ม %2 ถึง %3 ไม่ใช่ %4").arg(option).arg(low).arg(high).arg(value);
    }
    if (d.value.contains(u',')) {
        bool numbers = true;
        for (const QString& example : d.value.split(u','))
            if (example != QLatin1String("...") && !isDigits(example)) numbers = false;
        bool fine = true;
        for (const QString& entry : value.split(u',')) {
            const QString e = entry.trimmed();
            const std::optional<int> n = wholeNumber(e);
            if (e.isEmpty() || (numbers && (!n || *n < 1))) fine = false;
        }
        if (fine) return {};
        return QStringLiteral("%1 ต้องเป็นรายการ%2คั่นด้วยจุลภาค ไม่มีรายการว่าง เช่น %3 ไม่ใช่ %4")
            .arg(option, numbers ? QStringLiteral("เลขตั้งแต่ 1 ") : QString(), d.value, value);
    }
    if (d.value.contains(u'|')) {
        const QStringList words = d.value.split(u'|');
        bool texts = true;
        for (const QString& w : words)
            if (!isPlaceholderWord(w)) texts = false;
        if (texts || words.contains(value)) return {};
        return QStringLiteral("%1 ต้องเป็น %2 ไม่ใช่ %3").arg(option, alternatives(words), value);
    }
    return {};
}

QString dayProblemText(const QString& option, const QString& date, bool given)
{
    return given ? QStringLiteral("%1 %2").arg(option, date)
                 : QStringLiteral("%1 ที่ไม่ได้ใส่ (วันที่ %2 ของเดือนนี้)").arg(option, date);
}

} // namespace

QList<DeclaredOption> DeclaredOptions(const QString& arguments, const QStringList& flags)
{
    QList<DeclaredOption> declared;
    int depth = 0;            // inside how many brackets
    bool alternative = false; // after "|": the next option is one of several
    bool valueOpen = false;   // the last option may still take its placeholder
    for (const QString& token : arguments.split(u' ', Qt::SkipEmptyParts)) {
        QString word = token;
        while (word.startsWith(u'[')) {
            ++depth;
            word.remove(0, 1);
        }
        int closing = 0;
        while (word.endsWith(u']')) {
            ++closing;
            word.chop(1);
        }
        if (word == QLatin1String("|")) {
            if (!declared.isEmpty()) declared.last().required = false;
            alternative = true;
            valueOpen = false;
        } else if (word.startsWith(QLatin1String("--"))) {
            declared.append(DeclaredOption{word.mid(2), QString(), depth == 0 && !alternative});
            alternative = false;
            valueOpen = !flags.contains(word.mid(2));
        } else if (valueOpen && !word.isEmpty()) {
            declared.last().value = word;
            valueOpen = false;
        }
        if (closing > 0) valueOpen = false;
        depth = qMax(0, depth - closing);
    }
    for (const QString& flag : flags) {
        const bool listed = std::any_of(declared.cbegin(), declared.cend(),
                                        [&flag](const DeclaredOption& d) { return d.name == flag; });
        if (!listed) declared.append(DeclaredOption{flag, QString(), false});
    }
    return declared;
}

QStringList OptionProblems(const QList<DeclaredOption>& declared, const PrintOptions& options, const QString& listCommand)
{
    QStringList problems;
    auto find = [&declared](const QString& name) -> const DeclaredOption* {
        for (const DeclaredOption& d : declared)
            if (d.name == name) return &d;
        return nullptr;
    };
    for (auto i = options.cbegin(); i != options.cend(); ++i)
        if (!find(i.key()))
            problems << QStringLiteral("ไม่รู้จักตัวเลือก --%1 (ตัวเลือกที่ใช้ได้ดูด้วย %2)").arg(i.key(), listCommand);
    for (const DeclaredOption& d : declared) {
        if (!options.contains(d.name)) {
            if (d.required)
                problems << QStringLiteral("ขาดตัวเลือก --%1%2").arg(d.name, d.value.isEmpty() ? QString() : QLatin1Char(' ') + d.value);
            continue;
        }
        const QString problem = valueProblem(d, options.value(d.name));
        if (!problem.isEmpty()) problems << problem;
    }
    // A period runs forward.
    const DeclaredOption* from = find(QStringLiteral("from"));
    const DeclaredOption* to = find(QStringLiteral("to"));
    if (problems.isEmpty() && from && to && isDatePlaceholder(from->value) && isDatePlaceholder(to->value) &&
        options.contains(QStringLiteral("from")) && options.contains(QStringLiteral("to"))) {
        const QString problem = OptionPeriodProblem(options);
        if (!problem.isEmpty()) problems << problem;
    }
    return problems;
}

QStringList CommaList(const QString& text)
{
    QStringList entries = text.split(u',');
    for (QString& e : entries) e = e.trimmed();
    return entries;
}

std::pair<QString, QString> OptionPeriod(const PrintOptions& options)
{
    const DateParts today = *ReadDateParts(TodayText());
    return {options.value(QStringLiteral("from"), MonthStartText(today.month, today.year)).trimmed(),
            options.value(QStringLiteral("to"), MonthEndText(today.month, today.year)).trimmed()};
}

QString OptionPeriodProblem(const PrintOptions& options)
{
    const auto [from, to] = OptionPeriod(options);
    if (!isDay(from) || !isDay(to) || DateKey(from) <= DateKey(to)) return {};
    return QStringLiteral("%1 อยู่หลัง %2: วันที่เริ่มต้องไม่อยู่หลังวันที่สิ้นสุด")
        .arg(dayProblemText(QStringLiteral("--from"), from, options.contains(QStringLiteral("from"))),
             dayProblemText(QStringLiteral("--to"), to, options.contains(QStringLiteral("to"))));
}

QString OptionMonthYearProblem(const PrintOptions& options)
{
    if (ReadMonthYear(options.value(QStringLiteral("month")), options.value(QStringLiteral("year")))) return {};
    return QStringLiteral("--month ต้องเป็นเดือน 01 ถึง 12 และ --year ปี พ.ศ. สี่หลัก ไม่ใช่ --month %1 --year %2")
        .arg(options.value(QStringLiteral("month")), options.value(QStringLiteral("year")));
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
    return runPrintCommand(args, out, err, CommandGate());
}

int runPrintCommand(const QStringList& args, QTextStream& out, QTextStream& err, const CommandGate& gate)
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
    if (pdf.trimmed().isEmpty()) {
        err << "missing --pdf FILE\n";
        printUsage(err);
        err.flush();
        return 2;
    }
    QStringList problems = OptionProblems(DeclaredOptions(found->arguments, found->flags), options,
                                          QStringLiteral("velinka print --list"));
    if (problems.isEmpty() && found->check) problems << found->check(options);
    problems.removeAll(QString());
    if (!problems.isEmpty()) {
        for (const QString& p : problems) err << name << ": " << p << '\n';
        documentUsage(err, *found);
        err.flush();
        return 2;
    }

    if (gate)
        if (const int refused = gate(CommandNeed{found->screen.of(options), CurrentDatabase()}); refused != 0) {
            err.flush();
            return refused;
        }
    const Attempt<PageDocument> document = found->build ? found->build(options) : Attempt<PageDocument>(Refused(QString()));
    if (!document) {
        const QString message = RefusalMessage(document.refusal());
        err << name << ": " << (message.isEmpty() ? QStringLiteral("the document cannot be built") : message) << '\n';
        err.flush();
        return 1;
    }
    // The pages written show on a terminal; Ctrl+C stops with no file left.
    TerminalProgress progress;
    const AttemptStatus written = writePdf(*document, pdf, progress);
    progress.finish();
    if (!written) {
        err << name << ": " << (IsCancelled(written.refusal()) ? StoppedText() : RefusalMessage(written.refusal())) << '\n';
        err.flush();
        return 1;
    }
    // A patient's document printed is a look at their record.
    if (options.contains(QStringLiteral("visit")))
        NotePrinted(QStringLiteral("service"), options.value(QStringLiteral("visit")), name);
    else if (options.contains(QStringLiteral("customer")))
        NotePrinted(QStringLiteral("customer"), options.value(QStringLiteral("customer")), name);
    out << "written " << QFileInfo(pdf).absoluteFilePath() << " (" << document->pageCount()
        << (document->pageCount() == 1 ? " page)\n" : " pages)\n");
    out.flush();
    return 0;
}
