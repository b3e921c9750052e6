/*
 * Searches the product table by one of six options and shows the matches in a list that loads as
 * it scrolls, with the on-hand balances laid over it; the screen can also print or export the
 * whole result. searchCondition turns the option and text into a LIKE condition. ItemSearchQuery
 * wraps that condition for the KeysetModel, and ReadItemList runs the same condition again as one
 * plain select for the printout, the CSV file and the spreadsheet. The balances come from a
 * StockTable that is read when the screen is built, and read again by ensureSums if that first
 * read failed; ItemBalanceModel puts them in column 2. shown_ holds the last search that
 * succeeded, so print and export read what is listed even if the options were changed afterwards.
 */
#include "reports/itemsearch.h"

#include "app/sharedstate.h"
#include "data/numbers.h"
#include "data/textexport.h"
#include "platform/print/printpreview.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Used both for the balance column of the grid and for the balance fields of the printout.
const QString BalancePattern = QStringLiteral("###,###,##0.00");
// ReadItemList and ItemBalanceModel depend on this order: 0 is the code, 2 is PRO_TOTAL, and 5 and
// 6 are the prices, which the grid hides.
const QString ListedColumns = QStringLiteral("PRO_NO, PRO_NAME, PRO_TOTAL, PRO_UNIT, PRO_GROUP, PRO_BPRICE, PRO_SPRICE");

// The search's condition and its parameter (the text as the option wants it).
std::pair<QString, QVariantMap> searchCondition(const ItemSearch& s)
{
    // Every option binds the same parameter name. Options 1 and 3 match from the start of the
    // text; options 2, 4 and 5 match anywhere in it. For example, option 2 with "para" binds
    // "%para%".
    const QString p = QStringLiteral("mspr_no");
    switch (s.option) {
    case 1: return {QStringLiteral("PRO_NAME like :mspr_no"), {{p, s.text + QLatin1Char('%')}}};
    case 2: return {QStringLiteral("PRO_NAME like :mspr_no"), {{p, QLatin1Char('%') + s.text + QLatin1Char('%')}}};
    case 3: return {QStringLiteral("PRO_NO like :mspr_no"), {{p, s.text + QLatin1Char('%')}}};
    case 4: return {QStringLiteral("PRO_NO like :mspr_no"), {{p, QLatin1Char('%') + s.text + QLatin1Char('%')}}};
    case 5: return {QStringLiteral("PRO_GROUP like :mspr_no"), {{p, QLatin1Char('%') + s.text + QLatin1Char('%')}}};
    default: break;
    }
    // Option 6, or any other number, gives no condition and no bindings, which lists the whole
    // table; ReadItemList then leaves out the where clause.
    return {};
}

// Doubles each quote and wraps the field in quotes. For example, ab"c becomes "ab""c".
QString csvValue(QString text)
{
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A null price becomes an empty quoted field rather than a zero.
QString csvNumber(const QVariant& v) { return csvValue(v.isNull() ? QString() : StockText(v.toDouble())); }

} // namespace

QStringList ItemSearchOptions()
{
    // The position plus one is the option number, so this order must match searchCondition and
    // ItemSearchLabel.
    return {QStringLiteral("1. ชื่อ"),        QStringLiteral("2. ส่วนของชื่อ"), QStringLiteral("3. รหัส"),
            QStringLiteral("4. ส่วนของรหัส"), QStringLiteral("5. กลุ่ม"),       QStringLiteral("6. ทั้งหมด")};
}

QString ItemSearchLabel(int option)
{
    switch (option) {
    case 1: return QStringLiteral("ชื่อสินค้า ที่ต้องการค้นหา");
    case 2: return QStringLiteral("ส่วนหนึ่งของชื่อสินค้า ที่ต้องการค้นหา");
    case 3: return QStringLiteral("รหัสสินค้า ที่ต้องการค้นหา");
    case 4: return QStringLiteral("ส่วนหนึ่งของรหัสสินค้า ที่ต้องการค้นหา");
    case 5: return QStringLiteral("กลุ่มสินค้า ที่ต้องการค้นหา");
    default: break;
    }
    // Any option outside 1 to 5 gets this label, which matches the empty condition of
    // searchCondition.
    return QStringLiteral("สินค้าทั้งหมด");
}

KeysetQuery ItemSearchQuery(const ItemSearch& search)
{
    const auto [where, bindings] = searchCondition(search);
    KeysetQuery q;
    q.columns = ListedColumns;
    q.from = QStringLiteral("product");
    q.where = where;
    q.bindings = bindings;
    // By name: the (name, code) index; by code: the key.
    if (!search.byCode) q.lead = QStringLiteral("PRO_NAME");
    // The code is always the key, so items that share a name still have a fixed order.
    q.key = QStringLiteral("PRO_NO");
    return q;
}

DbResult<StockTable> ReadItemSearchSums(const Connection& c)
{
    return StockTable::read(c, StockMeasure::OnHand);
}

DbResult<QList<ItemListRow>> ReadItemList(const Connection& c, const ItemSearch& search, const StockTable& sums)
{
    const KeysetQuery q = ItemSearchQuery(search);
    QString sql = QStringLiteral("select ") + q.columns + QStringLiteral(" from product");
    if (!q.where.isEmpty()) sql += QStringLiteral(" where ") + q.where;
    // Mirrors the keyset ordering (name then code, or code alone), so the printout and the exports
    // follow the order of the grid.
    sql += search.byCode ? QStringLiteral(" order by PRO_NO") : QStringLiteral(" order by PRO_NAME, PRO_NO");
    const auto table = FetchValueTable(c, sql, q.bindings);
    if (!table) return table.failure();
    QList<ItemListRow> out;
    out.reserve(table->rows.size());
    for (const QVariantList& r : table->rows) {
        ItemListRow row;
        row.code = r.value(0).toString();
        row.name = r.value(1).toString();
        // Passes the code and the raw PRO_TOTAL, just as ItemBalanceModel::balance does, so the
        // list and the printout show the same figure.
        row.balance = sums.stock(row.code, r.value(2));
        row.unit = r.value(3).toString();
        row.group = r.value(4).toString();
        row.buyPrice = r.value(5);
        row.salePrice = r.value(6);
        out.append(row);
    }
    return out;
}

PageDocument ItemListDocument(const QList<ItemListRow>& rows)
{
    const QString title = QStringLiteral("ทะเบียนค่าตรวจ - รักษา - ยา - เวชภัณฑ์");
    // Letter paper is 215.9 mm wide; taking off the two 10 mm margins leaves 195.9 mm.
    const double width = 215.9 - 20;
    ReportDefinition def;
    def.caption = title;
    def.paper = ReportPaper::letter();
    def.margins = {10, 10, 10, 10};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};

    ReportBand& h = def.pageHeader;
    h.height = 16;
    h.label(0, 0, title, width).centre().bold().size(18).named(QStringLiteral("title"));
    h.special(width - 30, 8.5, 30, SpecialField::PrintDate).right().named(QStringLiteral("printDate"));

    ReportBand& ch = def.columnHeader;
    ch.height = 8;
    ch.hline(0, 0, width);
    ch.label(0, 1, QStringLiteral("ที่"), 10).rightAt(10).bold().named(QStringLiteral("hNo"));
    ch.label(13, 1, QStringLiteral("รหัส")).bold().named(QStringLiteral("hCode"));
    ch.label(45, 1, QStringLiteral("รายการ")).bold().named(QStringLiteral("hName"));
    ch.label(0, 1, QStringLiteral("จำนวนคงเหลือ"), 30).rightAt(150).bold().named(QStringLiteral("hBalance"));
    ch.label(152, 1, QStringLiteral("หน่วยนับ"), 24).centre().bold().named(QStringLiteral("hUnit"));
    ch.label(0, 1, QStringLiteral("กลุ่ม"), 18).rightAt(width).bold().named(QStringLiteral("hGroup"));
    ch.hline(0, 7, width);

    ReportBand& d = def.detail;
    d.height = 6;
    d.special(0, 0, 10, SpecialField::RowNumber).rightAt(10).named(QStringLiteral("no"));
    d.field(13, 0, 31, QStringLiteral("PRO_NO")).named(QStringLiteral("code"));
    d.field(45, 0, 74, QStringLiteral("PRO_NAME")).named(QStringLiteral("name"));
    d.field(0, 0, 30, QStringLiteral("BALANCE")).rightAt(150).pattern(BalancePattern).named(QStringLiteral("balance"));
    d.field(152, 0, 24, QStringLiteral("PRO_UNIT")).centre().named(QStringLiteral("unit"));
    d.field(0, 0, 18, QStringLiteral("PRO_GROUP")).rightAt(width).named(QStringLiteral("group"));

    ReportBand& s = def.summary;
    s.height = 9;
    s.hline(0, 0.5, width);
    s.label(100, 1.5, QStringLiteral("รวม")).bold().named(QStringLiteral("totalLabel"));
    // Unlike the fee reports, the engine adds up BALANCE over the whole report, so the total
    // always matches the rows that were laid out.
    s.sum(0, 1.5, 40, QStringLiteral("BALANCE"), SumScope::Report).rightAt(150).pattern(BalancePattern).bold().named(QStringLiteral("total"));
    s.hline(0, 8, width);

    ReportBand& f = def.pageFooter;
    f.height = 8;
    f.hline(0, 0.5, width);
    f.label(width - 22, 1.5, QStringLiteral("หน้า")).named(QStringLiteral("pageLabel"));
    f.special(width - 12, 1.5, 12, SpecialField::PageNumber).right().named(QStringLiteral("page"));

    // Only five fields are copied; the prices are not part of the printout.
    ReportRows data;
    data.reserve(rows.size());
    for (const ItemListRow& r : rows) {
        ReportRow row;
        row.setValue(QStringLiteral("PRO_NO"), r.code);
        row.setValue(QStringLiteral("PRO_NAME"), r.name);
        row.setValue(QStringLiteral("BALANCE"), r.balance);
        row.setValue(QStringLiteral("PRO_UNIT"), r.unit);
        row.setValue(QStringLiteral("PRO_GROUP"), r.group);
        data.append(row);
    }
    return layoutReport(def, data);
}

QStringList ItemListExportLines(const QList<ItemListRow>& rows)
{
    // The file starts with a marker line and a blank line, then the heading line; each row after
    // that follows the heading's column order.
    QStringList lines{QStringLiteral("<Quorvex Velinka 4.0>"), QString(),
                      QStringLiteral("รหัส , ชื่อ , กลุ่ม , ราคาซื้อ , ราคาขาย , คงเหลือ , หน่วยนับ  ")};
    for (const ItemListRow& r : rows)
        lines << QStringList{csvValue(r.code),      csvValue(r.name),       csvValue(r.group),
                             csvNumber(r.buyPrice), csvNumber(r.salePrice), csvValue(StockText(r.balance)),
                             csvValue(r.unit)}
                     .join(QLatin1Char(','));
    // Two lines holding a single space close the file.
    lines << QStringLiteral(" ") << QStringLiteral(" ");
    return lines;
}

QString ItemListExportName() { return QStringLiteral("Report_Product.csv"); }
// The name is added with no separator, so DataFolder has to end with its own.
QString ItemListExportFile() { return shared().DataFolder + ItemListExportName(); }

SheetTable ItemListSheet(const QList<ItemListRow>& rows)
{
    SheetTable table;
    table.name = QStringLiteral("ทะเบียนค่าตรวจ - รักษา - ยา - เวชภัณฑ์");
    table.addColumn(QStringLiteral("รหัส"));
    table.addColumn(QStringLiteral("ชื่อ"));
    table.addColumn(QStringLiteral("กลุ่ม"));
    // The prices are typed as money, and the balance as a number with two decimals, unlike the
    // text file where every field is quoted.
    table.addColumn(QStringLiteral("ราคาซื้อ"), CellKind::Money);
    table.addColumn(QStringLiteral("ราคาขาย"), CellKind::Money);
    table.addColumn(QStringLiteral("คงเหลือ"), CellKind::Number, 2);
    table.addColumn(QStringLiteral("หน่วยนับ"));
    for (const ItemListRow& r : rows) table.rows << QVariantList{r.code, r.name, r.group, r.buyPrice, r.salePrice, r.balance, r.unit};
    return table;
}

// The spreadsheet's path is derived from the CSV path, so both files land in the same folder.
QString ItemListSheetFile() { return SpreadsheetPathFor(ItemListExportFile()); }

// --- The list's model ---------------------------------------------------------

ItemBalanceModel::ItemBalanceModel(KeysetModel* source, QObject* parent) : QIdentityProxyModel(parent), source_(source)
{
    // The proxy passes every column through unchanged except the balance column, which data()
    // replaces.
    setSourceModel(source);
}

// Reads the code from column 0 and the raw PRO_TOTAL from column 2 of the keyset source, for
// whatever row is currently loaded.
double ItemBalanceModel::balance(int row) const { return sums_.stock(source_->text(row, 0), source_->value(row, 2)); }

QVariant ItemBalanceModel::data(const QModelIndex& index, int role) const
{
    // Only the display text and the alignment of column 2 are replaced; every other role of that
    // column still comes from the source.
    if (index.isValid() && index.column() == 2) {
        if (role == Qt::DisplayRole) return FormatNumber(balance(index.row()), BalancePattern);
        if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return QIdentityProxyModel::data(index, role);
}

// --- The screen ---------------------------------------------------------------

ItemSearchScreen::ItemSearchScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Tfind_product_code"));
    setWindowTitle(QStringLiteral(" ทะเบียนค่าตรวจ - รักษา - ยา - เวชภัณฑ์"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);

    print_ = makeButton(this, "btnPrint", QStringLiteral("พิมพ์"));
    export_ = makeButton(this, "btnExport", QStringLiteral("Export ข้อมูล"));
    auto* close = makeButton(this, "btnClose", QStringLiteral("เลิก"));
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(export_, &QPushButton::clicked, this, [this] { exportList(); });
    exportSheet_ = makeButton(this, "btnExportXlsx", QStringLiteral("Excel (.xlsx)"));
    connect(exportSheet_, &QPushButton::clicked, this, [this] { exportSheet(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });

    auto* optionBox = new QGroupBox(QStringLiteral(" ค้นหาโดย "), this);
    optionBox->setObjectName(QStringLiteral("grpOption"));
    auto* optionRow = new QHBoxLayout(optionBox);
    options_ = new QButtonGroup(this);
    const QStringList captions = ItemSearchOptions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions.at(i), optionBox);
        b->setObjectName(QStringLiteral("rbOption%1").arg(i + 1));
        // The button ids are the option numbers 1 to 6, so checkedId() gives the option directly.
        // The lambda captures i and passes i + 1 for the same reason.
        options_->addButton(b, i + 1);
        optionRow->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this, i] { optionClicked(i + 1); });
    }
    options_->button(1)->setChecked(true);

    auto* sortBox = new QGroupBox(QStringLiteral(" จัด เรียงโดย  "), this);
    sortBox->setObjectName(QStringLiteral("grpSort"));
    auto* sortRow = new QHBoxLayout(sortBox);
    byName_ = new QRadioButton(QStringLiteral("ชื่อ"), sortBox);
    byName_->setObjectName(QStringLiteral("rbSortName"));
    byCode_ = new QRadioButton(QStringLiteral("รหัส"), sortBox);
    byCode_->setObjectName(QStringLiteral("rbSortCode"));
    byName_->setChecked(true);
    sortRow->addWidget(byName_);
    sortRow->addWidget(byCode_);
    // Changing the sort order runs the search again at once with the current text.
    for (QRadioButton* b : {byName_, byCode_}) connect(b, &QRadioButton::clicked, this, [this] { search(); });

    label_ = new QLabel(QStringLiteral("ชื่อ ที่ต้องการค้นหา"), this);
    label_->setObjectName(QStringLiteral("lblSearch"));
    text_ = makeLineEdit(this, "edSearch");
    text_->setMinimumWidth(320);
    onEnter(text_, [this] { search(); });

    list_ = new KeysetModel(db_, {QStringLiteral("รหัส"), QStringLiteral("รายการ"), QStringLiteral("จำนวนคงเหลือ"),
                                  QStringLiteral("หน่วยนับ"), QStringLiteral("กลุ่ม")},
                            this);
    model_ = new ItemBalanceModel(list_, this);
    grid_ = makeListView(this, "grdItems", model_);
    attachKeysetView(grid_, list_);
    // Only the five columns of the list are shown; the prices are read for the export.
    for (int c = 5; c < 7; ++c) grid_->setColumnHidden(c, true);
    // Five fits, one for each of the five visible columns.
    FitGridColumns(grid_, {ColumnFit::Content, ColumnFit::Stretch, ColumnFit::Money, ColumnFit::Content, ColumnFit::Flag});
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) { cellClicked(i); });
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { rowDoubleClicked(i); });
    // A reset and each batch of rows loaded later both update the buttons, so they follow what is
    // listed.
    connect(list_, &QAbstractItemModel::modelReset, this, [this] { listChanged(); });
    connect(list_, &QAbstractItemModel::rowsInserted, this, [this] { listChanged(); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(print_);
    buttons->addWidget(export_);
    buttons->addWidget(exportSheet_);
    buttons->addWidget(close);
    buttons->addStretch();
    auto* searchRow = new QVBoxLayout;
    searchRow->addWidget(label_);
    searchRow->addWidget(text_);
    auto* choices = new QHBoxLayout;
    choices->addWidget(optionBox);
    choices->addWidget(sortBox);
    choices->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addLayout(choices);
    layout->addLayout(searchRow);
    layout->addWidget(grid_, 1);

    // The balances are those of the moment the window opens.
    const DbResult<StockTable> sums = ReadItemSearchSums(db_);
    // If this read fails, sumsRead_ stays false and ensureSums tries again at the first search,
    // reporting the failure at that point.
    if (sums) {
        model_->setSums(*sums);
        sumsRead_ = true;
    }
    // The buttons stay off until a search lists at least one row.
    print_->setEnabled(false);
    export_->setEnabled(false);
    exportSheet_->setEnabled(false);
    resize(780, 560);
}

ItemSearchScreen::~ItemSearchScreen() { QuietChildren(this); }

void ItemSearchScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Runs only on the first show; later shows keep the search and the list as they are.
    if (activated_) return;
    activated_ = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(15, 5);
    // Each first show starts on option 1 with its label, whatever the constructor left.
    options_->button(1)->setChecked(true);
    label_->setText(ItemSearchLabel(1));
    print_->setEnabled(false);
    export_->setEnabled(false);
    exportSheet_->setEnabled(false);
    text_->setFocus();
}

ItemSearch ItemSearchScreen::currentSearch() const
{
    // checkedId() is -1 when no button is checked; qMax turns that into option 1.
    return {qMax(1, options_->checkedId()), text_->text(), byCode_->isChecked()};
}

int ItemSearchScreen::rowCount() const { return list_->rowCount(); }

bool ItemSearchScreen::ensureSums()
{
    if (sumsRead_) return true;
    // The sums could not be read when the window opened: a balance without
    // them would be wrong, so they are read before anything is listed.
    const DbResult<StockTable> sums = ReadItemSearchSums(db_);
    if (!sums) {
        TellFailure(sums.failure());
        return false;
    }
    model_->setSums(*sums);
    sumsRead_ = true;
    return true;
}

bool ItemSearchScreen::search()
{
    if (!ensureSums()) return false;
    // The cursor is restored before any failure is reported, so the message box shows the normal
    // cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ItemSearch wanted = currentSearch();
    const DbStatus read = list_->openAtStart(ItemSearchQuery(wanted));
    setWindowTitle(QStringLiteral(" ค้นหา่ "));
    QApplication::restoreOverrideCursor();
    if (!read) {
        TellFailure(read.failure());
        return false;
    }
    // shown_ changes only when the read succeeds, so print and export keep the previous search if
    // this one fails.
    shown_ = wanted;
    if (list_->rowCount() > 0) goToRow(grid_, 0);
    listChanged();
    return true;
}

void ItemSearchScreen::optionClicked(int option)
{
    label_->setText(ItemSearchLabel(option));
    print_->setEnabled(true);
    // Runs the search again straight away, with the new option and the text already typed.
    search();
    text_->setFocus();
}

void ItemSearchScreen::listChanged()
{
    const bool any = list_->rowCount() > 0;
    print_->setEnabled(any);
    export_->setEnabled(any);
    exportSheet_->setEnabled(any);
}

void ItemSearchScreen::cellClicked(const QModelIndex& index)
{
    if (!index.isValid()) return;
    // A click on the name column copies the name, and a click on the group column copies the
    // group; a click on any other column copies the code. For example, clicking a balance copies
    // that row's code.
    const int column = index.column() == 1 ? 1 : index.column() == 4 ? 4 : 0;
    text_->setText(list_->text(index.row(), column));
    text_->setFocus();
}

void ItemSearchScreen::rowDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid()) return;
    // Copies the name and searches with whatever option is checked.
    text_->setText(list_->text(index.row(), 1));
    text_->setFocus();
    search();
}

std::optional<PageDocument> ItemSearchScreen::printDocument()
{
    if (list_->rowCount() == 0) return std::nullopt;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Reads every match of shown_ afresh, not only the rows the grid has loaded, using the same
    // sums as the grid.
    const auto rows = ReadItemList(db_, shown_, model_->sums());
    QApplication::restoreOverrideCursor();
    if (!rows) {
        TellFailure(rows.failure());
        return std::nullopt;
    }
    return ItemListDocument(*rows);
}

void ItemSearchScreen::print()
{
    const auto doc = printDocument();
    if (doc) showPrintPreview(*doc, this);
    text_->setFocus();
}

bool ItemSearchScreen::exportList()
{
    if (list_->rowCount() == 0) return false;
    const auto rows = ReadItemList(db_, shown_, model_->sums());
    if (!rows) {
        TellFailure(rows.failure());
        return false;
    }
    const QString file = ItemListExportFile();
    // Any failure to write shows the file's path together with the reason the write was refused.
    if (const AttemptStatus written = WriteCp874Lines(file, ItemListExportLines(*rows)); !written) {
        messages().error(QStringLiteral("ไม่สามารถเขียนแฟ้ม %1 ได้ ตรวจสอบว่าโฟลเดอร์ข้อมูลเขียนได้และแฟ้มไม่ได้เปิดค้างอยู่ในโปรแกรมอื่น"
                                        " แล้วลองอีกครั้ง")
                             .arg(file) + QStringLiteral("\n\n") + RefusalMessage(written.refusal()));
        return false;
    }
    messages().information(QStringLiteral("Export ข้อมูล TO : Report_Product.csv เรียบร้อยแล้ว..."));
    // The list is left on its last row.
    if (list_->toEnd() && list_->rowCount() > 0) goToRow(grid_, list_->rowCount() - 1);
    return true;
}

bool ItemSearchScreen::exportSheet()
{
    if (list_->rowCount() == 0) return false;
    // The rows the text export reads: every item of the search, not only
    // those the list has loaded so far.
    const auto rows = ReadItemList(db_, shown_, model_->sums());
    if (!rows) {
        TellFailure(rows.failure());
        return false;
    }
    // The result is whatever ExportSpreadsheet reports; the list's position is left unchanged
    // here.
    return ExportSpreadsheet(ItemListSheetFile(), ItemListSheet(*rows));
}
