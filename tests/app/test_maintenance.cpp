// Compact, repair, restore and the check of the database file, the database
// selection window and the document-number check.

#include "app/maintenance.h"
#include "app/numbercheck.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/database.h"
#include "data/fileusers.h"
#include "data/onlinebackup.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "support/fixture.h"
#include "support/sql.h"
#include "support/othercomputer.h"
#include "support/refusal.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>


namespace {

// A working folder whose app_path.txt names the fixture's data folder.
QString workingFolderFor(const QTemporaryDir& dir, const QString& dataFolder)
{
    // Writes the fixture's data folder, followed by CRLF, into app_path.txt and returns the
    // temporary folder, so a screen built on that folder finds the fixture's data. If the file
    // cannot be written, qFatal stops the whole run, since no test built on it could mean
    // anything.
    QFile f(dir.filePath(QStringLiteral("app_path.txt")));
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write app_path.txt");
    f.write(dataFolder.toUtf8() + "\r\n");
    return dir.path();
}

// The copies maintenance kept in the data folder's backup/.
QStringList copiesKept(const DataFolderFixture& f, const QString& what)
{
    // Only names of the form dat_clinic_before_<what>_*.abs are listed, sorted by name. For
    // example, what = "restore" matches dat_clinic_before_restore_<anything>.abs. f.folder() is
    // joined without a separator, so it must already end in one. If backup/ does not exist, the
    // list is empty.
    return QDir(f.folder() + QStringLiteral("backup"))
        .entryList({QStringLiteral("dat_clinic_before_%1_*.abs").arg(what)}, QDir::Files, QDir::Name);
}



// One statement inserts count customers numbered from to from + count - 1 with a recursive CTE.
// For example, from 301 and count 2000 give i = 301 to 2300. Each address is 100 random bytes
// written as 200 hex characters, so the rows fill real space in the file.
void addCustomers(const Connection& c, int from, int count)
{
    execOrDie(c, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i + 1 FROM n WHERE i < %2)"
                          " INSERT INTO customer (CUST_NO, CUST_NAME, CUST_ADD1) SELECT printf('%06d', i), 'ลูกค้า ' || i,"
                          " hex(randomblob(100)) FROM n")
               .arg(from)
               .arg(from + count - 1));
}

// Returns one "CUST_NO CUST_NAME" string per row, ordered by number. If the query fails, it
// returns a one-element list holding the error text, so a comparison with the expected rows fails
// and shows the reason.
QStringList customers(const QString& file)
{
    const Connection c(file, IfMissing::Fail);
    QSqlQuery q(c.db());
    QStringList rows;
    if (!q.exec(QStringLiteral("select CUST_NO || ' ' || CUST_NAME from customer order by CUST_NO"))) return {q.lastError().text()};
    while (q.next()) rows << q.value(0).toString();
    return rows;
}

// Random bytes over the middle of the file, as a failing disk leaves them.
void damage(const QString& file, qint64 bytes = 8192)
{
    // Opened read-write without truncation, so the file keeps its size and only the region written
    // below changes.
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite)) qFatal("cannot open %s", qPrintable(file));
    QByteArray noise(bytes, Qt::Uninitialized);
    // The fixed seed 29 gives the same noise on every run, so each damage test ends the same way
    // every time.
    QRandomGenerator rng(29);
    for (char& b : noise) b = char(rng.bounded(256));
    // The midpoint is rounded down to a multiple of 4096. For a 1,000,000-byte file the midpoint
    // is 500,000, and 500,000 / 4096 = 122, so writing starts at 499,712 and the default 8192
    // bytes end at 507,904, leaving the file's first bytes as they were.
    f.seek((f.size() / 2) / 4096 * 4096);
    f.write(noise);
}

} // namespace

// Each private slot is one Qt Test case, run in declaration order;
// restoreRefusesWhatIsNoSoundBackup_data supplies the rows that its matching test runs once each.
class TestMaintenance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repairOfASoundFile();
    void compactShowsTheBusinessName();
    void refusedWhileAnotherHoldsTheFile();
    void refusedWhileAnotherComputerHasItOpen();
    void repairSaysWhatItFoundAndMended();
    void damagedFileIsToldAsDamage();
    void checkFindsATrailChangedOutsideTheProgram();
    void checkFindsStockSumsChangedAndRepairMendsThem();
    void restoreAfterAComputerWasKilledMidSave();
    void restoreRefusesWhatIsNoSoundBackup_data();
    void restoreRefusesWhatIsNoSoundBackup();
    void restoreOverAFileThatIsNoDatabase();
    void restoreIsForAdministrators();
    void selectionTestsWithoutCreating();
    void numberCheck();
    void numberCheckWindow();
    void maintainCommand();
    void createMakesANewClinicOnlyWhereNoneIs();
};

void TestMaintenance::repairOfASoundFile()
{
    DataFolderFixture f;
    f.closeConnection(); // as every window is closed
    QTemporaryDir work;
    ScriptedMessageService msgs;
    // The screen is given the temporary working folder; its app_path.txt points the screen at the
    // fixture's data folder.
    MaintenanceScreen w(workingFolderFor(work, f.folder()));
    w.show();
    // On a sound file the repair shows exactly one message, the window's finished text, and
    // compact stays available afterwards.
    click(w, "btnRepair");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("เสร็จแล้ว ...")});
    QVERIFY(pushButton(w, "btnCompact")->isEnabled());
    // A server rebuilds its indexes itself; the file is copied first.
    if (OnTestServer()) return;
    // When the data is a file, one repair from the window leaves exactly one before-repair copy in
    // backup/.
    QCOMPARE(copiesKept(f, QStringLiteral("repair")).size(), 1);
    // Copies are named down to the second, so waiting just over a second gives the second repair's
    // copy a name of its own.
    QTest::qWait(1100); // a copy of a later second
    // Called directly, without the window: a sound file gives Done, an empty log and no damage.
    const MaintenanceOutcome o = RepairDatabase(f.databaseFile());
    QCOMPARE(o.result, MaintenanceOutcome::Done);
    QVERIFY(o.log.isEmpty());
    QVERIFY(!o.damaged);
    // Each repair keeps a copy of its own: none replaces an earlier one.
    QCOMPARE(copiesKept(f, QStringLiteral("repair")).size(), 2);
    // o.copy is the path of the copy made by this call, and it is one of the two found.
    QVERIFY(copiesKept(f, QStringLiteral("repair")).contains(QFileInfo(o.copy).fileName()));
}

void TestMaintenance::compactShowsTheBusinessName()
{
    DataFolderFixture f;
    // These statements go through the fixture's connection, which is closed before the window
    // works on the file.
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิกสุขภาพดี'");
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('000001', 'สมชาย')");
    f.closeConnection();
    QTemporaryDir work;
    ScriptedMessageService msgs;
    MaintenanceScreen w(workingFolderFor(work, f.folder()));
    w.show();
    click(w, "btnCompact");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("เสร็จแล้ว ...")});
    // After compacting, the window shows the OF_NAME stored in the file, and the shared state
    // names the fixture's database file.
    QCOMPARE(lineEdit(&w, "edBusiness")->text(), QStringLiteral("คลินิกสุขภาพดี"));
    QCOMPARE(shared().DatabaseFile, f.databaseFile());
    QCOMPARE(stored(f, "select CUST_NAME from customer"), QStringList{QStringLiteral("สมชาย")});
    // The shared connection is a server one exactly when the tests run against the test server.
    QCOMPARE(shared().Database.isServer(), OnTestServer());
    if (OnTestServer()) return;
    QCOMPARE(copiesKept(f, QStringLiteral("compact")).size(), 1);
    const QString copy = f.folder() + QStringLiteral("backup/") + copiesKept(f, QStringLiteral("compact")).first();
    // The copy kept before compacting is a readable database that still holds the row.
    QCOMPARE(customers(copy), QStringList{QStringLiteral("000001 สมชาย")});
}

void TestMaintenance::refusedWhileAnotherHoldsTheFile()
{
    // On a server there is no held file to refuse over, so the case is skipped.
    if (OnTestServer()) QSKIP("a server vacuums beside the other computers: nothing to refuse");
    DataFolderFixture f;
    QTemporaryDir work;
    ScriptedMessageService msgs;
    MaintenanceScreen w(workingFolderFor(work, f.folder()));
    w.show();
    {
        // Both guards live only inside this block, so the lock is dropped before the messages are
        // counted below.
        ShortBusyWait shortWait;
        HeldLock lock(f);
        QVERIFY(lock.isHeld());
        // Each click while the lock is held is refused; the direct CompactDatabase call also
        // reports InUse.
        click(w, "btnCompact");
        click(w, "btnRepair");
        QCOMPARE(CompactDatabase(f.databaseFile()).result, MaintenanceOutcome::InUse);
    }
    // Two messages, one per click: the direct call reports only through its result, not through
    // the message service.
    QCOMPARE(msgs.texts().size(), 2);
    QCOMPARE(msgs.texts().at(0), FileInUseText());
    QCOMPARE(msgs.texts().at(1), FileInUseText());
    // Nothing was done: no copy was taken, and the user may try again.
    QVERIFY(copiesKept(f, QStringLiteral("compact")).isEmpty());
    // A refusal disables nothing, so the user can retry from the same window.
    QVERIFY(pushButton(w, "btnRepair")->isEnabled());
    // Another window of this program with the file open is another user too.
    click(w, "btnRepair");
    QCOMPARE(msgs.texts().last(), FileInUseText());
    f.closeConnection();
    click(w, "btnRepair");
    QCOMPARE(msgs.texts().last(), QStringLiteral("เสร็จแล้ว ..."));
}

void TestMaintenance::refusedWhileAnotherComputerHasItOpen()
{
    // Another computer with the program open, doing nothing: it holds no
    // lock of the engine, yet compact, repair and restore must wait for it
    // to close; the file and backup/ are left as they were.
    if (OnTestServer()) QSKIP("a server's own maintenance runs beside the other computers");
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('000001', 'ก')");
    f.closeConnection();
    // BackupFileName builds a backup path in the data folder for a fixed day; WhyRefused gives
    // empty text when the backup went through.
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 1));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    // The digest taken before proves below that none of the refused operations wrote to the file.
    const QByteArray before = FileDigest(f.databaseFile());
    {
        // OtherComputer is alive only inside this block; once it is gone, the compact after the
        // block succeeds.
        OtherComputer other(f.databaseFile());
        QCOMPARE(CompactDatabase(f.databaseFile()).result, MaintenanceOutcome::InUse);
        QCOMPARE(RepairDatabase(f.databaseFile()).result, MaintenanceOutcome::InUse);
        const MaintenanceOutcome restored = RestoreDatabase(f.databaseFile(), backup);
        QCOMPARE(restored.result, MaintenanceOutcome::InUse);
        QCOMPARE(restored.message, FileInUseText());
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // The maintain command exits with 1 and writes the in-use text to its error stream.
        QCOMPARE(RunMaintainCommand(f.workingFolder(), {QStringLiteral("repair")}, out, err), 1);
        err.flush();
        QVERIFY2(errText.contains(FileInUseText()), qPrintable(errText));
        QCOMPARE(FileDigest(f.databaseFile()), before);
        // backup/ holds only the earlier backup, so no refused operation kept a before-copy.
        QCOMPARE(QDir(f.folder() + QStringLiteral("backup")).entryList(QDir::Files), QStringList{QFileInfo(backup).fileName()});
        // The program's own windows still work beside it.
        QCOMPARE(customers(f.databaseFile()), QStringList{QStringLiteral("000001 ก")});
    }
    QCOMPARE(CompactDatabase(f.databaseFile()).result, MaintenanceOutcome::Done);
}

void TestMaintenance::repairSaysWhatItFoundAndMended()
{
    if (OnTestServer()) QSKIP("the file's indexes");
    DataFolderFixture f;
    // An index that misses rows, as one left by a broken write: the engine
    // is made to forget the index while rows are added, then shown it again.
    execOrDie(f.db(), QStringLiteral("CREATE TABLE junk (x TEXT)"));
    execOrDie(f.db(), QStringLiteral("CREATE INDEX junk_x ON junk (x)"));
    execOrDie(f.db(), QStringLiteral("INSERT INTO junk VALUES ('a'), ('b')"));
    execOrDie(f.db(), QStringLiteral("PRAGMA writable_schema = ON"));
    // WHERE 0 turns the index into one that holds no rows, so rows c and d, added after the
    // connection is closed and opened again, never enter it.
    execOrDie(f.db(), QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX junk_x ON junk (x) WHERE 0' WHERE name = 'junk_x'"));
    f.closeConnection();
    execOrDie(f.db(), QStringLiteral("INSERT INTO junk VALUES ('c'), ('d')"));
    execOrDie(f.db(), QStringLiteral("PRAGMA writable_schema = ON"));
    // The full definition is put back without rebuilding the index, which leaves it holding none
    // of the table's four rows, a to d.
    execOrDie(f.db(), QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX junk_x ON junk (x)' WHERE name = 'junk_x'"));
    f.closeConnection();
    // IntegrityFindings yields a result that is true when the check could run, and holds one text
    // per problem found.
    const DbResult<QStringList> before = IntegrityFindings(f.databaseFile());
    QVERIFY(before);
    QVERIFY2(!before->isEmpty(), "the index was not left short");

    QTemporaryDir work;
    ScriptedMessageService msgs;
    MaintenanceScreen w(workingFolderFor(work, f.folder()));
    w.show();
    click(w, "btnRepair");
    // Told as the window tells a repair log: an error, then once more.
    QCOMPARE(msgs.texts().size(), 2);
    const QString log = msgs.texts().at(0);
    QCOMPARE(msgs.texts().at(1), log);
    QVERIFY2(log.contains(QStringLiteral("ตรวจพบปัญหาในแฟ้มข้อมูล %1 รายการ").arg(before->size())), qPrintable(log));
    QVERIFY2(log.contains(before->first()), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("ตรวจซ้ำไม่พบปัญหาแล้ว")), qPrintable(log));
    const DbResult<QStringList> after = IntegrityFindings(f.databaseFile());
    QVERIFY(after && after->isEmpty());
    // After the repair, the query counts all four rows, a to d.
    QCOMPARE(stored(f, "select count(*) from junk where x >= 'a'"), QStringList{QStringLiteral("4")});
    // The copy before the repair is the file as it was, its fault and all.
    const QStringList copies = copiesKept(f, QStringLiteral("repair"));
    QCOMPARE(copies.size(), 1);
    QVERIFY2(log.contains(copies.first()), qPrintable(log));
    // The copy's findings equal those taken before the repair, so the copy is the faulty file
    // exactly as it was.
    const DbResult<QStringList> copied = IntegrityFindings(f.folder() + QStringLiteral("backup/") + copies.first());
    QVERIFY(copied);
    QCOMPARE(*copied, *before);
}

void TestMaintenance::damagedFileIsToldAsDamage()
{
    if (OnTestServer()) QSKIP("the file's own damage");
    DataFolderFixture f;
    // 3000 rows with 200-character addresses make the file large enough that the noise written to
    // its middle lies well past its start.
    addCustomers(f.db(), 1, 3000);
    f.closeConnection();
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 5));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    // The digest of the good backup proves later that the refused backup of the damaged file did
    // not overwrite it.
    const QByteArray goodCopy = FileDigest(backup);
    damage(f.databaseFile());

    // The check finds it and says what to do; the command fails.
    const MaintenanceOutcome checked = CheckDatabase(f.databaseFile());
    QCOMPARE(checked.result, MaintenanceOutcome::Done);
    QVERIFY(checked.damaged);
    // The check finishes as Done but flags damage, and its log names both Repair and restore as
    // next steps.
    QVERIFY2(checked.log.contains(QStringLiteral("Repair")) && checked.log.contains(QStringLiteral("restore")), qPrintable(checked.log));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // The check command exits with 1 and prints no finished text.
    QCOMPARE(RunMaintainCommand(f.workingFolder(), {QStringLiteral("check")}, out, err), 1);
    out.flush();
    QVERIFY(!outText.contains(QStringLiteral("เสร็จแล้ว")));

    // The exit backup of a damaged file is told and not kept: the good
    // copy of the same day number stays.
    const AttemptStatus damagedBackup = BackupDatabase(f.databaseFile(), backup);
    QVERIFY(!damagedBackup);
    QVERIFY2(damagedBackup.refusal().text.contains(QStringLiteral("ไม่เก็บไว้")), qPrintable(damagedBackup.refusal().text));
    // The kind reaches the caller: damage, never a moment's lock to try again.
    QVERIFY(damagedBackup.refusal().failure);
    QCOMPARE(damagedBackup.refusal().failure->kind, FailureKind::Damaged);
    QCOMPARE(FileDigest(backup), goodCopy);
    // Hidden files are listed too, so the good backup is shown to be the only file of any kind in
    // backup/.
    QCOMPARE(QDir(f.folder() + QStringLiteral("backup")).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(backup).fileName()});

    // The engine's word for damage is told as damage, never "try again",
    // also where a screen has its own text for a failed save.
    const DbFailure failure = FailureOf(QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("database disk image is malformed"),
                                                  QSqlError::StatementError, QStringLiteral("11")),
                                        QStringLiteral("read"));
    QCOMPARE(failure.kind, FailureKind::Damaged);
    ScriptedMessageService msgs;
    // Even when the screen supplies its own save-failed text, the message starts with the
    // damaged-file sentence.
    TellFailure(failure, SaveFailedText());
    QCOMPARE(msgs.texts().size(), 1);
    QVERIFY2(msgs.texts().first().startsWith(DamagedFileSentence()), qPrintable(msgs.texts().first()));

    // Repair says what it found; what it could not mend sends to the backup.
    const MaintenanceOutcome repaired = RepairDatabase(f.databaseFile());
    QVERIFY(repaired.damaged);
    // A repair of a damaged file may end as Done or not, so the text checked is the log when it is
    // Done and the message otherwise; either way it points to Restore.
    const QString told = repaired.result == MaintenanceOutcome::Done ? repaired.log : repaired.message;
    QVERIFY2(told.contains(QStringLiteral("Restore")), qPrintable(told));
    // A before-repair copy is kept even though the repair could not mend everything.
    QCOMPARE(copiesKept(f, QStringLiteral("repair")).size(), 1);
}

// A tool outside the program that drops the trail's guard and edits a row:
// the file is sound, the check tells the row and the command fails.
void TestMaintenance::checkFindsATrailChangedOutsideTheProgram()
{
    if (OnTestServer()) QSKIP("a server refuses any change of the trail");
    DataFolderFixture f;
    addCustomers(f.db(), 1, 20);
    // Picks the trail row whose ID is three below the newest one; the log must name that ID.
    const qint64 edited = scalar(f.db(), QStringLiteral("select max(ID) - 3 from audit_trail")).toLongLong();
    // With the trigger dropped, the update of NEW_VALUES goes through and the file itself stays
    // sound.
    execOrDie(f.db(), QStringLiteral("drop trigger audit_trail_frozen"));
    execOrDie(f.db(), QStringLiteral("update audit_trail set NEW_VALUES = '{}' where ID = %1").arg(edited));
    f.closeConnection();

    const MaintenanceOutcome checked = CheckDatabase(f.databaseFile());
    QCOMPARE(checked.result, MaintenanceOutcome::Done);
    QVERIFY(checked.damaged);
    QVERIFY2(checked.log.contains(QStringLiteral("แถวที่ %1 ถูกแก้ไข").arg(edited)), qPrintable(checked.log));
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(RunMaintainCommand(f.workingFolder(), {QStringLiteral("check")}, out, err), 1);
    err.flush();
    // The command's error stream mentions the audit trail and the exit code is 1.
    QVERIFY2(errText.contains(QStringLiteral("audit trail")), qPrintable(errText));
}

// Kept stock sums that a tool outside the program changed are told by the
// check, item by item, and filled anew from the lines by the repair.
void TestMaintenance::checkFindsStockSumsChangedAndRepairMendsThem()
{
    if (OnTestServer()) QSKIP("the file's check and repair");
    DataFolderFixture f;
    // A1 has order lines of 10 and a service line of 3; B2 has an order line of 4.
    execOrDie(f.db(), QStringLiteral("insert into order1 (inv_no, pro_no, pro_qty, stk_post) values ('D1', 'A1', 10, 2), ('D1', 'B2', 4, 2)"));
    execOrDie(f.db(), QStringLiteral("insert into service1 (serv_no, spr_no, qty, stk_post) values ('V1', 'A1', 3, 1)"));
    // Only A1's kept dispensed sum is zeroed. B2's sums still match its lines, so the check must
    // name A1 alone: 0 kept against 3 summed from service1.
    execOrDie(f.db(), QStringLiteral("update stock_balance set dispensed = 0 where pro_no = 'A1'"));
    f.closeConnection();

    const MaintenanceOutcome checked = CheckDatabase(f.databaseFile());
    QCOMPARE(checked.result, MaintenanceOutcome::Done);
    QVERIFY(checked.damaged);
    QVERIFY2(checked.log.contains(QStringLiteral("สินค้า A1")) && !checked.log.contains(QStringLiteral("B2")), qPrintable(checked.log));
    QVERIFY2(checked.log.contains(QStringLiteral("จ่ายในการตรวจ เก็บไว้ 0 รวมจากรายการ 3")), qPrintable(checked.log));

    const MaintenanceOutcome repaired = RepairDatabase(f.databaseFile());
    QCOMPARE(repaired.result, MaintenanceOutcome::Done);
    const MaintenanceOutcome again = CheckDatabase(f.databaseFile());
    QVERIFY2(!again.damaged, qPrintable(again.log));
    // The repair refills A1's dispensed from its single service line of qty 3, and the recheck
    // finds nothing.
    QCOMPARE(scalar(f.db(), QStringLiteral("select dispensed from stock_balance where pro_no = 'A1'")).toDouble(), 3.0);
}

void TestMaintenance::restoreAfterAComputerWasKilledMidSave()
{
    if (OnTestServer()) QSKIP("the file's journal");
    DataFolderFixture f;
    // The backup holds customers 1 to 300; the 2000 added afterwards, 301 to 2300, exist only in
    // the live file.
    addCustomers(f.db(), 1, 300);
    f.closeConnection();
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 9));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    const QStringList backedUp = customers(backup);
    QCOMPARE(backedUp.size(), 300);
    addCustomers(f.db(), 301, 2000);
    f.closeConnection();
    const QStringList current = customers(f.databaseFile());
    // KilledMidSave leaves a non-empty -journal beside the database, as a save cut off partway
    // would.
    KilledMidSave(f.databaseFile());
    const QString journal = f.databaseFile() + QStringLiteral("-journal");
    QVERIFY2(QFileInfo(journal).size() > 0, "no journal was left");

    const MaintenanceOutcome o = RestoreDatabase(f.databaseFile(), backup);
    QCOMPARE(o.result, MaintenanceOutcome::Done);
    QVERIFY2(!o.damaged, qPrintable(o.log));
    // Sound, and exactly the backup's rows: the journal of the killed save
    // was rolled back into the file it belongs to, never into the backup.
    const DbResult<QStringList> findings = IntegrityFindings(f.databaseFile());
    QVERIFY(findings);
    QVERIFY2(findings->isEmpty(), qPrintable(findings->join(QLatin1Char('\n'))));
    QCOMPARE(customers(f.databaseFile()), backedUp);
    // No journal remains after the restore.
    QVERIFY(!QFileInfo::exists(journal));
    // The file it replaced is kept, as it was before the killed save.
    QVERIFY(o.copy.contains(QStringLiteral("/backup/dat_clinic_before_restore_")));
    // The file that was replaced, copied under backup/ as dat_clinic_before_restore_, still holds
    // all 2300 rows read before the kill.
    QCOMPARE(customers(o.copy), current);
    const DbResult<QStringList> kept = IntegrityFindings(o.copy);
    QVERIFY(kept && kept->isEmpty());
}

void TestMaintenance::restoreRefusesWhatIsNoSoundBackup_data()
{
    // kind says how the candidate backup is made; told is text the refusal message must contain.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("the database itself") << "self" << "ไม่ใช่แฟ้มสำรอง";
    QTest::newRow("no such file") << "missing" << "ไม่พบแฟ้มสำรอง";
    QTest::newRow("another kind of file") << "pdf" << "ไม่ใช่ฐานข้อมูลของ Velinka";
    QTest::newRow("another program's database") << "foreign" << "ฐานข้อมูลของโปรแกรมอื่น";
    QTest::newRow("a damaged backup") << "damaged" << "เสียหาย";
    QTest::newRow("a file of no bytes") << "empty" << "ว่างเปล่า";
}

void TestMaintenance::restoreRefusesWhatIsNoSoundBackup()
{
    if (OnTestServer()) QSKIP("a server's backups are restored by its administrator");
    QFETCH(QString, kind);
    QFETCH(QString, told);
    DataFolderFixture f;
    addCustomers(f.db(), 1, 3000);
    f.closeConnection();
    // The default candidate path in backup/; the "missing" row never writes anything there.
    QString backup = f.folder() + QStringLiteral("backup/candidate.abs");
    QVERIFY(QDir().mkpath(f.folder() + QStringLiteral("backup")));
    if (kind == QLatin1String("self")) {
        // The live database itself, spelled with a ./ segment; the restore must still refuse it as
        // not a backup.
        backup = f.folder() + QStringLiteral("./dat_clinic.abs");
    } else if (kind == QLatin1String("pdf") || kind == QLatin1String("empty")) {
        QFile p(backup);
        QVERIFY(p.open(QIODevice::WriteOnly));
        // For "empty" nothing is written, so the file has zero bytes.
        if (kind == QLatin1String("pdf")) p.write("%PDF-1.5\n1 0 obj\n");
    } else if (kind == QLatin1String("foreign")) {
        // A database holding only a notes table and none of this program's tables.
        Connection other(backup);
        QVERIFY(execSql(other, QStringLiteral("create table notes (x text)")));
    } else if (kind == QLatin1String("damaged")) {
        QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
        // A real backup of this file with noise written over its middle.
        damage(backup);
    }
    const QByteArray before = FileDigest(f.databaseFile());
    const MaintenanceOutcome o = RestoreDatabase(f.databaseFile(), backup);
    QCOMPARE(o.result, MaintenanceOutcome::Failed);
    QVERIFY2(o.message.contains(told), qPrintable(o.message));
    // For every kind, the restore fails, leaves the database byte for byte as it was and keeps no
    // before-restore copy.
    QCOMPARE(FileDigest(f.databaseFile()), before);
    QVERIFY(copiesKept(f, QStringLiteral("restore")).isEmpty());
}

void TestMaintenance::restoreOverAFileThatIsNoDatabase()
{
    // The file was overwritten by something else (a PDF, say): what is there
    // is moved into backup/ as it is, and the backup takes its place.
    if (OnTestServer()) QSKIP("the file's own restore");
    DataFolderFixture f;
    addCustomers(f.db(), 1, 20);
    f.closeConnection();
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 2));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    {
        // Truncated and filled with a few bytes that are not a database, standing for a file
        // overwritten by another program.
        QFile db(f.databaseFile());
        QVERIFY(db.open(QIODevice::WriteOnly | QIODevice::Truncate));
        db.write("%PDF-1.5\nnot a database\n");
    }
    const QByteArray overwritten = FileDigest(f.databaseFile());
    const MaintenanceOutcome o = RestoreDatabase(f.databaseFile(), backup);
    QCOMPARE(o.result, MaintenanceOutcome::Done);
    QCOMPARE(customers(f.databaseFile()), customers(backup));
    // The replaced content is moved into backup/ unchanged, byte for byte.
    QCOMPARE(FileDigest(o.copy), overwritten);
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    // After the restore, the check command passes with exit code 0.
    QCOMPARE(RunMaintainCommand(f.workingFolder(), {QStringLiteral("check")}, out, err), 0);
}

void TestMaintenance::restoreIsForAdministrators()
{
    if (OnTestServer()) QSKIP("the file's own restore");
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('000001', 'ก')");
    f.closeConnection();
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 3));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('000002', 'ข')");
    f.closeConnection();

    QTemporaryDir work;
    ScriptedMessageService msgs;
    // At level 2 the restore button is disabled, and a direct restoreFrom is refused with text
    // naming level 1; both customer rows remain.
    shared().UserLevel = 2;
    MaintenanceScreen w(workingFolderFor(work, f.folder()));
    w.show();
    QVERIFY(!pushButton(w, "btnRestore")->isEnabled());
    w.restoreFrom(backup);
    QVERIFY2(msgs.texts().last().contains(QStringLiteral("ระดับ 1")), qPrintable(msgs.texts().last()));
    QCOMPARE(customers(f.databaseFile()).size(), 2);

    shared().UserLevel = 1;
    // The window is shown anew after the level changes, and the button is then checked for level
    // 1.
    w.hide();
    w.show();
    QVERIFY(pushButton(w, "btnRestore")->isEnabled());
    // The confirmation names the backup in native separators; declining it changes nothing.
    msgs.answer(false);
    w.restoreFrom(backup);
    QVERIFY2(msgs.texts().last().contains(QDir::toNativeSeparators(backup)), qPrintable(msgs.texts().last()));
    QCOMPARE(customers(f.databaseFile()).size(), 2);
    // Confirmed, the restore brings back the backup's single row and keeps one before-restore
    // copy.
    msgs.answer(true);
    w.restoreFrom(backup);
    QVERIFY2(msgs.texts().last().startsWith(QStringLiteral("เสร็จแล้ว ...")), qPrintable(msgs.texts().last()));
    QCOMPARE(customers(f.databaseFile()), QStringList{QStringLiteral("000001 ก")});
    QCOMPARE(copiesKept(f, QStringLiteral("restore")).size(), 1);
    // shared() state outlives this test, so the level is reset for the cases that follow.
    shared().UserLevel = 0;
}

void TestMaintenance::selectionTestsWithoutCreating()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิก'");
    QTemporaryDir work;
    QTemporaryDir empty;
    ScriptedMessageService msgs;
    SelectDatabaseScreen w(workingFolderFor(work, f.folder()));
    w.show();
    auto* path = child<QPlainTextEdit>(&w, "edPath");
    // The path box starts at the folder read from app_path.txt.
    QCOMPARE(path->toPlainText(), f.folder());
    click(w, "btnTest");
    QCOMPARE(child<QLabel>(&w, "lblResult")->text(), QStringLiteral("ติดต่อได้ ..."));
    // An empty folder fails the test and gets no file created in it.
    path->setPlainText(empty.path() + QLatin1Char('/'));
    click(w, "btnTest");
    QCOMPARE(child<QLabel>(&w, "lblResult")->text(), QStringLiteral("ติดต่อไม่ได้ ..."));
    QVERIFY(QDir(empty.path()).entryList(QDir::Files).isEmpty());
    // A file of no bytes is no database: told, and nothing is made beside it.
    QFile none(empty.filePath(QStringLiteral("dat_clinic.abs")));
    QVERIFY(none.open(QIODevice::WriteOnly));
    none.close();
    // Without a trailing separator the folder is still searched, and the zero-byte file is
    // reported as empty.
    path->setPlainText(empty.path()); // without its separator
    click(w, "btnTest");
    QCOMPARE(child<QLabel>(&w, "lblResult")->text(), QStringLiteral("ติดต่อไม่ได้ ..."));
    QVERIFY2(msgs.texts().last().contains(QStringLiteral("ว่างเปล่า")), qPrintable(msgs.texts().last()));
    // Only the zero-byte file is there, so the test made nothing beside it, hidden or not.
    QCOMPARE(QDir(empty.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dat_clinic.abs")});
    QVERIFY(none.remove());
    click(w, "btnDefault");
    QCOMPARE(path->toPlainText(), shared().DataFolder);
    // With a trailing newline, save writes the path trimmed of the newline but keeping its slash,
    // e.g. "<empty>/\n" is stored as "<empty>/".
    path->setPlainText(empty.path() + QStringLiteral("/\n"));
    QVERIFY(w.save());
    QFile saved(work.filePath(QStringLiteral("app_path.txt")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), empty.path() + QLatin1Char('/'));
}

void TestMaintenance::numberCheck()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "update sevrsys set PREFIX1 = 'SV01', PREFIX2 = 'SV02', PREFIX3 = 'RC01', PREFIX4 = 'RC02'");
    for (int i = 1; i <= 5; ++i)
        FIXTURE_SQL(f, "insert into service (SERV_NO) values (:n)", {"n", QStringLiteral("SV01100000%1").arg(i)});
    // The expected result shows that neither SV012000009 nor XX011000099 counts toward the first
    // number.
    FIXTURE_SQL(f, "insert into service (SERV_NO) values ('SV012000009'), ('XX011000099')");
    // Of the two receipts, RC013000010, the larger, is expected as the third number.
    FIXTURE_SQL(f, "insert into order0 (INV_NO) values ('RC013000002'), ('RC013000010')");
    if (stored(f, "select QUE_NO from que where QUE_NO = '0'").isEmpty()) FIXTURE_SQL(f, "insert into que (QUE_NO) values ('0')");
    // One held value is above the documents and one below; both become SV011000005, so the result
    // follows the documents, not the held value.
    for (const char* held : {"SV011999999", "SV011000001"}) {
        // QUE_SRV_V's 'OLD' and the unconfigured slots come back empty, while QUE_QUO_N keeps
        // QT017000004.
        FIXTURE_SQL(f, "update que set QUE_SRV_N = :n, QUE_SRV_V = 'OLD', QUE_QUO_N = 'QT017000004' where QUE_NO = '0'", {"n", QString::fromLatin1(held)});
        const auto numbers = RecomputeDocumentNumbers(f.db());
        QVERIFY(numbers);
        QCOMPARE(*numbers, QStringList({"SV011000005", QString(), "RC013000010", QString()}));
        QCOMPARE(stored(f, "select QUE_SRV_N, QUE_SRV_V, QUE_ORD_N, QUE_QUO_N from que where QUE_NO = '0'"),
                 QStringList{QStringLiteral("SV011000005||RC013000010|QT017000004")});
    }
}

void TestMaintenance::numberCheckWindow()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "update sevrsys set PREFIX1 = 'SV01'");
    FIXTURE_SQL(f, "insert into service (SERV_NO) values ('SV011000007')");
    if (stored(f, "select QUE_NO from que where QUE_NO = '0'").isEmpty()) FIXTURE_SQL(f, "insert into que (QUE_NO) values ('0')");
    // Every que row gets a stale service number, which the window shows when it opens.
    FIXTURE_SQL(f, "update que set QUE_SRV_N = 'SV011000001'");
    ScriptedMessageService msgs;
    NumberCheckScreen w;
    w.show();
    QCOMPARE(lineEdit(&w, "edQueSrvN")->text(), QStringLiteral("SV011000001"));
    // Update replaces it with SV011000007, the only service number, and shows no message.
    click(w, "btnUpdate");
    QCOMPARE(lineEdit(&w, "edQueSrvN")->text(), QStringLiteral("SV011000007"));
    QVERIFY(msgs.texts().isEmpty());
}

void TestMaintenance::maintainCommand()
{
    DataFolderFixture f;
    f.closeConnection();
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const QString work = f.workingFolder();
    // All runs share out and err, so the text accumulates over the whole test.
    const auto run = [&](const QStringList& args) { return RunMaintainCommand(work, args, out, err); };
    QCOMPARE(run({QStringLiteral("repair")}), 0);
    QCOMPARE(run({QStringLiteral("compact")}), 0);
    QCOMPARE(run({QStringLiteral("check")}), 0);
    // Usage errors exit with 2: an unknown verb, restore without a file, an extra option, restore
    // with two files, and no arguments at all.
    for (const QStringList& usage : {QStringList{QStringLiteral("shrink")}, QStringList{QStringLiteral("restore")},
                                     QStringList{QStringLiteral("check"), QStringLiteral("--now")},
                                     QStringList{QStringLiteral("restore"), QStringLiteral("a"), QStringLiteral("b")},
                                     QStringList{}})
        QCOMPARE(run(usage), 2);
    if (!OnTestServer()) {
        // The file is not compacted while another computer holds it.
        ShortBusyWait shortWait;
        HeldLock lock(f);
        // With another connection holding the lock, compact exits with 1.
        QCOMPARE(run({QStringLiteral("compact")}), 1);
    }
    // The fixture connection is closed before check-numbers runs.
    f.closeConnection();
    QCOMPARE(run({QStringLiteral("check-numbers")}), 0);
    if (OnTestServer()) return;
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 4));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    QCOMPARE(run({QStringLiteral("restore"), backup}), 0);
    out.flush();
    // A command restore prints "copy kept: " followed by the before-restore copy's path in
    // backup/.
    QVERIFY2(outText.contains(QStringLiteral("copy kept: ") + f.folder() + QStringLiteral("backup/dat_clinic_before_restore_")),
             qPrintable(outText));
}

void TestMaintenance::createMakesANewClinicOnlyWhereNoneIs()
{
    if (OnTestServer()) QSKIP("the file of a data folder");
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    QFile appPath(work.filePath(QStringLiteral("app_path.txt")));
    QVERIFY(appPath.open(QIODevice::WriteOnly));
    // Written without a separator or newline; the new file must still land at
    // folder/dat_clinic.abs.
    appPath.write(folder.toUtf8()); // without its separator
    appPath.close();
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    const auto run = [&] { return RunMaintainCommand(work.path(), {QStringLiteral("create")}, out, err); };
    QCOMPARE(run(), 0);
    const QString file = folder + QStringLiteral("/dat_clinic.abs");
    // The tables and the starting rows, no user yet; nothing else beside it.
    {
        const Connection c(file, IfMissing::Fail);
        // One row in the system table, and no user yet.
        QCOMPARE(scalar(c, QStringLiteral("select count(*) from quorvexsys")).toInt(), 1);
        QVERIFY(HasNoUsers(c));
    }
    // Create leaves exactly the database and its -users file in the folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{QStringLiteral("dat_clinic.abs"), QStringLiteral("dat_clinic.abs-users")}));
    // Never where a file of that name is, whatever it holds.
    const QByteArray made = FileDigest(file);
    // A second create is refused with exit code 1 and leaves the bytes unchanged.
    QCOMPARE(run(), 1);
    QCOMPARE(FileDigest(file), made);
    // Even a zero-byte file of that name is not replaced, and the refusal text reaches the error
    // stream.
    QVERIFY(QFile::resize(file, 0));
    QCOMPARE(run(), 1);
    QCOMPARE(QFileInfo(file).size(), 0);
    err.flush();
    QVERIFY2(errText.contains(QStringLiteral("ไม่สร้างทับ")), qPrintable(errText));
}

// QTEST_MAIN creates the application and runs every slot; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
