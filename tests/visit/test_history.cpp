// The medical record and the history by name: driven through their
// widgets on a few patients and visits.

#include "data/textsearch.h"
#include "platform/print/printpreview.h"
#include "platform/ui/messageservice.h"
#include "support/fixture.h"
#include "support/widgetdriver.h"
#include "visit/history.h"

#include <QLabel>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

// Three patients are seeded, and only the first two have visits. The visits store the name with
// its title "นาย", which the customer row lacks. The visits of 000001 are inserted with the later
// date first, so any date ordering the tests see comes from the code under test.
void seed(DataFolderFixture& f)
{
    // 000003 has no visit row at all; noVisitsAndSecondPatient relies on that for its "nothing
    // found" case.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_CARD) values"
                   " ('000001', 'สมชาย ใจดี', '3100000000001'), ('000002', 'สมศรี มีสุข', '3100000000002'),"
                   " ('000003', 'มานี ไม่มา', '3100000000003')");
    // Stored out of date order; the name in the visits as typed then.
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, MAKER_NAME, REM, REM2) values"
                   " ('SV011000003', '02/01/2567', '000001', 'นายสมชาย ใจดี', 'หมอ ก', 'ไข้หวัด', 'ให้ยาลดไข้'),"
                   " ('SV011000001', '15/12/2566', '000001', 'นายสมชาย ใจดี', 'หมอ ก', 'ปวดหัว', 'พักผ่อน'),"
                   " ('SV011000002', '20/12/2566', '000002', 'สมศรี มีสุข', 'หมอ ข', 'ผื่น', 'ทายา')");
}

} // namespace

// Each slot builds its own DataFolderFixture and seeds it, so no data carries over from one slot
// to the next.
class TestHistory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordOfAPatient();
    void noVisitsAndSecondPatient();
    void nationalIdModeLeavesTheName();
    void partOfName();
    void partOfACommonNameShowsAPageAndAsksForMore();
    void namesakesAreToldApartAndTitlesAreOptional();
    void historyByName();
    void reportOfHistory();
};

void TestHistory::recordOfAPatient()
{
    DataFolderFixture f;
    seed(f);
    const auto visits = ReadPatientVisits(f.db(), QStringLiteral("000001"));
    QVERIFY(visits);
    QCOMPARE(visits->size(), 2);
    // Sorting the dates as text would put "02/01/2567" before "15/12/2566". Expecting SV011000001
    // first therefore shows the rows are ordered by the real date.
    QCOMPARE(visits->first().value(QStringLiteral("SERV_NO")).toString(), QStringLiteral("SV011000001")); // date order
    const QStringList lines = MedicalRecordLines(*visits);
    // Each visit takes 12 lines: the date, a rule, the diagnosis heading, a rule, REM at index 4,
    // the treatment heading at 6 and REM2 at 8.
    QCOMPARE(lines.mid(0, 5), QStringList({"วันที่  15/12/2566", "-----------------------", "การวินิจฉัย...",
                                           "-----------------------", "ปวดหัว"}));
    QCOMPARE(lines.at(6), QStringLiteral("การตรวจ-รักษา..."));
    QCOMPARE(lines.at(8), QStringLiteral("พักผ่อน"));
    // Index 12 is where the second visit starts, which confirms the 12-line block per visit.
    QCOMPARE(lines.at(12), QStringLiteral("วันที่  02/01/2567"));
    QCOMPARE(lines.last(), QStringLiteral("---จบ---"));
    // Two visits at 12 lines each, plus 4 closing lines whose last is the end marker, gives 28.
    QCOMPARE(lines.size(), 2 * 12 + 4);
}

void TestHistory::noVisitsAndSecondPatient()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService msgs;
    MedicalRecordScreen w;
    w.show();
    QLineEdit* search = lineEdit(&w, "edSearch");
    QCOMPARE(w.mode(), MedicalRecordScreen::ByName);
    // The field opens filled with the first name of the list, which is the patient without visits,
    // so a bare Return tries that patient.
    QCOMPARE(search->text(), QStringLiteral("มานี ไม่มา")); // the first name of the list
    // A patient without visits.
    QTest::keyClick(search, Qt::Key_Return);
    // process() is called directly so the no-visit message is produced; the screen then stays on
    // the choice page.
    w.process();
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ไม่พบรายการ...")});
    QCOMPARE(w.page(), int(MedicalRecordScreen::ChoicePage));
    // The first patient, then "กลับ" and a second one.
    search->setText(QStringLiteral("สมช"));
    QTest::keyClick(search, Qt::Key_Return);
    // Return completes the typed prefix "สมช" to the full customer name.
    QCOMPARE(search->text(), QStringLiteral("สมชาย ใจดี"));
    click(w, "btnProcess");
    QCOMPARE(w.page(), int(MedicalRecordScreen::RecordPage));
    // The label shows the name as stored in the visit, with its title, not the customer-table
    // name.
    QCOMPARE(child<QLabel>(&w, "lblName")->text(), QStringLiteral("นายสมชาย ใจดี")); // as stored in the visit
    QCOMPARE(child<QLabel>(&w, "lblNumber")->text(), QStringLiteral("รหัสผู้ป่วย / ลูกค้า  000001"));
    QVERIFY(w.recordText().contains(QStringLiteral("ปวดหัว")));
    click(w, "btnBack");
    QCOMPARE(w.page(), int(MedicalRecordScreen::ChoicePage));
    search->setText(QStringLiteral("สมศ"));
    QTest::keyClick(search, Qt::Key_Return);
    click(w, "btnProcess");
    QCOMPARE(child<QLabel>(&w, "lblNumber")->text(), QStringLiteral("รหัสผู้ป่วย / ลูกค้า  000002"));
    QVERIFY(w.recordText().contains(QStringLiteral("ผื่น")));
    QVERIFY(!w.recordText().contains(QStringLiteral("ปวดหัว")));
    // The count is still 1, so choosing and showing the second patient raised no new message.
    QCOMPARE(msgs.texts().size(), 1);
    // A text that matches nothing leaves the list where it stood.
    click(w, "btnBack");
    search->setText(QStringLiteral("ไม่มีใคร"));
    QTest::keyClick(search, Qt::Key_Return);
    // An unmatched text keeps the previous choice, here 000002, instead of clearing it.
    QCOMPARE(w.currentPatient(), QStringLiteral("000002"));
}

void TestHistory::nationalIdModeLeavesTheName()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService msgs;
    MedicalRecordScreen w;
    w.show();
    w.setMode(MedicalRecordScreen::ByCard);
    QLineEdit* search = lineEdit(&w, "edSearch");
    search->setText(QStringLiteral("3100000000002"));
    QTest::keyClick(search, Qt::Key_Return);
    // In card mode the card number is looked up and replaced by the patient's name, not left in
    // the field.
    QCOMPARE(search->text(), QStringLiteral("สมศรี มีสุข"));
    QCOMPARE(w.currentPatient(), QStringLiteral("000002"));
    // The number mode puts the number.
    w.setMode(MedicalRecordScreen::ByNumber);
    search->setText(QStringLiteral("0000"));
    QTest::keyClick(search, Qt::Key_Return);
    // In number mode the prefix "0000" completes to the first matching number, 000001.
    QCOMPARE(search->text(), QStringLiteral("000001"));
}

void TestHistory::partOfName()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService msgs;
    MedicalRecordScreen w;
    w.show();
    w.setMode(MedicalRecordScreen::ByPartOfName);
    // Part-of-name mode disables the main field; typing goes through edPart instead.
    QVERIFY(!lineEdit(&w, "edSearch")->isEnabled());
    QLineEdit* part = lineEdit(&w, "edPart");
    part->setText(QStringLiteral("มีสุข"));
    QTest::keyClick(part, Qt::Key_Return);
    auto* grid = child<QTableView>(&w, "gridPart");
    // "มีสุข" appears only in สมศรี's name, so the grid holds a single row.
    QCOMPARE(grid->model()->rowCount(), 1);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Return on a grid row fills edPart with the name and sets the current patient. btnPartOk then
    // copies that name into edSearch.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(part->text(), QStringLiteral("สมศรี มีสุข"));
    QCOMPARE(w.currentPatient(), QStringLiteral("000002"));
    click(w, "btnPartOk");
    QCOMPARE(lineEdit(&w, "edSearch")->text(), QStringLiteral("สมศรี มีสุข"));
    w.process();
    QCOMPARE(w.page(), int(MedicalRecordScreen::RecordPage));
}

void TestHistory::partOfACommonNameShowsAPageAndAsksForMore()
{
    DataFolderFixture f;
    seed(f);
    // This makes 250 namesakes numbered P001 to P250. The substr keeps the last three digits: for
    // i=7, '007' gives P007; for i=250, '00250' read from position 3 for 3 characters gives P250.
    FIXTURE_SQL(f, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 250)"
                   " insert into customer (CUST_NO, CUST_NAME) select 'P' || substr('00' || i, length('00' || i) - 2, 3),"
                   " 'นางสมใจ ทองหลาง' from n");
    ScriptedMessageService msgs;
    MedicalRecordScreen w;
    w.show();
    w.setMode(MedicalRecordScreen::ByPartOfName);
    QLineEdit* part = lineEdit(&w, "edPart");
    auto* grid = child<QTableView>(&w, "gridPart");
    auto* more = child<QLabel>(&w, "lblMorePatients");
    QVERIFY(!more->isVisible());
    part->setText(QStringLiteral("สมใจ"));
    QTest::keyClick(part, Qt::Key_Return);
    // Only PatientPageRows rows are shown, and the label appears to say more patients exist.
    QCOMPARE(grid->model()->rowCount(), int(PatientPageRows));
    QVERIFY(more->isVisible());
    // The first of the page is picked as before.
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(w.currentPatient(), QStringLiteral("P001"));
    part->setText(QStringLiteral("มีสุข"));
    QTest::keyClick(part, Qt::Key_Return);
    QCOMPARE(grid->model()->rowCount(), 1);
    // A search that fits on one page hides the label again.
    QVERIFY(!more->isVisible());
    part->setText(QStringLiteral("สมใจ"));
    QTest::keyClick(part, Qt::Key_Return);
    w.setMode(MedicalRecordScreen::ByName);
    w.setMode(MedicalRecordScreen::ByPartOfName);
    // Leaving the mode and coming back also hides the label, even though the last search
    // overflowed.
    QVERIFY(!more->isVisible());
}

void TestHistory::namesakesAreToldApartAndTitlesAreOptional()
{
    DataFolderFixture f;
    seed(f);
    // These two customers share the full name and differ only by card and phone number.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_CARD, CUST_TEL) values"
                   " ('000021', 'นายธนากร ทองคำ', '1100000000021', '0810000021'),"
                   " ('000022', 'นายธนากร ทองคำ', '1100000000022', '0810000022')");
    ScriptedMessageService msgs;
    MedicalRecordScreen w;
    w.show();
    // By name, without the title.
    QLineEdit* search = lineEdit(&w, "edSearch");
    search->setText(QStringLiteral("ธนากร"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(search->text(), QStringLiteral("นายธนากร ทองคำ"));
    // "ธนากร" without the title still matches "นายธนากร ทองคำ", and the first namesake, 000021, is
    // taken.
    QCOMPARE(w.currentPatient(), QStringLiteral("000021"));
    // By part of the name: the second of two namesakes is the second.
    w.setMode(MedicalRecordScreen::ByPartOfName);
    QLineEdit* part = lineEdit(&w, "edPart");
    part->setText(QStringLiteral("ทองคำ"));
    QTest::keyClick(part, Qt::Key_Return);
    auto* grid = child<QTableView>(&w, "gridPart");
    QCOMPARE(grid->model()->rowCount(), 2);
    QCOMPARE(grid->model()->index(1, 2).data().toString(), QStringLiteral("1100000000022"));
    // Columns 2 and 4 hold the card and phone, which are what tell the two namesakes apart in the
    // grid.
    QCOMPARE(grid->model()->index(1, 4).data().toString(), QStringLiteral("0810000022"));
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(w.currentPatient(), QStringLiteral("000022"));
}

void TestHistory::historyByName()
{
    DataFolderFixture f;
    seed(f);
    ScriptedMessageService msgs;
    TreatmentHistoryScreen w;
    w.show();
    QLineEdit* search = lineEdit(&w, "edSearch");
    // Enter with an empty field: every visit.
    QTest::keyClick(search, Qt::Key_Return);
    // An empty field matches every visit: all 3 seeded rows.
    QCOMPARE(w.visits()->rowCount(), 3);
    // A part of a name: found by Enter (contains), not by "ประมวลผล" (exact).
    search->setText(QStringLiteral("สมชาย"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(w.visits()->rowCount(), 2);
    // The detail field shows REM2 of the earliest visit first, then btnNext moves to the later
    // one.
    QCOMPARE(lineEdit(&w, "edSymptom")->text(), QStringLiteral("พักผ่อน"));
    click(w, "btnNext");
    QCOMPARE(lineEdit(&w, "edSymptom")->text(), QStringLiteral("ให้ยาลดไข้"));
    click(w, "btnProcess");
    // btnProcess compares exactly against the visit's stored name, and "สมชาย" alone equals none
    // of them.
    QCOMPARE(w.visits()->rowCount(), 0);
    search->setText(QStringLiteral("นายสมชาย ใจดี"));
    click(w, "btnProcess");
    // The full stored name with its title matches both visits of 000001.
    QCOMPARE(w.visits()->rowCount(), 2);
    // The customer page: the pairs the visits hold; a double click searches exactly.
    click(w, "btnFind");
    QCOMPARE(w.page(), int(TreatmentHistoryScreen::CustomerPage));
    auto* customers = child<QTableView>(&w, "gridCustomers");
    // The customer page has one row per patient the visits hold: 000001 and 000002. 000003 has no
    // visit, so it is absent.
    QCOMPARE(customers->model()->rowCount(), 2);
    const QModelIndex second = customers->model()->index(1, 1);
    customers->setCurrentIndex(second);
    // The signal is emitted directly; it returns to the history page and runs an exact search on
    // the chosen name.
    Q_EMIT customers->doubleClicked(second);
    QCOMPARE(w.page(), int(TreatmentHistoryScreen::HistoryPage));
    QCOMPARE(search->text(), QStringLiteral("สมศรี มีสุข"));
    QCOMPARE(w.visits()->rowCount(), 1);
    // No message box was raised anywhere along this path.
    QVERIFY(msgs.texts().isEmpty());
}

void TestHistory::reportOfHistory()
{
    DataFolderFixture f;
    seed(f);
    // An empty list still prints its header and footer.
    const PageDocument empty = HistoryReportDocument({});
    QCOMPARE(empty.pageCount(), 1);
    QVERIFY(empty.pages.first().findText(QStringLiteral("ประวัติการเข้ารับการรักษา ของ : ")));
    QCOMPARE(empty.pages.first().named(QStringLiteral("footerRule")).size(), 1);
    ScriptedMessageService msgs;
    // PrintPreviewCapture collects the documents sent to preview so the test can inspect the
    // pages.
    PrintPreviewCapture capture;
    TreatmentHistoryScreen w;
    w.show();
    lineEdit(&w, "edSearch")->setText(QStringLiteral("สม"));
    // "สม" is contained in both patients' names, so all three visits are listed, giving three
    // "number" items.
    QTest::keyClick(lineEdit(&w, "edSearch"), Qt::Key_Return);
    click(w, "btnPrint");
    QCOMPARE(capture.documents().size(), 1);
    const DocumentPage& page = capture.documents().first().pages.first();
    QCOMPARE(page.named(QStringLiteral("number")).size(), 3);
    QCOMPARE(page.named(QStringLiteral("titleName")).first().text, QStringLiteral("นายสมชาย ใจดี"));
    const QRectF rect = page.named(QStringLiteral("symptoms")).first().rect;
    // The symptoms box position is checked against the summed offsets to within 0.05 in each
    // direction.
    QVERIFY(std::abs(rect.left() - (9.9 + 19.3)) < 0.05);
    QVERIFY(std::abs(rect.top() - (9.9 + 25.1 + 7.9)) < 0.05);
}

// QTEST_MAIN supplies main() and runs every private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestHistory)
#include "test_history.moc"
