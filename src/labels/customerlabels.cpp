/*
 * Selects customers by one of five modes and prints them either as address labels, two across a
 * Letter sheet, or as a list report. The free functions do the work. CustomerSelectionQuery builds
 * the query for a mode, and ReadCustomerSelection reads all its rows as maps keyed by upper-cased
 * column name. CustomerAddressLines turns each row into four lines, which are laid out as a
 * PageDocument. The window loads a pick list for the checked mode and fills the from and to fields
 * from it. makeSelection stores the mode and values it opened with, and printing rereads the
 * customers from those stored values rather than from the fields.
 */
#include "labels/customerlabels.h"

#include "platform/print/printpreview.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/rowsmodel.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlField>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Indexed by int(CustomerLabelMode), as ModeColumns is, so both must keep the enum's order: Code,
// Name, Province, Add5, Grade.
const char* const ModeNames[] = {"code", "name", "province", "add5", "grade"};
// The column each mode selects and orders by.
const char* const ModeColumns[] = {"cust_no", "cust_name", "cust_add4", "cust_add5", "cust_group"};

// Rows from ReadCustomerSelection are keyed by upper-cased field names, hence the toUpper; a
// column that is not there reads as an empty string.
QString text(const QVariantMap& row, const char* column) { return row.value(QString::fromLatin1(column).toUpper()).toString(); }

// The size of one label cell and the strip above the first row, in mm; each label's x and y in
// CustomerLabelDocument are multiples of these.
constexpr double LabelWidth = 97.9;
constexpr double LabelHeight = 38.6;
constexpr double HeadingHeight = 7.0;

} // namespace

std::optional<CustomerLabelMode> CustomerLabelModeNamed(const QString& name)
{
    // Returns the index of the matching name as the mode, so "Add5" and "ADD5" both give Add5; any
    // other text, empty included, gives nullopt.
    for (int i = 0; i < 5; ++i)
        if (name.compare(QString::fromLatin1(ModeNames[i]), Qt::CaseInsensitive) == 0) return CustomerLabelMode(i);
    return std::nullopt;
}

bool IsRangeMode(CustomerLabelMode mode) { return mode == CustomerLabelMode::Code || mode == CustomerLabelMode::Add5; }

KeysetQuery CustomerSelectionQuery(CustomerLabelMode mode, const QString& from, const QString& to)
{
    // cust_no is the keyset key, so rows whose lead column is equal still come in a fixed order,
    // by code.
    KeysetQuery q{.columns = QStringLiteral("*"), .from = QStringLiteral("customer"), .key = QStringLiteral("cust_no")};
    const QString column = QString::fromLatin1(ModeColumns[int(mode)]);
    // Code orders by the key alone; every other mode orders by its own column first, then cust_no.
    if (mode != CustomerLabelMode::Code) q.lead = column;
    if (IsRangeMode(mode)) {
        // The fields put in order: a from above to selects the same rows.
        const QString low = from.compare(to) <= 0 ? from : to;
        const QString high = from.compare(to) <= 0 ? to : from;
        // Both forms include their ends, so the customers at the low and the high value are both
        // selected.
        q.where = mode == CustomerLabelMode::Code ? QStringLiteral(" cust_no >= :mBegin and cust_no <= :mEnd")
                                                  : QStringLiteral(" cust_add5 between :mBegin and :mEnd");
        q.bindings = {{QStringLiteral("mBegin"), low}, {QStringLiteral("mEnd"), high}};
    } else {
        // The prefix modes ignore from. For example, to "AB" binds "AB%", and an empty to binds
        // "%", which matches every non-null value. The column spliced into the text comes from
        // ModeColumns.
        q.where = QStringLiteral(" %1 like :mEnd").arg(column);
        q.bindings = {{QStringLiteral("mEnd"), to + QLatin1Char('%')}};
    }
    return q;
}

DbResult<QList<QVariantMap>> ReadCustomerSelection(const Connection& c, CustomerLabelMode mode, const QString& from,
                                                   const QString& to)
{
    const KeysetQuery q = CustomerSelectionQuery(mode, from, to);
    // The same order the keyset query pages by, so the printed order matches the selection grid.
    const QString order = q.lead.isEmpty() ? q.key : q.lead + QStringLiteral(", ") + q.key;
    const DbResult<ValueTable> read = FetchValueTable(
        c, QStringLiteral("select * from customer where %1 order by %2").arg(q.where, order), q.bindings);
    // A failed read is handed back as it is, with no rows.
    if (!read) return read.failure();
    QList<QVariantMap> rows;
    rows.reserve(read->rows.size());
    for (const QVariantList& values : read->rows) {
        QVariantMap row;
        // Stops at the shorter of the value list and the header, so a short row leaves its extra
        // columns out of the map.
        for (int i = 0; i < values.size() && i < read->header.count(); ++i) row.insert(read->header.fieldName(i).toUpper(), values.at(i));
        rows << row;
    }
    return rows;
}

QStringList CustomerAddressLines(const QVariantMap& customer)
{
    // The name and the first address line keep their blanks. The province and the postcode are
    // trimmed before they are joined: " X " and "10110 " give "X  10110".
    return {text(customer, "cust_name"), text(customer, "cust_add1"), text(customer, "cust_add2").trimmed(),
            text(customer, "cust_add4").trimmed() + QStringLiteral("  ") + text(customer, "cust_zip").trimmed()};
}

LabelSheet CustomerLabelSheet()
{
    LabelSheet s;
    s.caption = QStringLiteral("ป้ายชื่อลูกค้า");
    s.paper = ReportPaper::letter();
    s.margins = {9.9, 9.9, 9.9, 9.9};
    s.font = {QStringLiteral("EucrosiaUPC"), 14};
    s.columns = 2;
    // (279.4 − 19.8 − 7.0) / 38.6 = 6.54, truncated to 6 rows, so a sheet holds 12 labels.
    s.rows = int((279.4 - 2 * 9.9 - HeadingHeight) / LabelHeight);
    s.fill = LabelSheet::Fill::Down;
    return s;
}

PageDocument CustomerLabelDocument(const QList<QVariantMap>& customers)
{
    // Every customer is ticked, so the labels fill consecutive places. payloads stays in step with
    // printed, and index into it is the customer's place in the list.
    LabelRequest<QStringList> labels;
    for (const QVariantMap& c : customers) {
        labels.printed << true;
        labels.payloads << CustomerAddressLines(c);
    }
    const LabelSheet sheet = CustomerLabelSheet();
    // The tops of the four address lines, measured from the label's own top.
    const double lineY[4] = {9.5, 15.9, 22.2, 28.6};
    // The first lambda draws one label from its place and index; the second draws the page word
    // and the sheet's number.
    return LayOutLabelSheet(
        sheet, 0, 0, labels.printed,
        [&](ReportBand& band, const LabelPlace& place, int index) {
            // For example, place column 1, row 2 gives x = 97.9 and y = 7.0 + 77.2 = 84.2, so the
            // heading prints at 99.8, 86.1.
            const double x = place.column * LabelWidth;
            const double y = HeadingHeight + place.row * LabelHeight;
            const QString name = QStringLiteral("label%1.").arg(index + 1);
            band.label(x + 1.9, y + 1.9, QStringLiteral("กรุณาส่ง")).named(name + QLatin1Char('0'));
            const QStringList& lines = labels.payloads.at(index);
            // CustomerAddressLines returns four lines, so value(i) finds each one. Each line is
            // cut to a width of 87.8 inside its cell.
            for (int i = 0; i < 4; ++i)
                band.label(x + 6.9, y + lineY[i], lines.value(i), 87.8).named(name + QString::number(i + 1));
        },
        [](ReportBand& band, int sheetNumber) {
            // Both items sit at y 0, inside the heading strip above the first row of labels.
            band.label(160.9, 0, QStringLiteral("หน้า")).named(QStringLiteral("pageWord"));
            band.label(170.0, 0, QString::number(sheetNumber), 15).named(QStringLiteral("pageNumber"));
        });
}

// A page header with the title and the print date, a detail band of three lines per customer
// numbered by row, and a footer with the page number.
PageDocument CustomerListDocument(const QList<QVariantMap>& customers, const QDateTime& printTime)
{
    ReportDefinition def;
    def.caption = QStringLiteral("รายงานข้อมูลลูกค้า");
    def.paper = ReportPaper::letter();
    def.margins = {9.9, 9.9, 9.9, 9.9};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    def.printTime = printTime;
    def.pageHeader.height = 12;
    def.pageHeader.label(50.8, 0, QStringLiteral("รายงานข้อมูลลูกค้า"), 131.5 - 50.8).size(18).bold().centre().named(QStringLiteral("title"));
    def.pageHeader.label(140.0, 2, QStringLiteral("วันที่"));
    def.pageHeader.special(152.4, 2, 30, SpecialField::PrintDate).named(QStringLiteral("printDate"));
    def.detail.height = 24.1;
    def.detail.special(1.1, 3.2, 15, SpecialField::RowNumber).named(QStringLiteral("number"));
    def.detail.field(18.0, 3.4, 170, QStringLiteral("LINE1")).named(QStringLiteral("name"));
    def.detail.field(18.0, 9.8, 170, QStringLiteral("LINE2")).named(QStringLiteral("address"));
    def.detail.field(17.7, 15.6, 170, QStringLiteral("LINE3")).named(QStringLiteral("province"));
    def.pageFooter.height = 8;
    def.pageFooter.label(160.9, 1, QStringLiteral("หน้า"));
    def.pageFooter.special(170.0, 1, 15, SpecialField::PageNumber).named(QStringLiteral("page"));
    ReportRows rows;
    for (const QVariantMap& c : customers) {
        const QStringList lines = CustomerAddressLines(c);
        ReportRow r;
        r.setValue(QStringLiteral("LINE1"), lines.at(0));
        // The two address lines are joined with no separator, so any trailing blanks of cust_add1,
        // which CustomerAddressLines keeps, are the only gap between them.
        r.setValue(QStringLiteral("LINE2"), lines.at(1) + lines.at(2));
        r.setValue(QStringLiteral("LINE3"), lines.at(3));
        rows << r;
    }
    return layoutReport(def, rows);
}

// --- The window -------------------------------------------------------------

CustomerLabelsScreen::CustomerLabelsScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TCustLBL"));
    setWindowTitle(QStringLiteral(" ทะเบียนลูกค้า"));
    auto* layout = new QVBoxLayout(this);
    auto* modeBox = new QGroupBox(QStringLiteral("เรียงลำดับโดย"), this);
    auto* modeGrid = new QGridLayout(modeBox);
    const QStringList captions = {QStringLiteral("รหัสลูกค้า"), QStringLiteral("ชื่อลูกค้า"), QStringLiteral("จังหวัด"),
                                  QStringLiteral("-----"), QStringLiteral("เกรด")};
    // Button i stands for CustomerLabelMode(i), which mode() and setMode() rely on; the grid puts
    // three buttons to a row.
    for (int i = 0; i < captions.size(); ++i) {
        auto* r = new QRadioButton(captions.at(i), modeBox);
        r->setObjectName(QStringLiteral("rbMode%1").arg(i));
        modeGrid->addWidget(r, i / 3, i % 3);
        modes_ << r;
        // toggled also fires for the button being unchecked, and only the checked one acts. Before
        // the first show nothing reloads, because showEvent calls modeChanged itself.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on && loaded_) modeChanged();
        });
    }
    // This runs while loaded_ is still false, so checking the first mode here loads nothing.
    modes_.first()->setChecked(true);
    layout->addWidget(modeBox);

    auto* values = new QGridLayout;
    fromButton_ = makeButton(this, "btnFrom", QStringLiteral("เริ่มต้น"));
    toButton_ = makeButton(this, "btnTo", QStringLiteral("สิ้นสุด"));
    from_ = makeLineEdit(this, "edFrom");
    to_ = makeLineEdit(this, "edTo");
    values->addWidget(fromButton_, 0, 0);
    values->addWidget(from_, 0, 1);
    values->addWidget(toButton_, 1, 0);
    values->addWidget(to_, 1, 1);
    layout->addLayout(values);

    auto* commands = new QHBoxLayout;
    QPushButton* make = makeButton(this, "btnMake", QStringLiteral("สร้างรายงาน"));
    QPushButton* showAll = makeButton(this, "btnShowAll", QStringLiteral("แสดงข้อมูลทั้งหมด"));
    QPushButton* showSelection = makeButton(this, "btnShowSelection", QStringLiteral("แสดงเฉพาะข้อมูลที่เลือก"));
    QPushButton* labels = makeButton(this, "btnLabels", QStringLiteral("พิมพ์ป้ายชื่อลูกค้า"));
    QPushButton* list = makeButton(this, "btnList", QStringLiteral("รายงาน"));
    QPushButton* close = makeButton(this, "btnClose", QStringLiteral("เ&ลิก"));
    // Every button gets auto-default, but only the command buttons go to the command row; from and
    // to stay beside their fields.
    for (QPushButton* b : {fromButton_, toButton_, make, showAll, showSelection, labels, list, close}) {
        b->setAutoDefault(true);
        if (b != fromButton_ && b != toButton_) commands->addWidget(b);
    }
    layout->addLayout(commands);

    // All three models share the window's connection. The pick model shows code and name, and the
    // selection model is given no captions.
    pickCustomers_ = new KeysetModel(db_, {QStringLiteral("รหัสลูกค้า"), QStringLiteral("ชื่อลูกค้า")}, this);
    pickValues_ = new RowsModel({QString()}, this);
    selection_ = new KeysetModel(db_, {}, this);
    // The pick list (customers, or the distinct values of a column) and the
    // selection, each in a list of its own; one shows at a time.
    grids_ = new QStackedWidget(this);
    pickGrid_ = makeListView(grids_, "gridPick", pickCustomers_);
    // Only the two keyset lists are attached to their models; the values list is a plain row model
    // that loadPickList fills in one go.
    attachKeysetView(pickGrid_, pickCustomers_);
    valuesGrid_ = makeListView(grids_, "gridPickValues", pickValues_);
    selectionGrid_ = makeListView(grids_, "gridSelection", selection_);
    attachKeysetView(selectionGrid_, selection_);
    for (QTableView* g : {pickGrid_, valuesGrid_, selectionGrid_}) grids_->addWidget(g);
    layout->addWidget(grids_, 1);

    // From only copies the current pick. To copies it and selects at once, with whatever from
    // holds.
    connect(fromButton_, &QPushButton::clicked, this, [this] { from_->setText(pickValue()); });
    connect(toButton_, &QPushButton::clicked, this, [this] {
        to_->setText(pickValue());
        makeSelection();
    });
    // In the prefix modes a click on either pick list fills to; in the range modes only the
    // buttons copy, since both ends are needed.
    for (QTableView* g : {pickGrid_, valuesGrid_})
        connect(g, &QTableView::clicked, this, [this] {
            if (!IsRangeMode(mode())) to_->setText(pickValue());
        });
    chainEnter({from_}, to_);
    // makeSelection sets its own title first, and this one then replaces it.
    onEnter(to_, [this] {
        makeSelection();
        setWindowTitle(QStringLiteral("รายงานลูกค้า  แสดงเฉพาะข้อมูลที่เลือก"));
    });
    connect(make, &QPushButton::clicked, this, [this] { makeSelection(); });
    connect(showSelection, &QPushButton::clicked, this, [this] {
        if (from_->text().isEmpty() || to_->text().isEmpty()) {
            messages().information(QStringLiteral("ยังไม่กำหนดค่า..."));
            return;
        }
        makeSelection();
    });
    connect(showAll, &QPushButton::clicked, this, [this] {
        setMode(CustomerLabelMode::Code);
        modeChanged(); // the list again even when the mode stays
        // modeChanged has just cleared both fields; these set them to the lowest and highest code,
        // but no selection is made until one is asked for. An empty table leaves both fields
        // empty.
        const DbResult<std::optional<QVariantMap>> ends =
            FetchRow(db_, QStringLiteral("select min(cust_no) as first_no, max(cust_no) as last_no from customer"));
        if (!ends) {
            TellFailure(ends.failure());
            return;
        }
        from_->setText(ends->value_or(QVariantMap()).value(QStringLiteral("FIRST_NO")).toString());
        to_->setText(ends->value_or(QVariantMap()).value(QStringLiteral("LAST_NO")).toString());
        setWindowTitle(QStringLiteral("รายงานลูกค้า  "));
    });
    connect(labels, &QPushButton::clicked, this, [this] { printLabels(false); });
    connect(list, &QPushButton::clicked, this, [this] { printLabels(true); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    resize(900, 600);
}

CustomerLabelsScreen::~CustomerLabelsScreen() { QuietChildren(this); }

void CustomerLabelsScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show loads the pick list; later shows keep the fields, the list and the
    // selection as they were.
    if (loaded_) return;
    loaded_ = true;
    modeChanged();
}

CustomerLabelMode CustomerLabelsScreen::mode() const
{
    // The first checked button gives the mode; Code if none is checked.
    for (int i = 0; i < modes_.size(); ++i)
        if (modes_.at(i)->isChecked()) return CustomerLabelMode(i);
    return CustomerLabelMode::Code;
}

// Checking a button that is already checked emits no toggled, so a caller that needs the list
// reloaded calls modeChanged itself.
void CustomerLabelsScreen::setMode(CustomerLabelMode m) { modes_.at(int(m))->setChecked(true); }

void CustomerLabelsScreen::modeChanged()
{
    // Clears both values and goes back to the pick list. The stored selection (selMode_, selFrom_,
    // selTo_) stays, so printing still uses it.
    from_->clear();
    to_->clear();
    const bool range = IsRangeMode(mode());
    fromButton_->setEnabled(range);
    from_->setEnabled(range);
    toButton_->setText(range ? QStringLiteral("สิ้นสุด") : QStringLiteral("ค้นหา"));
    loadPickList();
    showPickList();
    setWindowTitle(QStringLiteral("รายงานลูกค้า  แสดงข้อมูลทั้งหมด"));
    // The prefix modes focus to, because from is disabled there; Code and Add5 focus from.
    if (mode() == CustomerLabelMode::Name || mode() == CustomerLabelMode::Province || mode() == CustomerLabelMode::Grade)
        to_->setFocus();
    else
        from_->setFocus();
}

void CustomerLabelsScreen::loadPickList()
{
    const CustomerLabelMode m = mode();
    // Code and Name page through customers with a keyset query; Name orders by name, then code.
    if (m == CustomerLabelMode::Code || m == CustomerLabelMode::Name) {
        const DbStatus read = pickCustomers_->openAtStart({.columns = QStringLiteral("cust_no, cust_name"),
                                                           .from = QStringLiteral("customer"),
                                                           .lead = m == CustomerLabelMode::Name ? QStringLiteral("cust_name") : QString(),
                                                           .key = QStringLiteral("cust_no")});
        // On a failure the pick list keeps whatever rows it had.
        if (!read) TellFailure(read.failure());
        return;
    }
    // The few distinct provinces, codes or grades.
    const QString column = QString::fromLatin1(ModeColumns[int(m)]);
    // Province, Add5 and Grade read the distinct values of their column in one query; the column
    // comes from ModeColumns.
    const DbResult<QList<QVariantList>> read = FetchValueRows(
        db_, QStringLiteral("Select Distinct %1 from Customer order by %1").arg(column));
    if (!read) {
        TellFailure(read.failure());
        return;
    }
    QVector<QStringList> rows;
    // One single-column row per value; a null value becomes an empty string.
    for (const QVariantList& r : *read) rows << QStringList{r.value(0).toString()};
    pickValues_->setRows(rows);
}

void CustomerLabelsScreen::showPickList()
{
    const CustomerLabelMode m = mode();
    // Must make the same split as loadPickList, or the grid shown would not be the one that was
    // loaded.
    QTableView* grid = m == CustomerLabelMode::Code || m == CustomerLabelMode::Name ? pickGrid_ : valuesGrid_;
    grids_->setCurrentWidget(grid);
    goToRow(grid, 0);
    showsSelection_ = false;
}

QString CustomerLabelsScreen::pickValue() const
{
    // While the selection is showing, nothing is picked, so the from and to buttons write an empty
    // text.
    if (showsSelection_) return {};
    switch (mode()) {
    case CustomerLabelMode::Code: return pickCustomers_->text(currentRowOf(pickGrid_), 0);
    // Name mode takes column 1, so to becomes a name prefix rather than a code.
    case CustomerLabelMode::Name: return pickCustomers_->text(currentRowOf(pickGrid_), 1);
    default: return pickValues_->text(currentRowOf(valuesGrid_), 0);
    }
}

void CustomerLabelsScreen::makeSelection()
{
    // On a failure nothing below runs: the grid does not switch and the previous selection and its
    // stored values stay.
    const DbStatus read = selection_->openAtStart(CustomerSelectionQuery(mode(), from_->text(), to_->text()));
    if (!read) {
        TellFailure(read.failure());
        return;
    }
    // Stored now, so selectedCustomers rereads exactly this selection even if the fields are
    // edited later.
    selMode_ = mode();
    selFrom_ = from_->text();
    selTo_ = to_->text();
    selectionMade_ = true;
    grids_->setCurrentWidget(selectionGrid_);
    goToRow(selectionGrid_, 0);
    showsSelection_ = true;
    setWindowTitle(QStringLiteral("รายงานลูกค้า  "));
}

DbResult<QList<QVariantMap>> CustomerLabelsScreen::selectedCustomers() const
{
    // Before any selection this is an empty list, which printLabels reports as nothing found.
    if (!selectionMade_) return QList<QVariantMap>();
    // The rows are read again at print time, so customers changed since the grid opened print as
    // they are now.
    return ReadCustomerSelection(db_, selMode_, selFrom_, selTo_);
}

void CustomerLabelsScreen::printLabels(bool list)
{
    const DbResult<QList<QVariantMap>> customers = selectedCustomers();
    if (!customers) {
        TellFailure(customers.failure());
        return;
    }
    if (customers->isEmpty()) {
        messages().information(QStringLiteral("ไม่พบข้อมูล"));
        return;
    }
    // true prints the list report, false the address labels.
    showPrintPreview(list ? CustomerListDocument(*customers) : CustomerLabelDocument(*customers), this);
}
