#include "bare.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

BareDatabase::BareDatabase(const QString& file)
{
    const QByteArray name = file.toUtf8();
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 5000);
    // The settings the program's connections use.
    runAll({QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("PRAGMA synchronous=FULL"),
            QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA temp_store=MEMORY")});
}

BareDatabase::~BareDatabase()
{
    if (db_) sqlite3_close_v2(db_);
}

bool BareDatabase::run(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(": ") + sql;
        return false;
    }
    int rc;
    volatile qint64 sink = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int n = sqlite3_column_count(st);
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_INTEGER: sink = sink + sqlite3_column_int64(st, i); break;
            case SQLITE_FLOAT: sink = sink + qint64(sqlite3_column_double(st, i)); break;
            case SQLITE_NULL: break;
            default: sink = sink + sqlite3_column_bytes(st, i) + (sqlite3_column_text(st, i) ? 1 : 0); break;
            }
        }
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) error_ = QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(": ") + sql;
    sqlite3_finalize(st);
    return ok;
}

bool BareDatabase::runAll(const QStringList& statements)
{
    bool ok = true;
    for (const QString& s : statements) ok = run(s) && ok;
    return ok;
}

QString BareDatabase::value(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    QString result;
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) return result;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return result;
}

namespace {

int traceStatement(unsigned type, void* context, void* p, void* x)
{
    if (type != SQLITE_TRACE_STMT) return 0;
    const char* unexpanded = static_cast<const char*>(x);
    if (unexpanded && unexpanded[0] == '-' && unexpanded[1] == '-') return 0; // a trigger's statement
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (expanded) {
        static_cast<StatementRecorder*>(context)->add(QString::fromUtf8(expanded));
        sqlite3_free(expanded);
    }
    return 0;
}

} // namespace

StatementRecorder::StatementRecorder()
{
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || !db.driver()) continue;
        const QVariant h = db.driver()->handle();
        if (qstrcmp(h.typeName(), "sqlite3*") != 0) continue;
        sqlite3* handle = *static_cast<sqlite3* const*>(h.data());
        if (!handle) continue;
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, traceStatement, this);
        handles_ << handle;
    }
}

StatementRecorder::~StatementRecorder() { stop(); }

QStringList StatementRecorder::stop()
{
    if (!stopped_) {
        stopped_ = true;
        for (sqlite3* h : handles_) sqlite3_trace_v2(h, 0, nullptr, nullptr);
    }
    return statements_;
}
