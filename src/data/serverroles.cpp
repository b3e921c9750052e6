/*
 * Builds and applies the server-side access scheme: group roles per database, table grants per
 * user level, and login roles for each user. Every role name starts with a prefix hashed from the
 * database name, so several databases on one server keep separate roles. InstallServerRoles runs,
 * as the owner and in one transaction, the statements of ServerRoleStatements: group roles,
 * database rights, revokes and then grants, and the definer functions. Level 1 then calls
 * SaveUserRole and DropRolesOfUsersGone, which go through those functions. A user marked for a new
 * password calls SetOwnPassword, which also clears that mark.
 */
#include "data/serverroles.h"

#include "data/connection.h"
#include "data/schema.h"

#include <QCryptographicHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>

namespace {

// The server takes names of up to 63 bytes.
constexpr int MaxRoleBytes = 63;

// These privilege lists are later split on exactly ", ", so any new list must keep that separator.
const QString Read = QStringLiteral("select");
const QString Write = QStringLiteral("insert, update, delete");

// The columns of a declared table but the ones named.
QStringList columnsBut(const QString& table, const QStringList& left)
{
    // Empty when no declared table has exactly this name; the name comparison is case-sensitive.
    QStringList columns;
    for (const TableDef& t : Tables())
        if (t.name == table) {
            // Tracks whether the table has an AutoInc column; without one the server table carries
            // the extra rowid counter, which must then be granted too.
            bool counter = false;
            for (const ColumnDef& c : t.columns) {
                // The columns to leave out are matched case-insensitively. For example, market
                // without PASSWD gives every other column of market.
                if (!left.contains(c.name, Qt::CaseInsensitive)) columns << c.name;
                counter = counter || c.type == ColumnType::AutoInc;
            }
            // Added after the declared columns, once per matching table.
            if (!counter) columns << QStringLiteral("rowid"); // the server's row number of a table without a counter
        }
    return columns;
}

// One line of the table below: the levels ("0" every user, "1235" ...),
// the tables, what they may do with them.
struct GrantLine {
    // One digit per level. Each digit becomes a separate grant in ServerGrants, and "0" goes to
    // the shared user group that every level role is a member of.
    QString levels;
    QStringList tables;
    QString privileges;
    // Empty means the privileges cover the whole table; otherwise they are limited to these
    // columns.
    QStringList columns = {};
};

// What each level's screens read and write. Every level reads the data its
// screens and searches show; the writes follow the menu of the levels:
// the customer registry at every level; the reference registries (items
// and their prices, drug types, usage, diseases, product sets, doctors,
// employees, suppliers) at levels 1 to 3; the visit screen at 1, 2, 3 and
// 5, whose header only levels 1 to 3 delete; goods received and sales at
// levels 1 to 4, whose header only levels 1 to 3 delete; quotations,
// debtors and creditors at levels 1 to 3; the users, the clinic's settings
// and the audit trail's reading at level 1 only.
const QList<GrantLine>& grantLines()
{
    // Built once on first call. Because columnsBut reads Tables(), the schema declaration must be
    // available by then.
    static const QList<GrantLine> lines = {
        {QStringLiteral("0"), {QStringLiteral("market")}, Read, columnsBut(QStringLiteral("market"), {QStringLiteral("PASSWD")})},
        {QStringLiteral("0"),
         {QStringLiteral("quorvexsys"), QStringLiteral("sevrsys"), QStringLiteral("payment_qr"), QStringLiteral("scale"),
          QStringLiteral("schema_stamp")},
         Read},
        {QStringLiteral("0"), {QStringLiteral("audit_trail")}, QStringLiteral("insert")},
        {QStringLiteral("1"), {QStringLiteral("audit_trail")}, Read},
        {QStringLiteral("1"), {QStringLiteral("market")}, QStringLiteral("select, insert, update")},
        {QStringLiteral("1"),
         {QStringLiteral("quorvexsys"), QStringLiteral("sevrsys"), QStringLiteral("payment_qr"), QStringLiteral("scale")},
         QStringLiteral("insert, update")},
        {QStringLiteral("12345"),
         {QStringLiteral("customer"), QStringLiteral("supply"), QStringLiteral("maker"), QStringLiteral("sale"),
          QStringLiteral("product"), QStringLiteral("type"), QStringLiteral("how"), QStringLiteral("sickness"),
          QStringLiteral("suit"), QStringLiteral("suit1"), QStringLiteral("service"), QStringLiteral("service1"),
          QStringLiteral("lap"), QStringLiteral("quo_serv"), QStringLiteral("quo_serv1"), QStringLiteral("invoice"),
          QStringLiteral("invoice1"), QStringLiteral("order0"), QStringLiteral("order1"), QStringLiteral("tmpord"),
          QStringLiteral("tmpord1"), QStringLiteral("quotation"), QStringLiteral("quotation1"), QStringLiteral("que"),
          QStringLiteral("bill_pay"), QStringLiteral("stock_balance")},
         Read},
        {QStringLiteral("12345"), {QStringLiteral("customer")}, Write},
        {QStringLiteral("12345"), {QStringLiteral("que")}, QStringLiteral("insert, update")},
        {QStringLiteral("123"),
         {QStringLiteral("supply"), QStringLiteral("maker"), QStringLiteral("sale"), QStringLiteral("product"),
          QStringLiteral("type"), QStringLiteral("how"), QStringLiteral("sickness"), QStringLiteral("suit"),
          QStringLiteral("suit1")},
         Write},
        {QStringLiteral("1235"), {QStringLiteral("service")}, QStringLiteral("insert, update")},
        {QStringLiteral("123"), {QStringLiteral("service")}, QStringLiteral("delete")},
        {QStringLiteral("1235"), {QStringLiteral("service1"), QStringLiteral("lap")}, Write},
        {QStringLiteral("1234"), {QStringLiteral("order0"), QStringLiteral("invoice")}, QStringLiteral("insert, update")},
        {QStringLiteral("123"), {QStringLiteral("order0"), QStringLiteral("invoice")}, QStringLiteral("delete")},
        {QStringLiteral("1234"), {QStringLiteral("order1"), QStringLiteral("invoice1")}, Write},
        {QStringLiteral("123"), {QStringLiteral("quotation"), QStringLiteral("quotation1"), QStringLiteral("bill_pay")}, Write},
    };
    // The order of lines does not matter: every grant is added after all revokes, and grants only
    // add up.
    return lines;
}

// Doubles any embedded double quote. For example, a"b becomes "a""b", so the name is taken as one
// exact identifier.
QString quoted(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"'); }

// Doubles embedded single quotes. For example, O'Neil becomes 'O''Neil'.
QString literal(const QString& text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); }

// The functions by which level 1 manages the roles of users. They run as
// the owner (who may make roles) and refuse any role that is not a user
// role of this database; the prefix is worked out on the server from the
// database's name, as RolePrefix() does.
QStringList functionStatements(const QString& prefix)
{
    // The prefix is worked out again inside each function from current_database(). Both sides use
    // lowercase hex of the MD5, so it agrees with RolePrefix for the same database name.
    const QString pre = QStringLiteral("'vk' || left(md5(current_database()), 8) || '_'");
    // %1 is the role expression tested and %2 the prefix expression. A role counts as a user role
    // only with the u_ or x_ form that UserRoleName produces.
    const QString isUserRole = QStringLiteral("(starts_with(%1, %2 || 'u_') OR starts_with(%1, %2 || 'x_'))");
    // After arg fills the numbered placeholders, each doubled percent sign becomes the single one
    // that format() and RAISE read. The save function renames the old role only when the old role
    // exists and the new name is free. It creates the new role if it is missing and sets a
    // password only from a SCRAM verifier. It grants the user group and exactly the level role
    // equal to p_level, revoking the other four; a level outside 1 to 5 leaves none. It grants or
    // revokes the new-password mark as asked.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION velinka_save_user_role(p_old text, p_new text, p_verifier text,"
                       " p_level int, p_must_change boolean) RETURNS void LANGUAGE plpgsql SECURITY DEFINER"
                       " SET search_path = pg_catalog AS $$\n"
                       "DECLARE pre text := %1; n int;\n"
                       "BEGIN\n"
                       "  IF NOT %2 THEN RAISE EXCEPTION 'not a user role of this database: %%', p_new; END IF;\n"
                       "  IF coalesce(p_old, '') <> '' AND p_old <> p_new THEN\n"
                       "    IF NOT %3 THEN RAISE EXCEPTION 'not a user role of this database: %%', p_old; END IF;\n"
                       "    IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_old)"
                       " AND NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_new) THEN\n"
                       "      EXECUTE format('ALTER ROLE %%I RENAME TO %%I', p_old, p_new);\n"
                       "    END IF;\n"
                       "  END IF;\n"
                       "  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_new) THEN\n"
                       "    EXECUTE format('CREATE ROLE %%I LOGIN INHERIT', p_new);\n"
                       "  END IF;\n"
                       "  IF coalesce(p_verifier, '') <> '' THEN\n"
                       "    IF NOT starts_with(p_verifier, 'SCRAM-SHA-256$') THEN RAISE EXCEPTION 'not a SCRAM verifier'; END IF;\n"
                       "    EXECUTE format('ALTER ROLE %%I PASSWORD %%L', p_new, p_verifier);\n"
                       "  END IF;\n"
                       "  EXECUTE format('GRANT %%I TO %%I', pre || 'user', p_new);\n"
                       "  FOR n IN 1..5 LOOP\n"
                       "    IF n = p_level THEN EXECUTE format('GRANT %%I TO %%I', pre || 'level' || n, p_new);\n"
                       "    ELSIF pg_has_role(p_new, pre || 'level' || n, 'MEMBER') THEN"
                       " EXECUTE format('REVOKE %%I FROM %%I', pre || 'level' || n, p_new);\n"
                       "    END IF;\n"
                       "  END LOOP;\n"
                       "  IF p_must_change THEN EXECUTE format('GRANT %%I TO %%I', pre || 'newpass', p_new);\n"
                       "  ELSIF pg_has_role(p_new, pre || 'newpass', 'MEMBER') THEN EXECUTE format('REVOKE %%I FROM %%I', pre || 'newpass', p_new);\n"
                       "  END IF;\n"
                       "END $$")
            .arg(pre, isUserRole.arg(QStringLiteral("p_new"), QStringLiteral("pre")),
                 isUserRole.arg(QStringLiteral("p_old"), QStringLiteral("pre")))
            .replace(QLatin1String("%%"), QLatin1String("%")),
        QStringLiteral("CREATE OR REPLACE FUNCTION velinka_drop_user_role(p_role text) RETURNS void LANGUAGE plpgsql"
                       " SECURITY DEFINER SET search_path = pg_catalog AS $$\n"
                       "DECLARE pre text := %1;\n"
                       "BEGIN\n"
                       "  IF NOT %2 THEN RAISE EXCEPTION 'not a user role of this database: %%', p_role; END IF;\n"
                       "  EXECUTE format('DROP ROLE IF EXISTS %%I', p_role);\n"
                       "END $$")
            .arg(pre, isUserRole.arg(QStringLiteral("p_role"), QStringLiteral("pre")))
            .replace(QLatin1String("%%"), QLatin1String("%")),
        // The mark is cleared for the one who logged in, once they set
        // their own password (which a role may always do).
        QStringLiteral("CREATE OR REPLACE FUNCTION velinka_new_password_set() RETURNS void LANGUAGE plpgsql"
                       " SECURITY DEFINER SET search_path = pg_catalog AS $$\n"
                       "DECLARE pre text := %1;\n"
                       "BEGIN\n"
                       "  IF %2 AND pg_has_role(session_user, pre || 'newpass', 'MEMBER') THEN\n"
                       "    EXECUTE format('REVOKE %%I FROM %%I', pre || 'newpass', session_user);\n"
                       "  END IF;\n"
                       "END $$")
            .arg(pre, isUserRole.arg(QStringLiteral("session_user::text"), QStringLiteral("pre")))
            .replace(QLatin1String("%%"), QLatin1String("%")),
        QStringLiteral("REVOKE ALL ON FUNCTION velinka_save_user_role(text, text, text, int, boolean),"
                       " velinka_drop_user_role(text), velinka_new_password_set() FROM PUBLIC"),
        QStringLiteral("GRANT EXECUTE ON FUNCTION velinka_save_user_role(text, text, text, int, boolean),"
                       " velinka_drop_user_role(text) TO %1")
            .arg(quoted(prefix + QStringLiteral("level1"))),
        QStringLiteral("GRANT EXECUTE ON FUNCTION velinka_new_password_set() TO %1").arg(quoted(prefix + QStringLiteral("user"))),
    };
}

// Runs a statement as it is (the server prepares no DDL).
DbStatus run(const Connection& c, const QString& sql)
{
    // A failure keeps the first 120 characters of the statement in its text, to show which step
    // failed.
    QSqlQuery q(c.db());
    if (q.exec(sql)) return Succeeded();
    return FailureOf(q.lastError(), sql.left(120));
}

} // namespace

const QList<TableGrant>& ServerGrants()
{
    // Expands each line into one grant per level digit and table. For example, "1234" over order0
    // and invoice gives 8 grants, each with privileges ["insert", "update"]. The digit '0' gives
    // level 0.
    static const QList<TableGrant> grants = [] {
        QList<TableGrant> out;
        for (const GrantLine& line : grantLines())
            for (const QChar level : line.levels)
                for (const QString& table : line.tables)
                    out.append({level.digitValue(), table, line.privileges.split(QStringLiteral(", ")), line.columns});
        return out;
    }();
    return grants;
}

QString RolePrefix(const QString& database)
{
    // "vk", then the first 8 hex digits of the MD5 of the UTF-8 name, then "_": 11 bytes in all.
    return QStringLiteral("vk") + QString::fromLatin1(QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Md5).toHex().left(8)) +
           QLatin1Char('_');
}

QString UserRoleName(const QString& database, const QString& user)
{
    const QString lower = user.toLower();
    const QString prefix = RolePrefix(database);
    const QString plain = prefix + QStringLiteral("u_") + lower;
    // With the 11-byte prefix and "u_", a lowercased name of up to 50 UTF-8 bytes stays readable.
    // Longer names get "x_" and the 32-hex MD5 of the name, 45 bytes in all. Names are lowercased
    // first, so users differing only in case share one role.
    if (plain.toUtf8().size() <= MaxRoleBytes) return plain;
    return prefix + QStringLiteral("x_") + QString::fromLatin1(QCryptographicHash::hash(lower.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString LevelRoleName(const QString& database, int level)
{
    // Level 0, or any value outside 1 to 5, names the shared user group, which holds the grants of
    // level "0".
    return RolePrefix(database) + (level >= 1 && level <= 5 ? QStringLiteral("level%1").arg(level) : QStringLiteral("user"));
}

QString NewPasswordRoleName(const QString& database) { return RolePrefix(database) + QStringLiteral("newpass"); }

bool IsUserRoleName(const QString& database, const QString& role)
{
    const QString prefix = RolePrefix(database);
    // Tests only the prefix and the u_ or x_ mark, the same rule the server functions use. The
    // group roles user, newpass and levelN share the prefix but fail it.
    return role.startsWith(prefix + QStringLiteral("u_")) || role.startsWith(prefix + QStringLiteral("x_"));
}

QStringList ServerRoleStatements(const QString& database, const QStringList& tables)
{
    const QString prefix = RolePrefix(database);
    // user and newpass come first so that they exist before the level roles are made members of
    // user.
    QStringList groups{prefix + QStringLiteral("user"), prefix + QStringLiteral("newpass")};
    for (int level = 1; level <= 5; ++level) groups << LevelRoleName(database, level);
    QStringList sql;
    // The DO block checks pg_roles before CREATE ROLE, so running these statements again makes
    // nothing twice.
    for (const QString& role : groups)
        sql << QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = %1) THEN"
                              " CREATE ROLE %2 NOLOGIN; END IF; END $$")
                   .arg(literal(role), quoted(role));
    // Each level role becomes a member of the user group and so inherits the level-0 grants and
    // the database rights given below.
    for (int level = 1; level <= 5; ++level)
        sql << QStringLiteral("GRANT %1 TO %2").arg(quoted(prefix + QStringLiteral("user")), quoted(LevelRoleName(database, level)));
    // Only the users of the clinic connect; PUBLIC loses what it had.
    sql << QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(quoted(database))
        << QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(quoted(database), quoted(prefix + QStringLiteral("user")));
    // What a role had is taken back first: a grant removed from the table
    // is removed from the server.
    QStringList levelRoles;
    // Level 0 stands for the user group, so the revoke covers it and all five levels.
    for (int level = 0; level <= 5; ++level) levelRoles << quoted(LevelRoleName(database, level));
    for (const QString& table : tables)
        sql << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC, %2").arg(quoted(table.toLower()), levelRoles.join(QStringLiteral(", ")));
    for (const TableGrant& g : ServerGrants()) {
        // Grants for tables the caller did not list are skipped. This keeps GRANT from naming a
        // table that may not exist on this server.
        if (!tables.contains(g.table, Qt::CaseInsensitive)) continue;
        QStringList columns;
        for (const QString& c : g.columns) columns << quoted(c.toLower());
        // A column grant puts the column list after each privilege. For example, the market line
        // gives SELECT ("usrname", ...) rather than one list for the whole grant.
        const QString columnList = columns.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(columns.join(QStringLiteral(", ")));
        QStringList privileges;
        for (const QString& p : g.privileges) privileges << p.toUpper() + columnList;
        sql << QStringLiteral("GRANT %1 ON %2 TO %3")
                   .arg(privileges.join(QStringLiteral(", ")), quoted(g.table.toLower()), quoted(LevelRoleName(database, g.level)));
    }
    // The functions go last because their EXECUTE grants name the level1 and user roles made
    // above.
    sql << functionStatements(prefix);
    return sql;
}

DbStatus InstallServerRoles(const Connection& owner)
{
    // The tables to cover include the two extra server tables and every declared table kept in the
    // file. Working tables are per connection and are left out.
    if (!owner.isOpen()) return owner.openFailure();
    QStringList tables{QStringLiteral("schema_stamp"), QStringLiteral("stock_balance")};
    for (const TableDef& t : Tables())
        if (!t.memory) tables << t.name;
    WriteTransaction tx(owner);
    if (!tx.isActive()) return tx.failure();
    // Stops at the first failing statement and returns it without committing.
    for (const QString& sql : ServerRoleStatements(owner.location().database, tables))
        if (const DbStatus done = run(owner, sql); !done) return done;
    return tx.commitStatus();
}

DbResult<bool> ServerRolesInstalled(const Connection& c)
{
    // Any other engine has no roles and reports false, not a failure.
    if (c.engine() != Engine::PostgreSql) return false;
    const DbResult<std::optional<QVariant>> n = FetchValue(
        c, QStringLiteral("select count(*) from pg_roles where rolname = :prole"), {{"prole", LevelRoleName(c.location().database, 0)}});
    if (!n) return n.failure();
    // A missing row or a count of zero both give false.
    return *n && (*n)->toInt() > 0;
}

QString ScramVerifier(const Connection& c, const QString& role, const QString& password)
{
    // Only a libpq connection handle can make the verifier. With any other driver or handle type,
    // or a null connection, the result is empty and the callers report a failure.
    const QVariant handle = c.db().driver() ? c.db().driver()->handle() : QVariant();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0) return {};
    PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
    if (!conn) return {};
    // libpq builds the SCRAM verifier on the client, with the role name as input, so the plain
    // password is not sent to the server. The returned buffer belongs to libpq and is freed with
    // PQfreemem.
    char* made = PQencryptPasswordConn(conn, password.toUtf8().constData(), role.toUtf8().constData(), "scram-sha-256");
    if (!made) return {};
    const QString verifier = QString::fromUtf8(made);
    PQfreemem(made);
    return verifier;
}

DbStatus SaveUserRole(const Connection& c, const QString& oldUser, const QString& user, const QString& password, int level,
                      bool mustChange)
{
    const QString database = c.location().database;
    const QString role = UserRoleName(database, user);
    QString verifier;
    // An empty password sends an empty verifier, and the save function then keeps the role's
    // current password.
    if (!password.isEmpty()) {
        verifier = ScramVerifier(c, role, password);
        if (verifier.isEmpty())
            return DbFailure{FailureKind::Other, QStringLiteral("the client library made no password verifier"), QStringLiteral("SaveUserRole")};
    }
    const DbResult<int> done =
        Execute(c, QStringLiteral("select velinka_save_user_role(:pold, :pnew, :pverifier, :plevel, :pmust)"),
                {{"pold", oldUser.isEmpty() ? QString() : UserRoleName(database, oldUser)},
                 {"pnew", role},
                 {"pverifier", verifier},
                 {"plevel", level},
                 {"pmust", mustChange}});
    if (!done) return done.failure();
    return Succeeded();
}

DbResult<QStringList> DropRolesOfUsersGone(const Connection& c)
{
    const QString database = c.location().database;
    // Every user still in market keeps its role; all other user roles of this database's prefix
    // are dropped.
    const DbResult<QList<QVariantList>> users = FetchValueRows(c, QStringLiteral("select USRNAME from market"));
    if (!users) return users.failure();
    QSet<QString> kept;
    for (const QVariantList& u : *users) kept.insert(UserRoleName(database, u.value(0).toString()));
    const DbResult<QList<QVariantList>> roles =
        FetchValueRows(c, QStringLiteral("select rolname from pg_roles where starts_with(rolname, :pprefix)"),
                       {{"pprefix", RolePrefix(database)}});
    if (!roles) return roles.failure();
    QStringList dropped;
    for (const QVariantList& r : *roles) {
        const QString role = r.value(0).toString();
        // Group roles share the prefix but are not user roles, so they are never dropped here.
        if (!IsUserRoleName(database, role) || kept.contains(role)) continue;
        const DbResult<int> done = Execute(c, QStringLiteral("select velinka_drop_user_role(:prole)"), {{"prole", role}});
        // Stops at the first failure. Roles dropped before it stay dropped.
        if (!done) return done.failure();
        dropped << role;
    }
    return dropped;
}

DbResult<bool> MustSetNewPassword(const Connection& c)
{
    const DbResult<std::optional<QVariant>> v =
        FetchValue(c, QStringLiteral("select pg_has_role(session_user, :prole, 'MEMBER')"),
                   {{"prole", NewPasswordRoleName(c.location().database)}});
    if (!v) return v.failure();
    // No row or a null value counts as no mark.
    return *v && (*v)->toBool();
}

DbStatus SetOwnPassword(const Connection& c, const QString& password)
{
    // The verifier is built for the user name the connection logged in with, while ALTER ROLE acts
    // on CURRENT_USER.
    const QString role = c.location().user;
    const QString verifier = ScramVerifier(c, role, password);
    if (verifier.isEmpty())
        return DbFailure{FailureKind::Other, QStringLiteral("the client library made no password verifier"), QStringLiteral("SetOwnPassword")};
    // Setting the password and clearing the new-password mark commit together or not at all.
    WriteTransaction tx(c);
    if (!tx.isActive()) return tx.failure();
    // The verifier is no secret that a statement's log could give away.
    if (const DbStatus set = run(c, QStringLiteral("ALTER ROLE CURRENT_USER PASSWORD %1").arg(literal(verifier))); !set) return set;
    // The mark is cleared through the definer function, because a user role has no right to revoke
    // its own group membership.
    const DbResult<int> cleared = Execute(c, QStringLiteral("select velinka_new_password_set()"));
    if (!cleared) return cleared.failure();
    return tx.commitStatus();
}

bool IsLoginRefused(const DbFailure& f)
{
    // The client library gives the server's refusal as text, without its
    // SQLSTATE: password authentication failed, no password supplied, no
    // such role, no CONNECT right.
    // A database that is not there is no refused login.
    for (const char* words : {"authentication failed", "no password supplied", "permission denied for database", "28P01", "28000"})
        if (f.text.contains(QLatin1String(words), Qt::CaseInsensitive)) return true;
    // A missing role is recognised only when both parts of the server's message appear. This
    // comparison is case-sensitive, unlike the phrases above.
    return f.text.contains(QLatin1String("role \"")) && f.text.contains(QLatin1String("does not exist"));
}
