#include "data/stock.h"

#include "data/money.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The narrower measure leaves out both the base and the sales.
bool countsBaseAndSales(StockMeasure m) { return m == StockMeasure::OnHand; }

// An empty or null value counts 0.
double quantity(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

} // namespace

double Stock(const StockMovements& m, StockMeasure measure)
{
    double s = m.received - m.dispensed;
    if (countsBaseAndSales(measure)) s += m.base - m.sold;
    return RoundQuantity(s);
}

DbResult<StockMovements> FetchStockMovements(const Connection& c, const QString& itemCode, StockMeasure measure)
{
    // One statement: each sum is a lookup in its table's covering index.
    QStringList parts;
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
    struct Sum {
        const char* sql;
        double StockMovements::*into;
    };
    QList<Sum> sums = {
        {"select pro_no, sum(pro_qty) from order1 where stk_post = 2.00 group by pro_no", &StockMovements::received},
        {"select spr_no, sum(qty) from service1 where stk_post = 1.00 group by spr_no", &StockMovements::dispensed},
    };
    if (countsBaseAndSales(measure))
        sums << Sum{"select pro_no, sum(pro_qty) from invoice1 where stk_post = 1.00 group by pro_no",
                    &StockMovements::sold};
    if (!c.isOpen()) return c.openFailure();
    for (const Sum& s : sums) {
        QSqlQuery q = c.query(QString::fromLatin1(s.sql));
        q.setForwardOnly(true);
        if (!q.exec()) return FailureOf(q.lastError(), QString::fromLatin1(s.sql));
        while (q.next()) t.sums_[q.value(0).toString().toUpper()].*s.into += quantity(q.value(1));
        if (q.lastError().isValid()) return FailureOf(q.lastError(), QString::fromLatin1(s.sql));
        q.finish();
    }
    return t;
}

StockMovements StockTable::movements(const QString& itemCode, const QVariant& base) const
{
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
    return QString::number(quantity, 'g', 15);
}
