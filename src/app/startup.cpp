/*
 * Reads the data folder from app_path.txt and locates the database, either the embedded file or a
 * server named by database.ini. It then inspects the database, creates it when confirmed, upgrades
 * it and copies the clinic settings into the shared state. It also writes the daily backups.
 * LoadStartup drives the start-up path and sets DataFolder, DatabaseFile and the current database
 * before anything reads CurrentDatabase. Each backup is written through OutputFile to a temporary
 * path and committed only at the end, so a failure leaves the previous copy of the same day number
 * in place. BackupToPlaces makes the first copy from the database and then copies that finished
 * file byte for byte to each other place.
 */
#include "app/startup.h"

#include "app/sharedstate.h"
#include "data/connection.h"
#include "data/database.h"
#include "data/fileusers.h"
#include "data/onlinebackup.h"
#include "data/outputfile.h"
#include "data/progress.h"
#include "data/serverroles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <unistd.h>

Attempt<QString> ReadDataFolder(const QString& workingFolder)
{
    QFile f(QDir(workingFolder).filePath(QString::fromLatin1(AppPathFileName)));
    // When the file cannot be opened, the refusal names the full path and the system's error text;
    // LoadStartup then clears DataFolder.
    if (!f.open(QIODevice::ReadOnly)) return Refused(QStringLiteral("ไม่พบแฟ้ม %1 : %2").arg(f.fileName(), f.errorString()));
    // Only trailing CR and LF characters are stripped, while spaces anywhere are kept. Example:
    // "D:\clinic\r\n" becomes "D:\clinic", and WithFinalSeparator then makes it "D:\clinic\".
    QString folder = QString::fromUtf8(f.readAll());
    while (folder.endsWith(QLatin1Char('\n')) || folder.endsWith(QLatin1Char('\r'))) folder.chop(1);
    // A file holding only line breaks is empty after stripping and is refused here too.
    if (folder.isEmpty()) return Refused(QStringLiteral("แฟ้ม app_path.txt ว่างเปล่า"));
    // "D:\clinic" names the folder D:\clinic, never files "D:\clinicdat_clinic.abs" beside it.
    return WithFinalSeparator(folder);
}

// A backslash is chosen only when the path has backslashes and no slash. "D:\clinic" becomes
// "D:\clinic\", while "/srv/clinic" and a mixed "D:/a\b" both get "/". An empty path comes back
// empty, so no bare separator is ever made.
QString WithFinalSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))) return folder;
    const bool backslashes = folder.contains(QLatin1Char('\\')) && !folder.contains(QLatin1Char('/'));
    return folder + (backslashes ? QLatin1Char('\\') : QLatin1Char('/'));
}

// A server is named by its display text. A file is named by its absolute path in native
// separators, and its question adds a hint for a clinic that already has data elsewhere.
QString NewDatabaseQuestion(const DatabaseLocation& where)
{
    if (where.isServer())
        return QStringLiteral("ฐานข้อมูล %1 บนเซิร์ฟเวอร์ยังไม่มีตารางใด ๆ"
                              " ต้องการสร้างฐานข้อมูลใหม่ของคลินิกที่นี่หรือไม่ ?")
            .arg(where.display());
    return QStringLiteral("ไม่พบแฟ้มข้อมูล %1 ต้องการสร้างฐานข้อมูลใหม่ของคลินิกที่นี่หรือไม่ ?"
                          " (หากคลินิกมีข้อมูลอยู่แล้ว ให้ตอบ No แล้วแก้ app_path.txt ให้ชี้ไปยังโฟลเดอร์ข้อมูลเดิม)")
        .arg(QDir::toNativeSeparators(QFileInfo(where.file).absoluteFilePath()));
}

// The database is inspected before anything is written, so an existing one is never written over.
// A server database must be Empty, and a file must be Missing with no symbolic link at its name.
AttemptStatus CreateNewDatabase(const DatabaseLocation& where)
{
    const DbResult<DatabaseState> state = InspectDatabase(where);
    if (!state) return Refused(state.failure());
    if (where.isServer()) {
        if (*state != DatabaseState::Empty)
            return Refused(QStringLiteral("ฐานข้อมูล %1 มีตารางอยู่แล้ว ไม่สร้างทับ").arg(where.display()));
        // A server database is created in place through this connection, which ends when the
        // function returns.
        const Connection c(where);
        return CreateOrUpgradeDatabase(c);
    }
    const QFileInfo target(where.file);
    const QString shown = QDir::toNativeSeparators(target.absoluteFilePath());
    // A symbolic link at the target name is refused whatever state the inspection reported.
    if (*state != DatabaseState::Missing || target.isSymLink())
        return Refused(QStringLiteral("มีแฟ้ม %1 อยู่แล้ว ไม่สร้างทับ").arg(shown));
    // The parent folder must already exist, because creation here makes no folders.
    if (!target.absoluteDir().exists())
        return Refused(QStringLiteral("ไม่พบโฟลเดอร์ข้อมูล %1").arg(QDir::toNativeSeparators(target.absolutePath())));
    // A journal left of a file that is gone would be rolled into the new one.
    if (QFileInfo::exists(where.file + QStringLiteral("-journal")))
        return Refused(QStringLiteral("มีแฟ้ม %1-journal ค้างอยู่ (ของแฟ้มข้อมูลเดิมที่หายไป) ย้ายแฟ้มนั้นออกก่อน แล้วสร้างใหม่อีกครั้ง").arg(shown));
    // Made whole beside its place, then linked in only where no file has
    // come to be meanwhile (another computer making it at the same moment).
    const QString partial = QStringLiteral("%1/.%2.new-%3").arg(target.absolutePath(), target.fileName()).arg(QCoreApplication::applicationPid());
    // The partial name is hidden by its leading dot and carries this process's id, e.g.
    // "/data/.dat_clinic.abs.new-4242", so two processes never share it. A leftover from an
    // earlier run with the same pid is removed first.
    QFile::remove(partial);
    {
        // The inner block ends the connection before the file is linked into place. If creation
        // fails, the partial file is deleted and the refusal is passed on as it is.
        const Connection c(partial, IfMissing::Create);
        if (const AttemptStatus made = CreateOrUpgradeDatabase(c); !made) {
            QFile::remove(partial);
            return made;
        }
    }
    // Removes the users file that UsersFileOf names for the temporary path, so none is left under
    // that name.
    QFile::remove(UsersFileOf(partial));
    // link() fails with EEXIST when any file took the target name meanwhile, so a database made
    // elsewhere at the same moment is kept; unlike rename, link never replaces a file. errno is
    // saved at once because the QFile::remove below may change it.
    const bool linked = ::link(QFile::encodeName(partial).constData(), QFile::encodeName(where.file).constData()) == 0;
    const int why = errno;
    // The temporary name is removed whether or not the link worked. On success the data stays
    // reachable under where.file, and on failure nothing is kept.
    QFile::remove(partial);
    if (!linked) {
        if (why == EEXIST) return Refused(QStringLiteral("มีแฟ้ม %1 อยู่แล้ว ไม่สร้างทับ").arg(shown));
        return Refused(QStringLiteral("สร้างแฟ้ม %1 ไม่ได้ : %2").arg(shown, QString::fromLocal8Bit(std::strerror(why))));
    }
    return Done{};
}

// UserLevel and BusinessRead are reset first, so a reload never keeps an earlier login's level or
// an earlier settings read.
AttemptStatus LoadStartup(const QString& workingFolder, const ConfirmNewDatabase& confirm)
{
    SharedState& s = shared();
    s.UserLevel = 0;
    s.BusinessRead = false;
    const Attempt<QString> folder = ReadDataFolder(workingFolder);
    // DataFolder is cleared when the read fails, so no folder from an earlier call remains set.
    s.DataFolder = folder ? *folder : QString();
    if (!folder) return folder.refusal();
    s.DatabaseFile = s.DataFolder + QString::fromLatin1(DatabaseFileName);
    SetCurrentDatabase(s.DatabaseFile, s.Database);
    // The connection settings go back to their defaults on every load.
    s.DbMaxConnections = 5;
    s.DbMultiUser = true;

    // The folder must exist as a directory; a path that names a plain file is refused too.
    if (!QFileInfo(s.DataFolder).isDir()) return Refused(QStringLiteral("ไม่พบโฟลเดอร์ข้อมูล %1").arg(s.DataFolder));
    // database.ini in the data folder may name a server instead of the file.
    const Attempt<DatabaseLocation> ini = ReadDatabaseIni(s.DataFolder, s.DatabaseFile);
    s.Database = ini ? *ini : DatabaseLocation::embedded(s.DatabaseFile);
    // The current database is set even when database.ini is refused, falling back to the embedded
    // file, so the location stays set before the refusal is returned.
    SetCurrentDatabase(s.DatabaseFile, s.Database);
    if (!ini) return ini.refusal();
    const DatabaseLocation where = CurrentDatabase();
    // What is there is looked at before anything is written to it.
    const DbResult<DatabaseState> state = InspectDatabase(where);
    // A server whose users log in as themselves lets this computer in only
    // with a user's password: the login checks the database then.
    if (!state && where.isServer() && IsLoginRefused(state.failure())) return Done{};
    // Apart from that server login case, any failed inspection stops start-up with its failure.
    if (!state) return Refused(state.failure());
    // A file counts as missing only when it is absent, and a server only when it has no tables.
    // Example: a server in state Empty with confirm returning true is created; when confirm
    // returns false, DatabaseStateRefusal decides whether Empty is refused.
    const bool missing = *state == DatabaseState::Missing || (where.isServer() && *state == DatabaseState::Empty);
    // confirm is called only for a missing database. An empty std::function is false and
    // short-circuits, so a caller without one never creates a database.
    if (missing && confirm && confirm(NewDatabaseQuestion(where))) {
        if (const AttemptStatus made = CreateNewDatabase(where); !made) return made;
    } else if (const QString refusal = DatabaseStateRefusal(*state, where); !refusal.isEmpty()) {
        return Refused(refusal);
    }
    // The upgrade runs on every start, including right after a creation.
    Connection c(where);
    if (const DbStatus upgraded = UpgradeDatabase(c); !upgraded) return Refused(upgraded.failure());
    // The owner's upgrade also grants the users' roles what the new tables
    // and columns need.
    if (where.isServer() && *state == DatabaseState::Older) {
        const DbResult<bool> roles = ServerRolesInstalled(c);
        if (!roles) return Refused(roles.failure());
        if (*roles)
            if (const DbStatus granted = InstallServerRoles(c); !granted) return Refused(granted.failure());
    }
    // Settings are read last, through the same connection, after the upgrade has brought the
    // tables to the current version.
    return ReadBusinessDetails(c);
}

// With no stored row, only BusinessRead is set, so Settings and Business keep what they held
// before (default-constructed values on a first start).
AttemptStatus ReadBusinessDetails(const Connection& c)
{
    // A read that fails stops with its message (and is tried again at the
    // next login); without a row nothing is copied.
    const DbResult<ClinicSettings> settings = ReadClinicSettings(c);
    if (!settings) return Refused(settings.failure());
    if (settings->stored)
        HoldClinicSettings(*settings);
    else
        shared().BusinessRead = true;
    return Done{};
}

// Only the day of the month names the file, without a leading zero, so copies rotate month by
// month. Example: the 7th gives DataFolder + "backup/dat_clinic7.abs", which replaces the copy
// made on the 7th of the month before.
QString BackupFileName(const QString& dataFolder, const QDate& today)
{
    return dataFolder + QStringLiteral("backup/dat_clinic%1.abs").arg(today.day());
}

QString BackupFileIn(const QString& folder, const QDate& today, const DatabaseLocation& where)
{
    // A server's file is named after its database. Example: a database called "clinic" on the 15th
    // gives the folder + "clinic15.dump".
    if (where.isServer()) return WithFinalSeparator(folder) + QStringLiteral("%1%2.dump").arg(where.database).arg(today.day());
    return WithFinalSeparator(folder) + QStringLiteral("dat_clinic%1.abs").arg(today.day());
}

AttemptStatus BackupDatabase(const QString& databaseFile, const QString& backupFile, Progress* progress)
{
    // The source must exist, so a missing database never leads to a connection attempt or an empty
    // copy.
    if (!QFileInfo::exists(databaseFile)) return Refused(QStringLiteral("ไม่พบแฟ้มข้อมูล %1").arg(databaseFile));
    // The snapshot goes to a temporary file beside the older copy and
    // replaces it only once it is complete and sound.
    OutputFile out(backupFile, OutputKind::Backup);
    // MakeMissing creates the backup folder when it is absent.
    if (!out.open(OutputFile::Folder::MakeMissing)) return Refused(out.errorString());
    const QString partial = out.temporaryPath();
    {
        ProgressStep(progress, QStringLiteral("กำลังสำรองข้อมูลไปที่ %1 ...").arg(QDir::toNativeSeparators(backupFile)));
        // IfMissing::Fail means the database is never created here. The block closes the
        // connection before the copy is checked.
        Connection c(databaseFile, IfMissing::Fail);
        if (!c.isOpen()) return Refused(c.openFailure(), c.lastError());
        if (const AttemptStatus copied = CopyDatabaseOnline(c, partial, nullptr, 120000, progress); !copied) return copied;
    }
    ProgressStep(progress, QStringLiteral("กำลังตรวจความถูกต้องของข้อมูลสำรอง ..."));
    // The integrity check runs on the temporary copy, not on the live file, and a copy that fails
    // it is never committed.
    const DbResult<QStringList> findings = IntegrityFindings(partial, progress);
    // A stop during the check is reported as a plain cancellation rather than as damage.
    if (!findings && IsCancelled(findings.failure())) return CancelledRefusal();
    if (!findings || !findings->isEmpty()) {
        const QString told = QStringLiteral("สำเนาที่ได้ไม่ผ่านการตรวจสอบความถูกต้องของฐานข้อมูล จึงไม่เก็บไว้ (สำเนาเดิมยังอยู่)"
                                            " แฟ้มข้อมูลอาจเสียหาย ให้ผู้ดูแลระบบใช้ \"ตรวจซ่อมฐานข้อมูล\" กด Repair\n\n");
        if (!findings) return Refused(findings.failure(), told + findings.failure().text);
        // What the engine found is damage in the file the copy was taken from.
        const QString found = findings->mid(0, 10).join(QLatin1Char('\n'));
        const DbFailure damaged{FailureKind::Damaged, found, QStringLiteral("integrity_check ") + partial};
        LogFailure(damaged);
        return Refused(damaged, told + found);
    }
    // A stop requested after the check still discards the new copy, so the older one is kept.
    if (Cancelled(progress)) return CancelledRefusal();
    if (!out.commit()) return Refused(out.errorString());
    return Done{};
}

QString ServerBackupFileName(const QString& dataFolder, const QString& database, const QDate& today)
{
    return dataFolder + QStringLiteral("backup/%1%2.dump").arg(database).arg(today.day());
}

AttemptStatus BackupServerDatabase(const DatabaseLocation& server, const QString& backupFile, Progress* progress)
{
    // pg_dump is looked up on PATH. With --no-password it fails instead of prompting, so any
    // password must reach it the way PostgreSQL clients read one without asking.
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty())
        return Refused(QStringLiteral("ไม่พบโปรแกรม pg_dump (ติดตั้งแพ็กเกจ postgresql-client) จึงสำรองข้อมูลของเซิร์ฟเวอร์ไม่ได้"));
    // Written beside the old copy first: a failed dump never replaces a good one.
    OutputFile out(backupFile, OutputKind::Backup);
    if (!out.open(OutputFile::Folder::MakeMissing)) return Refused(out.errorString());
    const QString partial = out.temporaryPath();
    ProgressStep(progress, QStringLiteral("กำลังสำรองข้อมูลของเซิร์ฟเวอร์ไปที่ %1 ...").arg(QDir::toNativeSeparators(backupFile)));
    QProcess dump;
    dump.start(pgDump, {QStringLiteral("--host=%1").arg(server.host), QStringLiteral("--port=%1").arg(server.port),
                        QStringLiteral("--username=%1").arg(server.user), QStringLiteral("--no-password"),
                        QStringLiteral("--format=custom"), QStringLiteral("--file=%1").arg(partial), server.database});
    // The bytes written so far are what can be told (the dump's size is not
    // known before it ends).
    QElapsedTimer clock;
    clock.start();
    // Polls every 100 ms. Each pass reports the partial file's size as progress with total 0,
    // since the total is unknown, then checks for a stop and for the 30-minute limit (30*60*1000 =
    // 1 800 000 ms). The state test ends the loop when the process has stopped or never started.
    while (!dump.waitForFinished(100) && dump.state() != QProcess::NotRunning) {
        ProgressReport(progress, QFileInfo(partial).size(), 0);
        if (Cancelled(progress)) {
            // The process is killed and waited for, so it is gone before the return. The partial
            // file is never committed.
            dump.kill();
            dump.waitForFinished();
            return CancelledRefusal();
        }
        if (clock.elapsed() > 30 * 60 * 1000) {
            dump.kill();
            dump.waitForFinished();
            return Refused(QStringLiteral("pg_dump: ไม่เสร็จภายใน 30 นาที"));
        }
    }
    // FailedToStart is tested before the exit code, since a process that never ran has no
    // meaningful exit status.
    if (dump.error() == QProcess::FailedToStart)
        return Refused(QStringLiteral("pg_dump: เริ่มโปรแกรมไม่ได้ : %1").arg(dump.errorString()));
    // A crash or a non-zero exit is refused with pg_dump's standard error, trimmed.
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        return Refused(QStringLiteral("pg_dump: %1").arg(QString::fromLocal8Bit(dump.readAllStandardError()).trimmed()));
    if (!out.commit()) return Refused(out.errorString());
    return Done{};
}

namespace {

// A copy of a finished backup file into another place, whole or not at all.
AttemptStatus copyBackupFile(const QString& from, const QString& to, Progress* progress)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return Refused(QStringLiteral("อ่านแฟ้ม %1 ไม่ได้ : %2").arg(from, in.errorString()));
    OutputFile out(to, OutputKind::Backup);
    // MustExist means an absent folder for another place is refused rather than made, unlike the
    // first copy's folder.
    if (!out.open(OutputFile::Folder::MustExist)) return Refused(out.errorString());
    ProgressStep(progress, QStringLiteral("กำลังสำเนาข้อมูลสำรองไปที่ %1 ...").arg(QDir::toNativeSeparators(to)));
    const qint64 total = in.size();
    qint64 done = 0;
    QByteArray chunk;
    // Reads 1 << 20 = 1 048 576 bytes at a time. An empty read ends the loop both at end of file
    // and on a read error, and the done/total test below tells the two apart.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        // A short write refuses before commit, so the copy already at that place stays.
        if (out.file().write(chunk) != chunk.size())
            return Refused(QStringLiteral("เขียนแฟ้ม %1 ไม่ได้ : %2").arg(QDir::toNativeSeparators(to), out.file().errorString()));
        done += chunk.size();
        ProgressReport(progress, done, total);
        // A stop is checked after each chunk, and nothing is committed once it is requested.
        if (Cancelled(progress)) return CancelledRefusal();
    }
    // Example: a 5 242 880-byte file whose reads stop after 3 145 728 bytes ends with done ≠ total
    // and is refused.
    if (done != total) return Refused(QStringLiteral("อ่านแฟ้ม %1 ไม่ครบ").arg(from));
    if (!out.commit()) return Refused(out.errorString());
    return Done{};
}

// Prefers the refusal's own text. The attached failure's text is used only when that text is empty
// and a failure is present.
QString refusalText(const Refusal& r) { return r.text.isEmpty() && r.failure ? r.failure->text : r.text; }

} // namespace

Attempt<QList<BackupCopy>> BackupToPlaces(const DatabaseLocation& where, const QString& databaseFile,
                                          const QStringList& files, Progress* progress)
{
    // An empty list is refused before any backup is made.
    if (files.isEmpty()) return Refused(QStringLiteral("ไม่ได้ระบุที่เก็บข้อมูลสำรอง"));
    const QString first = files.first();
    const AttemptStatus made =
        where.isServer() ? BackupServerDatabase(where, first, progress) : BackupDatabase(databaseFile, first, progress);
    if (!made) return made.refusal();
    // The first copy carries no refusal, and its size is read from disk after the commit.
    QList<BackupCopy> copies{BackupCopy{first, QFileInfo(first).size(), {}}};
    for (const QString& file : files.mid(1)) {
        const QString folder = QFileInfo(file).absolutePath();
        // Once a stop is requested, each later place is marked stopped with no copy attempted.
        // Otherwise BackupFolderRefusal checks the place's folder against the database file first.
        BackupCopy copy{file, 0, Cancelled(progress) ? StoppedText() : BackupFolderRefusal(folder, databaseFile)};
        if (copy.refused.isEmpty()) {
            // Stopped here, the first place keeps its new, whole copy; this
            // one keeps what it had.
            const AttemptStatus copied = copyBackupFile(first, file, progress);
            // A failed copy keeps size 0 and records its reason, and the loop goes on to the next
            // place.
            if (copied)
                copy.size = QFileInfo(file).size();
            else
                copy.refused = refusalText(copied.refusal());
        }
        copies.append(copy);
    }
    return copies;
}

QStringList TodaysBackupFiles(const QString& dataFolder, const DatabaseLocation& where, const QString& secondFolder,
                              const QDate& today)
{
    // The first file is always under the data folder's backup/, named for a server's database or
    // for the embedded file.
    QStringList files{where.isServer() ? ServerBackupFileName(dataFolder, where.database, today) : BackupFileName(dataFolder, today)};
    // The second folder is trimmed, so a value of only spaces adds no place.
    if (!secondFolder.trimmed().isEmpty()) files << BackupFileIn(secondFolder.trimmed(), today, where);
    return files;
}

// The heading reports full success only when every copy has an empty refusal. An empty list counts
// as all written and yields the heading followed by a line break and nothing else.
QString BackupDoneText(const QList<BackupCopy>& copies)
{
    QStringList lines;
    bool allWritten = true;
    for (const BackupCopy& c : copies) {
        if (c.refused.isEmpty())
            lines << QStringLiteral("%1  ขนาด %2").arg(QDir::toNativeSeparators(c.file), SizeText(c.size));
        else {
            allWritten = false;
            lines << QStringLiteral("%1  ไม่สำเร็จ: %2").arg(QDir::toNativeSeparators(c.file), c.refused);
        }
    }
    const QString head = allWritten ? QStringLiteral("สำรองข้อมูลเรียบร้อยแล้ว")
                                    : QStringLiteral("สำรองข้อมูลได้ไม่ครบทุกที่ ให้แก้ตามที่แจ้งแล้วสำรองอีกครั้ง");
    return head + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
}
