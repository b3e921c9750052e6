#pragma once
// Moving a clinic between the embedded file and a PostgreSQL server:
//   velinka migrate --to-server   the data folder's file into the empty
//                                 server database its database.ini names
//   velinka migrate --to-file     that server database into a new file
// Every declared table is copied in one transaction of its own; then the
// row count and the sum of every money and quantity column of each table
// are compared. The source is only read.

#include "data/attempt.h"
#include "data/connection.h"
#include "data/progress.h"
#include "data/schema.h"
#include "platform/print/printcommand.h"

#include <QList>
#include <QString>

class QTextStream;

struct TableCopy {
    QString table;
    qint64 rows = 0;
    bool checked = false; // rows and sums equal in source and target
    QString difference;   // what differed, when not checked
};

// Copies every table of from into to (whose tables must hold nothing but
// the starting rows of a new database: they are replaced). Refused when a
// table cannot be copied (its transaction is rolled back; the statement's
// failure kept) or when the target already holds data; the copies made so
// far are in *copies.
// Each table's rows are reported to progress as they are written; stopped
// there, the table under way rolls back and the refusal is
// CancelledRefusal() (the tables copied before it stay in *copies).
AttemptStatus CopyDatabase(const Connection& from, const Connection& to, QList<TableCopy>* copies, QTextStream* log = nullptr,
                           Progress* progress = nullptr);

// The row count of a table and the total of each of its number columns
// (those of columns), as one text. Each value is taken to the satang before
// it is added, so the totals are exact: the same rows give the same text in
// any order, on either engine. (An engine's own sum of floating values adds
// them in the order it reads them, a server's in parallel parts, and two
// orders may differ by a satang.) The failure when the table cannot be read.
DbResult<QString> NumberTotals(const Connection& c, const TableDef& t, const QStringList& columns);

// Makes the roles of a server database (ServerRoleStatements) and one for
// each user of its users table, with a password for one login each (given
// back as user name, password), after which the user must set their own.
// Run by the owner, who must have CREATEROLE.
AttemptStatus MakeServerUsers(const Connection& owner, QList<std::pair<QString, QString>>* firstPasswords);

// The arguments after "velinka migrate"; 0 when copied and checked, 1 on a
// failure, 2 for a usage error. Each table is told as it is done, and the
// rows of the one under way show on stderr when that is a terminal. Stopped
// (Ctrl+C) or failed, nothing is left half-written: --to-file writes the
// new file beside its place and puts it there only when all is copied and
// checked; --to-server empties again the tables it had filled.
// With a gate, an administrator of the database the data comes from is let
// in before anything is opened for writing; refused, the gate's exit code.
int RunMigrateCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int RunMigrateCommand(const QStringList& args, QTextStream& out, QTextStream& err, const CommandGate& gate);
