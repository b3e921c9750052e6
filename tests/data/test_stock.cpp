// Stock of an item computed from its base quantity and the lines that move
// stock: the full stock on hand and its narrower measure, for one item and
// for all items at once.

#include "data/database.h"
#include "data/stock.h"
#include "demogen/demodata.h"
#include "support/fixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QtTest>

#include <algorithm>
#include <limits>

// Registers StockMeasure with Qt's meta-type system so it can be a QTest data column and be read
// with QFETCH.
Q_DECLARE_METATYPE(StockMeasure)

namespace {

// A movement line "table stk_post qty [code]"; the code is "A1" when left out.
bool insertLine(const Connection& c, const QString& line, QString* error)
{
    const QStringList p = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString table = p.value(0);
    const QString code = p.value(3, QStringLiteral("A1"));
    // service1 and quo_serv1 hold visit lines with serv_no, spr_no and qty; every other table
    // takes the inv_no, pro_no and pro_qty columns.
    const bool visit = table == QLatin1String("service1") || table == QLatin1String("quo_serv1");
    const QString sql = visit ? QStringLiteral("insert into %1 (serv_no, spr_no, qty, stk_post) values ('V1', :code, :qty, :post)")
                              : QStringLiteral("insert into %1 (inv_no, pro_no, pro_qty, stk_post) values ('D1', :code, :qty, :post)");
    // Both numbers are bound as doubles, so fractional quantities such as 0.1 keep their value.
    return execSql(c, sql.arg(table), {{"code", code}, {"qty", p.value(2).toDouble()}, {"post", p.value(1).toDouble()}},
                   error);
}

// Fills many lines of other items quickly, and a few of item "A1": one
// statement a table, so that the server is not asked row by row.
bool fillManyLines(const Connection& c, int perTable, QString* error)
{
    // All three inserts commit together; a failed insert returns before the commit, so the
    // transaction is never committed.
    WriteTransaction tx(c);
    // Counts i from 0 up to count − 1, one row each, so one statement writes perTable lines.
    const QString series = QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i + 1 < :count) ");
    // Every thousandth i goes to A1 and the rest to codes B0 to B4998: with 200000 lines that is
    // 200 lines of A1 in each table.
    const QString code = QStringLiteral("case when i % 1000 = 0 then 'A1' else 'B' || (i % 4999) end");
    for (const char* table : {"service1", "order1", "invoice1"}) {
        const bool visit = QLatin1String(table) == QLatin1String("service1");
        const QString sql = visit ? series + QStringLiteral("insert into service1 (serv_no, spr_no, qty, stk_post) select 'V', %1, 1, 1 from n").arg(code)
                                  : series + QStringLiteral("insert into %1 (inv_no, pro_no, pro_qty, stk_post) select 'D', %2, 1, %3 from n")
                                                 .arg(QLatin1String(table), code,
                                                      QLatin1String(table) == QLatin1String("order1") ? QStringLiteral("2") : QStringLiteral("1"));
        if (!execSql(c, sql, {{"count", perTable}}, error)) return false;
    }
    return tx.commit();
}

} // namespace

class TestStock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void measuresOfOneItem_data();
    void measuresOfOneItem();
    void rule_data();
    void rule();
    void letterCaseOfCodes();
    void tableAgreesWithEachItem_data();
    void tableAgreesWithEachItem();
    void unreadableDatabaseIsTold();
    void keptSumsFollowEveryChange();
    void olderFileGetsItsSumsAndACheckFindsThem();
    void generalNumberForm_data();
    void generalNumberForm();
    void oneItemAmongManyLinesIsQuick();
};

void TestStock::measuresOfOneItem_data()
{
    QTest::addColumn<QVariant>("base"); // PRO_TOTAL of item A1; invalid: no product row
    QTest::addColumn<QStringList>("lines");
    // On hand is the base plus order1 lines posted 2, less invoice1 and service1 lines posted 1;
    // received less dispensed leaves out the base and the sales.
    QTest::addColumn<double>("onHand");
    QTest::addColumn<double>("receivedLessDispensed");

    // A valid but null double writes a product row with a NULL pro_total, which counts as 0;
    // QVariant() writes no product row at all.
    const QVariant empty = QVariant(QMetaType::fromType<double>()); // a null PRO_TOTAL
    QTest::newRow("no lines, empty base") << empty << QStringList() << 0.0 << 0.0;
    QTest::newRow("only unposted receipts, empty base")
        << empty << QStringList{"order1 0 10", "order1 0 4"} << 0.0 << 0.0;
    // Unposted receipts count for neither measure, and the base shows only on hand.
    QTest::newRow("only unposted receipts, base 7") << QVariant(7.0) << QStringList{"order1 0 10"} << 7.0 << 0.0;
    QTest::newRow("received 10, sold 3, dispensed 2, empty base")
        << empty << QStringList{"order1 2 10", "invoice1 1 3", "service1 1 2"} << 5.0 << 8.0;
    QTest::newRow("opening 10, received 5, sold 3, dispensed 4")
        << QVariant(10.0) << QStringList{"order1 2 5", "invoice1 1 3", "service1 1 4"} << 8.0 << 1.0;
    QTest::newRow("several lines of each table")
        << QVariant(1.0)
        << QStringList{"order1 2 5", "order1 2 6", "invoice1 1 1", "invoice1 1 2", "service1 1 3", "service1 1 0.5"}
        << 5.5 << 7.5;
    QTest::newRow("tmpord1 and quotation1 never count")
        << QVariant(4.0)
        << QStringList{"tmpord1 2 10", "tmpord1 1 3", "quotation1 2 10", "quotation1 1 3", "quo_serv1 1 2"}
        << 4.0 << 0.0;
    QTest::newRow("only the posting of each table counts")
        << QVariant(2.0)
        << QStringList{"order1 1 10", "order1 0 10", "invoice1 2 3", "invoice1 0 3", "service1 2 4", "service1 0 4"}
        << 2.0 << 0.0;
    QTest::newRow("lines of other items") << QVariant(3.0)
                                         << QStringList{"order1 2 10 A2", "invoice1 1 3 A11", "service1 1 2 A"}
                                         << 3.0 << 0.0;
    // 0 + 10 − 10 − 4 = −4, so stock may go negative; 10 − 4 = 6 for the narrower measure.
    QTest::newRow("sales used it up") << QVariant(0.0) << QStringList{"order1 2 10", "invoice1 1 10", "service1 1 4"}
                                      << -4.0 << 6.0;
    QTest::newRow("base only, dispensed one") << QVariant(5.0) << QStringList{"service1 1 1"} << 4.0 << -1.0;
    QTest::newRow("fractions add up exactly")
        << QVariant(0.0) << QStringList{"order1 2 0.1", "order1 2 0.1", "order1 2 0.1", "service1 1 0.3"}
        << 0.0 << 0.0;
    // With no product row the base is 0, so both measures give 6 − 2 = 4.
    QTest::newRow("item not in the registry") << QVariant() << QStringList{"order1 2 6", "service1 1 2"} << 4.0 << 4.0;
}

void TestStock::measuresOfOneItem()
{
    QFETCH(QVariant, base);
    QFETCH(QStringList, lines);
    QFETCH(double, onHand);
    QFETCH(double, receivedLessDispensed);
    DataFolderFixture f;
    // Only a valid base makes a product row.
    if (base.isValid()) FIXTURE_SQL(f, "insert into product (pro_no, pro_total) values ('A1', :t)", {"t", base});
    for (const QString& line : lines) {
        QString error;
        QVERIFY2(insertLine(f.db(), line, &error), qPrintable(error));
    }

    const DbResult<double> read = StockOnHand(f.db(), QStringLiteral("A1"));
    // The result tests true when the read succeeded; its value is reached through *.
    QVERIFY(read);
    QCOMPARE(*read, onHand);
    QCOMPARE(*StockReceivedLessDispensed(f.db(), QStringLiteral("A1")), receivedLessDispensed);

    // All items at once give the same, with the base of the listed row.
    const QVariant listedBase = base.isValid() ? base : QVariant();
    QCOMPARE(StockTable::read(f.db(), StockMeasure::OnHand)->stock(QStringLiteral("A1"), listedBase), onHand);
    QCOMPARE(StockTable::read(f.db(), StockMeasure::ReceivedLessDispensed)->stock(QStringLiteral("A1"), listedBase),
             receivedLessDispensed);
}

void TestStock::rule_data()
{
    QTest::addColumn<double>("base");
    QTest::addColumn<double>("received");
    QTest::addColumn<double>("sold");
    QTest::addColumn<double>("dispensed");
    QTest::addColumn<StockMeasure>("measure");
    QTest::addColumn<double>("stock");
    QTest::newRow("on hand") << 10.0 << 5.0 << 3.0 << 4.0 << StockMeasure::OnHand << 8.0;
    QTest::newRow("received less dispensed") << 10.0 << 5.0 << 3.0 << 4.0 << StockMeasure::ReceivedLessDispensed << 1.0;
    // 0 + 0.3 − 0.1 − 0.2 leaves about 5.6e-17 in doubles, which must come out as 0.
    QTest::newRow("a tiny float remainder is zero") << 0.0 << 0.3 << 0.1 << 0.2 << StockMeasure::OnHand << 0.0;
    // 0 − 1.5 − 1.0 = −2.5.
    QTest::newRow("negative") << 0.0 << 0.0 << 1.5 << 1.0 << StockMeasure::OnHand << -2.5;
}

void TestStock::rule()
{
    QFETCH(double, base);
    QFETCH(double, received);
    QFETCH(double, sold);
    QFETCH(double, dispensed);
    QFETCH(StockMeasure, measure);
    QFETCH(double, stock);
    // The movements are given as base, received, sold and dispensed, in that order.
    QCOMPARE(Stock({base, received, sold, dispensed}, measure), stock);
}

// One item is looked up by its code as stored; lists of all items match
// their codes ignoring letter case.
void TestStock::letterCaseOfCodes()
{
    DataFolderFixture f;
    // The product row is written in lower case.
    FIXTURE_SQL(f, "insert into product (pro_no, pro_total, pro_rorder) values ('abc', 5, 5)");
    FIXTURE_SQL(f, "insert into service1 (serv_no, spr_no, qty, stk_post) values ('V1', 'ABC', 1, 1), ('V2', 'Abc', 2, 1)");
    FIXTURE_SQL(f, "insert into order1 (inv_no, pro_no, pro_qty, stk_post) values ('D1', 'abc', 10, 2)");
    FIXTURE_SQL(f, "insert into invoice1 (inv_no, pro_no, pro_qty, stk_post) values ('S1', 'aBc', 4, 1)");
    // 'abc' matches only its own spelling: the base of 5 plus the receipt of 10, and none of the
    // sale or the visits.
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("abc")), 15.0);
    // 'ABC' has no product row of its own and one visit of 1, so 0 − 1.
    QCOMPARE(*StockOnHand(f.db(), QStringLiteral("ABC")), -1.0);
    const StockTable t = *StockTable::read(f.db(), StockMeasure::OnHand);
    // The table counts all four spellings: 5 + 10 − 4 − 1 − 2 = 8.
    QCOMPARE(t.stock(QStringLiteral("abc"), 5.0), 8.0);
    QCOMPARE(t.stock(QStringLiteral("aBC"), 5.0), 8.0);
    // An unknown code with no base gives 0.
    QCOMPARE(t.stock(QStringLiteral("nothing"), QString()), 0.0);
}

void TestStock::tableAgreesWithEachItem_data()
{
    QTest::addColumn<StockMeasure>("measure");
    QTest::newRow("on hand") << StockMeasure::OnHand;
    QTest::newRow("received less dispensed") << StockMeasure::ReceivedLessDispensed;
}

// Over a demo clinic (receipts, visits, items that never move, some sales
// added here) every item has the same stock whichever form reads it.
void TestStock::tableAgreesWithEachItem()
{
    QFETCH(StockMeasure, measure);
    QTemporaryDir dir;
    DemoOptions o;
    // A small demo clinic: two months, 60 items and 40 patients are enough to move many items.
    o.months = 2;
    o.visitsPerDay = 8;
    o.items = 60;
    o.patients = 40;
    QString error;
    QVERIFY2(GenerateDemoData(dir.path() + QStringLiteral("/demo"), o, &error), qPrintable(error));
    const Connection c(dir.path() + QStringLiteral("/demo/dat_clinic.abs"));
    QVERIFY(execSql(c, QStringLiteral("insert into invoice1 (inv_no, pro_no, pro_qty, stk_post)"
                                      " select 'S1', pro_no, 2, 1 from product where pro_no like '1%'"), {}, &error));

    QSqlQuery q = c.query(QStringLiteral("select pro_no, pro_total from product order by pro_no"));
    QVERIFY(exec(q));
    QList<std::pair<QString, QVariant>> items;
    while (q.next()) items.append({q.value(0).toString(), q.value(1)});
    // Frees the listing query before the stock reads that follow on the same connection.
    q.finish();
    QCOMPARE(items.size(), 60);

    const DbResult<StockTable> table = StockTable::read(c, measure);
    QVERIFY(table);
    int moving = 0;
    for (const auto& [code, base] : items) {
        // One item's movements, read in the form the measure needs, are turned into stock by the
        // same Stock rule that the rule test checks.
        const DbResult<StockMovements> movements = FetchStockMovements(c, code, measure);
        QVERIFY(movements);
        const double one = Stock(*movements, measure);
        QCOMPARE(table->stock(code, base), one);
        // An item counts as moving when its stock differs from its base alone.
        if (one != Stock({base.toDouble(), 0, 0, 0}, measure)) ++moving;
    }
    QVERIFY(moving > 20); // the comparison saw real movements
}

void TestStock::unreadableDatabaseIsTold()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (pro_no, pro_total) values ('A1', 3)");
    // Both the visit table and the kept sums are gone, so the one-item read and the all-items read
    // each meet a missing table.
    FIXTURE_SQL(f, "alter table service1 rename to service1_away");
    FIXTURE_SQL(f, "alter table stock_balance rename to stock_balance_away");
    // A failed read is the failure, never a quantity of 0 or the base alone.
    const DbResult<double> one = StockOnHand(f.db(), QStringLiteral("A1"));
    QVERIFY(!one);
    const DbResult<StockTable> all = StockTable::read(f.db(), StockMeasure::OnHand);
    QVERIFY(!all);
}

namespace {

// The kept sums of every code against the sums of the lines, and each
// code's stock from the kept sums against the one item's own reading.
void compareKeptSums(const Connection& c, const QStringList& codes, const QString& when)
{
    // Findings list each disagreement between the kept sums and the lines; an empty list means
    // they agree.
    const DbResult<QStringList> findings = StockBalanceFindings(c);
    QVERIFY2(findings, qPrintable(when));
    QVERIFY2(findings->isEmpty(), qPrintable(when + QStringLiteral(": ") + findings->join(QStringLiteral("; "))));
    const DbResult<StockTable> table = StockTable::read(c, StockMeasure::OnHand);
    QVERIFY2(table, qPrintable(when));
    for (const QString& code : codes) {
        // One item is read by its code as stored; the table ignores case.
        double lines = 0;
        // Codes in these tests are written as given or in lower case, so the one-item readings of
        // the two spellings together hold the lines that the case-blind table counts.
        for (const QString& spelt : {code, code.toLower()}) lines += *FetchStock(c, spelt);
        // A tolerance, because quantities such as 0.25 and 2.5 are added up in doubles.
        QVERIFY2(qAbs(table->stock(code) - lines) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2 %3 kept, %4 from the lines").arg(when, code).arg(table->stock(code)).arg(lines)));
    }
}

} // namespace

// Lines written, changed (code, quantity, STK_POST, other columns) and
// removed at random in the three tables that move stock and one that does
// not: the kept sums stay those of the lines after every step, rolled-back
// writes included.
void TestStock::keptSumsFollowEveryChange()
{
    DataFolderFixture f;
    const Connection& c = f.db();
    const QStringList codes = {QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("C3")};
    const QStringList tables = {QStringLiteral("service1"), QStringLiteral("order1"), QStringLiteral("invoice1"),
                                QStringLiteral("tmpord1")};
    // The seed can be set through an environment variable to repeat a failing run, and it is named
    // in every message.
    const quint32 seed = qEnvironmentVariableIsSet("VELINKA_TEST_SEED") ? quint32(qEnvironmentVariableIntValue("VELINKA_TEST_SEED")) : 20261214;
    QRandomGenerator random(seed);
    // The quantities include a fraction, a negative, a large one and NULL.
    const QVariantList quantities = {1.0, 2.5, 0.25, -3.0, 1000.0, QVariant()};
    auto pick = [&](const QVariantList& from) { return from.at(int(random.bounded(quint32(from.size())))); };
    QString error;
    for (int step = 0; step < 300; ++step) {
        const QString table = tables.at(int(random.bounded(quint32(tables.size()))));
        const bool visit = table == QLatin1String("service1");
        const QString code = visit ? QStringLiteral("spr_no") : QStringLiteral("pro_no");
        const QString qty = visit ? QStringLiteral("qty") : QStringLiteral("pro_qty");
        // Codes in either case, and now and then none.
        QString item = codes.at(int(random.bounded(3u)));
        if (random.bounded(4u) == 0) item = item.toLower();
        const QVariant itemValue = random.bounded(20u) == 0 ? QVariant() : QVariant(item);
        // Postings of 0 or 2 in service1 and invoice1, and of 0 or 1 in order1, must leave the
        // sums alone.
        const QVariant post = pick({0.0, 1.0, 2.0});
        const QVariant amount = pick(quantities);
        // Of ten cases, 0 to 4 insert, 5 to 7 update, 8 deletes one line and 9 runs the given-up
        // transaction.
        const quint32 what = random.bounded(10u);
        bool done = true;
        if (what < 5) {
            done = execSql(c, QStringLiteral("insert into %1 (%2, %3, %4, stk_post) values ('X1', :code, :qty, :post)")
                                  .arg(table, visit ? QStringLiteral("serv_no") : QStringLiteral("inv_no"), code, qty),
                           {{"code", itemValue}, {"qty", amount}, {"post", post}}, &error);
        } else if (what < 8) {
            // One column or all of them, of one line.
            const QString set = QStringList{QStringLiteral("%1 = :code").arg(code), QStringLiteral("%1 = :qty").arg(qty),
                                            QStringLiteral("stk_post = :post"),
                                            QStringLiteral("%1 = :code, %2 = :qty, stk_post = :post").arg(code, qty)}
                                    .at(int(random.bounded(4u)));
            // Changes the first line at or after a random auto; when there is none no row changes,
            // and the step still passes.
            done = execSql(c, QStringLiteral("update %1 set %2 where auto = (select min(auto) from %1 where auto >= :at)").arg(table, set),
                           {{"code", itemValue}, {"qty", amount}, {"post", post}, {"at", int(random.bounded(200u))}}, &error);
        } else if (what < 9) {
            done = execSql(c, QStringLiteral("delete from %1 where auto = (select min(auto) from %1 where auto >= :at)").arg(table),
                           {{"at", int(random.bounded(200u))}}, &error);
        } else {
            // A transaction given up (never committed) leaves the sums as they were.
            WriteTransaction tx(c);
            // Empties the table and adds one line of 7 posted 1, then tx goes out of scope without
            // a commit.
            done = execSql(c, QStringLiteral("delete from %1").arg(table), {}, &error) &&
                   execSql(c, QStringLiteral("insert into %1 (%2, %3, stk_post) values (:code, 7, 1)").arg(table, code, qty),
                           {{"code", item}}, &error);
        }
        QVERIFY2(done, qPrintable(QStringLiteral("step %1: %2").arg(step).arg(error)));
        // The sums are compared every tenth step, and once more at the end.
        if (step % 10 == 9) compareKeptSums(c, codes, QStringLiteral("seed %1, step %2").arg(seed).arg(step));
    }
    compareKeptSums(c, codes, QStringLiteral("seed %1, at the end").arg(seed));
}

// A file from before the kept sums (no table, no triggers) is given them,
// filled from its lines, when it is opened; sums changed behind the
// program's back are found by the check and mended by filling anew.
void TestStock::olderFileGetsItsSumsAndACheckFindsThem()
{
    DataFolderFixture f;
    const Connection& c = f.db();
    QString error;
    // A1 gets 10 received, 3 dispensed under the spelling a1, and an unposted visit of 50; B2 gets
    // a sale of 2.
    for (const QString& line : {QStringLiteral("order1 2 10 A1"), QStringLiteral("service1 1 3 a1"), QStringLiteral("invoice1 1 2 B2"),
                                QStringLiteral("service1 0 50 A1")})
        QVERIFY2(insertLine(c, line, &error), qPrintable(error));
    // StockBalanceObjects names the stock_balance table and its triggers; on PostgreSQL a trigger
    // is dropped on its table, which is taken from the trigger name after its second underscore.
    for (const QString& name : StockBalanceObjects(c.engine()))
        if (name != QLatin1String("stock_balance"))
            QVERIFY2(execSql(c, c.engine() == Engine::PostgreSql ? QStringLiteral("drop trigger %1 on %2").arg(name, name.section(QLatin1Char('_'), 2))
                                                                 : QStringLiteral("drop trigger %1").arg(name), {}, &error),
                     qPrintable(error));
    // With the table and the triggers gone, the file looks like one from before the kept sums.
    QVERIFY2(execSql(c, QStringLiteral("drop table stock_balance"), {}, &error), qPrintable(error));
    // Written while there were no triggers.
    QVERIFY2(insertLine(c, QStringLiteral("order1 2 5 B2"), &error), qPrintable(error));

    const DbResult<DatabaseState> before = ReadDatabaseState(c);
    QVERIFY(before);
    // ReadDatabaseState sees the missing sums as an older file.
    QCOMPARE(*before, DatabaseState::Older);
    // The upgrade gives the file its sums, filled from all lines, including the B2 receipt written
    // without triggers.
    const DbStatus upgraded = UpgradeDatabase(c);
    QVERIFY2(upgraded, qPrintable(upgraded ? QString() : upgraded.failure().text));
    QCOMPARE(*ReadDatabaseState(c), DatabaseState::Current);
    compareKeptSums(c, {QStringLiteral("A1"), QStringLiteral("B2")}, QStringLiteral("upgraded"));
    const StockTable table = *StockTable::read(c, StockMeasure::OnHand);
    // A1 gets 10 − 3 = 7: the a1 visit counts, the unposted one does not.
    QCOMPARE(table.stock(QStringLiteral("A1")), 7.0);
    // B2 gets 5 − 2 = 3, read here through its lower-case spelling.
    QCOMPARE(table.stock(QStringLiteral("b2")), 3.0);
    // And they follow the lines from then on.
    QVERIFY2(insertLine(c, QStringLiteral("service1 1 1 B2"), &error), qPrintable(error));
    compareKeptSums(c, {QStringLiteral("A1"), QStringLiteral("B2")}, QStringLiteral("after a line"));

    // Changes a kept sum directly, without any line, so only the check can notice.
    QVERIFY2(execSql(c, QStringLiteral("update stock_balance set received = received + 1 where pro_no = 'B2'"), {}, &error),
             qPrintable(error));
    const DbResult<QStringList> findings = StockBalanceFindings(c);
    QVERIFY(findings);
    // Only B2 was changed, so exactly one finding names it.
    QCOMPARE(findings->size(), 1);
    QVERIFY2(findings->first().contains(QStringLiteral("B2")), qPrintable(findings->first()));
    // The fill statements rebuild the kept sums from the lines.
    for (const QString& sql : FillStockBalanceSql()) QVERIFY2(execSql(c, sql, {}, &error), qPrintable(error));
    compareKeptSums(c, {QStringLiteral("A1"), QStringLiteral("B2")}, QStringLiteral("filled anew"));
}

void TestStock::generalNumberForm_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 12.0 << "12";
    QTest::newRow("half") << 12.5 << "12.5";
    QTest::newRow("zero") << 0.0 << "0";
    // −0.0 is shown as 0, without a sign.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("negative") << -3.25 << "-3.25";
    // No thousands separator.
    QTest::newRow("large, no grouping") << 1234567.0 << "1234567";
}

void TestStock::generalNumberForm()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(StockText(value), text);
}

// The sums are answered from the covering indexes: an item among hundreds
// of thousands of lines takes about as long as among a few (the time is
// told here, and measured by the bench, never checked by a test). With
// VELINKA_STOCK_DATABASE naming a larger file (velinka-demo --years 3) the
// timing of that file is told as well.
void TestStock::oneItemAmongManyLinesIsQuick()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (pro_no, pro_total) values ('A1', 1000)");
    QString error;
    QVERIFY2(fillManyLines(f.db(), 200000, &error), qPrintable(error));
    // Refreshes the planner statistics after the bulk fill, so that indexes are chosen as they
    // would be on a real file.
    FIXTURE_SQL(f, "analyze");

    // The best of seven runs, in milliseconds; taking the minimum leaves out warm-up and
    // scheduling noise.
    auto fastest = [](const Connection& c, const QString& code, double* stock) {
        qint64 best = std::numeric_limits<qint64>::max();
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer t;
            t.start();
            *stock = *StockOnHand(c, code);
            best = std::min(best, t.nsecsElapsed());
        }
        return best / 1e6;
    };
    double stock = 0;
    const double ms = fastest(f.db(), QStringLiteral("A1"), &stock);
    // There are 200 lines of A1 in each table: 1000, plus 200 received, less 200 sold and 200
    // dispensed.
    QCOMPARE(stock, 1000.0 + 200 - 200 - 200);
    // Three tables of 200000 lines each.
    qInfo("stock on hand of one item among 600,000 lines: %.3f ms", ms);

    const QString big = qEnvironmentVariable("VELINKA_STOCK_DATABASE");
    // Without the variable the test ends here.
    if (big.isEmpty()) return;
    const Connection c(big);
    QVERIFY(c.isOpen());
    // The code with the most posted visit lines.
    const QString code = scalar(c, QStringLiteral("select spr_no from service1 where stk_post = 1 group by spr_no"
                                                  " order by count(*) desc limit 1")).toString();
    const qint64 lines = scalar(c, QStringLiteral("select (select count(*) from service1) + (select count(*) from order1)"
                                                  " + (select count(*) from invoice1)")).toLongLong();
    const double bigMs = fastest(c, code, &stock);
    QElapsedTimer t;
    t.start();
    const StockTable all = *StockTable::read(c, StockMeasure::OnHand);
    const double tableMs = t.nsecsElapsed() / 1e6;
    qInfo("%s: %lld movement lines; stock on hand of %s (its most dispensed item) = %s in %.3f ms;"
          " all items at once in %.1f ms",
          qPrintable(big), lines, qPrintable(code), qPrintable(StockText(stock)), bigMs, tableMs);
    // The table, given that item's pro_total, must agree with the one-item reading.
    QCOMPARE(all.stock(code, scalar(c, QStringLiteral("select pro_total from product where pro_no = :c"), {{"c", code}})),
             stock);
}

QTEST_MAIN(TestStock)
#include "test_stock.moc"
