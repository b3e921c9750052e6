/*
 * Reads and writes product sets in table suit and their lines in suit1 through the shared data
 * helpers. SaveSetLine opens a write transaction, checks inside it that the set row exists,
 * inserts or updates, and commits only when every step succeeded. Line updates and deletes match
 * both the auto key and the set code. ProductSetStore forwards its interface to these free
 * functions and turns a success into an empty LineWritten. It finds the first, last and
 * neighbouring sets with min and max queries over suit_no.
 */
#include "registries/productsetstore.h"

#include "data/schema.h"

#include <QSqlQuery>

namespace {

// A text cut to the width of its column of suit1.
QString fitted(const QString& text, const char* column)
{
    const int width = ColumnWidth(QStringLiteral("suit1"), QString::fromLatin1(column));
    // A width of zero or less leaves the text whole; with a width of 20, a 25-character name keeps
    // only its first 20 characters.
    return width > 0 ? text.left(width) : text;
}

// Whether the set is stored: a line is never written for a set that another
// computer has deleted.
DbStatus setStored(const Connection& c, const QString& setCode)
{
    const DbResult<std::optional<QVariant>> v =
        FetchValue(c, QStringLiteral("select 1 from suit where suit_no = :psuit_no"), {{"psuit_no", setCode}});
    // A failed read is returned as that failure, so it is never taken for a missing set.
    if (!v) return v.failure();
    if (!v->has_value()) return MissingRow(QStringLiteral("set ") + setCode);
    return Succeeded();
}

// A set's code from a query of one value; empty when there is none.
DbResult<QString> setCode(const Connection& c, const QString& sql, Bindings bindings = {})
{
    const DbResult<std::optional<QVariant>> v = FetchValue(c, sql, bindings);
    if (!v) return v.failure();
    // No row, or a null such as min or max over no matching rows gives, both become an empty
    // string.
    return v->value_or(QVariant()).toString();
}

const QString countSql = QStringLiteral("select count(*) from suit1 where suit_no = :psuit_no");

} // namespace

DbStatus SaveSetLine(const Connection& c, const QString& setCode, const DocumentLine& line, const QVariant& lineAuto)
{
    WriteTransaction tx(c);
    // When the transaction cannot start, its failure is returned before anything is read or
    // written.
    if (!tx.isActive()) return tx.failure();
    if (const DbStatus stored = setStored(c, setCode); !stored) return stored;
    // An invalid or null lineAuto means a new line; any other value is the auto key of the line to
    // rewrite.
    const bool adding = !lineAuto.isValid() || lineAuto.isNull();
    const QString columns = QStringLiteral(
        " suit_no=:psuit_no,qty=:pqty,spr_no=:pspr_no,descrip=:pdescrip, "
        " u_name=:pu_name,\"group\"=:pgroup,warn_term=:pwarn_term,warn_date=:pwarn_date, "
        " p_peru=:pp_peru,disc=:pdisc,sum=:psum,tax_rate=:ptax_rate,tax=:ptax, "
        " total=:ptotal,cut_stock=:pcut_stock,stk_post=:pstk_post ");
    // A changed line is addressed by its key and its set: a line of another
    // set is never rewritten.
    const QString sql =
        adding ? QStringLiteral(" insert into suit1 "
                                " (suit_no,qty,spr_no,descrip,u_name,\"group\",warn_term,warn_date,p_peru,disc,sum,tax_rate,"
                                "tax,total,cut_stock,stk_post ) "
                                " values "
                                " (:psuit_no,:pqty,:pspr_no,:pdescrip,:pu_name,:pgroup,:pwarn_term, "
                                " :pwarn_date,:pp_peru,:pdisc,:psum,:ptax_rate, "
                                " :ptax,:ptotal, "
                                " :pcut_stock,:pstk_post) ")
               : QStringLiteral(" update suit1  set ") + columns + QStringLiteral(" where auto = :pauto and suit_no = :psuit_no");
    QSqlQuery q = c.query(sql);
    // Only the update text has a :pauto placeholder, so it is bound only there.
    if (!adding) q.bindValue(QStringLiteral(":pauto"), lineAuto);
    // Discount, sum, tax and total are written as 0, the warning term and date as empty texts and
    // stk_post as 1. Only the quantity, price, tax rate and the item's texts come from the line.
    DbStatus st = ExecutePrepared(q, {{"psuit_no", setCode},
                                      {"pqty", line.quantity},
                                      {"pspr_no", fitted(line.itemCode, "SPR_NO")},
                                      {"pdescrip", fitted(line.itemName, "DESCRIP")},
                                      {"pu_name", fitted(line.unit, "U_NAME")},
                                      {"pgroup", fitted(line.group, "GROUP")},
                                      {"pwarn_term", QString()},
                                      {"pwarn_date", QString()},
                                      {"pp_peru", line.price},
                                      {"pdisc", 0.0},
                                      {"psum", 0.0},
                                      {"ptax_rate", line.taxRate},
                                      {"ptax", 0.0},
                                      {"ptotal", 0.0},
                                      {"pcut_stock", fitted(line.cutStock, "CUT_STOCK")},
                                      {"pstk_post", 1.0}});
    // An update that matched no row, because the line is gone or belongs to another set, becomes a
    // Missing failure, so the commit below is skipped.
    if (st && q.numRowsAffected() <= 0)
        st = MissingRow(QStringLiteral("line %1 of set %2").arg(lineAuto.toString(), setCode));
    // The statement is finished before the commit so that no open query remains on the connection
    // when it commits.
    q.finish();
    // The commit runs only after success, and a failed commit becomes the returned status.
    if (st) st = tx.commitStatus();
    return st;
}

DbStatus DeleteSetLine(const Connection& c, const QString& setCode, const QVariant& lineAuto)
{
    // Matching on suit_no as well as auto means a key from another set deletes nothing.
    return ExecuteOnRow(c, QStringLiteral(" delete from suit1  where auto = :pauto and suit_no = :psuit_no"),
                        {{"pauto", lineAuto}, {"psuit_no", setCode}});
}

DbResult<int> SetLineCount(const Connection& c, const QString& setCode)
{
    const DbResult<std::optional<QVariant>> n = FetchValue(c, countSql, {{"psuit_no", setCode}});
    if (!n) return n.failure();
    // A missing value counts as 0 lines.
    return n->value_or(0).toInt();
}

DbStatus InsertSet(const Connection& c, const QString& code, const QString& name)
{
    const DbResult<int> n = Execute(c, QStringLiteral(" insert into suit  (suit_no,suit_name)  values  (:psuit_no,:psuit_name) "),
                                    {{"psuit_no", code}, {"psuit_name", name}});
    // The insert's row count is ignored; only a failure, such as a duplicate code, is passed on.
    if (!n) return n.failure();
    return Succeeded();
}

DbStatus RenameSet(const Connection& c, const QString& code, const QString& name)
{
    return ExecuteOnRow(c, QStringLiteral(" update suit  set  suit_name=:psuit_name  where suit_no =:psuit_no "),
                        {{"psuit_no", code}, {"psuit_name", name}});
}

DbResult<HeaderDeleteOutcome> DeleteEmptySet(const Connection& c, const QString& code)
{
    // The header table, the line table and the key column they share are described for the generic
    // check-and-delete.
    return DeleteHeaderWithoutLines(c, {QStringLiteral("suit"), QStringLiteral("suit1"), QStringLiteral("suit_no")}, code);
}

DbResult<QList<QVariantMap>> ReadSets(const Connection& c)
{
    return FetchRows(c, QStringLiteral(" select * from suit  order by suit_no "));
}

DbResult<std::optional<QVariantMap>> ProductSetStore::readHeader(const QString& key) const
{
    return FetchRow(c_, QStringLiteral(" select * from suit  where suit_no = :psuit_no "), {{"psuit_no", key}});
}

DbResult<QList<QVariantMap>> ProductSetStore::readLines(const QString& key) const
{
    return FetchRows(c_, QStringLiteral(" select * from suit1  where  suit_no = :psuit_no order by auto"), {{"psuit_no", key}});
}

DbResult<LineWritten> ProductSetStore::saveLine(const QString& key, const DocumentLine& line, const QVariant& lineKey) const
{
    const DbStatus st = SaveSetLine(c_, key, line, lineKey);
    if (!st) return st.failure();
    return LineWritten{};
}

DbResult<LineWritten> ProductSetStore::deleteLine(const QString& key, const QVariant& lineKey) const
{
    const DbStatus st = DeleteSetLine(c_, key, lineKey);
    if (!st) return st.failure();
    return LineWritten{};
}

DbResult<QString> ProductSetStore::first() const { return setCode(c_, QStringLiteral("select min(suit_no) from suit")); }

DbResult<QString> ProductSetStore::last() const { return setCode(c_, QStringLiteral("select max(suit_no) from suit")); }

DbResult<QString> ProductSetStore::neighbour(const QString& from, int step) const
{
    // Only the sign of step counts: any positive step moves to the next higher code and zero or a
    // negative step to the next lower. Beyond either end the query yields null, which setCode
    // returns as empty.
    return step > 0 ? setCode(c_, QStringLiteral("select min(suit_no) from suit where suit_no > :f"), {{"f", from}})
                    : setCode(c_, QStringLiteral("select max(suit_no) from suit where suit_no < :f"), {{"f", from}});
}
