#pragma once
// Upkeep of the database file: compact (rebuild the file) and repair
// (rebuild the indexes, then the engine's integrity check), each only when
// no one else is using the file and after a copy of it is kept; the window
// that runs them; the window that chooses the data folder; and
// "velinka maintain compact|repair|check-numbers".

#include "data/connection.h"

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
        Done,      // the operation ran; for repair, log holds the check's findings (empty when sound)
        InUse,     // another computer or window is using the file: nothing was done
        NoCopy,    // the copy could not be written: nothing was done
        Failed,    // the file cannot be opened, or the operation failed (message)
    } result = Failed;
    QString message; // Thai, for InUse, NoCopy and Failed
    QString log;     // repair: the integrity check's lines other than "ok"
    QString copy;    // the copy kept before the operation
};

// The copy kept before an operation: "backup/dat_clinic_before_<what>.abs"
// beside the database file.
QString MaintenanceCopyFile(const QString& databaseFile, const QString& what);
// The text told when another connection holds the file.
QString FileInUseText();

MaintenanceOutcome CompactDatabase(const QString& databaseFile);
MaintenanceOutcome RepairDatabase(const QString& databaseFile);
// The same on a server: its own VACUUM (ANALYZE), or REINDEX DATABASE; the
// server keeps its data safe meanwhile, so no copy is made and other
// computers may go on working.
MaintenanceOutcome MaintainServerDatabase(const DatabaseLocation& server, bool repair);

// The maintenance window: "Compact", "Repair", the business name of the
// file just processed, "เลิก". It reads app_path.txt in workingFolder again
// before each operation.
class TMaintenance : public QWidget {
    Q_OBJECT
public:
    explicit TMaintenance(const QString& workingFolder = QString(), QWidget* parent = nullptr);

    void compact();
    void repair();

private:
    // Steps common to both: the file named by app_path.txt now, the buttons
    // off; empty (the reason told) when there is none.
    QString prepare();
    void showBusinessName(const QString& file);
    void finish(const MaintenanceOutcome& outcome, bool repairing);

    QString workingFolder_;
    QPushButton* compact_;
    QPushButton* repair_;
    QLineEdit* business_;
};

// The data folder chosen for the next start: the content of app_path.txt,
// "ใช้ค่า Default", "ทดสอบการติดต่อ", "บันทึกเข้าระบบ".
class TSelectDatabase : public QWidget {
    Q_OBJECT
public:
    explicit TSelectDatabase(const QString& workingFolder = QString(), QWidget* parent = nullptr);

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

// "velinka maintain compact|repair|check-numbers" on the database of the
// shared state: 0 done, 1 refused or failed, 2 a usage error.
int RunMaintainCommand(const QStringList& args, QTextStream& out, QTextStream& err);
