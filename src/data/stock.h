#pragma once
// The quantity of an item is computed from its base quantity
// (product.PRO_TOTAL) and the lines that move stock, each marked by STK_POST:
//   received  order1.PRO_QTY   with STK_POST = 2 (goods received)
//   sold      invoice1.PRO_QTY with STK_POST = 1 (sales)
//   dispensed service1.QTY     with STK_POST = 1 (visit lines; the code is in SPR_NO)
// Every other STK_POST value, and every line of tmpord1 and quotation1, leaves
// stock alone. Empty values count as 0.
//
// One rule, two measures of it:
//   OnHand                 base + received - (sold + dispensed): the item
//                          registry, the visit lines, the trade lines, the
//                          item search and its export, the reorder-point
//                          report; the stock card's two tax modes together
//   ReceivedLessDispensed  received - dispensed: the product-set and
//                          earlier-dispensing windows of the visit screen
//
// One item's sums are read from the covering index (code, STK_POST,
// quantity) of each table, a few index lookups however many lines there are.
// The sums of every item at once (the lists) are kept in stock_balance, a
// row per upper-case code, by triggers on the three tables: each line
// written, changed or removed moves its item's sums in the same transaction.
// An upgrade that makes the table fills it from the lines; `maintain check`
// compares it with them and `maintain repair` fills it anew.

#include "data/connection.h"

#include <QHash>
#include <QString>
#include <QVariant>

enum class StockMeasure { OnHand, ReceivedLessDispensed };

struct StockMovements {
    double base = 0;      // PRO_TOTAL
    double received = 0;
    double sold = 0;
    double dispensed = 0;
};

// The rule itself. The result is rounded to four decimals, as amounts are,
// so that a quantity equal to the stock compares equal to it.
double Stock(const StockMovements& m, StockMeasure measure = StockMeasure::OnHand);

// The base quantity and the sums of one item that the measure counts (the
// others stay 0), its code matched exactly. An item that is not in product
// has base 0. A read that fails is the failure (never "0 on hand").
DbResult<StockMovements> FetchStockMovements(const Connection& c, const QString& itemCode,
                                             StockMeasure measure = StockMeasure::OnHand);
DbResult<double> FetchStock(const Connection& c, const QString& itemCode, StockMeasure measure = StockMeasure::OnHand);

// The measures of one item.
DbResult<double> StockOnHand(const Connection& c, const QString& itemCode);
DbResult<double> StockReceivedLessDispensed(const Connection& c, const QString& itemCode);

// The movement sums of every item at once, for lists of many items: the
// kept sums, read when the table is made and not again. Codes are matched
// ignoring letter case; the lines of codes that differ only in case count
// together. The base quantity comes from the caller's own product row.
class StockTable {
public:
    StockTable() = default;
    // The failure of the first sum that cannot be read.
    static DbResult<StockTable> read(const Connection& c, StockMeasure measure);

    StockMeasure measure() const { return measure_; }
    // The movements of the code with base as its base quantity (PRO_TOTAL
    // of the row being listed; an empty value counts 0).
    StockMovements movements(const QString& itemCode, const QVariant& base = {}) const;
    double stock(const QString& itemCode, const QVariant& base = {}) const;

private:
    friend DbResult<QStringList> StockBalanceFindings(const Connection& c);
    StockMeasure measure_ = StockMeasure::OnHand;
    QHash<QString, StockMovements> sums_; // by upper-case code; base unused
};

// The kept sums: the table, its triggers (and on the server their
// function), made anew by an upgrade; the names an upgraded database holds;
// the statements that fill the table from the lines.
QStringList StockBalanceObjects(Engine engine);
QStringList CreateStockBalanceSql(Engine engine);
QStringList FillStockBalanceSql();
// The server's triggers that keep them, each with its table (a bulk copy
// turns them off and fills the sums once at its end).
QList<std::pair<QString, QString>> ServerStockBalanceTriggers();
// Whether the database keeps the sums (a file from before gets them when
// it is opened for work).
DbResult<bool> KeepsStockBalance(const Connection& c);
// The items whose kept sums differ from the sums of their lines, each told
// in a line of Thai; empty when they all agree.
DbResult<QStringList> StockBalanceFindings(const Connection& c);

// A quantity in its shortest general form: 12, 12.5, -3 (no grouping, no
// trailing zeros, up to 15 significant digits).
QString StockText(double quantity);
