/*
 * Keeps a trail of who changed, viewed, printed or exported what, in the audit_trail table. On the
 * embedded engine, three triggers per audited table turn each row change into a trail row: they
 * build JSON of the row's values and call SQL functions that RegisterAuditFunctions must first
 * register on the SQLite handle. A chain trigger then stamps each new trail row with a SHA-256
 * hash of its fields and of the previous row's hash, and moves the single audit_seal row to it.
 * CheckAuditChain recomputes that chain, and SealAuditTrail fills in missing hashes. On
 * PostgreSQL, one plpgsql function serves every table's trigger, and a trigger refuses any update
 * or delete of the trail. Views and prints are queued by NoteAccess and written in batches by a
 * timer.
 */
#include "data/audit.h"

#include "data/connection.h"
#include "data/database.h"
#include "data/schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTimer>

#include <sqlite3.h>

namespace {

// A function-local static holds the process-wide user name. SetAuditUser sets it; AuditUser and
// the velinka_user SQL function read it.
QString& auditUser()
{
    static QString user;
    return user;
}

// Where a table's row tells its patient: none, its own column, the column
// of its parent row ("service.SERV_NO": the CUST_NO of the service row of
// that SERV_NO), or a bill key whose kind digit says a customer's bill.
struct AuditedTable {
    const char* table;
    const char* customer;
};

// Each entry's customer text picks one of the four cases that customerSql and the server function
// both handle. The list drives both engines, so a table added here gets triggers on each.
// CreateAuditSql looks every name up with FindTable.
constexpr AuditedTable auditedTables[] = {
    {"customer", "CUST_NO"},    {"supply", ""},
    {"maker", ""},              {"sale", ""},
    {"market", ""},             {"product", ""},
    {"suit", ""},               {"suit1", ""},
    {"service", "CUST_NO"},     {"service1", "service.SERV_NO"},
    {"lap", "service.SERV_NO"}, {"quo_serv", "CUST_NO"},
    {"quo_serv1", "quo_serv.SERV_NO"},
    {"invoice", "CUST_NO"},     {"invoice1", "invoice.INV_NO"},
    {"order0", ""},             {"order1", ""},
    {"quotation", "CUST_NO"},   {"quotation1", "quotation.INV_NO"},
    {"quorvexsys", ""},         {"sevrsys", ""},
    {"scale", ""},              {"bill_pay", "bill"},
    {"payment_qr", ""},
};

// Columns whose values the trail never holds: the mark says they changed.
bool hiddenColumn(const QString& table, const QString& column)
{
    // The table name must match exactly, while the column name matches in any case, so
    // market.passwd is hidden too.
    return table == QLatin1String("market") && column.compare(QLatin1String("PASSWD"), Qt::CaseInsensitive) == 0;
}

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// A column's value as the embedded file's trail holds it.
QString shownValue(const TableDef& t, const ColumnDef& col, const char* row)
{
    // For example, row "new" and column NAME give new."NAME".
    const QString v = QString::fromLatin1(row) + QLatin1Char('.') + quoted(col.name);
    // A picture is recorded only by its byte length, never by its content. A NULL stays NULL, so
    // the insert and delete filters leave it out.
    if (col.type == ColumnType::Graphic)
        return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE '(รูปภาพ ' || length(%1) || ' ไบต์)' END").arg(v);
    // A changed hidden value still shows in an update, because change detection compares the raw
    // columns; the marker text then stands on both sides.
    if (hiddenColumn(t.name, col.name)) return QStringLiteral("CASE WHEN %1 IS NULL THEN NULL ELSE '(ไม่แสดง)' END").arg(v);
    return v;
}

// For example, "service.SERV_NO" with row "new" gives (SELECT CUST_NO FROM "service" WHERE
// "SERV_NO" = new."SERV_NO"). For "bill", the CASE has no ELSE, so any fifth character of P_BILL
// other than '1' or '2' yields NULL.
QString customerSql(const QString& patientAt, const char* row)
{
    const QString r = QString::fromLatin1(row);
    if (patientAt.isEmpty()) return QStringLiteral("NULL");
    if (patientAt == QLatin1String("bill"))
        return QStringLiteral("CASE WHEN substr(%1.P_BILL, 5, 1) IN ('1', '2') THEN %1.CUST_NO END").arg(r);
    const int dot = patientAt.indexOf(QLatin1Char('.'));
    if (dot < 0) return r + QLatin1Char('.') + quoted(patientAt);
    const QString parent = patientAt.left(dot);
    const QString key = patientAt.mid(dot + 1);
    return QStringLiteral("(SELECT CUST_NO FROM %1 WHERE %2 = %3.%2)").arg(quoted(parent), quoted(key), r);
}

// Doubles each single quote so that the text becomes a SQL literal: O'Neil gives 'O''Neil'.
QString sqlText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// The order must match the SELECT that embeddedTriggers writes: the three values of who, then
// kind, table, key, customer, old and new values.
constexpr const char* trailColumns = "AT, USRNAME, COMPUTER, KIND, TBL, ROW_KEY, CUSTOMER, OLD_VALUES, NEW_VALUES";
// These are the functions that RegisterAuditFunctions registers. A trigger that fires on a SQLite
// handle without them fails with no such function.
constexpr const char* who = "velinka_now(), velinka_user(), velinka_computer()";

// The columns of a row as one SELECT a column (k the name, v the value;
// for an update o and n the old and new values, ch whether it changed).
QString columnRows(const TableDef& t, const char* row)
{
    // For columns A and B this gives SELECT 'A' AS k, new."A" AS v UNION ALL SELECT 'B', new."B".
    // Only the first SELECT carries aliases, because a compound select takes its column names from
    // the first.
    QStringList parts;
    bool first = true;
    for (const ColumnDef& col : t.columns) {
        parts << (first ? QStringLiteral("SELECT %1 AS k, %2 AS v") : QStringLiteral("SELECT %1, %2"))
                     .arg(sqlText(col.name), shownValue(t, col, row));
        first = false;
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// IS NOT treats a NULL that becomes a value as a change, and NULL to NULL as no change. The
// comparison uses the raw columns, so pictures and hidden columns are flagged by their real
// values.
QString changedColumnRows(const TableDef& t)
{
    QStringList parts;
    bool first = true;
    for (const ColumnDef& col : t.columns) {
        parts << (first ? QStringLiteral("SELECT %1 AS k, %2 AS o, %3 AS n, old.%4 IS NOT new.%4 AS ch")
                        : QStringLiteral("SELECT %1, %2, %3, old.%4 IS NOT new.%4"))
                     .arg(sqlText(col.name), shownValue(t, col, "old"), shownValue(t, col, "new"), quoted(col.name));
        first = false;
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

// Makes the insert, update and delete triggers, named with the suffixes ai, au and ad. Insert and
// delete record only non-null, non-empty columns, in NEW_VALUES and OLD_VALUES respectively.
// Update records only the columns that changed, and HAVING count(*) > 0 writes no row for an
// update that leaves every value as it was. The delete trigger takes its key and patient from old;
// the other two take them from new.
QStringList embeddedTriggers(const TableDef& t, const QString& customer)
{
    const QString table = quoted(t.name);
    const QString key = quoted(t.key);
    // The WHEN clause lets a connection whose auditing() is false change tables without leaving
    // any trail rows.
    const QString head = QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 WHEN velinka_auditing() BEGIN INSERT INTO audit_trail (%4) SELECT %5, ");
    return {
        head.arg(quoted(AuditTriggerName(t.name, "ai")), QStringLiteral("INSERT"), table, QLatin1String(trailColumns), QLatin1String(who)) +
            QStringLiteral("'insert', %1, new.%2, %3, NULL, json_group_object(k, v) FROM (%4) WHERE v IS NOT NULL AND v <> ''; END")
                .arg(sqlText(t.name), key, customerSql(customer, "new"), columnRows(t, "new")),
        head.arg(quoted(AuditTriggerName(t.name, "au")), QStringLiteral("UPDATE"), table, QLatin1String(trailColumns), QLatin1String(who)) +
            QStringLiteral("'update', %1, new.%2, %3, json_group_object(k, o), json_group_object(k, n)"
                           " FROM (%4) WHERE ch HAVING count(*) > 0; END")
                .arg(sqlText(t.name), key, customerSql(customer, "new"), changedColumnRows(t)),
        head.arg(quoted(AuditTriggerName(t.name, "ad")), QStringLiteral("DELETE"), table, QLatin1String(trailColumns), QLatin1String(who)) +
            QStringLiteral("'delete', %1, old.%2, %3, json_group_object(k, v), NULL FROM (%4) WHERE v IS NOT NULL AND v <> ''; END")
                .arg(sqlText(t.name), key, customerSql(customer, "old"), columnRows(t, "old")),
    };
}

// One function writes the server's rows for every audited table; each
// table's trigger gives it the key column, where the patient is found, the
// hidden columns and the picture columns (lower case, as the server names them).
const char* serverAuditFunction = R"SQL(CREATE OR REPLACE FUNCTION velinka_audit() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path FROM CURRENT AS $$
DECLARE
  o jsonb; n jsonb; r jsonb; ov jsonb; nv jsonb; cust text; patient_at text := TG_ARGV[1];
  who text := session_user::text; users text := 'vk' || left(md5(current_database()), 8) || '_u_';
  hidden text[] := string_to_array(TG_ARGV[2], ','); pictures text[] := string_to_array(TG_ARGV[3], ',');
BEGIN
  IF TG_OP <> 'INSERT' THEN o := to_jsonb(OLD); END IF;
  IF TG_OP <> 'DELETE' THEN n := to_jsonb(NEW); END IF;
  r := coalesce(n, o);
  IF TG_OP = 'UPDATE' THEN
    SELECT jsonb_object_agg(upper(a.key), CASE WHEN a.key = ANY(hidden) THEN to_jsonb('(ไม่แสดง)'::text)
             WHEN a.key = ANY(pictures) AND a.value <> 'null' THEN to_jsonb('(รูปภาพ ' || ((length(a.value #>> '{}') - 2) / 2) || ' ไบต์)')
             ELSE a.value END),
           jsonb_object_agg(upper(a.key), CASE WHEN a.key = ANY(hidden) THEN to_jsonb('(ไม่แสดง)'::text)
             WHEN a.key = ANY(pictures) AND n -> a.key <> 'null' THEN to_jsonb('(รูปภาพ ' || ((length(n ->> a.key) - 2) / 2) || ' ไบต์)')
             ELSE n -> a.key END)
      INTO ov, nv FROM jsonb_each(o) a WHERE a.value IS DISTINCT FROM n -> a.key;
    IF ov IS NULL THEN RETURN NULL; END IF;
  ELSE
    SELECT jsonb_object_agg(upper(a.key), CASE WHEN a.key = ANY(hidden) THEN to_jsonb('(ไม่แสดง)'::text)
             WHEN a.key = ANY(pictures) THEN to_jsonb('(รูปภาพ ' || ((length(a.value #>> '{}') - 2) / 2) || ' ไบต์)')
             ELSE a.value END)
      INTO nv FROM jsonb_each(r) a WHERE a.value <> 'null' AND a.value <> '""';
    nv := coalesce(nv, '{}');
    IF TG_OP = 'DELETE' THEN ov := nv; nv := NULL; END IF;
  END IF;
  IF patient_at = 'bill' THEN
    IF substr(r ->> 'p_bill', 5, 1) IN ('1', '2') THEN cust := r ->> 'cust_no'; END IF;
  ELSIF position('.' in patient_at) > 0 THEN
    EXECUTE format('SELECT cust_no FROM %I WHERE %I = $1', split_part(patient_at, '.', 1), split_part(patient_at, '.', 2))
      INTO cust USING r ->> split_part(patient_at, '.', 2);
  ELSIF patient_at <> '' THEN
    cust := r ->> patient_at;
  END IF;
  INSERT INTO audit_trail (at, usrname, computer, kind, tbl, row_key, customer, old_values, new_values)
  VALUES (to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'),
          -- a user of the program connected as their own role is that role;
          -- otherwise the user the program names for the connection
          left(CASE WHEN starts_with(who, users) THEN substr(who, length(users) + 1)
                    ELSE coalesce(nullif(current_setting('velinka.user', true), ''), who) END, 16),
          left(coalesce(nullif(current_setting('velinka.computer', true), ''), host(inet_client_addr()), 'local'), 64),
          lower(TG_OP), TG_TABLE_NAME, left(r ->> TG_ARGV[0], 40), cust, ov::text, nv::text);
  RETURN NULL;
END $$)SQL";

// The trail's rows are never changed nor removed on the server, whoever asks.
const char* serverFrozenFunction = R"SQL(CREATE OR REPLACE FUNCTION velinka_audit_frozen() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION 'audit_trail: a recorded row is never changed nor removed' USING ERRCODE = 'insufficient_privilege';
END $$)SQL";

// The hash of one row of the trail and the hash of the row before it.
QString rowHash(const QString& previous, const QVariantList& fields)
{
    // Hashes the previous row's hash and then each field, each preceded by the byte 0x1F. A NULL
    // field is hashed as the byte 0x01 instead of as text. The separator keeps ("ab","c") distinct
    // from ("a","bc"), and the 0x01 keeps NULL distinct from an empty string.
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(previous.toUtf8());
    for (const QVariant& f : fields) {
        h.addData(QByteArrayView("\x1f"));
        if (f.isNull()) h.addData(QByteArrayView("\x01"));
        else h.addData(f.toString().toUtf8());
    }
    // The result is 64 lowercase hex characters. It becomes the next row's previous hash, so
    // changing any row breaks the match at that row.
    return QString::fromLatin1(h.result().toHex());
}

// Any type other than NULL or integer is read through SQLite's text form. This way the chain
// trigger and CheckAuditChain both hash a field by its text.
QVariant valueOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_value_int64(v)));
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this function
    // returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void auditingFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The user data is the Connection given to RegisterAuditFunctions. A null pointer reads as
    // "not auditing", so the triggers record nothing.
    const auto* c = static_cast<const Connection*>(sqlite3_user_data(ctx));
    sqlite3_result_int(ctx, c && c->auditing() ? 1 : 0);
}

// Both values are read when the trigger runs: the user last set by SetAuditUser, and the cached
// host name.
void userFunction(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, AuditUser()); }
void computerFunction(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, AuditComputer()); }
void nowFunction(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Uses the same local-time format as RecordEvent's default, so trigger rows and event rows
    // compare alike as text.
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// argv[0] is the previous row's HASH, which is NULL for the first row. A null QVariant gives empty
// text, the same start that CheckAuditChain uses.
void hashFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const QVariant previous = valueOf(argv[0]);
    QVariantList fields;
    for (int i = 1; i < argc; ++i) fields << valueOf(argv[i]);
    resultText(ctx, rowHash(previous.toString(), fields));
}

// The columns of the trail a row's hash covers, in their order.
constexpr const char* hashedColumns = "ID, AT, USRNAME, COMPUTER, KIND, TBL, ROW_KEY, CUSTOMER, OLD_VALUES, NEW_VALUES";
// Must equal the number of names in hashedColumns. The hash function is registered with this count
// plus one arguments, and the chain trigger passes the previous hash plus the new row's ten values
// in this same order.
constexpr int hashedColumnCount = 10;

} // namespace

QString AuditKindLabel(const QString& kind)
{
    static const QHash<QString, QString> labels = {
        {QString::fromLatin1(AuditKinds::Insert), QStringLiteral("เพิ่ม")},
        {QString::fromLatin1(AuditKinds::Update), QStringLiteral("แก้ไข")},
        {QString::fromLatin1(AuditKinds::Delete), QStringLiteral("ลบ")},
        {QString::fromLatin1(AuditKinds::Open), QStringLiteral("เปิดดู")},
        {QString::fromLatin1(AuditKinds::Print), QStringLiteral("พิมพ์")},
        {QString::fromLatin1(AuditKinds::Export), QStringLiteral("ส่งออก")},
        {QString::fromLatin1(AuditKinds::LoginFailed), QStringLiteral("เข้าระบบไม่สำเร็จ")},
    };
    // A kind with no label is shown as it is.
    return labels.value(kind, kind);
}

// A user's name is matched whatever its letter case: the trail keeps it in lower case.
void SetAuditUser(const QString& user) { auditUser() = user.trimmed().toLower(); }

QString AuditUser() { return auditUser(); }

QString AuditComputer()
{
    // Computed once per process and cut to 64 characters, the same limit the server function
    // applies to its computer name.
    static const QString name = QSysInfo::machineHostName().left(64);
    return name;
}

QStringList AuditedTables()
{
    QStringList names;
    for (const AuditedTable& t : auditedTables) names << QString::fromLatin1(t.table);
    return names;
}

// For example, ("customer", "ai") gives audit_customer_ai.
QString AuditTriggerName(const QString& table, const char* suffix)
{
    return QStringLiteral("audit_%1_%2").arg(table, QString::fromLatin1(suffix));
}

// With the 24 tables listed, the embedded engine gives 72 triggers plus chain, frozen and kept,
// which is 75 names. PostgreSQL gives 24 plus audit_trail_frozen, which is 25.
QStringList AuditObjectNames(Engine engine)
{
    QStringList names;
    for (const AuditedTable& a : auditedTables) {
        const QString table = QString::fromLatin1(a.table);
        if (engine == Engine::PostgreSql) names << AuditTriggerName(table, "row");
        else names << AuditTriggerName(table, "ai") << AuditTriggerName(table, "au") << AuditTriggerName(table, "ad");
    }
    if (engine == Engine::PostgreSql) names << QStringLiteral("audit_trail_frozen");
    else names << QStringLiteral("audit_trail_chain") << QStringLiteral("audit_trail_frozen") << QStringLiteral("audit_trail_kept");
    return names;
}

// Returns statements to run in the order given. On the server, both functions come first because
// the triggers after them call them. Each trigger passes the function four arguments: the key, the
// place of the patient, the hidden columns and the picture columns. All four are lower case, as
// the server stores names given without quotes.
QStringList CreateAuditSql(Engine engine)
{
    QStringList sql;
    if (engine == Engine::PostgreSql) {
        sql << QString::fromUtf8(serverAuditFunction) << QString::fromUtf8(serverFrozenFunction);
        for (const AuditedTable& a : auditedTables) {
            const TableDef* t = FindTable(QString::fromLatin1(a.table));
            QStringList hidden, pictures;
            // Lists are joined with commas, so market passes 'passwd' as hidden, and a table with
            // neither kind passes ''.
            for (const ColumnDef& col : t->columns) {
                if (hiddenColumn(t->name, col.name)) hidden << col.name.toLower();
                if (col.type == ColumnType::Graphic) pictures << col.name.toLower();
            }
            sql << QStringLiteral("CREATE OR REPLACE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON %2 FOR EACH ROW"
                                  " EXECUTE FUNCTION velinka_audit(%3, %4, %5, %6)")
                       .arg(AuditTriggerName(t->name, "row"), t->name, sqlText(t->key.toLower()),
                            sqlText(QString::fromLatin1(a.customer).toLower()), sqlText(hidden.join(QLatin1Char(','))),
                            sqlText(pictures.join(QLatin1Char(','))));
        }
        sql << QStringLiteral("CREATE OR REPLACE TRIGGER audit_trail_frozen BEFORE UPDATE OR DELETE ON audit_trail"
                              " FOR EACH ROW EXECUTE FUNCTION velinka_audit_frozen()");
        return sql;
    }
    // A trigger is made anew: its columns follow the table's declaration.
    for (const AuditedTable& a : auditedTables) {
        const TableDef* t = FindTable(QString::fromLatin1(a.table));
        // The statement is DROP TRIGGER IF EXISTS followed by CREATE TRIGGER, so running the list
        // again on a file that already has the triggers does not fail.
        for (const char* suffix : {"ai", "au", "ad"}) sql << QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoted(AuditTriggerName(t->name, suffix)));
        sql << embeddedTriggers(*t, QString::fromLatin1(a.customer));
    }
    // After each trail insert, including those made by the audit triggers, this trigger hashes the
    // new row against the row with the next lower ID and points the seal at it. The frozen trigger
    // lets this UPDATE through because the new row's HASH is still empty.
    sql << QStringLiteral("DROP TRIGGER IF EXISTS audit_trail_chain")
        << QStringLiteral("CREATE TRIGGER audit_trail_chain AFTER INSERT ON audit_trail WHEN velinka_auditing() BEGIN"
                          " UPDATE audit_trail SET HASH = velinka_audit_hash((SELECT HASH FROM audit_trail WHERE ID < new.ID"
                          " ORDER BY ID DESC LIMIT 1), new.ID, new.AT, new.USRNAME, new.COMPUTER, new.KIND, new.TBL,"
                          " new.ROW_KEY, new.CUSTOMER, new.OLD_VALUES, new.NEW_VALUES) WHERE ID = new.ID;"
                          " INSERT OR REPLACE INTO audit_seal (AUTO, LAST_ID, LAST_HASH) SELECT 1, ID, HASH FROM audit_trail"
                          " WHERE ID = new.ID; END")
        << QStringLiteral("DROP TRIGGER IF EXISTS audit_trail_frozen")
        // The row's seal is written once, by the trigger above; a sealed row
        // is neither changed nor removed by the program.
        << QStringLiteral("CREATE TRIGGER audit_trail_frozen BEFORE UPDATE ON audit_trail WHEN coalesce(old.HASH, '') <> '' BEGIN"
                          " SELECT RAISE(ABORT, 'audit_trail: a recorded row is never changed'); END")
        << QStringLiteral("DROP TRIGGER IF EXISTS audit_trail_kept")
        // A copy of a whole database (which records nothing) replaces the
        // trail of the new file's own making by the one it copies.
        << QStringLiteral("CREATE TRIGGER audit_trail_kept BEFORE DELETE ON audit_trail WHEN velinka_auditing() BEGIN"
                          " SELECT RAISE(ABORT, 'audit_trail: a recorded row is never removed'); END");
    return sql;
}

// Must be called on each SQLite handle before any audited table is written. It stops at the first
// registration that fails, and the functions already registered stay registered. The const is cast
// away only because SQLite stores user data as void*; auditingFunction only reads it.
bool RegisterAuditFunctions(sqlite3* db, const Connection* connection)
{
    struct Fn {
        const char* name;
        int args;
        void (*f)(sqlite3_context*, int, sqlite3_value**);
        bool withConnection;
    };
    const Fn functions[] = {
        {"velinka_auditing", 0, auditingFunction, true}, {"velinka_user", 0, userFunction, false},
        {"velinka_computer", 0, computerFunction, false}, {"velinka_now", 0, nowFunction, false},
        {"velinka_audit_hash", hashedColumnCount + 1, hashFunction, false},
    };
    for (const Fn& fn : functions)
        if (sqlite3_create_function_v2(db, fn.name, fn.args, SQLITE_UTF8, fn.withConnection ? const_cast<Connection*>(connection) : nullptr,
                                       fn.f, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    return true;
}

// Writes one event row directly, with OLD_VALUES null and the detail in NEW_VALUES. On the
// embedded engine, the chain trigger still hashes the row when auditing is on.
DbStatus RecordEvent(const Connection& c, const AuditEvent& e)
{
    const QString sql = QStringLiteral(
        "insert into audit_trail (AT, USRNAME, COMPUTER, KIND, TBL, ROW_KEY, CUSTOMER, OLD_VALUES, NEW_VALUES)"
        " values (:pat, :puser, :pcomputer, :pkind, :ptbl, :pkey, :pcustomer, null, :pnew)");
    // A detail such as {document: receipt} becomes compact JSON text. An empty detail is stored as
    // NULL.
    const QString detail = e.detail.isEmpty() ? QString()
                                              : QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(e.detail))
                                                                      .toJson(QJsonDocument::Compact));
    // A visit's event names its patient, read from the visit when not given.
    QString customer = e.customer;
    // The lookup happens only for service events that have a key but no patient. If it fails or
    // finds no row, the patient stays empty and the event is still written.
    if (customer.isEmpty() && e.table == QLatin1String("service") && !e.key.isEmpty()) {
        const DbResult<std::optional<QVariant>> owner =
            FetchValue(c, QStringLiteral("select CUST_NO from service where SERV_NO = :pno"), {{"pno", e.key}});
        if (owner && owner->has_value()) customer = (*owner)->toString();
    }
    // Missing values default to now and to AuditUser. The key is cut to 40 characters, as the
    // server does, and an empty patient or detail becomes NULL.
    auto insert = [&] {
        return Execute(c, sql,
                       {{"pat", e.at.isEmpty() ? QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : e.at},
                        {"puser", e.user.isEmpty() ? AuditUser() : e.user},
                        {"pcomputer", AuditComputer()},
                        {"pkind", e.kind},
                        {"ptbl", e.table},
                        {"pkey", e.key.left(40)},
                        {"pcustomer", customer.isEmpty() ? QVariant() : QVariant(customer)},
                        {"pnew", detail.isEmpty() ? QVariant() : QVariant(detail)}});
    };
    // Inside the caller's transaction, the event commits or rolls back with the caller's work.
    // Otherwise it gets a transaction of its own.
    if (c.inWriteTransaction()) {
        const DbResult<int> done = insert();
        if (!done) return done.failure();
        return Succeeded();
    }
    WriteTransaction tx(c);
    if (!tx.isActive()) return tx.failure();
    const DbResult<int> done = insert();
    if (!done) return done.failure();
    return tx.commitStatus();
}

namespace {

// The process-wide queue of accesses noted but not yet written. Only WriteNotedAccesses clears it,
// and only after a commit succeeds.
QList<AuditEvent>& notedAccesses()
{
    static QList<AuditEvent> noted;
    return noted;
}

// The timer that writes the looks noted, made with the application.
QTimer* accessWriter()
{
    // The QPointer becomes null when the application destroys the timer, so a later call makes a
    // new timer only while an application exists.
    static QPointer<QTimer> timer;
    // Without a QCoreApplication this returns null, and NoteAccess then writes at once.
    if (!timer && QCoreApplication::instance()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [] {
            // The timer's write does not wait on locks. If it fails, the queue is kept and the
            // write is tried again 5 seconds later.
            if (!WriteNotedAccesses(LockWait::None)) timer->start(5000);
        });
        // At quit, one last write waits as the default LockWait allows. Its result is ignored.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [] { (void)WriteNotedAccesses(); });
    }
    return timer;
}

// Looks kept while the file cannot be written, at the most: the oldest go first.
constexpr int MaxNotedAccesses = 10000;

} // namespace

// Who and when are filled in at the moment of noting, so a delayed write keeps them. Once the
// queue holds 10000 entries, each new entry drops the oldest. A write is scheduled one second
// later unless one is already pending, so ten notes within 300 ms are written in one transaction.
void NoteAccess(AuditEvent event)
{
    if (event.user.isEmpty()) event.user = AuditUser();
    if (event.at.isEmpty()) event.at = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QList<AuditEvent>& noted = notedAccesses();
    if (noted.size() >= MaxNotedAccesses) {
        qWarning("audit trail: %d looks could not be written; the oldest is dropped", int(noted.size()));
        noted.removeFirst();
    }
    noted.append(std::move(event));
    QTimer* writer = accessWriter();
    if (!writer) {
        (void)WriteNotedAccesses();
    } else if (!writer->isActive()) {
        writer->start(1000);
    }
}

void NotePrinted(const QString& table, const QString& key, const QString& document)
{
    // A print with no key notes nothing. For the customer table the key is also the patient, and
    // the detail names the document.
    if (key.isEmpty()) return;
    NoteAccess({QString::fromLatin1(AuditKinds::Print), table, key,
                table == QLatin1String("customer") ? key : QString(), {{QStringLiteral("document"), document}}});
}

// Opens its own Connection. With LockWait::None it sets a 50 ms lock or busy timeout, so a locked
// database fails quickly instead of waiting. All queued events go in one transaction, and
// RecordEvent sees it and opens none of its own. Any failure returns before the clear, so the
// whole queue is kept for the next try.
DbStatus WriteNotedAccesses(LockWait wait)
{
    QList<AuditEvent>& noted = notedAccesses();
    if (noted.isEmpty()) return Succeeded();
    const Connection c;
    if (wait == LockWait::None && c.isOpen())
        QSqlQuery(c.db()).exec(c.engine() == Engine::PostgreSql ? QStringLiteral("SET lock_timeout = 50")
                                                                : QStringLiteral("PRAGMA busy_timeout = 50"));
    WriteTransaction tx(c);
    if (!tx.isActive()) return tx.failure();
    for (const AuditEvent& e : std::as_const(noted))
        if (const DbStatus written = RecordEvent(c, e); !written) return written;
    if (const DbStatus committed = tx.commitStatus(); !committed) return committed;
    noted.clear();
    return Succeeded();
}

// Returns findings in Thai, and an empty list when the chain is intact. Each row's stored hash is
// compared with a recomputation from the previous row's stored hash. One altered row therefore
// gives one finding, not one for every later row. If row 5 is deleted, row 6 no longer matches row
// 4's hash and is reported.
DbResult<QStringList> CheckAuditChain(const Connection& c)
{
    QStringList findings;
    if (c.engine() != Engine::Embedded) return findings; // the server's grants keep it
    // No columns means the file has no audit_trail table.
    if (ExistingColumns(c, QStringLiteral("audit_trail")).isEmpty()) return findings; // a file made before the trail
    // The seal first: the rows it names were written before it, whatever
    // other computers add while the rows are read (only those are checked).
    const DbResult<std::optional<QVariantMap>> seal = FetchRow(c, QStringLiteral("select LAST_ID, LAST_HASH from audit_seal where AUTO = 1"));
    if (!seal) return seal.failure();
    const bool sealed = seal->has_value();
    // Without a seal, sealedId is 0, every row is read, and the checks after the loop report
    // nothing.
    const qint64 sealedId = sealed ? (**seal).value(QStringLiteral("LAST_ID")).toLongLong() : 0;
    const QString sealedHash = sealed ? (**seal).value(QStringLiteral("LAST_HASH")).toString() : QString();
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1, HASH FROM audit_trail%2 ORDER BY ID")
                            .arg(QLatin1String(hashedColumns), sealed ? QStringLiteral(" WHERE ID <= %1").arg(sealedId) : QString());
    if (!q.exec(sql)) return FailureOf(q.lastError(), sql);
    // An empty start matches the chain trigger's first row, whose NULL previous hash is hashed as
    // empty text.
    QString previous;
    qint64 lastId = 0;
    while (q.next()) {
        QVariantList fields;
        for (int i = 0; i < hashedColumnCount; ++i) fields << q.value(i);
        const QString stored = q.value(hashedColumnCount).toString();
        lastId = q.value(0).toLongLong();
        if (stored.isEmpty())
            findings << QStringLiteral("บันทึกการใช้งานแถวที่ %1 ไม่มีตราประทับ (ถูกเพิ่มนอกโปรแกรม)").arg(lastId);
        else if (stored != rowHash(previous, fields))
            findings << QStringLiteral("บันทึกการใช้งานแถวที่ %1 ถูกแก้ไข หรือแถวก่อนหน้าถูกลบ").arg(lastId);
        previous = stored;
    }
    // Catches an error raised while stepping through the rows, which exec alone does not report.
    if (q.lastError().isValid()) return FailureOf(q.lastError(), sql);
    q.finish();
    // Rows removed from the end: the seal names a row that is not there.
    if (sealedId > lastId)
        findings << (sealedId == lastId + 1 ? QStringLiteral("บันทึกการใช้งานแถวที่ %1 ถูกลบ").arg(sealedId)
                                            : QStringLiteral("บันทึกการใช้งานแถวที่ %1 ถึง %2 ถูกลบ").arg(lastId + 1).arg(sealedId));
    else if (sealed && previous != sealedHash)
        findings << QStringLiteral("บันทึกการใช้งานแถวสุดท้าย (แถวที่ %1) ไม่ตรงกับตราประทับของบันทึก").arg(lastId);
    return findings;
}

// Gives each trail row that has no hash its hash, in ID order, chained from the stored hashes
// before it. It then points the seal at the last row. The frozen trigger lets these updates
// through because their HASH is empty, and the chain trigger does not fire because it runs only on
// insert.
DbStatus SealAuditTrail(const Connection& c)
{
    if (c.engine() != Engine::Embedded) return Succeeded();
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1, HASH FROM audit_trail ORDER BY ID").arg(QLatin1String(hashedColumns));
    if (!q.exec(sql)) return FailureOf(q.lastError(), sql);
    QString previous;
    qint64 lastId = 0;
    while (q.next()) {
        QString hash = q.value(hashedColumnCount).toString();
        if (hash.isEmpty()) {
            QVariantList fields;
            for (int i = 0; i < hashedColumnCount; ++i) fields << q.value(i);
            hash = rowHash(previous, fields);
            const DbResult<int> n = Execute(c, QStringLiteral("update audit_trail set HASH = :phash where ID = :pid"),
                                            {{"phash", hash}, {"pid", q.value(0)}});
            if (!n) return n.failure();
        }
        previous = hash;
        lastId = q.value(0).toLongLong();
    }
    if (q.lastError().isValid()) return FailureOf(q.lastError(), sql);
    q.finish();
    // An empty trail leaves any existing seal untouched.
    if (lastId == 0) return Succeeded();
    const DbResult<int> sealed = Execute(c, QStringLiteral("insert or replace into audit_seal (AUTO, LAST_ID, LAST_HASH) values (1, :pid, :phash)"),
                                         {{"pid", lastId}, {"phash", previous}});
    if (!sealed) return sealed.failure();
    return Succeeded();
}
