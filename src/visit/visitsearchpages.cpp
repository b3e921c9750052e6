// The visit screen's search over all visits and its find-by-number page.

#include "visit/visitpages.h"

#include "data/textsearch.h"
#include "platform/ui/failures.h"
#include "platform/ui/keysetmodel.h"
#include "platform/ui/widgets.h"
#include "visit/visitstore.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Visits listed in an indexed order (the leading column, then the number):
// national ID, number, patient name.
const char* const searchOrders[] = {"cust_card", "", "cust_name"};
const int searchColumns[] = {0, 1, 3};

} // namespace

// Builds the search page: three radio buttons pick the ordering, a search box and back button sit
// above a grid over a KeysetModel. No query is installed here; the grid stays empty until open()
// runs orderChanged().
VisitSearchPage::VisitSearchPage(const Connection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("searchPage"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" ค้นหาโดย "), this);
    auto* byRow = new QHBoxLayout(box);
    const QStringList choices = {QStringLiteral("เลขบัตร"), QStringLiteral("ใบสำคัญ"), QStringLiteral("ชื่อลูกค้า")};
    for (int i = 0; i < choices.size(); ++i) {
        auto* r = new QRadioButton(choices.at(i), box);
        r->setObjectName(QStringLiteral("rbSearchBy%1").arg(i));
        by_ << r;
        byRow->addWidget(r);
    }
    // The last choice is checked before the toggled handlers are connected, so construction does
    // not run orderChanged() against the database.
    by_.last()->setChecked(true);
    for (QRadioButton* r : std::as_const(by_))
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) orderChanged();
        });
    layout->addWidget(box);
    auto* row = new QHBoxLayout;
    search_ = makeLineEdit(this, "edVisitSearch", 100);
    back_ = makeButton(this, "btnSearchBack", QStringLiteral("กลับ"));
    back_->setAutoDefault(true);
    row->addWidget(search_, 1);
    row->addWidget(back_);
    layout->addLayout(row);
    visits_ = new KeysetModel(db_, {QStringLiteral("เลขประชาชน"), QStringLiteral("เลขใบสำคัญ"), QStringLiteral("วันที่"),
                                   QStringLiteral("ชื่อลูกค้า")}, this);
    grid_ = makeListView(this, "gridVisitsFound", visits_);
    attachKeysetView(grid_, visits_);
    layout->addWidget(grid_, 1);
    onEnter(search_, [this] { enterInSearch(); });
    // Copies the value of the current row in the column matching the chosen ordering, so the box
    // shows what a later Enter would seek by, e.g. the patient name when ordering by name.
    auto copyChosen = [this] { search_->setText(visits_->text(currentRowOf(grid_), searchColumns[choice()])); };
    connect(grid_, &QTableView::clicked, this, copyChosen);
    // After copying, focus moves to the back button; it is autoDefault, so a second Enter presses
    // it and returns the number.
    onEnter(grid_, [this, copyChosen] {
        copyChosen();
        back_->setFocus();
    });
    connect(back_, &QPushButton::clicked, this, &VisitSearchPage::goBack);
}

// The index of the checked radio button, which also indexes searchOrders and searchColumns; 0 when
// none is checked.
int VisitSearchPage::choice() const
{
    for (int i = 0; i < by_.size(); ++i)
        if (by_.at(i)->isChecked()) return i;
    return 0;
}

// Reinstalls the query with the lead column of the current choice: choice 2 orders by cust_name
// then serv_no, choice 1 (empty lead) by serv_no alone. A failed read is told, but the grid is
// still moved to row 0.
void VisitSearchPage::orderChanged()
{
    visits_->setQuery({.columns = QStringLiteral("cust_card, serv_no, serv_date, cust_name"), .from = QStringLiteral("service"),
                       .lead = QString::fromLatin1(searchOrders[choice()]), .key = QStringLiteral("serv_no")});
    if (const DbStatus read = visits_->toStart(); !read) TellFailure(read.failure());
    goToRow(grid_, 0);
}

void VisitSearchPage::open()
{
    orderChanged();
    search_->setFocus();
}

// Seeks the first row whose leading value starts with the typed text in the current order. On a
// failure or no match (row below 0) nothing moves; on a match the box takes the row's full value
// and focus goes to the grid.
void VisitSearchPage::enterInSearch()
{
    const DbResult<int> row = visits_->seekPrefix(search_->text());
    if (!row) TellFailure(row.failure());
    if (!row || *row < 0) return;
    goToRow(grid_, *row);
    search_->setText(visits_->text(*row, searchColumns[choice()]));
    grid_->setFocus();
}

// Column 1 is serv_no in every ordering, so this is always the visit number of the current row.
QString VisitSearchPage::currentNumber() const { return visits_->text(currentRowOf(grid_), 1); }

void VisitSearchPage::goBack() { Q_EMIT back(currentNumber()); }

// Builds the find page: a number box, a close button and a grid of visit numbers limited to one
// head by open().
VisitFindPage::VisitFindPage(const Connection& db, QWidget* parent) : QWidget(parent), db_(db)
{
    setObjectName(QStringLiteral("findPage"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("เลขใบตรวจ"), this));
    number_ = makeLineEdit(this, "edFindNumber", 11);
    QPushButton* close = makeButton(this, "btnFindClose", QStringLiteral("ปิด"));
    close->setAutoDefault(true);
    row->addWidget(number_, 1);
    row->addWidget(close);
    layout->addLayout(row);
    visits_ = new KeysetModel(db_, {QStringLiteral("เลขใบรับ")}, this);
    grid_ = makeListView(this, "gridHeadVisits", visits_);
    attachKeysetView(grid_, visits_);
    layout->addWidget(grid_, 1);
    // textEdited fires only for typing, not for setText, so the copies made by open() and by a
    // grid click do not start a lookup. An empty result leaves the grid where it is.
    connect(number_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const DbResult<QString> found = VisitStartingWith(db_, head_, text);
        if (!found) {
            TellFailure(found.failure());
            return;
        }
        if (found->isEmpty()) return;
        Q_EMIT this->found(*found);
        goToNumber(*found);
    });
    // Enter in the number box leaves at once, without a lookup of its own.
    onEnter(number_, [this] { Q_EMIT back(); });
    // A click copies the row's number into the box and announces it; setText does not raise
    // textEdited, so no second lookup follows.
    connect(grid_, &QTableView::clicked, this, [this] {
        const QString n = visits_->text(currentRowOf(grid_), 0);
        number_->setText(n);
        Q_EMIT found(n);
    });
    connect(grid_, &QTableView::doubleClicked, this, &VisitFindPage::back);
    onEnter(grid_, [close] { close->setFocus(); });
    connect(close, &QPushButton::clicked, this, &VisitFindPage::back);
}

// head_ is stored first because the textEdited handler looks up within it. The query keeps only
// numbers from range.from up to, but not including, range.below, the span PrefixRange gives for
// the head.
void VisitFindPage::open(const QString& head, const QString& current)
{
    head_ = head;
    const TextRange range = PrefixRange(head);
    visits_->setQuery({.columns = QStringLiteral("serv_no"), .from = QStringLiteral("service"),
                       .where = QStringLiteral("serv_no >= :h and serv_no < :e"),
                       .bindings = {{QStringLiteral("h"), range.from}, {QStringLiteral("e"), range.below}},
                       .key = QStringLiteral("serv_no")});
    number_->setText(head);
    goToNumber(current);
    number_->setFocus();
}

// Positions the grid on the first number starting with the given text; a failure is told, and no
// match leaves the selection unchanged.
void VisitFindPage::goToNumber(const QString& number)
{
    const DbResult<int> row = visits_->seekPrefix(number);
    if (!row) TellFailure(row.failure());
    if (row && *row >= 0) goToRow(grid_, *row);
}
