/*
 * Lists the lines of service1 joined to their visit, optionally limited to a date range and to one
 * item code. DrugHistoryQuery builds one KeysetQuery that the screen's KeysetModel pages through
 * by service1.AUTO, and ReadDrugHistory runs the same query in full for the printout that
 * DrugHistoryDocument lays out on letter paper. The screen stacks two pages: the main page, with
 * the period, the item choice and the grid, and an item list page whose picked code goes back into
 * the code box. Each successful run stores its request in shown_, so a later print rereads exactly
 * the rows the grid was opened on.
 */
#include "reports/drughistory.h"

#include "data/numbers.h"
#include "data/schema.h"
#include "data/stock.h"
#include "platform/print/printpreview.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/periodpanel.h"
#include "platform/ui/rowsmodel.h"
#include "platform/ui/widgets.h"
#include "reports/periodreport.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Columns for the grid and the printout: the item's code, name, quantity, unit and price, then the
// visit's number and date taken from the joined service row.
const QString LineColumns = QStringLiteral(
    "service1.SPR_NO, service1.DESCRIP, service1.QTY, service1.U_NAME, service1.P_PERU, service1.SERV_NO, service.SERV_DATE");
// Each service1 line is joined to its visit through SERV_NO, which supplies the date used by the
// period condition.
const QString LineTables = QStringLiteral("service1 join service on service.SERV_NO = service1.SERV_NO");

} // namespace

// Builds the condition from the request: a date range only when datesGiven, an item code only when
// oneItem, and no condition at all when neither is set.
KeysetQuery DrugHistoryQuery(const DrugHistoryRequest& request)
{
    KeysetQuery q;
    q.columns = LineColumns;
    q.from = LineTables;
    // service1.AUTO is the paging key for the model and the sort order for ReadDrugHistory, so the
    // grid and the printout list lines in the same order.
    q.key = QStringLiteral("service1.AUTO");
    QStringList where;
    if (request.datesGiven) {
        // The visit's date key between the two dates' keys, both included;
        // the empty date "  /  /    " has no key in any range.
        const auto keys = DateRangeKeys(request.fromDate, request.toDate);
        // When the dates give no key range, "1 = 0" keeps the date option in force and matches no
        // line, instead of dropping the date condition and listing everything.
        if (!keys) {
            where << QStringLiteral("1 = 0");
        } else {
            where << DateKeySql(QStringLiteral("service.SERV_DATE")) + QStringLiteral(" between :mBegin and :mEnd");
            q.bindings.insert(QStringLiteral("mBegin"), keys->first);
            q.bindings.insert(QStringLiteral("mEnd"), keys->second);
        }
    }
    if (request.oneItem) {
        where << QStringLiteral("service1.SPR_NO = :mspr_no");
        q.bindings.insert(QStringLiteral("mspr_no"), request.itemCode);
    }
    // When no condition was added, the joined text is empty and ReadDrugHistory leaves out the
    // where clause.
    q.where = where.join(QStringLiteral(" and "));
    return q;
}

// Runs the keyset query in one statement, ordered by its key, and copies each row into a ReportRow
// keyed by the field names in the result header.
DbResult<ReportRows> ReadDrugHistory(const Connection& c, const DrugHistoryRequest& request)
{
    const KeysetQuery q = DrugHistoryQuery(request);
    QString sql = QStringLiteral("select ") + q.columns + QStringLiteral(" from ") + q.from;
    if (!q.where.isEmpty()) sql += QStringLiteral(" where ") + q.where;
    sql += QStringLiteral(" order by ") + q.key;
    const auto table = FetchValueTable(c, sql, q.bindings);
    if (!table) return table.failure();
    ReportRows rows;
    rows.reserve(table->rows.size());
    for (const QVariantList& r : table->rows) {
        ReportRow row;
        for (int i = 0; i < table->header.count(); ++i) row.setValue(table->header.fieldName(i), r.value(i));
        rows.append(row);
    }
    return rows;
}

// Lists distinct (SPR_NO, DESCRIP) pairs, so a code with two different descriptions appears twice.
// byName sorts by name and then code; otherwise it sorts by code and then name.
DbResult<QVector<QStringList>> ReadDrugHistoryItems(const Connection& c, bool byName)
{
    const auto rows = FetchValueRows(c, QStringLiteral("select distinct SPR_NO, DESCRIP from service1 order by ") +
                                            (byName ? QStringLiteral("DESCRIP, SPR_NO") : QStringLiteral("SPR_NO, DESCRIP")));
    if (!rows) return rows.failure();
    QVector<QStringList> out;
    out.reserve(rows->size());
    for (const QVariantList& r : *rows) out.append({r.value(0).toString(), r.value(1).toString()});
    return out;
}

PageDocument DrugHistoryDocument(const ReportRows& rows)
{
    // Letter paper is 215.9 mm wide; with two 9.9 mm side margins that leaves 196.1 mm of usable
    // width, the right edge of the date column and of the rules.
    const double width = 215.9 - 2 * 9.9;
    ReportDefinition def;
    def.caption = QStringLiteral("ประวัติการใช้ยา-เวชภัณฑ์");
    def.paper = ReportPaper::letter();
    def.margins = {9.9, 9.9, 9.9, 9.9};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};

    // The page's first line names the item in the heading.
    ReportBand& h = def.pageHeader;
    h.height = 17;
    h.label(0, 0, QStringLiteral("ประวัติการใช้ยา-เวชภัณฑ์")).bold().size(16).named(QStringLiteral("title"));
    // These header fields take SPR_NO and DESCRIP from the page's first line, which matches every
    // line only when one item was chosen.
    h.field(60, 1, 30, QStringLiteral("SPR_NO")).named(QStringLiteral("itemCode"));
    h.field(92, 1, 100, QStringLiteral("DESCRIP")).named(QStringLiteral("itemName"));
    h.label(0, 9, QStringLiteral("รหัส")).bold().named(QStringLiteral("hCode"));
    h.label(32, 9, QStringLiteral("ชื่อยา-เวชภัณฑ์")).bold().named(QStringLiteral("hName"));
    h.label(112, 9, QStringLiteral("จำนวนที่ใช้"), 22).centre().bold().named(QStringLiteral("hQty"));
    h.label(136, 9, QStringLiteral("เลขใบสำคัญ"), 30).centre().bold().named(QStringLiteral("hNumber"));
    h.label(0, 9, QStringLiteral("วันที่ใช้"), 24).rightAt(width).bold().named(QStringLiteral("hDate"));
    h.hline(0, 16, width);

    ReportBand& d = def.detail;
    d.height = 6;
    d.field(0, 0, 31, QStringLiteral("SPR_NO")).named(QStringLiteral("code"));
    d.field(32, 0, 79, QStringLiteral("DESCRIP")).named(QStringLiteral("name"));
    // A null quantity prints as an empty cell; any other value is formatted by StockText.
    d.field(112, 0, 22, QStringLiteral("QTY")).centre().format([](const QVariant& v) {
        return v.isNull() ? QString() : StockText(v.toDouble());
    }).named(QStringLiteral("qty"));
    d.field(136, 0, 30, QStringLiteral("SERV_NO")).centre().named(QStringLiteral("number"));
    d.field(0, 0, 24, QStringLiteral("SERV_DATE")).rightAt(width).named(QStringLiteral("date"));

    ReportBand& f = def.pageFooter;
    f.height = 3;
    f.hline(0, 1, width);
    return layoutReport(def, rows);
}

// --- The screen ---------------------------------------------------------------

DrugUseHistoryScreen::DrugUseHistoryScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Thistory_pt"));
    setWindowTitle(QStringLiteral(" ประวัติการใช้ยา-เวชภัณฑ์"));
    // Drops the maximize button from the window while keeping its other flags.
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));

    // The main page.
    auto* main = new QWidget(pages_);
    main->setObjectName(QStringLiteral("pageMain"));
    auto* first = makeButton(main, "btnFirst", QStringLiteral("|<"));
    auto* prior = makeButton(main, "btnPrior", QStringLiteral("<"));
    auto* next = makeButton(main, "btnNext", QStringLiteral(">"));
    auto* last = makeButton(main, "btnLast", QStringLiteral(">|"));
    print_ = makeButton(main, "btnPrint", QStringLiteral("พิมพ์"));
    auto* close = makeButton(main, "btnClose", QStringLiteral("เลิก"));

    PeriodSetup period;
    period.kind = PeriodSetup::Kind::OptionalDates;
    // The period panel offers "all dates" or a date range and opens on a month.
    period.opening = PeriodSetup::Opening::Month;
    period.frameTitle = QStringLiteral("  วันที่  ");
    period.allCaption = QStringLiteral("ทั้งหมด");
    period.someCaption = QStringLiteral("ระบุวันที่");
    period.fromLabel = QStringLiteral("วันที่เริ่มต้น");
    period.toLabel = QStringLiteral("วันที่สิ้นสุด");
    period_ = new PeriodPanel(period, main);

    auto* items = new QGroupBox(QStringLiteral("  รายการยา  "), main);
    items->setObjectName(QStringLiteral("grpItems"));
    allItems_ = new QRadioButton(QStringLiteral("ทั้งหมด"), items);
    allItems_->setObjectName(QStringLiteral("rbAllItems"));
    oneItem_ = new QRadioButton(QStringLiteral("ระบุยา"), items);
    oneItem_->setObjectName(QStringLiteral("rbOneItem"));
    allItems_->setChecked(true);
    // The code box's width comes from the SPR_NO column of service1.
    code_ = makeLineEdit(items, "edItemCode", ColumnWidth(QStringLiteral("service1"), QStringLiteral("SPR_NO")));
    find_ = makeButton(items, "btnFind", QStringLiteral("ค้นหา"));
    auto* itemRow = new QHBoxLayout(items);
    itemRow->addWidget(allItems_);
    itemRow->addWidget(oneItem_);
    itemRow->addWidget(new QLabel(QStringLiteral("ข้อมูลต้องการค้นหา"), items));
    itemRow->addWidget(code_);
    itemRow->addWidget(find_);
    process_ = makeButton(main, "btnProcess", QStringLiteral("ประมวลผล"));

    // The grid is backed by a KeysetModel on db_, which loads rows page by page rather than all at
    // once; its seven headers follow LineColumns in order.
    lines_ = new KeysetModel(db_, {QStringLiteral("รหัส"), QStringLiteral("ชื่อยา-เวชภัณฑ์"), QStringLiteral("จำนวน"),
                                   QStringLiteral("หน่วย"), QStringLiteral("ราคา"), QStringLiteral("เลขใบสำคัญ"),
                                   QStringLiteral("วันที่ใช้")},
                             this);
    grid_ = makeListView(main, "grdHistory", lines_);
    attachKeysetView(grid_, lines_);
    FitGridColumns(grid_, {ColumnFit::Content, ColumnFit::Stretch, ColumnFit::Money, ColumnFit::Content, ColumnFit::Money, ColumnFit::Content, ColumnFit::Content});

    auto* toolbar = new QHBoxLayout;
    for (QPushButton* b : {first, prior, next, last}) {
        b->setMaximumWidth(40);
        toolbar->addWidget(b);
    }
    toolbar->addWidget(print_);
    toolbar->addWidget(close);
    toolbar->addStretch();
    auto* choices = new QHBoxLayout;
    period_->addTo(choices);
    choices->addWidget(items);
    choices->addWidget(process_);
    choices->addStretch();
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->addLayout(toolbar);
    mainLayout->addLayout(choices);
    mainLayout->addWidget(grid_, 1);
    pages_->addWidget(main);

    // The item list page.
    auto* list = new QWidget(pages_);
    list->setObjectName(QStringLiteral("pageItems"));
    auto* order = new QGroupBox(QStringLiteral("  โดย  "), list);
    order->setObjectName(QStringLiteral("grpItemOrder"));
    itemsByCode_ = new QRadioButton(QStringLiteral("รหัส"), order);
    itemsByCode_->setObjectName(QStringLiteral("rbItemsByCode"));
    itemsByName_ = new QRadioButton(QStringLiteral("ชื่อ"), order);
    itemsByName_->setObjectName(QStringLiteral("rbItemsByName"));
    itemsByCode_->setChecked(true);
    auto* orderRow = new QHBoxLayout(order);
    orderRow->addWidget(itemsByCode_);
    orderRow->addWidget(itemsByName_);
    items_ = new RowsModel({QStringLiteral("รหัส"), QStringLiteral("ชื่อยา-เวชภัณฑ์")}, this);
    itemGrid_ = makeListView(list, "grdItems", items_);
    FitGridColumns(itemGrid_, {ColumnFit::Content, ColumnFit::Stretch});
    auto* back = makeButton(list, "btnBack", QStringLiteral("กลับ"));
    auto* listTop = new QHBoxLayout;
    listTop->addWidget(order);
    listTop->addWidget(back);
    listTop->addStretch();
    auto* listLayout = new QVBoxLayout(list);
    listLayout->addLayout(listTop);
    listLayout->addWidget(itemGrid_, 1);
    pages_->addWidget(list);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pages_);

    connect(first, &QPushButton::clicked, this, [this] {
        // Each move first sends the model to its end; the grid jumps only when that move succeeds
        // and rows exist.
        if (lines_->toStart() && lines_->rowCount() > 0) goToRow(grid_, 0);
    });
    connect(last, &QPushButton::clicked, this, [this] {
        if (lines_->toEnd() && lines_->rowCount() > 0) goToRow(grid_, lines_->rowCount() - 1);
    });
    connect(prior, &QPushButton::clicked, this, [this] {
        int row = currentRowOf(grid_);
        // At the top row, the model loads earlier lines ahead of the current ones. The current
        // index moves down by the number added, so the step up lands on the row just above the one
        // shown.
        if (row == 0 && !lines_->atStart()) {
            const auto added = lines_->fetchBefore();
            if (added) row += *added;
        }
        if (row > 0) goToRow(grid_, row - 1);
    });
    connect(next, &QPushButton::clicked, this, [this] {
        const int row = currentRowOf(grid_);
        // At the last loaded row, the model loads more lines first. When none arrive, the row
        // count stays the same and the cursor does not move.
        if (row + 1 >= lines_->rowCount() && !lines_->atEnd()) (void)lines_->fetchAfter();
        if (row + 1 < lines_->rowCount()) goToRow(grid_, row + 1);
    });
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    // Toggling between all items and one item turns the code box and the find button on or off.
    connect(allItems_, &QRadioButton::toggled, this, [this] { applyChoices(); });
    connect(oneItem_, &QRadioButton::clicked, this, [this] { code_->setFocus(); });
    // Enter in the code box, or a double-click in the item list, runs searchItem, which ignores
    // the date option.
    onEnter(code_, [this] { searchItem(code_->text().trimmed()); });
    connect(find_, &QPushButton::clicked, this, [this] { showItems(); });
    connect(process_, &QPushButton::clicked, this, [this] { process(); });
    // Switching the item list's order rereads the list.
    for (QRadioButton* b : {itemsByCode_, itemsByName_}) connect(b, &QRadioButton::clicked, this, [this] { readItems(); });
    connect(back, &QPushButton::clicked, this, [this] { backFromItems(); });
    connect(itemGrid_, &QTableView::doubleClicked, this, [this] {
        backFromItems();
        searchItem(code_->text().trimmed());
    });
    // Sets the code box and find button to match the default all-items choice before the first
    // show.
    applyChoices();
    resize(900, 560);
}

DrugUseHistoryScreen::~DrugUseHistoryScreen() { QuietChildren(this); }

void DrugUseHistoryScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show resets the screen to the main page and reapplies the choices; later
    // shows keep the page the user left.
    if (activated_) return;
    activated_ = true;
    pages_->setCurrentIndex(0);
    applyChoices();
}

void DrugUseHistoryScreen::applyChoices()
{
    const bool one = oneItem_->isChecked();
    code_->setEnabled(one);
    find_->setEnabled(one);
}

DrugHistoryRequest DrugUseHistoryScreen::currentRequest() const
{
    const Period period = period_->period();
    // datesGiven is the opposite of the period's whole flag; the code is trimmed, just as on
    // Enter.
    return {!period.whole, period.fromDate, period.toDate, oneItem_->isChecked(), code_->text().trimmed()};
}

int DrugUseHistoryScreen::rowCount() const { return lines_->rowCount(); }

bool DrugUseHistoryScreen::run(const DrugHistoryRequest& request)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // openAtStart replaces the grid's rows with the first page of the new query. The wait cursor
    // is restored before any failure message appears.
    const DbStatus read = lines_->openAtStart(DrugHistoryQuery(request));
    QApplication::restoreOverrideCursor();
    if (!read) {
        // On a failed read, processed_ is cleared, so print does nothing until a run succeeds;
        // shown_ keeps the last successful request.
        processed_ = false;
        TellFailure(read.failure());
        return false;
    }
    shown_ = request;
    processed_ = true;
    if (lines_->rowCount() > 0) goToRow(grid_, 0);
    return true;
}

bool DrugUseHistoryScreen::process()
{
    pages_->setCurrentIndex(0);
    return run(currentRequest());
}

// The request starts from its default values and sets only the item, so the date option on the
// screen plays no part.
bool DrugUseHistoryScreen::searchItem(const QString& code)
{
    // The one item over all dates: the date option is not applied.
    DrugHistoryRequest r;
    r.oneItem = true;
    r.itemCode = code;
    return run(r);
}

bool DrugUseHistoryScreen::readItems()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto rows = ReadDrugHistoryItems(db_, itemsByName_->isChecked());
    QApplication::restoreOverrideCursor();
    if (!rows) {
        TellFailure(rows.failure());
        return false;
    }
    items_->setRows(*rows);
    // The cursor goes to the first item only when the list is not empty.
    if (!rows->isEmpty()) goToRow(itemGrid_, 0);
    return true;
}

// Switches to the list page before the read, so on a failed read the page still shows, with its
// previous rows.
void DrugUseHistoryScreen::showItems()
{
    pages_->setCurrentIndex(1);
    readItems();
    itemGrid_->setFocus();
}

QString DrugUseHistoryScreen::pickedCode() const
{
    const int row = currentRowOf(itemGrid_);
    // No current row gives an empty code, and backFromItems then leaves the code box as it was.
    return row < 0 ? QString() : items_->text(row, 0);
}

void DrugUseHistoryScreen::backFromItems()
{
    const QString code = pickedCode();
    pages_->setCurrentIndex(0);
    // A picked code replaces the box's text; the focus always returns to the code box.
    if (!code.isEmpty()) code_->setText(code);
    code_->setFocus();
}

std::optional<PageDocument> DrugUseHistoryScreen::printDocument()
{
    // Nothing is printed before a successful run or when it found no lines. The print reruns
    // shown_ in full, so it also includes lines the grid has not yet loaded.
    if (!processed_ || lines_->rowCount() == 0) return std::nullopt;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto rows = ReadDrugHistory(db_, shown_);
    QApplication::restoreOverrideCursor();
    if (!rows) {
        TellFailure(rows.failure());
        return std::nullopt;
    }
    return DrugHistoryDocument(*rows);
}

void DrugUseHistoryScreen::print()
{
    const auto doc = printDocument();
    if (doc) showPrintPreview(*doc, this);
    // The screen returns to the main page after the preview, whatever the outcome.
    pages_->setCurrentIndex(0);
}
