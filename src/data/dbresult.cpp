/*
 * Turns driver errors into DbFailure values and logs them. FailureKindOf reads the native code
 * first and falls back to the driver's text; FailureOf and MissingRow build a failure and log it
 * through LogFailure, which names its kind with FailureKindName. IsConnectionLost tells a broken
 * server link apart from other errors by SQLSTATE or by the client library's own wording.
 */
#include "data/dbresult.h"

#include <QSqlError>

Q_LOGGING_CATEGORY(lcDatabase, "velinka.db")

namespace {

// The kind a driver's text tells, for a driver or a case that gives no code of its own.
FailureKind kindOfText(const QString& text, bool sqliteCode)
{
    // Text matching is case-insensitive; "busy" counts only for SQLite, where that word cannot
    // come from an unrelated server message.
    const QString t = text.toLower();
    if (t.contains(QLatin1String("database is locked")) || (sqliteCode && t.contains(QLatin1String("busy"))))
        return FailureKind::Busy;
    if (t.contains(QLatin1String("malformed")) || t.contains(QLatin1String("file is not a database")))
        return FailureKind::Damaged;
    return FailureKind::Other;
}

} // namespace

FailureKind FailureKindOf(const QSqlError& e)
{
    // An empty code fails toInt, so it skips the SQLite branch and is judged by its SQLSTATE tests
    // and then its text.
    const QString code = e.nativeErrorCode().trimmed();
    bool numeric = false;
    const int n = code.toInt(&numeric);
    // SQLite's (extended) result codes have at most four digits; a server's
    // SQLSTATE always five characters, some of them all digits (23505).
    if (numeric && code.size() < 5) {
        // For example, extended code 2067 gives 2067 & 0xff = 19, so Constraint.
        switch (n & 0xff) { // extended SQLite codes keep the primary code in the low byte
        case 5:             // SQLITE_BUSY
        case 6:             // SQLITE_LOCKED
            return FailureKind::Busy;
        case 19: // SQLITE_CONSTRAINT
            return FailureKind::Constraint;
        case 11: // SQLITE_CORRUPT
        case 26: // SQLITE_NOTADB
            return FailureKind::Damaged;
        default:
            return kindOfText(e.text(), true);
        }
    }
    // For example, "23505" is numeric but five characters long, so it lands here as Constraint.
    if (code.startsWith(QLatin1String("23"))) return FailureKind::Constraint;
    if (code == QLatin1String("XX001") || code == QLatin1String("XX002")) return FailureKind::Damaged;
    if (code == QLatin1String("55P03") || code == QLatin1String("40P01") || code == QLatin1String("40001") ||
        code == QLatin1String("57014"))
        return FailureKind::Busy;
    // No code matched, so the driver's text decides, without the SQLite-only "busy" rule.
    return kindOfText(e.text(), false);
}

DbFailure FailureOf(const QSqlError& e, const QString& where)
{
    QString text = e.text().trimmed();
    // An error with no text still gets readable words in the log and the message.
    if (text.isEmpty()) text = QStringLiteral("database error");
    DbFailure f{FailureKindOf(e), text, where};
    LogFailure(f);
    return f;
}

bool IsConnectionLost(const QSqlError& e)
{
    const QString code = e.nativeErrorCode().trimmed();
    // Only five-character SQLSTATEs are tested, so SQLite's short numeric codes never match the
    // "08" class.
    if (code.size() == 5 &&
        (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02") ||
         code == QLatin1String("57P03")))
        return true;
    // A code was given but is not a lost-link one, so the server did answer.
    if (!code.isEmpty()) return false;
    // libpq's own texts, which come without a SQLSTATE.
    const QString t = e.text().toLower();
    for (const char* lost : {"server closed the connection", "no connection to the server", "could not receive data from server",
                             "could not send data to server", "connection to server was lost", "ssl syscall error",
                             "terminating connection"})
        if (t.contains(QLatin1String(lost))) return true;
    return false;
}

DbFailure MissingRow(const QString& where)
{
    // Logged like driver failures, so every returned failure leaves a log line.
    DbFailure f{FailureKind::Missing, QStringLiteral("no row matched"), where};
    LogFailure(f);
    return f;
}

QString FailureKindName(FailureKind kind)
{
    switch (kind) {
    case FailureKind::Busy: return QStringLiteral("busy");
    case FailureKind::Constraint: return QStringLiteral("constraint");
    case FailureKind::Missing: return QStringLiteral("missing");
    case FailureKind::Damaged: return QStringLiteral("damaged");
    case FailureKind::Unconfirmed: return QStringLiteral("unconfirmed");
    // Falls through to the shared return, so any unlisted value is also named "other".
    case FailureKind::Other: break;
    }
    return QStringLiteral("other");
}

void LogFailure(const DbFailure& f)
{
    qCWarning(lcDatabase).noquote() << FailureKindName(f.kind) << "at" << f.where << ":" << f.text;
}
