// Every file the program writes: never over the database, its journal, its
// users file or a backup; whole or not at all; no wider permissions than
// the database.

#include "app/maintenance.h"
#include "app/printables.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/fileusers.h"
#include "data/outputfile.h"
#include "data/textexport.h"
#include "platform/print/renderer.h"
#include "registries/customerpictures.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/refusal.h"

#include <QCryptographicHash>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Hashes the whole file with SHA-256; a file that cannot be opened, or is not there, gives
// "(none)", so the before-and-after comparison also proves that a missing target stayed missing.
QByteArray digest(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return "(none)";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
}

// Keeps the permission bits plus setuid, setgid and sticky; a failed stat gives 07777, which
// matches none of the modes the tests expect, so a missing path fails its check.
mode_t modeOf(const QString& path)
{
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return 07777;
    return s.st_mode & 07777;
}

// Truncates any earlier content; a short or failed write stops the whole run with qFatal rather
// than failing one test.
void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(file));
}

// The smallest document the tests hand to writePdf: a title and one empty page.
PageDocument onePage()
{
    PageDocument d;
    d.title = QStringLiteral("ทดสอบ");
    d.pages.append(DocumentPage());
    return d;
}

// Hidden files a writer left behind (its temporary files).
QStringList leftovers(const QString& folder)
{
    // The first pattern catches hidden temporary names such as .name.part-XXXX and their -journal
    // files, the second names ending in .part; QDir::Hidden is needed for dot-files to be listed.
    return QDir(folder).entryList({QStringLiteral(".*part*"), QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestOutputFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // RegisterPrintableDocuments runs once, before any test function, so every print call below
    // finds the same registered documents.
    void initTestCase() { RegisterPrintableDocuments(); }
    void neverOverTheDatabaseOrABackup_data();
    void neverOverTheDatabaseOrABackup();
    void headlessOutputOntoTheDatabaseIsRefused();
    void wholeOrNotAtAll();
    void permissionsOfTheDatabase_data();
    void permissionsOfTheDatabase();
};

// Three writers crossed with eleven targets give 33 rows, each naming a path that must be refused.
void TestOutputFile::neverOverTheDatabaseOrABackup_data()
{
    QTest::addColumn<QString>("target"); // what the path names, made by the test
    QTest::addColumn<QString>("writer");
    for (const char* writer : {"pdf", "export", "bytes"}) {
        for (const char* target : {"the database", "its journal, not there", "its journal, there", "its users file",
                                   "a link to the database", "another name of the database", "the database by a path with dots",
                                   "a backup", "a server dump", "a folder", "no name"})
            QTest::addRow("%s: %s", writer, target) << QString::fromLatin1(target) << QString::fromLatin1(writer);
    }
}

void TestOutputFile::neverOverTheDatabaseOrABackup()
{
    QFETCH(QString, target);
    QFETCH(QString, writer);
    if (OnTestServer()) QSKIP("the files of the data folder");
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('000001', 'สมชาย')");
    const QString db = f.databaseFile();
    QString path;
    // Each branch sets path and makes what it names: a journal file with header bytes, a symbolic
    // link, a second hard link to the same file, a route through CSV/.. whose CSV folder mkpath
    // makes, a real backup, a dump-like file or a folder; "its journal, not there" names an absent
    // file and "no name" leaves path empty.
    if (target == QLatin1String("the database")) path = db;
    else if (target == QLatin1String("its journal, not there")) path = db + QStringLiteral("-journal");
    else if (target == QLatin1String("its journal, there")) writeBytes(path = db + QStringLiteral("-journal"), QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + QByteArray(504, '\0'));
    else if (target == QLatin1String("its users file")) path = UsersFileOf(db);
    else if (target == QLatin1String("a link to the database")) QVERIFY(QFile::link(db, path = f.folder() + QStringLiteral("report.pdf")));
    else if (target == QLatin1String("another name of the database")) QCOMPARE(::link(QFile::encodeName(db).constData(), QFile::encodeName(path = f.folder() + QStringLiteral("report.csv")).constData()), 0);
    else if (target == QLatin1String("the database by a path with dots")) QVERIFY(QDir().mkpath((path = f.folder() + QStringLiteral("CSV/../dat_clinic.abs")).section(QLatin1Char('/'), 0, -3)));
    else if (target == QLatin1String("a backup")) {
        // An empty WhyRefused means the backup was made, so the target is an actual backup file.
        QCOMPARE(WhyRefused(BackupDatabase(db, path = BackupFileName(f.folder(), QDate(2026, 12, 13)))), QString());
    } else if (target == QLatin1String("a server dump")) writeBytes(path = f.folder() + QStringLiteral("clinic13.dump"), "PGDMP\x01\x0e\x00");
    else if (target == QLatin1String("a folder")) QVERIFY(QDir().mkpath(path = f.folder() + QStringLiteral("CSV")));
    // "no name": an empty path
    const QByteArray before = digest(path);
    // The database is hashed apart from the path, since a link or a second name reaches it by
    // another path, and a write through one would change the other.
    const QByteArray database = digest(db);

    QString error;
    bool written = false;
    // Records whether the attempt succeeded and the text the user would be told; every writer's
    // result goes through this one lambda.
    auto take = [&](const AttemptStatus& attempt) {
        written = attempt.ok();
        error = Told(attempt);
    };
    if (writer == QLatin1String("pdf")) take(writePdf(onePage(), path));
    else if (writer == QLatin1String("export")) take(WriteCp874Lines(path, {QStringLiteral("'a','b'")}));
    else take(WriteOutputFile(path, "bytes"));
    QVERIFY(!written);
    QVERIFY2(!error.isEmpty(), "the refusal was not told");
    // The refusal must name the path, absolute and with native separators; an empty path has
    // nothing to name.
    if (!path.isEmpty()) QVERIFY2(error.contains(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())), qPrintable(error));
    QCOMPARE(digest(path), before);
    QCOMPARE(digest(db), database);
    // A refused write leaves no temporary file in the data folder either.
    QVERIFY(leftovers(f.folder()).isEmpty());
    // The clinic's data is as it was.
    QCOMPARE(f.rowsText(QStringLiteral("select CUST_NAME from customer")), QStringLiteral("สมชาย"));
}

void TestOutputFile::headlessOutputOntoTheDatabaseIsRefused()
{
    // "velinka print ... --pdf dat_clinic.abs" and an export onto it: told,
    // non-zero, and the clinic's file is still its database.
    if (OnTestServer()) QSKIP("the files of the data folder");
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_TOTAL) values ('A01', 'ยาแก้ปวด', 'เม็ด', 2)");
    const QByteArray before = digest(f.databaseFile());
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 1));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    const QByteArray backupBefore = digest(backup);
    // Both the database and a fresh backup are tried, as the PDF target and as the export file.
    for (const QString& target : {f.databaseFile(), backup}) {
        const CommandRun printed = runPrint({QStringLiteral("item-list"), QStringLiteral("--pdf"), target});
        // Each command must end with code 1 and put the refusal phrase in its error output.
        QCOMPARE(printed.code, 1);
        QVERIFY2(printed.err.contains(QStringLiteral("ไม่เขียนทับ")), qPrintable(printed.err));
        const CommandRun exported = runExport({QStringLiteral("product-list"), QStringLiteral("--file"), target});
        QCOMPARE(exported.code, 1);
        QVERIFY2(exported.err.contains(QStringLiteral("ไม่เขียนทับ")), qPrintable(exported.err));
    }
    QCOMPARE(digest(f.databaseFile()), before);
    QCOMPARE(digest(backup), backupBefore);
    // Elsewhere it is written.
    const CommandRun printed = runPrint({QStringLiteral("item-list"), QStringLiteral("--pdf"), f.folder() + QStringLiteral("items.pdf")});
    // The same print to another file in the data folder must succeed, so the refusals above come
    // from the target and not from the command.
    QVERIFY2(printed.code == 0, qPrintable(printed.err));
}

void TestOutputFile::wholeOrNotAtAll()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("report.pdf"));
    writeBytes(target, "the report of yesterday");
    {
        // A writer that fails part way (or a process killed) never commits:
        // the earlier file stays whole and no part of the new one is left.
        OutputFile out(target);
        QVERIFY(out.open());
        out.file().write("half of a new");
    }
    // Compared with the hash of the known text, not a digest taken before, so the file must hold
    // exactly the old bytes.
    QCOMPARE(digest(target), QCryptographicHash::hash("the report of yesterday", QCryptographicHash::Sha256).toHex());
    QVERIFY(leftovers(dir.path()).isEmpty());
    // What a killed writer left goes with the next file written there once
    // it is a day old; one of a writer at work now stays.
    const QString stale = dir.filePath(QStringLiteral(".dat_clinic7.abs.part-Ab12Cd"));
    const QString working = dir.filePath(QStringLiteral(".dat_clinic8.abs.part-Ef34Gh"));
    for (const QString& part : {stale, stale + QStringLiteral("-journal"), working}) writeBytes(part, "half a copy");
    // The stale file and its -journal are backdated two days, past the one day that makes them
    // removable; the working file keeps its fresh time.
    for (const QString& part : {stale, stale + QStringLiteral("-journal")}) {
        QFile f(part);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    }
    // Writing an unrelated file in the same folder is what clears the stale parts.
    const AttemptStatus other = WriteOutputFile(dir.filePath(QStringLiteral("other.csv")), "x");
    QVERIFY2(other, qPrintable(other ? QString() : other.refusal().text));
    // Only the fresh part remains; the stale file and its journal are both gone.
    QCOMPARE(leftovers(dir.path()), QStringList{QFileInfo(working).fileName()});
    // Removed by hand so the later leftovers checks start from an empty folder.
    QVERIFY(QFile::remove(working));
    const AttemptStatus pdfWritten = writePdf(onePage(), target);
    QVERIFY2(pdfWritten, qPrintable(Told(pdfWritten)));
    QFile pdf(target);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The file starts with the PDF header, so the earlier file of the same name was replaced
    // whole.
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
    QVERIFY(leftovers(dir.path()).isEmpty());
    // A folder that is not there is told, not made (a mistyped path); the
    // exports make theirs; a name that is a folder is not a file.
    const AttemptStatus noFolder = WriteOutputFile(dir.filePath(QStringLiteral("CSV/sub/a.csv")), "x");
    QVERIFY(!noFolder);
    // The refusal names the missing CSV/sub folder, and the next check shows nothing was created
    // on the way.
    QVERIFY2(noFolder.refusal().text.contains(dir.filePath(QStringLiteral("CSV/sub"))), qPrintable(noFolder.refusal().text));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("CSV"))));
    // The same path through WriteCp874Lines succeeds, creating CSV and CSV/sub.
    const AttemptStatus exported = WriteCp874Lines(dir.filePath(QStringLiteral("CSV/sub/a.csv")), {QStringLiteral("x")});
    QVERIFY2(exported, qPrintable(Told(exported)));
    // CSV now exists as a folder; a file write to that name is refused and the folder stays.
    QVERIFY(!WriteOutputFile(dir.filePath(QStringLiteral("CSV")), "x"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("CSV"))).isDir());
    // A file where a folder is asked for (as /dev/null in "/dev/null/x.csv")
    // is told, and keeps its mode.
    QVERIFY(::chmod(QFile::encodeName(target).constData(), 0666) == 0);
    // target is a regular file, so no file can be made under it.
    const AttemptStatus underFile = WriteCp874Lines(target + QStringLiteral("/x.csv"), {QStringLiteral("x")});
    QVERIFY(!underFile);
    QVERIFY2(Told(underFile).contains(target), qPrintable(Told(underFile)));
    // The failed write must leave the mode set just before at 0666.
    QCOMPARE(int(modeOf(target)), 0666);
}

void TestOutputFile::permissionsOfTheDatabase_data()
{
    // fileMode is the database mode with the umask taken off, 0660 & ~022 = 0640; folderMode adds
    // execute wherever the file mode has read, so 0640 gives 0750.
    QTest::addColumn<int>("databaseMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    // Under the umask 022 of the test.
    QTest::newRow("the owner's alone") << 0600 << 0600 << 0700;
    QTest::newRow("shared with the group") << 0660 << 0640 << 0750;
    QTest::newRow("read by all") << 0644 << 0644 << 0755;
}

void TestOutputFile::permissionsOfTheDatabase()
{
    // What a patient's data becomes (a backup, a copy, a printout, an
    // export, a picture, a restored file) is readable by no one the
    // database is not readable by, in folders of the same.
    if (OnTestServer()) QSKIP("the files of the data folder; a server's outputs are the owner's alone");
    QFETCH(int, databaseMode);
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    // The umask is fixed at 022 so that the derived modes in the table hold, and it is put back at
    // the end.
    const mode_t umaskBefore = ::umask(022);
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_TOTAL) values ('A01', 'ยาแก้ปวด', 'เม็ด', 2)");
    f.closeConnection();
    // Sets the database mode after the fixture made the file and before any output is made from
    // it.
    QCOMPARE(::chmod(QFile::encodeName(f.databaseFile()).constData(), mode_t(databaseMode)), 0);
    const QString backup = BackupFileName(f.folder(), QDate(2026, 12, 13));
    QCOMPARE(WhyRefused(BackupDatabase(f.databaseFile(), backup)), QString());
    // Repair and restore each leave a copy, whose paths are checked below along with the backup.
    const MaintenanceOutcome repaired = RepairDatabase(f.databaseFile());
    QCOMPARE(repaired.result, MaintenanceOutcome::Done);
    const MaintenanceOutcome restored = RestoreDatabase(f.databaseFile(), backup);
    QCOMPARE(restored.result, MaintenanceOutcome::Done);
    const QString pdf = f.folder() + QStringLiteral("printouts/items.pdf");
    const AttemptStatus made = MakeOutputFolder(QFileInfo(pdf).absolutePath());
    QVERIFY2(made, qPrintable(made ? QString() : made.refusal().text));
    QCOMPARE(runPrint({QStringLiteral("item-list"), QStringLiteral("--pdf"), pdf}).code, 0);
    // With no --file the export goes into the data folder, as Report_Product.csv in the list
    // below.
    const CommandRun exported = runExport({QStringLiteral("product-list")}); // into the data folder
    QVERIFY2(exported.code == 0, qPrintable(exported.err));
    const QString picture = f.folder() + QStringLiteral("chosen.jpg");
    writeBytes(picture, "\xff\xd8\xff\xe0 a picture");
    // Stores the picture as number 1 of customer 000001; PicturePath below gives the path it was
    // stored under.
    const AttemptStatus stored = StoreCustomerPicture(f.folder() + QStringLiteral("pict_member/"), QStringLiteral("000001"), 1, picture);
    QVERIFY2(stored, qPrintable(stored ? QString() : stored.refusal().text));

    // Every output gets fileMode and each folder made for one gets folderMode, while the database
    // keeps its own mode after the restore.
    const QList<std::pair<QString, int>> expected{
        {backup, fileMode},
        {QFileInfo(backup).absolutePath(), folderMode},
        {repaired.copy, fileMode},
        {restored.copy, fileMode},
        {f.databaseFile(), databaseMode},
        {pdf, fileMode},
        {QFileInfo(pdf).absolutePath(), folderMode},
        {QDir(f.folder()).filePath(QStringLiteral("Report_Product.csv")), fileMode},
        {PicturePath(f.folder() + QStringLiteral("pict_member/"), QStringLiteral("000001"), 1), fileMode},
        {f.folder() + QStringLiteral("pict_member"), folderMode},
    };
    // On a mismatch the message prints the path and both modes in octal.
    for (const auto& [path, mode] : expected)
        QVERIFY2(int(modeOf(path)) == mode, qPrintable(QStringLiteral("%1: %2, not %3").arg(path).arg(modeOf(path), 0, 8).arg(mode, 0, 8)));
    ::umask(umaskBefore);
}

QTEST_MAIN(TestOutputFile)
#include "test_outputfile.moc"
