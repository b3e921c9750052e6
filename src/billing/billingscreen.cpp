/*
 * One screen serves both sides of billing. The debtors' side lists customer bills within a
 * due-date range with a status filter; the creditors' side lists supplier bills by month and year.
 * The two sides differ only by the BillingConfig built at the end of the file. Processing reads
 * the bill list for the period and kind and fills the left grid and grand total; loadDocuments
 * then reads the current bill's documents and payment details into the right panel. setState keeps
 * two states: in Browse the lists, period, choices and prints work, and in EditingStatus only the
 * status, payment fields, Save and Cancel do. Save writes one status and payment for every
 * document of the current bill, then reloads that bill from the database.
 */
#include "billing/billingscreen.h"

#include "app/sharedstate.h"
#include "billing/billprints.h"
#include "data/money.h"
#include "data/numbers.h"
#include "data/thaidate.h"
#include "platform/print/printpreview.h"
#include "platform/ui/dateedit.h"
#include "platform/ui/failures.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/periodpanel.h"
#include "platform/ui/rowsmodel.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString TotalPattern = QStringLiteral("###,###,##0.00");
const QString ProcessingText = QStringLiteral("....กำลังประมวลผล....");

// Row amounts use this narrower pattern, while the grand and bill totals use TotalPattern.
QString amountText(double amount) { return FormatNumber(amount, QStringLiteral("##,###,##0.00")); }

// Builds a row of radio buttons whose ids are their positions 0..n-1, with object names made of
// the prefix and the index, e.g. "rbKind0" and "rbKind1". The first button is checked. options
// must not be empty, since button(0) is used without a check.
QButtonGroup* makeChoice(QGroupBox* box, const QStringList& options, const QString& objectPrefix)
{
    auto* group = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    for (int i = 0; i < options.size(); ++i) {
        auto* radio = new QRadioButton(options.at(i), box);
        radio->setObjectName(objectPrefix + QString::number(i));
        group->addButton(radio, i);
        layout->addWidget(radio);
    }
    group->button(0)->setChecked(true);
    return group;
}

// Zero shows as an empty field, so an amount never entered reads blank; any other value is shown
// with two decimals.
QString paymentNumberText(double v) { return v == 0 ? QString() : FormatNumber(v, QStringLiteral("0.00")); }

} // namespace

BillingScreen::BillingScreen(BillingConfig config, QWidget* parent) : QWidget(parent), config_(std::move(config))
{
    setObjectName(QString::fromLatin1(config_.objectName));

    // The period, the commands.
    auto* top = new QHBoxLayout;
    period_ = new PeriodPanel(config_.period, this);
    period_->addTo(top);
    // Choosing a month or year re-runs the list only after a first process and only while
    // browsing.
    period_->onMonthYearChosen(this, [this] {
        if (processed_ && state_ == State::Browse) process();
    });
    top->addSpacing(12);
    process_ = makeButton(this, "btnProcess", QStringLiteral("ประมวลผล"));
    top->addWidget(process_);
    // Each configured print gets one button, disabled until setState decides. Its position in
    // prints_ is the index that printout later receives.
    for (const BillingConfig::Print& p : config_.prints) {
        QPushButton* b = makeButton(this, p.objectName, p.caption);
        b->setEnabled(false);
        prints_.append(b);
        top->addWidget(b);
    }
    close_ = makeButton(this, "btnClose", QStringLiteral("เลิก"));
    top->addWidget(close_);
    top->addStretch();

    // The kind, and for the customers the status listed.
    auto* choices = new QHBoxLayout;
    auto* kindBox = new QGroupBox(QStringLiteral(" ประเภท"), this);
    kindBox->setObjectName(QStringLiteral("grpKind"));
    kind_ = makeChoice(kindBox, {QStringLiteral("ใบส่งของ"), QStringLiteral("ใบกำกับภาษี")}, QStringLiteral("rbKind"));
    choices->addWidget(kindBox);
    // Only the customers' config asks for a filter. filter_ stays null otherwise, and every use of
    // it checks for null.
    if (config_.statusFilter) {
        auto* filterBox = new QGroupBox(QStringLiteral(" กรองข้อมูลเฉพาะที่ "), this);
        filterBox->setObjectName(QStringLiteral("grpFilter"));
        filter_ = makeChoice(filterBox,
                             {QStringLiteral("ยังไม่ดำเนินการ"), QStringLiteral("ได้รับเงินแล้ว"), QStringLiteral("รอเรียกเก็บ")},
                             QStringLiteral("rbFilter"));
        choices->addWidget(filterBox);
        connect(filter_, &QButtonGroup::idClicked, this, [this] { chooseKindOrFilter(); });
    }
    choices->addStretch();
    connect(kind_, &QButtonGroup::idClicked, this, [this] { chooseKindOrFilter(); });

    // The bills list and its grand total.
    billModel_ = new RowsModel(config_.billTitles, this);
    // Column 2 is the amount, aligned right like the money in the documents grid.
    billModel_->setAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    billList_ = makeListView(this, "grdBills", billModel_);
    FitGridColumns(billList_, {ColumnFit::Content, ColumnFit::Stretch, ColumnFit::Money});
    grandTotal_ = new QLabel(QStringLiteral("0.00"), this);
    grandTotal_->setObjectName(QStringLiteral("lblGrandTotal"));
    auto* left = new QVBoxLayout;
    left->addWidget(billList_, 1);
    auto* grandRow = new QHBoxLayout;
    grandRow->addStretch();
    grandRow->addWidget(new QLabel(QStringLiteral("ยอดรวมทั้งหมด"), this));
    grandRow->addWidget(grandTotal_);
    left->addLayout(grandRow);

    // The documents of the current bill and their total.
    auto* documentsBox = new QGroupBox(config_.documentsHeading, this);
    documentsBox->setObjectName(QStringLiteral("grpDocuments"));
    documentModel_ = new RowsModel(config_.documentTitles, documentsBox);
    documentModel_->setAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    documentModel_->setAlignment(4, Qt::AlignCenter);
    documentList_ = makeListView(documentsBox, "grdDocuments", documentModel_);
    FitGridColumns(documentList_, {ColumnFit::Content, ColumnFit::Content, ColumnFit::Content, ColumnFit::Money, ColumnFit::Flag});
    billTotal_ = new QLabel(QStringLiteral("0.00"), documentsBox);
    billTotal_->setObjectName(QStringLiteral("lblBillTotal"));
    auto* documentsLayout = new QVBoxLayout(documentsBox);
    documentsLayout->addWidget(documentList_, 1);
    // Only the customer side shows the bill total. For suppliers the label is hidden, though
    // showDocuments still sets its text.
    if (config_.side == BillSide::Customer) {
        auto* totalRow = new QHBoxLayout;
        totalRow->addStretch();
        totalRow->addWidget(new QLabel(QStringLiteral("รวมเงิน"), documentsBox));
        totalRow->addWidget(billTotal_);
        documentsLayout->addLayout(totalRow);
    } else {
        billTotal_->hide();
    }
    for (QLabel* l : {grandTotal_, billTotal_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
    }

    // The status and how the money was paid.
    auto* panel = new QGroupBox(config_.panelHeading, this);
    panel->setObjectName(QStringLiteral("grpPayment"));
    edit_ = makeButton(panel, "btnEdit", QStringLiteral("แก้ไข"));
    cancel_ = makeButton(panel, "btnCancel", QStringLiteral("ยกเลิก"));
    save_ = makeButton(panel, "btnSave", QStringLiteral("บันทึก"));
    statusBox_ = new QGroupBox(config_.statusTitle, panel);
    statusBox_->setObjectName(QStringLiteral("grpStatus"));
    status_ = new QButtonGroup(statusBox_);
    auto* statusLayout = new QVBoxLayout(statusBox_);
    const QStringList statuses = {QStringLiteral("&0 : ยังไม่ดำเนินการ"), QStringLiteral("&1 : ได้รับเงินแล้ว"),
                                  QStringLiteral("&2 : รอเรียกเก็บ")};
    for (int i = 0; i < statuses.size(); ++i) {
        auto* radio = new QRadioButton(statuses.at(i), statusBox_);
        radio->setObjectName(QStringLiteral("rbStatus%1").arg(i));
        status_->addButton(radio, i);
        statusLayout->addWidget(radio);
    }
    status_->button(0)->setChecked(true);
    cash_ = makeLineEdit(panel, "edCash", 15);
    cheque_ = makeLineEdit(panel, "edCheque", 15);
    bank_ = makeLineEdit(panel, "edBank", 50);
    branch_ = makeLineEdit(panel, "edBranch", 50);
    chequeNo_ = makeLineEdit(panel, "edChequeNo", 20);
    chequeDate_ = makeLineEdit(panel, "edChequeDate");
    chequeDate_->setInputMask(QStringLiteral("99/99/9999; "));
    recorded_ = new QLabel(panel);
    recorded_->setObjectName(QStringLiteral("lblRecorded"));
    recorded_->setWordWrap(true);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("เงินสด"), panel), 0, 0);
    fields->addWidget(cash_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("บาท"), panel), 0, 2);
    fields->addWidget(new QLabel(QStringLiteral("เช็ค "), panel), 1, 0);
    fields->addWidget(cheque_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("บาท"), panel), 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("ธนาคาร"), panel), 2, 0);
    fields->addWidget(bank_, 2, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("สาขา"), panel), 3, 0);
    fields->addWidget(branch_, 3, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("เลขที่เช็ค"), panel), 4, 0);
    fields->addWidget(chequeNo_, 4, 1, 1, 2);
    fields->addWidget(new QLabel(QStringLiteral("สั่งจ่ายวันที่"), panel), 5, 0);
    fields->addWidget(chequeDate_, 5, 1, 1, 2);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addWidget(edit_);
    panelButtons->addWidget(cancel_);
    panelButtons->addWidget(save_);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addLayout(panelButtons);
    auto* panelBody = new QHBoxLayout;
    panelBody->addWidget(statusBox_);
    panelBody->addLayout(fields, 1);
    panelLayout->addLayout(panelBody);
    panelLayout->addWidget(recorded_);
    // Enter moves through the payment in its order, and from the cheque
    // date to Save (the kind choice is locked while a status is edited).
    chainEnter({cash_, cheque_, bank_, branch_, chequeNo_, chequeDate_}, save_);

    auto* right = new QVBoxLayout;
    right->addWidget(documentsBox, 1);
    right->addWidget(panel);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 5);
    body->addLayout(right, 6);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(choices);
    layout->addLayout(body, 1);
    resize(1180, 620);

    // The caption shows the processing text before the read, and process restores it afterwards
    // with updateCaption.
    connect(process_, &QPushButton::clicked, this, [this] {
        updateCaption(QStringLiteral("  ") + ProcessingText);
        process();
    });
    for (int i = 0; i < prints_.size(); ++i)
        connect(prints_.at(i), &QPushButton::clicked, this, [this, i] {
            if (const auto doc = printout(i)) showPrintPreview(*doc, this);
        });
    connect(close_, &QPushButton::clicked, this, [this] { closeWindow(this); });
    connect(edit_, &QPushButton::clicked, this, &BillingScreen::edit);
    connect(save_, &QPushButton::clicked, this, &BillingScreen::save);
    connect(cancel_, &QPushButton::clicked, this, &BillingScreen::cancel);
    // Moving to another bill reloads its documents and its payment.
    connect(billList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { loadDocuments(); });
    // A document's status is shown only while browsing, so a status being edited is not
    // overwritten by moving the selection.
    connect(documentList_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const int row = currentRowOf(documentList_);
        if (state_ == State::Browse && row >= 0 && row < documents_.documents.size())
            if (QAbstractButton* b = status_->button(documents_.documents.at(row).status)) b->setChecked(true);
    });

    updateCaption();
    setState(State::Browse);
}

BillingScreen::~BillingScreen() { QuietChildren(this); }

int BillingScreen::currentBill() const { return currentRowOf(billList_); }

// The checked kind picks its digit: on the customer side id 0 gives "1" and id 1 gives "2", and on
// the supplier side "3" and "4". No checked button counts as id 0.
QString BillingScreen::kindDigit() const
{
    const int i = qMax(0, kind_->checkedId());
    return config_.kindDigits.value(i);
}

// When the screen sits in a QMdiSubWindow, that frame's caption is set to match.
void BillingScreen::updateCaption(const QString& suffix)
{
    const QString kind = kind_->checkedId() == 1 ? QStringLiteral("ประเภทใบกำกับภาษี") : QStringLiteral("ประเภทใบส่งของ");
    setWindowTitle(config_.captionBase + kind + suffix);
    if (QWidget* frame = parentWidget(); frame && frame->isWindow() && frame->inherits("QMdiSubWindow"))
        frame->setWindowTitle(windowTitle());
}

void BillingScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // shown_ lets a kind or filter change on the customer side process at once.
    shown_ = true;
}

void BillingScreen::chooseKindOrFilter()
{
    updateCaption();
    // The customers' choices process once the window has been shown; the
    // suppliers' kind once a process has run.
    const bool run = config_.side == BillSide::Customer ? shown_ : processed_;
    // Example: on the customer side, clicking the filter before the window is first shown only
    // updates the caption.
    if (run && state_ == State::Browse) {
        updateCaption(ProcessingText);
        process();
    }
}

// Clears the data and the grids together, so the models never show rows the screen no longer
// holds.
void BillingScreen::clearLists()
{
    bills_ = BillList();
    documents_ = BillDocuments();
    billModel_->setRows({});
    documentModel_->setRows({});
    showPayment(PaymentDetails());
    recorded_->clear();
}

// Opens the list on a given period, kind and status for a caller. It fills both dates and checks
// the kind whose digit matches, falling back to the first kind when the digit is unknown. It also
// checks the status button if a filter exists, then processes. Nothing happens unless the screen
// is browsing and the period has both date fields.
void BillingScreen::showBills(const QString& fromDate, const QString& toDate, const QString& kindDigit, int status)
{
    if (state_ != State::Browse || !period_->from() || !period_->to()) return;
    period_->from()->setDateText(fromDate);
    period_->to()->setDateText(toDate);
    if (QAbstractButton* kind = kind_->button(int(qMax<qsizetype>(0, config_.kindDigits.indexOf(kindDigit)))))
        kind->setChecked(true);
    if (filter_)
        if (QAbstractButton* b = filter_->button(status)) b->setChecked(true);
    process();
}

void BillingScreen::process()
{
    if (state_ != State::Browse) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // read starts as an empty list, so it holds a value before either branch assigns it.
    DbResult<BillList> read = BillList();
    QString beginKey;
    QString endKey;
    if (config_.side == BillSide::Customer) {
        const auto keys = period_->keys(); // the date fields always hold real days
        beginKey = keys ? keys->first : QString();
        endKey = keys ? keys->second : QString();
        // The customer read takes the period's date keys, both empty when the keys cannot be had,
        // plus the filter id, which is 0 when there is no filter.
        read = ReadCustomerBills(db_, beginKey, endKey, kindDigit(), filter_ ? qMax(0, filter_->checkedId()) : 0);
    } else {
        const auto my = period_->period().monthYear;
        // A month or year that does not read lists nothing.
        read = ReadSupplierBills(db_, my ? my->first : 0, my ? my->second : 0, kindDigit());
    }
    QApplication::restoreOverrideCursor();
    updateCaption();
    // On a failed read the lists already shown are kept, and processed_ and the keys keep their
    // earlier values.
    if (!read) {
        TellFailure(read.failure());
        return;
    }
    processed_ = true;
    // The keys are stored only after a successful read, so loadDocuments reads lines for the same
    // period the list came from.
    beginKey_ = beginKey;
    endKey_ = endKey;
    {
        // The new rows are shown whole before the documents of the first are read.
        const QSignalBlocker block(billList_->selectionModel());
        clearLists();
        bills_ = *read;
    }
    // A result of one row with an empty bill number counts as nothing found, just like no rows.
    // bills_ is then emptied, so the customers' prints stay off.
    const bool none = bills_.rows.isEmpty() || (bills_.rows.size() == 1 && bills_.rows.first().bill.isEmpty());
    if (none) {
        bills_ = BillList();
        grandTotal_->setText(QStringLiteral("0.00"));
        billTotal_->setText(QStringLiteral("0.00"));
        messages().information(config_.notFoundText);
    } else {
        const QSignalBlocker block(billList_->selectionModel());
        QVector<QStringList> rows;
        rows.reserve(bills_.rows.size());
        for (const BillRow& r : bills_.rows) rows.append({r.bill, r.partyName, amountText(r.amount)});
        billModel_->setRows(std::move(rows));
        grandTotal_->setText(FormatNumber(bills_.grandTotal, TotalPattern));
    }
    {
        const QSignalBlocker block(billList_->selectionModel());
        // Selecting the first row with signals blocked avoids a second read of its documents;
        // loadDocuments runs once, just below.
        if (!none) goToRow(billList_, 0);
    }
    loadDocuments();
    setState(State::Browse);
}

void BillingScreen::loadDocuments()
{
    const int row = currentBill();
    documents_ = BillDocuments();
    std::optional<PaymentDetails> payment;
    // Without a valid current bill, documents_ and payment stay empty and the panel is cleared.
    if (row >= 0 && row < bills_.rows.size()) {
        const BillRow& bill = bills_.rows.at(row);
        const auto read = config_.side == BillSide::Customer
                              ? ReadCustomerBillLines(db_, bill.bill, bill.partyNo, beginKey_, endKey_)
                              : ReadSupplierBillDocuments(db_, bill.bill, bill.partyNo);
        // A failed read of documents or of payment is told, but the other part is still shown.
        if (!read) TellFailure(read.failure());
        else documents_ = *read;
        const auto paid = ReadPaymentDetails(db_, bill.bill, bill.partyNo);
        if (!paid) TellFailure(paid.failure());
        else payment = *paid;
    }
    showDocuments();
    showPayment(payment.value_or(PaymentDetails()));
    if (payment) {
        // The recorded line gives the date, time and user of the last saved payment.
        recorded_->setText(QStringLiteral("บันทึกการรับเงินล่าสุด %1 %2 โดย %3")
                               .arg(payment->recordedOn, payment->recordedAt, payment->user));
    } else {
        recorded_->clear();
    }
    // Every reload ends in Browse, which is how both save and cancel leave editing.
    setState(State::Browse);
}

void BillingScreen::showDocuments()
{
    const QSignalBlocker block(documentList_->selectionModel());
    QVector<QStringList> rows;
    rows.reserve(documents_.documents.size());
    for (const BillDocument& d : documents_.documents)
        rows.append({d.number, d.date, d.dueDate, amountText(d.amount), QString::number(d.status)});
    documentModel_->setRows(std::move(rows));
    billTotal_->setText(FormatNumber(documents_.total, TotalPattern));
    // Selects the first document and shows its status. A status without a matching button (ids 0
    // to 2) changes no radio.
    if (!documents_.documents.isEmpty()) {
        goToRow(documentList_, 0);
        if (QAbstractButton* b = status_->button(documents_.documents.first().status)) b->setChecked(true);
    }
}

void BillingScreen::showPayment(const PaymentDetails& p)
{
    cash_->setText(paymentNumberText(p.cash));
    cheque_->setText(paymentNumberText(p.cheque));
    bank_->setText(p.bank);
    branch_->setText(p.branch);
    chequeNo_->setText(p.chequeNo);
    chequeDate_->setText(p.chequeDate);
}

std::optional<PaymentDetails> BillingScreen::readPayment()
{
    PaymentDetails p;
    // Checks cash, then the cheque amount, and an empty field stays 0. Each amount must be
    // numeric, not negative and below 1e11, so "-5" or "100000000000" is refused with focus back
    // on that field.
    for (auto [field, value] : {std::pair{cash_, &p.cash}, std::pair{cheque_, &p.cheque}}) {
        const QString typed = field->text().trimmed();
        if (typed.isEmpty()) continue;
        if (!IsNumberText(typed)) { // tells "ตัวเลข...ไม่ถูกต้อง "
            field->setFocus();
            return std::nullopt;
        }
        // The stored value comes from Money's satang conversion of the typed text, not from the
        // double read here for the range check.
        const double v = ReadNumber(typed).value_or(0);
        if (v < 0 || v >= 1e11) {
            messages().information(QStringLiteral("ตัวเลข...ไม่ถูกต้อง "));
            field->setFocus();
            return std::nullopt;
        }
        *value = Money::fromTextToSatang(typed).value_or(Money()).toDouble();
    }
    // The cheque date may be left empty; otherwise it must be a real date.
    if (!IsEmptyOrRealDate(chequeDate_->text())) {
        messages().information(QStringLiteral("วันที่สั่งจ่ายไม่ถูกต้อง กรุณาใส่วันที่ตามรูปแบบ พ.ศ. เช่น 31/01/2545..."));
        chequeDate_->setFocus();
        return std::nullopt;
    }
    p.bank = bank_->text().trimmed();
    p.branch = branch_->text().trimmed();
    p.chequeNo = chequeNo_->text().trimmed();
    const QString date = chequeDate_->text().trimmed();
    // The masked field keeps its slashes even when untouched, so a date is kept only when its
    // trimmed text has all 10 characters.
    p.chequeDate = date.size() == 10 ? date : QString();
    return p;
}

void BillingScreen::setState(State s)
{
    state_ = s;
    const bool browse = s == State::Browse;
    const bool hasBills = !bills_.rows.isEmpty();
    // While a status is edited the bill stays where it is: nothing that
    // changes the lists or the current bill can run.
    process_->setEnabled(browse);
    for (QAbstractButton* b : kind_->buttons()) b->setEnabled(browse);
    if (filter_)
        for (QAbstractButton* b : filter_->buttons()) b->setEnabled(browse);
    period_->setEnabled(browse);
    billList_->setEnabled(browse);
    documentList_->setEnabled(browse);
    for (QPushButton* p : prints_)
        p->setEnabled(browse && (config_.side == BillSide::Customer ? hasBills : processed_));
    statusBox_->setEnabled(!browse);
    for (QLineEdit* e : {cash_, cheque_, bank_, branch_, chequeNo_, chequeDate_}) e->setEnabled(!browse);
    // Edit needs the current bill to have documents.
    edit_->setEnabled(browse && !documents_.documents.isEmpty());
    save_->setEnabled(!browse);
    cancel_->setEnabled(!browse);
}

void BillingScreen::edit()
{
    if (state_ != State::Browse || documents_.documents.isEmpty()) return;
    // Editing starts from the selected document's status, or row 0 when none is selected. Focus
    // goes to the cash field with its text selected.
    const int row = qMax(0, currentRowOf(documentList_));
    if (QAbstractButton* b = status_->button(documents_.documents.value(row).status)) b->setChecked(true);
    setState(State::EditingStatus);
    cash_->setFocus();
    cash_->selectAll();
}

void BillingScreen::save()
{
    if (state_ != State::EditingStatus) return;
    const int row = currentBill();
    // Without a valid current bill nothing is saved and the screen stays in editing.
    if (row < 0 || row >= bills_.rows.size()) return;
    const auto payment = readPayment();
    if (!payment) return;
    QStringList numbers;
    // The one status and payment are saved for every document of the bill, not only the selected
    // one.
    for (const BillDocument& d : documents_.documents) numbers.append(d.number);
    const BillRow& bill = bills_.rows.at(row);
    // A status id of -1 is saved as 0. The name of the logged-in user from the shared state goes
    // with the record.
    const DbStatus saved = SaveBillStatus(db_, config_.side, bill.bill, bill.partyNo, numbers,
                                          qMax(0, status_->checkedId()), *payment, shared().UserName);
    if (!saved) {
        // On failure the screen stays in editing with the typed values kept, so the user can
        // retry.
        TellFailure(saved.failure(), SaveFailedText());
        return;
    }
    // Browse is set before the reload, so loadDocuments runs in browse mode and the stored values
    // replace the typed ones.
    state_ = State::Browse;
    loadDocuments();
}

void BillingScreen::cancel()
{
    if (state_ != State::EditingStatus) return;
    // Cancel drops the typed values by reading the bill again from the database.
    loadDocuments();
}

std::optional<PageDocument> BillingScreen::printout(int index)
{
    const int row = currentBill();
    // The supplier side has one report of the listed bills, marked with the current bill's number,
    // or with an empty number when none is current.
    if (config_.side == BillSide::Supplier) {
        return SupplierBillsReport(bills_, row >= 0 ? bills_.rows.at(row).bill : QString());
    }
    if (row < 0 || row >= bills_.rows.size()) return std::nullopt;
    // On the customer side the indexes follow customerConfig's prints: 2 is the bills report, 1
    // the receipt and 0 the bill itself.
    if (index == 2) return CustomerBillsReport(bills_, bills_.rows.at(row).bill);
    const auto data = ReadCustomerBillPrint(db_, bills_.rows.at(row), documents_);
    if (!data) {
        TellFailure(data.failure());
        return std::nullopt;
    }
    return index == 1 ? CustomerReceiptDocument(*data) : CustomerBillDocument(*data);
}

void BillingScreen::closeEvent(QCloseEvent* e)
{
    // A status being recorded is not dropped unasked.
    if (state_ == State::EditingStatus && !messages().question(DiscardEntryQuestion())) {
        // Answering no keeps the window open and the entry being edited intact.
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void BillingScreen::keyPressEvent(QKeyEvent* e)
{
    // Escape without modifiers while editing goes through closeWindow. In browse mode, or with
    // modifiers, the key takes the default handling.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && state_ == State::EditingStatus) {
        closeWindow(this);
        return;
    }
    QWidget::keyPressEvent(e);
}

namespace {

// Customers use kind digits "1" and "2", a from/to date range labelled for due dates, a status
// filter, and three prints in the order printout expects.
BillingConfig customerConfig()
{
    BillingConfig c;
    c.side = BillSide::Customer;
    c.objectName = "TP_Bill2";
    c.captionBase = QStringLiteral("การวางบิล / เก็บเงิน  ");
    c.kindDigits = {QStringLiteral("1"), QStringLiteral("2")};
    c.period.fromLabel = QStringLiteral("ครบชำระวันที่");
    c.period.fromName = "dtpFrom";
    c.period.toName = "dtpTo";
    c.statusFilter = true;
    c.notFoundText = QStringLiteral("ไม่พบข้อมูลการวางบิลนี้..");
    c.billTitles = {QStringLiteral("เลขใบวางบิล"), QStringLiteral("ชื่อลูกค้า"), QStringLiteral("เป็นเงิน")};
    c.documentsHeading = QStringLiteral("ใบส่งของ");
    c.documentTitles = {QStringLiteral("เลขที่ใบสำคัญ"), QStringLiteral("วันที่"), QStringLiteral("วันครบชำระ"),
                        QStringLiteral("รวมเงิน"), QStringLiteral("สถานะ")};
    c.panelHeading = QStringLiteral("บันทึกการรับเงิน");
    c.statusTitle = QStringLiteral("สถานะเงิน");
    c.prints = {{"btnPrintBill", QStringLiteral("ใบวางบิล")},
                {"btnPrintReceipt", QStringLiteral("ใบเสร็จ")},
                {"btnPrintReport", QStringLiteral("รายงาน")}};
    return c;
}

// Suppliers use kind digits "3" and "4", a month-and-year period, no status filter, and a single
// report print.
BillingConfig supplierConfig()
{
    BillingConfig c;
    c.side = BillSide::Supplier;
    c.objectName = "TR_Bill2";
    c.captionBase = QStringLiteral("การรับวางบิล / จ่ายเงิน  ");
    c.kindDigits = {QStringLiteral("3"), QStringLiteral("4")};
    c.period = PeriodSetup::monthYear(QStringLiteral("ครบชำระเดือน"));
    c.statusFilter = false;
    c.notFoundText = QStringLiteral("ไม่พบข้อมูลการรับวางบิลนี้..");
    c.billTitles = {QStringLiteral("เลขที่บิล"), QStringLiteral("ชื่อผู้ขาย"), QStringLiteral("รวมเงิน")};
    c.documentsHeading = QStringLiteral("รายละเอียดใบส่งของ");
    c.documentTitles = {QStringLiteral("เลขที่บิล"), QStringLiteral("วันที่บิล"), QStringLiteral("วันครบชำระ"),
                        QStringLiteral("รวม"), QStringLiteral("สถานะ")};
    c.panelHeading = QStringLiteral("รายละเอียดการรับวางบิล");
    c.statusTitle = QStringLiteral(" สถานะเงิน ");
    c.prints = {{"btnPrintReport", QStringLiteral("รายงานรับวางบิล / จ่ายเงิน")}};
    return c;
}

} // namespace

// The two menu screens differ only by the config handed to BillingScreen.
DebtorsScreen::DebtorsScreen(QWidget* parent) : BillingScreen(customerConfig(), parent) {}

CreditorsScreen::CreditorsScreen(QWidget* parent) : BillingScreen(supplierConfig(), parent) {}
