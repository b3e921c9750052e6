#include "data/outputfile.h"

#include "data/connection.h"
#include "data/fileusers.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray local(const QString& path) { return QFile::encodeName(path); }

// The path as the file system finds it: the folder resolved (links, "..")
// and the name as given, so that a file that is not there yet compares too.
QString resolved(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? QDir::cleanPath(info.absolutePath()) : folder) + QLatin1Char('/') + info.fileName();
}

// The database files of this process and the files the engine and the
// program keep beside each.
QStringList protectedFiles()
{
    QStringList databases = DatabaseFilesOpened();
    if (const QString file = CurrentDatabaseFile(); !file.isEmpty()) databases << file;
    QStringList files;
    for (const QString& db : databases)
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) files << resolved(db + QLatin1String(suffix));
    for (const QString& db : databases) files << resolved(UsersFileOf(db));
    return files;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What the first bytes of a file say it is: a database, the engine's
// journal, a server's dump; empty for anything else.
QString contentKind(const QString& path)
{
    const int fd = ::open(local(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    char head[16] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    static const unsigned char journal[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
    if (n >= 16 && std::memcmp(head, "SQLite format 3", 16) == 0) return QStringLiteral("แฟ้มฐานข้อมูล");
    if (n >= 8 && std::memcmp(head, journal, 8) == 0) return QStringLiteral("แฟ้ม journal ของฐานข้อมูล");
    if (n >= 5 && std::memcmp(head, "PGDMP", 5) == 0) return QStringLiteral("แฟ้มสำรองข้อมูลของเซิร์ฟเวอร์");
    return {};
}

mode_t currentUmask()
{
    // Read, not set: setting it to read it would race with other threads.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:")) return mode_t(std::strtoul(line.mid(6).trimmed().constData(), nullptr, 8));
    }
    return 022;
}

mode_t referenceMode()
{
    if (CurrentDatabase().isServer()) return 0600;
    const QString file = CurrentDatabaseFile();
    struct stat db {};
    if (!file.isEmpty() && ::stat(local(file).constData(), &db) == 0) return db.st_mode & 0666;
    return 0666;
}

mode_t outputMode(bool folder)
{
    const mode_t reference = referenceMode();
    const mode_t mask = ~currentUmask();
    if (!folder) return 0666 & mask & reference;
    // A folder is entered by whoever may read the files in it.
    return 0777 & mask & (reference | ((reference & 0444) >> 2));
}

QFileDevice::Permissions permissionsOf(mode_t mode)
{
    QFileDevice::Permissions p;
    if (mode & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040) p |= QFileDevice::ReadGroup;
    if (mode & 0020) p |= QFileDevice::WriteGroup;
    if (mode & 0010) p |= QFileDevice::ExeGroup;
    if (mode & 0004) p |= QFileDevice::ReadOther;
    if (mode & 0002) p |= QFileDevice::WriteOther;
    if (mode & 0001) p |= QFileDevice::ExeOther;
    return p;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(local(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Temporary files a killed writer left in a folder (a backup or a copy cut
// off half way, its journal with it), a day old: partial copies of a
// clinic's data that nothing would ever take away. A writer of today's is
// left alone.
void sweepLeftovers(const QString& folder)
{
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    const QDir dir(folder);
    for (const QFileInfo& f : dir.entryInfoList({QStringLiteral(".*.part-*")},
                                                QDir::Files | QDir::Hidden))
        if (f.lastModified() < dayAgo) QFile::remove(f.absoluteFilePath());
}

} // namespace

QString OutputRefusal(const QString& target, OutputKind kind)
{
    if (target.trimmed().isEmpty()) return QStringLiteral("ไม่ได้ระบุชื่อแฟ้มที่จะเขียน");
    const QString shown = QDir::toNativeSeparators(QFileInfo(target).absoluteFilePath());
    const auto refused = [&shown](const QString& why) {
        return QStringLiteral("ไม่เขียนทับแฟ้ม ") + shown + QStringLiteral(" : ") + why +
               QStringLiteral(" ไม่มีการเปลี่ยนแปลงใด ๆ เลือกชื่อแฟ้มอื่น");
    };
    const QString databaseFile = QStringLiteral("เป็นแฟ้มฐานข้อมูลของโปรแกรม หรือแฟ้มที่ฐานข้อมูลใช้คู่กัน");
    const QString path = resolved(target);
    const QStringList guarded = protectedFiles();
    if (guarded.contains(path)) return refused(databaseFile);
    struct stat t {};
    if (::stat(local(target).constData(), &t) != 0) return {}; // a new file
    if (S_ISDIR(t.st_mode)) return refused(QStringLiteral("เป็นโฟลเดอร์"));
    if (!S_ISREG(t.st_mode)) return refused(QStringLiteral("ไม่ใช่แฟ้มข้อมูลธรรมดา"));
    // Another name of the same file (a link): compared before it is opened,
    // as closing a descriptor of the database would drop the engine's locks.
    for (const QString& g : guarded) {
        struct stat s {};
        if (::stat(local(g).constData(), &s) == 0 && sameFile(s, t))
            return refused(databaseFile);
    }
    const QString content = contentKind(target);
    if (!content.isEmpty() && kind == OutputKind::Document) return refused(QStringLiteral("เป็น") + content);
    return {};
}

QString BackupFolderRefusal(const QString& folder, const QString& databaseFile)
{
    if (folder.trimmed().isEmpty()) return QStringLiteral("ไม่ได้ระบุโฟลเดอร์ที่จะเก็บข้อมูลสำรอง");
    const QString shown = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
    struct stat f {};
    if (::stat(local(folder).constData(), &f) != 0)
        return QStringLiteral("ไม่พบโฟลเดอร์ %1 (ตรวจว่าเสียบแฟลชไดรฟ์หรือต่อดิสก์แล้ว และพิมพ์ชื่อถูกต้อง) ยังไม่ได้สำรองข้อมูล")
            .arg(shown);
    struct stat db {};
    const bool dbThere = ::stat(local(databaseFile).constData(), &db) == 0;
    if (!S_ISDIR(f.st_mode)) {
        if (dbThere && sameFile(f, db))
            return QStringLiteral("%1 คือแฟ้มฐานข้อมูลเอง ไม่ใช่โฟลเดอร์ ให้ระบุโฟลเดอร์ที่จะเก็บข้อมูลสำรอง (อีกดิสก์หรือแฟลชไดรฟ์)")
                .arg(shown);
        return QStringLiteral("%1 เป็นแฟ้ม ไม่ใช่โฟลเดอร์ ให้ระบุโฟลเดอร์ที่จะเก็บข้อมูลสำรอง").arg(shown);
    }
    struct stat home {};
    if (::stat(local(QFileInfo(databaseFile).absolutePath()).constData(), &home) == 0 && sameFile(f, home))
        return QStringLiteral("%1 คือโฟลเดอร์ของแฟ้มฐานข้อมูลเอง สำเนาที่วางข้างแฟ้มข้อมูลไม่ใช่ข้อมูลสำรอง"
                              " ให้เลือกโฟลเดอร์อื่น (อีกดิสก์หรือแฟลชไดรฟ์)")
            .arg(shown);
    return {};
}

QFileDevice::Permissions OutputPermissions(bool folder) { return permissionsOf(outputMode(folder)); }

AttemptStatus MakeOutputFolder(const QString& folder)
{
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    if (QFileInfo(path).isDir()) return Done{};
    const mode_t mode = outputMode(true);
    QString made;
    for (const QString& part : path.split(QLatin1Char('/'))) {
        made += part.isEmpty() && made.isEmpty() ? QString() : QLatin1Char('/') + part;
        if (made.isEmpty() || QFileInfo(made).isDir()) continue;
        // Only a folder made here takes the mode (never a file or device
        // that stands where a folder was asked for).
        if (::mkdir(local(made).constData(), mode) == 0) {
            ::chmod(local(made).constData(), mode);
            continue;
        }
        const int why = errno;
        if (why == EEXIST && QFileInfo(made).isDir()) continue; // made meanwhile by another
        return Refused(QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้ : %2")
                           .arg(QDir::toNativeSeparators(made), QString::fromLocal8Bit(std::strerror(why == EEXIST ? ENOTDIR : why))));
    }
    return Done{};
}

OutputFile::OutputFile(const QString& target, OutputKind kind) : target_(target), kind_(kind) {}

OutputFile::~OutputFile()
{
    file_.reset();
    if (!committed_ && !temporary_.isEmpty()) ::unlink(local(temporary_).constData());
}

bool OutputFile::fail(const QString& why)
{
    error_ = why;
    return false;
}

bool OutputFile::open(Folder folder)
{
    const QString refusal = OutputRefusal(target_, kind_);
    if (!refusal.isEmpty()) return fail(refusal);
    const QFileInfo info(target_);
    if (folder == Folder::MakeMissing)
        if (const AttemptStatus made = MakeOutputFolder(info.absolutePath()); !made) return fail(made.refusal().text);
    if (!QFileInfo(info.absolutePath()).isDir())
        return fail(QStringLiteral("ไม่พบโฟลเดอร์ %1").arg(QDir::toNativeSeparators(info.absolutePath())));
    QByteArray name = local(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part-XXXXXX"));
    const int fd = ::mkostemp(name.data(), O_CLOEXEC); // 0600 until the commit
    if (fd < 0)
        return fail(QStringLiteral("เขียนแฟ้มในโฟลเดอร์ %1 ไม่ได้ : %2")
                        .arg(QDir::toNativeSeparators(info.absolutePath()), QString::fromLocal8Bit(std::strerror(errno))));
    temporary_ = QFile::decodeName(name);
    sweepLeftovers(info.absolutePath());
    file_ = std::make_unique<QFile>();
    if (!file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file_->errorString());
    }
    return true;
}

QString OutputFile::temporaryPath()
{
    if (file_) file_->close();
    return temporary_;
}

bool OutputFile::commit()
{
    if (temporary_.isEmpty()) return fail(QStringLiteral("ยังไม่ได้เปิดแฟ้ม %1").arg(target_));
    const QString cannot = QStringLiteral("เขียนแฟ้ม %1 ไม่สำเร็จ (พื้นที่เต็ม หรือไม่มีสิทธิ์เขียน) แฟ้มเดิมยังอยู่ครบ")
                               .arg(QDir::toNativeSeparators(QFileInfo(target_).absoluteFilePath()));
    if (file_ && file_->isOpen()) {
        if (!file_->flush() || ::fsync(file_->handle()) != 0) return fail(cannot);
        file_->close();
        if (file_->error() != QFileDevice::NoError) return fail(cannot);
    } else {
        const int fd = ::open(local(temporary_).constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!synced) return fail(cannot);
    }
    // The target is checked again: between the start and now another name
    // may have come to stand there.
    const QString refusal = OutputRefusal(target_, kind_);
    if (!refusal.isEmpty()) return fail(refusal);
    if (::chmod(local(temporary_).constData(), outputMode(false)) != 0 ||
        ::rename(local(temporary_).constData(), local(target_).constData()) != 0)
        return fail(cannot);
    committed_ = true;
    syncFolder(QFileInfo(target_).absolutePath());
    return true;
}

AttemptStatus WriteOutputFile(const QString& target, const QByteArray& bytes, OutputKind kind)
{
    OutputFile out(target, kind);
    if (!out.open()) return Refused(out.errorString());
    if (out.file().write(bytes) != bytes.size()) return Refused(out.file().errorString());
    if (!out.commit()) return Refused(out.errorString());
    return Done{};
}
