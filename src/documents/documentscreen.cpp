/*
 * Runs a document screen of a header and its lines: a toolbar over a stack of pages, where page 0
 * is the main page with the header fields and a lines area, and further pages (such as a search
 * page that is built lazily) follow it. doc_ holds the header and line states and decides which
 * bound commands are allowed. current_ is the key of the document shown and lineRows_ its stored
 * lines. Each command first passes refuse(), which also makes sure the settings were read (ready).
 * Showing a document reads the header and then the lines before it changes anything. While a line
 * is entered, the line panel takes the place of the grid. Saving or cancelling it closes the panel
 * and reads the document again.
 */
#include "documents/documentscreen.h"

#include "documents/documentsearchpage.h"

#include "data/stock.h"
#include "data/thaidate.h"
#include "platform/ui/failures.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/linepanel.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"
#include "registries/itempicker.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// A line deleted on another computer, or the document of the line: told as
// such, not as a lock to wait for.
const QString lineGoneText = QStringLiteral("รายการนี้ถูกลบหรือเปลี่ยนจากเครื่องอื่นไปแล้ว ยังไม่ได้บันทึก"
                                            " หน้าจอแสดงข้อมูลล่าสุดแล้ว ตรวจดูแล้วทำรายการใหม่...");

// A write that failed: a document or line deleted on another computer is
// told as such (the screen's own text speaks of a lock to wait for).
void tellWriteFailure(const DbFailure& f, const QString& screenText)
{
    // Only the Missing kind keeps the failure's own wording; every other kind, a lock included, is
    // told with screenText.
    if (f.kind == FailureKind::Missing) TellFailure(f);
    else TellFailure(f, screenText);
}

} // namespace

// Builds the toolbar above a scroll area that holds the page stack; the pages themselves are added
// later through addPage and addLazyPage.
DocumentScreen::DocumentScreen(const DocumentScreenConfig& config, QWidget* parent) : QWidget(parent), config_(config)
{
    setObjectName(QString::fromLatin1(config.objectName));
    auto* top = new QVBoxLayout(this);
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("toolbar"));
    toolRow_ = new QHBoxLayout(toolbar_);
    toolRow_->setContentsMargins(0, 0, 0, 0);
    top->addWidget(toolbar_);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    // On a screen smaller than the pages need, they scroll under the toolbar
    // rather than squeeze the fields.
    auto* scroll = new FittingScrollArea(this);
    scroll->setObjectName(QStringLiteral("pagesScroll"));
    scroll->setWidget(pages_);
    top->addWidget(scroll, 1);
    // The toolbar is visible only while page 0 (the main page) is current, so its commands cannot
    // be clicked from any other page.
    connect(pages_, &QStackedWidget::currentChanged, this, [this](int index) { toolbar_->setVisible(index == 0); });
}

DocumentScreen::~DocumentScreen() { QuietChildren(this); }

// 0 is the main page, the one backToMain returns to.
int DocumentScreen::page() const { return pages_->currentIndex(); }

QPushButton* DocumentScreen::addTool(const char* name, const QString& caption)
{
    // With autoDefault set, Enter on a focused tool clicks it.
    QPushButton* b = makeButton(toolbar_, name, caption);
    b->setAutoDefault(true);
    toolRow_->addWidget(b);
    return b;
}

QWidget* DocumentScreen::newMainPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("mainPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return page;
}

void DocumentScreen::addPage(QWidget* page) { pages_->addWidget(page); }

// The holder goes into the stack at once, so the page's index is fixed; its content is made by
// build when the page is first needed.
LazyPage* DocumentScreen::addLazyPage(const char* holderName, LazyPage::Builder build)
{
    auto* holder = new LazyPage(holderName, std::move(build), pages_);
    addPage(holder);
    return holder;
}

void DocumentScreen::setNumberColumns(const QList<int>& columns)
{
    // Kept for showLines, which right-aligns these columns. This reads linesGrid_, so
    // buildLineArea must have run first.
    numberColumns_ = columns;
    // The item's name takes the spare width (the second column of every lines grid).
    QList<ColumnFit> kinds;
    for (int c = 0; c < linesGrid_->columnCount(); ++c)
        kinds << (columns.contains(c) ? ColumnFit::Money : c == 1 ? ColumnFit::Stretch : ColumnFit::Content);
    FitGridColumns(linesGrid_, kinds);
}

void DocumentScreen::setEscapeButton(QWidget* page, const char* buttonName)
{
    // On this page Escape clicks the child button of this object name (see keyPressEvent).
    escapeButtons_.insert(page, QString::fromLatin1(buttonName));
}

void DocumentScreen::addSearchPage(const DocumentSearchSetup& setup)
{
    // Going back from the search page returns to the main page. An empty number leaves the shown
    // document as it was. Otherwise the first stored number starting with it is shown; no match
    // also leaves the document as it was, and a failed read is told.
    searchHolder_ = addLazyPage("searchHolder", [this, setup](QWidget* holder) {
        auto* page = new DocumentSearchPage(db_, setup, holder);
        connect(page, &DocumentSearchPage::back, this, [this](const QString& number) {
            backToMain();
            if (number.isEmpty()) return;
            const DbResult<QString> found = store().startingWith(number);
            if (!found) TellFailure(found.failure());
            else if (!found->isEmpty()) showDocument(*found);
        });
        return page;
    });
}

DocumentSearchPage* DocumentScreen::searchPage() const
{
    // nullptr when the screen has no search page.
    return searchHolder_ ? searchHolder_->contentAs<DocumentSearchPage>() : nullptr;
}

void DocumentScreen::openSearchPage()
{
    // Opens only when Search is allowed and the settings are read.
    if (!searchHolder_ || refuse(DocCommand::Search)) return;
    pages_->setCurrentWidget(searchHolder_);
    searchPage()->open();
}

// Enter in the search text and going back work on a page that was opened.
void DocumentScreen::searchEnter()
{
    if (searchHolder_ && searchHolder_->isBuilt()) searchPage()->enterInSearch();
}

void DocumentScreen::searchBack()
{
    // goBack runs only while the search page is the one shown.
    if (searchHolder_ && pages_->currentWidget() == searchHolder_) searchPage()->goBack();
}

// Page 0 of linesArea_ holds the grid and a column of line commands, and page 1 holds the line
// panel. bindLineArea, lineCommand and setNumberColumns need this to have run. The commands must
// include btnLineAdd, btnLineEdit and btnLineDelete, which bindLineArea connects.
QStackedWidget* DocumentScreen::buildLineArea(QWidget* page, const char* gridName, const QStringList& titles,
                                              const QList<QPair<const char*, QString>>& commands,
                                              const ItemPickerConfig& pick, const LinePanelConfig& panel)
{
    linesRow_ = new QHBoxLayout;
    linesGrid_ = makeLinesGrid(page, gridName, titles);
    // Rows 22 pixels high.
    linesGrid_->verticalHeader()->setDefaultSectionSize(22);
    linesRow_->addWidget(linesGrid_, 1);
    lineCommands_ = new QWidget(page);
    auto* column = new QVBoxLayout(lineCommands_);
    column->setContentsMargins(0, 0, 0, 0);
    for (const auto& [name, caption] : commands) {
        QPushButton* b = makeButton(lineCommands_, name, caption);
        b->setAutoDefault(true);
        column->addWidget(b);
    }
    column->addStretch();
    linesRow_->addWidget(lineCommands_);
    // The line panel takes the place of the lines while a line is entered
    // (the lines and their commands are locked then anyway).
    linesArea_ = new QStackedWidget(page);
    linesArea_->setObjectName(QStringLiteral("linesArea"));
    auto* linesPage = new QWidget(linesArea_);
    linesRow_->setContentsMargins(0, 0, 0, 0);
    linesPage->setLayout(linesRow_);
    linesArea_->addWidget(linesPage);
    picker_ = new ItemPicker(db_, pick, linesArea_);
    // When set, saveLine also asks for a code while the search text is empty.
    searchTyped_ = pick.searchTyping;
    linePanel_ = new LinePanel(panel, picker_, linesArea_);
    linesArea_->addWidget(linePanel_);

    // lineItem_ is the item saveLine writes; it is replaced here only while a line is open.
    connect(picker_, &ItemPicker::picked, this, [this](const QVariantMap& item, bool fromSearchText) {
        // A changed line's item is picked again only where the picker is not locked on it.
        if (doc_.line() == LineState::Browse || (doc_.line() == LineState::Changing && config_.locksChangedLineItem))
            return;
        lineItem_ = item;
        if (config_.tracksLineItem) doc_.setLineItemChosen(true);
        showPickedItem(item, fromSearchText);
    });
    // With no item, saveLine refuses and asks for the item code.
    connect(picker_, &ItemPicker::notPicked, this, [this] {
        lineItem_.reset();
        if (config_.tracksLineItem) doc_.setLineItemChosen(false);
    });
    connect(linePanel_, &LinePanel::saveClicked, this, &DocumentScreen::saveLine);
    connect(linePanel_, &LinePanel::cancelClicked, this, &DocumentScreen::closeLinePanel);
    return linesArea_;
}

QPushButton* DocumentScreen::lineCommand(const char* name) const
{
    return lineCommands_->findChild<QPushButton*>(QString::fromLatin1(name));
}

void DocumentScreen::bindTools(const DocumentTools& t)
{
    // Each given button is bound to the command doc_ rules it by; the four moves and refresh all
    // share Navigate. A null button is skipped here, but t.cancel and t.close are connected below
    // without a check, so they must be given.
    const QList<QPair<DocCommand, QPushButton*>> commands = {
        {DocCommand::Add, t.add},        {DocCommand::Edit, t.edit},       {DocCommand::Delete, t.remove},
        {DocCommand::Save, t.save},      {DocCommand::Cancel, t.cancel},   {DocCommand::Close, t.close},
        {DocCommand::Navigate, t.first}, {DocCommand::Navigate, t.prior},  {DocCommand::Navigate, t.next},
        {DocCommand::Navigate, t.last},  {DocCommand::Navigate, t.refresh}};
    for (const auto& [command, button] : commands)
        if (button) doc_.bind(command, button);
    connect(t.cancel, &QPushButton::clicked, this, &DocumentScreen::cancelDocument);
    connect(t.close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    // The steps moveDocument reads: -2 first, -1 prior, 1 next, 2 last.
    const QList<QPair<QPushButton*, int>> moves = {{t.first, -2}, {t.prior, -1}, {t.next, 1}, {t.last, 2}};
    for (const auto& [button, step] : moves)
        if (button) connect(button, &QPushButton::clicked, this, [this, step = step] { moveDocument(step); });
    if (t.refresh) connect(t.refresh, &QPushButton::clicked, this, &DocumentScreen::refreshDocuments);
}

void DocumentScreen::bindLineArea()
{
    // Edit and delete share the LineChange command. The add button is only connected; addLine
    // checks LineAdd itself through refuse.
    doc_.bind(DocCommand::LineSave, linePanel_->saveButton());
    doc_.bind(DocCommand::LineCancel, linePanel_->cancelButton());
    doc_.bind(DocCommand::LinesGrid, linesGrid_);
    doc_.bind(DocCommand::LineChange, {lineCommand("btnLineEdit"), lineCommand("btnLineDelete")});
    connect(lineCommand("btnLineAdd"), &QPushButton::clicked, this, &DocumentScreen::addLine);
    connect(lineCommand("btnLineEdit"), &QPushButton::clicked, this, &DocumentScreen::editLine);
    connect(lineCommand("btnLineDelete"), &QPushButton::clicked, this, &DocumentScreen::deleteLine);
}

// Builds an item from the line's own columns by the config pairs. Example: a pair (PRO_NAME, a
// name column of the line) copies that column's value under PRO_NAME. editLine uses this when the
// registry has no such item any more.
QVariantMap DocumentScreen::itemOfLine(const QVariantMap& line) const
{
    QVariantMap item;
    for (const auto& [itemColumn, lineColumn] : config_.itemOfLine)
        item.insert(QString::fromLatin1(itemColumn), line.value(QString::fromLatin1(lineColumn)));
    return item;
}

void DocumentScreen::focusAfterPick(bool fromSearchText, QWidget* next)
{
    // An item found by name from the search text leaves the focus in the picker's list to choose
    // from; otherwise the focus goes to next.
    if (fromSearchText && picker_->byName()) picker_->list()->setFocus();
    else next->setFocus();
}

void DocumentScreen::takeLineFields(const QList<QPair<QLineEdit**, const char*>>& fields)
{
    // Fills each pointer with the panel's field of that name.
    for (const auto& [field, name] : fields) *field = linePanel_->field(name);
}

void DocumentScreen::setLineFields(QLineEdit* quantity, QLineEdit* stock)
{
    lineQuantity_ = quantity;
    lineStock_ = stock;
}

// Reads the figures from lineQuantity_ (set by setLineFields), price and discount, and gives
// nothing when ReadLineFigures refuses them. A changed line keeps its stored name and unit from
// session.original, while a new line takes them from the item. The discount is filled only when a
// discount field is given, from the third figure.
std::optional<DocumentLine> DocumentScreen::lineOfPanel(const LineSession& session, const QVariantMap& item,
                                                       QLineEdit* price, QLineEdit* discount,
                                                       const LineNaming& naming) const
{
    const std::optional<QList<double>> figures = ReadLineFigures(lineQuantity_, price, discount);
    if (!figures) return std::nullopt;
    const bool changing = session.state == LineState::Changing;
    const auto itemText = [&item](const char* column) { return item.value(QString::fromLatin1(column)).toString(); };
    const auto keptText = [&session](const char* column) {
        return session.original.value(QString::fromLatin1(column)).toString();
    };
    DocumentLine line;
    line.itemCode = itemText("PRO_NO");
    // Example: nameWidth 30 keeps the first 30 characters of PRO_NAME.
    line.itemName = changing ? keptText(naming.nameColumn) : itemText("PRO_NAME").left(naming.nameWidth);
    line.unit = changing ? keptText(naming.unitColumn) : itemText("PRO_UNIT");
    line.cutStock = itemText("CUT_STOCK");
    line.quantity = figures->at(0);
    line.price = figures->at(1);
    if (discount) line.discount = figures->at(2);
    return line;
}

void DocumentScreen::backToMain() { pages_->setCurrentIndex(0); }

void DocumentScreen::setDueDateFields(QLineEdit* date, QComboBox* terms, QLineEdit* due)
{
    dateField_ = date;
    termsField_ = terms;
    dueField_ = due;
}

void DocumentScreen::recomputeDueDate()
{
    // Nothing happens before setDueDateFields has been called or while the header is browsed.
    if (!dateField_ || doc_.header() == HeaderState::Browse) return;
    const QString date = dateField_->displayText();
    // The due date is computed only from a text that names a real day, with the term text of the
    // combo box.
    if (IsRealDate(date)) setTextWhole(dueField_, DueDate(date, termsField_->currentText()));
}

void DocumentScreen::beginEntry(HeaderState state)
{
    // Kept for showAfterCancel, which returns to the document shown before the entry.
    remembered_ = current_;
    doc_.setHeader(state);
}

// ---------------------------------------------------------------------------
// Opening, states and the guard

void DocumentScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first showing runs the setup below.
    if (activated_) return;
    activated_ = true;
    // The screen places itself at the top left of the frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(0, 0);
    backToMain();
    // Order: main page, then firstShown, then the settings and first document (ready), and
    // doc_.apply() last.
    firstShown();
    ready();
    doc_.apply();
}

void DocumentScreen::closeEvent(QCloseEvent* e)
{
    // Closing during an entry asks first; a No keeps the window open.
    if (doc_.isEntering() && !messages().question(DiscardEntryQuestion())) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void DocumentScreen::keyPressEvent(QKeyEvent* e)
{
    // Escape in the line panel cancels the line only; during the entry of
    // a header it offers to close the window, as its close box does.
    if (e->key() == Qt::Key_Escape && doc_.line() != LineState::Browse) {
        closeLinePanel();
        return;
    }
    // On any page but the main one, Escape clicks that page's button from setEscapeButton only
    // when it is visible and enabled; otherwise the key goes on to the checks below.
    if (e->key() == Qt::Key_Escape && page() != 0) {
        QWidget* shown = pages_->currentWidget();
        QPushButton* b = shown->findChild<QPushButton*>(escapeButtons_.value(shown));
        if (b && b->isVisible() && b->isEnabled()) {
            b->click();
            return;
        }
    }
    if (e->key() == Qt::Key_Escape && doc_.isEntering()) {
        closeWindow(this);
        return;
    }
    // Every other key goes to the default handling.
    QWidget::keyPressEvent(e);
}

// The settings and the first document, read at the first showing; when the
// file was locked then, read again by the next command. No command works on
// a screen that has not read its settings.
bool DocumentScreen::ready()
{
    // ready_ stays false after a failed prepare, so the next call tries again.
    if (!ready_) ready_ = prepare();
    return ready_;
}

bool DocumentScreen::refuse(DocCommand command, const QString& text)
{
    // A command goes ahead only when doc_ allows it and the settings are read. Because of the &&
    // order, ready() is not tried for a command doc_ refuses. With an empty text the refusal is
    // silent.
    if (doc_.allows(command) && ready()) return false;
    if (!text.isEmpty()) messages().information(text);
    return true;
}

// ---------------------------------------------------------------------------
// Showing a document

void DocumentScreen::clearDocument()
{
    // current_ is left as it is here; showDocument clears it for an empty key.
    clearFields();
    lineRows_.clear();
    linesGrid_->setRowCount(0);
    showTotals();
}

bool DocumentScreen::showDocument(const QString& key)
{
    // An empty key shows the empty screen with no document and counts as shown.
    if (key.isEmpty()) {
        clearDocument();
        current_.clear();
        doc_.setHasDocument(false);
        return true;
    }
    // Every read first: a read that fails leaves the screen as it was.
    const DbResult<std::optional<QVariantMap>> header = store().readHeader(key);
    if (!header) {
        TellFailure(header.failure());
        return false;
    }
    // A header gone from the store shows the empty screen; the lines are read only for a header
    // that exists.
    if (!header->has_value()) return showDocument(QString());
    const DbResult<QList<QVariantMap>> lines = store().readLines(key);
    if (!lines) {
        TellFailure(lines.failure());
        return false;
    }
    // current_ and lineRows_ change only after showHeader succeeds.
    if (!showHeader(**header)) return false;
    current_ = key;
    lineRows_ = *lines;
    showLines();
    doc_.setHasDocument(true);
    return true;
}

void DocumentScreen::showLines()
{
    QTableWidget* grid = linesGrid_;
    const int rows = int(lineRows_.size());
    grid->setRowCount(rows);
    {
        // The cells filled quietly, then told as one change: the grid
        // measures its columns once, not once for every cell.
        const QSignalBlocker quiet(grid->model());
        for (int i = 0; i < rows; ++i) {
            const QStringList cells = lineCells(lineRows_.at(i));
            for (int c = 0; c < cells.size(); ++c) {
                auto* item = new QTableWidgetItem(cells.at(c));
                if (numberColumns_.contains(c)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                grid->setItem(i, c, item);
            }
        }
    }
    if (rows > 0) {
        QAbstractItemModel* m = grid->model();
        // One change from cell (0, 0) to the last row and column stands for all the quiet cells.
        Q_EMIT m->dataChanged(m->index(0, 0), m->index(rows - 1, m->columnCount() - 1));
    }
    // The first line is chosen only when no row is current, so a chosen row stays chosen when the
    // document is shown again.
    if (config_.selectsFirstLine && !lineRows_.isEmpty() && grid->currentRow() < 0) grid->setCurrentCell(0, 0);
    showTotals();
}

// Refused tells the number slip and Failed the write failure; in both cases the entry stays open
// and the result is false. On success the header returns to Browse and the saved number is shown;
// a number that cannot be shown is told, but the save still gives true.
bool DocumentScreen::headerSaved(const HeaderSaveResult& r, const QString& failedText)
{
    if (r.outcome == SaveOutcome::Refused) {
        tellNumberSlip(r.slip);
        return false;
    }
    if (r.outcome == SaveOutcome::Failed) {
        // The entry stays on the screen in its add or edit state, Save and Cancel offered.
        tellWriteFailure(r.failure, failedText);
        return false;
    }
    doc_.setHeader(HeaderState::Browse);
    if (!showDocument(r.number)) messages().information(QStringLiteral("ไม่พบข้อมูล"));
    return true;
}

bool DocumentScreen::deleteShown(const QString& hasLinesText, const QString& failedText)
{
    // Deleting only lasts for the call; the header is Browse again whatever the outcome.
    doc_.setHeader(HeaderState::Deleting);
    const DbResult<HeaderDeleteOutcome> r = store().deleteHeader(current_);
    doc_.setHeader(HeaderState::Browse);
    if (!r) {
        tellWriteFailure(r.failure(), failedText);
        // Deleted meanwhile on another computer: shown as it is now.
        if (r.failure().kind == FailureKind::Missing) refreshDocuments();
        return false;
    }
    if (*r == HeaderDeleteOutcome::HasLines) { // lines saved meanwhile on another computer keep their document
        showDocument(current_);
        messages().information(hasLinesText);
        return false;
    }
    // True only when the header was deleted; every other outcome has already been told.
    return true;
}

void DocumentScreen::showLast()
{
    // A failed read is told and leaves the empty screen.
    const DbResult<QString> last = store().last();
    if (!last) TellFailure(last.failure());
    showDocument(last ? *last : QString());
}

void DocumentScreen::moveDocument(int step)
{
    if (refuse(DocCommand::Navigate)) return;
    // The empty default covers prior or next with no document shown: nothing is read and nothing
    // changes.
    DbResult<QString> to = QString();
    if (step == -2) to = store().first();
    else if (step == 2) to = store().last();
    else if (!current_.isEmpty()) to = store().neighbour(current_, step);
    if (!to) {
        TellFailure(to.failure());
        return;
    }
    // An empty key, such as no next document after the last, leaves the shown document as it was.
    if (!to->isEmpty()) showDocument(*to);
}

void DocumentScreen::refreshDocuments()
{
    if (refuse(DocCommand::Navigate)) return;
    // The lists are reloaded before the document is read again.
    reloadLists();
    if (!current_.isEmpty()) {
        const DbResult<std::optional<QVariantMap>> header = store().readHeader(current_);
        if (!header) {
            TellFailure(header.failure());
            return;
        }
        // The shown document is read again when it still exists; one deleted elsewhere, or no
        // document, gives way to the last one.
        if (header->has_value()) {
            showDocument(current_);
            return;
        }
    }
    moveDocument(2);
}

void DocumentScreen::showAfterCancel()
{
    // With nothing remembered from before the entry, the current document is shown again; if that
    // fails too, the screen is emptied.
    if (!showDocument(remembered_.isEmpty() ? current_ : remembered_)) showDocument(QString());
}

void DocumentScreen::cancelDocument()
{
    // Order: main page, header back to Browse, then the document to show.
    if (refuse(DocCommand::Cancel)) return;
    backToMain();
    doc_.setHeader(HeaderState::Browse);
    showAfterCancel();
}

// ---------------------------------------------------------------------------
// Lines

void DocumentScreen::addLine()
{
    if (refuse(DocCommand::LineAdd, config_.cannotAddLine)) return;
    // No document shown, or one the store says takes no lines, is told the same text as a refused
    // command.
    if (current_.isEmpty() || !store().takesLines(current_)) {
        messages().information(config_.cannotAddLine);
        return;
    }
    // The session keeps the document the line belongs to, which saveLine compares with current_.
    doc_.beginLine(LineState::Adding, current_);
    lineItem_.reset();
    if (config_.tracksLineItem) doc_.setLineItemChosen(false);
    linePanel_->open();
    linesArea_->setCurrentWidget(linePanel_);
    picker_->start(config_.pickerStartsByCode);
    newLineOpened();
    picker_->searchText()->setFocus();
}

void DocumentScreen::editLine()
{
    if (refuse(DocCommand::LineChange)) return;
    if (lineRows_.isEmpty()) {
        messages().information(QStringLiteral("ไม่มีรายการให้แก้ไข..."));
        return;
    }
    const int row = linesGrid_->currentRow();
    // A row out of range, such as -1 with no current row, falls back to the first line.
    const QVariantMap line = lineRows_.at(row >= 0 && row < lineRows_.size() ? row : 0);
    const QString code = line.value(QString::fromLatin1(config_.lineCodeColumn)).toString();
    // The item is read before the session begins, so a failed read leaves the screen browsing.
    const DbResult<std::optional<QVariantMap>> item = ReadItem(db_, code);
    if (!item) {
        TellFailure(item.failure());
        return;
    }
    // AUTO is the line's key, which saveLine passes when it writes the change.
    doc_.beginLine(LineState::Changing, current_, line.value(QStringLiteral("AUTO")), line);
    // An item since removed from the registry: the line keeps its own texts.
    lineItem_ = item->has_value() ? **item : itemOfLine(line);
    if (config_.tracksLineItem) doc_.setLineItemChosen(true);
    linePanel_->open();
    linesArea_->setCurrentWidget(linePanel_);
    picker_->start(config_.pickerStartsByCode);
    // The picker stands on the line's item and, when the config says so, stays locked on it.
    picker_->standOn(code, config_.locksChangedLineItem);
    lineOpened(line);
    lineQuantity_->setFocus();
}

bool DocumentScreen::saveLine()
{
    const LineSession session = doc_.lineSession();
    // Works only while a line session is open and the header is not being entered.
    if (session.state == LineState::Browse || doc_.header() != HeaderState::Browse) return false;
    // The line belongs to the document it was started on, and only while
    // that document is the one shown.
    if (session.document != current_ || session.document.isEmpty()) {
        messages().information(config_.cannotAddLine);
        return false;
    }
    // Without a picked item, or with an empty search text when the picker searches while typing,
    // the user is asked for the item code.
    if (!lineItem_ || (searchTyped_ && picker_->searchText()->text().isEmpty())) {
        messages().information(QStringLiteral("ใส่รหัสสินค้าก่อน..."));
        picker_->searchText()->setFocus();
        return false;
    }
    // The item saved is the one the search text shows, not one picked before.
    if (!picker_->confirmShown()) return false;
    const std::optional<DocumentLine> line = lineFromPanel(session, *lineItem_);
    if (!line) return false;
    // A null key writes a new line; a changed line is written under its own key.
    const QVariant key = session.state == LineState::Changing ? session.lineKey : QVariant();
    const DbResult<LineWritten> r = store().saveLine(session.document, *line, key);
    if (!r) {
        if (r.failure().kind == FailureKind::Missing) {
            // The line or its document was deleted on another computer:
            // nothing was written; the panel gives way to what is stored now.
            lineGone();
            closeLinePanel();
            return false;
        }
        tellLineWriteFailure(r.failure()); // the panel stays open
        return false;
    }
    // Not enough stock: nothing is saved and the panel stays open, showing the stock available,
    // with the focus back on the quantity.
    if (r->outcome == LineOutcome::NotEnoughStock) {
        if (lineStock_) setTextWhole(lineStock_, StockText(r->available));
        messages().information(QStringLiteral("จำนวนไม่พอ..."));
        lineQuantity_->setFocus();
        return false;
    }
    closeLinePanel();
    // session is the copy taken at the start, since closeLinePanel has already ended doc_'s
    // session.
    lineSaved(session);
    // Ready for the next line: Enter (or Insert anywhere) adds it.
    if (QPushButton* add = lineCommand("btnLineAdd"); add && add->isVisible() && add->isEnabled())
        add->setFocus(Qt::OtherFocusReason);
    return true;
}

void DocumentScreen::tellLineWriteFailure(const DbFailure& f) const
{
    // The config chooses between the failure's own text and the locked-save text.
    if (config_.tellsLineWriteFailure) TellFailure(f);
    else TellFailure(f, LockedSaveFailedText());
}

void DocumentScreen::lineGone() { messages().information(lineGoneText); }

void DocumentScreen::closeLinePanel()
{
    // Returns at once when no line is open.
    if (doc_.line() == LineState::Browse) return;
    doc_.endLine();
    lineItem_.reset();
    linesArea_->setCurrentIndex(0);
    linePanel_->hide();
    backToMain();
    // The document is read again, and the grid takes the focus only when a document is shown.
    if (!showDocument(current_) || current_.isEmpty()) return;
    linesGrid_->setFocus();
}

void DocumentScreen::deleteLine()
{
    if (refuse(DocCommand::LineChange)) return;
    if (lineRows_.isEmpty()) {
        messages().information(QStringLiteral("ไม่มีรายการให้ลบ..."));
        return;
    }
    const int row = linesGrid_->currentRow();
    // The key is taken before the question, from the current row or else the first line.
    const QVariant key = lineRows_.at(row >= 0 && row < lineRows_.size() ? row : 0).value(QStringLiteral("AUTO"));
    if (!messages().question(QStringLiteral("ต้องการลบข้อมูลนี้ ?"))) return;
    const DbResult<LineWritten> r = store().deleteLine(current_, key);
    if (!r) {
        // A line or document gone elsewhere is told and the document is then shown as stored; any
        // other failure, and not enough stock, leave the screen unchanged.
        if (r.failure().kind == FailureKind::Missing) {
            lineGone();
        } else {
            tellLineWriteFailure(r.failure());
            return;
        }
    } else if (r->outcome == LineOutcome::NotEnoughStock) {
        messages().information(QStringLiteral("จำนวนไม่พอ..."));
        return;
    }
    showDocument(current_);
}
