/*
 * Builds a search page from a DocumentSearchSetup and runs it: radio choices that set the list's
 * order, a text that seeks the list, and a back button that emits the number of the current row. A
 * choice turned on reopens the list at its start under that choice's query, then empties and
 * focuses the text. Enter in the text seeks the list and copies the found row's choice column into
 * the text; a click or Enter in the grid copies the current row the same way. open() runs on each
 * opening and either reruns the kept choice or unchecks every choice.
 */
#include "documents/documentsearchpage.h"

#include "platform/ui/failures.h"
#include "platform/ui/widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

DocumentSearchPage::DocumentSearchPage(const Connection& db, DocumentSearchSetup setup, QWidget* parent)
    : QWidget(parent), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("searchPage"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(setup_.byTitle, this);
    auto* byRow = new QHBoxLayout(box);
    for (int i = 0; i < setup_.choices.size(); ++i) {
        auto* r = new QRadioButton(setup_.choices.at(i), box);
        r->setObjectName(QStringLiteral("rbSearchBy%1").arg(i));
        by_ << r;
        byRow->addWidget(r);
    }
    // A value of -1 leaves every choice unchecked; any value of zero or more must index one of the
    // choices.
    if (setup_.openingChoice >= 0) by_.at(setup_.openingChoice)->setChecked(true);
    // Connected only after the opening choice is checked, so that check does not reach choiceMade
    // before list_ and text_ exist.
    for (QRadioButton* r : std::as_const(by_))
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            // toggled fires for the button turned off as well as the one turned on; acting only on
            // the latter reads the list once per change.
            if (on) choiceMade();
        });
    layout->addWidget(box);
    auto* row = new QHBoxLayout;
    if (!setup_.textLabel.isEmpty()) row->addWidget(new QLabel(setup_.textLabel, this));
    text_ = makeLineEdit(this, setup_.textName, 100);
    back_ = makeButton(this, "btnSearchBack", setup_.backCaption);
    back_->setAutoDefault(true);
    row->addWidget(text_, 1);
    row->addWidget(back_);
    layout->addLayout(row);
    list_ = new KeysetModel(db, setup_.headers, this);
    grid_ = makeListView(this, setup_.gridName, list_);
    attachKeysetView(grid_, list_);
    layout->addWidget(grid_, 1);
    onEnter(text_, [this] { enterInSearch(); });
    connect(grid_, &QTableView::clicked, this, &DocumentSearchPage::copyCurrentRow);
    // Focus moves to the back button after the copy; as an auto-default button it then takes the
    // next Enter.
    onEnter(grid_, [this] {
        copyCurrentRow();
        back_->setFocus();
    });
    connect(back_, &QPushButton::clicked, this, &DocumentSearchPage::goBack);
}

int DocumentSearchPage::choice() const
{
    // When none is checked the answer is 0, so choice 0's query and column serve an opening that
    // has no choice yet.
    for (int i = 0; i < by_.size(); ++i)
        if (by_.at(i)->isChecked()) return i;
    return 0;
}

void DocumentSearchPage::open()
{
    if (setup_.openingChoice >= 0) {
        choiceMade(); // the list read again, the text emptied
        return;
    }
    text_->clear();
    // Auto-exclusive buttons cannot all be unchecked, so exclusivity is dropped for each uncheck
    // and then restored.
    for (QRadioButton* r : std::as_const(by_)) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    list_->setQuery(setup_.query(0)); // empty until a choice is made
    by_.first()->setFocus();
}

void DocumentSearchPage::choiceMade()
{
    // A failed read is told, but row 0 is still chosen and the text still emptied.
    if (const DbStatus read = list_->openAtStart(setup_.query(choice())); !read) TellFailure(read.failure());
    goToRow(grid_, 0);
    text_->clear();
    text_->setFocus();
}

void DocumentSearchPage::copyCurrentRow()
{
    // value() gives column 0 when choiceColumns has no entry for the choice.
    text_->setText(list_->text(currentRowOf(grid_), setup_.choiceColumns.value(choice())));
}

void DocumentSearchPage::enterInSearch()
{
    const DbResult<int> row = list_->seekPrefix(text_->text());
    if (!row) TellFailure(row.failure());
    // A negative row means no row begins with the text: the list and the text stay as they were.
    if (!row || *row < 0) return;
    goToRow(grid_, *row);
    copyCurrentRow();
    if (setup_.foundFocusesList) grid_->setFocus();
    else back_->setFocus();
}

QString DocumentSearchPage::currentNumber() const { return list_->text(currentRowOf(grid_), setup_.numberColumn); }

void DocumentSearchPage::goBack() { Q_EMIT back(currentNumber()); }
