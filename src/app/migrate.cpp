#include "app/migrate.h"

#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/audit.h"
#include "data/database.h"
#include "data/fileusers.h"
#include "data/onlinebackup.h"
#include "data/schema.h"
#include "data/serverroles.h"
#include "data/stock.h"
#include "data/textsearch.h"
#include "platform/ui/failures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// A statement that failed: its failure (logged, with its kind), and the
// driver's words, or the words given, to tell.
Refusal statementFailed(const QSqlQuery& q, const QString& sql, const QString& text = QString())
{
    const DbFailure f = FailureOf(q.lastError(), sql);
    return Refused(f, text.isEmpty() ? q.lastError().text() : text);
}

AttemptStatus run(const Connection& c, const QString& sql)
{
    QSqlQuery q(c.db());
    if (q.exec(sql)) return Done{};
    return statementFailed(q, sql, q.lastError().text() + QStringLiteral("\n") + sql);
}

Attempt<qint64> countOf(const Connection& c, const QString& table)
{
    QSqlQuery q(c.db());
    const QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(c.dialect().quote(table));
    if (!q.exec(sql) || !q.next()) return statementFailed(q, sql);
    return q.value(0).toLongLong();
}

// The row count and the totals of a table's number columns, each value
// taken to the satang and added exactly: modulo 2^64, so the same values
// give the same totals, and no clinic's money comes near it.
struct Totals {
    QList<int> at; // where each number column stands in the rows added
    qint64 rows = 0;
    QList<quint64> satang;

    explicit Totals(QList<int> positions) : at(std::move(positions)), satang(at.size(), 0) {}
    void add(const QSqlQuery& row)
    {
        ++rows;
        for (int i = 0; i < at.size(); ++i) satang[i] += quint64(std::llround(row.value(at.at(i)).toDouble() * 100));
    }
    QString text() const
    {
        QStringList values{QString::number(rows)};
        for (const quint64 v : satang) {
            const qint64 signedValue = qint64(v);
            values << QStringLiteral("%1%2.%3")
                          .arg(signedValue < 0 ? QStringLiteral("-") : QString())
                          .arg(std::abs(signedValue / 100))
                          .arg(std::abs(signedValue % 100), 2, 10, QLatin1Char('0'));
        }
        return values.join(QLatin1Char(' '));
    }
};

// The number columns of a table among columns, in the table's order.
QStringList numberColumns(const TableDef& t, const QStringList& columns)
{
    QStringList numbers;
    for (const ColumnDef& col : t.columns)
        if ((col.type == ColumnType::Float || col.type == ColumnType::SmallInt || col.type == ColumnType::Integer) &&
            columns.contains(col.name.toUpper()))
            numbers << col.name.toUpper();
    return numbers;
}

// The rows of one table go to the target through one of these: started
// in the target's transaction, given each row read (its values in the
// order of the columns), finished before the commit. Gone unfinished (a
// failure, a stop), what it sent rolls back with the transaction.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual AttemptStatus start() = 0;
    virtual AttemptStatus add(const QSqlQuery& row) = 0;
    virtual AttemptStatus finish() = 0;
};

// Into a file: many rows to a statement (both engines take 30,000
// parameters a statement).
class InsertedRows final : public RowSink {
public:
    InsertedRows(const Connection& to, const TableDef& t, const QStringList& columns)
        : to_(to), table_(t.name), width_(int(columns.size())), batch_(std::clamp(30000 / width_, 1, 500)), full_(to.db())
    {
        QStringList written;
        for (const QString& c : columns) written << to.dialect().quote(c);
        head_ = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(to.dialect().quote(t.name), written.join(QStringLiteral(", ")));
    }
    AttemptStatus start() override
    {
        if (!full_.prepare(insertOf(batch_))) return statementFailed(full_, QStringLiteral("INSERT INTO ") + table_);
        return Done{};
    }
    AttemptStatus add(const QSqlQuery& row) override
    {
        for (int i = 0; i < width_; ++i) pending_ << row.value(i);
        if (pending_.size() < batch_ * width_) return Done{};
        return write(full_);
    }
    AttemptStatus finish() override
    {
        if (pending_.isEmpty()) return Done{};
        QSqlQuery rest(to_.db());
        if (!rest.prepare(insertOf(int(pending_.size()) / width_))) return statementFailed(rest, QStringLiteral("INSERT INTO ") + table_);
        return write(rest);
    }

private:
    QString insertOf(int rowCount) const
    {
        const QString row = QLatin1Char('(') + QStringList(width_, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
        return head_ + QStringList(rowCount, row).join(QStringLiteral(", "));
    }
    AttemptStatus write(QSqlQuery& out)
    {
        for (int i = 0; i < pending_.size(); ++i) out.bindValue(i, pending_.at(i));
        pending_.clear();
        if (out.exec()) return Done{};
        return statementFailed(out, QStringLiteral("INSERT INTO ") + table_, QStringLiteral("%1: %2").arg(table_, out.lastError().text()));
    }

    const Connection& to_;
    QString table_;
    int width_;
    int batch_;
    QString head_;
    QSqlQuery full_;
    QList<QVariant> pending_; // the values of the rows read and not yet written
};

// A text for a COPY in its text format: a backslash, and the tab, line end
// and carriage return that would end a field or a row, go as escapes.
void appendCopyText(QByteArray& out, const QByteArray& utf8)
{
    for (const char ch : utf8) {
        switch (ch) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += ch;
        }
    }
}

// A floating value as the server reads it back to the same bits: the
// shortest decimal that does.
void appendDouble(QByteArray& out, double d)
{
    if (std::isnan(d)) out += "NaN";
    else if (std::isinf(d)) out += d < 0 ? "-Infinity" : "Infinity";
    else {
        char digits[32];
        const auto [end, ec] = std::to_chars(std::begin(digits), std::end(digits), d);
        out.append(digits, ec == std::errc() ? int(end - digits) : 0);
    }
}

// One value of a column in the text format of a COPY. A value the column's
// type cannot take (a text in a number column) goes as it is read, for the
// server to refuse as it would refuse it in an INSERT.
void appendCopyField(QByteArray& out, const QVariant& v, ColumnType type)
{
    if (v.isNull()) {
        out += "\\N";
        return;
    }
    const int id = v.typeId();
    if (type == ColumnType::Graphic) {
        // bytea in hex, its own backslash escaped for the text format.
        out += "\\\\x";
        out += (id == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8()).toHex();
        return;
    }
    const bool number = type == ColumnType::Float || type == ColumnType::SmallInt || type == ColumnType::Integer ||
                        type == ColumnType::AutoInc;
    if (number && (id == QMetaType::LongLong || id == QMetaType::Int || id == QMetaType::ULongLong || id == QMetaType::UInt)) {
        out += v.toByteArray();
        return;
    }
    if (number && id == QMetaType::Double) {
        const double d = v.toDouble();
        // A whole number in a whole-number column, as a whole number.
        if (type != ColumnType::Float && std::trunc(d) == d && std::abs(d) < 9.0e18) out += QByteArray::number(qint64(d));
        else appendDouble(out, d);
        return;
    }
    appendCopyText(out, id == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8());
}

// Into a server: one COPY ... FROM STDIN on the client library's
// connection, the rows sent a megabyte at a time. The server's row
// triggers fire for each row as for an INSERT.
class CopiedRows final : public RowSink {
public:
    CopiedRows(const Connection& to, const TableDef& t, const QStringList& columns) : to_(to), table_(t.name)
    {
        QStringList written;
        for (const QString& name : columns) {
            written << to.dialect().quote(name);
            const ColumnDef* c = t.column(name);
            types_ << (c ? c->type : ColumnType::Text);
        }
        sql_ = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(to.dialect().quote(t.name), written.join(QStringLiteral(", ")));
    }
    ~CopiedRows() override
    {
        // Ended unfinished: the server refuses the COPY, and the
        // transaction rolls back.
        if (open_) (void)end("stopped");
    }
    AttemptStatus start() override
    {
        conn_ = ServerHandle(to_);
        if (!conn_) return Refused(QStringLiteral("%1: the server connection gives no handle for COPY").arg(table_));
        PGresult* r = PQexec(conn_, sql_.toUtf8().constData());
        const bool copying = PQresultStatus(r) == PGRES_COPY_IN;
        const AttemptStatus status = copying ? AttemptStatus(Done{}) : AttemptStatus(refusedBy(r));
        PQclear(r);
        open_ = copying;
        return status;
    }
    AttemptStatus add(const QSqlQuery& row) override
    {
        for (int i = 0; i < types_.size(); ++i) {
            if (i > 0) buffer_ += '\t';
            appendCopyField(buffer_, row.value(i), types_.at(i));
        }
        buffer_ += '\n';
        return buffer_.size() >= (1 << 20) ? send() : AttemptStatus(Done{});
    }
    AttemptStatus finish() override
    {
        if (AttemptStatus sent = send(); !sent) return sent;
        return end(nullptr);
    }

private:
    AttemptStatus send()
    {
        if (buffer_.isEmpty()) return Done{};
        if (PQputCopyData(conn_, buffer_.constData(), int(buffer_.size())) != 1) return refusedBy(nullptr);
        buffer_.clear();
        return Done{};
    }
    AttemptStatus end(const char* stopped)
    {
        open_ = false;
        AttemptStatus status = PQputCopyEnd(conn_, stopped) == 1 ? AttemptStatus(Done{}) : AttemptStatus(refusedBy(nullptr));
        // The COPY's outcome (a row refused is told here), then nothing.
        while (PGresult* r = PQgetResult(conn_)) {
            if (status && PQresultStatus(r) != PGRES_COMMAND_OK) status = refusedBy(r);
            PQclear(r);
        }
        return status;
    }
    // The server's words and code of a result that failed, or the client
    // library's of a connection that did.
    Refusal refusedBy(const PGresult* r) const
    {
        const QString words = QString::fromUtf8(r ? PQresultErrorMessage(r) : PQerrorMessage(conn_)).trimmed();
        const char* code = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        const QSqlError e(QString(), words, QSqlError::StatementError, QString::fromLatin1(code ? code : ""));
        return Refused(FailureOf(e, QStringLiteral("COPY ") + table_), QStringLiteral("%1: %2").arg(table_, words));
    }

    const Connection& to_;
    QString table_;
    QString sql_;
    QList<ColumnType> types_;
    PGconn* conn_ = nullptr;
    bool open_ = false;
    QByteArray buffer_;
};

AttemptStatus copyTable(const Connection& from, const Connection& to, const TableDef& t, TableCopy* copy, Progress* progress)
{
    // The columns both hold: an older source may lack the newest ones.
    const QSet<QString> source = ExistingColumns(from, t.name);
    QStringList columns;
    for (const ColumnDef& c : t.columns)
        if (source.contains(c.name.toUpper())) columns << c.name.toUpper();
    if (columns.isEmpty()) return Done{}; // a table the source never had
    QStringList read;
    for (const QString& c : columns) read << from.dialect().quote(c);
    qint64 total = 0;
    if (progress) {
        ProgressStep(progress, QStringLiteral("กำลังย้ายตาราง %1 ...").arg(t.name));
        const Attempt<qint64> n = countOf(from, t.name);
        if (!n) return n.refusal();
        total = *n;
    }
    WriteTransaction tx(to);
    if (!tx.isActive()) return Refused(tx.failure(), tx.lastError());
    if (AttemptStatus emptied = run(to, QStringLiteral("DELETE FROM %1").arg(to.dialect().quote(t.name))); !emptied) return emptied;
    QSqlQuery in(from.db());
    in.setForwardOnly(true);
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(read.join(QStringLiteral(", ")), from.dialect().quote(t.name));
    if (!in.exec(select)) return statementFailed(in, select);
    // On a server every statement is a round trip over the network: the
    // rows go in one stream.
    std::unique_ptr<RowSink> out;
    if (to.engine() == Engine::PostgreSql) out = std::make_unique<CopiedRows>(to, t, columns);
    else out = std::make_unique<InsertedRows>(to, t, columns);
    if (AttemptStatus started = out->start(); !started) return started;
    // The source's totals are taken from the very values written.
    QList<int> numbersAt;
    for (const QString& name : numberColumns(t, columns)) numbersAt << int(columns.indexOf(name));
    Totals copied(numbersAt);
    while (in.next()) {
        if (AttemptStatus added = out->add(in); !added) return added;
        copied.add(in);
        if (copied.rows % 500 == 0) {
            ProgressReport(progress, copied.rows, total);
            if (Cancelled(progress)) return CancelledRefusal(); // the transaction rolls back
        }
    }
    if (in.lastError().isValid()) return statementFailed(in, select);
    if (AttemptStatus finished = out->finish(); !finished) return finished;
    out.reset();
    // A counter column copied with its values: the server's next value follows the largest.
    for (const ColumnDef& c : t.columns)
        if (c.type == ColumnType::AutoInc && to.engine() == Engine::PostgreSql && columns.contains(c.name.toUpper()))
            if (AttemptStatus set = run(to, QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), coalesce(max(%3), 0) + 1, false) FROM %4")
                                                .arg(t.name.toLower(), c.name.toLower(), to.dialect().quote(c.name), to.dialect().quote(t.name)));
                !set)
                return set;
    if (const DbStatus committed = tx.commitStatus(); !committed) return Refused(committed.failure(), committed.failure().text);
    copy->rows = copied.rows;
    const QString before = copied.text();
    // A target that cannot be read back is a copy not checked.
    const DbResult<QString> after = NumberTotals(to, t, columns);
    copy->checked = after && before == *after;
    if (!copy->checked) copy->difference = QStringLiteral("%1 / %2").arg(before, after ? *after : QString());
    return Done{};
}

// While a whole database is copied into a new one, its changes are not
// recorded: the embedded file's connection stops recording, and a server's
// audit triggers are turned off (by the owner of the tables, who migrates)
// and on again when the copy ends, also when it fails. So are the server's
// triggers that keep the stock sums, which the copy fills once at its end
// (a line at a time, they would write a sum's row anew for every line).
class CopyUnrecorded {
public:
    explicit CopyUnrecorded(const Connection& to) : to_(to) {}
    ~CopyUnrecorded() { (void)end(); }
    AttemptStatus start() const
    {
        to_.setAuditing(false);
        return triggers(QStringLiteral("DISABLE"));
    }
    AttemptStatus end() const
    {
        if (ended_) return Done{};
        ended_ = true;
        to_.setAuditing(true);
        return triggers(QStringLiteral("ENABLE"));
    }

private:
    AttemptStatus triggers(const QString& how) const
    {
        if (to_.engine() != Engine::PostgreSql) return Done{};
        QList<std::pair<QString, QString>> triggers{{QStringLiteral("audit_trail"), QStringLiteral("audit_trail_frozen")}};
        for (const QString& table : AuditedTables()) triggers.append({table, AuditTriggerName(table, "row")});
        triggers << ServerStockBalanceTriggers();
        for (const auto& [table, trigger] : triggers)
            if (const AttemptStatus done = run(to_, QStringLiteral("ALTER TABLE %1 %2 TRIGGER %3").arg(table, how, trigger)); !done)
                return done;
        return Done{};
    }
    const Connection& to_;
    mutable bool ended_ = false;
};

// A password for one login: letters and digits that are not mistaken for
// one another when read out or copied by hand.
QString firstPassword()
{
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyzACDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 12; ++i) password += alphabet.at(int(QRandomGenerator::system()->bounded(alphabet.size())));
    return password;
}

} // namespace

AttemptStatus MakeServerUsers(const Connection& owner, QList<std::pair<QString, QString>>* firstPasswords)
{
    if (const DbStatus installed = InstallServerRoles(owner); !installed)
        return Refused(installed.failure(), QStringLiteral("สร้างสิทธิ์ของผู้ใช้บนเซิร์ฟเวอร์ไม่ได้ (ผู้ใช้ใน database.ini ต้องมีสิทธิ์ CREATEROLE): ") +
                                                installed.failure().text);
    const DbResult<QList<QVariantList>> users =
        FetchValueRows(owner, QStringLiteral("select USRNAME, AC1 from market order by rowid"));
    if (!users) return Refused(users.failure());
    WriteTransaction tx(owner);
    if (!tx.isActive()) return Refused(tx.failure());
    QSet<QString> made;
    QList<std::pair<QString, QString>> passwords;
    for (const QVariantList& u : *users) {
        const QString user = u.value(0).toString();
        // A user without a name never logs in; two names that differ in
        // letter case only are one user, the first.
        if (user.trimmed().isEmpty() || made.contains(UserRoleName(owner.location().database, user))) continue;
        made.insert(UserRoleName(owner.location().database, user));
        const QString password = firstPassword();
        if (const DbStatus saved = SaveUserRole(owner, QString(), user, password, u.value(1).toInt(), true); !saved)
            return Refused(saved.failure(), QStringLiteral("สร้างผู้ใช้ %1 บนเซิร์ฟเวอร์ไม่ได้: %2").arg(user, saved.failure().text));
        passwords.append({user, password});
    }
    if (const DbResult<QStringList> dropped = DropRolesOfUsersGone(owner); !dropped) return Refused(dropped.failure());
    if (const DbStatus committed = tx.commitStatus(); !committed) return Refused(committed.failure());
    *firstPasswords = passwords;
    return Done{};
}

DbResult<QString> NumberTotals(const Connection& c, const TableDef& t, const QStringList& columns)
{
    QStringList selected{QStringLiteral("1")};
    QList<int> at;
    for (const QString& name : numberColumns(t, columns)) {
        at << int(selected.size());
        selected << c.dialect().quote(name);
    }
    QSqlQuery q(c.db());
    q.setForwardOnly(true);
    const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QStringLiteral(", ")), c.dialect().quote(t.name));
    if (!q.exec(sql)) return FailureOf(q.lastError(), sql);
    Totals totals(at);
    while (q.next()) totals.add(q);
    if (q.lastError().isValid()) return FailureOf(q.lastError(), sql);
    return totals.text();
}

AttemptStatus CopyDatabase(const Connection& from, const Connection& to, QList<TableCopy>* copies, QTextStream* log,
                           Progress* progress)
{
    for (const Connection* c : {&from, &to})
        if (!c->isOpen()) return Refused(c->openFailure());
    // The target holds nothing of a clinic yet: at most the starting rows of
    // a new database and their trail, which the copy replaces.
    const QStringList starting = StartingRowTables();
    for (const TableDef& t : Tables()) {
        if (t.memory || starting.contains(t.name, Qt::CaseInsensitive) || t.name == QLatin1String("audit_trail") ||
            ExistingColumns(to, t.name).isEmpty())
            continue;
        const Attempt<qint64> n = countOf(to, t.name);
        if (!n) return n.refusal();
        if (*n > 0)
            return Refused(QStringLiteral("ปลายทาง %1 มีข้อมูลอยู่แล้ว (ตาราง %2 มี %3 แถว): ย้ายข้อมูลได้เฉพาะไปยังฐานข้อมูลว่าง")
                               .arg(to.location().display(), t.name)
                               .arg(*n));
    }
    if (const AttemptStatus made = CreateOrUpgradeDatabase(to); !made) return made;
    // The rows copied, the trail among them, were recorded where they were
    // made: the copy itself records nothing.
    const CopyUnrecorded unrecorded(to);
    if (const AttemptStatus off = unrecorded.start(); !off) return off;
    for (const TableDef& t : Tables()) {
        if (t.memory) continue;
        TableCopy copy;
        copy.table = t.name;
        if (Cancelled(progress)) return CancelledRefusal();
        if (const AttemptStatus copied = copyTable(from, to, t, &copy, progress); !copied) {
            if (IsCancelled(copied.refusal())) return copied;
            Refusal r = copied.refusal();
            r.text = QStringLiteral("ย้ายตาราง %1 ไม่สำเร็จ: %2").arg(t.name, r.text);
            return r;
        }
        copies->append(copy);
        ProgressStep(progress, QString()); // the terminal's progress line goes first
        if (log) {
            // Told as each table is done, also to a pipe or a log file.
            *log << t.name << " " << copy.rows << (copy.checked ? " ok" : " DIFFERS " + copy.difference) << "\n";
            log->flush();
        }
    }
    // A server keeps no seals: the file's trail is sealed in its order.
    if (to.engine() == Engine::Embedded)
        if (const DbStatus sealed = SealAuditTrail(to); !sealed) return Refused(sealed.failure());
    if (const AttemptStatus on = unrecorded.end(); !on) return on;
    if (to.engine() == Engine::PostgreSql) {
        WriteTransaction tx(to);
        if (!tx.isActive()) return Refused(tx.failure());
        for (const QString& sql : FillStockBalanceSql())
            if (const AttemptStatus filled = run(to, sql); !filled) return filled;
        if (const DbStatus committed = tx.commitStatus(); !committed) return Refused(committed.failure());
    }
    // The server plans its statements from statistics that a copy leaves
    // empty until its autovacuum comes round: gather them now.
    if (to.engine() == Engine::PostgreSql)
        if (const AttemptStatus analysed = run(to, QStringLiteral("ANALYZE")); !analysed) return analysed;
    return Done{};
}

int RunMigrateCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    return RunMigrateCommand(args, out, err, CommandGate());
}

int RunMigrateCommand(const QStringList& args, QTextStream& out, QTextStream& err, const CommandGate& gate)
{
    const bool toServer = args == QStringList{QStringLiteral("--to-server")};
    const bool toFile = args == QStringList{QStringLiteral("--to-file")};
    if (!toServer && !toFile) {
        err << "usage: velinka migrate --to-server | --to-file\n";
        return 2;
    }
    const SharedState& s = shared();
    const Attempt<DatabaseLocation> ini = ReadDatabaseIni(s.DataFolder, s.DatabaseFile);
    if (!ini) {
        err << "velinka migrate: " << RefusalMessage(ini.refusal()) << "\n";
        return 1;
    }
    const DatabaseLocation server = *ini;
    if (!server.isServer()) {
        err << "velinka migrate: " << QDir::toNativeSeparators(s.DataFolder + QString::fromLatin1(DatabaseIniName))
            << " ไม่ได้ระบุเซิร์ฟเวอร์ (engine=postgresql)\n";
        return 1;
    }
    const DatabaseLocation file = DatabaseLocation::embedded(s.DatabaseFile);
    if (toServer && !QFileInfo::exists(s.DatabaseFile)) {
        err << "velinka migrate: ไม่พบแฟ้มข้อมูล " << QDir::toNativeSeparators(s.DatabaseFile) << "\n";
        return 1;
    }
    if (toFile && QFileInfo::exists(s.DatabaseFile)) {
        err << "velinka migrate: แฟ้ม " << QDir::toNativeSeparators(s.DatabaseFile)
            << " มีอยู่แล้ว: ย้ายแฟ้มเดิมออกไปก่อน แล้วสั่งใหม่\n";
        return 1;
    }
    if (gate)
        if (const int refused = gate(CommandNeed{QString(), toServer ? file : server}); refused != 0) return refused;
    const Connection from(toServer ? file : server);
    // --to-file makes the new file beside its place (checked above to be
    // not there) and puts it there only once it is all copied and checked.
    const QString partial = QStringLiteral("%1/.%2.migrate-%3")
                                .arg(QFileInfo(s.DatabaseFile).absolutePath(), QFileInfo(s.DatabaseFile).fileName())
                                .arg(QCoreApplication::applicationPid());
    if (toFile) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
    }
    const auto removePartial = [&] {
        for (const QString& f : {partial, partial + QStringLiteral("-journal"), UsersFileOf(partial)}) QFile::remove(f);
    };
    std::optional<Connection> to;
    to.emplace(toServer ? server : DatabaseLocation::embedded(partial), toFile ? IfMissing::Create : IfMissing::Fail);
    const QString target = toServer ? server.display() : s.DatabaseFile;
    QList<TableCopy> copies;
    TerminalProgress progress;
    AttemptStatus copied = CopyDatabase(from, *to, &copies, &out, progress);
    progress.finish();
    int differing = 0;
    qint64 rows = 0;
    for (const TableCopy& c : copies) {
        rows += c.rows;
        if (!c.checked) ++differing;
    }
    // On the server every user logs in as themselves, with a password for
    // the first login.
    QList<std::pair<QString, QString>> firstPasswords;
    if (copied && !differing && toServer) copied = MakeServerUsers(*to, &firstPasswords);
    if (!copied || differing) {
        // Nothing is left half-written: the new file goes; the server's
        // tables filled so far are emptied again (it held no clinic's data).
        if (toFile) {
            to.reset();
            removePartial();
        } else if (!copies.isEmpty()) {
            const CopyUnrecorded unrecorded(*to);
            (void)unrecorded.start();
            WriteTransaction tx(*to);
            DbStatus emptied = tx.isActive() ? DbStatus(Succeeded()) : DbStatus(tx.failure());
            for (const TableCopy& c : copies)
                if (emptied)
                    if (const DbResult<int> n = Execute(*to, QStringLiteral("DELETE FROM %1").arg(to->dialect().quote(c.table))); !n)
                        emptied = n.failure();
            // The settings tables a new database starts with get their starting rows again.
            for (const QString& sql : StartingRowsSql())
                if (emptied)
                    if (const DbResult<int> n = Execute(*to, sql); !n) emptied = n.failure();
            if (emptied) emptied = tx.commitStatus();
            if (!emptied)
                err << "velinka migrate: ล้างตารางที่ย้ายไปแล้วบน " << target << " ไม่สำเร็จ ให้ล้างเองก่อนย้ายใหม่: "
                    << FailureMessage(emptied.failure()) << "\n";
        }
        if (!copied)
            err << "velinka migrate: "
                << (IsCancelled(copied.refusal()) ? StoppedText() + QStringLiteral(" (ปลายทางว่างเหมือนก่อนย้าย)")
                                                  : RefusalMessage(copied.refusal()))
                << "\n";
        else
            err << "velinka migrate: " << differing << " ตาราง จำนวนแถวหรือยอดรวมไม่ตรงกัน ไม่ได้ใช้ข้อมูลที่ย้าย\n";
        return 1;
    }
    // A check that could not be read warns as one that failed (its failure is in the log).
    const DbResult<bool> seen = TrigramsSeeThai(*to);
    if (toFile) {
        to.reset();
        QFile::remove(UsersFileOf(partial));
        // Linked in only where no file has come to be meanwhile.
        const bool placed = ::link(QFile::encodeName(partial).constData(), QFile::encodeName(s.DatabaseFile).constData()) == 0;
        QFile::remove(partial);
        if (!placed) {
            err << "velinka migrate: วางแฟ้ม " << QDir::toNativeSeparators(s.DatabaseFile) << " ไม่ได้ (มีแฟ้มชื่อนี้เกิดขึ้นระหว่างย้าย?)\n";
            return 1;
        }
    }
    out << "ย้ายข้อมูล " << copies.size() << " ตาราง " << rows << " แถว จาก " << from.location().display() << " ไปยัง "
        << target << "\n";
    out << "ตรวจจำนวนแถวและยอดรวมแล้ว ตรงกันทุกตาราง\n";
    if (!firstPasswords.isEmpty()) {
        out << "ผู้ใช้แต่ละคนเข้าระบบบนเซิร์ฟเวอร์ครั้งแรกด้วยรหัสผ่านต่อไปนี้ แล้วโปรแกรมจะให้ตั้งรหัสผ่านใหม่ของตนเอง"
               " (ส่งให้แต่ละคนเป็นการส่วนตัว แล้วทำลายรายการนี้):\n";
        for (const auto& [user, password] : firstPasswords) out << "  " << user << "  " << password << "\n";
    }
    if (!seen || !*seen)
        err << "velinka migrate: คำเตือน: ฐานข้อมูล " << target
            << " สร้างด้วย LC_CTYPE ที่ไม่รู้จักอักษรไทย การค้นหาด้วยบางส่วนของชื่อจะอ่านทุกแถว (ช้า):"
               " ควรสร้างฐานข้อมูลด้วย locale C.UTF-8 หรือ th_TH.UTF-8 แล้วย้ายข้อมูลใหม่\n";
    return 0;
}
