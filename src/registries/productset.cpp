#include "registries/productset.h"

#include "data/numbers.h"
#include "data/schema.h"
#include "platform/print/printpreview.h"
#include "platform/ui/failures.h"
#include "platform/ui/linepanel.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "registries/itempicker.h"
#include "registries/productsetreport.h"
#include "registries/productsetstore.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }

// A stored number in its general form (12, 0.5); empty stays empty.
QString numberText(const QVariant& v)
{
    if (v.isNull() || v.toString().trimmed().isEmpty()) return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) return v.toString();
    return d == 0 ? QStringLiteral("0") : QString::number(d, 'g', 15);
}

QTableWidget* makeTable(QWidget* parent, const char* name, const QStringList& titles)
{
    QTableWidget* t = makeLinesGrid(parent, name, titles);
    t->verticalHeader()->hide();
    return t;
}

void setCell(QTableWidget* t, int row, int column, const QString& text, Qt::Alignment a = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(int(a));
    t->setItem(row, column, item);
}

QLineEdit* display(QWidget* parent, const char* name)
{
    QLineEdit* e = makeLineEdit(parent, name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// The item as a line that no longer has one in the registry shows it.
QVariantMap itemOfLine(const QVariantMap& line)
{
    return {{QStringLiteral("PRO_NO"), line.value(QStringLiteral("SPR_NO"))},
            {QStringLiteral("PRO_NAME"), line.value(QStringLiteral("DESCRIP"))},
            {QStringLiteral("PRO_UNIT"), line.value(QStringLiteral("U_NAME"))},
            {QStringLiteral("PRO_GROUP"), line.value(QStringLiteral("GROUP"))},
            {QStringLiteral("TAX_RATE"), line.value(QStringLiteral("TAX_RATE"))},
            {QStringLiteral("CUT_STOCK"), line.value(QStringLiteral("CUT_STOCK"))},
            {QStringLiteral("PRO_SPRICE"), line.value(QStringLiteral("P_PERU"))}};
}

} // namespace

ProductSetScreen::ProductSetScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tfsuit_product"));
    setWindowTitle(S("สินค้าจัดเป็นชุด"));
    auto* top = new QVBoxLayout(this);

    auto* head = new QGridLayout;
    code_ = makeLineEdit(this, "edSuitNo", ColumnWidth(QStringLiteral("suit"), QStringLiteral("SUIT_NO")));
    name_ = makeLineEdit(this, "edSuitName", ColumnWidth(QStringLiteral("suit"), QStringLiteral("SUIT_NAME")));
    lineCode_ = display(this, "edLineCode");
    lineName_ = display(this, "edLineName");
    head->addWidget(new QLabel(S("รหัสชุดสินค้า"), this), 0, 0);
    head->addWidget(code_, 0, 1);
    head->addWidget(new QLabel(S("รหัสสินค้า"), this), 0, 2);
    head->addWidget(lineCode_, 0, 3);
    head->addWidget(new QLabel(S("ชื่อชุดสินค้า"), this), 1, 0);
    head->addWidget(name_, 1, 1);
    head->addWidget(new QLabel(S("ชื่อสินค้า"), this), 1, 2);
    head->addWidget(lineName_, 1, 3);
    head->setColumnStretch(1, 2);
    head->setColumnStretch(3, 2);
    top->addLayout(head);

    auto* row = new QHBoxLayout;
    auto command = [&](const char* name, const QString& caption) {
        QPushButton* b = makeButton(this, name, caption);
        b->setAutoDefault(true); // Enter on the focused button presses it
        row->addWidget(b);
        return b;
    };
    Commands& c = commands_;
    c.add = command("btnAdd", S("เพิ่ม"));
    c.edit = command("btnEdit", S("แก้ไข"));
    c.remove = command("btnDelete", S("ลบ"));
    c.save = command("btnSave", S("บันทึก"));
    c.cancel = command("btnCancel", S("ยกเลิก"));
    c.print = command("btnPrint", S("พิมพ์"));
    c.close = command("btnClose", S("เลิก"));
    row->addSpacing(16);
    c.first = command("btnFirst", QStringLiteral("|<"));
    c.prior = command("btnPrior", QStringLiteral("<"));
    c.next = command("btnNext", QStringLiteral(">"));
    c.last = command("btnLast", QStringLiteral(">|"));
    row->addStretch();
    top->addLayout(row);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    linesPage_ = new QWidget(pages_);
    linesPage_->setObjectName(QStringLiteral("linesPage"));
    auto* linesLayout = new QHBoxLayout(linesPage_);
    linesGrid_ = makeTable(linesPage_, "lines",
                           {S("รหัสสินค้า"), S("ชื่อสินค้า"), S("จำนวน"), S("หน่วยนับ"), S("กลุ่ม"), S("ราคาต่อหน่วย"),
                            S("การตัดสต๊อค")});
    linesLayout->addWidget(linesGrid_, 1);
    auto* lineCommands = new QVBoxLayout;
    c.lineAdd = makeButton(linesPage_, "btnLineAdd", S("เพิ่ม"));
    c.lineEdit = makeButton(linesPage_, "btnLineEdit", S("แก้ไข"));
    c.lineDelete = makeButton(linesPage_, "btnLineDelete", S("ลบ"));
    for (QPushButton* b : {c.lineAdd, c.lineEdit, c.lineDelete}) {
        b->setAutoDefault(true);
        lineCommands->addWidget(b);
    }
    lineCommands->addStretch();
    linesLayout->addLayout(lineCommands);
    connect(linesGrid_, &QTableWidget::currentCellChanged, this, [this] { showLineSelection(); });
    connect(linesGrid_, &QTableWidget::cellClicked, this, [this] { showLineSelection(); });

    emptyPage_ = new QWidget(pages_);
    emptyPage_->setObjectName(QStringLiteral("emptyPage"));
    buildPanel();
    pages_->addWidget(linesPage_);
    pages_->addWidget(emptyPage_);
    pages_->addWidget(panel_.panel);
    top->addWidget(pages_, 1);

    // Enter: code to name, name to save.
    chainEnter({code_, name_}, c.save);
    code_->installEventFilter(this);
    bindCommands();
    doc_.setLineItemChosen(false);
    doc_.setLineSelected(false);
}

void ProductSetScreen::buildPanel()
{
    ItemPickerConfig pick;
    pick.optionTitle = S("  ค้นหาสินค้า โดย  ");
    pick.listTitles = {S("รหัส"), S("ชื่อ")};
    pick.searchMaxLength = ColumnWidth(QStringLiteral("product"), QStringLiteral("PRO_NAME"));
    pick.searchTyping = false; // the search text only shows the item picked
    pick.byCodeName = "rbByCode";
    pick.byNameName = "rbByName";
    pick.searchName = "edSearch";
    pick.listName = "items";
    panel_.picker = new ItemPicker(db_, pick, pages_);

    LinePanelConfig config;
    config.fields = {{"edItemCode", S("รหัส")},
                     {"edItemName", S("ชื่อ")},
                     {"edUnit", S("หน่วยนับ")},
                     {"edGroup", S("กลุ่ม")},
                     {"edTaxRate", S("อัตราภาษี")},
                     {"edCutStock", S("ตัด Stock"), false, 0, S("0=ไม่ตัด 1=ตัด")},
                     {"edQty", S("จำนวน"), true, 15, {}, true},
                     {"edPrice", S("ราคาต่อหน่วย"), true, 15, {}, true}};
    config.saveCaption = S("บันทึก");
    config.cancelCaption = S("ยกเลิก");
    panel_.panel = new LinePanel(config, panel_.picker, pages_);
    panel_.panel->show(); // a page of the stack: the stack shows it
    panel_.code = panel_.panel->field("edItemCode");
    panel_.name = panel_.panel->field("edItemName");
    panel_.unit = panel_.panel->field("edUnit");
    panel_.group = panel_.panel->field("edGroup");
    panel_.taxRate = panel_.panel->field("edTaxRate");
    panel_.cutStock = panel_.panel->field("edCutStock");
    panel_.qty = panel_.panel->field("edQty");
    panel_.price = panel_.panel->field("edPrice");
    panel_.qty->installEventFilter(this);
    panel_.price->installEventFilter(this);

    connect(panel_.picker, &ItemPicker::choiceChanged, this, [this] { showPanelItem(lastItem_); });
    connect(panel_.picker, &ItemPicker::picked, this, [this](const QVariantMap& item) { itemPicked(item); });
    // A pick that failed (told by the picker) leaves no item on the panel:
    // the item shown before is not the one of the row clicked.
    connect(panel_.picker, &ItemPicker::notPicked, this, [this] {
        if (doc_.line() != LineState::Browse) showPanelItem(std::nullopt);
    });
    connect(panel_.panel, &LinePanel::saveClicked, this, &ProductSetScreen::saveLine);
    connect(panel_.panel, &LinePanel::cancelClicked, this, &ProductSetScreen::cancelLine);
}

void ProductSetScreen::bindCommands()
{
    Commands& c = commands_;
    doc_.bind(DocCommand::Navigate, {c.first, c.prior, c.next, c.last});
    doc_.bind(DocCommand::Add, c.add);
    doc_.bind(DocCommand::Edit, c.edit);
    doc_.bind(DocCommand::Delete, c.remove);
    doc_.bind(DocCommand::Save, c.save);
    doc_.bind(DocCommand::Cancel, c.cancel);
    doc_.bind(DocCommand::Close, c.close);
    doc_.bind(DocCommand::DocumentTool, c.print);
    doc_.bind(DocCommand::LineAdd, c.lineAdd);
    doc_.bind(DocCommand::LineChange, {c.lineEdit, c.lineDelete});
    doc_.bind(DocCommand::LineSave, panel_.panel->saveButton());
    doc_.bind(DocCommand::LineCancel, panel_.panel->cancelButton());
    doc_.bind(DocCommand::LinesGrid, linesGrid_);
    connect(&doc_, &DocumentController::changed, this, [this] {
        code_->setReadOnly(doc_.header() != HeaderState::Adding);
        name_->setReadOnly(doc_.header() == HeaderState::Browse);
        // The lines page gives way to an empty page while the set is added
        // or edited, and to the panel while a line is.
        QWidget* shown = doc_.header() != HeaderState::Browse ? emptyPage_
                         : doc_.line() != LineState::Browse   ? static_cast<QWidget*>(panel_.panel)
                                                              : linesPage_;
        pages_->setCurrentWidget(shown);
    });

    connect(c.add, &QPushButton::clicked, this, &ProductSetScreen::addSet);
    connect(c.edit, &QPushButton::clicked, this, &ProductSetScreen::editSet);
    connect(c.remove, &QPushButton::clicked, this, &ProductSetScreen::deleteSet);
    connect(c.save, &QPushButton::clicked, this, &ProductSetScreen::saveSet);
    connect(c.cancel, &QPushButton::clicked, this, &ProductSetScreen::cancelSet);
    connect(c.print, &QPushButton::clicked, this, &ProductSetScreen::printSet);
    connect(c.close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    connect(c.first, &QPushButton::clicked, this, [this] {
        if (ready()) setCurrentSet(0);
    });
    connect(c.prior, &QPushButton::clicked, this, [this] {
        if (ready() && current_ > 0) setCurrentSet(current_ - 1);
    });
    connect(c.next, &QPushButton::clicked, this, [this] {
        if (ready() && current_ + 1 < sets_.size()) setCurrentSet(current_ + 1);
    });
    connect(c.last, &QPushButton::clicked, this, [this] {
        if (ready()) setCurrentSet(int(sets_.size()) - 1);
    });
    connect(c.lineAdd, &QPushButton::clicked, this, &ProductSetScreen::addLine);
    connect(c.lineEdit, &QPushButton::clicked, this, &ProductSetScreen::editLine);
    connect(c.lineDelete, &QPushButton::clicked, this, &ProductSetScreen::deleteLine);
    doc_.apply();
}

void ProductSetScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (activated_) return;
    activated_ = true;
    ready();
}

bool ProductSetScreen::ready()
{
    if (setsRead_) return true;
    if (!readSets()) return false;
    setsRead_ = true;
    setCurrentSet(0);
    return true;
}

// --- the sets and their lines -----------------------------------------------

bool ProductSetScreen::readSets()
{
    const DbResult<QList<QVariantMap>> rows = FetchRows(db_, QStringLiteral(" select * from suit  order by suit_no "));
    if (!rows) {
        TellFailure(rows.failure());
        return false;
    }
    sets_.clear();
    for (const QVariantMap& r : *rows) sets_.append({text(r, "SUIT_NO"), text(r, "SUIT_NAME")});
    return true;
}

QString ProductSetScreen::currentSetCode() const { return current_ >= 0 ? sets_.at(current_).code : QString(); }

void ProductSetScreen::setCurrentSet(int index)
{
    if (!doc_.allows(DocCommand::Navigate) && activated_ && doc_.header() == HeaderState::Browse) return;
    current_ = (index >= 0 && index < sets_.size()) ? index : (sets_.isEmpty() ? -1 : qBound(0, index, int(sets_.size()) - 1));
    showSet();
    readLines();
    doc_.setHasDocument(current_ >= 0);
}

bool ProductSetScreen::readLines()
{
    const int keep = currentLine();
    lines_.clear();
    bool ok = true;
    if (current_ >= 0) {
        const DbResult<QList<QVariantMap>> rows =
            FetchRows(db_, QStringLiteral(" select * from suit1  where  suit_no = :psuit_no order by auto"),
                      {{"psuit_no", currentSetCode()}});
        if (rows) lines_ = *rows;
        else TellFailure(rows.failure());
        ok = rows.ok();
    }
    const bool blocked = linesGrid_->blockSignals(true);
    linesGrid_->setRowCount(int(lines_.size()));
    const Qt::Alignment number = Qt::AlignRight | Qt::AlignVCenter;
    for (int row = 0; row < lines_.size(); ++row) {
        const QVariantMap& r = lines_.at(row);
        setCell(linesGrid_, row, 0, text(r, "SPR_NO"));
        setCell(linesGrid_, row, 1, text(r, "DESCRIP"));
        setCell(linesGrid_, row, 2, numberText(r.value(QStringLiteral("QTY"))), number);
        setCell(linesGrid_, row, 3, text(r, "U_NAME"));
        setCell(linesGrid_, row, 4, text(r, "GROUP"));
        setCell(linesGrid_, row, 5, numberText(r.value(QStringLiteral("P_PERU"))), number);
        setCell(linesGrid_, row, 6, text(r, "CUT_STOCK"), Qt::AlignCenter);
    }
    linesGrid_->blockSignals(blocked);
    setCurrentLine(lines_.isEmpty() ? -1 : qBound(0, keep, int(lines_.size()) - 1));
    return ok;
}

int ProductSetScreen::currentLine() const
{
    const int row = linesGrid_->currentRow();
    return row >= 0 && row < lines_.size() ? row : -1;
}

void ProductSetScreen::setCurrentLine(int index)
{
    if (index < 0 || index >= lines_.size()) {
        linesGrid_->setCurrentCell(-1, -1);
        linesGrid_->clearSelection();
    } else {
        linesGrid_->setCurrentCell(index, 0);
    }
    showLineSelection();
}

void ProductSetScreen::showSet()
{
    setTextWhole(code_, currentSetCode());
    setTextWhole(name_, current_ >= 0 ? sets_.at(current_).name : QString());
}

void ProductSetScreen::showLineSelection()
{
    const int row = currentLine();
    lineCode_->setText(row >= 0 ? text(lines_.at(row), "SPR_NO") : QString());
    lineName_->setText(row >= 0 ? text(lines_.at(row), "DESCRIP") : QString());
    doc_.setLineSelected(row >= 0);
}

// --- the line panel -------------------------------------------------------

void ProductSetScreen::showPanelItem(const std::optional<QVariantMap>& item)
{
    shownItem_ = item;
    setTextWhole(panel_.code, item ? text(*item, "PRO_NO") : QString());
    setTextWhole(panel_.name, item ? text(*item, "PRO_NAME") : QString());
    setTextWhole(panel_.unit, item ? text(*item, "PRO_UNIT") : QString());
    setTextWhole(panel_.group, item ? text(*item, "PRO_GROUP") : QString());
    setTextWhole(panel_.taxRate, item ? numberText(item->value(QStringLiteral("TAX_RATE"))) : QString());
    setTextWhole(panel_.cutStock, item ? text(*item, "CUT_STOCK") : QString());
    showPanelAmounts();
    doc_.setLineItemChosen(shownItem_.has_value());
}

// Quantity and price: a new line starts with 0 at the item's sale price, a
// changed line with its own quantity and price.
void ProductSetScreen::showPanelAmounts()
{
    if (doc_.line() == LineState::Changing) {
        const QVariantMap& line = doc_.lineSession().original;
        setTextWhole(panel_.qty, numberText(line.value(QStringLiteral("QTY"))));
        setTextWhole(panel_.price, numberText(line.value(QStringLiteral("P_PERU"))));
        return;
    }
    setTextWhole(panel_.qty, QStringLiteral("0"));
    const QString price = shownItem_ ? numberText(shownItem_->value(QStringLiteral("PRO_SPRICE"))) : QString();
    setTextWhole(panel_.price, price.isEmpty() ? QStringLiteral("0") : price);
}

void ProductSetScreen::addLine()
{
    if (!doc_.allows(DocCommand::LineAdd)) return;
    doc_.beginLine(LineState::Adding, currentSetCode());
    lineCode_->clear();
    lineName_->clear();
    panel_.picker->start(false);
    showPanelItem(lastItem_);
    panel_.picker->searchText()->setFocus(Qt::OtherFocusReason);
}

void ProductSetScreen::editLine()
{
    const int row = currentLine();
    if (!doc_.allows(DocCommand::LineChange) || row < 0) return;
    const QVariantMap line = lines_.at(row);
    const QString code = text(line, "SPR_NO");
    std::optional<QVariantMap> item;
    const DbResult<std::optional<QVariantMap>> found = ReadItem(db_, code);
    if (!found) {
        TellFailure(found.failure());
        return;
    }
    doc_.beginLine(LineState::Changing, currentSetCode(), line.value(QStringLiteral("AUTO")), line);
    panel_.picker->start(false);
    panel_.picker->standOn(code, false);
    // Only the quantity and price of a line change; its item stays.
    if (found->has_value()) {
        item = **found;
        lastItem_ = item;
    } else {
        item = itemOfLine(line); // no longer in the registry: the line keeps its own
    }
    showPanelItem(item);
    panel_.qty->setFocus(Qt::OtherFocusReason);
}

void ProductSetScreen::pickItem(int row) { panel_.picker->pickRow(row); }

void ProductSetScreen::itemPicked(const QVariantMap& item)
{
    if (doc_.line() == LineState::Browse) return;
    lastItem_ = item;
    showPanelItem(item);
    panel_.picker->searchText()->setText(text(item, "PRO_NO"));
}

bool ProductSetScreen::saveLine()
{
    const LineSession session = doc_.lineSession();
    if (session.state == LineState::Browse || !shownItem_) return false;
    // The line belongs to the set it was started on, and only while that set is shown.
    if (session.document != currentSetCode()) return false;
    if (!panel_.picker->confirmShown()) return false;
    if (!ReadLineFigures(panel_.qty, panel_.price, nullptr, {panel_.taxRate})) return false;
    const QVariantMap& item = *shownItem_;
    const bool adding = session.state == LineState::Adding;
    SetLineInput line;
    line.itemCode = text(item, "PRO_NO");
    line.itemName = text(item, "PRO_NAME");
    line.unit = text(item, "PRO_UNIT");
    line.group = text(item, "PRO_GROUP");
    line.cutStock = text(item, "CUT_STOCK");
    line.quantity = *ReadNumber(panel_.qty->text());
    line.price = *ReadNumber(panel_.price->text());
    line.taxRate = *ReadNumber(panel_.taxRate->text());
    const QVariant key = adding ? QVariant() : session.lineKey;
    // Saved only into the set as it is stored now: a set deleted on
    // another computer meanwhile takes no line.
    const DbStatus st = SaveSetLine(db_, session.document, line, key);
    if (!st) {
        if (st.failure().kind == FailureKind::Missing) {
            setOrLineGone();
            return false;
        }
        TellFailure(st.failure()); // the panel stays open with what was typed
        return false;
    }
    endLine();
    readLines();
    int row = adding ? int(lines_.size()) - 1 : -1;
    for (int i = 0; !adding && i < lines_.size(); ++i)
        if (lines_.at(i).value(QStringLiteral("AUTO")) == key) row = i;
    setCurrentLine(row);
    return true;
}

// The set of the line, or the line being changed, was deleted on another
// computer: nothing was written. Told; the panel gives way to the sets and
// lines as they are stored now.
void ProductSetScreen::setOrLineGone()
{
    messages().information(S("ชุดสินค้าหรือรายการนี้ถูกลบจากเครื่องอื่นไปแล้ว ยังไม่ได้บันทึกรายการ"
                             " หน้าจอแสดงข้อมูลล่าสุดแล้ว ตรวจดูแล้วทำรายการใหม่..."));
    const QString code = currentSetCode();
    const int at = current_;
    endLine();
    if (!readSets()) return;
    int index = at;
    for (int i = 0; i < sets_.size(); ++i)
        if (sets_.at(i).code == code) index = i;
    setCurrentSet(index);
}

void ProductSetScreen::endLine()
{
    doc_.endLine();
    doc_.setLineItemChosen(false);
}

void ProductSetScreen::cancelLine()
{
    if (doc_.line() == LineState::Browse) return;
    endLine();
    showLineSelection();
}

void ProductSetScreen::deleteLine()
{
    const int row = currentLine();
    if (!doc_.allows(DocCommand::LineChange) || row < 0) return;
    if (!messages().question(S("ต้องการลบข้อมูลนี้ ?"))) return;
    const DbStatus st = DeleteSetLine(db_, currentSetCode(), lines_.at(row).value(QStringLiteral("AUTO")));
    if (!st) TellFailure(st.failure());
    readLines();
}

// --- the sets -------------------------------------------------------------

void ProductSetScreen::addSet()
{
    if (!doc_.allows(DocCommand::Add) || !ready()) return;
    rememberedSet_ = current_;
    doc_.setHeader(HeaderState::Adding);
    code_->clear();
    name_->clear();
    code_->setFocus(Qt::OtherFocusReason);
}

void ProductSetScreen::editSet()
{
    if (!doc_.allows(DocCommand::Edit)) return;
    rememberedSet_ = current_;
    doc_.setHeader(HeaderState::Editing);
    name_->setFocus(Qt::OtherFocusReason);
}

bool ProductSetScreen::saveSet()
{
    if (!doc_.allows(DocCommand::Save)) return false;
    const QString code = code_->text();
    if (code.isEmpty()) {
        messages().information(S("ไม่มีรหัสข้อมูล..."));
        return false;
    }
    const bool adding = doc_.header() == HeaderState::Adding;
    const DbStatus st = adding ? InsertSet(db_, code, name_->text()) : RenameSet(db_, code, name_->text());
    if (!st) {
        TellFailure(st.failure()); // the add or edit state stays with what was typed
        return false;
    }
    doc_.setHeader(HeaderState::Browse);
    readSets();
    setCurrentSet(adding ? int(sets_.size()) - 1 : rememberedSet_);
    return true;
}

void ProductSetScreen::cancelSet()
{
    if (!doc_.allows(DocCommand::Cancel)) return;
    doc_.setHeader(HeaderState::Browse);
    showSet();
}

void ProductSetScreen::deleteSet()
{
    if (!doc_.allows(DocCommand::Delete)) return;
    const QString code = currentSetCode();
    const QString hasLinesText = S("ต้องลบรายการสินค้าย่อย ออกให้หมดก่อน...");
    // The stored lines decide, not the lines read when the set was shown.
    const DbResult<int> stored = SetLineCount(db_, code);
    if (!stored) {
        TellFailure(stored.failure(), S("ไม่สามารถลบรายการได้..."));
        return;
    }
    if (!lines_.isEmpty() || *stored > 0) {
        messages().information(hasLinesText);
        readLines();
        return;
    }
    if (!messages().question(S("ต้องการลบข้อมูลนี้ ?"))) return;
    // The check again and the delete in one transaction: a line added at
    // another workstation meanwhile keeps the set.
    const DbResult<HeaderDeleteOutcome> r = DeleteEmptySet(db_, code);
    readSets();
    setCurrentSet(0);
    if (!r) TellFailure(r.failure(), S("ไม่สามารถลบรายการได้..."));
    else if (*r == HeaderDeleteOutcome::HasLines) messages().information(hasLinesText);
    else messages().information(S("ลบรายการสำเร็จ..."));
}

void ProductSetScreen::printSet()
{
    if (!doc_.allows(DocCommand::DocumentTool)) return;
    QString error;
    const std::optional<PageDocument> doc = BuildProductSetReport(db_, currentSetCode(), &error);
    if (!doc) {
        messages().error(error);
        return;
    }
    showPrintPreview(*doc, this);
}

// --- the code field and the amounts ----------------------------------------

void ProductSetScreen::checkDuplicateCode()
{
    if (doc_.header() != HeaderState::Adding) return;
    const QString code = code_->text();
    if (code.isEmpty()) {
        name_->setFocus(Qt::OtherFocusReason);
        return;
    }
    const DbResult<std::optional<QVariant>> taken =
        FetchValue(db_, QStringLiteral(" select suit_no from suit  where suit_no = :psuit_no"), {{"psuit_no", code}});
    if (!taken) {
        // Not known to be free: the focus stays on the code.
        TellFailure(taken.failure());
        QTimer::singleShot(0, code_, [this] { code_->setFocus(Qt::OtherFocusReason); });
        return;
    }
    if (taken->has_value()) {
        messages().information(S("รหัสซ้ำ..."));
        code_->clear();
        QTimer::singleShot(0, code_, [this] { code_->setFocus(Qt::OtherFocusReason); });
        return;
    }
    name_->setFocus(Qt::OtherFocusReason);
}

bool ProductSetScreen::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        // Not when a message box or a popup takes the focus away.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (watched == code_) checkDuplicateCode();
            if (watched == panel_.qty && panel_.qty->text().isEmpty()) panel_.qty->setText(QStringLiteral("1"));
            if (watched == panel_.price && panel_.price->text().isEmpty()) panel_.price->setText(QStringLiteral("0"));
        }
    }
    return QWidget::eventFilter(watched, e);
}
