// The registry window driven through its widgets: a list keyed by AUTO with
// one field (the drug types registry), one with two fields and a sort choice
// (the diseases registry),
// and one keyed by a code that may change, with checks, a duplicate check,
// rows shown in the fields and a search panel. Besides: stored texts longer
// than a field's limit, hidden fields, statements whose parameters have no
// value, rows deleted by another workstation, reads while another
// workstation holds the file, and the check of a configuration.

#include "data/terms.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/registryscreen.h"
#include "registries/lookups.h"
#include "support/fixture.h"
#include "support/registrydriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

using Kind = RegistryField::Kind;

// The application's own configurations of the two registries, used unchanged.
RegistryConfig drugTypes() { return DrugTypesRegistry(); }
RegistryConfig diseases() { return DiseasesRegistry(); }

// A registry keyed by a code the user types and may change in an edit.
RegistryConfig codes()
{
    RegistryConfig c;
    c.objectName = QStringLiteral("TRef_Codes");
    c.table = QStringLiteral("supply");
    // The key is a column the user types. The update finds the row by the code it had before the
    // edit, so the key may change (codeKeyMayChangeInEdit).
    c.key = QStringLiteral("CUST_NO");
    // Field order matters: fields[3] is CUST_DISC, the field that
    // hiddenFieldWritesBackWhatTheRowHolds hides. Each addValue is what Add puts into its field.
    // The credit combo refuses, on save, a typed term that is not in its list, showing
    // notListedText.
    c.fields = {
        {.column = QStringLiteral("CUST_NO"), .label = QStringLiteral("รหัส"), .maxLength = 5},
        {.column = QStringLiteral("CUST_NAME"), .label = QStringLiteral("ชื่อ"), .maxLength = 80},
        {.column = QStringLiteral("CUST_CRE"), .label = QStringLiteral("เครดิต"), .kind = Kind::Combo,
         .items = CreditTerms(), .editable = true, .notListedText = QStringLiteral("ข้อมูลเครดิตไม่ถูกต้อง"),
         .addValue = QStringLiteral("สด")},
        {.column = QStringLiteral("CUST_DISC"), .label = QStringLiteral("ส่วนลดรวม %"), .kind = Kind::Number,
         .maxLength = 5, .addValue = QStringLiteral("0")},
        // A widget of the registry's own: the grade as a check box, "1" or empty.
        {.column = QStringLiteral("CUST_GROUP"), .label = QStringLiteral("เกรด"), .kind = Kind::Custom,
         .addValue = QStringLiteral("1"),
         .create = [](QWidget* parent) -> QWidget* { return new QCheckBox(parent); },
         .get = [](QWidget* w) -> QVariant {
             // A checked box reads "1" and an unchecked one an empty string, which is what the
             // save stores.
             return static_cast<QCheckBox*>(w)->isChecked() ? QStringLiteral("1") : QString();
         },
         .set = [](QWidget* w, const QVariant& v) { static_cast<QCheckBox*>(w)->setChecked(v.toString() == QLatin1String("1")); }},
    };
    // Each parameter is :p followed by the lower-case column; configurationFaults checks that each
    // one lands in its own column.
    c.insertSql = QStringLiteral("insert into supply (cust_no,cust_name,cust_cre,cust_disc,cust_group)"
                                 " values (:pcust_no,:pcust_name,:pcust_cre,:pcust_disc,:pcust_group)");
    // :pocust_no holds the code the row had before the edit, and :pcust_no the typed one, so
    // changing the code in an edit still updates that same row.
    c.updateSql = QStringLiteral("update supply set cust_no=:pcust_no,cust_name=:pcust_name,cust_cre=:pcust_cre,"
                                 "cust_disc=:pcust_disc,cust_group=:pcust_group where cust_no =:pocust_no");
    // Delete takes the row by the code that is shown.
    c.deleteSql = QStringLiteral("delete from supply where cust_no =:pcust_no");
    // The current row is shown in the fields while browsing (rowsShownInFields); the drug types
    // registry instead leaves its field empty after a save (addPutsCursorOnLastRow).
    c.showRow = true;
    c.enterChains = {{QStringLiteral("CUST_NO"), QStringLiteral("CUST_NAME"), QStringLiteral("CUST_CRE")}};
    // An empty CUST_NO refuses the save with requiredText before any other check, and puts the
    // focus in that field.
    c.requiredColumn = QStringLiteral("CUST_NO");
    c.requiredText = QStringLiteral("ไม่มีข้อมูลรหัสลูกค้า ... ");
    c.cancelText = QStringLiteral("ข้อมูล ถูกยกเลิก... ");
    // After a save the cursor looks for the row by its key; after Cancel it goes to the last row.
    c.afterAdd = RegistryRow::Key;
    c.afterEdit = RegistryRow::Key;
    c.afterCancel = RegistryRow::Last;
    // Run when the code field is left during Add. A row found shows duplicateText and disables
    // Save until another code is checked.
    c.duplicateSql = QStringLiteral(" Select cust_no from supply  where cust_no =:m_cust_no ");
    c.duplicateText = QStringLiteral("ข้อมูลซ้ำ...");
    // The code search matches the whole value, ignoring letter case; the name search matches the
    // start of the name, with letter case.
    c.search = {{QStringLiteral("รหัส"), QStringLiteral("รหัสที่ต้องการค้นหา"), QStringLiteral("CUST_NO"),
                 RegistrySearch::Match::WholeIgnoringCase},
                {QStringLiteral("ชื่อ"), QStringLiteral("ชื่อที่ต้องการค้นหา"), QStringLiteral("CUST_NAME"),
                 RegistrySearch::Match::Prefix}};
    // The search panel opens on the second search, by name.
    c.searchPreset = 1;
    c.searchColumns = {{.column = QStringLiteral("CUST_NO"), .title = QStringLiteral("รหัส")},
                       {.column = QStringLiteral("CUST_NAME"), .title = QStringLiteral("ชื่อ")}};
    c.searchBeside = QStringLiteral("CUST_NAME");
    // A click on a row of the search grid takes that row and closes the panel.
    c.searchClickCloses = true;
    return c;
}

// The code registry with pages of a few rows, so that a list of a few
// hundred rows is many pages.
RegistryConfig keyedCodes()
{
    RegistryConfig c = codes();
    // 40 rows are read at a time, so 450 rows make twelve pages.
    c.listPageRows = 40;
    return c;
}

// Whether a text is the platform's message of a failure of that kind.
bool tellsFailure(const QString& text, FailureKind kind) { return text.startsWith(FailureSentence(kind)); }

// The screen's commands are found by object name; a missing name ends the whole run at once, not
// just the one test.
QPushButton* button(RegistryScreen& s, const char* name)
{
    auto* b = s.findChild<QPushButton*>(QString::fromLatin1(name));
    if (!b) qFatal("no button %s", name);
    return b;
}

void click(RegistryScreen& s, const char* name) { button(s, name)->click(); }

// Names of the enabled commands in this fixed order, separated by spaces; the expected strings in
// the data follow the same order. Search is not among them.
QString enabledCommands(RegistryScreen& s)
{
    QStringList on;
    for (const char* name : {"btnAdd", "btnEdit", "btnDelete", "btnRefresh", "btnFirst", "btnPrior", "btnNext",
                             "btnLast", "btnCancel", "btnSave", "btnClose"})
        if (button(s, name)->isEnabled()) on << QString::fromLatin1(name);
    return on.join(QLatin1Char(' '));
}

} // namespace

// Each test makes its own data folder and a scripted message service, which records every message
// instead of showing it and answers questions as scripted.
class TestRegistryScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listLoadsOnFirstActivation();
    void commandsFollowTheMode_data();
    void commandsFollowTheMode();
    void emptyMainFieldIsRefused_data();
    void emptyMainFieldIsRefused();
    void addPutsCursorOnLastRow();
    void editReturnsToRememberedRow();
    void deleteAsks_data();
    void deleteAsks();
    void cancelWritesNothing_data();
    void cancelWritesNothing();
    void failedSaveKeepsModeAndText_data();
    void failedSaveKeepsModeAndText();
    void fieldsTakeAtMostTheirLimit();
    void sortChoiceRereadsAndIsLockedWhileEditing();
    void enterMovesThroughFieldsToSave();
    void codeKeyMayChangeInEdit();
    void saveChecksOfCodeRegistry_data();
    void saveChecksOfCodeRegistry();
    void rowsShownInFields();
    void duplicateKeyDisablesSave();
    void searchPanelLocates_data();
    void searchPanelLocates();
    void closeReleasesConnection();
    void closingDuringAnEntryAsks_data();
    void closingDuringAnEntryAsks();
    void listReadByKey();
    void pagesTakeThePlaceOfTheFields();
    void storedTextsLongerThanTheFieldStayWhole_data();
    void storedTextsLongerThanTheFieldStayWhole();
    void hiddenFieldWritesBackWhatTheRowHolds_data();
    void hiddenFieldWritesBackWhatTheRowHolds();
    void parameterWithoutValueRefusesTheStatement_data();
    void parameterWithoutValueRefusesTheStatement();
    void rowDeletedMeanwhile_data();
    void rowDeletedMeanwhile();
    void duplicateCheckThatCannotReadKeepsSaveBlocked();
    void listReadsThatFailChangeNothing();
    void rowOfAKeyedListThatCannotBeReadIsNotEdited();
    void configurationFaults_data();
    void configurationFaults();
};

void TestRegistryScreen::listLoadsOnFirstActivation()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    RegistryScreen s(drugTypes());
    // The row is inserted after the screen is built but before it is shown, and it still appears,
    // so the list is read on first activation rather than in the constructor.
    FIXTURE_SQL(f, "insert into type (type) values ('ยาเม็ด')");
    // Nothing has been read yet.
    QCOMPARE(s.rowCount(), 0);
    s.show();
    QCOMPARE(listed(s, QStringLiteral("TYPE")), QStringList{QStringLiteral("ยาเม็ด")});
    QCOMPARE(s.currentRow(), 0);
    QCOMPARE(s.mode(), QStringLiteral("normal"));
    // The grid's header shows the field's label, not the column name.
    QCOMPARE(s.grid()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("ประเภท"));
    QVERIFY(s.grid()->isColumnHidden(0)); // AUTO
    QVERIFY(msgs.texts().isEmpty());
}

void TestRegistryScreen::commandsFollowTheMode_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<bool>("fieldsWritable");
    // Browsing enables every command but Cancel and Save; an entry enables only those two.
    const QString browse = QStringLiteral("btnAdd btnEdit btnDelete btnRefresh btnFirst btnPrior btnNext btnLast btnClose");
    QTest::newRow("browse") << "" << "normal" << browse << false;
    QTest::newRow("add") << "btnAdd" << "add" << "btnCancel btnSave" << true;
    QTest::newRow("edit") << "btnEdit" << "edit" << "btnCancel btnSave" << true;
}

void TestRegistryScreen::commandsFollowTheMode()
{
    QFETCH(QString, command);
    QFETCH(QString, mode);
    QFETCH(QString, enabled);
    QFETCH(bool, fieldsWritable);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into sickness (sickness, sick_group) values ('ไข้หวัด', 'A1')");
    auto s = openRegistry(diseases());
    // An empty command stays in browsing.
    if (!command.isEmpty()) click(*s, command.toLatin1().constData());
    QCOMPARE(s->mode(), mode);
    QCOMPARE(enabledCommands(*s), enabled);
    QCOMPARE(!fieldEdit(*s, QStringLiteral("SICKNESS"))->isReadOnly(), fieldsWritable);
    QCOMPARE(!fieldEdit(*s, QStringLiteral("SICK_GROUP"))->isReadOnly(), fieldsWritable);
    // While the fields are writable, the sort choice and the grid are disabled, so neither the row
    // nor its order can change under an entry.
    QCOMPARE(s->findChild<QGroupBox*>(QStringLiteral("grpSort"))->isEnabled(), !fieldsWritable);
    QCOMPARE(s->grid()->isEnabled(), !fieldsWritable);
}

void TestRegistryScreen::emptyMainFieldIsRefused_data()
{
    QTest::addColumn<bool>("disease");
    QTest::newRow("drug types") << false;
    // The group is typed so that only the main field is empty, and the save is still refused.
    QTest::newRow("diseases, group typed") << true;
}

void TestRegistryScreen::emptyMainFieldIsRefused()
{
    QFETCH(bool, disease);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = openRegistry(disease ? diseases() : drugTypes());
    click(*s, "btnAdd");
    if (disease) typeInto(*s, QStringLiteral("SICK_GROUP"), QStringLiteral("B2"));
    click(*s, "btnSave");
    // The refusal is the only message; the mode stays add and nothing is written.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ยังไม่มีข้อมูล...")});
    QCOMPARE(s->mode(), QStringLiteral("add"));
    QCOMPARE(stored(f, disease ? "select * from sickness" : "select * from type"), QStringList());
}

void TestRegistryScreen::addPutsCursorOnLastRow()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into type (type) values ('ยาเม็ด'), ('ยาน้ำ')");
    auto s = openRegistry(drugTypes());
    click(*s, "btnAdd");
    // Add puts the focus in the first field.
    QCOMPARE(QApplication::focusWidget(), s->field(QStringLiteral("TYPE")));
    typeInto(*s, QStringLiteral("TYPE"), QStringLiteral("ครีม"));
    click(*s, "btnSave");

    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    QCOMPARE(listed(*s, QStringLiteral("TYPE")),
             (QStringList{QStringLiteral("ครีม"), QStringLiteral("ยาน้ำ"), QStringLiteral("ยาเม็ด")}));
    // The new row sorts first, yet the cursor goes to the last of the three rows.
    QCOMPARE(s->currentRow(), 2);
    QCOMPARE(s->rowValue(QStringLiteral("TYPE")).toString(), QStringLiteral("ยาเม็ด"));
    // value() reads the field and rowValue() the current row; after a save, drug types clear the
    // field instead of showing the row.
    QCOMPARE(s->value(QStringLiteral("TYPE")).toString(), QString());
    QCOMPARE(stored(f, "select type from type where type = 'ครีม'"), QStringList{QStringLiteral("ครีม")});
}

void TestRegistryScreen::editReturnsToRememberedRow()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into type (type) values ('ก-ยาผง'), ('ข-ยาน้ำ'), ('ค-ยาเม็ด')");
    auto s = openRegistry(drugTypes());
    // Row 1 is the second type in sort order; its AUTO is kept to check the update later.
    click(*s, "btnNext");
    QCOMPARE(s->currentRow(), 1);
    const int id = s->rowValue(QStringLiteral("AUTO")).toInt();
    click(*s, "btnEdit");
    QCOMPARE(s->value(QStringLiteral("TYPE")).toString(), QStringLiteral("ข-ยาน้ำ"));
    typeInto(*s, QStringLiteral("TYPE"), QStringLiteral("ฮ-ยาหยอด")); // now sorts last
    click(*s, "btnSave");

    QVERIFY(msgs.texts().isEmpty());
    // The cursor returns to row 1 by position, though the edited row has moved to the end, so row
    // 1 now holds the former third row.
    QCOMPARE(s->currentRow(), 1);
    QCOMPARE(s->rowValue(QStringLiteral("TYPE")).toString(), QStringLiteral("ค-ยาเม็ด"));
    QCOMPARE(s->value(QStringLiteral("TYPE")).toString(), QString());
    // The three inserts got consecutive AUTO values, and the edited row kept its own, so the save
    // was an update, not a delete followed by an insert.
    QCOMPARE(stored(f, "select auto, type from type order by auto"),
             (QStringList{QStringLiteral("%1|ก-ยาผง").arg(id - 1), QStringLiteral("%1|ฮ-ยาหยอด").arg(id),
                          QStringLiteral("%1|ค-ยาเม็ด").arg(id + 1)}));
}

void TestRegistryScreen::deleteAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("row");
    // The rows are inserted unsorted; the list in TYPE order is ก ข ค ง, so row 1 is ข. Yes
    // deletes it and puts the cursor on row 2, the last of three; No keeps the cursor on row 1.
    QTest::newRow("yes") << true << QStringList{QStringLiteral("ก"), QStringLiteral("ค"), QStringLiteral("ง")} << 2;
    QTest::newRow("no") << false
                        << QStringList{QStringLiteral("ก"), QStringLiteral("ข"), QStringLiteral("ค"), QStringLiteral("ง")}
                        << 1;
}

void TestRegistryScreen::deleteAsks()
{
    QFETCH(bool, yes);
    QFETCH(QStringList, left);
    QFETCH(int, row);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into type (type) values ('ง'), ('ข'), ('ก'), ('ค')");
    auto s = openRegistry(drugTypes());
    s->setCurrentRow(1);
    // The answer is scripted before the click, since the question is asked inside it.
    msgs.answer(yes);
    click(*s, "btnDelete");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ต้องการลบข้อมูลนี้ ?")});
    // The confirmation is a question, not a notice.
    QCOMPARE(msgs.entries.first().kind, ScriptedMessageService::Entry::Question);
    QCOMPARE(stored(f, "select type from type order by type"), left);
    QCOMPARE(listed(*s, QStringLiteral("TYPE")), left);
    QCOMPARE(s->currentRow(), row);
}

void TestRegistryScreen::cancelWritesNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("add") << "btnAdd";
    QTest::newRow("edit") << "btnEdit";
}

void TestRegistryScreen::cancelWritesNothing()
{
    QFETCH(QString, command);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into sickness (sickness, sick_group) values ('ไข้หวัด', 'A1'), ('หอบหืด', 'B2')");
    auto s = openRegistry(diseases());
    // Row 1 is chosen so that the cursor's position after Cancel can be told apart from the first
    // row, where the list starts.
    s->setCurrentRow(1);
    click(*s, command.toLatin1().constData());
    typeInto(*s, QStringLiteral("SICKNESS"), QStringLiteral("ท้องเสีย"));
    typeInto(*s, QStringLiteral("SICK_GROUP"), QStringLiteral("C3"));
    click(*s, "btnCancel");

    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    QCOMPARE(s->currentRow(), 1);
    QCOMPARE(stored(f, "select sickness, sick_group from sickness order by auto"),
             (QStringList{QStringLiteral("ไข้หวัด|A1"), QStringLiteral("หอบหืด|B2")}));
    // The name is emptied; the group keeps its text.
    QCOMPARE(s->value(QStringLiteral("SICKNESS")).toString(), QString());
    QCOMPARE(s->value(QStringLiteral("SICK_GROUP")).toString(), QStringLiteral("C3"));
}

void TestRegistryScreen::failedSaveKeepsModeAndText_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("add") << "btnAdd";
    QTest::newRow("edit") << "btnEdit";
}

void TestRegistryScreen::failedSaveKeepsModeAndText()
{
    QFETCH(QString, command);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into type (type) values ('ยาเม็ด')");
    auto s = openRegistry(drugTypes());
    click(*s, command.toLatin1().constData());
    typeInto(*s, QStringLiteral("TYPE"), QStringLiteral("ยาฉีด"));
    // The table is renamed under the open screen, so the save's statement fails.
    FIXTURE_SQL(f, "alter table type rename to type_away");
    click(*s, "btnSave");

    // A failed save tells only the screen's save-failure message.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ ")});
    QCOMPARE(s->mode(), command == QLatin1String("btnAdd") ? QStringLiteral("add") : QStringLiteral("edit"));
    QCOMPARE(s->value(QStringLiteral("TYPE")).toString(), QStringLiteral("ยาฉีด"));
    // Save stays enabled for another try.
    QVERIFY(button(*s, "btnSave")->isEnabled());

    // The save can be repeated once the table is back.
    FIXTURE_SQL(f, "alter table type_away rename to type");
    click(*s, "btnSave");
    // The second save, which succeeds, adds no message.
    QCOMPARE(msgs.texts().size(), 1);
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    QVERIFY(stored(f, "select type from type").contains(QStringLiteral("ยาฉีด")));
}

void TestRegistryScreen::fieldsTakeAtMostTheirLimit()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = openRegistry(diseases());
    click(*s, "btnAdd");
    // SICK_GROUP takes two characters, so the third key is dropped.
    QTest::keyClicks(fieldEdit(*s, QStringLiteral("SICK_GROUP")), QStringLiteral("ABC"));
    QCOMPARE(s->value(QStringLiteral("SICK_GROUP")).toString(), QStringLiteral("AB"));
    // A field without a limit of its own holds what its column holds.
    QCOMPARE(fieldEdit(*s, QStringLiteral("SICKNESS"))->maxLength(), 100);
    auto t = openRegistry(codes());
    QCOMPARE(fieldEdit(*t, QStringLiteral("CUST_NO"))->maxLength(), 5);
    // CUST_CRE sets no limit in codes(), so its limit of 6 is its column's; the limit also reaches
    // the editable combo's text.
    QCOMPARE(fieldEdit(*t, QStringLiteral("CUST_CRE"))->maxLength(), 6);
}

void TestRegistryScreen::sortChoiceRereadsAndIsLockedWhileEditing()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into sickness (sickness, sick_group) values ('ก-ไข้', 'B1'), ('ข-ไอ', ''), ('ค-เจ็บคอ', 'A1')");
    auto s = openRegistry(diseases());
    QCOMPARE(listed(*s, QStringLiteral("SICKNESS")),
             (QStringList{QStringLiteral("ก-ไข้"), QStringLiteral("ข-ไอ"), QStringLiteral("ค-เจ็บคอ")}));
    // The second sort choice, by group.
    auto* byGroup = s->findChild<QRadioButton*>(QStringLiteral("rbSort_1"));
    QCOMPARE(byGroup->text(), QStringLiteral("กลุ่มโรค"));
    QCOMPARE(s->findChild<QGroupBox*>(QStringLiteral("grpSort"))->title(), QStringLiteral("  จัดเรียงโดย  "));

    // Rows added since the list was read appear with the new order.
    FIXTURE_SQL(f, "insert into sickness (sickness, sick_group) values ('ง-ผื่น', 'A2')");
    // Choosing a sort reads the list again.
    byGroup->click();
    // In group order the empty group comes first.
    QCOMPARE(listed(*s, QStringLiteral("SICK_GROUP")),
             (QStringList{QString(), QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("B1")}));

    click(*s, "btnAdd");
    // The sort choice is locked during the entry and free again after the save.
    QVERIFY(!byGroup->isEnabled());
    typeInto(*s, QStringLiteral("SICKNESS"), QStringLiteral("จ-หวัด"));
    click(*s, "btnSave");
    QVERIFY(byGroup->isEnabled());
    // An empty group is stored empty and sorts first; the cursor is on the last row in group order.
    QStringList emptyGroup = listed(*s, QStringLiteral("SICKNESS")).mid(0, 2);
    emptyGroup.sort();
    QCOMPARE(emptyGroup, (QStringList{QStringLiteral("ข-ไอ"), QStringLiteral("จ-หวัด")}));
    // After Add the cursor is on the last row in group order, the one in group B1.
    QCOMPARE(s->rowValue(QStringLiteral("SICKNESS")).toString(), QStringLiteral("ก-ไข้"));
    // The empty group is stored as an empty string, not NULL, so the case gives 0.
    QCOMPARE(stored(f, "select case when sick_group is null then 1 else 0 end, sick_group from sickness where sickness = 'จ-หวัด'"),
             QStringList{QStringLiteral("0|")});
}

void TestRegistryScreen::enterMovesThroughFieldsToSave()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = openRegistry(diseases());
    click(*s, "btnAdd");
    QWidget* name = s->field(QStringLiteral("SICKNESS"));
    QCOMPARE(QApplication::focusWidget(), name);
    // Return in the name moves the focus to the group, Return there moves it to Save, and Return
    // on Save saves.
    keyText(name, QStringLiteral("ไข้เลือดออก"));
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), s->field(QStringLiteral("SICK_GROUP")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("A9"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), button(*s, "btnSave"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QCOMPARE(s->mode(), QStringLiteral("normal"));
    QCOMPARE(stored(f, "select sickness, sick_group from sickness"), QStringList{QStringLiteral("ไข้เลือดออก|A9")});
    // After the save the focus is on the grid.
    QCOMPARE(QApplication::focusWidget(), s->grid());
}

void TestRegistryScreen::codeKeyMayChangeInEdit()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    // Row 1 in code order is S02, with a discount of 2.5.
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name, cust_cre, cust_disc) values"
                   " ('S01', 'หนึ่ง', 'สด', 0), ('S02', 'สอง', '7 ว.', 2.5), ('S03', 'สาม', 'สด', 0)");
    auto s = openRegistry(codes());
    s->setCurrentRow(1);
    click(*s, "btnEdit");
    QCOMPARE(s->value(QStringLiteral("CUST_DISC")).toString(), QStringLiteral("2.5"));
    typeInto(*s, QStringLiteral("CUST_NO"), QStringLiteral("S09"));
    typeInto(*s, QStringLiteral("CUST_DISC"), QStringLiteral("3"));
    click(*s, "btnSave");

    QVERIFY(msgs.texts().isEmpty());
    // The code changed from S02 to S09 in the same row: the name and the credit are kept, the
    // discount is now 3, and no second row was made.
    QCOMPARE(stored(f, "select cust_no, cust_name, cust_cre, cust_disc from supply order by cust_no"),
             (QStringList{QStringLiteral("S01|หนึ่ง|สด|0"), QStringLiteral("S03|สาม|สด|0"),
                          QStringLiteral("S09|สอง|7 ว.|3")}));
    // The former code is gone, so the cursor stays where the re-read left it.
    QCOMPARE(s->currentRow(), 0);

    // Without a change of code the cursor finds the edited row again.
    s->setCurrentRow(2);
    click(*s, "btnEdit");
    typeInto(*s, QStringLiteral("CUST_NAME"), QStringLiteral("สองใหม่"));
    click(*s, "btnSave");
    // Without a change of code, the cursor finds the edited row again.
    QCOMPARE(s->rowValue(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S09"));
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("สองใหม่"));

    // A new code: the cursor goes to the new row.
    click(*s, "btnAdd");
    // s02 is a new code; lower-case s sorts after the upper-case codes, so among S01, S03, S09 and
    // s02 the cursor goes to row 3.
    typeInto(*s, QStringLiteral("CUST_NO"), QStringLiteral("s02"));
    click(*s, "btnSave");
    QCOMPARE(s->currentRow(), 3);
    QCOMPARE(s->rowValue(QStringLiteral("CUST_NO")).toString(), QStringLiteral("s02"));
}

void TestRegistryScreen::saveChecksOfCodeRegistry_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("credit");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    // The checks come in a fixed order. An empty code is refused first, even though the credit and
    // the discount are also wrong; a credit off the list is refused before the discount is looked
    // at.
    QTest::newRow("empty code") << "" << "10 วัน" << "x" << "ไม่มีข้อมูลรหัสลูกค้า ... " << "ed_CUST_NO";
    QTest::newRow("credit off the list") << "S01" << "10 วัน" << "0" << "ข้อมูลเครดิตไม่ถูกต้อง" << "ed_CUST_CRE";
    // A credit is compared without trimming, so a trailing blank puts it off the list.
    QTest::newRow("credit with a trailing blank") << "S01" << "2 ด. " << "0" << "ข้อมูลเครดิตไม่ถูกต้อง" << "ed_CUST_CRE";
    // The discount is not checked by the screen; the database refuses it, and the save-failure
    // message is shown with no focus to check.
    QTest::newRow("discount no number") << "S01" << "2 ด." << "5%" << "ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ " << "";
    QTest::newRow("discount empty") << "S01" << "2 ด." << "" << "ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ " << "";
    // With the duplicate check cleared, only the table's key refuses the taken code, and only at
    // save.
    QTest::newRow("code taken") << "S00" << "สด" << "0" << "ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ " << "";
    QTest::newRow("accepted") << "S01" << "2 ด." << "1.5" << "" << "";
}

void TestRegistryScreen::saveChecksOfCodeRegistry()
{
    QFETCH(QString, code);
    QFETCH(QString, credit);
    QFETCH(QString, discount);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name) values ('S00', 'เดิม')");
    RegistryConfig config = codes();
    config.duplicateSql.clear(); // the table's key decides
    auto s = openRegistry(config);
    click(*s, "btnAdd");
    typeInto(*s, QStringLiteral("CUST_NO"), code);
    typeInto(*s, QStringLiteral("CUST_NAME"), QStringLiteral("ใหม่"));
    typeInto(*s, QStringLiteral("CUST_CRE"), credit);
    typeInto(*s, QStringLiteral("CUST_DISC"), discount);
    click(*s, "btnSave");

    // S00 holds the table's own defaults: no credit, a discount of 0 and no group. The accepted
    // row gets the grade box's add value, 1.
    const QStringList rows = stored(f, "select cust_no, cust_cre, cust_disc, cust_group from supply order by cust_no");
    if (message.isEmpty()) {
        QVERIFY(msgs.texts().isEmpty());
        QCOMPARE(rows, (QStringList{QStringLiteral("S00||0|"), QStringLiteral("S01|2 ด.|1.5|1")}));
        QCOMPARE(s->mode(), QStringLiteral("normal"));
        return;
    }
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(rows, QStringList{QStringLiteral("S00||0|")});
    QCOMPARE(s->mode(), QStringLiteral("add"));
    // The typed credit is still in its field after a refusal.
    QCOMPARE(s->value(QStringLiteral("CUST_CRE")).toString(), credit);
    // Rows refused by the database give no focus to check.
    if (!focus.isEmpty()) QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestRegistryScreen::rowsShownInFields()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name, cust_cre, cust_disc) values"
                   " ('S01', 'หนึ่ง', '10 วัน', 0), ('S02', 'สอง', '7 ว.', 2.5)");
    // Only S02 has the grade set.
    FIXTURE_SQL(f, "update supply set cust_group = '1' where cust_no = 'S02'");
    auto s = openRegistry(codes());
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S01"));
    // A stored term off the list is shown as it is.
    QCOMPARE(s->value(QStringLiteral("CUST_CRE")).toString(), QStringLiteral("10 วัน"));
    // The grade is the check box made by the field's create function; it is disabled while
    // browsing.
    auto* grade = qobject_cast<QCheckBox*>(s->field(QStringLiteral("CUST_GROUP")));
    QCOMPARE(s->value(QStringLiteral("CUST_GROUP")).toString(), QString());
    QVERIFY(!grade->isEnabled());
    click(*s, "btnNext");
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("สอง"));
    QVERIFY(grade->isChecked());

    click(*s, "btnFirst");
    // Add clears the code and the name and fills in the add values: the credit, a discount of 0
    // and a checked grade, which is now enabled.
    click(*s, "btnAdd");
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QString());
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QString());
    QCOMPARE(s->value(QStringLiteral("CUST_CRE")).toString(), QStringLiteral("สด"));
    QCOMPARE(s->value(QStringLiteral("CUST_DISC")).toString(), QStringLiteral("0"));
    QCOMPARE(s->value(QStringLiteral("CUST_GROUP")).toString(), QStringLiteral("1"));
    QVERIFY(grade->isEnabled());

    // Cancel tells so and shows the last row.
    click(*s, "btnCancel");
    // S02 is the last of the two rows and is shown with its own discount.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ข้อมูล ถูกยกเลิก... ")});
    QCOMPARE(s->currentRow(), 1);
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S02"));
    QCOMPARE(s->value(QStringLiteral("CUST_DISC")).toString(), QStringLiteral("2.5"));

    // Delete takes the row of the current code.
    msgs.answer(true);
    click(*s, "btnDelete");
    // The row deleted is the one with the shown code, S02; S01 is shown afterwards.
    QCOMPARE(stored(f, "select cust_no from supply"), QStringList{QStringLiteral("S01")});
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S01"));
}

void TestRegistryScreen::duplicateKeyDisablesSave()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name) values ('S01', 'หนึ่ง')");
    auto s = openRegistry(codes());
    QWidget* code = s->field(QStringLiteral("CUST_NO"));
    QWidget* name = s->field(QStringLiteral("CUST_NAME"));
    click(*s, "btnAdd");
    QTest::keyClicks(code, QStringLiteral("S01"));
    // In Add, leaving the code field runs the duplicate check.
    QTest::keyClick(code, Qt::Key_Return); // leaves the field
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ข้อมูลซ้ำ...")});
    QVERIFY(!button(*s, "btnSave")->isEnabled());
    // The focus goes back to the code field after the message, so the test waits for it.
    QTRY_COMPARE(QApplication::focusWidget(), code);

    typeInto(*s, QStringLiteral("CUST_NO"), QStringLiteral("S02"));
    name->setFocus();
    // Leaving the field with a free code checks again and enables Save without a message.
    QVERIFY(button(*s, "btnSave")->isEnabled());
    QCOMPARE(msgs.texts().size(), 1);

    // Leaving the field while editing checks nothing.
    click(*s, "btnCancel");
    click(*s, "btnEdit");
    code->setFocus();
    name->setFocus();
    QCOMPARE(msgs.texts().size(), 2); // the cancel message only
    QVERIFY(button(*s, "btnSave")->isEnabled());
}

void TestRegistryScreen::searchPanelLocates_data()
{
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    // In code order the rows are AB01, AB011, C7, Z9, and the cursor starts on the last, Z9, which
    // is where a miss leaves it. ab01 finds AB01 ignoring case, while AB matches neither AB01 nor
    // AB011 as a whole value.
    QTest::newRow("code, letter case aside") << 0 << "ab01" << "AB01";
    QTest::newRow("code, whole value only") << 0 << "AB" << "Z9";
    // The names of both Z9 and AB01 start with this text; the first in code order wins.
    QTest::newRow("name prefix, first in code order") << 1 << "สม" << "AB01";
    // Letter case counts for the name, so bangkok misses and the cursor stays on Z9.
    QTest::newRow("name prefix, letter case counts") << 1 << "bangkok" << "Z9";
    QTest::newRow("name prefix, exact case") << 1 << "Bang" << "C7";
}

void TestRegistryScreen::searchPanelLocates()
{
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QString, found);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name) values ('Z9', 'สมหญิง'), ('AB01', 'สมชาย'),"
                   " ('AB011', 'นที'), ('C7', 'Bangkok Drug')");
    auto s = openRegistry(codes());
    // The cursor starts on Z9, so a miss shows as Z9.
    click(*s, "btnLast");
    click(*s, "btnSearch");
    auto* panel = s->findChild<QWidget*>(QStringLiteral("searchPanel"));
    auto* search = s->findChild<QLineEdit*>(QStringLiteral("edSearch"));
    auto* label = s->findChild<QLabel*>(QStringLiteral("lblSearch"));
    QVERIFY(panel->isVisible());
    // While the panel is open, every command is disabled.
    QCOMPARE(enabledCommands(*s), QString());
    QCOMPARE(label->text(), QStringLiteral("ชื่อที่ต้องการค้นหา"));
    // The panel opens with the name search, its label, and the focus in the search text.
    QCOMPARE(QApplication::focusWidget(), search);
    if (by == 0) {
        s->findChild<QRadioButton*>(QStringLiteral("rbSearch_0"))->click();
        QCOMPARE(label->text(), QStringLiteral("รหัสที่ต้องการค้นหา"));
    }
    keyText(search, text);
    QTest::keyClick(search, Qt::Key_Return);

    // Return runs the search and closes the panel; the found row is now both the cursor's row and
    // the one in the fields.
    QVERIFY(!panel->isVisible());
    QCOMPARE(s->rowValue(QStringLiteral("CUST_NO")).toString(), found);
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), found);
    QVERIFY(button(*s, "btnAdd")->isEnabled());

    // Opening again starts with the name and an empty text; a click on a row
    // takes that row and its name, and closes the panel.
    click(*s, "btnSearch");
    QCOMPARE(search->text(), QString());
    QVERIFY(s->findChild<QRadioButton*>(QStringLiteral("rbSearch_1"))->isChecked());
    auto* grid = s->findChild<QTableView*>(QStringLiteral("searchGrid"));
    // Row 2 of the search grid, in code order, is C7. A click takes it, puts its name into the
    // search text and closes the panel.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(2, 0)).center());
    QCOMPARE(s->rowValue(QStringLiteral("CUST_NO")).toString(), QStringLiteral("C7"));
    QCOMPARE(search->text(), QStringLiteral("Bangkok Drug"));
    QVERIFY(!panel->isVisible());
}

void TestRegistryScreen::closeReleasesConnection()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    QMdiArea area;
    area.show();
    // Each screen opens a named connection of its own; counting the names shows that one is added
    // on show and removed on close.
    const int before = int(QSqlDatabase::connectionNames().size());
    QPointer<RegistryScreen> s = new RegistryScreen(drugTypes());
    s->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* sub = area.addSubWindow(s);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    QCOMPARE(int(QSqlDatabase::connectionNames().size()), before + 1);
    QVERIFY(s->connection().isOpen());
    click(*s, "btnClose");
    // The window is deleted later, so the test waits for the pointer to clear.
    QTRY_VERIFY(s.isNull());
    QCOMPARE(int(QSqlDatabase::connectionNames().size()), before);
    QVERIFY(area.subWindowList().isEmpty());
}

void TestRegistryScreen::closingDuringAnEntryAsks_data()
{
    QTest::addColumn<bool>("inFrame");  // a child window of a frame, or a window of its own
    QTest::addColumn<QString>("how");   // "close box", "Escape", "frame closes all"
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    // For each placement, each way of closing gets an add row and an edit row for each answer,
    // plus one browsing row: 10 rows for a window of its own, 15 for one in a frame.
    for (const bool inFrame : {false, true}) {
        const QByteArray where = inFrame ? "child window, " : "own window, ";
        QStringList ways{QStringLiteral("close box"), QStringLiteral("Escape")};
        if (inFrame) ways << QStringLiteral("frame closes all");
        for (const QString& how : ways) {
            const QByteArray name = where + how.toLatin1();
            for (const char* mode : {"add", "edit"}) {
                // With No, the question is asked and the window stays.
                QTest::newRow(name + ", " + mode + ", No") << inFrame << how << mode << false << true << false;
                QTest::newRow(name + ", " + mode + ", Yes") << inFrame << how << mode << true << true << true;
            }
            // Browsing closes without a question; Escape does nothing then.
            QTest::newRow(name + ", browsing") << inFrame << how << "normal" << false << false
                                               << (how != QLatin1String("Escape"));
        }
    }
}

// Closing the window while an entry is added or edited asks first; No keeps
// the window, the mode and the typing.
void TestRegistryScreen::closingDuringAnEntryAsks()
{
    QFETCH(bool, inFrame);
    QFETCH(QString, how);
    QFETCH(QString, mode);
    QFETCH(bool, yes);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into type (type) values ('ยาเม็ด')");
    QMdiArea area;
    QPointer<QMdiSubWindow> sub;
    std::unique_ptr<RegistryScreen> own;
    QPointer<RegistryScreen> s;
    if (inFrame) {
        s = new RegistryScreen(drugTypes());
        s->setAttribute(Qt::WA_DeleteOnClose);
        sub = area.addSubWindow(s);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        sub->show();
        // The frame must be the active window for Escape and the close boxes to reach the screen.
        area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&area));
    } else {
        // A window of its own is owned by the unique_ptr and is not deleted on close.
        own = openRegistry(drugTypes());
        s = own.get();
    }
    if (mode == QLatin1String("add")) click(*s, "btnAdd");
    if (mode == QLatin1String("edit")) click(*s, "btnEdit");
    QCOMPARE(s->mode(), mode);
    // Something is typed so that a No answer can be shown to keep it.
    if (mode != QLatin1String("normal")) typeInto(*s, QStringLiteral("TYPE"), QStringLiteral("ยาน้ำ"));
    // Escape is sent to the field that has the focus.
    s->field(QStringLiteral("TYPE"))->setFocus();

    // The answer is scripted before the close that asks the question.
    msgs.answer(yes);
    if (how == QLatin1String("Escape"))
        QTest::keyClick(s->field(QStringLiteral("TYPE")), Qt::Key_Escape);
    else if (how == QLatin1String("frame closes all"))
        area.closeAllSubWindows();
    else if (inFrame)
        sub->close(); // the child window's close box
    else
        s->close();

    QCOMPARE(msgs.texts(), asked ? QStringList{QStringLiteral("ข้อมูลที่กำลังเพิ่ม / แก้ไข ยังไม่ได้บันทึก ต้องการปิดหน้าจอนี้ ?")}
                                 : QStringList());
    if (asked) QCOMPARE(msgs.entries.first().kind, ScriptedMessageService::Entry::Question);
    if (closed) {
        // In a frame, both the screen and its child window are deleted on close, some time later.
        if (inFrame) QTRY_VERIFY(s.isNull() && sub.isNull());
        else QVERIFY(!s->isVisible());
        return;
    }
    // Pending events are run, so that a deferred close would already have happened before the
    // check.
    QCoreApplication::processEvents();
    QVERIFY(s && s->isVisible());
    if (inFrame) QCOMPARE(area.subWindowList(), QList<QMdiSubWindow*>{sub.data()});
    QCOMPARE(s->mode(), mode);
    if (mode != QLatin1String("normal")) {
        QCOMPARE(s->value(QStringLiteral("TYPE")).toString(), QStringLiteral("ยาน้ำ"));
        // After No the entry goes on: an added row joins the existing one, and an edit replaces
        // it.
        click(*s, "btnSave"); // the entry goes on where it was left
        QCOMPARE(stored(f, "select type from type order by type"),
                 mode == QLatin1String("add") ? (QStringList{QStringLiteral("ยาน้ำ"), QStringLiteral("ยาเม็ด")})
                                              : QStringList{QStringLiteral("ยาน้ำ")});
    }
}

// A list of many pages: the ends, the steps across a page, the searches and
// the row after a save are read where they are, not the whole list.
void TestRegistryScreen::listReadByKey()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    // 450 rows with codes S0001 to S0450, taken as the last four characters of '000' and i; for
    // example, i = 7 gives S0007 and i = 450 gives S0450. The discount is i, and row 333 gets the
    // name that the search looks for.
    FIXTURE_SQL(f, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 450)"
                   " insert into supply (cust_no, cust_name, cust_disc) select 'S' || substr('000' || i, length('000' || i) - 3, 4),"
                   " case when i = 333 then 'Bangkok Drug' else 'ร้าน ' || i end, i from n");
    auto s = openRegistry(keyedCodes());
    // Only the first page of 40 rows is loaded.
    QCOMPARE(s->rowCount(), 40);
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0001"));
    // Row 39 is S0040, the last of the page; Next reads on into the following page.
    s->setCurrentRow(39);
    click(*s, "btnNext");
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0041"));
    click(*s, "btnLast");
    // Last reaches S0450, whose discount is 450.
    QCOMPARE(s->value(QStringLiteral("CUST_DISC")).toString(), QStringLiteral("450"));
    // The loaded page is now the last 40 rows, so its row 0 is S0411 (450 - 40 + 1), and Prior
    // from there reads back across the page to S0410.
    s->setCurrentRow(0);
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0411"));
    click(*s, "btnPrior");
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0410"));
    click(*s, "btnFirst");
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0001"));

    click(*s, "btnSearch");
    // The name prefix search finds row 333 without loading the whole list.
    keyText(s->findChild<QLineEdit*>(QStringLiteral("edSearch")), QStringLiteral("Bang"));
    QTest::keyClick(s->findChild<QLineEdit*>(QStringLiteral("edSearch")), Qt::Key_Return);
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0333"));
    click(*s, "btnSearch");
    s->findChild<QRadioButton*>(QStringLiteral("rbSearch_0"))->click();
    // The code search ignores case, so s0007 finds S0007.
    keyText(s->findChild<QLineEdit*>(QStringLiteral("edSearch")), QStringLiteral("s0007"));
    QTest::keyClick(s->findChild<QLineEdit*>(QStringLiteral("edSearch")), Qt::Key_Return);
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0007"));

    // Saving re-reads the list and finds the new row in its place.
    click(*s, "btnAdd");
    // S010a sorts between S0109 and S0110: at the fifth character 'a' comes after '9', and at the
    // fourth '0' comes before '1'.
    typeInto(*s, QStringLiteral("CUST_NO"), QStringLiteral("S010a"));
    click(*s, "btnSave");
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S010a"));
    QCOMPARE(s->listValue(s->currentRow() - 1, QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0109"));
    QCOMPARE(s->listValue(s->currentRow() + 1, QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0110"));
    // The discount gets its add value, 0.
    QCOMPARE(s->value(QStringLiteral("CUST_DISC")).toString(), QStringLiteral("0"));
    QVERIFY(msgs.texts().isEmpty());
}

void TestRegistryScreen::pagesTakeThePlaceOfTheFields()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name) values ('S01', 'หนึ่ง')");
    auto s = openRegistry(codes());
    auto* page = new QWidget;
    // An added page stays hidden until it is opened.
    s->addPage(page);
    auto* own = new QPushButton(QStringLiteral("รูป"));
    s->addBesideFields(own);
    // enableWith ties the widget to the entries: it is disabled while browsing and while a page is
    // open, and enabled during an add or an edit.
    s->enableWith(own, true);
    QVERIFY(!page->isVisible());
    QVERIFY(!own->isEnabled());

    click(*s, "btnEdit");
    QVERIFY(own->isEnabled());
    // An open page hides the fields and disables every command as well as the tied widget.
    s->openPage(page);
    QVERIFY(page->isVisible());
    QVERIFY(!s->fieldsArea()->isVisible());
    QCOMPARE(enabledCommands(*s), QString());
    QVERIFY(!own->isEnabled());
    // Closing the page gives back the fields and the edit's commands.
    s->closePage();
    QVERIFY(s->fieldsArea()->isVisible());
    QCOMPARE(enabledCommands(*s), QStringLiteral("btnCancel btnSave"));
    QVERIFY(own->isEnabled());

    // Add is refused while a page is open.
    click(*s, "btnCancel");
    s->openPage(page);
    // add() is refused while the page is open, so the mode stays normal.
    s->add();
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    s->closePage();
    QVERIFY(button(*s, "btnAdd")->isEnabled());
}

// A stored text longer than its field takes in typing is shown whole and
// written back unchanged by a save that did not touch it; the key is not
// renamed. The field's own limit is back for the next text.
void TestRegistryScreen::storedTextsLongerThanTheFieldStayWhole_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typedColumn");
    const QString longName = QString(90, QChar(0x0E01)); // the column holds 100, the field takes 80
    // S000000001 has ten characters, twice the five that the code field takes.
    QTest::newRow("code, name changed") << "S000000001" << "ร้านยา" << "CUST_NAME";
    QTest::newRow("code, discount changed") << "S000000001" << "ร้านยา" << "CUST_DISC";
    QTest::newRow("name, discount changed") << "S01" << longName << "CUST_DISC";
}

void TestRegistryScreen::storedTextsLongerThanTheFieldStayWhole()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, typedColumn);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    // The long values are inserted by binding, not through the fields, which would cut them.
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name, cust_cre, cust_disc) values (:c, :n, 'สด', 1)", {"c", code},
                {"n", name});
    auto s = openRegistry(codes());
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), code);
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), name);
    click(*s, "btnEdit");
    const QString typed = typedColumn == QLatin1String("CUST_DISC") ? QStringLiteral("2") : QStringLiteral("ร้านใหม่");
    // Only one other field is typed; the long value is left untouched.
    typeInto(*s, typedColumn, typed);
    click(*s, "btnSave");

    QVERIFY(msgs.texts().isEmpty());
    const QString expectedName = typedColumn == QLatin1String("CUST_NAME") ? typed : name;
    const QString expectedDisc = typedColumn == QLatin1String("CUST_DISC") ? typed : QStringLiteral("1");
    QCOMPARE(stored(f, "select cust_no, cust_name, cust_disc from supply"),
             QStringList{code + QLatin1Char('|') + expectedName + QLatin1Char('|') + expectedDisc});

    // The next text typed is held to the field's own limit again.
    click(*s, "btnAdd");
    // Eight keys give ABCDE, the field's five characters.
    QTest::keyClicks(fieldEdit(*s, QStringLiteral("CUST_NO")), QStringLiteral("ABCDEFGH"));
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("ABCDE"));
}

// A hidden field (here the discount) cannot be corrected by the user: it
// writes back what the row holds, nothing included, unless the window
// changed it; Add puts in its add value.
void TestRegistryScreen::hiddenFieldWritesBackWhatTheRowHolds_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QVariant>("held");
    QTest::addColumn<QString>("set");      // by the window; empty: not changed
    QTest::addColumn<QString>("expected"); // typeof and value of the stored discount
    // typeof and the value are joined: "null:" for NULL, "real:0.3" for the double.
    QTest::newRow("edit, nothing stays nothing") << "btnEdit" << QVariant() << "" << "null:";
    // 0.1 + 0.2 is a double just above 0.3, which SQLite shows as 0.3, so the later equality check
    // tells the stored double apart from that text.
    QTest::newRow("edit, a number stays") << "btnEdit" << QVariant(0.1 + 0.2) << "" << "real:0.3";
    QTest::newRow("edit, changed by the window") << "btnEdit" << QVariant() << "7.5" << "real:7.5";
    // A blank set by the window is trimmed to an empty value, which is stored as NULL.
    QTest::newRow("edit, emptied by the window") << "btnEdit" << QVariant(2.5) << " " << "null:";
    // Add puts in the add value 0, stored as a real.
    QTest::newRow("add, its add value") << "btnAdd" << QVariant() << "" << "real:0.0";
}

void TestRegistryScreen::hiddenFieldWritesBackWhatTheRowHolds()
{
    // typeof gives SQLite's storage classes, which a server's typed columns do not have.
    if (OnTestServer()) QSKIP("the storage classes of the file (typeof); a server's columns have one type each");
    QFETCH(QString, command);
    QFETCH(QVariant, held);
    QFETCH(QString, set);
    QFETCH(QString, expected);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name, cust_cre, cust_disc) values ('S01', 'หนึ่ง', 'สด', :d)",
                {"d", held});
    RegistryConfig config = codes();
    // fields[3] is CUST_DISC.
    config.fields[3].hidden = true;
    auto s = openRegistry(config);
    click(*s, command.toLatin1().constData());
    if (command == QLatin1String("btnAdd")) typeInto(*s, QStringLiteral("CUST_NO"), QStringLiteral("S02"));
    typeInto(*s, QStringLiteral("CUST_NAME"), QStringLiteral("ใหม่"));
    // setValue is the window's own change; the blank row reaches it trimmed, as an empty text.
    if (!set.isEmpty()) s->setValue(QStringLiteral("CUST_DISC"), set.trimmed());
    click(*s, "btnSave");

    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    const QString code = command == QLatin1String("btnAdd") ? QStringLiteral("S02") : QStringLiteral("S01");
    const QStringList rows = stored(f, "select cust_no, typeof(cust_disc) || ':' || coalesce(cust_disc, '')"
                                       " from supply where cust_name = 'ใหม่'");
    QCOMPARE(rows, QStringList{code + QLatin1Char('|') + expected});
    // The number is the one stored, not its text.
    if (held.isValid() && set.isEmpty())
        QCOMPARE(stored(f, "select cust_disc = 0.1 + 0.2 from supply where cust_no = 'S01'"),
                 QStringList{QStringLiteral("1")});
}

// A parameter that no field or row gives refuses the statement: the save
// tells the screen's message and stays, the delete tells the failure;
// nothing is written with a parameter bound as nothing.
void TestRegistryScreen::parameterWithoutValueRefusesTheStatement_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("insert") << "btnAdd";
    QTest::newRow("update") << "btnEdit";
    QTest::newRow("delete") << "btnDelete";
}

void TestRegistryScreen::parameterWithoutValueRefusesTheStatement()
{
    QFETCH(QString, command);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name, cust_cre, cust_disc) values ('S01', 'หนึ่ง', 'สด', 1)");
    RegistryConfig config = codes();
    // No field gives :pcust_nam, so the insert and the update each have a parameter without a
    // value.
    config.insertSql.replace(QStringLiteral(":pcust_name"), QStringLiteral(":pcust_nam"));
    config.updateSql.replace(QStringLiteral(":pcust_name"), QStringLiteral(":pcust_nam"));
    // The delete gets the same missing parameter inside an or. Since cust_no alone would still
    // match S01, only a refused statement keeps the row.
    config.deleteSql = QStringLiteral("delete from supply where cust_no =:pcust_no or cust_name =:pcust_nam");
    auto s = openRegistry(config);
    if (command == QLatin1String("btnDelete")) {
        msgs.answer(true);
        click(*s, "btnDelete");
        // The question comes first, then the failure as an error of kind Other.
        QCOMPARE(msgs.texts().size(), 2);
        QVERIFY(tellsFailure(msgs.texts(ScriptedMessageService::Entry::Error).value(0), FailureKind::Other));
        // The row is still listed.
        QCOMPARE(s->rowCount(), 1);
    } else {
        click(*s, command.toLatin1().constData());
        typeInto(*s, QStringLiteral("CUST_NO"), QStringLiteral("S02"));
        typeInto(*s, QStringLiteral("CUST_NAME"), QStringLiteral("ใหม่"));
        click(*s, "btnSave");
        QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ ")});
        QCOMPARE(s->mode(), command == QLatin1String("btnAdd") ? QStringLiteral("add") : QStringLiteral("edit"));
        // The mode and the typed name are kept for another try.
        QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("ใหม่"));
    }
    // Nothing is written in any case.
    QCOMPARE(stored(f, "select cust_no, cust_name from supply"), QStringList{QStringLiteral("S01|หนึ่ง")});
}

// Another workstation deletes the row while it is edited, or before it is
// deleted here: the update or delete finds no row, which is told; the
// edit keeps its mode and typing, and nothing is inserted instead.
void TestRegistryScreen::rowDeletedMeanwhile_data()
{
    QTest::addColumn<bool>("byCode");
    QTest::addColumn<QString>("command");
    QTest::newRow("keyed by AUTO, edit") << false << "btnEdit";
    QTest::newRow("keyed by a code, edit") << true << "btnEdit";
    QTest::newRow("keyed by AUTO, delete") << false << "btnDelete";
    QTest::newRow("keyed by a code, delete") << true << "btnDelete";
}

void TestRegistryScreen::rowDeletedMeanwhile()
{
    QFETCH(bool, byCode);
    QFETCH(QString, command);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name, cust_cre) values ('S01', 'หนึ่ง', 'สด'), ('S02', 'สอง', 'สด')");
    FIXTURE_SQL(f, "insert into type (type) values ('ยาน้ำ'), ('ยาเม็ด')");
    // The codes registry is keyed by CUST_NO, the drug types by AUTO.
    auto s = openRegistry(byCode ? codes() : drugTypes());
    const QString column = byCode ? QStringLiteral("CUST_NAME") : QStringLiteral("TYPE");
    const char* rows = byCode ? "select cust_no, cust_name from supply order by cust_no" : "select type from type order by type";
    if (command == QLatin1String("btnDelete")) {
        // Both rows are deleted, so whichever registry is open loses its current row, the first in
        // its order.
        FIXTURE_SQL(f, "delete from supply where cust_no = 'S01'");
        FIXTURE_SQL(f, "delete from type where type = 'ยาน้ำ'");
        // The rows as they were beforehand, to show that the delete changes nothing.
        const QStringList before = stored(f, rows);
        msgs.answer(true);
        click(*s, "btnDelete");
        QCOMPARE(msgs.texts().size(), 2);
        // The delete finds no row and tells it as Missing; the list is not read again, so it still
        // shows two rows.
        QVERIFY(tellsFailure(msgs.texts(ScriptedMessageService::Entry::Error).value(0), FailureKind::Missing));
        QCOMPARE(s->rowCount(), 2);
        QCOMPARE(stored(f, rows), before);
        return;
    }
    click(*s, "btnEdit");
    typeInto(*s, column, QStringLiteral("ใหม่"));
    // The row goes away after the edit has begun.
    FIXTURE_SQL(f, "delete from supply where cust_no = 'S01'");
    FIXTURE_SQL(f, "delete from type where type = 'ยาน้ำ'");
    const QStringList before = stored(f, rows);
    click(*s, "btnSave");

    // The update finds no row. The save-failure message is shown, the edit mode and the typing are
    // kept, Save stays enabled, and nothing is inserted in the row's place.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ ")});
    QCOMPARE(s->mode(), QStringLiteral("edit"));
    QCOMPARE(s->value(column).toString(), QStringLiteral("ใหม่"));
    QVERIFY(button(*s, "btnSave")->isEnabled());
    QCOMPARE(stored(f, rows), before);
}

// A duplicate check that cannot read (another workstation holds the file)
// proves nothing: it is told and Save stays disabled until a check reads.
void TestRegistryScreen::duplicateCheckThatCannotReadKeepsSaveBlocked()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    ShortBusyWait wait;
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name) values ('S01', 'หนึ่ง')");
    auto s = openRegistry(codes());
    QWidget* code = s->field(QStringLiteral("CUST_NO"));
    QWidget* name = s->field(QStringLiteral("CUST_NAME"));
    click(*s, "btnAdd");
    QTest::keyClicks(code, QStringLiteral("S02"));
    {
        // While the lock is held, reads fail as Busy.
        HeldLock lock(f);
        QVERIFY(lock.isHeld());
        QTest::keyClick(code, Qt::Key_Return); // leaves the field
        QCOMPARE(msgs.texts().size(), 1);
        // A check that cannot read is told as Busy, and Save stays disabled, since the check
        // proved nothing.
        QVERIFY(tellsFailure(msgs.texts(ScriptedMessageService::Entry::Error).value(0), FailureKind::Busy));
        QVERIFY(!button(*s, "btnSave")->isEnabled());
        QTRY_COMPARE(QApplication::focusWidget(), code);
    }
    // With the lock gone, leaving the field checks again; the check reads, finds no S02, and
    // enables Save without a message.
    name->setFocus();
    QVERIFY(button(*s, "btnSave")->isEnabled());
    QCOMPARE(msgs.texts().size(), 1);
    click(*s, "btnSave");
    QCOMPARE(stored(f, "select cust_no from supply order by cust_no"),
             (QStringList{QStringLiteral("S01"), QStringLiteral("S02")}));
}

// Refresh and a search by statement while another workstation holds the
// file: told, and the list and its current row stay as they were.
void TestRegistryScreen::listReadsThatFailChangeNothing()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    ShortBusyWait wait;
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into supply (cust_no, cust_name) values ('S01', 'หนึ่ง'), ('S02', 'สอง'), ('S03', 'Bangkok')");
    auto s = openRegistry(keyedCodes());
    s->setCurrentRow(1);
    {
        HeldLock lock(f);
        // Refresh under the lock fails as Busy. The old list, the cursor and the fields stay, and
        // listRead reports the list as not read.
        click(*s, "btnRefresh");
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY(tellsFailure(msgs.texts().value(0), FailureKind::Busy));
        QCOMPARE(listed(*s, QStringLiteral("CUST_NO")),
                 (QStringList{QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S03")}));
        QCOMPARE(s->currentRow(), 1);
        QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("สอง"));
        QVERIFY(!s->listRead());

        // A search that reads by statement fails the same way and leaves the cursor on row 1.
        click(*s, "btnSearch");
        keyText(s->findChild<QLineEdit*>(QStringLiteral("edSearch")), QStringLiteral("Bang"));
        QTest::keyClick(s->findChild<QLineEdit*>(QStringLiteral("edSearch")), Qt::Key_Return);
        QCOMPARE(msgs.texts().size(), 2);
        QVERIFY(tellsFailure(msgs.texts().value(1), FailureKind::Busy));
        QCOMPARE(s->currentRow(), 1);
    }
    click(*s, "btnRefresh");
    // Refresh after the lock is gone reads the list again and puts the cursor on row 0.
    QVERIFY(s->listRead());
    QCOMPARE(s->currentRow(), 0);
    QCOMPARE(msgs.texts().size(), 2);
}

// A page of the list that cannot be read is told; the cursor and the fields
// stay where they were, and the row then edited is the one shown.
void TestRegistryScreen::rowOfAKeyedListThatCannotBeReadIsNotEdited()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    ShortBusyWait wait;
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "with recursive n(i) as (select 1 union all select i + 1 from n where i < 450)"
                   " insert into supply (cust_no, cust_name, cust_cre, cust_disc) select 'S' || substr('000' || i, length('000' || i) - 3, 4),"
                   " 'ร้าน ' || i, 'สด', i from n");
    auto s = openRegistry(keyedCodes());
    // Row 39 is S0040, the last row of the first page.
    s->setCurrentRow(39);
    {
        HeldLock lock(f);
        // Last needs the final page, which cannot be read, so the fields still show row 40's name.
        click(*s, "btnLast");
        QCOMPARE(msgs.texts().size(), 1);
        QVERIFY(tellsFailure(msgs.texts().value(0), FailureKind::Busy));
        QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("ร้าน 40"));
        click(*s, "btnSearch");
        // The search reads by statement and fails as well: a second message, and the fields are
        // unchanged.
        keyText(s->findChild<QLineEdit*>(QStringLiteral("edSearch")), QStringLiteral("ร้าน 300"));
        QTest::keyClick(s->findChild<QLineEdit*>(QStringLiteral("edSearch")), Qt::Key_Return);
        QCOMPARE(msgs.texts().size(), 2);
        QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("ร้าน 40"));
    }
    // The search text stays in the panel, so OK repeats the search once the lock is gone and finds
    // S0300.
    click(*s, "btnSearchOk");
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0300"));
    click(*s, "btnNext");
    // Next and Edit load S0301, the row that is shown, not one left over from the failed reads.
    click(*s, "btnEdit");
    QCOMPARE(s->mode(), QStringLiteral("edit"));
    QCOMPARE(s->value(QStringLiteral("CUST_NAME")).toString(), QStringLiteral("ร้าน 301"));
    click(*s, "btnSave");
    // The save writes the row back as it was, with no new message.
    QCOMPARE(msgs.texts().size(), 2);
    QCOMPARE(stored(f, "select cust_name, cust_disc from supply where cust_no = 'S0301'"),
             QStringList{QStringLiteral("ร้าน 301|301")});
    QCOMPARE(s->value(QStringLiteral("CUST_NO")).toString(), QStringLiteral("S0301"));
}

// The check of a configuration finds each way it can disagree with its
// fields, its table, its list and its window.
void TestRegistryScreen::configurationFaults_data()
{
    QTest::addColumn<QString>("fault"); // empty: none
    QTest::addColumn<QString>("change");
    // Each other row breaks codes() in one way and expects that fault among those found.
    QTest::newRow("agreeing") << "" << "";
    QTest::newRow("update parameter of no field") << "the update parameter :pcust_nam has no value" << "update";
    // The insert uses the old-key parameter, which only an edit has a value for.
    QTest::newRow("insert of the edited key") << "the insert parameter :pocust_no has no value" << "insert key";
    QTest::newRow("delete parameter of no column") << "the delete parameter :pcust_nox has no value" << "delete";
    // Swapping two parameters puts each into the other's column, which is read by position in the
    // column list.
    QTest::newRow("insert into another column") << "the insert puts :pcust_name into cust_no" << "insert order";
    QTest::newRow("update of another column") << "the update sets cust_name from :pcust_cre" << "update column";
    // A field whose column the supply table does not have.
    QTest::newRow("field of no column") << "the field CUST_NOPE is no column of the table" << "field";
    // listColumns leaves out cust_cre, the column of a field.
    QTest::newRow("field not in the list") << "the field CUST_CRE is not in the list" << "list";
    // A field whose column the insert never writes.
    QTest::newRow("field not written") << "the insert does not write the field CUST_TEL" << "unwritten";
    QTest::newRow("key of no field") << "the key CUST_FAX is no field" << "key";
    QTest::newRow("enter chain of nothing") << "the enter chain names btnSaev, no field or widget" << "chain";
}

void TestRegistryScreen::configurationFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, change);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    RegistryConfig c = codes();
    if (change == QLatin1String("update")) c.updateSql.replace(QStringLiteral(":pcust_name"), QStringLiteral(":pcust_nam"));
    if (change == QLatin1String("insert key"))
        c.insertSql.replace(QStringLiteral("values (:pcust_no"), QStringLiteral("values (:pocust_no"));
    if (change == QLatin1String("delete")) c.deleteSql.replace(QStringLiteral(":pcust_no"), QStringLiteral(":pcust_nox"));
    if (change == QLatin1String("insert order"))
        c.insertSql.replace(QStringLiteral("(:pcust_no,:pcust_name"), QStringLiteral("(:pcust_name,:pcust_no"));
    if (change == QLatin1String("update column"))
        c.updateSql.replace(QStringLiteral("cust_name=:pcust_name"), QStringLiteral("cust_name=:pcust_cre"));
    if (change == QLatin1String("field")) c.fields.append({.column = QStringLiteral("CUST_NOPE")});
    if (change == QLatin1String("list")) c.listColumns = QStringLiteral("cust_no, cust_name, cust_disc, cust_group");
    if (change == QLatin1String("unwritten")) c.fields.append({.column = QStringLiteral("CUST_TEL")});
    if (change == QLatin1String("key")) c.key = QStringLiteral("CUST_FAX");
    if (change == QLatin1String("chain")) c.enterChains = {{QStringLiteral("CUST_NO"), QStringLiteral("btnSaev")}};
    auto s = openRegistry(c);
    // A fault is looked for in the list found, so one change may bring other faults with it.
    const QStringList faults = s->configurationFaults();
    // With codes() unchanged, no fault at all is found.
    if (fault.isEmpty())
        QCOMPARE(faults, QStringList());
    else
        QVERIFY2(faults.contains(fault), qPrintable(faults.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestRegistryScreen)
#include "test_registryscreen.moc"
