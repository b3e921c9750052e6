/*
 * Test helpers for running SQL on a Connection. Each one first checks that the connection is open,
 * then runs through the connection's query and the exec helper with its bindings. A failure shows
 * only as false, an invalid QVariant or std::nullopt, while execOrDie ends the program instead. In
 * execSql, a statement without bindings is rewritten by the dialect and then run directly with
 * QSqlQuery::exec.
 */
#include "support/sql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

bool execSql(const Connection& c, const QString& sql, Bindings bindings, QString* error)
{
    if (!c.isOpen()) {
        if (error) *error = c.lastError();
        return false;
    }
    if (bindings.size() == 0) {
        // Run as it stands: the server prepares no statements such as
        // ALTER or ANALYZE, and one round trip is all a fixed statement needs.
        QSqlQuery q(c.db());
        if (q.exec(c.dialect().statement(sql))) return true;
        // The failure text quotes at most the first 120 characters of the statement, with its runs
        // of whitespace collapsed to single blanks.
        if (error) *error = FailureOf(q.lastError(), sql.simplified().left(120)).text;
        return false;
    }
    QSqlQuery q = c.query(sql);
    if (exec(q, bindings)) return true;
    if (error) *error = q.lastError().text().trimmed();
    return false;
}

QVariant scalar(const Connection& c, const QString& sql, Bindings bindings)
{
    if (!c.isOpen()) return {};
    QSqlQuery q = c.query(sql);
    // A failed run and a result with no rows both give the invalid QVariant, so a caller cannot
    // tell them apart.
    if (!exec(q, bindings) || !q.next()) return {};
    return q.value(0);
}

std::optional<QVariantMap> readRow(const Connection& c, const QString& sql, Bindings bindings)
{
    if (!c.isOpen()) return std::nullopt;
    QSqlQuery q = c.query(sql);
    if (!exec(q, bindings) || !q.next()) return std::nullopt;
    return rowMap(q);
}

void execOrDie(const Connection& c, const QString& statement)
{
    QSqlQuery q(c.db());
    if (!q.exec(statement)) qFatal("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
}

QByteArray FileDigest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return "(none)";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}
