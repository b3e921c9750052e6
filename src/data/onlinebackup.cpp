#include "data/onlinebackup.h"

#include "data/fileusers.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlDriver>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Pages copied a step while another computer has the file open: at first
// about a megabyte, a few milliseconds of holding the file, after which a
// waiting save gets its turn. A save in between makes the copy start again;
// each time it does, the steps grow fourfold up to 64 MB (fewer gaps for a
// save to fall into, each still a fraction of a second). On a file so busy
// that the copy started again a dozen times, the rest is copied in one
// step, as a plain copy would: the saves then wait for it once.
constexpr int FirstPagesPerStep = 256;
constexpr int LargestPagesPerStep = 16384;
constexpr int RestartsBeforeOneStep = 12;
constexpr int PauseMs = 2;

// While no other computer has the file open, the copy goes without pauses
// in steps of a sixteenth of the file, 4 to 64 MB: the progress still moves
// and a stop is still heard within a step, and a computer that opens the
// file meanwhile waits for one step at most, after which the copy yields to
// it as above. A save of this process meanwhile waits for one step too (its
// lock, once asked for, keeps the next step out) and makes the copy start
// again, as any save does.
constexpr int FewestPagesPerStepAlone = 1024;
constexpr int StepsAlone = 16;

int pagesPerStep(int restarts)
{
    if (restarts >= RestartsBeforeOneStep) return -1;
    int pages = FirstPagesPerStep;
    for (int i = 0; i < restarts && pages < LargestPagesPerStep; ++i) pages *= 4;
    return pages;
}

// The pages of a step alone, of a file of pageCount pages (0: not known yet).
int pagesPerStepAlone(int pageCount) { return std::clamp(pageCount / StepsAlone, FewestPagesPerStepAlone, LargestPagesPerStep); }

sqlite3* handleOf(const Connection& c) { return EngineHandle(c); }

int stopWhenCancelled(void* progress) { return Cancelled(static_cast<Progress*>(progress)) ? 1 : 0; }

// The engine's words for what failed, with the failure its result code
// tells (busy, damaged, ...), logged.
Refusal engineRefusal(int code, const QString& text, const QString& where)
{
    const QSqlError e(QString(), text, QSqlError::StatementError, QString::number(code));
    return Refused(FailureOf(e, where), text);
}

// A connection that could not be opened: its driver's words and its failure.
Refusal notOpen(const Connection& c) { return Refused(c.openFailure(), c.lastError()); }

} // namespace

sqlite3* EngineHandle(const Connection& c)
{
    const QVariant v = c.db().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

pg_conn* ServerHandle(const Connection& c)
{
    if (!c.location().isServer() || !c.db().driver()) return nullptr;
    const QVariant v = c.db().driver()->handle();
    // Named after the struct behind PGconn, or PGconn itself.
    if (qstrcmp(v.typeName(), "pg_conn*") != 0 && qstrcmp(v.typeName(), "PGconn*") != 0) return nullptr;
    return *static_cast<pg_conn* const*>(v.constData());
}

StopsWith::StopsWith(sqlite3* db, Progress* progress) : db_(progress ? db : nullptr)
{
    // Asked every thousand steps of the engine's machine: well under a
    // tenth of a second.
    if (db_) sqlite3_progress_handler(db_, 1000, stopWhenCancelled, progress);
}

StopsWith::~StopsWith()
{
    if (db_) sqlite3_progress_handler(db_, 0, nullptr, nullptr);
}

AttemptStatus CopyDatabaseOnline(const Connection& source, const QString& target, OnlineCopyFigures* figures,
                                 int patienceMs, Progress* progress)
{
    const QString where = QStringLiteral("online copy to ") + target;
    if (!source.isOpen()) return notOpen(source);
    sqlite3* from = handleOf(source);
    if (!from) return Refused(QStringLiteral("the database engine gives no handle for an online copy"));
    // An empty file is kept (it may have been made private for the copy).
    if (QFileInfo(target).size() > 0) QFile::remove(target);
    sqlite3* to = nullptr;
    if (const int opened = sqlite3_open_v2(target.toUtf8().constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        opened != SQLITE_OK) {
        const QString why = to ? QString::fromUtf8(sqlite3_errmsg(to)) : QStringLiteral("cannot open %1").arg(target);
        sqlite3_close(to);
        return engineRefusal(opened, why, where);
    }
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy) {
        const int code = sqlite3_extended_errcode(to);
        const QString why = QString::fromUtf8(sqlite3_errmsg(to));
        sqlite3_close(to);
        return engineRefusal(code, why, where);
    }
    OnlineCopyFigures counted;
    QElapsedTimer clock;
    clock.start();
    int lastRemaining = -1;
    int rc = SQLITE_OK;
    while (true) {
        // Asked before every step: a computer may open the file meanwhile.
        const bool alone = !FileUsedElsewhere(source.file());
        const int pages = alone && counted.restarts < RestartsBeforeOneStep ? pagesPerStepAlone(sqlite3_backup_pagecount(copy))
                                                                            : pagesPerStep(counted.restarts);
        rc = sqlite3_backup_step(copy, pages);
        ++counted.steps;
        if (alone) ++counted.stepsAlone;
        const int remaining = sqlite3_backup_remaining(copy);
        // Started again: more left than before, or as much after a step that
        // copied (it copied the first pages again).
        if (lastRemaining >= 0 && (remaining > lastRemaining || (rc == SQLITE_OK && remaining == lastRemaining))) ++counted.restarts;
        lastRemaining = remaining;
        const int pageCount = sqlite3_backup_pagecount(copy);
        ProgressReport(progress, pageCount - remaining, pageCount);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        if (Cancelled(progress)) break;
        if (clock.elapsed() > patienceMs) {
            rc = SQLITE_BUSY;
            break;
        }
        // Between steps the file is free: a save of another computer goes in.
        if (rc != SQLITE_OK) QThread::msleep(20);
        else if (!alone) QThread::msleep(PauseMs);
    }
    const int finished = sqlite3_backup_finish(copy);
    const int code = sqlite3_extended_errcode(to);
    const QString why = QString::fromUtf8(sqlite3_errmsg(to));
    sqlite3_close(to);
    if (figures) *figures = counted;
    if (rc != SQLITE_DONE || finished != SQLITE_OK) {
        QFile::remove(target);
        if (rc != SQLITE_DONE && Cancelled(progress)) return CancelledRefusal();
        if (rc == SQLITE_BUSY) return engineRefusal(SQLITE_BUSY, QStringLiteral("the file stayed busy; the copy could not finish"), where);
        return engineRefusal(rc != SQLITE_DONE ? rc : code, why, where);
    }
    return Done{};
}

AttemptStatus CopyFileIntoDatabase(const QString& source, const Connection& target, Progress* progress)
{
    const QString where = QStringLiteral("copy of ") + source;
    if (!target.isOpen()) return notOpen(target);
    sqlite3* to = handleOf(target);
    if (!to) return Refused(QStringLiteral("the database engine gives no handle for the copy"));
    sqlite3* from = nullptr;
    if (const int opened = sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        opened != SQLITE_OK) {
        const QString why = QString::fromUtf8(from ? sqlite3_errmsg(from) : "cannot open");
        sqlite3_close(from);
        return engineRefusal(opened, why, where);
    }
    sqlite3_backup* copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy) {
        const int code = sqlite3_extended_errcode(to);
        const QString why = QString::fromUtf8(sqlite3_errmsg(to));
        sqlite3_close(from);
        return engineRefusal(code, why, where);
    }
    // The target is written under one lock, in one transaction, from its
    // first step to the last (the engine holds the target's write lock and
    // transaction across steps); finished before the last, it rolls back.
    int rc = SQLITE_OK;
    do {
        rc = sqlite3_backup_step(copy, Cancelled(progress) ? 0 : (progress ? 256 : -1));
        const int pages = sqlite3_backup_pagecount(copy);
        ProgressReport(progress, pages - sqlite3_backup_remaining(copy), pages);
    } while (rc == SQLITE_OK && !Cancelled(progress));
    const int finished = sqlite3_backup_finish(copy);
    const int code = sqlite3_extended_errcode(to);
    const QString why = QString::fromUtf8(sqlite3_errmsg(to));
    sqlite3_close(from);
    if (rc != SQLITE_DONE && Cancelled(progress)) return CancelledRefusal();
    if (rc != SQLITE_DONE || finished != SQLITE_OK) return engineRefusal(rc != SQLITE_DONE ? rc : code, why, where);
    return Done{};
}

namespace {

// Every line of the check but "ok"; a check the engine could not run is a
// finding too (a file damaged beyond its own check).
QStringList findingsOf(QStringList lines)
{
    lines.removeAll(QStringLiteral("ok"));
    return lines;
}

} // namespace

DbResult<QStringList> IntegrityFindings(const QString& file, Progress* progress)
{
    sqlite3* db = nullptr;
    const QString where = QStringLiteral("integrity_check ") + file;
    if (!QFile::exists(file)) {
        DbFailure f{FailureKind::Other, QStringLiteral("no file %1").arg(file), where};
        LogFailure(f);
        return f;
    }
    int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList lines;
    sqlite3_stmt* st = nullptr;
    // The handle goes with the check: its handler need not be taken off.
    if (rc == SQLITE_OK && progress) sqlite3_progress_handler(db, 1000, stopWhenCancelled, progress);
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    if (rc == SQLITE_OK)
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            lines << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_finalize(st);
    if (rc == SQLITE_INTERRUPT && Cancelled(progress)) {
        sqlite3_close(db);
        return CancelledFailure();
    }
    sqlite3_close(db);
    if (rc != SQLITE_DONE) {
        const int primary = rc & 0xff;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_CANTOPEN || primary == SQLITE_NOMEM) {
            DbFailure f{primary == SQLITE_CANTOPEN || primary == SQLITE_NOMEM ? FailureKind::Other : FailureKind::Busy, text, where};
            LogFailure(f);
            return f;
        }
        // A file the engine cannot even read is damaged, not a failure to retry.
        lines << text;
    }
    return findingsOf(lines);
}

DbResult<QStringList> IntegrityFindings(const Connection& c)
{
    if (!c.isOpen()) {
        if (c.openFailure().kind == FailureKind::Damaged) return QStringList{c.openFailure().text};
        return c.openFailure();
    }
    QSqlQuery q(c.db());
    QStringList lines;
    if (!q.exec(QStringLiteral("PRAGMA integrity_check"))) {
        const DbFailure f = FailureOf(q.lastError(), QStringLiteral("PRAGMA integrity_check"));
        if (f.kind != FailureKind::Damaged) return f;
        return QStringList{f.text};
    }
    while (q.next()) lines << q.value(0).toString();
    if (q.lastError().isValid()) {
        const DbFailure f = FailureOf(q.lastError(), QStringLiteral("PRAGMA integrity_check"));
        if (f.kind != FailureKind::Damaged) return f;
        lines << f.text;
    }
    return findingsOf(lines);
}
