#include "app/startup.h"

#include "app/sharedstate.h"
#include "data/connection.h"
#include "data/database.h"
#include "data/onlinebackup.h"
#include "platform/ui/failures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QStandardPaths>

QString ReadDataFolder(const QString& workingFolder, QString* error)
{
    QFile f(QDir(workingFolder).filePath(QString::fromLatin1(AppPathFileName)));
    if (!f.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("ไม่พบแฟ้ม %1 : %2").arg(f.fileName(), f.errorString());
        return {};
    }
    QString folder = QString::fromUtf8(f.readAll());
    while (folder.endsWith(QLatin1Char('\n')) || folder.endsWith(QLatin1Char('\r'))) folder.chop(1);
    return folder;
}

bool LoadStartup(const QString& workingFolder, QString* error)
{
    SharedState& s = shared();
    s.UserLevel = 0;
    s.DataFolder = ReadDataFolder(workingFolder, error);
    if (s.DataFolder.isEmpty()) {
        if (error && error->isEmpty()) *error = QStringLiteral("แฟ้ม app_path.txt ว่างเปล่า");
        return false;
    }
    s.DatabaseFile = s.DataFolder + QString::fromLatin1(DatabaseFileName);
    s.DbMaxConnections = 5;
    s.DbMultiUser = true;

    if (!QFileInfo(s.DatabaseFile).absoluteDir().exists()) {
        if (error) *error = QStringLiteral("ไม่พบโฟลเดอร์ข้อมูล %1").arg(s.DataFolder);
        return false;
    }
    // database.ini in the data folder may name a server instead of the file.
    if (!ReadDatabaseIni(s.DataFolder, s.DatabaseFile, &s.Database, error)) return false;
    Connection c(CurrentDatabase());
    if (!CreateOrUpgradeDatabase(c, error)) return false;

    // A read that fails stops the start-up with its message; without a row
    // nothing is copied.
    const DbResult<std::optional<QVariantMap>> row = FetchRow(c, QStringLiteral("select * from quorvexsys"));
    if (!row) {
        if (error) *error = FailureMessage(row.failure());
        return false;
    }
    if (*row) {
        const QVariantMap& r = **row;
        auto v = [&r](const char* col) { return r.value(QString::fromLatin1(col)).toString(); };
        s.Business = {v("OF_NAME"), v("OF_ADD1"), v("OF_ADD2"), v("OF_ADD4"),
                      v("OF_ZIP"),  v("OF_TEL"),  v("OF_FAX"),  v("OF_EMAIL")};
    }
    return true;
}

QString BackupFileName(const QString& dataFolder, const QDate& today)
{
    return dataFolder + QStringLiteral("backup/dat_clinic%1.abs").arg(today.day());
}

bool BackupDatabase(const QString& databaseFile, const QString& backupFile, QString* error)
{
    const QFileInfo target(backupFile);
    if (!QDir().mkpath(target.absolutePath())) {
        if (error) *error = QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้").arg(target.absolutePath());
        return false;
    }
    if (!QFileInfo::exists(databaseFile)) {
        if (error) *error = QStringLiteral("ไม่พบแฟ้มข้อมูล %1").arg(databaseFile);
        return false;
    }
    // The snapshot goes to a temporary name and replaces the older copy only
    // once it is complete.
    const QString partial = backupFile + QStringLiteral(".part");
    QFile::remove(partial);
    {
        Connection c(databaseFile);
        if (!c.isOpen()) {
            if (error) *error = c.lastError();
            return false;
        }
        QString e;
        if (!CopyDatabaseOnline(c, partial, &e)) {
            QFile::remove(partial);
            if (error) *error = e;
            return false;
        }
    }
    QFile::remove(backupFile);
    if (!QFile::rename(partial, backupFile)) {
        if (error) *error = QStringLiteral("บันทึกแฟ้ม %1 ไม่ได้").arg(backupFile);
        QFile::remove(partial);
        return false;
    }
    return true;
}

QString ServerBackupFileName(const QString& dataFolder, const QString& database, const QDate& today)
{
    return dataFolder + QStringLiteral("backup/%1%2.dump").arg(database).arg(today.day());
}

bool BackupServerDatabase(const DatabaseLocation& server, const QString& backupFile, QString* error)
{
    const QString pgDump = QStandardPaths::findExecutable(QStringLiteral("pg_dump"));
    if (pgDump.isEmpty()) {
        if (error) *error = QStringLiteral("ไม่พบโปรแกรม pg_dump (ติดตั้งแพ็กเกจ postgresql-client) จึงสำรองข้อมูลของเซิร์ฟเวอร์ไม่ได้");
        return false;
    }
    const QFileInfo target(backupFile);
    if (!QDir().mkpath(target.absolutePath())) {
        if (error) *error = QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้").arg(target.absolutePath());
        return false;
    }
    // Written beside the old copy first: a failed dump never replaces a good one.
    const QString partial = backupFile + QStringLiteral(".part");
    QProcess dump;
    dump.start(pgDump, {QStringLiteral("--host=%1").arg(server.host), QStringLiteral("--port=%1").arg(server.port),
                        QStringLiteral("--username=%1").arg(server.user), QStringLiteral("--no-password"),
                        QStringLiteral("--format=custom"), QStringLiteral("--file=%1").arg(partial), server.database});
    if (!dump.waitForFinished(30 * 60 * 1000) || dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0) {
        if (error) *error = QStringLiteral("pg_dump: %1").arg(QString::fromLocal8Bit(dump.readAllStandardError()).trimmed());
        QFile::remove(partial);
        return false;
    }
    QFile::remove(backupFile);
    if (!QFile::rename(partial, backupFile)) {
        if (error) *error = QStringLiteral("เขียนแฟ้ม %1 ไม่ได้").arg(backupFile);
        return false;
    }
    return true;
}
