/*
 * Computes item quantities from three movement tables and keeps their per-code sums in
 * stock_balance. One item is read by FetchStockMovements in a single select of four subqueries.
 * Lists read stock_balance once through StockTable::read and combine it in Stock with each row's
 * own base. The movements array drives all the code that touches the kept sums: the embedded
 * engine's three triggers per table, rebuilt each time; PostgreSQL's one SECURITY DEFINER function
 * and one trigger per table; the refill statements; and StockBalanceFindings, which recomputes the
 * sums from the lines. The triggers and the refill share one key, the upper-cased code with null
 * as empty, so both produce the same rows.
 */
#include "data/stock.h"

#include "data/money.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The narrower measure leaves out both the base and the sales.
bool countsBaseAndSales(StockMeasure m) { return m == StockMeasure::OnHand; }

// An empty or null value counts 0.
double quantity(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// The three movements: the table, its code and quantity columns, the
// STK_POST that moves stock, and the kept sum it goes to.
struct Movement {
    const char* table;
    const char* code;
    const char* qty;
    const char* post;
    const char* kept;
    // The StockMovements member that holds this movement's sum, so findings can read and write
    // each movement's sum in one loop over the array.
    double StockMovements::*into;
    const char* told; // in a finding
};

// post is put into the SQL as a literal compared with stk_post: 2.00 for receipts, 1.00 for sales
// and visit lines.
const Movement movements[] = {
    {"order1", "pro_no", "pro_qty", "2.00", "received", &StockMovements::received, "รับเข้า"},
    {"invoice1", "pro_no", "pro_qty", "1.00", "sold", &StockMovements::sold, "ขาย"},
    {"service1", "spr_no", "qty", "1.00", "dispensed", &StockMovements::dispensed, "จ่ายในการตรวจ"},
};

QString L(const char* s) { return QString::fromLatin1(s); }

// The kept code of a line: its code in upper case, an empty one for none.
QString keptCode(const QString& row, const Movement& m) { return QStringLiteral("coalesce(upper(%1.%2), '')").arg(row, L(m.code)); }

// Adds a line's quantity (sign +1) or takes it back (-1) in the embedded
// file's trigger, when the line moves stock.
QString embeddedMove(const Movement& m, const QString& row, int sign)
{
    // The WHERE on the row's stk_post makes the INSERT add nothing for a line that does not move
    // stock. Otherwise ON CONFLICT adds the signed quantity, with null as 0, to the code's sum.
    // Example: inserting an invoice1 line of 3 with stk_post 1.00 adds 3 to sold, and deleting it
    // takes 3 back.
    return QStringLiteral("INSERT INTO stock_balance (pro_no, %1) SELECT %2, %3coalesce(%4.%5, 0) WHERE %4.stk_post = %6"
                          " ON CONFLICT (pro_no) DO UPDATE SET %1 = %1 + excluded.%1;")
        .arg(L(m.kept), keptCode(row, m), sign < 0 ? QStringLiteral("-") : QString(), row, L(m.qty), L(m.post));
}

QString triggerName(const Movement& m, const char* suffix)
{
    // An empty suffix gives the server's single name, stock_balance_order1, while "ai" gives
    // stock_balance_order1_ai.
    return QStringLiteral("stock_balance_%1%2").arg(L(m.table), suffix[0] ? QLatin1Char('_') + L(suffix) : QString());
}

// The server's trigger function of one movement table, its statements
// planned once: it writes as the owner of the sums, so a user who may write
// lines need not write them.
QString serverFunctionName(const Movement& m) { return QStringLiteral("velinka_stock_") + L(m.table); }

QString serverStockFunction(const Movement& m)
{
    // Unlike the embedded form, this INSERT tests no stk_post; the function's IF decides whether
    // it runs at all.
    const auto move = [&m](const char* row, const char* sign) {
        return QStringLiteral("INSERT INTO stock_balance AS b (pro_no, %1) VALUES (coalesce(upper(%2.%3), ''), %4coalesce(%2.%5, 0))"
                              " ON CONFLICT (pro_no) DO UPDATE SET %1 = b.%1 + excluded.%1;")
            .arg(L(m.kept), L(row), L(m.code), L(sign), L(m.qty));
    };
    // An UPDATE first takes back the old line if it moved stock and then adds the new one. A
    // changed code, quantity or stk_post therefore moves the sums from the old state to the new.
    // An AFTER trigger's result is ignored, hence RETURN NULL.
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER"
                          " SET search_path FROM CURRENT AS $$\nBEGIN\n"
                          "  IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.stk_post = %2 THEN %3 END IF;\n"
                          "  IF TG_OP IN ('UPDATE', 'INSERT') AND NEW.stk_post = %2 THEN %4 END IF;\n"
                          "  RETURN NULL;\nEND $$")
        .arg(serverFunctionName(m), L(m.post), move("OLD", "-"), move("NEW", ""));
}

// The sums of every code of one movement, from its lines.
QString sumsSql(const Movement& m)
{
    // Grouped by the same upper-cased, null-as-empty code the triggers write, so codes that differ
    // only in case add into one row.
    return QStringLiteral("select %1, sum(coalesce(%2, 0)) from %3 where stk_post = %4 group by %1")
        .arg(keptCode(m.table, m), L(m.qty), L(m.table), L(m.post));
}

} // namespace

double Stock(const StockMovements& m, StockMeasure measure)
{
    // Example: base 10, received 5, sold 3 and dispensed 2 give 10 OnHand and 3
    // ReceivedLessDispensed.
    double s = m.received - m.dispensed;
    if (countsBaseAndSales(measure)) s += m.base - m.sold;
    return RoundQuantity(s);
}

DbResult<StockMovements> FetchStockMovements(const Connection& c, const QString& itemCode, StockMeasure measure)
{
    // One statement: each sum is a lookup in its table's covering index.
    QStringList parts;
    // For the narrower measure, the base and the sales are selected as null, which quantity()
    // reads as 0, so their tables are not read. The four columns keep their positions for either
    // measure. The code is compared exactly, not upper-cased.
    parts << (countsBaseAndSales(measure) ? QStringLiteral("(select pro_total from product where pro_no = :mPro_No)")
                                          : QStringLiteral("null"));
    parts << QStringLiteral("(select sum(pro_qty) from order1 where pro_no = :mPro_No and stk_post = 2.00)");
    parts << (countsBaseAndSales(measure)
                  ? QStringLiteral("(select sum(pro_qty) from invoice1 where pro_no = :mPro_No and stk_post = 1.00)")
                  : QStringLiteral("null"));
    parts << QStringLiteral("(select sum(qty) from service1 where spr_no = :mPro_No and stk_post = 1.00)");
    const DbResult<QList<QVariantList>> rows =
        FetchValueRows(c, QStringLiteral("select ") + parts.join(QStringLiteral(", ")), {{"mPro_No", itemCode}});
    if (!rows) return rows.failure();
    StockMovements m;
    // A select of aggregate subqueries gives one row; a sum over no lines is null and counts 0.
    if (!rows->isEmpty()) {
        const QVariantList& v = rows->first();
        m.base = quantity(v.value(0));
        m.received = quantity(v.value(1));
        m.sold = quantity(v.value(2));
        m.dispensed = quantity(v.value(3));
    }
    return m;
}

DbResult<double> FetchStock(const Connection& c, const QString& itemCode, StockMeasure measure)
{
    const DbResult<StockMovements> m = FetchStockMovements(c, itemCode, measure);
    if (!m) return m.failure();
    return Stock(*m, measure);
}

DbResult<double> StockOnHand(const Connection& c, const QString& itemCode)
{
    return FetchStock(c, itemCode, StockMeasure::OnHand);
}

DbResult<double> StockReceivedLessDispensed(const Connection& c, const QString& itemCode)
{
    return FetchStock(c, itemCode, StockMeasure::ReceivedLessDispensed);
}

DbResult<StockTable> StockTable::read(const Connection& c, StockMeasure measure)
{
    StockTable t;
    t.measure_ = measure;
    // The sums come from stock_balance, not from the lines, and the base is never read; each
    // caller supplies it per row.
    if (!c.isOpen()) return c.openFailure();
    const QString sql = QStringLiteral("select pro_no, received, sold, dispensed from stock_balance");
    QSqlQuery q = c.query(sql);
    q.setForwardOnly(true);
    if (!q.exec()) return FailureOf(q.lastError(), sql);
    while (q.next()) {
        // The triggers and the refill store the codes upper-cased, so the hash takes them as they
        // come.
        StockMovements& m = t.sums_[q.value(0).toString()];
        m.received = quantity(q.value(1));
        // The narrower measure leaves out the sales.
        m.sold = countsBaseAndSales(measure) ? quantity(q.value(2)) : 0;
        m.dispensed = quantity(q.value(3));
    }
    // An error met while stepping through the rows shows only in lastError after the loop, and it
    // fails the read instead of returning a partial table.
    if (q.lastError().isValid()) return FailureOf(q.lastError(), sql);
    return t;
}

QStringList StockBalanceObjects(Engine engine)
{
    QStringList names{QStringLiteral("stock_balance")};
    for (const Movement& m : movements) {
        if (engine == Engine::PostgreSql) names << triggerName(m, "");
        else names << triggerName(m, "ai") << triggerName(m, "ad") << triggerName(m, "au");
    }
    return names;
}

QStringList CreateStockBalanceSql(Engine engine)
{
    const SqlDialect sql{engine};
    // Quantities default to 0, so a row made by one movement holds 0 in the other two columns.
    QStringList out{QStringLiteral("CREATE TABLE IF NOT EXISTS stock_balance (pro_no %1 NOT NULL PRIMARY KEY,"
                                   " received %2 NOT NULL DEFAULT 0, sold %2 NOT NULL DEFAULT 0, dispensed %2 NOT NULL DEFAULT 0)")
                        .arg(sql.textType(20), sql.floatType())};
    if (engine == Engine::PostgreSql) {
        // Each table's function is made before the trigger that calls it. The trigger fires on an
        // update only when the code, the quantity or stk_post is named in it.
        for (const Movement& m : movements)
            out << serverStockFunction(m)
                << QStringLiteral("CREATE OR REPLACE TRIGGER %1 AFTER INSERT OR DELETE OR UPDATE OF %3, %4, stk_post ON %2"
                                  " FOR EACH ROW EXECUTE FUNCTION %5()")
                       .arg(triggerName(m, ""), L(m.table), L(m.code), L(m.qty), serverFunctionName(m));
        return out;
    }
    for (const Movement& m : movements) {
        const QString table = L(m.table);
        // Made anew, as their tables' columns may have changed.
        for (const char* suffix : {"ai", "ad", "au"}) out << QStringLiteral("DROP TRIGGER IF EXISTS ") + triggerName(m, suffix);
        // The update trigger takes back the old line and then adds the new one, as the server
        // function does.
        out << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 BEGIN %3 END")
                   .arg(triggerName(m, "ai"), table, embeddedMove(m, QStringLiteral("new"), 1))
            << QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 BEGIN %3 END")
                   .arg(triggerName(m, "ad"), table, embeddedMove(m, QStringLiteral("old"), -1))
            << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF %3, %4, stk_post ON %2 BEGIN %5 %6 END")
                   .arg(triggerName(m, "au"), table, L(m.code), L(m.qty), embeddedMove(m, QStringLiteral("old"), -1),
                        embeddedMove(m, QStringLiteral("new"), 1));
    }
    return out;
}

QList<std::pair<QString, QString>> ServerStockBalanceTriggers()
{
    QList<std::pair<QString, QString>> out;
    for (const Movement& m : movements) out.append({L(m.table), triggerName(m, "")});
    return out;
}

QStringList FillStockBalanceSql()
{
    // The table is emptied, then each movement's sums are inserted. ON CONFLICT sets rather than
    // adds, since each movement writes only its own column, once per code.
    QStringList out{QStringLiteral("DELETE FROM stock_balance")};
    for (const Movement& m : movements)
        out << QStringLiteral("INSERT INTO stock_balance (pro_no, %1) select * from (%2) sums where true"
                              " ON CONFLICT (pro_no) DO UPDATE SET %1 = excluded.%1")
                   .arg(L(m.kept), sumsSql(m));
    return out;
}

DbResult<bool> KeepsStockBalance(const Connection& c)
{
    const DbResult<std::optional<QVariant>> n = FetchValue(c, c.dialect().objectCountQuery({QStringLiteral("stock_balance")}));
    if (!n) return n.failure();
    // True only when the count query returns a value above zero; no value counts as not kept.
    return *n && (*n)->toInt() > 0;
}

DbResult<QStringList> StockBalanceFindings(const Connection& c)
{
    QHash<QString, StockMovements> lines;
    for (const Movement& m : movements) {
        const DbResult<QList<QVariantList>> rows = FetchValueRows(c, sumsSql(m));
        if (!rows) return rows.failure();
        // Each movement's line sums go through into its own member of one StockMovements per code.
        for (const QVariantList& r : *rows) lines[r.value(0).toString()].*m.into = quantity(r.value(1));
    }
    const DbResult<StockTable> kept = StockTable::read(c, StockMeasure::OnHand);
    if (!kept) return kept.failure();
    // The union of both sides' codes, so a code that has lines but no kept row, or a kept row but
    // no lines, is compared against zeros.
    QSet<QString> codes(lines.keyBegin(), lines.keyEnd());
    for (auto it = kept->sums_.cbegin(); it != kept->sums_.cend(); ++it) codes.insert(it.key());
    QStringList sorted(codes.cbegin(), codes.cend());
    // Sorted so that the findings come out in a stable order.
    sorted.sort();
    QStringList findings;
    for (const QString& code : sorted) {
        const StockMovements a = lines.value(code);
        const StockMovements b = kept->sums_.value(code);
        QStringList differ;
        for (const Movement& m : movements)
            if (RoundQuantity(a.*m.into) != RoundQuantity(b.*m.into))
                differ << QStringLiteral("%1 เก็บไว้ %2 รวมจากรายการ %3").arg(QString::fromUtf8(m.told), StockText(RoundQuantity(b.*m.into)),
                                                                    StockText(RoundQuantity(a.*m.into)));
        if (!differ.isEmpty())
            findings << QStringLiteral("ยอดสต็อกที่เก็บไว้ของสินค้า %1 ไม่ตรงกับรายการรับ-จ่าย: %2").arg(code.isEmpty() ? QStringLiteral("(ไม่มีรหัส)") : code,
                                                                                          differ.join(QStringLiteral(", ")));
    }
    return findings;
}

StockMovements StockTable::movements(const QString& itemCode, const QVariant& base) const
{
    // The code is upper-cased to meet the kept keys, so "ab1" finds the sums of "AB1". An unknown
    // code gives zero sums.
    StockMovements m = sums_.value(itemCode.toUpper());
    m.base = quantity(base);
    return m;
}

double StockTable::stock(const QString& itemCode, const QVariant& base) const
{
    return Stock(movements(itemCode, base), measure_);
}

QString StockText(double quantity)
{
    if (quantity == 0) return QStringLiteral("0"); // never "-0"
    // 'g' with 15 digits drops trailing zeros: 12.50 gives "12.5", and 1e20 gives "1e+20".
    return QString::number(quantity, 'g', 15);
}
