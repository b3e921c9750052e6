#include "data/engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

DatabaseLocation DatabaseLocation::embedded(const QString& file)
{
    DatabaseLocation l;
    l.file = file;
    return l;
}

QString DatabaseLocation::display() const
{
    if (!isServer()) return QFileInfo(file).fileName();
    return QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

Attempt<DatabaseLocation> ReadDatabaseIni(const QString& dataFolder, const QString& embeddedFile)
{
    QFile file(QDir(dataFolder).filePath(QString::fromLatin1(DatabaseIniName)));
    if (!file.exists()) return DatabaseLocation::embedded(embeddedFile);
    const auto fail = [&](const QString& why) {
        return Attempt<DatabaseLocation>(Refused(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file.fileName()), why)));
    };
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return fail(file.errorString());
    DatabaseLocation l;
    bool server = false;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('[')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) return fail(QStringLiteral("บรรทัด \"%1\" ไม่ใช่ key=value").arg(line));
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("engine")) {
            if (value.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0) server = true;
            else if (value.compare(QLatin1String("embedded"), Qt::CaseInsensitive) != 0)
                return fail(QStringLiteral("ไม่รู้จัก engine=%1 (ใช้ postgresql หรือ embedded)").arg(value));
        } else if (key == QLatin1String("host")) {
            l.host = value;
        } else if (key == QLatin1String("port")) {
            bool ok = false;
            l.port = value.toInt(&ok);
            if (!ok || l.port <= 0 || l.port > 65535) return fail(QStringLiteral("port=%1 ไม่ใช่หมายเลขพอร์ต").arg(value));
        } else if (key == QLatin1String("database")) {
            l.database = value;
        } else if (key == QLatin1String("user")) {
            l.user = value;
        } else if (key == QLatin1String("password")) {
            return fail(QStringLiteral("ไม่เก็บรหัสผ่านในแฟ้มนี้: ใช้ ~/.pgpass หรือ PGPASSWORD ของ PostgreSQL"));
        } else {
            return fail(QStringLiteral("ไม่รู้จัก %1").arg(key));
        }
    }
    if (!server) return DatabaseLocation::embedded(embeddedFile);
    if (l.database.isEmpty()) return fail(QStringLiteral("ไม่ได้ระบุ database="));
    if (l.host.isEmpty()) l.host = QStringLiteral("localhost");
    l.engine = Engine::PostgreSql;
    l.file = embeddedFile;
    return l;
}

QString DatabaseIniText(const DatabaseLocation& l)
{
    return QStringLiteral("engine=postgresql\nhost=%1\nport=%2\ndatabase=%3\nuser=%4\n")
        .arg(l.host)
        .arg(l.port)
        .arg(l.database, l.user);
}

QStringList SqlDialect::sessionSetup(int busyTimeoutMs) const
{
    if (engine == Engine::PostgreSql)
        // The server's notices ("already exists, skipping") are for no one.
        // A statement kept prepared is planned for the values of each run,
        // as one prepared anew would be, never by a plan for any values.
        return {QStringLiteral("SET lock_timeout = %1").arg(busyTimeoutMs),
                QStringLiteral("SET standard_conforming_strings = on"), QStringLiteral("SET client_encoding = 'UTF8'"),
                QStringLiteral("SET client_min_messages = warning"), QStringLiteral("SET plan_cache_mode = force_custom_plan")};
    // A rollback journal: the file may live on a shared folder that several
    // computers open, where the shared memory of write-ahead logging does not
    // work. Full syncs so that a committed visit survives a power cut.
    return {QStringLiteral("PRAGMA journal_mode=DELETE"), QStringLiteral("PRAGMA synchronous=FULL"),
            QStringLiteral("PRAGMA foreign_keys=OFF"), QStringLiteral("PRAGMA temp_store=FILE")};
}

QStringList SqlDialect::beginWrite(const QString& user, const QString& computer) const
{
    // On the server one transaction-scoped advisory lock stands for the
    // embedded file's write lock; readers are never held up by it.
    if (engine == Engine::PostgreSql) {
        const auto literal = [](QString text) { return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); };
        return {QStringLiteral("BEGIN"),
                QStringLiteral("SELECT pg_advisory_xact_lock(7261001), txid_current(), pg_backend_pid(),"
                               " set_config('velinka.user', %1, true), set_config('velinka.computer', %2, true)")
                    .arg(literal(user), literal(computer))};
    }
    return {QStringLiteral("BEGIN EXCLUSIVE")};
}

QString SqlDialect::transactionStatusQuery() const
{
    if (engine != Engine::PostgreSql) return {};
    return QStringLiteral("SELECT txid_status(:xid)");
}

QString SqlDialect::endStrandedTransactionQuery() const
{
    if (engine != Engine::PostgreSql) return {};
    return QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid = :pid AND backend_xid::text = :xid");
}

QString SqlDialect::textType(int width) const
{
    // The server keeps every text whole: the width is the screens' limit,
    // and the embedded file never cut a longer text either. Texts compare
    // and sort by their code points, as in the file, whatever the locale the
    // database was made with: a Thai locale sorts "เกศ" among the ก and no
    // range of an index would find the names that start with "เ".
    if (engine == Engine::PostgreSql) return QStringLiteral("TEXT COLLATE \"C\"");
    return QStringLiteral("VARCHAR(%1)").arg(width);
}

QString SqlDialect::floatType() const
{
    return engine == Engine::PostgreSql ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
}

QString SqlDialect::autoIncrementType() const
{
    return engine == Engine::PostgreSql ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                        : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
}

QString SqlDialect::blobType() const { return engine == Engine::PostgreSql ? QStringLiteral("BYTEA") : QStringLiteral("BLOB"); }

QString SqlDialect::quote(const QString& identifier) const
{
    // The server folds names written without quotes to lower case; the
    // schema is made in lower case so that statements may write them either way.
    return QLatin1Char('"') + (engine == Engine::PostgreSql ? identifier.toLower() : identifier) + QLatin1Char('"');
}

QString SqlDialect::columnsQuery(const QString& table) const
{
    if (engine == Engine::PostgreSql)
        return QStringLiteral("SELECT upper(column_name) FROM information_schema.columns"
                              " WHERE table_schema = current_schema() AND table_name = '%1'")
            .arg(table.toLower());
    return QStringLiteral("SELECT upper(name) FROM pragma_table_info('%1')").arg(table);
}

QString SqlDialect::tablesQuery() const
{
    if (engine == Engine::PostgreSql)
        return QStringLiteral("SELECT lower(table_name) FROM information_schema.tables WHERE table_schema = current_schema()");
    return QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type = 'table'");
}

QString SqlDialect::objectCountQuery(const QStringList& names) const
{
    QStringList quoted;
    for (const QString& n : names) quoted << QLatin1Char('\'') + (engine == Engine::PostgreSql ? n.toLower() : n) + QLatin1Char('\'');
    if (engine == Engine::PostgreSql)
        return QStringLiteral("SELECT (SELECT count(*) FROM pg_class WHERE relname IN (%1)"
                              " AND relnamespace = current_schema()::regnamespace)"
                              " + (SELECT count(*) FROM pg_trigger WHERE tgname IN (%1))")
            .arg(quoted.join(QStringLiteral(", ")));
    return QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1)").arg(quoted.join(QStringLiteral(", ")));
}

QString SqlDialect::statement(const QString& sql) const
{
    if (engine != Engine::PostgreSql ||
        !(sql.contains(QLatin1String("like"), Qt::CaseInsensitive) || sql.contains(QLatin1String("instr"), Qt::CaseInsensitive)))
        return sql;
    static const QRegularExpression like(QStringLiteral("\\blike\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression instr(QStringLiteral("\\binstr\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    // Outside quotes only: the parts between quotes are the even ones.
    QStringList parts = sql.split(QLatin1Char('\''));
    for (int i = 0; i < parts.size(); i += 2) {
        parts[i].replace(like, QStringLiteral("ILIKE"));
        parts[i].replace(instr, QStringLiteral("strpos("));
    }
    return parts.join(QLatin1Char('\''));
}
