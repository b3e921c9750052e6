/*
 * Builds the item picker panel and carries out its picks: a code or name choice, a search text and
 * a keyset-read list of product codes and names. Enter in the search text seeks a row by exact
 * code or by prefix, and a click or Enter on the list picks a row. Every pick re-reads the item's
 * product row before it emits picked. item_ holds the picked row and shown_ holds the texts the
 * search may show for it; forget clears both whenever a pick is refused or starts over, and
 * showsPick compares the search text with shown_.
 */
#include "registries/itempicker.h"

#include "platform/ui/failures.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/keysetmodel.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

DbResult<std::optional<QVariantMap>> ReadItem(const Connection& c, const QString& code)
{
    // The code is bound as a parameter, so it is never pasted into the statement text.
    return FetchRow(c, QStringLiteral(" select * from product  where pro_no =:ppro_no "), {{"ppro_no", code}});
}

QString ItemNotFoundText()
{
    return QStringLiteral("ไม่พบสินค้านี้ในทะเบียนสินค้า ตรวจรหัสหรือชื่อสินค้า แล้วเลือกใหม่...");
}

QString ItemNotPickedText()
{
    return QStringLiteral("สินค้าในช่องค้นหายังไม่ได้เลือก กด Enter ที่ช่องค้นหา หรือคลิกสินค้าในรายการ"
                          " แล้วบันทึกอีกครั้ง...");
}

ItemPicker::ItemPicker(const Connection& db, const ItemPickerConfig& config, QWidget* parent)
    : QWidget(parent), db_(db), config_(config)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* top = new QHBoxLayout;
    // Without an option title the radio buttons sit straight in the top row; with one they sit in
    // a group box that parents them.
    QWidget* choiceParent = this;
    QHBoxLayout* choiceRow = top;
    if (!config_.optionTitle.isEmpty()) {
        auto* box = new QGroupBox(config_.optionTitle, this);
        choiceRow = new QHBoxLayout(box);
        choiceParent = box;
        top->addWidget(box);
    }
    byCode_ = new QRadioButton(QStringLiteral("รหัส"), choiceParent);
    byCode_->setObjectName(QString::fromLatin1(config_.byCodeName));
    byName_ = new QRadioButton(QStringLiteral("ชื่อ"), choiceParent);
    byName_->setObjectName(QString::fromLatin1(config_.byNameName));
    // The group makes the two choices exclusive, and its buttonClicked, connected below, runs on a
    // click of either button.
    auto* group = new QButtonGroup(this);
    group->addButton(byCode_);
    group->addButton(byName_);
    byCode_->setChecked(true);
    choiceRow->addWidget(byCode_);
    choiceRow->addWidget(byName_);
    if (!config_.searchLabel.isEmpty()) top->addWidget(new QLabel(config_.searchLabel, this));
    search_ = makeLineEdit(this, config_.searchName, config_.searchMaxLength);
    search_->setReadOnly(!config_.searchTyping);
    top->addWidget(search_, 1);
    if (config_.refreshButton) {
        refresh_ = makeButton(this, config_.refreshName, QStringLiteral("Refresh"));
        top->addWidget(refresh_);
        connect(refresh_, &QPushButton::clicked, this, [this] { reload(); });
    }
    layout->addLayout(top);
    items_ = new KeysetModel(db_, config_.listTitles, this);
    list_ = makeListView(this, config_.listName, items_);
    attachKeysetView(list_, items_);
    list_->setMinimumHeight(120);
    FitGridColumns(list_, {ColumnFit::Content, ColumnFit::Stretch});
    layout->addWidget(list_, 1);

    // A new choice empties shown_ and the search text, so confirmShown refuses the item picked
    // before until something is picked again.
    connect(group, &QButtonGroup::buttonClicked, this, [this] {
        reload();
        shown_.clear(); // the search text no longer shows the pick
        search_->clear();
        search_->setFocus(Qt::OtherFocusReason);
        Q_EMIT choiceChanged();
    });
    if (config_.searchTyping) onEnter(search_, [this] { enterInSearch(); });
    connect(list_, &QTableView::clicked, this, [this](const QModelIndex& i) { pickRow(i.row()); });
    onEnter(list_, [this] { pickRow(currentRowOf(list_)); });
}

bool ItemPicker::byName() const { return byName_->isChecked(); }

bool ItemPicker::reload()
{
    // By name the list is led by pro_name; by code no lead is given. pro_no is the key either way.
    const DbStatus read = items_->openAtStart({.columns = QStringLiteral("pro_no, pro_name"), .from = QStringLiteral("product"),
                                               .lead = byName() ? QStringLiteral("pro_name") : QString(),
                                               .key = QStringLiteral("pro_no")});
    if (!read) TellFailure(read.failure());
    return read.ok();
}

void ItemPicker::setLocked(bool locked)
{
    // refresh_ stays null without the button, so it is handled after the loop.
    for (QWidget* w : std::initializer_list<QWidget*>{byCode_, byName_, search_, list_}) w->setEnabled(!locked);
    if (refresh_) refresh_->setEnabled(!locked);
}

void ItemPicker::forget()
{
    item_.reset();
    shown_.clear();
}

// For example, after picking code A01 named Pen by name, shown_ is {Pen, A01, Pen}, and a search
// text typed over to Pe no longer shows the pick.
bool ItemPicker::showsPick() const { return !config_.searchTyping || shown_.contains(search_->text()); }

bool ItemPicker::confirmShown() const
{
    if (showsPick()) return true;
    messages().information(ItemNotPickedText());
    search_->setFocus(Qt::OtherFocusReason);
    return false;
}

void ItemPicker::start(bool byCode)
{
    setLocked(false);
    forget();
    // setChecked emits no click, so the group's handler does not run; the reload below reads the
    // list in the order the choice now has.
    if (byCode && !byCode_->isChecked()) byCode_->setChecked(true);
    search_->clear();
    reload();
}

void ItemPicker::standOn(const QString& code, bool locked)
{
    forget();
    // A failed seek is told, but the search text and shown_ still take the code, so the line's
    // item still counts as shown.
    const DbResult<int> row = items_->seekKeyAnyCase(code);
    if (!row) TellFailure(row.failure());
    else goToRow(list_, *row);
    search_->setText(code);
    shown_ = QStringList{code};
    setLocked(locked);
}

void ItemPicker::enterInSearch()
{
    const QString text = search_->text();
    // For the text A0, a prefix seek lands on A01, while the exact seek finds no row.
    const DbResult<int> row = config_.exactCode && !byName() ? items_->seekKeyAnyCase(text) : items_->seekPrefix(text);
    if (!row) {
        // The item picked before is not the one of this text.
        forget();
        TellFailure(row.failure());
        Q_EMIT notPicked();
        return;
    }
    // A negative row means no item matches the text.
    if (*row < 0) {
        forget();
        messages().information(config_.notFoundText);
        Q_EMIT notPicked();
        return;
    }
    goToRow(list_, *row);
    pickRow(*row, true);
}

bool ItemPicker::pickRow(int row, bool fromSearchText)
{
    // A row outside the list picks nothing and leaves the earlier pick as it was.
    if (row < 0 || row >= items_->rowCount()) return false;
    const QString code = items_->text(row, 0);
    // The search text is set before the read, so it shows the clicked row even when the read
    // fails.
    search_->setText(items_->text(row, byName() ? 1 : 0));
    const DbResult<std::optional<QVariantMap>> found = ReadItem(db_, code);
    // forget runs after the read, so every outcome below starts with no item picked; only success
    // sets item_ and shown_.
    forget();
    if (!found) {
        TellFailure(found.failure());
        Q_EMIT notPicked();
        return false;
    }
    if (!found->has_value()) { // deleted from the registry since the list was read
        messages().information(config_.notFoundText);
        Q_EMIT notPicked();
        return false;
    }
    item_ = **found;
    // The search text stays accepted as it was set, and so does the code or PRO_NAME retyped
    // exactly.
    shown_ = QStringList{search_->text(), code, item_->value(QStringLiteral("PRO_NAME")).toString()};
    Q_EMIT picked(*item_, fromSearchText);
    return true;
}
