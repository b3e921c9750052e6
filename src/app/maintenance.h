#pragma once
// Upkeep of the database file: compact (rebuild the file), repair (the
// engine's integrity check, the indexes rebuilt, what was found and what is
// left told), restore (a backup put in place of the file) and the full
// check; each of the first three only while no other computer, and no other
// window, uses the file, and after a dated copy of it is kept in backup/.
// The copies are taken through the engine, never with a second handle on
// the file (closing one would drop the locks that keep others out). The
// window that runs them; the window that chooses the data folder; and
// "velinka maintain compact|repair|restore FILE|check|check-numbers|create".

#include "data/connection.h"
#include "data/progress.h"
#include "platform/print/printcommand.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTextStream;

struct MaintenanceOutcome {
    enum Result {
        Done,      // the operation ran; for repair, log tells what was found and mended (empty when sound)
        InUse,     // another computer or window is using the file: nothing was done
        NoCopy,    // the copy could not be written: nothing was done
        Failed,    // the file cannot be opened, is not the program's, or the operation failed (message)
        Stopped,   // stopped at the user's request: the file is as it was (a copy kept before may stay)
    } result = Failed;
    QString message; // Thai, for InUse, NoCopy and Failed
    QString log;     // repair: what the check found, what the repair mended and what is left
    QString copy;    // the copy kept before the operation
    bool damaged = false; // repair and check: damage is left that only a backup can mend
};

// The copy kept before an operation, dated so that none replaces another:
// "backup/dat_clinic_before_<what>_<yyyymmdd-hhmmss, Buddhist era>.abs"
// beside the database file.
QString MaintenanceCopyFile(const QString& databaseFile, const QString& what,
                            const QDateTime& when = QDateTime::currentDateTime());
// The text told when another connection holds the file.
QString FileInUseText();

// The long ones report to progress (the copy kept, the rebuild, the
// backup's check and its pages put in place) and stop there when asked,
// the file then as it was; they run on any thread (their connections are
// their own).
MaintenanceOutcome CompactDatabase(const QString& databaseFile, Progress* progress = nullptr);
MaintenanceOutcome RepairDatabase(const QString& databaseFile);
// Puts the backup `backupFile` in place of the database file: refused while
// any computer or window uses the file, and for a backup that is not a
// sound database of the program. The current file first recovers its own
// journal (an interrupted save rolled back) and is kept in backup/; the
// backup is then written into it through the engine, so no journal left
// beside the file can ever be played into the restored data.
MaintenanceOutcome RestoreDatabase(const QString& databaseFile, const QString& backupFile, Progress* progress = nullptr);

// Makes today's backup in the places given, with the progress dialog over
// `parent` (titled `title`), and tells the person how it went: each file
// with its size, a stop (the older copies stay), or why it failed.
bool BackUpAndTell(QWidget* parent, const QString& title, const DatabaseLocation& where, const QString& databaseFile,
                   const QStringList& files);
// The engine's full integrity check of the database; damaged with the
// findings in log.
MaintenanceOutcome CheckDatabase(const QString& databaseFile);
// The same on a server: its own VACUUM (ANALYZE), or REINDEX DATABASE; the
// server keeps its data safe meanwhile, so no copy is made and other
// computers may go on working.
MaintenanceOutcome MaintainServerDatabase(const DatabaseLocation& server, bool repair);

// The maintenance window: "Compact", "Repair", the business name of the
// file just processed, "เลิก". It reads app_path.txt in workingFolder again
// before each operation.
class MaintenanceScreen : public QWidget {
    Q_OBJECT
public:
    explicit MaintenanceScreen(const QString& workingFolder = QString(), QWidget* parent = nullptr);

    void compact();
    void repair();
    // "Restore": asks for the backup file, then restoreFrom().
    void restore();
    // Puts that backup in place, after the user confirmed it (administrators only).
    void restoreFrom(const QString& backupFile);
    // "Backup": today's backup, into backup/ and the second backup folder.
    void backupNow();
    // The backups there are (backup/ and the second backup folder), newest first.
    void listBackups();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Steps common to both: the file named by app_path.txt now, the buttons
    // off; empty (the reason told) when there is none.
    QString prepare();
    void showBusinessName(const QString& file);
    void finish(const MaintenanceOutcome& outcome, bool repairing);
    // The second backup folder the settings of the file name (empty when none or unread).
    QString secondBackupFolder() const;
    void enableButtons(bool on);

    QString workingFolder_;
    QPushButton* compact_;
    QPushButton* repair_;
    QPushButton* restore_;
    QPushButton* backup_;
    QLineEdit* business_;
    class QTableWidget* backups_;
};

// The data folder chosen for the next start: the content of app_path.txt,
// "ใช้ค่า Default", "ทดสอบการติดต่อ", "บันทึกเข้าระบบ".
class SelectDatabaseScreen : public QWidget {
    Q_OBJECT
public:
    explicit SelectDatabaseScreen(const QString& workingFolder = QString(), QWidget* parent = nullptr);

    // "ทดสอบการติดต่อ": true when the folder holds a database with a business row.
    bool test();
    // "บันทึกเข้าระบบ": writes app_path.txt and closes the window.
    bool save();

protected:
    void showEvent(QShowEvent* e) override;

private:
    QString folder() const;

    QString workingFolder_;
    bool loaded_ = false;
    QPlainTextEdit* path_;
    QLabel* result_;
};

// "velinka maintain compact|repair|restore FILE|check|check-numbers|create|
// backup [--to FOLDER]" on the data folder of app_path.txt in workingFolder:
// 0 done (for check: the file is sound), 1 refused or failed (check:
// damaged), 2 a usage error. Long work shows its progress on stderr when
// that is a terminal, and Ctrl+C stops it cleanly.
// "backup" writes today's backup into backup/ of the data folder and the
// second backup folder of the settings; with --to, into that folder only
// (one that is there: a drive not plugged in is refused).
// With a gate, every one but "create" lets the person in (administrators:
// repair, check and restore let the owner of a file too damaged to read
// its users in) once its arguments are read and before it touches the
// file; refused, the gate's exit code. Without one, the caller let them in.
int RunMaintainCommand(const QString& workingFolder, const QStringList& args, QTextStream& out, QTextStream& err);
int RunMaintainCommand(const QString& workingFolder, const QStringList& args, QTextStream& out, QTextStream& err,
                       const CommandGate& gate);
