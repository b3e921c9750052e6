#include "data/fileusers.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Entry {
    int fd = -1;    // the users file, open while this process uses the file
    int users = 0;  // connections of this process on the file
    bool alone = false;
};

// One entry a database file. Record locks belong to the process, so every
// connection of it shares one descriptor of the users file: a second one,
// once closed, would drop the locks of the first.
QHash<QString, Entry>& entries()
{
    static QHash<QString, Entry> all;
    return all;
}

// Long work opens its own connections on a thread of its own.
QMutex& entriesMutex()
{
    static QMutex mutex;
    return mutex;
}

QString keyOf(const QString& databaseFile)
{
    const QFileInfo info(databaseFile);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// The users file takes the database's permissions, so that whoever may use
// the database may lock it, and no one else learns more from it.
int openUsersFile(const QString& key)
{
    const QByteArray path = UsersFileOf(key).toLocal8Bit();
    mode_t mode = 0600;
    struct stat db {};
    if (::stat(key.toLocal8Bit().constData(), &db) == 0) mode = db.st_mode & 0666;
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
    // A read-only folder or file: a shared lock still tells that it is in use.
    if (fd < 0) fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    return fd;
}

bool lock(int fd, short type)
{
    struct flock l {};
    l.l_type = type;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0; // the whole file
    return ::fcntl(fd, F_SETLK, &l) == 0;
}

bool heldByAnother() { return errno == EAGAIN || errno == EACCES; }

void closeUsersFile(Entry& e)
{
    if (e.fd >= 0) ::close(e.fd);
    e.fd = -1;
}

} // namespace

QString UsersFileOf(const QString& databaseFile) { return databaseFile + QStringLiteral("-users"); }

QStringList DatabaseFilesOpened()
{
    const QMutexLocker guard(&entriesMutex());
    QStringList open;
    for (auto e = entries().cbegin(); e != entries().cend(); ++e)
        if (e->users > 0 || e->alone) open << e.key();
    return open;
}

bool FileUsedHere(const QString& databaseFile)
{
    const QMutexLocker guard(&entriesMutex());
    const auto e = entries().constFind(keyOf(databaseFile));
    return e != entries().constEnd() && (e->users > 0 || e->alone);
}

bool FileUsedElsewhere(const QString& databaseFile)
{
    const QMutexLocker guard(&entriesMutex());
    const auto e = entries().constFind(keyOf(databaseFile));
    if (e == entries().constEnd() || e->fd < 0) return true;
    // The locks of this process never stand in its own way: a lock that
    // would, is another's.
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = 0;
    l.l_len = 0;
    if (::fcntl(e->fd, F_GETLK, &l) != 0) return true;
    return l.l_type != F_UNLCK;
}

FileUse::FileUse(const QString& databaseFile, int waitMs) : key_(keyOf(databaseFile))
{
    QMutexLocker guard(&entriesMutex());
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        Entry& e = entries()[key_];
        if (e.users > 0 || e.alone) break;
        if (e.fd < 0) e.fd = openUsersFile(key_);
        // Any failure but another's exclusive lock: no one to wait for (a
        // file system without record locks); use the file.
        if (e.fd < 0 || lock(e.fd, F_RDLCK) || !heldByAnother()) break;
        if (clock.elapsed() >= waitMs) {
            closeUsersFile(e);
            return;
        }
        guard.unlock();
        QThread::msleep(20);
        guard.relock();
    }
    ++entries()[key_].users;
    granted_ = true;
}

FileUse::~FileUse()
{
    if (!granted_) return;
    const QMutexLocker guard(&entriesMutex());
    Entry& e = entries()[key_];
    if (--e.users == 0 && !e.alone) closeUsersFile(e);
}

FileAlone::FileAlone(const QString& databaseFile) : key_(keyOf(databaseFile))
{
    const QMutexLocker guard(&entriesMutex());
    Entry& e = entries()[key_];
    if (e.users > 0 || e.alone) return; // InUse: this process still has it open
    if (e.fd < 0) e.fd = openUsersFile(key_);
    if (e.fd < 0) {
        result_ = NoLockFile;
        return;
    }
    if (!lock(e.fd, F_WRLCK)) {
        result_ = heldByAnother() ? InUse : NoLockFile;
        closeUsersFile(e);
        return;
    }
    e.alone = true;
    result_ = Alone;
}

FileAlone::~FileAlone()
{
    if (result_ != Alone) return;
    const QMutexLocker guard(&entriesMutex());
    Entry& e = entries()[key_];
    e.alone = false;
    // Connections opened meanwhile keep their shared use.
    if (e.users > 0) lock(e.fd, F_RDLCK);
    else closeUsersFile(e);
}
