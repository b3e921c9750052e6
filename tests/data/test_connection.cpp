// Failures of the database as values: their kind from the driver's code,
// reads that fail apart from reads that find nothing, updates that match no
// row, a save under another computer's write lock, and a connection that
// could not be opened (the file locked, the server refusing) opening at its
// next statement.

#include "data/connection.h"
#include "support/fixture.h"
#include "support/registrydriver.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Connection::setBusyTimeoutMs(50); }
    void kindsOfFailure();
    void aConnectionOpenedUnderALockOpensLater();
    void aConnectionThatCouldNotOpenOpensLater();
    void aStatementRunAgain();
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

    // Another computer holds the write lock: a save fails as busy at its
    // start. On the file the lock holds up reads too; a server's readers
    // never wait for a writer.
    HeldLock lock(f);
    QVERIFY(lock.isHeld());
    const auto readUnderLock = FetchRow(f.db(), QStringLiteral("select * from maker"));
    if (OnTestServer()) {
        QVERIFY(readUnderLock.ok());
    } else {
        QVERIFY(!readUnderLock.ok());
        QCOMPARE(readUnderLock.failure().kind, FailureKind::Busy);
    }
    {
        WriteTransaction tx(f.db());
        QVERIFY(!tx.isActive());
        QCOMPARE(tx.failure().kind, FailureKind::Busy);
    }
    lock.release();
    // The refused save left nothing open on the connection: it reads and saves.
    QVERIFY(FetchRow(f.db(), QStringLiteral("select * from maker")).ok());
    WriteTransaction tx(f.db());
    QVERIFY(tx.isActive());
    QVERIFY(ExecuteOnRow(f.db(), QStringLiteral("update maker set mak_name = 'z' where mak_no = 'D01'")).ok());
    QVERIFY(tx.commit());
    QCOMPARE(f.rowsText(QStringLiteral("select mak_name from maker")), QStringLiteral("z"));
}

void TestConnection::aConnectionOpenedUnderALockOpensLater()
{
    DataFolderFixture f;
    HeldLock lock(f);
    QVERIFY(lock.isHeld());
    Connection late(f.location());
    const auto first = FetchValue(late, QStringLiteral("select count(*) from maker"));
    if (OnTestServer()) {
        // Nothing of the server's session waits for a writer: it opens and reads at once.
        QVERIFY(first.ok());
    } else {
        QVERIFY(!first.ok());
        QCOMPARE(first.failure().kind, FailureKind::Busy);
    }
    lock.release();
    const auto second = FetchValue(late, QStringLiteral("select count(*) from maker"));
    QVERIFY(second.ok());
    QCOMPARE(second->value_or(QVariant()).toInt(), 0);
    // And it is the session of its own engine that it opened with: the file's
    // journal, the server's wait for a lock.
    if (OnTestServer())
        QCOMPARE(FetchValue(late, QStringLiteral("select current_setting('lock_timeout')"))->value_or(QVariant()).toString(), QStringLiteral("50ms"));
    else
        QCOMPARE(FetchValue(late, QStringLiteral("PRAGMA journal_mode"))->value_or(QVariant()).toString(), QStringLiteral("delete"));
}

void TestConnection::aConnectionThatCouldNotOpenOpensLater()
{
    // The file's folder is not there yet; the server's database takes no
    // connections for a while.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("later"));
    std::optional<DataFolderFixture> f;
    std::optional<Connection> admin;
    DatabaseLocation location = DatabaseLocation::embedded(folder + QStringLiteral("/dat_clinic.abs"));
    const QString allow = QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2");
    if (OnTestServer()) {
        f.emplace();
        location = f->location();
        admin.emplace(*TestServer());
        QVERIFY(execSql(*admin, allow.arg(location.database, QStringLiteral("false"))));
    }
    Connection c(location, IfMissing::Create);
    QVERIFY(!c.isOpen());
    QCOMPARE(c.openFailure().kind, FailureKind::Other);
    const auto first = FetchValue(c, QStringLiteral("select 1"));
    QVERIFY(!first.ok());
    QCOMPARE(first.failure().kind, FailureKind::Other);
    QCOMPARE(first.failure().where, QStringLiteral("select 1"));

    if (admin) QVERIFY(execSql(*admin, allow.arg(location.database, QStringLiteral("true"))));
    else QVERIFY(QDir().mkpath(folder));
    const auto second = FetchValue(c, QStringLiteral("select 1"));
    QVERIFY(second.ok());
    QCOMPARE(second->value_or(QVariant()).toInt(), 1);
    QVERIFY(c.isOpen());
}

void TestConnection::aStatementRunAgain()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into maker (MAK_NO, MAK_NAME) values ('D01', 'นพ. ใจดี')");
    // A value not bound this time is null, never the one of the run before.
    const QString both = QStringLiteral("select cast(:a as text) || '-' || coalesce(cast(:b as text), 'none')");
    QCOMPARE(FetchValue(f.db(), both, {{"a", QStringLiteral("x")}, {"b", QStringLiteral("y")}})->value_or(QVariant()).toString(),
             QStringLiteral("x-y"));
    QCOMPARE(FetchValue(f.db(), both, {{"a", QStringLiteral("z")}})->value_or(QVariant()).toString(), QStringLiteral("z-none"));
    // What it reads is read anew, also after a run that failed.
    const QString count = QStringLiteral("select count(*) from maker where mak_no >= :n");
    QCOMPARE(FetchValue(f.db(), count, {{"n", QStringLiteral("D")}})->value_or(QVariant()).toInt(), 1);
    QVERIFY(!Execute(f.db(), QStringLiteral("insert into maker (MAK_NO, MAK_NAME) values (:n, 'ซ้ำ')"), {{"n", QStringLiteral("D01")}}).ok());
    QVERIFY(Execute(f.db(), QStringLiteral("insert into maker (MAK_NO, MAK_NAME) values (:n, 'ซ้ำ')"), {{"n", QStringLiteral("D02")}}).ok());
    QCOMPARE(FetchValue(f.db(), count, {{"n", QStringLiteral("D")}})->value_or(QVariant()).toInt(), 2);
    if (!OnTestServer()) return;

    // On a server it stays prepared: run again, it is one EXECUTE, and the
    // connection keeps no more than its limit of statements prepared.
    const QString prepared = QStringLiteral("select count(*) from pg_prepared_statements where statement like :s");
    QCOMPARE(FetchValue(f.db(), prepared, {{"s", QStringLiteral("%mak_no >= $1%")}})->value_or(QVariant()).toInt(), 1);
    for (int i = 0; i < Connection::MaxPreparedStatements + 50; ++i)
        QVERIFY(FetchValue(f.db(), QStringLiteral("select %1 + cast(:v as integer)").arg(i), {{"v", 1}}).ok());
    QVERIFY(FetchValue(f.db(), QStringLiteral("select count(*) from pg_prepared_statements"))->value_or(QVariant()).toInt()
            <= Connection::MaxPreparedStatements + 1);
}

QTEST_MAIN(TestConnection)
#include "test_connection.moc"
