#include "app/maintenance.h"

#include "app/numbercheck.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <QVBoxLayout>

namespace {

// How long the operations wait for another connection's lock before they
// give up and say the file is in use.
constexpr int InUseWaitMs = 300;

MaintenanceOutcome outcome(MaintenanceOutcome::Result r, const QString& message = {})
{
    MaintenanceOutcome o;
    o.result = r;
    o.message = message;
    return o;
}

bool isBusy(const QSqlError& e)
{
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6") || code.startsWith(QLatin1String("5")) ||
           e.text().contains(QLatin1String("locked"), Qt::CaseInsensitive);
}

// Holds the whole file for one operation: no other connection reads or
// writes while it is held; the copy is taken under it.
class Alone {
public:
    explicit Alone(const Connection& c) : c_(c) {}
    ~Alone() { release(); }

    // Takes the file; InUse when another connection holds any lock on it.
    MaintenanceOutcome take()
    {
        QSqlQuery q(c_.db());
        q.exec(QStringLiteral("PRAGMA busy_timeout = %1").arg(InUseWaitMs));
        if (!q.exec(QStringLiteral("BEGIN EXCLUSIVE"))) {
            if (isBusy(q.lastError())) return outcome(MaintenanceOutcome::InUse, FileInUseText());
            return outcome(MaintenanceOutcome::Failed, q.lastError().text());
        }
        held_ = true;
        return outcome(MaintenanceOutcome::Done);
    }
    bool commit()
    {
        if (!held_) return true;
        QSqlQuery q(c_.db());
        held_ = false;
        return q.exec(QStringLiteral("COMMIT"));
    }
    void release()
    {
        if (!held_) return;
        QSqlQuery q(c_.db());
        q.exec(QStringLiteral("ROLLBACK"));
        held_ = false;
    }

private:
    const Connection& c_;
    bool held_ = false;
};

// A byte copy of the file while no one can write to it (a damaged file
// copies as it is, which a snapshot through the engine could not promise).
MaintenanceOutcome keepCopy(const QString& file, const QString& copy)
{
    const QFileInfo target(copy);
    if (!QDir().mkpath(target.absolutePath()))
        return outcome(MaintenanceOutcome::NoCopy, QStringLiteral("สร้างโฟลเดอร์ %1 ไม่ได้ จึงยังไม่ได้ทำงาน").arg(target.absolutePath()));
    QFile::remove(copy);
    if (!QFile::copy(file, copy))
        return outcome(MaintenanceOutcome::NoCopy,
                       QStringLiteral("สำรองแฟ้มข้อมูลไว้ที่ %1 ไม่ได้ จึงยังไม่ได้ทำงาน").arg(copy));
    MaintenanceOutcome o = outcome(MaintenanceOutcome::Done);
    o.copy = copy;
    return o;
}

// Opens the file (never creating one) and takes it alone, with its copy kept.
MaintenanceOutcome openAlone(const QString& file, const QString& what, const Connection& c, Alone& alone)
{
    if (!c.isOpen()) {
        // Another connection's exclusive lock keeps this one from opening.
        if (c.openFailure().kind == FailureKind::Busy) return outcome(MaintenanceOutcome::InUse, FileInUseText());
        return outcome(MaintenanceOutcome::Failed, FailureMessage(c.openFailure()));
    }
    MaintenanceOutcome taken = alone.take();
    if (taken.result != MaintenanceOutcome::Done) return taken;
    return keepCopy(file, MaintenanceCopyFile(file, what));
}

MaintenanceOutcome missingFile(const QString& file)
{
    return outcome(MaintenanceOutcome::Failed, QStringLiteral("ไม่พบแฟ้มข้อมูล %1").arg(file));
}

} // namespace

QString MaintenanceCopyFile(const QString& databaseFile, const QString& what)
{
    return QFileInfo(databaseFile).absolutePath() + QStringLiteral("/backup/dat_clinic_before_%1.abs").arg(what);
}

QString FileInUseText()
{
    return QStringLiteral("ขณะนี้ มีเครื่องอื่นหรือหน้าต่างอื่นกำลังใช้ฐานข้อมูลอยู่ "
                          "กรุณาปิดโปรแกรมที่เครื่องอื่นและหน้าต่างอื่นก่อน แล้วทำใหม่อีกครั้ง ...");
}

MaintenanceOutcome CompactDatabase(const QString& file)
{
    if (!QFileInfo::exists(file)) return missingFile(file);
    Connection c(file);
    Alone alone(c);
    MaintenanceOutcome o = openAlone(file, QStringLiteral("compact"), c, alone);
    if (o.result != MaintenanceOutcome::Done) return o;
    // VACUUM runs outside a transaction: the lock is let go and VACUUM takes
    // it again at once; a connection that slipped in between makes it busy.
    alone.release();
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("VACUUM"))) {
        const QString copy = o.copy;
        o = isBusy(q.lastError()) ? outcome(MaintenanceOutcome::InUse, FileInUseText())
                                  : outcome(MaintenanceOutcome::Failed, q.lastError().text());
        o.copy = copy;
    }
    return o;
}

MaintenanceOutcome RepairDatabase(const QString& file)
{
    if (!QFileInfo::exists(file)) return missingFile(file);
    Connection c(file);
    Alone alone(c);
    MaintenanceOutcome o = openAlone(file, QStringLiteral("repair"), c, alone);
    if (o.result != MaintenanceOutcome::Done) return o;
    {
        QSqlQuery q(c.db());
        if (!q.exec(QStringLiteral("REINDEX")) || !alone.commit()) {
            const QString copy = o.copy;
            o = outcome(MaintenanceOutcome::Failed, q.lastError().text());
            o.copy = copy;
            return o;
        }
    }
    QSqlQuery check(c.db());
    QStringList findings;
    if (!check.exec(QStringLiteral("PRAGMA integrity_check"))) {
        findings << check.lastError().text();
    } else {
        while (check.next()) {
            const QString line = check.value(0).toString();
            if (line != QLatin1String("ok")) findings << line;
        }
    }
    o.log = findings.join(QLatin1Char('\n'));
    return o;
}

// --- The maintenance window -------------------------------------------------

TMaintenance::TMaintenance(const QString& workingFolder, QWidget* parent)
    : QWidget(parent), workingFolder_(workingFolder.isEmpty() ? QDir::currentPath() : workingFolder)
{
    setObjectName(QStringLiteral("TMaintenance"));
    setWindowTitle(QStringLiteral("ตรวจซ่อมฐานข้อมูล"));
    auto* layout = new QGridLayout(this);
    compact_ = makeButton(this, "btnCompact", QStringLiteral("Compact"));
    repair_ = makeButton(this, "btnRepair", QStringLiteral("Repair"));
    layout->addWidget(compact_, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("สำหรับแก้ไขฐานข้อมูลที่มีขนาดโตผิดปกติ"), this), 0, 1);
    layout->addWidget(repair_, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("สำหรับแก้ไขฐานข้อมูลที่มีปัญหา Index ไม่สามารถค้นหาข้อมูลได้"), this), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("สถานประกอบการ"), this), 2, 0);
    business_ = makeLineEdit(this, "edBusiness");
    business_->setReadOnly(true);
    layout->addWidget(business_, 2, 1);
    QPushButton* close = makeButton(this, "btnClose", QStringLiteral("เลิก"));
    layout->addWidget(close, 3, 1, Qt::AlignRight);
    for (QPushButton* b : {compact_, repair_, close}) b->setAutoDefault(true);
    connect(compact_, &QPushButton::clicked, this, &TMaintenance::compact);
    connect(repair_, &QPushButton::clicked, this, &TMaintenance::repair);
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
}

QString TMaintenance::prepare()
{
    QString error;
    const QString folder = ReadDataFolder(workingFolder_, &error);
    compact_->setEnabled(false);
    repair_->setEnabled(false);
    if (folder.isEmpty()) {
        messages().error(error.isEmpty() ? QStringLiteral("แฟ้ม app_path.txt ว่างเปล่า") : error);
        return {};
    }
    const QString file = folder + QString::fromLatin1(DatabaseFileName);
    // A database.ini in the folder names the server to maintain instead.
    DatabaseLocation where;
    if (!ReadDatabaseIni(folder, file, &where, &error)) {
        messages().error(error);
        return {};
    }
    if (!where.isServer() && !QFileInfo::exists(file)) {
        messages().error(QStringLiteral("ไม่พบแฟ้มข้อมูล %1").arg(file));
        return {};
    }
    shared().DataFolder = folder;
    shared().DatabaseFile = file;
    shared().Database = where;
    return file;
}

void TMaintenance::showBusinessName(const QString& file)
{
    Connection c(shared().Database.isServer() ? shared().Database : DatabaseLocation::embedded(file));
    const DbResult<std::optional<QVariant>> name = FetchValue(c, QStringLiteral("Select of_name from quorvexsys"));
    if (!name) {
        TellFailure(name.failure());
        return;
    }
    business_->setText(name->value_or(QVariant()).toString());
}

void TMaintenance::finish(const MaintenanceOutcome& o, bool repairing)
{
    switch (o.result) {
    case MaintenanceOutcome::Done:
        if (repairing && !o.log.isEmpty()) {
            messages().error(o.log);
            messages().information(o.log);
        } else {
            messages().information(QStringLiteral("เสร็จแล้ว ..."));
        }
        compact_->setEnabled(true);
        repair_->setEnabled(true);
        return;
    case MaintenanceOutcome::InUse:
    case MaintenanceOutcome::NoCopy:
        // Nothing was done: the user may try again.
        messages().information(o.message);
        compact_->setEnabled(true);
        repair_->setEnabled(true);
        return;
    case MaintenanceOutcome::Failed:
        messages().error(o.message);
        if (repairing) {
            compact_->setEnabled(true);
            repair_->setEnabled(true);
        }
        return;
    }
}

void TMaintenance::compact()
{
    const QString file = prepare();
    if (file.isEmpty()) return;
    const MaintenanceOutcome o =
        shared().Database.isServer() ? MaintainServerDatabase(shared().Database, false) : CompactDatabase(file);
    // A file in use was not touched (and cannot be read now).
    if (o.result != MaintenanceOutcome::InUse) showBusinessName(file);
    finish(o, false);
}

void TMaintenance::repair()
{
    const QString file = prepare();
    if (file.isEmpty()) return;
    const MaintenanceOutcome o =
        shared().Database.isServer() ? MaintainServerDatabase(shared().Database, true) : RepairDatabase(file);
    // A file in use was not touched (and cannot be read now).
    if (o.result != MaintenanceOutcome::InUse) showBusinessName(file);
    finish(o, true);
}

MaintenanceOutcome MaintainServerDatabase(const DatabaseLocation& server, bool repair)
{
    MaintenanceOutcome o;
    const Connection c(server);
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

TSelectDatabase::TSelectDatabase(const QString& workingFolder, QWidget* parent)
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
    connect(useDefault, &QPushButton::clicked, this, [this] { path_->setPlainText(shared().DataFolder); });
    connect(testButton, &QPushButton::clicked, this, &TSelectDatabase::test);
    connect(saveButton, &QPushButton::clicked, this, &TSelectDatabase::save);
}

void TSelectDatabase::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (loaded_) return;
    loaded_ = true;
    QString error;
    path_->setPlainText(ReadDataFolder(workingFolder_, &error));
}

QString TSelectDatabase::folder() const
{
    QString text = path_->toPlainText();
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r'))) text.chop(1);
    return text;
}

bool TSelectDatabase::test()
{
    const QString file = folder() + QString::fromLatin1(DatabaseFileName);
    const QString unreachable = QStringLiteral("ติดต่อไม่ได้ ...");
    // The folder's database.ini may name a server; opening a file that is
    // not there would create an empty database in the folder tested.
    DatabaseLocation where;
    QString error;
    if (folder().isEmpty() || !ReadDatabaseIni(folder(), file, &where, &error) ||
        (!where.isServer() && !QFileInfo(file).isFile())) {
        result_->setText(unreachable);
        if (!error.isEmpty()) messages().error(error);
        return false;
    }
    Connection c(where);
    const DbResult<std::optional<QVariant>> name = FetchValue(c, QStringLiteral("select of_name from quorvexsys"));
    const bool reached = name && name->has_value();
    result_->setText(reached ? QStringLiteral("ติดต่อได้ ...") : unreachable);
    if (!name) TellFailure(name.failure());
    return reached;
}

bool TSelectDatabase::save()
{
    // Written as start-up reads it: the folder, without a line break after it.
    QFile f(QDir(workingFolder_).filePath(QString::fromLatin1(AppPathFileName)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(folder().toUtf8()) < 0) {
        messages().error(QStringLiteral("บันทึกแฟ้ม %1 ไม่ได้ : %2").arg(f.fileName(), f.errorString()));
        return false;
    }
    f.close();
    closeWindow(this);
    return true;
}

// --- velinka maintain -------------------------------------------------------

int RunMaintainCommand(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const QString what = args.value(0);
    const QString file = shared().DatabaseFile;
    if (args.size() != 1 || !(what == QLatin1String("compact") || what == QLatin1String("repair") ||
                              what == QLatin1String("check-numbers"))) {
        err << "usage: velinka maintain compact|repair|check-numbers\n";
        return 2;
    }
    if (what == QLatin1String("check-numbers")) {
        Connection c;
        const DbResult<QStringList> numbers = RecomputeDocumentNumbers(c);
        if (!numbers) {
            err << "velinka maintain check-numbers: " << FailureMessage(numbers.failure()) << "\n";
            return 1;
        }
        const char* const columns[] = {"QUE_SRV_N", "QUE_SRV_V", "QUE_ORD_N", "QUE_ORD_V"};
        for (int i = 0; i < numbers->size() && i < 4; ++i) out << columns[i] << " " << numbers->at(i) << "\n";
        return 0;
    }
    const bool compact = what == QLatin1String("compact");
    const MaintenanceOutcome o = shared().Database.isServer() ? MaintainServerDatabase(shared().Database, !compact)
                                 : compact                    ? CompactDatabase(file)
                                                              : RepairDatabase(file);
    if (o.result != MaintenanceOutcome::Done) {
        err << "velinka maintain " << what << ": " << o.message << "\n";
        return 1;
    }
    if (!o.copy.isEmpty()) out << "copy kept: " << o.copy << "\n";
    if (!o.log.isEmpty()) {
        err << o.log << "\n";
        return 1;
    }
    out << "เสร็จแล้ว ...\n";
    return 0;
}
