// velinka print and velinka export over every registered document and
// export: a command that cannot do exactly what was asked refuses, with
// exit 2 for what was typed wrong and exit 1 for nothing to print, and
// writes nothing; the built program reads its command line before Qt does,
// and answers --help, --version and a mistyped one before any window.

#include "app/headless.h"
#include "app/maintenance.h"
#include "app/printables.h"
#include "app/version.h"
#include "data/audit.h"
#include "support/fixture.h"
#include "support/printdriver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray Kept = "a file that was here before";

void seed(const DataFolderFixture& f)
{
    QString error;
    for (const char* sql :
         {"insert into product (PRO_NO, PRO_NAME, CUT_STOCK) values ('P1', 'ยาแก้ไอ', 1), ('P2', 'พาราเซตามอล', 1)",
          "insert into customer (CUST_NO, CUST_NAME) values ('C001', 'สมชาย ใจดี')",
          "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, MAKER_NO, MAKER_NAME, TOTAL, PROCESS) values"
          " ('SV011000001', '05/03/2569', 'C001', 'สมชาย ใจดี', 'D01', 'นพ.ก้อง', 150, 1)",
          "insert into service1 (SERV_NO, SPR_NO, DESCRIP, QTY, U_NAME, P_PERU, DISC, SUM, TAX_RATE, TAX, TOTAL, \"group\")"
          " values ('SV011000001', 'P1', 'ยาแก้ไอ', 1, 'ขวด', 50, 0, 50, 0, 0, 50, 'DRUG'),"
          " ('SV011000001', 'P2', 'พาราเซตามอล', 10, 'เม็ด', 10, 0, 100, 0, 0, 100, 'DRUG')"})
        if (!execSql(f.db(), QString::fromUtf8(sql), {}, &error)) qFatal("%s", qPrintable(error));
}

// Every file under a folder, with its content.
QMap<QString, QByteArray> filesUnder(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDir dir(folder);
    for (const QFileInfo& i : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (i.isDir()) {
            const QMap<QString, QByteArray> inner = filesUnder(i.filePath());
            for (auto k = inner.cbegin(); k != inner.cend(); ++k) files.insert(i.fileName() + u'/' + k.key(), k.value());
            continue;
        }
        // The database and its journal are the program's own.
        if (i.fileName().startsWith(QLatin1String("dat_clinic"))) continue;
        QFile file(i.filePath());
        if (file.open(QIODevice::ReadOnly)) files.insert(i.fileName(), file.readAll());
    }
    return files;
}

struct ProgramRun {
    int code = -1;
    QString out;
    QString err;
};

// The built program in a working folder whose app_path.txt names the data
// folder, on a platform plugin (and X display, for xcb; without one, no
// display at all).
ProgramRun runProgram(const QString& workFolder, const QStringList& args, const QString& platform,
                      const QString& display = QString())
{
    ProgramRun r;
    const QString program = qEnvironmentVariable("VELINKA_BINARY_DIR") + QStringLiteral("/velinka");
    if (!QFileInfo(program).isExecutable()) {
        r.err = QStringLiteral("no program %1").arg(program);
        return r;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workFolder);
    p.start(program, args);
    if (!p.waitForFinished(120000)) {
        r.err = p.errorString();
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A virtual X server for one test; its display (":N"), empty when none started.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) return;
        // The server writes the display number it chose once it takes connections.
        server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1366x768x24")});
        if (!server_.waitForStarted(10000)) return;
        while (!server_.canReadLine() && server_.state() == QProcess::Running) server_.waitForReadyRead(1000);
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty()) display_ = QLatin1Char(':') + QString::fromLatin1(number);
    }
    ~VirtualDisplay()
    {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(10000)) {
            server_.kill();
            server_.waitForFinished();
        }
    }
    QString display() const { return display_; }

private:
    QProcess server_;
    QString display_;
};

// Every file under a folder by its path, with its content; the database's
// own lock file and journal aside (they come and go with a connection).
QMap<QString, QByteArray> everyFileUnder(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.endsWith(QLatin1String("-users")) || path.endsWith(QLatin1String("-journal"))) continue;
        QFile file(path);
        // The database changes with each login (the count of failures): only that it is there counts.
        const bool database = QFileInfo(path).fileName() == QLatin1String("dat_clinic.abs");
        files.insert(QDir(folder).relativeFilePath(path), database || !file.open(QIODevice::ReadOnly) ? QByteArray() : file.readAll());
    }
    return files;
}

// A headless command as the program runs it, in this process; `terminal`
// is what the person types when asked (null: no terminal to ask on).
CommandRun runDoor(const QString& work, const QString& command, const QStringList& args, const QString& terminal)
{
    CommandRun r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    const PasswordPrompt prompt = [terminal](const QString&) -> std::optional<QString> {
        if (terminal.isNull()) return std::nullopt;
        return terminal;
    };
    r.code = RunHeadlessCommand(work, command, args, out, err, prompt);
    out.flush();
    err.flush();
    return r;
}

} // namespace

class TestHeadlessCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { RegisterPrintableDocuments(); }
    void commandsRefuse_data();
    void commandsRefuse();
    void qtTakesNoneOfTheCommandsArguments();
    void programAnswersBeforeAnyWindow_data();
    void programAnswersBeforeAnyWindow();
    void doorsLetInOnlyTheirUsers_data();
    void doorsLetInOnlyTheirUsers();
    void passwordNeverOnTheCommandLine_data();
    void passwordNeverOnTheCommandLine();
};

void TestHeadlessCommands::commandsRefuse_data()
{
    QTest::addColumn<QStringList>("args");       // "print ..." or "export ..."; {out} is the file asked for
    QTest::addColumn<QString>("defaultTarget"); // where an export without --file writes, under the data folder
    QTest::addColumn<bool>("existing");         // a file is at the target before
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    const QStringList march = {"--from", "01/03/2569", "--to", "31/03/2569"};
    const QStringList pdf = {"--pdf", "{out}"};
    const QStringList visit = {"--visit", "SV011000001"};
    auto print = [&pdf](const QStringList& args) { return QStringList{"print"} + args + pdf; };

    // What was typed wrong: exit 2 with the usage, nothing written.
    QTest::newRow("unknown option") << print(QStringList{"income", "--colour", "red"} + march) << "" << true << 2
                           << "ไม่รู้จักตัวเลือก --colour";
    QTest::newRow("misspelt option") << print({"income", "--form", "01/03/2569", "--to", "31/03/2569"}) << "" << false << 2
                            << "ไม่รู้จักตัวเลือก --form";
    QTest::newRow("misspelt --file") << QStringList{"export", "product-list", "--fille", "{out}"} << "Report_Product.csv" << false
                            << 2 << "ไม่รู้จักตัวเลือก --fille";
    QTest::newRow("an option of another document") << print({"receipt", "--visit", "SV011000001", "--form", "1"}) << "" << false
                                           << 2 << "ไม่รู้จักตัวเลือก --form";
    QTest::newRow("option given twice") << print({"income", "--from", "01/03/2569", "--from", "02/03/2569"}) << "" << true << 2
                               << "--from ซ้ำ";
    QTest::newRow("flag with a junk value") << print({"reorder", "--by-name", "yes"}) << "" << true << 2
                                   << "unexpected argument: yes";
    QTest::newRow("needed option missing") << print({"stock-card", "--from", "01/03/2569"}) << "" << false << 2
                                  << "ขาดตัวเลือก --item CODE";
    QTest::newRow("blank value") << print({"history", "--name", " "}) << "" << false << 2 << "--name ว่างอยู่";
    QTest::newRow("no such day") << print({"income", "--from", "31/02/2569", "--to", "31/03/2569"}) << "" << true << 2
                        << "--from 31/02/2569 ไม่ใช่วันที่";
    QTest::newRow("a Christian-era date") << print({"income", "--from", "2026-03-01"}) << "" << false << 2 << "--from 2026-03-01";
    QTest::newRow("from after to") << print({"income", "--from", "10/03/2569", "--to", "01/03/2569"}) << "" << true << 2
                          << "--from 10/03/2569 อยู่หลัง --to 01/03/2569";
    QTest::newRow("from after the month's end") << print({"income", "--from", "01/01/2600"}) << "" << false << 2
                                       << "--to ที่ไม่ได้ใส่";
    QTest::newRow("stock card from after to") << print({"stock-card", "--item", "P1", "--from", "02/03/2569", "--to", "01/03/2569"})
                                     << "" << false << 2 << "อยู่หลัง";
    QTest::newRow("export from after to") << QStringList{"export", "drug-use", "--from", "02/03/2569", "--to", "01/03/2569",
                                                "--file", "{out}"}
                                 << "" << true << 2 << "อยู่หลัง";
    QTest::newRow("one date of a pair") << print({"drug-use-history", "--from", "01/03/2569"}) << "" << false << 2
                               << "--from และ --to คู่กัน";
    QTest::newRow("number out of range") << print(QStringList{"receipt", "--layout", "9"} + visit) << "" << false << 2
                                << "--layout ต้องเป็นเลขจำนวนเต็ม 0 ถึง 5";
    QTest::newRow("negative number") << print({"item-list", "--option", "-1"}) << "" << false << 2 << "--option";
    QTest::newRow("absurd number") << print({"item-list", "--option", "1e308"}) << "" << false << 2 << "--option";
    QTest::newRow("not a number") << print({"item-list", "--option", "two"}) << "" << false << 2 << "--option";
    QTest::newRow("choice outside its list") << print(QStringList{"certificate", "--form", "3"} + visit) << "" << false << 2
                                    << "--form ต้องเป็น 1 หรือ 2";
    QTest::newRow("choice of another case") << print({"barcode-labels", "--item", "P1", "--sheet", "a4", "--symbology", "code128"})
                                   << "" << false << 2 << "--sheet ต้องเป็น A4, A9 หรือ A10";
    QTest::newRow("option-button filter outside its list") << print({"fees-by-code", "--prefix", "1"}) << "" << false << 2
                                                  << "--prefix ต้องเป็น 00";
    QTest::newRow("month 13") << print({"purchase-tax", "--month", "13", "--year", "2569"}) << "" << false << 2 << "--month";
    QTest::newRow("millimetres out of range")
        << print({"barcode-labels", "--item", "P1", "--sheet", "A9", "--symbology", "code128", "--top", "101"}) << ""
        << false << 2 << "--top";
    QTest::newRow("position off the sheet")
        << print({"barcode-labels", "--item", "P1", "--sheet", "A10", "--symbology", "code128", "--positions", "25"}) << ""
        << false << 2 << "--positions เป็นตำแหน่ง 1 ถึง 24";
    QTest::newRow("empty list") << print(QStringList{"drug-labels", "--positions", ",,,", "--items", "P1"} + visit) << "" << true
                       << 2 << "--positions ต้องเป็นรายการ";
    QTest::newRow("list with an empty entry") << print(QStringList{"drug-labels", "--positions", "1,2", "--items", "P1,,P2"} + visit)
                                     << "" << false << 2 << "--items ต้องเป็นรายการ";
    QTest::newRow("mismatched lists") << print(QStringList{"drug-labels", "--positions", "1,2", "--items", "P1,P2,P1"} + visit)
                             << "" << true << 2 << "--items มี 3 รหัส แต่ --positions มี 2 ตำแหน่ง";
    QTest::newRow("position twice") << print(QStringList{"drug-labels", "--positions", "1,1", "--items", "P1,P2"} + visit) << ""
                           << false << 2 << "ตำแหน่ง 1 ซ้ำ";
    QTest::newRow("position off the drug sheet") << print(QStringList{"drug-labels", "--positions", "13", "--items", "P1"} + visit)
                                        << "" << false << 2 << "--positions เป็นตำแหน่ง 1 ถึง 12";
    QTest::newRow("two addressees") << print({"envelope", "--customer", "C001", "--doctor", "D01"}) << "" << false << 2
                           << "ใส่ตัวเลือกเดียว";
    QTest::newRow("blank --file") << QStringList{"export", "product-list", "--file", ""} << "Report_Product.csv" << false << 2
                         << "--file ว่างอยู่";

    // Nothing to print or export: exit 1 with the screen's text, nothing written.
    QTest::newRow("unknown item") << print({"stock-card", "--item", "NOPE"}) << "" << true << 1 << "ไม่พบรหัสสินค้า NOPE";
    QTest::newRow("item without movement") << print({"stock-card", "--item", "P1", "--from", "01/01/2500", "--to", "31/01/2500"})
                                  << "" << true << 1 << "ไม่มีข้อมูล...";
    QTest::newRow("unknown label item") << print(QStringList{"drug-labels", "--positions", "1", "--items", "NOPE"} + visit) << ""
                               << true << 1 << "ไม่พบรหัสสินค้า NOPE";
    QTest::newRow("unknown barcode item") << print({"barcode-labels", "--item", "NOPE", "--sheet", "A9", "--symbology", "code128"})
                                 << "" << false << 1 << "ไม่พบรหัสสินค้า NOPE";
    QTest::newRow("unknown visit") << print({"receipt", "--visit", "SV099999999"}) << "" << true << 1
                          << "ไม่พบใบตรวจ-รักษาเลขที่ SV099999999";
    QTest::newRow("visit without a lab result") << print(QStringList{"lab"} + visit) << ""
                                       << false << 1 << "ยังไม่มีผลตรวจแลบ";
    QTest::newRow("unknown document") << print({"trade", "--document", "IV011999999"}) << "" << false << 1 << "ไม่พบเอกสารเลขที่";
    QTest::newRow("unknown customer's record") << print({"medical-record", "--customer", "NOPE"}) << "" << false << 1
                                      << "ไม่พบรายการ...";
    QTest::newRow("history of nobody") << print({"history", "--name", "ZZZZ"}) << "" << true << 1 << "ไม่พบรายการ...";
    QTest::newRow("report with no rows") << print({"income", "--from", "01/01/2500", "--to", "31/01/2500"}) << "" << true << 1
                                << "ไม่มีข้อมูล...";
    QTest::newRow("report with no rows and an export")
        << QStringList{"print", "treatments-detail", "--from", "01/01/2500", "--to", "31/01/2500", "--export", "{out}",
                       "--pdf", "{out}.pdf"}
        << "" << true << 1 << "ไม่มีข้อมูล...";
    QTest::newRow("ledger with no rows") << print({"sales-tax", "--month", "01", "--year", "2500"}) << "" << false << 1
                                << "ไม่มีข้อมูล...";
    QTest::newRow("no bills") << print({"bill", "--from", "01/01/2500", "--to", "31/01/2500"}) << "" << false << 1
                     << "ไม่พบข้อมูลการวางบิลนี้..";
    QTest::newRow("no customers selected") << print({"address-labels", "--mode", "name", "--to", "ZZZ"}) << "" << false << 1
                                  << "ไม่พบข้อมูล";
    QTest::newRow("movement with no rows") << print({"sales", "--from", "01/01/2500", "--to", "31/01/2500"}) << "" << false << 1
                                  << "ไม่มีข้อมูล...";
    QTest::newRow("export with no rows") << QStringList{"export", "treatments-detail", "--from", "01/01/2500", "--to",
                                               "31/01/2500", "--file", "{out}"}
                                << "" << true << 1 << "ไม่สามารถดำเนินการได้...";
    QTest::newRow("export with no rows where the screen writes") << QStringList{"export", "appointments", "--from", "01/01/2500",
                                                                       "--to", "31/01/2500"}
                                                        << "Appointment.txt" << false << 1 << "ไม่มีข้อมูล...";
    QTest::newRow("item list with no rows") << QStringList{"export", "product-list", "--option", "1", "--text", "ZZZ", "--file", "{out}"}
                                   << "" << true << 1 << "ไม่มีข้อมูล...";

    // The same commands asked rightly do what was asked.
    QTest::newRow("report of the month") << print(QStringList{"income"} + march) << "" << true << 0 << "";
    QTest::newRow("labels of the visit") << print(QStringList{"drug-labels", "--positions", "1,12", "--items", "P1,P2"} + visit)
                                << "" << false << 0 << "";
    QTest::newRow("export of the month") << QStringList{"export", "treatments-detail", "--file", "{out}"} + march << "" << true << 0
                                << "";
}

void TestHeadlessCommands::commandsRefuse()
{
    QFETCH(QStringList, args);
    QFETCH(QString, defaultTarget);
    QFETCH(bool, existing);
    QFETCH(int, code);
    QFETCH(QString, message);

    DataFolderFixture f;
    seed(f);
    QTemporaryDir out;
    const QString target = defaultTarget.isEmpty() ? out.filePath(QStringLiteral("target")) : f.folder() + defaultTarget;
    if (existing) {
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(Kept);
    }
    const QMap<QString, QByteArray> before = filesUnder(out.path());
    const QMap<QString, QByteArray> dataBefore = filesUnder(f.folder());

    args.replaceInStrings(QStringLiteral("{out}"), out.filePath(QStringLiteral("target")));
    const QString command = args.takeFirst();
    const CommandRun r = command == QLatin1String("print") ? runPrint(args) : runExport(args);
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    if (code == 0) {
        QVERIFY(QFileInfo(target).size() > 0);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() != Kept);
        return;
    }
    QCOMPARE(r.out, QString());
    // Usage errors show the document's usage; nothing else is written.
    QCOMPARE(r.err.contains(QStringLiteral("usage: velinka ")), code == 2);
    QCOMPARE(filesUnder(out.path()), before);
    QCOMPARE(filesUnder(f.folder()), dataBefore);
}

// Qt's own options (-name, -platform, -reverse ...) are read by the
// application object from the arguments it is given: the command's are not
// among them, so "--name ZZZZ" is the history's name, not the program's.
void TestHeadlessCommands::qtTakesNoneOfTheCommandsArguments()
{
    DataFolderFixture f;
    seed(f);
    QTemporaryDir work;
    QFile appPath(work.filePath(QStringLiteral("app_path.txt")));
    QVERIFY(appPath.open(QIODevice::WriteOnly));
    appPath.write(f.folder().toUtf8());
    appPath.close();
    const QString pdf = work.filePath(QStringLiteral("history.pdf"));

    // On every platform Qt reads -reverse and --platform: the command refuses them.
    ProgramRun r = runProgram(work.path(), {"print", "history", "--name", "สมชาย", "-reverse", "--pdf", pdf},
                              QStringLiteral("offscreen"));
    QVERIFY2(r.code == 2, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY2(r.err.contains(QStringLiteral("unexpected argument: -reverse")), qPrintable(r.err));
    r = runProgram(work.path(), {"print", "history", "--name", "สมชาย", "--platform", "offscreen", "--pdf", pdf},
                   QStringLiteral("offscreen"));
    QVERIFY2(r.code == 2, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY2(r.err.contains(QStringLiteral("ไม่รู้จักตัวเลือก --platform")), qPrintable(r.err));
    QVERIFY(!QFile::exists(pdf));

    // With a window system Qt also reads --name: on X the history of nobody
    // is still nobody's, and a name that is there prints.
    const VirtualDisplay x;
    if (x.display().isEmpty()) QSKIP("no Xvfb to start: --name is shown with the offscreen platform only");
    f.addUser(QStringLiteral("boss"), QStringLiteral("boss-pw"), 1);
    qputenv(PasswordVariable, "boss-pw"); // the program's environment
    r = runProgram(work.path(), {"print", "history", "--name", "ZZZZ", "--pdf", pdf, "--user", "boss"}, QStringLiteral("xcb"), x.display());
    QVERIFY2(r.code == 1, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY2(r.err.contains(QStringLiteral("history: ไม่พบรายการ...")), qPrintable(r.err));
    QVERIFY(!QFile::exists(pdf));
    r = runProgram(work.path(), {"print", "history", "--name", "สมชาย", "--pdf", pdf, "--user", "boss"}, QStringLiteral("xcb"), x.display());
    qunsetenv(PasswordVariable);
    QVERIFY2(r.code == 0, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestHeadlessCommands::programAnswersBeforeAnyWindow_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out"); // the whole standard output, or "{help}"
    QTest::addColumn<QString>("err"); // a text of standard error

    const QString version = QStringLiteral("velinka ") + VelinkaVersion() + u'\n';
    QTest::newRow("version") << QStringList{"--version"} << 0 << version << "";
    QTest::newRow("help") << QStringList{"--help"} << 0 << "{help}" << "";
    QTest::newRow("short help") << QStringList{"-h"} << 0 << "{help}" << "";
    QTest::newRow("help of a command") << QStringList{"print", "--help"} << 0
                                       << "usage: velinka print --list\n"
                                          "       velinka print <document> [--key value ...] --pdf FILE --user NAME\n"
                                       << "";
    QTest::newRow("help of maintain") << QStringList{"maintain", "-h"} << 0
                                      << "usage: velinka maintain compact|repair|check|check-numbers|backup [--to FOLDER]|restore FILE --user NAME\n"
                                         "       velinka maintain create\n"
                                      << "";
    QTest::newRow("version after a Qt option") << QStringList{"-platform", "xcb", "--version"} << 0 << version << "";
    QTest::newRow("misspelt --version") << QStringList{"--verison"} << 2 << "" << "ไม่รู้จักตัวเลือก --verison";
    QTest::newRow("misspelt command") << QStringList{"prnit", "income"} << 2 << "" << "ไม่รู้จักคำสั่ง prnit";
    QTest::newRow("command in capitals") << QStringList{"PRINT", "--list"} << 2 << "" << "ไม่รู้จักคำสั่ง PRINT";
    QTest::newRow("unknown option after a Qt option") << QStringList{"-style", "fusion", "--verbose"} << 2 << ""
                                                      << "ไม่รู้จักตัวเลือก --verbose";
    QTest::newRow("Qt option without its value") << QStringList{"-reverse", "--platform"} << 2 << ""
                                                 << "--platform ต้องตามด้วยค่า";
}

// In a folder without app_path.txt and with no display: a window, a data
// folder or Qt's display connection would end the program otherwise.
void TestHeadlessCommands::programAnswersBeforeAnyWindow()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QTemporaryDir empty;
    const ProgramRun r = runProgram(empty.path(), args, QStringLiteral("xcb"));
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY(QDir(empty.path()).isEmpty());
    if (code != 0) {
        QCOMPARE(r.out, QString());
        QVERIFY2(r.err.contains(err), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("\nusage: velinka [--help | --version]\n")), qPrintable(r.err));
        return;
    }
    QCOMPARE(r.err, QString());
    if (out != QLatin1String("{help}")) {
        QCOMPARE(r.out, out);
        return;
    }
    // Every command with its usage, as the command itself gives it.
    for (const char* usage : {"velinka print --list", "velinka print <document> [--key value ...] --pdf FILE --user NAME",
                              "velinka export --list", "velinka export <name> [--key value ...] [--file FILE] --user NAME",
                              "velinka maintain compact|repair|check|check-numbers|backup [--to FOLDER]|restore FILE --user NAME",
                              "velinka maintain create", "velinka migrate --to-server | --to-file --user NAME"})
        QVERIFY2(r.out.contains(QStringLiteral(" %1\n").arg(QLatin1String(usage))), usage);
    for (const char* command : {"print", "export", "maintain", "migrate", "--version"})
        QVERIFY2(r.out.contains(QStringLiteral("\n  %1 ").arg(QLatin1String(command))), command);
}

namespace {

// The users of the door's tests, by level.
const std::pair<const char*, int> DoorUsers[] = {{"boss", 1}, {"head", 2}, {"stock", 4}, {"counter", 5}};
QString passwordOf(const QString& user) { return user + QStringLiteral("-pw"); }

} // namespace

void TestHeadlessCommands::doorsLetInOnlyTheirUsers_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");      // {out}: a file in an empty folder; {outdir} that folder; {backup} a backup
    QTest::addColumn<QString>("user");          // empty: no --user
    QTest::addColumn<QString>("variable");      // VELINKA_PASSWORD; null: not set
    QTest::addColumn<QString>("terminal");      // typed when asked; null: no terminal
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    struct Kind {
        const char* name;
        QString command;
        QStringList args;
        const char* low;   // a user whose level is too low
        const char* right; // a user whose level lets them in
        int done;          // the exit code once let in
    };
    const bool server = OnTestServer();
    const QList<Kind> kinds = {
        // The visit screen opens at levels 1, 2, 3 and 5, not 4.
        {"print from the visit", "print", {"receipt", "--visit", "SV011000001", "--pdf", "{out}"}, "stock", "counter", 0},
        // The reports menu opens at levels 1 and 2.
        {"export of a report", "export", {"treatments-detail", "--from", "01/03/2569", "--to", "31/03/2569", "--file", "{out}"},
         "counter", "head", 0},
        {"maintain compact", "maintain", {"compact"}, "head", "boss", 0},
        {"maintain repair", "maintain", {"repair"}, "head", "boss", 0},
        {"maintain check", "maintain", {"check"}, "head", "boss", 0},
        {"maintain check-numbers", "maintain", {"check-numbers"}, "head", "boss", 0},
        {"maintain backup", "maintain", {"backup", "--to", "{outdir}"}, "head", "boss", 0},
        // A server's backups go back with pg_restore.
        {"maintain restore", "maintain", {"restore", "{backup}"}, "head", "boss", server ? 1 : 0},
        // From the file to a server that is not there (the door comes
        // first), or from the test server into a new file.
        {"migrate", "migrate", {server ? "--to-file" : "--to-server"}, "head", "boss", server ? 0 : 1},
    };
    const QString none; // null
    for (const Kind& k : kinds) {
        const auto row = [&](const char* what) -> QTestData& { return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(k.name), QLatin1String(what)))); };
        const QString right = QString::fromLatin1(k.right);
        const QString low = QString::fromLatin1(k.low);
        row("no --user") << k.command << k.args << QString() << passwordOf(right) << none << 3 << "ต้องเข้าระบบก่อน: ใส่ --user";
        row("wrong password") << k.command << k.args << right << passwordOf(low) << none << 3 << "ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง";
        row("unknown user") << k.command << k.args << QStringLiteral("nobody") << passwordOf(right) << none << 3
                            << "ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง";
        row("no password, no terminal") << k.command << k.args << right << none << none << 3 << "ไม่มีรหัสผ่านของ";
        row("level too low") << k.command << k.args << low << passwordOf(low) << none << 3 << "ใช้คำสั่งนี้ไม่ได้: ต้องเป็นผู้ใช้ระดับ";
        row("right user, password in the variable") << k.command << k.args << right << passwordOf(right) << none << k.done << "";
        row("right user, name in capitals") << k.command << k.args << right.toUpper() << passwordOf(right) << none << k.done << "";
    }
    QTest::newRow("password typed on the terminal") << "print" << kinds.first().args << "counter" << none << "counter-pw" << 0 << "";
    QTest::newRow("the variable before the terminal") << "print" << kinds.first().args << "counter" << "wrong" << "counter-pw" << 3
                                                      << "ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง";
    QTest::newRow("wrong password typed") << "maintain" << QStringList{"check"} << "boss" << none << "boss" << 3
                                          << "ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง";
    // Needs no login: a new database has no users yet; the lists are the program's own.
    QTest::newRow("print --list") << "print" << QStringList{"--list"} << QString() << none << none << 0 << "";
    QTest::newRow("export --list") << "export" << QStringList{"--list"} << QString() << none << none << 0 << "";
    // What was typed wrong is told before anyone is asked for a password.
    QTest::newRow("usage error first") << "print" << QStringList{"receipt", "--visit", "SV011000001", "--colour", "red", "--pdf", "{out}"}
                                       << QString() << none << none << 2 << "ไม่รู้จักตัวเลือก --colour";
    QTest::newRow("--user without a name") << "maintain" << QStringList{"check", "--user"} << QString() << none << none << 2
                                           << "--user ต้องตามด้วยชื่อผู้ใช้";
}

void TestHeadlessCommands::doorsLetInOnlyTheirUsers()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    QFETCH(QString, user);
    QFETCH(QString, variable);
    QFETCH(QString, terminal);
    QFETCH(int, code);
    QFETCH(QString, message);

    DataFolderFixture f;
    seed(f);
    for (const auto& [name, level] : DoorUsers) f.addUser(QString::fromLatin1(name), passwordOf(QString::fromLatin1(name)), level);
    QTemporaryDir out;
    QTemporaryDir backups;
    if (args.contains(QStringLiteral("{backup}"))) {
        QString ignored;
        QTextStream o(&ignored);
        f.closeConnection();
        QVERIFY(RunMaintainCommand(f.workingFolder(), {QStringLiteral("backup"), QStringLiteral("--to"), backups.path()}, o, o) == 0 ||
                OnTestServer());
        const QStringList made = QDir(backups.path()).entryList(QDir::Files);
        args.replaceInStrings(QStringLiteral("{backup}"), made.isEmpty() ? backups.filePath(QStringLiteral("none")) : backups.filePath(made.first()));
    }
    if (command == QLatin1String("migrate") && !OnTestServer()) {
        // A server that takes no connection: only the door is tried.
        DatabaseLocation nowhere;
        nowhere.engine = Engine::PostgreSql;
        nowhere.host = QStringLiteral("127.0.0.1");
        nowhere.port = 9;
        nowhere.database = QStringLiteral("nowhere");
        nowhere.user = QStringLiteral("nobody");
        QFile ini(f.folder() + QLatin1String(DatabaseIniName));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(DatabaseIniText(nowhere).toUtf8());
    }
    const QString work = f.workingFolder();
    f.closeConnection(); // maintenance wants the file to itself
    args.replaceInStrings(QStringLiteral("{outdir}"), out.path());
    args.replaceInStrings(QStringLiteral("{out}"), out.filePath(QStringLiteral("target")));
    if (!user.isEmpty()) args << QStringLiteral("--user") << user;
    if (variable.isNull()) qunsetenv(PasswordVariable);
    else qputenv(PasswordVariable, variable.toUtf8());
    const QMap<QString, QByteArray> outBefore = everyFileUnder(out.path());
    const QMap<QString, QByteArray> dataBefore = everyFileUnder(f.folder());

    const CommandRun r = runDoor(work, command, args, terminal);
    qunsetenv(PasswordVariable);
    QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    if (code == 3) {
        // Refused: told as such, nothing done or written.
        QVERIFY2(r.err.contains(QStringLiteral("ไม่ได้ทำคำสั่ง")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QCOMPARE(everyFileUnder(out.path()), outBefore);
        QCOMPARE(everyFileUnder(f.folder()), dataBefore);
        return;
    }
    if (code == 0 && command != QLatin1String("maintain") && command != QLatin1String("migrate") && !args.contains(QStringLiteral("--list")))
        QVERIFY(QFileInfo(out.filePath(QStringLiteral("target"))).size() > 0);
    // Let in, the trail names the user (in lower case, as names are matched).
    if (code != 2 && !user.isEmpty()) QCOMPARE(AuditUser(), user.toLower());
}

void TestHeadlessCommands::passwordNeverOnTheCommandLine_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("args");
    QTest::newRow("print") << "print" << QStringList{"income", "--password", "boss-pw", "--pdf", "{out}", "--user", "boss"};
    QTest::newRow("with =") << "export" << QStringList{"treatments-detail", "--password=boss-pw", "--user", "boss"};
    QTest::newRow("maintain") << "maintain" << QStringList{"backup", "--user", "boss", "--password", "boss-pw"};
    QTest::newRow("migrate") << "migrate" << QStringList{"--to-server", "--password", "boss-pw"};
}

// A password on the command line is a usage error that says why, however
// right it is; nothing is written.
void TestHeadlessCommands::passwordNeverOnTheCommandLine()
{
    QFETCH(QString, command);
    QFETCH(QStringList, args);
    DataFolderFixture f;
    seed(f);
    f.addUser(QStringLiteral("boss"), QStringLiteral("boss-pw"), 1);
    f.closeConnection();
    QTemporaryDir out;
    args.replaceInStrings(QStringLiteral("{out}"), out.filePath(QStringLiteral("target")));
    const QString work = f.workingFolder();
    const QMap<QString, QByteArray> dataBefore = everyFileUnder(f.folder());
    const CommandRun r = runDoor(work, command, args, QStringLiteral("boss-pw"));
    QVERIFY2(r.code == 2, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
    QVERIFY2(r.err.contains(QStringLiteral("ไม่รับรหัสผ่านในบรรทัดคำสั่ง (--password)")), qPrintable(r.err));
    QVERIFY2(r.err.contains(QStringLiteral("usage: velinka ") + command), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QVERIFY(QDir(out.path()).isEmpty());
    QCOMPARE(everyFileUnder(f.folder()), dataBefore);
}

QTEST_MAIN(TestHeadlessCommands)
#include "test_headlesscommands.moc"
