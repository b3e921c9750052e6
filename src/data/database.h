#pragma once
// Creating a new database file and bringing an older one up to the
// declared schema.

#include "data/dbresult.h"

#include <QSet>
#include <QString>
#include <QStringList>

class Connection;

// Creates every declared table and index that is missing, adds declared
// columns that an older file lacks, creates the text searches (filling
// them from the rows of a file made before them), and inserts the single rows of the
// settings tables (StartingRowTables()) when they are absent.
// Safe to run on every start, from several computers at once.
bool CreateOrUpgradeDatabase(const Connection& c, QString* error);
bool CreateOrUpgradeDatabase(const QString& file, QString* error);

// The settings tables a new database starts with one row in
// (quorvexsys, sevrsys, que, payment_qr, scale).
QStringList StartingRowTables();
// The columns a table of the database holds, upper case; none when there is no such table.
QSet<QString> ExistingColumns(const Connection& c, const QString& table);

// Whether the users table holds no user yet (the first start); a table that
// cannot be read is a failure, never an empty one.
DbResult<bool> ReadHasNoUsers(const Connection& c);
// The same, false when the table cannot be read (never asks for a first
// administrator of a file that may well have users).
bool HasNoUsers(const Connection& c);
