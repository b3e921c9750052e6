#include "data/textsearch.h"

#include <QRegularExpression>

namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name.toLower() + QLatin1Char('"'); }

} // namespace

QString ContainsPattern(const QString& text)
{
    return QLatin1Char('%') + text + QLatin1Char('%');
}

QString IndexedContainsPattern(const QString& text)
{
    // A trigram holds three characters (code points, not UTF-16 units). A
    // shorter run cannot be looked up and is left out: the pattern then
    // asks for less than the plain one, and the check against the table
    // drops what it lets through.
    static const QRegularExpression wildcards(QStringLiteral("[%_]"));
    QStringList runs;
    for (const QString& run : text.split(wildcards, Qt::SkipEmptyParts))
        if (run.toUcs4().size() >= 3) runs << run;
    if (runs.isEmpty()) return {};
    return QLatin1Char('%') + runs.join(QLatin1Char('%')) + QLatin1Char('%');
}

QString ContainingSql(const TextSearchDef& s, const QString& columns, const QString& text, Engine engine)
{
    const QString table = quoted(s.table);
    const QString column = quoted(s.column);
    // On the server the column's trigram index answers the LIKE itself.
    if (IndexedContainsPattern(text).isEmpty() || engine == Engine::PostgreSql)
        return QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIKE :ppattern ORDER BY %3").arg(columns, table, column);
    return QStringLiteral("SELECT %1 FROM %2 WHERE rowid IN (SELECT rowid FROM %3 WHERE %4 LIKE :pindexed)"
                          " AND %4 LIKE :ppattern ORDER BY %4")
        .arg(columns, table, quoted(s.name), column);
}

DbResult<QList<QVariantMap>> RowsContaining(const Connection& c, const TextSearchDef& s, const QString& columns,
                                            const QString& text)
{
    const QString sql = ContainingSql(s, columns, text, c.engine());
    const QString indexed = IndexedContainsPattern(text);
    if (!sql.contains(QLatin1String(":pindexed"))) return FetchRows(c, sql, {{"ppattern", ContainsPattern(text)}});
    return FetchRows(c, sql, {{"ppattern", ContainsPattern(text)}, {"pindexed", indexed}});
}

DbResult<bool> TrigramsSeeThai(const Connection& c)
{
    if (c.engine() != Engine::PostgreSql) return true;
    const DbResult<std::optional<QVariant>> seen = FetchValue(c, QStringLiteral("select cardinality(show_trgm('ไทย')) > 0"));
    if (!seen) return seen.failure();
    return seen->value_or(QVariant()).toBool();
}

DbResult<QStringList> NamesContaining(const Connection& c, const QString& text)
{
    const TextSearchDef* s = FindTextSearch(QStringLiteral("customer"), QStringLiteral("CUST_NAME"));
    Q_ASSERT(s);
    const DbResult<QList<QVariantMap>> rows = RowsContaining(c, *s, QStringLiteral("cust_name"), text);
    if (!rows) return rows.failure();
    QStringList names;
    names.reserve(rows->size());
    for (const QVariantMap& r : *rows) names << r.cbegin().value().toString();
    return names;
}

QString PatientListColumns() { return QStringLiteral("cust_no, cust_name, cust_card, cust_birth, cust_tel"); }

QStringList PatientListHeaders()
{
    return {QStringLiteral("รหัสลูกค้า"), QStringLiteral("ชื่อลูกค้า"), QStringLiteral("เลขประจำตัวประชาชน"),
            QStringLiteral("วดป.เกิด"), QStringLiteral("โทร")};
}

DbResult<PatientsFound> PatientsContaining(const Connection& c, const QString& text, int limit)
{
    // The order is that of the index on (cust_name, cust_no): the file walks
    // it and tests each name in the index before it reads the row; the
    // server chooses between that walk and its trigram index with a sort of
    // the few rows a rare part matches. One row past the page tells whether
    // more follow.
    limit = qMax(1, limit);
    const QString sql = QStringLiteral("SELECT %1 FROM customer WHERE cust_name LIKE :ppattern"
                                       " ORDER BY cust_name, cust_no LIMIT %2")
                            .arg(PatientListColumns())
                            .arg(limit + 1);
    DbResult<ValueTable> rows = FetchValueTable(c, sql, {{QStringLiteral("ppattern"), ContainsPattern(text)}});
    if (!rows) return rows.failure();
    PatientsFound found{std::move(*rows), false};
    if (found.rows.rows.size() > limit) {
        found.more = true;
        found.rows.rows.resize(limit);
    }
    return found;
}

const QStringList& NameTitles()
{
    static const QStringList titles = {
        QStringLiteral("นางสาว"), QStringLiteral("นาง"),     QStringLiteral("นาย"),     QStringLiteral("น.ส."),
        QStringLiteral("เด็กชาย"), QStringLiteral("เด็กหญิง"), QStringLiteral("ด.ช."),    QStringLiteral("ด.ญ."),
        QStringLiteral("ดร."),    QStringLiteral("คุณ"),     QStringLiteral("Mrs."),    QStringLiteral("Mr."),
        QStringLiteral("Miss"),   QStringLiteral("Ms.")};
    return titles;
}

namespace {

// The least value of a name column within a range of its index; empty when none.
DbResult<QString> LeastStartingWith(const Connection& c, const QString& table, const QString& column, const QString& prefix)
{
    const TextRange r = PrefixRange(prefix);
    const DbResult<std::optional<QVariant>> v =
        FetchValue(c, QStringLiteral("select min(%1) from %2 where %1 >= :pfrom and %1 < :pbelow").arg(column, table),
                   {{"pfrom", r.from}, {"pbelow", r.below}});
    if (!v) return v.failure();
    return v->value_or(QVariant()).toString();
}

} // namespace

DbResult<QString> FirstNameWithTitle(const Connection& c, const QString& table, const QString& column, const QString& text)
{
    QString best;
    if (text.isEmpty()) return best;
    for (const QString& title : NameTitles())
        for (const QString& prefix : {title + text, title + QLatin1Char(' ') + text}) {
            const DbResult<QString> found = LeastStartingWith(c, table, column, prefix);
            if (!found) return found;
            if (!found->isEmpty() && (best.isEmpty() || *found < best)) best = *found;
        }
    return best;
}

DbResult<QString> FirstNameStartingWith(const Connection& c, const QString& text)
{
    const QString table = QStringLiteral("customer"), column = QStringLiteral("cust_name");
    if (text.isEmpty()) return QString();
    const DbResult<QString> plain = LeastStartingWith(c, table, column, text);
    if (!plain || !plain->isEmpty()) return plain;
    return FirstNameWithTitle(c, table, column, text);
}

TextRange PrefixRange(const QString& prefix)
{
    // The first text after every text that starts with the prefix: the
    // prefix with its last character one higher; a last character that has
    // no next in one UTF-16 unit gets the highest character after it.
    const QString highest = QString::fromUcs4(U"\U0010FFFF");
    if (prefix.isEmpty()) return {prefix, highest};
    const QChar last = prefix.back();
    if (last.isSurrogate() || last.unicode() >= 0xFFFF) return {prefix, prefix + highest};
    QString below = prefix;
    below.back() = QChar(char16_t(last.unicode() + 1));
    return {prefix, below};
}
