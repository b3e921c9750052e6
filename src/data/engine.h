#pragma once
// Where the data lives: the embedded database file in the data folder, or
// a PostgreSQL server that the data folder's database.ini names. Every
// statement that differs between the two engines is written here, in one
// place; the screens and stores use the portable subset.

#include "data/attempt.h"

#include <QString>
#include <QStringList>

enum class Engine { Embedded, PostgreSql };

inline constexpr const char* DatabaseIniName = "database.ini";

struct DatabaseLocation {
    Engine engine = Engine::Embedded;
    QString file;     // Embedded: the database file
    QString host;     // PostgreSql: the server; the password comes from the
    int port = 5432;  // client's password file (~/.pgpass, PGPASSFILE) or
    QString database; // PGPASSWORD, never from us
    QString user;
    // A server user's own password, held in memory while they are logged
    // in (never written to a file); empty: the client library's files.
    QString password;

    static DatabaseLocation embedded(const QString& file);
    bool isServer() const { return engine == Engine::PostgreSql; }
    // "dat_clinic.abs" or "postgresql://user@host:port/database", for messages.
    QString display() const;
    bool operator==(const DatabaseLocation&) const = default;
};

// Reads database.ini of a data folder: one key=value a line (engine, host,
// port, database, user; blank lines and lines starting with # or ; are
// skipped). Without the file the location is the embedded file. Refused,
// naming the file, for a file that names an unknown engine, a bad port, a
// password (kept out of our files) or misses the database.
Attempt<DatabaseLocation> ReadDatabaseIni(const QString& dataFolder, const QString& embeddedFile);
// The text of database.ini for a server location.
QString DatabaseIniText(const DatabaseLocation& location);

// The statements of one engine.
struct SqlDialect {
    Engine engine = Engine::Embedded;

    // Run when a connection opens: the embedded file's journal and syncs,
    // the server's lock wait and text settings.
    QStringList sessionSetup(int busyTimeoutMs) const;
    // The start of a write transaction that takes the write lock at once:
    // one writer at a time, as with the embedded file, so that a number
    // taken, a stock check and the lines written with them never race. On
    // the server its last statement, in the same round trip as the lock,
    // also gives the transaction's id and the server process running it
    // (columns 1 and 2): by them a commit whose answer never came back is
    // looked up once the server can be reached again.
    // The server's transaction also names the user and the computer that
    // its audit trail records.
    QStringList beginWrite(const QString& user = {}, const QString& computer = {}) const;
    // The server's word on a transaction by its id (:xid): "committed",
    // "aborted" or "in progress". Empty for the embedded file, whose commit
    // happens in the program or not at all.
    QString transactionStatusQuery() const;
    // Ends the server process (:pid) when it still runs the transaction
    // (:xid, the low 32 bits as text) of a connection that broke, so that
    // the transaction ends one way or the other instead of waiting for the
    // server to notice the dead link.
    QString endStrandedTransactionQuery() const;

    // A statement as this engine runs it. The embedded file's LIKE ignores
    // the case of Latin letters; on the server it becomes ILIKE (which the
    // trigram index also answers), and instr(text, part) the server's
    // strpos. Texts in quotes are left alone.
    QString statement(const QString& sql) const;

    // Column types of the schema declaration.
    QString textType(int width) const;
    QString floatType() const;
    QString autoIncrementType() const;
    QString blobType() const;
    QString quote(const QString& identifier) const; // "name"; lower case on the server
    // The columns of a table as the database holds them (upper case).
    QString columnsQuery(const QString& table) const;
    // The names of the tables the database holds (lower case), one a row.
    QString tablesQuery() const;
    // Whether an object (table, index, trigger) of that name exists: a
    // statement giving one row with a count.
    QString objectCountQuery(const QStringList& names) const;
};
