#include "registries/productset.h"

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
#include <QStackedWidget>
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

QLineEdit* display(QWidget* parent, const char* name)
{
    QLineEdit* e = makeLineEdit(parent, name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

DocumentScreenConfig setConfig()
{
    DocumentScreenConfig c;
    c.objectName = "Tfsuit_product";
    c.cannotAddLine = S("ไม่สามารถเพิ่มรายการได้...");
    c.lineCodeColumn = "SPR_NO";
    c.tracksLineItem = true;
    c.selectsFirstLine = true;
    // The choice of the search stays as the user left it; a changed line may take another item.
    c.pickerStartsByCode = false;
    c.locksChangedLineItem = false;
    c.tellsLineWriteFailure = true;
    return c;
}

// The item as a line that no longer has one in the registry shows it: the
// item's columns and the line's columns that stand for them.
QVariantMap lineItem(const QVariantMap& line)
{
    static const char* const columns[][2] = {{"PRO_NO", "SPR_NO"},    {"PRO_NAME", "DESCRIP"},   {"PRO_UNIT", "U_NAME"},
                                             {"PRO_GROUP", "GROUP"},  {"TAX_RATE", "TAX_RATE"},  {"CUT_STOCK", "CUT_STOCK"},
                                             {"PRO_SPRICE", "P_PERU"}};
    QVariantMap item;
    for (const auto& [itemColumn, lineColumn] : columns)
        item.insert(QString::fromLatin1(itemColumn), line.value(QString::fromLatin1(lineColumn)));
    return item;
}

} // namespace

ProductSetScreen::ProductSetScreen(QWidget* parent) : DocumentScreen(setConfig(), parent), store_(db_)
{
    useStore(store_);
    setWindowTitle(S("สินค้าจัดเป็นชุด"));

    // The set's code and name and the line selected, above the toolbar.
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
    static_cast<QVBoxLayout*>(layout())->insertLayout(0, head);

    Commands& c = commands_;
    c.add = addTool("btnAdd", S("เพิ่ม"));
    c.edit = addTool("btnEdit", S("แก้ไข"));
    c.remove = addTool("btnDelete", S("ลบ"));
    c.save = addTool("btnSave", S("บันทึก"));
    c.cancel = addTool("btnCancel", S("ยกเลิก"));
    c.print = addTool("btnPrint", S("พิมพ์"));
    c.close = addTool("btnClose", S("เลิก"));
    auto* tools = static_cast<QHBoxLayout*>(toolbar_->layout());
    tools->addSpacing(16);
    c.first = addTool("btnFirst", QStringLiteral("|<"));
    c.prior = addTool("btnPrior", QStringLiteral("<"));
    c.next = addTool("btnNext", QStringLiteral(">"));
    c.last = addTool("btnLast", QStringLiteral(">|"));
    tools->addStretch();

    buildLines();
    addPage(linesArea_); // the line area is the main page

    // Enter: code to name, name to save.
    chainEnter({code_, name_}, c.save);
    code_->installEventFilter(this);
    bindCommands();
    doc_.setLineItemChosen(false);
    doc_.setLineSelected(false);
    doc_.apply();
}

void ProductSetScreen::buildLines()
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

    LinePanelConfig panel;
    panel.fields = {{"edItemCode", S("รหัส")},
                    {"edItemName", S("ชื่อ")},
                    {"edUnit", S("หน่วยนับ")},
                    {"edGroup", S("กลุ่ม")},
                    {"edTaxRate", S("อัตราภาษี")},
                    {"edCutStock", S("ตัด Stock"), false, 0, S("0=ไม่ตัด 1=ตัด")},
                    {"edQty", S("จำนวน"), true, 15, {}, true},
                    {"edPrice", S("ราคาต่อหน่วย"), true, 15, {}, true}};
    panel.saveCaption = S("บันทึก");
    panel.cancelCaption = S("ยกเลิก");
    buildLineArea(this, "lines",
                  {S("รหัสสินค้า"), S("ชื่อสินค้า"), S("จำนวน"), S("หน่วยนับ"), S("กลุ่ม"), S("ราคาต่อหน่วย"),
                   S("การตัดสต๊อค")},
                  {{"btnLineAdd", S("เพิ่ม")}, {"btnLineEdit", S("แก้ไข")}, {"btnLineDelete", S("ลบ")}}, pick, panel);
    setNumberColumns({2, 5});
    linesGrid_->verticalHeader()->hide();
    linesArea_->widget(0)->setObjectName(QStringLiteral("linesPage"));
    emptyPage_ = new QWidget(linesArea_);
    emptyPage_->setObjectName(QStringLiteral("emptyPage"));
    linesArea_->addWidget(emptyPage_);

    PanelFields& p = panel_;
    takeLineFields({{&p.code, "edItemCode"},
                    {&p.name, "edItemName"},
                    {&p.unit, "edUnit"},
                    {&p.group, "edGroup"},
                    {&p.taxRate, "edTaxRate"},
                    {&p.cutStock, "edCutStock"},
                    {&p.qty, "edQty"},
                    {&p.price, "edPrice"}});
    setLineFields(p.qty, nullptr);
    p.qty->installEventFilter(this);
    p.price->installEventFilter(this);
}

void ProductSetScreen::bindCommands()
{
    Commands& c = commands_;
    connect(c.add, &QPushButton::clicked, this, &ProductSetScreen::addSet);
    connect(c.edit, &QPushButton::clicked, this, &ProductSetScreen::editSet);
    connect(c.remove, &QPushButton::clicked, this, &ProductSetScreen::deleteSet);
    connect(c.save, &QPushButton::clicked, this, &ProductSetScreen::saveSet);
    connect(c.print, &QPushButton::clicked, this, &ProductSetScreen::printSet);
    bindTools({c.add, c.edit, c.remove, c.save, c.cancel, c.close, c.first, c.prior, c.next, c.last, nullptr});
    doc_.bind(DocCommand::DocumentTool, c.print);
    doc_.bind(DocCommand::LineAdd, lineCommand("btnLineAdd"));
    bindLineArea();
    connect(&doc_, &DocumentController::changed, this, [this] {
        code_->setReadOnly(doc_.header() != HeaderState::Adding);
        name_->setReadOnly(doc_.header() == HeaderState::Browse);
        // The lines give way to an empty page while the set is added or
        // edited, and to the panel while a line is.
        QWidget* shown = doc_.header() != HeaderState::Browse ? emptyPage_
                         : doc_.line() != LineState::Browse   ? static_cast<QWidget*>(linePanel_)
                                                              : linesArea_->widget(0);
        linesArea_->setCurrentWidget(shown);
    });
    connect(linesGrid_, &QTableWidget::currentCellChanged, this, [this] { showLineSelection(); });
    connect(linesGrid_, &QTableWidget::cellClicked, this, [this] { showLineSelection(); });

    // A new choice of the search shows the item last read again; a pick that
    // failed (told by the picker) leaves no item on the panel: the item shown
    // before is not the one of the row clicked.
    connect(picker_, &ItemPicker::choiceChanged, this, [this] {
        if (doc_.line() != LineState::Browse) showPanelItem(lastItem_);
    });
    connect(picker_, &ItemPicker::notPicked, this, [this] {
        if (doc_.line() != LineState::Browse) showPanelItem(std::nullopt);
    });
}

// --- the sets and their lines -----------------------------------------------

bool ProductSetScreen::readSets()
{
    const DbResult<QList<QVariantMap>> rows = ReadSets(db_);
    if (!rows) {
        TellFailure(rows.failure());
        return false;
    }
    sets_.clear();
    for (const QVariantMap& r : *rows) sets_.append(text(r, "SUIT_NO"));
    return true;
}

// The sets read once; when the file was locked at the first showing, read
// again by the next command.
bool ProductSetScreen::prepare()
{
    if (!readSets()) return false;
    showDocument(sets_.isEmpty() ? QString() : sets_.first());
    return true;
}

int ProductSetScreen::currentSet() const
{
    return int(sets_.indexOf(current_));
}

void ProductSetScreen::setCurrentSet(int index)
{
    if (refuse(DocCommand::Navigate) || sets_.isEmpty()) return;
    showDocument(sets_.at(qBound(0, index, int(sets_.size()) - 1)));
}

void ProductSetScreen::clearFields()
{
    for (QLineEdit* e : {code_, name_, lineCode_, lineName_}) e->clear();
}

bool ProductSetScreen::showHeader(const QVariantMap& header)
{
    setTextWhole(code_, text(header, "SUIT_NO"));
    setTextWhole(name_, text(header, "SUIT_NAME"));
    return true;
}

QStringList ProductSetScreen::lineCells(const QVariantMap& r) const
{
    return {text(r, "SPR_NO"),   text(r, "DESCRIP"), numberText(r.value(QStringLiteral("QTY"))),
            text(r, "U_NAME"),   text(r, "GROUP"),   numberText(r.value(QStringLiteral("P_PERU"))),
            text(r, "CUT_STOCK")};
}

// A set has no totals: under its lines stands the line selected.
void ProductSetScreen::showTotals()
{
    for (int row = 0; row < linesGrid_->rowCount(); ++row)
        if (QTableWidgetItem* cut = linesGrid_->item(row, 6)) cut->setTextAlignment(Qt::AlignCenter);
    showLineSelection();
}

int ProductSetScreen::currentLine() const
{
    const int row = linesGrid_->currentRow();
    return row >= 0 && row < lineRows_.size() ? row : -1;
}

void ProductSetScreen::setCurrentLine(int index)
{
    if (index < 0 || index >= lineRows_.size()) {
        linesGrid_->setCurrentCell(-1, -1);
        linesGrid_->clearSelection();
    } else {
        linesGrid_->setCurrentCell(index, 0);
    }
    showLineSelection();
}

void ProductSetScreen::showLineSelection()
{
    const int row = currentLine();
    lineCode_->setText(row >= 0 ? text(lineRows_.at(row), "SPR_NO") : QString());
    lineName_->setText(row >= 0 ? text(lineRows_.at(row), "DESCRIP") : QString());
    doc_.setLineSelected(row >= 0);
}

// --- the line panel -------------------------------------------------------

void ProductSetScreen::showPanelItem(const std::optional<QVariantMap>& item)
{
    lineItem_ = item;
    setTextWhole(panel_.code, item ? text(*item, "PRO_NO") : QString());
    setTextWhole(panel_.name, item ? text(*item, "PRO_NAME") : QString());
    setTextWhole(panel_.unit, item ? text(*item, "PRO_UNIT") : QString());
    setTextWhole(panel_.group, item ? text(*item, "PRO_GROUP") : QString());
    setTextWhole(panel_.taxRate, item ? numberText(item->value(QStringLiteral("TAX_RATE"))) : QString());
    setTextWhole(panel_.cutStock, item ? text(*item, "CUT_STOCK") : QString());
    showPanelAmounts();
    doc_.setLineItemChosen(item.has_value());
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
    const QString price = lineItem_ ? numberText(lineItem_->value(QStringLiteral("PRO_SPRICE"))) : QString();
    setTextWhole(panel_.price, price.isEmpty() ? QStringLiteral("0") : price);
}

// A new line starts with the item last read in this window.
void ProductSetScreen::newLineOpened()
{
    lineCode_->clear();
    lineName_->clear();
    showPanelItem(lastItem_);
}

void ProductSetScreen::lineOpened(const QVariantMap& line)
{
    // The line's item as the registry holds it is the item last read; one
    // no longer there is shown from the line's own texts.
    if (lineItem_ && *lineItem_ != lineItem(line)) lastItem_ = lineItem_;
    showPanelItem(lineItem_);
}

QVariantMap ProductSetScreen::itemOfLine(const QVariantMap& line) const { return lineItem(line); }

void ProductSetScreen::pickItem(int row) { picker_->pickRow(row); }

void ProductSetScreen::showPickedItem(const QVariantMap& item, bool /*fromSearchText*/)
{
    lastItem_ = item;
    showPanelItem(item);
    picker_->searchText()->setText(text(item, "PRO_NO"));
}

std::optional<DocumentLine> ProductSetScreen::lineFromPanel(const LineSession& /*session*/, const QVariantMap& item)
{
    const std::optional<QList<double>> figures = ReadLineFigures(panel_.qty, panel_.price, nullptr, {panel_.taxRate});
    if (!figures) return std::nullopt;
    DocumentLine line;
    line.itemCode = text(item, "PRO_NO");
    line.itemName = text(item, "PRO_NAME");
    line.unit = text(item, "PRO_UNIT");
    line.group = text(item, "PRO_GROUP");
    line.cutStock = text(item, "CUT_STOCK");
    line.quantity = figures->at(0);
    line.price = figures->at(1);
    line.taxRate = figures->at(2);
    return line;
}

// The line saved stays selected.
void ProductSetScreen::lineSaved(const LineSession& session)
{
    int row = session.state == LineState::Adding ? int(lineRows_.size()) - 1 : -1;
    for (int i = 0; session.state == LineState::Changing && i < lineRows_.size(); ++i)
        if (lineRows_.at(i).value(QStringLiteral("AUTO")) == session.lineKey) row = i;
    setCurrentLine(row);
}

// The set of the line, or the line, was deleted on another computer:
// nothing was written. Told; the sets are read again and the set at the
// same place shown.
void ProductSetScreen::lineGone()
{
    messages().information(S("ชุดสินค้าหรือรายการนี้ถูกลบจากเครื่องอื่นไปแล้ว ยังไม่ได้บันทึกรายการ"
                             " หน้าจอแสดงข้อมูลล่าสุดแล้ว ตรวจดูแล้วทำรายการใหม่..."));
    const int at = currentSet();
    if (!readSets() || currentSet() >= 0 || sets_.isEmpty()) return;
    current_ = sets_.at(qBound(0, at, int(sets_.size()) - 1));
}

// --- the sets -------------------------------------------------------------

void ProductSetScreen::addSet()
{
    if (refuse(DocCommand::Add)) return;
    beginEntry(HeaderState::Adding);
    code_->clear();
    name_->clear();
    code_->setFocus(Qt::OtherFocusReason);
}

void ProductSetScreen::editSet()
{
    if (refuse(DocCommand::Edit)) return;
    beginEntry(HeaderState::Editing);
    name_->setFocus(Qt::OtherFocusReason);
}

bool ProductSetScreen::saveSet()
{
    if (refuse(DocCommand::Save)) return false;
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
    // A set added: the last set is shown; one edited: itself.
    showDocument(!adding ? remembered_ : sets_.isEmpty() ? QString() : sets_.last());
    return true;
}

void ProductSetScreen::deleteSet()
{
    if (refuse(DocCommand::Delete)) return;
    const QString hasLinesText = S("ต้องลบรายการสินค้าย่อย ออกให้หมดก่อน...");
    const QString failedText = S("ไม่สามารถลบรายการได้...");
    // The stored lines decide, not the lines read when the set was shown.
    const DbResult<int> stored = SetLineCount(db_, current_);
    if (!stored) {
        TellFailure(stored.failure(), failedText);
        return;
    }
    if (!lineRows_.isEmpty() || *stored > 0) {
        messages().information(hasLinesText);
        showDocument(current_);
        return;
    }
    if (!messages().question(S("ต้องการลบข้อมูลนี้ ?"))) return;
    // The check again and the delete in one transaction: a line added at
    // another workstation meanwhile keeps the set. The first set is shown after.
    const bool deleted = deleteShown(hasLinesText, failedText);
    readSets();
    showDocument(sets_.isEmpty() ? QString() : sets_.first());
    if (deleted) messages().information(S("ลบรายการสำเร็จ..."));
}

void ProductSetScreen::printSet()
{
    if (refuse(DocCommand::DocumentTool)) return;
    const Attempt<PageDocument> doc = BuildProductSetReport(db_, current_);
    if (!doc) {
        TellRefusal(doc.refusal());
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
