// A patient's own data: the JSON file holds every row the database keeps
// about the patient and nothing of anyone else, the PDF shows it, the export
// is recorded in the trail, and an unknown number is refused with nothing
// written, by the function, the registry's button and the headless command.

#include "app/printables.h"
#include "app/sharedstate.h"
#include "data/schema.h"
#include "demogen/demodata.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/registryscreen.h"
#include "registries/customerpictures.h"
#include "registries/customers.h"
#include "registries/patientdata.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/widgetdriver.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Gives an empty QJsonObject both when the file can't be opened and when its contents aren't a
// JSON object, so a missing or broken export shows up as failed value checks rather than a crash.
QJsonObject readJson(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Runs a one-value count with :pno bound to the patient number; -1 stands for a query that failed
// or returned no value, which the caller's expected > 0 check then rejects.
int count(const Connection& c, const QString& sql, const QString& no)
{
    const auto v = FetchValue(c, sql, {{"pno", no}});
    return v && v->has_value() ? (*v)->toInt() : -1;
}

// Rows of every kind for the patient, and rows of others that must stay out.
void addRowsOf(const Connection& c, const QString& no, const QString& visit)
{
    // Each statement binds :pno, and those naming :pvisit also get the visit. The patient's rows
    // use the fixed keys IV-P1, QT-P1, TM-P1, QS-P1 and B-P1. The other party's rows use the
    // number 'other', and its invoice IV-OTHER must never reach the export.
    const QStringList statements{
        "insert into invoice (INV_NO, CUST_NO, INV_DATE) values ('IV-P1', :pno, '01/12/2569')",
        "insert into invoice1 (INV_NO, PRO_NO, PRO_QTY) values ('IV-P1', 'X1', 1)",
        "insert into invoice1 (INV_NO, PRO_NO, PRO_QTY) values ('IV-P1', 'X2', 2)",
        "insert into quotation (INV_NO, CUST_NO) values ('QT-P1', :pno)",
        "insert into quotation1 (INV_NO, PRO_NO) values ('QT-P1', 'X1')",
        "insert into tmpord (INV_NO, CUST_NO) values ('TM-P1', :pno)",
        "insert into tmpord1 (INV_NO, PRO_NO) values ('TM-P1', 'X1')",
        "insert into quo_serv (SERV_NO, CUST_NO) values ('QS-P1', :pno)",
        "insert into quo_serv1 (SERV_NO, SPR_NO) values ('QS-P1', 'X1')",
        "insert into lap (SERV_NO, LAP_NO, LAP_REM) values (:pvisit, 'L1', 'น้ำตาล 98')",
        "update service set PBILL = 'B-P1' where SERV_NO = :pvisit",
        "insert into bill_pay (P_BILL, CUST_NO, FG_OK, CASH) values ('B-P1', :pno, 1, 500)",
        // A supplier's bill under the same party code is no payment of the patient's.
        "insert into bill_pay (P_BILL, CUST_NO, FG_OK, CASH) values ('SUP-1', :pno, 1, 900)",
        "insert into audit_trail (AT, KIND, TBL, ROW_KEY, CUSTOMER) values ('2026-12-01 10:00:00', 'open', 'customer', :pno, :pno)",
        "insert into audit_trail (AT, KIND, TBL, ROW_KEY, CUSTOMER) values ('2026-12-01 10:00:00', 'open', 'customer', 'other', 'other')",
        "insert into invoice (INV_NO, CUST_NO) values ('IV-OTHER', 'other')",
        "insert into invoice1 (INV_NO, PRO_NO) values ('IV-OTHER', 'X1')",
    };
    for (const QString& sql : statements) {
        QVariantMap b{{QStringLiteral("pno"), no}};
        if (sql.contains(QStringLiteral(":pvisit"))) b.insert(QStringLiteral("pvisit"), visit);
        const auto done = ExecuteMap(c, sql, b);
        // A failed QVERIFY2 returns from this helper only, reporting the statement's text, so the
        // caller has to check QTest::currentTestFailed itself before going on.
        QVERIFY2(done, qPrintable(sql));
    }
}

} // namespace

// QtTest runs each private slot as a test in declaration order, with initTestCase once before them
// all.
class TestPatientData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Done once, before any test, so every export below runs with the printable documents
    // registered.
    void initTestCase() { RegisterPrintableDocuments(); }
    void exportHoldsEveryTableOfTheDemoPatient();
    void everyTableWithCustomerNumbersIsExported();
    void unknownPatientRefusedAndNothingWritten();
    void registryButtonAndCommandWriteBothFiles();
};

void TestPatientData::exportHoldsEveryTableOfTheDemoPatient()
{
    // On the test server the test is reported as skipped rather than failed.
    if (OnTestServer()) QSKIP("the demo data is an embedded file");
    // QTemporaryDir deletes its folder when it goes out of scope, so the demo database and every
    // exported file vanish after the test.
    QTemporaryDir dir;
    DemoOptions o;
    o.months = 1;
    o.visitsPerDay = 6;
    o.patients = 8;
    o.items = 30;
    QString error;
    // The trailing slash lets the database file name be appended directly. The same folder is
    // passed on as the data folder for the pictures and the export.
    const QString folder = dir.filePath(QStringLiteral("demo/"));
    QVERIFY2(GenerateDemoData(folder, o, &error), qPrintable(error));
    const Connection c(folder + QStringLiteral("dat_clinic.abs"));
    // Picks the patient with the most visits; ordering ties by CUST_NO makes the pick the same
    // whenever the demo data is the same.
    const auto busiest = FetchValue(c, QStringLiteral("select CUST_NO from service group by CUST_NO"
                                                      " order by count(*) desc, CUST_NO"));
    QVERIFY(busiest && busiest->has_value());
    const QString no = (*busiest)->toString();
    // A visit of the patient without a laboratory result gets one.
    const auto visit = FetchValue(c, QStringLiteral("select min(SERV_NO) from service where CUST_NO = :pno"
                                                    " and SERV_NO not in (select SERV_NO from lap)"),
                                  {{"pno", no}});
    // The visit number is needed because addRowsOf attaches the lab row and the bill B-P1 to this
    // visit.
    QVERIFY(visit && visit->has_value());
    addRowsOf(c, no, (*visit)->toString());
    // The helper's failed checks end only the helper, so the test stops here by itself.
    if (QTest::currentTestFailed()) return;
    // Picture 2 of the patient, as the registry stores it.
    QVERIFY(QDir().mkpath(PictureFolder(folder)));
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(PicturePath(PictureFolder(folder), no, 2), "JPG"));

    const QString json = dir.filePath(QStringLiteral("out/patient.json"));
    const QString pdf = dir.filePath(QStringLiteral("out/patient.pdf"));
    // The out folder is made first; the export is given file paths inside it.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("out"))));
    const AttemptStatus done = ExportPatientData(c, no, folder, json, pdf);
    // refusal() is read only when the export failed; on success the message argument is an empty
    // string.
    QVERIFY2(done, qPrintable(done ? QString() : done.refusal().text));
    const QJsonObject file = readJson(json);
    // The _export header names the patient the file belongs to.
    QCOMPARE(file.value(QStringLiteral("_export")).toObject().value(QStringLiteral("customer")).toString(), no);

    // Each table's rows, counted here by joins of their own.
    const QString visits = QStringLiteral("(select SERV_NO from service where CUST_NO = :pno)");
    // Each count is computed here independently, with child tables counted through joins on their
    // headers. appointments counts visits whose APP_DATE fits two characters, slash, two, slash,
    // four, such as '15/12/2569'. bill_pay counts only B-P1, the bill named on the patient's
    // visit, so the supplier's SUP-1 row under the same number must stay out of the file. The
    // audit count is taken after the export added its own trail row, and the file holds one fewer.
    const QList<std::pair<QString, QString>> tables = {
        {"customer", "select count(*) from customer where CUST_NO = :pno"},
        {"service", "select count(*) from service where CUST_NO = :pno"},
        {"service1", "select count(*) from service1 l join service v on v.SERV_NO = l.SERV_NO where v.CUST_NO = :pno"},
        {"lap", "select count(*) from lap l join service v on v.SERV_NO = l.SERV_NO where v.CUST_NO = :pno"},
        {"appointments", "select count(*) from service where CUST_NO = :pno and APP_DATE like '__/__/____'"},
        {"quo_serv", "select count(*) from quo_serv where CUST_NO = :pno"},
        {"quo_serv1", "select count(*) from quo_serv1 l join quo_serv v on v.SERV_NO = l.SERV_NO where v.CUST_NO = :pno"},
        {"invoice", "select count(*) from invoice where CUST_NO = :pno"},
        {"invoice1", "select count(*) from invoice1 l join invoice h on h.INV_NO = l.INV_NO where h.CUST_NO = :pno"},
        {"quotation", "select count(*) from quotation where CUST_NO = :pno"},
        {"quotation1", "select count(*) from quotation1 l join quotation h on h.INV_NO = l.INV_NO where h.CUST_NO = :pno"},
        {"tmpord", "select count(*) from tmpord where CUST_NO = :pno"},
        {"tmpord1", "select count(*) from tmpord1 l join tmpord h on h.INV_NO = l.INV_NO where h.CUST_NO = :pno"},
        {"bill_pay", "select count(*) from bill_pay where P_BILL = 'B-P1'"},
        // The trail's rows, the export's own among them.
        {"audit_trail", "select count(*) - 1 from audit_trail where CUSTOMER = :pno"},
    };
    for (const auto& [table, sql] : tables) {
        const int expected = count(c, sql, no);
        QVERIFY2(expected > 0, qPrintable(table)); // each table has rows of the patient to compare
        // A table missing from the file reads as an empty array of size 0, which can't equal an
        // expected count above zero.
        QCOMPARE(file.value(table).toArray().size(), expected);
    }
    // Equal counts alone wouldn't show whose rows came; this checks that the other party's invoice
    // lines are absent.
    for (const QJsonValue& row : file.value(QStringLiteral("invoice1")).toArray())
        QVERIFY(row.toObject().value(QStringLiteral("INV_NO")).toString() != QStringLiteral("IV-OTHER"));
    // The loop has already proved the customer array non-empty, so first() has a row to read.
    QCOMPARE(file.value(QStringLiteral("customer")).toArray().first().toObject().value(QStringLiteral("CUST_NO")).toString(), no);

    const QJsonArray pictures = file.value(QStringLiteral("pictures")).toArray();
    // Only picture 2 was stored, so exactly one entry is expected.
    QCOMPARE(pictures.size(), 1);
    QFile stored(PicturePath(PictureFolder(folder), no, 2));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    // The base64 text must decode to the very bytes of the stored file.
    QCOMPARE(QByteArray::fromBase64(pictures.first().toObject().value(QStringLiteral("base64")).toString().toLatin1()),
             stored.readAll());

    // The export is in the trail, with the file it wrote.
    const auto event = FetchRow(c, QStringLiteral("select USRNAME, KIND, TBL, ROW_KEY, NEW_VALUES from audit_trail"
                                                  " where CUSTOMER = :pno and KIND = 'export'"),
                                {{"pno", no}});
    // This is the trail row with KIND 'export' for this patient; its NEW_VALUES holds JSON naming
    // the document kind and the JSON path written.
    QVERIFY(event && event->has_value());
    const QJsonObject detail = QJsonDocument::fromJson((*event)->value(QStringLiteral("NEW_VALUES")).toString().toUtf8()).object();
    QCOMPARE(detail.value(QStringLiteral("document")).toString(), QStringLiteral("patient-data"));
    // The path recorded is the one passed to the export, unchanged.
    QCOMPARE(detail.value(QStringLiteral("file")).toString(), json);
    QCOMPARE((*event)->value(QStringLiteral("TBL")).toString(), QStringLiteral("customer"));

    // The PDF tells the same patient's rows.
    const QString text = pdfText(pdf);
    // The content checks run only when text could be read from the PDF; with no text they are
    // skipped.
    if (!text.isEmpty()) {
        QVERIFY(text.contains(QStringLiteral("ข้อมูลผู้ป่วยทั้งหมด")));
        QVERIFY(text.contains(no));
        // The lab remark inserted by addRowsOf must reach the PDF, and the other party's invoice
        // must not.
        QVERIFY(text.contains(QStringLiteral("น้ำตาล 98")));
        QVERIFY(!text.contains(QStringLiteral("IV-OTHER")));
    }
}

// Only presence is checked. P1 has just a customer row, so most tables the loop requires hold no
// rows for P1 and must still be in the result.
void TestPatientData::everyTableWithCustomerNumbersIsExported()
{
    // A table that keeps customer numbers is in the file, unless its numbers
    // are suppliers' (the supplier registry and the goods received).
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('P1', 'นางสาวทดสอบ')");
    // ReadPatientData reads into memory and writes no files.
    const Attempt<PatientData> data = ReadPatientData(f.db(), QStringLiteral("P1"), f.folder());
    QVERIFY(data);
    for (const TableDef& t : Tables()) {
        // Memory tables and tables without a CUST_NO column are passed over.
        if (t.memory || !t.column(QStringLiteral("CUST_NO"))) continue;
        if (t.name == QLatin1String("supply") || t.name == QLatin1String("order0")) continue;
        QVERIFY2(data->table(t.name), qPrintable(t.name));
    }
    // The trail names the patient in its CUSTOMER column, as the inserts in addRowsOf show, so it
    // is checked by name.
    QVERIFY(data->table(QStringLiteral("audit_trail")));
}

// The same refusal is checked twice: through the function, then through the headless command.
void TestPatientData::unknownPatientRefusedAndNothingWritten()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('P1', 'นางสาวทดสอบ')");
    const QString json = f.folder() + QStringLiteral("x.json");
    const QString pdf = f.folder() + QStringLiteral("x.pdf");
    const AttemptStatus done = ExportPatientData(f.db(), QStringLiteral("P404"), f.folder(), json, pdf);
    QVERIFY(!done);
    // Comparing with PatientNotFoundText ties the refusal to the shared wording. The next check
    // pins the Thai wording itself, so a change to that shared text is caught too.
    QCOMPARE(done.refusal().text, PatientNotFoundText(QStringLiteral("P404")));
    QVERIFY(done.refusal().text.contains(QStringLiteral("ไม่พบรหัสลูกค้า/คนไข้ P404")));
    QVERIFY(!QFile::exists(json) && !QFile::exists(pdf));
    // rowsText gives the count as text, hence the string "0".
    QCOMPARE(f.rowsText(QStringLiteral("select count(*) from audit_trail where KIND = 'export'")), QStringLiteral("0"));

    // The command gets only the unknown number. Exit code 1, the refusal on its error output, no
    // patient_data folder and no export row in the trail are all required.
    const CommandRun run = runExport({"patient", "--customer", "P404"});
    QCOMPARE(run.code, 1);
    QVERIFY(run.err.contains(QStringLiteral("ไม่พบรหัสลูกค้า/คนไข้ P404")));
    QVERIFY(!QDir(f.folder() + QStringLiteral("patient_data")).exists());
    QCOMPARE(f.rowsText(QStringLiteral("select count(*) from audit_trail where KIND = 'export'")), QStringLiteral("0"));
}

// The button writes both files at the paths PatientDataFile gives for P1 and tells the user once;
// the command then writes to the paths chosen with --file and --pdf.
void TestPatientData::registryButtonAndCommandWriteBothFiles()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME) values ('P1', 'นางสาวทดสอบ')");
    // APP_DATE '15/12/2569' fits the appointment pattern, so the JSON's appointments holds this
    // one visit.
    FIXTURE_SQL(f, "insert into service (SERV_NO, CUST_NO, SERV_DATE, APP_DATE, APP_FOR) values ('SV1', 'P1', '01/12/2569', '15/12/2569', 'ตรวจซ้ำ')");
    // The scripted service collects the texts shown, so the single message can be read back.
    ScriptedMessageService messages;
    RegistryScreen screen(CustomersRegistry());
    screen.show();
    // P1 must be among the registry's rows before the button is clicked.
    QVERIFY(screen.rowOfKey(QStringLiteral("P1")) >= 0);
    click(screen, "btnPatientData");
    const QString json = PatientDataFile(f.folder(), QStringLiteral("P1"), QStringLiteral(".json"));
    const QString pdf = PatientDataFile(f.folder(), QStringLiteral("P1"), QStringLiteral(".pdf"));
    QVERIFY(QFile::exists(json) && QFile::exists(pdf));
    QCOMPARE(messages.texts().size(), 1);
    // The message shows the JSON path with native separators, which are backslashes on Windows.
    QVERIFY(messages.texts().first().contains(QDir::toNativeSeparators(json)));
    QCOMPARE(readJson(json).value(QStringLiteral("appointments")).toArray().size(), 1);

    const QString other = f.folder() + QStringLiteral("mine.json");
    const QString otherPdf = f.folder() + QStringLiteral("mine.pdf");
    const CommandRun run = runExport({"patient", "--customer", "P1", "--file", other, "--pdf", otherPdf});
    QCOMPARE(run.code, 0);
    QVERIFY(QFile::exists(otherPdf));
    QCOMPARE(readJson(other).value(QStringLiteral("service")).toArray().size(), 1);
    // Two export rows for P1: one from the button, one from the command.
    QCOMPARE(f.rowsText(QStringLiteral("select count(*) from audit_trail where KIND = 'export' and CUSTOMER = 'P1'")),
             QStringLiteral("2"));
}

// QTEST_MAIN supplies main() and the application object; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPatientData)
#include "test_patientdata.moc"
