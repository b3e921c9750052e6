/*
 * Prints barcode sheets for a product. The item tab lists product rows by code or by name; a
 * clicked or sought row fills the read-only code and name fields and both previews. Each sheet tab
 * holds position ticks and one print button per symbology. Printing checks the code for the
 * symbology and both offsets, then builds a BarcodeLabelRequest from the options and that sheet's
 * ticks and opens a print preview of BarcodeLabelDocument. The first showing ticks every position
 * and loads the list. Toggling the search order reloads the list, and toggling the automatic
 * thirteenth digit recomputes the code of the current row.
 */
#include "labels/barcodescreen.h"

#include "platform/barcode/barcodewidget.h"
#include "registries/items.h"
#include "platform/print/printpreview.h"
#include "platform/ui/failures.h"
#include "platform/ui/keysetmodel.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A titled choice of radio buttons side by side; the first named is chosen
// unless `chosen` says otherwise. Gives the buttons in order.
QList<QRadioButton*> choice(QWidget* parent, QVBoxLayout* into, const QString& title,
                            const QList<std::pair<const char*, QString>>& options, int chosen)
{
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    QList<QRadioButton*> out;
    for (const auto& [name, caption] : options) {
        auto* r = new QRadioButton(caption, box);
        r->setObjectName(QString::fromLatin1(name));
        row->addWidget(r);
        out << r;
    }
    // `chosen` must index one of the options. It is checked before any handler is connected, so no
    // slot runs here.
    out.at(chosen)->setChecked(true);
    into->addWidget(box);
    return out;
}

// The index is the enum's value (A4 0, A9 1, A10 2); sheets_ and positions() are indexed by it.
int sheetIndex(BarcodeSheetKind kind) { return int(kind); }

} // namespace

BarcodeLabelsScreen::BarcodeLabelsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tprint_barcode_product"));
    setWindowTitle(QStringLiteral(" สร้างรหัสบาร์โค๊ดเอง"));
    auto* outer = new QHBoxLayout(this);

    // Left: the previews, the item, the options.
    auto* leftSide = new QVBoxLayout;
    auto* preview = new QGroupBox(this);
    auto* previewLayout = new QFormLayout(preview);
    ean_ = new BarcodeWidget(Symbology::Ean13, preview);
    ean_->setObjectName(QStringLiteral("previewEan13"));
    code128_ = new BarcodeWidget(Symbology::Code128, preview);
    code128_->setObjectName(QStringLiteral("previewCode128"));
    previewLayout->addRow(QStringLiteral("Ean13"), ean_);
    previewLayout->addRow(QStringLiteral("Code128"), code128_);
    // Both fields are read-only: they change only through chooseRow, and print and request read
    // from them.
    code_ = makeLineEdit(preview, "edCode", 15);
    code_->setReadOnly(true);
    name_ = makeLineEdit(preview, "edName", 25);
    name_->setReadOnly(true);
    previewLayout->addRow(QStringLiteral("รหัสสินค้า"), code_);
    previewLayout->addRow(QStringLiteral("ชื่อสินค้า"), name_);
    leftSide->addWidget(preview);
    const QList<QRadioButton*> digit = choice(this, leftSide, QStringLiteral(" กำหนดรหัสหลักที่ 13 อัตโนมัติ"),
                                              {{"rbAutoDigitOff", QStringLiteral("ไม่กำหนด")},
                                               {"rbAutoDigitOn", QStringLiteral("กำหนด")}},
                                              0);
    // Only the "on" button is kept; the "off" button, chosen at the start, counts as its being
    // unchecked.
    autoDigit_ = digit.at(1);
    rules_ = choice(this, leftSide, QStringLiteral("  พิมพ์เส้น  "),
                    {{"rbRulesOff", QStringLiteral("ไม่พิมพ์")}, {"rbRulesOn", QStringLiteral("พิมพ์")}}, 0)
                 .at(1);
    names_ = choice(this, leftSide, QStringLiteral("  พิมพ์ชื่อสินค้า  "),
                    {{"rbNamesOff", QStringLiteral("ไม่พิมพ์")}, {"rbNamesOn", QStringLiteral("พิมพ์")}}, 0)
                 .at(1);
    // Centre is chosen at the start. Only left and right are kept, and request treats neither
    // being checked as centre.
    const QList<QRadioButton*> align = choice(this, leftSide, QStringLiteral("  ตำแหน่งพิมพ์  "),
                                              {{"rbAlignLeft", QStringLiteral("ชิดซ้าย")},
                                               {"rbAlignCentre", QStringLiteral("ตรงกลาง")},
                                               {"rbAlignRight", QStringLiteral("ชิดขวา")}},
                                              1);
    alignLeft_ = align.at(0);
    alignRight_ = align.at(2);
    auto* printer = new QGroupBox(QStringLiteral("  การตั้งค่าเครื่องพิมพ์  "), this);
    auto* printerForm = new QFormLayout(printer);
    top_ = makeLineEdit(printer, "edTop", 3);
    left_ = makeLineEdit(printer, "edLeft", 3);
    // The starting offsets, 2 and 6 mm, are the same as BarcodeLabelRequest's defaults.
    top_->setText(QStringLiteral("2"));
    left_->setText(QStringLiteral("6"));
    printerForm->addRow(QStringLiteral("ระยะกั้นบน (Top)"), top_);
    printerForm->addRow(QStringLiteral("ระยะกั้นซ้าย (Left)"), left_);
    leftSide->addWidget(printer);
    leftSide->addStretch(1);
    outer->addLayout(leftSide);

    // Right: the item page and one page per sheet.
    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    auto* itemPage = new QWidget(pages_);
    auto* itemLayout = new QVBoxLayout(itemPage);
    // The list opens ordered by name (index 1); only the by-code button is kept, and its checked
    // state is byCode().
    const QList<QRadioButton*> by = choice(itemPage, itemLayout, QStringLiteral("  ค้นหาโดย  "),
                                           {{"rbSearchByCode", QStringLiteral("รหัส")},
                                            {"rbSearchByName", QStringLiteral("ชื่อ")}},
                                           1);
    searchByCode_ = by.at(0);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(new QLabel(QStringLiteral("ต้องการค้นหา"), itemPage));
    search_ = makeLineEdit(itemPage, "edSearch");
    searchRow->addWidget(search_, 1);
    itemLayout->addLayout(searchRow);
    items_ = new KeysetModel(db_, {QStringLiteral("รหัส"), QStringLiteral("ชื่อ")}, this);
    grid_ = makeListView(itemPage, "gridItems", items_);
    attachKeysetView(grid_, items_);
    itemLayout->addWidget(grid_, 1);
    pages_->addTab(itemPage, QStringLiteral("ข้อมูลสินค้า    "));

    struct SheetPage {
        BarcodeSheetKind kind;
        QString tab, heading;
    };
    const SheetPage sheetPages[] = {
        {BarcodeSheetKind::A4, QStringLiteral("พิมพ์ขนาด A4 "), QStringLiteral("กระดาษหรือสติกเกอร์แผ่น ขนาด A4 ")},
        {BarcodeSheetKind::A9, QStringLiteral("พิมพ์ขนาด A9 "), QStringLiteral("ป้ายสติกเกอร์อเนกประสงค์ ขนาด A4 / A9")},
        {BarcodeSheetKind::A10, QStringLiteral("พิมพ์ขนาด A10"), QStringLiteral("ป้ายสติกเกอร์อเนกประสงค์ ขนาด A10")},
    };
    for (const SheetPage& p : sheetPages) {
        const QString sheet = BarcodeSheetName(p.kind);
        auto* page = new QWidget(pages_);
        page->setObjectName(QStringLiteral("page") + sheet);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(new QLabel(p.heading, page));
        auto* box = new QGroupBox(QStringLiteral("กำหนดตำแหน่งที่พิมพ์"), page);
        auto* boxLayout = new QVBoxLayout(box);
        // Three columns and positions divided by three rows: 10 rows on A4 and A9, 8 on A10. Each
        // check box's name starts with "cb" and the sheet's name, e.g. "cbA10_".
        auto* panel = new LabelSheetPanel(3, BarcodeSheetPositions(p.kind) / 3, QStringLiteral("cb%1_").arg(sheet), box);
        panel->setObjectName(QStringLiteral("positions") + sheet);
        boxLayout->addWidget(panel);
        layout->addWidget(box, 1);
        sheets_[sheetIndex(p.kind)] = panel;
        auto* buttons = new QHBoxLayout;
        for (const Symbology s : {Symbology::Ean13, Symbology::Code128}) {
            const QString symbol = s == Symbology::Ean13 ? QStringLiteral("EAN13") : QStringLiteral("Code128");
            // Names follow the sheet and symbology, e.g. "btnA4EAN13" or "btnA10Code128".
            QPushButton* b = makeButton(page, QStringLiteral("btn%1%2").arg(sheet, symbol).toLatin1().constData(),
                                        QStringLiteral("พิมพ์ %1 %2").arg(sheet, symbol));
            b->setAutoDefault(true);
            // The kind and symbology are captured by value, so each button prints its own pair.
            connect(b, &QPushButton::clicked, this, [this, kind = p.kind, s] { print(kind, s); });
            buttons->addWidget(b);
        }
        layout->addLayout(buttons);
        pages_->addTab(page, p.tab);
    }
    // Two more tabs with empty pages, added disabled.
    for (const QString& tab : {QStringLiteral("พิมพ์ขนาด A12"), QStringLiteral("พิมพ์ขนาด A15")}) {
        auto* page = new QWidget(pages_);
        const int index = pages_->addTab(page, tab);
        pages_->setTabEnabled(index, false);
    }
    outer->addWidget(pages_, 1);
    QPushButton* close = makeButton(this, "btnClose", QStringLiteral("เลิก"));
    close->setAutoDefault(true);
    // Added after the stretch, so the close button sits at the foot of the left column.
    leftSide->addWidget(close);
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });

    // Only the by-code button is connected; it toggles on every change between code and name, so
    // each change reloads the list once.
    connect(searchByCode_, &QRadioButton::toggled, this, [this] { loadItems(); });
    onEnter(search_, [this] { searchItems(); });
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        // The search text takes the clicked row's code when ordered by code, else its name.
        search_->setText(items_->text(i.row(), byCode() ? 0 : 1));
        chooseRow(i.row());
    });
    // Toggling either way recomputes the shown code from the grid's current row; chooseRow ignores
    // a row out of range.
    connect(autoDigit_, &QRadioButton::toggled, this, [this] { chooseRow(currentRowOf(grid_)); });
    resize(1100, 640);
}

BarcodeLabelsScreen::~BarcodeLabelsScreen() { QuietChildren(this); }

void BarcodeLabelsScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first showing ticks and loads; later showings keep the ticks and the list as they
    // were left.
    if (loaded_) return;
    loaded_ = true;
    pages_->setCurrentIndex(0);
    for (LabelSheetPanel* p : sheets_) p->setAllTicked(true);
    loadItems();
}

bool BarcodeLabelsScreen::byCode() const { return searchByCode_->isChecked(); }

void BarcodeLabelsScreen::loadItems()
{
    // By code no lead column is given, so the list runs in pro_no order alone; by name pro_name
    // leads, with pro_no as the key.
    const DbStatus read = items_->openAtStart({.columns = QStringLiteral("pro_no, pro_name"),
                                                .from = QStringLiteral("product"),
                                                .lead = byCode() ? QString() : QStringLiteral("pro_name"),
                                                .key = QStringLiteral("pro_no")});
    // A failed read is told, but row 0 is still chosen; on an empty list chooseRow changes
    // nothing.
    if (!read) TellFailure(read.failure());
    goToRow(grid_, 0);
    chooseRow(0);
    search_->setFocus();
}

void BarcodeLabelsScreen::searchItems()
{
    const DbResult<int> row = items_->seekPrefix(search_->text());
    if (!row) {
        TellFailure(row.failure());
        return;
    }
    // A negative row means no row begins with the text: the chosen item stays.
    if (*row < 0) return;
    goToRow(grid_, *row);
    chooseRow(*row);
}

void BarcodeLabelsScreen::chooseRow(int row)
{
    if (row < 0 || row >= items_->rowCount()) return;
    itemCode_ = items_->text(row, 0);
    QString code = itemCode_;
    setTextWhole(name_, items_->text(row, 1));
    // The previews get the item's own code. Only code_ may carry the computed thirteenth digit,
    // and printing reads code_.
    ean_->setText(code);
    code128_->setText(code);
    if (autoDigit_->isChecked()) code = WithEan13CheckDigit(code);
    setTextWhole(code_, code);
}

BarcodeLabelRequest BarcodeLabelsScreen::request(BarcodeSheetKind kind) const
{
    BarcodeLabelRequest r;
    r.code = code_->text();
    r.name = name_->text();
    // value_or(0) matters only to a direct call of request: print refuses an offset that does not
    // read before it builds the request.
    r.top = ReadOffsetMm(top_->text()).value_or(0);
    r.left = ReadOffsetMm(left_->text()).value_or(0);
    r.rules = rules_->isChecked();
    r.names = names_->isChecked();
    r.nameAlignment = alignLeft_->isChecked() ? Qt::AlignLeft : alignRight_->isChecked() ? Qt::AlignRight : Qt::AlignHCenter;
    // The ticks of the printed sheet's own panel, position 1 first.
    r.printed = sheets_[sheetIndex(kind)]->ticked();
    return r;
}

LabelSheetPanel* BarcodeLabelsScreen::positions(BarcodeSheetKind kind) const { return sheets_[sheetIndex(kind)]; }

bool BarcodeLabelsScreen::print(BarcodeSheetKind kind, Symbology symbology)
{
    // The code checked is the shown one, with the automatic digit when it is on. A problem is
    // told, and nothing is previewed.
    const QString problem = BarcodeCodeProblem(symbology, code_->text());
    if (!problem.isEmpty()) {
        messages().information(problem);
        return false;
    }
    // Top is checked before left. The first offset that does not read is told, focused and
    // selected, and printing stops.
    for (QLineEdit* offset : {top_, left_}) {
        if (!ReadOffsetMm(offset->text())) {
            messages().information(QStringLiteral("ระยะกั้นต้องเป็นตัวเลข (มิลลิเมตร) ตั้งแต่ 0 ถึง 100 ..."));
            offset->setFocus();
            offset->selectAll();
            return false;
        }
    }
    showPrintPreview(BarcodeLabelDocument(request(kind), kind, symbology), this);
    return true;
}
