#pragma once
// The bare side of the benchmark: the statements the program runs,
// recorded from its own connections, run again straight through the
// engine's C API (SQLite's, or libpq on a server) on the same data.

#include "data/engine.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// One statement as the bare side runs it: the text, and for a statement
// the program prepared on the server, its parameters ($1, $2, ...; a null
// QVariant is NULL) sent with it in one round trip.
struct BareStatement {
    QString sql;
    QList<QVariant> parameters;
    bool withParameters = false;
};

// Records the statements the program's open connections run, from the
// moment it is made until stop().
class StatementRecorder {
public:
    virtual ~StatementRecorder() = default;
    virtual QList<BareStatement> stop() = 0;
};

class BareDatabase {
public:
    virtual ~BareDatabase() = default;
    bool isOpen() const { return open_; }
    QString lastError() const { return error_; }
    // Runs the statement reading every column of every row.
    bool run(const QString& sql) { return run(BareStatement{sql, {}, false}); }
    virtual bool run(const BareStatement& statement) = 0;
    bool runAll(const QList<BareStatement>& statements);
    // The first column of the first row, as text.
    virtual QString value(const QString& sql) = 0;
    // The last value a table's counter column handed out.
    virtual QString lastCounter(const QString& table, const QString& column) = 0;
    virtual std::unique_ptr<StatementRecorder> record() = 0;

protected:
    bool open_ = false;
    QString error_;
};

std::unique_ptr<BareDatabase> OpenBareFile(const QString& file);
// The server's log (jsonlog) is where the program's statements are read
// from: logFile is the server's current log file, the database logs every
// statement.
std::unique_ptr<BareDatabase> OpenBareServer(const DatabaseLocation& location, const QString& logFile);
