// The doctors' and the employees' registries driven through their widgets,
// each case run on both: the first row at opening, Add's defaults, the
// duplicate number, the save checks, a number changed in an edit, Cancel,
// Delete, the Enter order and the search panel, and a stored number longer
// than the field.

#include "platform/print/printpreview.h"
#include "platform/ui/messageservice.h"
#include "registries/staff.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

// Describes one registry so each case can run on either: the configuration factory, the table
// name, the column prefix, the commission column and the search grid's visible header titles
// joined by '|'.
struct Staff {
    // Called by each case when it opens the registry; its fields and its number column drive the
    // loops over field.column.
    RegistryConfig (*config)();
    const char* table;
    const char* prefix; // of the columns
    const char* com;
    const char* searchTitles; // of the search grid
};

// The two rows that staffOf chooses between: 0 for the doctors' table and 1 for the employees'
// table.
const Staff doctors{DoctorsRegistry, "maker", "MAK", "MAK_COM", "รหัส|ชื่อแพทย์"};
const Staff employees{EmployeesRegistry, "sale", "SALE", "SALE_COM", "รหัสพนักงาน|ชื่อพนักงาน"};

// Joins the prefix and the suffix with an underscore; for example, col(doctors, "NO") gives
// "MAK_NO" and col(employees, "NAME") gives "SALE_NAME".
QString col(const Staff& t, const char* suffix) { return QString::fromLatin1(t.prefix) + QLatin1Char('_') + QString::fromLatin1(suffix); }

// Inserts one row for each "number|name" entry. Every row gets the same address, phone, salary
// 15000 and commission 3, which opensOnFirstRow reads back as "15000".
void addPeople(const DataFolderFixture& f, const Staff& t, const QStringList& numbersAndNames)
{
    // Salary is named directly because both tables use the same column. The other five
    // placeholders take the table, the four prefixed columns and the commission column, in that
    // order.
    const QString sql = QStringLiteral("insert into %1 (%2, %3, %4, %5, salary, %6)"
                                       " values (:n, :m, 'ที่อยู่', '0812345678', 15000, 3)")
                            .arg(QString::fromLatin1(t.table), col(t, "NO"), col(t, "NAME"), col(t, "ADD1"), col(t, "TEL"),
                                 QString::fromLatin1(t.com));
    for (const QString& pair : numbersAndNames) {
        // split always yields at least p[0]. p.value(1) gives an empty name for an entry with no
        // '|'.
        const QStringList p = pair.split(QLatin1Char('|'));
        QVERIFY(execSql(f.db(), sql, {{"n", p[0]}, {"m", p.value(1)}}));
    }
}

// Supplies the single "which" column for the cases that differ only by table; staffOf maps 0 and 1
// back to the two descriptions.
void bothTables()
{
    QTest::addColumn<int>("which");
    QTest::newRow("doctors") << 0;
    QTest::newRow("employees") << 1;
}

// Any value other than 0 selects the employees' table.
const Staff& staffOf(int which) { return which == 0 ? doctors : employees; }

} // namespace

class TestStaff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnFirstRow_data() { bothTables(); }
    void opensOnFirstRow();
    void addLeavesNothingOfTheShownPerson_data() { bothTables(); }
    void addLeavesNothingOfTheShownPerson();
    void duplicateNumberDisablesSave_data() { bothTables(); }
    void duplicateNumberDisablesSave();
    void saveChecks_data();
    void saveChecks();
    void numberChangedInEdit_data() { bothTables(); }
    void numberChangedInEdit();
    void cancelAndDeleteGoToLastRow_data() { bothTables(); }
    void cancelAndDeleteGoToLastRow();
    void enterOrder_data();
    void enterOrder();
    void searchPanel_data();
    void searchPanel();
    void doctorNameLongerThanItsColumnIsRefused();
    void envelopeOfTheCurrentPerson_data() { bothTables(); }
    void envelopeOfTheCurrentPerson();
    void storedNumberLongerThanTheFieldStaysWhole_data() { bothTables(); }
    void storedNumberLongerThanTheFieldStaysWhole();
};

// The numbers go in as B02, A01, C03, and A01 is expected first, so the first row follows the
// number order, not the insertion order. Every field starts read-only because nothing is being
// edited.
void TestStaff::opensOnFirstRow()
{
    QFETCH(int, which);
    const Staff& t = staffOf(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    addPeople(f, t, {"B02|สอง", "A01|หนึ่ง", "C03|สาม"});
    auto s = openRegistry(t.config());
    QCOMPARE(s->value(col(t, "NO")).toString(), QStringLiteral("A01"));
    QCOMPARE(s->value(QStringLiteral("SALARY")).toString(), QStringLiteral("15000"));
    QVERIFY(pushButton(s.get(), "btnEnvelope")->isEnabled());
    QCOMPARE(pushButton(s.get(), "btnEnvelope")->toolTip(), QStringLiteral("พิมพ์ซอง"));
    for (const RegistryField& field : s->config().fields) QVERIFY(fieldEdit(*s, field.column)->isReadOnly());
}

void TestStaff::addLeavesNothingOfTheShownPerson()
{
    QFETCH(int, which);
    const Staff& t = staffOf(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    addPeople(f, t, {"A01|หนึ่ง"});
    auto s = openRegistry(t.config());
    click(s.get(), "btnAdd");
    // After Add, focus must sit on the number field so typing starts there.
    QCOMPARE(QApplication::focusWidget(), s->field(col(t, "NO")));
    for (const RegistryField& field : s->config().fields) {
        // Only salary and commission start at "0"; every other field, the shown person's number
        // included, must be empty.
        const QString expected = field.column == QLatin1String("SALARY") || field.column == QLatin1String(t.com)
                                     ? QStringLiteral("0")
                                     : QString();
        QCOMPARE(s->value(field.column).toString(), expected);
        QVERIFY(!fieldEdit(*s, field.column)->isReadOnly());
    }
    // The number is typed in lower case, and the query matches 'b02' exactly, so the number is
    // stored as typed.
    typeInto(*s, col(t, "NO"), QStringLiteral("b02"));
    typeInto(*s, col(t, "NAME"), QStringLiteral("ใหม่"));
    click(s.get(), "btnSave");
    QVERIFY(msgs.texts().isEmpty());
    // The address and phone read back empty, and salary and commission read back 0.
    QCOMPARE(stored(f, QStringLiteral("select %1, salary, %2, %3, %4 from %5 where %1 = 'b02'")
                           .arg(col(t, "NO"), QString::fromLatin1(t.com), col(t, "ADD1"), col(t, "TEL"),
                                QString::fromLatin1(t.table))),
             QStringList{"b02|0|0||"});
    // Only the doctors' table has an id column; it is stored empty.
    if (which == 0) QCOMPARE(stored(f, "select mak_id from maker where mak_no = 'b02'"), QStringList{""});
    // The saved row is found again by its number.
    QCOMPARE(s->value(col(t, "NO")).toString(), QStringLiteral("b02"));
}

// Pressing Enter on a number that already exists raises the duplicate message and disables Save. A
// free number then re-enables Save, and the message count stays at 1.
void TestStaff::duplicateNumberDisablesSave()
{
    QFETCH(int, which);
    const Staff& t = staffOf(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    addPeople(f, t, {"A01|หนึ่ง"});
    auto s = openRegistry(t.config());
    click(s.get(), "btnAdd");
    keyText(s->field(col(t, "NO")), QStringLiteral("A01"));
    pressEnter();
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("รหัสข้อมูลซ้ำ ...")});
    QVERIFY(!pushButton(s.get(), "btnSave")->isEnabled());
    // QTRY waits through the event loop, so focus may come back to the number field after the
    // message has closed.
    QTRY_COMPARE(QApplication::focusWidget(), s->field(col(t, "NO")));
    typeInto(*s, col(t, "NO"), QStringLiteral("A02"));
    pressEnter();
    QVERIFY(pushButton(s.get(), "btnSave")->isEnabled());
    QCOMPARE(msgs.texts().size(), 1);
}

// Four rows for each table, eight in all. An empty message marks the one set of values that must
// save.
void TestStaff::saveChecks_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("salary");
    QTest::addColumn<QString>("commission");
    QTest::addColumn<QString>("message");
    for (int which : {0, 1}) {
        const char* who = which == 0 ? "doctors" : "employees";
        QTest::addRow("%s, empty number", who) << which << "" << "0" << "0" << "ไม่มีข้อมูลรหัสลูกค้า ... ";
        QTest::addRow("%s, salary emptied", who) << which << "X1" << "" << "0" << "ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ ";
        QTest::addRow("%s, commission no number", who) << which << "X1" << "0" << "สิบ" << "ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ ";
        QTest::addRow("%s, accepted", who) << which << "X1" << "12000.50" << "2.5" << "";
    }
}

// A refused save must store nothing, stay in "add" mode and keep what was typed. An accepted save
// stores "12000.50" as 12000.5, the number as the database returns it.
void TestStaff::saveChecks()
{
    QFETCH(int, which);
    QFETCH(QString, number);
    QFETCH(QString, salary);
    QFETCH(QString, commission);
    QFETCH(QString, message);
    const Staff& t = staffOf(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = openRegistry(t.config());
    click(s.get(), "btnAdd");
    typeInto(*s, col(t, "NO"), number);
    typeInto(*s, col(t, "NAME"), QStringLiteral("ชื่อ"));
    typeInto(*s, QStringLiteral("SALARY"), salary);
    typeInto(*s, QString::fromLatin1(t.com), commission);
    click(s.get(), "btnSave");
    const QString rows = QStringLiteral("select %1, salary, %2 from %3").arg(col(t, "NO"), QString::fromLatin1(t.com), QString::fromLatin1(t.table));
    if (message.isEmpty()) {
        QVERIFY(msgs.texts().isEmpty());
        QCOMPARE(stored(f, rows), QStringList{"X1|12000.5|2.5"});
        return;
    }
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(stored(f, rows), QStringList());
    // Staying in add mode is what lets the user correct the value and save again without retyping.
    QCOMPARE(s->mode(), QStringLiteral("add"));
    QCOMPARE(s->value(col(t, "NAME")).toString(), QStringLiteral("ชื่อ"));
    QCOMPARE(s->value(QString::fromLatin1(t.com)).toString(), commission);
}

// The last row, C03, is renamed B01. The rows read back in number order show the renamed row keeps
// its name.
void TestStaff::numberChangedInEdit()
{
    QFETCH(int, which);
    const Staff& t = staffOf(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    addPeople(f, t, {"A01|หนึ่ง", "B02|สอง", "C03|สาม"});
    auto s = openRegistry(t.config());
    // btnLast lands on C03 because the list follows the number order.
    click(s.get(), "btnLast");
    click(s.get(), "btnEdit");
    typeInto(*s, col(t, "NO"), QStringLiteral("B01"));
    click(s.get(), "btnSave");
    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(stored(f, QStringLiteral("select %1, %2 from %3 order by %1").arg(col(t, "NO"), col(t, "NAME"), QString::fromLatin1(t.table))),
             (QStringList{"A01|หนึ่ง", "B01|สาม", "B02|สอง"}));
    // The former number finds no row: the list stays where the re-read left it.
    QCOMPARE(s->currentRow(), 0);
    // Without a change of number the row is found again, ignoring letter case.
    click(s.get(), "btnLast");
    // After the rename, the order is A01, B01, B02, so btnLast now lands on B02.
    click(s.get(), "btnEdit");
    typeInto(*s, col(t, "NAME"), QStringLiteral("สองใหม่"));
    click(s.get(), "btnSave");
    QCOMPARE(s->value(col(t, "NO")).toString(), QStringLiteral("B02"));
    QCOMPARE(s->value(col(t, "NAME")).toString(), QStringLiteral("สองใหม่"));
}

// Cancel reports the cancellation and shows the last row, C03. Deleting the first row, A01, also
// leaves the last row shown, not its neighbour.
void TestStaff::cancelAndDeleteGoToLastRow()
{
    QFETCH(int, which);
    const Staff& t = staffOf(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    addPeople(f, t, {"A01|หนึ่ง", "B02|สอง", "C03|สาม"});
    auto s = openRegistry(t.config());
    click(s.get(), "btnAdd");
    click(s.get(), "btnCancel");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ข้อมูล ถูกยกเลิก... ")});
    QCOMPARE(s->value(col(t, "NO")).toString(), QStringLiteral("C03"));
    click(s.get(), "btnFirst");
    // The answer is queued before the click because the confirmation is asked during the click.
    msgs.answer(true);
    click(s.get(), "btnDelete");
    QCOMPARE(msgs.texts().last(), QStringLiteral("ต้องการลบข้อมูลนี้ ?"));
    QCOMPARE(listed(*s, col(t, "NO")), (QStringList{"B02", "C03"}));
    QCOMPARE(s->value(col(t, "NO")).toString(), QStringLiteral("C03"));
}

// Doctors have an id field between the name and the address, so they walk 11 fields and employees
// 10. The final entry repeats the number field, because Enter wraps from the commission back to
// the start.
void TestStaff::enterOrder_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("doctors") << 0
                             << QStringList{"ed_MAK_NO", "ed_MAK_NAME", "ed_MAK_ID", "ed_MAK_ADD1", "ed_MAK_ADD2",
                                            "ed_MAK_ADD4", "ed_MAK_ZIP", "ed_MAK_TEL", "ed_SALARY", "ed_MAK_COM", "ed_MAK_NO"};
    QTest::newRow("employees") << 1
                               << QStringList{"ed_SALE_NO", "ed_SALE_NAME", "ed_SALE_ADD1", "ed_SALE_ADD2", "ed_SALE_ADD4",
                                              "ed_SALE_ZIP", "ed_SALE_TEL", "ed_SALARY", "ed_SALE_COM", "ed_SALE_NO"};
}

// The walk starts from the focus that Add sets. Each pressEnter returns the newly focused widget
// until the list is as long as the expected order.
void TestStaff::enterOrder()
{
    QFETCH(int, which);
    QFETCH(QStringList, order);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = openRegistry(staffOf(which).config());
    click(s.get(), "btnAdd");
    QStringList walked{QApplication::focusWidget()->objectName()};
    while (walked.size() < order.size()) walked << pressEnter()->objectName();
    QCOMPARE(walked, order);
}

// by 0 searches by code, 1 by name. The code "d01" finds D01 regardless of case. The name prefix
// matches both B02 and D01, and B02, the lower number, is expected. A name with no match leaves
// the opening row, A01.
void TestStaff::searchPanel_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    for (int which : {0, 1}) {
        const char* who = which == 0 ? "doctors" : "employees";
        QTest::addRow("%s, code ignoring case", who) << which << 0 << "d01" << "D01";
        QTest::addRow("%s, name prefix", who) << which << 1 << "นพ." << "B02";
        QTest::addRow("%s, no match", who) << which << 1 << "ทพ." << "A01";
    }
}

void TestStaff::searchPanel()
{
    QFETCH(int, which);
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QString, found);
    const Staff& t = staffOf(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    addPeople(f, t, {"A01|พญ.สมศรี", "B02|นพ.สมชาย", "D01|นพ.ดำรง"});
    auto s = openRegistry(t.config());
    // The grid is looked up before the panel is opened, so it must already exist as a child of the
    // registry.
    auto* grid = child<QTableView>(s.get(), "searchGrid");
    click(s.get(), "btnSearch");
    QHeaderView* header = grid->horizontalHeader();
    QStringList titles;
    // Titles are gathered in visual order, and hidden columns are skipped, so only the columns the
    // user sees are compared.
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            titles << grid->model()->headerData(header->logicalIndex(visual), Qt::Horizontal).toString();
    QCOMPARE(titles.join(QLatin1Char('|')), QString::fromUtf8(t.searchTitles));
    QCOMPARE(lineEdit(s.get(), "edSearch")->text(), QString());
    // The name radio is the default, so only a code search has to switch.
    if (by == 0) child<QRadioButton>(s.get(), "rbSearch_0")->click();
    keyText(lineEdit(s.get(), "edSearch"), text);
    click(s.get(), "btnSearchOk");
    QCOMPARE(s->value(col(t, "NO")).toString(), found);
    QVERIFY(pushButton(s.get(), "btnEdit")->isEnabled());
    // Opening again: the name and an empty text.
    click(s.get(), "btnSearch");
    QVERIFY(child<QRadioButton>(s.get(), "rbSearch_1")->isChecked());
    QCOMPARE(lineEdit(s.get(), "edSearch")->text(), QString());
}

// Runs on doctors only. The field accepts 51 characters, but saving refuses more than 50, returns
// focus to the name and stores nothing; 50 characters then save whole.
void TestStaff::doctorNameLongerThanItsColumnIsRefused()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = openRegistry(DoctorsRegistry());
    click(s.get(), "btnAdd");
    typeInto(*s, QStringLiteral("MAK_NO"), QStringLiteral("D1"));
    // One character repeated 51 times, one more than saving allows.
    typeInto(*s, QStringLiteral("MAK_NAME"), QString(51, QChar(0x0E01)));
    QCOMPARE(s->value(QStringLiteral("MAK_NAME")).toString().size(), 51); // the field takes up to 80
    click(s.get(), "btnSave");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ชื่อแพทย์ยาวเกิน 50 ตัวอักษร")});
    QCOMPARE(QApplication::focusWidget(), s->field(QStringLiteral("MAK_NAME")));
    QCOMPARE(stored(f, "select count(*) from maker"), QStringList{"0"});
    typeInto(*s, QStringLiteral("MAK_NAME"), QString(50, QChar(0x0E01)));
    click(s.get(), "btnSave");
    QCOMPARE(stored(f, "select length(mak_name) from maker"), QStringList{"50"});
}

// btnNext moves to B02. The envelope is one captured document whose first page carries that
// person's name and the shared address, and the button is disabled while editing.
void TestStaff::envelopeOfTheCurrentPerson()
{
    QFETCH(int, which);
    const Staff& t = staffOf(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    PrintPreviewCapture capture;
    addPeople(f, t, {"A01|หนึ่ง", "B02|สอง"});
    auto s = openRegistry(t.config());
    click(s.get(), "btnNext");
    click(s.get(), "btnEnvelope");
    QCOMPARE(capture.documents().size(), 1);
    const DocumentPage& p = capture.documents().first().pages.first();
    QVERIFY(p.findText(QStringLiteral("สอง")));
    QVERIFY(p.findText(QStringLiteral("ที่อยู่")));
    click(s.get(), "btnEdit");
    QVERIFY(!pushButton(s.get(), "btnEnvelope")->isEnabled());
}

// A number of 6 characters (the field takes 5 in typing, the column 10) is
// shown whole and an edit of the name keeps it: the row is not renamed.
void TestStaff::storedNumberLongerThanTheFieldStaysWhole()
{
    QFETCH(int, which);
    const Staff& t = staffOf(which);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    // "D00001" sorts before "D2", so the long number is the row the registry opens on.
    addPeople(f, t, {"D00001|หนึ่ง", "D2|สอง"});
    auto s = openRegistry(t.config());
    // The whole six characters are shown, not cut to the five the field takes in typing.
    QCOMPARE(s->value(col(t, "NO")).toString(), QStringLiteral("D00001"));
    click(s.get(), "btnEdit");
    typeInto(*s, col(t, "NAME"), QStringLiteral("หนึ่งใหม่"));
    click(s.get(), "btnSave");
    QVERIFY(msgs.texts().isEmpty());
    // Both rows keep their numbers. Only the name changed, so the save updated the long-numbered
    // row in place.
    QCOMPARE(stored(f, QStringLiteral("select %1, %2 from %3 order by %1").arg(col(t, "NO"), col(t, "NAME"), QString::fromLatin1(t.table))),
             (QStringList{"D00001|หนึ่งใหม่", "D2|สอง"}));
    QCOMPARE(s->value(col(t, "NO")).toString(), QStringLiteral("D00001"));
}

// Builds main with the application object that the widget tests and QApplication::focusWidget
// need.
QTEST_MAIN(TestStaff)
#include "test_staff.moc"
