/*
 * Deletes a document header only when it has no lines. The check and the delete run inside one
 * WriteTransaction and then commit, so a line written elsewhere cannot slip in between.
 */
#include "data/documentrows.h"

DbResult<HeaderDeleteOutcome> DeleteHeaderWithoutLines(const Connection& c, const DocumentTables& tables, const QString& key)
{
    WriteTransaction tx(c);
    if (!tx.isActive()) return tx.failure();
    // Asks for just one row: the presence of any line is enough to refuse.
    const DbResult<std::optional<QVariant>> line =
        FetchValue(c, QStringLiteral("select 1 from %1 where %2 = :pkey limit 1").arg(tables.lines, tables.key), {{"pkey", key}});
    if (!line) return line.failure();
    if (line->has_value()) return HeaderDeleteOutcome::HasLines;
    DbStatus st = ExecuteOnRow(c, QStringLiteral("delete from %1 where %2 = :pkey").arg(tables.header, tables.key), {{"pkey", key}});
    // Commits only after the delete succeeded, so a failed delete is reported as itself and not as
    // a commit error.
    if (st) st = tx.commitStatus();
    if (!st) return st.failure();
    return HeaderDeleteOutcome::Deleted;
}
