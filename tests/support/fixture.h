#pragma once
// A fresh data folder with a new database in a temporary directory, and
// the shared state pointed at it, for one test. When the tests run against
// a server (VELINKA_TEST_SERVER names the file tests/support/pgserver.sh
// wrote), the database is a new one on that server, named by the folder's
// database.ini, and dropped at the end.

#include "data/connection.h"
#include "data/documentrows.h"
#include "support/sql.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <type_traits>

// The test server's "postgres" database, or nothing: the embedded file.
std::optional<DatabaseLocation> TestServer();
inline bool OnTestServer() { return TestServer().has_value(); }

// Ends a case that a read failing under another computer's write lock
// makes: the embedded file's only, as a server's readers never wait for a
// writer.
#define SKIP_READ_UNDER_LOCK_ON_SERVER()                                                                  \
    do {                                                                                                  \
        if (OnTestServer()) QSKIP("a server's readers never wait for a writer: no read fails under the lock"); \
    } while (0)

class DataFolderFixture {
public:
    DataFolderFixture();
    ~DataFolderFixture();

    QString folder() const;       // ends with '/'
    // A working folder whose app_path.txt names the data folder (made on
    // first use), for what reads app_path.txt: headless commands, maintenance.
    QString workingFolder() const;
    QString databaseFile() const; // the embedded file (unused on a server)
    const DatabaseLocation& location() const { return location_; }
    // The fixture's own connection, opened again after closeConnection().
    const Connection& db() const;
    // Lets go of the fixture's connection, as a window that closes does
    // (maintenance wants the file to itself).
    void closeConnection() { db_.reset(); }

    // Empties the audit trail (the rows of the database's own making), as
    // only the owner of a server's tables or a copying connection may: for
    // tests that read the trail whole.
    void clearAuditTrail();
    // Adds a user to the users table.
    void addUser(const QString& user, const QString& password, int level, const QString& name = QStringLiteral("ผู้ใช้"));
    // Makes every insert or update ("insert", "update") of a table fail, as
    // a full disk would: what a save wrote before it must be undone.
    void refuseWrites(const QString& table, const QString& event);
    // The rows of a statement, each row's values joined by columnSeparator
    // and the rows by rowSeparator, numbers as QVariant gives them ("15",
    // "313.5") whatever the engine: group_concat of either engine.
    QString rowsText(const QString& sql, const QString& columnSeparator = QStringLiteral(" "),
                     const QString& rowSeparator = QStringLiteral(",")) const;

private:
    QTemporaryDir dir_;
    DatabaseLocation location_;
    mutable std::unique_ptr<Connection> db_;
};

// Runs SQL on the fixture and fails the test on error.
#define FIXTURE_SQL(fixture, sql, ...)                                                                    \
    do {                                                                                                  \
        QString fixtureError_;                                                                            \
        QVERIFY2(execSql((fixture).db(), QStringLiteral(sql), {__VA_ARGS__}, &fixtureError_),             \
                 qPrintable(fixtureError_));                                                              \
    } while (0)

// What a store's write of a line or a header came to, for tables of
// expectations: its outcome, or Failed.
enum class Written { Saved, NotEnoughStock, Deleted, HasLines, Failed };
inline Written writtenOf(LineOutcome o) { return o == LineOutcome::Saved ? Written::Saved : Written::NotEnoughStock; }
inline Written writtenOf(HeaderDeleteOutcome o) { return o == HeaderDeleteOutcome::Deleted ? Written::Deleted : Written::HasLines; }
template <typename T> Written writtenOf(const DbResult<T>& r)
{
    if (!r) return Written::Failed;
    if constexpr (std::is_same_v<T, HeaderDeleteOutcome>) return writtenOf(*r);
    else return writtenOf(r->outcome);
}
