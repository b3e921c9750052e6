// The visit screen's find-by-number page.

#include "visit/visitpages.h"

#include "data/textsearch.h"
#include "platform/ui/failures.h"
#include "platform/ui/keysetmodel.h"
#include "platform/ui/widgets.h"
#include "visit/visitstore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// Builds a number field with a close button above a grid of visit numbers; the page emits found()
// whenever the chosen number changes and back() when the user leaves it.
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
    // The model gets no query here, so the grid stays empty until open() sets one for a given
    // head.
    visits_ = new KeysetModel(db_, {QStringLiteral("เลขใบรับ")}, this);
    grid_ = makeListView(this, "gridHeadVisits", visits_);
    attachKeysetView(grid_, visits_);
    layout->addWidget(grid_, 1);
    connect(number_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Each keystroke looks up a visit whose number starts with the typed text within the
        // current head; a failed lookup is reported and nothing is emitted.
        const DbResult<QString> found = VisitStartingWith(db_, head_, text);
        if (!found) {
            TellFailure(found.failure());
            return;
        }
        // No match leaves the grid and the last found number as they were.
        if (found->isEmpty()) return;
        Q_EMIT this->found(*found);
        goToNumber(*found);
    });
    // Enter in the number field leaves the page; it does not confirm a search.
    onEnter(number_, [this] { Q_EMIT back(); });
    connect(grid_, &QTableView::clicked, this, [this] {
        // The clicked row's first column is its visit number, and it is copied into the field so
        // both show the same choice.
        const QString n = visits_->text(currentRowOf(grid_), 0);
        number_->setText(n);
        Q_EMIT found(n);
    });
    connect(grid_, &QTableView::doubleClicked, this, &VisitFindPage::back);
    // Enter in the grid moves focus to the auto-default close button, so a second Enter leaves the
    // page.
    onEnter(grid_, [close] { close->setFocus(); });
    connect(close, &QPushButton::clicked, this, &VisitFindPage::back);
}

void VisitFindPage::open(const QString& head, const QString& current)
{
    head_ = head;
    // The query keeps serv_no at or above range.from and strictly below range.below, so the grid
    // lists only numbers in the head's prefix range.
    const TextRange range = PrefixRange(head);
    visits_->setQuery({.columns = QStringLiteral("serv_no"), .from = QStringLiteral("service"),
                       .where = QStringLiteral("serv_no >= :h and serv_no < :e"),
                       .bindings = {{QStringLiteral("h"), range.from}, {QStringLiteral("e"), range.below}},
                       .key = QStringLiteral("serv_no")});
    // The field shows only the head, while the grid is positioned on the current visit.
    number_->setText(head);
    goToNumber(current);
    number_->setFocus();
}

void VisitFindPage::goToNumber(const QString& number)
{
    // seekPrefix gives a row index, or a negative one when nothing matches; in that case, or on
    // failure, the grid is not moved.
    const DbResult<int> row = visits_->seekPrefix(number);
    if (!row) TellFailure(row.failure());
    if (row && *row >= 0) goToRow(grid_, *row);
}
