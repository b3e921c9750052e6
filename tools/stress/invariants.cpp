/*
 * Opens a database, runs a fixed series of rule checks on it and gathers everything into one
 * InvariantReport. A Checker holds the open connection; each check adds to `checked` and appends
 * one text per broken rule to `violations`. A statement that cannot be read is itself a violation,
 * so a database that cannot be opened or read never passes. CheckInvariants creates the Connection
 * before the Checker and keeps it alive for the Checker's whole life, because the Checker holds
 * only a reference to it. The engine's integrity check runs only on a file, and the trail replay
 * runs before the seal check.
 */
#include "stress/invariants.h"

#include "data/audit.h"
#include "data/connection.h"
#include "data/schema.h"
#include "data/runningnumber.h"
#include "data/stock.h"
#include "trade/tradekind.h"
#include "trade/traderules.h"
#include "trade/tradestore.h"
#include "visit/visitrules.h"
#include "visit/visitstore.h"

#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <cmath>
#include <functional>
#include <optional>

namespace {

// Columns are looked up in upper case, as every caller passes them (an alias written `n` in SQL is
// read as "N"). A column missing from the row reads as an empty string here and as 0 in number().
QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }
double number(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toDouble(); }

// Stored amounts are unrounded doubles: equal to a cent.
bool same(double a, double b) { return std::fabs(a - b) < 0.005; }

// Keeps a reference to the connection, so it must not outlive it; `report` is public so the caller
// can read the result and add to it.
class Checker {
public:
    explicit Checker(const Connection& c) : c_(c) {}
    InvariantReport report;

    void violation(const QString& what) { report.violations << what; }

    // Reads every row of a statement; a failed read is a violation.
    std::optional<QList<QVariantMap>> rows(const QString& sql)
    {
        // On failure the SQL text goes into the violation, so the report shows which read was
        // lost.
        DbResult<QList<QVariantMap>> r = FetchRows(c_, sql);
        if (!r) {
            violation(QStringLiteral("cannot read (%1): %2").arg(sql, r.failure().text));
            return std::nullopt;
        }
        return std::move(*r);
    }

    void uniqueNumbers(const QString& table, const QString& column)
    {
        // One check per table, however many numbers are duplicated; each duplicated number gives
        // its own violation with its count.
        const auto dup = rows(QStringLiteral("select %2 as n, count(*) as k from %1 group by %2 having count(*) > 1")
                                  .arg(table, column));
        ++report.checked;
        if (!dup) return;
        for (const QVariantMap& r : *dup)
            violation(QStringLiteral("%1: number %2 stored %3 times").arg(table, text(r, "N"), text(r, "K")));
    }

    void orphanLines(const QString& lineTable, const QString& headerTable, const QString& column)
    {
        // A line counts as orphaned when no header has its number; `auto` identifies the line in
        // the message.
        const auto orphans = rows(QStringLiteral("select l.auto as a, l.%3 as n from %1 l where not exists"
                                                 " (select 1 from %2 h where h.%3 = l.%3)")
                                      .arg(lineTable, headerTable, column));
        ++report.checked;
        if (!orphans) return;
        for (const QVariantMap& r : *orphans)
            violation(QStringLiteral("%1: line %2 without its document %3").arg(lineTable, text(r, "A"), text(r, "N")));
    }

    // The heads found in a number column, each with the que column that
    // notes its numbers (heads whose numbers are not noted are left out).
    void queMatches(const QString& table, const QString& column, const std::function<QString(const QString&)>& queColumnOf)
    {
        // The head is the first five characters of a number: a number beginning STRS1 gives head
        // STRS1.
        const auto heads = rows(QStringLiteral("select distinct substr(%2, 1, 5) as h from %1").arg(table, column));
        const auto que = rows(QStringLiteral("select * from que where que_no = '0'"));
        if (!heads || !que) return;
        // Exactly one que record numbered '0' must exist; with none or several, no head can be
        // compared.
        if (que->size() != 1) {
            violation(QStringLiteral("que: %1 records numbered 0").arg(que->size()));
            return;
        }
        QMap<QString, QStringList> lastByColumn; // que column -> the last number of each of its heads
        for (const QVariantMap& h : *heads) {
            const QString head = text(h, "H");
            // The callbacks return lower-case column names; upper-casing them matches the keys of
            // the que row.
            const QString queColumn = queColumnOf(head).toUpper();
            if (queColumn.isEmpty()) continue;
            const DbResult<QString> last = LastStoredNumber(c_, table, column, head);
            if (!last) {
                violation(QStringLiteral("%1: cannot read the last number of %2").arg(table, head));
                continue;
            }
            // Several heads may share one que column, so each column collects the last number of
            // each of its heads.
            lastByColumn[queColumn] << *last;
        }
        for (auto it = lastByColumn.cbegin(); it != lastByColumn.cend(); ++it) {
            ++report.checked;
            // A column missing from the que row reads as empty, which matches none of the
            // collected numbers, so it is reported.
            const QString noted = que->first().value(it.key()).toString();
            // One head per column: que is its highest number. Heads sharing
            // a column: que is the highest number of one of them.
            if (!it.value().contains(noted))
                violation(QStringLiteral("que.%1 is %2, the highest stored %3").arg(it.key(), noted.isEmpty() ? QStringLiteral("empty") : noted,
                                                                                   it.value().join(QStringLiteral(" / "))));
        }
    }

    void visitTotals()
    {
        const auto headers = rows(QStringLiteral("select serv_no, discount, sum, stax, total from service"));
        const auto lineRows = rows(QStringLiteral("select * from service1 order by auto"));
        if (!headers || !lineRows) return;
        QHash<QString, QList<QVariantMap>> linesOf;
        // Lines are grouped by visit number once; a header with no lines gets an empty list and
        // must total to zero.
        for (const QVariantMap& l : *lineRows) linesOf[text(l, "SERV_NO")].append(l);
        for (const QVariantMap& h : *headers) {
            ++report.checked;
            const QString n = text(h, "SERV_NO");
            const QList<VisitLine> lines = AsVisitLines(linesOf.value(n));
            const TaxMode mode = TaxModeOfVisit(n);
            const double discount = number(h, "DISCOUNT");
            // A line save writes the totals recomputed from the lines; a save
            // of the visit itself those of the stored line amounts.
            const auto matches = [&](const VisitTotals& t) {
                return same(t.sum, number(h, "SUM")) && same(t.tax, number(h, "STAX")) && same(t.total, number(h, "TOTAL"));
            };
            const VisitTotals fromLines = TotalsFromLines(lines, mode, discount);
            // The visit passes if either way of computing matches; only when both differ is it
            // reported, with the totals from the lines.
            if (matches(fromLines) || matches(TotalsFromStoredAmounts(lines, mode, discount))) continue;
            violation(QStringLiteral("service %1: stored sum %2 tax %3 total %4, its %5 lines give %6 %7 %8")
                          .arg(n, text(h, "SUM"), text(h, "STAX"), text(h, "TOTAL"))
                          .arg(lines.size())
                          .arg(fromLines.sum).arg(fromLines.tax).arg(fromLines.total));
        }
    }

    void tradeTotals(const TradeFamily family)
    {
        const DbResult<TradeSettings> settings = ReadTradeSettings(c_);
        if (!settings) {
            violation(QStringLiteral("cannot read the trade settings: ") + settings.failure().text);
            return;
        }
        TradeKind any = TradeKindFor(family == TradeFamily::Sale ? 1 : family == TradeFamily::Quotation ? 7 : 3, false);
        const auto headers = rows(QStringLiteral("select inv_no, discount, total, tax, sum_total from %1").arg(any.headerTable()));
        const auto lineRows = rows(QStringLiteral("select * from %1 order by auto").arg(any.lineTable()));
        if (!headers || !lineRows) return;
        QHash<QString, QList<QVariantMap>> linesOf;
        for (const QVariantMap& l : *lineRows) linesOf[text(l, "INV_NO")].append(l);
        for (const QVariantMap& h : *headers) {
            ++report.checked;
            const QString n = text(h, "INV_NO");
            const TradeKind kind = TradeKindOfNumber(n);
            const QList<TradeLineValues> lines = AsTradeLineValues(linesOf.value(n));
            // The grand total, tax and pre-tax total must each match to the cent for the header to
            // pass.
            const TradeTotals t = TradeTotalsFor(kind, settings->pricesIncludeVat, lines, number(h, "DISCOUNT"));
            if (same(t.beforeTax, number(h, "TOTAL")) && same(t.tax, number(h, "TAX")) && same(t.grandTotal, number(h, "SUM_TOTAL")))
                continue;
            violation(QStringLiteral("%1 %2: stored total %3 tax %4 grand total %5, its %6 lines give %7 %8 %9")
                          .arg(any.headerTable(), n, text(h, "TOTAL"), text(h, "TAX"), text(h, "SUM_TOTAL"))
                          .arg(lines.size())
                          .arg(t.beforeTax).arg(t.tax).arg(t.grandTotal));
        }
    }

    void stockNotBelowZero()
    {
        // Only items with cut_stock '1' have their stock tracked.
        const auto items = rows(QStringLiteral("select pro_no, pro_total from product where cut_stock = '1'"));
        if (!items) return;
        for (const QVariantMap& item : *items) {
            // An item entered with a negative base was below zero before any line.
            if (number(item, "PRO_TOTAL") < 0) continue;
            ++report.checked;
            const DbResult<double> stock = FetchStock(c_, text(item, "PRO_NO"));
            if (!stock) violation(QStringLiteral("cannot read the stock of ") + text(item, "PRO_NO"));
            else if (*stock < 0) violation(QStringLiteral("item %1: stock on hand %2").arg(text(item, "PRO_NO")).arg(*stock));
        }
    }

    // The stock sums kept by the triggers are those of the lines.
    void stockKeptMatchesLines()
    {
        // The whole comparison counts as a single check; each finding is a separate violation.
        ++report.checked;
        const DbResult<QStringList> findings = StockBalanceFindings(c_);
        if (!findings) violation(QStringLiteral("cannot compare the kept stock sums: ") + findings.failure().text);
        else
            for (const QString& f : *findings) violation(f);
    }

    // The trail tells every change of the table: its rows replayed in order
    // (an insert's values, an update's new values, a delete) give the rows
    // the table holds, value for value; a killed save left neither its rows
    // nor their trail. The seal of the file's trail is whole.
    void trailMatches(const QString& table)
    {
        // A table with no schema definition is skipped without counting a check.
        const TableDef* def = FindTable(table);
        if (!def) return;
        const QString key = def->key.toUpper();
        // Rows are replayed in ID order, so a later change of a row overrides an earlier one.
        const auto trail = rows(QStringLiteral("select KIND, ROW_KEY, OLD_VALUES, NEW_VALUES from audit_trail"
                                               " where TBL = '%1' and KIND in ('insert', 'update', 'delete') order by ID")
                                    .arg(table));
        const auto stored = rows(QStringLiteral("select * from %1").arg(table));
        if (!trail || !stored) return;
        QHash<QString, QVariantMap> replayed;
        for (const QVariantMap& r : *trail) {
            const QString kind = text(r, "KIND");
            // Values that are missing or not valid JSON give an empty map, so such a change sets
            // nothing.
            const QVariantMap oldValues = QJsonDocument::fromJson(text(r, "OLD_VALUES").toUtf8()).object().toVariantMap();
            const QVariantMap newValues = QJsonDocument::fromJson(text(r, "NEW_VALUES").toUtf8()).object().toVariantMap();
            const QString rowKey = text(r, "ROW_KEY");
            if (kind == QLatin1String("insert")) {
                // An insert replaces any replayed row with the same key.
                replayed.insert(rowKey, newValues);
            } else if (kind == QLatin1String("delete")) {
                replayed.remove(rowKey);
            } else {
                // A changed key moves the row.
                const QString before = oldValues.contains(key) ? oldValues.value(key).toString() : rowKey;
                // A key that was never replayed gives an empty row, which then holds only the
                // update's new values.
                QVariantMap row = replayed.take(before);
                for (auto it = newValues.cbegin(); it != newValues.cend(); ++it) row.insert(it.key(), it.value());
                replayed.insert(rowKey, row);
            }
        }
        for (const QVariantMap& row : *stored) {
            ++report.checked;
            const QString rowKey = row.value(key).toString();
            const auto found = replayed.constFind(rowKey);
            if (found == replayed.constEnd()) {
                violation(QStringLiteral("%1 %2: a row the trail does not tell").arg(table, rowKey));
                continue;
            }
            // Only the columns of the stored row are compared; columns that appear only in the
            // trail are ignored.
            for (auto it = row.cbegin(); it != row.cend(); ++it) {
                const QVariant told = found->value(it.key());
                // Null and an empty string count as the same, so a column the trail never set
                // matches a stored empty value.
                const bool storedEmpty = it.value().isNull() || it.value().toString().isEmpty();
                const bool toldEmpty = told.isNull() || told.toString().isEmpty();
                if (storedEmpty && toldEmpty) continue;
                // A double on either side is compared to the cent; all other values are compared
                // as text.
                const bool numeric = it.value().typeId() == QMetaType::Double || told.typeId() == QMetaType::Double;
                if (storedEmpty != toldEmpty || (numeric ? !same(it.value().toDouble(), told.toDouble())
                                                         : it.value().toString() != told.toString()))
                    violation(QStringLiteral("%1 %2: %3 is %4, the trail tells %5")
                                  .arg(table, rowKey, it.key(), it.value().toString(), told.toString()));
            }
            replayed.remove(rowKey);
        }
        for (auto it = replayed.cbegin(); it != replayed.cend(); ++it)
            violation(QStringLiteral("%1 %2: in the trail, not in the table").arg(table, it.key()));
    }

    void trailSealed()
    {
        ++report.checked;
        const DbResult<QStringList> findings = CheckAuditChain(c_);
        if (!findings) violation(QStringLiteral("cannot check the trail: ") + findings.failure().text);
        else
            for (const QString& f : *findings) violation(f);
    }

    void integrity()
    {
        // Counts as one check, like the trail's seal.
        ++report.checked;
        // A file the engine finds malformed fails the check as surely as one
        // whose check lists what is wrong.
        const DbResult<QList<QVariantMap>> result = FetchRows(c_, QStringLiteral("pragma integrity_check"));
        if (!result) {
            // A read failure of kind Damaged means the file is malformed and is reported as a
            // failed integrity check; any other failure is reported as an unreadable statement.
            violation((result.failure().kind == FailureKind::Damaged ? QStringLiteral("integrity check: ")
                                                                     : QStringLiteral("cannot read (pragma integrity_check): ")) +
                      result.failure().text);
            return;
        }
        QStringList messages;
        // Each row's first column holds one message.
        for (const QVariantMap& r : *result) messages << r.cbegin().value().toString();
        // The check passes only when exactly one message came back and it is "ok".
        if (messages != QStringList{QStringLiteral("ok")})
            violation(QStringLiteral("integrity check: ") + messages.join(QStringLiteral("; ")));
    }

private:
    const Connection& c_;
};

} // namespace

InvariantReport CheckInvariants(const QString& databaseFile)
{
    // A missing file is reported instead of being opened, so no new empty database is created and
    // then passed.
    if (!QFileInfo::exists(databaseFile)) {
        InvariantReport r;
        r.violations << QStringLiteral("no database file ") + databaseFile;
        return r;
    }
    return CheckInvariants(DatabaseLocation::embedded(databaseFile));
}

InvariantReport CheckInvariants(const DatabaseLocation& location)
{
    Connection c(location);
    Checker k(c);
    // A database that cannot be opened gives a report with this one violation and zero checks.
    if (!c.isOpen()) {
        k.violation(QStringLiteral("cannot open %1: %2").arg(location.display(), c.lastError()));
        return k.report;
    }
    // A server's integrity is left to the server; every other rule is checked on it the same way.
    if (!location.isServer()) k.integrity();
    k.uniqueNumbers(QStringLiteral("service"), QStringLiteral("serv_no"));
    k.uniqueNumbers(QStringLiteral("order0"), QStringLiteral("inv_no"));
    k.orphanLines(QStringLiteral("service1"), QStringLiteral("service"), QStringLiteral("serv_no"));
    k.orphanLines(QStringLiteral("order1"), QStringLiteral("order0"), QStringLiteral("inv_no"));
    k.queMatches(QStringLiteral("service"), QStringLiteral("serv_no"), [](const QString& head) {
        // VAT visit heads are noted in que_srv_v; every other visit head in que_srv_n.
        return TaxModeOfVisit(head) == TaxMode::Vat ? QStringLiteral("que_srv_v") : QStringLiteral("que_srv_n");
    });
    k.queMatches(QStringLiteral("order0"), QStringLiteral("inv_no"),
                 [](const QString& head) {
                     // Purchase orders (5, 6) share the table but are not noted in que.
                     const QString digit = head.mid(4, 1);
                     return digit == QLatin1String("3") || digit == QLatin1String("4") ? TradeKindOfNumber(head).queColumn()
                                                                                       : QString();
                 });
    k.visitTotals();
    // Only goods-received documents are checked, the only kind saved to order0 in these runs.
    k.tradeTotals(TradeFamily::GoodsReceived);
    k.stockNotBelowZero();
    k.stockKeptMatchesLines();
    // The trail replay runs for the two header tables and their line tables, before the seal of
    // the trail as a whole is checked.
    for (const char* table : {"service", "service1", "order0", "order1"}) k.trailMatches(QString::fromLatin1(table));
    k.trailSealed();
    return k.report;
}
