#include "data/database.h"

#include "data/connection.h"
#include "data/schema.h"

#include <QSet>
#include <QSqlError>
#include <QSqlRecord>

namespace {

bool run(const Connection& c, const QString& sql, QString* error)
{
    QSqlQuery q(c.db());
    if (q.exec(sql)) return true;
    if (error) *error = q.lastError().text() + QStringLiteral("\n") + sql;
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
bool textsInCodePointOrder(const Connection& c, QString* error)
{
    QStringList tables;
    for (const TableDef& t : Tables())
        if (!t.memory) tables << QStringLiteral("'%1'").arg(t.name.toLower());
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("SELECT table_name, column_name FROM information_schema.columns"
                               " WHERE table_schema = current_schema() AND data_type IN ('text', 'character varying')"
                               " AND collation_name IS DISTINCT FROM 'C' AND table_name IN (%1)")
                    .arg(tables.join(QLatin1Char(','))))) {
        if (error) *error = q.lastError().text();
        return false;
    }
    QList<std::pair<QString, QString>> columns;
    while (q.next()) columns.append({q.value(0).toString(), q.value(1).toString()});
    q.finish();
    for (const auto& [table, column] : columns)
        if (!run(c, QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE %3")
                        .arg(c.dialect().quote(table), c.dialect().quote(column), c.dialect().textType(0)),
                 error))
            return false;
    return true;
}

} // namespace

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

bool CreateOrUpgradeDatabase(const Connection& c, QString* error)
{
    if (!c.isOpen()) {
        if (error) *error = c.lastError();
        return false;
    }
    WriteTransaction tx(c);
    if (!tx.isActive()) {
        if (error) *error = tx.lastError();
        return false;
    }
    const Engine engine = c.engine();
    if (engine == Engine::PostgreSql)
        for (const QString& sql : ServerPreludeSql())
            if (!run(c, sql, error)) return false;
    for (const TableDef& t : Tables()) {
        if (t.memory) continue;
        if (!run(c, CreateTableSql(t, engine), error)) return false;
        const QSet<QString> have = ExistingColumns(c, t.name);
        for (const ColumnDef& col : t.columns) {
            if (have.contains(col.name.toUpper()) || col.type == ColumnType::AutoInc) continue;
            if (!run(c, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(c.dialect().quote(t.name), ColumnSql(col, false, engine)),
                     error))
                return false;
        }
        for (const QString& ix : CreateIndexSql(t, engine))
            if (!run(c, ix, error)) return false;
    }
    if (engine == Engine::PostgreSql && !textsInCodePointOrder(c, error)) return false;
    // The searches come after the tables: an older file may just have been
    // given the searched column. A search whose table or triggers were
    // missing is filled anew from the rows already there.
    for (const TextSearchDef& s : TextSearches()) {
        const QStringList objects = TextSearchObjects(s, engine);
        QSqlQuery q(c.db());
        q.prepare(c.dialect().objectCountQuery(objects));
        if (!q.exec() || !q.next()) {
            if (error) *error = q.lastError().text();
            return false;
        }
        const bool complete = q.value(0).toInt() == objects.size();
        q.finish();
        for (const QString& sql : CreateTextSearchSql(s, engine))
            if (!run(c, sql, error)) return false;
        // The server's index is built with it; the FTS table is filled anew.
        if (!complete && engine == Engine::Embedded && !run(c, RebuildTextSearchSql(s), error)) return false;
    }
    for (const auto& row : startingRows)
        if (!run(c, QString::fromUtf8(row.sql), error)) return false;
    if (!tx.commit()) {
        if (error) *error = tx.lastError();
        return false;
    }
    return true;
}

bool CreateOrUpgradeDatabase(const QString& file, QString* error)
{
    Connection c(file);
    return CreateOrUpgradeDatabase(c, error);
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
