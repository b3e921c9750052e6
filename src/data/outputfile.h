#pragma once
// Every file the program writes (PDFs, exports, backups, copies, app_path.txt):
//   - written to a temporary file beside its target and renamed over it
//     only when complete, so a failure never leaves half a file and never
//     costs the file that was there;
//   - never over the database, its journal or its users file, nor over a
//     file that holds a database of any kind or a server dump (a backup
//     among them) unless it is a backup that replaces an older backup;
//   - with no wider permissions than the database it comes from: a
//     patient's data is readable by no one the database is not readable by.
// A temporary file a killed writer left (".<name>.part-XXXXXX") goes with
// the next file written in its folder once it is a day old.

#include "data/attempt.h"

#include <QFile>
#include <QFileDevice>
#include <QString>

#include <memory>

enum class OutputKind {
    Document, // PDFs, exports, copies the user names: never over any database file
    Backup,   // a backup copy: may replace an older copy, never the database itself
};

// Why the program must not write `target` (a Thai sentence naming it), or
// an empty text when it may.
QString OutputRefusal(const QString& target, OutputKind kind = OutputKind::Document);

// The permissions of a new file (folder) the program writes: those the
// user's umask gives, narrowed to the database's (0600 on a server, whose
// files the data folder does not show).
QFileDevice::Permissions OutputPermissions(bool folder = false);

// Why backups must not be written into `folder` (a Thai sentence naming
// it), or an empty text when they may: it must be a folder that is there
// (a drive not plugged in is told, never made anew on the disk that holds
// the data), neither the database file itself nor the folder that holds it
// (a copy beside the file is no backup of it).
QString BackupFolderRefusal(const QString& folder, const QString& databaseFile);

// Makes a folder and its missing parents with OutputPermissions(true);
// refused with a Thai sentence naming the folder that could not be made.
AttemptStatus MakeOutputFolder(const QString& folder);

class OutputFile {
public:
    explicit OutputFile(const QString& target, OutputKind kind = OutputKind::Document);
    ~OutputFile(); // the temporary file goes unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Checks the target and makes the temporary file beside it (readable by
    // its owner only until the commit). A folder that is not there is a
    // failure (a mistyped path), unless it is to be made (MakeOutputFolder):
    // an export's or a backup's own. False with errorString().
    enum class Folder { MustExist, MakeMissing };
    bool open(Folder folder = Folder::MustExist);
    // The temporary file, open for writing.
    QFile& file() { return *file_; }
    // Its name, for a writer that opens it itself (the engine, pg_dump):
    // closes this handle first.
    QString temporaryPath();
    // Writes what is buffered to the disk, gives the file its permissions
    // and renames it over the target. False with errorString(); the target
    // is then as it was.
    bool commit();

    const QString& target() const { return target_; }
    const QString& errorString() const { return error_; }

private:
    bool fail(const QString& why);

    QString target_;
    OutputKind kind_;
    QString temporary_;
    std::unique_ptr<QFile> file_;
    bool committed_ = false;
    QString error_;
};

// Writes bytes to a file in one piece, as above; refused with the reason
// (the target is then as it was).
AttemptStatus WriteOutputFile(const QString& target, const QByteArray& bytes, OutputKind kind = OutputKind::Document);
