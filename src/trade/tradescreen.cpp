/*
 * Runs one screen for trade documents: the document kind comes from shared().TradeMode, and
 * prepare() later swaps in the kind and context that match the stored settings. The constructor
 * builds the main page, a party page that is built on first use, and a search page, then binds the
 * tool buttons to the DocumentController doc_, whose state changes drive applyFieldAccess. Adding
 * a document opens the party page; fillParty copies the chosen party into party_, and saveDocument
 * checks the header fields before it inserts or updates. Lines are entered through the inherited
 * line panel; the panel's fields live in line_, and showTotals recomputes the totals from
 * lineRows_ with TradeTotalsFor.
 */
#include "trade/tradescreen.h"

#include "documents/documentsearchpage.h"

#include "app/sharedstate.h"
#include "data/numbers.h"
#include "data/runningnumber.h"
#include "data/schema.h"
#include "data/stock.h"
#include "data/terms.h"
#include "data/textsearch.h"
#include "data/thaidate.h"
#include "platform/ui/failures.h"
#include "platform/ui/keysetmodel.h"
#include "platform/ui/linepanel.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"
#include "registries/itempicker.h"
#include "trade/tradeprints.h"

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
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>


namespace {

// Used only for the three totals labels; grid cells use the wider pattern in lineCells.
QString money(double v) { return FormatNumber(v, QStringLiteral("##,###,##0.00")); }

// A column missing from the row comes back as an empty string, because value() then returns an
// empty QVariant.
QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }

double amount(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toDouble(); }

// A date the screen accepts: a day the calendar has (not the empty date).
int columnWidth(const QString& table, const char* column) { return ColumnWidth(table, QString::fromLatin1(column)); }

// Passed to the base screen through tradeConfig as its cannotAddLine text.
const QString cannotAddLine = QStringLiteral("ยังไม่สามารถเพิ่มรายการสินค้าได้...");
// Shown by both party paths, usePartyRow and enterPartyCode, when a code or name finds no party
// row.
const QString noParty = QStringLiteral("ไม่พบ รหัสลูกค้านี้..");

// Settings handed to the DocumentScreen base: itemOfLine maps each column of a picked item row
// onto the line column that receives it.
DocumentScreenConfig tradeConfig()
{
    DocumentScreenConfig c;
    c.objectName = "Tmobile_service";
    c.cannotAddLine = cannotAddLine;
    c.itemOfLine = {{"PRO_NO", "PRO_NO"},       {"PRO_NAME", "PRO_NAME"},     {"PRO_UNIT", "PRO_UNIT"},
                    {"CUT_STOCK", "CUT_STOCK"}, {"TAX_RATE", "TAX_RATE"},     {"PRO_SPRICE", "UNIT_PRICE"},
                    {"PRO_BPRICE", "UNIT_PRICE"}};
    // Lines are matched to items through PRO_NO. lineOpened dereferences lineItem_ without a
    // check, so item tracking must stay on.
    c.lineCodeColumn = "PRO_NO";
    c.tracksLineItem = true;
    c.selectsFirstLine = true;
    return c;
}

} // namespace

// Why no document number could be issued; a prefix that is not 4
// characters with the settings field that holds it (the goods-received
// prefixes; no screen sets those of sales and quotations).
void TradeScreen::tellNumberSlip(NumberSlip slip)
{
    // Every slip first gets its general text; only ShortHead replaces it with a text that names
    // the head and a settings field.
    QString text = NumberSlipText(slip);
    // The settings field is known only for kinds 3 and 4. For any other kind the field name is
    // left empty.
    if (slip == NumberSlip::ShortHead) {
        const QString field = trade_.kind.digit == 3   ? QStringLiteral("ใบนำเข้าสต๊อค No VAT")
                              : trade_.kind.digit == 4 ? QStringLiteral("ใบนำเข้าสต๊อค  VAT")
                                                       : QString();
        // The last character of the head is dropped before it is quoted. For example, a head
        // "ABCD" is shown as "ABC".
        text = ShortPrefixText(trade_.head.left(trade_.head.size() - 1), field);
    }
    // A slip whose text comes back empty shows no message at all.
    if (!text.isEmpty()) messages().information(text);
}

// store_ works on the screen's own db_ connection. prepare() later gives it the trade context that
// it must share with trade_.
TradeScreen::TradeScreen(QWidget* parent) : DocumentScreen(tradeConfig(), parent), store_(db_)
{
    useStore(store_);
    // This kind is provisional: it is built with vatRegistered false. prepare() replaces it once
    // the settings have been read, but the captions and labels still need a kind at construction
    // time.
    trade_.kind = TradeKindFor(shared().TradeMode, false);
    setWindowTitle(trade_.kind.windowTitle());
    resize(1000, 640);
    tools_.search = addTool("btnSearch", QStringLiteral("ค้นหา"));
    tools_.search->setToolTip(QStringLiteral("ค้นหา"));
    tools_.add = addTool("btnAdd", QStringLiteral("เ&พิ่ม"));
    tools_.edit = addTool("btnEdit", QStringLiteral("แ&ก้ไข"));
    tools_.remove = addTool("btnDelete", QStringLiteral("&ลบ"));
    tools_.first = addTool("btnFirst", QStringLiteral("|<"));
    tools_.prior = addTool("btnPrior", QStringLiteral("<"));
    tools_.next = addTool("btnNext", QStringLiteral(">"));
    tools_.last = addTool("btnLast", QStringLiteral(">|"));
    tools_.refresh = addTool("btnRefresh", QStringLiteral("Refresh"));
    tools_.cancel = addTool("btnCancel", QStringLiteral("ไ&ม่บันทึก"));
    tools_.save = addTool("btnSave", QStringLiteral("บัน&ทึก"));
    // The print buttons start without captions. applyKind gives them the kind's captions and hides
    // the ones the kind does not have.
    tools_.print1 = addTool("btnPrint1", QString());
    tools_.print2 = addTool("btnPrint2", QString());
    tools_.documentSet = addTool("btnDocumentSet", QString());
    tools_.close = addTool("btnClose", QStringLiteral("เ&ลิก"));

    addPage(buildMainPage());
    // The party page is built only when partyPage() first calls content() on this holder. Code
    // that may run before that goes through partyPage().
    partyHolder_ = addLazyPage("partyHolder", [this](QWidget* holder) { return buildPartyPage(holder); });
    // The documents of this screen's head, by number, date or name.
    addSearchPage({.byTitle = QStringLiteral("  ค้นหาโดย  "),
                   .choices = {QStringLiteral("เลขใบสำคัญ"), QStringLiteral("วันที่"), QStringLiteral("ชื่อ")},
                   .textLabel = QStringLiteral("ข้อมูลที่ค้นหา"),
                   .textName = "edDocSearch",
                   .backCaption = QStringLiteral("กลับรายการหลัก"),
                   .headers = {QStringLiteral("เลขใบสำคัญ"), QStringLiteral("วันที่"), QStringLiteral("ชื่อ")},
                   .gridName = "gridDocuments",
                   .choiceColumns = {0, 1, 2},
                   .numberColumn = 0,
                   .query = [this](int choice) {
                       // The two bounds select the numbers that start with the head: inv_no >=
                       // from and inv_no < below.
                       const TextRange head = PrefixRange(trade_.head);
                       // Indexed by the search choice 0 to 2. Choice 0 leaves the lead empty, so
                       // the rows follow inv_no alone; dates and names are ordered by their lead
                       // column first.
                       const QString leads[] = {QString(), QStringLiteral("inv_date"), QStringLiteral("cust_name")};
                       return KeysetQuery{.columns = QStringLiteral("inv_no, inv_date, cust_name"),
                                          .from = trade_.kind.headerTable(),
                                          .where = QStringLiteral("inv_no >= :h and inv_no < :e"),
                                          .bindings = {{QStringLiteral("h"), head.from}, {QStringLiteral("e"), head.below}},
                                          .lead = leads[choice],
                                          .key = QStringLiteral("inv_no")};
                   }});

    // The buttons are bound before the first apply() so that apply can enable or disable them for
    // the starting state.
    bindCommands();
    applyKind();
    doc_.setEditHiddenWithoutRight(true);
    // Only users whose UserLevel is 3 or lower are allowed to change documents.
    doc_.setMayChange(shared().UserLevel <= 3);
    // Field access is recomputed on every state change of the controller, so read-only flags and
    // the state colour always follow the header state.
    connect(&doc_, &DocumentController::changed, this, &TradeScreen::applyFieldAccess);
    doc_.apply();
}

QWidget* TradeScreen::buildMainPage()
{
    // The static_cast relies on newMainPage giving the page a QVBoxLayout.
    QWidget* page = newMainPage();
    auto* layout = static_cast<QVBoxLayout*>(page->layout());
    auto label = [page](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, page);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };

    auto* header = new QHBoxLayout;
    // The party.
    auto* partyBox = new QGroupBox(page);
    auto* party = new QGridLayout(partyBox);
    HeaderFields& f = fields_;
    f.partyCodeLabel = label("lblPartyCode", QString());
    f.partyCode = makeLineEdit(partyBox, "edPartyCode", 13);
    f.partyCode->setToolTip(QStringLiteral("ใส่รหัสลูกค้าที่ทราบ หรือ Enter (ว่าง)  สำหรับค้นหา   หรือ กด + แล้วตามด้วย Enter "
                                           "เพิ่มข้อมูลลูกค้าใหม่"));
    f.partySearch = makeButton(partyBox, "btnPartySearch", QStringLiteral("ค้นหา"));
    f.partyNameLabel = label("lblPartyName", QString());
    // The party details are display-only; only fillParty and clearFields write them.
    f.partyName = readOnly(makeLineEdit(partyBox, "edPartyName"));
    f.address1 = readOnly(makeLineEdit(partyBox, "edAddress1"));
    f.address2 = readOnly(makeLineEdit(partyBox, "edAddress2"));
    f.province = readOnly(makeLineEdit(partyBox, "edProvince"));
    f.zip = readOnly(makeLineEdit(partyBox, "edZip"));
    f.telephone = readOnly(makeLineEdit(partyBox, "edTelephone"));
    f.fax = readOnly(makeLineEdit(partyBox, "edFax"));
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(f.partyCode, 1);
    codeRow->addWidget(f.partySearch);
    party->addWidget(f.partyCodeLabel, 0, 0);
    party->addLayout(codeRow, 0, 1, 1, 3);
    party->addWidget(f.partyNameLabel, 1, 0);
    party->addWidget(f.partyName, 1, 1, 1, 3);
    party->addWidget(label("lblAddress", QStringLiteral("       ที่อยู่")), 2, 0);
    party->addWidget(f.address1, 2, 1, 1, 3);
    party->addWidget(f.address2, 3, 1, 1, 3);
    party->addWidget(label("lblProvince", QStringLiteral("   จังหวัด")), 4, 0);
    party->addWidget(f.province, 4, 1);
    party->addWidget(label("lblZip", QStringLiteral("รหัสไปรษณีย์")), 4, 2);
    party->addWidget(f.zip, 4, 3);
    party->addWidget(label("lblTelephone", QStringLiteral("       โทร.")), 5, 0);
    party->addWidget(f.telephone, 5, 1);
    party->addWidget(label("lblFax", QStringLiteral("โทร. / Fax")), 5, 2);
    party->addWidget(f.fax, 5, 3);
    // The party box gets 3 parts of the header width and the document box 2.
    header->addWidget(partyBox, 3);

    // The document.
    auto* docBox = new QGroupBox(page);
    auto* doc = new QGridLayout(docBox);
    f.stateMarker = label("lblState", QString());
    // The marker is 14 by 14. applyFieldAccess gives it a 7 px radius, half of 14, so it shows as
    // a coloured dot.
    f.stateMarker->setFixedSize(14, 14);
    // The number is never typed. It shows the stored INV_NO, or the TEMP text that addDocument
    // sets.
    f.number = readOnly(makeLineEdit(docBox, "edNumber", 11));
    f.date = makeLineEdit(docBox, "edDate", 10);
    f.terms = new QComboBox(docBox);
    f.terms->setObjectName(QStringLiteral("cbTerms"));
    f.terms->addItems(CreditTerms());
    // Terms can be typed, but saveDocument refuses any text that CreditTerms() does not list.
    f.terms->setEditable(true);
    f.due = makeLineEdit(docBox, "edDue", 10);
    f.salespersonLabel = label("lblSalesperson", QString());
    f.salesperson = new QComboBox(docBox);
    f.salesperson->setObjectName(QStringLiteral("cbSalesperson"));
    f.referenceLabel = label("lblReference", QString());
    f.reference = makeLineEdit(docBox, "edReference", 20);
    doc->addWidget(f.stateMarker, 0, 2, Qt::AlignRight);
    doc->addWidget(label("lblNumber", QStringLiteral("ใบสำคัญเลขที่")), 0, 0);
    doc->addWidget(f.number, 0, 1);
    doc->addWidget(label("lblDate", QStringLiteral("วันที่")), 1, 0);
    doc->addWidget(f.date, 1, 1);
    doc->addWidget(label("lblTerms", QStringLiteral("การชำระเงิน")), 2, 0);
    doc->addWidget(f.terms, 2, 1);
    doc->addWidget(label("lblDue", QStringLiteral("วันครบชำระ")), 3, 0);
    doc->addWidget(f.due, 3, 1);
    doc->addWidget(f.salespersonLabel, 4, 0);
    doc->addWidget(f.salesperson, 4, 1);
    doc->addWidget(f.referenceLabel, 5, 0);
    doc->addWidget(f.reference, 5, 1);
    header->addWidget(docBox, 2);
    layout->addLayout(header);

    // The lines and their commands; the line panel takes their place while a line is entered.
    buildLineArea(page);
    // Stretch factor 1 lets the lines area take the height that the header and totals rows leave
    // free.
    layout->addWidget(linesArea_, 1);

    // Totals.
    auto* totals = new QHBoxLayout;
    // The discount caption and field are shown only for kinds where showsHeaderDiscount() holds
    // (see applyKind).
    totals_.discountCaption = label("lblDiscountCaption", QStringLiteral("ส่วนลดรวม/บาท"));
    totals_.discount = makeLineEdit(page, "edDiscount", 14);
    totals_.discount->setMaximumWidth(110);
    totals_.beforeTaxCaption = label("lblBeforeTaxCaption", QStringLiteral("มูลค่าก่อนรวมภาษี"));
    totals_.beforeTax = label("lblBeforeTax", QStringLiteral("0.00"));
    totals_.taxCaption = label("lblTaxCaption", QStringLiteral("ภาษี"));
    totals_.tax = label("lblTax", QStringLiteral("0.00"));
    totals_.total = label("lblTotal", QStringLiteral("0.00"));
    totals->addWidget(totals_.discountCaption);
    totals->addWidget(totals_.discount);
    totals->addWidget(totals_.beforeTaxCaption);
    totals->addWidget(totals_.beforeTax);
    totals->addWidget(totals_.taxCaption);
    totals->addWidget(totals_.tax);
    totals->addWidget(label("lblTotalCaption", QStringLiteral("รวม")));
    totals->addWidget(totals_.total);
    totals->addWidget(label("lblBaht", QStringLiteral("บาท")));
    totals->addStretch();
    layout->addLayout(totals);

    // Enter moves on through the header.
    onEnter(f.partyCode, [this] { enterPartyCode(); });
    // Leaving the date by Enter recomputes the due date before the terms get focus, so the due
    // date always follows the date just typed.
    onEnter(f.date, [this] {
        recomputeDueDate();
        fields_.terms->setFocus();
    });
    // Enter moves from terms to due to salesperson, and from salesperson to reference.
    chainEnter({f.terms, f.due, f.salesperson}, f.reference);
    onEnter(f.reference, [this] {
        // When the discount is hidden for this kind, Enter goes straight to save, so focus never
        // lands on a hidden field.
        if (totals_.discount->isVisible()) totals_.discount->setFocus();
        else tools_.save->setFocus();
    });
    onEnter(totals_.discount, [this] {
        // Totals are refreshed before focus reaches save, so the grand total shown matches the
        // discount that was just typed.
        showTotals();
        tools_.save->setFocus();
    });
    return page;
}

void TradeScreen::buildLineArea(QWidget* page)
{
    ItemPickerConfig pick;
    pick.optionTitle = QStringLiteral("ค้นหาโดย");
    pick.listTitles = {QStringLiteral("รหัสสินค้า"), QStringLiteral("ชื่อสินค้า")};
    pick.searchLabel = QStringLiteral("รหัสสินค้า ");
    pick.searchMaxLength = 15;
    pick.refreshButton = true;
    pick.exactCode = true;
    pick.notFoundText = QStringLiteral("ไม่พบข้อมูลนี้...");

    LinePanelConfig panel;
    // The qty and price captions are read from the kind that is set in the constructor; applyKind
    // does not change them afterwards.
    panel.fields = {{"edSerial", QStringLiteral("หมายเลข / SN : "), true, 40},
                    {"edDetail", QStringLiteral("รายละเอียด 2"), true, 40},
                    {"edAvailable", QStringLiteral("คงเหลือ")},
                    {"edWarranty", QStringLiteral("การรับประกัน")},
                    {"edQty", trade_.kind.quantityLabel(), true, 12, {}, true},
                    {"edUnit", QStringLiteral("หน่วยนับ")},
                    {"edPrice", trade_.kind.priceLabel(), true, 14, {}, true},
                    {"edDisc", QStringLiteral("ลด %"), true, 6, {}, true}};
    panel.saveCaption = QStringLiteral("บันทึก");
    panel.cancelCaption = QStringLiteral("ยกเลิก");
    panel.columns = 2;
    DocumentScreen::buildLineArea(
        page, "gridLines",
        {QStringLiteral("รหัสสินค้า"), QStringLiteral("ชื่อสินค้า"), QStringLiteral("จำนวน"), QStringLiteral("หน่วยนับ"),
         QStringLiteral("ราคา/หน่วย"), QStringLiteral("ลด%"), QStringLiteral("เป็นเงิน"), QStringLiteral("ระยะประกัน"),
         QStringLiteral("รายละเอียด 2"), QStringLiteral("รายละเอียด / SN")},
        {{"btnLineAdd", QStringLiteral("เพิ่ม")}, {"btnLineEdit", QStringLiteral("แก้ไข")}, {"btnLineDelete", QStringLiteral("ลบ")}},
        pick, panel);
    // Columns 2, 4, 5 and 6 are the quantity, unit price, discount and amount cells, in the order
    // that lineCells builds them.
    setNumberColumns({2, 4, 5, 6});
    // Each line_ pointer is looked up by its object name, so these names must match the names in
    // panel.fields.
    takeLineFields({{&line_.serial, "edSerial"}, {&line_.detail, "edDetail"}, {&line_.available, "edAvailable"},
                    {&line_.warranty, "edWarranty"}, {&line_.qty, "edQty"}, {&line_.unit, "edUnit"},
                    {&line_.price, "edPrice"}, {&line_.discount, "edDisc"}});
    setLineFields(line_.qty, line_.available);
    setDueDateFields(fields_.date, fields_.terms, fields_.due);
    // A row under the panel shows the item name, the stock marker and a VAT dot; showPickedItem
    // turns the dot red for an item with a TAX_RATE above 0.
    auto* markers = new QWidget(linePanel_);
    auto* row = new QHBoxLayout(markers);
    row->setContentsMargins(0, 0, 0, 0);
    line_.itemName = new QLabel(markers);
    line_.itemName->setObjectName(QStringLiteral("lblItemName"));
    line_.stockMarker = new QLabel(markers);
    line_.stockMarker->setObjectName(QStringLiteral("lblStockMarker"));
    line_.vatMarker = new QLabel(markers);
    line_.vatMarker->setObjectName(QStringLiteral("lblVatMarker"));
    line_.vatMarker->setFixedSize(14, 14);
    row->addWidget(line_.itemName, 1);
    row->addWidget(line_.stockMarker);
    row->addWidget(line_.vatMarker);
    linePanel_->addBelow(markers);

    connect(picker_, &ItemPicker::choiceChanged, this, [this] {
        // The hint follows the search choice, by name or by code.
        picker_->searchText()->setPlaceholderText(picker_->byName() ? QStringLiteral("ชื่อสินค้า ") : QStringLiteral("รหัสสินค้า "));
    });
    // A sale's price follows the item again once the quantity is entered.
    connect(line_.qty, &QLineEdit::editingFinished, this, [this] {
        // In a sale, finishing the quantity while a line is being entered puts the item's current
        // PRO_SPRICE back into the price field, replacing any typed price. Other families keep the
        // typed price.
        if (lineItem_ && trade_.kind.family == TradeFamily::Sale && doc_.line() != LineState::Browse)
            setTextWhole(line_.price, StockText(amount(*lineItem_, "PRO_SPRICE")));
    });
}

QWidget* TradeScreen::buildPartyPage(QWidget* holder)
{
    PartyPageWidgets& p = partyPage_;
    p.page = new QWidget(holder);
    p.page->setObjectName(QStringLiteral("partyPage"));
    auto* layout = new QVBoxLayout(p.page);
    auto* box = new QGroupBox(QStringLiteral("ค้นหาโดย"), p.page);
    auto* by = new QHBoxLayout(box);
    p.byCode = new QRadioButton(QStringLiteral("รหัส"), box);
    p.byCode->setObjectName(QStringLiteral("rbPartyByCode"));
    p.byName = new QRadioButton(QStringLiteral("ชื่อ"), box);
    p.byName->setObjectName(QStringLiteral("rbPartyByName"));
    by->addWidget(p.byCode);
    by->addWidget(p.byName);
    layout->addWidget(box);
    auto* row = new QHBoxLayout;
    p.text = makeLineEdit(p.page, "edPartySearch", 100);
    p.use = makeButton(p.page, "btnPartyUse", QStringLiteral("ใช้ข้อมูลนี้"));
    p.cancel = makeButton(p.page, "btnPartyCancel", QStringLiteral("ยกเลิก"));
    p.use->setAutoDefault(true);
    p.cancel->setAutoDefault(true);
    row->addWidget(p.text, 1);
    row->addWidget(p.use);
    row->addWidget(p.cancel);
    layout->addLayout(row);
    // The list reads code and name from the kind's party table, one key range at a time.
    // partyChoiceChanged chooses the order.
    p.list = new KeysetModel(db_, {QStringLiteral("รหัส"), QStringLiteral("ชื่อ")}, this);
    p.grid = makeListView(p.page, "gridParties", p.list);
    attachKeysetView(p.grid, p.list);
    layout->addWidget(p.grid, 1);

    // Only the button that turns on reacts, so switching between code and name reloads the list
    // once, not twice.
    for (QRadioButton* r : {p.byCode, p.byName})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) partyChoiceChanged();
        });
    onEnter(p.text, [this] { partyEnter(); });
    auto copyRow = [this] {
        // By name, the name cell (column 1) is copied into the search text; by code, the code cell
        // (column 0).
        const int column = partyPage_.byName->isChecked() ? 1 : 0;
        partyPage_.text->setText(partyPage_.list->text(currentRowOf(partyPage_.grid), column));
    };
    connect(p.grid, &QTableView::clicked, this, copyRow);
    // Enter on the grid copies the row and moves to the use button, so a second Enter takes the
    // party.
    onEnter(p.grid, [this, copyRow] {
        copyRow();
        partyPage_.use->setFocus();
    });
    connect(p.use, &QPushButton::clicked, this, &TradeScreen::usePartyRow);
    connect(p.cancel, &QPushButton::clicked, this, [this] {
        // Cancel returns to the main page and leaves party_ and the party fields as they were.
        backToMain();
        fields_.partyCode->setFocus();
    });
    return p.page;
}

void TradeScreen::bindCommands()
{
    bindTools({tools_.add, tools_.edit, tools_.remove, tools_.save, tools_.cancel, tools_.close, tools_.first,
               tools_.prior, tools_.next, tools_.last, tools_.refresh});
    doc_.bind(DocCommand::Search, tools_.search);
    doc_.bind(DocCommand::HeaderTools, {fields_.partySearch, fields_.terms, fields_.salesperson});
    doc_.bind(DocCommand::LineAdd, lineCommand("btnLineAdd"));
    bindLineArea();

    connect(tools_.add, &QPushButton::clicked, this, &TradeScreen::addDocument);
    connect(tools_.edit, &QPushButton::clicked, this, &TradeScreen::editDocument);
    connect(tools_.save, &QPushButton::clicked, this, &TradeScreen::saveDocument);
    connect(tools_.remove, &QPushButton::clicked, this, &TradeScreen::deleteDocument);
    connect(tools_.search, &QPushButton::clicked, this, &TradeScreen::openSearchPage);
    for (QPushButton* b : {tools_.print1, tools_.print2, tools_.documentSet})
        connect(b, &QPushButton::clicked, this, [this, b] {
            // DocumentTool is bound in prepare only to buttons that have a real caption, so a
            // print command is refused until then and while the controller does not allow it.
            if (refuse(DocCommand::DocumentTool)) return;
            // 1 the first print button, 2 the second (receipt), 0 the document set.
            const int command = b == tools_.print1 ? 1 : b == tools_.print2 ? 2 : 0;
            // ShowTradePrintout gets the printout command and the number of the document shown.
            ShowTradePrintout(db_, current_, command, this);
        });
    connect(fields_.partySearch, &QPushButton::clicked, this, &TradeScreen::openPartyPage);
    // The due date follows the date and the terms; the salesperson's code its name.
    connect(fields_.terms, &QComboBox::textActivated, this, [this] {
        // While browsing, picking terms only moves focus. In entry, it recomputes the due date
        // from the date and the new terms.
        if (doc_.header() == HeaderState::Browse) fields_.due->setFocus();
        else recomputeDueDate();
    });
    connect(fields_.salesperson, &QComboBox::activated, this, [this] {
        // As with the terms, in entry a salesperson pick also recomputes the due date, and while
        // browsing it only moves focus.
        if (doc_.header() == HeaderState::Browse) fields_.reference->setFocus();
        else recomputeDueDate();
    });
}

// ---------------------------------------------------------------------------
// Opening and states

// The settings, the kind, the salespeople and the last document.
bool TradeScreen::prepare()
{
    const DbResult<TradeSettings> settings = ReadTradeSettings(db_);
    // settings_, trade_ and store_ are assigned only after both reads succeed, so a failed prepare
    // leaves the screen's context untouched.
    if (!settings) {
        TellFailure(settings.failure());
        return false;
    }
    // The kind is rebuilt here with the stored vatRegistered flag; it replaces the provisional
    // kind from the constructor.
    const TradeContext trade = TradeContextFor(TradeKindFor(shared().TradeMode, settings->vatRegistered), *settings);
    const DbResult<QString> last = LastTradeDocument(db_, trade);
    if (!last) {
        TellFailure(last.failure());
        return false;
    }
    settings_ = *settings;
    trade_ = trade;
    // The store must use the same context as trade_, or it would read and write a different kind's
    // tables.
    store_.setContext(trade);
    // applyKind disables all three print buttons, so DocumentTool is bound only after it; binding
    // first and disabling after would not work.
    applyKind();
    // The kind's print commands work on the document shown, while browsing.
    for (QPushButton* b : {tools_.print1, tools_.print2, tools_.documentSet})
        if (!b->text().isEmpty() && b->text() != QLatin1String("------")) doc_.bind(DocCommand::DocumentTool, b);
    // Salespeople are loaded before the last document is shown, so that showHeader can find the
    // stored SALE_NAME in the list.
    loadSalespeople();
    showDocument(*last);
    return true;
}

void TradeScreen::applyKind()
{
    const TradeKind& k = trade_.kind;
    setWindowTitle(k.windowTitle());
    fields_.partyCodeLabel->setText(k.partyCodeLabel());
    fields_.partyNameLabel->setText(k.partyNameLabel());
    fields_.salespersonLabel->setText(k.salespersonLabel());
    fields_.referenceLabel->setText(k.referenceLabel());
    // The discount field and its caption show only for kinds where showsHeaderDiscount() is true.
    const bool discount = k.showsHeaderDiscount();
    totals_.discountCaption->setVisible(discount);
    totals_.discount->setVisible(discount);
    for (QWidget* w : std::initializer_list<QWidget*>{totals_.beforeTaxCaption, totals_.beforeTax, totals_.taxCaption, totals_.tax})
        w->setVisible(k.vat);
    const std::pair<QPushButton*, QString> prints[] = {
        {tools_.print1, k.print1Caption()}, {tools_.print2, k.print2Caption()}, {tools_.documentSet, k.documentSetCaption()}};
    for (const auto& [button, caption] : prints) {
        button->setText(caption);
        // "------" marks a command the kind does not have: not shown.
        button->setVisible(!caption.isEmpty() && caption != QLatin1String("------"));
    }
    // A command the kind does not have stays disabled.
    for (QPushButton* b : {tools_.print1, tools_.print2, tools_.documentSet}) b->setEnabled(false);
}

void TradeScreen::applyFieldAccess()
{
    const HeaderState h = doc_.header();
    // Adding and Editing both count as entry; every other header state leaves the header fields
    // read-only.
    const bool entering = h == HeaderState::Adding || h == HeaderState::Editing;
    for (QLineEdit* e : {fields_.partyCode, fields_.date, fields_.reference, fields_.due, totals_.discount})
        e->setReadOnly(!entering);
    fields_.salesperson->setStyleSheet(entering ? QStringLiteral("QComboBox:focus { background: yellow; }") : QString());
    // Blue is for adding, green for editing, and yellow for any other state.
    const char* colour = h == HeaderState::Adding ? "#1e63d6" : h == HeaderState::Editing ? "#1f9d3a" : "#f2c200";
    fields_.stateMarker->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;").arg(QLatin1String(colour)));
    // The line commands are hidden while the header is being entered, so no line changes while an
    // unsaved header is open.
    lineCommands_->setVisible(!entering);
}

void TradeScreen::loadSalespeople()
{
    const DbResult<QList<Salesperson>> people = ReadSalespeople(db_);
    // On a failed read the previous list and selection stay.
    if (!people) {
        TellFailure(people.failure());
        return;
    }
    salespeople_ = *people;
    // The current name is kept across the reload when it is still listed. Otherwise the first
    // salesperson is selected, or none (-1) when the list is empty.
    const QString before = fields_.salesperson->currentText();
    fields_.salesperson->clear();
    for (const Salesperson& s : salespeople_) fields_.salesperson->addItem(s.name);
    const int at = fields_.salesperson->findText(before);
    fields_.salesperson->setCurrentIndex(at >= 0 ? at : (salespeople_.isEmpty() ? -1 : 0));
}

// ---------------------------------------------------------------------------
// Showing a document

void TradeScreen::clearFields()
{
    for (QLineEdit* e : {fields_.partyCode, fields_.partyName, fields_.address1, fields_.address2, fields_.province,
                         fields_.zip, fields_.telephone, fields_.fax, fields_.number, fields_.date, fields_.due,
                         fields_.reference, totals_.discount})
        setTextWhole(e, QString());
    fields_.terms->setCurrentText(QString());
    // party_ and header_ are cleared along with the fields; saveDocument then finds no party until
    // one is picked again.
    party_.clear();
    header_.clear();
}

bool TradeScreen::showHeader(const QVariantMap& h)
{
    // The party is read before anything is cleared, so a failed read leaves the document shown as
    // it was.
    const DbResult<std::optional<QVariantMap>> party = ReadTradeParty(db_, trade_, text(h, "CUST_NO"));
    if (!party) {
        TellFailure(party.failure());
        return false;
    }
    clearDocument();
    header_ = h;
    setTextWhole(fields_.number, text(h, "INV_NO"));
    setTextWhole(fields_.date, text(h, "INV_DATE"));
    setTextWhole(fields_.due, text(h, "DUE_DATE"));
    setTextWhole(fields_.reference, text(h, "REF_ORDER"));
    fields_.terms->setCurrentText(text(h, "CUST_CRE"));
    // The stored name is selected when it is in the list; otherwise it is passed to
    // setCurrentText.
    const int at = fields_.salesperson->findText(text(h, "SALE_NAME"));
    if (at >= 0) fields_.salesperson->setCurrentIndex(at);
    else fields_.salesperson->setCurrentText(text(h, "SALE_NAME"));
    setTextWhole(fields_.partyCode, text(h, "CUST_NO"));
    setTextWhole(fields_.partyName, text(h, "CUST_NAME"));
    // The address always comes from the party's own row.
    if (party->has_value()) fillParty(**party, false);
    setTextWhole(totals_.discount, StockText(amount(h, "DISCOUNT")));
    return true;
}

void TradeScreen::fillParty(const QVariantMap& party, bool takeTerms)
{
    // saveDocument takes the code, name, card and birth of the header from party_, not from the
    // fields.
    party_ = party;
    const std::pair<QLineEdit*, const char*> shown[] = {
        {fields_.partyCode, "CUST_NO"},  {fields_.partyName, "CUST_NAME"}, {fields_.address1, "CUST_ADD1"},
        {fields_.address2, "CUST_ADD2"}, {fields_.province, "CUST_ADD4"},  {fields_.zip, "CUST_ZIP"},
        {fields_.telephone, "CUST_TEL"}, {fields_.fax, "CUST_FAX"}};
    for (const auto& [edit, column] : shown) setTextWhole(edit, text(party, column));
    if (!takeTerms) return;
    fields_.terms->setCurrentText(text(party, "CUST_CRE"));
    // Kinds 2 and 4 always start with a discount of 0; other kinds take the party's CUST_DISC. For
    // example, a CUST_DISC of 50 shows 50 on kind 3 and 0 on kind 4.
    const bool noDiscount = trade_.kind.digit == 2 || trade_.kind.digit == 4;
    setTextWhole(totals_.discount, noDiscount ? QStringLiteral("0") : StockText(amount(party, "CUST_DISC")));
    setTextWhole(fields_.reference, QString());
    // The due date is recomputed for the new terms, then the totals for the new discount.
    recomputeDueDate();
    showTotals();
}

QStringList TradeScreen::lineCells(const QVariantMap& l) const
{
    const QString pattern = QStringLiteral("###,###,##0.00");
    // The cells follow the header order given in buildLineArea. PRICE is the stored amount after
    // the discount and before tax.
    return {text(l, "PRO_NO"),
            text(l, "PRO_NAME"),
            FormatNumber(amount(l, "PRO_QTY"), pattern),
            text(l, "PRO_UNIT"),
            FormatNumber(amount(l, "UNIT_PRICE"), pattern),
            StockText(amount(l, "DISCOUNT")),
            FormatNumber(amount(l, "PRICE"), pattern),
            text(l, "WARN_DATE"),
            text(l, "ATTRIB2"),
            text(l, "ATTRIB")};
}

// Empty or unreadable discount text counts as 0 here; saveDocument refuses unreadable text
// separately.
double TradeScreen::headerDiscount() const { return ReadNumber(totals_.discount->text()).value_or(0); }

void TradeScreen::showTotals()
{
    // For a VAT kind without VAT in prices, a line with quantity 2, unit price 50, 10 % discount
    // and a rate of 7 gives 100 − 10 = 90, a tax of 6.30 and a total of 96.30.
    const TradeTotals t = TradeTotalsFor(trade_.kind, trade_.pricesIncludeVat, AsTradeLineValues(lineRows_), headerDiscount());
    totals_.beforeTax->setText(money(t.beforeTax));
    totals_.tax->setText(money(t.tax));
    totals_.total->setText(money(t.grandTotal));
}

// ---------------------------------------------------------------------------
// The header

void TradeScreen::addDocument()
{
    if (refuse(DocCommand::Add)) return;
    // A document that could never get a number is not begun.
    if (const NumberSlip slip = CheckDocumentHead(trade_.head); slip != NumberSlip::None) {
        tellNumberSlip(slip);
        return;
    }
    // The entry state begins before the fields are cleared.
    beginEntry(HeaderState::Adding);
    clearDocument();
    // No salesperson is preselected, so saveDocument forces a choice.
    fields_.salesperson->setCurrentIndex(-1);
    // bounded(999999) gives 0 to 999998, so the field shows TEMP followed by up to six digits
    // until the document is saved.
    setTextWhole(fields_.number, QStringLiteral("TEMP") + QString::number(QRandomGenerator::global()->bounded(999999)));
    fields_.date->setText(TodayText());
    // A new document starts on the party page, searching by name, with focus on the search text.
    openPartyPage();
    partyPage().byName->setChecked(true);
    partyPage().text->setFocus();
}

void TradeScreen::editDocument()
{
    if (refuse(DocCommand::Edit)) return;
    beginEntry(HeaderState::Editing);
    // The party of the document as stored, for a save without a new pick.
    party_ = {{QStringLiteral("CUST_NO"), header_.value(QStringLiteral("CUST_NO"))},
              {QStringLiteral("CUST_NAME"), header_.value(QStringLiteral("CUST_NAME"))},
              {QStringLiteral("CUST_CARD"), header_.value(QStringLiteral("CUST_CARD"))},
              {QStringLiteral("CUST_BIRTH"), header_.value(QStringLiteral("CUST_BIRTH"))}};
    fields_.salesperson->setFocus();
}

bool TradeScreen::saveDocument()
{
    if (refuse(DocCommand::Save)) return false;
    // displayText is read, so the text is taken as it is displayed in the field.
    const QString date = fields_.date->displayText();
    if (!IsRealDate(date)) {
        messages().information(QStringLiteral("ข้อมูล วันที่ ไม่ถูกต้อง ..."));
        fields_.date->setFocus();
        return false;
    }
    const QString terms = fields_.terms->currentText();
    if (terms.isEmpty()) {
        messages().information(QStringLiteral("ข้อมูล กำหนดชำระเงิน ไม่ถูกต้อง ..."));
        return false;
    }
    if (fields_.salesperson->currentText().isEmpty()) {
        messages().information(QStringLiteral("ข้อมูล พนักงาน ไม่ถูกต้อง ..."));
        return false;
    }
    // Both checks run before either refuses, so both messages can show; focus moves to the terms
    // only when the terms are wrong.
    const bool termsListed = CreditTerms().contains(terms);
    // A typed code alone does not count; party_ must hold a party from a pick or from
    // editDocument. A code typed without Enter is not enough.
    const bool hasParty = !fields_.partyCode->text().trimmed().isEmpty() && !text(party_, "CUST_NO").isEmpty();
    if (!termsListed) messages().information(QStringLiteral("กำหนดชำระ ไม่ถูกต้อง ไม่สามารถบันทึกได้"));
    if (!hasParty) messages().information(QStringLiteral("ขาดรายละเอียดลูกค้า ไม่สามรถบันทึกได้ "));
    if (!termsListed || !hasParty) {
        if (!termsListed) fields_.terms->setFocus();
        return false;
    }
    // The due date names the month of the bill group: it must be a real day.
    if (!IsRealDate(fields_.due->displayText())) {
        messages().information(QStringLiteral("ข้อมูล วันครบชำระ ไม่ถูกต้อง ต้องเป็นวันที่ที่มีจริง รูปแบบ พ.ศ. เช่น 31/01/2545 ..."));
        fields_.due->setFocus();
        return false;
    }
    const QString typedDiscount = totals_.discount->text().trimmed();
    // Empty discount text is allowed and saved as 0; only non-empty text that is not a number is
    // refused.
    if (!typedDiscount.isEmpty() && !ReadNumber(typedDiscount)) {
        messages().information(QStringLiteral("กำลัง Initial ระบบ สำหรับข้อมูลเริ่มต้นเท่านั้น ..."));
        totals_.discount->setFocus();
        return false;
    }
    // Not below 0, and not above the value of the lines once there are lines.
    const double discount = ReadNumber(typedDiscount).value_or(0);
    // The sum is the before-tax value of the lines with no discount; a document without lines is
    // checked with hasLines false.
    const double sum = TradeTotalsFor(trade_.kind, trade_.pricesIncludeVat, AsTradeLineValues(lineRows_), 0).beforeTax;
    if (const DiscountSlip slip = CheckOverallDiscount(discount, sum, !lineRows_.isEmpty()); slip != DiscountSlip::None) {
        messages().information(DiscountSlipText(slip, sum));
        totals_.discount->setFocus();
        return false;
    }
    TradeHeader h;
    h.date = date;
    h.partyCode = text(party_, "CUST_NO");
    h.partyName = text(party_, "CUST_NAME");
    h.partyCard = text(party_, "CUST_CARD");
    h.partyBirth = text(party_, "CUST_BIRTH");
    const QString seller = fields_.salesperson->currentText();
    // The salesperson's number is found by name, ignoring letter case; the first name that matches
    // wins.
    for (const Salesperson& s : std::as_const(salespeople_))
        if (s.name.compare(seller, Qt::CaseInsensitive) == 0) {
            h.salespersonNo = s.number;
            break;
        }
    // When editing, a name that is no longer in the list but equals the stored SALE_NAME keeps the
    // stored SALE_NO.
    if (h.salespersonNo.isEmpty() && doc_.header() == HeaderState::Editing && text(header_, "SALE_NAME") == seller)
        h.salespersonNo = text(header_, "SALE_NO");
    h.salespersonName = seller;
    h.reference = fields_.reference->text();
    h.dueDate = fields_.due->displayText();
    h.terms = terms;
    h.discount = discount;

    const bool adding = doc_.header() == HeaderState::Adding;
    // Adding inserts under the context. Editing updates the remembered document number.
    return headerSaved(adding ? InsertTradeDocument(db_, trade_, h) : UpdateTradeDocument(db_, trade_, remembered_, h),
                       LockedSaveFailedText());
}

void TradeScreen::showAfterCancel()
{
    // The last document is shown again. When it cannot be read or shown, the remembered document
    // is shown instead.
    const DbResult<QString> last = LastTradeDocument(db_, trade_);
    if (!last) TellFailure(last.failure());
    if (!last || !showDocument(*last)) showDocument(remembered_);
    fields_.partyCode->setFocus();
}

void TradeScreen::deleteDocument()
{
    if (refuse(DocCommand::Delete)) return;
    if (!messages().question(QStringLiteral("การลบ จะลบใบสำคัญออกจากระบบ อาจทำให้เลขใบสำคัญกระโดดไม่ต่อเนื่องได้... "
                                            "ยืนยันการลบหรือไม่ ? ")))
        return;
    const QString hasLines = QStringLiteral("มีข้อมูลรายละเอียดอยู่ ต้องลบข้อมูลออกก่อน...");
    // A document with lines cannot be deleted; its lines must be deleted first.
    if (!lineRows_.isEmpty()) {
        messages().information(hasLines);
        return;
    }
    if (!messages().question(QStringLiteral("ยืนยันการลบใบสำคัญ .. "))) return;
    // The same text is passed to deleteShown. After a delete, the last document is shown.
    if (deleteShown(hasLines, LockedSaveFailedText())) showLast();
}

// ---------------------------------------------------------------------------
// The party

TradeScreen::PartyPageWidgets& TradeScreen::partyPage()
{
    // Builds the lazy party page on first call, so partyPage_ is filled before it is returned.
    partyHolder_->content();
    return partyPage_;
}

void TradeScreen::openPartyPage()
{
    if (refuse(DocCommand::HeaderTools)) return;
    pages_->setCurrentIndex(PartyPage);
    // Checking the name button fires toggled, which reloads the list. When it is already checked
    // nothing fires, so partyChoiceChanged runs directly; either way the page always opens by
    // name.
    if (!partyPage().byName->isChecked()) partyPage().byName->setChecked(true); // reads the list
    else partyChoiceChanged();
}

void TradeScreen::partyChoiceChanged()
{
    const bool byName = partyPage().byName->isChecked();
    // By name the list is ordered by cust_name, then cust_no. By code, the empty lead orders it by
    // cust_no alone.
    const DbStatus read = partyPage().list->openAtStart({.columns = QStringLiteral("cust_no, cust_name"),
                                                        .from = trade_.kind.partyTable(),
                                                        .lead = byName ? QStringLiteral("cust_name") : QString(),
                                                        .key = QStringLiteral("cust_no")});
    if (!read) TellFailure(read.failure());
    // Row 0 is selected and the text cleared even when the read fails.
    goToRow(partyPage().grid, 0);
    partyPage().text->clear();
    partyPage().text->setFocus();
}

void TradeScreen::partyEnter()
{
    const DbResult<int> row = partyPage().list->seekPrefix(partyPage().text->text());
    if (!row) {
        TellFailure(row.failure());
        return;
    }
    // A negative row means no entry starts with the text; the grid is left where it was.
    if (*row < 0) return;
    goToRow(partyPage().grid, *row);
    // By name, focus goes to the grid so the user can choose among names with the same start. By
    // code, the match is taken to be the one wanted.
    if (partyPage().byName->isChecked()) partyPage().grid->setFocus();
    else partyPage().use->setFocus();
}

bool TradeScreen::usePartyRow()
{
    if (refuse(DocCommand::HeaderTools)) return false;
    const int row = currentRowOf(partyPage().grid);
    const bool byName = partyPage().byName->isChecked();
    const QString value = partyPage().list->text(row, byName ? 1 : 0);
    const DbResult<std::optional<QVariantMap>> party =
        byName ? ReadTradePartyByName(db_, trade_, value) : ReadTradeParty(db_, trade_, value);
    if (!party) {
        TellFailure(party.failure()); // the page stays: the pick can be repeated
        return false;
    }
    // The page closes only after the read succeeds, whether or not a party was found.
    backToMain();
    if (!party->has_value()) {
        messages().information(noParty);
        setTextWhole(fields_.partyCode, QString());
        fields_.partyCode->setFocus();
        return false;
    }
    fillParty(**party, true);
    // Kind 8 gets a 0 discount only on this path; enterPartyCode keeps the discount that fillParty
    // set.
    if (trade_.kind.digit == 8) setTextWhole(totals_.discount, QStringLiteral("0"));
    showTotals();
    fields_.salesperson->setFocus();
    return true;
}

void TradeScreen::enterPartyCode()
{
    const HeaderState h = doc_.header();
    // A code typed while browsing does nothing.
    if (h != HeaderState::Adding && h != HeaderState::Editing) return;
    const QString code = fields_.partyCode->text().trimmed();
    // An empty code opens the search page instead of a read.
    if (code.isEmpty()) {
        openPartyPage();
        return;
    }
    if (code.startsWith(QLatin1Char('+'))) return; // no customer is registered from here
    const DbResult<std::optional<QVariantMap>> party = ReadTradeParty(db_, trade_, code);
    if (!party) {
        TellFailure(party.failure());
        return;
    }
    if (!party->has_value()) {
        messages().information(noParty);
        setTextWhole(fields_.partyCode, QString());
        return;
    }
    // backToMain runs before fillParty, so the main page is current when the party is shown.
    backToMain();
    fillParty(**party, true);
    fields_.salesperson->setFocus();
}

// ---------------------------------------------------------------------------
// Lines

void TradeScreen::newLineOpened()
{
    // A new line starts with price and discount 0, until an item is picked.
    setTextWhole(line_.price, QStringLiteral("0"));
    setTextWhole(line_.discount, QStringLiteral("0"));
    line_.itemName->clear();
    // Only quotations mark a new line as not adjusting stock.
    line_.stockMarker->setText(trade_.kind.family == TradeFamily::Quotation ? QStringLiteral(" ยังไม่ปรับ Stock สินค้า")
                                                                           : QString());
    line_.vatMarker->setStyleSheet(QStringLiteral("background: white;"));
}

void TradeScreen::showAvailable(const QString& itemCode, int lineAuto)
{
    // A new line passes lineAuto 0; a stored line passes its AUTO key.
    const DbResult<double> available = AvailableForTradeLine(db_, trade_, itemCode, lineAuto);
    // Shown only; the save checks the stock again under the write lock.
    setTextWhole(line_.available, available ? StockText(*available) : QString());
    if (!available) TellFailure(available.failure());
}

// The item's price for the kind (buying price for goods received, selling
// price otherwise), its warranty term and the stock marker.
void TradeScreen::showItemTerms(const QVariantMap& item)
{
    // Goods received take the buying price; every other family takes the selling price.
    const bool buying = trade_.kind.family == TradeFamily::GoodsReceived;
    setTextWhole(line_.price, StockText(amount(item, buying ? "PRO_BPRICE" : "PRO_SPRICE")));
    setTextWhole(line_.warranty, text(item, "WARN_TERM"));
    line_.stockMarker->setText(QStringLiteral(" ปรับ Stock สินค้า"));
}

void TradeScreen::showPickedItem(const QVariantMap& item, bool fromSearchText)
{
    line_.itemName->setText(text(item, "PRO_NAME"));
    // A picked item starts with a quantity of 1.
    setTextWhole(line_.qty, QStringLiteral("1"));
    setTextWhole(line_.unit, text(item, "PRO_UNIT"));
    showItemTerms(item);
    line_.vatMarker->setStyleSheet(amount(item, "TAX_RATE") > 0 ? QStringLiteral("background: red;")
                                                                : QStringLiteral("background: white;"));
    // A picked item is a new line, so lineAuto 0 is passed.
    showAvailable(text(item, "PRO_NO"), 0);
    // focusAfterPick decides focus from fromSearchText, with the serial field as the target it is
    // given.
    focusAfterPick(fromSearchText, line_.serial);
}

void TradeScreen::lineOpened(const QVariantMap& line)
{
    line_.itemName->setText(text(line, "PRO_NAME"));
    setTextWhole(line_.serial, text(line, "ATTRIB"));
    setTextWhole(line_.detail, text(line, "ATTRIB2"));
    setTextWhole(line_.qty, StockText(amount(line, "PRO_QTY")));
    setTextWhole(line_.discount, StockText(amount(line, "DISCOUNT")));
    setTextWhole(line_.unit, text(line, "PRO_UNIT"));
    // The price and the warranty are the item's as they are now.
    showItemTerms(*lineItem_);
    // The line's own AUTO key is passed, so the read can tell this line apart from new ones.
    showAvailable(text(line, "PRO_NO"), line.value(QStringLiteral("AUTO")).toInt());
}

std::optional<DocumentLine> TradeScreen::lineFromPanel(const LineSession& session, const QVariantMap& item)
{
    // An empty result from lineOfPanel is passed on unchanged; the item name is bounded by the
    // PRO_NAME width of the kind's line table.
    std::optional<DocumentLine> line = lineOfPanel(
        session, item, line_.price, line_.discount, {"PRO_NAME", columnWidth(trade_.kind.lineTable(), "PRO_NAME"), "PRO_UNIT"});
    if (!line) return line;
    line->serial = line_.serial->text();
    line->detail = line_.detail->text();
    // The warranty end date is counted from today and the term text, not from the document date.
    line->warrantyDate = WarrantyEndDate(TodayText(), line_.warranty->text());
    // The tax rate is taken from the item at save time, not from the stored line.
    line->taxRate = amount(item, "TAX_RATE");
    return line;
}
