#pragma once
// One database connection per window: opened when the window is created,
// closed when it is destroyed. Every connection waits for a lock held by
// another workstation for up to busyTimeoutMs() before a statement fails.
// A connection that could not be opened (the file was locked at that
// moment) is opened again by the next statement run on it, and so is a
// server connection that broke (the server restarted, the network dropped
// it), unless a write transaction was running on it: its statements fail
// until it ends, and never run on a new connection outside it.

#include "data/dbresult.h"
#include "data/engine.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

class FileUse;

// What opening an embedded file that is not there does: the program's
// connections never make one (a data folder that went away, a network
// share unmounted, must not turn into a new empty clinic); making a new
// database is asked for by name.
enum class IfMissing { Fail, Create };

class Connection {
public:
    static constexpr int BusyTimeoutMs = 5000;
    // The wait of connections opened from now on (tests shorten it).
    static int busyTimeoutMs();
    static void setBusyTimeoutMs(int ms);
    // How long a save whose server connection broke during its COMMIT tries
    // to reach the server again and ask whether the commit was taken (a
    // server restart takes some seconds); tests shorten it.
    static constexpr int CommitCheckMs = 30000;
    static int commitCheckMs();
    static void setCommitCheckMs(int ms);

    // Opens the shared database (CurrentDatabase()).
    Connection();
    // Opens the given file (tests, the demo generator), made when missing
    // unless told otherwise.
    explicit Connection(const QString& file, IfMissing ifMissing = IfMissing::Create);
    // Opens the embedded file or the server of a location; an embedded file
    // that is not there is a failure unless told otherwise.
    explicit Connection(const DatabaseLocation& location, IfMissing ifMissing = IfMissing::Fail);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Whether the connection is open; one that failed to open is tried again.
    bool isOpen() const;
    QString lastError() const { return failure_.text; }
    // Why the connection is not open (valid when isOpen() is false).
    const DbFailure& openFailure() const { return failure_; }
    QSqlDatabase db() const;
    // The embedded file (on a server: the file of the data folder, unused).
    const QString& file() const { return location_.file; }
    const DatabaseLocation& location() const { return location_; }
    Engine engine() const { return location_.engine; }
    SqlDialect dialect() const { return SqlDialect{location_.engine}; }

    // A query prepared on this connection; false from prepare() is reported
    // by exec() through lastError().
    QSqlQuery query(const QString& sql) const;

    // The statement of the data layer's reads and writes, prepared, its
    // values unbound (the caller binds every one and reads the result to
    // its end before it runs the statement again). On a server it stays
    // prepared while the connection lives: Qt's driver prepares, executes
    // and deallocates a statement in three round trips, and one run again
    // is one (EXECUTE). A statement whose run failed is prepared anew.
    DbResult<QSqlQuery> preparedStatement(const QString& sql) const;
    void forgetStatement(const QString& sql) const;
    // Whether the changes made on this connection are recorded in the audit
    // trail: always, except by a copy of a whole database (migration), whose
    // rows were recorded where they were made.
    bool auditing() const { return auditing_; }
    void setAuditing(bool on) const { auditing_ = on; }

    // Whether a WriteTransaction runs on this connection.
    bool inWriteTransaction() const { return writing_; }

    // The statements a server connection keeps prepared at the most.
    static constexpr int MaxPreparedStatements = 200;

private:
    friend class WriteTransaction;
    bool open() const;
    // Whether the server connection that was opened broke: the client
    // library lost it, or the server closed it between statements.
    bool linkBroken() const;
    // Closes a broken connection (and forgets its prepared statements) so
    // that the next statement opens it again.
    void closeLink() const;

    QString name_;
    DatabaseLocation location_;
    IfMissing ifMissing_ = IfMissing::Fail;
    // This connection's part in the users of the embedded file (fileusers.h).
    mutable std::unique_ptr<FileUse> use_;
    mutable DbFailure failure_;
    mutable QHash<QString, QSqlQuery> statements_;
    mutable bool opened_ = false;  // the last open succeeded
    // The file's session settings, made at the open when the file is free
    // and otherwise by the first statement: a connection made while another
    // computer holds the lock waits for it once, at its first read, rather
    // than at its making too.
    mutable bool sessionReady_ = false;
    bool setUpSession(bool probe = false) const;
    mutable bool writing_ = false; // a WriteTransaction runs on it
    mutable bool auditing_ = true;
};

// The database of this data folder, as the start-up (or maintenance, or a
// test) sets it: the embedded file of the folder (also when a server holds
// the data: no file the program writes may stand in its place) and where
// the data lives (a server database.ini names; otherwise that file).
// Nobody is logged in to it yet (ClearServerLogin).
void SetCurrentDatabase(const QString& file, const DatabaseLocation& location);
// The server set, or the embedded file. On a server where a user logged
// in as themselves, as that user (SetServerLogin).
DatabaseLocation CurrentDatabase();
// The server role and password every connection opened from now on uses,
// held in memory only; cleared at logout (connections then use the user
// of database.ini and the client library's password file).
void SetServerLogin(const QString& role, const QString& password);
void ClearServerLogin();
bool HasServerLogin();
// The embedded file set; empty before the start-up set one.
QString CurrentDatabaseFile();

using Binding = std::pair<const char*, QVariant>;

// Binds the named parameters (":pname") and executes. False on failure,
// which is logged with its kind; the query's lastError() tells it.
bool exec(QSqlQuery& q, std::initializer_list<Binding> bindings = {});

// The current row of a query as column name (upper case) -> value.
QVariantMap rowMap(const QSqlQuery& q);

// Statements that tell a failure from "no row". The failure's place is the
// statement's text.
using Bindings = std::initializer_list<Binding>;
// The first row, or an empty optional when the statement gives none.
DbResult<std::optional<QVariantMap>> FetchRow(const Connection& c, const QString& sql, Bindings bindings = {});
// Every row.
DbResult<QList<QVariantMap>> FetchRows(const Connection& c, const QString& sql, Bindings bindings = {});
// Every row as its values in the statement's column order (for computed
// columns, and lists that show the columns as they stand).
DbResult<QList<QVariantList>> FetchValueRows(const Connection& c, const QString& sql, Bindings bindings = {});
// Every row's values with the statement's columns, the parameters named
// without their colon (lists whose statement is put together at run time).
struct ValueTable {
    QSqlRecord header;
    QList<QVariantList> rows;
};
DbResult<ValueTable> FetchValueTable(const Connection& c, const QString& sql, const QVariantMap& bindings);
// The first column of the first row, or an empty optional when there is no row.
DbResult<std::optional<QVariant>> FetchValue(const Connection& c, const QString& sql, Bindings bindings = {});
// Runs a statement; gives the number of rows it changed.
DbResult<int> Execute(const Connection& c, const QString& sql, Bindings bindings = {});
// Runs an update or delete of rows that must be there: none changed is a
// Missing failure (another computer deleted or changed them meanwhile).
DbStatus ExecuteOnRow(const Connection& c, const QString& sql, Bindings bindings = {});
// Execute and ExecuteOnRow with the parameters in a map (named without their
// colon): statements whose values are put together in parts.
DbResult<int> ExecuteMap(const Connection& c, const QString& sql, const QVariantMap& bindings);
DbStatus ExecuteMapOnRow(const Connection& c, const QString& sql, const QVariantMap& bindings);
// Binds and runs a prepared query; the failure of the driver when it fails.
DbStatus ExecutePrepared(QSqlQuery& q, Bindings bindings = {});

// A write transaction that takes the whole write lock at its start (BEGIN
// EXCLUSIVE on the embedded file, the one write lock of SqlDialect on a
// server), so that a check and the writes that follow it see the same
// data, and a save waits for the lock once (the busy timeout), never again
// at a statement or at its commit. Rolled back when destroyed without
// commit().
//
// On a server the connection may break while the COMMIT is under way: the
// server may have committed and the answer never came back, or never got
// the COMMIT. Then commit() opens the connection again (trying for up to
// Connection::commitCheckMs()) and asks the server about the transaction
// by its id: committed is a success (logged), aborted a failure (nothing
// was stored), and when the server cannot be asked an Unconfirmed failure,
// which no one may take for "not saved". A statement that fails before the
// COMMIT was sent never committed: its failure is told as it is.
class WriteTransaction {
public:
    explicit WriteTransaction(const Connection& c);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    bool isActive() const { return active_; }
    QString lastError() const { return failure_.text; }
    const DbFailure& failure() const { return failure_; }
    bool commit();
    // Commits; the failure of the commit, or of the start when it never began.
    DbStatus commitStatus();

private:
    void end();
    bool settleBrokenCommit();

    const Connection& c_;
    bool active_ = false;
    bool wasWriting_ = false;
    qint64 xid_ = 0; // the server's id of the transaction
    int pid_ = 0;    // the server process that runs it
    DbFailure failure_;
};

// The message of a wrapped save that fails.
QString SaveFailedText();
// The message of a visit line, trade document or trade line save that fails.
QString LockedSaveFailedText();
