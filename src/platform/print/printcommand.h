#pragma once
// Headless printing: "velinka print <document> [--key value ...] --pdf FILE"
// builds a registered printable document and writes it as a PDF, without a
// window. Each module registers its documents at start-up.

#include "data/attempt.h"
#include "data/engine.h"
#include "platform/print/pagemodel.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class QTextStream;

using PrintOptions = QMap<QString, QString>; // "--key value" as key -> value

// A document's or export's own check of its options, beyond what its
// arguments text declares (lists whose counts must match, a month and year,
// one of several options): the problem, empty when there is none. It runs
// on options that passed OptionProblems and reads no database.
using OptionCheck = std::function<QString(const PrintOptions& options)>;

// Who may run a headless command is asked once its options are read, before
// it reads or writes anything. A command names what it needs:
struct CommandNeed {
    // The menu entry (the objectName of its action) of the screen whose
    // work the command does: whoever may open that screen may run it.
    // Empty: the administrators' work (level 1).
    QString entry;
    // Where the user is looked up: the database the command works on (for
    // a move between engines, the one the data comes from).
    DatabaseLocation against;
    // An embedded file so damaged that its users cannot be read lets the
    // owner of the file in (the work that mends or replaces such a file).
    bool ownerWhenDamaged = false;
};
// The door: 0 to go on, or the exit code the command ends with (3 refused,
// 1 the users could not be read), the reason told on the command's err.
using CommandGate = std::function<int(const CommandNeed& need)>;

// The screen a document or an export belongs to: one entry, or, for what
// several screens print (an envelope to a customer, a supplier ...), the
// entry chosen by the options.
struct CommandScreen {
    QString entry;
    std::function<QString(const PrintOptions& options)> byOptions = {};
    QString of(const PrintOptions& options) const { return byOptions ? byOptions(options) : entry; }
};

struct PrintableDocument {
    QString name;        // as typed after "velinka print"
    QString arguments;   // help text of its options, e.g. "--visit SERV_NO"; the options it takes (DeclaredOptions)
    QString description;
    // Builds the document, or refuses (nothing to print, refused, a database
    // failure): the command then tells the refusal and exits 1.
    std::function<Attempt<PageDocument>(const PrintOptions& options)> build;
    // Options that stand alone ("--exact"): given, they read "yes".
    QStringList flags = {};
    OptionCheck check = {};
    // The screen it is printed from; none: administrators only.
    CommandScreen screen = {};
};

// Registers (or replaces, by name) a printable document.
void registerPrintableDocument(PrintableDocument document);
void registerPrintableDocument(const QString& name, const QString& arguments, const QString& description,
                               decltype(PrintableDocument::build) build, const QStringList& flags = {},
                               OptionCheck check = {});
// The registered documents, ordered by name.
QList<PrintableDocument> printableDocuments();
// Names the screen a registered document is printed from (false when no
// document has that name).
bool setPrintableScreen(const QString& name, CommandScreen screen);

// Reads "--key value" pairs into options; a flag ("--exact") stands alone
// and reads "yes". False, with the reason in err, for an argument that is
// no option, an option without a value or one given twice.
bool ReadCommandOptions(const QStringList& args, PrintOptions* options, QTextStream& err,
                        const QStringList& flags = {});

// An option as an arguments text declares it. "--visit SERV_NO" is needed;
// "[--layout 0-5]" and each option of "[--top MM --left MM]" may be left
// out; "--customer NO | --supplier NO" are alternatives, each left out by
// itself (the document's check asks for one); "[--vat]" and every name in
// flags are flags. The value's placeholder says what it takes:
//   D, DD/MM/YYYY   a Buddhist-era date dd/mm/yyyy that names a day
//   0-5, 0..3       a whole number from the first to the last
//   1|2, name|code  one of the words as written (NAME|NO, capitals only:
//                   a text)
//   1,12  1,2,...   a list of whole numbers from 1, separated by commas
//   CODE,CODE       a list of texts separated by commas
//   anything else   a text that is not blank (SERV_NO, TEXT, FILE, MM,
//                   YYYY: the document's check reads what needs more)
// A list has no empty entry. A --from and a --to that are both dates give
// a period: the from-date is not after the to-date.
struct DeclaredOption {
    QString name;  // without "--"
    QString value; // the placeholder; empty for a flag
    bool required = false;
};
QList<DeclaredOption> DeclaredOptions(const QString& arguments, const QStringList& flags = {});

// What is wrong with options read from a command line against those
// declared: an option not declared (listCommand, e.g. "velinka print
// --list", is where to look them up), one needed and not given, a value
// its placeholder does not take. Empty when nothing is.
QStringList OptionProblems(const QList<DeclaredOption>& declared, const PrintOptions& options,
                           const QString& listCommand);

// The entries of a comma list as typed ("P1,P2"), each trimmed.
QStringList CommaList(const QString& text);

// --from and --to as the period documents read them: each given, or the
// current month's first or last day.
std::pair<QString, QString> OptionPeriod(const PrintOptions& options);
// The problem of that period when one of its dates was left out and the
// other lies beyond the current month's end or before its start; empty
// when the from-date is not after the to-date (or a date is no day: the
// declared options' check tells that).
QString OptionPeriodProblem(const PrintOptions& options);

// The problem of --month MM and --year YYYY (a month 1 to 12, a four-digit
// Buddhist-era year); empty when they read.
QString OptionMonthYearProblem(const PrintOptions& options);

// A flag's state: on when given ("--vat", or with yes, 1 or true), off when
// absent (or no, 0, false); nothing for any other value.
std::optional<bool> FlagOption(const PrintOptions& options, const QString& name, bool absent = false);

// Runs the arguments that follow "velinka print":
//   --list                                  each document with its arguments
//   <document> [--key value ...] --pdf FILE  builds and writes FILE
// Returns 0 on success; 1 when the document cannot be built (nothing to
// print, refused, a failure) or written, and FILE is then left as it was;
// 2 for a usage error (unknown document, missing --pdf, an option without a
// value, an option the document does not declare, a value its declaration
// or check does not take), with the usage and nothing written. Messages go
// to err.
// With a gate, the person is let in (or not: its exit code, nothing
// written) after the options are read and before the document is built;
// without one, the caller has let them in.
int runPrintCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int runPrintCommand(const QStringList& args, QTextStream& out, QTextStream& err, const CommandGate& gate);
