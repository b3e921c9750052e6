/*
 * Reads and writes trade documents (a header row and its line rows) for one TradeContext, whose
 * kind picks the header, line and party tables and whose head limits which document numbers belong
 * to it. Each write runs inside a WriteTransaction and commits only after every step succeeds.
 * InsertTradeDocument works out the next number before the lock and checks it again under the
 * lock. Line saves and deletes first check that no item's stock goes below zero, then write the
 * line and recompute the header totals from the stored lines. TradeStore::saveLine converts a
 * screen line into the input SaveTradeLine takes.
 */
#include "trade/tradestore.h"

#include "data/money.h"
#include "data/runningnumber.h"
#include "data/stock.h"
#include "platform/ui/toldrules.h"

namespace {

// The header column that holds the document number; every navigation helper below searches it
// within the context's head.
const QString kNumberColumn = QStringLiteral("inv_no");

// A column missing from the row reads as an empty string or 0, because an invalid QVariant
// converts that way; callers pass upper-case names, so fetched rows must be keyed that way.
QString textOf(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }
double numberOf(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toDouble(); }

// 1 only when the terms are exactly สด; any other terms text, empty included, gives 0. The insert
// writes it as fg_ok, and the update writes it only when the terms change.
int cashFlag(const QString& terms) { return terms == QStringLiteral("สด") ? 1 : 0; }

// Whether the document is stored: nothing is written for a document that
// another computer has deleted.
DbStatus documentStored(const Connection& c, const TradeContext& t, const QString& number)
{
    // Run by SaveTradeLine after its transaction starts, before any line is read or written.
    const DbResult<std::optional<QVariant>> v =
        FetchValue(c, QStringLiteral("select 1 from %1 where inv_no =:pinv_no").arg(t.kind.headerTable()),
                   {{"pinv_no", number}});
    if (!v) return v.failure();
    if (!v->has_value()) return MissingRow(t.kind.headerTable() + QLatin1Char(' ') + number);
    return Succeeded();
}

// A stored line of the document, or a Missing failure (deleted meanwhile,
// or a line of another document).
DbResult<QVariantMap> storedLine(const Connection& c, const TradeContext& t, const QString& number, int lineAuto)
{
    // Both keys must match: an auto number that exists under another document still yields
    // Missing, so an edit never updates another document's line.
    const DbResult<std::optional<QVariantMap>> row =
        FetchRow(c, QStringLiteral("select * from %1 where auto =:pauto and inv_no =:pinv_no").arg(t.kind.lineTable()),
                 {{"pauto", lineAuto}, {"pinv_no", number}});
    if (!row) return row.failure();
    if (!row->has_value()) return MissingRow(QStringLiteral("%1 line %2 of %3").arg(t.kind.lineTable()).arg(lineAuto).arg(number));
    return **row;
}

// What a line of the kind does to its item's stock on hand: a goods-received
// line posted 2 adds its quantity, a sale line posted 1 takes it out, any
// other line (quotations, items whose stock is not tracked) nothing.
double stockEffect(const TradeKind& kind, double stockPost, double quantity)
{
    // For example, a goods-received line of 4 posted 2 gives +4 and a sale line of 4 posted 1
    // gives -4, while a goods-received line posted 1 gives 0.
    if (kind.family == TradeFamily::GoodsReceived && stockPost == 2) return quantity;
    if (kind.family == TradeFamily::Sale && stockPost == 1) return -quantity;
    return 0;
}

// Takes the posting and quantity from the stored STK_POST and PRO_QTY; a line missing them reads
// as 0 and has no effect.
double stockEffectOf(const TradeKind& kind, const QVariantMap& line)
{
    return stockEffect(kind, numberOf(line, "STK_POST"), numberOf(line, "PRO_QTY"));
}

// The stock a line of the item may count on: on hand, plus for a sale what
// the stored line (of the same item) already takes out.
double availableFor(const TradeKind& kind, double onHand, const QString& itemCode, const std::optional<QVariantMap>& stored)
{
    // Only a sale edit of the same item gets credit: subtracting the stored line's negative effect
    // adds its quantity back, so 1 on hand with a stored sale of 3 gives 4. A goods-received kind,
    // a new line or a changed item returns on-hand as it is.
    if (kind.family != TradeFamily::Sale || !stored || textOf(*stored, "PRO_NO") != itemCode) return onHand;
    return RoundQuantity(onHand - stockEffectOf(kind, *stored));
}

// The answer of checkStock; when nothing lowers stock, enough stays true and available stays 0.
struct StockCheck {
    bool enough = true;
    double available = 0; // the stock counted for the item that ran short, or for the line's item
};

// A line's item and what the line does to its stock.
struct LineStock {
    // The item code the effect applies to; effect is signed as stockEffect gives it, negative when
    // stock goes down.
    QString item;
    double effect = 0;
};

// A line change (the stored line, if any, replaced by the next one, if any)
// may not leave an item whose stock it lowers below zero. A change that
// leaves an item's stock as it is or raises it is never refused.
DbResult<StockCheck> checkStock(const Connection& c, const TradeContext& t, const std::optional<QVariantMap>& stored,
                                const std::optional<LineStock>& next)
{
    // One entry per item: the next line's effect first, then the stored line undone.
    QList<LineStock> changes; // the change of each item's stock on hand
    if (next) changes.append(*next);
    if (stored) {
        const QString oldItem = textOf(*stored, "PRO_NO");
        const double oldEffect = stockEffectOf(t.kind, *stored);
        // Same item: the two are netted into one entry, so a sale line of 3 edited to 5 gives -5 -
        // (-3) = -2 and only the extra 2 units must be on hand. Different items: the old item gets
        // back what the stored line took, -(-3) = +3, and is not checked.
        if (next && next->item == oldItem) changes.first().effect -= oldEffect;
        else changes.append({oldItem, -oldEffect});
    }
    StockCheck check;
    for (const LineStock& change : changes) {
        // Rises and unchanged entries are skipped, so no stock read is made for them.
        if (RoundQuantity(change.effect) >= 0) continue;
        const DbResult<double> onHand = FetchStock(c, change.item);
        if (!onHand) return onHand.failure();
        // This is the figure the caller reports. In the worked edit, 1 on hand gives 1 + (-2) = -1
        // < 0, so the edit is refused, and available is 1 + 3 = 4 units the line could have.
        check.available = availableFor(t.kind, *onHand, change.item, stored);
        // Returns at the first item that would go negative; later entries are not read.
        if (RoundQuantity(*onHand + change.effect) < 0) {
            check.enough = false;
            return check;
        }
    }
    // Reached when every item holds; available keeps the figure of the last entry that was
    // checked.
    return check;
}

// A result that carries only the failure; its other fields keep their HeaderSaveResult defaults.
HeaderSaveResult saveFailed(const DbFailure& failure)
{
    HeaderSaveResult r;
    r.failure = failure;
    return r;
}

// The header columns a save sets, as the insert and the update bind them.
QVariantMap headerValues(const TradeContext& t, const TradeHeader& h, const TradeTotals& totals)
{
    // The discount is written to both cust_disc and discount. The bill group comes from the due
    // date, kind and party, and the tax rate from the kind, not from the header.
    return {{QStringLiteral("pp_bill"), TradeBillGroup(h.dueDate, t.kind, h.partyCode)},
            {QStringLiteral("pinv_type"), t.kind.storedType()},
            {QStringLiteral("pinv_date"), h.date},
            {QStringLiteral("pcust_no"), h.partyCode},
            {QStringLiteral("pcust_name"), h.partyName},
            {QStringLiteral("pcust_card"), h.partyCard},
            {QStringLiteral("pcust_birth"), h.partyBirth},
            {QStringLiteral("psale_no"), h.salespersonNo},
            {QStringLiteral("psale_name"), h.salespersonName},
            {QStringLiteral("pref_order"), h.reference},
            {QStringLiteral("ptax_rate"), double(t.kind.headerTaxRate())},
            {QStringLiteral("ptotal"), totals.beforeTax},
            {QStringLiteral("ptax"), totals.tax},
            {QStringLiteral("psum_total"), totals.grandTotal},
            {QStringLiteral("pdue_date"), h.dueDate},
            {QStringLiteral("pfg_ok"), cashFlag(h.terms)},
            {QStringLiteral("pcust_cre"), h.terms},
            {QStringLiteral("pcust_disc"), h.discount},
            {QStringLiteral("pdiscount"), h.discount}};
}

DbStatus insertHeader(const Connection& c, const TradeContext& t, const QString& number, const TradeHeader& h)
{
    // A new document has no lines: its totals are those of no lines (0; the
    // discount waits for the lines).
    QVariantMap values = headerValues(t, h, TradeTotalsFor(t.kind, t.pricesIncludeVat, {}, h.discount));
    // The number comes from InsertTradeDocument, worked out under its lock; it is added here
    // because headerValues leaves it out and the update binds it separately.
    values.insert(QStringLiteral("pinv_no"), number);
    // The columns the screen does not set: empty or 0 in a new document.
    for (const char* blank : {"pof_no", "pret_no", "pref_bill", "pwarn_date", "pret_date", "pget_bill", "pget_money",
                              "pmoney_ok", "pid_code1", "pid_code2", "pid_code3", "pid_code4", "pfp", "pfg_end",
                              "pfg_bye", "pinv_time"})
        values.insert(QString::fromLatin1(blank), QStringLiteral(""));
    // fg_bill and fg_money are bound as integers and earn as 0.0, while the other unset columns
    // are empty strings.
    for (const char* zero : {"pfg_bill", "pfg_money"}) values.insert(QString::fromLatin1(zero), 0);
    values.insert(QStringLiteral("pearn"), 0.0);
    const DbResult<int> n = ExecuteMap(
        c,
        QStringLiteral(
            "insert into %1 (inv_no,of_no,ret_no,ref_bill,p_bill,inv_type,inv_date,warn_date,ret_date,"
            " cust_no,cust_name,cust_card,cust_birth,sale_no,sale_name,ref_order,"
            " tax_rate,total,tax,sum_total,due_date,get_bill,fg_bill,get_money,fg_money,money_ok,"
            " fg_ok,cust_cre,cust_disc,earn,discount,id_code2,id_code3,id_code4,id_code1,"
            " fp,fg_end,fg_bye,inv_time ) values (:pinv_no,:pof_no,:pret_no,:pref_bill,:pp_bill,:pinv_type,"
            ":pinv_date,:pwarn_date,:pret_date,:pcust_no,:pcust_name,:pcust_card,:pcust_birth,:psale_no,:psale_name,"
            ":pref_order,:ptax_rate,:ptotal,:ptax,:psum_total,:pdue_date,:pget_bill,:pfg_bill,:pget_money,"
            ":pfg_money,:pmoney_ok,:pfg_ok,:pcust_cre,:pcust_disc,:pearn,:pdiscount,:pid_code2,:pid_code3,"
            ":pid_code4,:pid_code1,:pfp,:pfg_end,:pfg_bye,:pinv_time)")
            .arg(t.kind.headerTable()),
        values);
    // The row count is not examined; only a failure is passed back.
    if (!n) return n.failure();
    return Succeeded();
}

} // namespace

TradeSettings TradeSettingsOf(const ClinicSettings& clinic)
{
    TradeSettings s;
    s.vatRegistered = clinic.vatRegistered;
    // Copies prefixes only for digits 1 to 8, the same range TradeContextFor indexes.
    for (int digit = 1; digit <= 8; ++digit) s.prefixes[digit] = clinic.prefix(digit);
    s.salesForm = clinic.salesForm;
    s.pricesIncludeVat = clinic.pricesIncludeVat;
    return s;
}

DbResult<TradeSettings> ReadTradeSettings(const Connection& c)
{
    const DbResult<ClinicSettings> clinic = ReadClinicSettings(c);
    // A failed read of the clinic settings is returned unchanged.
    if (!clinic) return clinic.failure();
    return TradeSettingsOf(*clinic);
}

TradeContext TradeContextFor(const TradeKind& kind, const TradeSettings& settings)
{
    TradeContext t;
    t.kind = kind;
    t.pricesIncludeVat = settings.pricesIncludeVat;
    // A kind whose digit is outside 1 to 8 gets an empty prefix; InsertTradeDocument passes the
    // head through CheckDocumentHead before any number is made.
    const QString prefix = kind.digit >= 1 && kind.digit <= 8 ? settings.prefixes[kind.digit] : QString();
    t.head = DocumentHead(prefix, kind.kindText());
    return t;
}

// The first, last, neighbour and prefix searches all run over inv_no of the kind's header table,
// limited to the context's head.
DbResult<QString> FirstTradeDocument(const Connection& c, const TradeContext& t)
{
    return FirstNumberOfHead(c, t.kind.headerTable(), kNumberColumn, t.head);
}

DbResult<QString> LastTradeDocument(const Connection& c, const TradeContext& t)
{
    return LastStoredNumber(c, t.kind.headerTable(), kNumberColumn, t.head);
}

DbResult<QString> NeighbourTradeDocument(const Connection& c, const TradeContext& t, const QString& from, int step)
{
    // step is passed through unchanged; NeighbourNumber decides how its sign and size move from
    // the given number.
    return NeighbourNumber(c, t.kind.headerTable(), kNumberColumn, t.head, from, step);
}

DbResult<QString> TradeDocumentStartingWith(const Connection& c, const TradeContext& t, const QString& text)
{
    return NumberStartingWith(c, t.kind.headerTable(), kNumberColumn, t.head, text);
}

DbResult<std::optional<QVariantMap>> ReadTradeHeader(const Connection& c, const TradeContext& t, const QString& number)
{
    // An absent document gives an empty optional rather than a failure, so callers can tell the
    // two apart.
    return FetchRow(c, QStringLiteral("select * from %1 where inv_no =:p_inv_no").arg(t.kind.headerTable()),
                    {{"p_inv_no", number}});
}

DbResult<QList<QVariantMap>> ReadTradeLines(const Connection& c, const TradeContext& t, const QString& number)
{
    // Lines come back in auto order; an unknown number gives an empty list.
    return FetchRows(c, QStringLiteral("select * from %1 where inv_no =:m_inv_no order by auto").arg(t.kind.lineTable()),
                     {{"m_inv_no", number}});
}

QList<TradeLineValues> AsTradeLineValues(const QList<QVariantMap>& lines)
{
    QList<TradeLineValues> values;
    values.reserve(lines.size());
    // Each line gives its quantity, unit price, discount and tax rate, in that order, as
    // TradeTotalsFor takes them.
    for (const QVariantMap& l : lines)
        values.append({numberOf(l, "PRO_QTY"), numberOf(l, "UNIT_PRICE"), numberOf(l, "DISCOUNT"), numberOf(l, "TAX_RATE")});
    return values;
}

DbResult<std::optional<QVariantMap>> ReadTradeParty(const Connection& c, const TradeContext& t, const QString& code)
{
    // The kind picks the party table; the code must match Cust_No exactly.
    return FetchRow(c, QStringLiteral(" Select * from %1  where Cust_No =:m_Cust_No ").arg(t.kind.partyTable()),
                    {{"m_Cust_No", code}});
}

DbResult<std::optional<QVariantMap>> ReadTradePartyByName(const Connection& c, const TradeContext& t, const QString& name)
{
    // Matched on the whole name, not on a prefix.
    return FetchRow(c, QStringLiteral(" Select * from %1  where Cust_Name =:m_Cust_No ").arg(t.kind.partyTable()),
                    {{"m_Cust_No", name}});
}

DbResult<QList<Salesperson>> ReadSalespeople(const Connection& c)
{
    const DbResult<QList<QVariantMap>> rows = FetchRows(c, QStringLiteral("select  sale_no , sale_name from sale"));
    if (!rows) return rows.failure();
    QList<Salesperson> people;
    people.reserve(rows->size());
    // Each row gives a code and a name in the order the query returns them; no ordering is asked
    // for.
    for (const QVariantMap& r : *rows) people.append({textOf(r, "SALE_NO"), textOf(r, "SALE_NAME")});
    return people;
}

HeaderSaveResult InsertTradeDocument(const Connection& c, const TradeContext& t, const TradeHeader& h)
{
    HeaderSaveResult r;
    // A head that cannot number asks for no first number.
    r.slip = CheckDocumentHead(t.head);
    if (r.slip != NumberSlip::None) {
        r.outcome = SaveOutcome::Refused;
        return r;
    }
    // The number is worked out, and every question about it asked, before
    // the write lock is taken: nobody waits on an answer typed on another
    // computer. A read that fails asks nothing.
    const DbResult<QString> seen = LastTradeDocument(c, t);
    if (!seen) return saveFailed(seen.failure());
    // An empty last number means the head has no stored documents yet, so the first number is
    // asked for; otherwise it follows the last stored one.
    QString number = seen->isEmpty() ? AskFirstDocumentNumber(t.head) : NumberAfter(t.head, *seen);
    r.slip = CheckDocumentNumber(number);
    if (r.slip != NumberSlip::None) {
        r.outcome = SaveOutcome::Refused;
        return r;
    }
    {
        WriteTransaction tx(c);
        if (!tx.isActive()) return saveFailed(tx.failure());
        // Another computer may have saved a document meanwhile: under the
        // lock the number follows the highest one stored now.
        const DbResult<QString> last = LastTradeDocument(c, t);
        if (!last) return saveFailed(last.failure());
        // The number is redone only when someone saved in between, so even a typed first number is
        // replaced by the one after the new last.
        if (*last != *seen) number = NumberAfter(t.head, *last);
        // Checked again because the redone number may differ from the one checked before the lock.
        r.slip = CheckDocumentNumber(number);
        if (r.slip == NumberSlip::None) {
            DbStatus st = Succeeded();
            // Kinds with a que column also record the new number there, in the same transaction as
            // the header insert; the column name is passed in lower case.
            if (const QString queColumn = t.kind.queColumn(); !queColumn.isEmpty())
                st = NoteLastNumber(c, queColumn.toLower(), number);
            if (st) st = insertHeader(c, t, number, h);
            // Committed only after both writes succeed; any failure returns before the commit.
            if (st) st = tx.commitStatus();
            if (!st) return saveFailed(st.failure());
            r.outcome = SaveOutcome::Saved;
            r.number = number;
            return r;
        }
    }
    // Reached only when the number redone under the lock fails its check; r.slip keeps that
    // check's answer.
    r.outcome = SaveOutcome::Refused; // the screen tells why, the lock given back
    return r;
}

HeaderSaveResult UpdateTradeDocument(const Connection& c, const TradeContext& t, const QString& number, const TradeHeader& h)
{
    // Lines are read and the header updated in one transaction, so the totals written match the
    // lines stored at that moment.
    WriteTransaction tx(c);
    if (!tx.isActive()) return saveFailed(tx.failure());
    const DbResult<QList<QVariantMap>> lines = ReadTradeLines(c, t, number);
    if (!lines) return saveFailed(lines.failure());
    // Totals come from the stored lines with the header's new discount, so a discount change alone
    // updates total, tax and sum_total.
    const TradeTotals totals = TradeTotalsFor(t.kind, t.pricesIncludeVat, AsTradeLineValues(*lines), h.discount);
    // Every expression of the update reads the stored row: the money status
    // is set again only when the terms change, else it keeps what the
    // billing screens made of it.
    QVariantMap values = headerValues(t, h, totals);
    // pterms is compared with the stored cust_cre, where null counts as empty: stored สด and new
    // สด keep fg_ok, while a change to any other terms writes 0.
    values.insert(QStringLiteral("pterms"), h.terms);
    values.insert(QStringLiteral("pinv_no"), number);
    DbStatus st = ExecuteMapOnRow(
        c,
        QStringLiteral("update %1 set p_bill=:pp_bill, inv_type=:pinv_type, inv_date=:pinv_date,"
                       " cust_no=:pcust_no, cust_name=:pcust_name, cust_card=:pcust_card, cust_birth=:pcust_birth,"
                       " sale_no=:psale_no, sale_name=:psale_name, ref_order=:pref_order, tax_rate=:ptax_rate,"
                       " total=:ptotal, tax=:ptax, sum_total=:psum_total, due_date=:pdue_date,"
                       " fg_ok=case when coalesce(cust_cre, '') = :pterms then fg_ok else :pfg_ok end,"
                       " cust_cre=:pcust_cre, cust_disc=:pcust_disc, discount=:pdiscount"
                       " where inv_no =:pinv_no")
            .arg(t.kind.headerTable()),
        values);
    if (st) st = tx.commitStatus();
    if (!st) return saveFailed(st.failure());
    HeaderSaveResult r;
    r.outcome = SaveOutcome::Saved;
    r.number = number;
    return r;
}

DbResult<HeaderDeleteOutcome> DeleteTradeDocument(const Connection& c, const TradeContext& t, const QString& number)
{
    // Deletion is left to DeleteHeaderWithoutLines, given the header table, line table and the
    // inv_no key; its outcome comes back as it is.
    return DeleteHeaderWithoutLines(c, {t.kind.headerTable(), t.kind.lineTable(), QStringLiteral("inv_no")}, number);
}

DbResult<LineWritten> SaveTradeLine(const Connection& c, const TradeContext& t, const QString& number,
                              const TradeLineInput& line, int editAuto)
{
    // Every read and write below shares this transaction; an early return leaves without a commit.
    WriteTransaction tx(c);
    if (!tx.isActive()) return (tx.failure());
    if (const DbStatus present = documentStored(c, t, number); !present) return (present.failure());
    std::optional<QVariantMap> stored;
    // An editAuto above 0 edits that stored line; 0 or below inserts a new one.
    if (editAuto > 0) {
        DbResult<QVariantMap> row = storedLine(c, t, number, editAuto);
        if (!row) return (row.failure());
        stored = std::move(*row);
    }

    // The posting code depends on the kind and on whether the item's stock is tracked; it decides
    // the stock effect and is also stored as stk_post.
    const int stockPost = t.kind.stockPost(line.trackedItem);
    const DbResult<StockCheck> check =
        checkStock(c, t, stored, LineStock{line.itemCode, stockEffect(t.kind, stockPost, line.quantity)});
    if (!check) return (check.failure());
    // Refused with the available figure, and nothing is written.
    if (!check->enough) return LineWritten{LineOutcome::NotEnoughStock, check->available};

    // Line price, tax and total depend on the kind and the VAT-inclusive setting; the header
    // totals are recomputed separately below.
    const TradeLineAmount a =
        TradeLineAmountFor(t.kind, t.pricesIncludeVat, line.quantity, line.unitPrice, line.discount, line.taxRate);
    // cut_stock stores the tracked flag as the text 1 or 0.
    const QString cutStock = line.trackedItem ? QStringLiteral("1") : QStringLiteral("0");
    // The columns the panel sets, as the insert and the update bind them.
    QVariantMap values{{QStringLiteral("pinv_no"), number},           {QStringLiteral("ppro_no"), line.itemCode},
                       {QStringLiteral("ppro_name"), line.itemName},  {QStringLiteral("pattrib"), line.serial},
                       {QStringLiteral("pattrib2"), line.detail},     {QStringLiteral("ppro_qty"), line.quantity},
                       {QStringLiteral("ppro_unit"), line.unit},      {QStringLiteral("punit_price"), line.unitPrice},
                       {QStringLiteral("pwarn_date"), line.warrantyDate}, {QStringLiteral("pdiscount"), line.discount},
                       {QStringLiteral("pprice"), a.price},           {QStringLiteral("ptax_rate"), line.taxRate},
                       {QStringLiteral("ptax"), a.tax},               {QStringLiteral("ptotal"), a.total},
                       {QStringLiteral("pcut_stock"), cutStock},      {QStringLiteral("pstk_post"), double(stockPost)}};
    DbStatus st = Succeeded();
    if (stored) {
        // A changed line keeps EARN, V_STATUS, S_PRICE, FG_BILL and P_BILL.
        values.insert(QStringLiteral("pauto"), editAuto);
        // Keyed by auto and inv_no, the same pair storedLine has already confirmed.
        st = ExecuteMapOnRow(
            c,
            QStringLiteral("update %1 set inv_no=:pinv_no, pro_no=:ppro_no, pro_name=:ppro_name, attrib=:pattrib,"
                           " attrib2=:pattrib2, pro_qty=:ppro_qty, pro_unit=:ppro_unit, unit_price=:punit_price,"
                           " warn_date=:pwarn_date, discount=:pdiscount, price=:pprice, tax_rate=:ptax_rate, tax=:ptax,"
                           " total=:ptotal, cut_stock=:pcut_stock, stk_post=:pstk_post"
                           " where auto =:pauto and inv_no =:pinv_no")
                .arg(t.kind.lineTable()),
            values);
    } else {
        // A new line: EARN 1, the columns the screen does not set empty or 0.
        values.insert(QStringLiteral("pearn"), 1.0);
        values.insert(QStringLiteral("pv_status"), QStringLiteral(""));
        values.insert(QStringLiteral("ps_price"), 0.0);
        values.insert(QStringLiteral("pfg_bill"), 0);
        values.insert(QStringLiteral("pp_bill"), QStringLiteral(""));
        const DbResult<int> n = ExecuteMap(
            c,
            QStringLiteral(" insert into %1 (inv_no,pro_no,pro_name,attrib,attrib2,pro_qty,pro_unit,unit_price,earn,"
                           "warn_date,discount,v_status,price,s_price,fg_bill,p_bill,tax_rate,tax,total,cut_stock,"
                           "stk_post ) values (:pinv_no,:ppro_no,:ppro_name,:pattrib,:pattrib2,:ppro_qty,:ppro_unit,"
                           ":punit_price,:pearn,:pwarn_date,:pdiscount,:pv_status,:pprice,:ps_price,:pfg_bill,:pp_bill,"
                           ":ptax_rate,:ptax,:ptotal,:pcut_stock,:pstk_post)")
                .arg(t.kind.lineTable()),
            values);
        // The row count is not examined; only a failure stops the save.
        if (!n) st = n.failure();
    }
    // The header totals are rewritten in the same transaction, so header and lines commit
    // together.
    if (st) st = RewriteTradeTotals(c, t, number);
    if (st) st = tx.commitStatus();
    if (!st) return (st.failure());
    // available is checkStock's figure, 0 when the change lowered no stock.
    return LineWritten{LineOutcome::Saved, check->available};
}

DbResult<LineWritten> DeleteTradeLine(const Connection& c, const TradeContext& t, const QString& number, int lineAuto)
{
    WriteTransaction tx(c);
    if (!tx.isActive()) return (tx.failure());
    // A line that is gone or belongs to another document fails as Missing before any stock is
    // read.
    const DbResult<QVariantMap> stored = storedLine(c, t, number, lineAuto);
    if (!stored) return (stored.failure());
    // A goods-received line takes its units out of stock again: not when
    // they were dispensed or sold meanwhile.
    const DbResult<StockCheck> check = checkStock(c, t, *stored, std::nullopt);
    if (!check) return (check.failure());
    // Undoing a sale line is a rise and never refused. Deleting a goods-received line of 10 with 6
    // on hand gives 6 - 10 < 0, so it is refused with available 6.
    if (!check->enough) return LineWritten{LineOutcome::NotEnoughStock, check->available};
    DbStatus st = ExecuteOnRow(c, QStringLiteral("delete from %1 where auto =:q_inv_id and inv_no =:pinv_no").arg(t.kind.lineTable()),
                               {{"q_inv_id", lineAuto}, {"pinv_no", number}});
    if (st) st = RewriteTradeTotals(c, t, number);
    if (st) st = tx.commitStatus();
    if (!st) return (st.failure());
    return LineWritten{LineOutcome::Saved, check->available};
}

DbStatus RewriteTradeTotals(const Connection& c, const TradeContext& t, const QString& number)
{
    // The discount is read from the stored header, so totals use what the header last saved rather
    // than what the screen shows.
    const DbResult<std::optional<QVariant>> discount =
        FetchValue(c, QStringLiteral("select discount from %1 where inv_no =:pinv_no").arg(t.kind.headerTable()),
                   {{"pinv_no", number}});
    if (!discount) return discount.failure();
    // A deleted header fails as Missing, so the caller's transaction does not commit.
    if (!discount->has_value()) return MissingRow(t.kind.headerTable() + QLatin1Char(' ') + number);
    const DbResult<QList<QVariantMap>> lines = ReadTradeLines(c, t, number);
    if (!lines) return lines.failure();
    const TradeTotals totals =
        TradeTotalsFor(t.kind, t.pricesIncludeVat, AsTradeLineValues(*lines), (*discount)->toDouble());
    // Only the three total columns change; the discount and every other column stay as stored.
    return ExecuteOnRow(c,
                        QStringLiteral(" update %1  set  total=:ptotal,tax=:ptax,sum_total=:psum_total "
                                       " where inv_no =:pinv_no ")
                            .arg(t.kind.headerTable()),
                        {{"ptotal", totals.beforeTax}, {"ptax", totals.tax}, {"psum_total", totals.grandTotal},
                         {"pinv_no", number}});
}

DbResult<double> AvailableForTradeLine(const Connection& c, const TradeContext& t, const QString& itemCode, int editAuto)
{
    const DbResult<double> onHand = FetchStock(c, itemCode);
    if (!onHand) return onHand.failure();
    // Only an edited sale line gets its own quantity back; in every other case the result is stock
    // on hand.
    if (editAuto <= 0 || t.kind.family != TradeFamily::Sale) return *onHand;
    // Read by auto alone; availableFor ignores the row unless its item matches the code asked
    // about, and an absent row leaves on-hand unchanged.
    const DbResult<std::optional<QVariantMap>> line =
        FetchRow(c, QStringLiteral("select pro_no, pro_qty, stk_post from %1 where auto =:pauto").arg(t.kind.lineTable()),
                 {{"pauto", editAuto}});
    if (!line) return line.failure();
    return availableFor(t.kind, *onHand, itemCode, *line);
}

DbResult<LineWritten> TradeStore::saveLine(const QString& key, const DocumentLine& line, const QVariant& lineKey) const
{
    // Maps the screen's line field by field: price becomes unitPrice and stockItem() becomes the
    // tracked flag.
    TradeLineInput in;
    in.itemCode = line.itemCode;
    in.itemName = line.itemName;
    in.unit = line.unit;
    in.serial = line.serial;
    in.detail = line.detail;
    in.warrantyDate = line.warrantyDate;
    in.trackedItem = line.stockItem();
    in.quantity = line.quantity;
    in.unitPrice = line.price;
    in.discount = line.discount;
    in.taxRate = line.taxRate;
    // lineKey converts to the line's auto number; a null key converts to 0, which saves a new
    // line.
    return SaveTradeLine(c_, t_, key, in, lineKey.toInt());
}
