#pragma once
// One way to fail. A database statement that does not succeed gives a
// DbFailure: its kind, the driver's text and where it happened. Functions
// that read or write return a DbResult: the value, or the failure. A read
// that fails is never "no row": a row that is not there is an empty
// optional inside a successful result.

#include "data/valueor.h"

#include <QLoggingCategory>
#include <QString>

#include <optional>
#include <utility>
#include <variant>

class QSqlError;

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)

enum class FailureKind {
    Busy,       // another computer holds the lock (SQLite busy/locked, PostgreSQL lock timeouts)
    Constraint, // a unique key or another rule of the schema refused the row
    Missing,    // an update or delete matched no row: another computer changed or deleted it
    Other,      // anything else: the file cannot be opened, a broken statement, a full disk
    Damaged,    // the engine found the file damaged ("malformed", not a database): repair or restore, never "try again"
    Unconfirmed, // the connection to the server broke while a COMMIT was under way, and the
                 // server could not be asked (within Connection::commitCheckMs()) whether
                 // it took it: the save may or may not be stored
};

struct DbFailure {
    FailureKind kind = FailureKind::Other;
    QString text;  // the driver's own text
    QString where; // the store function or statement that failed
};

// The kind of a driver error, from its native code: SQLite's result code
// (5, 6 busy and locked; 19 and its extended codes constraint; 11 and 26
// damaged) or PostgreSQL's SQLSTATE (class 23 constraint; lock and deadlock
// codes busy; XX001 and XX002 damaged).
FailureKind FailureKindOf(const QSqlError& e);
DbFailure FailureOf(const QSqlError& e, const QString& where);
// Whether an error says that the connection to the server broke: SQLSTATE
// class 08, the server shutting down or ending the session (57P01, 57P02,
// 57P03), or, where the client library gives no SQLSTATE, its own texts
// ("server closed the connection", "no connection to the server").
bool IsConnectionLost(const QSqlError& e);
DbFailure MissingRow(const QString& where);

// Writes the failure to the log (category "velinka.db").
void LogFailure(const DbFailure& f);

// The words for a kind in logs and tests: "busy", "constraint", "missing",
// "other", "damaged", "unconfirmed".
QString FailureKindName(FailureKind kind);

struct Done {};

template <typename T> class [[nodiscard]] DbResult : public ValueOr<T, DbFailure> {
public:
    using ValueOr<T, DbFailure>::ValueOr;
    const DbFailure& failure() const { return this->why(); }
};

// A write or check that gives no value.
using DbStatus = DbResult<Done>;
inline DbStatus Succeeded() { return Done{}; }
