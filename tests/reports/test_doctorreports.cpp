// The doctors' work and the appointment table: all doctors or one, the
// doctor list, the totals, the printed pages, the appointments' export and
// the two screens.

#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "reports/visitreports.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/refusal.h"
#include "support/widgetdriver.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

// Dates are day/month/year text, as the date edits and queries take them; March1 and March31 bound
// the period that most cases run over.
const QString March1 = QStringLiteral("01/03/2549");
const QString March31 = QStringLiteral("31/03/2549");
// The two doctors as stored in MAKER_NAME; only Kaew also has a row in the maker table (code D02),
// which lets the print command find a doctor by number.
const QString Kong = QStringLiteral("นพ.ก้อง");
const QString Kaew = QStringLiteral("พญ.แก้ว");

// Visits of March 2549 in every state, one without a doctor; appointments
// in March booked at visits of February and March, one in April, one a
// year before, and visits without an appointment (empty or blank date).
void seed(DataFolderFixture& f)
{
    // The office name and telephone set here are what ReadAppointmentContact joins into the
    // export's contact line.
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิกสุขภาพดี', OF_TEL = '02-123-4567'");
    // Rows go in out of SERV_NO order (SV011000003 first), so the expected lists, which run by
    // visit number, show that the output is ordered by number and not by insertion. PROCESS takes
    // 0, 1 and 2; FOR_MAKER 30.003 on SV011000003 makes the share total 223.003, printed 223.00.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NAME, MAKER_NAME, MAKER_PERC, FOR_MAKER, SUM, TOTAL,"
                   " PROCESS, APP_DATE, APP_TIME, APP_FOR) values"
                   " ('SV011000003', '05/03/2549', 'มานะ ขยัน', 'นพ.ก้อง', 30, 30.003, 100.01, 100.01, 2, '20/03/2549', '14:00', 'ล้างแผล'),"
                   " ('SV011000001', '03/03/2549', 'สมหญิง ใจงาม', 'พญ.แก้ว', 20, 20, 100, 100, 0, '10/03/2549', '09:30', 'ตรวจเลือด'),"
                   " ('SV011000002', '04/03/2549', 'สมชาย ใจดี', 'นพ.ก้อง', 30, 150, 500, 500, 1, '', '', ''),"
                   " ('SV011000004', '06/03/2549', 'ชูใจ ใจเย็น', '', 0, 0, 50, 50, 1, '  /  /    ', '', ''),"
                   " ('SV011000005', '28/02/2549', 'ปิติ ยินดี', 'พญ.แก้ว', 20, 14, 70, 70, 1, '02/03/2549', '10:00', 'ติดตามผล'),"
                   " ('SV011000006', '10/03/2549', 'วีระ กล้า', 'พญ.แก้ว', 20, 40, 200, 200, 1, '05/04/2549', '11:00', 'ตัดไหม'),"
                   " ('SV011000007', '11/03/2549', 'อารี มีสุข', 'นพ.ก้อง', 30, 3, 10, 10, 1, '25/03/2548', '08:00', 'เก่า')");
    // Only Kaew is registered, so the print command's lookup by code D02 has exactly one doctor to
    // find.
    FIXTURE_SQL(f, "insert into maker (MAK_NO, MAK_NAME) values ('D02', 'พญ.แก้ว')");
}

// Runs a report over a period (March by default) with a filter of one-doctor flag and name.
PeriodRows run(const DataFolderFixture& f, const PeriodReport& r, PeriodFilter filter = {},
               const QString& from = March1, const QString& to = March31)
{
    const auto rows = RunPeriodReport(f.db(), r, {from, to, filter});
    // A failed query aborts the test binary with its failure text, so a broken query cannot pass
    // as an empty result.
    if (!rows) qFatal("%s", qPrintable(rows.failure().text));
    return *rows;
}

// Reads one column of the screen's grdReport grid as display strings, top to bottom, straight from
// the grid's model.
QStringList gridColumn(const QWidget& screen, int column)
{
    const auto* grid = child<QTableView>(screen, "grdReport");
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r) out << grid->model()->index(r, column).data().toString();
    return out;
}

QStringList listEntries(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->itemText(i);
    return out;
}

// The screens read the period from these two date edits, so setting their text is enough before
// processing.
void setPeriod(const QWidget& screen, const QString& from, const QString& to)
{
    child<DateTextEdit>(screen, "edFromDate")->setDateText(from);
    child<DateTextEdit>(screen, "edToDate")->setDateText(to);
}

} // namespace

class TestDoctorReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void doctorWork_data();
    void doctorWork();
    void doctorListTakesEachNamedDoctorOnce();
    void appointments_data();
    void appointments();
    void appointmentExportLines();
    void emptyExportStillHasItsFrame();
    void doctorWorkReportPositions();
    void appointmentReports();
    void doctorWorkScreen();
    void appointmentScreenAndExport();
    void printCommands();
};

// For all doctors only states 1 and 2 count, so SV011000001 (state 0) and SV011000005 (February)
// drop out while the doctorless SV011000004 stays; total 500 + 100.01 + 50 + 200 + 10 = 860.01,
// shares 150 + 30.003 + 0 + 40 + 3 = 223.003.
void TestDoctorReports::doctorWork_data()
{
    QTest::addColumn<bool>("one");
    QTest::addColumn<QString>("doctor");
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("shares");
    QTest::newRow("all doctors: visits of state 1 and 2")
        << false << QString() << QStringList{"SV011000002", "SV011000003", "SV011000004", "SV011000006", "SV011000007"}
        << 860.01 << 223.003;
    // One doctor takes every state: Kaew's state-0 SV011000001 (100, share 20) joins SV011000006
    // (200, 40), giving 300 and 60.
    QTest::newRow("one doctor: every state") << true << Kaew << QStringList{"SV011000001", "SV011000006"} << 300.0 << 60.0;
    // Kong: 500 + 100.01 + 10 = 610.01, shares 150 + 30.003 + 3 = 183.003.
    QTest::newRow("another doctor") << true << Kong << QStringList{"SV011000002", "SV011000003", "SV011000007"} << 610.01
                                    << 183.003;
    // A name that matches nobody yields no rows and zero totals rather than a failure.
    QTest::newRow("nobody of that name") << true << "นพ.ไม่มี" << QStringList{} << 0.0 << 0.0;
}

void TestDoctorReports::doctorWork()
{
    QFETCH(bool, one);
    QFETCH(QString, doctor);
    QFETCH(QStringList, numbers);
    QFETCH(double, total);
    QFETCH(double, shares);
    DataFolderFixture f;
    seed(f);
    // The filter's flag switches to one doctor and its text names that doctor.
    const PeriodRows rows = run(f, DoctorWorkReport(), {one, doctor});
    QCOMPARE(rows.texts("SERV_NO"), numbers);
    // total(0) sums the visit amount and total(1) the doctor's share, as the expected numbers
    // show.
    QCOMPARE(rows.total(0), total);
    QCOMPARE(rows.total(1), shares);
}

void TestDoctorReports::doctorListTakesEachNamedDoctorOnce()
{
    DataFolderFixture f;
    seed(f);
    // The doctors of the period whatever the state; the visit without a doctor adds nothing.
    auto doctors = RunPeriodDoctors(f.db(), DoctorWorkReport(), {March1, March31, {}});
    QVERIFY(doctors);
    QCOMPARE(*doctors, (QStringList{Kong, Kaew}));
    // The appointment table's list: the doctors of the appointments of the period.
    doctors = RunPeriodDoctors(f.db(), AppointmentReport(), {March1, March31, {}});
    QVERIFY(doctors);
    QCOMPARE(*doctors, (QStringList{Kong, Kaew}));
    // April holds only SV011000006's appointment, although the visit itself was in March, so this
    // list follows the appointment date and shrinks to Kaew.
    doctors = RunPeriodDoctors(f.db(), AppointmentReport(), {QStringLiteral("01/04/2549"), QStringLiteral("30/04/2549"), {}});
    QVERIFY(doctors);
    QCOMPARE(*doctors, QStringList{Kaew});
}

void TestDoctorReports::appointments_data()
{
    QTest::addColumn<bool>("one");
    QTest::addColumn<QString>("doctor");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("numbers");
    // Filtered on APP_DATE: SV011000005, a February visit booked for 02/03, is in; SV011000006, a
    // March visit booked for April, is out; SV011000007's appointment falls in the March of the
    // year before.
    QTest::newRow("by the appointment's date, not the visit's")
        << false << QString() << March1 << March31 << QStringList{"SV011000001", "SV011000003", "SV011000005"};
    QTest::newRow("one doctor") << true << Kaew << March1 << March31 << QStringList{"SV011000001", "SV011000005"};
    QTest::newRow("next month") << false << QString() << "01/04/2549" << "30/04/2549" << QStringList{"SV011000006"};
    QTest::newRow("a year before") << false << QString() << "01/03/2548" << "31/03/2548" << QStringList{"SV011000007"};
    // Even a period wide enough for every real date leaves out SV011000002 (empty date) and
    // SV011000004 (blank mask), so visits without an appointment never appear.
    QTest::newRow("no empty or blank date in a wide period")
        << false << QString() << "01/01/2400" << "31/12/2600"
        << QStringList{"SV011000001", "SV011000003", "SV011000005", "SV011000006", "SV011000007"};
}

void TestDoctorReports::appointments()
{
    QFETCH(bool, one);
    QFETCH(QString, doctor);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, numbers);
    DataFolderFixture f;
    seed(f);
    QCOMPARE(run(f, AppointmentReport(), {one, doctor}, from, to).texts("SERV_NO"), numbers);
}

void TestDoctorReports::appointmentExportLines()
{
    DataFolderFixture f;
    seed(f);
    // The contact line is OF_NAME, two spaces, 'Tel. ' and OF_TEL, read from the settings row that
    // seed sets.
    const auto contact = ReadAppointmentContact(f.db());
    QVERIFY(contact);
    QCOMPARE(*contact, QStringLiteral("คลินิกสุขภาพดี  Tel. 02-123-4567"));
    // Layout: three heading lines (the third naming the doctor); then for each row a line holding
    // only a carriage return, the date with 'Time', the customer, and 'Rem.' with the purpose;
    // then two single-space lines, a fixed footer line and the contact. Rows keep the report
    // order, so 10/03 precedes 02/03.
    const QStringList lines = AppointmentExportLines(run(f, AppointmentReport(), {true, Kaew}), *contact);
    QCOMPARE(lines, (QStringList{"<Quorvex Velinka 5.0>", "Appointment For ..", "Dr. : พญ.แก้ว",
                                 "\r", "10/03/2549  Time 09:30", "สมหญิง ใจงาม", "Rem. ตรวจเลือด",
                                 "\r", "02/03/2549  Time 10:00", "ปิติ ยินดี", "Rem. ติดตามผล",
                                 " ", " ", "www.quorvex.com", "คลินิกสุขภาพดี  Tel. 02-123-4567"}));
}

void TestDoctorReports::emptyExportStillHasItsFrame()
{
    // With no rows the frame remains: 'Dr. : ' with nothing after it, no row blocks, and the
    // contact text exactly as passed in.
    const QStringList lines = AppointmentExportLines(PeriodRows(), QStringLiteral("ติดต่อ"));
    QCOMPARE(lines, (QStringList{"<Quorvex Velinka 5.0>", "Appointment For ..", "Dr. : ", " ", " ", "www.quorvex.com",
                                 "ติดต่อ"}));
}

void TestDoctorReports::doctorWorkReportPositions()
{
    DataFolderFixture f;
    seed(f);
    const PeriodRows rows = run(f, DoctorWorkReport());
    // build takes the rows and a parameter set holding the period and filter; positions below are
    // checked as offsets from the left margin.
    const PageDocument doc = DoctorWorkReport().printouts.first().build(rows, {"0", {March1, March31, {}}, 0});
    const DocumentPage& p = doc.pages.first();
    const double left = 6.4;
    QCOMPARE(namedTexts(p, "title"), QStringList{" รายงานผลงานแพทย์"});
    QCOMPARE(p.findText(QStringLiteral("เลขที่"))->rect.left(), left + 13.5);
    QCOMPARE(p.findText(QStringLiteral("แพทย์"))->rect.left(), left + 32.8);
    QCOMPARE(p.findText(QStringLiteral("เป็นเงินรวม"))->rect.right(), left + 156.9);
    QCOMPARE(p.findText(QStringLiteral("% แพทย์"))->rect.right(), left + 198.9);
    // The headings sit under the line that says what the report covers (6 mm).
    QCOMPARE(p.findText(QStringLiteral("เลขที่"))->rect.top(), 9.9 + 11 + 6);
    QCOMPARE(namedTexts(p, "serv_no"), rows.texts("SERV_NO"));
    // Index 1 is SV011000003, whose share 30.003 prints to two decimals as 30.00.
    QCOMPARE(namedTexts(p, "for_maker").at(1), QStringLiteral("30.00"));
    QCOMPARE(p.named(QStringLiteral("for_maker")).first().rect.right(), left + 199.2);
    QCOMPARE(only(p, "total").text, QStringLiteral("860.01"));
    QCOMPARE(only(p, "total").rect.right(), left + 156.7);
    // The share total 223.003 prints rounded to two decimals.
    QCOMPARE(only(p, "shareTotal").text, QStringLiteral("223.00"));
    QCOMPARE(only(p, "shareTotal").rect.right(), left + 199.2);
    QCOMPARE(only(p, "totalLabel").rect.left(), left + 113.5);
}

void TestDoctorReports::appointmentReports()
{
    DataFolderFixture f;
    seed(f);
    const PeriodReport r = AppointmentReport();
    // For all doctors, each row carries its doctor in maker_name and rows stay in visit-number
    // order, so the appointment dates come out unsorted (10/03, 20/03, 02/03); no doctor heading
    // is printed.
    const PageDocument all = r.printouts.first().build(run(f, r), {"0", {March1, March31, {}}, 0});
    const DocumentPage& a = all.pages.first();
    QCOMPARE(namedTexts(a, "title"), QStringList{" รายงานการนัดพบแพทย์"});
    QCOMPARE(a.findText(QStringLiteral("ชื่อลูกค้า"))->rect.left(), 10 + 47.6);
    QCOMPARE(a.findText(QStringLiteral("วัตถุประสงค์การนัด"))->rect.right(), 10 + 194.8);
    QCOMPARE(namedTexts(a, "maker_name"), (QStringList{Kaew, Kong, Kaew}));
    QCOMPARE(namedTexts(a, "app_date"), (QStringList{"10/03/2549", "20/03/2549", "02/03/2549"}));
    QVERIFY(a.named(QStringLiteral("doctor")).isEmpty());

    // For one doctor the name prints once in a heading, the visit date column replaces maker_name,
    // and the doctor label sits 6 mm below 10 + 14.8.
    const PageDocument one = r.printouts.first().build(run(f, r, {true, Kaew}), {"0", {March1, March31, {true, Kaew}}, 1});
    const DocumentPage& o = one.pages.first();
    QCOMPARE(only(o, "doctor").text, Kaew);
    QCOMPARE(only(o, "doctor").rect.left(), 10 + 20.6);
    QCOMPARE(o.findText(QStringLiteral("ชื่อแพทย์"))->rect.topLeft(), QPointF(10 + 1.3, 10 + 14.8 + 6));
    QCOMPARE(o.findText(QStringLiteral("เลขใบสำคัญ"))->rect.left(), 10 + 28.3);
    QCOMPARE(namedTexts(o, "serv_date"), (QStringList{"03/03/2549", "28/02/2549"}));
    QCOMPARE(namedTexts(o, "app_for"), (QStringList{"ตรวจเลือด", "ติดตามผล"}));
    QCOMPARE(o.named(QStringLiteral("app_for")).first().rect.right(), 10 + 194.7);
    QVERIFY(o.named(QStringLiteral("maker_name")).isEmpty());
}

void TestDoctorReports::doctorWorkScreen()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    DoctorWorkScreen screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral(" ผลงานแพทย์"));
    auto* all = child<QRadioButton>(screen, "rbAll");
    auto* one = child<QRadioButton>(screen, "rbOne");
    auto* panel = child<QWidget>(screen, "pnlDoctor");
    auto* list = child<QComboBox>(screen, "cmbFilter");
    QCOMPARE(all->text(), QStringLiteral("0. ทั้งหมด"));
    QCOMPARE(one->text(), QStringLiteral("1. เฉพาะราย"));
    QVERIFY(all->isChecked());
    // The doctor panel stays hidden while all doctors is chosen.
    QVERIFY(!panel->isVisible());
    setPeriod(screen, March1, March31);

    // One doctor before a run that found rows: told, back to all, and run.
    one->click();
    QCOMPARE(messages.texts(), QStringList{"ประมวลผลทั้งหมดก่อน หากพบข้อมูลจึงสามารถเลือกเฉพาะรายได้."});
    QVERIFY(all->isChecked());
    QVERIFY(!panel->isVisible());
    // That click also ran the processing: five rows, the share total 223.00 in lblTotal, and the
    // doctor list filled from the period.
    QVERIFY(screen.processed());
    QCOMPARE(gridColumn(screen, 0).size(), 5);
    QCOMPARE(child<QLabel>(screen, "lblTotal")->text(), QStringLiteral("223.00"));
    QCOMPARE(listEntries(list), (QStringList{Kong, Kaew}));

    messages.clear();
    // After a run that found rows, one doctor opens with no message and shows the list's first
    // entry, Kong.
    one->click();
    QVERIFY(messages.texts().isEmpty());
    QVERIFY(panel->isVisible());
    QCOMPARE(gridColumn(screen, 0), (QStringList{"SV011000002", "SV011000003", "SV011000007"}));
    list->setCurrentIndex(1);
    // activated is emitted by hand because setCurrentIndex does not emit it, and the screen
    // reloads only on activated.
    Q_EMIT list->activated(1);
    QCOMPARE(gridColumn(screen, 0), (QStringList{"SV011000001", "SV011000006"}));
    QCOMPARE(gridColumn(screen, 5), (QStringList{"20.00", "40.00"}));
    QCOMPARE(child<QLabel>(screen, "lblTotal")->text(), QStringLiteral("60.00"));
    // The list stays while one doctor is shown.
    QCOMPARE(listEntries(list), (QStringList{Kong, Kaew}));

    // Going back to all hides the panel and shows all five rows again.
    all->click();
    QVERIFY(!panel->isVisible());
    QCOMPARE(gridColumn(screen, 0).size(), 5);

    PrintPreviewCapture capture;
    // The report follows the current choice, so it prints every doctor and the full share total.
    click(screen, "btnReport");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(namedTexts(capture.documents().first().pages.first(), "shareTotal"), QStringList{"223.00"});
}

void TestDoctorReports::appointmentScreenAndExport()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService messages;
    PrintPreviewCapture capture;
    AppointmentReportScreen screen;
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral(" รายการนัด"));
    QCOMPARE(child<QLabel>(screen, "lblFromDate")->text(), QStringLiteral("วันที่ตรวจตั้งแต่"));
    QCOMPARE(pushButton(screen, "btnExport")->text(), QStringLiteral("E&xport"));
    auto* panel = child<QWidget>(screen, "pnlExport");
    QVERIFY(!panel->isVisible());
    setPeriod(screen, March1, March31);
    // Processing fills the grid; column 5 holds the visit numbers, in visit order.
    click(screen, "btnProcess");
    QCOMPARE(gridColumn(screen, 5), (QStringList{"SV011000001", "SV011000003", "SV011000005"}));
    child<QRadioButton>(screen, "rbOne")->click();
    auto* list = child<QComboBox>(screen, "cmbFilter");
    list->setCurrentIndex(1);
    Q_EMIT list->activated(1);
    // Column 0 holds the doctor; after choosing Kaew only her two appointments remain.
    QCOMPARE(gridColumn(screen, 0), (QStringList{Kaew, Kaew}));
    // Moving the current row leaves the report as it is: it still covers the chosen doctor, named
    // once in its heading.
    goToRow(child<QTableView>(screen, "grdReport"), 1);
    click(screen, "btnReport");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(namedTexts(capture.documents().first().pages.first(), "doctor"), QStringList{Kaew});

    // Export writes Appointment.txt in the data folder, shows its path and text, and opens the
    // export panel.
    click(screen, "btnExport");
    QVERIFY(panel->isVisible());
    const QString file = f.folder() + QStringLiteral("Appointment.txt");
    QCOMPARE(child<QLabel>(screen, "lblExportFile")->text(), file);
    // The expected text is built from the screen's own rows and the contact that seed sets.
    const QStringList lines = AppointmentExportLines(screen.rows(), QStringLiteral("คลินิกสุขภาพดี  Tel. 02-123-4567"));
    QStringList shown = lines;
    // The memo shows the lines without carriage returns, joined by newlines; the file keeps them,
    // ends every line (the last too) with CR LF, and is read back in the Thai code page 874.
    shown.replaceInStrings(QStringLiteral("\r"), QString());
    QCOMPARE(child<QPlainTextEdit>(screen, "memExport")->toPlainText(), shown.join(QLatin1Char('\n')));
    QCOMPARE(readCp874(file), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Back hides the panel again; no message was shown during the whole run.
    click(screen, "btnBack");
    QVERIFY(!panel->isVisible());
    QVERIFY(messages.texts().isEmpty());
}

void TestDoctorReports::printCommands()
{
    DataFolderFixture f;
    seed(f);
    // Registers the visit reports' printable documents, which are then looked up by name.
    RegisterVisitReportPrintables();
    QMap<QString, PrintableDocument> docs;
    for (const PrintableDocument& d : printableDocuments()) docs.insert(d.name, d);
    // A doctor by the registry's number or by name.
    for (const QString& doctor : {QStringLiteral("D02"), Kaew}) {
        // Both D02 and the name select Kaew, giving SV011000001 and SV011000006.
        const auto doc = docs.value("doctors-work").build({{"from", March1}, {"to", March31}, {"doctor", doctor}});
        QVERIFY2(doc, qPrintable(Told(doc)));
        QCOMPARE(namedTexts(doc->pages.first(), "serv_no"), (QStringList{"SV011000001", "SV011000006"}));
    }
    // Without a doctor the command prints all three March appointments.
    const auto all = docs.value("appointments").build({{"from", March1}, {"to", March31}});
    QVERIFY2(all, qPrintable(Told(all)));
    QCOMPARE(namedTexts(all->pages.first(), "cust_name").size(), 3);
    const QString txt = f.folder() + QStringLiteral("appointments.txt");
    // With a doctor and an export path, the command prints Kong's page and also writes the file;
    // its carriage-return-only line reads back as CR CR LF before the first appointment.
    const auto one = docs.value("appointments").build({{"from", March1}, {"to", March31}, {"doctor", Kong}, {"export", txt}});
    QVERIFY2(one, qPrintable(Told(one)));
    QCOMPARE(namedTexts(one->pages.first(), "doctor"), QStringList{Kong});
    QVERIFY(readCp874(txt).startsWith(QStringLiteral("<Quorvex Velinka 5.0>\r\nAppointment For ..\r\nDr. : นพ.ก้อง\r\n\r\r\n20/03/2549  Time 14:00")));
}

QTEST_MAIN(TestDoctorReports)
#include "test_doctorreports.moc"
