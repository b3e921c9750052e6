/*
 * Reads one item's stock card from the database and turns it into both a printed page and an
 * on-screen grid. ReadStockCard builds SQL from the three movement sources: goods received, sales
 * and visits. It first sums what came before the start date into the brought-forward figures, then
 * fetches the period's lines in date order and carries the on-hand balance from line to line.
 * StockCardDocument lays that card out on letter paper at fixed column positions. StockCardScreen
 * ties the period panel, the tax choice and the item box to a run, shows the result in its grid
 * and footer labels, and allows printing only after a successful, non-empty run; it reads the
 * settings and the item codes once, on first show.
 */
#include "reports/stockcard.h"

#include "data/money.h"
#include "data/numbers.h"
#include "data/schema.h"
#include "data/stock.h"
#include "data/thaidate.h"
#include "platform/print/printpreview.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/periodpanel.h"
#include "platform/ui/rowsmodel.h"
#include "platform/ui/widgets.h"
#include "reports/periodreport.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The card's totals (the brought-forward figures and the closing balance) use the first pattern;
// each movement line's quantities and prices, on screen and on paper, use the second.
const QString CardPattern = QStringLiteral("##,###,##0.00");
const QString LinePattern = QStringLiteral("###,###,##0.00");

// The printed card's columns, in mm from the left margin. Each heading
// stands over its column as the column's texts stand: the quantities
// right-aligned on one right edge, the date centred in its box, the
// number and the remark from one left edge. The quantities stand 23 mm
// apart and clear of the date, so that the widest (1,234,567.00) touches
// neither the date nor its neighbour.
constexpr double NumberLeft = 0.8;
// The date box runs from 37.6 to 59.6 mm and its text is centred in it.
constexpr double DateLeft = 37.6, DateWidth = 22;
// Right edges for the quantity boxes, which rightAt places so each box ends on its edge: received,
// issued and on hand lie 23 and 23.3 mm apart.
constexpr double ReceivedRight = 75.2, IssuedRight = 98.2, OnHandRight = 121.5;
constexpr double QuantityWidth = 22; // a quantity's box: "999,999,999.00" fits
// The remark column runs from here to the printable width, 196.1 - 137.3 = 58.8 mm in the detail
// band.
constexpr double RemarkLeft = 137.3;

// A SQL sum over no rows comes back null, so a table with no matching movements counts as 0 here
// rather than failing the arithmetic.
double quantity(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

// One table of movements: its lines joined to their documents, the lines
// read first by the item's index (code, STK_POST), each document by its key.
struct Source {
    // 0, 1 and 2 are the Kind values Received, Sold and Dispensed; the value becomes the KIND
    // column and the sort key after the date.
    int kind; // StockCardLine::Kind
    // Table and column names spliced into the SQL; post is the STK_POST literal compared as is,
    // and type names the binding (preceived or psold) that the document number's 5th character
    // must equal.
    QString lines, header, number, date, code, qty, name, unit, price, total, post, type;
};

// The order matters: the brought-forward query's three values are read by position as received,
// sold and dispensed, so reordering this list would swap those sums.
QList<Source> sources()
{
    // Sales and visit lines both bind psold, so in either tax mode they share one number
    // character, while goods received use preceived.
    return {
        {0, QStringLiteral("order1"), QStringLiteral("order0"), QStringLiteral("INV_NO"), QStringLiteral("INV_DATE"),
         QStringLiteral("PRO_NO"), QStringLiteral("PRO_QTY"), QStringLiteral("PRO_NAME"), QStringLiteral("PRO_UNIT"),
         QStringLiteral("PRICE"), QStringLiteral("SUM_TOTAL"), QStringLiteral("2.00"), QStringLiteral("preceived")},
        {1, QStringLiteral("invoice1"), QStringLiteral("invoice"), QStringLiteral("INV_NO"), QStringLiteral("INV_DATE"),
         QStringLiteral("PRO_NO"), QStringLiteral("PRO_QTY"), QStringLiteral("PRO_NAME"), QStringLiteral("PRO_UNIT"),
         QStringLiteral("PRICE"), QStringLiteral("SUM_TOTAL"), QStringLiteral("1.00"), QStringLiteral("psold")},
        {2, QStringLiteral("service1"), QStringLiteral("service"), QStringLiteral("SERV_NO"), QStringLiteral("SERV_DATE"),
         QStringLiteral("SPR_NO"), QStringLiteral("QTY"), QStringLiteral("DESCRIP"), QStringLiteral("U_NAME"),
         QStringLiteral("SUM"), QStringLiteral("TOTAL"), QStringLiteral("1.00"), QStringLiteral("psold")},
    };
}

// The lines of the item that move stock, in documents of the tax mode.
QString joined(const Source& s)
{
    // The cross join with the number equality acts as an inner join of lines to their documents.
    // For order1 it reads roughly: from order1 cross join order0 where order1.PRO_NO = :pitem and
    // order1.STK_POST = 2.00 and order0.INV_NO = order1.INV_NO and substr(order0.INV_NO, 5, 1) =
    // :preceived.
    return QStringLiteral(" from %1 cross join %2 where %1.%3 = :pitem and %1.STK_POST = %4 and %2.%5 = %1.%5"
                          " and substr(%2.%5, 5, 1) = :%6")
        .arg(s.lines, s.header, s.code, s.post, s.number, s.type);
}

} // namespace

// Runs three queries in order: the product row, one row of brought-forward sums, then the period's
// lines. Any database failure returns that failure and discards the partial card.
DbResult<StockCard> ReadStockCard(const Connection& c, const StockCardRequest& request)
{
    StockCard card;
    card.request = request;
    const QString item = request.itemCode.trimmed();
    const auto keys = DateRangeKeys(request.fromDate, request.toDate);
    // An empty item, unusable dates or a from-key after the to-key return before any query, with
    // valid left false; the screen and the command both treat that as nothing to print.
    if (item.isEmpty() || !keys || keys->first > keys->second) return card;
    card.valid = true;
    // The later calls pick bindings by index (b[0] to b[4]), so this order must stay. The tax
    // choice sets the expected 5th character: value added gives "4" for received and "2" for sold,
    // lump sum gives "3" and "1".
    const QList<Binding> b{{"pitem", item},
                           {"preceived", request.valueAdded ? QStringLiteral("4") : QStringLiteral("3")},
                           {"psold", request.valueAdded ? QStringLiteral("2") : QStringLiteral("1")},
                           {"pbegin", keys->first},
                           {"pend", keys->second}};
    const QList<Source> src = sources();

    // Only pitem is bound. A missing product row is not a failure, only an empty optional.
    const auto product = FetchRow(c, QStringLiteral("select PRO_NAME, PRO_UNIT, PRO_TOTAL from product where PRO_NO = :pitem"),
                                  {b[0]});
    if (!product) return product.failure();
    if (product->has_value()) {
        card.itemName = (*product)->value(QStringLiteral("PRO_NAME")).toString();
        card.unit = (*product)->value(QStringLiteral("PRO_UNIT")).toString();
        // The registry quantity counts only on the lump-sum card; on the value-added card base
        // stays 0, so the item's stock is not counted twice across the two cards.
        if (!request.valueAdded) card.base = RoundQuantity(quantity((*product)->value(QStringLiteral("PRO_TOTAL"))));
    }

    // Brought forward: the base and the movements before the start date, one sum per table.
    QStringList sums;
    // Each table gives one scalar subquery, so the statement returns a single row of three values,
    // e.g. select (select sum(order1.PRO_QTY) ... < :pbegin), (...invoice1...), (...service1...).
    for (const Source& s : src)
        sums << QStringLiteral("(select sum(%1.%2)").arg(s.lines, s.qty) + joined(s) + QStringLiteral(" and ") +
                    DateKeySql(s.header + QLatin1Char('.') + s.date) + QStringLiteral(" < :pbegin)");
    // pend is not bound because only the start date bounds this query.
    const auto before = FetchValueRows(c, QStringLiteral("select ") + sums.join(QStringLiteral(", ")),
                                       {b[0], b[1], b[2], b[3]});
    if (!before) return before.failure();
    // If no row comes back, value(0) gives an empty list, its value(i) calls give nulls, and every
    // sum reads as 0.
    const QVariantList v = before->value(0);
    StockMovements m;
    m.base = card.base;
    m.received = quantity(v.value(0));
    m.sold = quantity(v.value(1));
    m.dispensed = quantity(v.value(2));
    // The base counts as received before the first document. For example, a base of 10 with 5
    // received earlier gives 15 received brought forward.
    card.broughtReceived = RoundQuantity(m.base + m.received);
    card.broughtIssued = RoundQuantity(m.sold + m.dispensed);
    // The stock rule in Stock turns the base and the earlier movements into the balance on the
    // start date; it also seeds the running balance below.
    card.broughtForward = Stock(m, StockMeasure::OnHand);

    // The period's movements in date order (by the date key), then by document and line.
    QStringList parts;
    for (const Source& s : src) {
        const QString dateKey = DateKeySql(s.header + QLatin1Char('.') + s.date);
        // Every branch yields the same columns in the same order, which the loop reads by position
        // (0 KIND up to 13 PRICE). The first arg call fills %1 to %9 and the second fills the
        // remaining %10 to %12 in order.
        parts << QStringLiteral("select %1 as KIND, %2 as DKEY, %3.%4 as NUMBER, %3.%5 as DOC_DATE, %3.DUE_DATE as DUE_DATE,"
                                " %3.CUST_NO as CUST_NO, %3.CUST_NAME as CUST_NAME, %3.%6 as DOC_TOTAL, %7.AUTO as LINE,"
                                " %7.%8 as CODE, %7.%9 as NAME, %7.%10 as QTY, %7.%11 as UNIT, %7.%12 as PRICE")
                         .arg(QString::number(s.kind), dateKey, s.header, s.number, s.date, s.total, s.lines, s.code, s.name)
                         .arg(s.qty, s.unit, s.price) +
                     joined(s) + QStringLiteral(" and ") + dateKey + QStringLiteral(" between :pbegin and :pend");
    }
    // union all keeps every line. Sorting by KIND after the date key puts a day's receipts before
    // its sales and visits, so on a given day stock is added before it is taken away.
    const auto rows = FetchValueRows(c, parts.join(QStringLiteral(" union all ")) +
                                            QStringLiteral(" order by DKEY, KIND, NUMBER, LINE"),
                                     {b[0], b[1], b[2], b[3], b[4]});
    if (!rows) return rows.failure();
    double onHand = card.broughtForward;
    // Each line's balance uses the previous balance as its base. For example, 12 brought forward,
    // then 5 received gives 17, then 3 sold gives 14.
    for (const QVariantList& r : *rows) {
        StockCardLine l;
        // Column 1 (DKEY) and column 8 (LINE) exist only for sorting and are not read.
        l.kind = StockCardLine::Kind(r.value(0).toInt());
        l.number = r.value(2).toString();
        l.date = r.value(3).toString();
        l.dueDate = r.value(4).toString();
        l.partyCode = r.value(5).toString();
        l.partyName = r.value(6).toString();
        l.documentTotal = quantity(r.value(7));
        l.itemCode = r.value(9).toString();
        l.itemName = r.value(10).toString();
        l.quantity = quantity(r.value(11));
        l.unit = r.value(12).toString();
        l.price = quantity(r.value(13));
        StockMovements step;
        // Received lines fill only received; sold and dispensed lines fill issued plus the
        // matching step field, so Stock can tell the two kinds apart.
        if (l.kind == StockCardLine::Kind::Received) {
            l.received = l.quantity;
            step.received = l.quantity;
        } else {
            l.issued = l.quantity;
            (l.kind == StockCardLine::Kind::Sold ? step.sold : step.dispensed) = l.quantity;
        }
        step.base = onHand;
        onHand = Stock(step, StockMeasure::OnHand);
        l.onHand = onHand;
        card.lines.append(l);
    }
    // With no lines in the period, the closing balance equals the brought-forward balance.
    card.closing = onHand;

    // When the registry has no row, the name and unit come from the first movement, so the heading
    // is not left blank.
    if (!product->has_value() && !card.lines.isEmpty()) {
        card.itemName = card.lines.first().itemName;
        card.unit = card.lines.first().unit;
    }
    return card;
}

StockCardBusiness StockCardBusinessOf(const ClinicSettings& settings)
{
    return {settings.business.name, settings.business.taxId};
}

DbResult<QStringList> ReadStockCardCodes(const Connection& c)
{
    // Only the sales (invoice1) and goods-received (order1) lines are read. union removes codes
    // that appear in both tables, and order by 1 sorts by the code text.
    const auto rows = FetchValueRows(c, QStringLiteral("select distinct PRO_NO from invoice1 union select distinct PRO_NO"
                                                       " from order1 order by 1"));
    if (!rows) return rows.failure();
    QStringList codes;
    for (const QVariantList& r : *rows)
        if (!r.value(0).isNull() && !r.value(0).toString().isEmpty()) codes << r.value(0).toString();
    return codes;
}

// Builds a ReportDefinition with a page header, a detail band and one row per card line, then lays
// it out into pages.
PageDocument StockCardDocument(const StockCard& card, const StockCardBusiness& business, bool showBalance,
                               int currentLine)
{
    ReportDefinition def;
    def.caption = QStringLiteral("รายงานสินค้าและวัตถุดิบ");
    def.paper = ReportPaper::letter();
    def.margins = {9.9, 9.9, 9.9, 9.9};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};
    // The printable width of letter paper: 215.9 - 2 × 9.9 = 196.1 mm.
    const double width = 215.9 - 2 * 9.9;

    const StockCardLine* current =
        card.lines.isEmpty() ? nullptr : &card.lines.at(qBound(0, currentLine, int(card.lines.size()) - 1));
    // The tax month is cut from a dd/mm/yyyy text: characters 4–5 give the month and 7–10 give the
    // year.
    const QString monthDate = current ? current->date : card.request.fromDate;
    const QString itemName = !card.itemName.isEmpty() ? card.itemName : (current ? current->itemName : QString());
    const QString unit = !card.unit.isEmpty() ? card.unit : (current ? current->unit : QString());

    ReportBand& h = def.pageHeader;
    h.height = 76.2;
    h.label(36.0, 1.1, QStringLiteral("รายงานสินค้าและวัตถุดิบ"), 123.0).centre().bold().size(18).named(QStringLiteral("title"));
    h.special(165.6, 1.1, 30, SpecialField::PrintDate).named(QStringLiteral("printDate"));
    h.label(174.1, 7.9, QStringLiteral("หน้า")).named(QStringLiteral("pageLabel"));
    h.special(181.0, 7.9, 12, SpecialField::PageNumber).named(QStringLiteral("page"));
    h.label(0, 11.1, QStringLiteral("เดือนภาษี  ") + monthDate.mid(3, 2) + QStringLiteral("    ปี  ") + monthDate.mid(6, 4), width)
        .centre()
        .named(QStringLiteral("taxMonth"));
    h.label(4.0, 19.1, QStringLiteral("ชื่อผู้ประกอบการ ..........................................................."));
    h.label(4.0, 26.2, QStringLiteral("ชื่อสถานประกอบการ  ") + business.name.trimmed(), 130).named(QStringLiteral("business"));
    h.label(136.8, 19.1, QStringLiteral("เลขประจำตัวผู้เสียภาษี"));
    h.label(137.1, 25.1, business.taxId.trimmed()).named(QStringLiteral("taxId"));
    h.label(137.8, 32.5, QStringLiteral("สำนักงานใหญ่     สาขาที่"));
    h.label(146.6, 38.6, QStringLiteral("0"));
    h.label(4.0, 33.1, QStringLiteral("ชื่อสินค้า/วัตถุดิบ"));
    h.label(35.7, 33.1, itemName, 100).named(QStringLiteral("itemName"));
    h.label(4.0, 39.7, QStringLiteral("ชนิด/ขนาด   .....................................        ปริมาณนับ    ................."));
    h.label(92.3, 39.1, unit, 30).named(QStringLiteral("unit"));
    // Without the balance the card has no on-hand column, and no heading for one.
    const double lastQuantityRight = showBalance ? OnHandRight : IssuedRight;
    h.label(ReceivedRight - QuantityWidth, 49.5, QStringLiteral("ปริมาณสินค้า วัตถุดิบ"),
            lastQuantityRight - (ReceivedRight - QuantityWidth))
        .centre()
        .bold()
        .named(QStringLiteral("hQuantities"));
    h.label(0, 55.6, QStringLiteral("รับ"), QuantityWidth).rightAt(ReceivedRight).bold().named(QStringLiteral("hReceived"));
    h.label(0, 55.6, QStringLiteral("จ่าย"), QuantityWidth).rightAt(IssuedRight).bold().named(QStringLiteral("hIssued"));
    if (showBalance)
        h.label(0, 55.6, QStringLiteral("คงเหลือ"), QuantityWidth).rightAt(OnHandRight).bold().named(QStringLiteral("hOnHand"));
    h.label(NumberLeft, 55.6, QStringLiteral("เลขใบสำคัญ")).bold().named(QStringLiteral("hNumber"));
    h.label(DateLeft, 55.6, QStringLiteral("วัน เดือน ปี"), DateWidth).centre().bold().named(QStringLiteral("hDate"));
    h.label(RemarkLeft, 55.6, QStringLiteral("หมายเหตุ")).bold().named(QStringLiteral("hRemark"));
    h.hline(0, 48.5, width);
    h.hline(0, 62.5, width);
    // The brought-forward line sits in the page header, so it appears under the column headings on
    // every page.
    if (showBalance) {
        h.label(DateLeft, 68.5, card.request.fromDate, DateWidth).centre().named(QStringLiteral("broughtDate"));
        h.label(0, 68.5, FormatNumber(card.broughtReceived, CardPattern), QuantityWidth)
            .rightAt(ReceivedRight)
            .named(QStringLiteral("broughtReceived"));
        h.label(0, 68.5, FormatNumber(card.broughtIssued, CardPattern), QuantityWidth)
            .rightAt(IssuedRight)
            .named(QStringLiteral("broughtIssued"));
        h.label(0, 68.5, FormatNumber(card.broughtForward, CardPattern), QuantityWidth)
            .rightAt(OnHandRight)
            .named(QStringLiteral("broughtForward"));
        h.label(RemarkLeft, 68.5, QStringLiteral("ยอดยกมา")).named(QStringLiteral("broughtLabel"));
    }

    ReportBand& d = def.detail;
    d.height = 7.1;
    // The number field fills the gap up to the date box: 37.6 - 0.8 = 36.8 mm.
    d.field(NumberLeft, 0, DateLeft - NumberLeft, QStringLiteral("NUMBER")).named(QStringLiteral("number"));
    d.field(DateLeft, 0, DateWidth, QStringLiteral("DOC_DATE")).centre().named(QStringLiteral("date"));
    d.field(0, 0, QuantityWidth, QStringLiteral("RECEIVED")).rightAt(ReceivedRight).pattern(LinePattern).named(QStringLiteral("received"));
    d.field(0, 0, QuantityWidth, QStringLiteral("ISSUED")).rightAt(IssuedRight).pattern(LinePattern).named(QStringLiteral("issued"));
    if (showBalance)
        d.field(0, 0, QuantityWidth, QStringLiteral("ON_HAND")).rightAt(OnHandRight).pattern(LinePattern).named(QStringLiteral("onHand"));
    // The remark column shows the party's name (CUST_NAME) in a different font from the rest of
    // the card.
    d.field(RemarkLeft, 0, width - RemarkLeft, QStringLiteral("CUST_NAME")).font(QStringLiteral("CordiaUPC"), 14).named(QStringLiteral("name"));

    // The field names set here must match those of the detail band. ON_HAND is set even when the
    // column is hidden, where it is simply not printed.
    ReportRows rows;
    for (const StockCardLine& l : card.lines) {
        ReportRow r;
        r.setValue(QStringLiteral("NUMBER"), l.number);
        r.setValue(QStringLiteral("DOC_DATE"), l.date);
        r.setValue(QStringLiteral("RECEIVED"), l.received);
        r.setValue(QStringLiteral("ISSUED"), l.issued);
        r.setValue(QStringLiteral("ON_HAND"), l.onHand);
        r.setValue(QStringLiteral("CUST_NAME"), l.partyName);
        rows.append(r);
    }
    // The period under the tax month's line; the heading below moves down.
    AddCoverLine(def, PeriodCoverText(Period{false, card.request.fromDate, card.request.toDate, std::nullopt}), 17.4, 6);
    return layoutReport(def, rows);
}

// --- The screen ---------------------------------------------------------------

StockCardScreen::StockCardScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TrStock_Card"));
    setWindowTitle(QStringLiteral("รายงานสินค้าและวัตถุดิบ "));

    PeriodSetup period;
    period.fromLabel = QStringLiteral("เริ่มต้น");
    period.toLabel = QStringLiteral("สิ้นสุด");
    period_ = new PeriodPanel(period, this);

    auto* tax = new QGroupBox(QStringLiteral("  ภาษี  "), this);
    tax->setObjectName(QStringLiteral("grpTax"));
    auto* taxRow = new QHBoxLayout(tax);
    lumpSum_ = new QRadioButton(QStringLiteral("เหมาจ่าย"), tax);
    lumpSum_->setObjectName(QStringLiteral("rbLumpSum"));
    valueAdded_ = new QRadioButton(QStringLiteral("มูลค่าเพิ่ม"), tax);
    valueAdded_->setObjectName(QStringLiteral("rbValueAdded"));
    // Lump sum is checked by default, matching the request's default of valueAdded false.
    lumpSum_->setChecked(true);
    taxRow->addWidget(lumpSum_);
    taxRow->addWidget(valueAdded_);

    item_ = new QComboBox(this);
    item_->setObjectName(QStringLiteral("cmbItem"));
    // The item box is editable so any code can be typed. NoInsert keeps typed codes out of the
    // list.
    item_->setEditable(true);
    item_->setInsertPolicy(QComboBox::NoInsert);
    item_->setMinimumWidth(180);
    // An empty first entry, reselected after the codes load, so no item is chosen until the user
    // picks or types one.
    item_->addItem(QString());

    process_ = makeButton(this, "btnProcess", QStringLiteral("ประมวลผล"));
    print_ = makeButton(this, "btnPrint", QStringLiteral("พิมพ์"));
    auto* close = makeButton(this, "btnClose", QStringLiteral("เลิก"));
    connect(process_, &QPushButton::clicked, this, [this] { process(); });
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    // Print stays off until a run succeeds; showCard decides when to turn it on.
    print_->setEnabled(false);

    model_ = new RowsModel({QStringLiteral("เลขใบสำคัญ"), QStringLiteral("วันที่"), QStringLiteral("ชื่อ"),
                            QStringLiteral("รหัสสินค้า"), QStringLiteral("ชื่อสินค้า"), QStringLiteral("จำนวน"),
                            QStringLiteral("เป็นเงิน"), QStringLiteral("รับ"), QStringLiteral("จ่าย"),
                            QStringLiteral("คงเหลือ")},
                           this);
    // Columns 5 to 9 hold the quantity, the amount, received, issued and on hand, and are
    // right-aligned as numbers.
    for (int c = 5; c < 10; ++c) model_->setAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    grid_ = makeListView(this, "grdCard", model_);
    FitGridColumns(grid_, {ColumnFit::Content, ColumnFit::Content, ColumnFit::Content, ColumnFit::Content, ColumnFit::Stretch, ColumnFit::Money, ColumnFit::Money, ColumnFit::Money, ColumnFit::Money, ColumnFit::Money});
    // Clicking a row copies that line's item code (column 3) into the item box without starting a
    // run.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        item_->setEditText(model_->text(index.row(), 3));
    });

    brought_ = new QLabel(this);
    brought_->setObjectName(QStringLiteral("lblBroughtForward"));
    balance_ = new QLabel(this);
    balance_->setObjectName(QStringLiteral("lblBalance"));
    for (QLabel* l : {brought_, balance_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
    }

    auto* top = new QHBoxLayout;
    period_->addTo(top);
    top->addWidget(tax);
    top->addStretch();
    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(QStringLiteral("เลือกรหัสสินค้าที่ต้องการ"), this));
    second->addWidget(item_);
    second->addWidget(process_);
    second->addWidget(print_);
    second->addWidget(close);
    second->addStretch();
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(new QLabel(QStringLiteral("ยอดยกมา"), this));
    foot->addWidget(brought_);
    foot->addSpacing(16);
    foot->addWidget(new QLabel(QStringLiteral("ยอดตงเหลือ"), this));
    foot->addWidget(balance_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(second);
    layout->addWidget(grid_, 1);
    layout->addLayout(foot);

    // Enter goes from date to date, to the item, to the run; it never runs by itself.
    chainEnter(period_->fields() << item_->lineEdit(), process_);
    // Showing the empty card at once sets both footer labels to formatted zeros and keeps Print
    // disabled.
    showCard();
    resize(1000, 560);
}

StockCardScreen::~StockCardScreen() { QuietChildren(this); }

void StockCardScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The settings and item codes are loaded only on the first show, not on each later show.
    if (activated_) return;
    activated_ = true;
    // If the settings cannot be read, the failure is reported and showBalance_ keeps its default
    // of true.
    const auto settings = ReadClinicSettings(db_);
    if (settings)
        showBalance_ = settings->stockCardShowsBalance;
    else
        TellFailure(settings.failure());
    const auto codes = ReadStockCardCodes(db_);
    if (codes)
        item_->addItems(*codes);
    else
        TellFailure(codes.failure());
    item_->setCurrentIndex(0);
}

bool StockCardScreen::process()
{
    const Period period = period_->period();
    // The request is read from the widgets at the moment of the run, so edits made after a run
    // have no effect until the next one.
    StockCardRequest request{item_->currentText().trimmed(), period.fromDate, period.toDate, valueAdded_->isChecked()};
    // The wait cursor is restored before any failure message, so the message does not appear under
    // a busy cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const DbResult<StockCard> read = ReadStockCard(db_, request);
    QApplication::restoreOverrideCursor();
    if (!read) {
        // Nothing of an earlier run stays on show as if it were this one's.
        card_ = StockCard();
        processed_ = false;
        showCard();
        TellFailure(read.failure());
        return false;
    }
    card_ = *read;
    processed_ = true;
    showCard();
    return true;
}

void StockCardScreen::showCard()
{
    QVector<QStringList> rows;
    rows.reserve(card_.lines.size());
    // On screen, every amount uses the line pattern, including the footer figures' source values
    // before they are formatted separately.
    auto amount = [](double v) { return FormatNumber(v, LinePattern); };
    for (const StockCardLine& l : card_.lines)
        rows.append({l.number, l.date, l.partyName, l.itemCode, l.itemName, amount(l.quantity), amount(l.price),
                     l.kind == StockCardLine::Kind::Received ? amount(l.received) : QString(),
                     l.kind == StockCardLine::Kind::Received ? QString() : amount(l.issued),
                     showBalance_ ? amount(l.onHand) : QString()});
    model_->setRows(rows);
    // The first row is selected after each run, so a print with no other selection takes its tax
    // month from the first line.
    if (!rows.isEmpty()) goToRow(grid_, 0);
    brought_->setText(FormatNumber(card_.broughtForward, CardPattern));
    balance_->setText(FormatNumber(card_.closing, CardPattern));
    // An invalid request produces a card with valid false, and an empty card has no lines and a
    // zero brought-forward balance; either keeps Print disabled.
    print_->setEnabled(processed_ && card_.valid && !card_.isEmpty());
}

std::optional<PageDocument> StockCardScreen::printDocument()
{
    if (!processed_ || !card_.valid || card_.isEmpty()) return std::nullopt;
    // The business as it stands at print time.
    const auto settings = ReadClinicSettings(db_);
    if (!settings) {
        TellFailure(settings.failure());
        return std::nullopt;
    }
    // A negative current row is raised to 0 before it chooses the heading's tax month.
    return StockCardDocument(card_, StockCardBusinessOf(*settings), showBalance_, qMax(0, currentRowOf(grid_)));
}

void StockCardScreen::print()
{
    const auto doc = printDocument();
    if (doc) showPrintPreview(*doc, this);
}
