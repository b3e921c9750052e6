// The two engines: database.ini read into a location, and the statements
// and declarations that differ, written in one place.

#include "data/dbresult.h"
#include "data/engine.h"
#include "data/schema.h"

#include <QFile>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

// Covers reading database.ini into a DatabaseLocation and rewriting statements for the server. It
// also covers building each engine's DDL and indexes from one table declaration, and sorting
// driver error codes into FailureKind.
class TestEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void databaseIni_data();
    void databaseIni();
    void withoutTheFileTheEmbeddedFile();
    void statementsOnTheServer_data();
    void statementsOnTheServer();
    void schemaOnBothEngines();
    void failuresOfBothEngines_data();
    void failuresOfBothEngines();
};

void TestEngine::databaseIni_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("location"); // display(); empty: refused
    QTest::addColumn<QString>("told");     // part of the message when refused
    QTest::newRow("a server") << "engine=postgresql\nhost=clinic-server\nport=5433\ndatabase=clinic\nuser=velinka\n"
                              << "postgresql://velinka@clinic-server:5433/clinic" << "";
    // Keys and the engine name match whatever their case and surrounding blanks. Lines starting
    // with # or ;, blank lines and a [section] header are skipped. A missing host and port read as
    // localhost and 5432, and a missing user leaves nothing before the @.
    QTest::newRow("comments, blanks, a section, defaults")
        << "# the clinic's server\n[database]\n\n ENGINE = PostgreSQL \n; no host: this computer\ndatabase = clinic\n"
        << "postgresql://@localhost:5432/clinic" << "";
    QTest::newRow("the embedded file said so") << "engine=embedded\n" << "dat_clinic.abs" << "";
    // A password in the file is refused, and the message points to .pgpass instead.
    QTest::newRow("a password") << "engine=postgresql\ndatabase=c\npassword=secret\n" << "" << ".pgpass";
    QTest::newRow("no database") << "engine=postgresql\nhost=h\n" << "" << "database=";
    // 70000 is above 65535, the largest TCP port, so the file is refused.
    QTest::newRow("a port that is no port") << "engine=postgresql\ndatabase=c\nport=70000\n" << "" << "port=70000";
    QTest::newRow("an unknown engine") << "engine=mysql\ndatabase=c\n" << "" << "engine=mysql";
    // A key the reader does not know is refused rather than ignored.
    QTest::newRow("an unknown key") << "engine=postgresql\ndatabase=c\nsslmode=require\n" << "" << "sslmode";
    QTest::newRow("a line without =") << "engine postgresql\n" << "" << "key=value";
}

void TestEngine::databaseIni()
{
    QFETCH(QString, text);
    QFETCH(QString, location);
    QFETCH(QString, told);
    QTemporaryDir dir;
    // The file is written where ReadDatabaseIni looks for it, in the folder passed as its first
    // argument.
    QFile ini(dir.filePath(QString::fromLatin1(DatabaseIniName)));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text.toUtf8());
    ini.close();
    const QString file = dir.filePath(QStringLiteral("dat_clinic.abs"));
    // The second argument is the embedded file's path, and it is kept as l.file even when the ini
    // names a server.
    const Attempt<DatabaseLocation> read = ReadDatabaseIni(dir.path(), file);
    QCOMPARE(read.ok(), !location.isEmpty());
    if (read) {
        const DatabaseLocation& l = *read;
        QCOMPARE(l.display(), location);
        QCOMPARE(l.file, file);
        // What the file of a server location says reads back as the same place.
        if (l.isServer()) {
            // Truncate, so the rewritten text replaces the old text entirely and leaves no tail of
            // it behind.
            QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(DatabaseIniText(l).toUtf8());
            ini.close();
            const Attempt<DatabaseLocation> again = ReadDatabaseIni(dir.path(), file);
            QVERIFY(again);
            QCOMPARE(*again, l);
        }
    } else {
        // A refused file gives no location at all, so it never half-names a server.
        QVERIFY2(read.refusal().text.contains(told), qPrintable(read.refusal().text));
        // A refusal carries only its text and no database failure.
        QVERIFY(!read.refusal().failure);
    }
}

void TestEngine::withoutTheFileTheEmbeddedFile()
{
    QTemporaryDir dir;
    // With no database.ini in the folder the read still succeeds, naming the embedded file at the
    // given path.
    const Attempt<DatabaseLocation> l = ReadDatabaseIni(dir.path(), QStringLiteral("/data/dat_clinic.abs"));
    QVERIFY(l);
    QCOMPARE(*l, DatabaseLocation::embedded(QStringLiteral("/data/dat_clinic.abs")));
}

void TestEngine::statementsOnTheServer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("server");
    // like becomes ILIKE only as a whole word outside quoted text, in any case; likely, alike and
    // 'I like it' stay as they are.
    QTest::newRow("like") << "select a from t where b like :p" << "select a from t where b ILIKE :p";
    QTest::newRow("LIKE with escape") << "x LIKE :p escape '\\'" << "x ILIKE :p escape '\\'";
    QTest::newRow("a word holding like") << "select likely, alike from t" << "select likely, alike from t";
    QTest::newRow("in quotes") << "select 'I like it' from t where a like 'like%'"
                               << "select 'I like it' from t where a ILIKE 'like%'";
    // instr( becomes strpos( even in capitals or with a blank before the bracket, but not inside a
    // string literal. Both functions take the searched text first.
    QTest::newRow("instr") << "where instr(CUST_NAME, :p) > 0 and INSTR (a, 'instr(') > 0"
                           << "where strpos(CUST_NAME, :p) > 0 and strpos(a, 'instr(') > 0";
    QTest::newRow("nothing to change") << "select count(*) from service" << "select count(*) from service";
}

void TestEngine::statementsOnTheServer()
{
    QFETCH(QString, sql);
    QFETCH(QString, server);
    QCOMPARE(SqlDialect{Engine::PostgreSql}.statement(sql), server);
    // The embedded dialect returns every statement unchanged.
    QCOMPARE(SqlDialect{Engine::Embedded}.statement(sql), sql);
}

// The one declaration gives each engine its own DDL: on the server lower-case
// names, double precision, texts that are never cut, identities, a rowid.
void TestEngine::schemaOnBothEngines()
{
    const TableDef* service1 = FindTable(QStringLiteral("service1"));
    QVERIFY(service1);
    // Without an engine argument, CreateTableSql builds the embedded DDL.
    const QString file = CreateTableSql(*service1);
    const QString server = CreateTableSql(*service1, Engine::PostgreSql);
    QVERIFY(file.contains(QStringLiteral("\"SERV_NO\" VARCHAR(11)")));
    QVERIFY(file.contains(QStringLiteral("\"SUM\" REAL")));
    QVERIFY(file.contains(QStringLiteral("\"AUTO\" INTEGER PRIMARY KEY AUTOINCREMENT")));
    QVERIFY(server.contains(QStringLiteral("\"serv_no\" TEXT")));
    QVERIFY(server.contains(QStringLiteral("\"sum\" DOUBLE PRECISION")));
    // Every name is quoted, so the column group can be used although it is a reserved word on the
    // server.
    QVERIFY(server.contains(QStringLiteral("\"group\" TEXT")));
    QVERIFY(server.contains(QStringLiteral("\"auto\" BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")));
    QVERIFY(!server.contains(QStringLiteral("rowid"))); // it has a counter of its own
    // market, unlike service1, gets a rowid identity column on the server.
    const QString market = CreateTableSql(*FindTable(QStringLiteral("market")), Engine::PostgreSql);
    QVERIFY(market.contains(QStringLiteral("\"rowid\" BIGINT GENERATED BY DEFAULT AS IDENTITY")));
    // The date-key index is the same expression on both.
    const QStringList indexes = CreateIndexSql(*FindTable(QStringLiteral("service")), Engine::PostgreSql);
    // DateKeySql gives the expression the index is built on. The check finds that expression
    // inside the statement that creates dx_service_serv_date.
    QVERIFY(std::any_of(indexes.begin(), indexes.end(), [](const QString& ix) {
        return ix.contains(QStringLiteral("\"dx_service_serv_date\"")) && ix.contains(DateKeySql(QStringLiteral("SERV_DATE")));
    }));
    // The unique index on usrname keeps COLLATE nocase in the server's DDL too, and it comes first
    // among market's indexes.
    QCOMPARE(CreateIndexSql(*FindTable(QStringLiteral("market")), Engine::PostgreSql).first(),
             QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS \"ux_market_usrname\" ON \"market\" (\"usrname\" COLLATE nocase)"));
}

void TestEngine::failuresOfBothEngines_data()
{
    // code is the driver's native error code as text. kind is held as an int, so the column needs
    // no registered metatype for FailureKind.
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("kind");
    QTest::newRow("file busy") << "5" << int(FailureKind::Busy);
    // 517 and 2067 are SQLite extended codes whose low byte is 5 and 19. The rows expect them
    // sorted as busy and constraint, like those primary codes.
    QTest::newRow("file busy, extended") << "517" << int(FailureKind::Busy);
    QTest::newRow("file locked") << "6" << int(FailureKind::Busy);
    QTest::newRow("file unique key") << "2067" << int(FailureKind::Constraint);
    QTest::newRow("file constraint") << "19" << int(FailureKind::Constraint);
    QTest::newRow("file other") << "1" << int(FailureKind::Other);
    // A server's SQLSTATE: five characters, some all digits.
    QTest::newRow("server unique key") << "23505" << int(FailureKind::Constraint);
    QTest::newRow("server not null") << "23502" << int(FailureKind::Constraint);
    QTest::newRow("server serialization") << "40001" << int(FailureKind::Busy);
    QTest::newRow("server lock timeout") << "55P03" << int(FailureKind::Busy);
    QTest::newRow("server deadlock") << "40P01" << int(FailureKind::Busy);
    QTest::newRow("server cancelled") << "57014" << int(FailureKind::Busy);
    // A missing table and a syntax error are neither busy nor constraint, so they fall to Other.
    QTest::newRow("server no table") << "42P01" << int(FailureKind::Other);
    QTest::newRow("server syntax") << "42601" << int(FailureKind::Other);
}

// The kind of a failure is read from either engine's code: a duplicate key
// on the server is the same refusal as on the file, never "other".
void TestEngine::failuresOfBothEngines()
{
    QFETCH(QString, code);
    QFETCH(int, kind);
    // The texts and the error type are fixed, so only the native code can decide the kind.
    const QSqlError e(QStringLiteral("driver"), QStringLiteral("database"), QSqlError::StatementError, code);
    QCOMPARE(int(FailureKindOf(e)), kind);
}

QTEST_MAIN(TestEngine)
#include "test_engine.moc"
