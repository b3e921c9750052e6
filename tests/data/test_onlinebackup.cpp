// A backup taken while other connections save: the saves go on (none waits
// as long as its busy timeout, here one second), the copy is one moment's
// state of the file and passes the engine's integrity check, whether
// another computer has the file open (small steps with pauses) or not
// (large steps). A backup stopped leaves the older copy as it was and no
// part of the new one. And a save waits for the lock once, at its start,
// on the file and on a server.

#include "app/startup.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/onlinebackup.h"
#include "support/fixture.h"
#include "support/othercomputer.h"
#include "support/registrydriver.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <future>
#include <optional>
#include <thread>

class TestOnlineBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Connection::setBusyTimeoutMs(Connection::BusyTimeoutMs); }
    void backupWhileOthersSave_data();
    void backupWhileOthersSave();
    void aSaveBetweenStepsIsInTheCopy_data();
    void aSaveBetweenStepsIsInTheCopy();
    void aStoppedBackupLeavesTheOlderCopy_data();
    void aStoppedBackupLeavesTheOlderCopy();
    void aSaveWaitsForTheLockOnceAtItsStart_data();
    void aSaveWaitsForTheLockOnceAtItsStart();
    void aSaveWaitsForALockReleasedMeanwhile();
};

namespace {

// Some megabytes of rows, numbered 1, 2, 3 ... in the order saved; then,
// with other, another computer that has the file open. The fixture's
// connection is closed before: a process forked while this one has the
// file open would take this one's use for its own.
void fillRows(DataFolderFixture& f, std::optional<OtherComputer>* other = nullptr)
{
    FIXTURE_SQL(f, "create table load (id integer primary key, body blob)");
    {
        WriteTransaction t(f.db());
        QVERIFY(t.isActive());
        for (int i = 0; i < 6000; ++i) QVERIFY(Execute(f.db(), QStringLiteral("insert into load (body) values (randomblob(2000))")));
        QVERIFY(t.commit());
    }
    f.closeConnection();
    if (other) other->emplace(f.databaseFile());
}

// A copy that passes the engine's check and holds one moment's state: the
// rows 1 to n, none missing in between; n, or -1 when it does not.
qlonglong soundRows(const QString& copyFile)
{
    Connection copy(copyFile);
    const auto check = FetchValue(copy, QStringLiteral("pragma integrity_check"));
    if (!check || !check->has_value() || check->value().toString() != QLatin1String("ok")) return -1;
    const auto range = FetchRow(copy, QStringLiteral("select count(*) as N, max(id) as M from load"));
    if (!range || !range->has_value()) return -1;
    const qlonglong n = (*range)->value(QStringLiteral("N")).toLongLong();
    return (*range)->value(QStringLiteral("M")).toLongLong() == n ? n : -1;
}

} // namespace

void TestOnlineBackup::backupWhileOthersSave_data()
{
    QTest::addColumn<bool>("otherComputer"); // another computer has the file open meanwhile
    QTest::newRow("another computer has the file open: small steps") << true;
    QTest::newRow("no other computer: large steps") << false;
}

void TestOnlineBackup::backupWhileOthersSave()
{
    QFETCH(bool, otherComputer);
    if (OnTestServer()) QSKIP("the online backup of the file; a server's backup is pg_dump's (tested with the migration)");
    DataFolderFixture f;
    std::optional<OtherComputer> other;
    fillRows(f, otherComputer ? &other : nullptr);
    Connection::setBusyTimeoutMs(1000);
    Connection writer(f.databaseFile());
    QTemporaryDir dir;
    const QString copyFile = dir.filePath(QStringLiteral("backup/dat_clinic13.abs"));

    std::atomic<bool> done{false};
    bool backedUp = false;
    QString backupError;
    std::thread backup([&] {
        const AttemptStatus made = BackupDatabase(f.databaseFile(), copyFile);
        backedUp = made.ok();
        if (!made) backupError = made.refusal().text;
        done = true;
    });
    int saves = 0;
    QStringList failures;
    while (!done || saves < 20) {
        WriteTransaction t(writer);
        if (!t.isActive()) {
            failures << t.failure().text;
        } else {
            const auto inserted = Execute(writer, QStringLiteral("insert into load (body) values (randomblob(2000))"));
            if (!inserted) failures << inserted.failure().text;
            else if (!t.commit()) failures << t.lastError();
            else ++saves;
        }
        QThread::msleep(5);
        if (saves > 5000) break;
    }
    backup.join();
    QVERIFY2(backedUp, qPrintable(backupError));
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QStringLiteral(" | "))));
    QVERIFY(saves >= 20);

    QVERIFY(soundRows(copyFile) >= 6000);
    QVERIFY(!QFile::exists(copyFile + QStringLiteral(".part")));
}

void TestOnlineBackup::aSaveBetweenStepsIsInTheCopy_data() { backupWhileOthersSave_data(); }

// A save that goes in between two steps of the copy makes it start again:
// the copy holds the saved row, with every row before it.
void TestOnlineBackup::aSaveBetweenStepsIsInTheCopy()
{
    QFETCH(bool, otherComputer);
    if (OnTestServer()) QSKIP("the online backup of the file");
    DataFolderFixture f;
    std::optional<OtherComputer> other;
    fillRows(f, otherComputer ? &other : nullptr);
    const Connection source(f.databaseFile());
    const Connection writer(f.databaseFile());
    QTemporaryDir dir;
    const QString copyFile = dir.filePath(QStringLiteral("copy.abs"));
    bool saved = false;
    QString saveError;
    Progress progress([&](const Progress& p) {
        const Progress::State s = p.state();
        if (saved || s.done <= 0 || s.done >= s.total) return;
        saved = true;
        const auto inserted = Execute(writer, QStringLiteral("insert into load (body) values (randomblob(2000))"));
        if (!inserted) saveError = inserted.failure().text;
    });
    OnlineCopyFigures figures;
    const AttemptStatus copied = CopyDatabaseOnline(source, copyFile, &figures, 120000, &progress);
    QVERIFY2(copied.ok(), qPrintable(copied ? QString() : copied.refusal().text));
    QVERIFY(saved);
    QVERIFY2(saveError.isEmpty(), qPrintable(saveError));
    QVERIFY(figures.restarts >= 1);
    QCOMPARE(soundRows(copyFile), qlonglong(6001));
    // Alone, the copy takes a few large steps; beside another computer,
    // small ones with pauses.
    QCOMPARE(figures.stepsAlone, otherComputer ? 0 : figures.steps);
    if (!otherComputer) QVERIFY(figures.steps < 10);
}

void TestOnlineBackup::aStoppedBackupLeavesTheOlderCopy_data() { backupWhileOthersSave_data(); }

// Stopped between two steps of the copy: the older copy stays as it was,
// nothing of the new one is left beside it.
void TestOnlineBackup::aStoppedBackupLeavesTheOlderCopy()
{
    QFETCH(bool, otherComputer);
    if (OnTestServer()) QSKIP("the online backup of the file");
    DataFolderFixture f;
    std::optional<OtherComputer> other;
    fillRows(f, otherComputer ? &other : nullptr);
    QTemporaryDir dir;
    const QString backupFile = dir.filePath(QStringLiteral("dat_clinic13.abs"));
    {
        QFile older(backupFile);
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.write("last month's copy");
    }
    bool stoppedMidway = false;
    Progress progress([&](const Progress& p) {
        const Progress::State s = p.state();
        if (s.done <= 0 || p.cancelled()) return;
        stoppedMidway = s.done < s.total;
        const_cast<Progress&>(p).cancel();
    });
    const AttemptStatus made = BackupDatabase(f.databaseFile(), backupFile, &progress);
    QVERIFY(stoppedMidway);
    QVERIFY(!made);
    QVERIFY2(IsCancelled(made.refusal()), qPrintable(made.refusal().text));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("dat_clinic13.abs")});
    QFile older(backupFile);
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("last month's copy"));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from load")).toInt(), 6000);
}

void TestOnlineBackup::aSaveWaitsForTheLockOnceAtItsStart_data()
{
    QTest::addColumn<bool>("writer"); // what the other computer is doing: saving, or reading
    QTest::newRow("another computer saving") << true;
    QTest::newRow("another computer in the middle of reading") << false;
}

void TestOnlineBackup::aSaveWaitsForTheLockOnceAtItsStart()
{
    QFETCH(bool, writer);
    DataFolderFixture f;
    FIXTURE_SQL(f, "create table t (x integer)");
    FIXTURE_SQL(f, "insert into t values (1)");
    Connection::setBusyTimeoutMs(50);
    Connection saver(f.location());
    Connection reader(f.location());
    std::optional<HeldLock> lock;
    QSqlQuery open(reader.db());
    if (writer) {
        lock.emplace(f);
        QVERIFY(lock->isHeld());
    } else {
        // Its read holds the file; a server's readers hold up no one.
        QVERIFY(open.exec(QStringLiteral("BEGIN")));
        QVERIFY(open.exec(QStringLiteral("select * from t")));
        QVERIFY(open.next());
    }
    if (writer || !OnTestServer()) {
        WriteTransaction t(saver);
        // Refused at its start, where it takes the lock, not after its
        // statements at the commit.
        QVERIFY(!t.isActive());
        QCOMPARE(t.failure().kind, FailureKind::Busy);
        const QString takesTheLock = saver.dialect().beginWrite(AuditUser(), AuditComputer()).constLast();
        QCOMPARE(t.failure().where, takesTheLock);
    } else {
        WriteTransaction t(saver);
        QVERIFY(t.isActive());
        QVERIFY(Execute(saver, QStringLiteral("update t set x = 3")));
        QVERIFY(t.commit());
    }
    if (lock) lock->release();
    else {
        open.finish();
        QVERIFY(open.exec(QStringLiteral("COMMIT")));
    }
    WriteTransaction again(saver);
    QVERIFY(again.isActive());
    QVERIFY(Execute(saver, QStringLiteral("update t set x = 2")));
    QVERIFY(again.commit());
    QCOMPARE(f.rowsText(QStringLiteral("select x from t")), QStringLiteral("2"));
}

void TestOnlineBackup::aSaveWaitsForALockReleasedMeanwhile()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "create table t (x integer)");
    FIXTURE_SQL(f, "insert into t values (1)");
    Connection::setBusyTimeoutMs(Connection::BusyTimeoutMs);
    Connection saver(f.location());
    // Another computer saving, done well within the busy timeout.
    std::promise<bool> held;
    std::future<bool> isHeld = held.get_future();
    std::thread other([&] {
        Connection c(f.location());
        QSqlQuery q(c.db());
        bool ok = true;
        for (const QString& sql : c.dialect().beginWrite()) ok = ok && q.exec(sql);
        held.set_value(ok);
        if (!ok) return;
        QThread::msleep(300);
        q.exec(QStringLiteral("update t set x = 5"));
        q.exec(QStringLiteral("COMMIT"));
    });
    const bool otherHeld = isHeld.get();
    bool active = false;
    bool updated = false;
    bool committed = false;
    if (otherHeld) {
        // The save waits for the lock at its start, then goes through.
        WriteTransaction t(saver);
        active = t.isActive();
        updated = active && Execute(saver, QStringLiteral("update t set x = x + 1")).ok();
        committed = updated && t.commit();
    }
    other.join();
    QVERIFY(otherHeld);
    QVERIFY(active);
    QVERIFY(updated);
    QVERIFY(committed);
    // After the other save, never in the middle of it.
    QCOMPARE(f.rowsText(QStringLiteral("select x from t")), QStringLiteral("6"));
}

QTEST_GUILESS_MAIN(TestOnlineBackup)
#include "test_onlinebackup.moc"
