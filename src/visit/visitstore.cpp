/*
 * Reads and writes visits (service rows), their lines (service1), the lab record (lap),
 * appointments, doctors and customers. Header saves go through writeHeader, which derives the
 * totals from the lines stored at that moment rather than from the screen. Every line write first
 * checks that its visit is still stored, then writes the lines and calls RewriteVisitTotals inside
 * the same WriteTransaction, so the header totals follow the lines in one commit. The tax mode of
 * every computation comes from the visit number itself. VisitStore adapts these free functions to
 * the DocumentStore interface for one number head.
 */
#include "visit/visitstore.h"

#include "data/money.h"
#include "data/runningnumber.h"
#include "data/stock.h"
#include "data/terms.h"
#include "platform/ui/toldrules.h"

#include <QSqlError>

namespace {

// Whether the visit is stored: a line is never written for a visit that
// another computer has deleted.
DbStatus visitStored(const Connection& c, const QString& visitNumber)
{
    // Any row of the visit is enough; a read failure is passed on, and no row becomes a Missing
    // failure naming the visit.
    const DbResult<std::optional<QVariant>> v =
        FetchValue(c, QStringLiteral("select 1 from service where serv_no =:pserv_no"), {{"pserv_no", visitNumber}});
    if (!v) return v.failure();
    if (!v->has_value()) return MissingRow(QStringLiteral("visit ") + visitNumber);
    return Succeeded();
}

// The statement parts shared by insert and update.
const char* const headerColumns[] = {
    "pbill", "of_no", "serv_date", "cust_no", "cust_name", "cust_card", "cust_cre", "discount", "sdisc", "tax",
    "stax", "damage", "sickness", "sick_group", "recieve_no", "maker_no", "maker_name", "maker_perc", "for_maker",
    "eval_date", "fini_date", "recv_date", "due_date", "sum", "total", "process", "rem", "rem2", "earnest",
    "service", "spart", "fp", "f_ok", "fg_ok", "warn_term", "warn_date", "spr_no", "type_business"};

// Writes every column of headerColumns for one visit, as an insert or an update by serv_no. Totals
// come from the amounts already stored on the visit's lines under the mode of its number, so lines
// saved since the screen was read are counted. Each name in headerColumns needs a key "p" plus
// that name in values below; binding walks values, not the column list.
DbStatus writeHeader(const Connection& c, bool insert, const QString& number, const VisitHeader& h)
{
    const TaxMode mode = TaxModeOfVisit(number);
    const DbResult<QList<QVariantMap>> rows = ReadVisitLines(c, number);
    if (!rows) return rows.failure();
    const QList<VisitLine> lines = AsVisitLines(*rows);
    const VisitTotals t = TotalsFromStoredAmounts(lines, mode, h.discount);
    const QString blank = QStringLiteral("");

    QStringList cols, params, sets;
    for (const char* col : headerColumns) {
        const QString name = QString::fromLatin1(col);
        cols << name;
        params << QStringLiteral(":p") + name;
        sets << name + QStringLiteral("=:p") + name;
    }
    // The insert names serv_no in its column list; the update uses it only in its where clause, so
    // a visit's number never changes.
    const QString sql = insert ? QStringLiteral("insert into service (serv_no, %1) values (:pserv_no, %2)")
                                     .arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")))
                               : QStringLiteral("update service set %1 where serv_no =:pserv_no").arg(sets.join(QStringLiteral(", ")));
    QSqlQuery q = c.query(sql);
    // Only a LumpSum visit keeps the typed discount in discount; a Vat visit stores 0 there, while
    // sdisc holds the discount the totals applied in both modes. The doctor fee is computed from
    // the percent, the line sum and that applied discount.
    const QVariantMap values = {
        {QStringLiteral("pserv_no"), number},
        {QStringLiteral("ppbill"), BillingKey(h.date, number, h.customerNo)},
        {QStringLiteral("pof_no"), h.branch},
        {QStringLiteral("pserv_date"), h.date},
        {QStringLiteral("pcust_no"), h.customerNo},
        {QStringLiteral("pcust_name"), h.customerName},
        {QStringLiteral("pcust_card"), h.customerCard},
        {QStringLiteral("pcust_cre"), h.credit},
        {QStringLiteral("pdiscount"), mode == TaxMode::LumpSum ? h.discount : 0.0},
        {QStringLiteral("psdisc"), t.appliedDiscount},
        {QStringLiteral("ptax"), int(t.taxRate)},
        {QStringLiteral("pstax"), t.tax},
        {QStringLiteral("pdamage"), h.complaint},
        {QStringLiteral("psickness"), h.sickness},
        {QStringLiteral("psick_group"), h.sickGroup},
        {QStringLiteral("precieve_no"), blank},
        {QStringLiteral("pmaker_no"), h.doctorNo},
        {QStringLiteral("pmaker_name"), h.doctorName},
        {QStringLiteral("pmaker_perc"), h.doctorPercent},
        {QStringLiteral("pfor_maker"), DoctorFee(h.doctorPercent, t.sum, t.appliedDiscount)},
        {QStringLiteral("peval_date"), blank},
        {QStringLiteral("pfini_date"), blank},
        {QStringLiteral("precv_date"), blank},
        {QStringLiteral("pdue_date"), DueDate(h.date, h.credit)},
        {QStringLiteral("psum"), t.sum},
        {QStringLiteral("ptotal"), t.total},
        {QStringLiteral("pprocess"), 2},
        {QStringLiteral("prem"), h.diagnosis},
        {QStringLiteral("prem2"), h.symptoms},
        {QStringLiteral("pearnest"), 0.0},
        {QStringLiteral("pservice"), 0.0},
        {QStringLiteral("pspart"), 0.0},
        {QStringLiteral("pfp"), blank},
        {QStringLiteral("pf_ok"), blank},
        {QStringLiteral("pfg_ok"), h.credit == QStringLiteral("สด") ? 1 : 0},
        {QStringLiteral("pwarn_term"), blank},
        {QStringLiteral("pwarn_date"), blank},
        {QStringLiteral("pspr_no"), QStringLiteral("0")},
        {QStringLiteral("ptype_business"), QStringLiteral("0")},
    };
    // A null QString is bound as an empty string, so header fields left unset are written as ""
    // and not as NULL.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant v = it.value().typeId() == QMetaType::QString && it.value().toString().isNull()
                               ? QVariant(blank) : it.value();
        q.bindValue(QLatin1Char(':') + it.key(), v);
    }
    if (!q.exec()) return FailureOf(q.lastError(), insert ? QStringLiteral("insert into service") : QStringLiteral("update service"));
    // The count is read before finish(). Zero rows touched, in practice an update of a visit
    // deleted elsewhere, is reported as Missing.
    const int changed = q.numRowsAffected();
    q.finish();
    if (changed <= 0) return MissingRow(QStringLiteral("update service ") + number);
    return Succeeded();
}

} // namespace

// Looks at the fifth character (index 4), the kind digit after a four-character prefix. A "2"
// there means Vat; any other character, or a number shorter than five characters, for which mid()
// returns empty, means LumpSum.
TaxMode TaxModeOfVisit(const QString& visitNumber)
{
    return visitNumber.mid(4, 1) == QLatin1String("2") ? TaxMode::Vat : TaxMode::LumpSum;
}

// This and the three wrappers below bind the shared running-number lookups to table service and
// column serv_no.
DbResult<QString> FirstVisitOfHead(const Connection& c, const QString& head)
{
    return FirstNumberOfHead(c, QStringLiteral("service"), QStringLiteral("serv_no"), head);
}

DbResult<QString> LastVisitOfHead(const Connection& c, const QString& head)
{
    return LastStoredNumber(c, QStringLiteral("service"), QStringLiteral("serv_no"), head);
}

DbResult<QString> NeighbourVisit(const Connection& c, const QString& head, const QString& from, int step)
{
    return NeighbourNumber(c, QStringLiteral("service"), QStringLiteral("serv_no"), head, from, step);
}

DbResult<QString> VisitStartingWith(const Connection& c, const QString& head, const QString& text)
{
    return NumberStartingWith(c, QStringLiteral("service"), QStringLiteral("serv_no"), head, text);
}

DbResult<std::optional<QVariantMap>> ReadVisit(const Connection& c, const QString& visitNumber)
{
    return FetchRow(c, QStringLiteral("select * from service where serv_no =:pserv_no"), {{"pserv_no", visitNumber}});
}

// Ordering by auto keeps the lines in the order they were inserted.
DbResult<QList<QVariantMap>> ReadVisitLines(const Connection& c, const QString& visitNumber)
{
    return FetchRows(c, QStringLiteral("select * from service1 where serv_no =:p_serv_no order by auto"),
                     {{"p_serv_no", visitNumber}});
}

QList<VisitLine> AsVisitLines(const QList<QVariantMap>& rows)
{
    QList<VisitLine> lines;
    for (const QVariantMap& r : rows)
        lines.append({r.value(QStringLiteral("QTY")).toDouble(), r.value(QStringLiteral("P_PERU")).toDouble(),
                      r.value(QStringLiteral("DISC")).toDouble(), r.value(QStringLiteral("TAX_RATE")).toDouble(),
                      r.value(QStringLiteral("SUM")).toDouble()});
    return lines;
}

HeaderSaveResult InsertVisit(const Connection& c, const QString& head, const VisitHeader& h)
{
    HeaderSaveResult r;
    // A head that cannot number asks for no first number.
    r.slip = CheckDocumentHead(head);
    if (r.slip != NumberSlip::None) {
        r.outcome = SaveOutcome::Refused;
        return r;
    }
    // The number is worked out, and every question about it asked, before
    // the write lock is taken: nobody waits on an answer typed on another
    // computer. A read that fails asks nothing.
    const DbResult<QString> seen = LastVisitOfHead(c, head);
    if (!seen) {
        r.failure = seen.failure();
        return r;
    }
    // An empty result means the head has no visit yet, so the user is asked for the first number;
    // otherwise the number follows the highest stored one.
    QString number = seen->isEmpty() ? AskFirstDocumentNumber(head) : NumberAfter(head, *seen);
    r.slip = CheckDocumentNumber(number);
    if (r.slip != NumberSlip::None) {
        r.outcome = SaveOutcome::Refused;
        return r;
    }
    {
        WriteTransaction tx(c);
        if (!tx.isActive()) {
            r.failure = tx.failure();
            return r;
        }
        // Another computer may have saved a visit meanwhile: under the lock
        // the number follows the highest one stored now.
        const DbResult<QString> last = LastVisitOfHead(c, head);
        if (!last) {
            r.failure = last.failure();
            return r;
        }
        // Example: seen was X, another computer saved X+1 meanwhile, so the number becomes the one
        // after X+1. When seen was empty and a visit now exists, the number the user typed is
        // dropped for the one after it.
        if (*last != *seen) number = NumberAfter(head, *last);
        r.slip = CheckDocumentNumber(number);
        if (r.slip == NumberSlip::None) {
            // The que column noted is chosen by the tax mode of the final number, which may differ
            // from the one first worked out.
            const QString queColumn =
                TaxModeOfVisit(number) == TaxMode::Vat ? QStringLiteral("que_srv_v") : QStringLiteral("que_srv_n");
            // The three steps are chained: the first failure skips the rest and returns before the
            // commit.
            DbStatus st = NoteLastNumber(c, queColumn, number);
            if (st) st = writeHeader(c, true, number, h);
            if (st) st = tx.commitStatus();
            if (!st) {
                r.failure = st.failure();
                return r;
            }
            r.outcome = SaveOutcome::Saved;
            r.number = number;
            return r;
        }
    }
    // Reached only when the number re-worked under the lock is refused by CheckDocumentNumber.
    r.outcome = SaveOutcome::Refused; // the screen tells why, the lock given back
    return r;
}

HeaderSaveResult UpdateVisit(const Connection& c, const QString& visitNumber, const VisitHeader& h)
{
    HeaderSaveResult r;
    WriteTransaction tx(c);
    // An inactive transaction becomes the failure without any write being tried.
    DbStatus st = tx.isActive() ? writeHeader(c, false, visitNumber, h) : DbStatus(tx.failure());
    if (st) st = tx.commitStatus();
    if (!st) {
        r.failure = st.failure();
        return r;
    }
    r.outcome = SaveOutcome::Saved;
    r.number = visitNumber;
    return r;
}

DbResult<HeaderDeleteOutcome> DeleteVisit(const Connection& c, const QString& visitNumber)
{
    return DeleteHeaderWithoutLines(c, {QStringLiteral("service"), QStringLiteral("service1"), QStringLiteral("serv_no")},
                                    visitNumber);
}

// Reads the stored header for its DISCOUNT and MAKER_PERC and recomputes the totals from the lines
// with TotalsFromLines. The discount is written back unchanged, so for a Vat visit it stays 0, as
// writeHeader stored it. It opens no transaction of its own.
DbStatus RewriteVisitTotals(const Connection& c, const QString& visitNumber)
{
    const DbResult<std::optional<QVariantMap>> visit = ReadVisit(c, visitNumber);
    if (!visit) return visit.failure();
    if (!visit->has_value()) return MissingRow(QStringLiteral("visit ") + visitNumber);
    const DbResult<QList<QVariantMap>> rows = ReadVisitLines(c, visitNumber);
    if (!rows) return rows.failure();
    const QList<VisitLine> lines = AsVisitLines(*rows);
    const TaxMode mode = TaxModeOfVisit(visitNumber);
    const double discount = (*visit)->value(QStringLiteral("DISCOUNT")).toDouble();
    const VisitTotals t = TotalsFromLines(lines, mode, discount);
    return ExecuteOnRow(c,
                        QStringLiteral("update service set discount=:pdiscount,sdisc=:psdisc,tax=:ptax,stax=:pstax,"
                                       " for_maker=:pfor_maker,sum=:psum,total=:ptotal where serv_no =:pserv_no"),
                        {{"pdiscount", discount},
                         {"psdisc", t.appliedDiscount},
                         {"ptax", int(t.taxRate)},
                         {"pstax", t.tax},
                         {"pfor_maker", DoctorFee((*visit)->value(QStringLiteral("MAKER_PERC")).toDouble(), t.sum, t.appliedDiscount)},
                         {"psum", t.sum},
                         {"ptotal", t.total},
                         {"pserv_no", visitNumber}});
}

// Example: 5 on hand and the edited line holds 3 of the same item with STK_POST 1 gives 8, so that
// line may grow to 8. A different item, an unposted line, editAuto 0 or a line no longer stored
// gives the stock on hand alone. The sum is rounded like the quantity it is compared with.
DbResult<double> AvailableForLine(const Connection& c, const QString& itemCode, int editAuto)
{
    const DbResult<double> onHand = FetchStock(c, itemCode);
    if (!onHand) return onHand.failure();
    double available = *onHand;
    if (editAuto > 0) {
        const DbResult<std::optional<QVariantMap>> line = FetchRow(
            c, QStringLiteral("select spr_no, qty, stk_post from service1 where auto =:pauto"), {{"pauto", editAuto}});
        if (!line) return line.failure();
        if (line->has_value()) {
            const QVariantMap& l = **line;
            if (l.value(QStringLiteral("SPR_NO")).toString() == itemCode && l.value(QStringLiteral("STK_POST")).toDouble() == 1)
                available = RoundQuantity(available + l.value(QStringLiteral("QTY")).toDouble());
        }
    }
    return available;
}

DbResult<LineWritten> SaveVisitLine(const Connection& c, const QString& visitNumber, const LineInput& line, int editAuto)
{
    WriteTransaction tx(c);
    if (!tx.isActive()) return tx.failure();
    if (const DbStatus stored = visitStored(c, visitNumber); !stored) return stored.failure();
    if (line.stockItem) {
        const DbResult<double> available = AvailableForLine(c, line.itemCode, editAuto);
        if (!available) return available.failure();
        // Rounded quantity against available; short stock returns NotEnoughStock with the amount
        // available, before anything is written or committed.
        if (RoundQuantity(line.quantity) > *available) return LineWritten{LineOutcome::NotEnoughStock, *available};
    }
    const TaxMode mode = TaxModeOfVisit(visitNumber);
    // Amounts follow the visit's tax mode, and a LumpSum line stores a tax_rate of 0 whatever was
    // typed.
    const LineAmount a = LineAmountFor(line.quantity, line.price, line.discount, line.taxRate, mode);
    const QString blank = QStringLiteral("");
    const QString columns = QStringLiteral(
        "serv_no=:pserv_no, qty=:pqty, spr_no=:pspr_no, descrip=:pdescrip, u_name=:pu_name, \"group\"=:pgroup,"
        " warn_term=:pwarn_term, warn_date=:pwarn_date, p_peru=:pp_peru, disc=:pdisc, sum=:psum, tax_rate=:ptax_rate,"
        " tax=:ptax, total=:ptotal, cut_stock=:pcut_stock, stk_post=:pstk_post");
    // A changed line is addressed by its key and its visit: a line of
    // another visit is never rewritten.
    const QString sql = editAuto > 0
        ? QStringLiteral("update service1 set %1 where auto =:pauto and serv_no =:pserv_no").arg(columns)
        : QStringLiteral("insert into service1 (serv_no,qty,spr_no,descrip,u_name,\"group\",warn_term,warn_date,p_peru,"
                         "disc,sum,tax_rate,tax,total,cut_stock,stk_post) values (:pserv_no,:pqty,:pspr_no,:pdescrip,"
                         ":pu_name,:pgroup,:pwarn_term,:pwarn_date,:pp_peru,:pdisc,:psum,:ptax_rate,:ptax,:ptotal,"
                         ":pcut_stock,:pstk_post)");
    QSqlQuery q = c.query(sql);
    // :pauto exists only in the update statement, so it is bound here apart from the shared
    // bindings.
    if (editAuto > 0) q.bindValue(QStringLiteral(":pauto"), editAuto);
    DbStatus st =
        ExecutePrepared(q, {{"pserv_no", visitNumber}, {"pqty", line.quantity}, {"pspr_no", line.itemCode}, {"pdescrip", line.itemName},
                {"pu_name", line.unit}, {"pgroup", line.group}, {"pwarn_term", blank}, {"pwarn_date", blank},
                {"pp_peru", line.price}, {"pdisc", line.discount}, {"psum", a.sum},
                {"ptax_rate", mode == TaxMode::Vat ? line.taxRate : 0.0}, {"ptax", a.tax}, {"ptotal", a.total},
                {"pcut_stock", line.stockItem ? QStringLiteral("1") : QStringLiteral("0")},
                {"pstk_post", line.stockItem ? 1.0 : 0.0}});
    // No row touched, for an update of a line deleted elsewhere or of a line belonging to another
    // visit, is reported as Missing and nothing is committed.
    if (st && q.numRowsAffected() <= 0) st = MissingRow(QStringLiteral("line %1 of %2").arg(editAuto).arg(visitNumber));
    // The line query is finished before RewriteVisitTotals runs its own statements on the
    // connection.
    q.finish();
    if (st) st = RewriteVisitTotals(c, visitNumber);
    if (st) st = tx.commitStatus();
    if (!st) return st.failure();
    return LineWritten{};
}

DbStatus DeleteVisitLine(const Connection& c, const QString& visitNumber, int lineAuto)
{
    WriteTransaction tx(c);
    if (!tx.isActive()) return tx.failure();
    // The visit number in the where clause keeps the delete from reaching a line of another visit.
    DbStatus st = ExecuteOnRow(c, QStringLiteral("delete from service1 where auto =:pauto and serv_no =:pserv_no"),
                               {{"pauto", lineAuto}, {"pserv_no", visitNumber}});
    if (st) st = RewriteVisitTotals(c, visitNumber);
    if (st) st = tx.commitStatus();
    return st;
}

DbResult<LinesCopied> CopyLinesIntoVisit(const Connection& c, const QString& visitNumber, const QList<QVariantMap>& lines,
                                   LineSource source)
{
    WriteTransaction tx(c);
    if (!tx.isActive()) return tx.failure();
    if (const DbStatus stored = visitStored(c, visitNumber); !stored) return stored.failure();
    // Helpers reading a column of a copied row by its upper-case key as a number or as text.
    auto num = [](const QVariantMap& l, const char* col) { return l.value(QString::fromLatin1(col)).toDouble(); };
    auto text = [](const QVariantMap& l, const char* col) { return l.value(QString::fromLatin1(col)).toString(); };
    for (const QVariantMap& l : lines) {
        // Only lines whose CUT_STOCK is "1" are checked, and each alone: two lines of one item, 3
        // each against 4 received less dispensed, both pass.
        if (text(l, "CUT_STOCK") != QLatin1String("1")) continue;
        const DbResult<double> available = FetchStock(c, text(l, "SPR_NO"), StockMeasure::ReceivedLessDispensed);
        if (!available) return available.failure();
        // The first line that would run short ends the copy with its item code, before any insert.
        if (RoundQuantity(*available - num(l, "QTY")) < 0) return LinesCopied{LineOutcome::NotEnoughStock, text(l, "SPR_NO")};
    }
    // One prepared insert is reused for every line.
    QSqlQuery q = c.query(QStringLiteral(
        "insert into service1 (serv_no,qty,spr_no,descrip,u_name,\"group\",warn_term,warn_date,p_peru,disc,sum,tax_rate,"
        "tax,total,cut_stock,stk_post) values (:pserv_no,:pqty,:pspr_no,:pdescrip,:pu_name,:pgroup,:pwarn_term,"
        ":pwarn_date,:pp_peru,:pdisc,:psum,:ptax_rate,:ptax,:ptotal,:pcut_stock,:pstk_post)"));
    for (const QVariantMap& l : lines) {
        double sum = num(l, "SUM"), total = num(l, "TOTAL");
        // Product-set rows get sum and total recomputed as quantity times price less a percent
        // discount, rounded through Money: quantity 2, price 150, discount 10 gives 300 less 30,
        // so 270. Rows from an earlier visit keep their stored SUM and TOTAL, and both kinds keep
        // their stored TAX.
        if (source == LineSource::ProductSet) {
            const double gross = num(l, "QTY") * num(l, "P_PERU");
            sum = total = Money::fromDouble(num(l, "DISC") > 0 ? gross - num(l, "DISC") * gross / 100 : gross).toDouble();
        }
        const DbStatus st =
            ExecutePrepared(q, {{"pserv_no", visitNumber}, {"pqty", num(l, "QTY")}, {"pspr_no", text(l, "SPR_NO")},
                    {"pdescrip", text(l, "DESCRIP")}, {"pu_name", text(l, "U_NAME")}, {"pgroup", text(l, "GROUP")},
                    {"pwarn_term", text(l, "WARN_TERM")}, {"pwarn_date", text(l, "WARN_DATE")},
                    {"pp_peru", num(l, "P_PERU")}, {"pdisc", num(l, "DISC")}, {"psum", sum},
                    {"ptax_rate", num(l, "TAX_RATE")}, {"ptax", num(l, "TAX")}, {"ptotal", total},
                    {"pcut_stock", text(l, "CUT_STOCK")}, {"pstk_post", num(l, "STK_POST")}});
        // An insert failing partway returns before the commit, so none of the copied lines are
        // committed.
        if (!st) return st.failure();
    }
    q.finish();
    // The header totals are recomputed from all the visit's lines, old and copied, inside the same
    // transaction.
    DbStatus st = RewriteVisitTotals(c, visitNumber);
    if (st) st = tx.commitStatus();
    if (!st) return st.failure();
    return LinesCopied{};
}

DbResult<std::optional<QVariantMap>> ReadLab(const Connection& c, const QString& visitNumber)
{
    return FetchRow(c, QStringLiteral(" select * from lap  where serv_no =:p_serv_no "), {{"p_serv_no", visitNumber}});
}

// The record's lap_date is always the visit date passed in. An insert succeeds whatever count it
// reports, while an update that touches no row is a Missing failure; neither opens a transaction.
DbStatus SaveLab(const Connection& c, const QString& visitNumber, const QString& visitDate, const LabRecord& lab, bool insert)
{
    const Bindings values = {{"pserv_no", visitNumber}, {"plap_no", lab.number},   {"plap_date", visitDate},
                             {"plap_for", lab.purpose},   {"plap_rem", lab.result}, {"plap_per_name", lab.examiner}};
    if (insert) {
        const DbResult<int> n =
            Execute(c,
                    QStringLiteral(" insert into lap  (serv_no,lap_no,lap_date,lap_for,lap_rem,lap_per_name )  values "
                                   " (:pserv_no,:plap_no,:plap_date,:plap_for,:plap_rem,:plap_per_name ) "),
                    values);
        if (!n) return n.failure();
        return Succeeded();
    }
    return ExecuteOnRow(c,
                        QStringLiteral(" update lap  set  lap_no=:plap_no, lap_date=:plap_date,  lap_for=:plap_for,"
                                       " lap_rem=:plap_rem, lap_per_name=:plap_per_name  where serv_no =:pserv_no "),
                        values);
}

DbStatus SaveAppointment(const Connection& c, const QString& visitNumber, const QString& date, const QString& time,
                         const QString& purpose)
{
    // Writes the appointment fields into the visit's own service row; the other header columns are
    // left as they are.
    return ExecuteOnRow(c,
                        QStringLiteral(" update service  set  app_date=:papp_date, app_time=:papp_time, app_for=:papp_for "
                                       " where serv_no =:pserv_no "),
                        {{"papp_date", date}, {"papp_time", time}, {"papp_for", purpose}, {"pserv_no", visitNumber}});
}

// No order by is given, so the names come in the order the table returns them.
DbResult<QStringList> ReadDoctorNames(const Connection& c)
{
    const DbResult<QList<QVariantMap>> rows = FetchRows(c, QStringLiteral("Select mak_name from maker "));
    if (!rows) return rows.failure();
    QStringList names;
    for (const QVariantMap& r : *rows) names << r.value(QStringLiteral("MAK_NAME")).toString();
    return names;
}

DbResult<std::optional<Doctor>> ReadDoctorByName(const Connection& c, const QString& name)
{
    const DbResult<std::optional<QVariantMap>> row =
        FetchRow(c, QStringLiteral("select mak_no, mak_name, mak_com from maker where mak_name =:q_t_name "), {{"q_t_name", name}});
    if (!row) return row.failure();
    // No doctor of that name is an empty optional, not a failure.
    if (!row->has_value()) return std::optional<Doctor>();
    const QVariantMap& r = **row;
    return std::optional<Doctor>(Doctor{r.value(QStringLiteral("MAK_NO")).toString(), r.value(QStringLiteral("MAK_NAME")).toString(),
                                        r.value(QStringLiteral("MAK_COM")).toDouble()});
}

DbResult<std::optional<QVariantMap>> ReadCustomer(const Connection& c, const QString& customerNo)
{
    return FetchRow(c, QStringLiteral(" select * from customer  where cust_no =:p_cust_no "), {{"p_cust_no", customerNo}});
}

// Copies the screen's line into a LineInput. lineKey.toInt() is 0 for a null or non-numeric key,
// so a line not yet stored is inserted.
DbResult<LineWritten> VisitStore::saveLine(const QString& key, const DocumentLine& line, const QVariant& lineKey) const
{
    LineInput in;
    in.itemCode = line.itemCode;
    in.itemName = line.itemName;
    in.unit = line.unit;
    in.group = line.group;
    in.stockItem = line.stockItem();
    in.quantity = line.quantity;
    in.price = line.price;
    in.discount = line.discount;
    in.taxRate = line.taxRate;
    return SaveVisitLine(c_, key, in, lineKey.toInt());
}

DbResult<LineWritten> VisitStore::deleteLine(const QString& key, const QVariant& lineKey) const
{
    // A successful delete is reported as a default LineWritten.
    const DbStatus st = DeleteVisitLine(c_, key, lineKey.toInt());
    if (!st) return st.failure();
    return LineWritten{};
}
