// The patient page, the disease page and the full-page text editor of the
// visit screen.

#include "visit/visitpages.h"

#include "visit/patientlists.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/keysetmodel.h"
#include "platform/ui/rowsmodel.h"
#include "platform/ui/widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The customer list's leading order column (after it the number) and the
// column each choice shows, by choice: number, name, part of the name,
// national ID.
const char* const patientOrder[] = {"", "cust_name", "cust_name", "cust_card"};
// Both arrays are indexed by choice(), which runs from 0 to 3 in the order of the four radio
// buttons. They must keep four entries each, in that order. For example, choice 3 orders by
// cust_card and shows column 2.
const int patientColumn[] = {0, 1, 1, 2};

} // namespace

// ---------------------------------------------------------------------------
// Patient page

VisitPatientPage::VisitPatientPage(const Connection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("patientPage"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("  ค้นหาโดย  "), this);
    auto* byRow = new QHBoxLayout(box);
    const QStringList choices = {QStringLiteral("รหัส"), QStringLiteral("ชื่อ"), QStringLiteral("ส่วนของชื่อ-สกุล"),
                                 QStringLiteral("เลขประชาชน")};
    // A button's place in by_ is its choice number, because choice() returns the index of the
    // checked button.
    for (int i = 0; i < choices.size(); ++i) {
        auto* r = new QRadioButton(choices.at(i), box);
        r->setObjectName(QStringLiteral("rbPatientBy%1").arg(i));
        by_ << r;
        byRow->addWidget(r);
        // toggled fires for both the button turned off and the one turned on. Reacting only to
        // "on" gives one choiceChanged per switch.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) choiceChanged();
        });
    }
    layout->addWidget(box);
    auto* searchRow = new QHBoxLayout;
    searchLabel_ = new QLabel(QStringLiteral("รหัส"), this);
    search_ = makeLineEdit(this, "edPatientSearch", 100);
    searchRow->addWidget(searchLabel_);
    searchRow->addWidget(search_, 1);
    ok_ = makeButton(this, "btnPatientOk", QStringLiteral("&ตกลง"));
    QPushButton* cancel = makeButton(this, "btnPatientCancel", QStringLiteral("ยกเ&ลิก"));
    add_ = makeButton(this, "btnPatientAdd", QStringLiteral("เพิ่มผู้ป่วยใหม่"));
    for (QPushButton* b : {ok_, cancel, add_}) {
        b->setAutoDefault(true);
        searchRow->addWidget(b);
    }
    layout->addLayout(searchRow);
    customers_ = NewPatientList(db_, this);
    grid_ = makeListView(this, "gridPatients", customers_);
    attachKeysetView(grid_, customers_);
    names_ = NewPatientRows(QStringLiteral("ชื่อ - สกุล"), this);
    nameGrid_ = makeListView(this, "gridNames", names_);
    // Both grids go through the same column sizing, so the name list lines up with the customer
    // list.
    for (QTableView* g : {grid_, nameGrid_}) SizePatientColumns(g);
    layout->addWidget(grid_, 3);
    layout->addWidget(nameGrid_, 2);
    // The name list is shown only for the part-of-name search; choiceChanged toggles it.
    nameGrid_->hide();
    morePatients_ = NewMorePatientsNote(this);
    layout->addWidget(morePatients_);

    onEnter(search_, [this] { enterInSearch(); });
    // This copies the column of the current choice into the search box. For example, with choice 3
    // a click copies the national ID from column 2.
    auto copyChosen = [this] { search_->setText(customers_->text(currentRowOf(grid_), patientColumn[choice()])); };
    connect(grid_, &QTableView::clicked, this, copyChosen);
    onEnter(grid_, copyChosen);
    // The patient of the row picked, by number: names repeat.
    auto pickName = [this](bool focusOk) {
        // SeekPatientOfRow looks up the picked name's patient in customers_ by number and returns
        // its row there, or a negative value when it is not found.
        const DbResult<int> at = SeekPatientOfRow(customers_, names_, currentRowOf(nameGrid_));
        if (!at) TellFailure(at.failure());
        // This returns both on a read failure, which has already been reported, and when the
        // patient is not found, leaving the customer list where it was.
        if (!at || *at < 0) return;
        goToRow(grid_, *at);
        if (focusOk) ok_->setFocus();
    };
    connect(nameGrid_, &QTableView::clicked, this, [pickName] { pickName(false); });
    onEnter(nameGrid_, [pickName] { pickName(true); });
    // OK always gives column 0, the customer number, whatever the search choice.
    connect(ok_, &QPushButton::clicked, this, [this] { Q_EMIT chosen(currentCustomer()); });
    connect(cancel, &QPushButton::clicked, this, &VisitPatientPage::cancelled);
    connect(add_, &QPushButton::clicked, this, &VisitPatientPage::addRequested);
}

int VisitPatientPage::choice() const
{
    const auto it = std::find_if(by_.cbegin(), by_.cend(), [](QRadioButton* r) { return r->isChecked(); });
    // With no button checked, as before open() has run, the search counts as by number.
    return it == by_.cend() ? 0 : int(it - by_.cbegin());
}

QString VisitPatientPage::currentCustomer() const { return customers_->text(currentRowOf(grid_), 0); }

void VisitPatientPage::open()
{
    // Checking an unchecked button fires toggled, which calls choiceChanged. An already checked
    // button fires nothing, so it is called directly. Either way, the list is re-read exactly
    // once.
    if (!by_.at(1)->isChecked()) by_.at(1)->setChecked(true); // re-reads the list
    else choiceChanged();
}

void VisitPatientPage::showPatient(const QString& number)
{
    // A negative row means the number is not in the list, and the grid is left where it was.
    const DbResult<int> at = customers_->seekKey(number);
    if (!at) TellFailure(at.failure());
    if (at && *at >= 0) goToRow(grid_, *at);
}

void VisitPatientPage::choiceChanged()
{
    const int c = choice();
    const QStringList labels = {QStringLiteral("รหัส"), QStringLiteral("ชื่อ"), QStringLiteral("ส่วนหนึ่งชื่อ-สกุล"),
                                QStringLiteral("เลขบัตรประชาชน")};
    searchLabel_->setText(labels.at(c));
    // Choice 0 passes an empty order, which leaves only the number as the order.
    OrderPatientList(customers_, QString::fromLatin1(patientOrder[c]));
    if (const DbStatus read = customers_->toStart(); !read) TellFailure(read.failure());
    ClearPatientsContaining(names_, morePatients_);
    nameGrid_->setVisible(c == 2);
    goToRow(grid_, 0);
    // The first row's value is a proposal: typing replaces it.
    search_->setText(c == 2 ? QString() : customers_->text(0, patientColumn[c]));
    search_->setFocus();
    search_->selectAll();
}

void VisitPatientPage::enterInSearch()
{
    const int c = choice();
    // The part-of-name search fills the separate name list with matches, instead of moving the
    // customer list.
    if (c == 2) {
        const DbResult<int> found = FillPatientsContaining(db_, names_, morePatients_, search_->text());
        if (!found) {
            TellFailure(found.failure());
            return;
        }
        // When nothing matches, the box is cleared so the user can type a new fragment.
        if (*found == 0) {
            search_->clear();
            messages().information(QStringLiteral("ไม่พบข้อมูล"));
            return;
        }
        goToRow(nameGrid_, 0);
        nameGrid_->setFocus();
        return;
    }
    // By name, also a name typed without its title ("ธนากร" for "นายธนากร ทองคำ").
    const DbResult<int> row = c == 1 ? SeekPatientName(db_, customers_, search_->text()) : customers_->seekPrefix(search_->text());
    if (!row) {
        TellFailure(row.failure());
        return;
    }
    if (*row < 0) {
        messages().information(QStringLiteral("ไม่พบข้อมูล"));
        search_->setFocus();
        search_->selectAll();
        return;
    }
    goToRow(grid_, *row);
    // The typed prefix is replaced by the full value of the row found.
    search_->setText(customers_->text(*row, patientColumn[c]));
    ok_->setFocus();
}

// ---------------------------------------------------------------------------
// Disease page

VisitDiseasePage::VisitDiseasePage(const Connection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("diseasePage"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    search_ = makeLineEdit(this, "edDiseaseSearch", 100);
    QPushButton* ok = makeButton(this, "btnDiseaseOk", QStringLiteral("ตกลง"));
    back_ = makeButton(this, "btnDiseaseBack", QStringLiteral("กลับ"));
    ok->setAutoDefault(true);
    back_->setAutoDefault(true);
    row->addWidget(search_, 1);
    row->addWidget(ok);
    row->addWidget(back_);
    layout->addLayout(row);
    diseases_ = new RowsModel({QStringLiteral("โรค"), QStringLiteral("กลุ่มโรค")}, this);
    grid_ = makeListView(this, "gridDiseases", diseases_);
    layout->addWidget(grid_, 1);
    onEnter(search_, [this] { enterInSearch(); });
    // OK only moves the list to the first disease starting with the typed text, and does not
    // report a miss. Enter in the box is what reports not found.
    connect(ok, &QPushButton::clicked, this, [this] { goToRow(grid_, diseases_->findPrefix(0, search_->text())); });
    auto showChosen = [this] { search_->setText(diseases_->text(currentRowOf(grid_), 0)); };
    connect(grid_, &QTableView::clicked, this, showChosen);
    onEnter(grid_, [this, showChosen] {
        showChosen();
        back_->setFocus();
    });
    // No row selected gives two empty strings, so the receiver can tell that nothing was chosen.
    connect(back_, &QPushButton::clicked, this, [this] {
        const int row = currentRowOf(grid_);
        Q_EMIT chosen(row < 0 ? QString() : diseases_->text(row, 0), row < 0 ? QString() : diseases_->text(row, 1));
    });
}

void VisitDiseasePage::open()
{
    // The disease list is re-read on every open, so changes made elsewhere show.
    if (const DbStatus read = diseases_->load(db_, QStringLiteral(" select sickness, sick_group from sickness order by sickness ")); !read)
        TellFailure(read.failure());
    goToRow(grid_, 0);
    search_->setFocus();
}

void VisitDiseasePage::enterInSearch()
{
    // Only column 0, the disease name, is searched by prefix; the group column is not.
    const int row = diseases_->findPrefix(0, search_->text());
    if (row < 0) {
        messages().information(QStringLiteral("ไม่พบข้อมูล"));
        return;
    }
    goToRow(grid_, row);
    search_->setText(diseases_->text(row, 0));
    grid_->setFocus();
}

// ---------------------------------------------------------------------------
// Full-page text editor

VisitTextPage::VisitTextPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("textPage"));
    auto* layout = new QVBoxLayout(this);
    caption_ = new QLabel(this);
    patient_ = new QLabel(this);
    patient_->setObjectName(QStringLiteral("lblTextPatient"));
    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("teBigText"));
    QPushButton* back = makeButton(this, "btnTextBack", QStringLiteral("กลับ"));
    back->setAutoDefault(true);
    layout->addWidget(caption_);
    layout->addWidget(patient_);
    layout->addWidget(text_, 1);
    layout->addWidget(back, 0, Qt::AlignRight);
    // writable is sent with the text so the receiver can tell whether the text may have been
    // edited.
    connect(back, &QPushButton::clicked, this, [this] { Q_EMIT this->back(text_->toPlainText(), writable_); });
}

void VisitTextPage::open(const QString& caption, const QString& patient, const QString& text, bool writable, int limit)
{
    // The flag is kept for the back signal, which reports it with the text.
    writable_ = writable;
    caption_->setText(caption);
    patient_->setText(patient);
    // The typing limit is set before the text is loaded.
    limitTyping(text_, limit);
    setTextWhole(text_, text);
    text_->setReadOnly(!writable);
    text_->setFocus();
}
