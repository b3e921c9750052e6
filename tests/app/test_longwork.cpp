// Long work: the progress it reports, stopping it (nothing half-written is
// left), the progress dialog, and the backups a clinic relies on: today's
// copy in backup/ and in the second backup folder, and
// "velinka maintain backup [--to FOLDER]" for a scheduled job.

#include "app/maintenance.h"
#include "app/startup.h"
#include "data/onlinebackup.h"
#include "data/progress.h"
#include "platform/print/printpreview.h"
#include "platform/print/renderer.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/progressdialog.h"
#include "support/fixture.h"
#include "support/sql.h"
#include "support/refusal.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

// A document of many pages of text, as a long report prints.
PageDocument longDocument(int pages)
{
    PageDocument d;
    d.title = QStringLiteral("รายงานยาว");
    for (int n = 1; n <= pages; ++n) {
        DocumentPage page;
        page.number = n;
        for (int line = 0; line < 40; ++line) {
            PageItem item;
            item.rect = QRectF(10, 10 + line * 6, 180, 6);
            item.text = QStringLiteral("หน้า %1 บรรทัด %2 ค่าตรวจรักษา").arg(n).arg(line);
            page.items << item;
        }
        d.pages << page;
    }
    return d;
}

// The files of a folder, hidden temporary ones included.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}



// Opens the file with IfMissing::Fail, so a file that is not there is not quietly created empty,
// and returns the names in customer-number order so that two databases holding the same rows
// compare equal as lists.
QStringList customerNames(const QString& file)
{
    const Connection c(file, IfMissing::Fail);
    QSqlQuery q(c.db());
    QStringList rows;
    q.exec(QStringLiteral("select CUST_NAME from customer order by CUST_NO"));
    while (q.next()) rows << q.value(0).toString();
    return rows;
}

// Enough rows that the copies take many steps of the engine.
void addCustomers(const Connection& c, int count)
{
    // The recursive query counts i from 1 to count; printf('%06d', i) turns 7 into 000007, so the
    // numbers sort as text in number order, and hex(randomblob(400)) gives each row 800 characters
    // of address so that 3000 rows fill many pages.
    execOrDie(c, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1)"
                          " INSERT INTO customer (CUST_NO, CUST_NAME, CUST_ADD1) SELECT printf('%06d', i), 'ลูกค้า ' || i,"
                          " hex(randomblob(400)) FROM n")
               .arg(count));
}

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestLongWork : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pdfReportsEveryPage();
    void stoppedPdfLeavesNoFile();
    void dialogShowsProgressAndCancels();
    void dialogRunsWorkOffTheInterfaceThread();
    void stoppedBackupKeepsTheOlderCopy();
    void stoppedCompactLeavesTheFileAsItWas();
    void stoppedRestoreLeavesTheFileAsItWas();
    void backupCommand_data();
    void backupCommand();
    void secondFolderGetsItsCopy();
    void sizesAreTold_data();
    void sizesAreTold();
};

void TestLongWork::pdfReportsEveryPage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    QList<qint64> done;
    qint64 total = 0;
    // Only reports with a known total are kept, so any report made before the page count is set is
    // ignored; the test then expects one report per page.
    Progress progress([&](const Progress& p) {
        const Progress::State s = p.state();
        if (s.total > 0) {
            done << s.done;
            total = s.total;
        }
    });
    // Comparing the refusal text with an empty string, rather than testing the status, makes a
    // failure print why the PDF was refused.
    QCOMPARE(WhyRefused(writePdf(longDocument(12), file, &progress)), QString());
    QVERIFY(QFile::exists(file));
    QCOMPARE(total, 12);
    QCOMPARE(done.size(), 12);
    QCOMPARE(done.last(), 12);
    // The done counts must never go down; with 12 reports ending at 12 this means one report after
    // each page.
    QVERIFY(std::is_sorted(done.cbegin(), done.cend()));
}

// Stopped halfway, the PDF is not there (nor its temporary file), and a PDF
// of that name written before stays as it was.
void TestLongWork::stoppedPdfLeavesNoFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    // The callback gets a const Progress, so it casts that away to cancel from inside the report;
    // with 20 pages, this stops after the fifth.
    Progress progress([](const Progress& p) {
        if (p.state().done >= 5) const_cast<Progress&>(p).cancel();
    });
    const AttemptStatus written = writePdf(longDocument(20), file, &progress);
    QVERIFY(!written);
    QVERIFY(IsCancelled(written.refusal()));
    // An empty folder shows that neither the PDF nor any temporary file of it was left.
    QCOMPARE(filesIn(dir.path()), QStringList());

    // A complete two-page PDF is written first, without a Progress, so that the stopped run below
    // has an earlier file to keep.
    QVERIFY(writePdf(longDocument(2), file));
    const QByteArray before = FileDigest(file);
    Progress again([](const Progress& p) {
        if (p.state().done >= 1) const_cast<Progress&>(p).cancel();
    });
    QVERIFY(IsCancelled(writePdf(longDocument(20), file, &again).refusal()));
    // The same digest and a folder holding only long.pdf show that the earlier file is not touched
    // unless the new one is finished.
    QCOMPARE(FileDigest(file), before);
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("long.pdf")});
}

// The dialog shows the step's words and how far the work is; its cancel
// button asks the work to stop, and the caller gets the work's result.
void TestLongWork::dialogShowsProgressAndCancels()
{
    // A delay of 0 makes the dialog appear at once instead of after the usual wait; 500 is set
    // back afterwards so later tests see the normal delay.
    SetProgressDialogDelayMs(0);
    QString shownText;
    int shownValue = -1;
    // The timer fires while RunWithProgressFor is still waiting, so this test depends on that call
    // keeping the interface's events flowing.
    QTimer look;
    look.setInterval(10);
    connect(&look, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != QLatin1String("ProgressDialog") || !w->isVisible()) continue;
            auto* text = w->findChild<QLabel*>(QStringLiteral("progressText"));
            auto* bar = w->findChild<QProgressBar*>(QStringLiteral("progressBar"));
            // Returning, not continuing, waits for the next tick when the bar has not yet shown
            // the first report.
            if (!text || !bar || bar->value() <= 0) return; // not refreshed yet
            shownText = text->text();
            shownValue = bar->value();
            // The timer is stopped before the click so the cancel button is pressed only once.
            look.stop();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnCancel")), Qt::LeftButton);
        }
    });
    look.start();
    const QString result = RunWithProgressFor(nullptr, QStringLiteral("งานยาว"), [](Progress& p) {
        p.step(QStringLiteral("กำลังทำงานยาว"));
        // 25 of 100 must show as 250 on the bar, which counts in thousandths.
        p.report(25, 100);
        // Runs until asked to stop (the test fails by its timeout otherwise).
        while (!p.cancelled()) QThread::msleep(5);
        return QStringLiteral("stopped at 25");
    });
    SetProgressDialogDelayMs(500);
    QCOMPARE(result, QStringLiteral("stopped at 25"));
    QCOMPARE(shownText, QStringLiteral("กำลังทำงานยาว"));
    QCOMPARE(shownValue, 250); // thousandths
    // After the result comes back, no progress dialog may still be visible.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QLatin1String("ProgressDialog") || !w->isVisible());
}

void TestLongWork::dialogRunsWorkOffTheInterfaceThread()
{
    QThread* ran = nullptr;
    // The work records its own thread, which must differ from the test's thread that runs the
    // interface.
    RunWithProgress(nullptr, QStringLiteral("งาน"), [&](Progress&) { ran = QThread::currentThread(); });
    QVERIFY(ran);
    QVERIFY(ran != QThread::currentThread());
}

void TestLongWork::stoppedBackupKeepsTheOlderCopy()
{
    if (OnTestServer()) QSKIP("the file's backup");
    DataFolderFixture f;
    addCustomers(f.db(), 3000);
    // The dated name lies in the data folder's backup/ subfolder, which is the folder listed at
    // the end of the loop.
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 7));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    const QByteArray before = FileDigest(backup);
    // Changing every name makes a new backup differ from the old one, so an unchanged digest
    // proves the older copy was kept.
    execOrDie(f.db(), QStringLiteral("update customer set CUST_NAME = 'changed'"));
    // Stopped while the pages are copied, and while the copy is checked.
    for (const bool duringCheck : {false, true}) {
        // In the first round, the first report with progress outside the checking step cancels; in
        // the second, the first report whose text marks the check cancels.
        Progress progress([duringCheck](const Progress& p) {
            const Progress::State s = p.state();
            const bool checking = s.text.contains(QStringLiteral("ตรวจ"));
            if (checking == duringCheck && (checking || s.done > 0)) const_cast<Progress&>(p).cancel();
        });
        const AttemptStatus made = BackupDatabase(f.databaseFile(), backup, &progress);
        QVERIFY(!made);
        QVERIFY2(IsCancelled(made.refusal()), qPrintable(WhyRefused(made)));
        QCOMPARE(FileDigest(backup), before);
        // Only the dated backup may remain in backup/, so no temporary copy is left beside it.
        QCOMPARE(filesIn(f.folder() + QStringLiteral("backup")), QStringList{QFileInfo(backup).fileName()});
    }
}

void TestLongWork::stoppedCompactLeavesTheFileAsItWas()
{
    if (OnTestServer()) QSKIP("the file's compact");
    DataFolderFixture f;
    addCustomers(f.db(), 3000);
    // Deleting numbers above 001500 leaves 1500 rows and free pages that compaction can give back.
    execOrDie(f.db(), QStringLiteral("delete from customer where CUST_NO > '001500'"));
    const QStringList names = customerNames(f.databaseFile());
    // The fixture's connection is closed before the file is measured and compacted.
    f.closeConnection();
    const qint64 size = QFileInfo(f.databaseFile()).size();
    // Stopped once the rebuild has begun: it rolls back whole.
    Progress progress([](const Progress& p) {
        // Cancels at the first report whose step text names the compaction.
        if (p.state().text.contains(QStringLiteral("Compact"))) const_cast<Progress&>(p).cancel();
    });
    const MaintenanceOutcome o = CompactDatabase(f.databaseFile(), &progress);
    QCOMPARE(o.result, MaintenanceOutcome::Stopped);
    QCOMPARE(o.message, StoppedText());
    // The size and the rows must both match their values from before the compact was started.
    QCOMPARE(QFileInfo(f.databaseFile()).size(), size);
    QCOMPARE(customerNames(f.databaseFile()), names);
    // Not stopped, the same compact shrinks it.
    QCOMPARE(CompactDatabase(f.databaseFile()).result, MaintenanceOutcome::Done);
    QVERIFY(QFileInfo(f.databaseFile()).size() < size);
    QCOMPARE(customerNames(f.databaseFile()), names);
}

void TestLongWork::stoppedRestoreLeavesTheFileAsItWas()
{
    if (OnTestServer()) QSKIP("the file's restore");
    DataFolderFixture f;
    addCustomers(f.db(), 3000);
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 9));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    execOrDie(f.db(), QStringLiteral("update customer set CUST_NAME = 'after the backup'"));
    const QStringList now = customerNames(f.databaseFile());
    f.closeConnection();
    // Stopped while the backup's pages go in: one transaction, rolled back.
    Progress progress([](const Progress& p) {
        const Progress::State s = p.state();
        // Cancels only after the restore step has reported some pages done.
        if (s.text.contains(QStringLiteral("นำข้อมูลสำรองกลับมา")) && s.done > 0) const_cast<Progress&>(p).cancel();
    });
    const MaintenanceOutcome o = RestoreDatabase(f.databaseFile(), backup, &progress);
    QCOMPARE(o.result, MaintenanceOutcome::Stopped);
    QCOMPARE(customerNames(f.databaseFile()), now);
    // An empty list of findings means the rolled-back file still passes the integrity check.
    QVERIFY(IntegrityFindings(f.databaseFile())->isEmpty());
}

void TestLongWork::backupCommand_data()
{
    // The exit codes used below are 0 for a copy made, 1 for a refused folder and 2 for a command
    // line that gives the usage text.
    QTest::addColumn<QStringList>("args");   // after "velinka maintain backup"; "USB" is the other disk's folder
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("written");   // where today's copy is: "backup", "USB" or none
    QTest::addColumn<QString>("told");      // a piece of the refusal or usage
    QTest::newRow("default place") << QStringList{} << 0 << "backup" << "";
    QTest::newRow("--to a folder") << QStringList{"--to", "USB/"} << 0 << "USB" << "";
    QTest::newRow("--to without the final separator") << QStringList{"--to", "USB"} << 0 << "USB" << "";
    QTest::newRow("--to=folder") << QStringList{"--to=USB"} << 0 << "USB" << "";
    QTest::newRow("--to a folder that is not there") << QStringList{"--to", "USB/unplugged"} << 1 << "" << "ไม่พบโฟลเดอร์";
    QTest::newRow("--to the database file") << QStringList{"--to", "DATA/dat_clinic.abs"} << 1 << "" << "คือแฟ้มฐานข้อมูลเอง";
    QTest::newRow("--to the database's folder") << QStringList{"--to", "DATA"} << 1 << "" << "โฟลเดอร์ของแฟ้มฐานข้อมูลเอง";
    QTest::newRow("--to a plain file") << QStringList{"--to", "USB/note.txt"} << 1 << "" << "ไม่ใช่โฟลเดอร์";
    QTest::newRow("unknown option") << QStringList{"--zap"} << 2 << "" << "usage: velinka maintain";
    QTest::newRow("--to without a folder") << QStringList{"--to"} << 2 << "" << "usage: velinka maintain";
    QTest::newRow("two folders") << QStringList{"--to", "USB", "USB"} << 2 << "" << "usage: velinka maintain";
}

void TestLongWork::backupCommand()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, written);
    QFETCH(QString, told);
    if (OnTestServer()) QSKIP("the file's backup (the server's is pg_dump's)");
    DataFolderFixture f;
    QTemporaryDir usb;
    {
        // An empty note.txt gives the "plain file" row a file to point --to at.
        QFile note(usb.filePath(QStringLiteral("note.txt")));
        QVERIFY(note.open(QIODevice::WriteOnly));
    }
    // The placeholders become real paths: "USB" becomes the temporary folder, "DATA/" becomes the
    // fixture's folder text and a bare "DATA" becomes that folder's absolute path.
    for (QString& a : args) {
        a.replace(QStringLiteral("USB"), usb.path());
        a.replace(QStringLiteral("DATA/"), f.folder()).replace(QStringLiteral("DATA"), QDir(f.folder()).absolutePath());
    }
    f.closeConnection();
    // The digest is taken before the run so the test can check, at the end, that the command
    // changed nothing in the database file.
    const QByteArray database = FileDigest(f.databaseFile());
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(RunMaintainCommand(f.workingFolder(), QStringList{QStringLiteral("backup")} + args, out, err), code);
    out.flush();
    err.flush();
    // Both of today's possible copies are checked; each row expects at most one of them, and
    // neither when the command refuses.
    const QString inBackup = BackupFileName(f.folder(), QDate::currentDate());
    const QString inUsb = BackupFileIn(usb.path(), QDate::currentDate());
    QCOMPARE(QFile::exists(inBackup), written == QLatin1String("backup"));
    QCOMPARE(QFile::exists(inUsb), written == QLatin1String("USB"));
    if (!written.isEmpty()) {
        const QString file = written == QLatin1String("backup") ? inBackup : inUsb;
        QVERIFY(IntegrityFindings(file)->isEmpty());
        QCOMPARE(customerNames(file), customerNames(f.databaseFile()));
        // Told with its place and size, for the job's log.
        QVERIFY2(outText.contains(QFileInfo(file).absoluteFilePath() + QStringLiteral(" %1 bytes").arg(QFileInfo(file).size())),
                 qPrintable(outText));
    }
    if (!told.isEmpty()) QVERIFY2(errText.contains(told), qPrintable(errText));
    QCOMPARE(FileDigest(f.databaseFile()), database);
}

// The second backup folder of the settings gets the same copy, at exit,
// from the maintenance window and from the scheduled command; a folder
// that is gone is told and does not undo the first copy.
void TestLongWork::secondFolderGetsItsCopy()
{
    if (OnTestServer()) QSKIP("the file's backup");
    DataFolderFixture f;
    QTemporaryDir usb;
    // The second folder is written straight into the settings row, then the connection is closed
    // so the command works on the file alone.
    execOrDie(f.db(), QStringLiteral("update sevrsys set BACKUP_DIR2 = '%1'").arg(usb.path()));
    f.closeConnection();
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(RunMaintainCommand(f.workingFolder(), {QStringLiteral("backup")}, out, err), 0);
    const QString first = BackupFileName(f.folder(), QDate::currentDate());
    const QString second = BackupFileIn(usb.path(), QDate::currentDate());
    // Equal digests show the second folder holds the very same copy as backup/.
    QCOMPARE(FileDigest(second), FileDigest(first));
    QVERIFY(QFileInfo(second).size() > 0);

    // The maintenance window's "Backup" does the same and confirms both.
    QFile::remove(first);
    QFile::remove(second);
    {
        // The texts it collects are compared below with the single confirmation expected.
        ScriptedMessageService msgs;
        MaintenanceScreen screen(f.workingFolder());
        screen.show();
        screen.backupNow();
        // One message must name both copies with their sizes, first the copy in backup/ and then
        // the second folder's copy.
        QCOMPARE(msgs.texts(), QStringList{BackupDoneText({BackupCopy{first, QFileInfo(first).size(), {}},
                                                           BackupCopy{second, QFileInfo(second).size(), {}}})});
        QCOMPARE(FileDigest(second), FileDigest(first));
        // Both are listed with their dates.
        auto* list = screen.findChild<QTableWidget*>(QStringLiteral("backupList"));
        QVERIFY(list);
        QStringList listed;
        // Each row keeps the full path of its copy as user data in its first column.
        for (int row = 0; row < list->rowCount(); ++row) listed << list->item(row, 0)->data(Qt::UserRole).toString();
        QVERIFY(listed.contains(QFileInfo(first).absoluteFilePath()));
        QVERIFY(listed.contains(QFileInfo(second).absoluteFilePath()));
        // The first row's date column must contain a '/', so the date is written with separators.
        QVERIFY(list->item(0, 1)->text().contains(QLatin1Char('/')));
    }

    // The USB drive pulled out: the first copy is still made, the second told.
    const QString gone = usb.path();
    // Removing the temporary folder stands for a drive pulled out; the command then ends with 1
    // but still makes the copy in backup/.
    usb.remove();
    QFile::remove(first);
    outText.clear();
    errText.clear();
    QCOMPARE(RunMaintainCommand(f.workingFolder(), {QStringLiteral("backup")}, out, err), 1);
    err.flush();
    QVERIFY(QFile::exists(first));
    QVERIFY2(errText.contains(QStringLiteral("ไม่พบโฟลเดอร์")), qPrintable(errText));
}

void TestLongWork::sizesAreTold_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    // Sizes are counted in units of 1024: 413696 is 404 × 1024, giving "404.0 KB"; 52428800 is 50
    // × 1048576, giving "50.0 MB"; and 3 × 1024³ / 2 is 1610612736, giving "1.5 GB".
    QTest::newRow("bytes") << qint64(512) << "512 ไบต์";
    QTest::newRow("kilobytes") << qint64(413696) << "404.0 KB";
    QTest::newRow("megabytes") << qint64(52428800) << "50.0 MB";
    QTest::newRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 / 2 << "1.5 GB";
}

void TestLongWork::sizesAreTold()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    // Each row gives a byte count and the exact text expected for it.
    QCOMPARE(SizeText(bytes), text);
}

// Creates the application object the dialog and window tests need and runs every test slot; the
// moc include is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestLongWork)
#include "test_longwork.moc"
