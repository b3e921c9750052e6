/*
 * Replays the SQL that the program's own connections ran straight through the engine's C API, so
 * each step's time can be set beside the bare cost of the same statements. BareFile opens its own
 * sqlite3 handle on the file, and FileRecorder captures statements by putting a trace on every
 * open Qt connection that holds a sqlite3 handle. BareServer talks to PostgreSQL through libpq,
 * and ServerRecorder captures statements by reading the server's jsonlog between two mark queries.
 * The order of calls is: take record() before a step, call stop() after it to get the
 * BareStatement list, then replay that list with runAll().
 */
#include "bare.h"

#include "data/audit.h"
#include "data/connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>

#include <libpq-fe.h>
#include <sqlite3.h>

// The result is true only if every statement succeeded, and lastError() then holds the message of
// the last failure.
bool BareDatabase::runAll(const QList<BareStatement>& statements)
{
    bool ok = true;
    // run(s) comes first so that every statement is still run after a failure; writing ok &&
    // run(s) would skip the rest once ok turned false.
    for (const BareStatement& s : statements) ok = run(s) && ok;
    return ok;
}

// The embedded file: SQLite's C API, and its trace of the program's
// connections with their values bound.
namespace {

// From construction until stop() or destruction, it records the expanded text of each statement
// that the program's open SQLite connections start, with the bound values written in as literals.
class FileRecorder : public StatementRecorder {
public:
    FileRecorder();
    ~FileRecorder() override { stop(); }
    QList<BareStatement> stop() override;

private:
    // This has the sqlite3_trace_v2 callback signature, and context is the recorder that was
    // passed in when the trace was attached.
    static int trace(unsigned type, void* context, void* p, void* x);
    QList<sqlite3*> handles_;
    QList<BareStatement> statements_;
    // Set by the first stop(), so the destructor's call does not detach the traces a second time.
    bool stopped_ = false;
};

int FileRecorder::trace(unsigned type, void* context, void* p, void* x)
{
    // Only the start of each statement is recorded. For SQLITE_TRACE_STMT the return value is
    // ignored, so 0 is returned in every case.
    if (type != SQLITE_TRACE_STMT) return 0;
    const char* unexpanded = static_cast<const char*>(x);
    // Replaying the outer statement fires the trigger again, so recording the trigger's own
    // statement as well would count its work twice.
    if (unexpanded && unexpanded[0] == '-' && unexpanded[1] == '-') return 0; // a trigger's statement
    // Returns a string allocated by sqlite3_malloc, with each bound parameter replaced by its
    // literal value, or null if that string cannot be built; when it is not null it is freed right
    // after the copy.
    char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(p));
    if (expanded) {
        // withParameters stays false, so the file side replays this literal text as it is.
        static_cast<FileRecorder*>(context)->statements_.append({QString::fromUtf8(expanded), {}, false});
        sqlite3_free(expanded);
    }
    return 0;
}

FileRecorder::FileRecorder()
{
    // QSqlDatabase::database(name, false) returns a connection without opening it, so only
    // connections the program already has open are traced; a connection opened after this point is
    // never recorded.
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isOpen() || !db.driver()) continue;
        const QVariant h = db.driver()->handle();
        // Only a driver whose handle QVariant carries the type name "sqlite3*" is cast; any other
        // driver's connection is skipped.
        if (qstrcmp(h.typeName(), "sqlite3*") != 0) continue;
        sqlite3* handle = *static_cast<sqlite3* const*>(h.data());
        if (!handle) continue;
        // Any trace already set on this handle is replaced, and this recorder becomes the
        // callback's context, so the trace has to be detached before the recorder is destroyed,
        // which the destructor's stop() does.
        sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, trace, this);
        handles_ << handle;
    }
}

QList<BareStatement> FileRecorder::stop()
{
    // Calling this again does not touch the handles and returns the same list.
    if (!stopped_) {
        stopped_ = true;
        // A mask of 0 with a null callback turns tracing off on the handle.
        for (sqlite3* h : handles_) sqlite3_trace_v2(h, 0, nullptr, nullptr);
    }
    return statements_;
}

class BareFile : public BareDatabase {
public:
    explicit BareFile(const QString& file);
    ~BareFile() override
    {
        // sqlite3_close_v2 puts the close off until every prepared statement on the handle has
        // been finalized.
        if (db_) sqlite3_close_v2(db_);
    }
    using BareDatabase::run;
    bool run(const BareStatement& statement) override;
    QString value(const QString& sql) override;
    QString lastCounter(const QString& table, const QString&) override
    {
        // sqlite_sequence holds one row for each AUTOINCREMENT table, with the table name in lower
        // case here. An empty string comes back when the table has no row.
        return value(QStringLiteral("select seq from sqlite_sequence where name = '%1'").arg(table.toLower()));
    }
    // What is recorded are the program's Qt connections, not this bare handle, because
    // FileRecorder looks only at QSqlDatabase's connections.
    std::unique_ptr<StatementRecorder> record() override { return std::make_unique<FileRecorder>(); }

private:
    // A separate connection on the same file as the program's.
    sqlite3* db_ = nullptr;
};

BareFile::BareFile(const QString& file)
{
    const QByteArray name = file.toUtf8();
    // Without SQLITE_OPEN_CREATE, a missing file makes the open fail instead of quietly creating
    // an empty database.
    if (sqlite3_open_v2(name.constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // sqlite3_open_v2 usually hands back a handle even when it fails, so the message is read
        // from that handle before it is closed.
        error_ = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return;
    }
    open_ = true;
    // Waits up to 5000 ms on a lock that the program's own connections hold, instead of failing at
    // once with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    // The audit trail's triggers call the program's functions: its writes
    // run as the program's do, trail and all.
    RegisterAuditFunctions(db_, nullptr);
    // The settings the program's connections use.
    for (const QString& sql : SqlDialect{Engine::Embedded}.sessionSetup(Connection::BusyTimeoutMs)) run(sql);
}

// Every column of every row is read according to its storage class, so the time includes fetching
// the results, as in a real reader.
bool BareFile::run(const BareStatement& statement)
{
    const QByteArray text = statement.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    // The byte length is passed in, so SQLite does not need to scan the text for its end.
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        error_ = QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(": ") + statement.sql;
        return false;
    }
    int rc;
    // Because sink is volatile, the column reads cannot be dropped as unused work.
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
    // Any end of the loop other than SQLITE_DONE, for example SQLITE_BUSY or an error, counts as a
    // failure.
    const bool ok = rc == SQLITE_DONE;
    if (!ok) error_ = QString::fromUtf8(sqlite3_errmsg(db_)) + QStringLiteral(": ") + statement.sql;
    // The statement is finalized on both paths.
    sqlite3_finalize(st);
    return ok;
}

// Returns an empty string when preparing fails, when there is no row, or when the first column is
// NULL; these three cases cannot be told apart, and error_ is left as it was.
QString BareFile::value(const QString& sql)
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

// The server: libpq, and the server's own log of the statements it ran.
// Qt's driver runs a statement with values as three statements, PREPARE,
// EXECUTE with the values written in, and DEALLOCATE; the bare side sends
// the prepared text and its values in one round trip (PQexecParams), as a
// program on libpq would, so the ratio shows what the driver's way costs.

const QString BareApplication = QStringLiteral("velinka-bench-bare");

// The values of "EXECUTE name (v1, v2, ...)": quoted texts ('' for a quote,
// E'...' with backslash escapes), NULL, or words as written (numbers,
// TRUE/FALSE).
QList<QVariant> executeValues(const QString& list)
{
    // Each value comes out as text, or as a null QVariant for NULL. For example, 'a''b', E'c\'d',
    // NULL, 42 gives "a'b", "c'd", null, "42".
    QList<QVariant> values;
    int i = 0;
    const int n = int(list.size());
    while (i < n) {
        while (i < n && (list.at(i).isSpace() || list.at(i) == QLatin1Char(','))) ++i;
        if (i >= n) break;
        // E counts as an escape prefix only when a quote comes straight after it, so an unquoted
        // word such as EXTRA is read as a word.
        const bool escaped = (list.at(i) == QLatin1Char('E') || list.at(i) == QLatin1Char('e')) && i + 1 < n &&
                             list.at(i + 1) == QLatin1Char('\'');
        if (escaped) ++i;
        if (list.at(i) == QLatin1Char('\'')) {
            QString text;
            ++i;
            while (i < n) {
                const QChar c = list.at(i);
                // Inside an E string, a backslash keeps the next character and drops the backslash
                // itself.
                if (escaped && c == QLatin1Char('\\') && i + 1 < n) {
                    text += list.at(i + 1);
                    i += 2;
                } else if (c == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one quote inside the text; a single quote ends
                    // the text.
                    if (i + 1 < n && list.at(i + 1) == QLatin1Char('\'')) {
                        text += c;
                        i += 2;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    text += c;
                    ++i;
                }
            }
            // A cast written after the text ('...'::type) leaves the value as it is.
            if (i + 1 < n && list.at(i) == QLatin1Char(':') && list.at(i + 1) == QLatin1Char(':'))
                while (i < n && list.at(i) != QLatin1Char(',')) ++i;
            values << QVariant(text);
        } else {
            // An unquoted value runs up to the next comma and is trimmed, so " 42 " becomes "42".
            // A number is kept as text, and the server converts it when the parameter is bound.
            const int start = i;
            while (i < n && list.at(i) != QLatin1Char(',')) ++i;
            const QString word = list.mid(start, i - start).trimmed();
            // NULL is matched in any case, and the null QVariant it becomes is sent by run() as a
            // null pointer, which is SQL NULL.
            values << (word.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0 ? QVariant() : QVariant(word));
        }
    }
    return values;
}

class BareServer;

// Marks the log position when it is constructed; stop() logs a second mark and turns the client
// statements logged between the two marks into BareStatements.
class ServerRecorder : public StatementRecorder {
public:
    ServerRecorder(BareServer* bare, const QString& logFile);
    QList<BareStatement> stop() override;

private:
    // Logs a mark through the bare connection and waits until the server's
    // log holds it: what was logged from `from` up to the mark's line, and in
    // *end the position after that line.
    QByteArray logUpToMark(qint64 from, qint64* end);

    // Not owned: the BareServer must stay alive as long as this recorder does, because each mark
    // goes through it.
    BareServer* bare_;
    QString logFile_;
    // The byte offset in the log just past the line of the first mark.
    qint64 start_ = 0;
};

class BareServer : public BareDatabase {
public:
    BareServer(const DatabaseLocation& location, const QString& logFile);
    ~BareServer() override
    {
        // PQconnectdb returns a PGconn even when the connection fails, so a failed connection is
        // finished here as well.
        if (conn_) PQfinish(conn_);
    }
    using BareDatabase::run;
    bool run(const BareStatement& statement) override;
    QString value(const QString& sql) override;
    QString lastCounter(const QString& table, const QString& column) override
    {
        // pg_get_serial_sequence returns the sequence behind a serial or identity column, or NULL,
        // which arrives here as an empty string, when the column has none.
        const QString sequence = value(QStringLiteral("select pg_get_serial_sequence('%1', '%2')").arg(table.toLower(), column.toLower()));
        if (sequence.isEmpty()) return {};
        // When is_called is false, last_value has not been handed out yet: a fresh sequence reads
        // 1, false and gives 0, and after one insert it reads 1, true and gives 1.
        return value(QStringLiteral("select last_value - case when is_called then 0 else 1 end from ") + sequence);
    }
    std::unique_ptr<StatementRecorder> record() override { return std::make_unique<ServerRecorder>(this, logFile_); }

private:
    PGconn* conn_ = nullptr;
    QString logFile_;
};

BareServer::BareServer(const DatabaseLocation& location, const QString& logFile) : logFile_(logFile)
{
    // application_name lets stop() pick out this connection's own statements, including the marks,
    // and drop them from the log.
    const QByteArray info = QStringLiteral("host=%1 port=%2 dbname=%3 user=%4 application_name=%5")
                                .arg(location.host)
                                .arg(location.port)
                                .arg(location.database, location.user, BareApplication)
                                .toUtf8();
    conn_ = PQconnectdb(info.constData());
    // On failure open_ stays false, and error_ holds libpq's message.
    if (PQstatus(conn_) != CONNECTION_OK) {
        error_ = QString::fromUtf8(PQerrorMessage(conn_));
        return;
    }
    open_ = true;
    // The session is set up as the program's server sessions are, and any failure is left in
    // error_ while isOpen() stays true.
    for (const QString& sql : SqlDialect{Engine::PostgreSql}.sessionSetup(Connection::BusyTimeoutMs)) run(sql);
}

bool BareServer::run(const BareStatement& statement)
{
    const QByteArray text = statement.sql.toUtf8();
    PGresult* r = nullptr;
    // A statement the program prepared is sent as its text plus its values in one PQexecParams
    // call, using text format with types left for the server to infer.
    if (statement.withParameters) {
        QList<QByteArray> values;
        std::vector<const char*> pointers;
        // The byte arrays are all built before any pointer into them is taken, and they live until
        // the call returns.
        for (const QVariant& v : statement.parameters) values << (v.isNull() ? QByteArray() : v.toString().toUtf8());
        for (int i = 0; i < statement.parameters.size(); ++i)
            pointers.push_back(statement.parameters.at(i).isNull() ? nullptr : values.at(i).constData());
        r = PQexecParams(conn_, text.constData(), int(pointers.size()), nullptr, pointers.data(), nullptr, nullptr, 0);
    } else {
        // PQexec sends the text as a simple query; if it holds several statements, the result is
        // the last one's.
        r = PQexec(conn_, text.constData());
    }
    const ExecStatusType status = PQresultStatus(r);
    // COMMAND_OK covers statements that return no rows, and TUPLES_OK covers those that do. Every
    // other status is a failure, including the one libpq reports for a null result.
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (ok) {
        // Reads the length and pointer of every cell so that the fetching counts in the time;
        // being volatile, the sink keeps these reads.
        volatile qint64 sink = 0;
        const int rows = PQntuples(r), columns = PQnfields(r);
        for (int row = 0; row < rows; ++row)
            for (int c = 0; c < columns; ++c) sink = sink + PQgetlength(r, row, c) + (PQgetvalue(r, row, c) ? 1 : 0);
    } else {
        error_ = QString::fromUtf8(PQresultErrorMessage(r)).trimmed() + QStringLiteral(": ") + statement.sql;
    }
    PQclear(r);
    // A failed statement inside a transaction spoils the rest of it: end it.
    if (!ok && PQtransactionStatus(conn_) == PQTRANS_INERROR) PQclear(PQexec(conn_, "ROLLBACK"));
    return ok;
}

// Empty on an error, when there are no rows, or when the first cell is NULL.
QString BareServer::value(const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    PGresult* r = PQexec(conn_, text.constData());
    QString result;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 && !PQgetisnull(r, 0, 0))
        result = QString::fromUtf8(PQgetvalue(r, 0, 0));
    PQclear(r);
    return result;
}

// If the mark does not show up within the wait, start_ is left at the file size the log had when
// the recorder was made.
ServerRecorder::ServerRecorder(BareServer* bare, const QString& logFile) : bare_(bare), logFile_(logFile)
{
    // Whatever the server logged before the step is not the step's.
    logUpToMark(QFileInfo(logFile_).size(), &start_);
}

QByteArray ServerRecorder::logUpToMark(qint64 from, qint64* end)
{
    // Shared by every recorder, so each call's mark text is unique in the log and a later search
    // cannot find an older mark.
    static int marks = 0;
    const QByteArray mark = QStringLiteral("velinka-bench-mark-%1").arg(++marks).toUtf8();
    // The mark is sent through the bare connection, and its statement line is the one searched for
    // in the log.
    bare_->value(QStringLiteral("select '%1'").arg(QString::fromLatin1(mark)));
    // The server's log collector writes what every connection logged in the
    // order it was sent: once the mark is there, so is all before it.
    QElapsedTimer t;
    t.start();
    // The file is reopened and read again every 2 ms for up to 10 s, because the collector keeps
    // appending to it.
    while (t.elapsed() < 10000) {
        QFile f(logFile_);
        if (f.open(QIODevice::ReadOnly) && f.seek(from)) {
            const QByteArray logged = f.readAll();
            const qsizetype at = logged.indexOf(mark);
            if (at >= 0) {
                const qsizetype lineEnd = logged.indexOf('\n', at);
                *end = from + (lineEnd >= 0 ? lineEnd + 1 : logged.size());
                // The lines before the mark's line are returned. If the mark is on the first line,
                // lastIndexOf gives -1, and the result is empty.
                return logged.left(logged.lastIndexOf('\n', at) + 1);
            }
        }
        QThread::msleep(2);
    }
    *end = from;
    return {};
}

QList<BareStatement> ServerRecorder::stop()
{
    qint64 end = 0;
    const QByteArray logged = logUpToMark(start_, &end);
    // Matches the detail that comes with a logged EXECUTE. What follows the match is the prepared
    // statement's text, with $1, $2 placeholders.
    static const QRegularExpression prepare(QStringLiteral("^prepare: PREPARE (\\S+) AS "),
                                            QRegularExpression::CaseInsensitiveOption);
    // Group 2 is the list of values in parentheses, if there is one, and DotMatchesEverything lets
    // a value run across newlines.
    static const QRegularExpression execute(QStringLiteral("^EXECUTE (\\S+)\\s*(?:\\((.*)\\))?\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::DotMatchesEverythingOption);
    QList<BareStatement> statements;
    // Each line of the jsonlog is one JSON object. An empty or partial line parses to an empty
    // object, and the backend_type test then drops it.
    for (const QByteArray& line : logged.split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Drops the bare connection's own statements, such as the marks and any value() queries.
        if (o.value(QLatin1String("application_name")).toString() == BareApplication) continue;
        // Only statements from client sessions are kept, and those of the server's background
        // processes are skipped.
        if (o.value(QLatin1String("backend_type")).toString() != QLatin1String("client backend")) continue;
        const QString message = o.value(QLatin1String("message")).toString();
        if (!message.startsWith(QLatin1String("statement: "))) continue;
        // 11 is the length of "statement: ".
        const QString sql = message.mid(11);
        // PREPARE and DEALLOCATE are dropped: the text of the EXECUTE's prepared statement comes
        // from its detail, and it is replayed with its values in one round trip.
        if (sql.startsWith(QLatin1String("PREPARE "), Qt::CaseInsensitive) ||
            sql.startsWith(QLatin1String("DEALLOCATE "), Qt::CaseInsensitive))
            continue;
        const QRegularExpressionMatch e = execute.match(sql);
        if (e.hasMatch()) {
            const QString detail = o.value(QLatin1String("detail")).toString();
            const QRegularExpressionMatch p = prepare.match(detail);
            if (p.hasMatch()) {
                // For example, EXECUTE q(42, 'x'), with the detail "prepare: PREPARE q AS select
                // ... $1 ... $2", gives that select text, the values "42" and "x", and
                // withParameters set.
                statements.append({detail.mid(p.capturedEnd()), executeValues(e.captured(2)), true});
                continue;
            }
        }
        // Any other statement, or an EXECUTE whose detail lacks the PREPARE text, is replayed as
        // it was logged.
        statements.append({sql, {}, false});
    }
    return statements;
}

} // namespace

// The result is never null; the caller checks isOpen() and lastError().
std::unique_ptr<BareDatabase> OpenBareFile(const QString& file) { return std::make_unique<BareFile>(file); }

std::unique_ptr<BareDatabase> OpenBareServer(const DatabaseLocation& location, const QString& logFile)
{
    return std::make_unique<BareServer>(location, logFile);
}
