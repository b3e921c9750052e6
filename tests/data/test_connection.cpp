// Failures of the database as values: their kind from the driver's code,
// reads that fail apart from reads that find nothing, updates that match no
// row, and a connection that could not be opened while the file was locked
// opening at its next statement.

#include "data/connection.h"
#include "support/fixture.h"

#include <QSqlQuery>
#include <QtTest>

class TestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Connection::setBusyTimeoutMs(50); }
    void kindsOfFailure();
    void aConnectionOpenedUnderALockOpensLater();
};

void TestConnection::kindsOfFailure()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into maker (MAK_NO, MAK_NAME) values ('D01', 'นพ. ใจดี')");

    // Nothing found is a successful read of no row.
    const auto none = FetchRow(f.db(), QStringLiteral("select * from maker where mak_no = :n"), {{"n", QStringLiteral("D99")}});
    QVERIFY(none.ok());
    QVERIFY(!none->has_value());
    const auto value = FetchValue(f.db(), QStringLiteral("select mak_name from maker where mak_no = :n"), {{"n", QStringLiteral("D01")}});
    QVERIFY(value.ok());
    QCOMPARE(value->value_or(QVariant()).toString(), QStringLiteral("นพ. ใจดี"));

    // A broken statement.
    const auto broken = FetchRows(f.db(), QStringLiteral("select nothing from nowhere"));
    QVERIFY(!broken.ok());
    QCOMPARE(broken.failure().kind, FailureKind::Other);
    QVERIFY(broken.failure().where.contains(QStringLiteral("nowhere")));

    // A key stored twice.
    const auto twice = Execute(f.db(), QStringLiteral("insert into maker (MAK_NO, MAK_NAME) values ('D01', 'ซ้ำ')"));
    QVERIFY(!twice.ok());
    QCOMPARE(twice.failure().kind, FailureKind::Constraint);

    // An update of a row that is not there.
    const DbStatus missing =
        ExecuteOnRow(f.db(), QStringLiteral("update maker set mak_name = 'x' where mak_no = :n"), {{"n", QStringLiteral("D99")}});
    QVERIFY(!missing.ok());
    QCOMPARE(missing.failure().kind, FailureKind::Missing);
    QVERIFY(ExecuteOnRow(f.db(), QStringLiteral("update maker set mak_name = 'y' where mak_no = 'D01'")).ok());

    // Another computer holds the lock: reads and writes fail as busy.
    Connection other(f.databaseFile());
    QSqlQuery lock(other.db());
    QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    const auto busyRead = FetchRow(f.db(), QStringLiteral("select * from maker"));
    QVERIFY(!busyRead.ok());
    QCOMPARE(busyRead.failure().kind, FailureKind::Busy);
    WriteTransaction tx(f.db());
    QVERIFY(!tx.isActive());
    QCOMPARE(tx.failure().kind, FailureKind::Busy);
    QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    QVERIFY(FetchRow(f.db(), QStringLiteral("select * from maker")).ok());
}

void TestConnection::aConnectionOpenedUnderALockOpensLater()
{
    DataFolderFixture f;
    Connection other(f.databaseFile());
    QSqlQuery lock(other.db());
    QVERIFY(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    Connection late(f.databaseFile());
    const auto first = FetchValue(late, QStringLiteral("select count(*) from maker"));
    QVERIFY(!first.ok());
    QCOMPARE(first.failure().kind, FailureKind::Busy);
    QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
    const auto second = FetchValue(late, QStringLiteral("select count(*) from maker"));
    QVERIFY(second.ok());
    QCOMPARE(second->value_or(QVariant()).toInt(), 0);
    // And it is the file's own journal mode that it opened with.
    QCOMPARE(FetchValue(late, QStringLiteral("PRAGMA journal_mode"))->value_or(QVariant()).toString(), QStringLiteral("delete"));
}

QTEST_MAIN(TestConnection)
#include "test_connection.moc"
