#pragma once
// The bare side of the benchmark: statements run straight through the
// SQLite C API on the same file, and the statements the program runs,
// recorded from its own connections with their parameters bound.

#include <QString>
#include <QStringList>

struct sqlite3;

class BareDatabase {
public:
    explicit BareDatabase(const QString& file);
    ~BareDatabase();
    BareDatabase(const BareDatabase&) = delete;
    BareDatabase& operator=(const BareDatabase&) = delete;

    bool isOpen() const { return db_ != nullptr; }
    QString lastError() const { return error_; }
    // Prepares, steps through every row reading each column, finalizes.
    bool run(const QString& sql);
    bool runAll(const QStringList& statements);
    // The first column of the first row, as text.
    QString value(const QString& sql);

private:
    sqlite3* db_ = nullptr;
    QString error_;
};

// Records every statement the program's open connections start, expanded
// with their bound values, until stop() (or destruction).
class StatementRecorder {
public:
    StatementRecorder();
    ~StatementRecorder();
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;

    QStringList stop();
    void add(const QString& sql) { statements_ << sql; }

private:
    QList<sqlite3*> handles_;
    QStringList statements_;
    bool stopped_ = false;
};
