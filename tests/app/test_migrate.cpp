// Moving a clinic to a server and back: every table copied and checked, the
// same visits, totals and stock on hand at both ends, and a target that
// already holds a clinic refused. Runs against the test server only.

#include "app/maintenance.h"
#include "app/migrate.h"
#include "app/startup.h"
#include "app/sharedstate.h"
#include "data/database.h"
#include "data/stock.h"
#include "demogen/demodata.h"
#include "support/fixture.h"
#include "support/refusal.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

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
    DemoOptions o;
    o.months = 2;
    o.visitsPerDay = 6;
    o.items = 50;
    o.patients = 60;
    QString error;
    QVERIFY2(GenerateDemoData(dir.filePath(QStringLiteral("clinic")), o, &error), qPrintable(error));
    const Connection file(dir.filePath(QStringLiteral("clinic/dat_clinic.abs")));
    const QString before = summary(file);

    DataFolderFixture server; // a new server database with the starting rows only
    QList<TableCopy> copies;
    QString log;
    QTextStream logStream(&log);
    QCOMPARE(WhyRefused(CopyDatabase(file, server.db(), &copies, &logStream)), QString());
    QVERIFY(copies.size() > 20);
    for (const TableCopy& c : copies) QVERIFY2(c.checked, qPrintable(c.table + QLatin1Char(' ') + c.difference));
    QCOMPARE(summary(server.db()), before);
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

QTEST_MAIN(TestMigrate)
#include "test_migrate.moc"
