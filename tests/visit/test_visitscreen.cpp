// The visit screen driven through its widgets: numbering, the patient and
// the checks of a visit save, lines with their amounts and stock, rights by
// user level.

#include "app/sharedstate.h"
#include "platform/ui/messageservice.h"
#include "support/documentdriver.h"
#include "platform/ui/toldrules.h"
#include "support/fixture.h"
#include "support/refusal.h"
#include "support/widgetdriver.h"
#include "data/terms.h"
#include "data/textsearch.h"
#include "data/thaidate.h"
#include "platform/print/printpreview.h"
#include "platform/ui/lazypage.h"
#include "platform/ui/linepanel.h"
#include "platform/ui/registryscreen.h"
#include "platform/ui/widgets.h"
#include "registries/itempicker.h"
#include "visit/certificate.h"
#include "visit/visitprints.h"
#include "visit/visitscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QRadioButton>
#include <QTableView>
#include <QTextCursor>
#include <QtTest>

#include <tuple>

namespace {

// Short names over the widget driver's lookups by object name, so that each test reads as the
// widget names it uses.
QLineEdit* edit(QWidget* w, const char* name) { return lineEdit(w, name); }
QPushButton* button(QWidget* w, const char* name) { return pushButton(w, name); }
QString label(QWidget* w, const char* name) { return child<QLabel>(w, name)->text(); }

// Fills a fresh folder with what every visit test starts from: the prefixes SV01 and SV02, and the
// tax mode fPer1. "0" is lump sum and "1" is VAT, as linesInBothModes pairs them. It also adds one
// doctor, two patients and two items.
void seed(DataFolderFixture& f, const char* fPer1 = "0")
{
    // F_PER1 is bound by name rather than pasted into the text, so the mode string reaches SQLite
    // as a value.
    FIXTURE_SQL(f, "update sevrsys set PREFIX1 = 'SV01', PREFIX2 = 'SV02', F_PER1 = :m", {"m", QString::fromLatin1(fPer1)});
    // MAK_COM 30 is the share a saved visit copies into MAKER_PERC, as firstNumberThenTheNext
    // checks. The fee sums in other tests are 30 % of their base.
    FIXTURE_SQL(f, "insert into maker (MAK_NO, MAK_NAME, MAK_COM) values ('D01', 'นพ. ใจดี', 30)");
    // Patient 000001 has an allergy text, a credit term and a birth date, which the label and
    // allergy tests read. 000002 has another credit term and no allergy or birth date.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_CRE, CUST_HPS, CUST_BIRTH) values"
                   " ('000001', 'สมชาย ใจดี', 'สด', 'แพ้ยาเพนิซิลลิน', '15/01/2540'), ('000002', 'สมหญิง รักษา', '30 ว.', '', '')");
    // P1 cuts stock, with 10 on hand, price 150 and rate 7. FEE cuts none and has price 200 and
    // rate 0. Most expected amounts below come from these two rows.
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME, PRO_UNIT, PRO_SPRICE, PRO_TOTAL, CUT_STOCK, TAX_RATE) values"
                   " ('P1', 'พาราเซตามอล', 'เม็ด', 150, 10, '1', 7), ('FEE', 'ค่าตรวจ', 'ครั้ง', 200, 0, '0', 0)");
}

// The visit screen over a folder seed() filled (fPer1 as there): what the
// test adds to the folder or scripts comes before open(), which names the
// parts: auto [f, msgs, w] = opening.open();
struct SeededVisitScreen : OpenDocumentScreen<VisitScreen> {
    // Seeding in the constructor leaves room before open() for a test to add rows or script
    // answers that the opening screen will meet.
    explicit SeededVisitScreen(const char* fPer1 = "0") { seed(folder, fPer1); }

    // The tuple holds references into this object, so the object must outlive every name bound
    // from it. Each test keeps it as a local for the whole test.
    std::tuple<DataFolderFixture&, ScriptedMessageService&, VisitScreen&> open()
    {
        OpenDocumentScreen::open();
        return {folder, messages, *screen};
    }
};

// A new visit of the first patient, saved.
void newVisit(VisitScreen& w, const QString& date = QString())
{
    // The save's result is not checked here. Tests that depend on it check the visit number or the
    // stored rows afterwards.
    w.addVisit();
    w.choosePatient(QStringLiteral("000001"));
    // With no date given, the screen's proposed date stands. drugLabelPositions expects that date
    // to be today.
    if (!date.isEmpty()) edit(&w, "edDate")->setText(date);
    w.saveVisit();
}

// Expects the line panel to be open already, in add or edit mode. A refusal shows only in the
// scripted messages, since nothing is returned.
void typeLine(VisitScreen& w, const QString& code, const QString& qty, const QString& price = QString(),
              const QString& disc = QStringLiteral("0"))
{
    // disc defaults to "0", so a line has no discount unless the caller asks for one.
    FillLinePanel(&w, code, qty, price, disc);
    button(&w, "btnLineSave")->click();
}

} // namespace

class TestVisitScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs these private slots in declaration order. A slot ending in _data supplies the
    // rows for the slot of the same stem.
    void firstNumberThenTheNext();
    void aDoctorNoLongerListedStaysWithTheVisit();
    void discountThatIsNoNumberSavesNothing();
    void aChangedLineKeepsItsNameAndUnit();
    void theLaboratoryPrintoutIsWhatIsStored();
    void typingStopsAtTheColumnWidth();
    void typedQuantityReplacesTheProposedOne();
    void lineSlipsAreRefused_data();
    void lineSlipsAreRefused();
    void overallDiscountSlipsAreRefused_data();
    void overallDiscountSlipsAreRefused();
    void aDiscountBeforeTheLinesTakesNoMoreThanThey();
    void aShortVatPrefixIsToldWhereToMendIt();
    void anAppointmentDateMustBeARealDay_data();
    void anAppointmentDateMustBeARealDay();
    void panelsLeaveThePatientReadable();
    void escapeDuringAnEntryAsks();
    void escapeInTheLinePanelCancelsTheLineOnly();
    void saveChecks_data();
    void saveChecks();
    void linesInBothModes_data();
    void linesInBothModes();
    void stockOnTheLinePanel();
    void theLineTakesTheItemTheSearchShows_data();
    void theLineTakesTheItemTheSearchShows();
    void deletingTheOnlyLineAndTheVisit();
    void aLineOrVisitDeletedElsewhereIsToldAsSuch();
    void laboratoryPage();
    void laboratoryPrintout();
    void appointmentPage();
    void enterOrderOfTheMainPage();
    void certificates();
    void drugLabelPositions();
    void patientPageSearches();
    void aNameIsFoundWithoutItsTitle();
    void eachOfThreeNamesakesOpensItsOwnPatient_data();
    void eachOfThreeNamesakesOpensItsOwnPatient();
    void aCommonPartShowsTheFirstPatientsAndAsksForMore();
    void theProposedNumberIsReplacedByTyping();
    void aPatientAddedFromTheVisitIsTheVisitsPatient();
    void searchingAllVisits();
    void levelsAboveThreeCannotEditOrDelete_data();
    void levelsAboveThreeCannotEditOrDelete();
    void pagesAreMadeWhenFirstUsed();
};

// The first visit under an empty head asks for its first number, answered by the scripted
// "000001". Later visits count up from the last, so the second is SV011000002.
void TestVisitScreen::firstNumberThenTheNext()
{
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    // In lump-sum mode the head is built on PREFIX1. An empty folder has no current visit.
    QCOMPARE(w.head(), QStringLiteral("SV011"));
    QVERIFY(w.currentVisit().isEmpty());
    newVisit(w);
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000001"));
    QCOMPARE(w.mode(), QStringLiteral("normal"));
    newVisit(w);
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000002"));
    QCOMPARE(edit(&w, "ed_CUST_NAME")->text(), QStringLiteral("สมชาย ใจดี"));
    // The second save copies the doctor's number and MAK_COM share from the maker row into the
    // visit header.
    QCOMPARE(f.rowsText(QStringLiteral("select MAKER_NO, MAKER_PERC from service where serv_no = 'SV011000002'")),
             QStringLiteral("D01 30"));
    // −1 steps back one visit in number order.
    w.moveVisit(-1);
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000001"));
    // Neither save raised an information message.
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Information), QStringList());
}

void TestVisitScreen::saveChecks_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("pickPatient");
    QTest::addColumn<QString>("message");
    // The three bad dates all get the same message. Each of these rows picks a patient, so only
    // the date is wrong.
    QTest::newRow("no such day") << "31/02/2549" << true << "ข้อมูลวันที่ผิด...";
    QTest::newRow("blank date") << "" << true << "ข้อมูลวันที่ผิด...";
    QTest::newRow("day 00") << "00/02/2549" << true << "ข้อมูลวันที่ผิด...";
    // A valid date with no patient isolates the patient check.
    QTest::newRow("no patient picked") << "01/02/2549" << false << "ยังไม่ได้เลือกลูกค้า / ผู้ป่วย กรุณาเลือกก่อนบันทึก...";
}

void TestVisitScreen::saveChecks()
{
    QFETCH(QString, date);
    QFETCH(bool, pickPatient);
    QFETCH(QString, message);
    SeededVisitScreen opening;
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    if (pickPatient) w.choosePatient(QStringLiteral("000001"));
    edit(&w, "edDate")->setText(date);
    // A refused save returns false, shows exactly one message, stays in add mode and writes no
    // header row.
    QVERIFY(!w.saveVisit());
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(w.mode(), QStringLiteral("add"));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service")).toInt(), 0);
}

void TestVisitScreen::linesInBothModes_data()
{
    // fPer1 sets the tax mode for the whole folder, so each row seeds its own folder.
    QTest::addColumn<QString>("fPer1");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("shown"); // sum tax total
    // 2 × 150 less 10 % is 270. Lump sum adds no tax and takes off the overall 20, leaving 250.
    QTest::newRow("lump sum, overall discount 20") << "0" << "20" << "270.00 0.00 250.00";
    // Under VAT, 7 % of 270 is 18.90, giving 288.90. The discount field is left empty.
    QTest::newRow("VAT") << "1" << "" << "270.00 18.90 288.90";
}

void TestVisitScreen::linesInBothModes()
{
    QFETCH(QString, fPer1);
    QFETCH(QString, discount);
    QFETCH(QString, shown);
    SeededVisitScreen opening(fPer1.toLatin1().constData());
    // Answers the first-number question that the first visit asks.
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    w.choosePatient(QStringLiteral("000001"));
    edit(&w, "edDiscount")->setText(discount);
    QVERIFY(w.saveVisit());
    button(&w, "btnLineAdd")->click();
    QCOMPARE(w.lineMode(), QStringLiteral("add"));
    // The patient's drug allergies stand in red while lines are entered.
    QCOMPARE(child<OneLineLabel>(&w, "lblAllergy")->wholeText(), QStringLiteral("ผู้ป่วยแพ้ยา : แพ้ยาเพนิซิลลิน"));
    QVERIFY(child<OneLineLabel>(&w, "lblAllergy")->isVisible());
    // Quantity 2, price 150 and 10 % off: the same line as in the rules tests.
    typeLine(w, QStringLiteral("P1"), QStringLiteral("2"), QStringLiteral("150"), QStringLiteral("10"));
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Information), QStringList());
    QCOMPARE(w.lineMode(), QStringLiteral("normal"));
    QCOMPARE(label(&w, "lblSum") + QLatin1Char(' ') + label(&w, "lblTax") + QLatin1Char(' ') + label(&w, "lblTotal"), shown);
    // section(' ', 2) takes the third figure, the total, which the big label repeats.
    QCOMPARE(label(&w, "lblBigTotal"), shown.section(QLatin1Char(' '), 2));
    // Column 6 of the line grid holds the line's amount after its own discount.
    QCOMPARE(w.findChild<QTableWidget*>(QStringLiteral("gridLines"))->item(0, 6)->text(), QStringLiteral("270.00"));
    // The doctor's share follows the line: 30 % of sum less discount.
    const double expectedFee = fPer1 == QLatin1String("0") ? 75 : 81;
    QCOMPARE(scalar(f.db(), QStringLiteral("select FOR_MAKER from service")).toDouble(), expectedFee);
}

void TestVisitScreen::stockOnTheLinePanel()
{
    SeededVisitScreen opening;
    // The 8 expected below comes from P1's 10 in product together with these three rows. The
    // service1 row belongs to another visit, SV019000001.
    FIXTURE_SQL(opening.folder, "insert into order1 (PRO_NO, PRO_QTY, STK_POST) values ('P1', 5, 2)");
    FIXTURE_SQL(opening.folder, "insert into invoice1 (PRO_NO, PRO_QTY, STK_POST) values ('P1', 3, 1)");
    FIXTURE_SQL(opening.folder, "insert into service1 (SERV_NO, SPR_NO, QTY, STK_POST) values ('SV019000001', 'P1', 4, 1)");
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    newVisit(w);
    // Drops the messages from opening and the first save, so the counts below see only line
    // messages.
    msgs.clear();
    button(&w, "btnLineAdd")->click();
    QLineEdit* search = edit(&w, "edItemSearch");
    // "P" with Enter completes to the first matching code, P1, and loads its stock.
    search->setText(QStringLiteral("P"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(search->text(), QStringLiteral("P1"));
    QCOMPARE(edit(&w, "edStock")->text(), QStringLiteral("8"));
    // 9 is one more than the 8 on hand. The line is refused and the panel stays in add mode.
    typeLine(w, QStringLiteral("P1"), QStringLiteral("9"));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("จำนวนไม่พอ...")});
    QCOMPARE(w.lineMode(), QStringLiteral("add"));
    // Exactly the stock on hand is accepted. A size of 1 means no message was added after the
    // refusal.
    typeLine(w, QStringLiteral("P1"), QStringLiteral("8"));
    QCOMPARE(msgs.texts().size(), 1);
    QCOMPARE(w.lineMode(), QStringLiteral("normal"));

    // Editing the line to 8 again: its own 8 count for the check.
    button(&w, "btnLineEdit")->click();
    QCOMPARE(w.lineMode(), QStringLiteral("edit"));
    // While its line is changed, the stock shows 8 again, not the 0 left once the line took all 8.
    // Saving 8 again is therefore not refused.
    QCOMPARE(edit(&w, "edStock")->text(), QStringLiteral("8"));
    // A line being changed keeps its item; only its amounts can change.
    QVERIFY(!edit(&w, "edItemSearch")->isEnabled());
    edit(&w, "edQty")->setText(QStringLiteral("8"));
    QVERIFY(w.saveLine());
    // Still one line of 8, not a second row.
    QCOMPARE(f.rowsText(QStringLiteral("select count(*), sum(qty) from service1 where serv_no = 'SV011000001'")),
             QStringLiteral("1 8"));

    // A service item takes any quantity.
    button(&w, "btnLineAdd")->click();
    // 500 of FEE is accepted though the stock field reads 0, because FEE does not cut stock.
    typeLine(w, QStringLiteral("FEE"), QStringLiteral("500"));
    QCOMPARE(edit(&w, "edStock")->text(), QStringLiteral("0"));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service1 where serv_no = 'SV011000001'")).toInt(), 2);

    // An empty search text and a quantity that is no number.
    button(&w, "btnLineAdd")->click();
    // Saving with no code typed is refused before any quantity check.
    button(&w, "btnLineSave")->click();
    QCOMPARE(msgs.texts().last(), QStringLiteral("ใส่รหัสสินค้าก่อน..."));
    // A quantity written in words is not a number and is refused.
    typeLine(w, QStringLiteral("FEE"), QStringLiteral("สอง"));
    QCOMPARE(msgs.texts().last(), QStringLiteral("ตัวเลข...ไม่ถูกต้อง "));
    // Done closes the panel without saving the refused line, so the count stays at 2.
    button(&w, "btnLineDone")->click();
    QCOMPARE(w.lineMode(), QStringLiteral("normal"));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service1 where serv_no = 'SV011000001'")).toInt(), 2);
}

void TestVisitScreen::theLineTakesTheItemTheSearchShows_data()
{
    QTest::addColumn<QStringList>("steps"); // RunItemSearchSteps
    QTest::addColumn<QString>("stored");    // the item of the line saved, none when empty
    QTest::addColumn<QStringList>("told");
    const QString notPicked = ItemNotPickedText();
    const QString notFound = ItemNotFoundText();
    const QString noCode = QStringLiteral("ใส่รหัสสินค้าก่อน...");
    // Enter on a full code picks it, and the save stores it with nothing told.
    QTest::newRow("picked with Enter") << QStringList{"pick FEE", "save"} << "FEE" << QStringList();
    // Enter on a prefix picks the first matching code, P1.
    QTest::newRow("a prefix picked with Enter") << QStringList{"pick P", "save"} << "P1" << QStringList();
    // Typing another code after a pick, without Enter, leaves the pick and the text at odds. The
    // save refuses with the not-picked message.
    QTest::newRow("another code typed without Enter") << QStringList{"pick FEE", "type P1", "save"} << ""
                                                      << QStringList{notPicked};
    // Typing the picked code again keeps the pick valid.
    QTest::newRow("the code of the pick typed again") << QStringList{"pick FEE", "type FEE", "save"} << "FEE"
                                                      << QStringList();
    // An unknown code with Enter is told as not found and drops the earlier pick, so the save then
    // asks for a code.
    QTest::newRow("an unknown code and Enter") << QStringList{"pick FEE", "pick ZZZ999", "save"} << ""
                                               << QStringList{notFound, noCode};
    // After the refusal, picking again with Enter saves the new item. Only the first refusal is
    // told.
    QTest::newRow("picked again after the refusal")
        << QStringList{"pick FEE", "type P1", "save", "pick P1", "save"} << "P1" << QStringList{notPicked};
    // "name" switches the search to item names; a prefix of P1's name picks it.
    QTest::newRow("by name, picked") << QStringList{"name", "pick พารา", "save"} << "P1" << QStringList();
    QTest::newRow("by name, another name typed") << QStringList{"name", "pick ค่า", "type พารา", "save"} << ""
                                                 << QStringList{notPicked};
    // Changing the search choice after a pick clears the pick, so the save asks for a code.
    QTest::newRow("the choice changed after the pick") << QStringList{"pick FEE", "name", "save"} << ""
                                                       << QStringList{noCode};
}

// Whatever keys led there, the line saved is of the item the search text
// shows, or none is saved and the user is told why.
void TestVisitScreen::theLineTakesTheItemTheSearchShows()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, stored);
    QFETCH(QStringList, told);
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    newVisit(w);
    // addLine opens the panel directly instead of clicking btnLineAdd.
    w.addLine();
    msgs.clear();
    // The steps drive the panel's search field; the lambda is what a "save" step does.
    RunItemSearchSteps(&w, steps, [&w] { button(&w, "btnLineSave")->click(); });
    QCOMPARE(msgs.texts(), told);
    // rowsText of no rows is empty, which matches the rows whose expected item is "".
    QCOMPARE(f.rowsText(QStringLiteral("select spr_no from service1")), stored);
    // A refused save leaves the panel in add mode, and a saved line returns it to normal.
    QCOMPARE(w.lineMode(), stored.isEmpty() ? QStringLiteral("add") : QStringLiteral("normal"));
}

void TestVisitScreen::deletingTheOnlyLineAndTheVisit()
{
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    newVisit(w);
    button(&w, "btnLineAdd")->click();
    typeLine(w, QStringLiteral("FEE"), QStringLiteral("1"));
    msgs.clear();
    // A visit that still has lines cannot be deleted. The user is told, and no question is asked.
    w.deleteVisit();
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("มีข้อมูลการใช้อะไหล่อยู่ ต้องลบข้อมูลออกก่อน...")});

    // Scripted yes for the delete-line question.
    msgs.answer(true);
    w.deleteLine();
    // Deleting the only line brings the header's SUM, TAX, STAX and TOTAL back to 0.
    QCOMPARE(f.rowsText(QStringLiteral("select SUM, TAX, STAX, TOTAL from service")), QStringLiteral("0 0 0 0"));
    QCOMPARE(label(&w, "lblTotal"), QStringLiteral("0.00"));

    msgs.clear();
    // No to the question: the visit stays, and the user is told nothing was deleted.
    msgs.answer(false);
    w.deleteVisit();
    QCOMPARE(msgs.texts().last(), QStringLiteral("ไม่ดำเนินการลบข้อมูล ..."));
    msgs.answer(true);
    w.deleteVisit();
    QCOMPARE(msgs.texts().last(), QStringLiteral("ข้อมูลถูกลบแล้ว  ..."));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service")).toInt(), 0);
    // With the only visit gone, nothing is current.
    QVERIFY(w.currentVisit().isEmpty());
}

// Another computer deletes the line being changed, the line about to be
// deleted, or the visit being edited: each is told as deleted elsewhere,
// never as a lock to wait for, nothing is written, and the screen shows
// what is stored now.
void TestVisitScreen::aLineOrVisitDeletedElsewhereIsToldAsSuch()
{
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    newVisit(w);
    // Removes the delete question from the messages. Exactly one must remain, saying the row was
    // deleted, and it must not mention a lock.
    auto toldAsDeleted = [&msgs] {
        QStringList texts = msgs.texts();
        texts.removeAll(QStringLiteral("ต้องการลบข้อมูลนี้ ?"));
        return texts.size() == 1 && texts.first().contains(QStringLiteral("ถูกลบ")) && !texts.first().contains(QStringLiteral("LOCK"));
    };

    button(&w, "btnLineAdd")->click();
    typeLine(w, QStringLiteral("FEE"), QStringLiteral("1"));
    w.editLine();
    // Deletes the line behind the screen while its change is open.
    FIXTURE_SQL(f, "delete from service1");
    edit(&w, "edQty")->setText(QStringLiteral("2"));
    msgs.clear();
    // The save fails, the panel returns to normal and the grid is reloaded from the now empty
    // table.
    QVERIFY(!w.saveLine());
    QVERIFY2(toldAsDeleted(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    QCOMPARE(w.lineMode(), QStringLiteral("normal"));
    QCOMPARE(child<QTableWidget>(&w, "gridLines")->rowCount(), 0);
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service1")).toInt(), 0);

    button(&w, "btnLineAdd")->click();
    typeLine(w, QStringLiteral("FEE"), QStringLiteral("1"));
    // Second case: the line is removed after it was saved, before the user deletes it.
    FIXTURE_SQL(f, "delete from service1");
    msgs.clear();
    // Yes to the question, so the delete reaches the table and finds the row gone.
    msgs.answer(true);
    w.deleteLine();
    QVERIFY2(toldAsDeleted(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    QCOMPARE(child<QTableWidget>(&w, "gridLines")->rowCount(), 0);

    // Third case: the visit header vanishes while it is being edited, and the save writes nothing
    // back.
    w.editVisit();
    FIXTURE_SQL(f, "delete from service");
    msgs.clear();
    QVERIFY(!w.saveVisit());
    QVERIFY2(toldAsDeleted(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service")).toInt(), 0);
}

void TestVisitScreen::levelsAboveThreeCannotEditOrDelete_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("mayChange");
    // Level 3 is the highest that may still edit and delete; 4 and 5 may only add.
    QTest::newRow("3") << 3 << true;
    QTest::newRow("4") << 4 << false;
    QTest::newRow("5") << 5 << false;
}

void TestVisitScreen::levelsAboveThreeCannotEditOrDelete()
{
    QFETCH(int, level);
    QFETCH(bool, mayChange);
    SeededVisitScreen opening;
    // The level is set in shared state before open(), so the screen starts with it.
    shared().UserLevel = level;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    newVisit(w); // every level may add visits and lines
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000001"));
    QVERIFY(button(&w, "btnLineAdd")->isEnabled());
    // For levels above 3, Edit is disabled and Delete is hidden.
    QCOMPARE(button(&w, "btnEdit")->isEnabled(), mayChange);
    QCOMPARE(button(&w, "btnDelete")->isVisible(), mayChange);
    // Calling editVisit directly does nothing at these levels: the mode stays normal.
    w.editVisit();
    QCOMPARE(w.mode(), mayChange ? QStringLiteral("edit") : QStringLiteral("normal"));
    // Shared state outlives this test; resetting it starts later tests at level 0.
    shared().UserLevel = 0;
}

void TestVisitScreen::laboratoryPage()
{
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    // A fixed visit date, so that the laboratory row's LAP_DATE can be compared.
    newVisit(w, QStringLiteral("05/03/2550"));
    w.openLabPage();
    QCOMPARE(w.page(), int(VisitScreen::LabPage));
    QCOMPARE(edit(&w, "lab_CUST_NAME")->text(), QStringLiteral("สมชาย ใจดี"));
    // A visit with no laboratory row can only be added to. The number stays read-only until Add.
    QVERIFY(button(&w, "btnLabAdd")->isEnabled());
    QVERIFY(!button(&w, "btnLabEdit")->isEnabled());
    QVERIFY(edit(&w, "ed_LAP_NO")->isReadOnly());
    button(&w, "btnLabAdd")->click();
    edit(&w, "ed_LAP_NO")->setText(QStringLiteral("L-001"));
    w.findChild<QPlainTextEdit*>(QStringLiteral("te_LAP_REM"))->setPlainText(QStringLiteral("น้ำตาลในเลือด 95"));
    button(&w, "btnLabSave")->click();
    // After the save Add is off and Edit is on. A visit has one laboratory row, which Edit changes
    // in place.
    QVERIFY(!button(&w, "btnLabAdd")->isEnabled());
    QVERIFY(button(&w, "btnLabEdit")->isEnabled());
    // The row takes the visit's date 05/03/2550, joined to the number and remark with SQLite's ||
    // operator.
    QCOMPARE(scalar(f.db(), QStringLiteral("select LAP_NO || '|' || LAP_DATE || '|' || LAP_REM from lap where serv_no = 'SV011000001'")).toString(),
             QStringLiteral("L-001|05/03/2550|น้ำตาลในเลือด 95"));
    button(&w, "btnLabEdit")->click();
    edit(&w, "ed_LAP_NO")->setText(QStringLiteral("L-002"));
    button(&w, "btnLabSave")->click();
    QCOMPARE(f.rowsText(QStringLiteral("select LAP_NO from lap")), QStringLiteral("L-002")); // one row
    button(&w, "btnLabBack")->click();
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
}

void TestVisitScreen::laboratoryPrintout()
{
    // The printout is built straight from the folder, with no screen.
    DataFolderFixture f;
    seed(f);
    // SV011000002 has no patient number but keeps a name of its own, the one the printout must
    // fall back to.
    FIXTURE_SQL(f, "insert into service (SERV_NO, CUST_NO, CUST_NAME, MAKER_NAME) values ('SV011000001', '000001', 'x', 'นพ. ใจดี'),"
                   " ('SV011000002', '', 'ผู้ป่วยที่ถูกลบ', '')");
    FIXTURE_SQL(f, "insert into lap (SERV_NO, LAP_NO, LAP_FOR, LAP_REM, LAP_PER_NAME) values"
                   " ('SV011000001', 'L-7', 'ตรวจเลือด', 'ปกติ', 'นักเทคนิค')");
    const auto doc = LabResultDocument(f.db(), QStringLiteral("SV011000001"));
    // When no document is made, Told supplies the reason as the failure text.
    QVERIFY2(doc, qPrintable(Told(doc)));
    QCOMPARE(doc->pages.size(), 1);
    const DocumentPage& page = doc->pages.first();
    // Positions from the top-left of the paper: 9.9 mm margins.
    struct Expect { const char* text; double x, y; };
    for (const Expect& e : {Expect{"เลขที่แลบ", 117.8, 24.5}, Expect{"L-7", 136.1, 24.7}, Expect{"สมชาย ใจดี", 45.4, 37.7},
                            Expect{"SV011000001", 45.4, 47.2}, Expect{"นพ. ใจดี", 136.1, 47.7}, Expect{"ปกติ", 45.1, 76.6}}) {
        const PageItem* item = page.findText(QString::fromUtf8(e.text));
        QVERIFY2(item, e.text);
        // Each text must sit within 0.01 mm of its expected corner.
        QVERIFY2(qAbs(item->rect.x() - e.x) < 0.01 && qAbs(item->rect.y() - e.y) < 0.01,
                 qPrintable(QStringLiteral("%1 at %2, %3").arg(QString::fromUtf8(e.text)).arg(item->rect.x()).arg(item->rect.y())));
    }
    // Without a laboratory row the frame prints with empty fields; a
    // deleted patient prints with the name the visit kept.
    const auto empty = LabResultDocument(f.db(), QStringLiteral("SV011000002"));
    QVERIFY(empty && empty->pages.first().findText(QStringLiteral("ผู้ป่วยที่ถูกลบ")));
    QVERIFY(empty->pages.first().findText(QStringLiteral("ผู้ตรวจ")));
    // An unknown visit number gives no document at all.
    QVERIFY(!LabResultDocument(f.db(), QStringLiteral("SV019999999")));
}

void TestVisitScreen::certificates()
{
    DataFolderFixture f;
    seed(f);
    // MAK_ID appears in the first certificate's opening text, spaced between the fixed words.
    FIXTURE_SQL(f, "update maker set MAK_ID = 'ว.12345'");
    FIXTURE_SQL(f, "insert into service (SERV_NO, SERV_DATE, CUST_NAME, MAKER_NAME, SICKNESS, REM, REM2) values"
                   " ('SV011000001', '05/03/2550', 'สมชาย ใจดี', 'นพ. ใจดี', '', 'พักผ่อน 3 วัน', '')");
    // The third argument selects the certificate form. Forms 1 and 2 exist; form 3 gives none.
    const auto one = CertificateDocument(f.db(), QStringLiteral("SV011000001"), 1);
    QVERIFY2(one, qPrintable(Told(one)));
    const DocumentPage& p1 = one->pages.first();
    QVERIFY(p1.findText(QStringLiteral("เลขที่  ว.12345  ได้ตรวจร่างกาย  สมชาย ใจดี")));
    QVERIFY(p1.findText(QStringLiteral("เมื่อวันที่  05/03/2550  ปรากฏว่าเป็นโรค  ")));
    QVERIFY(p1.findText(QStringLiteral("-")));             // no symptoms text
    QVERIFY(p1.findText(QStringLiteral("พักผ่อน 3 วัน")));   // the opinion
    QVERIFY(p1.findText(QStringLiteral("( นพ. ใจดี )")));
    const auto two = CertificateDocument(f.db(), QStringLiteral("SV011000001"), 2);
    QVERIFY(two && two->pages.first().findText(QStringLiteral("สรุปความเห็นของแพทย์")));
    QVERIFY(two->pages.first().findText(QStringLiteral("พักผ่อน 3 วัน")));
    QVERIFY(!CertificateDocument(f.db(), QStringLiteral("SV011000001"), 3));
}

void TestVisitScreen::appointmentPage()
{
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    // Two visits, so the appointment must land on the current one, the second, only.
    newVisit(w);
    newVisit(w);
    w.openAppointmentPage();
    // The appointment fields stay read-only until Edit.
    QVERIFY(edit(&w, "ed_APP_DATE")->isReadOnly());
    button(&w, "btnAppEdit")->click();
    edit(&w, "ed_APP_DATE")->setText(QStringLiteral("20/03/2550"));
    edit(&w, "ed_APP_TIME")->setText(QStringLiteral("10:30"));
    auto* purpose = w.findChild<QPlainTextEdit*>(QStringLiteral("te_APP_FOR"));
    // Enter in the purpose starts a new line and goes back to the date.
    w.activateWindow();
    // Key clicks move focus only in an active window, hence the wait.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    purpose->setFocus();
    QTest::keyClick(purpose, Qt::Key_Return);
    // Enter inserted one newline, and focus moved to the date.
    QCOMPARE(purpose->toPlainText(), QStringLiteral("\n"));
    QCOMPARE(QApplication::focusWidget(), edit(&w, "ed_APP_DATE"));
    purpose->setPlainText(QStringLiteral("ตรวจซ้ำ"));
    button(&w, "btnAppSave")->click();
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
    // Only the second visit has a purpose, so only its row is listed.
    QCOMPARE(f.rowsText(QStringLiteral("select SERV_NO, APP_DATE, APP_TIME, APP_FOR from service where APP_FOR <> ''"), QStringLiteral(" "),
                        QStringLiteral(";")),
             QStringLiteral("SV011000002 20/03/2550 10:30 ตรวจซ้ำ"));
    // Back without saving writes nothing.
    w.openAppointmentPage();
    button(&w, "btnAppEdit")->click();
    // Clearing the date and then going Back leaves the stored 20/03/2550 untouched.
    edit(&w, "ed_APP_DATE")->clear();
    button(&w, "btnAppBack")->click();
    QCOMPARE(scalar(f.db(), QStringLiteral("select APP_DATE from service where serv_no = 'SV011000002'")).toString(),
             QStringLiteral("20/03/2550"));
}

void TestVisitScreen::enterOrderOfTheMainPage()
{
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    w.activateWindow();
    // The focus checks below need the window active before keys are sent.
    QVERIFY(QTest::qWaitForWindowActive(&w));
    newVisit(w);
    // Sends Enter from a field and reports where the focus went.
    auto enterFrom = [](QWidget* from) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        return QApplication::focusWidget();
    };
    // Browsing: the doctor cannot be changed, Enter passes over it.
    QCOMPARE(enterFrom(edit(&w, "ed_CUST_TEL")), edit(&w, "ed_DAMAGE"));
    QCOMPARE(enterFrom(edit(&w, "ed_CUST_NO")), edit(&w, "ed_CUST_CARD"));
    // Adding: the doctor is next; an empty patient number keeps the focus.
    w.addVisit();
    // In add mode the doctor combo takes part, so Enter from the phone field stops there.
    QCOMPARE(enterFrom(edit(&w, "ed_CUST_TEL")), static_cast<QWidget*>(w.findChild<QComboBox*>(QStringLiteral("cbDoctor"))));
    QVERIFY(edit(&w, "ed_CUST_NO")->text().isEmpty());
    // Enter does not move on from an empty patient number.
    QCOMPARE(enterFrom(edit(&w, "ed_CUST_NO")), edit(&w, "ed_CUST_NO"));
    w.choosePatient(QStringLiteral("000001"));
    // Once a patient is chosen, Enter moves on to the ID field.
    QCOMPARE(enterFrom(edit(&w, "ed_CUST_NO")), edit(&w, "ed_CUST_CARD"));
}

void TestVisitScreen::drugLabelPositions()
{
    SeededVisitScreen opening;
    // Label offsets come from sevrsys. LABEL_TOP fills the panel field, and LABEL_LEFT reaches the
    // print request.
    FIXTURE_SQL(opening.folder, "update sevrsys set LABEL_TOP = 2, LABEL_LEFT = 6");
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    newVisit(w);
    button(&w, "btnLineAdd")->click();
    typeLine(w, QStringLiteral("P1"), QStringLiteral("1"));
    button(&w, "btnLabels")->click();
    QCOMPARE(edit(&w, "edLabelTop")->text(), QStringLiteral("2"));
    // Ticking a slot before any line is chosen is refused and leaves the slot unprinted.
    w.tickLabel(1, true);
    QCOMPARE(msgs.texts().last(), QStringLiteral("ยังไม่ได้เลือกรายการ..."));
    QVERIFY(!w.labelRequest().printed[0]);
    // Chooses the P1 line; the ticks that follow label it.
    w.selectLabelLine(0);
    w.tickLabel(1, true);
    // Slot n is index n − 1 in the request arrays, so slot 12 is index 11.
    w.tickLabel(12, true);
    QCOMPARE(edit(&w, "edLabel12")->text(), QStringLiteral("P1"));
    const DrugLabelRequest& r = w.labelRequest();
    // Slot 6 was never ticked.
    QVERIFY(r.printed[0] && r.printed[11] && !r.printed[5]);
    QCOMPARE(r.items[11], QStringLiteral("P1"));
    // Handed out on the visit's date, as many as the line holds.
    QCOMPARE(r.date, TodayText());
    // The quantity is the line's 1 followed by P1's unit.
    QCOMPARE(r.quantities[11], QStringLiteral("1 เม็ด"));
    QCOMPARE(r.customerName, QStringLiteral("สมชาย ใจดี"));
    // The birth date 15/01/2540 is 15 January 1997, and the age is counted to today.
    QCOMPARE(r.age, AgeYears(QDate::currentDate(), QDate(1997, 1, 15)));
    QCOMPARE(r.left, 6.0);
    // Unticking clears the slot's item text and quantity as well as its flag.
    w.tickLabel(12, false);
    QVERIFY(!w.labelRequest().printed[11]);
    QCOMPARE(w.labelRequest().quantities[11], QString());
    QCOMPARE(edit(&w, "edLabel12")->text(), QString());
}

void TestVisitScreen::patientPageSearches()
{
    SeededVisitScreen opening;
    // "สมป" starts only this patient's name, so the name search has one answer.
    FIXTURE_SQL(opening.folder, "insert into customer (CUST_NO, CUST_NAME, CUST_CARD) values ('000003', 'สมปอง ทองดี', '3100000000003')");
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    QCOMPARE(w.page(), int(VisitScreen::PatientPage));
    QLineEdit* search = edit(&w, "edPatientSearch");
    // By name: the first name starting with the text.
    search->setText(QStringLiteral("สมป"));
    QTest::keyClick(search, Qt::Key_Return);
    // Enter replaced the typed prefix with the full name.
    QCOMPARE(search->text(), QStringLiteral("สมปอง ทองดี"));
    // Part of the name: the names that hold it, in a second list.
    w.findChild<QRadioButton*>(QStringLiteral("rbPatientBy2"))->setChecked(true);
    // Switching to part-of-name search clears the text.
    QCOMPARE(search->text(), QString());
    search->setText(QStringLiteral("รักษา"));
    QTest::keyClick(search, Qt::Key_Return);
    // "รักษา" occurs only in 000002's name, so the list holds one row.
    auto* names = w.findChild<QTableView*>(QStringLiteral("gridNames"));
    QCOMPARE(names->model()->rowCount(), 1);
    // Enter on the list picks its row; OK carries the patient to the main page.
    QTest::keyClick(names, Qt::Key_Return);
    button(&w, "btnPatientOk")->click();
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
    QCOMPARE(edit(&w, "ed_CUST_NAME")->text(), QStringLiteral("สมหญิง รักษา"));
    // The patient's own credit term sets the due date.
    QCOMPARE(w.findChild<QComboBox*>(QStringLiteral("cbCredit"))->currentText(), QStringLiteral("30 ว."));
    // The due date is worked out by DueDate from today and the patient's term.
    QCOMPARE(edit(&w, "edDue")->text(), DueDate(TodayText(), QStringLiteral("30 ว.")));
}

// Three patients of one name, told apart by number, ID, birth and phone.
void seedNamesakes(DataFolderFixture& f)
{
    // 000014's name shares its first letters with the three namesakes, so each search must tell
    // them apart.
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_CARD, CUST_BIRTH, CUST_TEL) values"
                   " ('000011', 'นายธนากร ทองคำ', '1100000000011', '01/02/2500', '0810000011'),"
                   " ('000012', 'นายธนากร ทองคำ', '1100000000012', '02/03/2520', '0810000012'),"
                   " ('000013', 'นายธนากร ทองคำ', '1100000000013', '03/04/2540', '0810000013'),"
                   " ('000014', 'นางสาวธนาภา ศรีสุข', '', '', '')");
}

void TestVisitScreen::aNameIsFoundWithoutItsTitle()
{
    SeededVisitScreen opening;
    seedNamesakes(opening.folder);
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    QLineEdit* search = edit(&w, "edPatientSearch");
    struct Case {
        const char* typed;
        // An empty found means the not-found message is expected.
        const char* found; // empty: told there is none
    };
    // A name is found whether typed with or without its leading title. The last text matches
    // nobody.
    for (const Case& c : {Case{"ธนากร", "นายธนากร ทองคำ"}, Case{"ธนาภา", "นางสาวธนาภา ศรีสุข"},
                          Case{"นายธนากร", "นายธนากร ทองคำ"}, Case{"สมชาย", "สมชาย ใจดี"}, Case{"ไม่มีใคร", ""}}) {
        msgs.clear();
        search->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(search, Qt::Key_Return);
        // *c.found is the first character, which is zero only for "".
        if (*c.found) {
            QCOMPARE(search->text(), QString::fromUtf8(c.found));
            QVERIFY2(msgs.texts().isEmpty(), c.typed);
        } else {
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ไม่พบข้อมูล")});
        }
    }
}

void TestVisitScreen::eachOfThreeNamesakesOpensItsOwnPatient_data()
{
    // row selects each namesake in turn, and number is the patient it must open.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("number");
    QTest::newRow("first") << 0 << QStringLiteral("000011");
    QTest::newRow("second") << 1 << QStringLiteral("000012");
    QTest::newRow("third") << 2 << QStringLiteral("000013");
}

void TestVisitScreen::eachOfThreeNamesakesOpensItsOwnPatient()
{
    QFETCH(int, row);
    QFETCH(QString, number);
    SeededVisitScreen opening;
    seedNamesakes(opening.folder);
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    w.findChild<QRadioButton*>(QStringLiteral("rbPatientBy2"))->setChecked(true);
    QLineEdit* search = edit(&w, "edPatientSearch");
    search->setText(QStringLiteral("ธนากร"));
    QTest::keyClick(search, Qt::Key_Return);
    auto* names = w.findChild<QTableView*>(QStringLiteral("gridNames"));
    QVERIFY(names->isVisible());
    // All three namesakes appear; 000014's name does not contain the text.
    QCOMPARE(names->model()->rowCount(), 3);
    // Each row tells its patient apart: number, name, national ID, birth date, telephone.
    const QStringList shown = {names->model()->index(row, 0).data().toString(), names->model()->index(row, 2).data().toString(),
                               names->model()->index(row, 3).data().toString(), names->model()->index(row, 4).data().toString()};
    QCOMPARE(shown.at(0), number);
    // The ID is "11000000000" followed by the number's last two digits, as seeded: 000012 gives
    // 1100000000012.
    QCOMPARE(shown.at(1), QStringLiteral("11000000000") + number.right(2));
    QVERIFY(!shown.at(2).isEmpty() && !shown.at(3).isEmpty());
    // Makes the chosen row current, so Enter picks it rather than the first.
    names->setCurrentIndex(names->model()->index(row, 0));
    QTest::keyClick(names, Qt::Key_Return);
    button(&w, "btnPatientOk")->click();
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
    QCOMPARE(edit(&w, "ed_CUST_NO")->text(), number);
    QCOMPARE(edit(&w, "ed_CUST_CARD")->text(), shown.at(1));
    // The main list of the page shows the same columns.
    QCOMPARE(w.findChild<QTableView*>(QStringLiteral("gridPatients"))->model()->columnCount(), 5);
}

// 150 patients named นายสมศักดิ์ ทองหลาง (P001 to P150) and 300 named
// นางสมใจ ทองหลาง (P151 to P450): more of one family than a page shows.
void seedOneFamily(DataFolderFixture& f)
{
    // The recursive CTE counts from 1 to 450. substr keeps the last three characters of '00' || i,
    // so i = 7 gives P007 and i = 150 gives P150 ('00150' from position 3).
    FIXTURE_SQL(f, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 450)"
                   " insert into customer (CUST_NO, CUST_NAME) select 'P' || substr('00' || i, length('00' || i) - 2, 3),"
                   " case when i <= 150 then 'นายสมศักดิ์ ทองหลาง' else 'นางสมใจ ทองหลาง' end from n");
}

void TestVisitScreen::aCommonPartShowsTheFirstPatientsAndAsksForMore()
{
    SeededVisitScreen opening;
    seedOneFamily(opening.folder);
    auto [f, msgs, w] = opening.open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    w.addVisit();
    w.findChild<QRadioButton*>(QStringLiteral("rbPatientBy2"))->setChecked(true);
    QLineEdit* search = edit(&w, "edPatientSearch");
    auto* names = w.findChild<QTableView*>(QStringLiteral("gridNames"));
    auto* more = w.findChild<QLabel*>(QStringLiteral("lblMorePatients"));
    // The note stays hidden until a search finds more than a page.
    QVERIFY(!more->isVisible());
    // Types the text and presses Enter in the search field.
    const auto find = [&](const QString& text) {
        search->setText(text);
        QTest::keyClick(search, Qt::Key_Return);
    };
    // The family: a page of the first in name order, then by number; the
    // note under it is no message to close.
    const qsizetype told = msgs.texts().size();
    find(QStringLiteral("ทองหลาง"));
    // One page of PatientPageRows. The 300 of the second name sort first, and the page runs from
    // P151 to P350, so the expected page is 200 rows.
    QCOMPARE(names->model()->rowCount(), int(PatientPageRows));
    QCOMPARE(names->model()->index(0, 0).data().toString(), QStringLiteral("P151"));
    QCOMPARE(names->model()->index(PatientPageRows - 1, 0).data().toString(), QStringLiteral("P350"));
    QVERIFY(more->isVisible());
    QCOMPARE(more->text(), QStringLiteral("พิมพ์เพิ่มเพื่อค้นหาให้แคบลง"));
    QCOMPARE(msgs.texts().size(), told);
    // Typing more narrows them to all that match: no note.
    find(QStringLiteral("สมศักดิ์ ทอง"));
    // All 150 of the first name and no more, which fit on one page.
    QCOMPARE(names->model()->rowCount(), 150);
    QVERIFY(!more->isVisible());
    // One character, fewer than the index reads, still finds a page.
    find(QStringLiteral("ง"));
    QCOMPARE(names->model()->rowCount(), int(PatientPageRows));
    QVERIFY(more->isVisible());
    // Nothing found: the text is cleared and the note goes.
    find(QStringLiteral("ไม่มีใคร"));
    // Nothing found: an empty list and the not-found message.
    QCOMPARE(names->model()->rowCount(), 0);
    QVERIFY(!more->isVisible());
    QCOMPARE(msgs.texts().last(), QStringLiteral("ไม่พบข้อมูล"));
    // Another choice hides it; back to part of the name, it waits for a search.
    find(QStringLiteral("ทองหลาง"));
    QVERIFY(more->isVisible());
    // Another choice hides the note. Choosing part of the name again does not bring it back before
    // a search.
    w.findChild<QRadioButton*>(QStringLiteral("rbPatientBy1"))->setChecked(true);
    QVERIFY(!more->isVisible());
    w.findChild<QRadioButton*>(QStringLiteral("rbPatientBy2"))->setChecked(true);
    QVERIFY(!more->isVisible());
    // The keys as before: Enter finds, Enter on the first row picks it, OK.
    find(QStringLiteral("ทองหลาง"));
    // Enter after a search moves focus to the list, and Enter on the list moves it to OK.
    QCOMPARE(QApplication::focusWidget(), names);
    QTest::keyClick(names, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), button(&w, "btnPatientOk"));
    button(&w, "btnPatientOk")->click();
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
    // The first row, P151, is the patient taken.
    QCOMPARE(edit(&w, "ed_CUST_NO")->text(), QStringLiteral("P151"));
    QCOMPARE(edit(&w, "ed_CUST_NAME")->text(), QStringLiteral("นางสมใจ ทองหลาง"));
}

void TestVisitScreen::theProposedNumberIsReplacedByTyping()
{
    SeededVisitScreen opening;
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    // The by-number choice proposes 000001 and selects it, so typing replaces the number instead
    // of adding to it.
    w.findChild<QRadioButton*>(QStringLiteral("rbPatientBy0"))->setChecked(true);
    QLineEdit* search = edit(&w, "edPatientSearch");
    QCOMPARE(search->text(), QStringLiteral("000001"));
    QCOMPARE(search->selectedText(), QStringLiteral("000001"));
    // Keys typed over the selection replace it whole.
    QTest::keyClicks(search, QStringLiteral("000002"));
    QCOMPARE(search->text(), QStringLiteral("000002"));
    QTest::keyClick(search, Qt::Key_Return);
    button(&w, "btnPatientOk")->click();
    QCOMPARE(edit(&w, "ed_CUST_NO")->text(), QStringLiteral("000002"));
}

void TestVisitScreen::aPatientAddedFromTheVisitIsTheVisitsPatient()
{
    SeededVisitScreen opening;
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    // Closed without saving: the patient page stays, the visit still being added.
    button(&w, "btnPatientAdd")->click();
    // The patient registry opens as a child of the visit screen, in add mode.
    auto* registry = w.findChild<RegistryScreen*>();
    QVERIFY(registry);
    QCOMPARE(registry->mode(), QStringLiteral("add"));
    QVERIFY(!button(&w, "btnSave")->isEnabled()); // the visit waits meanwhile
    // Yes to the question asked when closing a registry that is still adding.
    msgs.answer(true); // close while adding: yes
    closeWindow(registry);
    // Delivers pending deferred deletions, so a window removed with deleteLater is gone before
    // findChild looks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.findChild<RegistryScreen*>());
    // The screen stays on the patient page, still adding the visit.
    QCOMPARE(w.page(), int(VisitScreen::PatientPage));

    button(&w, "btnPatientAdd")->click();
    registry = w.findChild<RegistryScreen*>();
    QVERIFY(registry);
    registry->setValue(QStringLiteral("CUST_NO"), QStringLiteral("000099"));
    registry->setValue(QStringLiteral("CUST_NAME"), QStringLiteral("นางมาใหม่ ใจเย็น"));
    registry->setValue(QStringLiteral("CUST_HPS"), QStringLiteral("แพ้ยาแอสไพริน"));
    // Saving closes the registry on its own; QTRY waits for the event loop to finish that.
    QVERIFY(registry->save());
    QTRY_VERIFY(!w.findChild<RegistryScreen*>());
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
    QCOMPARE(edit(&w, "ed_CUST_NO")->text(), QStringLiteral("000099"));
    // The new patient's allergy text reaches the visit at once.
    QCOMPARE(edit(&w, "ed_CUST_HPS")->text(), QStringLiteral("แพ้ยาแอสไพริน"));
    w.saveVisit();
    // The visit is saved with the new patient's number.
    QCOMPARE(scalar(f.db(), QStringLiteral("select CUST_NO from service")).toString(), QStringLiteral("000099"));
}

void TestVisitScreen::searchingAllVisits()
{
    SeededVisitScreen opening;
    // Two visits under SV011 and one under another head, SV022.
    FIXTURE_SQL(opening.folder, "insert into service (SERV_NO, CUST_NAME, CUST_CARD, SERV_DATE) values"
                                " ('SV011000001', 'ข', '3', '01/01/2550'), ('SV011000002', 'ก', '2', '02/01/2550'),"
                                " ('SV022000001', 'ค', '1', '03/01/2550')");
    auto [f, msgs, w] = opening.open();
    // Opening shows the last visit of this screen's head.
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000002"));
    w.openSearchPage();
    auto* grid = w.findChild<QTableView*>(QStringLiteral("gridVisitsFound"));
    QCOMPARE(grid->model()->rowCount(), 3); // every head
    QLineEdit* text = edit(&w, "edVisitSearch");
    text->setText(QStringLiteral("ข"));
    QTest::keyClick(text, Qt::Key_Return);
    // The grid's current row moves to the visit whose name matches.
    QCOMPARE(grid->currentIndex().row(), 1);
    button(&w, "btnSearchBack")->click();
    // Back makes the found visit current.
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000001"));
    // A visit of the other head is not in this screen's list.
    w.openSearchPage();
    // "ค" is the other head's visit, so going back leaves the current visit unchanged.
    text->setText(QStringLiteral("ค"));
    QTest::keyClick(text, Qt::Key_Return);
    button(&w, "btnSearchBack")->click();
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000001"));
    // Find by number moves the list as the number is typed.
    w.openFindPage();
    QLineEdit* number = edit(&w, "edFindNumber");
    // Find by number starts from the head. Typing the rest moves the current visit as each key
    // lands.
    QCOMPARE(number->text(), QStringLiteral("SV011"));
    QTest::keyClicks(number, QStringLiteral("000002"));
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000002"));
    // Enter closes the find page.
    QTest::keyClick(number, Qt::Key_Return);
    QCOMPARE(w.page(), int(VisitScreen::MainPage));
}


void TestVisitScreen::aDoctorNoLongerListedStaysWithTheVisit()
{
    // Collects the documents sent to print preview instead of showing them.
    PrintPreviewCapture previews;
    SeededVisitScreen opening;
    // D099 is not in maker. The visit stores its own number, name and 25 % share.
    FIXTURE_SQL(opening.folder, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, MAKER_NO, MAKER_NAME, MAKER_PERC, CUST_CRE)"
                                " values ('SV011000001', '01/02/2569', '000001', 'สมชาย ใจดี', 'D099', 'นพ. ลาออกแล้ว', 25, 'สด')");
    FIXTURE_SQL(opening.folder, "update sevrsys set PAPER1 = 4"); // the roll prints the doctor
    auto [f, msgs, w] = opening.open();
    // The combo shows the stored name, though no maker row has it.
    QCOMPARE(child<QComboBox>(&w, "cbDoctor")->currentText(), QStringLiteral("นพ. ลาออกแล้ว"));
    w.editVisit();
    edit(&w, "ed_DAMAGE")->setText(QStringLiteral("ไข้"));
    QVERIFY(w.saveVisit());
    // Saving other fields keeps the doctor's stored number, name and share.
    QCOMPARE(f.rowsText(QStringLiteral("select maker_no, maker_name, maker_perc, damage from service"), QStringLiteral("|")),
             QStringLiteral("D099|นพ. ลาออกแล้ว|25|ไข้"));
    QCOMPARE(child<QComboBox>(&w, "cbDoctor")->currentText(), QStringLiteral("นพ. ลาออกแล้ว"));
    // The receipt (the 3-inch roll) prints the doctor the visit was saved with.
    button(&w, "btnReceipt")->click();
    QCOMPARE(previews.documents().size(), 1);
    QVERIFY(previews.documents().first().pages.first().texts().join(QLatin1Char(' ')).contains(QStringLiteral("นพ. ลาออกแล้ว")));
    // Picking a listed doctor takes that doctor's number and share.
    w.editVisit();
    child<QComboBox>(&w, "cbDoctor")->setCurrentText(QStringLiteral("นพ. ใจดี"));
    QVERIFY(w.saveVisit());
    // A listed doctor brings D01 and its 30 from maker.
    QCOMPARE(f.rowsText(QStringLiteral("select maker_no, maker_perc from service"), QStringLiteral("|")), QStringLiteral("D01|30"));
    // After the change the combo holds only the listed doctor; the unlisted name is no longer
    // offered.
    QCOMPARE(child<QComboBox>(&w, "cbDoctor")->count(), 1);
}

void TestVisitScreen::discountThatIsNoNumberSavesNothing()
{
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    w.choosePatient(QStringLiteral("000001"));
    // "2o" has a letter o in place of a zero, so it is no number.
    edit(&w, "edDiscount")->setText(QStringLiteral("2o"));
    QVERIFY(!w.saveVisit());
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ตัวเลข...ไม่ถูกต้อง ")});
    QCOMPARE(w.mode(), QStringLiteral("add"));
    // Nothing is saved, and the mode stays add so the user can correct the discount.
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service")).toInt(), 0);
    edit(&w, "edDiscount")->setText(QStringLiteral("20"));
    // The corrected discount saves on the same entry.
    QVERIFY(w.saveVisit());
    QCOMPARE(scalar(f.db(), QStringLiteral("select discount from service")).toDouble(), 20.0);
}

void TestVisitScreen::aChangedLineKeepsItsNameAndUnit()
{
    SeededVisitScreen opening;
    // Product's group for FEE becomes G2, after the line was stored with G1.
    FIXTURE_SQL(opening.folder, "update product set PRO_GROUP = 'G2' where PRO_NO = 'FEE'");
    FIXTURE_SQL(opening.folder, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, MAKER_NO, MAKER_NAME) values"
                                " ('SV011000001', '01/02/2569', '000001', 'สมชาย ใจดี', 'D01', 'นพ. ใจดี')");
    // The stored line has its own name, unit and price of 100, all different from FEE's product
    // row.
    FIXTURE_SQL(opening.folder, "insert into service1 (SERV_NO, QTY, SPR_NO, DESCRIP, U_NAME, \"group\", P_PERU, DISC, SUM, TAX_RATE, TAX,"
                                " TOTAL, CUT_STOCK, STK_POST) values ('SV011000001', 1, 'FEE', 'ค่าตรวจ (ราคาเดิม)', 'ชั่วโมง', 'G1', 100, 0,"
                                " 100, 0, 0, 100, '0', 0)");
    auto [f, msgs, w] = opening.open();
    w.editLine();
    // The panel shows the line's stored unit, not the product's.
    QCOMPARE(edit(&w, "edUnit")->text(), QStringLiteral("ชั่วโมง"));
    edit(&w, "edQty")->setText(QStringLiteral("2"));
    QVERIFY(w.saveLine());
    // Name and unit stay as stored, the group follows product, and the sum uses the stored price:
    // 2 × 100 = 200, not 2 × 200.
    QCOMPARE(f.rowsText(QStringLiteral("select descrip, u_name, \"group\", sum from service1"), QStringLiteral("|")),
             QStringLiteral("ค่าตรวจ (ราคาเดิม)|ชั่วโมง|G2|200"));
}

void TestVisitScreen::theLaboratoryPrintoutIsWhatIsStored()
{
    PrintPreviewCapture previews;
    SeededVisitScreen opening;
    FIXTURE_SQL(opening.folder, "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, MAKER_NAME) values"
                                " ('SV011000001', '01/02/2569', '000001', 'สมชาย ใจดี', 'นพ. ใจดี')");
    FIXTURE_SQL(opening.folder, "insert into lap (SERV_NO, LAP_NO, LAP_REM) values ('SV011000001', 'L-1', 'ปกติ')");
    auto [f, msgs, w] = opening.open();
    w.openLabPage();
    button(&w, "btnLabEdit")->click();
    // An unsaved change to the laboratory number.
    edit(&w, "ed_LAP_NO")->setText(QStringLiteral("ยังไม่บันทึก"));
    button(&w, "btnLabPrint")->click();
    QCOMPARE(previews.documents().size(), 1);
    const QStringList printed = previews.documents().first().pages.first().texts();
    // The printout reads the stored row, so L-1 prints and the unsaved text does not.
    QVERIFY(printed.contains(QStringLiteral("L-1")));
    QVERIFY(!printed.contains(QStringLiteral("ยังไม่บันทึก")));
}

void TestVisitScreen::typingStopsAtTheColumnWidth()
{
    SeededVisitScreen opening;
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    w.choosePatient(QStringLiteral("000001"));
    QComboBox* credit = child<QComboBox>(&w, "cbCredit");
    // The credit term field stops at 10 characters.
    QCOMPARE(credit->lineEdit()->maxLength(), 10);
    auto* symptoms = child<QPlainTextEdit>(&w, "te_REM2");
    symptoms->setFocus();
    // 160 keys go into a 150-wide field; the last 10 are dropped.
    QTest::keyClicks(symptoms, QString(160, QLatin1Char('a')));
    QCOMPARE(symptoms->toPlainText().size(), 150);
    QCOMPARE(msgs.texts(), QStringList()); // typing past the width only stops
    // A pasted text that does not fit is told, and what was there stays whole.
    symptoms->setPlainText(QStringLiteral("ไข้สูง "));
    QTextCursor at = symptoms->textCursor();
    at.setPosition(3);
    symptoms->setTextCursor(at);
    // "ไข้สูง " is 7 characters, which leaves room for 143 of the 200 pasted. They go in at
    // position 3, and the rest of the old text follows them.
    symptoms->insertPlainText(QString(200, QLatin1Char('x')));
    QCOMPARE(symptoms->toPlainText(), QStringLiteral("ไข้") + QString(143, QLatin1Char('x')) + QStringLiteral("สูง "));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ข้อความยาวเกิน 150 ตัวอักษร ส่วนที่เกินไม่ได้เก็บไว้ กรุณาตรวจสอบข้อความ...")});
    // The disease field stops at 100 characters.
    QCOMPARE(edit(&w, "ed_DAMAGE")->maxLength(), 100);
}

void TestVisitScreen::typedQuantityReplacesTheProposedOne()
{
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    newVisit(w);
    w.addLine();
    QLineEdit* search = edit(&w, "edItemSearch");
    QTest::keyClicks(search, QStringLiteral("FEE"));
    QTest::keyClick(search, Qt::Key_Return);
    // Enter on the item moves focus to the quantity.
    QCOMPARE(QApplication::focusWidget(), edit(&w, "edQty"));
    // The proposed 1 is selected only after the event loop runs, so QTRY waits for it.
    QTRY_COMPARE(edit(&w, "edQty")->selectedText(), QStringLiteral("1"));
    // Typing over the selection makes 10, not 110.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    QCOMPARE(edit(&w, "edQty")->text(), QStringLiteral("10"));
    QVERIFY(w.saveLine());
    QCOMPARE(scalar(f.db(), QStringLiteral("select qty from service1")).toDouble(), 10.0);
    // The change-line state proposes the line's own quantity the same way.
    w.editLine();
    // Changing the line proposes its stored 10, selected in the same way.
    QTRY_COMPARE(edit(&w, "edQty")->selectedText(), QStringLiteral("10"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("3"));
    QVERIFY(w.saveLine());
    QCOMPARE(scalar(f.db(), QStringLiteral("select qty from service1")).toDouble(), 3.0);
}

void TestVisitScreen::lineSlipsAreRefused_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("disc");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // the field at fault
    const QString tooLarge = QStringLiteral("จำนวนหรือราคามากเกินไป จำนวนเงินของรายการนี้เกินกว่าที่บันทึกได้ กรุณาตรวจสอบใหม่...");
    const QString discount = QStringLiteral("ส่วนลดต้องอยู่ระหว่าง 0 ถึง 100 % กรุณาใส่ส่วนลดใหม่...");
    // A quantity must be above 0.
    QTest::newRow("no quantity") << "0" << "100" << "0" << "จำนวนต้องมากกว่า 0 กรุณาใส่จำนวนใหม่..." << "edQty";
    QTest::newRow("a negative quantity") << "-2" << "100" << "0" << "จำนวนต้องมากกว่า 0 กรุณาใส่จำนวนใหม่..." << "edQty";
    // 1e200 × 1e200 is beyond a double. The refusal, and the focus, go to the price.
    QTest::newRow("money beyond the cent") << "1e200" << "1e200" << "0" << tooLarge << "edPrice";
    QTest::newRow("a price beyond") << "1" << "1e12" << "0" << tooLarge << "edPrice";
    // A huge quantity is told the same way, with the focus also on the price.
    QTest::newRow("a huge quantity") << "1e12" << "100" << "0" << tooLarge << "edPrice";
    QTest::newRow("a negative price") << "1" << "-100" << "0" << "ราคาต่อหน่วยต้องไม่ติดลบ กรุณาใส่ราคาใหม่..." << "edPrice";
    // Line discounts are percentages and must lie from 0 to 100.
    QTest::newRow("150 % off") << "1" << "100" << "150" << discount << "edDisc";
    QTest::newRow("-10 % off") << "1" << "100" << "-10" << discount << "edDisc";
    QTest::newRow("a discount of 1e308") << "1" << "100" << "1e308" << discount << "edDisc";
    // A NaN price gets the general not-a-number message.
    QTest::newRow("a price that is NaN") << "1" << "nan" << "0" << "ตัวเลข...ไม่ถูกต้อง " << "edPrice";
}

void TestVisitScreen::lineSlipsAreRefused()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, disc);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    newVisit(w);
    w.addLine();
    msgs.clear();
    typeLine(w, QStringLiteral("FEE"), qty, price, disc);
    QCOMPARE(msgs.texts(), QStringList{message});
    // The focus lands on the field to correct. Its object name is compared, or an empty name when
    // nothing has focus.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), focus);
    QCOMPARE(w.lineMode(), QStringLiteral("add"));
    // No refused line reaches the table.
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service1")).toInt(), 0);
}

void TestVisitScreen::overallDiscountSlipsAreRefused_data()
{
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("stored");  // DISCOUNT SDISC TOTAL FOR_MAKER
    // The visit has FEE's one line of 200 with no tax, and the doctor's 30 % of 200 is 60. Every
    // refused row leaves this stored state.
    QTest::newRow("negative") << "-50" << "ส่วนลดรวมต้องไม่ติดลบ กรุณาใส่ส่วนลดรวมใหม่..." << "0 0 200 60";
    QTest::newRow("above the sum") << "5000" << "ส่วนลดรวมต้องไม่เกินยอดรวมของรายการ (200.00 บาท) กรุณาใส่ส่วนลดรวมใหม่..."
                                   << "0 0 200 60";
    // 200.01 is one satang above the 200 sum and is refused.
    QTest::newRow("a satang above the sum") << "200.01"
                                            << "ส่วนลดรวมต้องไม่เกินยอดรวมของรายการ (200.00 บาท) กรุณาใส่ส่วนลดรวมใหม่..."
                                            << "0 0 200 60";
    // 1e308 is told as beyond what can be stored, not as above the sum.
    QTest::newRow("1e308") << "1e308" << "ส่วนลดรวมมากเกินไป เกินกว่าที่บันทึกได้ กรุณาตรวจสอบใหม่..." << "0 0 200 60";
    QTest::newRow("NaN") << "nan" << "ตัวเลข...ไม่ถูกต้อง " << "0 0 200 60";
    // A discount equal to the sum: total 0 and fee 0.
    QTest::newRow("the whole sum") << "200" << "" << "200 200 0 0";
    // 20 off: total 180, and the fee is 30 % of 180 = 54.
    QTest::newRow("part of it") << "20" << "" << "20 20 180 54";
}

// The overall discount of a lump-sum visit with a line of 200.00, typed
// when the visit is edited.
void TestVisitScreen::overallDiscountSlipsAreRefused()
{
    QFETCH(QString, discount);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    newVisit(w);
    w.addLine();
    typeLine(w, QStringLiteral("FEE"), QStringLiteral("1"));
    msgs.clear();
    w.editVisit();
    edit(&w, "edDiscount")->setText(discount);
    const QString headerColumns = QStringLiteral("select discount, sdisc, total, for_maker from service");
    if (message.isEmpty()) {
        QVERIFY(w.saveVisit());
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(f.rowsText(headerColumns), stored);
        return;
    }
    QVERIFY(!w.saveVisit());
    QCOMPARE(msgs.texts(), QStringList{message});
    // A refused save keeps edit mode and puts the focus on the discount field.
    QCOMPARE(w.mode(), QStringLiteral("edit"));
    QCOMPARE(QApplication::focusWidget(), edit(&w, "edDiscount"));
    QCOMPARE(f.rowsText(headerColumns), stored);
}

// A discount typed on a new visit waits for its lines: a visit without
// lines stores a total of 0, not the discount's negative, and the lines
// that follow take it off only as far as they go.
void TestVisitScreen::aDiscountBeforeTheLinesTakesNoMoreThanThey()
{
    SeededVisitScreen opening;
    // FEE at 10 makes one line smaller than the 20 discount.
    FIXTURE_SQL(opening.folder, "update product set PRO_SPRICE = 10 where PRO_NO = 'FEE'");
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    w.choosePatient(QStringLiteral("000001"));
    edit(&w, "edDiscount")->setText(QStringLiteral("20"));
    QVERIFY(w.saveVisit());
    const QString headerColumns = QStringLiteral("select discount, sdisc, sum, total, for_maker from service");
    // DISCOUNT keeps the typed 20 while SDISC, the applied part, is 0.
    QCOMPARE(f.rowsText(headerColumns), QStringLiteral("20 0 0 0 0"));
    QCOMPARE(label(&w, "lblTotal"), QStringLiteral("0.00"));
    w.addLine();
    typeLine(w, QStringLiteral("FEE"), QStringLiteral("1")); // 10.00
    // With 10 of lines, 10 of the 20 applies: total 0 and fee 0.
    QCOMPARE(f.rowsText(headerColumns), QStringLiteral("20 10 10 0 0"));
    QCOMPARE(label(&w, "lblTotal"), QStringLiteral("0.00"));
    // Saving the visit again now refuses the discount the lines cannot carry.
    w.editVisit();
    QVERIFY(!w.saveVisit());
    // Saving now refuses 20 as above the 10.00 sum.
    QCOMPARE(msgs.texts().last(), QStringLiteral("ส่วนลดรวมต้องไม่เกินยอดรวมของรายการ (10.00 บาท) กรุณาใส่ส่วนลดรวมใหม่..."));
    // cancelVisit returns to browsing, so lines can be added again.
    w.cancelVisit();
    w.addLine();
    typeLine(w, QStringLiteral("FEE"), QStringLiteral("20")); // 200.00 more
    // 10 + 200 = 210. The whole 20 applies, so the total is 190 and the fee is 30 % of 190 = 57.
    QCOMPARE(f.rowsText(headerColumns), QStringLiteral("20 20 210 190 57"));
    QCOMPARE(label(&w, "lblTotal"), QStringLiteral("190.00"));
    // The lines deleted again: nothing below zero.
    for (int i = 0; i < 2; ++i) {
        // Yes to each delete question.
        msgs.answer(true);
        w.deleteLine();
    }
    // With both lines gone, the applied discount, sum, total and fee are 0 again, and the typed 20
    // stays.
    QCOMPARE(f.rowsText(headerColumns), QStringLiteral("20 0 0 0 0"));
}

// A VAT visit prefix of two characters, which an older settings screen
// accepted: the visit is not begun, no first number is asked, and the user
// learns what is wrong and where to set it right.
void TestVisitScreen::aShortVatPrefixIsToldWhereToMendIt()
{
    // "1" selects VAT mode, whose visit prefix is PREFIX2.
    SeededVisitScreen opening("1");
    FIXTURE_SQL(opening.folder, "update sevrsys set PREFIX2 = 'AB'");
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral(
                               "รหัสนำหน้าเลขที่ใบสำคัญ \"AB\" ต้องมี 4 หลักพอดี จึงยังออกเลขที่ใบสำคัญใหม่ไม่ได้"
                               " กรุณาแก้ไขที่ช่อง \"ใบตรวจรักษา VAT\" ในหน้าจอ ระบบการทำงาน / ตั้งค่าการพิมพ์"
                               " (เมนู ข้อมูลอ้างอิง) แล้วเปิดหน้าจอนี้ใหม่")});
    QCOMPARE(w.mode(), QStringLiteral("normal"));
    // With no visit being added, saveVisit refuses and writes nothing.
    QVERIFY(!w.saveVisit());
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from service")).toInt(), 0);
}

void TestVisitScreen::anAppointmentDateMustBeARealDay_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("saved");
    // There is no 31 February.
    QTest::newRow("no such day") << "31/02/2570" << false;
    QTest::newRow("letters") << "ปลายเดือน" << false;
    QTest::newRow("a real day") << "28/02/2570" << true;
    // An empty date clears the appointment and is saved.
    QTest::newRow("none: the appointment is cleared") << "" << true;
}

void TestVisitScreen::anAppointmentDateMustBeARealDay()
{
    QFETCH(QString, date);
    QFETCH(bool, saved);
    SeededVisitScreen opening;
    FIXTURE_SQL(opening.folder, "insert into service (SERV_NO, SERV_DATE, CUST_NO, APP_DATE) values ('SV011000001', '01/02/2570', '000001', '01/03/2570')");
    auto [f, msgs, w] = opening.open();
    w.openAppointmentPage();
    button(&w, "btnAppEdit")->click();
    edit(&w, "ed_APP_DATE")->setText(date);
    QCOMPARE(w.saveAppointment(), saved);
    // A refusal keeps the stored 01/03/2570.
    QCOMPARE(scalar(f.db(), QStringLiteral("select app_date from service")).toString(), saved ? date : QStringLiteral("01/03/2570"));
    QCOMPARE(msgs.texts().size(), saved ? 0 : 1);
    // A refusal stays on the appointment page with one message.
    QCOMPARE(w.page(), int(saved ? VisitScreen::MainPage : VisitScreen::AppointmentPage));
}

void TestVisitScreen::panelsLeaveThePatientReadable()
{
    DataFolderFixture f;
    seed(f);
    // Declared before w, so it is destroyed after the screen, as is the folder fixture above it.
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    VisitScreen w;
    w.resize(1340, 690); // the work area of a 1366 x 768 screen
    w.show();
    newVisit(w);
    QLineEdit* allergy = edit(&w, "ed_CUST_HPS");
    // The field's own size hint is the height at which its text stays readable.
    const int readable = allergy->sizeHint().height();
    auto check = [&] {
        QVERIFY(allergy->isVisible());
        QVERIFY2(allergy->height() >= readable, qPrintable(QString::number(allergy->height())));
    };
    check();
    w.addLine();
    check();
    // Closes the line panel before the label panel opens.
    w.closeLinePanel();
    w.openLabelPanel();
    check();
    // The sheet's numbering: 1 and 2 side by side in the first row, 3 below 1.
    auto* one = child<QCheckBox>(&w, "cbLabel1");
    auto* two = child<QCheckBox>(&w, "cbLabel2");
    auto* three = child<QCheckBox>(&w, "cbLabel3");
    QCOMPARE(two->y(), one->y());
    QVERIFY(two->x() > one->x());
    QCOMPARE(three->x(), one->x());
    QVERIFY(three->y() > one->y());
    // The lines can still be clicked for a label.
    QVERIFY(child<QTableWidget>(&w, "gridLines")->isEnabled());
}

void TestVisitScreen::escapeDuringAnEntryAsks()
{
    SeededVisitScreen opening;
    auto [f, msgs, w] = opening.open();
    w.addVisit();
    w.choosePatient(QStringLiteral("000001"));
    // No to the close question: the screen stays, in add mode, with its patient.
    msgs.answer(false);
    QTest::keyClick(&w, Qt::Key_Escape);
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Question),
             QStringList{QStringLiteral("ข้อมูลที่กำลังเพิ่ม / แก้ไข ยังไม่ได้บันทึก ต้องการปิดหน้าจอนี้ ?")});
    QVERIFY(w.isVisible());
    QCOMPARE(w.mode(), QStringLiteral("add"));
    QCOMPARE(edit(&w, "ed_CUST_NO")->text(), QStringLiteral("000001"));
    msgs.answer(true);
    // Yes: the screen closes.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
}

void TestVisitScreen::escapeInTheLinePanelCancelsTheLineOnly()
{
    SeededVisitScreen opening;
    opening.messages.input(QStringLiteral("000001"));
    auto [f, msgs, w] = opening.open();
    newVisit(w);
    w.addLine();
    typeLine(w, QStringLiteral("FEE"), QStringLiteral("2"));
    // One saved line, of quantity 2.
    QCOMPARE(GridColumn(&w, "gridLines").size(), 1);
    // A new line half typed, then a change of the saved line: Escape drops
    // each without a question, and the window and the visit stay.
    for (const bool changing : {false, true}) {
        if (changing) w.editLine();
        else w.addLine();
        QCOMPARE(w.lineMode(), changing ? QStringLiteral("edit") : QStringLiteral("add"));
        edit(&w, "edQty")->setText(QStringLiteral("9"));
        // Escape is sent to the quantity field, inside the panel.
        QTest::keyClick(edit(&w, "edQty"), Qt::Key_Escape);
        QCOMPARE(w.lineMode(), QStringLiteral("normal"));
        QVERIFY(w.isVisible());
        // No question is asked in either case.
        QVERIFY(msgs.texts(ScriptedMessageService::Entry::Question).isEmpty());
    }
    // Column 2 still shows the saved 2.00, not the 9 typed.
    QCOMPARE(GridColumn(&w, "gridLines", 2), QStringList{QStringLiteral("2.00")});
}


// The pages of the screen are made the first time they are used: a visit
// moved to, edited and saved, its laboratory page opened, left and opened
// again on the next visit, works as it did with every page made at once.
void TestVisitScreen::pagesAreMadeWhenFirstUsed()
{
    SeededVisitScreen opening;
    FIXTURE_SQL(opening.folder,
                "insert into service (SERV_NO, SERV_DATE, CUST_NO, CUST_NAME, CUST_CRE, MAKER_NO, MAKER_NAME, DAMAGE) values"
                " ('SV011000001', '05/03/2550', '000001', 'สมชาย ใจดี', 'สด', 'D01', 'นพ. ใจดี', 'ไข้'),"
                " ('SV011000002', '06/03/2550', '000002', 'สมหญิง รักษา', '30 ว.', 'D01', 'นพ. ใจดี', 'ไอ')");
    auto [f, msgs, w] = opening.open();
    // The holder of each page that is built on first use.
    const char* const holders[] = {"patientHolder", "diseaseHolder", "textHolder", "labHolder",
                                   "appointmentHolder", "searchHolder", "findHolder", "labelHolder"};
    // The holders exist from the start; isBuilt tells whether a page's content has been made.
    const auto made = [&w](const char* holder) { return w.findChild<LazyPage*>(QString::fromLatin1(holder))->isBuilt(); };
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000002"));
    // Opening builds none of them.
    for (const char* holder : holders) QVERIFY2(!made(holder), holder);
    // The laboratory number field does not exist until its page is built.
    QVERIFY(!w.findChild<QLineEdit*>(QStringLiteral("ed_LAP_NO")));

    // Straight to the first visit, then its laboratory page.
    QVERIFY(w.showVisit(QStringLiteral("SV011000001")));
    w.openLabPage();
    QVERIFY(made("labHolder"));
    QCOMPARE(w.page(), int(VisitScreen::LabPage));
    QCOMPARE(edit(&w, "lab_CUST_NAME")->text(), QStringLiteral("สมชาย ใจดี"));
    // The page works on its visit: the visits cannot be moved through meanwhile.
    w.moveVisit(1);
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000001"));
    button(&w, "btnLabAdd")->click();
    edit(&w, "ed_LAP_NO")->setText(QStringLiteral("L-001"));
    button(&w, "btnLabSave")->click();
    button(&w, "btnLabBack")->click();
    QCOMPARE(w.page(), int(VisitScreen::MainPage));

    // The next visit with the page made but hidden; opened again it shows that visit.
    w.moveVisit(1);
    QCOMPARE(w.currentVisit(), QStringLiteral("SV011000002"));
    w.openLabPage();
    QCOMPARE(edit(&w, "lab_CUST_NAME")->text(), QStringLiteral("สมหญิง รักษา"));
    // The page shows the second visit, which has no laboratory row.
    QVERIFY(edit(&w, "ed_LAP_NO")->text().isEmpty());
    QVERIFY(button(&w, "btnLabAdd")->isEnabled());
    button(&w, "btnLabBack")->click();

    // Edited and saved without its patient or disease page ever made: the
    // visit keeps its patient, doctor and disease.
    w.editVisit();
    edit(&w, "ed_DAMAGE")->setText(QStringLiteral("ไอ เจ็บคอ"));
    QVERIFY(w.saveVisit());
    // The save built neither the patient page nor the disease page.
    QVERIFY(!made("patientHolder"));
    QVERIFY(!made("diseaseHolder"));
    // Both visits keep their patient, doctor and credit term; only the second visit's disease text
    // changed.
    QCOMPARE(f.rowsText(QStringLiteral("select SERV_NO, CUST_NO, MAKER_NO, DAMAGE, CUST_CRE from service order by SERV_NO"),
                        QStringLiteral("|"), QStringLiteral(";")),
             QStringLiteral("SV011000001|000001|D01|ไข้|สด;SV011000002|000002|D01|ไอ เจ็บคอ|30 ว."));
    QCOMPARE(f.rowsText(QStringLiteral("select SERV_NO, LAP_NO from lap"), QStringLiteral("|")),
             QStringLiteral("SV011000001|L-001"));
    QVERIFY(msgs.texts().isEmpty());

    // A window closed without any page ever opened closes at once.
    VisitScreen other;
    // A second window over the same folder opens on the last visit.
    other.show();
    QCOMPARE(other.currentVisit(), QStringLiteral("SV011000002"));
    // close() succeeds at once, with no question, since nothing is being entered.
    QVERIFY(other.close());
    for (const char* holder : holders)
        QVERIFY2(!other.findChild<LazyPage*>(QString::fromLatin1(holder))->isBuilt(), holder);
}

// The visit tests need a QApplication for their widgets, which QTEST_MAIN creates.
QTEST_MAIN(TestVisitScreen)
#include "test_visitscreen.moc"
