// A backup taken while other connections save: the saves go on (none waits
// as long as its busy timeout, here one second), the copy is one moment's
// state of the file and passes the engine's integrity check. And a save
// waits for the lock once, at its start.

#include "app/startup.h"
#include "data/connection.h"
#include "data/onlinebackup.h"
#include "support/fixture.h"
#include "support/registrydriver.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

class TestOnlineBackup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Connection::setBusyTimeoutMs(Connection::BusyTimeoutMs); }
    void backupWhileOthersSave();
    void aSaveWaitsForTheLockOnceAtItsStart();
};

void TestOnlineBackup::backupWhileOthersSave()
{
    DataFolderFixture f;
    // Some megabytes of rows, numbered 1, 2, 3 ... in the order saved.
    FIXTURE_SQL(f, "create table load (id integer primary key, body blob)");
    {
        WriteTransaction t(f.db());
        QVERIFY(t.isActive());
        for (int i = 0; i < 6000; ++i)
            QVERIFY(Execute(f.db(), QStringLiteral("insert into load (body) values (randomblob(2000))")));
        QVERIFY(t.commit());
    }
    Connection::setBusyTimeoutMs(1000);
    Connection writer(f.databaseFile());
    QTemporaryDir dir;
    const QString copyFile = dir.filePath(QStringLiteral("backup/dat_clinic13.abs"));

    std::atomic<bool> done{false};
    bool backedUp = false;
    QString backupError;
    std::thread backup([&] {
        backedUp = BackupDatabase(f.databaseFile(), copyFile, &backupError);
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

    Connection copy(copyFile);
    const auto check = FetchValue(copy, QStringLiteral("pragma integrity_check"));
    QVERIFY(check && check->has_value());
    QCOMPARE(check->value().toString(), QStringLiteral("ok"));
    // One moment's state: the rows 1 to n, none missing in between.
    const auto range = FetchRow(copy, QStringLiteral("select count(*) as N, max(id) as M from load"));
    QVERIFY(range && range->has_value());
    const qlonglong n = (*range)->value(QStringLiteral("N")).toLongLong();
    QCOMPARE((*range)->value(QStringLiteral("M")).toLongLong(), n);
    QVERIFY(n >= 6000);
    QVERIFY(!QFile::exists(copyFile + QStringLiteral(".part")));
}

void TestOnlineBackup::aSaveWaitsForTheLockOnceAtItsStart()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "create table t (x integer)");
    FIXTURE_SQL(f, "insert into t values (1)");
    Connection::setBusyTimeoutMs(50);
    Connection saver(f.databaseFile());
    Connection reader(f.databaseFile());
    // Another computer in the middle of reading: its read holds the file.
    QSqlQuery open(reader.db());
    QVERIFY(open.exec(QStringLiteral("BEGIN")));
    QVERIFY(open.exec(QStringLiteral("select * from t")));
    QVERIFY(open.next());
    WriteTransaction t(saver);
    // Refused at its start, not after its statements at the commit.
    QVERIFY(!t.isActive());
    QCOMPARE(t.failure().kind, FailureKind::Busy);
    QCOMPARE(t.failure().where, QStringLiteral("BEGIN EXCLUSIVE"));
    open.finish();
    QVERIFY(open.exec(QStringLiteral("COMMIT")));
    WriteTransaction again(saver);
    QVERIFY(again.isActive());
    QVERIFY(Execute(saver, QStringLiteral("update t set x = 2")));
    QVERIFY(again.commit());
}

QTEST_GUILESS_MAIN(TestOnlineBackup)
#include "test_onlinebackup.moc"
