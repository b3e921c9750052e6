/*
 * Reads one month's value-added-tax documents, from order0 for purchases or invoice for sales,
 * totals them and lays them out as a printed ledger. ReadTaxLedger fills a TaxLedger with its
 * lines and fixed-point totals, and TaxLedgerDocument turns that ledger into a page document. The
 * business name and tax number come from the clinic settings, read again each time buildLedger
 * runs. The same reading and layout serve the TaxLedgerScreen window and the headless
 * "purchase-tax" and "sales-tax" entries. The screen has to be processed before "รายงาน" is
 * enabled, and its ledger_ holds the last month processed, which is what the preview prints.
 */
#include "reports/taxledger.h"

#include "data/clinicsettings.h"
#include "data/money.h"
#include "data/numbers.h"
#include "data/schema.h"
#include "data/thaidate.h"
#include "platform/print/printcommand.h"
#include "platform/print/printpreview.h"
#include "platform/print/reportdefinition.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/gridlayout.h"
#include "platform/ui/periodpanel.h"
#include "platform/ui/widgets.h"
#include "reports/periodreport.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Line amounts need only one digit before the point, so 0.5 shows as 0.50. TotalPattern differs
// only in its second zero, so the footer and screen totals show 0.5 as 00.50.
const QString MoneyPattern = QStringLiteral("##,###,##0.00");
const QString TotalPattern = QStringLiteral("##,###,#00.00");
// The printable width in millimetres: letter paper's 215.9 less the 10 mm left and right margins
// set in TaxLedgerDocument, which gives 195.9. The rules and the centred title span this width, so
// it has to change together with def.margins.
constexpr double PageWidth = 215.9 - 2 * 10.0;

bool isPurchase(TaxLedgerKind kind) { return kind == TaxLedgerKind::Purchase; }

// The kind picks both the table that is read and, in typeOf, the character that the fifth
// character of INV_NO must equal. Between them they keep purchases and sales apart.
QString tableOf(TaxLedgerKind kind) { return isPurchase(kind) ? QStringLiteral("order0") : QStringLiteral("invoice"); }
QString typeOf(TaxLedgerKind kind) { return isPurchase(kind) ? QStringLiteral("4") : QStringLiteral("2"); }

QString ledgerTitle(TaxLedgerKind kind)
{
    return isPurchase(kind) ? QStringLiteral("เอกสารอ้างอิงบัญชีรายงานภาษีซื้อ")
                            : QStringLiteral("เอกสารอ้างอิงบัญชีรายงานภาษีขาย");
}

} // namespace

// Adding as Money rather than as doubles gives the grand total the same fixed-point rounding as
// the two totals it sums.
double TaxLedger::grandTotal() const { return (Money::fromDouble(valueTotal) + Money::fromDouble(taxTotal)).toDouble(); }

DbResult<TaxLedger> ReadTaxLedger(const Connection& c, TaxLedgerKind kind, int month, int beYear)
{
    TaxLedger ledger;
    ledger.kind = kind;
    const auto keys = MonthKeys(month, beYear);
    // Returning before month and beYear are set leaves them at 0. TaxLedgerDocument reads 0 as no
    // period and prints no cover line.
    if (!keys) return ledger;
    ledger.month = month;
    ledger.beYear = beYear;
    // %1 becomes the kind's table and %2 the date-key expression over INV_DATE, which is compared
    // with MonthKeys' two keys. Sorting by INV_NO gives the lines their document-number order.
    const QString sql = QStringLiteral("select INV_DATE, INV_NO, CUST_NAME, TOTAL, TAX from %1"
                                       " where %2 between :pbegin and :pend"
                                       " and substr(INV_NO, 5, 1) = :pgroup"
                                       " order by INV_NO")
                            .arg(tableOf(kind), DateKeySql(QStringLiteral("INV_DATE")));
    // Every day text of the month, as the year and month characters of the date match.
    const auto rows = FetchValueRows(c, sql, {{"pbegin", keys->first}, {"pend", keys->second}, {"pgroup", typeOf(kind)}});
    // A failed read returns only the failure; no part of the ledger is kept.
    if (!rows) return rows.failure();
    Money valueTotal, taxTotal; // each amount taken to four decimals as it is added
    for (const QVariantList& r : *rows) {
        TaxLedgerLine line;
        line.date = r.value(0).toString();
        line.number = r.value(1).toString();
        line.name = r.value(2).toString();
        // A NULL amount converts to 0 and so adds nothing to the totals.
        line.value = r.value(3).toDouble();
        line.tax = r.value(4).toDouble();
        valueTotal += Money::fromDouble(line.value);
        taxTotal += Money::fromDouble(line.tax);
        ledger.lines.append(line);
    }
    // The totals are converted back once, after every line, so the stored doubles are the
    // fixed-point sums rather than sums of doubles.
    ledger.valueTotal = valueTotal.toDouble();
    ledger.taxTotal = taxTotal.toDouble();
    return ledger;
}

QString TaxTotalText(double amount) { return FormatNumber(amount, TotalPattern); }

// Builds four bands: page header, column header, detail and page footer. The footer's totals are
// fixed text taken from the ledger's fields, not summed by the report engine. The detail fields
// read the column names that the row maps below are keyed by.
PageDocument TaxLedgerDocument(const TaxLedger& ledger, const QString& businessName, const QString& taxId)
{
    const bool purchase = isPurchase(ledger.kind);
    ReportDefinition def;
    def.caption = ledgerTitle(ledger.kind);
    def.paper = ReportPaper::letter();
    def.margins = {10, 10, 10, 10};
    def.font = {QStringLiteral("EucrosiaUPC"), 14};

    ReportBand& head = def.pageHeader;
    head.height = 30;
    // The title is centred across PageWidth, so moving the margins without changing PageWidth
    // would push it off centre.
    head.label(0, 0, ledgerTitle(ledger.kind), PageWidth).centre().bold().size(20).named(QStringLiteral("title"));
    head.label(65.6, 9.5, QStringLiteral("(ใช้อ้างอิงเท่านั้น ไม่สามารถยื่นหน่วยราชการโดยตรงได้)")).size(12);
    head.label(1.9, 16.0, QStringLiteral("ชื่อสถานประกอบการ")).bold();
    head.label(37.8, 16.0, businessName.trimmed(), 120).named(QStringLiteral("businessName"));
    head.label(1.9, 23.0, QStringLiteral("เลขประจำตัวผู้เสียภาษี")).bold();
    head.label(37.8, 23.0, taxId.trimmed(), 80).named(QStringLiteral("taxId"));
    head.label(176.5, 23.0, QStringLiteral("หน้า"));
    // The page number is right-aligned in a 12.9 mm box that starts at 183.0, so its right edge
    // falls at 195.9, the edge of PageWidth.
    head.special(183.0, 23.0, 12.9, SpecialField::PageNumber).right().named(QStringLiteral("page"));

    ReportBand& columns = def.columnHeader;
    columns.height = 10;
    columns.hline(0, 0.5, PageWidth);
    columns.label(2.4, 1.5, QStringLiteral("วัน/เดือน/ปี")).size(16).bold();
    // Only the position of this heading differs between the two kinds: it sits 0.8 mm further
    // right on the purchase ledger.
    columns.label(purchase ? 28.6 : 27.8, 1.5, QStringLiteral("เลขใบสำคัญ")).size(16).bold();
    columns.label(53.4, 1.5, QStringLiteral("รายการ")).size(16).bold();
    columns.label(132.0, 1.5, QStringLiteral("มูลค่าสินค้า/บริการ")).size(16).bold();
    columns.label(169.9, 1.5, QStringLiteral("ภาษีมูลค่าเพิ่ม")).size(16).bold();
    columns.hline(0, 9.0, PageWidth);

    ReportBand& d = def.detail;
    d.height = 6.2;
    d.field(0.3, 0.3, 23.5, QStringLiteral("INV_DATE")).centre().named(QStringLiteral("date"));
    d.field(25.4, 0.3, 26.0, QStringLiteral("INV_NO")).centre().named(QStringLiteral("number"));
    d.field(53.2, 0.3, 78.1, QStringLiteral("CUST_NAME")).named(QStringLiteral("name"));
    // The x is 0 because rightAt places the amount's right edge. Value and tax end at 163.8 and
    // 193.1, under the headings that start at 132.0 and 169.9.
    d.field(0, 0.3, 30, QStringLiteral("TOTAL")).rightAt(163.8).pattern(MoneyPattern).named(QStringLiteral("value"));
    d.field(0, 0.3, 28, QStringLiteral("TAX")).rightAt(193.1).pattern(MoneyPattern).named(QStringLiteral("tax"));

    // The month's totals, the same on every page.
    ReportBand& foot = def.pageFooter;
    foot.height = 10;
    foot.hline(0, 0.5, PageWidth);
    // The grand total is formatted once, when the document is built, from ledger.grandTotal().
    foot.label(4.2, 1.8, QStringLiteral("ยอดรวมทั้งสิ้น : ") + TaxTotalText(ledger.grandTotal()) + QStringLiteral(" บาท"))
        .named(QStringLiteral("grandTotal"));
    foot.label(120.9, 1.2, QStringLiteral("รวม")).size(16).bold();
    foot.label(0, 1.8, TaxTotalText(ledger.valueTotal), 34).rightAt(163.5).named(QStringLiteral("valueTotal"));
    foot.label(0, 1.8, TaxTotalText(ledger.taxTotal), 28).rightAt(194.0).named(QStringLiteral("taxTotal"));
    foot.hline(0, 9.0, PageWidth);

    // The map keys have to be the names the detail band's fields read (INV_DATE, INV_NO,
    // CUST_NAME, TOTAL, TAX). Any other key would not reach a field.
    QList<QVariantMap> maps;
    maps.reserve(ledger.lines.size());
    for (const TaxLedgerLine& l : ledger.lines)
        maps.append({{QStringLiteral("INV_DATE"), l.date},
                     {QStringLiteral("INV_NO"), l.number},
                     {QStringLiteral("CUST_NAME"), l.name},
                     {QStringLiteral("TOTAL"), l.value},
                     {QStringLiteral("TAX"), l.tax}});
    // A ledger whose month was never read (month 0) prints without a cover line. Otherwise the
    // cover shows the month-and-year period.
    if (ledger.month != 0)
        AddCoverLine(def, PeriodCoverText(Period{false, {}, {}, std::pair{ledger.month, ledger.beYear}}), 9.5, 6);
    return layoutReport(def, rowsFromMaps(maps));
}

namespace {

// Reads the clinic settings on every call, so a business name changed after processing appears in
// the next print. A failed settings read returns that failure and no document.
DbResult<PageDocument> buildLedger(const Connection& c, const TaxLedger& ledger)
{
    // The business as it stands at print time.
    const auto settings = ReadClinicSettings(c);
    if (!settings) return settings.failure();
    return TaxLedgerDocument(ledger, settings->business.name, settings->business.taxId);
}

} // namespace

// Unlike printLedger, a month with no documents still gives a document with no lines, and an
// out-of-range month gives an empty ledger with no cover line.
Attempt<PageDocument> TaxLedgerDocument(const Connection& c, TaxLedgerKind kind, int month, int beYear)
{
    const auto ledger = ReadTaxLedger(c, kind, month, beYear);
    if (!ledger) return Refused(ledger.failure());
    const auto doc = buildLedger(c, *ledger);
    if (!doc) return Refused(doc.failure());
    return *doc;
}

namespace {

// An unreadable --month or --year is refused with OptionMonthYearProblem's text. The run opens its
// own Connection and refuses an empty month with NoDataText, so the headless command never prints
// a ledger without lines.
Attempt<PageDocument> printLedger(TaxLedgerKind kind, const PrintOptions& o)
{
    const auto my = ReadMonthYear(o.value(QStringLiteral("month")), o.value(QStringLiteral("year")));
    if (!my) return Refused(OptionMonthYearProblem(o));
    Connection c;
    const auto ledger = ReadTaxLedger(c, kind, my->first, my->second);
    if (!ledger) return Refused(ledger.failure());
    if (ledger->lines.isEmpty()) return Refused(NoDataText());
    const auto doc = buildLedger(c, *ledger);
    if (!doc) return Refused(doc.failure());
    return *doc;
}

} // namespace

// The two entries differ only in name, caption and the kind fixed inside each lambda. Both take
// --month and --year and pass OptionMonthYearProblem as the option check.
void RegisterTaxLedgerPrintables()
{
    registerPrintableDocument(QStringLiteral("purchase-tax"), QStringLiteral("--month MM --year YYYY"),
                              QStringLiteral("เอกสารอ้างอิงบัญชีรายงานภาษีซื้อของเดือน (ปี พ.ศ.)"),
                              [](const PrintOptions& o) { return printLedger(TaxLedgerKind::Purchase, o); },
                              {}, OptionMonthYearProblem);
    registerPrintableDocument(QStringLiteral("sales-tax"), QStringLiteral("--month MM --year YYYY"),
                              QStringLiteral("เอกสารอ้างอิงบัญชีรายงานภาษีขายของเดือน (ปี พ.ศ.)"),
                              [](const PrintOptions& o) { return printLedger(TaxLedgerKind::Sales, o); },
                              {}, OptionMonthYearProblem);
}

// ledger_.kind is set here so that an unprocessed screen's ledger() already reports its kind.
// report_ stays disabled until process() succeeds.
TaxLedgerScreen::TaxLedgerScreen(TaxLedgerKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const bool purchase = isPurchase(kind);
    ledger_.kind = kind;
    setObjectName(purchase ? QStringLiteral("TbTax") : QStringLiteral("TsTax"));
    setWindowTitle(purchase ? QStringLiteral(" รายงานภาษีซื้อ") : QStringLiteral(" รายงานภาษีขาย"));

    period_ = new PeriodPanel(PeriodSetup::monthYear(purchase ? QStringLiteral("ภาษีซื้อเดือน") : QStringLiteral("ภาษีขายเดือน")),
                              this);

    process_ = makeButton(this, "btnProcess", QStringLiteral("ประมวลผล"));
    report_ = makeButton(this, "btnReport", QStringLiteral("รายงาน"));
    report_->setEnabled(false);
    QPushButton* close = makeButton(this, "btnClose", QStringLiteral("เลิก"));

    // Five columns, in the order of a TaxLedgerLine's fields: date, number, name, value, tax.
    model_ = new QStandardItemModel(0, 5, this);
    model_->setHorizontalHeaderLabels({purchase ? QStringLiteral("วันที่") : QStringLiteral("วีนที่"),
                                       QStringLiteral("เลขที่"), QStringLiteral("รายการ"),
                                       QStringLiteral("มูลค่าสินค้า/บริการ"), QStringLiteral("ภาษีมูลค่าเพิ่ม")});
    grid_ = makeListView(this, "grdTax", model_);
    FitGridColumns(grid_, {ColumnFit::Content, ColumnFit::Content, ColumnFit::Stretch, ColumnFit::Money, ColumnFit::Money});

    grand_ = new QLabel(QStringLiteral("0.00"), this);
    grand_->setObjectName(QStringLiteral("lblGrandTotal"));
    valueTotal_ = new QLabel(this);
    valueTotal_->setObjectName(QStringLiteral("lblValueTotal"));
    taxTotal_ = new QLabel(this);
    taxTotal_->setObjectName(QStringLiteral("lblTaxTotal"));
    // The three totals share right alignment and a 120-pixel minimum width, so their figures line
    // up in the footer row.
    for (QLabel* l : {grand_, valueTotal_, taxTotal_}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(120);
    }

    auto* top = new QHBoxLayout;
    period_->addTo(top);
    top->addSpacing(16);
    top->addWidget(process_);
    top->addWidget(report_);
    top->addWidget(close);
    top->addStretch();

    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("ยอดรวมทั้งหมด"), this));
    foot->addWidget(grand_);
    foot->addStretch();
    foot->addWidget(new QLabel(QStringLiteral("รวม"), this));
    foot->addWidget(valueTotal_);
    foot->addWidget(taxTotal_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(foot);
    resize(780, 480);

    connect(process_, &QPushButton::clicked, this, &TaxLedgerScreen::process);
    connect(report_, &QPushButton::clicked, this, &TaxLedgerScreen::report);
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(this); });
    // Once processed, choosing or leaving the month or year lists again.
    period_->onMonthYearChosen(this, [this] {
        // Before the first successful process, choosing a month or year does nothing.
        if (processed_) process();
    });
}

TaxLedgerScreen::~TaxLedgerScreen() { QuietChildren(this); }

void TaxLedgerScreen::process()
{
    // The wait cursor covers only the read. It is restored before any failure message, so the
    // message is not shown under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto my = period_->period().monthYear;
    // A month or year that does not read gives an empty list.
    const auto read = ReadTaxLedger(db_, kind_, my ? my->first : 0, my ? my->second : 0);
    QApplication::restoreOverrideCursor();
    // On a failed read, the earlier ledger_, rows, totals and processed_ all stay as they were.
    if (!read) {
        TellFailure(read.failure());
        return;
    }
    ledger_ = *read;
    // The rows are cleared only after a successful read, then refilled from ledger_ with amounts
    // formatted by MoneyPattern.
    model_->removeRows(0, model_->rowCount());
    for (const TaxLedgerLine& l : ledger_.lines) {
        QList<QStandardItem*> row{new QStandardItem(l.date), new QStandardItem(l.number), new QStandardItem(l.name),
                                  new QStandardItem(FormatNumber(l.value, MoneyPattern)),
                                  new QStandardItem(FormatNumber(l.tax, MoneyPattern))};
        row[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row[4]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        model_->appendRow(row);
    }
    // processed_ and the report button are set even when the month has no lines, so the screen can
    // preview an empty ledger, which the headless command refuses.
    processed_ = true;
    report_->setEnabled(true);
    showTotals();
}

void TaxLedgerScreen::showTotals()
{
    grand_->setText(TaxTotalText(ledger_.grandTotal()));
    valueTotal_->setText(TaxTotalText(ledger_.valueTotal));
    taxTotal_->setText(TaxTotalText(ledger_.taxTotal));
}

// If the settings read fails, the failure is shown and the ledger is still laid out with a blank
// business name and tax number, so the preview always gets a document.
PageDocument TaxLedgerScreen::ledgerDocument() const
{
    const auto doc = buildLedger(db_, ledger_);
    if (!doc) {
        TellFailure(doc.failure());
        return TaxLedgerDocument(ledger_, QString(), QString());
    }
    return *doc;
}

void TaxLedgerScreen::report()
{
    // report() is public, so this check keeps a call made before any processing from previewing
    // the default empty ledger.
    if (!processed_) return;
    showPrintPreview(ledgerDocument(), this);
}

PurchaseTaxLedgerScreen::PurchaseTaxLedgerScreen(QWidget* parent) : TaxLedgerScreen(TaxLedgerKind::Purchase, parent) {}

SalesTaxLedgerScreen::SalesTaxLedgerScreen(QWidget* parent) : TaxLedgerScreen(TaxLedgerKind::Sales, parent) {}
