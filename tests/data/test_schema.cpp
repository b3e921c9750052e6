// The database a new data folder gets, in the file or on a server: every
// declared table and column, the keys, the indexes the lookups and period
// filters rely on, and the single rows of the settings tables.

#include "data/connection.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/textsearch.h"
#include "support/fixture.h"
#include "support/refusal.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

namespace {

// The columns of a table as the database holds them, in their order.
QStringList columnsOf(const Connection& c, const QString& table)
{
    QStringList out;
    // On the server the names come from information_schema for the current schema, in ordinal
    // order; a failed query gives an empty list rather than failing the test here.
    if (c.engine() == Engine::PostgreSql) {
        const auto rows = FetchValueRows(c, QStringLiteral("select column_name from information_schema.columns"
                                                           " where table_schema = current_schema() and table_name = :t"
                                                           " order by ordinal_position"),
                                         {{"t", table}});
        if (rows)
            for (const QVariantList& r : *rows) out << r.value(0).toString();
        return out;
    }
    QSqlQuery q(c.db());
    q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (q.next()) out << q.value(1).toString();
    return out;
}

// A declared name as the database holds it: as written in the file, in
// lower case on the server (which folds the names of statements written
// without quotes to lower case).
QString heldName(const Connection& c, const QString& name)
{
    // For example GROUP is held as group on the server, so checks that compare against columnsOf
    // go through this first.
    return c.engine() == Engine::PostgreSql ? name.toLower() : name;
}

// Runs EXPLAIN QUERY PLAN and joins the detail field (index 3) of each step with " | ". A failing
// statement returns its error text instead, which then fails the caller's contains check and is
// printed.
QString queryPlan(const Connection& c, const QString& sql)
{
    // The plan does not depend on the values of the parameters.
    QString literal = sql;
    // Each named parameter such as :mBegin or :pno becomes the literal '1', since the statement is
    // run unprepared with no values bound.
    literal.replace(QRegularExpression(QStringLiteral(":\\w+")), QStringLiteral("'1'"));
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + literal)) return q.lastError().text();
    QStringList steps;
    while (q.next()) steps << q.value(3).toString();
    return steps.join(QStringLiteral(" | "));
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyDeclaredColumnIsCreated();
    void everyTextSearchIsCreated();
    void namesAsWritten_data();
    void namesAsWritten();
    void startingRowsOnceOnly();
    void keysAreUnique_data();
    void keysAreUnique();
    void autoKeysCountUp();
    void periodFilterAndStockSumUseIndexes_data();
    void periodFilterAndStockSumUseIndexes();
    void emptyDateSortsFirst();
    void olderFileGetsMissingColumns();
    void workingTableStaysOutOfTheFile();
    void serverDatabaseLocale();
};

void TestSchema::everyDeclaredColumnIsCreated()
{
    DataFolderFixture f;
    for (const TableDef& t : Tables()) {
        // Memory tables are not made with the database (see workingTableStaysOutOfTheFile), so
        // they are skipped.
        if (t.memory) continue;
        QStringList declared;
        bool counter = false;
        for (const ColumnDef& c : t.columns) {
            declared << heldName(f.db(), c.name);
            // counter becomes true if any column of the table is AutoInc.
            counter = counter || c.type == ColumnType::AutoInc;
        }
        // On the server a table without a counter of its own gets the rowid
        // that every row of the file has.
        if (f.db().engine() == Engine::PostgreSql && !counter) declared << QStringLiteral("rowid");
        // Whole ordered lists are compared, so a missing, extra or reordered column fails, as
        // would a server table that lacks the added rowid.
        QCOMPARE(columnsOf(f.db(), t.name), declared);
    }
}

void TestSchema::everyTextSearchIsCreated()
{
    DataFolderFixture f;
    // Guards the loop below from passing with nothing to check.
    QVERIFY(!TextSearches().isEmpty());
    for (const TextSearchDef& s : TextSearches()) {
        const TableDef* t = FindTable(s.table);
        // Each search must name an existing, non-memory table and a text column of it, or the
        // check fails with the offending name.
        QVERIFY2(t && !t->memory, qPrintable(s.table));
        const ColumnDef* c = t->column(s.column);
        QVERIFY2(c && c->type == ColumnType::Text, qPrintable(s.column));
        // Each object the search needs on this engine must be counted exactly once by the
        // dialect's object-count query.
        for (const QString& name : TextSearchObjects(s, f.db().engine()))
            QVERIFY2(scalar(f.db(), f.db().dialect().objectCountQuery({name})).toInt() == 1, qPrintable(name));
        // The server's is a trigram index of the column.
        if (f.db().engine() == Engine::PostgreSql) {
            const QString definition = scalar(f.db(), QStringLiteral("select indexdef from pg_indexes where schemaname = current_schema()"
                                                                      " and indexname = :n"),
                                              {{"n", s.name}})
                                           .toString();
            // The table and column appear lower case in the index definition because the server
            // folds unquoted names.
            QVERIFY2(definition.contains(QStringLiteral("%1 USING gin (%2 gin_trgm_ops)").arg(s.table.toLower(), s.column.toLower())),
                     qPrintable(definition));
        }
    }
}

// Misspellings, reserved words, expanded column ranges and shared layouts
// are kept exactly as the stored files and their readers name them.
void TestSchema::namesAsWritten_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    // A width of -1 skips the width check in namesAsWritten.
    QTest::addColumn<int>("width"); // -1: not a text column
    QTest::newRow("visit receive no") << "service" << "RECIEVE_NO" << 4;
    QTest::newRow("category") << "sevrsys" << "CATAGORY" << 1;
    QTest::newRow("heading is wide enough for its field") << "sevrsys" << "LINE2" << 50;
    QTest::newRow("group column") << "service1" << "GROUP" << 5;
    QTest::newRow("set line group") << "suit1" << "GROUP" << 5;
    QTest::newRow("last unused level column") << "market" << "AC30" << -1;
    QTest::newRow("eighth price multiplier") << "scale" << "SCALE8" << -1;
    QTest::newRow("ninth prefix") << "quorvexsys" << "PREFIX9" << 4;
    QTest::newRow("fourth footer") << "quorvexsys" << "FOOT4" << 80;
    QTest::newRow("rent skin") << "quorvexsys" << "SKIN_RENT" << 1;
    QTest::newRow("goods received posting") << "order1" << "STK_POST" << -1;
    QTest::newRow("quotation header time") << "quotation" << "INV_TIME" << 11;
    QTest::newRow("purchase order bill, a 10-character party code") << "tmpord" << "P_BILL" << 15;
    QTest::newRow("quotation visit line") << "quo_serv1" << "STK_POST" << -1;
    QTest::newRow("quotation visit branch") << "quo_serv" << "OF_NO" << 2;
    QTest::newRow("unused number column") << "que" << "SERV_ORD_V" << 11;
    QTest::newRow("drug allergies") << "customer" << "CUST_HPS" << 100;
    QTest::newRow("laboratory result") << "lap" << "LAP_REM" << -1;
    QTest::newRow("supplier group") << "supply" << "CUST_GROUP" << 1;
}

void TestSchema::namesAsWritten()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, width);
    DataFolderFixture f;
    // Presence is checked through heldName, so a name like GROUP or CATAGORY is found on the
    // server in its lower-case form.
    QVERIFY2(columnsOf(f.db(), table).contains(heldName(f.db(), column)), qPrintable(table + QLatin1Char('.') + column));
    // ColumnWidth is compared only for text columns; the others only have to exist.
    if (width >= 0) QCOMPARE(ColumnWidth(table, column), width);
}

void TestSchema::startingRowsOnceOnly()
{
    DataFolderFixture f;
    // The fixture has already created the database once, so this call is a second start. It must
    // not be refused, and the checks below show it added no second starting row.
    QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(f.db())), QString()); // a second start
    // Each table listed as holding starting rows has exactly one row.
    for (const QString& table : StartingRowTables())
        QVERIFY2(scalar(f.db(), QStringLiteral("select count(*) from %1").arg(table)).toInt() == 1, qPrintable(table));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from quorvexsys")).toInt(), 1);
    QCOMPARE(scalar(f.db(), QStringLiteral("select OF_NO from quorvexsys")).toString(), QStringLiteral("0"));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from sevrsys")).toInt(), 1);
    QCOMPARE(scalar(f.db(), QStringLiteral("select COM_PORT from sevrsys")).toString(), QStringLiteral("0"));
    // que may hold other rows; only the row numbered '0' must be single.
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from que where QUE_NO = '0'")).toInt(), 1);
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from scale")).toInt(), 1);
    // Starting rows include no users.
    QVERIFY(HasNoUsers(f.db()));
    // The prefixes of goods received agree in both settings tables.
    QCOMPARE(scalar(f.db(), QStringLiteral("select PREFIX3 || PREFIX4 from sevrsys")).toString(),
             scalar(f.db(), QStringLiteral("select PREFIX3 || PREFIX4 from quorvexsys")).toString());
}

void TestSchema::keysAreUnique_data()
{
    QTest::addColumn<QString>("insert");
    QTest::newRow("visit number") << "insert into service (SERV_NO) values ('SV011000001')";
    QTest::newRow("goods received number") << "insert into order0 (INV_NO) values ('RC013000001')";
    QTest::newRow("customer number") << "insert into customer (CUST_NO) values ('C001')";
    QTest::newRow("item code") << "insert into product (PRO_NO) values ('P001')";
    QTest::newRow("laboratory row of a visit") << "insert into lap (SERV_NO) values ('SV011000001')";
    QTest::newRow("login name, any letter case") << "insert into market (USRNAME) values ('Admin')";
}

void TestSchema::keysAreUnique()
{
    QFETCH(QString, insert);
    DataFolderFixture f;
    // The first insert must succeed; its failure text is printed if it does not.
    const DbResult<int> first = Execute(f.db(), insert);
    QVERIFY2(first.ok(), qPrintable(first.ok() ? QString() : first.failure().text));
    QString second = insert;
    // Only the login-name row contains 'Admin', so it is inserted again as 'ADMIN' to show the key
    // ignores letter case. The other rows are inserted twice unchanged.
    second.replace(QStringLiteral("'Admin'"), QStringLiteral("'ADMIN'"));
    const DbResult<int> twice = Execute(f.db(), second);
    QVERIFY(!twice.ok());
    // The refusal must come from a constraint, not from some other failure of the statement.
    QCOMPARE(twice.failure().kind, FailureKind::Constraint);
}

void TestSchema::autoKeysCountUp()
{
    DataFolderFixture f;
    // Three rows receive AUTO 1, 2 and 3, with SPR_NO 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        FIXTURE_SQL(f, "insert into service1 (SERV_NO, SPR_NO, QTY) values ('SV011000001', :p, 1)", {"p", QString::number(i)});
    QCOMPARE(f.rowsText(QStringLiteral("select AUTO from service1 order by AUTO")), QStringLiteral("1,2,3"));
    FIXTURE_SQL(f, "delete from service1 where auto = :pauto", {"pauto", 2});
    // SPR_NO 0 and 2 remain, so the row numbered 2 was removed and the others kept their numbers.
    QCOMPARE(f.rowsText(QStringLiteral("select SPR_NO from service1 order by AUTO")), QStringLiteral("0,2"));
    FIXTURE_SQL(f, "insert into service1 (SERV_NO) values ('SV011000002')");
    // The new row gets 4; the freed number 2 is not taken.
    QCOMPARE(scalar(f.db(), QStringLiteral("select max(AUTO) from service1")).toInt(), 4);
    // Never used again, not even the number of the last row once it is deleted.
    FIXTURE_SQL(f, "delete from service1 where auto = :pauto", {"pauto", 4});
    FIXTURE_SQL(f, "insert into service1 (SERV_NO) values ('SV011000003')");
    // With 4 deleted, max(AUTO)+1 would give 4 again, but the new row gets 5.
    QCOMPARE(f.rowsText(QStringLiteral("select AUTO from service1 order by AUTO")), QStringLiteral("1,3,5"));
}

void TestSchema::periodFilterAndStockSumUseIndexes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("index");
    // The index must appear in the plan, so the filter must use the same DateKeySql expression
    // that the date index is built on.
    QTest::newRow("visits of a period")
        << QStringLiteral("select serv_no from service where %1 between :mBegin and :mEnd").arg(DateKeySql(QStringLiteral("serv_date")))
        << "dx_service_serv_date";
    QTest::newRow("goods received of a period")
        << QStringLiteral("select inv_no from order0 where %1 between :mBegin and :mEnd").arg(DateKeySql(QStringLiteral("INV_DATE")))
        << "dx_order0_inv_date";
    // A covering index means the sum is read from the index alone, without visiting the table
    // rows.
    QTest::newRow("dispensed quantity of an item")
        << "select sum(qty) from service1 where spr_no = :pno and stk_post = 1" << "COVERING INDEX ix_service1_spr_no_stk_post_qty";
    QTest::newRow("received quantity of an item")
        << "select sum(pro_qty) from order1 where pro_no = :pno and stk_post = 2" << "COVERING INDEX ix_order1_pro_no_stk_post_pro_qty";
    QTest::newRow("lines of a visit") << "select * from service1 where serv_no = :pserv_no" << "ix_service1_serv_no";
    QTest::newRow("patient by card") << "select * from customer where cust_card = :p" << "ix_customer_cust_card";
    // The lists read a page on from the last row shown, and the searches of
    // the start of a name, as one range of an index that carries the key.
    QTest::newRow("patients by name, the next page")
        << "select cust_no from customer where (cust_name, cust_no) > (:a, :b) order by cust_name, cust_no limit 200"
        << "COVERING INDEX ix_customer_cust_name_cust_no";
    QTest::newRow("patient whose name starts with a text")
        << "select cust_no from customer where cust_name >= :a and cust_name < :b order by cust_no limit 1"
        << "COVERING INDEX ix_customer_cust_name_cust_no";
    QTest::newRow("items by name, the page before")
        << "select pro_no from product where (pro_name, pro_no) < (:a, :b) order by pro_name desc, pro_no desc limit 200"
        << "COVERING INDEX ix_product_pro_name_pro_no";
    QTest::newRow("visits by patient name, the next page")
        << "select serv_no from service where (cust_name, serv_no) > (:a, :b) order by cust_name, serv_no limit 200"
        << "COVERING INDEX ix_service_cust_name_serv_no";
    // ContainingSql builds the part-of-name search for the customer name search, and the plan must
    // go through its full-text object.
    QTest::newRow("part of a patient name")
        << ContainingSql(*FindTextSearch(QStringLiteral("customer"), QStringLiteral("cust_name")), QStringLiteral("cust_name"),
                         QStringLiteral("สมชาย"))
        << "customer_name_fts";
}

void TestSchema::periodFilterAndStockSumUseIndexes()
{
    QFETCH(QString, sql);
    QFETCH(QString, index);
    // On the server this is skipped, because EXPLAIN QUERY PLAN and its detail field belong to the
    // file.
    if (OnTestServer()) QSKIP("the plan is the embedded file's (EXPLAIN QUERY PLAN)");
    DataFolderFixture f;
    const QString plan = queryPlan(f.db(), sql);
    QVERIFY2(plan.contains(index), qPrintable(plan));
}

void TestSchema::emptyDateSortsFirst()
{
    DataFolderFixture f;
    // Dates are day/month/year text, and B has a blank date.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE) values ('A', '05/01/2550'), ('B', '  /  /    '), ('C', '31/12/2549')");
    QSqlQuery q(f.db().db());
    q.exec(QStringLiteral("select SERV_NO from service order by %1").arg(DateKeySql(QStringLiteral("SERV_DATE"))));
    QStringList order;
    while (q.next()) order << q.value(0).toString();
    // As plain text, 05/01/2550 would sort before 31/12/2549. C coming before A shows the key
    // orders by year first, and the blank date B comes before both.
    QCOMPARE(order, (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")}));
}

void TestSchema::olderFileGetsMissingColumns()
{
    // A file, or a server database, from before the later columns of the
    // patients: their table as it was then, with a patient.
    QTemporaryDir dir;
    // The file lies in a temporary folder that is removed when the test ends.
    const QString file = dir.filePath(QStringLiteral("dat_clinic.abs"));
    // On the server a fixture database is made and its customer table dropped, so the old form of
    // the table can be created in its place.
    std::optional<DataFolderFixture> server;
    if (OnTestServer()) {
        server.emplace();
        FIXTURE_SQL(*server, "drop table customer");
    }
    const DatabaseLocation location = server ? server->location() : DatabaseLocation::embedded(file);
    {
        Connection c(location, IfMissing::Create);
        QVERIFY(execSql(c, QStringLiteral("create table customer (CUST_NO varchar(10), CUST_NAME varchar(100))")));
        QVERIFY(execSql(c, QStringLiteral("insert into customer values ('C001', 'สมชาย')")));
        // The tables every version has had, as a first version made them.
        if (!server)
            for (const char* table : {"quorvexsys (OF_NO varchar(1))", "sevrsys (SERV_NO varchar(1))", "que (QUE_NO varchar(1))",
                                      "service (SERV_NO varchar(11))"})
                QVERIFY(execSql(c, QStringLiteral("create table %1").arg(QLatin1String(table))));
    }
    {
        const Connection c(location);
        QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(c)), QString());
    }
    Connection c(location);
    const QStringList columns = columnsOf(c, QStringLiteral("customer"));
    // Every declared customer column must now exist, in its held form.
    for (const ColumnDef& column : FindTable(QStringLiteral("customer"))->columns)
        QVERIFY2(columns.contains(heldName(c, column.name)), qPrintable(column.name));
    // The old row survives, and its new CUST_HPS column holds empty text, not NULL: concatenating
    // with NULL would give NULL and not "สมชาย|".
    QCOMPARE(scalar(c, QStringLiteral("select CUST_NAME || '|' || CUST_HPS from customer")).toString(), QStringLiteral("สมชาย|"));
    // The names already there are found by part of the name.
    const DbResult<QStringList> found = NamesContaining(c, QStringLiteral("มชา"));
    QVERIFY(found.ok());
    QCOMPARE(*found, QStringList{QStringLiteral("สมชาย")});
}

void TestSchema::workingTableStaysOutOfTheFile()
{
    DataFolderFixture f;
    // The count is taken before and after, so the table must be absent from the database's objects
    // both times.
    const QString count = f.db().dialect().objectCountQuery({QStringLiteral("stock")});
    QCOMPARE(scalar(f.db(), count).toInt(), 0);
    // The table is created on this connection by CreateMemoryTableSql for this engine, and it
    // takes rows.
    QVERIFY(execSql(f.db(), CreateMemoryTableSql(*FindTable(QStringLiteral("stock")), f.db().engine())));
    QVERIFY(execSql(f.db(), QStringLiteral("insert into stock (Inv_no, Pro_Qty) values ('X', 1)")));
    QCOMPARE(f.rowsText(QStringLiteral("select Inv_no, Pro_Qty from stock")), QStringLiteral("X 1"));
    QCOMPARE(scalar(f.db(), count).toInt(), 0);
    // A second connection to the same location cannot see the table, so it belongs to the
    // connection that made it.
    Connection other(f.location());
    QVERIFY(!execSql(other, QStringLiteral("select * from stock")));
}

void TestSchema::serverDatabaseLocale()
{
    // On the file this test is skipped.
    if (!OnTestServer()) QSKIP("the file compares texts by their code points already");
    // A clinic's server database made with a Thai locale, where "เกศ" sorts
    // among the ก, holding the patients' table as an older version made it.
    const Connection admin(*TestServer());
    DatabaseLocation thai = *TestServer();
    // The name carries the process id, so concurrent test runs against one server do not clash.
    thai.database = QStringLiteral("thai_%1").arg(QCoreApplication::applicationPid());
    QVERIFY(execSql(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(thai.database)));
    // The database is made with ICU collation for th-TH and a C.UTF-8 character type.
    QVERIFY(execSql(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE_PROVIDER icu"
                                          " ICU_LOCALE 'th-TH' LOCALE 'C.UTF-8'")
                               .arg(thai.database)));
    {
        const Connection c(thai);
        QVERIFY(execSql(c, QStringLiteral("create table customer (CUST_NO text, CUST_NAME text)")));
        QVERIFY(execSql(c, QStringLiteral("insert into customer values ('1', 'แมว'), ('2', 'เกศ'), ('3', 'ขวด'), ('4', 'กา')")));
        // The tables every version has had.
        for (const char* table : {"quorvexsys (OF_NO text)", "sevrsys (SERV_NO text)", "que (QUE_NO text)", "service (SERV_NO text)"})
            QVERIFY(execSql(c, QStringLiteral("create table %1").arg(QLatin1String(table))));
        // This first check confirms that the Thai collation is in force before the upgrade.
        QCOMPARE(scalar(c, QStringLiteral("select string_agg(CUST_NAME, ',' order by CUST_NAME) from customer")).toString(),
                 QStringLiteral("กา,เกศ,ขวด,แมว"));
        // Here the upgrade meets existing text columns under a Thai collation, and it must not be
        // refused.
        QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(c)), QString());
        // Afterwards no text column of the schema may keep a collation other than C.
        QCOMPARE(scalar(c, QStringLiteral("select count(*) from information_schema.columns where table_schema = current_schema()"
                                          " and data_type = 'text' and collation_name is distinct from 'C'"))
                     .toInt(),
                 0);
        // Listed in the file's order, and the names starting with "เ" are
        // one range of the name index.
        QCOMPARE(scalar(c, QStringLiteral("select string_agg(CUST_NAME, ',' order by CUST_NAME) from customer")).toString(),
                 QStringLiteral("กา,ขวด,เกศ,แมว"));
        // PrefixRange gives from and below bounds, and the range query must return the one name
        // that starts with the prefix.
        const TextRange range = PrefixRange(QStringLiteral("เ"));
        QCOMPARE(scalar(c, QStringLiteral("select string_agg(CUST_NAME, ',') from customer where CUST_NAME >= :f and CUST_NAME < :b"),
                        {{"f", range.from}, {"b", range.below}})
                     .toString(),
                 QStringLiteral("เกศ"));
        // And a new database is made so from the start: nothing left to change.
        QVERIFY(execSql(c, QStringLiteral("drop table customer")));
        QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(c)), QString());
        QCOMPARE(scalar(c, QStringLiteral("select collation_name from information_schema.columns where table_schema = current_schema()"
                                          " and table_name = 'customer' and column_name = 'cust_name'"))
                     .toString(),
                 QStringLiteral("C"));
        // A UTF-8 character type: the part-of-name index takes Thai names apart.
        const DbResult<bool> seen = TrigramsSeeThai(c);
        QVERIFY(seen);
        QVERIFY(*seen);
    }
    // WITH (FORCE) drops the database even if connections to it remain open.
    QVERIFY(execSql(admin, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(thai.database)));
    // Under the "C" character type it finds no letters in Thai.
    QVERIFY(execSql(admin, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C'").arg(thai.database)));
    {
        const Connection c(thai);
        // The upgrade is still accepted under this locale.
        QCOMPARE(WhyRefused(CreateOrUpgradeDatabase(c)), QString());
        const DbResult<bool> seen = TrigramsSeeThai(c);
        QVERIFY(seen);
        // The query succeeds but reports false, which the comment above explains.
        QVERIFY(!*seen);
    }
    QVERIFY(execSql(admin, QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(thai.database)));
}

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(TestSchema)
#include "test_schema.moc"
