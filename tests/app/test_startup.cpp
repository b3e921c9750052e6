// Start-up from app_path.txt, the business details in the shared state,
// the backup copy made on exit, and what the application object sets up
// for every window. The tests run under the program's own application object.

#include "app/application.h"
#include "app/maintenance.h"
#include "app/mainwindow.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "app/version.h"
#include "data/progress.h"
#include "data/connection.h"
#include "data/fileusers.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"
#include "support/othercomputer.h"
#include "support/refusal.h"
#include "support/registrydriver.h"
#include "visit/visitstore.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QCloseEvent>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include <functional>
#include <unistd.h>

namespace {
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dataFolderIsTheWholeFile_data();
    void dataFolderIsTheWholeFile();
    void missingAppPathIsReported();
    void newFolderGetsDatabaseAndBusinessDetails();
    void wrongFileIsRefusedAndLeftAlone_data();
    void wrongFileIsRefusedAndLeftAlone();
    void startWritesNothingToACurrentDatabase();
    void startAfterAComputerWasKilledMidSave();
    void readOnlyDatabaseServesReadingCommands();
    void backupNameByDay_data();
    void backupNameByDay();
    void backupIsAConsistentCopy();
    void exitAnsweredNoKeepsEverything();
    void exitKeepsAWindowThatKeepsItsEntry();
    void exitWithBackupWritesTodaysCopy();
    void failedBackupIsToldAndTheProgramStillEnds();
    void enterPressesTheFocusedButtonOfAChildWindow();
    void titlesCarryTheBuildsVersion();
};

void TestStartup::dataFolderIsTheWholeFile_data()
{
    // Relative to a temporary working folder.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("databaseFile");
    QTest::newRow("with separator") << QByteArray("clinic/") << "clinic/dat_clinic.abs";
    // A folder named without its separator is that folder, never files
    // "clinicdat_clinic.abs" beside it.
    QTest::newRow("without separator") << QByteArray("clinic") << "clinic/dat_clinic.abs";
    QTest::newRow("windows path without separator") << QByteArray("D:\\clinic") << "D:\\clinic\\dat_clinic.abs";
    QTest::newRow("windows path") << QByteArray("D:\\clinic\\") << "D:\\clinic\\dat_clinic.abs";
    QTest::newRow("line break of an editor") << QByteArray("clinic/\r\n") << "clinic/dat_clinic.abs";
    QTest::newRow("blanks are part of the path") << QByteArray("my clinic /") << "my clinic /dat_clinic.abs";
}

void TestStartup::dataFolderIsTheWholeFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, databaseFile);
    QTemporaryDir work;
    writeFile(work.filePath(QStringLiteral("app_path.txt")), content);
    const QString before = QDir::currentPath();
    QDir::setCurrent(work.path()); // the program runs in its working folder
    (void)LoadStartup(work.path());
    QDir::setCurrent(before);
    QCOMPARE(shared().DatabaseFile, databaseFile);
    QCOMPARE(shared().DbMaxConnections, 5);
    QVERIFY(shared().DbMultiUser);
}

void TestStartup::missingAppPathIsReported()
{
    QTemporaryDir work;
    const AttemptStatus started = LoadStartup(work.path());
    QVERIFY(!started);
    QVERIFY(RefusalMessage(started.refusal()).contains(QStringLiteral("app_path.txt")));
}

void TestStartup::newFolderGetsDatabaseAndBusinessDetails()
{
    QTemporaryDir work;
    const QString folder = work.path() + QStringLiteral("/data/");
    QVERIFY(QDir().mkpath(folder));
    writeFile(work.filePath(QStringLiteral("app_path.txt")), folder.toUtf8());
    shared().UserLevel = 3;
    // Without a question answered (a headless command), nothing is made.
    const AttemptStatus headless = LoadStartup(work.path());
    QVERIFY(!headless);
    QVERIFY2(RefusalMessage(headless.refusal()).contains(folder + QStringLiteral("dat_clinic.abs")),
             qPrintable(RefusalMessage(headless.refusal())));
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Asked, and answered No: nothing either.
    QStringList asked;
    const auto answer = [&asked](bool yes) {
        return [&asked, yes](const QString& question) {
            asked << question;
            return yes;
        };
    };
    QVERIFY(!LoadStartup(work.path(), answer(false)));
    QVERIFY(QDir(folder).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Answered Yes: the question named the file, which is made.
    QCOMPARE(WhyRefused(LoadStartup(work.path(), answer(true))), QString());
    QCOMPARE(asked.size(), 2);
    QVERIFY2(asked.last().contains(folder + QStringLiteral("dat_clinic.abs")), qPrintable(asked.last()));
    QVERIFY(QFile::exists(folder + QStringLiteral("dat_clinic.abs")));
    QCOMPARE(shared().UserLevel, 0);
    {
        Connection c;
        QVERIFY(execSql(c, QStringLiteral("update quorvexsys set OF_NAME='คลินิกทดสอบ', OF_ADD4='เชียงใหม่', OF_ADD3='x',"
                                          " OF_EMAIL='a@b.c', OF_TAXID='123'")));
    }
    QCOMPARE(WhyRefused(LoadStartup(work.path(), answer(true))), QString());
    QCOMPARE(asked.size(), 2); // a database that is there is never asked about
    QCOMPARE(shared().Business.name, QStringLiteral("คลินิกทดสอบ"));
    QCOMPARE(shared().Business.province, QStringLiteral("เชียงใหม่"));
    QCOMPARE(shared().Business.email, QStringLiteral("a@b.c"));
}

void TestStartup::wrongFileIsRefusedAndLeftAlone_data()
{
    QTest::addColumn<QByteArray>("content"); // of dat_clinic.abs; "-" for none in an empty folder
    QTest::addColumn<QString>("told");
    QTest::newRow("a file of no bytes") << QByteArray("") << "ว่างเปล่า";
    QTest::newRow("another kind of file") << QByteArray("%PDF-1.5\n%\xe2\xe3\xcf\xd3\n1 0 obj\n") << "ไม่ใช่ฐานข้อมูลของ Velinka";
    QTest::newRow("another program's database") << QByteArray("foreign") << "ฐานข้อมูลของโปรแกรมอื่น";
    QTest::newRow("an empty folder") << QByteArray("-") << "ไม่พบแฟ้มข้อมูล";
}

void TestStartup::wrongFileIsRefusedAndLeftAlone()
{
    // app_path.txt names a folder that holds no clinic: start-up and every
    // headless command refuse, naming the file, and neither the file nor
    // the folder changes (no journal, no users file, no backup).
    if (OnTestServer()) QSKIP("the files of a data folder");
    QFETCH(QByteArray, content);
    QFETCH(QString, told);
    QTemporaryDir work;
    const QString folder = work.filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/dat_clinic.abs");
    if (content == "foreign") {
        {
            Connection other(file);
            QVERIFY(execSql(other, QStringLiteral("create table patients (id integer primary key, name text)")));
            QVERIFY(execSql(other, QStringLiteral("insert into patients (name) values ('x')")));
        }
        QFile::remove(UsersFileOf(file));
    } else if (content != "-") {
        writeFile(file, content);
    }
    const auto listing = [&] {
        QStringList l;
        for (const QFileInfo& i : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
            l << i.fileName() + QLatin1Char(' ') + QString::number(i.size()) + QLatin1Char(' ') +
                     i.lastModified().toString(Qt::ISODateWithMs);
        return l;
    };
    const auto bytes = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    const QStringList before = listing();
    const QByteArray beforeBytes = bytes();
    // Without the separator, as a user writes it.
    writeFile(work.filePath(QStringLiteral("app_path.txt")), folder.toUtf8());
    QStringList asked;
    const AttemptStatus started = LoadStartup(work.path(), [&asked](const QString& q) {
        asked << q;
        return false;
    });
    QVERIFY(!started);
    const QString error = RefusalMessage(started.refusal());
    QVERIFY2(error.contains(told), qPrintable(error));
    QVERIFY2(error.contains(file), qPrintable(error));
    QVERIFY(QFile::exists(work.filePath(QStringLiteral("datadat_clinic.abs"))) == false);
    // Only a missing file is offered to be made.
    QCOMPARE(asked.size(), content == "-" ? 1 : 0);
    for (const QString& command : {QStringLiteral("maintain compact"), QStringLiteral("maintain repair"),
                                   QStringLiteral("maintain check")}) {
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        QCOMPARE(RunMaintainCommand(work.path(), command.split(QLatin1Char(' ')).mid(1), out, err), 1);
        QVERIFY2(!outText.contains(QStringLiteral("เสร็จแล้ว")), qPrintable(command + outText));
    }
    QCOMPARE(listing(), before);
    QCOMPARE(bytes(), beforeBytes);
}

void TestStartup::startWritesNothingToACurrentDatabase()
{
    // Another computer reads (and so holds the file against writers): a
    // start that wrote anything would wait for it and fail; a current
    // database is only read.
    DataFolderFixture f;
    f.closeConnection();
    ShortBusyWait shortWait;
    if (OnTestServer()) {
        // One statement tells the server's database is current.
        QCOMPARE(WhyRefused(LoadStartup(f.workingFolder())), QString());
        return;
    }
    Connection reader(f.databaseFile(), IfMissing::Fail);
    QSqlQuery q(reader.db());
    QVERIFY(q.exec(QStringLiteral("BEGIN")));
    QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM quorvexsys")) && q.next());
    const QDateTime modified = QFileInfo(f.databaseFile()).lastModified();
    QCOMPARE(WhyRefused(LoadStartup(f.workingFolder())), QString());
    QVERIFY(q.exec(QStringLiteral("COMMIT")));
    QCOMPARE(QFileInfo(f.databaseFile()).lastModified(), modified);
    // An older database (made before the stamp) is brought up to date once.
    QVERIFY(execSql(reader, QStringLiteral("DROP TABLE schema_stamp")));
    QCOMPARE(WhyRefused(LoadStartup(f.workingFolder())), QString());
    QCOMPARE(scalar(reader, QStringLiteral("select count(*) from schema_stamp")).toInt(), 1);
}

void TestStartup::startAfterAComputerWasKilledMidSave()
{
    // A journal left by a computer killed mid-save is rolled back into the
    // file it belongs to by the first start: the file is as before the save.
    if (OnTestServer()) QSKIP("the file's journal");
    DataFolderFixture f;
    FIXTURE_SQL(f, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                   " INSERT INTO customer (CUST_NO, CUST_NAME) SELECT printf('%06d', i), 'ลูกค้า ' || i FROM n");
    const QString before = f.rowsText(QStringLiteral("select count(*), max(CUST_NAME) from customer"));
    f.closeConnection();
    KilledMidSave(f.databaseFile());
    QVERIFY(QFileInfo(f.databaseFile() + QStringLiteral("-journal")).size() > 0);
    QCOMPARE(WhyRefused(LoadStartup(f.workingFolder())), QString());
    QVERIFY(!QFileInfo::exists(f.databaseFile() + QStringLiteral("-journal")));
    QCOMPARE(f.rowsText(QStringLiteral("select count(*), max(CUST_NAME) from customer")), before);
    QCOMPARE(f.rowsText(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

void TestStartup::readOnlyDatabaseServesReadingCommands()
{
    // A data folder and file nobody may write (a share mounted read-only, a
    // copy on a DVD): every reading command works, what writes is refused.
    DataFolderFixture f;
    ScriptedMessageService msgs; // the first number of a head: the preset
    VisitHeader h;
    h.date = QStringLiteral("13/12/2569");
    h.customerNo = QStringLiteral("000001");
    h.customerName = QStringLiteral("สมชาย ใจดี");
    h.credit = QStringLiteral("สด");
    const HeaderSaveResult visit = InsertVisit(f.db(), QStringLiteral("SV011"), h);
    QCOMPARE(visit.outcome, SaveOutcome::Saved);
    f.addUser(QStringLiteral("boss"), QStringLiteral("boss-pw"), 1);
    f.closeConnection();
    QTemporaryDir out;
    QVERIFY(QFile::setPermissions(out.path(), QFileDevice::Permissions(0x7777)));
    const QString pdf = out.filePath(QStringLiteral("r.pdf"));
    const QString work = f.workingFolder();
    qputenv("VELINKA_PASSWORD", "boss-pw"); // each command's environment
    QStringList command{qEnvironmentVariable("VELINKA_BINARY_DIR") + QStringLiteral("/velinka"), QStringLiteral("print"),
                        QStringLiteral("receipt"), QStringLiteral("--visit"), visit.number, QStringLiteral("--pdf"), pdf,
                        QStringLiteral("--user"), QStringLiteral("boss")};
    std::function<void()> undo;
    if (OnTestServer()) {
        const Connection admin(*TestServer());
        QVERIFY(execSql(admin, QStringLiteral("ALTER DATABASE %1 SET default_transaction_read_only = on").arg(f.location().database)));
    } else if (::geteuid() == 0) {
        // The superuser writes anywhere: the command runs as nobody, to whom
        // the folder and the file are read-only.
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups")} + command;
        const auto open = QFileDevice::Permissions(0x5555) | QFileDevice::WriteOwner; // rwxr-xr-x
        QVERIFY(QFile::setPermissions(f.folder(), open));
        QVERIFY(QFile::setPermissions(work, open));
        QVERIFY(QFile::setPermissions(f.databaseFile(), QFileDevice::Permissions(0x4444) | QFileDevice::WriteOwner));
    } else {
        const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
        QVERIFY(QFile::setPermissions(f.folder(), readOnly));
        QVERIFY(QFile::setPermissions(f.databaseFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        undo = [&] {
            QFile::setPermissions(f.folder(), readOnly | QFileDevice::WriteOwner);
            QFile::setPermissions(f.databaseFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        };
    }
    const QByteArray before = [&] {
        QFile db(f.databaseFile());
        return db.open(QIODevice::ReadOnly) ? db.readAll() : QByteArray();
    }();
    const auto run = [&](QStringList args) {
        QProcess p;
        p.setWorkingDirectory(work);
        p.setProcessChannelMode(QProcess::MergedChannels);
        const QString program = args.takeFirst();
        p.start(program, args);
        p.waitForFinished(60000);
        return std::make_pair(p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAll()));
    };
    const auto [code, output] = run(command);
    QVERIFY2(code == 0, qPrintable(output));
    QVERIFY(QFileInfo(pdf).size() > 0);
    // What writes says it cannot, and nothing is changed.
    QStringList numbers = command;
    numbers.erase(numbers.end() - 8, numbers.end());
    numbers << QStringLiteral("maintain") << QStringLiteral("check-numbers") << QStringLiteral("--user") << QStringLiteral("boss");
    const auto [writeCode, writeOutput] = run(numbers);
    QVERIFY2(writeCode == 1, qPrintable(writeOutput));
    qunsetenv("VELINKA_PASSWORD");
    if (undo) undo();
    if (OnTestServer()) {
        const Connection admin(*TestServer());
        QVERIFY(execSql(admin, QStringLiteral("ALTER DATABASE %1 RESET default_transaction_read_only").arg(f.location().database)));
        return;
    }
    QFile db(f.databaseFile());
    QVERIFY(db.open(QIODevice::ReadOnly));
    QVERIFY(db.readAll() == before);
    QVERIFY(!QFileInfo::exists(f.databaseFile() + QStringLiteral("-journal")));
}

void TestStartup::backupNameByDay_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("name");
    QTest::newRow("1st") << QDate(2026, 3, 1) << "/d/backup/dat_clinic1.abs";
    QTest::newRow("7th") << QDate(2026, 3, 7) << "/d/backup/dat_clinic7.abs";
    QTest::newRow("23rd") << QDate(2026, 3, 23) << "/d/backup/dat_clinic23.abs";
    QTest::newRow("31st") << QDate(2026, 12, 31) << "/d/backup/dat_clinic31.abs";
}

void TestStartup::backupNameByDay()
{
    QFETCH(QDate, today);
    QFETCH(QString, name);
    QCOMPARE(BackupFileName(QStringLiteral("/d/"), today), name);
}

void TestStartup::backupIsAConsistentCopy()
{
    if (OnTestServer()) QSKIP("the copy of the file; a server's backup is pg_dump's (tested with the migration)");
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('C001', 'สมชาย')");
    const QString target = BackupFileName(f.folder(), QDate(2026, 12, 7));
    QVERIFY(!QDir(f.folder() + QStringLiteral("backup")).exists());
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), target)), QString());
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('C002', 'สมหญิง')");
    // The same day of a later month replaces the older copy.
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), target)), QString());
    Connection copy(target);
    QCOMPARE(scalar(copy, QStringLiteral("select count(*) from customer")).toInt(), 2);
    QVERIFY(!QFile::exists(target + QStringLiteral(".part")));
}

void TestStartup::exitAnsweredNoKeepsEverything()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    MainWindow w;
    w.openChild(new QWidget);
    msgs.answer(false);
    QVERIFY(!w.close());
    QCOMPARE(msgs.texts(), QStringList{ExitQuestionText()});
    QCOMPARE(w.area()->subWindowList().size(), 1);
}

void TestStartup::exitKeepsAWindowThatKeepsItsEntry()
{
    // A window that refuses to close (an entry the user keeps) keeps the
    // program open, and no backup is asked for.
    class Keeping : public QWidget {
    protected:
        void closeEvent(QCloseEvent* e) override { e->ignore(); }
    };
    DataFolderFixture f;
    ScriptedMessageService msgs;
    MainWindow w;
    w.show();
    w.openChild(new Keeping);
    w.openChild(new QWidget);
    msgs.answer(true);
    QVERIFY(!w.close());
    QCOMPARE(msgs.texts(), QStringList{ExitQuestionText()});
    QVERIFY(w.isVisible());
}

void TestStartup::exitWithBackupWritesTodaysCopy()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    MainWindow w;
    msgs.answer(true);
    msgs.answer(true);
    QVERIFY(w.close());
    // On a server the exit backup is pg_dump's.
    const QString file = OnTestServer() ? ServerBackupFileName(f.folder(), f.location().database, QDate::currentDate())
                                        : BackupFileName(f.folder(), QDate::currentDate());
    QVERIFY(QFile::exists(file));
    // The question names the real file (not a folder of another computer)
    // and Enter answers it Yes; what was written is confirmed with its size.
    QCOMPARE(msgs.texts(), (QStringList{ExitQuestionText(), BackupQuestionText({file}),
                                        BackupDoneText({BackupCopy{file, QFileInfo(file).size(), {}}})}));
    QVERIFY(msgs.texts().at(1).contains(QDir::toNativeSeparators(file)));
    QVERIFY(!msgs.entries.at(0).yesByDefault);
    QVERIFY(msgs.entries.at(1).yesByDefault);
    QVERIFY(msgs.texts().at(2).contains(SizeText(QFileInfo(file).size())));
}

void TestStartup::failedBackupIsToldAndTheProgramStillEnds()
{
    DataFolderFixture f;
    // A file where the backup folder should be: the folder cannot be made.
    writeFile(f.folder() + QStringLiteral("backup"), "not a folder");
    ScriptedMessageService msgs;
    MainWindow w;
    msgs.answer(true);
    msgs.answer(true);
    QVERIFY(w.close());
    const QStringList errors = msgs.texts(ScriptedMessageService::Entry::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().startsWith(QStringLiteral("สำรองข้อมูลไม่สำเร็จ")));
}

// The application object itself makes Enter press the focused button and
// frames it, in the main window's child windows too.
void TestStartup::enterPressesTheFocusedButtonOfAChildWindow()
{
    QVERIFY(dynamic_cast<VelinkaApplication*>(qApp));
    QVERIFY(FramesFocusedButtons(qApp));
    DataFolderFixture f;
    MainWindow w;
    w.setAskOnClose(false);
    w.show();
    auto* screen = new QWidget;
    auto* row = new QHBoxLayout(screen);
    QPushButton* button = makeButton(screen, "btnPrint", QStringLiteral("พิมพ์"));
    row->addWidget(button);
    w.openChild(screen);
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    button->setFocus();
    QCOMPARE(QApplication::focusWidget(), button);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(button, Qt::Key_Return);
    QCOMPARE(clicked.count(), 1);
}

// The window's caption and the name the task bar shows carry the build's
// one version, the one of `velinka --version` and of the package.
void TestStartup::titlesCarryTheBuildsVersion()
{
    const QString version = VelinkaVersion();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]+\\.[0-9]+$")).match(version).hasMatch(), qPrintable(version));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Velinka ") + version);
    DataFolderFixture f;
    MainWindow w;
    w.setAskOnClose(false);
    QCOMPARE(w.windowTitle(),
             QStringLiteral(" Quorvex Velinka ") + version + QStringLiteral("  < โปรแกรมบริหารคลินิกและสถานเสริมความงาม >"));
}

int main(int argc, char** argv)
{
    VelinkaApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_startup.moc"
