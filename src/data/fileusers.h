#pragma once
// Who has the database file open. A process that has a connection on the
// file holds a shared lock on a small file beside it, "<database>-users",
// for as long as it has one; work that needs the file to itself (compact,
// repair, restore) takes that lock exclusively, which it cannot while any
// other process holds it, and which keeps new connections out meanwhile.
// The locks are the operating system's record locks, the same the engine
// shares the file with across a network; they go with a process however it
// ends, so a program that was killed leaves no stale mark.
//
// The users file is never the database: closing it drops only its own locks.

#include <QString>
#include <QStringList>

// The users file of a database file.
QString UsersFileOf(const QString& databaseFile);

// Every embedded database file this process has open now (a connection on
// it, or maintenance), as absolute paths: the outputs never replace one.
QStringList DatabaseFilesOpened();

// Whether this process has a connection on the file, or has it to itself.
bool FileUsedHere(const QString& databaseFile);

// Whether another process (another computer) has the file open now. Only
// a process with a connection on the file can tell: asked by any other, or
// where the users file cannot be locked, the answer is yes, as no one can
// tell.
bool FileUsedElsewhere(const QString& databaseFile);

// One connection's use of a file, for the connection's lifetime.
class FileUse {
public:
    // Waits up to waitMs while another process has the file to itself.
    FileUse(const QString& databaseFile, int waitMs);
    ~FileUse();
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;

    // False when another process had the file to itself for the whole wait.
    bool granted() const { return granted_; }

private:
    QString key_;
    bool granted_ = false;
};

// The file to itself, for one maintenance operation.
class FileAlone {
public:
    enum Result {
        Alone,      // no other process uses the file, nor another connection of this one
        InUse,      // another process has a connection on it, or this process has one
        NoLockFile, // the users file cannot be made or locked (a read-only folder)
    };
    explicit FileAlone(const QString& databaseFile);
    ~FileAlone();
    FileAlone(const FileAlone&) = delete;
    FileAlone& operator=(const FileAlone&) = delete;

    Result result() const { return result_; }
    bool isAlone() const { return result_ == Alone; }

private:
    QString key_;
    Result result_ = InUse;
};
