// Compact and repair of the database file, the database selection window
// and the document-number check.

#include "app/maintenance.h"
#include "app/numbercheck.h"
#include "app/sharedstate.h"
#include "platform/ui/messageservice.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// A working folder whose app_path.txt names the fixture's data folder.
QString workingFolderFor(const QTemporaryDir& dir, const QString& dataFolder)
{
    QFile f(dir.filePath(QStringLiteral("app_path.txt")));
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write app_path.txt");
    f.write(dataFolder.toUtf8() + "\r\n");
    return dir.path();
}

} // namespace

class TestMaintenance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void repairOfASoundFile();
    void compactShowsTheBusinessName();
    void refusedWhileAnotherHoldsTheFile();
    void selectionTestsWithoutCreating();
    void numberCheck();
    void numberCheckWindow();
    void maintainCommand();
};

void TestMaintenance::repairOfASoundFile()
{
    DataFolderFixture f;
    QTemporaryDir work;
    ScriptedMessageService msgs;
    TMaintenance w(workingFolderFor(work, f.folder()));
    w.show();
    click(w, "btnRepair");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("เสร็จแล้ว ...")});
    QVERIFY(pushButton(w, "btnCompact")->isEnabled());
    // A server rebuilds its indexes itself; the file is copied first.
    if (OnTestServer()) return;
    QVERIFY(QFileInfo::exists(MaintenanceCopyFile(f.databaseFile(), QStringLiteral("repair"))));
    const MaintenanceOutcome o = RepairDatabase(f.databaseFile());
    QCOMPARE(o.result, MaintenanceOutcome::Done);
    QVERIFY(o.log.isEmpty());
}

void TestMaintenance::compactShowsTheBusinessName()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิกสุขภาพดี'");
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('000001', 'สมชาย')");
    QTemporaryDir work;
    ScriptedMessageService msgs;
    TMaintenance w(workingFolderFor(work, f.folder()));
    w.show();
    click(w, "btnCompact");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("เสร็จแล้ว ...")});
    QCOMPARE(lineEdit(&w, "edBusiness")->text(), QStringLiteral("คลินิกสุขภาพดี"));
    QCOMPARE(shared().DatabaseFile, f.databaseFile());
    QCOMPARE(stored(f, "select CUST_NAME from customer"), QStringList{QStringLiteral("สมชาย")});
    QCOMPARE(shared().Database.isServer(), OnTestServer());
    if (!OnTestServer()) QVERIFY(QFileInfo(MaintenanceCopyFile(f.databaseFile(), QStringLiteral("compact"))).size() > 0);
}

void TestMaintenance::refusedWhileAnotherHoldsTheFile()
{
    if (OnTestServer()) QSKIP("a server vacuums beside the other computers: nothing to refuse");
    DataFolderFixture f;
    QTemporaryDir work;
    ScriptedMessageService msgs;
    TMaintenance w(workingFolderFor(work, f.folder()));
    w.show();
    {
        ShortBusyWait shortWait;
        HeldLock lock(f);
        QVERIFY(lock.isHeld());
        click(w, "btnCompact");
        click(w, "btnRepair");
        QCOMPARE(CompactDatabase(f.databaseFile()).result, MaintenanceOutcome::InUse);
    }
    QCOMPARE(msgs.texts().size(), 2);
    QCOMPARE(msgs.texts().at(0), FileInUseText());
    QCOMPARE(msgs.texts().at(1), FileInUseText());
    // Nothing was done: no copy was taken, and the user may try again.
    QVERIFY(!QFileInfo::exists(MaintenanceCopyFile(f.databaseFile(), QStringLiteral("compact"))));
    QVERIFY(pushButton(w, "btnRepair")->isEnabled());
    click(w, "btnRepair");
    QCOMPARE(msgs.texts().last(), QStringLiteral("เสร็จแล้ว ..."));
}

void TestMaintenance::selectionTestsWithoutCreating()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิก'");
    QTemporaryDir work;
    QTemporaryDir empty;
    ScriptedMessageService msgs;
    TSelectDatabase w(workingFolderFor(work, f.folder()));
    w.show();
    auto* path = child<QPlainTextEdit>(&w, "edPath");
    QCOMPARE(path->toPlainText(), f.folder());
    click(w, "btnTest");
    QCOMPARE(child<QLabel>(&w, "lblResult")->text(), QStringLiteral("ติดต่อได้ ..."));
    path->setPlainText(empty.path() + QLatin1Char('/'));
    click(w, "btnTest");
    QCOMPARE(child<QLabel>(&w, "lblResult")->text(), QStringLiteral("ติดต่อไม่ได้ ..."));
    QVERIFY(QDir(empty.path()).entryList(QDir::Files).isEmpty());
    click(w, "btnDefault");
    QCOMPARE(path->toPlainText(), shared().DataFolder);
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
    FIXTURE_SQL(f, "insert into service (SERV_NO) values ('SV012000009'), ('XX011000099')");
    FIXTURE_SQL(f, "insert into order0 (INV_NO) values ('RC013000002'), ('RC013000010')");
    if (stored(f, "select QUE_NO from que where QUE_NO = '0'").isEmpty()) FIXTURE_SQL(f, "insert into que (QUE_NO) values ('0')");
    for (const char* held : {"SV011999999", "SV011000001"}) {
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
    FIXTURE_SQL(f, "update que set QUE_SRV_N = 'SV011000001'");
    ScriptedMessageService msgs;
    Tcheck_head w;
    w.show();
    QCOMPARE(lineEdit(&w, "edQueSrvN")->text(), QStringLiteral("SV011000001"));
    click(w, "btnUpdate");
    QCOMPARE(lineEdit(&w, "edQueSrvN")->text(), QStringLiteral("SV011000007"));
    QVERIFY(msgs.texts().isEmpty());
}

void TestMaintenance::maintainCommand()
{
    DataFolderFixture f;
    QString outText, errText;
    QTextStream out(&outText), err(&errText);
    QCOMPARE(RunMaintainCommand({QStringLiteral("repair")}, out, err), 0);
    QCOMPARE(RunMaintainCommand({QStringLiteral("compact")}, out, err), 0);
    QCOMPARE(RunMaintainCommand({QStringLiteral("shrink")}, out, err), 2);
    if (!OnTestServer()) {
        // The file is not compacted while another computer holds it.
        ShortBusyWait shortWait;
        HeldLock lock(f);
        QCOMPARE(RunMaintainCommand({QStringLiteral("compact")}, out, err), 1);
    }
    QCOMPARE(RunMaintainCommand({QStringLiteral("check-numbers")}, out, err), 0);
}

QTEST_MAIN(TestMaintenance)
#include "test_maintenance.moc"
