// The product-set editor driven through its widgets against a fresh
// database: sets and their lines, the line panel, the checks and messages.

#include "platform/print/printpreview.h"
#include "platform/ui/messageservice.h"
#include "registries/itempicker.h"
#include "registries/productset.h"
#include "support/documentdriver.h"
#include "support/fixture.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {


// Reads the current text of the named QLineEdit on the editor.
QString text(ProductSetScreen& s, const char* name) { return child<QLineEdit>(s, name)->text(); }

// Clears the field first, so the value replaces rather than extends it, then types it key by key
// as a user would.
void type(ProductSetScreen& s, const char* name, const QString& value)
{
    auto* e = child<QLineEdit>(s, name);
    e->clear();
    QTest::keyClicks(e, value);
}

// QTest::keyClicks sends each character through toLatin1, which can't carry Thai, so Thai text
// goes through keyText instead; the field is cleared first here too.
void typeThai(ProductSetScreen& s, const char* name, const QString& value)
{
    auto* e = child<QLineEdit>(s, name);
    e->clear();
    keyText(e, value);
}

// The page of the line area shown: the lines, the empty page or the line panel.
QString page(ProductSetScreen& s) { return child<QStackedWidget>(s, "linesArea")->currentWidget()->objectName(); }

// The codes in a column of a grid.
QStringList column(ProductSetScreen& s, const char* grid, int col = 0) { return GridColumn(&s, grid, col); }

// Clicks the centre of the row's first cell on the grid's viewport, so the row is picked through
// the mouse path as a user picks it.
void clickRow(ProductSetScreen& s, const char* grid, int row)
{
    auto* t = child<QTableView>(s, grid);
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualRect(t->model()->index(row, 0)).center());
}

// The row of the item list showing the code.
int itemRow(ProductSetScreen& s, const QString& code) { return int(column(s, "items").indexOf(code)); }

// Gives the enabled buttons among those listed, in list order and separated by spaces, as the
// tests' expected strings show. btnNext and btnPrior aren't listed, so their state is never
// compared.
QString enabledCommands(ProductSetScreen& s)
{
    return EnabledCommands(&s, {QStringLiteral("btnAdd"), QStringLiteral("btnEdit"), QStringLiteral("btnDelete"),
                                QStringLiteral("btnSave"), QStringLiteral("btnCancel"), QStringLiteral("btnPrint"),
                                QStringLiteral("btnClose"), QStringLiteral("btnFirst"), QStringLiteral("btnLast"),
                                QStringLiteral("btnLineAdd"), QStringLiteral("btnLineEdit"), QStringLiteral("btnLineDelete"),
                                QStringLiteral("btnLineSave"), QStringLiteral("btnLineCancel")});
}


// Sets B1 (two lines), D4 (none) and F6 (one line); three items.
void seed(const DataFolderFixture& f)
{
    // D4 goes in before B1, yet the editor opens on B1: sets are shown in code order, not in the
    // order stored.
    FIXTURE_SQL(f, "insert into suit (suit_no, suit_name) values ('D4', 'ชุดทำแผล'), ('B1', 'ชุดไข้หวัด'), ('F6', 'ชุดฉีดยา')");
    // The lines go in as B1, F6, B1, so their auto numbers interleave; B1's lines read back P10
    // then C01 in that order.
    FIXTURE_SQL(f, "insert into suit1 (suit_no, spr_no, descrip, qty, u_name, \"group\", p_peru, cut_stock, stk_post) values"
                   " ('B1', 'P10', 'พาราเซตามอล', 10, 'เม็ด', 'D', 1.5, '1', 1),"
                   " ('F6', 'S20', 'เข็มฉีดยา', 1, 'อัน', 'S', 5, '1', 1),"
                   " ('B1', 'C01', 'ค่าตรวจ', 1, 'ครั้ง', 'T', 200, '0', 1)");
    // S20, the item of F6's line, has no product row; A05 is in no set, which the tests use for a
    // fresh pick.
    FIXTURE_SQL(f, "insert into product (pro_no, pro_name, pro_unit, pro_group, tax_rate, cut_stock, pro_sprice) values"
                   " ('P10', 'พาราเซตามอล', 'เม็ด', 'D', 7, '1', 1.5),"
                   " ('C01', 'ค่าตรวจ', 'ครั้ง', 'T', 0, '0', 200),"
                   " ('A05', 'แอลกอฮอล์', 'ขวด', 'S', 7, '1', 35)");
}

// The set editor over a fresh folder, seeded as above unless told None:
// what the test puts in the folder comes before open(), which shows the
// editor, brings it to the front and names the parts:
// auto& [f, msgs, s] = opening.open();
struct SetEditor : OpenDocumentScreen<ProductSetScreen> {
    // None leaves the folder empty for tests that need no sets.
    enum Sets { Seeded, None };
    // Seeding happens here, before open(), so the editor's first read already sees the rows.
    explicit SetEditor(Sets sets = Seeded)
    {
        if (sets == Seeded) seed(folder);
    }

    // Returns the base type, whose three parts the tests bind as f, msgs and s; SetEditor adds no
    // parts of its own.
    OpenDocumentScreen& open()
    {
        OpenDocumentScreen::open();
        screen->activateWindow();
        // Several tests compare QApplication::focusWidget(), which depends on the window being
        // active; a window that doesn't become active only logs a warning here.
        if (!QTest::qWaitForWindowActive(screen.get())) qWarning("the set editor did not become active");
        return *this;
    }
};

// The fixed column order used to compare one stored line as a single '|'-joined string.
const char* const kLineColumns = "select suit_no, qty, spr_no, descrip, u_name, \"group\", warn_term, warn_date, p_peru, disc,"
                                 " sum, tax_rate, tax, total, cut_stock, stk_post from suit1";

} // namespace

// Each name_data slot feeds rows to the slot of the same name; every test opens its own editor
// over a fresh folder.
class TestProductSets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnFirstSetWithItsLines();
    void commandsFollowTheModes_data();
    void commandsFollowTheModes();
    void duplicateCodeIsClearedOnLeaving();
    void emptyCodeIsNotSaved();
    void setAddedBeforeTheLastCodeShowsTheLastSet();
    void editChangesOnlyTheName();
    void deleteRefusedWhileTheSetHasLines_data();
    void deleteRefusedWhileTheSetHasLines();
    void deleteAsksAndTells_data();
    void deleteAsksAndTells();
    void addAndChangeLines();
    void lineOfAnItemNoLongerInTheRegistry();
    void lineAmounts_data();
    void lineAmounts();
    void deleteLineAsks();
    void itemListFollowsTheSearchOption();
    void noSetsNoLineCommands();
    void printPreviewsTheSetShown();
    void openedUnderALockWorksOnceItGoes();
    void theLineTakesTheItemThePanelShows_data();
    void theLineTakesTheItemThePanelShows();
    void noLineGoesIntoASetDeletedElsewhere_data();
    void noLineGoesIntoASetDeletedElsewhere();
    void aLineDeletedElsewhereIsTold_data();
    void aLineDeletedElsewhereIsTold();
};

// Every check here is on what opening and browsing show, with no message at any point.
void TestProductSets::opensOnFirstSetWithItsLines()
{
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    QCOMPARE(s->windowTitle(), QStringLiteral("สินค้าจัดเป็นชุด"));
    QCOMPARE(s->setCount(), 3);
    QCOMPARE(text(*s, "edSuitNo"), QStringLiteral("B1"));
    QCOMPARE(text(*s, "edSuitName"), QStringLiteral("ชุดไข้หวัด"));
    QCOMPARE(column(*s, "lines"), (QStringList{QStringLiteral("P10"), QStringLiteral("C01")})); // stored order
    // Column 2 holds the quantities: 10 for P10 and 1 for C01.
    QCOMPARE(column(*s, "lines", 2), (QStringList{QStringLiteral("10"), QStringLiteral("1")}));
    // On opening, the first line is the current one, so the line fields show P10.
    QCOMPARE(text(*s, "edLineCode"), QStringLiteral("P10"));
    QCOMPARE(page(*s), QStringLiteral("linesPage"));
    QVERIFY(child<QLineEdit>(*s, "edSuitNo")->isReadOnly());

    // Clicking the second row makes C01 current, and its name shows in the line fields.
    clickRow(*s, "lines", 1);
    QCOMPARE(text(*s, "edLineName"), QStringLiteral("ค่าตรวจ"));
    click(*s, "btnNext");
    QCOMPARE(text(*s, "edSuitNo"), QStringLiteral("D4"));
    // D4 has no lines, so the line count is 0 and the line code is empty.
    QCOMPARE(s->lineCount(), 0);
    QCOMPARE(text(*s, "edLineCode"), QString());
    click(*s, "btnLast");
    QCOMPARE(column(*s, "lines"), QStringList{QStringLiteral("S20")});
    QVERIFY(msgs.texts().isEmpty());
}

void TestProductSets::commandsFollowTheModes_data()
{
    // Each row names the button clicked (empty for none), the set mode, line mode and page
    // expected, and the enabled buttons as enabledCommands lists them.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("setMode");
    QTest::addColumn<QString>("lineMode");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("on");
    QTest::newRow("browse") << "" << "normal" << "normal" << "linesPage"
                            << "btnAdd btnEdit btnDelete btnPrint btnClose btnFirst btnLast btnLineAdd btnLineEdit btnLineDelete";
    // Adding or editing a set hides the lines behind the empty page and leaves only save and
    // cancel.
    QTest::newRow("add set") << "btnAdd" << "add" << "normal" << "emptyPage" << "btnSave btnCancel";
    QTest::newRow("edit set") << "btnEdit" << "edit" << "normal" << "emptyPage" << "btnSave btnCancel";
    // The panel's save waits for an item to show.
    QTest::newRow("add line") << "btnLineAdd" << "normal" << "add" << "linePanel" << "btnLineCancel";
    // Editing a line shows an item from the start, so its save is enabled at once, unlike the add
    // row above.
    QTest::newRow("edit line") << "btnLineEdit" << "normal" << "edit" << "linePanel" << "btnLineSave btnLineCancel";
}

void TestProductSets::commandsFollowTheModes()
{
    // Each row clicks one command from browse, checks what it enables and what can be typed, then
    // cancels back to browse.
    QFETCH(QString, command);
    QFETCH(QString, setMode);
    QFETCH(QString, lineMode);
    QFETCH(QString, page);
    QFETCH(QString, on);
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    // toLatin1 gives the button's object name as the const char* that click takes.
    if (!command.isEmpty()) click(*s, command.toLatin1().constData());
    QCOMPARE(s->setMode(), setMode);
    QCOMPARE(s->lineMode(), lineMode);
    // The local string named page hides the helper, so :: reaches the helper in the anonymous
    // namespace.
    QCOMPARE(::page(*s), page);
    QCOMPARE(enabledCommands(*s), on);
    // The code is editable only while adding a set; the name while adding or editing.
    QCOMPARE(!child<QLineEdit>(*s, "edSuitNo")->isReadOnly(), setMode == QLatin1String("add"));
    QCOMPARE(!child<QLineEdit>(*s, "edSuitName")->isReadOnly(), setMode != QLatin1String("normal"));

    // Cancel returns to browse and shows the set again.
    click(*s, lineMode != QLatin1String("normal") ? "btnLineCancel" : "btnCancel");
    // In the browse row the click goes to btnCancel, which that row lists as disabled, and the
    // checks below must hold all the same. In every row, the stored counts of 3 sets and 3 lines
    // show that cancel wrote nothing.
    QCOMPARE(s->setMode(), QStringLiteral("normal"));
    QCOMPARE(s->lineMode(), QStringLiteral("normal"));
    QCOMPARE(::page(*s), QStringLiteral("linesPage"));
    QCOMPARE(text(*s, "edSuitNo"), QStringLiteral("B1"));
    QCOMPARE(text(*s, "edSuitName"), QStringLiteral("ชุดไข้หวัด"));
    QCOMPARE(stored(f, "select count(*) from suit"), QStringList{QStringLiteral("3")});
    QCOMPARE(stored(f, "select count(*) from suit1"), QStringList{QStringLiteral("3")});
    QVERIFY(msgs.texts().isEmpty());
}

void TestProductSets::duplicateCodeIsClearedOnLeaving()
{
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnAdd");
    auto* code = child<QLineEdit>(*s, "edSuitNo");
    // Add puts the focus in the code field.
    QCOMPARE(QApplication::focusWidget(), code);
    QTest::keyClicks(code, QStringLiteral("D4"));
    QTest::keyClick(code, Qt::Key_Return);
    // 'D4' is already stored, so Return in the code field gives the duplicate-code message and
    // clears the field.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("รหัสซ้ำ...")});
    QCOMPARE(code->text(), QString());
    // QTRY_COMPARE retries while processing events, so a focus change that isn't immediate still
    // passes within its timeout.
    QTRY_COMPARE(QApplication::focusWidget(), code);

    // A free code moves on to the name; Enter in the name goes to save.
    QTest::keyClicks(code, QStringLiteral("D5"));
    QTest::keyClick(code, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(*s, "edSuitName"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(*s, "btnSave"));
    // Return on the focused save button saves the set and ends the add mode.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(s->setMode(), QStringLiteral("normal"));
    QCOMPARE(stored(f, "select suit_no from suit order by suit_no"),
             (QStringList{QStringLiteral("B1"), QStringLiteral("D4"), QStringLiteral("D5"), QStringLiteral("F6")}));
    // The only message in the whole run is the duplicate one.
    QCOMPARE(msgs.texts().size(), 1);
}

void TestProductSets::emptyCodeIsNotSaved()
{
    // With no sets there is nothing stored to mix into the count checked below.
    SetEditor opening(SetEditor::None);
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnAdd");
    typeThai(*s, "edSuitName", QStringLiteral("ชุดใหม่"));
    click(*s, "btnSave");
    // The refusal keeps the editor in add mode, so a code can still be entered.
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ไม่มีรหัสข้อมูล...")});
    QCOMPARE(s->setMode(), QStringLiteral("add"));
    QCOMPARE(stored(f, "select count(*) from suit"), QStringList{QStringLiteral("0")});
}

void TestProductSets::setAddedBeforeTheLastCodeShowsTheLastSet()
{
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnAdd");
    type(*s, "edSuitNo", QStringLiteral("C3"));
    typeThai(*s, "edSuitName", QStringLiteral("ชุดล้างแผล"));
    click(*s, "btnSave");
    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(stored(f, "select suit_no, suit_name from suit where suit_no = 'C3'"), QStringList{QStringLiteral("C3|ชุดล้างแผล")});
    QCOMPARE(s->setCount(), 4);
    // C3 sorts between B1 and D4, yet afterwards the editor shows F6, the last set by code, with
    // its line S20.
    QCOMPARE(text(*s, "edSuitNo"), QStringLiteral("F6"));
    QCOMPARE(column(*s, "lines"), QStringList{QStringLiteral("S20")});
    QCOMPARE(page(*s), QStringLiteral("linesPage"));
}

void TestProductSets::editChangesOnlyTheName()
{
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    // Moving forward twice and back twice ends on B1, going through both navigation directions on
    // the way.
    click(*s, "btnNext");
    click(*s, "btnNext");
    click(*s, "btnPrior"); // D4
    click(*s, "btnPrior"); // B1
    click(*s, "btnEdit");
    // Editing leaves the code read-only; only the name can change.
    QVERIFY(child<QLineEdit>(*s, "edSuitNo")->isReadOnly());
    typeThai(*s, "edSuitName", QStringLiteral("ชุดหวัดเด็ก"));
    click(*s, "btnSave");
    QCOMPARE(stored(f, "select suit_no, suit_name from suit order by suit_no"),
             (QStringList{QStringLiteral("B1|ชุดหวัดเด็ก"), QStringLiteral("D4|ชุดทำแผล"), QStringLiteral("F6|ชุดฉีดยา")}));
    // Ordered by auto, the lines are exactly as seeded, so the edit touched no line.
    QCOMPARE(stored(f, "select suit_no, spr_no from suit1 order by auto"),
             (QStringList{QStringLiteral("B1|P10"), QStringLiteral("F6|S20"), QStringLiteral("B1|C01")}));
    QCOMPARE(text(*s, "edSuitNo"), QStringLiteral("B1"));
    QCOMPARE(s->lineCount(), 2);
    QVERIFY(msgs.texts().isEmpty());
}

void TestProductSets::deleteRefusedWhileTheSetHasLines_data()
{
    QTest::addColumn<bool>("addedElsewhere"); // the line was stored after the set was shown
    QTest::newRow("lines shown") << false;
    QTest::newRow("line stored at another workstation") << true;
}

void TestProductSets::deleteRefusedWhileTheSetHasLines()
{
    QFETCH(bool, addedElsewhere);
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    // The editor shows D4 with no lines, then a line is stored behind its back; the refusal must
    // come from what is stored, not from the grid shown.
    if (addedElsewhere) {
        click(*s, "btnNext"); // D4, no lines
        FIXTURE_SQL(f, "insert into suit1 (suit_no, spr_no, qty) values ('D4', 'A05', 1)");
    }
    // A yes is ready for any question, so the refusal can't come from a no answer; the message
    // list then shows that no question was asked at all.
    msgs.answer(true);
    click(*s, "btnDelete");
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ต้องลบรายการสินค้าย่อย ออกให้หมดก่อน...")});
    QCOMPARE(stored(f, "select count(*) from suit"), QStringList{QStringLiteral("3")});
    // After the refusal the grid is read again: 1 line for D4 with the line added elsewhere, 2 for
    // B1.
    QCOMPARE(s->lineCount(), addedElsewhere ? 1 : 2); // the lines as stored are shown
}

void TestProductSets::deleteAsksAndTells_data()
{
    // Each row gives the answer, whether the store refuses the delete, the texts expected in
    // order, and the codes left.
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("left");
    const QString ask = QStringLiteral("ต้องการลบข้อมูลนี้ ?");
    const QStringList all = {QStringLiteral("B1"), QStringLiteral("D4"), QStringLiteral("F6")};
    QTest::newRow("no") << false << false << QStringList{ask} << all;
    QTest::newRow("yes") << true << false << QStringList{ask, QStringLiteral("ลบรายการสำเร็จ...")}
                         << QStringList{QStringLiteral("B1"), QStringLiteral("F6")};
    // The store refuses after a yes: the question, then the failure message, and all three sets
    // stay.
    QTest::newRow("the store refuses") << true << true << QStringList{ask, QStringLiteral("ไม่สามารถลบรายการได้...")} << all;
}

void TestProductSets::deleteAsksAndTells()
{
    QFETCH(bool, yes);
    QFETCH(bool, fails);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, left);
    SetEditor opening;
    // The refusal is set on the folder before the editor opens, and it applies to deletes of suit
    // rows.
    if (fails) opening.folder.refuseWrites(QStringLiteral("suit"), QStringLiteral("delete"));
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnNext"); // D4, no lines
    msgs.answer(yes);
    // After a yes the editor shows B1, the first set, even in the row where the store refused the
    // delete; after a no it stays on D4.
    click(*s, "btnDelete");
    QCOMPARE(msgs.texts(), texts);
    QCOMPARE(stored(f, "select suit_no from suit order by suit_no"), left);
    // After a delete the first set is shown.
    QCOMPARE(text(*s, "edSuitNo"), yes ? QStringLiteral("B1") : QStringLiteral("D4"));
}

void TestProductSets::addAndChangeLines()
{
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnNext"); // D4, no lines
    // D4 has no lines, and nothing has been read yet in this window.
    click(*s, "btnLineAdd");
    // Nothing picked yet in this window: the panel shows no item.
    QCOMPARE(text(*s, "edItemCode"), QString());
    // The quantity starts at "0", not 1.
    QCOMPARE(text(*s, "edQty"), QStringLiteral("0"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(*s, "edSearch"));
    // The item list is in code order: A05, C01, P10.
    QCOMPARE(column(*s, "items"), (QStringList{QStringLiteral("A05"), QStringLiteral("C01"), QStringLiteral("P10")}));

    // Clicking C01's row puts its code in the search field and fills the other fields from its
    // product row, with the product price of 200; the quantity stays 0.
    clickRow(*s, "items", itemRow(*s, QStringLiteral("C01")));
    QCOMPARE(text(*s, "edSearch"), QStringLiteral("C01"));
    QCOMPARE(text(*s, "edItemName"), QStringLiteral("ค่าตรวจ"));
    QCOMPARE(text(*s, "edUnit"), QStringLiteral("ครั้ง"));
    QCOMPARE(text(*s, "edGroup"), QStringLiteral("T"));
    QCOMPARE(text(*s, "edTaxRate"), QStringLiteral("0"));
    QCOMPARE(text(*s, "edCutStock"), QStringLiteral("0"));
    QCOMPARE(text(*s, "edQty"), QStringLiteral("0"));
    QCOMPARE(text(*s, "edPrice"), QStringLiteral("200"));
    type(*s, "edQty", QStringLiteral("2"));
    type(*s, "edPrice", QStringLiteral("50"));
    click(*s, "btnLineSave");
    // Quantity 2 at price 50 is saved with no message, and the panel closes back to the lines.
    QVERIFY(msgs.texts().isEmpty());
    QCOMPARE(s->lineMode(), QStringLiteral("normal"));
    QCOMPARE(page(*s), QStringLiteral("linesPage"));
    // Every set line posts stock, a service item's too; amounts stay 0.
    QCOMPARE(stored(f, QString::fromLatin1(kLineColumns) + QStringLiteral(" where suit_no = 'D4'")),
             QStringList{QStringLiteral("D4|2|C01|ค่าตรวจ|ครั้ง|T|||50|0|0|0|0|0|0|1")});

    // The next line starts from the item last read.
    click(*s, "btnLineAdd");
    // The panel reopens on C01, the item last read, with its product price of 200, not the 50 the
    // saved line carries.
    QCOMPARE(text(*s, "edItemCode"), QStringLiteral("C01"));
    QCOMPARE(text(*s, "edPrice"), QStringLiteral("200"));
    clickRow(*s, "items", itemRow(*s, QStringLiteral("P10")));
    type(*s, "edQty", QStringLiteral("10"));
    click(*s, "btnLineSave");
    // Lines show in stored order, C01 then P10, and the new line becomes the current one.
    QCOMPARE(column(*s, "lines"), (QStringList{QStringLiteral("C01"), QStringLiteral("P10")}));
    QCOMPARE(s->currentLine(), 1);
    QCOMPARE(text(*s, "edLineCode"), QStringLiteral("P10"));

    // Changing the first line: the panel shows its item, quantity and price.
    s->setCurrentLine(0);
    // The first line's auto number is kept so the edit can be shown to change that row in place
    // rather than add a row.
    const QString firstAuto = stored(f, "select min(auto) from suit1 where suit_no = 'D4'").value(0);
    click(*s, "btnLineEdit");
    // The panel shows the line's own values: C01, quantity 2, price 50, with focus on the
    // quantity.
    QCOMPARE(text(*s, "edItemCode"), QStringLiteral("C01"));
    QCOMPARE(text(*s, "edQty"), QStringLiteral("2"));
    QCOMPARE(text(*s, "edPrice"), QStringLiteral("50"));
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(*s, "edQty"));
    // Picking another item keeps the line's quantity and price.
    clickRow(*s, "items", itemRow(*s, QStringLiteral("A05")));
    QCOMPARE(text(*s, "edItemCode"), QStringLiteral("A05"));
    // Picking A05 brings in its product fields, while the quantity of 2 stays.
    QCOMPARE(text(*s, "edQty"), QStringLiteral("2"));
    type(*s, "edPrice", QStringLiteral("30"));
    click(*s, "btnLineSave");
    // Same auto number as before, now holding A05 with its product's name, tax rate 7 and
    // cut_stock 1, at the price of 30 typed.
    QCOMPARE(stored(f, QStringLiteral("select auto, spr_no, descrip, tax_rate, cut_stock, p_peru from suit1 where suit_no = 'D4'"
                                      " order by auto")).value(0),
             firstAuto + QStringLiteral("|A05|แอลกอฮอล์|7|1|30"));
    QCOMPARE(s->currentLine(), 0);
    // 3 seeded lines plus the 2 added; the edit added none.
    QCOMPARE(stored(f, "select count(*) from suit1"), QStringList{QStringLiteral("5")});
    QVERIFY(msgs.texts().isEmpty());
}

// Changing a line whose item has left the registry keeps the line's item.
void TestProductSets::lineOfAnItemNoLongerInTheRegistry()
{
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnLast"); // F6: S20 is in no product row
    click(*s, "btnLineAdd");
    // A05 is picked and then cancelled, so A05 is the item last read in this window.
    clickRow(*s, "items", itemRow(*s, QStringLiteral("A05")));
    click(*s, "btnLineCancel");
    click(*s, "btnLineEdit");
    // Editing shows the line's own item S20 and its stored name, not A05 from the cancelled pick.
    QCOMPARE(text(*s, "edItemCode"), QStringLiteral("S20"));
    QCOMPARE(text(*s, "edItemName"), QStringLiteral("เข็มฉีดยา"));
    type(*s, "edQty", QStringLiteral("3"));
    click(*s, "btnLineSave");
    // Item, name and unit come from the line itself; only the quantity changes, to 3.
    QCOMPARE(stored(f, "select spr_no, descrip, qty, u_name from suit1 where suit_no = 'F6'"),
             QStringList{QStringLiteral("S20|เข็มฉีดยา|3|อัน")});
}

void TestProductSets::lineAmounts_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message"); // empty: saved
    QTest::addColumn<QString>("saved");   // qty|p_peru
    // Empty fields take their defaults on leaving: quantity 1, price 0.
    QTest::newRow("empty quantity and price") << "" << "" << "" << "1|0";
    QTest::newRow("fractions") << "0.5" << "12.25" << "" << "0.5|12.25";
    // A trailing letter makes the quantity no number at all.
    QTest::newRow("quantity no number") << "2x" << "5" << "ตัวเลข...ไม่ถูกต้อง " << "";
    // A comma decimal isn't read as a number.
    QTest::newRow("price no number") << "2" << "5,00" << "ตัวเลข...ไม่ถูกต้อง " << "";
    QTest::newRow("no quantity") << "0" << "5" << "จำนวนต้องมากกว่า 0 กรุณาใส่จำนวนใหม่..." << "";
    // Money the set would carry into a visit: the same rule as a visit's line.
    QTest::newRow("a free item") << "1" << "0" << "" << "1|0";
    QTest::newRow("a negative price") << "1" << "-2" << "ราคาต่อหน่วยต้องไม่ติดลบ กรุณาใส่ราคาใหม่..." << "";
    QTest::newRow("a price of 1e308") << "1" << "1e308"
                                      << "จำนวนหรือราคามากเกินไป จำนวนเงินของรายการนี้เกินกว่าที่บันทึกได้ กรุณาตรวจสอบใหม่..." << "";
    // 1e12 at price 5 gives 5e12, refused like the 1e308 price above.
    QTest::newRow("a huge quantity") << "1e12" << "5"
                                     << "จำนวนหรือราคามากเกินไป จำนวนเงินของรายการนี้เกินกว่าที่บันทึกได้ กรุณาตรวจสอบใหม่..." << "";
    // "nan" is refused as no number, with the same message as "2x".
    QTest::newRow("a price that is NaN") << "1" << "nan" << "ตัวเลข...ไม่ถูกต้อง " << "";
}

void TestProductSets::lineAmounts()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, message);
    QFETCH(QString, saved);
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnNext"); // D4
    click(*s, "btnLineAdd");
    clickRow(*s, "items", itemRow(*s, QStringLiteral("A05")));
    // Leaving an empty quantity gives 1, an empty price 0.
    auto* q = child<QLineEdit>(*s, "edQty");
    auto* p = child<QLineEdit>(*s, "edPrice");
    // Focus goes quantity, price, quantity, so each field is left once after typing and an empty
    // value gets its default before the save.
    q->setFocus();
    type(*s, "edQty", qty);
    p->setFocus();
    type(*s, "edPrice", price);
    q->setFocus();
    click(*s, "btnLineSave");
    // An empty message means the line must be saved without any message, checked as qty|p_peru.
    if (message.isEmpty()) {
        QVERIFY(msgs.texts().isEmpty());
        QCOMPARE(stored(f, "select qty, p_peru from suit1 where suit_no = 'D4'"), QStringList{saved});
        return;
    }
    QCOMPARE(msgs.texts(), QStringList{message});
    // A refused line keeps the panel open in add mode with nothing stored.
    QCOMPARE(s->lineMode(), QStringLiteral("add"));
    QCOMPARE(page(*s), QStringLiteral("linePanel"));
    QCOMPARE(stored(f, "select count(*) from suit1 where suit_no = 'D4'"), QStringList{QStringLiteral("0")});
}

void TestProductSets::deleteLineAsks()
{
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    s->setCurrentLine(1);
    msgs.answer(false);
    // The first question is answered no, and the line stays.
    click(*s, "btnLineDelete");
    QCOMPARE(s->lineCount(), 2);
    msgs.answer(true);
    click(*s, "btnLineDelete");
    QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("ต้องการลบข้อมูลนี้ ?"), QStringLiteral("ต้องการลบข้อมูลนี้ ?")}));
    // Only C01 of B1 is gone; the current line falls back to P10.
    QCOMPARE(stored(f, "select suit_no, spr_no from suit1 order by auto"),
             (QStringList{QStringLiteral("B1|P10"), QStringLiteral("F6|S20")}));
    QCOMPARE(column(*s, "lines"), QStringList{QStringLiteral("P10")});
    QCOMPARE(text(*s, "edLineCode"), QStringLiteral("P10"));
}

void TestProductSets::itemListFollowsTheSearchOption()
{
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnLineAdd");
    // P10 is picked and a quantity typed before the order changes.
    clickRow(*s, "items", itemRow(*s, QStringLiteral("P10")));
    type(*s, "edQty", QStringLiteral("4"));
    child<QRadioButton>(*s, "rbByName")->click();
    // Names in order: ค่าตรวจ, พาราเซตามอล, แอลกอฮอล์.
    QCOMPARE(column(*s, "items"), (QStringList{QStringLiteral("C01"), QStringLiteral("P10"), QStringLiteral("A05")}));
    // Switching the order clears the search, puts the focus in it and resets the quantity to 0,
    // while the panel keeps P10.
    QCOMPARE(text(*s, "edSearch"), QString());
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(*s, "edSearch"));
    QCOMPARE(text(*s, "edItemCode"), QStringLiteral("P10"));
    QCOMPARE(text(*s, "edQty"), QStringLiteral("0"));
    // Row 2 is now A05, the last name in Thai order; in code order it would be P10.
    clickRow(*s, "items", 2);
    QCOMPARE(text(*s, "edItemCode"), QStringLiteral("A05"));
    QCOMPARE(text(*s, "edSearch"), QStringLiteral("A05"));
}

void TestProductSets::noSetsNoLineCommands()
{
    SetEditor opening(SetEditor::None);
    auto& [f, msgs, s] = opening.open();
    QCOMPARE(s->setCount(), 0);
    click(*s, "btnFirst");
    // With no sets only add, close, first and last stay enabled.
    QCOMPARE(enabledCommands(*s), QStringLiteral("btnAdd btnClose btnFirst btnLast"));
    // The disabled line add leaves the line mode normal and shows no message.
    click(*s, "btnLineAdd");
    QCOMPARE(s->lineMode(), QStringLiteral("normal"));
    QVERIFY(msgs.texts().isEmpty());
}

void TestProductSets::printPreviewsTheSetShown()
{
    // The capture is made before the editor opens, so it is in place when the print button is
    // clicked.
    PrintPreviewCapture capture;
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnPrint");
    QCOMPARE(capture.documents().size(), 1);
    // Only the first page of the single document is read.
    const QStringList texts = capture.documents().first().pages.first().texts();
    QVERIFY(texts.contains(QStringLiteral("รายงานสินค้าจัดเป็นชุด")));
    QVERIFY(texts.contains(QStringLiteral("B1")));
    QVERIFY(texts.contains(QStringLiteral("ชุดไข้หวัด")));
    QVERIFY(texts.contains(QStringLiteral("P10")));
    QVERIFY(texts.contains(QStringLiteral("C01")));
    // F6's line S20 isn't printed; only the set shown is.
    QVERIFY(!texts.contains(QStringLiteral("S20")));
    QVERIFY(msgs.texts().isEmpty());
}

void TestProductSets::openedUnderALockWorksOnceItGoes()
{
    SKIP_READ_UNDER_LOCK_ON_SERVER();
    SetEditor opening;
    ShortBusyWait quick;
    // The lock is taken before open(), so the editor's first read meets it.
    HeldLock lock(opening.folder);
    auto& [f, msgs, s] = opening.open();
    // The failed first read is reported once as an error and leaves no sets shown.
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), 1);
    QCOMPARE(s->setCount(), 0);
    // Commands say why they cannot work yet, and change nothing.
    click(*s, "btnAdd");
    // Add under the lock reports a second error and stays in browse mode.
    QCOMPARE(s->setMode(), QStringLiteral("normal"));
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), 2);
    lock.release();

    // Once the lock is gone, btnFirst reads the sets again: three of them, with B1 shown with its
    // two lines.
    click(*s, "btnFirst");
    QCOMPARE(s->setCount(), 3);
    QCOMPARE(s->currentSetCode(), QStringLiteral("B1"));
    QCOMPARE(column(*s, "lines"), (QStringList{QStringLiteral("P10"), QStringLiteral("C01")}));
    click(*s, "btnAdd");
    type(*s, "edSuitNo", QStringLiteral("Z9"));
    typeThai(*s, "edSuitName", QStringLiteral("ชุดใหม่"));
    // saveSet is called directly so its result can be checked.
    QVERIFY(s->saveSet());
    QCOMPARE(scalar(f.db(), QStringLiteral("select suit_name from suit where suit_no = 'Z9'")).toString(), QStringLiteral("ชุดใหม่"));

    // A line save under the lock keeps the panel; after it, the line is saved.
    click(*s, "btnLineAdd");
    clickRow(*s, "items", itemRow(*s, QStringLiteral("A05")));
    type(*s, "edQty", QStringLiteral("2"));
    {
        HeldLock again(f);
        // Earlier messages are cleared, so the count below is for this save alone.
        msgs.clear();
        QVERIFY(!s->saveLine());
        QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), 1);
        QCOMPARE(s->lineMode(), QStringLiteral("add"));
    }
    // Leaving the block ends the lock named again, and the same panel, still in add mode, now
    // saves.
    QVERIFY(s->saveLine());
    // The quantity reads back as 2.0 through the concatenation.
    QCOMPARE(scalar(f.db(), QStringLiteral("select spr_no || ' ' || qty from suit1 where suit_no = 'Z9'")).toString(),
             QStringLiteral("A05 2.0"));
}

void TestProductSets::theLineTakesTheItemThePanelShows_data()
{
    // Steps: "click CODE" clicks the item's row, "gone CODE" is another
    // computer deleting the item from the registry, "lock" and "unlock"
    // another computer's write lock, "add" the line command, "qty N" types
    // the quantity, "save" the panel's save button (nothing when disabled).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("saved"); // the items of the set's lines
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<int>("failures"); // database failures told
    // The line takes A05, the row clicked.
    QTest::newRow("a row clicked") << QStringList{"click A05", "qty 2", "save"} << "A05" << QStringList() << 0;
    // The later click wins: the line takes P10.
    QTest::newRow("another row clicked") << QStringList{"click A05", "click P10", "qty 2", "save"} << "P10"
                                         << QStringList() << 0;
    // After the first save, add starts from C01 again, and saving that gives a second C01 line.
    QTest::newRow("the item last read, shown again")
        << QStringList{"click C01", "qty 2", "save", "add", "qty 2", "save"} << "C01,C01" << QStringList() << 0;
    // P10 is deleted from the registry after A05 was picked. Clicking its row fails to read it,
    // and the user is told with ItemNotFoundText. The panel then drops A05 instead of keeping it,
    // so nothing is saved.
    QTest::newRow("a row whose item left the registry")
        << QStringList{"click A05", "gone P10", "click P10", "qty 2", "save"} << "" << QStringList{ItemNotFoundText()} << 0;
    // The read of P10 fails under the lock, counted as one database error. Even after unlock the
    // panel holds no item, so nothing is saved.
    QTest::newRow("a row not read under a lock")
        << QStringList{"click A05", "lock", "click P10", "unlock", "qty 2", "save"} << "" << QStringList() << 1;
}

// The line saved is of the item the panel shows, never of one shown before
// a pick that failed; a failed pick is told.
void TestProductSets::theLineTakesTheItemThePanelShows()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, saved);
    QFETCH(QStringList, told);
    QFETCH(int, failures);
    // Only rows that take a lock are skipped by the macro.
    if (steps.contains(QStringLiteral("lock"))) SKIP_READ_UNDER_LOCK_ON_SERVER();
    SetEditor opening;
    ShortBusyWait quick;
    auto& [f, msgs, s] = opening.open();
    click(*s, "btnNext"); // D4, no lines
    click(*s, "btnLineAdd");
    // An optional lets one step take the lock with emplace and another drop it with reset.
    std::optional<HeldLock> lock;
    for (const QString& step : std::as_const(steps)) {
        // section(' ', 1) gives the text after the first space, such as "A05" from "click A05";
        // for "save" it is empty.
        const QString code = step.section(QLatin1Char(' '), 1);
        if (step.startsWith(QLatin1String("click"))) clickRow(*s, "items", itemRow(*s, code));
        else if (step.startsWith(QLatin1String("gone"))) FIXTURE_SQL(f, "delete from product where pro_no = :c", {"c", code});
        else if (step == QLatin1String("lock")) lock.emplace(f);
        else if (step == QLatin1String("unlock")) lock.reset();
        else if (step == QLatin1String("add")) click(*s, "btnLineAdd");
        else if (step.startsWith(QLatin1String("qty"))) type(*s, "edQty", code);
        else if (step == QLatin1String("save")) click(*s, "btnLineSave");
        else QFAIL(qPrintable(step));
    }
    // Information texts are compared whole; database errors only by count.
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Information), told);
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Error).size(), failures);
    // The set's items in auto order, joined by commas, as in "C01,C01".
    QCOMPARE(stored(f, "select spr_no from suit1 where suit_no = 'D4' order by auto").join(QLatin1Char(',')), saved);
    if (saved.isEmpty()) {
        // Nothing on the panel to save.
        QCOMPARE(s->lineMode(), QStringLiteral("add"));
        // When nothing was saved the panel stays in add mode with no item and a disabled save.
        QCOMPARE(text(*s, "edItemCode"), QString());
        QVERIFY(!child<QPushButton>(*s, "btnLineSave")->isEnabled());
    }
}

void TestProductSets::noLineGoesIntoASetDeletedElsewhere_data()
{
    QTest::addColumn<bool>("changing"); // a changed line of F6, else a new line of D4
    QTest::newRow("a new line") << false;
    QTest::newRow("a changed line") << true;
}

// Another computer deletes the set shown between the editor's read and the
// line's save: nothing is saved (no line without its set, for a later set of
// that code to take over), the user is told and sees the sets as stored.
void TestProductSets::noLineGoesIntoASetDeletedElsewhere()
{
    QFETCH(bool, changing);
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    // changing goes to F6 and edits its line; otherwise the test goes to D4 and adds a new line.
    click(*s, changing ? "btnLast" : "btnNext");
    const QString set = s->currentSetCode();
    click(*s, changing ? "btnLineEdit" : "btnLineAdd");
    clickRow(*s, "items", itemRow(*s, QStringLiteral("A05")));
    type(*s, "edQty", QStringLiteral("3"));
    // The lines are deleted before the set, directly in the store, while the panel is still open.
    FIXTURE_SQL(f, "delete from suit1 where suit_no = :s", {"s", set});
    FIXTURE_SQL(f, "delete from suit where suit_no = :s", {"s", set});
    // saveLine is called directly so its false result can be checked.
    QVERIFY(!s->saveLine());
    QCOMPARE(msgs.texts(), QStringList{QStringLiteral("ชุดสินค้าหรือรายการนี้ถูกลบจากเครื่องอื่นไปแล้ว ยังไม่ได้บันทึกรายการ"
                                                      " หน้าจอแสดงข้อมูลล่าสุดแล้ว ตรวจดูแล้วทำรายการใหม่...")});
    // No line is left whose suit_no has no set.
    QCOMPARE(stored(f, "select count(*) from suit1 where suit_no not in (select suit_no from suit)"),
             QStringList{QStringLiteral("0")});
    // When changing, F6's one line went with it, leaving 2 of the seeded 3; for a new line D4 had
    // none, so 3 remain.
    QCOMPARE(stored(f, "select count(*) from suit1"), QStringList{changing ? QStringLiteral("2") : QStringLiteral("3")});
    QCOMPARE(s->lineMode(), QStringLiteral("normal"));
    QCOMPARE(page(*s), QStringLiteral("linesPage"));
    // The sets are read again: two remain, and the one shown is another.
    QCOMPARE(s->setCount(), 2);
    QVERIFY(s->currentSetCode() != set);
}

void TestProductSets::aLineDeletedElsewhereIsTold_data()
{
    QTest::addColumn<bool>("changing"); // the line is changed, else deleted
    QTest::newRow("deleting it") << false;
    QTest::newRow("changing it") << true;
}

// Another computer deletes the line selected: nothing is written, the user
// is told, and the set, still stored, is shown with its lines as stored.
void TestProductSets::aLineDeletedElsewhereIsTold()
{
    QFETCH(bool, changing);
    SetEditor opening;
    auto& [f, msgs, s] = opening.open();
    s->setCurrentLine(1); // C01 of B1
    // The line is deleted directly in the store while the editor still shows it as current.
    FIXTURE_SQL(f, "delete from suit1 where suit_no = 'B1' and spr_no = 'C01'");
    const QString gone = QStringLiteral("ชุดสินค้าหรือรายการนี้ถูกลบจากเครื่องอื่นไปแล้ว ยังไม่ได้บันทึกรายการ"
                                        " หน้าจอแสดงข้อมูลล่าสุดแล้ว ตรวจดูแล้วทำรายการใหม่...");
    // Changing goes through the panel's save; deleting goes through the confirmed line delete,
    // whose question comes before the message.
    if (changing) {
        click(*s, "btnLineEdit");
        type(*s, "edQty", QStringLiteral("5"));
        click(*s, "btnLineSave");
        QCOMPARE(msgs.texts(), QStringList{gone});
    } else {
        msgs.answer(true);
        click(*s, "btnLineDelete");
        QCOMPARE(msgs.texts(), (QStringList{QStringLiteral("ต้องการลบข้อมูลนี้ ?"), gone}));
    }
    // Only the delete made elsewhere shows in the store: B1's P10 and F6's S20, each with its
    // seeded quantity.
    QCOMPARE(stored(f, "select suit_no, spr_no, qty from suit1 order by auto"),
             (QStringList{QStringLiteral("B1|P10|10"), QStringLiteral("F6|S20|1")}));
    QCOMPARE(s->lineMode(), QStringLiteral("normal"));
    QCOMPARE(page(*s), QStringLiteral("linesPage"));
    QCOMPARE(s->setCount(), 3);
    // B1 still exists, so it stays shown, with its lines read again: only P10.
    QCOMPARE(s->currentSetCode(), QStringLiteral("B1"));
    QCOMPARE(column(*s, "lines"), QStringList{QStringLiteral("P10")});
    QCOMPARE(text(*s, "edLineCode"), QStringLiteral("P10"));
}

// QTEST_MAIN supplies main(); the .moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TestProductSets)
#include "test_productsets.moc"
