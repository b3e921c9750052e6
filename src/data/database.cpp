#include "data/database.h"

#include "data/audit.h"
#include "data/connection.h"
#include "data/fileusers.h"
#include "data/schema.h"
#include "data/stock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>

#include <functional>
#include <sqlite3.h>

namespace {

bool run(const Connection& c, const QString& sql, DbFailure* failure)
{
    QSqlQuery q(c.db());
    if (q.exec(sql)) return true;
    *failure = FailureOf(q.lastError(), sql);
    return false;
}

// Starting values of a new data folder: the business row to be filled in
// on the settings screens, the number prefixes, blank-paper printing, no
// VAT, no cash drawer, no payment code; each with its table.
const struct {
    const char* table;
    const char* sql;
} startingRows[] = {
    {"quorvexsys",
    "INSERT INTO quorvexsys (OF_NO, OF_NAME, OF_ADD1, OF_ADD2, OF_ADD4, OF_ZIP, OF_TAXID, OF_TEL,"
    " PREFIX1, PREFIX2, PREFIX3, PREFIX4, PREFIX5, PREFIX6, PREFIX7, PREFIX8,"
    " LINE1, LINE4, LINE5, VIEW1, PRN_TOP, PRN_LEFT, COM_PORT, TYPE_VAT, HIDE_DATE)"
    " SELECT '0', 'ชื่อคลินิก (แก้ไขที่ ข้อมูลอ้างอิง / สถานประกอบการ)', '', '', '', '', '', '',"
    " 'DN01', 'TI01', 'RC01', 'RV01', 'PO01', 'PV01', 'QT01', 'QV01',"
    " '1', '0', '0', '0', 0, 0, '0', '0', '1'"
    " WHERE NOT EXISTS (SELECT 1 FROM quorvexsys)"},

    {"sevrsys",
    "INSERT INTO sevrsys (SERV_NO, PREFIX1, PREFIX2, PREFIX3, PREFIX4, LINE2, BLANK, CATAGORY, F_PER1,"
    " PAPER, PAPER1, LOGO, PRN_TOP, PRN_LEFT, COM_PORT, LABEL_TOP, LABEL_LEFT, CARD_TYPE)"
    " SELECT '0', 'SV01', 'SV02', 'RC01', 'RV01', 'ใบเสร็จรับเงิน', 0, '0', '0',"
    " 0, 0, 0, 0, 0, '0', 0, 0, '0'"
    " WHERE NOT EXISTS (SELECT 1 FROM sevrsys)"},

    {"que", "INSERT INTO que (QUE_NO) SELECT '0' WHERE NOT EXISTS (SELECT 1 FROM que)"},

    {"payment_qr", "INSERT INTO payment_qr (QR_ID, QR_PRINT) SELECT '', 0 WHERE NOT EXISTS (SELECT 1 FROM payment_qr)"},

    {"scale",
    "INSERT INTO scale (SCALE1, SCALE2, SCALE3, SCALE4, SCALE5, SCALE6, SCALE7, SCALE8, ATTRIB)"
    " SELECT 1, 1, 1, 1, 1, 1, 1, 1, '' WHERE NOT EXISTS (SELECT 1 FROM scale)"},
};

// A server database made before its texts were declared in code point
// order (COLLATE "C") gets its text columns changed to it, indexes and all.
bool textsInCodePointOrder(const Connection& c, DbFailure* failure)
{
    QStringList tables;
    for (const TableDef& t : Tables())
        if (!t.memory) tables << QStringLiteral("'%1'").arg(t.name.toLower());
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns"
                               " WHERE table_schema = current_schema() AND data_type IN ('text', 'character varying')"
                               " AND collation_name IS DISTINCT FROM 'C' AND table_name IN (%1)")
                    .arg(tables.join(QLatin1Char(','))))) {
        *failure = FailureOf(q.lastError(), QStringLiteral("information_schema.columns"));
        return false;
    }
    QList<std::pair<QString, QString>> columns;
    while (q.next()) columns.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    for (const auto& [table, column] : columns)
        if (!run(c, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                        .arg(c.dialect().quote(table), c.dialect().quote(column), c.dialect().textType(0)),
                 failure))
            return false;
    return true;
}

// The table that holds the mark of the declaration a database was made
// from; outside the declared tables, so a migration never copies it.
constexpr const char* StampTable = "schema_stamp";

// The tables every database of the program has had from its first version.
bool holdsOwnTables(const QSet<QString>& tables)
{
    for (const char* t : {"quorvexsys", "sevrsys", "que", "service"})
        if (!tables.contains(QLatin1String(t))) return false;
    return true;
}

// The state from the tables found, the stamp when there is one, and the
// number of declared objects the database holds (read only for a stamp
// that matches: an index or trigger dropped since is made again).
DatabaseState stateOf(const QSet<QString>& tables, const std::optional<QString>& stamp, Engine engine,
                      const std::function<std::optional<int>()>& objectsHeld)
{
    if (tables.isEmpty()) return DatabaseState::Empty;
    if (!holdsOwnTables(tables)) return DatabaseState::Foreign;
    if (!stamp || *stamp != SchemaStamp(engine)) return DatabaseState::Older;
    const std::optional<int> held = objectsHeld();
    return held && *held == int(DeclaredObjectNames(engine).size()) ? DatabaseState::Current : DatabaseState::Older;
}

DbFailure engineFailure(sqlite3* db, int rc, const QString& where)
{
    DbFailure f;
    f.text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    f.where = where;
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: f.kind = FailureKind::Busy; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: f.kind = FailureKind::Damaged; break;
    default: f.kind = FailureKind::Other; break;
    }
    LogFailure(f);
    return f;
}

// The first column of every row of a statement, through the engine itself.
DbResult<QStringList> rawColumn(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    QStringList values;
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            values << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    const DbResult<QStringList> result =
        rc == SQLITE_DONE ? DbResult<QStringList>(values) : DbResult<QStringList>(engineFailure(db, rc, QString::fromLatin1(sql)));
    sqlite3_finalize(st);
    return result;
}

// A file's state read with the engine opened read-only: not a byte written,
// no journal, no users file. Nothing when the file has a hot journal to be
// rolled back first (a program of the engine killed while it wrote), which
// only a connection that may write can do.
std::optional<DbResult<DatabaseState>> inspectReadOnly(const QString& file)
{
    sqlite3* db = nullptr;
    const QString where = QStringLiteral("inspect ") + file;
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        const DbFailure f = engineFailure(db, rc, where);
        sqlite3_close(db);
        return DbResult<DatabaseState>(f);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, Connection::busyTimeoutMs());
    std::optional<DbResult<DatabaseState>> state;
    const DbResult<QStringList> tables = rawColumn(db, "SELECT lower(name) FROM sqlite_master WHERE type = 'table'");
    if (!tables) {
        const int code = sqlite3_extended_errcode(db);
        if (code == SQLITE_READONLY_ROLLBACK) state = std::nullopt;
        else if ((code & 0xff) == SQLITE_NOTADB) state = DbResult<DatabaseState>(DatabaseState::NotADatabase);
        else state = DbResult<DatabaseState>(tables.failure());
    } else {
        const QSet<QString> names(tables->cbegin(), tables->cend());
        std::optional<QString> stamp;
        if (names.contains(QLatin1String(StampTable))) {
            const DbResult<QStringList> stamps = rawColumn(db, "SELECT stamp FROM schema_stamp");
            if (!stamps) state = DbResult<DatabaseState>(stamps.failure());
            else if (!stamps->isEmpty()) stamp = stamps->first();
        }
        const QByteArray count = SqlDialect{Engine::Embedded}.objectCountQuery(DeclaredObjectNames(Engine::Embedded)).toUtf8();
        const auto objectsHeld = [&]() -> std::optional<int> {
            const DbResult<QStringList> n = rawColumn(db, count.constData());
            if (!n || n->isEmpty()) return std::nullopt;
            return n->first().toInt();
        };
        if (!state) state = DbResult<DatabaseState>(stateOf(names, stamp, Engine::Embedded, objectsHeld));
    }
    sqlite3_close(db);
    return state;
}

// Marks the database with the current stamp, inside the upgrade's transaction.
bool stamp(const Connection& c, DbFailure* failure)
{
    const QString create = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (STAMP %2)")
                               .arg(QLatin1String(StampTable), c.dialect().textType(64));
    if (!run(c, create, failure) || !run(c, QStringLiteral("DELETE FROM %1").arg(QLatin1String(StampTable)), failure))
        return false;
    const DbResult<int> n = Execute(c, QStringLiteral("INSERT INTO schema_stamp (STAMP) VALUES (:stamp)"),
                                    {{"stamp", SchemaStamp(c.engine())}});
    if (!n) *failure = n.failure();
    return n.ok();
}

} // namespace

QString SchemaStamp(Engine engine)
{
    static QString stamps[2];
    QString& known = stamps[engine == Engine::PostgreSql ? 1 : 0];
    if (!known.isEmpty()) return known;
    // Everything the upgrade makes, in its order: a change to any of it is
    // a new stamp, and the next start brings the database up to it.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    auto add = [&hash](const QString& sql) { hash.addData(sql.toUtf8() + '\n'); };
    if (engine == Engine::PostgreSql)
        for (const QString& sql : ServerPreludeSql()) add(sql);
    for (const TableDef& t : Tables()) {
        if (t.memory) continue;
        add(CreateTableSql(t, engine));
        for (const QString& ix : CreateIndexSql(t, engine)) add(ix);
    }
    for (const TextSearchDef& search : TextSearches())
        for (const QString& sql : CreateTextSearchSql(search, engine)) add(sql);
    for (const QString& sql : CreateStockBalanceSql(engine)) add(sql);
    for (const QString& sql : CreateAuditSql(engine)) add(sql);
    for (const auto& row : startingRows) add(QString::fromUtf8(row.sql));
    known = QString::fromLatin1(hash.result().toHex().left(32));
    return known;
}

DbResult<DatabaseState> ReadDatabaseState(const Connection& c)
{
    const DbResult<QList<QVariantList>> rows = FetchValueRows(c, c.dialect().tablesQuery());
    if (!rows) return rows.failure();
    QSet<QString> tables;
    for (const QVariantList& r : *rows) tables.insert(r.value(0).toString().toLower());
    std::optional<QString> stamp;
    if (tables.contains(QLatin1String(StampTable))) {
        const DbResult<std::optional<QVariant>> v = FetchValue(c, QStringLiteral("SELECT stamp FROM schema_stamp"));
        if (!v) return v.failure();
        if (*v) stamp = (*v)->toString();
    }
    std::optional<DbFailure> failure;
    const auto objectsHeld = [&]() -> std::optional<int> {
        const DbResult<std::optional<QVariant>> n = FetchValue(c, c.dialect().objectCountQuery(DeclaredObjectNames(c.engine())));
        if (!n) failure = n.failure();
        if (!n || !*n) return std::nullopt;
        return (*n)->toInt();
    };
    const DatabaseState state = stateOf(tables, stamp, c.engine(), objectsHeld);
    if (failure) return *failure;
    return state;
}

DbResult<DatabaseState> InspectDatabase(const DatabaseLocation& where)
{
    if (!where.isServer()) {
        const QFileInfo info(where.file);
        if (!info.exists()) return DatabaseState::Missing;
        if (!info.isFile()) return DatabaseState::NotADatabase;
        if (info.size() == 0) return DatabaseState::Empty;
        QFile f(where.file);
        // The header, read before the engine is let near the file (and a
        // file the process already has open is the engine's to read).
        if (!FileUsedHere(where.file)) {
            if (!f.open(QIODevice::ReadOnly)) {
                DbFailure failure{FailureKind::Other, f.errorString(), QStringLiteral("open ") + where.file};
                LogFailure(failure);
                return failure;
            }
            const QByteArray head = f.read(16);
            f.close();
            if (head != QByteArray("SQLite format 3", 16)) return DatabaseState::NotADatabase;
            if (auto state = inspectReadOnly(where.file)) return *state;
        }
    }
    const Connection c(where);
    if (!c.isOpen()) {
        if (c.openFailure().kind == FailureKind::Damaged) return DatabaseState::NotADatabase;
        return c.openFailure();
    }
    return ReadDatabaseState(c);
}

QString DatabaseStateRefusal(DatabaseState state, const DatabaseLocation& where)
{
    const QString shown = where.isServer() ? where.display() : QDir::toNativeSeparators(QFileInfo(where.file).absoluteFilePath());
    const QString what = where.isServer() ? QStringLiteral("ฐานข้อมูล ") : QStringLiteral("แฟ้ม ");
    const QString untouched = QStringLiteral(" โปรแกรมไม่ได้เปลี่ยนแปลงใด ๆ ตรวจสอบว่า app_path.txt ชี้ไปยังโฟลเดอร์ข้อมูลของคลินิกที่ถูกต้อง");
    switch (state) {
    case DatabaseState::Current:
    case DatabaseState::Older:
        return {};
    case DatabaseState::Missing:
        return QStringLiteral("ไม่พบแฟ้มข้อมูล %1 โปรแกรมไม่ได้สร้างแฟ้มใหม่ให้ ตรวจสอบว่า app_path.txt ชี้ไปยังโฟลเดอร์ข้อมูลของคลินิกที่ถูกต้อง"
                              " หากเป็นคลินิกใหม่ สร้างฐานข้อมูลด้วยคำสั่ง velinka maintain create")
            .arg(shown);
    case DatabaseState::Empty:
        if (where.isServer())
            return QStringLiteral("ฐานข้อมูล %1 บนเซิร์ฟเวอร์ยังไม่มีตารางใด ๆ โปรแกรมไม่ได้สร้างตารางให้"
                                  " หากเป็นคลินิกใหม่ สร้างด้วยคำสั่ง velinka maintain create หรือย้ายข้อมูลเดิมด้วย velinka migrate --to-server")
                .arg(shown);
        return QStringLiteral("แฟ้ม %1 ว่างเปล่า ไม่มีข้อมูลของคลินิกเลย").arg(shown) + untouched +
               QStringLiteral(" หรือนำข้อมูลสำรองกลับมา (velinka maintain restore)");
    case DatabaseState::Foreign:
        return what + QStringLiteral("%1 เป็นฐานข้อมูลของโปรแกรมอื่น ไม่ใช่ฐานข้อมูลของ Velinka").arg(shown) + untouched;
    case DatabaseState::NotADatabase:
        return QStringLiteral("แฟ้ม %1 ไม่ใช่ฐานข้อมูลของ Velinka (เป็นแฟ้มชนิดอื่น หรือส่วนต้นของแฟ้มเสียหาย)").arg(shown) + untouched +
               QStringLiteral(" หรือนำข้อมูลสำรองกลับมา (velinka maintain restore)");
    }
    return {};
}

QSet<QString> ExistingColumns(const Connection& c, const QString& table)
{
    QSet<QString> names;
    QSqlQuery q(c.db());
    q.exec(c.dialect().columnsQuery(table));
    while (q.next()) names.insert(q.value(0).toString().toUpper());
    return names;
}

QStringList StartingRowTables()
{
    QStringList tables;
    for (const auto& row : startingRows) tables << QString::fromLatin1(row.table);
    return tables;
}

QStringList StartingRowsSql()
{
    QStringList sql;
    for (const auto& row : startingRows) sql << QString::fromUtf8(row.sql);
    return sql;
}

DbStatus UpgradeDatabase(const Connection& c)
{
    if (!c.isOpen()) return c.openFailure();
    DbFailure failure;
    // A database that bears the current stamp is only read: a start writes
    // nothing, and a read-only file or folder serves every reading command.
    const auto needsUpgrade = [&]() -> std::optional<bool> {
        const DbResult<DatabaseState> state = ReadDatabaseState(c);
        if (!state) {
            failure = state.failure();
            return std::nullopt;
        }
        if (*state == DatabaseState::Foreign) {
            failure = DbFailure{FailureKind::Other, DatabaseStateRefusal(*state, c.location()), QString()};
            return std::nullopt;
        }
        return *state != DatabaseState::Current;
    };
    const auto done = [&](const std::optional<bool>& upgrade) { return upgrade ? DbStatus(Succeeded()) : DbStatus(failure); };
    std::optional<bool> upgrade = needsUpgrade();
    if (!upgrade || !*upgrade) return done(upgrade);
    WriteTransaction tx(c);
    if (!tx.isActive()) return tx.failure();
    // Another computer may have brought it up to date meanwhile.
    upgrade = needsUpgrade();
    if (!upgrade || !*upgrade) return done(upgrade);
    const Engine engine = c.engine();
    if (engine == Engine::PostgreSql)
        for (const QString& sql : ServerPreludeSql())
            if (!run(c, sql, &failure)) return failure;
    for (const TableDef& t : Tables()) {
        if (t.memory) continue;
        if (!run(c, CreateTableSql(t, engine), &failure)) return failure;
        const QSet<QString> have = ExistingColumns(c, t.name);
        for (const ColumnDef& col : t.columns) {
            if (have.contains(col.name.toUpper()) || col.type == ColumnType::AutoInc) continue;
            if (!run(c, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(c.dialect().quote(t.name), ColumnSql(col, false, engine)),
                     &failure))
                return failure;
        }
        for (const QString& ix : CreateIndexSql(t, engine))
            if (!run(c, ix, &failure)) return failure;
    }
    if (engine == Engine::PostgreSql && !textsInCodePointOrder(c, &failure)) return failure;
    // The searches come after the tables: an older file may just have been
    // given the searched column. A search whose table or triggers were
    // missing is filled anew from the rows already there.
    for (const TextSearchDef& s : TextSearches()) {
        const QStringList objects = TextSearchObjects(s, engine);
        QSqlQuery q(c.db());
        q.prepare(c.dialect().objectCountQuery(objects));
        if (!q.exec() || !q.next()) return FailureOf(q.lastError(), c.dialect().objectCountQuery(objects));
        const bool complete = q.value(0).toInt() == objects.size();
        q.finish();
        for (const QString& sql : CreateTextSearchSql(s, engine))
            if (!run(c, sql, &failure)) return failure;
        // The server's index is built with it; the FTS table is filled anew.
        if (!complete && engine == Engine::Embedded && !run(c, RebuildTextSearchSql(s), &failure)) return failure;
    }
    // The kept stock sums: filled from the lines when the table or one of
    // its triggers was missing (an older file, or one a tool changed).
    {
        const QStringList objects = StockBalanceObjects(engine);
        const DbResult<std::optional<QVariant>> held = FetchValue(c, c.dialect().objectCountQuery(objects));
        if (!held) return held.failure();
        const bool complete = *held && (*held)->toInt() == objects.size();
        for (const QString& sql : CreateStockBalanceSql(engine))
            if (!run(c, sql, &failure)) return failure;
        if (!complete)
            for (const QString& sql : FillStockBalanceSql())
                if (!run(c, sql, &failure)) return failure;
    }
    // The audit trail's triggers come after every table they read.
    for (const QString& sql : CreateAuditSql(engine))
        if (!run(c, sql, &failure)) return failure;
    for (const QString& sql : StartingRowsSql())
        if (!run(c, sql, &failure)) return failure;
    if (!stamp(c, &failure)) return failure;
    return tx.commitStatus();
}

AttemptStatus CreateOrUpgradeDatabase(const Connection& c)
{
    const DbStatus upgraded = UpgradeDatabase(c);
    if (upgraded) return Done{};
    const DbFailure& f = upgraded.failure();
    return Refused(f, f.text + (f.where.isEmpty() ? QString() : QStringLiteral("\n") + f.where));
}

AttemptStatus CreateOrUpgradeDatabase(const QString& file)
{
    Connection c(file);
    return CreateOrUpgradeDatabase(c);
}

DbResult<bool> ReadHasNoUsers(const Connection& c)
{
    const DbResult<std::optional<QVariant>> n = FetchValue(c, QStringLiteral("select count(*) from market"));
    if (!n) return n.failure();
    return n->value_or(0).toInt() == 0;
}

bool HasNoUsers(const Connection& c)
{
    const DbResult<bool> none = ReadHasNoUsers(c);
    return none.ok() && *none;
}
