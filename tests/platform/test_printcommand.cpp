// "velinka print": the registry of printable documents run without a window.

#include "platform/print/printcommand.h"
#include "platform/print/reportengine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// A one-line document from its options; fails without --visit.
Attempt<PageDocument> buildVisitSlip(const PrintOptions& options)
{
    // Through the command a missing --visit never gets this far: the declared-option check refuses
    // first, with exit 2 and its own message (the "missing key" row of failuresAreReported).
    if (!options.contains(QStringLiteral("visit"))) return Refused(QStringLiteral("missing --visit"));
    // A refusal from a builder becomes exit code 1 with the document's name before its text. For
    // example, --visit 0000 gives "visit-slip: no visit 0000" in failuresAreReported.
    if (options.value(QStringLiteral("visit")) == QLatin1String("0000")) return Refused(QStringLiteral("no visit 0000"));
    ReportDefinition def;
    def.caption = QStringLiteral("slip");
    def.title.height = 10;
    // The single label joins the visit value and the copy text with a space. Without --copy, a run
    // with --visit 1 reads "1 original".
    def.title.label(0, 0, options.value(QStringLiteral("visit")) + QLatin1Char(' ') +
                              options.value(QStringLiteral("copy"), QStringLiteral("original")));
    // Any refusal of the layout is passed on unchanged in the returned Attempt.
    return layoutReport(def);
}

// What one run of the command left behind: its exit code, and everything it wrote to standard
// output and to standard error, as text.
struct Run {
    int code = 0;
    QString out;
    QString err;
};

// Runs the command with two text streams bound to the Run's strings, so a test can compare the
// output without a console.
Run run(const QStringList& args)
{
    Run r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = runPrintCommand(args, out, err);
    return r;
}

} // namespace

// Drives the print command and its parsing helpers directly, without a window. Qt runs the slots
// in the order they are declared, and the documents registered in initTestCase stay registered for
// every later slot.
class TestPrintCommand : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs before undeclaredOptionIsRefusedBeforeTheBuild registers "counted", so the listing it
    // expects holds only the two documents of initTestCase.
    void listShowsEveryDocumentWithItsArguments();
    void documentIsWrittenAsPdf();
    void failuresAreReported_data();
    void failuresAreReported();
    void optionsAndFlags_data();
    void optionsAndFlags();
    void declaredOptions_data();
    void declaredOptions();
    void valuesByTheirPlaceholder_data();
    void valuesByTheirPlaceholder();
    void undeclaredOptionIsRefusedBeforeTheBuild();
};

void TestPrintCommand::initTestCase()
{
    // The arguments text is both shown by --list and parsed into declared options. --visit stands
    // outside brackets and is required, with placeholder SERV_NO; --copy stands inside brackets
    // and is optional, with TEXT.
    registerPrintableDocument(QStringLiteral("visit-slip"), QStringLiteral("--visit SERV_NO [--copy TEXT]"),
                              QStringLiteral("a test slip of one visit"), buildVisitSlip);
    // Has no arguments and no description. Its builder succeeds with an empty PageDocument, which
    // the command then refuses at output ("document without pages", exit 1).
    registerPrintableDocument(QStringLiteral("blank"), QString(), QString(),
                              [](const PrintOptions&) { return Attempt<PageDocument>(PageDocument{}); });
}

void TestPrintCommand::listShowsEveryDocumentWithItsArguments()
{
    const Run r = run({QStringLiteral("--list")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.err, QString());
    // One line per document, with its arguments and the --pdf FILE that every document takes.
    // blank is listed before visit-slip, though it was registered after it. With empty arguments,
    // a single space separates the name from --pdf. A description follows on a line indented by
    // four spaces; an empty one adds no line.
    QCOMPARE(r.out, QStringLiteral("blank --pdf FILE\n"
                                   "visit-slip --visit SERV_NO [--copy TEXT] --pdf FILE\n"
                                   "    a test slip of one visit\n"));
}

void TestPrintCommand::documentIsWrittenAsPdf()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("slip.pdf"));
    // --pdf stands between the other options, so their order does not matter. The copy text is
    // Thai, which carries a non-Latin value through to the page.
    const Run r = run({QStringLiteral("visit-slip"), QStringLiteral("--visit"), QStringLiteral("SV011000123"),
                       QStringLiteral("--pdf"), file, QStringLiteral("--copy"), QStringLiteral("สำเนา")});
    QCOMPARE(r.err, QString());
    QCOMPARE(r.code, 0);
    // On success, the written file's path is reported on standard output.
    QVERIFY(r.out.contains(file));
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Every PDF file starts with these five bytes, so this checks that a PDF was written, not what
    // it shows.
    QVERIFY(pdf.read(5) == "%PDF-");
}

// Exit code 2 marks a command line refused before any document is built; 1 marks a failure in the
// build or in the write. Each message is looked for as a part of standard error.
void TestPrintCommand::failuresAreReported_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Used as --pdf by most rows. failuresAreReported checks after every row that nothing exists
    // at this path, so no refusal writes it.
    const QString pdf = QStringLiteral("/tmp/velinka-test-never-written.pdf");
    // No arguments at all: the usage text is shown.
    QTest::newRow("nothing") << QStringList{} << 2 << "usage: velinka print";
    // The name is looked up among the registered documents, and receipt-x was never registered.
    QTest::newRow("unknown document") << QStringList{"receipt-x", "--pdf", pdf} << 2
                                      << "unknown document: receipt-x";
    // --pdf FILE is needed by every document, even when all of its own options are given.
    QTest::newRow("no --pdf") << QStringList{"visit-slip", "--visit", "1"} << 2 << "missing --pdf FILE";
    // An option as the last word has nothing to take as its value.
    QTest::newRow("option without value") << QStringList{"visit-slip", "--pdf", pdf, "--visit"} << 2
                                          << "option --visit needs a value";
    // A word that is neither an option nor the document name is refused, even though --pdf follows
    // it.
    QTest::newRow("stray argument") << QStringList{"visit-slip", "1", "--pdf", pdf} << 2
                                    << "unexpected argument: 1";
    // A required declared option is missing. The message names the document, then the option with
    // its placeholder from the arguments text.
    QTest::newRow("missing key") << QStringList{"visit-slip", "--pdf", pdf} << 2 << "visit-slip: ขาดตัวเลือก --visit SERV_NO";
    // The command line passes its checks and the builder itself refuses, so the exit code is 1,
    // not 2.
    QTest::newRow("missing row") << QStringList{"visit-slip", "--visit", "0000", "--pdf", pdf} << 1
                                 << "visit-slip: no visit 0000";
    // The build succeeds but yields no pages, which the command treats as a failure of output.
    QTest::newRow("document without pages") << QStringList{"blank", "--pdf", pdf} << 1
                                            << "blank: the document has no pages";
    // The folder of the --pdf path does not exist, and the message names the folder rather than
    // the file.
    QTest::newRow("unwritable file") << QStringList{"visit-slip", "--visit", "1", "--pdf", "/nonexistent/x.pdf"}
                                     << 1 << "ไม่พบโฟลเดอร์ /nonexistent";
}

void TestPrintCommand::failuresAreReported()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);

    const Run r = run(args);
    QCOMPARE(r.code, code);
    // Checked with contains rather than equality, since the command may write more around the
    // message, such as the usage text.
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    // A failure writes nothing to standard output.
    QCOMPARE(r.out, QString());
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/velinka-test-never-written.pdf")));
}

// Reads options alone, without a document. The flag list given in optionsAndFlags is just exact,
// so --exact takes no value.
void TestPrintCommand::optionsAndFlags_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("read"); // key=value pairs, sorted
    QTest::newRow("pairs") << QStringList{"--name", "a b", "--top", "5"} << true << "name=a b;top=5";
    // A flag is stored with the value yes. Read before --name, it does not swallow that option.
    QTest::newRow("a flag before an option") << QStringList{"--exact", "--name", "x"} << true << "exact=yes;name=x";
    QTest::newRow("a flag last") << QStringList{"--name", "x", "--exact"} << true << "exact=yes;name=x";
    // After a flag, "no" is a stray word rather than the flag's value, and the whole read fails.
    QTest::newRow("a flag does not take the next word") << QStringList{"--exact", "no"} << false << "";
    // --name comes last and lacks a value, even though a flag came before it.
    QTest::newRow("an option still needs its value") << QStringList{"--exact", "--name"} << false << "";
}

void TestPrintCommand::optionsAndFlags()
{
    QFETCH(QStringList, args);
    QFETCH(bool, ok);
    QFETCH(QString, read);
    PrintOptions options;
    QString message;
    QTextStream err(&message);
    // The last argument names the flags. Error messages go to err and are not checked here; only
    // the success result and the options read are compared.
    QCOMPARE(ReadCommandOptions(args, &options, err, {QStringLiteral("exact")}), ok);
    // A failed read leaves the options unchecked.
    if (!ok) return;
    QStringList pairs;
    // PrintOptions is walked in its own order, which puts exact before name; the expected strings
    // in the data follow that order.
    for (auto i = options.cbegin(); i != options.cend(); ++i) pairs << i.key() + QLatin1Char('=') + i.value();
    QCOMPARE(pairs.join(QLatin1Char(';')), read);
}

// Each declared option is written as name=placeholder, with a leading ! when it is required; a
// flag has an empty placeholder.
void TestPrintCommand::declaredOptions_data()
{
    QTest::addColumn<QString>("arguments");
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("declared"); // name=placeholder, ! when needed
    // An option outside brackets is required; one inside brackets is optional.
    QTest::newRow("needed and optional") << "--visit SERV_NO [--layout 0-5]" << QStringList{}
                                         << "!visit=SERV_NO layout=0-5";
    // Both options inside one bracket are optional, each keeping its own placeholder.
    QTest::newRow("a bracket of two") << "--item CODE [--top MM --left MM]" << QStringList{} << "!item=CODE top=MM left=MM";
    // With alternatives joined by |, none of them is required, since any one of them may be given.
    QTest::newRow("alternatives") << "--customer NO | --supplier NO | --doctor NO" << QStringList{}
                                  << "customer=NO supplier=NO doctor=NO";
    // Flags come from the list, not from the text. exact is in the text and rules only in the
    // list, yet both are declared, with empty values, not required, and after the options of the
    // text.
    QTest::newRow("flags listed and not") << "--name TEXT [--exact]" << QStringList{"exact", "rules"}
                                          << "!name=TEXT exact= rules=";
    // Inside the placeholder 1|2|summary1|summary2 the bars belong to the value and are not
    // alternatives of options, so layout keeps the whole choice.
    QTest::newRow("a flag before an option") << "[--vat] [--layout 1|2|summary1|summary2]" << QStringList{"vat"}
                                             << "vat= layout=1|2|summary1|summary2";
    // names is a flag, so --top after it in the same bracket is read as an option of its own, not
    // as the flag's value.
    QTest::newRow("a flag in a bracket with an option") << "[--names --top MM]" << QStringList{"names"} << "names= top=MM";
    // Comma placeholders are taken whole, and both options are required.
    QTest::newRow("lists") << "--positions 1,12 --items CODE,CODE" << QStringList{}
                           << "!positions=1,12 !items=CODE,CODE";
    // An empty arguments text declares nothing.
    QTest::newRow("nothing") << "" << QStringList{} << "";
}

void TestPrintCommand::declaredOptions()
{
    QFETCH(QString, arguments);
    QFETCH(QStringList, flags);
    QFETCH(QString, declared);
    QStringList read;
    // The ! prefix and the name=value form let a whole declaration compare as one string.
    for (const DeclaredOption& d : DeclaredOptions(arguments, flags))
        read << (d.required ? QStringLiteral("!") : QString()) + d.name + QLatin1Char('=') + d.value;
    QCOMPARE(read.join(QLatin1Char(' ')), declared);
}

// The placeholder chooses how a value is checked: D and DD/MM/YYYY a day, a-b or a..b a
// whole-number range, comma forms a list, names such as TEXT or FILE a non-blank text, and bars
// mostly a choice.
void TestPrintCommand::valuesByTheirPlaceholder_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("taken");
    // The day must exist in its year: 29/02 is taken for 2567 and refused for 2569.
    QTest::newRow("a day") << "D" << "29/02/2567" << true;
    // Blanks around a day are trimmed before the check.
    QTest::newRow("a day with blanks around") << "DD/MM/YYYY" << " 01/03/2569 " << true;
    QTest::newRow("no 29 February") << "DD/MM/YYYY" << "29/02/2569" << false;
    QTest::newRow("day 00") << "D" << "00/03/2569" << false;
    // The empty date form, with blanks between the slashes, is not a day.
    QTest::newRow("the empty date") << "D" << "  /  /    " << false;
    QTest::newRow("slashes only") << "D" << "//////////" << false;
    // A day written year first with dashes is refused; only day/month/year is read.
    QTest::newRow("Christian-era form") << "D" << "2026-03-01" << false;
    // Both bounds are inside the range, and a range may be written with - or with "..".
    QTest::newRow("range low") << "0-5" << "0" << true;
    QTest::newRow("range high") << "0..3" << "3" << true;
    QTest::newRow("above the range") << "0..3" << "4" << false;
    // A range value must be plain digits. A sign, an exponent, a decimal point and a number too
    // large are each refused.
    QTest::newRow("negative") << "1-6" << "-1" << false;
    QTest::newRow("plus sign") << "1-6" << "+2" << false;
    QTest::newRow("huge") << "1-6" << "99999999999999999999" << false;
    QTest::newRow("exponent") << "1-6" << "1e308" << false;
    QTest::newRow("decimal") << "1-6" << "2.0" << false;
    QTest::newRow("choice") << "1|2|summary1|summary2" << "summary1" << true;
    // Choices are compared with letter case, so a4 is not A4.
    QTest::newRow("choice of another case") << "A4|A9|A10" << "a4" << false;
    // A choice is not trimmed, so "1 " is not 1.
    QTest::newRow("choice with a blank") << "0|1|2" << "1 " << false;
    // NAME|NO takes any text, here Thai with a dot, unlike the choices above.
    QTest::newRow("a text of two placeholders") << "NAME|NO" << "นพ.ก้อง" << true;
    // A list of positions allows a blank after a comma and need not be sorted.
    QTest::newRow("positions") << "1,2,..." << "1, 12,3" << true;
    QTest::newRow("one position") << "1,12" << "5" << true;
    // Positions start at 1, so 0 is refused even beside a valid 1.
    QTest::newRow("position 0") << "1,12" << "0,1" << false;
    // An empty entry is refused in any list, whether it falls between values, after them or stands
    // in their place.
    QTest::newRow("empty entry") << "1,12" << "1,,2" << false;
    QTest::newRow("commas only") << "1,12" << ",,," << false;
    QTest::newRow("trailing comma") << "CODE,CODE" << "P1," << false;
    QTest::newRow("codes") << "CODE,CODE" << "P1,P2,P3" << true;
    QTest::newRow("a text") << "TEXT" << "ก" << true;
    // A text of blanks only is refused, like an empty one.
    QTest::newRow("a blank text") << "TEXT" << "  " << false;
    QTest::newRow("an empty text") << "FILE" << "" << false;
}

void TestPrintCommand::valuesByTheirPlaceholder()
{
    QFETCH(QString, placeholder);
    QFETCH(QString, value);
    QFETCH(bool, taken);
    // One required option x, with the placeholder and value of the row; the third argument is
    // passed empty.
    const QStringList problems =
        OptionProblems({DeclaredOption{QStringLiteral("x"), placeholder, true}}, {{QStringLiteral("x"), value}}, QString());
    // No problems means the value was taken; when the outcome is wrong, the problems are shown.
    QVERIFY2(problems.isEmpty() == taken, qPrintable(problems.join(QLatin1Char('\n'))));
    // Each problem names its option first, so a message can be traced back to its argument.
    if (!taken) QVERIFY2(problems.first().startsWith(QStringLiteral("--x ")), qPrintable(problems.first()));
}

// Declared options are checked against the arguments text before the builder runs, whatever the
// mistake.
void TestPrintCommand::undeclaredOptionIsRefusedBeforeTheBuild()
{
    int builds = 0;
    // D marks both ends of the period as days, and 1|2 makes --kind a choice.
    registerPrintableDocument(QStringLiteral("counted"), QStringLiteral("--from D --to D [--kind 1|2]"), QString(),
                              [&builds](const PrintOptions&) {
                                  ++builds;
                                  // The builder counts its calls and refuses, so a run that
                                  // reaches it exits with 1 and writes no file.
                                  return Attempt<PageDocument>(Refused(QString()));
                              });
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("x.pdf"));
    const QStringList period = {"--from", "01/03/2569", "--to", "31/03/2569"};
    // Four mistakes: --form is misspelt, so --from is missing and --form is undeclared; --kinds is
    // undeclared; the period starts after its end; and 3 is not a choice of --kind.
    for (const QStringList& args : {QStringList{"--form", "01/03/2569", "--to", "31/03/2569"}, period + QStringList{"--kinds", "1"},
                                    QStringList{"--from", "02/03/2569", "--to", "01/03/2569"}, period + QStringList{"--kind", "3"}}) {
        const Run r = run(QStringList{"counted"} + args + QStringList{"--pdf", pdf});
        QCOMPARE(r.code, 2);
        // Each refusal shows this document's usage, built from its name, its arguments text and
        // --pdf FILE.
        QVERIFY2(r.err.contains(QStringLiteral("usage: velinka print counted --from D --to D [--kind 1|2] --pdf FILE")),
                 qPrintable(r.err));
    }
    // None of the four command lines reached the builder.
    QCOMPARE(builds, 0);
    // A valid command line reaches the builder once, and the builder's refusal gives exit code 1.
    QCOMPARE(run(QStringList{"counted"} + period + QStringList{"--kind", "2", "--pdf", pdf}).code, 1);
    QCOMPARE(builds, 1);
    QVERIFY(!QFile::exists(pdf));
}

QTEST_MAIN(TestPrintCommand)
#include "test_printcommand.moc"
