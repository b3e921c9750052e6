#include "trade/tradescreen.h"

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

#include <algorithm>

namespace {

QString money(double v) { return FormatNumber(v, QStringLiteral("##,###,##0.00")); }

QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toString(); }

double amount(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column)).toDouble(); }

// A date the screen accepts: a day the calendar has (not the empty date).
bool isRealDate(const QString& text)
{
    return IsEmptyOrRealDate(text) && std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); });
}

int columnWidth(const QString& table, const char* column) { return ColumnWidth(table, QString::fromLatin1(column)); }

const QString cannotAddLine = QStringLiteral("ยังไม่สามารถเพิ่มรายการสินค้าได้...");
const QString noParty = QStringLiteral("ไม่พบ รหัสลูกค้านี้..");

// Why no document number could be issued; a prefix that is not 4
// characters with the settings field that holds it (the goods-received
// prefixes; no screen sets those of sales and quotations).
void tellNumberSlip(NumberSlip slip, const TradeContext& t)
{
    QString text = NumberSlipText(slip);
    if (slip == NumberSlip::ShortHead) {
        const QString field = t.kind.digit == 3   ? QStringLiteral("ใบนำเข้าสต๊อค No VAT")
                              : t.kind.digit == 4 ? QStringLiteral("ใบนำเข้าสต๊อค  VAT")
                                                  : QString();
        text = ShortPrefixText(t.head.left(t.head.size() - 1), field);
    }
    if (!text.isEmpty()) messages().information(text);
}

} // namespace

Tmobile_service::Tmobile_service(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tmobile_service"));
    trade_.kind = TradeKindFor(shared().TradeMode, false);
    setWindowTitle(trade_.kind.windowTitle());
    resize(1000, 640);
    auto* top = new QVBoxLayout(this);

    tools_.bar = new QWidget(this);
    tools_.bar->setObjectName(QStringLiteral("toolbar"));
    auto* bar = new QHBoxLayout(tools_.bar);
    bar->setContentsMargins(0, 0, 0, 0);
    auto tool = [&](const char* name, const QString& caption) {
        QPushButton* b = makeButton(tools_.bar, name, caption);
        b->setAutoDefault(true);
        bar->addWidget(b);
        return b;
    };
    tools_.search = tool("btnSearch", QStringLiteral("ค้นหา"));
    tools_.search->setToolTip(QStringLiteral("ค้นหา"));
    tools_.add = tool("btnAdd", QStringLiteral("เ&พิ่ม"));
    tools_.edit = tool("btnEdit", QStringLiteral("แ&ก้ไข"));
    tools_.remove = tool("btnDelete", QStringLiteral("&ลบ"));
    tools_.first = tool("btnFirst", QStringLiteral("|<"));
    tools_.prior = tool("btnPrior", QStringLiteral("<"));
    tools_.next = tool("btnNext", QStringLiteral(">"));
    tools_.last = tool("btnLast", QStringLiteral(">|"));
    tools_.refresh = tool("btnRefresh", QStringLiteral("Refresh"));
    tools_.cancel = tool("btnCancel", QStringLiteral("ไ&ม่บันทึก"));
    tools_.save = tool("btnSave", QStringLiteral("บัน&ทึก"));
    tools_.print1 = tool("btnPrint1", QString());
    tools_.print2 = tool("btnPrint2", QString());
    tools_.documentSet = tool("btnDocumentSet", QString());
    tools_.close = tool("btnClose", QStringLiteral("เ&ลิก"));
    top->addWidget(tools_.bar);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    auto* scroll = new FittingScrollArea(this);
    scroll->setObjectName(QStringLiteral("pagesScroll"));
    scroll->setWidget(pages_);
    top->addWidget(scroll, 1);
    pages_->addWidget(buildMainPage());
    pages_->addWidget(buildPartyPage());
    pages_->addWidget(buildSearchPage());
    // The toolbar belongs to the main page.
    connect(pages_, &QStackedWidget::currentChanged, this, [this](int index) { tools_.bar->setVisible(index == MainPage); });

    bindCommands();
    applyKind();
    doc_.setEditHiddenWithoutRight(true);
    doc_.setMayChange(shared().UserLevel <= 3);
    connect(&doc_, &DocumentController::changed, this, &Tmobile_service::applyFieldAccess);
    doc_.apply();
}

int Tmobile_service::page() const { return pages_->currentIndex(); }

QWidget* Tmobile_service::buildMainPage()
{
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("mainPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto readOnly = [](QLineEdit* e) {
        e->setReadOnly(true);
        return e;
    };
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
    header->addWidget(partyBox, 3);

    // The document.
    auto* docBox = new QGroupBox(page);
    auto* doc = new QGridLayout(docBox);
    f.stateMarker = label("lblState", QString());
    f.stateMarker->setFixedSize(14, 14);
    f.number = readOnly(makeLineEdit(docBox, "edNumber", 11));
    f.date = makeLineEdit(docBox, "edDate", 10);
    f.terms = new QComboBox(docBox);
    f.terms->setObjectName(QStringLiteral("cbTerms"));
    f.terms->addItems(CreditTerms());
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
    auto* linesRow = new QHBoxLayout;
    QTableWidget* grid = makeLinesGrid(
        page, "gridLines",
        {QStringLiteral("รหัสสินค้า"), QStringLiteral("ชื่อสินค้า"), QStringLiteral("จำนวน"), QStringLiteral("หน่วยนับ"),
         QStringLiteral("ราคา/หน่วย"), QStringLiteral("ลด%"), QStringLiteral("เป็นเงิน"), QStringLiteral("ระยะประกัน"),
         QStringLiteral("รายละเอียด 2"), QStringLiteral("รายละเอียด / SN")});
    grid->verticalHeader()->setDefaultSectionSize(22);
    lineCommands_.grid = grid;
    linesRow->addWidget(grid, 1);
    lineCommands_.box = new QWidget(page);
    auto* commands = new QVBoxLayout(lineCommands_.box);
    commands->setContentsMargins(0, 0, 0, 0);
    auto lineButton = [&](const char* name, const char* caption) {
        QPushButton* b = makeButton(lineCommands_.box, name, QString::fromUtf8(caption));
        b->setAutoDefault(true);
        commands->addWidget(b);
        return b;
    };
    lineCommands_.add = lineButton("btnLineAdd", "เพิ่ม");
    lineCommands_.edit = lineButton("btnLineEdit", "แก้ไข");
    lineCommands_.remove = lineButton("btnLineDelete", "ลบ");
    commands->addStretch();
    linesRow->addWidget(lineCommands_.box);
    linesArea_ = new QStackedWidget(page);
    linesArea_->setObjectName(QStringLiteral("linesArea"));
    auto* linesPage = new QWidget(linesArea_);
    linesRow->setContentsMargins(0, 0, 0, 0);
    linesPage->setLayout(linesRow);
    linesArea_->addWidget(linesPage);
    buildLinePanel(linesArea_);
    linesArea_->addWidget(line_.panel);
    layout->addWidget(linesArea_, 1);

    // Totals.
    auto* totals = new QHBoxLayout;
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
    onEnter(f.date, [this] {
        recomputeDueDate();
        fields_.terms->setFocus();
    });
    chainEnter({f.terms, f.due, f.salesperson}, f.reference);
    onEnter(f.reference, [this] {
        if (totals_.discount->isVisible()) totals_.discount->setFocus();
        else tools_.save->setFocus();
    });
    onEnter(totals_.discount, [this] {
        showTotals();
        tools_.save->setFocus();
    });
    return page;
}

void Tmobile_service::buildLinePanel(QWidget* parent)
{
    ItemPickerConfig pick;
    pick.optionTitle = QStringLiteral("ค้นหาโดย");
    pick.listTitles = {QStringLiteral("รหัสสินค้า"), QStringLiteral("ชื่อสินค้า")};
    pick.searchLabel = QStringLiteral("รหัสสินค้า ");
    pick.searchMaxLength = 15;
    pick.refreshButton = true;
    pick.exactCode = true;
    pick.notFoundText = QStringLiteral("ไม่พบข้อมูลนี้...");
    line_.picker = new ItemPicker(db_, pick, parent);

    LinePanelConfig panel;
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
    line_.panel = new LinePanel(panel, line_.picker, parent);
    line_.serial = line_.panel->field("edSerial");
    line_.detail = line_.panel->field("edDetail");
    line_.available = line_.panel->field("edAvailable");
    line_.warranty = line_.panel->field("edWarranty");
    line_.qty = line_.panel->field("edQty");
    line_.unit = line_.panel->field("edUnit");
    line_.price = line_.panel->field("edPrice");
    line_.discount = line_.panel->field("edDisc");
    auto* markers = new QWidget(line_.panel);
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
    line_.panel->addBelow(markers);

    connect(line_.picker, &ItemPicker::picked, this, &Tmobile_service::itemPicked);
    connect(line_.picker, &ItemPicker::notPicked, this, [this] {
        lineItem_.reset();
        doc_.setLineItemChosen(false);
    });
    connect(line_.picker, &ItemPicker::choiceChanged, this, [this] {
        line_.picker->searchText()->setPlaceholderText(line_.picker->byName() ? QStringLiteral("ชื่อสินค้า ")
                                                                             : QStringLiteral("รหัสสินค้า "));
    });
    connect(line_.panel, &LinePanel::saveClicked, this, &Tmobile_service::saveLine);
    connect(line_.panel, &LinePanel::cancelClicked, this, &Tmobile_service::closeLinePanel);
    // A sale's price follows the item again once the quantity is entered.
    connect(line_.qty, &QLineEdit::editingFinished, this, [this] {
        if (lineItem_ && trade_.kind.family == TradeFamily::Sale && doc_.line() != LineState::Browse)
            setTextWhole(line_.price, StockText(amount(*lineItem_, "PRO_SPRICE")));
    });
}

Tmobile_service::~Tmobile_service() { QuietChildren(this); }

QWidget* Tmobile_service::buildPartyPage()
{
    PartyPageWidgets& p = partyPage_;
    p.page = new QWidget(this);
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
    p.list = new KeysetModel(db_, {QStringLiteral("รหัส"), QStringLiteral("ชื่อ")}, this);
    p.grid = makeListView(p.page, "gridParties", p.list);
    attachKeysetView(p.grid, p.list);
    layout->addWidget(p.grid, 1);

    for (QRadioButton* r : {p.byCode, p.byName})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) partyChoiceChanged();
        });
    onEnter(p.text, [this] { partyEnter(); });
    auto copyRow = [this] {
        const int column = partyPage_.byName->isChecked() ? 1 : 0;
        partyPage_.text->setText(partyPage_.list->text(currentRowOf(partyPage_.grid), column));
    };
    connect(p.grid, &QTableView::clicked, this, copyRow);
    onEnter(p.grid, [this, copyRow] {
        copyRow();
        partyPage_.use->setFocus();
    });
    connect(p.use, &QPushButton::clicked, this, &Tmobile_service::usePartyRow);
    connect(p.cancel, &QPushButton::clicked, this, [this] {
        backToMain();
        fields_.partyCode->setFocus();
    });
    return p.page;
}

QWidget* Tmobile_service::buildSearchPage()
{
    SearchPageWidgets& s = searchPage_;
    s.page = new QWidget(this);
    s.page->setObjectName(QStringLiteral("searchPage"));
    auto* layout = new QVBoxLayout(s.page);
    auto* box = new QGroupBox(QStringLiteral("  ค้นหาโดย  "), s.page);
    auto* by = new QHBoxLayout(box);
    const QStringList choices = {QStringLiteral("เลขใบสำคัญ"), QStringLiteral("วันที่"), QStringLiteral("ชื่อ")};
    for (int i = 0; i < choices.size(); ++i) {
        auto* r = new QRadioButton(choices.at(i), box);
        r->setObjectName(QStringLiteral("rbSearchBy%1").arg(i));
        s.by << r;
        by->addWidget(r);
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on) searchChoiceChanged();
        });
    }
    layout->addWidget(box);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("ข้อมูลที่ค้นหา"), s.page));
    s.text = makeLineEdit(s.page, "edDocSearch", 100);
    s.back = makeButton(s.page, "btnSearchBack", QStringLiteral("กลับรายการหลัก"));
    s.back->setAutoDefault(true);
    row->addWidget(s.text, 1);
    row->addWidget(s.back);
    layout->addLayout(row);
    s.list = new KeysetModel(db_, {QStringLiteral("เลขใบสำคัญ"), QStringLiteral("วันที่"), QStringLiteral("ชื่อ")}, this);
    s.grid = makeListView(s.page, "gridDocuments", s.list);
    attachKeysetView(s.grid, s.list);
    layout->addWidget(s.grid, 1);
    onEnter(s.text, [this] { searchEnter(); });
    auto copyRow = [this] {
        int choice = 0;
        for (int i = 0; i < searchPage_.by.size(); ++i)
            if (searchPage_.by.at(i)->isChecked()) choice = i;
        searchPage_.text->setText(searchPage_.list->text(currentRowOf(searchPage_.grid), choice));
    };
    connect(s.grid, &QTableView::clicked, this, copyRow);
    onEnter(s.grid, copyRow);
    connect(s.back, &QPushButton::clicked, this, &Tmobile_service::searchBack);
    return s.page;
}

void Tmobile_service::bindCommands()
{
    doc_.bind(DocCommand::Navigate, {tools_.first, tools_.prior, tools_.next, tools_.last, tools_.refresh});
    doc_.bind(DocCommand::Search, tools_.search);
    doc_.bind(DocCommand::Add, tools_.add);
    doc_.bind(DocCommand::Edit, tools_.edit);
    doc_.bind(DocCommand::Delete, tools_.remove);
    doc_.bind(DocCommand::Save, tools_.save);
    doc_.bind(DocCommand::Cancel, tools_.cancel);
    doc_.bind(DocCommand::Close, tools_.close);
    doc_.bind(DocCommand::HeaderTools, {fields_.partySearch, fields_.terms, fields_.salesperson});
    doc_.bind(DocCommand::LineAdd, lineCommands_.add);
    doc_.bind(DocCommand::LineChange, {lineCommands_.edit, lineCommands_.remove});
    doc_.bind(DocCommand::LineSave, line_.panel->saveButton());
    doc_.bind(DocCommand::LineCancel, line_.panel->cancelButton());
    doc_.bind(DocCommand::LinesGrid, lineCommands_.grid);

    connect(tools_.add, &QPushButton::clicked, this, &Tmobile_service::addDocument);
    connect(tools_.edit, &QPushButton::clicked, this, &Tmobile_service::editDocument);
    connect(tools_.save, &QPushButton::clicked, this, &Tmobile_service::saveDocument);
    connect(tools_.cancel, &QPushButton::clicked, this, &Tmobile_service::cancelDocument);
    connect(tools_.remove, &QPushButton::clicked, this, &Tmobile_service::deleteDocument);
    connect(tools_.first, &QPushButton::clicked, this, [this] { moveDocument(-2); });
    connect(tools_.prior, &QPushButton::clicked, this, [this] { moveDocument(-1); });
    connect(tools_.next, &QPushButton::clicked, this, [this] { moveDocument(1); });
    connect(tools_.last, &QPushButton::clicked, this, [this] { moveDocument(2); });
    connect(tools_.refresh, &QPushButton::clicked, this, &Tmobile_service::refreshDocuments);
    connect(tools_.close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    connect(tools_.search, &QPushButton::clicked, this, &Tmobile_service::openSearchPage);
    for (QPushButton* b : {tools_.print1, tools_.print2, tools_.documentSet})
        connect(b, &QPushButton::clicked, this, [this, b] {
            if (refuse(DocCommand::DocumentTool)) return;
            // 1 the first print button, 2 the second (receipt), 0 the document set.
            const int command = b == tools_.print1 ? 1 : b == tools_.print2 ? 2 : 0;
            ShowTradePrintout(db_, current_, command, this);
        });
    connect(fields_.partySearch, &QPushButton::clicked, this, &Tmobile_service::openPartyPage);
    connect(lineCommands_.add, &QPushButton::clicked, this, &Tmobile_service::addLine);
    connect(lineCommands_.edit, &QPushButton::clicked, this, &Tmobile_service::editLine);
    connect(lineCommands_.remove, &QPushButton::clicked, this, &Tmobile_service::deleteLine);
    // The due date follows the date and the terms; the salesperson's code its name.
    connect(fields_.terms, &QComboBox::textActivated, this, [this] {
        if (doc_.header() == HeaderState::Browse) fields_.due->setFocus();
        else recomputeDueDate();
    });
    connect(fields_.salesperson, &QComboBox::activated, this, [this] {
        if (doc_.header() == HeaderState::Browse) fields_.reference->setFocus();
        else recomputeDueDate();
    });
}

// ---------------------------------------------------------------------------
// Opening and states

void Tmobile_service::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (activated_) return;
    activated_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(0, 0);
    pages_->setCurrentIndex(MainPage);
    ready();
    doc_.apply();
}

void Tmobile_service::closeEvent(QCloseEvent* e)
{
    if (doc_.isEntering() && !messages().question(DiscardEntryQuestion())) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void Tmobile_service::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && doc_.isEntering()) {
        closeWindow(this);
        return;
    }
    QWidget::keyPressEvent(e);
}

// The settings, the kind, the salespeople and the last document, read at
// the first activation; when the file was locked then, read again by the
// next command.
bool Tmobile_service::ready()
{
    if (ready_) return true;
    const DbResult<TradeSettings> settings = ReadTradeSettings(db_);
    if (!settings) {
        TellFailure(settings.failure());
        return false;
    }
    const TradeContext trade = TradeContextFor(TradeKindFor(shared().TradeMode, settings->vatRegistered), *settings);
    const DbResult<QString> last = LastTradeDocument(db_, trade);
    if (!last) {
        TellFailure(last.failure());
        return false;
    }
    settings_ = *settings;
    trade_ = trade;
    ready_ = true;
    applyKind();
    // The kind's print commands work on the document shown, while browsing.
    for (QPushButton* b : {tools_.print1, tools_.print2, tools_.documentSet})
        if (!b->text().isEmpty() && b->text() != QLatin1String("------")) doc_.bind(DocCommand::DocumentTool, b);
    loadSalespeople();
    showDocument(*last);
    return true;
}

void Tmobile_service::applyKind()
{
    const TradeKind& k = trade_.kind;
    setWindowTitle(k.windowTitle());
    fields_.partyCodeLabel->setText(k.partyCodeLabel());
    fields_.partyNameLabel->setText(k.partyNameLabel());
    fields_.salespersonLabel->setText(k.salespersonLabel());
    fields_.referenceLabel->setText(k.referenceLabel());
    const bool discount = k.showsHeaderDiscount();
    totals_.discountCaption->setVisible(discount);
    totals_.discount->setVisible(discount);
    for (QWidget* w : std::initializer_list<QWidget*>{totals_.beforeTaxCaption, totals_.beforeTax, totals_.taxCaption, totals_.tax})
        w->setVisible(k.vat);
    const std::pair<QPushButton*, QString> prints[] = {
        {tools_.print1, k.print1Caption()}, {tools_.print2, k.print2Caption()}, {tools_.documentSet, k.documentSetCaption()}};
    for (const auto& [button, caption] : prints) {
        button->setText(caption);
        button->setVisible(!caption.isEmpty());
    }
    // "------" marks a command the kind does not have: it stays disabled.
    for (QPushButton* b : {tools_.print1, tools_.print2, tools_.documentSet}) b->setEnabled(false);
}

bool Tmobile_service::refuse(DocCommand command, const QString& text)
{
    if (doc_.allows(command) && ready()) return false;
    if (!text.isEmpty()) messages().information(text);
    return true;
}

void Tmobile_service::applyFieldAccess()
{
    const HeaderState h = doc_.header();
    const bool entering = h == HeaderState::Adding || h == HeaderState::Editing;
    for (QLineEdit* e : {fields_.partyCode, fields_.date, fields_.reference, fields_.due, totals_.discount})
        e->setReadOnly(!entering);
    fields_.salesperson->setStyleSheet(entering ? QStringLiteral("QComboBox:focus { background: yellow; }") : QString());
    const char* colour = h == HeaderState::Adding ? "#1e63d6" : h == HeaderState::Editing ? "#1f9d3a" : "#f2c200";
    fields_.stateMarker->setStyleSheet(QStringLiteral("background: %1; border-radius: 7px;").arg(QLatin1String(colour)));
    lineCommands_.box->setVisible(!entering);
}

void Tmobile_service::loadSalespeople()
{
    const DbResult<QList<Salesperson>> people = ReadSalespeople(db_);
    if (!people) {
        TellFailure(people.failure());
        return;
    }
    salespeople_ = *people;
    const QString before = fields_.salesperson->currentText();
    fields_.salesperson->clear();
    for (const Salesperson& s : salespeople_) fields_.salesperson->addItem(s.name);
    const int at = fields_.salesperson->findText(before);
    fields_.salesperson->setCurrentIndex(at >= 0 ? at : (salespeople_.isEmpty() ? -1 : 0));
}

// ---------------------------------------------------------------------------
// Showing a document

void Tmobile_service::clearHeaderFields()
{
    for (QLineEdit* e : {fields_.partyCode, fields_.partyName, fields_.address1, fields_.address2, fields_.province,
                         fields_.zip, fields_.telephone, fields_.fax, fields_.number, fields_.date, fields_.due,
                         fields_.reference, totals_.discount})
        setTextWhole(e, QString());
    fields_.terms->setCurrentText(QString());
    party_.clear();
    header_.clear();
    lineRows_.clear();
    lineCommands_.grid->setRowCount(0);
    showTotals();
}

bool Tmobile_service::showDocument(const QString& number)
{
    if (number.isEmpty()) {
        clearHeaderFields();
        current_.clear();
        doc_.setHasDocument(false);
        return true;
    }
    // Every read first: a read that fails leaves the screen as it was.
    const DbResult<std::optional<QVariantMap>> header = ReadTradeHeader(db_, trade_, number);
    if (!header) {
        TellFailure(header.failure());
        return false;
    }
    if (!header->has_value()) return showDocument(QString());
    const QVariantMap& h = **header;
    const DbResult<QList<QVariantMap>> lines = ReadTradeLines(db_, trade_, number);
    if (!lines) {
        TellFailure(lines.failure());
        return false;
    }
    const DbResult<std::optional<QVariantMap>> party = ReadTradeParty(db_, trade_, text(h, "CUST_NO"));
    if (!party) {
        TellFailure(party.failure());
        return false;
    }
    clearHeaderFields();
    current_ = number;
    header_ = h;
    setTextWhole(fields_.number, number);
    setTextWhole(fields_.date, text(h, "INV_DATE"));
    setTextWhole(fields_.due, text(h, "DUE_DATE"));
    setTextWhole(fields_.reference, text(h, "REF_ORDER"));
    fields_.terms->setCurrentText(text(h, "CUST_CRE"));
    const int at = fields_.salesperson->findText(text(h, "SALE_NAME"));
    if (at >= 0) fields_.salesperson->setCurrentIndex(at);
    else fields_.salesperson->setCurrentText(text(h, "SALE_NAME"));
    setTextWhole(fields_.partyCode, text(h, "CUST_NO"));
    setTextWhole(fields_.partyName, text(h, "CUST_NAME"));
    // The address always comes from the party's own row.
    if (party->has_value()) fillParty(**party, false);
    setTextWhole(totals_.discount, StockText(amount(h, "DISCOUNT")));
    lineRows_ = *lines;
    showLines();
    doc_.setHasDocument(true);
    return true;
}

void Tmobile_service::fillParty(const QVariantMap& party, bool takeTerms)
{
    party_ = party;
    const std::pair<QLineEdit*, const char*> shown[] = {
        {fields_.partyCode, "CUST_NO"},  {fields_.partyName, "CUST_NAME"}, {fields_.address1, "CUST_ADD1"},
        {fields_.address2, "CUST_ADD2"}, {fields_.province, "CUST_ADD4"},  {fields_.zip, "CUST_ZIP"},
        {fields_.telephone, "CUST_TEL"}, {fields_.fax, "CUST_FAX"}};
    for (const auto& [edit, column] : shown) setTextWhole(edit, text(party, column));
    if (!takeTerms) return;
    fields_.terms->setCurrentText(text(party, "CUST_CRE"));
    const bool noDiscount = trade_.kind.digit == 2 || trade_.kind.digit == 4;
    setTextWhole(totals_.discount, noDiscount ? QStringLiteral("0") : StockText(amount(party, "CUST_DISC")));
    setTextWhole(fields_.reference, QString());
    recomputeDueDate();
    showTotals();
}

void Tmobile_service::showLines()
{
    QTableWidget* grid = lineCommands_.grid;
    grid->setRowCount(int(lineRows_.size()));
    const QString pattern = QStringLiteral("###,###,##0.00");
    for (int i = 0; i < lineRows_.size(); ++i) {
        const QVariantMap& l = lineRows_.at(i);
        const QStringList cells = {text(l, "PRO_NO"),
                                   text(l, "PRO_NAME"),
                                   FormatNumber(amount(l, "PRO_QTY"), pattern),
                                   text(l, "PRO_UNIT"),
                                   FormatNumber(amount(l, "UNIT_PRICE"), pattern),
                                   StockText(amount(l, "DISCOUNT")),
                                   FormatNumber(amount(l, "PRICE"), pattern),
                                   text(l, "WARN_DATE"),
                                   text(l, "ATTRIB2"),
                                   text(l, "ATTRIB")};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells.at(c));
            if (c == 2 || c == 4 || c == 5 || c == 6) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(i, c, item);
        }
    }
    if (!lineRows_.isEmpty() && grid->currentRow() < 0) grid->setCurrentCell(0, 0);
    showTotals();
}

double Tmobile_service::headerDiscount() const { return ReadNumber(totals_.discount->text()).value_or(0); }

void Tmobile_service::showTotals()
{
    const TradeTotals t = TradeTotalsFor(trade_.kind, trade_.pricesIncludeVat, AsTradeLineValues(lineRows_), headerDiscount());
    totals_.beforeTax->setText(money(t.beforeTax));
    totals_.tax->setText(money(t.tax));
    totals_.total->setText(money(t.grandTotal));
}

void Tmobile_service::recomputeDueDate()
{
    if (doc_.header() == HeaderState::Browse) return;
    const QString date = fields_.date->displayText();
    if (isRealDate(date))
        setTextWhole(fields_.due, DueDate(date, fields_.terms->currentText()));
}

void Tmobile_service::backToMain() { pages_->setCurrentIndex(MainPage); }

// ---------------------------------------------------------------------------
// The header

void Tmobile_service::addDocument()
{
    if (refuse(DocCommand::Add)) return;
    // A document that could never get a number is not begun.
    if (const NumberSlip slip = CheckDocumentHead(trade_.head); slip != NumberSlip::None) {
        tellNumberSlip(slip, trade_);
        return;
    }
    remembered_ = current_;
    doc_.setHeader(HeaderState::Adding);
    clearHeaderFields();
    fields_.salesperson->setCurrentIndex(-1);
    setTextWhole(fields_.number, QStringLiteral("TEMP") + QString::number(QRandomGenerator::global()->bounded(999999)));
    fields_.date->setText(TodayText());
    openPartyPage();
    partyPage_.byName->setChecked(true);
    partyPage_.text->setFocus();
}

void Tmobile_service::editDocument()
{
    if (refuse(DocCommand::Edit)) return;
    remembered_ = current_;
    doc_.setHeader(HeaderState::Editing);
    // The party of the document as stored, for a save without a new pick.
    party_ = {{QStringLiteral("CUST_NO"), header_.value(QStringLiteral("CUST_NO"))},
              {QStringLiteral("CUST_NAME"), header_.value(QStringLiteral("CUST_NAME"))},
              {QStringLiteral("CUST_CARD"), header_.value(QStringLiteral("CUST_CARD"))},
              {QStringLiteral("CUST_BIRTH"), header_.value(QStringLiteral("CUST_BIRTH"))}};
    fields_.salesperson->setFocus();
}

bool Tmobile_service::saveDocument()
{
    if (refuse(DocCommand::Save)) return false;
    const QString date = fields_.date->displayText();
    if (!isRealDate(date)) {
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
    const bool termsListed = CreditTerms().contains(terms);
    const bool hasParty = !fields_.partyCode->text().trimmed().isEmpty() && !text(party_, "CUST_NO").isEmpty();
    if (!termsListed) messages().information(QStringLiteral("กำหนดชำระ ไม่ถูกต้อง ไม่สามารถบันทึกได้"));
    if (!hasParty) messages().information(QStringLiteral("ขาดรายละเอียดลูกค้า ไม่สามรถบันทึกได้ "));
    if (!termsListed || !hasParty) {
        if (!termsListed) fields_.terms->setFocus();
        return false;
    }
    // The due date names the month of the bill group: it must be a real day.
    if (!isRealDate(fields_.due->displayText())) {
        messages().information(QStringLiteral("ข้อมูล วันครบชำระ ไม่ถูกต้อง ต้องเป็นวันที่ที่มีจริง รูปแบบ พ.ศ. เช่น 31/01/2545 ..."));
        fields_.due->setFocus();
        return false;
    }
    const QString typedDiscount = totals_.discount->text().trimmed();
    if (!typedDiscount.isEmpty() && !ReadNumber(typedDiscount)) {
        messages().information(QStringLiteral("กำลัง Initial ระบบ สำหรับข้อมูลเริ่มต้นเท่านั้น ..."));
        totals_.discount->setFocus();
        return false;
    }
    // Not below 0, and not above the value of the lines once there are lines.
    const double discount = ReadNumber(typedDiscount).value_or(0);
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
    for (const Salesperson& s : std::as_const(salespeople_))
        if (s.name.compare(seller, Qt::CaseInsensitive) == 0) {
            h.salespersonNo = s.number;
            break;
        }
    if (h.salespersonNo.isEmpty() && doc_.header() == HeaderState::Editing && text(header_, "SALE_NAME") == seller)
        h.salespersonNo = text(header_, "SALE_NO");
    h.salespersonName = seller;
    h.reference = fields_.reference->text();
    h.dueDate = fields_.due->displayText();
    h.terms = terms;
    h.discount = discount;

    const bool adding = doc_.header() == HeaderState::Adding;
    const TradeSaveResult r = adding ? InsertTradeDocument(db_, trade_, h) : UpdateTradeDocument(db_, trade_, remembered_, h);
    if (r.outcome == TradeSaveOutcome::Refused) {
        tellNumberSlip(r.slip, trade_);
        return false;
    }
    if (r.outcome == TradeSaveOutcome::Failed) {
        // The entry stays on the screen in its add or edit state, Save and Cancel offered.
        TellFailure(r.failure, LockedSaveFailedText());
        return false;
    }
    doc_.setHeader(HeaderState::Browse);
    if (!showDocument(r.number)) messages().information(QStringLiteral("ไม่พบข้อมูล"));
    return true;
}

void Tmobile_service::cancelDocument()
{
    if (refuse(DocCommand::Cancel)) return;
    backToMain();
    doc_.setHeader(HeaderState::Browse);
    const DbResult<QString> last = LastTradeDocument(db_, trade_);
    if (!last) TellFailure(last.failure());
    if (!last || !showDocument(*last)) showDocument(remembered_);
    fields_.partyCode->setFocus();
}

void Tmobile_service::deleteDocument()
{
    if (refuse(DocCommand::Delete)) return;
    if (!messages().question(QStringLiteral("การลบ จะลบใบสำคัญออกจากระบบ อาจทำให้เลขใบสำคัญกระโดดไม่ต่อเนื่องได้... "
                                            "ยืนยันการลบหรือไม่ ? ")))
        return;
    const QString hasLines = QStringLiteral("มีข้อมูลรายละเอียดอยู่ ต้องลบข้อมูลออกก่อน...");
    if (!lineRows_.isEmpty()) {
        messages().information(hasLines);
        return;
    }
    if (!messages().question(QStringLiteral("ยืนยันการลบใบสำคัญ .. "))) return;
    doc_.setHeader(HeaderState::Deleting);
    const TradeDeleteResult r = DeleteTradeDocument(db_, trade_, current_);
    doc_.setHeader(HeaderState::Browse);
    switch (r.outcome) {
    case TradeDeleteOutcome::Failed: TellFailure(r.failure, LockedSaveFailedText()); return;
    case TradeDeleteOutcome::HasLines: // lines saved meanwhile on another computer
        showDocument(current_);
        messages().information(hasLines);
        return;
    case TradeDeleteOutcome::Deleted: break;
    }
    const DbResult<QString> last = LastTradeDocument(db_, trade_);
    if (!last) {
        TellFailure(last.failure());
        showDocument(QString());
        return;
    }
    showDocument(*last);
}

void Tmobile_service::moveDocument(int step)
{
    if (refuse(DocCommand::Navigate)) return;
    DbResult<QString> to = QString();
    if (step == -2) to = FirstTradeDocument(db_, trade_);
    else if (step == 2) to = LastTradeDocument(db_, trade_);
    else if (!current_.isEmpty()) to = NeighbourTradeDocument(db_, trade_, current_, step);
    if (!to) {
        TellFailure(to.failure());
        return;
    }
    if (!to->isEmpty()) showDocument(*to);
}

void Tmobile_service::refreshDocuments()
{
    if (refuse(DocCommand::Navigate)) return;
    loadSalespeople();
    if (!current_.isEmpty()) {
        const DbResult<std::optional<QVariantMap>> header = ReadTradeHeader(db_, trade_, current_);
        if (!header) {
            TellFailure(header.failure());
            return;
        }
        if (header->has_value()) {
            showDocument(current_);
            return;
        }
    }
    moveDocument(2);
}

// ---------------------------------------------------------------------------
// The party

void Tmobile_service::openPartyPage()
{
    if (refuse(DocCommand::HeaderTools)) return;
    pages_->setCurrentIndex(PartyPage);
    if (!partyPage_.byName->isChecked()) partyPage_.byName->setChecked(true); // reads the list
    else partyChoiceChanged();
}

void Tmobile_service::partyChoiceChanged()
{
    const bool byName = partyPage_.byName->isChecked();
    const DbStatus read = partyPage_.list->openAtStart({.columns = QStringLiteral("cust_no, cust_name"),
                                                        .from = trade_.kind.partyTable(),
                                                        .lead = byName ? QStringLiteral("cust_name") : QString(),
                                                        .key = QStringLiteral("cust_no")});
    if (!read) TellFailure(read.failure());
    goToRow(partyPage_.grid, 0);
    partyPage_.text->clear();
    partyPage_.text->setFocus();
}

void Tmobile_service::partyEnter()
{
    const DbResult<int> row = partyPage_.list->seekPrefix(partyPage_.text->text());
    if (!row) {
        TellFailure(row.failure());
        return;
    }
    if (*row < 0) return;
    goToRow(partyPage_.grid, *row);
    if (partyPage_.byName->isChecked()) partyPage_.grid->setFocus();
    else partyPage_.use->setFocus();
}

bool Tmobile_service::usePartyRow()
{
    if (refuse(DocCommand::HeaderTools)) return false;
    const int row = currentRowOf(partyPage_.grid);
    const bool byName = partyPage_.byName->isChecked();
    const QString value = partyPage_.list->text(row, byName ? 1 : 0);
    const DbResult<std::optional<QVariantMap>> party =
        byName ? ReadTradePartyByName(db_, trade_, value) : ReadTradeParty(db_, trade_, value);
    if (!party) {
        TellFailure(party.failure()); // the page stays: the pick can be repeated
        return false;
    }
    backToMain();
    if (!party->has_value()) {
        messages().information(noParty);
        setTextWhole(fields_.partyCode, QString());
        fields_.partyCode->setFocus();
        return false;
    }
    fillParty(**party, true);
    if (trade_.kind.digit == 8) setTextWhole(totals_.discount, QStringLiteral("0"));
    showTotals();
    fields_.salesperson->setFocus();
    return true;
}

void Tmobile_service::enterPartyCode()
{
    const HeaderState h = doc_.header();
    if (h != HeaderState::Adding && h != HeaderState::Editing) return;
    const QString code = fields_.partyCode->text().trimmed();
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
    backToMain();
    fillParty(**party, true);
    fields_.salesperson->setFocus();
}

// ---------------------------------------------------------------------------
// The document search page

void Tmobile_service::openSearchPage()
{
    if (refuse(DocCommand::Search)) return;
    pages_->setCurrentIndex(SearchPage);
    for (QRadioButton* r : std::as_const(searchPage_.by)) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
    // The grid is empty until a choice is made.
    searchPage_.list->setQuery({.columns = QStringLiteral("inv_no, inv_date, cust_name"), .from = trade_.kind.headerTable(),
                                .key = QStringLiteral("inv_no")});
    searchPage_.text->clear();
    searchPage_.by.first()->setFocus();
}

void Tmobile_service::searchChoiceChanged()
{
    int choice = 0;
    for (int i = 0; i < searchPage_.by.size(); ++i)
        if (searchPage_.by.at(i)->isChecked()) choice = i;
    const TextRange head = PrefixRange(trade_.head);
    const QString leads[] = {QString(), QStringLiteral("inv_date"), QStringLiteral("cust_name")};
    const DbStatus read = searchPage_.list->openAtStart(
        {.columns = QStringLiteral("inv_no, inv_date, cust_name"), .from = trade_.kind.headerTable(),
         .where = QStringLiteral("inv_no >= :h and inv_no < :e"),
         .bindings = {{QStringLiteral("h"), head.from}, {QStringLiteral("e"), head.below}},
         .lead = leads[choice], .key = QStringLiteral("inv_no")});
    if (!read) TellFailure(read.failure());
    goToRow(searchPage_.grid, 0);
    searchPage_.text->clear();
    searchPage_.text->setFocus();
}

void Tmobile_service::searchEnter()
{
    int choice = 0;
    for (int i = 0; i < searchPage_.by.size(); ++i)
        if (searchPage_.by.at(i)->isChecked()) choice = i;
    const DbResult<int> row = searchPage_.list->seekPrefix(searchPage_.text->text());
    if (!row) {
        TellFailure(row.failure());
        return;
    }
    if (*row < 0) return;
    goToRow(searchPage_.grid, *row);
    searchPage_.text->setText(searchPage_.list->text(*row, choice));
    searchPage_.back->setFocus();
}

void Tmobile_service::searchBack()
{
    const QString number = searchPage_.list->text(currentRowOf(searchPage_.grid), 0);
    backToMain();
    if (number.isEmpty()) return;
    const DbResult<QString> found = TradeDocumentStartingWith(db_, trade_, number);
    if (!found) {
        TellFailure(found.failure());
        return;
    }
    if (!found->isEmpty()) showDocument(*found);
}

// ---------------------------------------------------------------------------
// Lines

void Tmobile_service::addLine()
{
    if (refuse(DocCommand::LineAdd, cannotAddLine)) return;
    const QString prefix = trade_.head.left(4);
    if (current_.isEmpty() || !current_.startsWith(prefix)) {
        messages().information(cannotAddLine);
        return;
    }
    doc_.beginLine(LineState::Adding, current_);
    lineItem_.reset();
    doc_.setLineItemChosen(false);
    line_.panel->open();
    linesArea_->setCurrentWidget(line_.panel);
    line_.picker->start(true);
    setTextWhole(line_.price, QStringLiteral("0"));
    setTextWhole(line_.discount, QStringLiteral("0"));
    line_.itemName->clear();
    line_.stockMarker->setText(trade_.kind.family == TradeFamily::Quotation ? QStringLiteral(" ยังไม่ปรับ Stock สินค้า")
                                                                           : QString());
    line_.vatMarker->setStyleSheet(QStringLiteral("background: white;"));
    line_.picker->searchText()->setFocus();
}

void Tmobile_service::showAvailable(const QString& itemCode, int lineAuto)
{
    const DbResult<double> available = AvailableForTradeLine(db_, trade_, itemCode, lineAuto);
    // Shown only; the save checks the stock again under the write lock.
    setTextWhole(line_.available, available ? StockText(*available) : QString());
    if (!available) TellFailure(available.failure());
}

// The item's price for the kind (buying price for goods received, selling
// price otherwise), its warranty term and the stock marker.
void Tmobile_service::showItemTerms(const QVariantMap& item)
{
    const bool buying = trade_.kind.family == TradeFamily::GoodsReceived;
    setTextWhole(line_.price, StockText(amount(item, buying ? "PRO_BPRICE" : "PRO_SPRICE")));
    setTextWhole(line_.warranty, text(item, "WARN_TERM"));
    line_.stockMarker->setText(QStringLiteral(" ปรับ Stock สินค้า"));
}

void Tmobile_service::itemPicked(const QVariantMap& item, bool fromSearchText)
{
    if (doc_.line() != LineState::Adding) return;
    lineItem_ = item;
    doc_.setLineItemChosen(true);
    line_.itemName->setText(text(item, "PRO_NAME"));
    setTextWhole(line_.qty, QStringLiteral("1"));
    setTextWhole(line_.unit, text(item, "PRO_UNIT"));
    showItemTerms(item);
    line_.vatMarker->setStyleSheet(amount(item, "TAX_RATE") > 0 ? QStringLiteral("background: red;")
                                                                : QStringLiteral("background: white;"));
    showAvailable(text(item, "PRO_NO"), 0);
    if (fromSearchText && line_.picker->byName()) line_.picker->list()->setFocus();
    else line_.serial->setFocus();
}

void Tmobile_service::editLine()
{
    if (refuse(DocCommand::LineChange)) return;
    if (lineRows_.isEmpty()) {
        messages().information(QStringLiteral("ไม่มีรายการให้แก้ไข..."));
        return;
    }
    const int row = lineCommands_.grid->currentRow();
    const QVariantMap line = lineRows_.at(row >= 0 && row < lineRows_.size() ? row : 0);
    const QString code = text(line, "PRO_NO");
    const DbResult<std::optional<QVariantMap>> item = ReadItem(db_, code);
    if (!item) {
        TellFailure(item.failure());
        return;
    }
    doc_.beginLine(LineState::Changing, current_, line.value(QStringLiteral("AUTO")), line);
    // An item since removed from the registry: the line keeps its own texts.
    lineItem_ = item->value_or(QVariantMap{{QStringLiteral("PRO_NO"), code},
                                           {QStringLiteral("PRO_NAME"), line.value(QStringLiteral("PRO_NAME"))},
                                           {QStringLiteral("PRO_UNIT"), line.value(QStringLiteral("PRO_UNIT"))},
                                           {QStringLiteral("CUT_STOCK"), line.value(QStringLiteral("CUT_STOCK"))},
                                           {QStringLiteral("TAX_RATE"), line.value(QStringLiteral("TAX_RATE"))},
                                           {QStringLiteral("PRO_SPRICE"), line.value(QStringLiteral("UNIT_PRICE"))},
                                           {QStringLiteral("PRO_BPRICE"), line.value(QStringLiteral("UNIT_PRICE"))}});
    doc_.setLineItemChosen(true);
    line_.panel->open();
    linesArea_->setCurrentWidget(line_.panel);
    line_.picker->start(true);
    line_.picker->standOn(code, true);
    line_.itemName->setText(text(line, "PRO_NAME"));
    setTextWhole(line_.serial, text(line, "ATTRIB"));
    setTextWhole(line_.detail, text(line, "ATTRIB2"));
    setTextWhole(line_.qty, StockText(amount(line, "PRO_QTY")));
    setTextWhole(line_.discount, StockText(amount(line, "DISCOUNT")));
    setTextWhole(line_.unit, text(line, "PRO_UNIT"));
    // The price and the warranty are the item's as they are now.
    showItemTerms(*lineItem_);
    showAvailable(code, line.value(QStringLiteral("AUTO")).toInt());
    line_.qty->setFocus();
}

bool Tmobile_service::saveLine()
{
    const LineSession session = doc_.lineSession();
    if (session.state == LineState::Browse || doc_.header() != HeaderState::Browse) return false;
    // The line belongs to the document it was started on, while it is shown.
    if (session.document != current_ || session.document.isEmpty()) {
        messages().information(cannotAddLine);
        return false;
    }
    if (!lineItem_ || line_.picker->searchText()->text().isEmpty()) {
        messages().information(QStringLiteral("ใส่รหัสสินค้าก่อน..."));
        line_.picker->searchText()->setFocus();
        return false;
    }
    // The item saved is the one the search text shows, not one picked before.
    if (!line_.picker->confirmShown()) return false;
    const std::optional<QList<double>> figures = ReadLineFigures(line_.qty, line_.price, line_.discount);
    if (!figures) return false;
    const QList<double>& values = *figures;
    const bool changing = session.state == LineState::Changing;
    const QVariantMap& item = *lineItem_;
    const QString lineTable = trade_.kind.lineTable();
    TradeLineInput in;
    in.itemCode = text(item, "PRO_NO");
    in.itemName = changing ? text(session.original, "PRO_NAME") : text(item, "PRO_NAME").left(columnWidth(lineTable, "PRO_NAME"));
    in.unit = changing ? text(session.original, "PRO_UNIT") : text(item, "PRO_UNIT");
    in.serial = line_.serial->text();
    in.detail = line_.detail->text();
    in.warrantyDate = WarrantyEndDate(TodayText(), line_.warranty->text());
    in.trackedItem = text(item, "CUT_STOCK") == QLatin1String("1");
    in.quantity = values[0];
    in.unitPrice = values[1];
    in.discount = values[2];
    in.taxRate = amount(item, "TAX_RATE");
    const TradeLineResult r = SaveTradeLine(db_, trade_, session.document, in, changing ? session.lineKey.toInt() : 0);
    switch (r.outcome) {
    case TradeLineOutcome::NotEnoughStock:
        setTextWhole(line_.available, StockText(r.available));
        messages().information(QStringLiteral("จำนวนไม่พอ..."));
        line_.qty->setFocus();
        return false;
    case TradeLineOutcome::Failed:
        TellFailure(r.failure, LockedSaveFailedText()); // the panel stays open
        return false;
    case TradeLineOutcome::Saved: break;
    }
    closeLinePanel();
    return true;
}

void Tmobile_service::closeLinePanel()
{
    if (doc_.line() == LineState::Browse) return;
    doc_.endLine();
    lineItem_.reset();
    linesArea_->setCurrentIndex(0);
    line_.panel->hide();
    showDocument(current_);
    lineCommands_.grid->setFocus();
}

void Tmobile_service::deleteLine()
{
    if (refuse(DocCommand::LineChange)) return;
    if (lineRows_.isEmpty()) {
        messages().information(QStringLiteral("ไม่มีรายการให้ลบ..."));
        return;
    }
    const int row = lineCommands_.grid->currentRow();
    if (row < 0 || row >= lineRows_.size()) return;
    if (!messages().question(QStringLiteral("ต้องการลบข้อมูลนี้ ?"))) return;
    const TradeLineResult r = DeleteTradeLine(db_, trade_, current_, lineRows_.at(row).value(QStringLiteral("AUTO")).toInt());
    switch (r.outcome) {
    case TradeLineOutcome::NotEnoughStock: messages().information(QStringLiteral("จำนวนไม่พอ...")); return;
    case TradeLineOutcome::Failed: TellFailure(r.failure, LockedSaveFailedText()); return;
    case TradeLineOutcome::Saved: break;
    }
    showDocument(current_);
}
