#pragma once
// Start-up: the data folder from app_path.txt, the database file, and the
// business details copied into the shared state; the backup copy on exit.

#include "data/attempt.h"
#include "data/engine.h"

#include <QDate>

#include <QString>

#include <functional>

// The name of the file in the working folder that holds the data folder path.
inline constexpr const char* AppPathFileName = "app_path.txt";
inline constexpr const char* DatabaseFileName = "dat_clinic.abs";

// The data folder written in app_path.txt: the file's whole content; only
// line breaks at its end are dropped (an editor adds one), and a path
// without its final separator is read as the folder it names. Refused when
// the file cannot be read or names no folder.
Attempt<QString> ReadDataFolder(const QString& workingFolder);
// A folder path with its final separator ("/", or "\" for a path written
// with backslashes only).
QString WithFinalSeparator(const QString& folder);

// Asked before start-up makes a new database (the question names it);
// true to make it. Without one, start-up never makes a database.
using ConfirmNewDatabase = std::function<bool(const QString& question)>;

// Fills the shared state: DataFolder, DatabaseFile, the server that
// database.ini names (Database), the connection settings, the business
// details; brings a database of an older version up to the current tables
// (one that is current is only read). A database that is not there (or a
// server database without tables) is made only when confirm says so; a file
// that is empty, of another program or no database at all is refused and
// left as it is. The user's level starts at 0. Refused at the first failing
// step (a database failure kept with its kind); the values found before it
// stay set.
AttemptStatus LoadStartup(const QString& workingFolder, const ConfirmNewDatabase& confirm = {});

class Connection;
// Reads the clinic's settings (quorvexsys) into the shared state
// (HoldClinicSettings; BusinessRead then true). Refused with the failure
// when the row cannot be read.
AttemptStatus ReadBusinessDetails(const Connection& c);

// Makes a new clinic's database (tables and starting rows, no user yet)
// where the location names one: a file only where no file of that name is
// (made beside it and put in place whole), a server database only when it
// holds no table.
AttemptStatus CreateNewDatabase(const DatabaseLocation& where);
// The question asked before a new database is made there.
QString NewDatabaseQuestion(const DatabaseLocation& where);

// DataFolder + "backup/dat_clinic" + the day of the month + ".abs".
QString BackupFileName(const QString& dataFolder, const QDate& today);
// The backup of today in another folder (the second backup folder, or one
// named on the command line): the folder, given with or without its final
// separator, + "dat_clinic" + the day of the month + ".abs" (a server's:
// + the database + the day + ".dump").
QString BackupFileIn(const QString& folder, const QDate& today, const DatabaseLocation& where = {});

class Progress;

// Writes a consistent snapshot of the database (taken through SQLite, so a
// write in progress on another computer is never half copied) to the backup
// copy of today, replacing an older copy of the same day number once the
// new one passed the engine's integrity check (a copy that fails it is told
// and not kept: the older copy stays). Creates the backup folder when it is
// missing; the copy takes no wider permissions than the database. Refused
// in the program's words; a copy found damaged, or an engine's failure,
// keeps its failure (Damaged for damage), the older copy untouched. Runs on
// any thread (its connection is its own); the pages copied and the check
// are reported to progress, and stopped there nothing is kept
// (CancelledRefusal()).
AttemptStatus BackupDatabase(const QString& databaseFile, const QString& backupFile, Progress* progress = nullptr);

// The backup of a server database: pg_dump's custom format into
// DataFolder + "backup/" + the database + the day of the month + ".dump",
// the password read by pg_dump as by every PostgreSQL client. Refused when
// pg_dump is not installed or fails; stopped through progress, pg_dump is
// ended and nothing is kept.
QString ServerBackupFileName(const QString& dataFolder, const QString& database, const QDate& today);
AttemptStatus BackupServerDatabase(const DatabaseLocation& server, const QString& backupFile, Progress* progress = nullptr);

// One backup copy written: the file and its size in bytes, or why it was not.
struct BackupCopy {
    QString file;
    qint64 size = 0;
    QString refused; // empty when written
};

// Today's backup in every place: the first file is made from the database
// (the file through the engine, a server by pg_dump); each other one is a
// copy of that finished first file (another disk, a USB drive). Refused
// when the first cannot be made (or the work was stopped: then no place
// keeps a new copy); an other place that fails is told in its BackupCopy
// and does not undo the first.
Attempt<QList<BackupCopy>> BackupToPlaces(const DatabaseLocation& where, const QString& databaseFile,
                                          const QStringList& files, Progress* progress = nullptr);

// The backup files of today for the data folder: backup/ under it, and the
// second backup folder when one is set (the clinic's settings).
QStringList TodaysBackupFiles(const QString& dataFolder, const DatabaseLocation& where, const QString& secondFolder,
                              const QDate& today);

// What the person is told after a backup: each file with its size, and
// each place that failed with its reason.
QString BackupDoneText(const QList<BackupCopy>& copies);
