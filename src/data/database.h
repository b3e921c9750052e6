#pragma once
// Creating a new database file and bringing an older one up to the
// declared schema.

#include "data/dbresult.h"

#include <QString>

class Connection;

// Creates every declared table and index that is missing, adds declared
// columns that an older file lacks, creates the text searches (filling
// them from the rows of a file made before them), and inserts the single rows of the
// settings tables (quorvexsys, sevrsys, que, scale) when they are absent.
// Safe to run on every start, from several computers at once.
bool CreateOrUpgradeDatabase(const Connection& c, QString* error);
bool CreateOrUpgradeDatabase(const QString& file, QString* error);

// Whether the users table holds no user yet (the first start); a table that
// cannot be read is a failure, never an empty one.
DbResult<bool> ReadHasNoUsers(const Connection& c);
// The same, false when the table cannot be read (never asks for a first
// administrator of a file that may well have users).
bool HasNoUsers(const Connection& c);
