#pragma once
// Short statements for tests, which set up and look at rows directly: a
// failure shows as a false, an invalid value or no row, and the test's
// check of it fails. The program itself uses the DbResult reads and writes
// of data/connection.h, which tell a failure from "no row".

#include "data/connection.h"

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
