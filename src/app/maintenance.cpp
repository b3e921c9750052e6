/*
 * Runs maintenance on the program's database: compact, index rebuild, check, restore from a backup
 * and backup now, from a window and from a command line. Each operation on an embedded file first
 * inspects it, then takes it alone with its own connection, keeps a copy in the backup folder
 * beside it, and only then changes it. Every path ends in a MaintenanceOutcome (result, message,
 * copy, damaged, log), which the window turns into dialogs and button states and the command turns
 * into output and an exit code. Server databases get their own statements instead. Both callers
 * put the data folder, database file and location into the shared state before an operation runs.
 */
#include "app/maintenance.h"

#include "app/numbercheck.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/audit.h"
#include "data/database.h"
#include "data/thaidate.h"
#include "data/fileusers.h"
#include "data/onlinebackup.h"
#include "data/outputfile.h"
#include "data/stock.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/progressdialog.h"
#include "platform/ui/widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTextStream>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long the operations wait for another connection's lock before they
// give up and say the file is in use.
constexpr int InUseWaitMs = 300;

// Only result and message are set; copy, damaged and log keep the defaults of a new
// MaintenanceOutcome.
MaintenanceOutcome outcome(MaintenanceOutcome::Result r, const QString& message = {})
{
    MaintenanceOutcome o;
    o.result = r;
    o.message = message;
    return o;
}

MaintenanceOutcome inUse() { return outcome(MaintenanceOutcome::InUse, FileInUseText()); }

MaintenanceOutcome stopped() { return outcome(MaintenanceOutcome::Stopped, StoppedText()); }

// The absolute path with the platform's separators, the form in which every message here shows a
// file.
QString shown(const QString& file) { return QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()); }

// The failure of a statement as the operation tells it: the file held by
// another, damaged, or the engine's own words.
MaintenanceOutcome failedWith(const DbFailure& f)
{
    // A busy engine means another connection kept its lock past the wait, which callers treat as
    // retryable with nothing changed. Any other kind is Failed, and only the Damaged kind sets the
    // damaged flag.
    if (f.kind == FailureKind::Busy) return inUse();
    MaintenanceOutcome o = outcome(MaintenanceOutcome::Failed, FailureMessage(f));
    o.damaged = f.kind == FailureKind::Damaged;
    return o;
}

// A driver error and the statement that raised it, mapped to the same kinds as above.
MaintenanceOutcome failedWith(const QSqlError& e, const QString& sql) { return failedWith(FailureOf(e, sql)); }

// A read transaction on the file, held while its copy is taken: no one
// writes meanwhile, and the engine's copy (which refuses a source in the
// middle of its own write) reads the pages of this very moment.
class HeldForReading {
public:
    explicit HeldForReading(const Connection& c) : c_(c) {}
    // Leaving scope while the transaction is still held rolls it back, so every early return in a
    // caller releases the read.
    ~HeldForReading() { end(); }

    MaintenanceOutcome take()
    {
        QSqlQuery q(c_.db());
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(InUseWaitMs));
        if (!q.exec(QStringLiteral("BEGIN"))) return failedWith(q.lastError(), QStringLiteral("BEGIN"));
        // Marked held before the first read, so a failed read is still rolled back by end() or the
        // destructor.
        held_ = true;
        // A plain BEGIN takes no lock of its own in the engine. Reading the schema table is what
        // takes the shared lock, and from here on no writer can commit until the transaction ends.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
            return failedWith(q.lastError(), QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return outcome(MaintenanceOutcome::Done);
    }
    bool commit()
    {
        // With no transaction held there is nothing to commit, and that counts as success.
        if (!held_) return true;
        // Cleared before COMMIT runs, so a later end() or the destructor issues no ROLLBACK,
        // whatever COMMIT returned.
        held_ = false;
        QSqlQuery q(c_.db());
        return q.exec(QStringLiteral("COMMIT"));
    }
    void end()
    {
        if (!held_) return;
        held_ = false;
        QSqlQuery q(c_.db());
        q.exec(QStringLiteral("ROLLBACK"));
    }

private:
    // Only a reference. In every caller the connection is declared before this object, so it
    // outlives it.
    const Connection& c_;
    bool held_ = false;
};

// The copy kept before an operation, through the engine from the open
// connection (a damaged page copies as it is).
MaintenanceOutcome keepCopy(const Connection& c, const QString& what, Progress* progress = nullptr)
{
    QString copy = MaintenanceCopyFile(c.file(), what);
    // A copy is never written over. The name is rebuilt with ".abs" turned into "-2.abs", "-3.abs"
    // and so on until no such file exists.
    for (int n = 2; QFileInfo::exists(copy); ++n) copy = MaintenanceCopyFile(c.file(), what).replace(QStringLiteral(".abs"), QStringLiteral("-%1.abs").arg(n));
    // The copy is written under the output file's temporary path and only takes its final name on
    // commit, so a failed copy leaves no partial file under that name.
    OutputFile out(copy, OutputKind::Backup);
    // The engine's own words: the copy is what failed here, not the file.
    std::optional<QString> error;
    ProgressStep(progress, QStringLiteral("กำลังเก็บสำเนาแฟ้มข้อมูลไว้ก่อนที่ %1 ...").arg(shown(copy)));
    // Creates the backup folder when it is not there yet.
    if (!out.open(OutputFile::Folder::MakeMissing)) {
        error = out.errorString();
    } else if (const AttemptStatus copied = CopyDatabaseOnline(c, out.temporaryPath(), nullptr, 10000, progress); !copied) {
        // A cancelled copy becomes Stopped rather than NoCopy, so it is reported as the user's own
        // stop.
        if (IsCancelled(copied.refusal())) return stopped();
        error = copied.refusal().text;
    } else if (!out.commit()) {
        error = out.errorString();
    }
    // Each of the three failures gives NoCopy: the operation that wanted the copy does not go on,
    // and the database file is untouched.
    if (error)
        return outcome(MaintenanceOutcome::NoCopy,
                       QStringLiteral("สำรองแฟ้มข้อมูลไว้ที่ %1 ไม่ได้ จึงยังไม่ได้ทำงาน\n\n%2").arg(shown(copy), *error));
    MaintenanceOutcome o = outcome(MaintenanceOutcome::Done);
    // The copy's path travels in the outcome, so a later failure can still name it and the command
    // can print it.
    o.copy = copy;
    return o;
}

// The file to itself for one operation: no other computer uses it, nor
// another window of this program; the operations' own connection opened
// under it, never making a file.
struct Alone {
    // The lock check is made for the file when this object is constructed, and lasts as long as it
    // does. c is declared after users, so the connection is destroyed first.
    explicit Alone(const QString& file) : users(file) {}
    FileAlone users;
    std::optional<Connection> c;

    MaintenanceOutcome open(const QString& file)
    {
        // Checked first, so a missing file is reported as missing rather than through the lock
        // check or the connection.
        if (!QFileInfo::exists(file)) return outcome(MaintenanceOutcome::Failed, QStringLiteral("ไม่พบแฟ้มข้อมูล %1").arg(shown(file)));
        // Alone goes on. InUse is retryable. NoLockFile means the users file beside the database
        // could not be written, so whether others use it is unknown and nothing is done.
        switch (users.result()) {
        case FileAlone::Alone: break;
        case FileAlone::InUse: return inUse();
        case FileAlone::NoLockFile:
            return outcome(MaintenanceOutcome::Failed,
                           QStringLiteral("เขียนแฟ้ม %1 ไม่ได้ (โฟลเดอร์ข้อมูลอ่านได้อย่างเดียว?) จึงไม่รู้ว่ามีเครื่องอื่นใช้ฐานข้อมูลอยู่หรือไม่ ยังไม่ได้ทำงาน")
                               .arg(shown(UsersFileOf(file))));
        }
        // IfMissing::Fail keeps the open from creating a database where none is.
        c.emplace(file, IfMissing::Fail);
        if (!c->isOpen()) return failedWith(c->openFailure());
        return outcome(MaintenanceOutcome::Done);
    }
};

// The file must be the program's before anything is done to it; a file the
// engine finds damaged goes on to what can mend it.
MaintenanceOutcome refusedUnlessOwn(const QString& file, bool damagedMayGoOn)
{
    // Inspected through the embedded location before any connection of the operation is opened.
    const DbResult<DatabaseState> state = InspectDatabase(DatabaseLocation::embedded(file));
    if (!state) {
        // Repair and check pass true, so a file the engine calls damaged still reaches their own
        // integrity checks. Compact passes false and stops here.
        if (state.failure().kind == FailureKind::Damaged && damagedMayGoOn) return outcome(MaintenanceOutcome::Done);
        return failedWith(state.failure());
    }
    // An empty refusal means the state is acceptable; otherwise its text becomes the Failed
    // message.
    const QString refusal = DatabaseStateRefusal(*state, DatabaseLocation::embedded(file));
    if (!refusal.isEmpty()) return outcome(MaintenanceOutcome::Failed, refusal);
    return outcome(MaintenanceOutcome::Done);
}

QString findingsText(const QStringList& findings)
{
    // At most 20 findings are joined, one per line. With 25 findings the text is the first 20
    // lines plus one line counting the other 5.
    constexpr int Shown = 20;
    QString text = findings.mid(0, Shown).join(QLatin1Char('\n'));
    if (findings.size() > Shown) text += QStringLiteral("\n... และอีก %1 รายการ").arg(findings.size() - Shown);
    return text;
}

// Appended to repair and check reports: the advice to bring back the latest good backup, through
// the window or the maintain command's restore.
QString restoreAdvice()
{
    return QStringLiteral("ให้นำข้อมูลสำรองที่ดีล่าสุดกลับมา (Restore: velinka maintain restore แฟ้มสำรอง)");
}

} // namespace

// Names a copy kept before an operation. It sits in a backup subfolder of the database file's
// folder and holds the operation word and a stamp: year plus 543 as four digits, two-digit month
// and day, a dash, then the time as HHmmss.
QString MaintenanceCopyFile(const QString& databaseFile, const QString& what, const QDateTime& when)
{
    const QDate d = when.date();
    const QString stamp = QStringLiteral("%1%2%3-%4")
                              .arg(d.year() + 543, 4, 10, QLatin1Char('0'))
                              .arg(d.month(), 2, 10, QLatin1Char('0'))
                              .arg(d.day(), 2, 10, QLatin1Char('0'))
                              .arg(when.time().toString(QStringLiteral("HHmmss")));
    return QFileInfo(databaseFile).absolutePath() + QStringLiteral("/backup/dat_clinic_before_%1_%2.abs").arg(what, stamp);
}

// The message carried by every InUse outcome.
QString FileInUseText()
{
    return QStringLiteral("ขณะนี้ มีเครื่องอื่นหรือหน้าต่างอื่นกำลังใช้ฐานข้อมูลอยู่ "
                          "กรุณาปิดโปรแกรมที่เครื่องอื่นและหน้าต่างอื่นก่อน แล้วทำใหม่อีกครั้ง ...");
}

// Compacts an embedded file. The file is inspected (a damaged one is refused), taken alone, and
// copied under a read transaction, then VACUUM runs. A failed or stopped VACUUM still returns the
// copy's path.
MaintenanceOutcome CompactDatabase(const QString& file, Progress* progress)
{
    MaintenanceOutcome o = refusedUnlessOwn(file, false);
    if (o.result != MaintenanceOutcome::Done) return o;
    Alone alone(file);
    if (o = alone.open(file); o.result != MaintenanceOutcome::Done) return o;
    const Connection& c = *alone.c;
    {
        // The braces end the read transaction, rolled back by the destructor, before VACUUM runs,
        // because VACUUM cannot run inside a transaction.
        HeldForReading held(c);
        if (o = held.take(); o.result != MaintenanceOutcome::Done) return o;
        if (o = keepCopy(c, QStringLiteral("compact"), progress); o.result != MaintenanceOutcome::Done) return o;
    }
    // VACUUM runs outside a transaction and takes the file's lock itself;
    // stopped, it rolls back whole.
    ProgressStep(progress, QStringLiteral("กำลังจัดแฟ้มข้อมูลใหม่ (Compact) ..."));
    // Links the engine handle to the progress until the function returns, so that a cancel can
    // stop VACUUM, as the Cancelled check after a failure expects.
    const StopsWith stops(EngineHandle(c), progress);
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("VACUUM"))) {
        // Saved because o is replaced below, and the failure must still say where the copy is.
        const QString copy = o.copy;
        // A failure that follows a cancel is reported as Stopped, not as the engine's error.
        o = Cancelled(progress) ? stopped() : failedWith(q.lastError(), QStringLiteral("VACUUM"));
        o.copy = copy;
    }
    return o;
}

// Rebuilds every index and refills the kept stock sums inside one transaction. Before that the
// file is taken alone, its integrity findings are listed and a copy is kept. If the rebuild, the
// refill or the commit fails, the transaction is rolled back. On success the file is checked again
// so the report compares before and after.
MaintenanceOutcome RepairDatabase(const QString& file)
{
    MaintenanceOutcome o = refusedUnlessOwn(file, true);
    if (o.result != MaintenanceOutcome::Done) return o;
    Alone alone(file);
    if (o = alone.open(file); o.result != MaintenanceOutcome::Done) return o;
    const Connection& c = *alone.c;
    // One transaction spans the integrity check, the copy and the write statements, and its commit
    // is what makes REINDEX and the refill stick.
    HeldForReading held(c);
    if (o = held.take(); o.result != MaintenanceOutcome::Done) return o;
    // Listed before anything changes, so the report can show what was found and what remains.
    const DbResult<QStringList> found = IntegrityFindings(c);
    if (!found) return failedWith(found.failure());
    // No progress is passed, so this copy runs with no dialog and cannot be cancelled.
    if (o = keepCopy(c, QStringLiteral("repair")); o.result != MaintenanceOutcome::Done) return o;
    QSqlQuery q(c.db());
    // The kept stock sums are filled anew from the lines as well.
    const DbResult<bool> kept = KeepsStockBalance(c);
    if (!kept) return failedWith(kept.failure());
    const auto refill = [&] {
        if (!*kept) return true;
        for (const QString& sql : FillStockBalanceSql())
            if (!q.exec(sql)) return false;
        return true;
    };
    // Runs in order REINDEX, refill, commit; the first that fails skips the rest.
    if (!q.exec(QStringLiteral("REINDEX")) || !refill() || !held.commit()) {
        // Rebuilding an index found what an index cannot mend (two rows of
        // one number, a damaged table): nothing was changed.
        const QString why = q.lastError().isValid() ? q.lastError().text() : c.db().lastError().text();
        // Rolls back REINDEX and the refill while the transaction is held. After a failed commit,
        // held_ is already clear and this does nothing.
        held.end();
        const QString copy = o.copy;
        o = outcome(MaintenanceOutcome::Failed,
                    QStringLiteral("ซ่อมแฟ้มข้อมูลไม่สำเร็จ ไม่มีการเปลี่ยนแปลงใด ๆ (สำเนาก่อนซ่อมอยู่ที่ %1)\n%2\n\n%3%4")
                        .arg(shown(copy), restoreAdvice(), why,
                             found->isEmpty() ? QString() : QStringLiteral("\n\nสิ่งที่ตรวจพบ:\n") + findingsText(*found)));
        o.copy = copy;
        // Marked damaged so the window keeps its buttons on for another try or a restore.
        o.damaged = true;
        return o;
    }
    if (found->isEmpty()) return o; // sound before, and rebuilt indexes change no row
    // Checked again after the commit. A failed check counts as one remaining finding that holds
    // its own text.
    const DbResult<QStringList> left = IntegrityFindings(c);
    const QStringList remaining = left ? *left : QStringList{left.failure().text};
    // Damaged only if problems remain. A fully mended file returns Done with a log and no damaged
    // flag.
    o.damaged = !remaining.isEmpty();
    o.log = QStringLiteral("ตรวจพบปัญหาในแฟ้มข้อมูล %1 รายการ:\n%2\n\n").arg(found->size()).arg(findingsText(*found)) +
            (remaining.isEmpty() ? QStringLiteral("ซ่อมแล้ว (สร้าง Index ใหม่) ตรวจซ้ำไม่พบปัญหาแล้ว")
                                 : QStringLiteral("สร้าง Index ใหม่แล้ว แต่ยังเหลือปัญหา %1 รายการ:\n%2\n\n%3")
                                       .arg(remaining.size())
                                       .arg(findingsText(remaining), restoreAdvice())) +
            QStringLiteral("\nสำเนาก่อนซ่อมอยู่ที่ %1").arg(shown(o.copy));
    return o;
}

// Puts a backup in place of the database file. The backup is checked first: a real file, not the
// live file itself, a database of the program, and free of integrity findings. A live file the
// engine can read gets a kept copy and then has the backup copied into it through its connection.
// Otherwise the file and its journal are renamed into the backup folder, and the backup is written
// under a hidden name and renamed into place.
MaintenanceOutcome RestoreDatabase(const QString& file, const QString& backupFile, Progress* progress)
{
    const QFileInfo backup(backupFile);
    if (!backup.isFile())
        return outcome(MaintenanceOutcome::Failed, QStringLiteral("ไม่พบแฟ้มสำรอง %1").arg(shown(backupFile)));
    // Compares device and inode, so the live file is refused even when it is named through another
    // path or a hard link. If either stat fails, the two are taken as different files.
    struct stat b {}, d {};
    const bool same = ::stat(QFile::encodeName(backupFile).constData(), &b) == 0 && ::stat(QFile::encodeName(file).constData(), &d) == 0 &&
                      b.st_dev == d.st_dev && b.st_ino == d.st_ino;
    if (same)
        return outcome(MaintenanceOutcome::Failed,
                       QStringLiteral("แฟ้ม %1 คือแฟ้มข้อมูลที่ใช้อยู่ ไม่ใช่แฟ้มสำรอง").arg(shown(backupFile)));
    // The backup must be a sound database of the program.
    const DbResult<DatabaseState> state = InspectDatabase(DatabaseLocation::embedded(backupFile));
    if (!state) return failedWith(state.failure());
    if (const QString refusal = DatabaseStateRefusal(*state, DatabaseLocation::embedded(backupFile)); !refusal.isEmpty())
        return outcome(MaintenanceOutcome::Failed, QStringLiteral("ไม่นำแฟ้ม %1 กลับมา: ").arg(shown(backupFile)) + refusal);
    ProgressStep(progress, QStringLiteral("กำลังตรวจแฟ้มสำรอง %1 ...").arg(shown(backupFile)));
    // The backup is checked by its own path before the live file is touched, with progress so the
    // check can be cancelled.
    const DbResult<QStringList> findings = IntegrityFindings(backupFile, progress);
    if (!findings && IsCancelled(findings.failure())) return stopped();
    if (!findings) return failedWith(findings.failure());
    // Any finding rejects the backup, and nothing is changed.
    if (!findings->isEmpty())
        return outcome(MaintenanceOutcome::Failed,
                       QStringLiteral("แฟ้มสำรอง %1 เสียหาย ไม่นำกลับมา ไม่มีการเปลี่ยนแปลงใด ๆ เลือกแฟ้มสำรองอื่น\n\n%2")
                           .arg(shown(backupFile), findingsText(*findings)));

    Alone alone(file);
    MaintenanceOutcome o = alone.open(file);
    // Only a file in use, or a lock check that did not find the file alone, stops the restore
    // here. A missing live file, or one the connection cannot open, falls through to the
    // move-aside path below.
    if (o.result == MaintenanceOutcome::InUse || (o.result == MaintenanceOutcome::Failed && alone.users.result() != FileAlone::Alone))
        return o;
    // The file the program cannot read (no database, its first page
    // damaged) is moved into backup/ whole, its journal with it; one it can
    // read first rolls back its own interrupted save, then is copied there.
    if (o.result == MaintenanceOutcome::Done) {
        QSqlQuery q(alone.c->db());
        // A readable schema table means the engine can work on the file. The copy is kept and the
        // backup copied in through the open connection; any other case falls through to moving the
        // file aside.
        if (q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) && q.next()) {
            // Releases the read statement before the copy begins.
            q.finish();
            if (o = keepCopy(*alone.c, QStringLiteral("restore"), progress); o.result != MaintenanceOutcome::Done) return o;
            ProgressStep(progress, QStringLiteral("กำลังนำข้อมูลสำรองกลับมา ..."));
            // On failure the outcome still names the kept copy, and is Stopped for a cancel or
            // Failed with the refusal's text.
            if (const AttemptStatus placed = CopyFileIntoDatabase(backupFile, *alone.c, progress); !placed) {
                const QString copy = o.copy;
                o = IsCancelled(placed.refusal())
                        ? stopped()
                        : outcome(MaintenanceOutcome::Failed,
                                  QStringLiteral("นำข้อมูลสำรองกลับมาไม่สำเร็จ แฟ้มข้อมูลยังเป็นข้อมูลเดิม\n\n%1").arg(placed.refusal().text));
                o.copy = copy;
                return o;
            }
            // A restore whose result fails the integrity check is still Done, but it is marked
            // damaged and carries the findings, or the check's failure, as its log.
            const DbResult<QStringList> left = IntegrityFindings(*alone.c);
            if (!left || !left->isEmpty()) {
                o.damaged = true;
                o.log = left ? findingsText(*left) : left.failure().text;
            }
            return o;
        }
    }
    // From here on the file is moved aside and the backup put in its place
    // as one piece of work, not stopped halfway.
    if (Cancelled(progress)) return stopped();
    // The last cancel point is just above. The connection is closed here, before its file is
    // renamed away.
    alone.c.reset();
    const QString kept = MaintenanceCopyFile(file, QStringLiteral("restore"));
    // Creates the backup folder when missing; if that fails, nothing has moved and the outcome is
    // NoCopy.
    if (const AttemptStatus made = MakeOutputFolder(QFileInfo(kept).absolutePath()); !made)
        return outcome(MaintenanceOutcome::NoCopy, made.refusal().text);
    // A missing source counts as moved, so a missing database file or journal is not a failure.
    // rename moves the file without copying its contents.
    const auto moveAside = [&](const QString& from, const QString& to) {
        return !QFileInfo::exists(from) || ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    };
    // The journal is moved before the file, and the file only if the journal moved. Either failure
    // gives NoCopy.
    if (!moveAside(file + QStringLiteral("-journal"), kept + QStringLiteral("-journal")) || !moveAside(file, kept))
        return outcome(MaintenanceOutcome::NoCopy,
                       QStringLiteral("ย้ายแฟ้มข้อมูลเดิมไปไว้ที่ %1 ไม่ได้ จึงยังไม่ได้ทำงาน").arg(shown(kept)));
    o = outcome(MaintenanceOutcome::Done);
    // Set only when there was a file to move. With no live file, the outcome carries no copy.
    if (QFileInfo::exists(kept)) o.copy = kept;
    // Written whole beside its place, then renamed into it: where no file
    // and no journal is, nothing can meet it.
    const QString partial = QStringLiteral("%1/.%2.restore-%3").arg(QFileInfo(file).absolutePath(), QFileInfo(file).fileName()).arg(QCoreApplication::applicationPid());
    // Removes any partial file left by an earlier run with the same name.
    QFile::remove(partial);
    bool placed = false;
    QString error;
    {
        // Scoped so the connection to the partial file is closed before the rename.
        Connection target(partial, IfMissing::Create);
        const AttemptStatus copied = CopyFileIntoDatabase(backupFile, target);
        placed = copied.ok();
        if (!copied) error = copied.refusal().text;
    }
    // Removes any users file that goes with the hidden partial name.
    QFile::remove(UsersFileOf(partial));
    // The restored file keeps the permissions of the one it replaces.
    struct stat before {};
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits. The chmod result is not checked.
    if (placed && !o.copy.isEmpty() && ::stat(QFile::encodeName(o.copy).constData(), &before) == 0)
        ::chmod(QFile::encodeName(partial).constData(), before.st_mode & 07777);
    // rename replaces whatever is at the database name in one step.
    placed = placed && ::rename(QFile::encodeName(partial).constData(), QFile::encodeName(file).constData()) == 0;
    // Removes the partial file if the rename did not take it; after a successful rename that name
    // no longer exists.
    QFile::remove(partial);
    // The message names where the old file now lies; the database name may have no file at this
    // point.
    if (!placed)
        return outcome(MaintenanceOutcome::Failed,
                       QStringLiteral("นำข้อมูลสำรองกลับมาไม่สำเร็จ แฟ้มข้อมูลเดิมอยู่ที่ %1\n\n%2").arg(shown(kept), error));
    return o;
}

// Reports damage without changing anything: no lock check and no kept copy. Integrity is checked
// first, then stock sums against their lines, then the audit trail. The outcome is Done, with
// damaged and a log when problems are found.
MaintenanceOutcome CheckDatabase(const QString& file)
{
    MaintenanceOutcome o = refusedUnlessOwn(file, true);
    if (o.result != MaintenanceOutcome::Done) return o;
    // Opened directly, without taking the file alone, and never creating a file.
    const Connection c(file, IfMissing::Fail);
    const DbResult<QStringList> findings = IntegrityFindings(c);
    if (!findings) return failedWith(findings.failure());
    // Integrity findings end the check at once, before the stock and audit checks.
    if (!findings->isEmpty()) {
        o.damaged = true;
        o.log = QStringLiteral("แฟ้มข้อมูลเสียหาย ตรวจพบปัญหา %1 รายการ:\n%2\n\nให้ใช้ \"ตรวจซ่อมฐานข้อมูล\" กด Repair (velinka maintain repair) หากยังไม่หาย %3")
                    .arg(findings->size())
                    .arg(findingsText(*findings), restoreAdvice());
        return o;
    }
    // Or stock sums kept apart from their lines by a tool outside the
    // program (a file from before they were kept gets them when it opens).
    const DbResult<bool> kept = KeepsStockBalance(c);
    if (!kept) return failedWith(kept.failure());
    // A file that keeps no stock sums skips this check with an empty list.
    const DbResult<QStringList> stock = *kept ? StockBalanceFindings(c) : DbResult<QStringList>(QStringList());
    if (!stock) return failedWith(stock.failure());
    if (!stock->isEmpty()) {
        o.damaged = true;
        // The stock report sets the log, and the audit report below is appended, so both can show
        // together.
        o.log = QStringLiteral("ยอดสต็อกที่เก็บไว้ไม่ตรงกับรายการรับ-จ่าย %1 รายการ:\n%2\n\n"
                               "ให้ใช้ \"ตรวจซ่อมฐานข้อมูล\" กด Repair (velinka maintain repair) เพื่อคำนวณยอดใหม่จากรายการ\n\n")
                    .arg(stock->size())
                    .arg(findingsText(*stock));
    }
    // A sound file may still hold a trail that a tool outside the program changed.
    const DbResult<QStringList> trail = CheckAuditChain(c);
    // The chain check runs even after a stock mismatch, so one report can name both problems.
    if (!trail) return failedWith(trail.failure());
    if (!trail->isEmpty()) {
        o.damaged = true;
        o.log += QStringLiteral("บันทึกการใช้งาน (audit trail) ถูกแก้ไขหรือลบโดยโปรแกรมอื่น ตรวจพบ %1 รายการ:\n%2\n\n"
                               "แฟ้มข้อมูลยังใช้งานได้ตามปกติ ให้ผู้ดูแลระบบตรวจสอบว่าใครเปิดแฟ้มข้อมูลด้วยโปรแกรมอื่น"
                               " และเก็บสำเนาแฟ้มนี้ไว้เป็นหลักฐาน")
                    .arg(trail->size())
                    .arg(findingsText(*trail));
    }
    // Done even when damaged; the command turns the damaged flag into a failed exit.
    return o;
}

// --- The maintenance window -------------------------------------------------

MaintenanceScreen::MaintenanceScreen(const QString& workingFolder, QWidget* parent)
    : QWidget(parent), workingFolder_(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder)
{
    // An empty working folder falls back to the process's current directory.
    setObjectName(QStringLiteral("TMaintenance"));
    setWindowTitle(QStringLiteral("ตรวจซ่อมฐานข้อมูล"));
    auto* layout = new QGridLayout(this);
    compact_ = makeButton(this, "btnCompact", QStringLiteral("Compact"));
    repair_ = makeButton(this, "btnRepair", QStringLiteral("Repair"));
    restore_ = makeButton(this, "btnRestore", QStringLiteral("Restore"));
    backup_ = makeButton(this, "btnBackup", QStringLiteral("Backup"));
    layout->addWidget(compact_, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("สำหรับแก้ไขฐานข้อมูลที่มีขนาดโตผิดปกติ"), this), 0, 1);
    layout->addWidget(repair_, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("สำหรับแก้ไขฐานข้อมูลที่มีปัญหา Index ไม่สามารถค้นหาข้อมูลได้"), this), 1, 1);
    layout->addWidget(restore_, 2, 0);
    layout->addWidget(new QLabel(QStringLiteral("นำข้อมูลสำรองกลับมาแทนข้อมูลปัจจุบัน (ผู้ดูแลระบบ ระดับ 1)"), this), 2, 1);
    layout->addWidget(backup_, 3, 0);
    layout->addWidget(new QLabel(QStringLiteral("สำรองข้อมูลตอนนี้ (โฟลเดอร์ backup และโฟลเดอร์สำรองที่ 2 ของการตั้งค่า)"), this), 3, 1);
    layout->addWidget(new QLabel(QStringLiteral("สถานประกอบการ"), this), 4, 0);
    business_ = makeLineEdit(this, "edBusiness");
    business_->setReadOnly(true);
    layout->addWidget(business_, 4, 1);
    // The backups there are, newest first: a clinic sees that they are
    // made, and picks the one to restore (double click).
    layout->addWidget(new QLabel(QStringLiteral("ข้อมูลสำรองที่มี"), this), 5, 0, Qt::AlignTop);
    // Three columns (file, date saved, size), filled by listBackups.
    backups_ = new QTableWidget(0, 3, this);
    backups_->setObjectName(QStringLiteral("backupList"));
    backups_->setHorizontalHeaderLabels({QStringLiteral("แฟ้ม"), QStringLiteral("วันที่บันทึก"), QStringLiteral("ขนาด")});
    backups_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    backups_->setSelectionBehavior(QAbstractItemView::SelectRows);
    backups_->setSelectionMode(QAbstractItemView::SingleSelection);
    backups_->verticalHeader()->hide();
    backups_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    backups_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    backups_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    backups_->setMinimumHeight(180);
    layout->addWidget(backups_, 5, 1);
    layout->setRowStretch(5, 1);
    QPushButton* close = makeButton(this, "btnClose", QStringLiteral("เลิก"));
    layout->addWidget(close, 6, 1, Qt::AlignRight);
    for (QPushButton* b : {compact_, repair_, restore_, backup_, close}) b->setAutoDefault(true);
    connect(backup_, &QPushButton::clicked, this, &MaintenanceScreen::backupNow);
    // A double click restores that row's file, taken from the absolute path stored under UserRole
    // rather than from the shown text. The table stays usable while the Restore button is off, so
    // restoreFrom checks the user level itself.
    connect(backups_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        if (const QTableWidgetItem* item = backups_->item(row, 0)) restoreFrom(item->data(Qt::UserRole).toString());
    });
    connect(compact_, &QPushButton::clicked, this, &MaintenanceScreen::compact);
    connect(repair_, &QPushButton::clicked, this, &MaintenanceScreen::repair);
    connect(restore_, &QPushButton::clicked, this, &MaintenanceScreen::restore);
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    enableButtons(true);
}

void MaintenanceScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Refilled on every show, so copies made elsewhere since then appear.
    listBackups();
    // The user may have logged in or out since the window was opened.
    if (compact_->isEnabled()) enableButtons(true);
}

// Restore also needs user level 1; the other three follow on alone.
void MaintenanceScreen::enableButtons(bool on)
{
    compact_->setEnabled(on);
    repair_->setEnabled(on);
    backup_->setEnabled(on);
    restore_->setEnabled(on && shared().UserLevel == 1);
}

// Reads where the data is and turns the buttons off. On success it puts the folder, file and
// location into the shared state and the current database, and returns the file. Any refusal
// returns an empty string, and the buttons stay off.
QString MaintenanceScreen::prepare()
{
    const Attempt<QString> read = ReadDataFolder(workingFolder_);
    // Off before any message, so a second operation cannot start while this one reads or runs.
    enableButtons(false);
    if (!read) {
        TellRefusal(read.refusal());
        return {};
    }
    const QString folder = *read;
    const QString file = folder + QString::fromLatin1(DatabaseFileName);
    // A database.ini in the folder names the server to maintain instead.
    const Attempt<DatabaseLocation> ini = ReadDatabaseIni(folder, file);
    if (!ini) {
        TellRefusal(ini.refusal());
        return {};
    }
    const DatabaseLocation where = *ini;
    // A server location needs no file. An embedded one must exist, because no operation here
    // creates it.
    if (!where.isServer() && !QFileInfo::exists(file)) {
        messages().error(QStringLiteral("ไม่พบแฟ้มข้อมูล %1").arg(file));
        return {};
    }
    shared().DataFolder = folder;
    shared().DatabaseFile = file;
    shared().Database = where;
    SetCurrentDatabase(file, where);
    return file;
}

// Connects to the server when the shared location is one, otherwise to this file. A failed read is
// reported and the name is left as it was.
void MaintenanceScreen::showBusinessName(const QString& file)
{
    Connection c(shared().Database.isServer() ? shared().Database : DatabaseLocation::embedded(file));
    const DbResult<ClinicSettings> settings = ReadClinicSettings(c);
    if (!settings) {
        TellFailure(settings.failure());
        return;
    }
    business_->setText(settings->business.name);
}

// Tells the user how an operation ended and decides whether the buttons come back on.
void MaintenanceScreen::finish(const MaintenanceOutcome& o, bool repairing)
{
    switch (o.result) {
    case MaintenanceOutcome::Done:
        // A repair that found problems carries its log even when Done. Any other Done gets a short
        // done message.
        if (repairing && !o.log.isEmpty()) {
            messages().error(o.log);
            messages().information(o.log);
        } else {
            messages().information(QStringLiteral("เสร็จแล้ว ..."));
        }
        enableButtons(true);
        return;
    case MaintenanceOutcome::InUse:
    case MaintenanceOutcome::NoCopy:
    case MaintenanceOutcome::Stopped:
        // Nothing was done: the user may try again.
        messages().information(o.message);
        enableButtons(true);
        return;
    case MaintenanceOutcome::Failed:
        // After a failure the buttons come back only for a repair or a damaged file; otherwise
        // they stay off.
        messages().error(o.message);
        // A repair may be tried again, and after it a restore.
        if (repairing || o.damaged) enableButtons(true);
        return;
    }
}

void MaintenanceScreen::compact()
{
    const QString file = prepare();
    if (file.isEmpty()) return;
    const DatabaseLocation where = shared().Database;
    // A server location is compacted through MaintainServerDatabase, which takes no progress.
    const MaintenanceOutcome o = RunWithProgressFor(this, QStringLiteral("Compact"), [&](Progress& p) {
        return where.isServer() ? MaintainServerDatabase(where, false) : CompactDatabase(file, &p);
    });
    // A file in use was not touched (and cannot be read now).
    if (o.result != MaintenanceOutcome::InUse && !o.damaged) showBusinessName(file);
    finish(o, false);
    // Refilled so the copy kept in the backup folder shows.
    listBackups();
}

void MaintenanceScreen::repair()
{
    const QString file = prepare();
    if (file.isEmpty()) return;
    // Repair runs without the progress dialog, so it cannot be cancelled.
    const MaintenanceOutcome o =
        shared().Database.isServer() ? MaintainServerDatabase(shared().Database, true) : RepairDatabase(file);
    // A file in use was not touched (and cannot be read now).
    if (o.result != MaintenanceOutcome::InUse && !o.damaged) showBusinessName(file);
    finish(o, true);
}

void MaintenanceScreen::restore()
{
    // The file dialog opens in the shared data folder's backup subfolder, or in the working
    // folder's when none is set yet, and offers only .abs files.
    const QString start = QDir(shared().DataFolder.isEmpty() ? workingFolder_ : shared().DataFolder).filePath(QStringLiteral("backup"));
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("เลือกแฟ้มข้อมูลสำรอง"), start,
                                                        QStringLiteral("แฟ้มข้อมูลสำรอง (*.abs)"));
    if (!chosen.isEmpty()) restoreFrom(chosen);
}

void MaintenanceScreen::restoreFrom(const QString& backupFile)
{
    // Checked here and not only by the button, because a double click on the backup list also
    // reaches this method.
    if (shared().UserLevel != 1) {
        messages().information(QStringLiteral("การนำข้อมูลสำรองกลับมา สำหรับผู้ดูแลระบบ (ระดับ 1) เท่านั้น กรุณา Login ก่อน"));
        return;
    }
    const QString file = prepare();
    if (file.isEmpty()) return;
    if (shared().Database.isServer()) {
        messages().information(QStringLiteral("ข้อมูลอยู่บนเซิร์ฟเวอร์: ให้ผู้ดูแลเซิร์ฟเวอร์นำข้อมูลสำรองกลับมาด้วย pg_restore"));
        enableButtons(true);
        return;
    }
    const QFileInfo backup(backupFile);
    // Asks for confirmation, naming the backup's modification time. A no turns the buttons back on
    // and does nothing.
    if (!messages().question(QStringLiteral("ต้องการนำข้อมูลสำรอง %1 (บันทึกเมื่อ %2) กลับมาแทนข้อมูลปัจจุบันหรือไม่ ?"
                                            " ข้อมูลที่บันทึกหลังจากนั้นจะไม่อยู่ในข้อมูลที่นำกลับมา"
                                            " (แฟ้มข้อมูลปัจจุบันจะเก็บไว้ในโฟลเดอร์ backup)")
                                 .arg(QDir::toNativeSeparators(backup.absoluteFilePath()),
                                      DateToText(backup.lastModified().date()) + QLatin1Char(' ') +
                                          backup.lastModified().time().toString(QStringLiteral("HH:mm"))))) {
        enableButtons(true);
        return;
    }
    const MaintenanceOutcome o = RunWithProgressFor(this, QStringLiteral("Restore"),
                                                    [&](Progress& p) { return RestoreDatabase(file, backupFile, &p); });
    // Refilled before any message, since the old file now lies in the backup folder.
    listBackups();
    if (o.result == MaintenanceOutcome::Done && !o.damaged) {
        showBusinessName(file);
        messages().information(QStringLiteral("เสร็จแล้ว ... แฟ้มข้อมูลเดิมเก็บไว้ที่ %1").arg(QDir::toNativeSeparators(o.copy)));
        enableButtons(true);
        return;
    }
    // Restored, but the file failed the check afterwards: the findings are shown as an error.
    if (o.result == MaintenanceOutcome::Done) {
        messages().error(o.log);
        enableButtons(true);
        return;
    }
    // Passes repairing as true, so the buttons come back on after any failure.
    finish(o, true);
}

// Repeats prepare's lookup without touching the shared state or the buttons, and opens a
// connection to read the settings. Any refusal, missing file or failed read gives an empty string,
// which means no second folder.
QString MaintenanceScreen::secondBackupFolder() const
{
    const Attempt<QString> folder = ReadDataFolder(workingFolder_);
    if (!folder) return {};
    const QString file = *folder + QString::fromLatin1(DatabaseFileName);
    const Attempt<DatabaseLocation> ini = ReadDatabaseIni(*folder, file);
    if (!ini || (!ini->isServer() && !QFileInfo::exists(file))) return {};
    const Connection c(*ini);
    const DbResult<ClinicSettings> settings = ReadClinicSettings(c);
    return settings ? settings->secondBackupFolder : QString();
}

// Runs the backup under a progress dialog and tells the result. It returns whether the backup
// succeeded.
bool BackUpAndTell(QWidget* parent, const QString& title, const DatabaseLocation& where, const QString& databaseFile,
                   const QStringList& files)
{
    const Attempt<QList<BackupCopy>> saved =
        RunWithProgressFor(parent, title, [&](Progress& p) { return BackupToPlaces(where, databaseFile, files, &p); });
    // The backup's own words say what to do with a damaged file, and that
    // the older copy stays.
    if (saved)
        messages().information(BackupDoneText(*saved));
    else if (IsCancelled(saved.refusal()))
        messages().information(QStringLiteral("ยกเลิกการสำรองข้อมูลแล้ว ข้อมูลสำรองเดิมยังอยู่ครบ"));
    else
        messages().error(QStringLiteral("สำรองข้อมูลไม่สำเร็จ\n%1")
                             .arg(saved.refusal().text.isEmpty() ? RefusalMessage(saved.refusal()) : saved.refusal().text));
    return bool(saved);
}

void MaintenanceScreen::backupNow()
{
    const QString file = prepare();
    if (file.isEmpty()) return;
    const DatabaseLocation where = shared().Database;
    // The second folder is read afresh from the settings, and today's date picks the file names.
    const QStringList files = TodaysBackupFiles(shared().DataFolder, where, secondBackupFolder(), QDate::currentDate());
    BackUpAndTell(this, QStringLiteral("Backup"), where, file, files);
    enableButtons(true);
    listBackups();
}

void MaintenanceScreen::listBackups()
{
    backups_->setRowCount(0);
    const Attempt<QString> folder = ReadDataFolder(workingFolder_);
    if (!folder) return;
    // The data folder's backup subfolder, plus the second folder when the settings name one.
    QStringList places{*folder + QStringLiteral("backup")};
    if (const QString second = secondBackupFolder(); !second.isEmpty()) places << second;
    QFileInfoList found;
    for (const QString& place : places)
        found << QDir(place).entryInfoList({QStringLiteral("*.abs"), QStringLiteral("*.dump")}, QDir::Files);
    // Newest first by modification time. std::sort is not stable, so files with equal times keep
    // no set order.
    std::sort(found.begin(), found.end(),
              [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    for (const QFileInfo& f : found) {
        const int row = backups_->rowCount();
        backups_->insertRow(row);
        auto* name = new QTableWidgetItem(QDir::toNativeSeparators(f.absoluteFilePath()));
        // The absolute path with forward slashes is kept for the double click; the shown text uses
        // native separators.
        name->setData(Qt::UserRole, f.absoluteFilePath());
        backups_->setItem(row, 0, name);
        backups_->setItem(row, 1, new QTableWidgetItem(DateToText(f.lastModified().date()) + QLatin1Char(' ') +
                                                       f.lastModified().time().toString(QStringLiteral("HH:mm"))));
        auto* size = new QTableWidgetItem(SizeText(f.size()));
        size->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        backups_->setItem(row, 2, size);
    }
}

// Maintains a server database with a single statement. Repair rebuilds every index of the named
// database, quoted by the connection's dialect; compact runs VACUUM with ANALYZE.
MaintenanceOutcome MaintainServerDatabase(const DatabaseLocation& server, bool repair)
{
    MaintenanceOutcome o;
    const Connection c(server);
    // On a failed open or statement only the message is set; result keeps the default of a new
    // outcome, and only success sets Done.
    if (!c.isOpen()) {
        o.message = FailureMessage(c.openFailure());
        return o;
    }
    QSqlQuery q(c.db());
    const QString sql =
        repair ? QStringLiteral("REINDEX DATABASE %1").arg(c.dialect().quote(server.database)) : QStringLiteral("VACUUM (ANALYZE)");
    if (!q.exec(sql)) {
        o.message = FailureMessage(FailureOf(q.lastError(), sql));
        return o;
    }
    o.result = MaintenanceOutcome::Done;
    return o;
}

// --- The database selection window ------------------------------------------

SelectDatabaseScreen::SelectDatabaseScreen(const QString& workingFolder, QWidget* parent)
    : QWidget(parent), workingFolder_(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder)
{
    setObjectName(QStringLiteral("TSelectDatabase"));
    setWindowTitle(QStringLiteral("เลือกฐานข้อมูล"));
    auto* layout = new QVBoxLayout(this);
    path_ = new QPlainTextEdit(this);
    path_->setObjectName(QStringLiteral("edPath"));
    path_->setMaximumHeight(80);
    layout->addWidget(path_);
    auto* buttons = new QHBoxLayout;
    QPushButton* useDefault = makeButton(this, "btnDefault", QStringLiteral("ใช้ค่า Default"));
    QPushButton* testButton = makeButton(this, "btnTest", QStringLiteral("ทดสอบการติดต่อ"));
    QPushButton* saveButton = makeButton(this, "btnSave", QStringLiteral("บันทึกเข้าระบบ"));
    for (QPushButton* b : {useDefault, testButton, saveButton}) {
        b->setAutoDefault(true);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    result_ = new QLabel(this);
    result_->setObjectName(QStringLiteral("lblResult"));
    layout->addWidget(result_);
    // Fills in the data folder currently held in the shared state.
    connect(useDefault, &QPushButton::clicked, this, [this] { path_->setPlainText(shared().DataFolder); });
    connect(testButton, &QPushButton::clicked, this, &SelectDatabaseScreen::test);
    connect(saveButton, &QPushButton::clicked, this, &SelectDatabaseScreen::save);
}

void SelectDatabaseScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Filled only on the first show, so text the user has typed survives hiding and showing the
    // window.
    if (loaded_) return;
    loaded_ = true;
    const Attempt<QString> folder = ReadDataFolder(workingFolder_);
    path_->setPlainText(folder ? *folder : QString());
}

QString SelectDatabaseScreen::folder() const
{
    // Only trailing line breaks are cut; other whitespace stays.
    QString text = path_->toPlainText();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
}

// Reports whether the typed folder leads to a database of the program, showing the result in the
// label. It returns true only when the settings could be read and are stored.
bool SelectDatabaseScreen::test()
{
    const QString file = WithFinalSeparator(folder()) + QString::fromLatin1(DatabaseFileName);
    const QString unreachable = QStringLiteral("ติดต่อไม่ได้ ...");
    // The folder's database.ini may name a server; opening a file that is
    // not there would create an empty database in the folder tested.
    const Attempt<DatabaseLocation> ini =
        folder().isEmpty() ? Attempt<DatabaseLocation>(Refused(QString())) : ReadDatabaseIni(WithFinalSeparator(folder()), file);
    // An empty folder gives a refusal with empty text, so "unreachable" shows without a message
    // box.
    if (!ini || (!ini->isServer() && !QFileInfo(file).isFile())) {
        result_->setText(unreachable);
        if (!ini && !ini.refusal().text.isEmpty()) TellRefusal(ini.refusal());
        return false;
    }
    const DatabaseLocation where = *ini;
    // What is there is looked at before a connection is let near it: a file
    // that is not the program's is told, and left exactly as it was.
    const DbResult<DatabaseState> state = InspectDatabase(where);
    // A failed inspection becomes a refusal too, so nothing opens a connection to it.
    const QString refusal = state ? DatabaseStateRefusal(*state, where) : FailureMessage(state.failure());
    if (!refusal.isEmpty()) {
        result_->setText(unreachable);
        messages().error(refusal);
        return false;
    }
    Connection c(where);
    const DbResult<ClinicSettings> settings = ReadClinicSettings(c);
    // Reached only when the read succeeds and the settings are stored.
    const bool reached = settings && settings->stored;
    result_->setText(reached ? QStringLiteral("ติดต่อได้ ...") : unreachable);
    if (!settings) TellFailure(settings.failure());
    return reached;
}

bool SelectDatabaseScreen::save()
{
    // Written as start-up reads it: the folder, without a line break after
    // it; whole or not at all.
    const QString file = QDir(workingFolder_).filePath(QString::fromLatin1(AppPathFileName));
    // Written without testing first; the window closes only when the write succeeded.
    if (const AttemptStatus written = WriteOutputFile(file, folder().toUtf8()); !written) {
        messages().error(QStringLiteral("บันทึกแฟ้ม %1 ไม่ได้ : %2").arg(file, RefusalMessage(written.refusal())));
        return false;
    }
    closeWindow(this);
    return true;
}

// --- velinka maintain -------------------------------------------------------

int RunMaintainCommand(const QString& workingFolder, const QStringList& args, QTextStream& out, QTextStream& err)
{
    // Without a gate, an empty CommandGate is passed, and the checks below skip it.
    return RunMaintainCommand(workingFolder, args, out, err, CommandGate());
}

// Parses the maintain arguments, sets up the shared database state, asks the gate, then runs one
// operation and prints its result.
int RunMaintainCommand(const QString& workingFolder, const QStringList& args, QTextStream& out, QTextStream& err,
                       const CommandGate& gate)
{
    // value(0) gives an empty string for no arguments, which matches no command and falls through
    // to the usage text.
    const QString what = args.value(0);
    static const QStringList single{QStringLiteral("compact"), QStringLiteral("repair"), QStringLiteral("check"),
                                    QStringLiteral("check-numbers"), QStringLiteral("create")};
    const bool restoring = what == QLatin1String("restore");
    const bool backingUp = what == QLatin1String("backup");
    // backup [--to FOLDER | --to=FOLDER]
    std::optional<QString> backupTo;
    // restore needs exactly one file argument that does not look like an option. The single-word
    // commands and a plain backup take no argument.
    bool usable = restoring ? args.size() == 2 && !args.at(1).startsWith(QLatin1String("--"))
                            : args.size() == 1 && (single.contains(what) || backingUp);
    // Accepts "backup --to D" and "backup --to=D". The size check needs at least one character
    // after "--to=", so "--to=" alone stays unusable.
    if (backingUp && args.size() == 3 && args.at(1) == QLatin1String("--to") && !args.at(2).isEmpty()) {
        backupTo = args.at(2);
        usable = true;
    } else if (backingUp && args.size() == 2 && args.at(1).startsWith(QLatin1String("--to=")) && args.at(1).size() > 5) {
        backupTo = args.at(1).mid(5);
        usable = true;
    }
    if (!usable) {
        err << "usage: velinka maintain compact|repair|check|check-numbers|create|restore FILE|backup [--to FOLDER]\n";
        // Exit code 2 means usage, 1 a failed operation, and 0 success; a gate refusal returns the
        // gate's own code.
        return 2;
    }
    const QString command = QStringLiteral("velinka maintain ") + what + QStringLiteral(": ");
    const auto failed = [&](const QString& message) {
        err << command << message << "\n";
        return 1;
    };
    if (what == QLatin1String("check-numbers")) {
        // The only one that works on the database as a screen does.
        if (const AttemptStatus started = LoadStartup(workingFolder); !started) return failed(RefusalMessage(started.refusal()));
        if (gate)
            if (const int refused = gate(CommandNeed{QString(), CurrentDatabase()}); refused != 0) return refused;
        Connection c;
        const DbResult<QStringList> numbers = RecomputeDocumentNumbers(c);
        if (!numbers) return failed(FailureMessage(numbers.failure()));
        // Prints up to four numbers, each after its column name, in the order returned.
        const char* const columns[] = {"QUE_SRV_N", "QUE_SRV_V", "QUE_ORD_N", "QUE_ORD_V"};
        for (int i = 0; i < numbers->size() && i < 4; ++i) out << columns[i] << " " << numbers->at(i) << "\n";
        return 0;
    }
    // The others need the data folder only: the file may be damaged, not
    // there yet, or about to be replaced.
    SharedState& s = shared();
    // The shared state is set even when a step below fails: an empty folder on a refusal, and an
    // embedded location when the ini cannot be read.
    const Attempt<QString> folder = ReadDataFolder(workingFolder);
    s.DataFolder = folder ? *folder : QString();
    if (!folder) return failed(RefusalMessage(folder.refusal()));
    if (!QFileInfo(s.DataFolder).isDir()) return failed(QStringLiteral("ไม่พบโฟลเดอร์ข้อมูล %1").arg(s.DataFolder));
    s.DatabaseFile = s.DataFolder + QString::fromLatin1(DatabaseFileName);
    const Attempt<DatabaseLocation> ini = ReadDatabaseIni(s.DataFolder, s.DatabaseFile);
    s.Database = ini ? *ini : DatabaseLocation::embedded(s.DatabaseFile);
    SetCurrentDatabase(s.DatabaseFile, s.Database);
    if (!ini) return failed(RefusalMessage(ini.refusal()));
    const DatabaseLocation where = CurrentDatabase();
    const QString file = s.DatabaseFile;
    // A new database has no users to log in with; the others are the
    // administrators' work. What mends or replaces a damaged file lets
    // its owner in when the users cannot be read from it.
    if (gate && what != QLatin1String("create"))
        if (const int refused = gate(CommandNeed{QString(), where, restoring || what == QLatin1String("repair") ||
                                                                        what == QLatin1String("check")});
            refused != 0)
            return refused;

    if (backingUp) {
        QStringList files;
        if (backupTo) {
            // A folder that is not there is a drive not plugged in or a
            // mistyped path: told, never made anew.
            if (const QString refusal = BackupFolderRefusal(*backupTo, file); !refusal.isEmpty()) return failed(refusal);
            // An explicit folder gets one file for today and no second place.
            files << BackupFileIn(*backupTo, QDate::currentDate(), where);
        } else {
            QString second;
            // Settings are read only from a server or an existing file, so a missing file is never
            // created. A failed read leaves no second folder.
            if (where.isServer() || QFileInfo::exists(file)) {
                const Connection c(where);
                if (const DbResult<ClinicSettings> settings = ReadClinicSettings(c); settings) second = settings->secondBackupFolder;
            }
            files = TodaysBackupFiles(s.DataFolder, where, second, QDate::currentDate());
        }
        TerminalProgress progress;
        const Attempt<QList<BackupCopy>> saved = BackupToPlaces(where, file, files, progress);
        progress.finish();
        if (!saved) return failed(IsCancelled(saved.refusal()) ? StoppedText() : RefusalMessage(saved.refusal()));
        int code = 0;
        // Each place is reported on its own line. One refused place makes the exit code 1, while
        // the copies that were made still count.
        for (const BackupCopy& c : *saved) {
            if (c.refused.isEmpty()) {
                out << "backup " << QFileInfo(c.file).absoluteFilePath() << " " << c.size << " bytes (" << SizeText(c.size) << ")\n";
            } else {
                err << command << QFileInfo(c.file).absoluteFilePath() << ": " << c.refused << "\n";
                code = 1;
            }
        }
        return code;
    }
    if (what == QLatin1String("create")) {
        if (const AttemptStatus made = CreateNewDatabase(where); !made) return failed(RefusalMessage(made.refusal()));
        out << "created " << (where.isServer() ? where.display() : QFileInfo(file).absoluteFilePath()) << "\n";
        return 0;
    }
    MaintenanceOutcome o;
    if (where.isServer()) {
        // Restore is refused for a server location.
        if (restoring) return failed(QStringLiteral("ข้อมูลอยู่บนเซิร์ฟเวอร์: ให้ผู้ดูแลเซิร์ฟเวอร์นำข้อมูลสำรองกลับมาด้วย pg_restore"));
        // On a server, check only confirms that the database opens and belongs to the program.
        if (what == QLatin1String("check")) {
            const DbResult<DatabaseState> state = InspectDatabase(where);
            if (!state) return failed(FailureMessage(state.failure()));
            if (const QString refusal = DatabaseStateRefusal(*state, where); !refusal.isEmpty()) return failed(refusal);
            out << "เซิร์ฟเวอร์ตรวจความถูกต้องของข้อมูลเองทุกครั้งที่บันทึก ฐานข้อมูลเปิดได้และเป็นของโปรแกรมนี้\n";
            return 0;
        }
        o = MaintainServerDatabase(where, what == QLatin1String("repair"));
    } else if (what == QLatin1String("compact")) {
        TerminalProgress progress;
        o = CompactDatabase(file, progress);
    } else if (what == QLatin1String("repair")) {
        o = RepairDatabase(file);
    } else if (what == QLatin1String("check")) {
        o = CheckDatabase(file);
    } else {
        // Only restore reaches here, since the argument check admits no other word; args.at(1) is
        // its file.
        TerminalProgress progress;
        o = RestoreDatabase(file, args.at(1), progress);
    }
    // Printed first, so a kept copy is shown even when the operation then failed.
    if (!o.copy.isEmpty()) out << "copy kept: " << QFileInfo(o.copy).absoluteFilePath() << "\n";
    if (o.result != MaintenanceOutcome::Done) return failed(o.message);
    // A damaged outcome is Done but still exits with 1, its log written to the error stream.
    if (o.damaged) return failed(o.log);
    if (!o.log.isEmpty()) out << o.log << "\n";
    else if (what == QLatin1String("check")) out << "ตรวจความถูกต้องของแฟ้มข้อมูลทั้งหมดแล้ว ไม่พบปัญหา\n";
    out << "เสร็จแล้ว ...\n";
    return 0;
}
