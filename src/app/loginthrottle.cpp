/*
 * Keeps the failed logins in the login_attempt table and turns them into waits. ReadLoginAttempts
 * and LoginSecondsLeft decide whether a try may be checked, and CountLoginFailure or
 * ForgetLoginFailures then change the row, so all of them must use the key that LoginAttemptKey
 * makes. An older database without the table reads as holding no failures, and the first counted
 * failure creates the table from its declaration. Times are stored as UTC ISO text with
 * milliseconds and read back by stampRead.
 */
#include "app/loginthrottle.h"

#include "data/audit.h"
#include "data/schema.h"

#include <QSqlDatabase>

namespace {

const QString Table = QStringLiteral("login_attempt");

// A function-local static, made on first use. SetLoginClock replaces it, and an empty
// std::function makes LoginNow fall back to the computer's UTC clock.
LoginClock& clockSet()
{
    static LoginClock clock;
    return clock;
}

QString stampOf(const QDateTime& when) { return when.toUTC().toString(Qt::ISODateWithMs); }

QDateTime stampRead(const QString& text)
{
    QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Falls back to ISO text without milliseconds. Text that neither form reads gives an invalid
    // time, which LoginSecondsLeft treats as waiting the full time.
    if (!when.isValid()) when = QDateTime::fromString(text, Qt::ISODate);
    return when.isValid() ? when.toUTC() : QDateTime();
}

// Whether the table is missing from the database: one made by an older
// program that has not been started since (a nightly backup may come
// first). Asked only after a statement on it failed.
bool tableMissing(const Connection& c)
{
    const QStringList tables = c.db().tables(QSql::Tables);
    for (const QString& t : tables)
        if (t.compare(Table, Qt::CaseInsensitive) == 0) return false;
    // The table counts as missing only while the connection is open, so a closed connection, whose
    // table list cannot be read, never passes for a database without the table.
    return c.isOpen();
}

// Makes the table as its declaration says (what the next start would do).
DbStatus makeTable(const Connection& c)
{
    const TableDef* t = FindTable(Table);
    if (!t) return DbFailure{FailureKind::Other, QStringLiteral("no table %1 declared").arg(Table), Table};
    QStringList statements{CreateTableSql(*t, c.engine())};
    statements << CreateIndexSql(*t, c.engine());
    for (const QString& sql : statements)
        if (const DbResult<int> done = Execute(c, sql); !done) return done.failure();
    return Succeeded();
}

} // namespace

int LoginWaitSeconds(int failures)
{
    if (failures < LoginFailuresBeforeWait) return 0;
    const int doublings = failures - LoginFailuresBeforeWait;
    // Caps before shifting, so a very large failure count never shifts 1 past the width of int.
    // For example, 5 failures give 1 s, 7 give 4 s, 10 give 32 s, and 11 give 60 s because 64 is
    // past the cap.
    if (doublings >= 6) return LoginLongestWaitSeconds; // 2^6 = 64 is past the longest
    return qMin(1 << doublings, LoginLongestWaitSeconds);
}

void SetLoginClock(LoginClock clock) { clockSet() = std::move(clock); }

QDateTime LoginNow() { return clockSet() ? clockSet()().toUTC() : QDateTime::currentDateTimeUtc(); }

QString LoginAttemptKey(const QString& typed) { return typed.trimmed().toLower().left(ColumnWidth(Table, QStringLiteral("USRNAME"))); }

DbResult<LoginAttempts> ReadLoginAttempts(const Connection& c, const QString& typed)
{
    const DbResult<std::optional<QVariantMap>> row =
        FetchRow(c, QStringLiteral("select FAILURES, LAST_AT from login_attempt where USRNAME = :pusrname"),
                 {{"pusrname", LoginAttemptKey(typed)}});
    if (!row) {
        // A table not there yet holds no failures.
        if (tableMissing(c)) return LoginAttempts{};
        return row.failure();
    }
    LoginAttempts a;
    if (!*row) return a;
    a.failures = (*row)->value(QStringLiteral("FAILURES")).toInt();
    a.last = stampRead((*row)->value(QStringLiteral("LAST_AT")).toString());
    return a;
}

int LoginSecondsLeft(const LoginAttempts& attempts, const QDateTime& now)
{
    const int wait = LoginWaitSeconds(attempts.failures);
    if (wait == 0) return 0;
    // A stamp that cannot be read waits the full time from now on.
    const qint64 passed = attempts.last.isValid() ? qMax<qint64>(0, attempts.last.msecsTo(now)) : 0;
    const qint64 left = qint64(wait) * 1000 - passed;
    if (left <= 0) return 0;
    // Rounds up, so a try is never told 0 while some wait remains. For example, 1200 ms left
    // becomes 2 seconds.
    return int((left + 999) / 1000);
}

DbResult<int> CountLoginFailure(const Connection& c, const QString& typed, const QDateTime& now)
{
    const QString key = LoginAttemptKey(typed);
    DbFailure failed;
    // Runs at most two rounds. The first may fail only because the table is missing; the table is
    // then made in its own transaction and the statements run once more.
    for (int round = 0; round < 2; ++round) {
        {
            WriteTransaction tx(c);
            if (!tx.isActive()) return tx.failure();
            const DbResult<int> changed = Execute(
                c, QStringLiteral("update login_attempt set FAILURES = FAILURES + 1, LAST_AT = :plast_at where USRNAME = :pusrname"),
                {{"plast_at", stampOf(now)}, {"pusrname", key}});
            if (changed) {
                // No row changed, so this is the name's first failure and a row starting at 1 is
                // inserted.
                if (*changed == 0)
                    if (const DbResult<int> added = Execute(
                            c, QStringLiteral("insert into login_attempt (USRNAME, FAILURES, LAST_AT) values (:pusrname, 1, :plast_at)"),
                            {{"pusrname", key}, {"plast_at", stampOf(now)}});
                        !added)
                        return added.failure();
                const DbResult<std::optional<QVariant>> count =
                    FetchValue(c, QStringLiteral("select FAILURES from login_attempt where USRNAME = :pusrname"), {{"pusrname", key}});
                if (!count) return count.failure();
                // Reads back the count stored after the increment; a row that cannot be found is
                // taken as 1.
                const int failures = count->value_or(QVariant(1)).toInt();
                if (failures >= LoginFailuresBeforeWait)
                    if (const DbStatus recorded =
                            RecordEvent(c, {AuditKinds::LoginFailed, QStringLiteral("market"), typed.trimmed(), {},
                                            {{QStringLiteral("failures"), failures}}});
                        !recorded)
                        return recorded.failure();
                // Commits the count and its audit row together. Every earlier return leaves tx
                // uncommitted.
                if (const DbStatus done = tx.commitStatus(); !done) return done.failure();
                return failures;
            }
            failed = changed.failure();
        } // rolled back: a server's transaction takes no statement after one failed
        // Only the first round may recover, and only when the table is really missing; any other
        // failure is returned as it is.
        if (round > 0 || !tableMissing(c)) return failed;
        WriteTransaction tx(c);
        if (!tx.isActive()) return tx.failure();
        if (const DbStatus made = makeTable(c); !made) return made.failure();
        if (const DbStatus done = tx.commitStatus(); !done) return done.failure();
    }
    return failed;
}

DbStatus ForgetLoginFailures(const Connection& c, const QString& typed)
{
    const DbResult<int> done =
        Execute(c, QStringLiteral("delete from login_attempt where USRNAME = :pusrname"), {{"pusrname", LoginAttemptKey(typed)}});
    // A name with no row deletes nothing and still succeeds.
    if (!done) return done.failure();
    return Succeeded();
}

QString LoginWaitText(int seconds)
{
    // The number of seconds fills %1.
    return QStringLiteral("ใส่ชื่อผู้ใช้หรือรหัสผ่านผิดหลายครั้งติดกัน กรุณารอ %1 วินาที แล้วลองใหม่").arg(seconds);
}
