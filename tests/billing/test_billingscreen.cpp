// The debtors and creditors screens driven through their widgets: the bills
// of a period, the documents of the current bill, the status and payment
// recorded for all of them, the printouts they open, a lock held by another
// computer, and what stays locked while a status is being edited.

#include "app/sharedstate.h"
#include "billing/billingscreen.h"
#include "data/connection.h"
#include "data/thaidate.h"
#include "platform/print/printpreview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"
#include "support/printdriver.h"
#include "support/registrydriver.h"
#include "support/widgetdriver.h"
#include "visit/visitstore.h"

#include <QGroupBox>
#include <QLabel>
#include <QComboBox>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

// A credit visit saved by the visit store (its number, billing key and due
// date as the visit screen gives them), then its amount set.
QString creditVisit(const DataFolderFixture& f, const QString& date, const QString& term, double total,
                    const QString& customerNo = QStringLiteral("000123"),
                    const QString& name = QStringLiteral("สมชาย ใจดี"))
{
    // Only the date, customer and credit term are filled in; the visit store gives the number,
    // billing key and due date on save, so the tests check those fields against its rules.
    VisitHeader h;
    h.date = date;
    h.customerNo = customerNo;
    h.customerName = name;
    h.credit = term;
    // Any outcome other than Saved aborts the whole run with qFatal, so no test goes on with an
    // empty visit number.
    const HeaderSaveResult r = InsertVisit(f.db(), QStringLiteral("SV011"), h);
    if (r.outcome != SaveOutcome::Saved) qFatal("visit not saved");
    // The amount is written after the insert, keyed on the number the store returned, because the
    // header saved here carries no total.
    execSql(f.db(), QStringLiteral("update service set TOTAL = :t where SERV_NO = :n"), {{"t", total}, {"n", r.number}});
    return r.number;
}

// Reads the display text of one column for every row in model order, so a comparison checks both
// the values and their order; an empty model gives an empty list.
QStringList column(const QTableView* list, int col)
{
    QStringList out;
    for (int r = 0; r < list->model()->rowCount(); ++r) out << list->model()->index(r, col).data().toString();
    return out;
}

// Screen parts are found by object name, so these lookups depend on the names the screens give
// their widgets.
QTableView* bills(const QWidget& s) { return child<QTableView>(s, "grdBills"); }
QTableView* documents(const QWidget& s) { return child<QTableView>(s, "grdDocuments"); }
QString labelText(const QWidget& s, const char* name) { return child<QLabel>(s, name)->text(); }

// Only the from-date is picked; picking it moves the to-date to the end of that month, so
// 01/08/2569 gives the period 01/08/2569 to 31/08/2569.
void setPeriod(const QWidget& s, const QString& from)
{
    child<DateTextEdit>(s, "dtpFrom")->pick(from);
}

// Table and column are put into the text with arg because they cannot be bound parameters; only
// the document number is bound.
int statusOf(const DataFolderFixture& f, const QString& table, const QString& column, const QString& number)
{
    return scalar(f.db(), QStringLiteral("select FG_OK from %1 where %2 = :n").arg(table, column), {{"n", number}}).toInt();
}

// Two suppliers share bill 4505300033: supplier 00033 has orders of 40 and 45, the second with
// FG_OK 2; supplier 00034 has one order of 60.
void seedSuppliers(DataFolderFixture& f)
{
    // FG_OK is 0 for the first and third orders, so the status test can show that a save touches
    // only the current supplier's orders.
    FIXTURE_SQL(f, "insert into supply (CUST_NO, CUST_NAME) values ('00033', 'ผู้ขาย ก'), ('00034', 'ผู้ขาย ข')");
    FIXTURE_SQL(f, "insert into order0 (INV_NO, P_BILL, INV_DATE, DUE_DATE, CUST_NO, SUM_TOTAL, FG_OK) values"
                   " ('PO013000001', '4505300033', '20/04/2545', '20/05/2545', '00033', 40, 0),"
                   " ('PO013000002', '4505300033', '22/04/2545', '22/05/2545', '00033', 45, 2),"
                   " ('PO013000003', '4505300033', '02/05/2545', '30/05/2545', '00034', 60, 0)");
}

} // namespace

// Each slot builds its own DataFolderFixture, so no rows or screen state carry over from one test
// to the next.
class TestBillingScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensOnTheCurrentMonthWithNothingListed();
    void fromDateSetsTheToDateToItsMonthEnd();
    void threeCreditVisitsOfAMonthShareOneBill();
    void markedVisitsNeverCountAndEmptyMarksDo();
    void statusAndPaymentAreRecordedForTheWholeBill();
    void aHeldLockKeepsTheEditAndWritesNothing();
    void editingLocksWhatWouldMoveTheBill();
    void nothingFoundIsToldAndEmptiesTheLists();
    void kindChoiceProcessesOnceShown();
    void printsTheBillReceiptAndReport();
    void creditorsListBillsBySupplierAndRecordTheirStatus();
    void creditorsMonthListWaitsForTheFirstProcess();
    void closingWithAPeriodFieldFocusedRunsNothing();
};

void TestBillingScreen::opensOnTheCurrentMonthWithNothingListed()
{
    DataFolderFixture f;
    DebtorsScreen screen;
    QCOMPARE(screen.objectName(), QStringLiteral("TP_Bill2"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("การวางบิล / เก็บเงิน  ประเภทใบส่งของ"));
    // The optional from ReadDateParts is dereferenced without a check, so today's text must always
    // parse.
    const DateParts today = *ReadDateParts(TodayText());
    QCOMPARE(child<DateTextEdit>(screen, "dtpFrom")->dateText(), MonthStartText(today.month, today.year));
    QCOMPARE(child<DateTextEdit>(screen, "dtpTo")->dateText(), MonthEndText(today.month, today.year));
    // Before any process there is no current bill, so every button that acts on one is disabled
    // and only Close works.
    for (const char* b : {"btnPrintBill", "btnPrintReceipt", "btnPrintReport", "btnEdit", "btnSave", "btnCancel"})
        QVERIFY2(!pushButton(screen, b)->isEnabled(), b);
    QVERIFY(pushButton(screen, "btnClose")->isEnabled());
    QVERIFY(!child<QGroupBox>(screen, "grpStatus")->isEnabled());
    QCOMPARE(labelText(screen, "lblGrandTotal"), QStringLiteral("0.00"));
    QCOMPARE(labelText(screen, "lblBillTotal"), QStringLiteral("0.00"));
    QVERIFY(child<QRadioButton>(screen, "rbKind0")->isChecked());
    QVERIFY(child<QRadioButton>(screen, "rbFilter0")->isChecked());

    CreditorsScreen creditors;
    QCOMPARE(creditors.windowTitle(), QStringLiteral("การรับวางบิล / จ่ายเงิน  ประเภทใบส่งของ"));
    // The year list starts at 2539, and the current year is selected, in the same era as the date
    // texts.
    QCOMPARE(child<QComboBox>(creditors, "cmbYear")->itemText(0), QStringLiteral("2539"));
    QCOMPARE(child<QComboBox>(creditors, "cmbYear")->currentText(), QString::number(today.year));
    QVERIFY(!pushButton(creditors, "btnPrintReport")->isEnabled());
}

void TestBillingScreen::fromDateSetsTheToDateToItsMonthEnd()
{
    DataFolderFixture f;
    DebtorsScreen screen;
    auto* from = child<DateTextEdit>(screen, "dtpFrom");
    auto* to = child<DateTextEdit>(screen, "dtpTo");
    // February 2547 ends on the 29th here, so the month end counts leap years.
    from->pick(QStringLiteral("15/02/2547"));
    QCOMPARE(to->dateText(), QStringLiteral("29/02/2547"));
    // Typed and left.
    from->textField()->setText(QStringLiteral("03/04/2569"));
    // Emitting editingFinished stands for typing a date and then leaving the field.
    Q_EMIT from->textField()->editingFinished();
    QCOMPARE(to->dateText(), QStringLiteral("30/04/2569"));
    // A text that names no day puts the day back and moves nothing.
    from->textField()->setText(QStringLiteral("31/02/2569"));
    Q_EMIT from->textField()->editingFinished();
    QCOMPARE(from->dateText(), QStringLiteral("03/04/2569"));
    QCOMPARE(to->dateText(), QStringLiteral("30/04/2569"));
    // The to-date alone moves nothing, and nothing is processed.
    to->pick(QStringLiteral("10/04/2569"));
    QCOMPARE(from->dateText(), QStringLiteral("03/04/2569"));
    QVERIFY(screen.bills().rows.isEmpty());
}

void TestBillingScreen::threeCreditVisitsOfAMonthShareOneBill()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    // Queues the text given back to an input prompt raised during the visit saves below.
    msgs.input(QStringLiteral("000001"));
    // The odd amounts test rounding for display: 100.004 shows as 100.00, 200.005 as 200.01 and
    // 300.5 as 300.50.
    const QString a = creditVisit(f, QStringLiteral("05/07/2569"), QStringLiteral("30 ว."), 100.004);
    const QString b = creditVisit(f, QStringLiteral("12/07/2569"), QStringLiteral("30 ว."), 200.005);
    const QString c = creditVisit(f, QStringLiteral("20/07/2569"), QStringLiteral("30 ว."), 300.5);
    // Same key, due in September: outside the period.
    const QString late = creditVisit(f, QStringLiteral("31/07/2569"), QStringLiteral("45 ว."), 999);
    creditVisit(f, QStringLiteral("21/07/2569"), QStringLiteral("30 ว."), 10, QStringLiteral("000456"),
                QStringLiteral("สมหญิง"));
    DebtorsScreen screen;
    screen.show();
    setPeriod(screen, QStringLiteral("01/08/2569"));
    click(screen, "btnProcess");
    // One row per visit: the three July visits of 000123 share one key, and the other customer's
    // visit has its own key.
    QCOMPARE(column(bills(screen), 0),
             (QStringList{"69071000123", "69071000123", "69071000123", "69071000456"}));
    QCOMPARE(column(bills(screen), 1).first(), QStringLiteral("สมชาย ใจดี"));
    // The grand total is 100.00 + 200.01 + 300.50 + 10.00, which gives 610.51.
    QCOMPARE(column(bills(screen), 2), (QStringList{"100.00", "200.01", "300.50", "10.00"}));
    // The grand total is the sum of the amounts as shown.
    QCOMPARE(labelText(screen, "lblGrandTotal"), QStringLiteral("610.51"));
    // Rows are visited out of order to show that every row of one key shows the same three
    // documents and the same bill total of 600.51.
    for (int row : {0, 2, 1}) {
        goToRow(bills(screen), row);
        QCOMPARE(column(documents(screen), 0), (QStringList{a, b, c}));
        QVERIFY(!column(documents(screen), 0).contains(late));
        QCOMPARE(labelText(screen, "lblBillTotal"), QStringLiteral("600.51"));
    }
    // Due dates are the visit date plus 30 days, so 05/07 becomes 04/08 and 20/07 becomes 19/08.
    QCOMPARE(column(documents(screen), 2), (QStringList{"04/08/2569", "11/08/2569", "19/08/2569"}));
    QCOMPARE(column(documents(screen), 4), (QStringList{"0", "0", "0"}));
    QVERIFY(pushButton(screen, "btnEdit")->isEnabled());
    for (const char* p : {"btnPrintBill", "btnPrintReceipt", "btnPrintReport"}) QVERIFY(pushButton(screen, p)->isEnabled());
    QCOMPARE(screen.windowTitle(), QStringLiteral("การวางบิล / เก็บเงิน  ประเภทใบส่งของ"));
}

void TestBillingScreen::markedVisitsNeverCountAndEmptyMarksDo()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    const QString a = creditVisit(f, QStringLiteral("05/07/2569"), QStringLiteral("30 ว."), 100);
    const QString b = creditVisit(f, QStringLiteral("12/07/2569"), QStringLiteral("30 ว."), 200);
    const QString c = creditVisit(f, QStringLiteral("20/07/2569"), QStringLiteral("30 ว."), 300);
    // FG_BILL '1' takes visit a out of the bill, while an empty string and NULL both count, so the
    // bill is 200 + 300, which gives 500.00.
    FIXTURE_SQL(f, "update service set FG_BILL = '1' where SERV_NO = :n", {"n", a});
    FIXTURE_SQL(f, "update service set FG_BILL = '' where SERV_NO = :n", {"n", b});
    FIXTURE_SQL(f, "update service set FG_BILL = NULL where SERV_NO = :n", {"n", c});
    DebtorsScreen screen;
    screen.show();
    setPeriod(screen, QStringLiteral("01/08/2569"));
    click(screen, "btnProcess");
    QCOMPARE(column(documents(screen), 0), (QStringList{b, c}));
    QCOMPARE(labelText(screen, "lblBillTotal"), QStringLiteral("500.00"));
    QCOMPARE(labelText(screen, "lblGrandTotal"), QStringLiteral("500.00"));
}

void TestBillingScreen::statusAndPaymentAreRecordedForTheWholeBill()
{
    DataFolderFixture f;
    // The user name set here is the one saved with the payment and later shown in lblRecorded.
    shared().UserName = QStringLiteral("admin"); // as logged in
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    const QString a = creditVisit(f, QStringLiteral("05/07/2569"), QStringLiteral("30 ว."), 100);
    const QString b = creditVisit(f, QStringLiteral("12/07/2569"), QStringLiteral("30 ว."), 200);
    FIXTURE_SQL(f, "update service set FG_OK = 2 where SERV_NO = :n", {"n", b});
    DebtorsScreen screen;
    screen.show();
    // The window must be active before the focus checks below can see focus land on edCash.
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    setPeriod(screen, QStringLiteral("01/08/2569"));
    click(screen, "btnProcess");
    // Listed by the visit of status 0; its bill's lines whatever their status.
    QCOMPARE(bills(screen)->model()->rowCount(), 1);
    QCOMPARE(column(documents(screen), 4), (QStringList{"0", "2"}));

    click(screen, "btnEdit");
    // Edit leaves the bill list alone and opens the status group for input, starting on the status
    // of the current line.
    QCOMPARE(screen.state(), BillingScreen::State::EditingStatus);
    QVERIFY(child<QGroupBox>(screen, "grpStatus")->isEnabled());
    QVERIFY(child<QRadioButton>(screen, "rbStatus0")->isChecked()); // the current line's status
    QCOMPARE(QApplication::focusWidget(), lineEdit(&screen, "edCash"));
    child<QRadioButton>(screen, "rbStatus1")->click();
    lineEdit(&screen, "edCash")->setText(QStringLiteral("100"));
    lineEdit(&screen, "edCheque")->setText(QStringLiteral("200"));
    lineEdit(&screen, "edBank")->setText(QStringLiteral("กรุงไทย"));
    lineEdit(&screen, "edBranch")->setText(QStringLiteral("สีลม"));
    lineEdit(&screen, "edChequeNo")->setText(QStringLiteral("0012345"));
    lineEdit(&screen, "edChequeDate")->setText(QStringLiteral("15/08/2569"));
    // One save gives both lines of the bill status 1, including b, which had status 2, and writes
    // a single bill_pay row.
    click(screen, "btnSave");
    QCOMPARE(screen.state(), BillingScreen::State::Browse);
    QCOMPARE(statusOf(f, QStringLiteral("service"), QStringLiteral("SERV_NO"), a), 1);
    QCOMPARE(statusOf(f, QStringLiteral("service"), QStringLiteral("SERV_NO"), b), 1);
    QCOMPARE(column(documents(screen), 4), (QStringList{"1", "1"}));
    // The bills list is not processed again: the bill stays until the next process.
    QCOMPARE(bills(screen)->model()->rowCount(), 1);
    QVERIFY(pushButton(screen, "btnEdit")->isEnabled());
    QVERIFY(!pushButton(screen, "btnSave")->isEnabled());

    // Shown again when the bill is shown again, and on the receipt.
    click(screen, "btnProcess");
    // Filter 0 now finds nothing because both visits have status 1; the filter that lists them is
    // rbFilter1, and choosing it processes at once.
    QCOMPARE(bills(screen)->model()->rowCount(), 0);
    child<QRadioButton>(screen, "rbFilter1")->click();
    QCOMPARE(bills(screen)->model()->rowCount(), 2);
    // Saved amounts come back with two decimals: the typed 100 is shown as 100.00.
    QCOMPARE(lineEdit(&screen, "edCash")->text(), QStringLiteral("100.00"));
    QCOMPARE(lineEdit(&screen, "edCheque")->text(), QStringLiteral("200.00"));
    QCOMPARE(lineEdit(&screen, "edBank")->text(), QStringLiteral("กรุงไทย"));
    QCOMPARE(lineEdit(&screen, "edChequeNo")->text(), QStringLiteral("0012345"));
    QCOMPARE(lineEdit(&screen, "edChequeDate")->text(), QStringLiteral("15/08/2569"));
    QVERIFY2(labelText(screen, "lblRecorded").contains(QStringLiteral("admin")), qPrintable(labelText(screen, "lblRecorded")));
    PrintPreviewCapture capture;
    click(screen, "btnPrintReceipt");
    QCOMPARE(capture.documents().size(), 1);
    const DocumentPage& page = capture.documents().first().pages.first();
    // Cash and cheque are both non-zero, so both ticks are printed, and the amount paid is 100 +
    // 200, which gives 300.00.
    QCOMPARE(namedTexts(page, "cashTick"), QStringList{"X"});
    QCOMPARE(namedTexts(page, "chequeTick"), QStringList{"X"});
    QCOMPARE(namedTexts(page, "chequeNo"), QStringList{"0012345"});
    QCOMPARE(namedTexts(page, "bank"), QStringList{"กรุงไทย"});
    QCOMPARE(namedTexts(page, "branch"), QStringList{"สีลม"});
    QCOMPARE(namedTexts(page, "chequeDate"), QStringList{"15/08/2569"});
    QCOMPARE(namedTexts(page, "paid"), QStringList{"300.00"});

    // A typed amount that is no number is told and nothing is written.
    click(screen, "btnEdit");
    // Status 2 is chosen along with a bad amount, so the unchanged status 1 below shows that
    // nothing was written.
    lineEdit(&screen, "edCash")->setText(QStringLiteral("12a"));
    child<QRadioButton>(screen, "rbStatus2")->click();
    msgs.clear();
    click(screen, "btnSave");
    QCOMPARE(msgs.texts(), QStringList{"ตัวเลข...ไม่ถูกต้อง "});
    QCOMPARE(screen.state(), BillingScreen::State::EditingStatus);
    QCOMPARE(statusOf(f, QStringLiteral("service"), QStringLiteral("SERV_NO"), a), 1);
    // Cancel writes nothing and shows the recorded payment again.
    click(screen, "btnCancel");
    QCOMPARE(screen.state(), BillingScreen::State::Browse);
    QCOMPARE(lineEdit(&screen, "edCash")->text(), QStringLiteral("100.00"));
    // The single row is the one from the first save; the failed save and the cancel add none.
    QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from bill_pay")).toInt(), 1);
}

void TestBillingScreen::aHeldLockKeepsTheEditAndWritesNothing()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    const QString a = creditVisit(f, QStringLiteral("05/07/2569"), QStringLiteral("30 ว."), 100);
    // A short busy timeout makes the save under the held lock fail quickly; the default is put
    // back once the screen is gone.
    Connection::setBusyTimeoutMs(50);
    {
        DebtorsScreen screen;
        screen.show();
        setPeriod(screen, QStringLiteral("01/08/2569"));
        click(screen, "btnProcess");
        click(screen, "btnEdit");
        child<QRadioButton>(screen, "rbStatus1")->click();
        lineEdit(&screen, "edCash")->setText(QStringLiteral("100"));
        {
            // The lock is held only inside this block; leaving the block releases it before the
            // checks that follow.
            HeldLock lock(f);
            msgs.clear();
            click(screen, "btnSave");
            QVERIFY(!msgs.texts().isEmpty());
            // Only the start of the message is checked; the text after it is not part of the test.
            QVERIFY(msgs.texts().first().startsWith(QStringLiteral("ขณะนี้ ไม่สามารถบันทึกข้อมูลได้ ")));
            QCOMPARE(screen.state(), BillingScreen::State::EditingStatus);
        }
        QCOMPARE(statusOf(f, QStringLiteral("service"), QStringLiteral("SERV_NO"), a), 0);
        QCOMPARE(scalar(f.db(), QStringLiteral("select count(*) from bill_pay")).toInt(), 0);
        // The typing is kept: once the lock is gone the same save goes through.
        QCOMPARE(lineEdit(&screen, "edCash")->text(), QStringLiteral("100"));
        // The same state and typed values now save, which shows that the failed save cleared
        // nothing.
        click(screen, "btnSave");
        QCOMPARE(screen.state(), BillingScreen::State::Browse);
        QCOMPARE(statusOf(f, QStringLiteral("service"), QStringLiteral("SERV_NO"), a), 1);
    }
    Connection::setBusyTimeoutMs(Connection::BusyTimeoutMs);
}

void TestBillingScreen::editingLocksWhatWouldMoveTheBill()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    creditVisit(f, QStringLiteral("05/07/2569"), QStringLiteral("30 ว."), 100);
    creditVisit(f, QStringLiteral("06/07/2569"), QStringLiteral("30 ว."), 50, QStringLiteral("000456"),
                QStringLiteral("สมหญิง"));
    DebtorsScreen screen;
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    setPeriod(screen, QStringLiteral("01/08/2569"));
    click(screen, "btnProcess");
    click(screen, "btnEdit");
    // Nothing that changes the lists or the current bill can run.
    for (const char* b : {"btnProcess", "btnPrintBill", "btnPrintReceipt", "btnPrintReport", "btnEdit"})
        QVERIFY2(!pushButton(screen, b)->isEnabled(), b);
    // The kind and filter choices would reprocess the list, so they are disabled for the whole
    // edit, along with the bill list and the from-date.
    for (const char* r : {"rbKind0", "rbKind1", "rbFilter1"}) QVERIFY2(!child<QRadioButton>(screen, r)->isEnabled(), r);
    QVERIFY(!bills(screen)->isEnabled());
    QVERIFY(!child<DateTextEdit>(screen, "dtpFrom")->isEnabled());
    // Calling process directly, rather than through a disabled button, is also ignored while a
    // status is being edited.
    screen.process(); // a call that slips through changes nothing
    QCOMPARE(screen.state(), BillingScreen::State::EditingStatus);
    // Enter runs through the payment in its order, then to Save.
    QLineEdit* order[] = {lineEdit(&screen, "edCash"), lineEdit(&screen, "edCheque"), lineEdit(&screen, "edBank"),
                          lineEdit(&screen, "edBranch"), lineEdit(&screen, "edChequeNo"),
                          lineEdit(&screen, "edChequeDate")};
    // Return moves focus through the six payment fields in this order, and from the last one to
    // Save.
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(QApplication::focusWidget(), order[i]);
        QTest::keyClick(order[i], Qt::Key_Return);
    }
    QCOMPARE(QApplication::focusWidget(), pushButton(screen, "btnSave"));
    // Closing asks first; No keeps the edit.
    msgs.answer(false);
    QVERIFY(!screen.close());
    QCOMPARE(screen.state(), BillingScreen::State::EditingStatus);
    QCOMPARE(msgs.texts(ScriptedMessageService::Entry::Question), QStringList{DiscardEntryQuestion()});
}

void TestBillingScreen::nothingFoundIsToldAndEmptiesTheLists()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    creditVisit(f, QStringLiteral("05/07/2569"), QStringLiteral("30 ว."), 100);
    DebtorsScreen screen;
    screen.show();
    setPeriod(screen, QStringLiteral("01/08/2569"));
    click(screen, "btnProcess");
    QCOMPARE(bills(screen)->model()->rowCount(), 1);
    msgs.clear();
    // The only visit is due 04/08, which is outside September, so the process reports nothing
    // found.
    setPeriod(screen, QStringLiteral("01/09/2569"));
    click(screen, "btnProcess");
    QCOMPARE(msgs.texts(), QStringList{"ไม่พบข้อมูลการวางบิลนี้.."});
    // An empty result also resets both lists, both totals and every bill action, so nothing from
    // the August bill stays on screen.
    QCOMPARE(bills(screen)->model()->rowCount(), 0);
    QCOMPARE(documents(screen)->model()->rowCount(), 0);
    QCOMPARE(labelText(screen, "lblGrandTotal"), QStringLiteral("0.00"));
    QCOMPARE(labelText(screen, "lblBillTotal"), QStringLiteral("0.00"));
    for (const char* b : {"btnPrintBill", "btnPrintReceipt", "btnPrintReport", "btnEdit"})
        QVERIFY2(!pushButton(screen, b)->isEnabled(), b);
}

void TestBillingScreen::kindChoiceProcessesOnceShown()
{
    DataFolderFixture f;
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    creditVisit(f, QStringLiteral("05/07/2569"), QStringLiteral("30 ว."), 100);
    // A row inserted directly with its own PBILL and the same customer; the kind choice decides
    // whether this row or the credit visit is listed.
    FIXTURE_SQL(f, "insert into service (SERV_NO, PBILL, SERV_DATE, DUE_DATE, CUST_NO, CUST_NAME, TOTAL, FG_OK)"
                   " values ('SV012000001', '69072000123', '05/07/2569', '04/08/2569', '000123', 'สมชาย ใจดี', 70, 0)");
    DebtorsScreen screen;
    // The screen is not shown yet, so the kind click below only changes the title.
    setPeriod(screen, QStringLiteral("01/08/2569"));
    // Not yet shown: a click changes the caption only.
    child<QRadioButton>(screen, "rbKind1")->click();
    QCOMPARE(screen.windowTitle(), QStringLiteral("การวางบิล / เก็บเงิน  ประเภทใบกำกับภาษี"));
    QVERIFY(screen.bills().rows.isEmpty());
    screen.show();
    // Once the screen is shown, each kind click processes at once without Process, and each kind
    // lists its own key.
    child<QRadioButton>(screen, "rbKind0")->click();
    QCOMPARE(column(bills(screen), 0), QStringList{"69071000123"});
    child<QRadioButton>(screen, "rbKind1")->click();
    QCOMPARE(column(bills(screen), 0), QStringList{"69072000123"});
    QCOMPARE(screen.windowTitle(), QStringLiteral("การวางบิล / เก็บเงิน  ประเภทใบกำกับภาษี"));
    msgs.clear();
    // Choosing a filter also processes; none of the rows has the status this filter selects, so
    // the not-found message appears.
    child<QRadioButton>(screen, "rbFilter2")->click();
    QCOMPARE(msgs.texts(), QStringList{"ไม่พบข้อมูลการวางบิลนี้.."});
}

void TestBillingScreen::printsTheBillReceiptAndReport()
{
    DataFolderFixture f;
    // OF_ADD2, OF_FAX and OF_EMAIL are empty to show that blank parts are left out; PRN_TOP and
    // PRN_LEFT are the receipt's page offsets.
    FIXTURE_SQL(f, "update quorvexsys set OF_NAME = 'คลินิกสุขภาพดี', OF_ADD1 = '1 ถนนสุขุมวิท', OF_ADD2 = '',"
                   " OF_ADD4 = 'กรุงเทพฯ', OF_ZIP = '10110', OF_TEL = '02-123-4567', OF_FAX = '', OF_EMAIL = '',"
                   " PRN_TOP = 5, PRN_LEFT = 3");
    FIXTURE_SQL(f, "insert into customer (CUST_NO, CUST_NAME, CUST_ADD1, CUST_ADD2, CUST_ADD4, CUST_ZIP) values"
                   " ('000123', 'สมชาย ใจดี', '9 ซอย 1', '', 'นนทบุรี', '11000')");
    ScriptedMessageService msgs;
    msgs.input(QStringLiteral("000001"));
    const QString a = creditVisit(f, QStringLiteral("05/07/2569"), QStringLiteral("30 ว."), 1234.5);
    DebtorsScreen screen;
    screen.show();
    setPeriod(screen, QStringLiteral("01/08/2569"));
    click(screen, "btnProcess");
    PrintPreviewCapture capture;
    click(screen, "btnPrintBill");
    click(screen, "btnPrintReceipt");
    click(screen, "btnPrintReport");
    QCOMPARE(capture.documents().size(), 3);
    const DocumentPage& bill = capture.documents().at(0).pages.first();
    QCOMPARE(capture.documents().at(0).title, QStringLiteral("ใบวางบิล"));
    // The bill number prints in a dashed form, followed by the number of each visit on the bill.
    QCOMPARE(namedTexts(bill, "number"), (QStringList{"69-07-1-000123", a}));
    // The leading space is kept, and the empty fax and e-mail add nothing.
    QCOMPARE(namedTexts(bill, "contact"), QStringList{" Tel. 02-123-4567"});
    // The non-empty address parts are joined with single spaces, so the empty OF_ADD2 leaves no
    // double space.
    QCOMPARE(namedTexts(bill, "address"), QStringList{"1 ถนนสุขุมวิท กรุงเทพฯ 10110"});
    // 1234.5 is printed with a thousands separator and two decimals.
    QCOMPARE(namedTexts(bill, "total"), QStringList{"1,234.50"});
    const DocumentPage& receipt = capture.documents().at(1).pages.first();
    QCOMPARE(namedTexts(receipt, "customerAddress"), QStringList{"9 ซอย 1 นนทบุรี 11000"});
    // Its margins come from the business details.
    const PageItem* title = receipt.findText(QStringLiteral("ใบเสร็จรับเงิน"));
    QVERIFY(title);
    // Left is PRN_LEFT 3 plus 86.5, which gives 89.5; top is PRN_TOP 5 plus 3.4, which gives 8.4.
    QCOMPARE(title->rect.left(), 3 + 86.5);
    QCOMPARE(title->rect.top(), 5 + 3.4);
    // No payment recorded: no ticks, no amount.
    QVERIFY(namedTexts(receipt, "cashTick").isEmpty());
    // With no payment recorded, the paid field is still printed, as one empty text.
    QCOMPARE(namedTexts(receipt, "paid"), QStringList{""});
    const DocumentPage& report = capture.documents().at(2).pages.first();
    // The month named is the month of the listed visits, not the August month of the picked
    // period.
    QCOMPARE(namedTexts(report, "month"), QStringList{"เดือน กรกฎาคม พ.ศ. 2569"});
    QCOMPARE(namedTexts(report, "grandTotal"), QStringList{"1,234.50"});
}

void TestBillingScreen::creditorsListBillsBySupplierAndRecordTheirStatus()
{
    DataFolderFixture f;
    seedSuppliers(f);
    ScriptedMessageService msgs;
    CreditorsScreen screen;
    screen.show();
    // The creditors screen takes a month and a year from combo boxes instead of a from-date, here
    // May 2545.
    child<QComboBox>(screen, "cmbMonth")->setCurrentText(QStringLiteral("05"));
    child<QComboBox>(screen, "cmbYear")->setCurrentText(QStringLiteral("2545"));
    click(screen, "btnProcess");
    // Two suppliers sharing a bill number are two rows, with their names.
    QCOMPARE(column(bills(screen), 0), (QStringList{"4505300033", "4505300033"}));
    QCOMPARE(column(bills(screen), 1), (QStringList{"ผู้ขาย ก", "ผู้ขาย ข"}));
    QCOMPARE(column(bills(screen), 2), (QStringList{"85.00", "60.00"}));
    QCOMPARE(labelText(screen, "lblGrandTotal"), QStringLiteral("145.00"));
    // The first bill lists both orders of 00033, including PO013000002 with FG_OK 2, so the
    // document list ignores status.
    QCOMPARE(column(documents(screen), 0), (QStringList{"PO013000001", "PO013000002"}));
    QCOMPARE(column(documents(screen), 1).first(), QStringLiteral("20/04/2545"));
    QVERIFY(pushButton(screen, "btnPrintReport")->isEnabled());

    click(screen, "btnEdit");
    child<QRadioButton>(screen, "rbStatus1")->click();
    click(screen, "btnSave");
    QCOMPARE(column(documents(screen), 4), (QStringList{"1", "1"}));
    // The save covers only the current bill's orders; the other supplier's order under the same
    // bill number keeps status 0.
    QCOMPARE(statusOf(f, QStringLiteral("order0"), QStringLiteral("INV_NO"), QStringLiteral("PO013000003")), 0);
    goToRow(bills(screen), 1);
    QCOMPARE(column(documents(screen), 0), QStringList{"PO013000003"});

    PrintPreviewCapture capture;
    click(screen, "btnPrintReport");
    QCOMPARE(capture.documents().size(), 1);
    const DocumentPage& page = capture.documents().first().pages.first();
    QCOMPARE(namedTexts(page, "title"), QStringList{"รายงานรับ วางบิล"});
    QCOMPARE(namedTexts(page, "month"), QStringList{"เดือน พฤษภาคม พ.ศ. 2545"});
    QCOMPARE(namedTexts(page, "name"), (QStringList{"ผู้ขาย ก", "ผู้ขาย ข"}));

    // A month without bills is told; the report stays on.
    child<QComboBox>(screen, "cmbMonth")->setCurrentText(QStringLiteral("06"));
    click(screen, "btnProcess");
    QCOMPARE(msgs.texts(), QStringList{"ไม่พบข้อมูลการรับวางบิลนี้.."});
    QCOMPARE(bills(screen)->model()->rowCount(), 0);
    QCOMPARE(labelText(screen, "lblGrandTotal"), QStringLiteral("0.00"));
    QVERIFY(pushButton(screen, "btnPrintReport")->isEnabled());
    QVERIFY(!pushButton(screen, "btnEdit")->isEnabled());
}

void TestBillingScreen::creditorsMonthListWaitsForTheFirstProcess()
{
    DataFolderFixture f;
    seedSuppliers(f);
    CreditorsScreen screen;
    screen.show();
    auto* month = child<QComboBox>(screen, "cmbMonth");
    child<QComboBox>(screen, "cmbYear")->setCurrentText(QStringLiteral("2545"));
    // setCurrentIndex does not emit activated, so the signal is sent by hand to act like a choice
    // made by the user.
    month->setCurrentIndex(4);
    Q_EMIT month->activated(4);
    // Before the first process, neither a month choice nor a kind click lists anything.
    QVERIFY(screen.bills().rows.isEmpty());
    child<QRadioButton>(screen, "rbKind1")->click();
    QVERIFY(screen.bills().rows.isEmpty());
    child<QRadioButton>(screen, "rbKind0")->click();
    click(screen, "btnProcess");
    QCOMPARE(screen.bills().rows.size(), 2);
    // Once processed, a month chosen from the list processes.
    ScriptedMessageService msgs;
    // The month change after a process lists at once; this month has no bills, so the list is
    // emptied and the not-found message appears.
    month->setCurrentIndex(3);
    Q_EMIT month->activated(3);
    QVERIFY(screen.bills().rows.isEmpty());
    QCOMPARE(msgs.texts(), QStringList{"ไม่พบข้อมูลการรับวางบิลนี้.."});
}

void TestBillingScreen::closingWithAPeriodFieldFocusedRunsNothing()
{
    DataFolderFixture f;
    seedSuppliers(f);
    ScriptedMessageService msgs;
    // The month field left as the window goes would process on a
    // half-destroyed screen (its "not found" message, or worse).
    auto* creditors = new CreditorsScreen;
    creditors->show();
    creditors->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(creditors));
    click(*creditors, "btnProcess");
    // This process uses the default current month and year, which the seeded May 2545 orders do
    // not match.
    QVERIFY(creditors->bills().rows.isEmpty());
    msgs.clear();
    child<QComboBox>(*creditors, "cmbMonth")->setFocus();
    QCOMPARE(QApplication::focusWidget(), child<QComboBox>(*creditors, "cmbMonth"));
    // Destroying the screen takes focus from the month field; the empty message list shows that no
    // process ran on the way out.
    delete creditors;
    QCOMPARE(msgs.texts(), QStringList());

    auto* debtors = new DebtorsScreen;
    debtors->show();
    debtors->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(debtors));
    auto* from = child<DateTextEdit>(*debtors, "dtpFrom");
    from->setFocus();
    // The text is typed but editing never finishes, so only the destruction could trigger the
    // from-date handling, and it must not.
    from->textField()->setText(QStringLiteral("01/09/2569"));
    delete debtors;
    QCOMPARE(msgs.texts(), QStringList());
}

// QTEST_MAIN sets up the application the widgets need; the moc include is required because the
// test class is declared in this file.
QTEST_MAIN(TestBillingScreen)
#include "test_billingscreen.moc"
