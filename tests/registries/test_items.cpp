// The item registry driven through its widgets against a fresh database:
// its checks and messages, the duplicate code, the EAN-13 option, add as
// copy, the Enter order, the lists and the stock on hand shown; stored
// codes longer than the field, price levels holding nothing, and reads
// while another workstation holds the file.

#include "platform/barcode/barcode.h"
#include "platform/barcode/barcodewidget.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/registryscreen.h"
#include "registries/items.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Builds the registry screen with NewItemRegistry, which the unique_ptr then owns, and shows and
// activates it. The wait matters because focus checks through QApplication::focusWidget need an
// active window. A timeout only warns, so the screen is still returned and the assertion that
// later fails is the one reported.
std::unique_ptr<RegistryScreen> open()
{
    std::unique_ptr<RegistryScreen> s(NewItemRegistry());
    s->show();
    s->activateWindow();
    if (!QTest::qWaitForWindowActive(s.get())) qWarning("the item registry did not become active");
    return s;
}

// Whether the focus is in the field (a drop-down list or its text).
bool focusIn(RegistryScreen& s, const QString& column)
{
    // Gives false when nothing has focus or the column names no field. The isAncestorOf test
    // counts a combo box's inner line edit as being in the field.
    QWidget* f = QApplication::focusWidget();
    QWidget* field = s.field(column);
    return f && field && (f == field || field->isAncestorOf(f));
}

// Reads the stock label's text, so an empty string means no quantity is shown. Tests compare it
// with "" during add and after a failed read.
QString stockShown(RegistryScreen& s) { return s.findChild<QLabel*>(QStringLiteral("lblStock"))->text(); }

// Two items; A1 received 10, sold 3, dispensed 2 with an empty base.
void seed(const DataFolderFixture& f)
{
    // Seeds two items whose stock the tests below work out. A1 has no base (null pro_total) and
    // moves by posted lines only: received 10, sold 3 and dispensed 2, so it shows 5. B2 has a
    // base of 12.5 and only an unposted line, so it shows 12.5.
    FIXTURE_SQL(f, "insert into product (pro_no, pro_name, pro_unit, pro_group, how_type, cut_stock, tax_rate, pro_bprice,"
                   " pro_sprice, pro_sp2, pro_sp3, pro_sp4, pro_sp5, pro_rorder, warn_term, how_to_1, how_to_2, how_to_3,"
                   " how_to_4, rem, pro_total) values"
                   " ('A1', 'พาราเซตามอล', 'เม็ด', 'D', 'ยาเม็ด', '1', 7, 0.5, 1.5, 1.4, 1.3, 1.2, 1.1, 100, '30 ว.',"
                   "  'ครึ่งเม็ด', '1 เม็ด', '2 เม็ด', 'หลังอาหาร', 'แก้ปวด ลดไข้', null),"
                   " ('B2', 'ค่าตรวจ', 'ครั้ง', 'T', '', '0', 0, 0, 200, 200, 200, 200, 200, 0, '', '', '', '', '', '', 12.5)");
    // Only the first receipt counts. The 99 line has stk_post 0, and the expected stock of 5 shows
    // it is left out.
    FIXTURE_SQL(f, "insert into order1 (inv_no, pro_no, pro_qty, stk_post) values ('R1', 'A1', 10, 2), ('R1', 'A1', 99, 0)");
    FIXTURE_SQL(f, "insert into invoice1 (inv_no, pro_no, pro_qty, stk_post) values ('I1', 'A1', 3, 1)");
    // B2's service line has stk_post 0. That is why B2's stock stays at its base of 12.5 in
    // stockFollowsTheCurrentItem.
    FIXTURE_SQL(f, "insert into service1 (serv_no, spr_no, qty, stk_post) values ('V1', 'A1', 2, 1), ('V1', 'B2', 1, 0)");
}

// Lists the same columns as seed's insert, without pro_total. Rows read with it compare as one
// '|'-joined string, so a single comparison checks every column in this order. Callers add a where
// or order clause to it.
const char* const kProductColumns =
    "select pro_no, pro_name, pro_unit, pro_group, how_type, cut_stock, tax_rate, pro_bprice, pro_sprice, pro_sp2,"
    " pro_sp3, pro_sp4, pro_sp5, pro_rorder, warn_term, how_to_1, how_to_2, how_to_3, how_to_4, rem from product";

} // namespace

// Each slot is one Qt Test case, and each *_data slot feeds rows to the slot of the same name
// through QFETCH. Every case builds its own DataFolderFixture and ScriptedMessageService. Because
// of that, no database rows or recorded messages carry over from one case to the next.
class TestItems : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnFirstItemWithListsAndStock();
    void stockFollowsTheCurrentItem();
    void saveChecks_data();
    void saveChecks();
    void addPutsDefaultsAndSavesEveryColumn();
    void priceOrQuantityNotANumberStopsQuietly();
    void duplicateCodeWhileAdding();
    void duplicateCodeWhileEditing();
    void editMayChangeTheCode();
    void ean13CheckDigit_data();
    void ean13CheckDigit();
    void ean13OnTheFinalCode();
    void addAsCopy();
    void enterOrder();
    void salePriceFillsPriceLevelsOnlyWhileAdding_data();
    void salePriceFillsPriceLevelsOnlyWhileAdding();
    void deleteAsksAndLeavesOtherRows();
    void searchPanel_data();
    void searchPanel();
    void storedCodeLongerThanTheFieldStaysWhole();
    void priceLevelsHoldingNothingDoNotBlockASave_data();
    void priceLevelsHoldingNothingDoNotBlockASave();
    void stockThatCannotBeReadShowsNothing();
    void listsAreReadOnceTheFileIsFree();
};

// Seeds the items and also the type and how tables, so the drop-down lists have entries to load on
// open.
void TestItems::opensOnFirstItemWithListsAndStock()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    FIXTURE_SQL(f, "insert into type (type) values ('ยาน้ำ'), ('ยาเม็ด')");
    FIXTURE_SQL(f, "insert into how (how_to) values ('2 ช้อนชา'), ('1 ช้อนชา')");
    auto s = open();
    // The title is compared exactly, including its leading space.
    QCOMPARE(s->windowTitle(), QStringLiteral(" ค่าตรวจ - รักษา - ยา - เวชภัณฑ์"));
    // The screen must open on A1, the first seeded item, in normal (browse) mode.
    QCOMPARE(s->objectName(), QStringLiteral("TRef_Part_Sql"));
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    QCOMPARE(s->value(QStringLiteral("PRO_NO")).toString(), QStringLiteral("A1"));
    // Numbers in their general form.
    QCOMPARE(s->value(QStringLiteral("PRO_BPRICE")).toString(), QStringLiteral("0.5"));
    QCOMPARE(s->value(QStringLiteral("TAX_RATE")).toString(), QStringLiteral("7"));
    QCOMPARE(s->value(QStringLiteral("REM")).toString(), QStringLiteral("แก้ปวด ลดไข้"));
    QCOMPARE(s->findChild<QLabel*>(QStringLiteral("lblUnitEcho"))->text(), QStringLiteral("เม็ด"));
    // 5 = 10 received − 3 sold − 2 dispensed. A1's null base adds nothing, and the unposted 99 is
    // ignored.
    QCOMPARE(stockShown(*s), QStringLiteral("5"));

    // Lists from their tables in their order, the shown item's text kept.
    auto* types = qobject_cast<QComboBox*>(s->field(QStringLiteral("HOW_TYPE")));
    // The type list holds both rows of the type table, while the current text comes from A1's
    // how_type.
    QCOMPARE(types->count(), 2);
    QCOMPARE(types->itemText(0), QStringLiteral("ยาน้ำ"));
    QCOMPARE(types->currentText(), QStringLiteral("ยาเม็ด"));
    // The three dose lists are filled from the how table. '1 ช้อนชา' comes first although it was
    // inserted second, so insertion order alone does not set the list order.
    for (const char* dose : {"HOW_TO_1", "HOW_TO_2", "HOW_TO_3"}) {
        auto* combo = qobject_cast<QComboBox*>(s->field(QString::fromLatin1(dose)));
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(0), QStringLiteral("1 ช้อนชา"));
    }
    // A1's HOW_TO_3 value is in no list entry, yet the field still shows it as its text.
    QCOMPARE(s->value(QStringLiteral("HOW_TO_3")).toString(), QStringLiteral("2 เม็ด"));
    auto* warranty = qobject_cast<QComboBox*>(s->field(QStringLiteral("WARN_TERM")));
    // The warranty list is not read from any table seeded here. Its first entry is empty, and
    // entries 3 and 16 are pinned, so it holds at least 17 entries.
    QCOMPARE(warranty->itemText(0), QString());
    QCOMPARE(warranty->itemText(3), QStringLiteral("30 ว."));
    QCOMPARE(warranty->itemText(16), QStringLiteral("3 ป."));
    // Browse: fields read-only, lists closed to the focus.
    QVERIFY(fieldEdit(*s, QStringLiteral("PRO_NAME"))->isReadOnly());
    // In browse the lists are disabled, Add Copy is available and Save is not.
    QVERIFY(!types->isEnabled());
    QVERIFY(pushButton(*s, "btnAddCopy")->isEnabled());
    QVERIFY(!pushButton(*s, "btnSave")->isEnabled());
    // A clean open must post no message at all.
    QVERIFY(msgs.texts().isEmpty());
}

// Checks that the stock label is read again for whichever item is current, not kept from an
// earlier read.
void TestItems::stockFollowsTheCurrentItem()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    auto s = open();
    QCOMPARE(stockShown(*s), QStringLiteral("5"));
    // Next moves from A1 to B2, the second seeded item.
    click(*s, "btnNext");
    QCOMPARE(stockShown(*s), QStringLiteral("12.5")); // its base only; the unposted line does not count
    QCOMPARE(s->findChild<QLabel*>(QStringLiteral("lblUnitEcho"))->text(), QStringLiteral("ครั้ง"));

    // A line saved elsewhere shows when the item is shown again.
    FIXTURE_SQL(f, "insert into service1 (serv_no, spr_no, qty, stk_post) values ('V2', 'A1', 4, 1)");
    click(*s, "btnPrior");
    // The service line of 4 was inserted after the screen opened. Showing 1 (= 5 − 4) proves the
    // stock is recomputed when A1 is shown again.
    QCOMPARE(stockShown(*s), QStringLiteral("1"));

    // Add clears it; cancel returns to the item that was current.
    click(*s, "btnAdd");
    // During add no stock is shown (an empty label, not 0). Cancel then restores A1 and reads its
    // stock again.
    QCOMPARE(stockShown(*s), QString());
    click(*s, "btnCancel");
    QCOMPARE(s->value(QStringLiteral("PRO_NO")).toString(), QStringLiteral("A1"));
    QCOMPARE(stockShown(*s), QStringLiteral("1"));
}

// Each row types a code, a cut-stock flag and a tax rate into a new item and clicks Save. An empty
// message means the row must be saved. Otherwise the message is expected, nothing is stored, and
// focus lands on the widget named by focus ("ed_" + column).
void TestItems::saveChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("cutStock");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("focus");
    const QString badTax = QStringLiteral("ภาษีไม่ถูกต้อง...");
    const QString incomplete = QStringLiteral("ข้อมูลไม่ครบ ....");
    // Tax rates of "7.0", "10" and empty are all refused, even though "7.0" equals 7 as a number.
    QTest::newRow("tax 7.0") << "C3" << "1" << "7.0" << badTax << "ed_TAX_RATE";
    QTest::newRow("tax 10") << "C3" << "1" << "10" << badTax << "ed_TAX_RATE";
    QTest::newRow("tax empty") << "C3" << "1" << "" << badTax << "ed_TAX_RATE";
    // With no code, a tax of "07" still gives the tax message rather than the incomplete message.
    // So the tax check runs before the code check.
    QTest::newRow("tax before the code") << "" << "1" << "07" << badTax << "ed_TAX_RATE";
    QTest::newRow("no code") << "" << "1" << "7" << incomplete << "ed_PRO_NO";
    // A missing cut-stock flag is reported with the incomplete message, but focus goes to the code
    // field, not to the cut-stock field.
    QTest::newRow("no cut-stock") << "C3" << "" << "0" << incomplete << "ed_PRO_NO";
    // Only these two rows save: tax 0 with cut-stock 0, and tax 7 with cut-stock 1.
    QTest::newRow("tax 0") << "C3" << "0" << "0" << "" << "";
    QTest::newRow("tax 7") << "C3" << "1" << "7" << "" << "";
}

// Runs one saveChecks_data row against an empty database, so no duplicate code can interfere.
void TestItems::saveChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, cutStock);
    QFETCH(QString, tax);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = open();
    click(*s, "btnAdd");
    typeInto(*s, QStringLiteral("PRO_NO"), code);
    typeInto(*s, QStringLiteral("PRO_NAME"), QStringLiteral("ผ้าก๊อซ"));
    typeInto(*s, QStringLiteral("CUT_STOCK"), cutStock);
    typeInto(*s, QStringLiteral("TAX_RATE"), tax);
    click(*s, "btnSave");

    // stored returns each row as its values joined by '|'. The saved row for "tax 7" therefore
    // reads "C3|1|7".
    const QStringList rows = stored(f, "select pro_no, cut_stock, tax_rate from product");
    if (message.isEmpty()) {
        QVERIFY(msgs.texts().isEmpty());
        // The tax comes back as the text that was typed, so "0" and "7" round-trip unchanged.
        QCOMPARE(rows, QStringList{code + QLatin1Char('|') + cutStock + QLatin1Char('|') + tax});
        QCOMPARE(s->mode(), QStringLiteral("normal"));
        return;
    }
    QCOMPARE(msgs.texts(), QStringList{message});
    QCOMPARE(rows, QStringList());
    QCOMPARE(s->mode(), QStringLiteral("add"));
    // A refused save keeps add mode and moves focus to the field named for the first failed check.
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

// Starts add after seeding, so the field values of A1, the item shown, can be seen to carry over
// or not.
void TestItems::addPutsDefaultsAndSavesEveryColumn()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    auto s = open();
    click(*s, "btnAdd");
    // Add puts focus in the code field and clears the text fields.
    QVERIFY(focusIn(*s, QStringLiteral("PRO_NO")));
    const QStringList empty = {"PRO_NO", "PRO_NAME", "PRO_UNIT", "PRO_GROUP", "HOW_TYPE", "REM",
                               "HOW_TO_1", "HOW_TO_2", "HOW_TO_3"};
    for (const QString& column : empty) QCOMPARE(s->value(column).toString(), QString());
    // Default values: cut-stock 1, tax 7, prices 0, reorder quantity 1.
    QCOMPARE(s->value(QStringLiteral("CUT_STOCK")).toString(), QStringLiteral("1"));
    QCOMPARE(s->value(QStringLiteral("TAX_RATE")).toString(), QStringLiteral("7"));
    QCOMPARE(s->value(QStringLiteral("PRO_BPRICE")).toString(), QStringLiteral("0"));
    QCOMPARE(s->value(QStringLiteral("PRO_SPRICE")).toString(), QStringLiteral("0"));
    QCOMPARE(s->value(QStringLiteral("PRO_SP4")).toString(), QStringLiteral("0"));
    QCOMPARE(s->value(QStringLiteral("PRO_RORDER")).toString(), QStringLiteral("1"));
    // The time of use and the warranty keep the values of the item shown before.
    QCOMPARE(s->value(QStringLiteral("HOW_TO_4")).toString(), QStringLiteral("หลังอาหาร"));
    // Unlike the fields cleared above, HOW_TO_4 and WARN_TERM keep A1's values.
    QCOMPARE(s->value(QStringLiteral("WARN_TERM")).toString(), QStringLiteral("30 ว."));

    // The code is typed in lower case and is stored as "a0", so it is not case-folded.
    typeInto(*s, QStringLiteral("PRO_NO"), QStringLiteral("a0"));
    typeInto(*s, QStringLiteral("PRO_NAME"), QStringLiteral("ยาแก้ไอ"));
    typeInto(*s, QStringLiteral("PRO_UNIT"), QStringLiteral("ขวด"));
    typeInto(*s, QStringLiteral("PRO_GROUP"), QStringLiteral("D"));
    typeInto(*s, QStringLiteral("HOW_TYPE"), QStringLiteral("ยาน้ำ"));
    // The remark is typed with spaces around it and a trailing newline. The stored row shows it
    // trimmed.
    typeInto(*s, QStringLiteral("REM"), QStringLiteral("  บรรเทาอาการไอ \n"));
    typeInto(*s, QStringLiteral("HOW_TO_1"), QStringLiteral("1/2 ช้อนชา"));
    typeInto(*s, QStringLiteral("HOW_TO_2"), QStringLiteral("1 ช้อนชา"));
    typeInto(*s, QStringLiteral("HOW_TO_3"), QStringLiteral("2 ช้อนชา"));
    typeInto(*s, QStringLiteral("PRO_BPRICE"), QStringLiteral("20.25"));
    typeInto(*s, QStringLiteral("PRO_SPRICE"), QStringLiteral("45"));
    typeInto(*s, QStringLiteral("PRO_RORDER"), QStringLiteral("12"));
    typeInto(*s, QStringLiteral("WARN_TERM"), QStringLiteral("2 ป."));
    // The unit label follows the unit field before anything is saved.
    QCOMPARE(s->findChild<QLabel*>(QStringLiteral("lblUnitEcho"))->text(), QStringLiteral("ขวด"));
    click(*s, "btnSave");

    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    // The price levels stay 0 even though the sale price is 45. No Enter is pressed in the sale
    // field here, and the filling on Enter is covered by salePriceFillsPriceLevelsOnlyWhileAdding.
    QCOMPARE(stored(f, QString::fromLatin1(kProductColumns) + QStringLiteral(" where pro_no = 'a0'")),
             QStringList{QStringLiteral("a0|ยาแก้ไอ|ขวด|D|ยาน้ำ|1|7|20.25|45|0|0|0|0|12|2 ป.|1/2 ช้อนชา|1 ช้อนชา|"
                                        "2 ช้อนชา|หลังอาหาร|บรรเทาอาการไอ")});
    // The new item is current (found by its code), with its stock.
    QCOMPARE(s->rowValue(QStringLiteral("PRO_NO")).toString(), QStringLiteral("a0"));
    QCOMPARE(s->value(QStringLiteral("PRO_NAME")).toString(), QStringLiteral("ยาแก้ไอ"));
    // The new item has no stock lines, so its stock shows "0", not the empty label seen during
    // add.
    QCOMPARE(stockShown(*s), QStringLiteral("0"));
}

// A non-numeric reorder quantity stops the save without posting any message.
void TestItems::priceOrQuantityNotANumberStopsQuietly()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = open();
    click(*s, "btnAdd");
    typeInto(*s, QStringLiteral("PRO_NO"), QStringLiteral("X1"));
    // With "ten" the save posts nothing, add mode stays, and the product table stays empty.
    typeInto(*s, QStringLiteral("PRO_RORDER"), QStringLiteral("ten"));
    click(*s, "btnSave");
    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(s->mode(), QStringLiteral("add"));
    QCOMPARE(stored(f, "select pro_no from product"), QStringList());
    // Correcting only the quantity is enough: the code typed earlier is kept and the row saves.
    typeInto(*s, QStringLiteral("PRO_RORDER"), QStringLiteral("10"));
    click(*s, "btnSave");
    QCOMPARE(stored(f, "select pro_no, pro_rorder from product"), QStringList{QStringLiteral("X1|10")});
}

// B2 is already seeded, so entering it as a new code must be refused at the moment the code field
// is left with Enter.
void TestItems::duplicateCodeWhileAdding()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    auto s = open();
    QWidget* code = s->field(QStringLiteral("PRO_NO"));
    click(*s, "btnAdd");
    QTest::keyClicks(code, QStringLiteral("B2"));
    // Enter in the code field runs the duplicate lookup, before Save is ever clicked.
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("รหัสข้อมูลซ้ำ ...")});
    QVERIFY(!pushButton(*s, "btnSave")->isEnabled());
    // QTRY_VERIFY polls because focus may only come back to the code field after the event loop
    // has run.
    QTRY_VERIFY(focusIn(*s, QStringLiteral("PRO_NO")));

    // Save stays disabled until a free code is typed and the field is left.
    typeInto(*s, QStringLiteral("PRO_NO"), QStringLiteral("B3"));
    // Typing a free code does not by itself enable Save; it takes leaving the field.
    QVERIFY(!pushButton(*s, "btnSave")->isEnabled());
    QTest::keyClick(code, Qt::Key_Return);
    // Leaving the code field with a free code moves on to the name, enables Save and posts no
    // second message.
    QVERIFY(focusIn(*s, QStringLiteral("PRO_NAME")));
    QVERIFY(pushButton(*s, "btnSave")->isEnabled());
    QCOMPARE(msgs.texts().size(), 1);
    click(*s, "btnSave");
    QCOMPARE(stored(f, "select pro_no from product order by pro_no"),
             (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("B3")}));
}

// In edit, the duplicate check runs when focus leaves the code field, but only if the code differs
// from the item's own.
void TestItems::duplicateCodeWhileEditing()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    auto s = open();
    QWidget* code = s->field(QStringLiteral("PRO_NO"));
    QWidget* name = s->field(QStringLiteral("PRO_NAME"));
    click(*s, "btnEdit");
    // Leaving the code unchanged checks nothing.
    code->setFocus();
    // Moving focus in and out of the unchanged code "A1" posts nothing, although A1 exists in the
    // table.
    name->setFocus();
    QVERIFY(msgs.texts().isEmpty());

    // Another item's code is told, and Save stays; the store refuses it quietly.
    typeInto(*s, QStringLiteral("PRO_NO"), QStringLiteral("B2"));
    // After the code is changed to B2, leaving the field posts the edit-mode message, whose text
    // differs from the one in add.
    code->setFocus();
    name->setFocus();
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("รหัสข้อมูลซ้ำ กับข้อมูลที่มีอยู่แล้ว...")});
    QTRY_VERIFY(focusIn(*s, QStringLiteral("PRO_NO")));
    // Save stays enabled here, unlike in add.
    QVERIFY(pushButton(*s, "btnSave")->isEnabled());
    // Save is clicked anyway. It posts no further message, stays in edit mode and leaves both
    // stored rows unchanged.
    click(*s, "btnSave");
    QCOMPARE(msgs.texts().size(), 1);
    QCOMPARE(s->mode(), QStringLiteral("edit"));
    QCOMPARE(stored(f, "select pro_no, pro_name from product order by pro_no"),
             (QStringList{QStringLiteral("A1|พาราเซตามอล"), QStringLiteral("B2|ค่าตรวจ")}));
}

// Edit renames A1 to Z9 and sets its sale price to 2.
void TestItems::editMayChangeTheCode()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    // C5 is inserted without prices and reads back as 0|0. It checks that the edit touches only
    // the current row.
    FIXTURE_SQL(f, "insert into product (pro_no, pro_name, cut_stock, tax_rate) values ('C5', 'ถุงมือ', '1', 7)");
    auto s = open();
    click(*s, "btnEdit");
    typeInto(*s, QStringLiteral("PRO_NO"), QStringLiteral("Z9"));
    typeInto(*s, QStringLiteral("PRO_SPRICE"), QStringLiteral("2"));
    click(*s, "btnSave");
    QVERIFY(msgs.texts().isEmpty());
    // In edit, the sale price does not refill the levels: Z9 keeps A1's pro_sp2 of 1.4.
    QCOMPARE(stored(f, "select pro_no, pro_sprice, pro_sp2 from product order by pro_no"),
             (QStringList{QStringLiteral("B2|200|200"), QStringLiteral("C5|0|0"), QStringLiteral("Z9|2|1.4")}));
    // The edited item is current again, under its new code; the lines that
    // moved its stock keep the former code.
    QCOMPARE(s->rowValue(QStringLiteral("PRO_NO")).toString(), QStringLiteral("Z9"));
    QCOMPARE(s->value(QStringLiteral("PRO_NAME")).toString(), QStringLiteral("พาราเซตามอล"));
    // Z9 shows stock 0 because the seeded lines still name A1.
    QCOMPARE(stockShown(*s), QStringLiteral("0"));
}

// Each row types a code with the EAN-13 option on or off, presses Enter, and expects the code
// shown afterwards.
void TestItems::ean13CheckDigit_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("code"); // after Enter
    const QString twelve = QStringLiteral("885123456789");
    const QString valid = twelve + QString::number(Ean13CheckDigit(twelve));
    // Adding 1 modulo 10 always gives a digit other than the check digit. For example, a check
    // digit of 9 gives 0.
    const QString wrong = twelve + QString::number((Ean13CheckDigit(twelve) + 1) % 10);
    QTest::newRow("on: wrong check digit replaced") << true << wrong << valid;
    QTest::newRow("on: right check digit kept") << true << valid << valid;
    QTest::newRow("on: twelve digits get it appended") << true << twelve << valid;
    // With the option on, an eight-digit code is left as typed. Only the twelve- and
    // thirteen-digit rows are completed or corrected.
    QTest::newRow("on: eight digits as typed") << true << "88512345" << "88512345";
    // Thirteen characters with letters are left as typed.
    QTest::newRow("on: thirteen characters not all digits") << true << "88512345678AB" << "88512345678AB";
    QTest::newRow("off: wrong check digit stays") << false << wrong << wrong;
    QTest::newRow("off: twelve digits stay") << false << twelve << twelve;
}

// Runs one row in an empty database, so no duplicate lookup can change the code.
void TestItems::ean13CheckDigit()
{
    QFETCH(bool, option);
    QFETCH(QString, typed);
    QFETCH(QString, code);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    auto s = open();
    // The option is off when the screen opens; on-rows turn it on before Add.
    QVERIFY(s->findChild<QRadioButton*>(QStringLiteral("rbEanOff"))->isChecked());
    if (option) s->findChild<QRadioButton*>(QStringLiteral("rbEanOn"))->click();
    click(*s, "btnAdd");
    QWidget* field = s->field(QStringLiteral("PRO_NO"));
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(s->value(QStringLiteral("PRO_NO")).toString(), code);
    QVERIFY(focusIn(*s, QStringLiteral("PRO_NAME")));
    // Only the "AB" row contains an 'A'. So ean is true exactly for the twelve- and thirteen-digit
    // codes among the rows, whether the option is on or off.
    const bool ean = (code.size() == 12 || code.size() == 13) && !code.contains(QLatin1Char('A'));
    if (option && ean) QVERIFY(IsValidEan13(code));
    // The symbol drawn is the code's EAN-13 when it is one.
    auto* symbol = s->findChild<BarcodeWidget*>(QStringLiteral("barcode"));
    // The symbol is compared with WithEan13CheckDigit of the code shown, in both on and off rows.
    // For eight digits or letters no text is encoded.
    QCOMPARE(symbol->encodedText(), ean ? WithEan13CheckDigit(code) : QString());

    // The code as completed on Enter is what gets stored, and no message is posted along the way.
    click(*s, "btnSave");
    QCOMPARE(stored(f, "select pro_no from product"), QStringList{code});
    QVERIFY(msgs.texts().isEmpty());
}

// The check digit goes in before the code is looked up, so the code that
// would be saved is the one checked.
void TestItems::ean13OnTheFinalCode()
{
    // The stored row already holds twelve digits plus their correct check digit.
    DataFolderFixture f;
    ScriptedMessageService msgs;
    const QString twelve = QStringLiteral("885123456789");
    const QString existing = WithEan13CheckDigit(twelve);
    // The code is bound as a named parameter rather than written into the SQL text.
    FIXTURE_SQL(f, "insert into product (pro_no, pro_name) values (:c, 'มีแล้ว')", {"c", existing});
    auto s = open();
    s->findChild<QRadioButton*>(QStringLiteral("rbEanOn"))->click();
    click(*s, "btnAdd");
    QWidget* field = s->field(QStringLiteral("PRO_NO"));
    // Adding 5 modulo 10 always gives a wrong check digit. For example, a check digit of 7 makes
    // the typed code end in 2.
    QTest::keyClicks(field, twelve + QString::number((existing.at(12).digitValue() + 5) % 10));
    QTest::keyClick(field, Qt::Key_Return);
    // The typed digit is first replaced by the correct one, and that final code is found as a
    // duplicate, so Save stays disabled.
    QCOMPARE(s->value(QStringLiteral("PRO_NO")).toString(), existing);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("รหัสข้อมูลซ้ำ ...")});
    QVERIFY(!pushButton(*s, "btnSave")->isEnabled());
}

// Add Copy enters add mode with every field taken from A1, its code included.
void TestItems::addAsCopy()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    auto s = open();
    QCOMPARE(pushButton(*s, "btnAddCopy")->text(), QStringLiteral("เพิ่ม Copy ข้อมูล"));
    click(*s, "btnAddCopy");
    QCOMPARE(s->mode(), QStringLiteral("add"));
    QVERIFY(focusIn(*s, QStringLiteral("PRO_NO")));
    // The code, a dose and a hidden price level are all carried over, while the stock label is
    // cleared as in a plain add.
    QCOMPARE(s->value(QStringLiteral("PRO_NO")).toString(), QStringLiteral("A1"));
    QCOMPARE(s->value(QStringLiteral("HOW_TO_2")).toString(), QStringLiteral("1 เม็ด"));
    QCOMPARE(s->value(QStringLiteral("PRO_SP3")).toString(), QStringLiteral("1.3"));
    // Add Copy is disabled once add mode is on.
    QCOMPARE(stockShown(*s), QString());
    QVERIFY(!pushButton(*s, "btnAddCopy")->isEnabled());

    // The copied code is taken; the user gives the copy its own.
    QWidget* code = s->field(QStringLiteral("PRO_NO"));
    // Enter on the unchanged copied code gives the duplicate message, as it would for a code typed
    // by hand.
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("รหัสข้อมูลซ้ำ ...")});
    QTRY_VERIFY(focusIn(*s, QStringLiteral("PRO_NO")));
    typeInto(*s, QStringLiteral("PRO_NO"), QStringLiteral("A2"));
    QTest::keyClick(code, Qt::Key_Return);
    typeInto(*s, QStringLiteral("PRO_NAME"), QStringLiteral("พาราเซตามอล 500"));
    click(*s, "btnSave");

    QCOMPARE(msgs.texts().size(), 1);
    const QStringList rows = stored(f, QString::fromLatin1(kProductColumns) + QStringLiteral(" where pro_no like 'A%' order by pro_no"));
    QCOMPARE(rows.size(), 2);
    // Replacing A1's code and name in its joined row must give A2's row. That proves every other
    // column, from prices to remark, was copied.
    QCOMPARE(rows.at(1), QString(rows.at(0)).replace(QStringLiteral("A1|พาราเซตามอล|"), QStringLiteral("A2|พาราเซตามอล 500|")));
    QCOMPARE(s->rowValue(QStringLiteral("PRO_NO")).toString(), QStringLiteral("A2"));
    QCOMPARE(stored(f, "select count(*) from product"), QStringList{QStringLiteral("3")});
}

// Only the type table is seeded, and the code N1 is free, so Enter never meets a duplicate
// message.
void TestItems::enterOrder()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into type (type) values ('ยาน้ำ'), ('ยาเม็ด')");
    auto s = open();
    click(*s, "btnAdd");
    QWidget* code = s->field(QStringLiteral("PRO_NO"));
    QTest::keyClicks(code, QStringLiteral("N1"));

    // Enter moves through the text fields in this order. After CUT_STOCK it returns to HOW_TYPE,
    // not on to the tax rate.
    const QStringList order = {"PRO_NO", "PRO_NAME", "PRO_UNIT", "PRO_GROUP", "HOW_TYPE", "REM", "HOW_TO_1",
                               "HOW_TO_2", "HOW_TO_3", "HOW_TO_4", "CUT_STOCK", "HOW_TYPE"};
    for (int i = 0; i + 1 < order.size(); ++i) {
        QVERIFY2(focusIn(*s, order.at(i)), qPrintable(order.at(i)));
        // Enter is sent to whichever widget has focus, so a combo box's inner editor gets it the
        // way a user's key press would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(focusIn(*s, order.at(i + 1)), qPrintable(QStringLiteral("after ") + order.at(i)));
    }
    // The price fields form their own chain, from tax through warranty and then back to the code.
    const QStringList prices = {"TAX_RATE", "PRO_BPRICE", "PRO_SPRICE", "PRO_RORDER", "WARN_TERM", "PRO_NO"};
    s->field(prices.first())->setFocus();
    for (int i = 0; i + 1 < prices.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY2(focusIn(*s, prices.at(i + 1)), qPrintable(QStringLiteral("after ") + prices.at(i)));
    }

    // Choosing an entry of a list moves on the same way.
    auto* types = qobject_cast<QComboBox*>(s->field(QStringLiteral("HOW_TYPE")));
    types->setFocus();
    types->setCurrentIndex(0);
    // activated is emitted as a user's choice in the list would emit it. Focus then moves past the
    // list to REM, and the chosen entry becomes the value.
    Q_EMIT types->activated(0);
    QVERIFY(focusIn(*s, QStringLiteral("REM")));
    QCOMPARE(s->value(QStringLiteral("HOW_TYPE")).toString(), QStringLiteral("ยาน้ำ"));
    QVERIFY(msgs.texts().isEmpty());
}

// Enter in the sale field copies the sale price into levels 2 to 5 during add only. An empty price
// gives 0s, and edit keeps A1's seeded levels.
void TestItems::salePriceFillsPriceLevelsOnlyWhileAdding_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("levels");
    QTest::newRow("add") << "btnAdd" << "35.5" << "35.5|35.5|35.5|35.5";
    QTest::newRow("add, empty price") << "btnAdd" << "" << "0|0|0|0";
    QTest::newRow("edit") << "btnEdit" << "35.5" << "1.4|1.3|1.2|1.1";
}

// Enter in the sale field is what triggers the copy, and it moves focus on to the reorder
// quantity.
void TestItems::salePriceFillsPriceLevelsOnlyWhileAdding()
{
    QFETCH(QString, command);
    QFETCH(QString, price);
    QFETCH(QString, levels);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    auto s = open();
    click(*s, command.toLatin1().constData());
    // Add gets a fresh code P1. In the edit row the screen stays on seeded A1, whose levels are
    // 1.4 to 1.1.
    if (command == QLatin1String("btnAdd")) typeInto(*s, QStringLiteral("PRO_NO"), QStringLiteral("P1"));
    QWidget* sale = s->field(QStringLiteral("PRO_SPRICE"));
    sale->setFocus();
    typeInto(*s, QStringLiteral("PRO_SPRICE"), price);
    QTest::keyClick(sale, Qt::Key_Return);
    QVERIFY(focusIn(*s, QStringLiteral("PRO_RORDER")));
    QStringList shown;
    for (const char* level : {"PRO_SP2", "PRO_SP3", "PRO_SP4", "PRO_SP5"}) shown << s->value(QString::fromLatin1(level)).toString();
    QCOMPARE(shown.join(QLatin1Char('|')), levels);
}

// A1 is also referenced by a suit1 row and by service1 lines. The test checks that deleting A1
// leaves those rows in place.
void TestItems::deleteAsksAndLeavesOtherRows()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    FIXTURE_SQL(f, "insert into product (pro_no, pro_name) values ('C3', 'สำลี')");
    FIXTURE_SQL(f, "insert into suit1 (suit_no, spr_no, qty) values ('S1', 'A1', 1)");
    auto s = open();
    // The first prompt is answered no, so all three items remain.
    msgs.answer(false);
    click(*s, "btnDelete");
    QCOMPARE(stored(f, "select count(*) from product"), QStringList{QStringLiteral("3")});
    // The second prompt is answered yes. Both prompts carry the same question text.
    msgs.answer(true);
    click(*s, "btnDelete");
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("ต้องการลบข้อมูลนี้ ?"), QStringLiteral("ต้องการลบข้อมูลนี้ ?")}));
    QCOMPARE(stored(f, "select pro_no from product order by pro_no"), (QStringList{QStringLiteral("B2"), QStringLiteral("C3")}));
    // After A1 is deleted, the screen shows C3.
    QCOMPARE(s->value(QStringLiteral("PRO_NO")).toString(), QStringLiteral("C3"));
    // Deleting the item removes no service or suit line that names it.
    QCOMPARE(stored(f, "select count(*) from service1 where spr_no = 'A1'"), QStringList{QStringLiteral("1")});
    QCOMPARE(stored(f, "select count(*) from suit1 where spr_no = 'A1'"), QStringList{QStringLiteral("1")});
}

// by 0 searches codes and by 1 searches names. Each row expects the current item after typing; A1
// means nothing matched.
void TestItems::searchPanel_data()
{
    QTest::addColumn<int>("by");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found"); // A1, the first item, when nothing matches
    QTest::newRow("code, letter case aside") << 0 << "b2" << "B2";
    // "C" is the start of C3 but not a whole code, so the list stays on A1.
    QTest::newRow("code, whole code only") << 0 << "C" << "A1";
    QTest::newRow("name, its beginning") << 1 << "ค่า" << "B2";
    // "gauze" skips 'Gauze' (C3) and finds 'gauze pad' (D4), so name search respects letter case.
    QTest::newRow("name, letter case counts") << 1 << "gauze" << "D4";
    QTest::newRow("name, exact case") << 1 << "Gau" << "C3";
}

// Adds C3 'Gauze' and D4 'gauze pad' so that letter case in the name search can be told apart.
void TestItems::searchPanel()
{
    QFETCH(int, by);
    QFETCH(QString, text);
    QFETCH(QString, found);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    FIXTURE_SQL(f, "insert into product (pro_no, pro_name) values ('C3', 'Gauze'), ('D4', 'gauze pad')");
    auto s = open();
    click(*s, "btnSearch");
    auto* search = s->findChild<QLineEdit*>(QStringLiteral("edSearch"));
    QVERIFY(s->findChild<QWidget*>(QStringLiteral("searchPanel"))->isVisible());
    // The panel opens searching by code, with a 40-character limit, and focus in the search box.
    QVERIFY(s->findChild<QRadioButton*>(QStringLiteral("rbSearch_0"))->isChecked());
    QCOMPARE(s->findChild<QLabel*>(QStringLiteral("lblSearch"))->text(), QStringLiteral("พิมพ์รายการที่ค้นหา"));
    QCOMPARE(search->maxLength(), 40);
    QCOMPARE(QApplication::focusWidget(), search);
    // Choosing name search keeps focus in the search box.
    if (by == 1) s->findChild<QRadioButton*>(QStringLiteral("rbSearch_1"))->click();
    QCOMPARE(QApplication::focusWidget(), search);
    // The list moves at each change of the text.
    keyText(search, text);
    QCOMPARE(s->rowValue(QStringLiteral("PRO_NO")).toString(), found);
    QCOMPARE(s->value(QStringLiteral("PRO_NO")).toString(), found);
    // Enter closes the panel and keeps the found row current.
    QTest::keyClick(search, Qt::Key_Return);
    QVERIFY(!s->findChild<QWidget*>(QStringLiteral("searchPanel"))->isVisible());
    QCOMPARE(s->rowValue(QStringLiteral("PRO_NO")).toString(), found);
}

// A code of 15 characters (the column's width; the field takes 13 in
// typing) is shown whole and an edit that does not touch it keeps it.
void TestItems::storedCodeLongerThanTheFieldStaysWhole()
{
    // 15 characters matches the product table's column width, while the field takes only 13 when
    // typing.
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    const QString code = QStringLiteral("885123456789012");
    FIXTURE_SQL(f, "insert into product (pro_no, pro_name, cut_stock, tax_rate, pro_bprice, pro_sprice, pro_sp2, pro_sp3,"
                   " pro_sp4, pro_sp5, pro_rorder) values (:c, 'ผ้าพันแผล', '1', 7, 1, 2, 2, 2, 2, 2, 1)",
                {"c", code});
    auto s = open();
    // rowOfKey finds the row of the long code and setCurrentRow makes it current, instead of
    // browsing to it.
    s->setCurrentRow(s->rowOfKey(code));
    QCOMPARE(s->value(QStringLiteral("PRO_NO")).toString(), code);
    click(*s, "btnEdit");
    typeInto(*s, QStringLiteral("PRO_NAME"), QStringLiteral("ผ้าพันแผลยืด"));
    click(*s, "btnSave");
    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(stored(f, "select pro_no, pro_name from product where pro_name like 'ผ้า%'"),
             QStringList{code + QStringLiteral("|ผ้าพันแผลยืด")});
    // Only the name is edited. The saved row and the current row both keep all 15 characters of
    // the code.
    QCOMPARE(s->rowValue(QStringLiteral("PRO_NO")).toString(), code);
}

// Price levels 2 to 5 are not shown: an item whose levels hold nothing is
// saved, and they still hold nothing; a copy of it takes them as they are.
void TestItems::priceLevelsHoldingNothingDoNotBlockASave_data()
{
    // The edit row saves N1 itself. The copy row saves a new row under N2, copying N1's null
    // levels.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("code"); // of the row saved
    QTest::newRow("edit") << "btnEdit" << "N1";
    QTest::newRow("add as copy") << "btnAddCopy" << "N2";
}

// N1's levels 2 to 5 are null and no level field is shown for them.
void TestItems::priceLevelsHoldingNothingDoNotBlockASave()
{
    QFETCH(QString, command);
    QFETCH(QString, code);
    DataFolderFixture f;
    ScriptedMessageService msgs;
    FIXTURE_SQL(f, "insert into product (pro_no, pro_name, cut_stock, tax_rate, pro_bprice, pro_sprice, pro_sp2, pro_sp3,"
                   " pro_sp4, pro_sp5, pro_rorder) values ('N1', 'สำลี', '1', 7, 5, 10, null, null, null, null, 1)");
    auto s = open();
    click(*s, command.toLatin1().constData());
    // Add Copy starts with N1's code, so it is replaced with N2 before the save.
    if (command == QLatin1String("btnAddCopy")) typeInto(*s, QStringLiteral("PRO_NO"), code);
    typeInto(*s, QStringLiteral("PRO_SPRICE"), QStringLiteral("12"));
    click(*s, "btnSave");

    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(s->mode(), QStringLiteral("normal"));
    // Each case expression gives 1 for a null level. The expected 12|1|1|1|1 means the new sale
    // price was saved and all four levels are still null.
    QCOMPARE(stored(f, QStringLiteral("select pro_sprice, case when pro_sp2 is null then 1 else 0 end, case when pro_sp3 is null then 1 else 0 end,"
                                      " case when pro_sp4 is null then 1 else 0 end, case when pro_sp5 is null then 1 else 0 end"
                                      " from product where pro_no = '%1'").arg(code)),
             QStringList{QStringLiteral("12|1|1|1|1")});
}

// Another workstation holds the file while the list moves: the stock of the
// item shown cannot be read; that is told and no quantity is shown.
void TestItems::stockThatCannotBeReadShowsNothing()
{
    // Skipped where reading under a held lock cannot be done on a server database. The lock is
    // held only inside the following block.
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    ShortBusyWait wait;
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    auto s = open();
    QCOMPARE(stockShown(*s), QStringLiteral("5"));
    {
        // Moving to B2 while the file is held still shows B2's fields. Its stock label is left
        // empty and exactly one error is recorded.
        HeldLock lock(f);
        click(*s, "btnNext");
        QCOMPARE(s->value(QStringLiteral("PRO_NO")).toString(), QStringLiteral("B2"));
        QCOMPARE(stockShown(*s), QString());
        QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), 1);
    }
    // Once the lock is released, going back to A1 reads 5 again, with no new message.
    click(*s, "btnPrior");
    QCOMPARE(stockShown(*s), QStringLiteral("5"));
    QCOMPARE(msgs.texts().size(), 1);
}

// Opened while another workstation holds the file, the window reads the
// drug types and usage methods with the first list it reads.
void TestItems::listsAreReadOnceTheFileIsFree()
{
    // Skipped where reading under a held lock cannot be done on a server database.
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    ShortBusyWait wait;
    DataFolderFixture f;
    ScriptedMessageService msgs;
    seed(f);
    FIXTURE_SQL(f, "insert into type (type) values ('ยาน้ำ'), ('ยาเม็ด')");
    FIXTURE_SQL(f, "insert into how (how_to) values ('1 ช้อนชา')");
    // The lock is held in a unique_ptr so it can be released partway through the test with reset.
    auto lock = std::make_unique<HeldLock>(f);
    auto s = open();
    QCOMPARE(msgs.texts().size(), 1);
    // Opening under the lock posts one message, which starts with the busy failure sentence, and
    // leaves the type list empty.
    QVERIFY(msgs.texts().first().startsWith(FailureSentence(FailureKind::Busy)));
    auto* types = qobject_cast<QComboBox*>(s->field(QStringLiteral("HOW_TYPE")));
    QCOMPARE(types->count(), 0);
    lock.reset();
    // After the lock is released, Refresh loads both lists. The type list's current text is A1's,
    // and A1's stock reads 5, with no further message.
    click(*s, "btnRefresh");
    QCOMPARE(types->count(), 2);
    QCOMPARE(types->currentText(), QStringLiteral("ยาเม็ด"));
    QCOMPARE(qobject_cast<QComboBox*>(s->field(QStringLiteral("HOW_TO_2")))->count(), 1);
    QCOMPARE(stockShown(*s), QStringLiteral("5"));
    QCOMPARE(msgs.texts().size(), 1);
}

// QTEST_MAIN supplies main, which creates the application and runs every slot of TestItems. The
// moc include is needed because this .cpp defines a Q_OBJECT class.
QTEST_MAIN(TestItems)
#include "test_items.moc"
