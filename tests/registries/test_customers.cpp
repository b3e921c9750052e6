// The customer and patient registry driven through its widgets: defaults of
// Add, the duplicate number, the credit term, the national ID check digit,
// a number changed in an edit, the search panel, Cancel and Delete, a save
// that fails, the age, the four pictures with their pages, the envelope and
// the member card, and a list read by key; the card layout of a window
// opened while another workstation held the file.

#include "data/audit.h"
#include "data/thaidate.h"
#include "platform/print/printpreview.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "registries/customerpictures.h"
#include "registries/customers.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QHeaderView>
#include <QtTest>

namespace {

// Drives the customer and patient registry window through its widgets against a temporary data
// folder, checking what it shows, what it stores, which messages it gives and which picture files
// it writes. Each test makes a DataFolderFixture and a ScriptedMessageService that records message
// texts and answers questions. It then opens the registry with openRegistry and works it by object
// names such as btnAdd, ed_CUST_NO and imgPicture1. Results are read back with stored, which gives
// each row as its columns joined by '|', or straight from picture files under PictureFolder. No
// names the number field nearly every test uses.
const QString No = QStringLiteral("CUST_NO");

// Each "number|name" pair becomes a row with the birth date 15/01/2540, credit 'สด' and discount
// 1.5. Other tests rely on these values: the 1.5 discount kept through an edit, and the age shown
// from that birth date.
void insertCustomers(const DataFolderFixture& f, const QStringList& numbersAndNames)
{
    for (const QString& pair : numbersAndNames) {
        const QStringList p = pair.split(QLatin1Char('|'));
        QVERIFY(execSql(f.db(), QStringLiteral("insert into customer (cust_no, cust_name, cust_birth, cust_cre, cust_disc)"
                                               " values (:n, :m, '15/01/2540', 'สด', 1.5)"),
                        {{"n", p[0]}, {"m", p[1]}}));
    }
}

// Creates the folder first, then saves a solid 40 x 40 JPEG. Colours are later checked at the
// centre, or at (20, 20), with loose thresholds.
void writeImage(const QString& path, Qt::GlobalColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "JPG"));
}

// The colour in the middle of a picture box; invalid when it is empty.
QColor shown(RegistryScreen& s, const char* box)
{
    const QPixmap p = child<QLabel>(&s, box)->pixmap();
    // An empty box gives an invalid colour, which none of the colour tests below accept.
    if (p.isNull()) return {};
    const QImage i = p.toImage();
    return i.pixelColor(i.width() / 2, i.height() / 2);
}

// The thresholds are wide because JPEG shifts a solid colour slightly.
bool isRed(const QColor& c) { return c.isValid() && c.red() > 200 && c.blue() < 60; }
bool isBlue(const QColor& c) { return c.isValid() && c.blue() > 200 && c.red() < 60; }
bool isGreen(const QColor& c) { return c.isValid() && c.green() > 100 && c.red() < 60 && c.blue() < 60; }

} // namespace

class TestCustomers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnLastRowWithEveryFieldReadOnly();
    void eachPatientShownIsRecorded();
    void newCustomerWithNumberAndNameOnly();
    void duplicateNumberDisablesSave();
    void saveChecks_data();
    void saveChecks();
    void nationalIdCheckDigitWarns_data();
    void nationalIdCheckDigitWarns();
    void birthDateMustBeARealDay_data();
    void birthDateMustBeARealDay();
    void numberChangedInEdit();
    void searchPanel_data();
    void searchPanel();
    void cancelAndDeleteGoToLastRow();
    void enterOrder();
    void ageText_data();
    void ageText();
    void ageLabelFollowsTheBirthDate();
    void picturesFallBackToTempJpg();
    void choosingAPictureCopiesItAtOnce();
    void picturesFollowANewNumber();
    void choosingAPictureNeedsAUsableNumber_data();
    void choosingAPictureNeedsAUsableNumber();
    void pictureButtonsOffWhileTheNumberIsAnotherCustomers_data();
    void pictureButtonsOffWhileTheNumberIsAnotherCustomers();
    void pictureButtonsOffWhileTheNumberCannotBeChecked();
    void pictureNotStoredUnderANumberTakenMeanwhile();
    void zoomPageSwitchesPictures();
    void memberCardOfTheStoredType_data();
    void memberCardOfTheStoredType();
    void listIsReadByKey();
    void openWindowLeavesNoReadLock();
    void cardLayoutReadForTheCardWhenTheWindowOpenedLocked();
};

void TestCustomers::opensOnLastRowWithEveryFieldReadOnly()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000002|ข", "000001|ก", "000003|ค"});
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    auto* s = new RegistryScreen(CustomersRegistry());
    QMdiSubWindow* sub = area.addSubWindow(s);
    // The window is moved away before it shows, so the next check proves it moves itself to the
    // top left.
    sub->move(120, 80);
    sub->show();
    // It places itself at the top left of the frame and shows the last row.
    QCOMPARE(sub->pos(), QPoint(0, 0));
    // The title is compared with its leading space.
    QCOMPARE(s->windowTitle(), QStringLiteral(" ทะเบียนผู้ป่วย / ลูกค้า"));
    // The rows were inserted out of order; the list is sorted by number and opens on the highest,
    // 000003.
    QCOMPARE(s->value(No).toString(), QStringLiteral("000003"));
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("ค"));
    QCOMPARE(listed(*s, No), (QStringList{"000001", "000002", "000003"}));
    // While browsing, every edit is read-only, the credit choice is disabled and the discount is
    // hidden.
    for (const char* column : {"CUST_NO", "CUST_NAME", "CUST_CARD", "CUST_BIRTH", "CUST_HPS", "CUST_GROUP"})
        QVERIFY2(fieldEdit(*s, QString::fromLatin1(column))->isReadOnly(), column);
    QVERIFY(!s->field(QStringLiteral("CUST_CRE"))->isEnabled());
    QVERIFY(!s->field(QStringLiteral("CUST_DISC"))->isVisible());
    QVERIFY(msgs.texts().isEmpty());
}

// Who looked at whose record: each patient whose page is shown in turn,
// once, with the user logged in.
void TestCustomers::eachPatientShownIsRecorded()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000002|ข", "000001|ก", "000003|ค"});
    // Clears the trail so only the opens from this test are counted.
    f.clearAuditTrail();
    SetAuditUser(QStringLiteral("frontdesk"));
    {
        // The block closes the window at its end, before the noted accesses are written out.
        auto s = openRegistry(CustomersRegistry());
        s->setCurrentRow(0);
        s->setCurrentRow(0);
        // Showing row 0 twice notes it once. The expected order is 000003 (the row it opens on),
        // then 000001, then 000002.
        s->setCurrentRow(1);
    }
    // The query below finds the opens only after they are written out here.
    QVERIFY(WriteNotedAccesses().ok());
    // Clearing the user keeps later tests from inheriting it.
    SetAuditUser(QString());
    QCOMPARE(f.rowsText(QStringLiteral("select ROW_KEY, CUSTOMER, USRNAME from audit_trail where KIND = 'open'"
                                       " and TBL = 'customer' order by ID")),
             QStringLiteral("000003 000003 frontdesk,000001 000001 frontdesk,000002 000002 frontdesk"));
}

void TestCustomers::newCustomerWithNumberAndNameOnly()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก", "000009|ฮ"});
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnAdd");
    // Add puts the cursor in the number, leaves the name empty, and defaults the credit to 'สด'
    // and the birth date to today.
    QCOMPARE(s->mode(), QStringLiteral("add"));
    QCOMPARE(QApplication::focusWidget(), s->field(No));
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QString());
    QCOMPARE(s->value(QStringLiteral("CUST_CRE")).toString(), QStringLiteral("สด"));
    QCOMPARE(s->value(QStringLiteral("CUST_BIRTH")).toString(), TodayText());
    // enabledOf lists the enabled buttons among those named. In add mode only Cancel, Save and the
    // first picture button remain.
    QCOMPARE(enabledOf(*s, {"btnAdd", "btnEdit", "btnDelete", "btnRefresh", "btnFirst", "btnSearch", "btnEnvelope",
                            "btnCard", "btnClose", "btnCancel", "btnSave", "btnPicture1"}),
             QStringLiteral("btnCancel btnSave btnPicture1"));
    typeInto(*s, No, QStringLiteral("000005"));
    typeInto(*s, QStringLiteral("CUST_NAME"), QStringLiteral("นายใหม่ มาก่อน"));
    click(s.get(), "btnSave");

    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    // Columns that were not typed are stored with their defaults: credit 'สด', zero weight, height
    // and discount, today's birth date, and empty texts.
    QCOMPARE(stored(f, "select cust_cre, cust_disc, cust_wght, cust_tall, cust_birth, cust_card, cust_flag, cust_head,"
                       " cust_attn, cust_add3, cust_add5 from customer where cust_no = '000005'"),
             QStringList{QStringLiteral("สด|0|0|0|%1||||||").arg(TodayText())});
    // The saved row is shown.
    QCOMPARE(s->currentRow(), 1);
    // The new number 000005 sorts between 000001 and 000009, so the saved row is shown at index 1.
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("นายใหม่ มาก่อน"));
}

void TestCustomers::duplicateNumberDisablesSave()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"A001|ก"});
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnAdd");
    keyText(s->field(No), QStringLiteral("A001"));
    // Leaving the field runs the duplicate check. It warns once, disables Save, and puts the
    // cursor back in the number.
    pressEnter(); // leaves the number
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ข้อมูลซ้ำ...")});
    QVERIFY(!pushButton(s.get(), "btnSave")->isEnabled());
    // The cursor is returned after the message, so the check polls for it.
    QTRY_COMPARE(QApplication::focusWidget(), s->field(No));
    // The check matches the number as typed.
    typeInto(*s, No, QStringLiteral("a001"));
    // Leaving the field again reruns the check. "a001" differs in case from "A001", counts as
    // free, re-enables Save and gives no second message.
    s->field(QStringLiteral("CUST_NAME"))->setFocus();
    QVERIFY(pushButton(s.get(), "btnSave")->isEnabled());
    QCOMPARE(msgs.texts().size(), 1);
}

void TestCustomers::saveChecks_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<bool>("takenMeanwhile"); // by another workstation after the duplicate check
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // Each row gives the number, the credit text, whether another workstation stores the number
    // between the duplicate check and the save, the one message expected (empty when the save
    // succeeds), and the field that should get the cursor.
    QTest::newRow("empty number") << "" << "สด" << false << "ไม่มีข้อมูลรหัสลูกค้า ... " << "ed_CUST_NO";
    QTest::newRow("2 เดือน") << "000007" << "2 เดือน" << false << "ข้อมูลเครดิตไม่ถูกต้อง" << "ed_CUST_CRE";
    // The credit term must match exactly, so a trailing blank or the day form "10 ว." is refused,
    // while "2 ด." in the last row is stored.
    QTest::newRow("trailing blank") << "000007" << "2 ด. " << false << "ข้อมูลเครดิตไม่ถูกต้อง" << "ed_CUST_CRE";
    QTest::newRow("ten days") << "000007" << "10 ว." << false << "ข้อมูลเครดิตไม่ถูกต้อง" << "ed_CUST_CRE";
    // The number is free when typed but taken when Save runs. The save then fails with a general
    // message and no field is focused.
    QTest::newRow("number taken meanwhile") << "000007" << "2 ด." << true << "ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ " << "";
    QTest::newRow("2 ด.") << "000007" << "2 ด." << false << "" << "";
}

void TestCustomers::saveChecks()
{
    QFETCH(QString, number);
    QFETCH(QString, credit);
    QFETCH(bool, takenMeanwhile);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnAdd");
    typeInto(*s, No, number);
    typeInto(*s, QStringLiteral("CUST_NAME"), QStringLiteral("นางทดสอบ"));
    typeInto(*s, QStringLiteral("CUST_HPS"), QStringLiteral("แพ้เพนิซิลลิน"));
    typeInto(*s, QStringLiteral("CUST_CRE"), credit);
    // Inserted after all typing and before Save, so only the save itself can see the clash.
    if (takenMeanwhile) insertCustomers(f, {number + QStringLiteral("|คนอื่น")});
    click(s.get(), "btnSave");

    if (message.isEmpty()) {
        QVERIFY(msgs.texts().isEmpty());
        QCOMPARE(stored(f, "select cust_no, cust_cre, cust_hps from customer"),
                 QStringList{QStringLiteral("000007|2 ด.|แพ้เพนิซิลลิน")});
        return;
    }
    // On refusal, exactly the expected message is shown, the window stays in add mode, and nothing
    // under the typed name is stored.
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(s->mode(), QStringLiteral("add"));
    QCOMPARE(stored(f, "select count(*) from customer where cust_name = 'นางทดสอบ'"), QStringList{"0"});
    // What was typed stays.
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("นางทดสอบ"));
    QCOMPARE(s->value(QStringLiteral("CUST_HPS")).toString(), QStringLiteral("แพ้เพนิซิลลิน"));
    // The credit field takes the column's 6 characters ("2 เดือน" is seven).
    QCOMPARE(s->value(QStringLiteral("CUST_CRE")).toString(), credit.left(6));
    if (!focus.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestCustomers::nationalIdCheckDigitWarns_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("warned");
    // Under the national ID rule the first twelve digits 110170020703 are weighted 13 down to 2
    // and summed to 144. 144 mod 11 = 1, so the check digit is (11 - 1) mod 10 = 0, and this row
    // is valid. Ending in 1 instead is warned.
    QTest::newRow("valid") << "1101700207030" << false;
    QTest::newRow("check digit wrong") << "1101700207031" << true;
    // Only a full thirteen digits are checked; a shorter or non-digit ID, or an empty one, draws
    // no warning.
    QTest::newRow("12 digits") << "110170020703" << false;
    QTest::newRow("not all digits") << "1-1017002070" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCustomers::nationalIdCheckDigitWarns()
{
    QFETCH(QString, id);
    QFETCH(bool, warned);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก"});
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnEdit");
    typeInto(*s, QStringLiteral("CUST_CARD"), id);
    click(s.get(), "btnSave");
    QCOMPARE(msgs.texts(), warned ? QStringList{ThaiIdWarningText()} : QStringList());
    // The warning is an information message only.
    if (warned) QCOMPARE(msgs.entries.first().kind, ScriptedMessageService::Entry::Information);
    // The save goes on either way.
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    // The ID is stored as typed whether or not it was warned about.
    QCOMPARE(stored(f, "select cust_card from customer"), QStringList{id});
}

void TestCustomers::birthDateMustBeARealDay_data()
{
    QTest::addColumn<QString>("mode"); // "add" or "edit"
    QTest::addColumn<QString>("birth");
    QTest::addColumn<bool>("saved");
    QTest::newRow("no 31 February") << "add" << "31/02/2540" << false;
    // Years are Buddhist Era, the common era plus 543. 2541 is 1998 and has no 29 February, while
    // 2543 is 2000, a leap year.
    QTest::newRow("no 29 February in 2541") << "add" << "29/02/2541" << false;
    QTest::newRow("29 February 2543") << "add" << "29/02/2543" << true;
    QTest::newRow("no 31 April") << "edit" << "31/04/2540" << false;
    QTest::newRow("day 00") << "add" << "00/01/2540" << false;
    QTest::newRow("month 13") << "add" << "01/13/2540" << false;
    QTest::newRow("letters") << "edit" << "1a/01/2540" << false;
    // Only two-digit day and month and a four-digit year separated by '/' are accepted.
    QTest::newRow("other separators") << "add" << "15-01-2540" << false;
    QTest::newRow("short") << "add" << "1/1/2540" << false;
    QTest::newRow("day only") << "edit" << "15/  /    " << false;
    QTest::newRow("a real day") << "edit" << "31/01/2545" << true;
    QTest::newRow("first day of a year") << "add" << "01/01/2500" << true;
    // An empty text, or the blank date mask, is treated as no date and saves.
    QTest::newRow("empty") << "edit" << "" << true;
    QTest::newRow("empty date") << "add" << "  /  /    " << true;
}

// Save refuses a birth date that is no day, with the cursor back in it and
// nothing stored; an empty birth date is no date and is saved.
void TestCustomers::birthDateMustBeARealDay()
{
    QFETCH(QString, mode);
    QFETCH(QString, birth);
    QFETCH(bool, saved);
    // Checks the date rule directly first, so a disagreement shows up before the window is driven.
    QCOMPARE(IsEmptyOrRealDate(birth), saved);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก"});
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), mode == QLatin1String("add") ? "btnAdd" : "btnEdit");
    if (mode == QLatin1String("add")) {
        typeInto(*s, No, QStringLiteral("000002"));
        typeInto(*s, QStringLiteral("CUST_NAME"), QStringLiteral("ข"));
    }
    fieldEdit(*s, QStringLiteral("CUST_BIRTH"))->setText(birth);
    // Snapshot of the stored numbers and birth dates, so a refused save can be shown to have
    // changed nothing.
    const QString before = stored(f, "select cust_no, cust_birth from customer order by cust_no").join(QLatin1Char(' '));
    // Drops any message from Add or Edit, so only the save's messages are counted.
    msgs.clear();
    click(s.get(), "btnSave");
    if (saved) {
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(s->mode(), QStringLiteral("normal"));
        const QString number = mode == QLatin1String("add") ? QStringLiteral("000002") : QStringLiteral("000001");
        QCOMPARE(stored(f, QStringLiteral("select cust_birth from customer where cust_no = '%1'").arg(number)),
                 QStringList{birth});
        return;
    }
    // A refused save keeps the mode, the stored rows and the typed date, and returns the cursor to
    // the birth date.
    QCOMPARE(msgs.texts(), QStringList{BirthDateWrongText()});
    QCOMPARE(s->mode(), mode);
    QCOMPARE(stored(f, "select cust_no, cust_birth from customer order by cust_no").join(QLatin1Char(' ')), before);
    QCOMPARE(s->value(QStringLiteral("CUST_BIRTH")).toString(), birth);
    QCOMPARE(s->focusWidget(), s->field(QStringLiteral("CUST_BIRTH")));
}

void TestCustomers::numberChangedInEdit()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก", "000002|ข", "000003|ค"});
    // A visit row under 000002, which the number change must leave alone.
    FIXTURE_SQL(f, "insert into service (serv_no, cust_no, cust_name) values ('SV01100001', '000002', 'ข')");
    auto s = openRegistry(CustomersRegistry());
    // Row 1 in number order is 000002, the customer renumbered below.
    s->setCurrentRow(1);
    click(s.get(), "btnEdit");
    // The discount is hidden but loaded for the edit, so saving does not lose it.
    QCOMPARE(s->value(QStringLiteral("CUST_DISC")).toDouble(), 1.5);
    typeInto(*s, No, QStringLiteral("000009"));
    click(s.get(), "btnSave");

    QVERIFY(msgs.texts().isEmpty());
    // The same row, found by its former number; the hidden discount is kept.
    QCOMPARE(stored(f, "select cust_no, cust_name, cust_disc from customer order by cust_no"),
             (QStringList{"000001|ก|1.5", "000003|ค|1.5", "000009|ข|1.5"}));
    // The list returns to the remembered position, which now holds the next row.
    QCOMPARE(s->currentRow(), 1);
    QCOMPARE(s->value(No).toString(), QStringLiteral("000003"));
    // The visit keeps the number it was saved with.
    QCOMPARE(stored(f, "select cust_no from service"), QStringList{"000002"});
}

void TestCustomers::searchPanel_data()
{
    QTest::addColumn<int>("by"); // 0 number, 1 name
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    // Number search is for the whole number, with letter case ignored; "AB0" matches nothing, and
    // the list stays on Z9, the row it opened on.
    QTest::newRow("number, letter case aside") << 0 << "ab01" << "AB01";
    QTest::newRow("number, whole value only") << 0 << "AB0" << "Z9";
    // Name search takes a prefix and keeps letter case. "สม" starts both สมชาย (AB01) and สมหญิง
    // (Z9), and AB01 comes first in number order.
    QTest::newRow("name prefix, first in number order") << 1 << "สม" << "AB01";
    QTest::newRow("name prefix, letter case counts") << 1 << "bang" << "Z9";
    QTest::newRow("name prefix") << 1 << "Bang" << "C7";
    QTest::newRow("nothing matches: the list stays") << 1 << "ไม่มี" << "Z9";
    // A name is also found without its title: "ธนากร" finds "นายธนากร ทองคำ", and "วิภา" finds
    // "นางสาว วิภา ใจดี" after the title and a blank.
    QTest::newRow("a name without its title") << 1 << "ธนากร" << "T2";
    QTest::newRow("a name without its title and blank") << 1 << "วิภา" << "T3";
    QTest::newRow("the title typed too") << 1 << "นายธนากร" << "T2";
}

void TestCustomers::searchPanel()
{
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QString, found);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"T2|นายธนากร ทองคำ", "T3|นางสาว วิภา ใจดี", "Z9|สมหญิง", "AB01|สมชาย", "AB011|นที", "C7|Bangkok"});
    auto s = openRegistry(CustomersRegistry());
    // In number order AB01, AB011, C7, T2, T3, Z9, the window opens on Z9.
    QCOMPARE(s->value(No).toString(), QStringLiteral("Z9"));
    click(s.get(), "btnSearch");
    auto* search = lineEdit(s.get(), "edSearch");
    QCOMPARE(child<QLabel>(s.get(), "lblSearch")->text(), QStringLiteral("ชื่อที่ต้องการค้นหา"));
    // The panel starts on searching by name.
    QVERIFY(child<QRadioButton>(s.get(), "rbSearch_1")->isChecked());
    auto* grid = child<QTableView>(s.get(), "searchGrid");
    QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("รหัสลูกค้า"));
    // Enough of each patient to tell two of one name apart.
    QStringList headers;
    // Visible columns are collected in their on-screen order, skipping hidden ones.
    for (int v = 0; v < grid->model()->columnCount(); ++v) {
        const int c = grid->horizontalHeader()->logicalIndex(v);
        if (!grid->isColumnHidden(c)) headers << grid->model()->headerData(c, Qt::Horizontal).toString();
    }
    QCOMPARE(headers, (QStringList{QStringLiteral("รหัสลูกค้า"), QStringLiteral("ชื่อลูกค้า"), QStringLiteral("เลขประจำตัวประชาชน"),
                                   QStringLiteral("วดป.เกิด"), QStringLiteral("โทร")}));
    if (by == 0) {
        child<QRadioButton>(s.get(), "rbSearch_0")->click();
        QCOMPARE(child<QLabel>(s.get(), "lblSearch")->text(), QStringLiteral("รหัสที่ต้องการค้นหา"));
    }
    keyText(search, text);
    QTest::keyClick(search, Qt::Key_Return);
    // Return closes the panel, moves to the row found and returns to browsing, where Add is
    // enabled again.
    QVERIFY(!child<QWidget>(s.get(), "searchPanel")->isVisible());
    QCOMPARE(s->value(No).toString(), found);
    QVERIFY(pushButton(s.get(), "btnAdd")->isEnabled());

    // A click on a row copies its number or name into the text; the panel stays.
    click(s.get(), "btnSearch");
    if (by == 0) child<QRadioButton>(s.get(), "rbSearch_0")->click();
    // Row 5 of the grid is Z9, the sixth of the six numbers in order, whose name is สมหญิง.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(5, 0)).center());
    QCOMPARE(search->text(), by == 0 ? QStringLiteral("Z9") : QStringLiteral("สมหญิง"));
    QVERIFY(child<QWidget>(s.get(), "searchPanel")->isVisible());
    QVERIFY(msgs.texts().isEmpty());
}

void TestCustomers::cancelAndDeleteGoToLastRow()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก", "000002|ข", "000003|ค"});
    FIXTURE_SQL(f, "insert into service (serv_no, cust_no, cust_name) values ('SV01100001', '000001', 'ก')");
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnFirst");
    click(s.get(), "btnEdit");
    typeInto(*s, QStringLiteral("CUST_NAME"), QStringLiteral("เปลี่ยน"));
    // Cancel gives its message, drops the typed name, and goes to the last row, 000003.
    click(s.get(), "btnCancel");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ข้อมูล ถูกยกเลิก... ")});
    QCOMPARE(s->value(No).toString(), QStringLiteral("000003"));
    QCOMPARE(stored(f, "select cust_name from customer where cust_no = '000001'"), QStringList{"ก"});

    click(s.get(), "btnFirst");
    // Answers yes to the confirmation Delete asks for.
    msgs.answer(true);
    click(s.get(), "btnDelete");
    // The confirmation question is the last message shown.
    QCOMPARE(msgs.texts().last(), QStringLiteral("ต้องการลบข้อมูลนี้ ?"));
    QCOMPARE(stored(f, "select cust_no from customer order by cust_no"), (QStringList{"000002", "000003"}));
    QCOMPARE(s->value(No).toString(), QStringLiteral("000003"));
    // The visit of the deleted customer stays as it was.
    QCOMPARE(stored(f, "select cust_no, cust_name from service"), QStringList{"000001|ก"});
}

void TestCustomers::enterOrder()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnAdd");
    QStringList order{s->focusWidget()->objectName()};
    // Seventeen presses of Enter walk through the seventeen fields in this order and wrap back to
    // the number.
    for (int i = 0; i < 17; ++i) order << pressEnter()->objectName();
    QCOMPARE(order, (QStringList{"ed_CUST_NO", "ed_CUST_NAME", "ed_CUST_CARD", "ed_CUST_SEX", "ed_CUST_BIRTH",
                                 "ed_CUST_ADD1", "ed_CUST_ADD2", "ed_CUST_ADD4", "ed_CUST_ZIP", "ed_CUST_TEL",
                                 "ed_CUST_FAX", "ed_CUST_BLOOD", "ed_CUST_WGHT", "ed_CUST_TALL", "ed_CUST_HPS",
                                 "ed_CUST_CRE", "ed_CUST_GROUP", "ed_CUST_NO"}));
    // Choosing a credit term with the mouse moves on to the grade.
    auto* credit = child<QComboBox>(s.get(), "ed_CUST_CRE");
    credit->setFocus();
    // Emitting activated stands for a choice made with the mouse.
    Q_EMIT credit->activated(3);
    QCOMPARE(QApplication::focusWidget(), s->field(QStringLiteral("CUST_GROUP")));
}

void TestCustomers::ageText_data()
{
    QTest::addColumn<QString>("birth");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QStringList>("messages");
    // Birth dates are Buddhist Era, and today is a common-era date. 15/01/2550 is 15 January 2007;
    // by 10 March the second month is not yet complete, so the age is 0 years 1 month.
    QTest::newRow("a month") << "15/01/2550" << QDate(2007, 3, 10) << "อายุ 0 ป-1 ด" << QStringList();
    // 15 January 1997 to 15 March 2007 is 10 years and 2 months.
    QTest::newRow("ten years") << "15/01/2540" << QDate(2007, 3, 15) << "อายุ 10 ป-2 ด" << QStringList();
    // A birth date after today gives 0 years 0 months.
    QTest::newRow("not yet born") << "15/01/2560" << QDate(2007, 3, 15) << "อายุ 0 ป-0 ด" << QStringList();
    QTest::newRow("empty") << "" << QDate(2007, 3, 15) << "" << QStringList();
    QTest::newRow("empty date") << "  /  /    " << QDate(2007, 3, 15) << "" << QStringList();
    // The conversion tells and falls back to 30/12/1899.
    QTest::newRow("no such day") << "31/02/2550" << QDate(2007, 3, 15) << "อายุ 107 ป-2 ด"
                                 << QStringList{"ข้ อ ม ู ล วัน เดือน ปี ผิด ต้องตรวจสอบทันที"};
    QTest::newRow("short") << "1/1/2550" << QDate(2007, 3, 15) << "อายุ 107 ป-2 ด"
                           << QStringList{"ข้อมูล วัน เดือน ปี  ไม่ครบ"};
}

void TestCustomers::ageText()
{
    QFETCH(QString, birth);
    QFETCH(QDate, today);
    QFETCH(QString, age);
    QFETCH(QStringList, messages);
    // The service catches any message the conversion shows.
    ScriptedMessageService msgs;
    QCOMPARE(CustomerAgeText(birth, today), age);
    QCOMPARE(msgs.texts(), messages);
}

void TestCustomers::ageLabelFollowsTheBirthDate()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก"});
    auto s = openRegistry(CustomersRegistry());
    auto* age = child<QLabel>(s.get(), "note_CUST_BIRTH");
    // The age label beside the birth date is computed from the stored date and today.
    QCOMPARE(age->text(), CustomerAgeText(QStringLiteral("15/01/2540"), QDate::currentDate()));
    QVERIFY(age->text().startsWith(QStringLiteral("อายุ ")));
    click(s.get(), "btnEdit");
    QWidget* birth = s->field(QStringLiteral("CUST_BIRTH"));
    birth->setFocus();
    typeInto(*s, QStringLiteral("CUST_BIRTH"), QString());
    // Emptying the birth date and leaving it with Enter empties the label as well.
    pressEnter();
    QCOMPARE(age->text(), QString());
    QCOMPARE(child<QLineEdit>(s.get(), "ed_CUST_BIRTH")->toolTip(), QStringLiteral("รูปแบบ พ.ศ. เช่น 31/01/2545"));
}

void TestCustomers::picturesFallBackToTempJpg()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก", "000002|ข"});
    const QString folder = PictureFolder(f.folder());
    // temp.jpg is the fallback for any picture a customer has no file of their own for.
    writeImage(folder + QStringLiteral("temp.jpg"), Qt::red);
    writeImage(folder + QStringLiteral("000002_3.jpg"), Qt::blue);
    auto s = openRegistry(CustomersRegistry());
    // The window opens on 000002, whose third picture is its own blue file; the other three boxes
    // show the red fallback.
    QCOMPARE(s->value(No).toString(), QStringLiteral("000002"));
    QVERIFY(isRed(shown(*s, "imgPicture1")));
    QVERIFY(isRed(shown(*s, "imgPicture2")));
    QVERIFY(isBlue(shown(*s, "imgPicture3")));
    QVERIFY(isRed(shown(*s, "imgPicture4")));
    // A picture's label shows the file it came from.
    QCOMPARE(child<QLabel>(s.get(), "lblPicture3")->text(), QStringLiteral("000002_3.jpg"));
    click(s.get(), "btnFirst");
    // 000001 has no files of its own, so every box shows the fallback.
    for (const char* box : {"imgPicture1", "imgPicture2", "imgPicture3", "imgPicture4"}) QVERIFY(isRed(shown(*s, box)));
    // The pointing cursor marks a box that opens the zoom page when clicked.
    QCOMPARE(child<QLabel>(s.get(), "imgPicture1")->cursor().shape(), Qt::PointingHandCursor);
}

void TestCustomers::picturesFollowANewNumber()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก"});
    const QString folder = PictureFolder(f.folder());
    // 000001 has two pictures, but 000009 already has its own second picture.
    writeImage(folder + QStringLiteral("000001_1.jpg"), Qt::blue);
    writeImage(folder + QStringLiteral("000001_2.jpg"), Qt::blue);
    writeImage(folder + QStringLiteral("000009_2.jpg"), Qt::green); // already there: kept
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnEdit");
    typeInto(*s, No, QStringLiteral("000009"));
    // save returns whether the record was stored.
    QVERIFY(s->save());
    QCOMPARE(stored(f, QStringLiteral("select cust_no from customer")), QStringList{QStringLiteral("000009")});
    // The first picture moves to the new number.
    QVERIFY(isBlue(QImage(folder + QStringLiteral("000009_1.jpg")).pixelColor(20, 20)));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("000001_1.jpg")));
    // The second picture stays where it is, because the new number's file exists and is kept.
    QVERIFY(isGreen(QImage(folder + QStringLiteral("000009_2.jpg")).pixelColor(20, 20)));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("000001_2.jpg")));
    // An edit that keeps the number moves nothing.
    click(s.get(), "btnEdit");
    // Saving again without a change of number moves no file.
    QVERIFY(s->save());
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("000009_1.jpg")));
}

void TestCustomers::choosingAPictureCopiesItAtOnce()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก"});
    const QString folder = PictureFolder(f.folder());
    writeImage(folder + QStringLiteral("temp.jpg"), Qt::red);
    writeImage(folder + QStringLiteral("000001_2.jpg"), Qt::blue);
    writeImage(f.folder() + QStringLiteral("camera/new.jpg"), Qt::green);
    auto s = openRegistry(CustomersRegistry());
    // Picture buttons are off while browsing.
    QVERIFY(!pushButton(s.get(), "btnPicture2")->isEnabled());
    click(s.get(), "btnEdit");
    click(s.get(), "btnPicture2");
    auto* picker = child<PicturePicker>(s.get(), "picturePage");
    QVERIFY(picker->isVisible());
    // The picker page replaces the fields, and Save is off until the page is left.
    QVERIFY(!s->fieldsArea()->isVisible());
    QVERIFY(!pushButton(s.get(), "btnSave")->isEnabled());

    // "กลับ/ยกเลิก" changes nothing.
    picker->selectFile(f.folder() + QStringLiteral("camera/new.jpg"));
    QVERIFY(!child<QLabel>(s.get(), "imgPreview")->pixmap().isNull());
    click(s.get(), "btnPictureCancel");
    QVERIFY(s->fieldsArea()->isVisible());
    // After leaving with cancel, the box still shows the stored blue picture.
    QVERIFY(isBlue(shown(*s, "imgPicture2")));

    // "กลับ/ใช้รูปนี้" copies over the picture of the number typed now, at once.
    typeInto(*s, No, QStringLiteral("000077"));
    click(s.get(), "btnPicture2");
    picker->selectFile(f.folder() + QStringLiteral("camera/new.jpg"));
    click(s.get(), "btnPictureUse");
    QVERIFY(s->fieldsArea()->isVisible());
    QVERIFY(pushButton(s.get(), "btnSave")->isEnabled());
    QVERIFY(isGreen(shown(*s, "imgPicture2")));
    QCOMPARE(child<QLabel>(s.get(), "lblPicture2")->text(), QStringLiteral("000077_2.jpg"));
    // The copy is written at once, before the record is saved.
    QVERIFY(isGreen(QImage(folder + QStringLiteral("000077_2.jpg")).pixelColor(20, 20)));
    // Cancel of the record does not undo the copy; the old number's picture is untouched.
    click(s.get(), "btnCancel");
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("000077_2.jpg")));
    // The old number's picture stays untouched.
    QVERIFY(isBlue(QImage(folder + QStringLiteral("000001_2.jpg")).pixelColor(20, 20)));

    // Choosing a picture's own file keeps it.
    click(s.get(), "btnEdit");
    click(s.get(), "btnPicture2");
    picker->selectFile(folder + QStringLiteral("000001_2.jpg"));
    click(s.get(), "btnPictureUse");
    // Choosing the file already stored for this box leaves it as it is, with no message.
    QVERIFY(isBlue(QImage(folder + QStringLiteral("000001_2.jpg")).pixelColor(20, 20)));
    QVERIFY(msgs.texts().size() == 1); // the cancel message only
}

void TestCustomers::choosingAPictureNeedsAUsableNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << "ไม่มีข้อมูลรหัสลูกค้า ... ";
    // A number holding '/', '\\' or ':' cannot name a picture file, so the choice is refused with
    // this message.
    QTest::newRow("a path") << "../x" << "รหัสลูกค้านี้ใช้ตั้งชื่อแฟ้มรูปไม่ได้ (มีเครื่องหมาย / \\ หรือ :)";
}

void TestCustomers::choosingAPictureNeedsAUsableNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, message);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    writeImage(f.folder() + QStringLiteral("camera/new.jpg"), Qt::green);
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnAdd");
    typeInto(*s, No, number);
    click(s.get(), "btnPicture1");
    child<PicturePicker>(s.get(), "picturePage")->selectFile(f.folder() + QStringLiteral("camera/new.jpg"));
    click(s.get(), "btnPictureUse");
    QCOMPARE(msgs.texts(), QStringList{message});
    // Nothing is copied: no JPEG appears in the data folder, including one named after the number.
    QCOMPARE(QDir(f.folder()).entryList({QStringLiteral("*.jpg")}, QDir::Files), QStringList());
    QVERIFY(!QFileInfo::exists(f.folder() + QStringLiteral("x_1.jpg")));
    // The record stays in add mode after the refusal.
    QCOMPARE(s->mode(), QStringLiteral("add"));
}

void TestCustomers::pictureButtonsOffWhileTheNumberIsAnotherCustomers_data()
{
    QTest::addColumn<QString>("mode"); // "add", or "edit" of customer 000001
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("on");
    QTest::newRow("adding: a stored number") << "add" << "000002" << false;
    // Adding with the number of the customer shown counts as another customer's number too.
    QTest::newRow("adding: the number of the customer shown") << "add" << "000001" << false;
    QTest::newRow("adding: a free number") << "add" << "000005" << true;
    // The taken-number check ignores letter case, so "a002" collides with the stored "A002".
    QTest::newRow("adding: a stored number, letter case aside") << "add" << "a002" << false;
    QTest::newRow("editing: another customer's number") << "edit" << "000002" << false;
    // Editing may keep its own number, since the pictures under it are its own.
    QTest::newRow("editing: its own number") << "edit" << "000001" << true;
    QTest::newRow("editing: a free number") << "edit" << "000009" << true;
}

// The four picture buttons are off while the number typed is another
// customer's (a picture is stored under the number at once), and on again
// once it is changed to a free number.
void TestCustomers::pictureButtonsOffWhileTheNumberIsAnotherCustomers()
{
    QFETCH(QString, mode);
    QFETCH(QString, typed);
    QFETCH(bool, on);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก", "000002|ข", "A002|ค"});
    const QString folder = PictureFolder(f.folder());
    writeImage(folder + QStringLiteral("000002_1.jpg"), Qt::blue);
    auto s = openRegistry(CustomersRegistry());
    // Starts on 000001, the customer the edit rows are about.
    click(s.get(), "btnFirst");
    auto pictures = [&s] {
        return enabledOf(*s, {"btnPicture1", "btnPicture2", "btnPicture3", "btnPicture4"});
    };
    const QString allOn = QStringLiteral("btnPicture1 btnPicture2 btnPicture3 btnPicture4");
    click(s.get(), mode == QLatin1String("add") ? "btnAdd" : "btnEdit");
    QCOMPARE(pictures(), allOn);
    typeInto(*s, No, typed);
    QCOMPARE(pictures(), on ? allOn : QString());
    if (!on) {
        // The tooltip tells why the buttons are off.
        QCOMPARE(pushButton(s.get(), "btnPicture1")->toolTip(), NumberOfAnotherCustomerText());
        click(s.get(), "btnPicture1");
        // The disabled button opens no picker.
        QVERIFY(!child<QWidget>(s.get(), "picturePage")->isVisible());
    }
    // Changed to a free number they are on again; back to the taken one, off.
    typeInto(*s, No, QStringLiteral("000077"));
    QCOMPARE(pictures(), allOn);
    QCOMPARE(pushButton(s.get(), "btnPicture1")->toolTip(), QString());
    typeInto(*s, No, QStringLiteral("000002"));
    // Going back to a taken number turns them off again, and the tooltip check above shows it is
    // cleared when on.
    QCOMPARE(pictures(), QString());
    // Browsing they are off whatever the number.
    click(s.get(), "btnCancel");
    QCOMPARE(pictures(), QString());
    // Another customer's picture is never touched in all of this.
    QVERIFY(isBlue(QImage(folder + QStringLiteral("000002_1.jpg")).pixelColor(20, 20)));
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ข้อมูล ถูกยกเลิก... ")});
}

// A number that cannot be checked (the list of customers cannot be read)
// keeps the buttons off until a check succeeds.
void TestCustomers::pictureButtonsOffWhileTheNumberCannotBeChecked()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก"});
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnEdit");
    QVERIFY(pushButton(s.get(), "btnPicture1")->isEnabled());
    // With the table renamed, the number cannot be looked up. The buttons go off rather than risk
    // storing over someone's picture.
    FIXTURE_SQL(f, "alter table customer rename to customer_away");
    typeInto(*s, No, QStringLiteral("000005"));
    QCOMPARE(enabledOf(*s, {"btnPicture1", "btnPicture2", "btnPicture3", "btnPicture4"}), QString());
    FIXTURE_SQL(f, "alter table customer_away rename to customer");
    // Once the table is back, the next number typed is checked and the buttons come on.
    typeInto(*s, No, QStringLiteral("000006"));
    QCOMPARE(enabledOf(*s, {"btnPicture1", "btnPicture2", "btnPicture3", "btnPicture4"}),
             QStringLiteral("btnPicture1 btnPicture2 btnPicture3 btnPicture4"));
}

// Another workstation saves a customer under the number typed while the
// picture page is open: the picture is not stored over that customer's.
void TestCustomers::pictureNotStoredUnderANumberTakenMeanwhile()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    const QString folder = PictureFolder(f.folder());
    writeImage(f.folder() + QStringLiteral("camera/new.jpg"), Qt::green);
    writeImage(folder + QStringLiteral("000005_1.jpg"), Qt::blue);
    auto s = openRegistry(CustomersRegistry());
    click(s.get(), "btnAdd");
    // 000005 is free when typed, so the picture page opens.
    typeInto(*s, No, QStringLiteral("000005"));
    click(s.get(), "btnPicture1");
    child<PicturePicker>(s.get(), "picturePage")->selectFile(f.folder() + QStringLiteral("camera/new.jpg"));
    // Another workstation stores 000005 while the page is open.
    insertCustomers(f, {"000005|คนอื่น"});
    click(s.get(), "btnPictureUse");
    // Use checks the number again, refuses, and leaves the other customer's picture blue.
    QCOMPARE(msgs.texts(), QStringList{NumberOfAnotherCustomerText()});
    QVERIFY(isBlue(QImage(folder + QStringLiteral("000005_1.jpg")).pixelColor(20, 20)));
    QVERIFY(!pushButton(s.get(), "btnPicture1")->isEnabled());
    QCOMPARE(s->mode(), QStringLiteral("add"));
}

void TestCustomers::zoomPageSwitchesPictures()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    insertCustomers(f, {"000001|ก"});
    const QString folder = PictureFolder(f.folder());
    writeImage(folder + QStringLiteral("temp.jpg"), Qt::red);
    writeImage(folder + QStringLiteral("000001_4.jpg"), Qt::blue);
    auto s = openRegistry(CustomersRegistry());
    auto* box = child<QLabel>(s.get(), "imgPicture4");
    // Clicking a picture box opens the zoom page on that picture: the customer's own blue fourth
    // picture.
    QTest::mouseClick(box, Qt::LeftButton);
    auto* zoom = child<QWidget>(s.get(), "zoomPage");
    QVERIFY(zoom->isVisible());
    // Add is off while the zoom page is open.
    QVERIFY(!pushButton(s.get(), "btnAdd")->isEnabled());
    QVERIFY(isBlue(shown(*s, "imgZoom")));
    click(s.get(), "btnZoom1");
    // btnZoom1 switches to the first picture, here the red fallback.
    QVERIFY(isRed(shown(*s, "imgZoom")));
    click(s.get(), "btnZoomBack");
    QVERIFY(!zoom->isVisible());
    QVERIFY(pushButton(s.get(), "btnAdd")->isEnabled());
    // The magnifier opens the zoom page on the first picture.
    child<QToolButton>(s.get(), "btnZoom")->click(); // the magnifier beside picture 1
    QVERIFY(zoom->isVisible());
    QVERIFY(isRed(shown(*s, "imgZoom")));
}

void TestCustomers::memberCardOfTheStoredType_data()
{
    QTest::addColumn<QString>("cardType");
    QTest::addColumn<bool>("printed");
    QTest::addColumn<QString>("label1");
    // With type 2 the first picture's label reads as not found when the customer has no picture of
    // their own. Under the other types it names 000001_1.jpg.
    QTest::newRow("2 without a photo") << "2" << true << "ไม่พบรูป ...";
    QTest::newRow("0 uses no photo") << "0" << true << "000001_1.jpg";
    // A type of 7, or an empty one, prints no card.
    QTest::newRow("7 prints nothing") << "7" << false << "000001_1.jpg";
    QTest::newRow("empty prints nothing") << "" << false << "000001_1.jpg";
}

void TestCustomers::memberCardOfTheStoredType()
{
    QFETCH(QString, cardType);
    QFETCH(bool, printed);
    QFETCH(QString, label1);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    PrintPreviewCapture capture;
    insertCustomers(f, {"000001|นายสมชาย"});
    // The card type is set before the window opens.
    FIXTURE_SQL(f, "update sevrsys set card_type = :t", {"t", cardType});
    writeImage(PictureFolder(f.folder()) + QStringLiteral("temp.jpg"), Qt::red);
    auto s = openRegistry(CustomersRegistry());
    // Read once, when the window first becomes active.
    FIXTURE_SQL(f, "update sevrsys set card_type = '1'");
    click(s.get(), "btnCard");
    QCOMPARE(capture.documents().size(), printed ? 1 : 0);
    QCOMPARE(child<QLabel>(s.get(), "lblPicture1")->text(), label1);
    if (!printed) return;
    const DocumentPage& p = capture.documents().first().pages.first();
    QVERIFY(p.findText(QStringLiteral("นายสมชาย")));
    // Only card type 2 places a photo item on the card.
    QCOMPARE(p.named(QStringLiteral("photo")).size(), cardType == QLatin1String("2") ? 1 : 0);

    // The envelope of the same customer.
    click(s.get(), "btnEnvelope");
    QCOMPARE(capture.documents().size(), 2);
    QVERIFY(capture.documents().last().pages.first().findText(QStringLiteral("นายสมชาย")));
    QVERIFY(msgs.texts().isEmpty());
}

void TestCustomers::listIsReadByKey()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    // More rows than a few pages of the list.
    FIXTURE_SQL(f, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 1000)"
                   " insert into customer (cust_no, cust_name, cust_disc)"
                   " select substr('00000' || i, length('00000' || i) - 5, 6), 'คนที่ ' || i, 0 from n");
    auto s = openRegistry(CustomersRegistry());
    // The list opens on its last row with one page read.
    QCOMPARE(s->value(No).toString(), QStringLiteral("001000"));
    // The list opens with only part of the rows read.
    QVERIFY(s->rowCount() < 1000);
    // Rows another workstation adds and deletes: the pages read later hold
    // them as they are then; the rows at hand stay until the list is read again.
    FIXTURE_SQL(f, "insert into customer (cust_no, cust_name) values ('000456x', 'ใหม่')");
    FIXTURE_SQL(f, "delete from customer where cust_no = '000457'");
    click(s.get(), "btnFirst");
    for (int i = 1; i < 457; ++i) click(s.get(), "btnNext");
    // '000456x' sorts right after '000456' at index 456, so First and 456 steps reach it.
    QCOMPARE(s->value(No).toString(), QStringLiteral("000456x"));
    click(s.get(), "btnNext");
    // The next step skips the deleted 000457 and shows row 458.
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("คนที่ 458"));
    // Search by name over every row.
    click(s.get(), "btnSearch");
    keyText(lineEdit(s.get(), "edSearch"), QStringLiteral("คนที่ 99"));
    QTest::keyClick(lineEdit(s.get(), "edSearch"), Qt::Key_Return);
    // The search covers every row, not just those read. "คนที่ 99" starts rows 99 and 990 to 999,
    // and 000099 comes first in number order.
    QCOMPARE(s->value(No).toString(), QStringLiteral("000099"));
    QVERIFY(msgs.texts().isEmpty());
}

void TestCustomers::openWindowLeavesNoReadLock()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 900)"
                   " insert into customer (cust_no, cust_name) select substr('00000' || i, length('00000' || i) - 5, 6), 'ก' from n");
    auto s = openRegistry(CustomersRegistry());
    // The window is moved deep into the list and a search is run, so several reads have taken
    // place.
    s->setCurrentRow(500);
    click(s.get(), "btnSearch");
    keyText(lineEdit(s.get(), "edSearch"), QStringLiteral("ก"));
    QTest::keyClick(lineEdit(s.get(), "edSearch"), Qt::Key_Return);
    // Another workstation that does not wait takes the whole file at once:
    // no statement of the window is open.
    const int wait = Connection::busyTimeoutMs();
    // The wait is zeroed only while the other connection is made, so it gives up at once on any
    // lock, and is then restored for the connections that follow.
    Connection::setBusyTimeoutMs(0);
    Connection other(f.location());
    Connection::setBusyTimeoutMs(wait);
    // An exclusive transaction succeeds only if the window holds no read open on the file.
    QVERIFY(execSql(other, QStringLiteral("begin exclusive")));
    QVERIFY(execSql(other, QStringLiteral("update customer set cust_name = 'ข' where cust_no = '000001'")));
    QVERIFY(execSql(other, QStringLiteral("commit")));
}

// The card layout is read with the window's first list; a window opened
// while another workstation held the file reads it for the card.
void TestCustomers::cardLayoutReadForTheCardWhenTheWindowOpenedLocked()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    // Keeps the waits for the held lock short.
    ShortBusyWait wait;
    DataFolderFixture f;
    ScriptedMessageService msgs;
    PrintPreviewCapture capture;
    insertCustomers(f, {"000001|นายสมชาย"});
    FIXTURE_SQL(f, "update sevrsys set card_type = '0'");
    // Holds the file as another workstation would, while the window opens.
    auto lock = std::make_unique<HeldLock>(f);
    auto s = openRegistry(CustomersRegistry());
    QCOMPARE(msgs.texts().size(), 1);
    // Opening under the lock gives one busy message.
    QVERIFY(msgs.texts().first().startsWith(FailureSentence(FailureKind::Busy)));
    // No customer is shown, so the card prints nothing.
    click(s.get(), "btnCard"); // no customer shown: nothing to print
    QCOMPARE(capture.documents().size(), 0);
    lock.reset();
    // With the lock released, Refresh reads the list and shows the customer.
    click(s.get(), "btnRefresh");
    QCOMPARE(s->value(No).toString(), QStringLiteral("000001"));
    click(s.get(), "btnCard");
    // The card now prints, reading its layout for the card itself, with no further message.
    QCOMPARE(capture.documents().size(), 1);
    QVERIFY(capture.documents().first().pages.first().findText(QStringLiteral("นายสมชาย")));
    QCOMPARE(msgs.texts().size(), 1);
}

// One test program for the registry; each slot makes its own data folder.
QTEST_MAIN(TestCustomers)
#include "test_customers.moc"
