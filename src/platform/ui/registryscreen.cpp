/*
 * Implements RegistryScreen, a generic add/edit/delete window driven wholly by a RegistryConfig. A
 * KeysetModel reads the table a page at a time and feeds both the main grid and the search grid
 * through ColumnsModel. Fields built from the config show the current row, and the commands switch
 * mode_ between browsing, adding and editing; applyState enables the widgets to match mode_ and
 * any open page. Save and delete bind the config's statements by parameter name through write,
 * bindAll and parameter, then read the list again and move the cursor as the config says.
 * configurationFaults checks the config against the schema and against the list once it has been
 * read.
 */
#include "platform/ui/registryscreen.h"

#include "data/audit.h"
#include "data/numbers.h"
#include "data/schema.h"
#include "data/textsearch.h"
#include "platform/ui/failures.h"
#include "platform/ui/keysetmodel.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QMdiSubWindow>
#include <QAbstractTableModel>
#include <QSqlRecord>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {

// The place of a statement in the log.
QString statementPlace(const QString& sql) { return sql.simplified().left(120); }

// A query run on the connection with its parameters bound by `bind`, or the
// failure: the connection's own when it cannot be opened, the driver's when
// the statement fails. A failure of `bind` stops it before it runs.
DbResult<QSqlQuery> runQuery(const Connection& db, const QString& sql,
                             const std::function<std::optional<DbFailure>(QSqlQuery&)>& bind = {})
{
    // A closed connection is reported with its own open failure, tagged with the statement's place
    // and logged here. Prepare and exec failures go through FailureOf instead.
    if (!db.isOpen()) {
        DbFailure f = db.openFailure();
        f.where = statementPlace(sql);
        LogFailure(f);
        return f;
    }
    QSqlQuery q(db.db());
    // Forward-only: the rows are read once, in order, and the driver need not keep the ones
    // already passed.
    q.setForwardOnly(true);
    // The configured text goes through the connection's dialect before it is prepared.
    if (!q.prepare(db.dialect().statement(sql))) return FailureOf(q.lastError(), statementPlace(sql));
    if (bind)
        if (std::optional<DbFailure> f = bind(q)) return *f;
    if (!q.exec()) return FailureOf(q.lastError(), statementPlace(sql));
    return q;
}

// The failure of a query read to its end, if the driver reports one.
std::optional<DbFailure> readFailure(const QSqlQuery& q, const QString& sql)
{
    // An invalid lastError means next() stopped at the end of the rows, not at a failure.
    if (!q.lastError().isValid()) return std::nullopt;
    return FailureOf(q.lastError(), statementPlace(sql));
}

} // namespace

namespace {

// mode_ holds one of these three strings; every state test compares against them.
const QString Normal = QStringLiteral("normal");
// The least number of rows the main grid keeps in view; it sets the grid's minimum height.
constexpr int ListRowsAtLeast = 10;
const QString Adding = QStringLiteral("add");
const QString Editing = QStringLiteral("edit");

// The list as one grid shows it: its own column titles and alignments.
class ColumnsModel : public QIdentityProxyModel {
public:
    ColumnsModel(KeysetModel* source, QList<RegistryColumn> columns, QObject* parent)
        : QIdentityProxyModel(parent), columns_(std::move(columns))
    {
        setSourceModel(source);
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole) {
            // The alignment comes from the RegistryColumn whose name matches. Columns that are not
            // configured keep the source's alignment.
            if (const RegistryColumn* c = column(index.column())) return int(c->alignment.toInt());
        }
        // An amount shows as money: thousands grouped, two decimals.
        if (role == Qt::DisplayRole) {
            const RegistryColumn* c = column(index.column());
            if (c && c->fit == ColumnFit::Money) {
                const QVariant v = QIdentityProxyModel::data(index, role);
                bool number = false;
                const double d = v.toDouble(&number);
                // Only Money columns are formatted. For example, 1234.5 shows as "1,234.50". A
                // null value or one that is not a number is shown as it came.
                if (!v.isNull() && number) return FormatNumber(d, QStringLiteral("###,###,##0.00"));
                return v;
            }
        }
        return QIdentityProxyModel::data(index, role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            // The configured title replaces the query's column name. ColumnFitRole passes the
            // column's fit on to the grid's sizing.
            if (const RegistryColumn* c = column(section)) return c->title;
        }
        if (orientation == Qt::Horizontal && role == ColumnFitRole) {
            if (const RegistryColumn* c = column(section)) return int(c->fit);
        }
        return QIdentityProxyModel::headerData(section, orientation, role);
    }

private:
    const RegistryColumn* column(int section) const
    {
        // The match is by the source record's field name, ignoring case, so it does not depend on
        // where the query puts the column. The search is linear on every call.
        const QString name = static_cast<KeysetModel*>(sourceModel())->record().fieldName(section);
        for (const RegistryColumn& c : columns_)
            if (c.column.compare(name, Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    }

    QList<RegistryColumn> columns_;
};

QTableView* makeGrid(QWidget* parent, const char* objectName, QAbstractItemModel* model, bool rowSelection)
{
    auto* v = new QTableView(parent);
    v->setObjectName(QString::fromLatin1(objectName));
    v->setModel(model);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setSelectionBehavior(rowSelection ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    v->verticalHeader()->hide();
    // Row height is the font height plus 8 pixels.
    v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 8);
    FitGridColumns(v);
    return v;
}

// Shows the configured columns in their order and hides the others.
void showColumns(QTableView* v, const QSqlRecord& record, const QList<RegistryColumn>& columns)
{
    QHeaderView* h = v->horizontalHeader();
    // With no configured columns every column stays shown. Otherwise all are hidden first and only
    // the configured ones are shown, in their configured order. For example, with record columns
    // A, B, C and configured C then A: B is hidden, C moves to the first place and A to the
    // second. Configured names the record lacks are skipped.
    for (int i = 0; i < record.count(); ++i) h->setSectionHidden(i, !columns.isEmpty());
    int visual = 0;
    for (const RegistryColumn& c : columns) {
        const int logical = record.indexOf(c.column);
        if (logical < 0) continue;
        h->setSectionHidden(logical, false);
        h->moveSection(h->visualIndex(logical), visual++);
    }
    RefitGridColumns(v);
}

// The parameter names of a statement, as spelt there, each once.
QStringList placeholders(const QString& sql)
{
    // The lookbehind skips a colon that follows another colon or a word character, so "::" casts
    // and text like "a:b" are not taken as names. For example, "x = :pid or y = :PID" yields only
    // "pid", as first spelt.
    static const QRegularExpression re(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
    QStringList names;
    for (const QRegularExpressionMatch& m : re.globalMatch(sql)) {
        const QString name = m.captured(1);
        if (!names.contains(name, Qt::CaseInsensitive)) names << name;
    }
    return names;
}

QString numberText(const QVariant& v)
{
    if (v.isNull()) return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A non-text number shows with up to 15 significant digits and no trailing zeros (2.5 gives
    // "2.5", 100.0 gives "100"). A text value is returned as it is, even when it reads as a
    // number.
    if (v.typeId() != QMetaType::QString && ok) return QString::number(d, 'g', 15);
    return v.toString();
}

// The text a field of a line edit or a drop-down list shows for a stored value.
QString shownText(const RegistryField& f, const QVariant& v)
{
    return f.kind == RegistryField::Kind::Number ? numberText(v) : v.toString();
}

bool isAuto(const QString& key) { return key.compare(QLatin1String("AUTO"), Qt::CaseInsensitive) == 0; }

} // namespace

RegistryScreen::RegistryScreen(RegistryConfig config, QWidget* parent)
    : QWidget(parent), config_(std::move(config))
{
    setObjectName(config_.objectName);
    setWindowTitle(config_.title);

    // The model starts with an empty query. The real list query is given by reread on the first
    // show.
    model_ = new KeysetModel(db_, {}, this);
    model_->setPageRows(config_.listPageRows);
    auto* top = new QVBoxLayout(this);

    // The grid sees the model through ColumnsModel, which supplies the configured titles,
    // alignments and money format.
    grid_ = makeGrid(this, "grid", new ColumnsModel(model_, config_.columns, this), config_.rowSelection);
    attachKeysetView(grid_, model_);
    top->addWidget(grid_, 1);
    // The minimum height is the header plus ListRowsAtLeast rows plus both frame edges.
    grid_->setVisible(config_.listGrid);
    // The list shows a good part of itself however many fields the window
    // has: the fields scroll rather than squeeze it to a few rows.
    grid_->setMinimumHeight(grid_->horizontalHeader()->sizeHint().height() +
                            ListRowsAtLeast * grid_->verticalHeader()->defaultSectionSize() + 2 * grid_->frameWidth());
    pages_ = top;
    // setCurrentRow sets moving_ and calls currentRowChanged itself once after the move, so a
    // programmatic move does not run it twice.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { if (!moving_) currentRowChanged(); });

    if (!config_.sorts.isEmpty()) {
        sortBox_ = new QGroupBox(config_.sortLabel, this);
        sortBox_->setObjectName(QStringLiteral("grpSort"));
        auto* row = new QHBoxLayout(sortBox_);
        auto* group = new QButtonGroup(sortBox_);
        for (int i = 0; i < config_.sorts.size(); ++i) {
            auto* b = new QRadioButton(config_.sorts.at(i).title, sortBox_);
            b->setObjectName(QStringLiteral("rbSort_%1").arg(i));
            group->addButton(b, i);
            row->addWidget(b);
        }
        // sortPreset is taken as an index into sorts.
        sortIndex_ = config_.sortPreset;
        group->button(sortIndex_)->setChecked(true);
        connect(group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
            if (!checked) return;
            sortIndex_ = id;
            // Before the first show the list has not been read, so a sort change only records the
            // index.
            if (activated_) refresh();
        });
        top->addWidget(sortBox_);
    }

    fieldsArea_ = new QWidget(this);
    fieldsArea_->setObjectName(QStringLiteral("fieldsArea"));
    buildFields(fieldsArea_);
    // Many fields (the items) scroll on a small screen instead of pushing
    // the commands off it.
    fieldsScroll_ = new FittingScrollArea(this);
    fieldsScroll_->setObjectName(QStringLiteral("fieldsScroll"));
    fieldsScroll_->setWidget(fieldsArea_);
    top->addWidget(fieldsScroll_);

    if (!config_.search.isEmpty()) {
        searchPanel_ = new QWidget(this);
        searchPanel_->setObjectName(QStringLiteral("searchPanel"));
        buildSearchPanel(searchPanel_);
        addPage(searchPanel_);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("commandRow"));
    top->addLayout(buttons);
    // Each command button goes into one of two lists that applyState enables by mode. The lambda
    // captures buttons by reference, so it is used only inside the constructor.
    auto command = [&](const char* name, const QString& caption, bool whileEditing, auto run) {
        QPushButton* b = makeButton(this, name, caption);
        (whileEditing ? editingButtons_ : browseButtons_) << b;
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    command("btnAdd", QStringLiteral("เ&พิ่ม"), false, [this] { add(); });
    command("btnEdit", QStringLiteral("แ&ก้ไข"), false, [this] { edit(); });
    command("btnDelete", QStringLiteral("ล&บ"), false, [this] { remove(); });
    command("btnRefresh", QStringLiteral("Refresh"), false, [this] { refresh(); });
    command("btnFirst", QStringLiteral("|<"), false, [this] { moveTo(RegistryRow::First); });
    command("btnPrior", QStringLiteral("<"), false, [this] { step(-1); });
    command("btnNext", QStringLiteral(">"), false, [this] { step(1); });
    command("btnLast", QStringLiteral(">|"), false, [this] { moveTo(RegistryRow::Last); });
    command("btnCancel", QStringLiteral("&ยกเลิก"), true, [this] { cancel(); });
    saveButton_ = command("btnSave", QStringLiteral("บัน&ทึก"), true, [this] { save(); });
    // autoDefault lets Enter on the focused Save button press it.
    saveButton_->setAutoDefault(true); // Enter on the focused button saves
    closeButton_ = command("btnClose", QStringLiteral("เ&ลิก"), false, [this] { closeWindow(this); });

    // Names in a chain are looked up first as field columns, then as child object names; names
    // that resolve to nothing are dropped. chainEnter gets every found widget but the last, and
    // the last as the target. A chain with fewer than two found widgets is skipped.
    for (const QStringList& chain : config_.enterChains) {
        QList<QWidget*> widgets;
        for (const QString& name : chain) {
            QWidget* w = field(name);
            if (!w) w = findChild<QWidget*>(name);
            if (w) widgets << w;
        }
        if (widgets.size() >= 2) chainEnter(widgets.mid(0, widgets.size() - 1), widgets.last());
    }

    // The duplicate check on leaving the key field is installed only when there is both a query
    // and a key field.
    if (!config_.duplicateSql.isEmpty() && keyField_) keyField_->installEventFilter(this);

    // The state is applied before the setup hook, so the hook starts in browse state. Buttons it
    // adds through addButton apply the state again.
    applyState();
    if (config_.setup) config_.setup(*this);
}

RegistryScreen::~RegistryScreen() = default;

void RegistryScreen::buildFields(QWidget* area)
{
    auto* grid = new QGridLayout(area);
    fieldsGrid_ = grid;
    grid->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    for (const RegistryField& def : config_.fields) {
        const QString name = QStringLiteral("ed_") + def.column;
        // A maxLength of 0 takes the declared width of the table's column.
        const int width = def.maxLength > 0 ? def.maxLength : ColumnWidth(config_.table, def.column);
        QWidget* w = nullptr;
        switch (def.kind) {
        case RegistryField::Kind::Line:
        case RegistryField::Kind::Number:
            w = makeLineEdit(area, name.toLatin1().constData(), width);
            break;
        case RegistryField::Kind::Combo: {
            auto* combo = new QComboBox(area);
            combo->setEditable(def.editable);
            combo->addItems(def.items);
            // Only an editable list has a line edit, so only it gets a length limit.
            if (def.editable && width > 0) combo->lineEdit()->setMaxLength(width);
            // NoInsert keeps text typed into an editable list out of its entries.
            combo->setInsertPolicy(QComboBox::NoInsert);
            w = combo;
            break;
        }
        case RegistryField::Kind::Custom:
            // A Custom field depends on its create hook to make the widget.
            w = def.create(area);
            break;
        }
        w->setObjectName(name);
        if (!def.toolTip.isEmpty()) w->setToolTip(def.toolTip);
        auto* label = new QLabel(def.label, area);
        label->setObjectName(QStringLiteral("lbl_") + def.column);
        // fieldIndex_ maps the upper-case column name to a position in fields_; every lookup
        // upper-cases its name to match.
        fieldIndex_.insert(def.column.toUpper(), int(fields_.size()));
        // fields_ keeps a pointer to the definition inside config_.fields, so those entries must
        // not be moved while the screen lives.
        fields_.append({&def, w, label});
        // The key field is found ignoring case. With an AUTO key there is one only if a field is
        // named AUTO.
        if (def.column.compare(config_.key, Qt::CaseInsensitive) == 0) keyField_ = w;
        // Hidden fields are made, indexed and disabled but not laid out. They still take part in
        // value, setValue and the statement parameters.
        if (def.hidden) {
            w->hide();
            w->setEnabled(false);
            label->hide();
            continue;
        }
        grid->addWidget(label, row, 0);
        grid->addWidget(w, row, 1);
        auto* beside = new QHBoxLayout;
        if (!def.hint.isEmpty()) beside->addWidget(new QLabel(def.hint, area));
        // The "?" button sits beside the searchBeside field. It joins the browse buttons, so it
        // works only while browsing.
        if (!config_.search.isEmpty() && def.column.compare(config_.searchBeside, Qt::CaseInsensitive) == 0) {
            searchButton_ = makeButton(area, "btnSearch", QStringLiteral("?"));
            browseButtons_ << searchButton_;
            connect(searchButton_, &QPushButton::clicked, this, [this] { openSearch(); });
            beside->addWidget(searchButton_);
        }
        beside->addStretch();
        grid->addLayout(beside, row, 2);
        // besideField gives this layout to hooks that add widgets after the field.
        fields_.last().beside = beside;
        ++row;
        // A note takes the next grid row, in the field column.
        if (def.noteBelow) {
            auto* note = new QLabel(area);
            note->setObjectName(QStringLiteral("note_") + def.column);
            grid->addWidget(note, row++, 1);
        }
    }
    // Only the field column stretches; the labels and the beside column keep their size.
    grid->setColumnStretch(1, 1);
}

void RegistryScreen::buildSearchPanel(QWidget* panel)
{
    auto* layout = new QVBoxLayout(panel);
    auto* choice = new QGroupBox(QStringLiteral("  ค้นหาโดย  "), panel);
    choice->setObjectName(QStringLiteral("grpSearchBy"));
    auto* choiceRow = new QHBoxLayout(choice);
    searchBy_ = new QButtonGroup(choice);
    for (int i = 0; i < config_.search.size(); ++i) {
        auto* b = new QRadioButton(config_.search.at(i).title, choice);
        b->setObjectName(QStringLiteral("rbSearch_%1").arg(i));
        searchBy_->addButton(b, i);
        choiceRow->addWidget(b);
    }
    // idClicked fires only on a user's click, so openSearch calls chooseSearch itself after
    // checking the preset.
    connect(searchBy_, &QButtonGroup::idClicked, this, [this](int id) { chooseSearch(id); });
    layout->addWidget(choice);

    auto* textRow = new QHBoxLayout;
    searchLabel_ = new QLabel(panel);
    searchLabel_->setObjectName(QStringLiteral("lblSearch"));
    searchText_ = makeLineEdit(panel, "edSearch", config_.searchMaxLength);
    QPushButton* ok = makeButton(panel, "btnSearchOk", QStringLiteral("ตกลง"));
    textRow->addWidget(searchLabel_);
    textRow->addWidget(searchText_, 1);
    textRow->addWidget(ok);
    layout->addLayout(textRow);
    // OK and Return both locate the row and close the panel.
    auto searchAndClose = [this] {
        locate(searchText_->text());
        closeSearch();
    };
    connect(ok, &QPushButton::clicked, this, searchAndClose);
    connect(searchText_, &QLineEdit::returnPressed, this, searchAndClose);
    // textEdited does not fire on setText, so searchClicked filling in the text does not search
    // again.
    if (config_.searchAsTyped) connect(searchText_, &QLineEdit::textEdited, this, [this] { locate(searchText_->text()); });

    // The search grid shares model_ with the main grid: the same rows with other columns, always
    // selected as whole rows.
    searchGrid_ = makeGrid(panel, "searchGrid", new ColumnsModel(model_, config_.searchColumns, this), true);
    attachKeysetView(searchGrid_, model_);
    // A row number from the search grid is also valid in the main grid, because both show the same
    // model rows.
    connect(searchGrid_, &QTableView::clicked, this, [this](const QModelIndex& index) { searchClicked(index.row()); });
    layout->addWidget(searchGrid_, 1);
}

// Registers a widget of a hook to be enabled in browse or edit state, and applies the state to it
// at once.
void RegistryScreen::enableWith(QWidget* w, bool whileEditing)
{
    (whileEditing ? editingWidgets_ : browseWidgets_) << w;
    applyState();
}

QPushButton* RegistryScreen::addButton(const char* objectName, const QString& caption, bool whileEditing)
{
    QPushButton* b = makeButton(this, objectName, caption);
    (whileEditing ? editingButtons_ : browseButtons_) << b;
    auto* row = findChild<QHBoxLayout*>(QStringLiteral("commandRow"));
    // The new button goes just before Close, so Close stays last in the command row.
    row->insertWidget(row->indexOf(closeButton_), b);
    applyState();
    return b;
}

// Browse: the browse commands, the navigator, the grid and the sort choice
// enabled, cancel and save disabled, the fields read-only; adding and
// editing reverse each of these. An open search panel disables every command.
void RegistryScreen::applyState()
{
    // The state comes from mode_ and openPage_ together. Save is also held back by saveBlocked_
    // after a duplicate key or a failed check.
    const bool editing = mode_ != Normal;
    const bool browsing = !editing && !openPage_;
    for (QPushButton* b : browseButtons_) b->setEnabled(browsing);
    for (QPushButton* b : editingButtons_) b->setEnabled(editing && !openPage_);
    saveButton_->setEnabled(editing && !saveBlocked_ && !openPage_);
    for (QWidget* w : browseWidgets_) w->setEnabled(browsing);
    for (QWidget* w : editingWidgets_) w->setEnabled(editing && !openPage_);
    grid_->setEnabled(browsing);
    if (sortBox_) sortBox_->setEnabled(browsing);
    // The fields are read-only exactly while browsing.
    setFieldsReadOnly(!editing);
}

void RegistryScreen::setFieldsReadOnly(bool readOnly)
{
    for (const FieldWidgets& f : fields_) {
        if (f.def->hidden) continue;
        // Line edits become read-only, so their text can still be selected; other widgets are
        // disabled. Hidden fields are skipped because they stay disabled.
        if (auto* line = qobject_cast<QLineEdit*>(f.widget))
            line->setReadOnly(readOnly);
        else
            f.widget->setEnabled(!readOnly);
    }
}

void RegistryScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show reads the list, checks the configuration, moves to atOpen and runs
    // onFirstShow. Showing the window again reads nothing.
    if (activated_) return;
    activated_ = true;
    // The move applies only when the screen sits inside an MDI subwindow.
    if (config_.placeTopLeft)
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(0, 0);
    // The configuration is checked only after a successful read, so the checks against the list's
    // columns have a record to compare with.
    if (reread())
        for (const QString& fault : configurationFaults())
            qWarning("RegistryScreen %s: %s", qPrintable(config_.objectName), qPrintable(fault));
    moveTo(config_.atOpen);
    if (config_.onFirstShow) config_.onFirstShow(*this);
}

QString RegistryScreen::closeWhileEnteringText() { return DiscardEntryQuestion(); }

void RegistryScreen::closeEvent(QCloseEvent* e)
{
    // Closing while adding or editing asks first; a "no" keeps the window open with the typing
    // kept.
    if (mode_ != Normal && !messages().question(closeWhileEnteringText())) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

// Escape with a page open closes only the page. Escape while adding or editing goes through
// closeWindow rather than cancel.
void RegistryScreen::keyPressEvent(QKeyEvent* e)
{
    // Escape on a page (the search panel, the pictures) leaves the page only.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && openPage_) {
        closePage();
        return;
    }
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier && mode_ != Normal) {
        closeWindow(this);
        return;
    }
    QWidget::keyPressEvent(e);
}

// --- the list -------------------------------------------------------------

KeysetQuery RegistryScreen::listQuery() const
{
    KeysetQuery q;
    q.columns = config_.listColumns;
    q.from = config_.table;
    // When there are sort choices, the chosen one's leading column replaces listLead.
    q.lead = config_.sorts.isEmpty() ? config_.listLead : config_.sorts.at(sortIndex_).lead;
    // Without a listKey, the list is ordered and paged by the configured key.
    q.key = config_.listKey.isEmpty() ? config_.key : config_.listKey;
    return q;
}

// The list read again from its start. A read that fails is told and leaves
// the list as it was.
bool RegistryScreen::reread()
{
    // listRead_ records whether the last read succeeded; configurationFaults relies on it.
    const DbStatus read = model_->openAtStart(listQuery());
    listRead_ = read.ok();
    if (!read) {
        TellFailure(read.failure());
        return false;
    }
    // The columns are set again after every read, because the record is taken from the query that
    // was just read.
    showColumns(grid_, model_->record(), config_.columns);
    if (searchGrid_) showColumns(searchGrid_, model_->record(), config_.searchColumns);
    return true;
}

int RegistryScreen::rowCount() const
{
    return model_->rowCount();
}

int RegistryScreen::currentRow() const { return grid_->currentIndex().row(); }

// A row outside the list clears the cursor.
void RegistryScreen::setCurrentRow(int row)
{
    moving_ = true;
    if (row < 0 || row >= rowCount()) {
        grid_->setCurrentIndex({});
    } else {
        // The index goes on the first visible column, so the current cell is one that is shown.
        // For example, if logical column 3 was moved to the front, the index is (row, 3).
        const int column = grid_->horizontalHeader()->logicalIndex(0);
        const QModelIndex index = grid_->model()->index(row, column < 0 ? 0 : column);
        grid_->setCurrentIndex(index);
        grid_->scrollTo(index);
    }
    // moving_ is cleared first, so this single call is the only row-change handling for a
    // programmatic move.
    moving_ = false;
    currentRowChanged();
}

QSqlRecord RegistryScreen::currentRecord() const
{
    const int row = currentRow();
    return row < 0 ? QSqlRecord() : model_->record(row);
}

QVariant RegistryScreen::rowValue(const QString& column) const { return listValue(currentRow(), column); }

QVariant RegistryScreen::listValue(int row, const QString& column) const
{
    // The column name is looked up in the model's record to get its position.
    return model_->value(row, model_->record().indexOf(column));
}

void RegistryScreen::currentRowChanged()
{
    // While adding or editing, a change of row does not overwrite the fields being typed.
    if (mode_ != Normal) return;
    if (config_.showRow) showCurrentRow();
    if (config_.onRowShown) config_.onRowShown(*this);
}

void RegistryScreen::showCurrentRow()
{
    const QSqlRecord r = currentRecord();
    for (const FieldWidgets& f : fields_) {
        // With no current row every field is emptied.
        if (r.isEmpty())
            emptyField(f);
        else
            setValue(f.def->column, r.value(f.def->column));
    }
    // Who looked at whose record: once for each row shown in turn.
    if (config_.recordsLooks && !r.isEmpty()) {
        const QString key = r.value(config_.key).toString();
        // lookedAt_ records only the last key noted. Staying on one row across refreshes notes one
        // look, while moving A, B, A notes three.
        if (!key.isEmpty() && key != lookedAt_) {
            lookedAt_ = key;
            NoteAccess({QString::fromLatin1(AuditKinds::Open), config_.table, key, key, {}});
        }
    }
}

// The list holds the pages around the rows looked at: the ends of the list
// and a remembered row are read when the cursor goes there.
void RegistryScreen::moveTo(RegistryRow where, const QVariant& key)
{
    // The move starts from the current row, so Key with no match and Unchanged both keep the row
    // number.
    int row = currentRow();
    DbStatus read = Succeeded();
    switch (where) {
    case RegistryRow::First:
        // First and Last read an end page only when the model does not already hold that end.
        if (!model_->atStart()) read = model_->toStart();
        row = 0;
        break;
    case RegistryRow::Last:
        if (!model_->atEnd()) read = model_->toEnd();
        // The row is counted after toEnd, so it includes the last page just read.
        row = rowCount() - 1;
        break;
    case RegistryRow::Remembered:
        // seekPlace reads the pages around the place remembered at Add or Edit and gives its row.
        if (const DbResult<int> at = model_->seekPlace(rememberedPlace_); !at)
            read = at.failure();
        else
            row = *at;
        break;
    case RegistryRow::Key:
        if (const int found = rowOfKey(key); found >= 0) row = found;
        break;
    case RegistryRow::Unchanged: break;
    }
    if (!read) {
        // The list and the cursor stay as they were.
        TellFailure(read.failure());
        return;
    }
    // The row is clamped to the list: with 5 rows, row 7 becomes 4.
    if (row >= rowCount()) row = rowCount() - 1;
    // A row of -1 with rows present becomes 0; an empty list keeps -1, which clears the cursor.
    if (row < 0 && rowCount() > 0) row = 0;
    setCurrentRow(row);
}

void RegistryScreen::step(int by)
{
    const int row = currentRow() + by;
    // Before the first row held, fetchBefore adds the previous page, and the cursor moves up only
    // if rows were added. At the very start nothing moves.
    if (row < 0) {
        // Before the first row at hand: the page before, if there is one.
        const DbResult<int> added = model_->fetchBefore();
        if (!added) TellFailure(added.failure());
        else if (*added > 0) setCurrentRow(currentRow() - 1);
        return;
    }
    // Past the last row held, the next page is read; if it adds nothing, the row stays out of
    // range and the cursor stays.
    if (row >= rowCount()) {
        if (const DbStatus more = model_->fetchAfter(); !more) {
            TellFailure(more.failure());
            return;
        }
    }
    if (row < rowCount()) setCurrentRow(row);
}

// The list is read around the row of the key (letter case aside when no row
// has it as given); its row, or -1.
int RegistryScreen::rowOfKey(const QVariant& key)
{
    // seekKeyAnyCase reads the list around the key; a failure is told here and gives -1, like a
    // key that is not found.
    const DbResult<int> row = model_->seekKeyAnyCase(key);
    if (!row) {
        TellFailure(row.failure());
        return -1;
    }
    return *row;
}

// --- the fields -----------------------------------------------------------

QWidget* RegistryScreen::field(const QString& column) const
{
    // Lookups are upper-cased to match the keys buildFields stored.
    const auto it = fieldIndex_.constFind(column.toUpper());
    return it == fieldIndex_.constEnd() ? nullptr : fields_.at(*it).widget;
}

QVariant RegistryScreen::value(const QString& column) const
{
    const auto it = fieldIndex_.constFind(column.toUpper());
    if (it == fieldIndex_.constEnd()) return {};
    const FieldWidgets& f = fields_.at(*it);
    switch (f.def->kind) {
    case RegistryField::Kind::Line:
    // Number fields are read as their text; parameter converts them when binding.
    case RegistryField::Kind::Number: return static_cast<QLineEdit*>(f.widget)->text();
    case RegistryField::Kind::Combo: return static_cast<QComboBox*>(f.widget)->currentText();
    // Custom fields are read through their get hook.
    case RegistryField::Kind::Custom: return f.def->get(f.widget);
    }
    return {};
}

void RegistryScreen::setValue(const QString& column, const QVariant& value)
{
    const auto it = fieldIndex_.constFind(column.toUpper());
    if (it == fieldIndex_.constEnd()) return;
    const FieldWidgets& f = fields_.at(*it);
    switch (f.def->kind) {
    // A stored text is shown whole, even when longer than the field takes
    // in typing, so that a save writes it back unchanged.
    case RegistryField::Kind::Line:
    case RegistryField::Kind::Number: setTextWhole(static_cast<QLineEdit*>(f.widget), shownText(*f.def, value)); break;
    case RegistryField::Kind::Combo: {
        // On a list that cannot be edited, a text that is not an entry gives index -1, which shows
        // no entry.
        auto* combo = static_cast<QComboBox*>(f.widget);
        // An editable list shows a stored text even when it is not an entry.
        if (combo->isEditable())
            setTextWhole(combo->lineEdit(), value.toString());
        else
            combo->setCurrentIndex(combo->findText(value.toString()));
        break;
    }
    case RegistryField::Kind::Custom: f.def->set(f.widget, value); break;
    }
}

void RegistryScreen::emptyField(const FieldWidgets& f)
{
    // Custom fields get a null value; the others get an empty text.
    if (f.def->kind == RegistryField::Kind::Custom)
        f.def->set(f.widget, QVariant());
    else
        setValue(f.def->column, QString());
}

QHBoxLayout* RegistryScreen::besideField(const QString& column) const
{
    const auto it = fieldIndex_.constFind(column.toUpper());
    return it == fieldIndex_.constEnd() ? nullptr : fields_.at(*it).beside;
}

void RegistryScreen::focusField(const QString& column)
{
    if (QWidget* w = field(column)) w->setFocus(Qt::OtherFocusReason);
}

// The first visible field takes the focus. If every field is hidden, the focus stays where it is.
void RegistryScreen::focusFirstField()
{
    for (const FieldWidgets& f : fields_) {
        if (f.def->hidden) continue;
        f.widget->setFocus(Qt::OtherFocusReason);
        return;
    }
}

// --- the commands ---------------------------------------------------------

void RegistryScreen::add()
{
    // Add is ignored while adding, editing or with a page open. The place is remembered for
    // afterAdd Remembered. The key and the row snapshot are cleared, so :pid and :po<key> have no
    // value for an insert.
    if (mode_ != Normal || openPage_) return;
    rememberedPlace_ = model_->placeOf(currentRow());
    rememberedKey_ = QVariant();
    editedRow_ = QSqlRecord();
    mode_ = Adding;
    saveBlocked_ = false;
    // The state is applied before the fields are filled, so they are already editable when onAdd
    // runs.
    applyState();
    for (const FieldWidgets& f : fields_) {
        if (f.def->keptOnAdd) continue;
        emptyField(f);
        if (!f.def->addValue.isEmpty()) setValue(f.def->column, f.def->addValue);
    }
    if (config_.onAdd) config_.onAdd(*this);
    focusFirstField();
}

void RegistryScreen::edit()
{
    // Edit needs a current row. rememberedKey_ is the key at Edit; it serves :pid, :po<key>,
    // onKeyChanged and the duplicate check. editedRow_ keeps the row's stored values for hidden
    // fields.
    if (mode_ != Normal || openPage_ || currentRow() < 0) return;
    rememberedPlace_ = model_->placeOf(currentRow());
    rememberedKey_ = rowValue(config_.key);
    editedRow_ = currentRecord();
    // The row is shown before the mode changes, because currentRowChanged stops filling the fields
    // once editing, and because with showRow off the fields would otherwise be empty.
    showCurrentRow();
    mode_ = Editing;
    saveBlocked_ = false;
    applyState();
    focusFirstField();
}

bool RegistryScreen::save()
{
    // The checks run in order: required field, entries of lists, the registry's own check, then
    // the write. Any refusal keeps the mode and the typing.
    if (mode_ == Normal || saveBlocked_) return false;
    if (!config_.requiredColumn.isEmpty() && value(config_.requiredColumn).toString().isEmpty()) {
        messages().information(config_.requiredText);
        focusField(config_.requiredColumn);
        return false;
    }
    for (const FieldWidgets& f : fields_) {
        // The text must equal one of the items exactly; letter case counts.
        if (f.def->notListedText.isEmpty() || f.def->items.contains(value(f.def->column).toString())) continue;
        messages().information(f.def->notListedText);
        f.widget->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (config_.check && !config_.check(*this)) return false;

    const bool adding = mode_ == Adding;
    const QString& sql = adding ? config_.insertSql : config_.updateSql;
    QVariant insertId;
    // Only an insert asks for the new id, so an update that changes no row is treated as failed.
    // unbound records that a parameter had no value.
    bool unbound = false;
    // An update that changes no row (another workstation deleted it or
    // changed its key meanwhile) fails: the mode and the typing stay.
    if (const DbStatus written = write(sql, false, adding ? &insertId : nullptr, &unbound); !written) {
        tellSaveFailed(written.failure(), unbound);
        return false;
    }
    QVariant key = rememberedKey_;
    // After an add the cursor key is the new id for an AUTO key, or else the key field's text.
    // After an edit it is the key at Edit.
    if (adding) key = isAuto(config_.key) ? insertId : value(config_.key);
    // The keys are compared as text, so only a change of spelling runs onKeyChanged.
    if (!adding && config_.onKeyChanged && value(config_.key).toString() != rememberedKey_.toString())
        config_.onKeyChanged(*this, rememberedKey_, value(config_.key));

    // The mode returns to Normal before the re-read, so the row change in moveTo fills the fields
    // again.
    mode_ = Normal;
    applyState();
    // The fields are emptied unless they will show the row (showRow) or this was an edit with
    // keepFieldsAfterEdit.
    if (!config_.showRow && !(!adding && config_.keepFieldsAfterEdit))
        for (const FieldWidgets& f : fields_) emptyField(f);
    // A failed re-read is told inside reread; the cursor is still moved over the list as it
    // stands.
    reread();
    moveTo(adding ? config_.afterAdd : config_.afterEdit, key);
    if (config_.onSaved) config_.onSaved(*this);
    return true;
}

void RegistryScreen::cancel()
{
    if (mode_ == Normal) return;
    if (!config_.cancelText.isEmpty()) messages().information(config_.cancelText);
    mode_ = Normal;
    saveBlocked_ = false;
    applyState();
    // With showRow off, fields marked keptOnCancel keep their text and the rest are emptied.
    if (!config_.showRow)
        for (const FieldWidgets& f : fields_)
            if (!f.def->keptOnCancel) emptyField(f);
    moveTo(config_.afterCancel); // shows the row again in the fields
}

void RegistryScreen::remove()
{
    if (mode_ != Normal || openPage_ || currentRow() < 0) return;
    // The delete binds from the current list row and passes no insert id, so a delete that finds
    // no row becomes a MissingRow failure.
    if (!messages().question(QStringLiteral("ต้องการลบข้อมูลนี้ ?"))) return;
    // A delete that finds no row (deleted meanwhile) is told like any failure.
    if (const DbStatus deleted = write(config_.deleteSql, true, nullptr, nullptr); !deleted) {
        TellFailure(deleted.failure());
        return;
    }
    reread();
    moveTo(config_.afterDelete);
}

void RegistryScreen::refresh()
{
    if (mode_ != Normal) return;
    // The row number is kept, clamped to the rows the fresh first page holds.
    if (reread()) moveTo(RegistryRow::Unchanged);
}

// A save that fails stays in its mode with the typing kept. The screen's
// own message tells it. A registry without one stops quietly where the
// entry itself was refused (a field that holds no number, a rule of the
// table such as its unique key) and tells the platform's message where the
// entry is not at fault: a lock, a row deleted meanwhile, a file that
// cannot be read.
void RegistryScreen::tellSaveFailed(const DbFailure& f, bool unbound)
{
    // With a screen message, every failure shows it. Without one, refused entries (an unbound
    // parameter or a constraint) stay quiet and other failures show the platform's message.
    if (!config_.saveFailedText.isEmpty())
        TellFailure(f, config_.saveFailedText);
    else if (!unbound && f.kind != FailureKind::Constraint)
        TellFailure(f);
}

// --- parameters -----------------------------------------------------------

DbStatus RegistryScreen::write(const QString& sql, bool fromRow, QVariant* insertId, bool* unbound)
{
    // unbound is cleared first, so it reports only this statement.
    if (unbound) *unbound = false;
    DbResult<QSqlQuery> q = runQuery(db_, sql, [&](QSqlQuery& query) {
        std::optional<DbFailure> f = bindAll(query, sql, fromRow);
        if (f && unbound) *unbound = true;
        return f;
    });
    if (!q) return q.failure();
    // The affected count is read before finish releases the query.
    const int changed = q->numRowsAffected();
    if (insertId) *insertId = q->lastInsertId();
    q->finish();
    // Only statements without an insert id check the count. For example, an update that matches 0
    // rows because the row was deleted elsewhere becomes MissingRow.
    if (!insertId && changed <= 0) return MissingRow(statementPlace(sql));
    return Succeeded();
}

// A parameter without a value stops the statement before it runs: it is
// never bound as nothing.
std::optional<DbFailure> RegistryScreen::bindAll(QSqlQuery& q, const QString& sql, bool fromRow) const
{
    // Each distinct name is bound once under its spelling in the text; its value is looked up in
    // lower case.
    for (const QString& name : placeholders(sql)) {
        QString missing;
        const QVariant v = parameter(name.toLower(), fromRow, &missing);
        if (!missing.isEmpty()) {
            const DbFailure f{FailureKind::Other, missing, config_.objectName + QStringLiteral(": ") + statementPlace(sql)};
            LogFailure(f);
            return f;
        }
        q.bindValue(QLatin1Char(':') + name, v);
    }
    return std::nullopt;
}

// The value of a parameter (its name in lower case); *missing says why
// there is none.
QVariant RegistryScreen::parameter(const QString& name, bool fromRow, QString* missing) const
{
    // :pid counts only for an AUTO key; :po<key> counts for any key. For example, with the key
    // CODE the name is "pocode".
    const QString key = config_.key.toLower();
    if ((name == QLatin1String("pid") && isAuto(key)) || name == QStringLiteral("po") + key) {
        if (fromRow) return rowValue(config_.key);
        // A delete takes the key from the current list row, an edit takes the key at Edit, and an
        // add has none.
        if (mode_ == Editing) return rememberedKey_;
        *missing = QStringLiteral(":%1 is the key of an edited row; no row is edited").arg(name);
        return {};
    }
    // A name "p" plus a column, as ":pname" for NAME, takes a delete's value from the list row and
    // otherwise the field's value.
    if (name.startsWith(QLatin1Char('p'))) {
        const QString column = name.mid(1);
        if (fromRow) {
            // On delete, a column the list lacks falls through to the no-value refusal.
            if (model_->record().indexOf(column) >= 0) return rowValue(column);
        } else if (const auto it = fieldIndex_.constFind(column.toUpper()); it != fieldIndex_.constEnd()) {
            // Outside delete, a name matching no field also falls through to the no-value refusal.
            const RegistryField& def = *fields_.at(*it).def;
            const QVariant v = value(column);
            // A hidden field whose text still equals the shown text of its stored value writes the
            // stored value back, keeping its type and a null. For example, a stored 2.5 shows
            // "2.5" and is written as 2.5.
            if (def.hidden && def.kind != RegistryField::Kind::Custom) {
                // A field the user cannot see writes back what the row holds
                // (nothing stays nothing) unless the window changed it; a
                // number the window left empty is nothing.
                if (mode_ == Editing && editedRow_.indexOf(column) >= 0 &&
                    v.toString() == shownText(def, editedRow_.value(column)))
                    return editedRow_.value(column);
                // An empty hidden Number field binds a null.
                if (def.kind == RegistryField::Kind::Number && v.toString().isEmpty()) return {};
            }
            if (def.kind == RegistryField::Kind::Number) {
                // Text that is no number refuses the statement. That counts as an unbound
                // parameter, so without saveFailedText the save stops quietly.
                const std::optional<double> d = ReadNumber(v.toString());
                if (d) return *d;
                *missing = QStringLiteral("%1 holds no number: \"%2\"").arg(def.column, v.toString());
                return {};
            }
            // A null text is bound as an empty text, so an empty field writes "" rather than a
            // null.
            if (v.typeId() == QMetaType::QString && v.toString().isNull()) return QStringLiteral("");
            return v;
        }
    }
    *missing = QStringLiteral("no value for the parameter :%1").arg(name);
    // Any other name, such as one not starting with "p", refuses the statement.
    return {};
}

DbResult<std::optional<QVariant>> RegistryScreen::readFirst(const QString& sql, const QString& text) const
{
    DbResult<QSqlQuery> q = runQuery(db_, sql, [&](QSqlQuery& query) -> std::optional<DbFailure> {
        // Every parameter of the statement takes the same text.
        for (const QString& name : placeholders(sql)) query.bindValue(QLatin1Char(':') + name, text);
        return std::nullopt;
    });
    if (!q) return q.failure();
    std::optional<QVariant> first;
    // The result is the first column of the first row, or nothing when there are no rows; a
    // failure during the read comes back as a failure.
    if (q->next())
        first = q->value(0);
    else if (std::optional<DbFailure> f = readFailure(*q, sql))
        return *f;
    q->finish();
    return first;
}

// --- the key field --------------------------------------------------------

bool RegistryScreen::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == keyField_ && e->type() == QEvent::FocusOut) {
        // Not when a message box or a popup takes the focus away.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        // The event is never consumed; the check only watches focus leaving the key field.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) checkDuplicate();
    }
    return QWidget::eventFilter(watched, e);
}

void RegistryScreen::checkDuplicate()
{
    const QString typed = value(config_.key).toString();
    const bool adding = mode_ == Adding;
    // The check runs when adding, or when editing with duplicateEditText set and a key typed that
    // differs from the key at Edit (as text, letter case counting).
    if (!adding && !(mode_ == Editing && !config_.duplicateEditText.isEmpty() && typed != rememberedKey_.toString()))
        return;
    const DbResult<std::optional<QVariant>> found = readFirst(config_.duplicateSql, typed);
    // A read that fails proves nothing: Save waits for a check that succeeds.
    const bool taken = !found || found->has_value();
    if (adding) {
        // Only adding blocks Save; an edit gets the message and keeps Save.
        saveBlocked_ = taken;
        applyState();
    }
    // A key that is free returns here, leaving the focus where the user moved it.
    if (!found)
        TellFailure(found.failure());
    else if (taken)
        messages().information(adding ? config_.duplicateText : config_.duplicateEditText);
    else
        return;
    // The focus is returned on the next turn of the event loop, after the focus change now under
    // way. The lambda captures the widget, not the screen.
    QTimer::singleShot(0, keyField_, [w = keyField_] { w->setFocus(Qt::OtherFocusReason); });
}

// --- the search panel -----------------------------------------------------

void RegistryScreen::openSearch()
{
    // The search opens only while browsing, with no other page open. The preset choice is checked,
    // the text cleared, and its label and focus set.
    if (!searchPanel_ || mode_ != Normal || openPage_) return;
    openPage(searchPanel_);
    searchBy_->button(config_.searchPreset)->setChecked(true);
    searchText_->clear();
    chooseSearch(config_.searchPreset);
}

void RegistryScreen::chooseSearch(int index)
{
    searchLabel_->setText(config_.search.at(index).label);
    // Choosing an entry keeps the typed text and only changes the label and the focus.
    searchText_->setFocus(Qt::OtherFocusReason);
}

void RegistryScreen::locate(const QString& text)
{
    // With no entry checked, checkedId is -1 and the first entry is used.
    const RegistrySearch& by = config_.search.at(qMax(0, searchBy_->checkedId()));
    // The first row of the list's order that matches: a prefix as one range
    // of the column's index, a whole value letter case aside.
    const KeysetQuery list = model_->query();
    // Ordering by the lead and then the key makes "the first match" the first in the list's own
    // order.
    const QString order = list.lead.isEmpty() ? list.key : list.lead + QStringLiteral(", ") + list.key;
    DbResult<std::optional<QVariant>> found = std::optional<QVariant>();
    if (by.match != RegistrySearch::Match::WholeIgnoringCase) {
        // In the prefix modes an empty text does nothing; the whole-value mode still searches for
        // an empty text.
        if (text.isEmpty()) return;
        const auto first = [&](const QString& prefix) {
            const TextRange range = PrefixRange(prefix);
            // Names of tables and columns come from the config through arg; only the bounds of
            // PrefixRange are bound as parameters.
            return FetchValue(db_,
                              QStringLiteral("select %1 from %2 where %3 >= :pfrom and %3 < :pbelow order by %4 limit 1")
                                  .arg(list.key, list.from, by.column, order),
                              {{"pfrom", range.from}, {"pbelow", range.below}});
        };
        found = first(text);
        // The title fallback runs only when the plain prefix found nothing and did not fail.
        if (found && !found->has_value() && by.match == RegistrySearch::Match::NamePrefix) {
            // Typed without its title: the first by the list's order among
            // the names that begin with a title and then the text.
            const DbResult<QString> name = FirstNameWithTitle(db_, list.from, by.column, text);
            if (!name) found = name.failure();
            else if (!name->isEmpty()) found = first(*name);
        }
    } else {
        // Matching whole values ignores letter case through collate nocase.
        found = FetchValue(db_,
                           QStringLiteral("select %1 from %2 where %3 = :ptext collate nocase order by %4 limit 1")
                               .arg(list.key, list.from, by.column, order),
                           {{"ptext", text}});
    }
    if (!found) {
        TellFailure(found.failure());
        return;
    }
    if (!found->has_value()) return;
    // rowOfKey reads the pages around the found key, so a row not yet held can still become
    // current.
    if (const int row = rowOfKey(**found); row >= 0) setCurrentRow(row);
}

void RegistryScreen::searchClicked(int row)
{
    // The search text takes the clicked row's value in the chosen column; setText does not trigger
    // the search again.
    setCurrentRow(row);
    const RegistrySearch& by = config_.search.at(qMax(0, searchBy_->checkedId()));
    searchText_->setText(listValue(row, by.column).toString());
    if (config_.searchClickCloses) closeSearch();
}

void RegistryScreen::closeSearch()
{
    // Closes only when the search panel is the open page, leaving any other page alone.
    if (openPage_ == searchPanel_) closePage();
}

// --- pages ----------------------------------------------------------------

void RegistryScreen::addPage(QWidget* page)
{
    page->setParent(this);
    page->hide();
    // A page goes just after the field area, hidden, with stretch 1; while open it takes the field
    // area's place.
    pages_->insertWidget(pages_->indexOf(fieldsScroll_) + 1, page, 1);
}

void RegistryScreen::openPage(QWidget* page)
{
    // One page at a time: opening one hides any other first.
    if (openPage_) openPage_->hide();
    openPage_ = page;
    fieldsScroll_->hide();
    page->show();
    // applyState disables every command while a page is open.
    applyState();
}

void RegistryScreen::closePage()
{
    if (!openPage_) return;
    openPage_->hide();
    openPage_ = nullptr;
    fieldsScroll_->show();
    applyState();
}

void RegistryScreen::addBesideFields(QWidget* w)
{
    w->setParent(fieldsArea_);
    // The widget takes column 3 across every row of the field grid (at least one), aligned to the
    // top.
    fieldsGrid_->addWidget(w, 0, 3, qMax(1, fieldsGrid_->rowCount()), 1, Qt::AlignTop);
}

// --- the configuration ----------------------------------------------------

QStringList RegistryScreen::configurationFaults() const
{
    // Each fault is one line of text; an empty list means none was found.
    const RegistryConfig& c = config_;
    QStringList faults;
    const TableDef* table = FindTable(c.table);
    if (!table) faults << QStringLiteral("the table %1 is not declared").arg(c.table);
    const bool autoKey = isAuto(c.key);
    const QSqlRecord& list = model_->record();
    const bool listKnown = listRead_;
    const QString keyName = c.key.toLower();
    auto isField = [&](const QString& column) { return fieldIndex_.contains(column.toUpper()); };
    auto inTable = [&](const QString& column) { return table && table->column(column); };
    // Before a successful read, every column counts as in the list, so those checks pass.
    auto inList = [&](const QString& column) { return !listKnown || list.indexOf(column) >= 0; };

    // An AUTO key must be a column of the table; a code key must be a field.
    if (autoKey ? !inTable(c.key) : !isField(c.key))
        faults << QStringLiteral("the key %1 is %2").arg(c.key, autoKey ? QStringLiteral("no column of the table")
                                                                      : QStringLiteral("no field"));
    for (const RegistryField& f : c.fields) {
        if (!inTable(f.column)) faults << QStringLiteral("the field %1 is no column of the table").arg(f.column);
        if (!inList(f.column)) faults << QStringLiteral("the field %1 is not in the list").arg(f.column);
    }
    for (const RegistryColumn& col : c.columns)
        if (!inList(col.column)) faults << QStringLiteral("the grid column %1 is not in the list").arg(col.column);
    for (const RegistryColumn& col : c.searchColumns)
        if (!inList(col.column)) faults << QStringLiteral("the search column %1 is not in the list").arg(col.column);
    for (const RegistrySearch& by : c.search)
        if (!inList(by.column)) faults << QStringLiteral("the search by %1 is not in the list").arg(by.column);
    if (!c.search.isEmpty() && !isField(c.searchBeside))
        faults << QStringLiteral("the search button is beside %1, no field").arg(c.searchBeside);
    if (!c.requiredColumn.isEmpty() && !isField(c.requiredColumn))
        faults << QStringLiteral("the required %1 is no field").arg(c.requiredColumn);
    for (const QStringList& chain : c.enterChains)
        for (const QString& name : chain)
            if (!isField(name) && !findChild<QWidget*>(name))
                faults << QStringLiteral("the enter chain names %1, no field or widget").arg(name);

    // Every parameter has a value: :pid and :po<key> of the row edited or
    // deleted, :p<column> of a field (on delete: of the list's row).
    struct Statement {
        // fromRow and editing follow how parameter() resolves names: a delete reads the list row,
        // an update has a key at Edit.
        const char* what;
        const QString& sql;
        bool fromRow;
        bool editing;
    };
    const Statement statements[] = {{"insert", c.insertSql, false, false},
                                    {"update", c.updateSql, false, true},
                                    {"delete", c.deleteSql, true, false}};
    for (const Statement& st : statements) {
        const QString what = QString::fromLatin1(st.what);
        if (st.sql.trimmed().isEmpty()) {
            faults << QStringLiteral("no %1 statement").arg(what);
            continue;
        }
        // For the insert and the update, every field, hidden ones included, must also appear as
        // p<column> among these names.
        const QStringList names = placeholders(st.sql);
        for (const QString& name : names) {
            const QString n = name.toLower();
            bool resolved = false;
            // The key names resolve only for the update and the delete; an insert using :pid is a
            // fault. For a delete before the list is known, p<column> falls back to the table's
            // columns.
            if ((n == QLatin1String("pid") && autoKey) || n == QStringLiteral("po") + keyName)
                resolved = st.fromRow || st.editing;
            else if (n.startsWith(QLatin1Char('p')))
                resolved = st.fromRow ? (listKnown ? list.indexOf(n.mid(1)) >= 0 : inTable(n.mid(1))) : isField(n.mid(1));
            if (!resolved) faults << QStringLiteral("the %1 parameter :%2 has no value").arg(what, name);
        }
        // Each column takes the parameter of its own name.
        static const QRegularExpression assignment(QStringLiteral("(\\w+)\\s*=\\s*:(\\w+)"));
        // Each "column = :name" must use the column's own parameter, or the key column with
        // :po<key> or :pid. For example, "NAME = :pcode" is a fault. This also covers where
        // clauses.
        for (const QRegularExpressionMatch& m : assignment.globalMatch(st.sql)) {
            const QString column = m.captured(1).toLower();
            const QString name = m.captured(2).toLower();
            // The comparison is in lower case, so spelling differences in case are not faults.
            const bool own = name == QStringLiteral("p") + column ||
                             (column == keyName && name == QStringLiteral("po") + keyName) ||
                             (autoKey && column == keyName && name == QLatin1String("pid"));
            if (!own) faults << QStringLiteral("the %1 sets %2 from :%3").arg(what, m.captured(1), m.captured(2));
        }
        // The first "(columns) values (values)" without nested brackets is checked position by
        // position. For example, "(A, B) values (:pa, :pb)" passes, and "(A, B) values (:pb, :pa)"
        // gives two faults.
        static const QRegularExpression insertion(QStringLiteral("\\(([^()]*)\\)\\s*values\\s*\\(([^()]*)\\)"),
                                                  QRegularExpression::CaseInsensitiveOption);
        if (const QRegularExpressionMatch m = insertion.match(st.sql); m.hasMatch()) {
            const QStringList columns = m.captured(1).split(QLatin1Char(','));
            const QStringList values = m.captured(2).split(QLatin1Char(','));
            if (columns.size() != values.size())
                faults << QStringLiteral("the %1 names %2 columns for %3 values").arg(what).arg(columns.size()).arg(values.size());
            for (qsizetype i = 0; i < qMin(columns.size(), values.size()); ++i)
                if (values.at(i).trimmed().compare(QStringLiteral(":p") + columns.at(i).trimmed(), Qt::CaseInsensitive) != 0)
                    faults << QStringLiteral("the %1 puts %2 into %3").arg(what, values.at(i).trimmed(), columns.at(i).trimmed());
        }
        // Every field is written by the insert and the update.
        if (!st.fromRow)
            for (const RegistryField& f : c.fields)
                if (!names.contains(QStringLiteral("p") + f.column, Qt::CaseInsensitive))
                    faults << QStringLiteral("the %1 does not write the field %2").arg(what, f.column);
    }
    // The faults are only collected; showEvent logs them as warnings and nothing is refused.
    return faults;
}
