// Moving a clinic to a server and back: every table copied and checked, the
// same visits, totals and stock on hand at both ends (the server's kept
// stock sums filled as the lines arrive), every awkward value the same on
// the server, a target that already holds a clinic refused, and a move
// stopped midway leaving the server as it was. Runs against the test
// server only.

#include "app/maintenance.h"
#include "app/migrate.h"
#include "app/startup.h"
#include "app/sharedstate.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/stock.h"
#include "demogen/demodata.h"
#include "support/fixture.h"
#include "support/refusal.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <bit>
#include <csignal>

namespace {

// What a clinic's staff would compare: visits and their money, the lines,
// the stock on hand of every item.
QString summary(const Connection& c)
{
    QStringList out;
    for (const char* sql : {"select count(*), sum(TOTAL), sum(TAX), max(SERV_NO) from service",
                            "select count(*), sum(SUM), sum(QTY) from service1",
                            "select count(*), sum(SUM_TOTAL) from invoice", "select count(*) from customer"}) {
        const auto row = FetchValueRows(c, QString::fromLatin1(sql));
        if (!row || row->isEmpty()) qFatal("%s failed", sql);
        QStringList values;
        for (const QVariant& v : row->first())
            values << (v.typeId() == QMetaType::QString ? v.toString() : QString::number(v.toDouble(), 'f', 2));
        out << values.join(QLatin1Char(' '));
    }
    const auto items = FetchValueRows(c, QStringLiteral("select PRO_NO from product order by PRO_NO"));
    if (!items) qFatal("items");
    double stock = 0;
    int moved = 0;
    for (const QVariantList& item : *items) {
        const DbResult<double> read = StockOnHand(c, item.first().toString());
        if (!read) qFatal("stock");
        const double onHand = *read;
        stock += onHand * (moved + 1);
        ++moved;
    }
    out << QString::number(stock, 'f', 2);
    return out.join(QLatin1String(" | "));
}

// Two months of a small demo clinic in folder: its file, or nothing.
QString makeDemoClinic(const QString& folder)
{
    DemoOptions o;
    o.months = 2;
    o.visitsPerDay = 6;
    o.items = 50;
    o.patients = 60;
    QString error;
    if (!GenerateDemoData(folder, o, &error)) {
        qWarning("%s", qPrintable(error));
        return {};
    }
    return folder + QStringLiteral("/dat_clinic.abs");
}

// The row count of every table of a database, and its settings rows: what
// a move that did not happen must leave as it was.
QString serverState(const Connection& c)
{
    QStringList out;
    for (const TableDef& t : Tables())
        if (!t.memory) out << t.name + QLatin1Char(' ') + scalar(c, QStringLiteral("select count(*) from %1").arg(t.name)).toString();
    for (const char* sql : {"select OF_NAME, PREFIX1 from quorvexsys", "select PREFIX1, LINE2 from sevrsys", "select QUE_NO from que"}) {
        const auto rows = FetchValueRows(c, QString::fromLatin1(sql));
        if (!rows) qFatal("%s failed", sql);
        for (const QVariantList& row : *rows)
            for (const QVariant& v : row) out << v.toString();
    }
    return out.join(QLatin1Char('|'));
}

// A log that is interrupted (Ctrl+C) as the line of a table is written.
class InterruptedLog : public QIODevice {
public:
    explicit InterruptedLog(const QByteArray& table) : table_(table + ' ') { open(QIODevice::WriteOnly); }
    bool interrupted = false;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        written_.append(data, size);
        if (!interrupted && (written_.startsWith(table_) || written_.contains('\n' + table_))) {
            interrupted = true;
            std::raise(SIGINT);
        }
        return size;
    }

private:
    QByteArray table_;
    QByteArray written_;
};

} // namespace

class TestMigrate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void demoClinicToTheServerAndBack();
    void targetHoldingAClinicIsRefused();
    void commandReadsTheDataFolder();
    void backupAndMaintenanceOnTheServer();
    void totalsAreTheSameInAnyOrder();
    void everyValueArrivesAsItWas_data();
    void everyValueArrivesAsItWas();
    void aTableStoppedMidwayRollsBack();
    void aStoppedMoveLeavesTheServerAsItWas();

private:
    QTemporaryDir demo_;
};

void TestMigrate::init()
{
    if (!OnTestServer() && qstrcmp(QTest::currentTestFunction(), "totalsAreTheSameInAnyOrder") != 0)
        QSKIP("moves to a server: run with the test server (ctest -L server)");
}

void TestMigrate::demoClinicToTheServerAndBack()
{
    QTemporaryDir dir;
    const QString made = makeDemoClinic(dir.filePath(QStringLiteral("clinic")));
    QVERIFY2(!made.isEmpty(), "the demo clinic was not made");
    const Connection file(made);
    const QString before = summary(file);

    DataFolderFixture server; // a new server database with the starting rows only
    QList<TableCopy> copies;
    QString log;
    QTextStream logStream(&log);
    QCOMPARE(WhyRefused(CopyDatabase(file, server.db(), &copies, &logStream)), QString());
    QVERIFY(copies.size() > 20);
    for (const TableCopy& c : copies) QVERIFY2(c.checked, qPrintable(c.table + QLatin1Char(' ') + c.difference));
    QCOMPARE(summary(server.db()), before);
    // The kept stock sums were filled by the lines as they arrived.
    const DbResult<QStringList> findings = StockBalanceFindings(server.db());
    QVERIFY(findings);
    QCOMPARE(*findings, QStringList());
    QVERIFY(scalar(server.db(), QStringLiteral("select count(*) from stock_balance")).toInt() > 0);
    // The business row came over in place of the starting one.
    QCOMPARE(scalar(server.db(), QStringLiteral("select count(*) from quorvexsys")).toInt(), 1);
    // A counter column goes on after the copied values.
    const int lines = scalar(server.db(), QStringLiteral("select max(AUTO) from service1")).toInt();
    QVERIFY(execSql(server.db(), QStringLiteral("insert into service1 (SERV_NO) values ('X')")));
    QCOMPARE(scalar(server.db(), QStringLiteral("select AUTO from service1 where SERV_NO = 'X'")).toInt(), lines + 1);
    QVERIFY(execSql(server.db(), QStringLiteral("delete from service1 where SERV_NO = 'X'")));

    // And back into a new file.
    const Connection back(dir.filePath(QStringLiteral("back.abs")));
    copies.clear();
    QCOMPARE(WhyRefused(CopyDatabase(server.db(), back, &copies)), QString());
    for (const TableCopy& c : copies) QVERIFY2(c.checked, qPrintable(c.table + QLatin1Char(' ') + c.difference));
    QCOMPARE(summary(back), before);
    // The patients' name search of the file is filled by the copy.
    QCOMPARE(scalar(back, QStringLiteral("select count(*) from customer_name_fts where cust_name like '%a%'")).toInt(),
             scalar(back, QStringLiteral("select count(*) from customer where cust_name like '%a%'")).toInt());
}

void TestMigrate::targetHoldingAClinicIsRefused()
{
    DataFolderFixture server;
    FIXTURE_SQL(server, "insert into customer (CUST_NO, CUST_NAME) values ('000001', 'ก')");
    QTemporaryDir dir;
    const Connection file(dir.filePath(QStringLiteral("one.abs")));
    QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(file)), QString());
    QList<TableCopy> copies;
    const AttemptStatus copied = CopyDatabase(file, server.db(), &copies);
    QVERIFY(!copied);
    QVERIFY2(copied.refusal().text.contains(QStringLiteral("customer")), qPrintable(copied.refusal().text));
    QCOMPARE(scalar(server.db(), QStringLiteral("select count(*) from customer")).toInt(), 1);
}

// The command takes the data folder of the shared state: its file to the
// server its database.ini names, and refuses to write over a file there.
void TestMigrate::commandReadsTheDataFolder()
{
    DataFolderFixture f; // its folder's database.ini names its server database
    const Connection file(f.databaseFile());
    QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(file)), QString());
    QVERIFY(execSql(file, QStringLiteral("insert into customer (CUST_NO, CUST_NAME) values ('000009', 'นางสาวน้ำผึ้ง')")));
    QString out, err;
    QTextStream o(&out), e(&err);
    QCOMPARE(RunMigrateCommand({QStringLiteral("--to-server")}, o, e), 0);
    o.flush();
    e.flush();
    QVERIFY2(out.contains(QStringLiteral("ตรงกันทุกตาราง")), qPrintable(out + err));
    QCOMPARE(scalar(f.db(), QStringLiteral("select CUST_NAME from customer")).toString(), QStringLiteral("นางสาวน้ำผึ้ง"));
    // Back over the file that is still there: refused, the file untouched.
    QCOMPARE(RunMigrateCommand({QStringLiteral("--to-file")}, o, e), 1);
    QCOMPARE(RunMigrateCommand({QStringLiteral("--sideways")}, o, e), 2);
}

// The exit backup is pg_dump's; compact and repair are the server's vacuum
// and reindex.
void TestMigrate::backupAndMaintenanceOnTheServer()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('000001', 'ก')");
    const QString file = ServerBackupFileName(f.folder(), f.location().database, QDate(2026, 12, 13));
    QVERIFY(file.endsWith(QStringLiteral("backup/") + f.location().database + QStringLiteral("13.dump")));
    QCOMPARE(WhyRefused(BackupServerDatabase(f.location(), file)), QString());
    QFile dump(file);
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QVERIFY(dump.read(5) == "PGDMP"); // the custom format's signature
    QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
    // The whole clinic's data: the owner's alone.
    QCOMPARE(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A server that is not there: told, the good copy kept.
    DatabaseLocation gone = f.location();
    gone.port = 1;
    const AttemptStatus refused = BackupServerDatabase(gone, file);
    QVERIFY(!refused);
    QVERIFY(refused.refusal().text.startsWith(QStringLiteral("pg_dump")));
    QVERIFY(QFile::exists(file));

    QString out, err;
    QTextStream o(&out), e(&err);
    for (const QString& what : {QStringLiteral("compact"), QStringLiteral("repair"), QStringLiteral("check-numbers")})
        QVERIFY2(RunMaintainCommand(f.workingFolder(), {what}, o, e) == 0, qPrintable(what + QLatin1Char(' ') + err));
    QCOMPARE(scalar(f.db(), QStringLiteral("select CUST_NAME from customer")).toString(), QStringLiteral("ก"));
}

void TestMigrate::totalsAreTheSameInAnyOrder()
{
    // The same three lines in two orders: added as floating values, one
    // order comes to 1.615 and the other just under it, a satang apart once
    // rounded; an engine adds in the order it reads (a server in parallel
    // parts), so a copy read back could seem to differ from its source.
    QTemporaryDir dir;
    const TableDef* lines = FindTable(QStringLiteral("service1"));
    QVERIFY(lines);
    QStringList columns;
    for (const ColumnDef& c : lines->columns) columns << c.name.toUpper();
    QStringList totals, engineSums;
    for (const QStringList& order : {QStringList{"1.269", "0.03", "0.316"}, QStringList{"0.316", "0.03", "1.269"}}) {
        const Connection c(dir.filePath(QStringLiteral("%1.abs").arg(totals.size())));
        QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(c)), QString());
        for (const QString& sum : order)
            QVERIFY(execSql(c, QStringLiteral("insert into service1 (SERV_NO, SUM) values ('SV1', :s)"), {{"s", sum.toDouble()}}));
        engineSums << QString::number(std::round(scalar(c, QStringLiteral("select sum(SUM) from service1")).toDouble() * 100) / 100, 'f', 2);
        const DbResult<QString> total = NumberTotals(c, *lines, columns);
        QVERIFY2(total, qPrintable(total ? QString() : total.failure().text));
        totals << *total;
    }
    QCOMPARE(engineSums, (QStringList{"1.62", "1.61"})); // what the check must not be misled by
    QCOMPARE(totals.at(0), totals.at(1));
    QVERIFY2(totals.at(0).startsWith(QStringLiteral("3 ")) && totals.at(0).contains(QStringLiteral(" 1.62 ")),
             qPrintable(totals.at(0)));
}

void TestMigrate::everyValueArrivesAsItWas_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    const auto text = [](const char* row, const QString& value) {
        QTest::newRow(row) << QStringLiteral("customer") << QStringLiteral("CUST_NAME") << QVariant(value);
    };
    text("text with tabs", QStringLiteral("\tก\tข\t"));
    text("text with line ends", QStringLiteral("บรรทัดหนึ่ง\nสอง\r\nสาม\r"));
    text("text with backslashes", QStringLiteral("C:\\Velinka50\\backup\\ \\N \\. \\\\ \\x41 \\t"));
    text("text that reads as the end of the rows", QStringLiteral("\\."));
    text("text that reads as null", QStringLiteral("\\N"));
    text("Thai text with its marks and digits", QStringLiteral("นางสาวน้ำผึ้ง ใจดี ๑๒๓ ฿ ์ ํ ๆ"));
    text("text beyond the basic plane", QStringLiteral("ยิ้ม 😀 𠀀"));
    text("empty text", QString(""));
    QTest::newRow("null text") << QStringLiteral("customer") << QStringLiteral("CUST_NAME") << QVariant(QMetaType(QMetaType::QString));
    QTest::newRow("memo of many lines") << QStringLiteral("lap") << QStringLiteral("LAP_REM")
                                        << QVariant(QStringLiteral("ผลเลือด\n\tHb 12.5\\13\n") + QString(5000, QChar(0x0E01)));
    const auto number = [](const char* row, double value) {
        QTest::newRow(row) << QStringLiteral("service1") << QStringLiteral("SUM") << QVariant(value);
    };
    number("a tenth", 0.1);
    number("a third", 1.0 / 3);
    number("money", 1234567.89);
    number("negative", -0.015);
    number("negative zero", -0.0);
    number("the smallest", 5e-324);
    number("the largest", 1.7976931348623157e308);
    number("a whole number", 42.0);
    QTest::newRow("null number") << QStringLiteral("service1") << QStringLiteral("SUM") << QVariant(QMetaType(QMetaType::Double));
    QTest::newRow("small whole number") << QStringLiteral("service1") << QStringLiteral("STK_POST") << QVariant(-32768);
    QTest::newRow("whole number") << QStringLiteral("login_attempt") << QStringLiteral("FAILURES") << QVariant(2147483647);
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i) everyByte += char(i);
    QTest::newRow("picture of every byte") << QStringLiteral("quorvexsys") << QStringLiteral("OF_LOGO") << QVariant(everyByte);
    QTest::newRow("empty picture") << QStringLiteral("quorvexsys") << QStringLiteral("OF_LOGO") << QVariant(QByteArray(""));
    QTest::newRow("no picture") << QStringLiteral("quorvexsys") << QStringLiteral("OF_LOGO") << QVariant(QMetaType(QMetaType::QByteArray));
}

// A value of the file arrives on the server as the file gives it: texts to
// the character, numbers to the bit, pictures to the byte, nulls as nulls.
void TestMigrate::everyValueArrivesAsItWas()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QTemporaryDir dir;
    const Connection file(dir.filePath(QStringLiteral("one.abs")));
    QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(file)), QString());
    QVERIFY(execSql(file, QStringLiteral("delete from %1").arg(table)));
    // A null as the engine's own (the program writes an empty text as '').
    if (value.isNull()) QVERIFY(execSql(file, QStringLiteral("insert into %1 (%2) values (NULL)").arg(table, column)));
    else QVERIFY(execSql(file, QStringLiteral("insert into %1 (%2) values (:pvalue)").arg(table, column), {{"pvalue", value}}));
    const QString read = QStringLiteral("select %1 from %2").arg(column, table);
    const QVariant inFile = scalar(file, read);
    QCOMPARE(inFile.isNull(), value.isNull());

    DataFolderFixture server;
    QList<TableCopy> copies;
    QCOMPARE(WhyRefused(CopyDatabase(file, server.db(), &copies)), QString());
    for (const TableCopy& c : copies) QVERIFY2(c.checked, qPrintable(c.table + QLatin1Char(' ') + c.difference));
    QCOMPARE(scalar(server.db(), QStringLiteral("select count(*) from %1").arg(table)).toInt(), 1);
    const QVariant onServer = scalar(server.db(), read);
    QCOMPARE(onServer.isNull(), inFile.isNull());
    if (inFile.isNull()) return;
    const TableDef* t = FindTable(table);
    QVERIFY(t && t->column(column));
    switch (t->column(column)->type) {
    case ColumnType::Float:
        QCOMPARE(std::bit_cast<quint64>(onServer.toDouble()), std::bit_cast<quint64>(inFile.toDouble()));
        break;
    case ColumnType::SmallInt:
    case ColumnType::Integer: QCOMPARE(onServer.toLongLong(), inFile.toLongLong()); break;
    case ColumnType::Graphic: QCOMPARE(onServer.toByteArray(), inFile.toByteArray()); break;
    default: QCOMPARE(onServer.toString(), inFile.toString());
    }
}

// Stopped in the middle of a table's rows: that table rolls back whole
// (the kept stock sums with it); the tables before it are told as copied.
void TestMigrate::aTableStoppedMidwayRollsBack()
{
    QTemporaryDir dir;
    const QString made = makeDemoClinic(dir.filePath(QStringLiteral("clinic")));
    QVERIFY2(!made.isEmpty(), "the demo clinic was not made");
    const Connection file(made);
    QVERIFY(scalar(file, QStringLiteral("select count(*) from service1")).toInt() > 1000);
    DataFolderFixture server;
    bool midway = false;
    Progress progress([&](const Progress& p) {
        const Progress::State s = p.state();
        if (!s.text.contains(QStringLiteral("service1")) || s.done <= 0) return;
        midway = s.done < s.total;
        const_cast<Progress&>(p).cancel();
    });
    QList<TableCopy> copies;
    const AttemptStatus copied = CopyDatabase(file, server.db(), &copies, nullptr, &progress);
    QVERIFY(midway);
    QVERIFY(!copied);
    QVERIFY(IsCancelled(copied.refusal()));
    QVERIFY(!copies.isEmpty());
    for (const TableCopy& c : copies) QVERIFY(c.table != QLatin1String("service1"));
    QCOMPARE(scalar(server.db(), QStringLiteral("select count(*) from service1")).toInt(), 0);
    const DbResult<QStringList> findings = StockBalanceFindings(server.db());
    QVERIFY(findings);
    QCOMPARE(*findings, QStringList());
    // The connection goes on: a statement after the stopped copy runs.
    QVERIFY(execSql(server.db(), QStringLiteral("insert into customer (CUST_NO, CUST_NAME) values ('X1', 'ก')")));
}

// `velinka migrate --to-server` stopped (Ctrl+C) after some tables, the
// settings tables among them: the server holds what it held before, the
// starting rows of a new database included.
void TestMigrate::aStoppedMoveLeavesTheServerAsItWas()
{
    DataFolderFixture f;
    const Connection file(f.databaseFile());
    QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(file)), QString());
    QVERIFY(execSql(file, QStringLiteral("insert into customer (CUST_NO, CUST_NAME) values ('000009', 'นางสาวน้ำผึ้ง')")));
    QVERIFY(execSql(file, QStringLiteral("update quorvexsys set OF_NAME = 'คลินิกที่ย้าย', PREFIX1 = 'XX01'")));
    const QString before = serverState(f.db());
    InterruptedLog log("sevrsys");
    QString err;
    QTextStream o(&log), e(&err);
    QCOMPARE(RunMigrateCommand({QStringLiteral("--to-server")}, o, e), 1);
    e.flush();
    QVERIFY(log.interrupted);
    QVERIFY2(err.contains(StoppedText()), qPrintable(err));
    QCOMPARE(serverState(f.db()), before);
    // And moved again, whole.
    QString out;
    QTextStream o2(&out);
    QCOMPARE(RunMigrateCommand({QStringLiteral("--to-server")}, o2, e), 0);
    QCOMPARE(scalar(f.db(), QStringLiteral("select OF_NAME from quorvexsys")).toString(), QStringLiteral("คลินิกที่ย้าย"));
}

QTEST_MAIN(TestMigrate)
#include "test_migrate.moc"
