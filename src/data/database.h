#pragma once
// Creating a new database file and bringing an older one up to the
// declared schema.

#include "data/attempt.h"
#include "data/dbresult.h"
#include "data/engine.h"

#include <QSet>
#include <QString>
#include <QStringList>

class Connection;

// Creates every declared table and index that is missing, adds declared
// columns that an older file lacks, creates the text searches (filling
// them from the rows of a file made before them), and inserts the single rows of the
// settings tables (StartingRowTables()) when they are absent; then marks the
// database with SchemaStamp(). A database that already bears the mark is
// left as it is, unwritten; one that holds another program's tables is
// refused. Safe to run from several computers at once. Refused with the
// failure (its kind kept: a lock held elsewhere is Busy, a damaged file
// Damaged) and, as its text, the driver's words and the statement.
AttemptStatus CreateOrUpgradeDatabase(const Connection& c);
// The same, the failure alone.
DbStatus UpgradeDatabase(const Connection& c);
// The same on a file, made when missing.
AttemptStatus CreateOrUpgradeDatabase(const QString& file);

// The mark of the current declaration (tables, indexes, searches, starting
// rows) for an engine: a database bearing it needs nothing at start-up.
QString SchemaStamp(Engine engine);

// What a database holds, as start-up finds it before it writes anything.
enum class DatabaseState {
    Current,      // this program's, made from the current declaration
    Older,        // this program's, made by an older version: to be brought up to date
    Empty,        // no table at all (a file of no bytes, a new server database)
    Foreign,      // the tables of another program
    NotADatabase, // a file the engine cannot read as a database (another kind of file, or its first page damaged)
    Missing,      // no file of that name
};
DbResult<DatabaseState> ReadDatabaseState(const Connection& c);
// The state of a location's database, read without writing a byte: an
// embedded file that this process does not have open yet is read through
// the engine opened read-only, so that a file that is not the program's is
// left exactly as it was, with nothing made beside it.
DbResult<DatabaseState> InspectDatabase(const DatabaseLocation& where);
// Why start-up does not use a database in that state (Thai, naming it);
// empty for Current and Older.
QString DatabaseStateRefusal(DatabaseState state, const DatabaseLocation& where);

// The settings tables a new database starts with one row in
// (quorvexsys, sevrsys, que, payment_qr, scale).
QStringList StartingRowTables();
// The statements that give each of those tables its starting row when it
// holds none.
QStringList StartingRowsSql();
// The columns a table of the database holds, upper case; none when there is no such table.
QSet<QString> ExistingColumns(const Connection& c, const QString& table);

// Whether the users table holds no user yet (the first start); a table that
// cannot be read is a failure, never an empty one.
DbResult<bool> ReadHasNoUsers(const Connection& c);
// The same, false when the table cannot be read (never asks for a first
// administrator of a file that may well have users).
bool HasNoUsers(const Connection& c);
