#include "data/connection.h"

#include "data/audit.h"
#include "data/fileusers.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <poll.h>

#include <functional>

namespace {
QAtomicInt counter;
QAtomicInt busyTimeout(Connection::BusyTimeoutMs);
QAtomicInt commitCheck(Connection::CommitCheckMs);

// Set by the start-up of the main thread before any window opens.
struct CurrentSetting {
    QString file;
    DatabaseLocation location;
    // The server role and password of the user logged in (in memory only).
    QString user;
    QString password;
};
CurrentSetting& currentSetting()
{
    static CurrentSetting setting;
    return setting;
}

QString place(const QString& sql) { return sql.simplified().left(120); }

// The engine opens a file named as a URI without making it when it is not
// there ("mode=rw"; a write-protected file still opens for reading).
QString openName(const QString& file, IfMissing ifMissing)
{
    if (ifMissing == IfMissing::Create) return file;
    QString path = file;
    path.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('?'), QLatin1String("%3f"))
        .replace(QLatin1Char('#'), QLatin1String("%23"));
    return QStringLiteral("file:%1?mode=rw").arg(path);
}
} // namespace

int Connection::busyTimeoutMs() { return busyTimeout.loadRelaxed(); }
void Connection::setBusyTimeoutMs(int ms) { busyTimeout.storeRelaxed(ms); }
int Connection::commitCheckMs() { return commitCheck.loadRelaxed(); }
void Connection::setCommitCheckMs(int ms) { commitCheck.storeRelaxed(ms); }

void SetCurrentDatabase(const QString& file, const DatabaseLocation& location)
{
    // Another database: nobody is logged in to it yet.
    currentSetting() = CurrentSetting{file, location, {}, {}};
}

void SetServerLogin(const QString& role, const QString& password)
{
    currentSetting().user = role;
    currentSetting().password = password;
}

void ClearServerLogin() { SetServerLogin(QString(), QString()); }

bool HasServerLogin() { return !currentSetting().user.isEmpty(); }

DatabaseLocation CurrentDatabase()
{
    const CurrentSetting& s = currentSetting();
    if (!s.location.isServer()) return DatabaseLocation::embedded(s.file);
    DatabaseLocation l = s.location;
    if (!s.user.isEmpty()) {
        l.user = s.user;
        l.password = s.password;
    }
    return l;
}

QString CurrentDatabaseFile() { return currentSetting().file; }

Connection::Connection() : Connection(CurrentDatabase()) {}

Connection::Connection(const QString& file, IfMissing ifMissing) : Connection(DatabaseLocation::embedded(file), ifMissing) {}

Connection::Connection(const DatabaseLocation& location, IfMissing ifMissing)
    : name_(QStringLiteral("velinka-%1").arg(counter.fetchAndAddRelaxed(1))), location_(location), ifMissing_(ifMissing)
{
    if (location.isServer()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(location.host);
        db.setPort(location.port);
        db.setDatabaseName(location.database);
        db.setUserName(location.user);
        // The password of a user logged in as themselves; otherwise none of
        // ours: the client library reads ~/.pgpass or PGPASSWORD.
        if (!location.password.isEmpty()) db.setPassword(location.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(qMax(1, busyTimeoutMs() / 1000)));
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(openName(location.file, ifMissing));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(busyTimeoutMs()));
    }
    open();
}

bool Connection::open() const
{
    statements_.clear(); // none is prepared on a connection opened anew
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (!db.isValid()) return false;
    const QString where = QStringLiteral("open ") + (location_.isServer() ? location_.display() : location_.file);
    if (!location_.isServer() && !use_) {
        // Counted among the file's users first: while maintenance has the
        // file to itself, the connection waits as for a lock, then fails busy.
        auto use = std::make_unique<FileUse>(location_.file, busyTimeoutMs());
        if (!use->granted()) {
            failure_ = DbFailure{FailureKind::Busy, QStringLiteral("the database file is held by maintenance"), where};
            LogFailure(failure_);
            return false;
        }
        use_ = std::move(use);
    }
    if (!db.open()) {
        failure_ = FailureOf(db.lastError(), where);
        use_.reset();
        return false;
    }
    sessionReady_ = false;
    if (!location_.isServer()) {
        // The audit trail's triggers call the program's functions.
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            RegisterAuditFunctions(*static_cast<sqlite3* const*>(handle.constData()), this);
    }
    if (location_.isServer()) {
        if (!setUpSession()) {
            db.close();
            return false;
        }
    } else {
        // Tried at once without waiting: while another computer holds the
        // lock the settings are made by the first statement, which waits
        // for it (once) and tells.
        QSqlQuery q(db);
        const bool quick = q.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
        if (!quick) failure_ = FailureOf(q.lastError(), where);
        const bool made = quick && setUpSession(true);
        if (quick) q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(busyTimeoutMs()));
        q.finish();
        if (!made && failure_.kind != FailureKind::Busy) {
            db.close();
            use_.reset();
            return false;
        }
    }
    failure_ = DbFailure();
    opened_ = true;
    return true;
}

bool Connection::setUpSession(bool probe) const
{
    QSqlQuery q(QSqlDatabase::database(name_, false));
    for (const QString& sql : dialect().sessionSetup(busyTimeoutMs())) {
        if (!q.exec(sql)) {
            const QString where = QStringLiteral("open ") + (location_.isServer() ? location_.display() : location_.file);
            // A probe that found the file locked is no failure yet: the
            // first statement waits and fails, if it must, on its own.
            if (probe && FailureKindOf(q.lastError()) == FailureKind::Busy)
                failure_ = DbFailure{FailureKind::Busy, q.lastError().text(), where};
            else
                failure_ = FailureOf(q.lastError(), where);
            return false;
        }
    }
    if (location_.isServer()) {
        // Who works on this connection, for the audit trail's rows of changes
        // made outside a write transaction (which names them itself).
        QSqlQuery who(QSqlDatabase::database(name_, false));
        who.prepare(QStringLiteral("SELECT set_config('velinka.user', ?, false), set_config('velinka.computer', ?, false)"));
        who.addBindValue(AuditUser());
        who.addBindValue(AuditComputer());
        if (!who.exec()) {
            failure_ = FailureOf(who.lastError(), QStringLiteral("open ") + location_.display());
            return false;
        }
    }
    sessionReady_ = true;
    return true;
}

Connection::~Connection()
{
    statements_.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    use_.reset(); // after the engine let go of the file
}

bool Connection::isOpen() const
{
    if (linkBroken()) {
        if (writing_) {
            // The rest of the save fails: none of it may run on a new
            // connection, outside the transaction the server rolled back.
            failure_ = DbFailure{FailureKind::Other, QStringLiteral("the connection to the server broke during the save"),
                                 location_.display()};
            return false;
        }
        qCWarning(lcDatabase).noquote() << "the connection to" << location_.display() << "broke: opening it again";
        closeLink();
    } else if (QSqlDatabase::database(name_, false).isOpen()) {
        return sessionReady_ || setUpSession();
    }
    return open() && (sessionReady_ || setUpSession());
}

bool Connection::linkBroken() const
{
    if (!location_.isServer() || !opened_) return false;
    const QSqlDatabase db = QSqlDatabase::database(name_, false);
    // Qt's driver tells a connection the client library found broken as
    // not open.
    if (!db.isOpen() || !db.driver()) return true;
    const QVariant handle = db.driver()->handle();
    // The driver's handle is the client library's connection (its type is
    // named after the struct behind PGconn).
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0) return false;
    PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
    if (!conn) return true;
    // Between statements nothing comes from the server unless it speaks on
    // its own: it ends the session (a shutdown, a restart, a session ended
    // by hand) and closes the connection, or the network closed it. Read
    // what came (the client library keeps it for a statement that waits
    // for it), and the library sees the close.
    pollfd ready{PQsocket(conn), POLLIN, 0};
    for (int i = 0; i < 4 && PQstatus(conn) != CONNECTION_BAD; ++i) {
        if (::poll(&ready, 1, 0) <= 0) break;
        PQconsumeInput(conn);
    }
    return PQstatus(conn) == CONNECTION_BAD;
}

void Connection::closeLink() const
{
    statements_.clear();
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    db.close();
    opened_ = false;
}

QSqlDatabase Connection::db() const
{
    isOpen();
    return QSqlDatabase::database(name_, false);
}

QSqlQuery Connection::query(const QString& sql) const
{
    QSqlQuery q(db());
    q.prepare(dialect().statement(sql));
    return q;
}

DbResult<QSqlQuery> Connection::preparedStatement(const QString& sql) const
{
    const QString text = dialect().statement(sql);
    const bool keep = location_.isServer();
    if (keep) {
        const auto kept = statements_.constFind(text);
        if (kept != statements_.constEnd()) {
            QSqlQuery q = kept.value();
            for (int i = 0, n = int(q.boundValues().size()); i < n; ++i) q.bindValue(i, QVariant());
            return q;
        }
    }
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!q.prepare(text)) return FailureOf(q.lastError(), place(sql));
    if (keep) {
        if (statements_.size() >= MaxPreparedStatements) statements_.clear();
        statements_.insert(text, q);
    }
    return q;
}

void Connection::forgetStatement(const QString& sql) const { statements_.remove(dialect().statement(sql)); }

bool exec(QSqlQuery& q, std::initializer_list<Binding> bindings)
{
    for (const Binding& b : bindings) {
        // An empty text is stored as an empty string, never as null, so that
        // texts joined in a statement never vanish.
        const bool nullText = b.second.typeId() == QMetaType::QString && b.second.toString().isNull();
        q.bindValue(QLatin1Char(':') + QString::fromLatin1(b.first), nullText ? QVariant(QStringLiteral("")) : b.second);
    }
    if (q.exec()) return true;
    FailureOf(q.lastError(), place(q.lastQuery())); // logged
    return false;
}

QVariantMap rowMap(const QSqlQuery& q)
{
    QVariantMap m;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i) m.insert(r.fieldName(i).toUpper(), q.value(i));
    return m;
}

namespace {

// Texts are written as they are, a null text as an empty one.
QVariant written(const QVariant& v)
{
    const bool nullText = v.typeId() == QMetaType::QString && v.toString().isNull();
    return nullText ? QVariant(QStringLiteral("")) : v;
}

void bindAll(QSqlQuery& q, Bindings bindings)
{
    for (const Binding& b : bindings) q.bindValue(QLatin1Char(':') + QString::fromLatin1(b.first), written(b.second));
}

// A query prepared and run, or the failure; a connection that is not open
// fails with the reason it could not be opened.
DbResult<QSqlQuery> prepared(const Connection& c, const QString& sql, const std::function<void(QSqlQuery&)>& bind)
{
    if (!c.isOpen()) {
        DbFailure f = c.openFailure();
        f.where = place(sql);
        return f;
    }
    DbResult<QSqlQuery> q = c.preparedStatement(sql);
    if (!q) return q.failure();
    bind(*q);
    if (!q->exec()) {
        const DbFailure f = FailureOf(q->lastError(), place(sql));
        c.forgetStatement(sql);
        return f;
    }
    return q;
}

DbResult<QSqlQuery> prepared(const Connection& c, const QString& sql, Bindings bindings)
{
    return prepared(c, sql, [bindings](QSqlQuery& q) { bindAll(q, bindings); });
}

// The same with the parameters in a map, named without their colon.
DbResult<QSqlQuery> prepared(const Connection& c, const QString& sql, const QVariantMap& bindings)
{
    return prepared(c, sql, [&bindings](QSqlQuery& q) {
        for (auto it = bindings.cbegin(); it != bindings.cend(); ++it)
            q.bindValue(QLatin1Char(':') + it.key(), written(it.value()));
    });
}

// The rows a statement run changed.
DbResult<int> rowsChanged(DbResult<QSqlQuery> q)
{
    if (!q) return q.failure();
    const int n = q->numRowsAffected();
    q->finish();
    return n;
}

// No row changed: another computer deleted or changed it meanwhile.
DbStatus changedOneRow(const DbResult<int>& n, const QString& sql)
{
    if (!n) return n.failure();
    if (*n <= 0) return MissingRow(place(sql));
    return Succeeded();
}

DbResult<ValueTable> readValueTable(DbResult<QSqlQuery> q, const QString& sql)
{
    if (!q) return q.failure();
    ValueTable table;
    table.header = q->record();
    const int columns = table.header.count();
    while (q->next()) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i) values << q->value(i);
        table.rows.append(std::move(values));
    }
    if (q->lastError().isValid()) return FailureOf(q->lastError(), place(sql));
    q->finish();
    return table;
}

} // namespace

DbStatus ExecutePrepared(QSqlQuery& q, Bindings bindings)
{
    bindAll(q, bindings);
    if (!q.exec()) return FailureOf(q.lastError(), place(q.lastQuery()));
    return Succeeded();
}

DbResult<std::optional<QVariantMap>> FetchRow(const Connection& c, const QString& sql, Bindings bindings)
{
    DbResult<QSqlQuery> q = prepared(c, sql, bindings);
    if (!q) return q.failure();
    std::optional<QVariantMap> row;
    if (q->next()) row = rowMap(*q);
    else if (q->lastError().isValid()) return FailureOf(q->lastError(), place(sql));
    q->finish();
    return row;
}

DbResult<QList<QVariantMap>> FetchRows(const Connection& c, const QString& sql, Bindings bindings)
{
    DbResult<QSqlQuery> q = prepared(c, sql, bindings);
    if (!q) return q.failure();
    QList<QVariantMap> rows;
    while (q->next()) rows.append(rowMap(*q));
    if (q->lastError().isValid()) return FailureOf(q->lastError(), place(sql));
    q->finish();
    return rows;
}

DbResult<QList<QVariantList>> FetchValueRows(const Connection& c, const QString& sql, Bindings bindings)
{
    DbResult<ValueTable> table = readValueTable(prepared(c, sql, bindings), sql);
    if (!table) return table.failure();
    return std::move(table->rows);
}

DbResult<ValueTable> FetchValueTable(const Connection& c, const QString& sql, const QVariantMap& bindings)
{
    return readValueTable(prepared(c, sql, bindings), sql);
}

DbResult<std::optional<QVariant>> FetchValue(const Connection& c, const QString& sql, Bindings bindings)
{
    DbResult<QSqlQuery> q = prepared(c, sql, bindings);
    if (!q) return q.failure();
    std::optional<QVariant> value;
    if (q->next()) value = q->value(0);
    else if (q->lastError().isValid()) return FailureOf(q->lastError(), place(sql));
    q->finish();
    return value;
}

DbResult<int> Execute(const Connection& c, const QString& sql, Bindings bindings)
{
    return rowsChanged(prepared(c, sql, bindings));
}

DbStatus ExecuteOnRow(const Connection& c, const QString& sql, Bindings bindings)
{
    return changedOneRow(Execute(c, sql, bindings), sql);
}

DbResult<int> ExecuteMap(const Connection& c, const QString& sql, const QVariantMap& bindings)
{
    return rowsChanged(prepared(c, sql, bindings));
}

DbStatus ExecuteMapOnRow(const Connection& c, const QString& sql, const QVariantMap& bindings)
{
    return changedOneRow(ExecuteMap(c, sql, bindings), sql);
}

WriteTransaction::WriteTransaction(const Connection& c) : c_(c)
{
    const QStringList begin = c.dialect().beginWrite(AuditUser(), AuditComputer());
    if (!c.isOpen()) {
        failure_ = c.openFailure();
        failure_.where = begin.join(QStringLiteral("; "));
        return;
    }
    // The whole lock at the start: the save waits for it once (the busy
    // timeout), and neither its statements nor its commit wait again.
    QSqlQuery q(c.db());
    for (const QString& sql : begin) {
        if (!q.exec(sql)) {
            failure_ = FailureOf(q.lastError(), sql);
            if (sql != begin.first()) QSqlQuery(c.db()).exec(QStringLiteral("ROLLBACK"));
            return;
        }
    }
    // The server's id of the transaction and its process, given with the lock.
    if (q.isSelect() && q.next() && q.record().count() >= 3) {
        xid_ = q.value(1).toLongLong();
        pid_ = q.value(2).toInt();
    }
    q.finish();
    active_ = true;
    wasWriting_ = c_.writing_;
    c_.writing_ = true;
}

WriteTransaction::~WriteTransaction()
{
    if (active_) {
        // On a broken connection the server rolls back by itself.
        if (!c_.linkBroken()) {
            QSqlQuery q(c_.db());
            q.exec(QStringLiteral("ROLLBACK"));
        }
        end();
    }
}

void WriteTransaction::end()
{
    active_ = false;
    c_.writing_ = wasWriting_;
}

bool WriteTransaction::commit()
{
    if (!active_) return false;
    if (c_.linkBroken()) {
        // Broken before the COMMIT was sent: the server never got it.
        failure_ = DbFailure{FailureKind::Other, QStringLiteral("the connection to the server broke before the COMMIT"),
                             QStringLiteral("COMMIT")};
        LogFailure(failure_);
        end();
        return false;
    }
    bool lost = false;
    {
        QSqlQuery q(c_.db());
        if (q.exec(QStringLiteral("COMMIT"))) {
            end();
            return true;
        }
        failure_ = FailureOf(q.lastError(), QStringLiteral("COMMIT"));
        lost = c_.location().isServer() && (IsConnectionLost(q.lastError()) || c_.linkBroken());
    }
    if (!lost) return false; // still active: the destructor rolls back
    // Nothing is left to roll back on this connection: the server ends the
    // transaction of a connection it lost, one way or the other.
    end();
    return settleBrokenCommit();
}

namespace {

enum class CommitOutcome { Committed, NotCommitted, Unknown };

// The server's word on a transaction whose COMMIT got no answer: the
// connection is opened again (the next statement does it) until the
// server answers or the wait is over. *detail tells why it is not known.
CommitOutcome AskCommitOutcome(const Connection& c, qint64 xid, int pid, QString* detail)
{
    const SqlDialect dialect = c.dialect();
    QElapsedTimer waited;
    waited.start();
    int pause = 100;
    bool endedStranded = false;
    for (;;) {
        if (c.isOpen()) {
            QSqlQuery q(c.db());
            q.prepare(dialect.transactionStatusQuery());
            q.bindValue(QStringLiteral(":xid"), xid);
            if (q.exec() && q.next()) {
                const QVariant status = q.value(0);
                q.finish();
                if (status.toString() == QLatin1String("committed")) return CommitOutcome::Committed;
                if (status.toString() == QLatin1String("aborted")) return CommitOutcome::NotCommitted;
                if (status.isNull()) {
                    // Too old to be known: never so for a transaction of a moment ago.
                    *detail = QStringLiteral("the server no longer knows transaction %1").arg(xid);
                    return CommitOutcome::Unknown;
                }
                // In progress: its server process has not noticed the broken
                // connection yet (a network cut); end it, once, and ask again.
                // It ends with its commit when that was being written.
                *detail = QStringLiteral("transaction %1 still in progress").arg(xid);
                if (!endedStranded) {
                    endedStranded = true;
                    QSqlQuery end(c.db());
                    end.prepare(dialect.endStrandedTransactionQuery());
                    end.bindValue(QStringLiteral(":pid"), pid);
                    end.bindValue(QStringLiteral(":xid"), QString::number(quint64(xid) & 0xffffffffu));
                    if (!end.exec()) FailureOf(end.lastError(), dialect.endStrandedTransactionQuery()); // logged
                }
            } else if (q.lastError().nativeErrorCode() == QLatin1String("22023")) {
                // "in the future": the server restarted without anything of
                // the transaction written, its commit least of all.
                FailureOf(q.lastError(), dialect.transactionStatusQuery()); // logged
                return CommitOutcome::NotCommitted;
            } else {
                *detail = FailureOf(q.lastError(), dialect.transactionStatusQuery()).text;
            }
        } else {
            *detail = c.openFailure().text;
        }
        const qint64 left = Connection::commitCheckMs() - waited.elapsed();
        if (left <= 0) return CommitOutcome::Unknown;
        QThread::msleep(ulong(qMin<qint64>(pause, left)));
        pause = qMin(pause * 2, 1000);
    }
}

} // namespace

bool WriteTransaction::settleBrokenCommit()
{
    QString detail = QStringLiteral("the transaction's id was not taken at its start");
    switch (xid_ ? AskCommitOutcome(c_, xid_, pid_, &detail) : CommitOutcome::Unknown) {
    case CommitOutcome::Committed:
        qCWarning(lcDatabase).noquote() << "COMMIT: the connection broke before the answer came; the server says"
                                        << "transaction" << xid_ << "committed: saved";
        failure_ = DbFailure();
        return true;
    case CommitOutcome::NotCommitted:
        failure_.text += QStringLiteral("\nเชื่อมต่อเซิร์ฟเวอร์ได้อีกครั้งแล้ว: เซิร์ฟเวอร์ยืนยันว่ารายการนี้ไม่ได้บันทึก");
        qCWarning(lcDatabase).noquote() << "COMMIT: the connection broke before the answer came; the server says"
                                        << "transaction" << xid_ << "rolled back: not saved";
        return false;
    case CommitOutcome::Unknown:
        break;
    }
    failure_.kind = FailureKind::Unconfirmed;
    failure_.text += QStringLiteral("\n") + detail;
    LogFailure(failure_);
    return false;
}

DbStatus WriteTransaction::commitStatus()
{
    if (commit()) return Succeeded();
    return failure_;
}

QString SaveFailedText() { return QStringLiteral("ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ "); }

QString LockedSaveFailedText()
{
    return QStringLiteral("ยังไม่สามารถบันทึกได้ตอนนี้ USER อื่น กำลัง  LOCK  ข้อมูลอยู่ รอสักครู่.  แล้วลองใหม่อีกครั้ง ... ");
}
