/*
 * Sets up each test's data folder and database. TestServer reads the server's port once, from the
 * file that VELINKA_TEST_SERVER names. When that variable is set, the fixture clones a database
 * for the test from a shared template on the server, writes database.ini into the folder and drops
 * the database at the end; otherwise it creates the embedded file. The shared state is reset and
 * pointed at the folder before the fixture opens its own connection, which db() opens again after
 * closeConnection(). The other helpers run SQL on that connection and end the test when it fails.
 */
#include "support/fixture.h"

#include "app/sharedstate.h"
#include "data/audit.h"
#include "data/database.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Runs a statement on the server's maintenance database, unprepared (the
// server prepares no CREATE DATABASE); the test ends when it fails.
void onServer(const Connection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (!q.exec(sql)) qFatal("test server: %s", qPrintable(q.lastError().text()));
}

// A database on the test server made from the template of the current
// tables, which the first fixture of the run makes.
DatabaseLocation newServerDatabase(const DatabaseLocation& server)
{
    static QAtomicInt counter;
    // The process id and a per-process counter keep names apart across test programs running side
    // by side and across the fixtures of one run: process 4711 gives t4711_0, then t4711_1.
    const QString name = QStringLiteral("t%1_%2").arg(QCoreApplication::applicationPid()).arg(counter.fetchAndAddRelaxed(1));
    const Connection admin(server);
    if (!admin.isOpen()) qFatal("test server: %s", qPrintable(admin.lastError()));
    // Test programs run side by side: one makes the template, the others wait.
    onServer(admin, QStringLiteral("SELECT pg_advisory_lock(7261002)"));
    // The template is built under a working name and renamed only after CreateOrUpgradeDatabase
    // succeeds, so a database named velinka_template exists only once its tables are made.
    if (!scalar(admin, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = 'velinka_template'")).toInt()) {
        onServer(admin, QStringLiteral("CREATE DATABASE velinka_template_new"));
        DatabaseLocation t = server;
        t.database = QStringLiteral("velinka_template_new");
        {
            const Connection c(t);
            if (const AttemptStatus made = CreateOrUpgradeDatabase(c); !made)
                qFatal("test server: %s", qPrintable(made.refusal().text));
        }
        onServer(admin, QStringLiteral("ALTER DATABASE velinka_template_new RENAME TO velinka_template"));
    }
    // The lock is released before cloning, so once the template exists the other programs make
    // their own databases without waiting on each other.
    onServer(admin, QStringLiteral("SELECT pg_advisory_unlock(7261002)"));
    onServer(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE velinka_template").arg(name));
    DatabaseLocation l = server;
    l.database = name;
    return l;
}

} // namespace

std::optional<DatabaseLocation> TestServer()
{
    // The lambda runs on the first call only; every later call returns the same location, or
    // nullopt.
    static const std::optional<DatabaseLocation> server = []() -> std::optional<DatabaseLocation> {
        const QString info = qEnvironmentVariable("VELINKA_TEST_SERVER");
        if (info.isEmpty()) return std::nullopt;
        QFile f(info);
        // An unset variable means the embedded engine, but a variable that is set and names a file
        // that cannot be read ends the run.
        if (!f.open(QIODevice::ReadOnly)) qFatal("VELINKA_TEST_SERVER: cannot read %s", qPrintable(info));
        DatabaseLocation l;
        l.engine = Engine::PostgreSql;
        l.host = QStringLiteral("127.0.0.1");
        l.user = QStringLiteral("postgres");
        l.database = QStringLiteral("postgres");
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.startsWith("port=")) l.port = line.mid(5).trimmed().toInt();
        return l;
    }();
    return server;
}

DataFolderFixture::DataFolderFixture()
{
    SharedState& s = shared();
    // The shared state is reset first, so nothing an earlier test in this process set carries over
    // into this one.
    s = SharedState();
    s.DataFolder = folder();
    s.DatabaseFile = databaseFile();
    if (const auto server = TestServer()) {
        location_ = newServerDatabase(*server);
        location_.file = s.DatabaseFile;
        // The folder's database.ini names the server database, so code that reads the data folder
        // finds this test's database.
        QFile ini(folder() + QString::fromLatin1(DatabaseIniName));
        if (!ini.open(QIODevice::WriteOnly) || ini.write(DatabaseIniText(location_).toUtf8()) < 0)
            qFatal("cannot write database.ini");
        s.Database = location_;
    } else {
        // On the embedded engine the file is created or upgraded in place, and s.Database stays as
        // the reset state left it.
        location_ = DatabaseLocation::embedded(s.DatabaseFile);
        if (const AttemptStatus made = CreateOrUpgradeDatabase(s.DatabaseFile); !made)
            qFatal("cannot create the test database: %s", qPrintable(made.refusal().text));
    }
    SetCurrentDatabase(s.DatabaseFile, s.Database);
    // The fixture's connection opens only after the database exists and is set as current.
    db_ = std::make_unique<Connection>(location_);
}

DataFolderFixture::~DataFolderFixture()
{
    // The looks the windows noted go into this database, not the next test's.
    (void)WriteNotedAccesses();
    // The fixture's own connection closes before the DROP, so it is not one of the database's
    // sessions; WITH (FORCE) ends any sessions still open, and a DROP that fails only warns.
    db_.reset();
    if (!location_.isServer()) return;
    // A new connection to the maintenance database is needed, because a database cannot be dropped
    // from a session connected to it.
    const Connection admin(*TestServer());
    QSqlQuery q(admin.db());
    if (!q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(location_.database)))
        qWarning("test server: %s", qPrintable(q.lastError().text()));
}

void DataFolderFixture::clearAuditTrail()
{
    if (location_.isServer()) {
        // On a server, the trigger audit_trail_frozen is disabled only for the DELETE and enabled
        // again right after it, in that order.
        for (const char* sql : {"ALTER TABLE audit_trail DISABLE TRIGGER audit_trail_frozen", "DELETE FROM audit_trail",
                                "ALTER TABLE audit_trail ENABLE TRIGGER audit_trail_frozen"})
            execOrDie(db(), QString::fromLatin1(sql));
        return;
    }
    // On the embedded file, the connection's auditing is off only while the rows are deleted.
    db().setAuditing(false);
    execOrDie(db(), QStringLiteral("DELETE FROM audit_trail"));
    db().setAuditing(true);
}

const Connection& DataFolderFixture::db() const
{
    // The connection opens on demand: after closeConnection(), the next call opens a new one to
    // the same location; db_ is mutable so that a const fixture can do this.
    if (!db_) db_ = std::make_unique<Connection>(location_);
    return *db_;
}

QString DataFolderFixture::workingFolder() const
{
    const QString work = dir_.path() + QStringLiteral("/work");
    QFile appPath(work + QStringLiteral("/app_path.txt"));
    // The work folder and app_path.txt are made only when the file does not exist yet, so later
    // calls reuse them; the file holds the data folder path, trailing slash included, in UTF-8.
    if (!appPath.exists() && (!QDir().mkpath(work) || !appPath.open(QIODevice::WriteOnly) || appPath.write(folder().toUtf8()) < 0))
        qFatal("cannot write %s", qPrintable(appPath.fileName()));
    return work;
}

QString DataFolderFixture::folder() const { return dir_.path() + QLatin1Char('/'); }

QString DataFolderFixture::databaseFile() const { return folder() + QStringLiteral("dat_clinic.abs"); }

void DataFolderFixture::addUser(const QString& user, const QString& password, int level, const QString& name)
{
    QString error;
    // The values go in through the named bindings :u, :p, :n and :l, not into the SQL text.
    if (!execSql(db(), QStringLiteral("insert into market (USRNAME, PASSWD, NAME, AC1) values (:u, :p, :n, :l)"),
                 {{"u", user}, {"p", password}, {"n", name}, {"l", level}}, &error))
        qFatal("cannot add user: %s", qPrintable(error));
}

void DataFolderFixture::refuseWrites(const QString& table, const QString& event)
{
    // The trigger's name joins the event and the table, so ("invoice", "insert") gives
    // refuse_insert_invoice, and inserts and updates of one table get separate triggers.
    const QString name = QStringLiteral("refuse_%1_%2").arg(event, table);
    QStringList sql;
    // On a server, a trigger must call a function, and CREATE OR REPLACE lets every call share the
    // one refuse_write; the embedded engine raises the error in the trigger body itself.
    if (location_.isServer())
        sql << QStringLiteral("CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger LANGUAGE plpgsql"
                              " AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$")
            << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW EXECUTE FUNCTION refuse_write()")
                   .arg(name, event, table);
    else
        sql << QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN SELECT raise(abort, 'refused'); END")
                   .arg(name, event, table);
    for (const QString& s : sql) {
        QSqlQuery q(db().db());
        if (!q.exec(s)) qFatal("cannot refuse writes: %s", qPrintable(q.lastError().text()));
    }
}

QString DataFolderFixture::rowsText(const QString& sql, const QString& columnSeparator, const QString& rowSeparator) const
{
    // Each row comes back as a list of values, so the text does not depend on the engine: the rows
    // (15, 313.5) and (2, 1) give "15 313.5,2 1" with the default separators.
    const DbResult<QList<QVariantList>> rows = FetchValueRows(db(), sql);
    if (!rows) qFatal("%s: %s", qPrintable(sql), qPrintable(rows.failure().text));
    QStringList out;
    for (const QVariantList& r : *rows) {
        QStringList values;
        for (const QVariant& v : r) values << v.toString();
        out << values.join(columnSeparator);
    }
    return out.join(rowSeparator);
}
