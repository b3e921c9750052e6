/*
 * Reads every product with its stock on hand and reorder point, keeps the items below their point,
 * and lays them out as a Letter page report with one detail line per item. The screen reads the
 * movement sums once in its constructor and keeps them in sums_. Each press of the report button
 * reuses those sums, reads the lines in the order the radio buttons choose and shows the document
 * in a print preview. If the constructor's read failed, sumsRead_ stays false and reportDocument
 * retries it before reading any lines.
 */
#include "reports/reorder.h"

#include "data/money.h"
#include "platform/print/printpreview.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/widgets.h"
#include "reports/itemsearch.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Takes the same sums the item search reads, so both compute stock on hand from the same movement
// totals.
DbResult<StockTable> ReadReorderSums(const Connection& c) { return ReadItemSearchSums(c); }

DbResult<QList<ReorderLine>> ReadReorderLines(const Connection& c, const StockTable& sums, bool byName)
{
    // When ordering by name, PRO_NO follows PRO_NAME, so items with equal names still come out in
    // code order.
    const auto rows = FetchValueRows(c, QStringLiteral("select PRO_NO, PRO_NAME, PRO_TOTAL, PRO_RORDER from product order by ") +
                                            (byName ? QStringLiteral("PRO_NAME, PRO_NO") : QStringLiteral("PRO_NO")));
    // A failed read yields its failure and no lines at all.
    if (!rows) return rows.failure();
    QList<ReorderLine> out;
    for (const QVariantList& r : *rows) {
        ReorderLine l;
        l.code = r.value(0).toString();
        l.name = r.value(1).toString();
        // The stored PRO_TOTAL is handed to sums.stock with the code, which combines it with that
        // item's movement sums.
        l.onHand = sums.stock(l.code, r.value(2));
        // A null reorder point counts as 0, so such an item is listed only when its stock is
        // negative (on hand -2 < 0). The test below is strict: with a point of 10, an item holding
        // exactly 10 is left out and one holding 9.5 is listed.
        l.reorderPoint = RoundQuantity(r.value(3).isNull() ? 0.0 : r.value(3).toDouble());
        // Only the items below their point take room on the page.
        if (l.onHand < l.reorderPoint) out.append(l);
    }
    return out;
}

PageDocument ReorderDocument(const QList<ReorderLine>& lines)
{
    // Usable width is the 215.9 mm Letter width less the 10 mm left and right margins, so 195.9
    // mm.
    const double width = 215.9 - 20;
    const QString title = QStringLiteral("รายงานสินค้าถึงจุดสั่งซื้อ");
    const QString pattern = QStringLiteral("###,###,##0.00");
    ReportDefinition def;
    def.caption = title;
    def.paper = ReportPaper::letter();
    def.margins = {10, 10, 10, 10};
    def.font = {QStringLiteral("CordiaUPC"), 14};

    ReportBand& h = def.pageHeader;
    h.height = 20;
    h.label(76.2, 0, title).font(QStringLiteral("EucrosiaUPC"), 18).bold().named(QStringLiteral("title"));
    // The page label starts 22 mm before the right edge (173.9 mm). The page number fills the last
    // 12 mm, right-aligned, so it ends at the margin.
    h.label(width - 22, 2, QStringLiteral("หน้า")).named(QStringLiteral("pageLabel"));
    h.special(width - 12, 2, 12, SpecialField::PageNumber).right().named(QStringLiteral("page"));
    h.hline(0, 11, width);
    h.label(3.2, 12, QStringLiteral("รหัส")).bold().named(QStringLiteral("hCode"));
    h.label(46.3, 12, QStringLiteral("ชื่อยา - เวชภัณฑ์")).bold().named(QStringLiteral("hName"));
    // These headings are right-aligned at about the same x as the number fields below (162.1 and
    // 191.8), so each heading ends over its column.
    h.label(0, 12, QStringLiteral("จำนวนต่ำสุด"), 30).rightAt(162.2).bold().named(QStringLiteral("hPoint"));
    h.label(0, 12, QStringLiteral("จำนวนที่มี"), 28).rightAt(192.1).bold().named(QStringLiteral("hOnHand"));
    h.hline(0, 19, width);

    ReportBand& d = def.detail;
    d.height = 6;
    d.field(3.2, 0, 42, QStringLiteral("PRO_NO")).named(QStringLiteral("code"));
    d.field(46.0, 0, 84, QStringLiteral("PRO_NAME")).named(QStringLiteral("name"));
    // The field names here must match the keys setValue uses below. ON_HAND is not a product
    // column; it exists only in these rows.
    d.field(0, 0, 30, QStringLiteral("PRO_RORDER")).rightAt(162.1).pattern(pattern).named(QStringLiteral("point"));
    d.field(0, 0, 28, QStringLiteral("ON_HAND")).rightAt(191.8).pattern(pattern).named(QStringLiteral("onHand"));

    ReportRows rows;
    for (const ReorderLine& l : lines) {
        ReportRow r;
        r.setValue(QStringLiteral("PRO_NO"), l.code);
        r.setValue(QStringLiteral("PRO_NAME"), l.name);
        // The numbers are stored as doubles, and the detail band's pattern formats them to two
        // decimals.
        r.setValue(QStringLiteral("PRO_RORDER"), l.reorderPoint);
        r.setValue(QStringLiteral("ON_HAND"), l.onHand);
        rows.append(r);
    }
    return layoutReport(def, rows);
}

ReorderScreen::ReorderScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TPoint"));
    setWindowTitle(QStringLiteral(" รายงานสินค้าถึงจุดสั่งซื้อ"));
    auto* order = new QGroupBox(QStringLiteral("  จัดเรียงลำดับโดย  "), this);
    order->setObjectName(QStringLiteral("grpOrder"));
    byCode_ = new QRadioButton(QStringLiteral("รหัสสินค้า - ยา / เวชภัณฑ์"), order);
    byCode_->setObjectName(QStringLiteral("rbByCode"));
    byName_ = new QRadioButton(QStringLiteral("ชื่อสินค้า - ยา / เวชภัณฑ์"), order);
    byName_->setObjectName(QStringLiteral("rbByName"));
    byCode_->setChecked(true);
    auto* orderLayout = new QVBoxLayout(order);
    orderLayout->addWidget(byCode_);
    orderLayout->addWidget(byName_);
    auto* report = makeButton(this, "btnReport", QStringLiteral("&รายงาน"));
    auto* close = makeButton(this, "btnClose", QStringLiteral("เ&ลิก"));
    connect(report, &QPushButton::clicked, this, [this] { this->report(); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(report);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(order);
    layout->addLayout(buttons);

    // The sums of the moment the window opens.
    const auto sums = ReadReorderSums(db_);
    // A failed read is not told here. sumsRead_ stays false, so the first report retries the read
    // and tells the failure then.
    if (sums) {
        sums_ = *sums;
        sumsRead_ = true;
    }
}

void ReorderScreen::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The window is moved only on its first show, so later shows leave it where the user put it.
    if (activated_) return;
    activated_ = true;
    // The move applies only when the screen sits inside an MDI subwindow.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->move(5, 5);
}

std::optional<PageDocument> ReorderScreen::reportDocument()
{
    // Every return below restores the cursor before any failure is told, so the message never
    // appears under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!sumsRead_) {
        // Read when the window opened failed: a quantity without them would be wrong.
        const auto sums = ReadReorderSums(db_);
        if (sums) {
            sums_ = *sums;
            sumsRead_ = true;
        } else {
            QApplication::restoreOverrideCursor();
            TellFailure(sums.failure());
            return std::nullopt;
        }
    }
    // Once read, sums_ is never read again, so stock moved after that read is not counted until
    // the window is opened anew.
    const auto lines = ReadReorderLines(db_, sums_, byName_->isChecked());
    QApplication::restoreOverrideCursor();
    if (!lines) {
        TellFailure(lines.failure());
        return std::nullopt;
    }
    return ReorderDocument(*lines);
}

void ReorderScreen::report()
{
    const auto doc = reportDocument();
    // Nothing is previewed when the document is absent; the failure has already been told.
    if (doc) showPrintPreview(*doc, this);
}
