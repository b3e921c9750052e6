#pragma once
// Short statements for tests, which set up and look at rows directly: a
// failure shows as a false, an invalid value or no row, and the test's
// check of it fails. The program itself uses the DbResult reads and writes
// of data/connection.h, which tell a failure from "no row".

#include "data/connection.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// Runs one statement with bindings on a connection (a statement without
// bindings as it stands, unprepared: CREATE DATABASE, ANALYZE).
bool execSql(const Connection& c, const QString& sql, Bindings bindings = {}, QString* error = nullptr);

// The first column of the first row of a query, or an invalid QVariant.
QVariant scalar(const Connection& c, const QString& sql, Bindings bindings = {});

// The first row of a statement, or nothing when it has none or fails.
std::optional<QVariantMap> readRow(const Connection& c, const QString& sql, Bindings bindings = {});

// Runs a statement that must succeed (setting a test up): one that fails
// ends the test program with the statement and the driver's text.
void execOrDie(const Connection& c, const QString& statement);

// The SHA-256 of a file's bytes in hex, "(none)" when it cannot be read:
// to show a file was left as it was.
QByteArray FileDigest(const QString& file);
