/*
 * Builds the three item movement reports (drug use, purchases and sales) as PeriodReport
 * definitions and runs them in MovementScreen. MovementReport gives the period machinery two
 * statements per kind: linesStatement for the lines and discountStatement for the documents'
 * discounts. Both filter by the period and by the tax character in the fifth place of the document
 * number. The rows that come back feed the grid, MovementTotalsOf for the amounts under it,
 * MovementDocument for the four printouts (through MovementDocuments in the summaries),
 * MovementExportLines for the CSV and MovementSheet for the spreadsheet. The screen reacts to each
 * run through rowsChanged and to the tax radio buttons through showTaxMode.
 */
#include "reports/movement.h"

#include "app/sharedstate.h"
#include "data/money.h"
#include "data/numbers.h"
#include "data/schema.h"
#include "data/stock.h"
#include "data/textexport.h"
#include "platform/print/reportengine.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/toldrules.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Used by the grid's money columns and by the five amounts under the grid; the printed layouts use
// PrintPattern instead.
const QString AmountPattern = QStringLiteral("###,###,##0.00");
// Used for every number drawn in the printed layouts, both the row fields and the summary band's
// amounts.
const QString PrintPattern = QStringLiteral("##,###,##0.00");

bool isDrugUse(MovementKind k) { return k == MovementKind::DrugUse; }

// The 5th character of a document number by tax mode: lump-sum / value added.
QString typeCharacter(MovementKind k, bool valueAdded)
{
    // Purchases take 3 or 4, drug use and sales take 1 or 2. For example, a value-added sales run
    // keeps only documents whose number has 2 as its fifth character, so the two tax modes never
    // share a document.
    if (k == MovementKind::Purchases) return valueAdded ? QStringLiteral("4") : QStringLiteral("3");
    return valueAdded ? QStringLiteral("2") : QStringLiteral("1");
}

// The four names a kind's statements are built from: the header table, the lines table, the
// document number column that joins them, and the header's date column.
struct Tables {
    QString header, lines, number, date;
};

// Sales has no case of its own: its break, like any other value, falls through to the invoice
// tables after the switch.
Tables tablesOf(MovementKind k)
{
    switch (k) {
    case MovementKind::DrugUse:
        return {QStringLiteral("service"), QStringLiteral("service1"), QStringLiteral("SERV_NO"), QStringLiteral("SERV_DATE")};
    case MovementKind::Purchases:
        return {QStringLiteral("order0"), QStringLiteral("order1"), QStringLiteral("INV_NO"), QStringLiteral("INV_DATE")};
    case MovementKind::Sales:
        break;
    }
    return {QStringLiteral("invoice"), QStringLiteral("invoice1"), QStringLiteral("INV_NO"), QStringLiteral("INV_DATE")};
}

// The documents of the period and tax mode (on the header table).
QString documentConditions(const Tables& t)
{
    // Filters the header's date, through DateKeySql, between :mBegin and :mEnd, and the fifth
    // character of the document number against :ptype. Both statements share this text, so the
    // lines and the discounts cover the same documents.
    return DateKeySql(t.header + QLatin1Char('.') + t.date) + QStringLiteral(" between :mBegin and :mEnd and substr(") +
           t.header + QLatin1Char('.') + t.number + QStringLiteral(", 5, 1) = :ptype");
}

PeriodStatement linesStatement(MovementKind k, const PeriodFilter& f)
{
    const Tables t = tablesOf(k);
    QString columns;
    // Drug use reads the service tables' own column names. Purchases and sales share one template
    // over order0/order1 or invoice/invoice1 and add EXT_PRICE, the quantity times the price per
    // unit, which the export and the spreadsheet use in place of the price per unit.
    if (isDrugUse(k)) {
        columns = QStringLiteral(
            "select service.SERV_NO, service.SERV_DATE, service.CUST_NO, service1.SPR_NO, service1.DESCRIP,"
            " service1.QTY, service1.U_NAME, service1.P_PERU, service1.DISC, service1.SUM, service1.TAX, service1.TOTAL");
    } else {
        columns = QStringLiteral("select %1.INV_NO, %1.INV_DATE, %1.CUST_NO, %2.PRO_NO, %2.PRO_NAME, %2.PRO_QTY,"
                                 " %2.PRO_UNIT, %2.UNIT_PRICE, %2.DISCOUNT, %2.PRICE, %2.TAX, %2.TOTAL,"
                                 " %2.PRO_QTY * %2.UNIT_PRICE as EXT_PRICE")
                      .arg(t.header, t.lines);
    }
    // Lines grouped by document, in document and line order: each
    // document's footer closes its own lines. Only the columns the grid,
    // the layouts and the export show (a year holds hundreds of thousands
    // of lines); the documents' discounts come from their own statement.
    const QString sql = columns + QStringLiteral(" from %1 join %2 on %2.%3 = %1.%3 where ").arg(t.header, t.lines, t.number) +
                        documentConditions(t) + QStringLiteral(" order by %1.%2, %3.AUTO").arg(t.header, t.number, t.lines);
    // Only :ptype is bound here, from the kind and the filter's tax text; :mBegin and :mEnd are
    // not among these values.
    return {sql, {{QStringLiteral("ptype"), typeCharacter(k, IsValueAdded(f))}}};
}

// One discount per document of the period, documents without lines included.
PeriodStatement discountStatement(MovementKind k, const PeriodFilter& f)
{
    // Reads the header table alone, so documents without lines still add their DISCOUNT. sum()
    // yields one row for the whole period, which becomes the run's third total.
    const Tables t = tablesOf(k);
    return {QStringLiteral("select sum(%1.DISCOUNT) from %1 where ").arg(t.header) + documentConditions(t),
            {{QStringLiteral("ptype"), typeCharacter(k, IsValueAdded(f))}}};
}

QString partyHeading(MovementKind k)
{
    // Purchases take the first heading; drug use and sales take the second. The landscape layout's
    // party heading and the grid use it.
    return k == MovementKind::Purchases ? QStringLiteral("ผู้ขาย") : QStringLiteral("ลูกค้า");
}

// A value as the export writes it: numbers in their plain form, texts as
// they are, in double quotes with a double quote inside doubled.
QString exportValue(const QVariant& v)
{
    QString text;
    // A null value becomes an empty pair of quotes.
    if (v.isNull()) {
        text.clear();
    } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
        text = StockText(v.toDouble());
    } else {
        text = v.toString();
    }
    // For example, the text a"b is written as "a""b".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// --- The printed layouts ---

struct LayoutColumns {
    // Positions across the page that headings and fields align to. number, date, party and name
    // are left edges; qty onwards are right edges used with rightAt; width is the printable width.
    double number, date, party, name, qty, unitPrice, disc, amount, tax, net, width;
};

LayoutColumns layoutColumns(bool landscape)
{
    // The width is the letter page's side less the two 10 margins: 279.4 - 20 = 259.4 in
    // landscape, and 215.9 - 20 = 195.9 in portrait.
    if (landscape) return {0.5, 28.8, 52.7, 74.3, 146.3, 174.0, 187.6, 213.5, 233.6, 258.2, 279.4 - 20};
    // Portrait has no party column. Its -1 is never read, because every use of x.party sits behind
    // a landscape check.
    return {0.5, 23.8, -1, 41.5, 102.4, 126.4, 137.1, 155.8, 173.3, 194.5, 215.9 - 20};
}

} // namespace

QString LumpSumTaxText() { return QStringLiteral("ภาษีเหมาจ่าย"); }
QString ValueAddedTaxText() { return QStringLiteral("ภาษีมูลค่าเพิ่ม"); }
// The filter's text is compared with the value-added caption, so any other text, an empty one
// included, counts as lump-sum.
bool IsValueAdded(const PeriodFilter& filter) { return filter.text == ValueAddedTaxText(); }
PeriodFilter MovementTaxFilter(bool valueAdded) { return {true, valueAdded ? ValueAddedTaxText() : LumpSumTaxText()}; }

MovementColumns MovementColumnsOf(MovementKind kind)
{
    // Drug use has no extended column, so the export and the spreadsheet fall back to its
    // unitPrice column.
    if (isDrugUse(kind))
        return {QStringLiteral("SERV_NO"), QStringLiteral("SERV_DATE"), QStringLiteral("CUST_NO"), QStringLiteral("SPR_NO"),
                QStringLiteral("DESCRIP"),  QStringLiteral("QTY"),       QStringLiteral("U_NAME"),  QStringLiteral("P_PERU"),
                QStringLiteral("DISC"),     QStringLiteral("SUM"),       QStringLiteral("TAX"),     QStringLiteral("TOTAL"),
                QString()};
    // These names match linesStatement's select list, with EXT_PRICE as its computed alias. A name
    // missing from the rows gives columnIndex -1, which the export and the spreadsheet turn into
    // an empty value.
    return {QStringLiteral("INV_NO"),     QStringLiteral("INV_DATE"), QStringLiteral("CUST_NO"), QStringLiteral("PRO_NO"),
            QStringLiteral("PRO_NAME"),   QStringLiteral("PRO_QTY"),  QStringLiteral("PRO_UNIT"), QStringLiteral("UNIT_PRICE"),
            QStringLiteral("DISCOUNT"),   QStringLiteral("PRICE"),    QStringLiteral("TAX"),      QStringLiteral("TOTAL"),
            QStringLiteral("EXT_PRICE")};
}

QString MovementCaption(MovementKind kind)
{
    switch (kind) {
    case MovementKind::DrugUse:
        return QStringLiteral("การใช้ยา - เวชภัณฑ์");
    case MovementKind::Purchases:
        return QStringLiteral("รายการซื้อ-นำเข้า ยา - เวชภัณฑ์");
    case MovementKind::Sales:
        break;
    }
    return QStringLiteral("รายการขาย-จำหน่าย ยา - เวชภัณฑ์");
}

// Both differences are taken on Money values rather than doubles: net 107.00 and tax 7.00 give
// 100.00.
double MovementTotals::beforeTax() const { return (Money::fromDouble(net) - Money::fromDouble(tax)).toDouble(); }
double MovementTotals::afterDiscount() const { return (Money::fromDouble(net) - Money::fromDouble(discount)).toDouble(); }

// Totals 0 and 1 come from the report's totalColumns (total, then tax); total 2 comes from its
// discount statement.
MovementTotals MovementTotalsOf(const PeriodRows& rows) { return {rows.total(0), rows.total(1), rows.total(2)}; }

PeriodRows MovementDocuments(MovementKind kind, const PeriodRows& rows)
{
    const MovementColumns c = MovementColumnsOf(kind);
    PeriodRows out;
    // Eight columns: number, date and party, then the five sums in the same order as the from list
    // below.
    out.columns = {c.number.toUpper(), c.date.toUpper(), c.party.toUpper(), c.qty.toUpper(), c.unitPrice.toUpper(),
                   c.amount.toUpper(), c.tax.toUpper(), c.total.toUpper()};
    out.totals = rows.totals;
    // Positions in the line rows of the five summed columns; their order matches output columns 3
    // to 7.
    const QList<int> from = {rows.columnIndex(c.qty), rows.columnIndex(c.unitPrice), rows.columnIndex(c.amount),
                             rows.columnIndex(c.tax), rows.columnIndex(c.total)};
    // The quantity, price, amount, tax and net of each line taken to four
    // decimals and added exactly (the quantity by the same rule).
    QList<Money> sums;
    for (int r = 0; r < rows.count(); ++r) {
        const QString number = rows.text(r, c.number);
        // A new document starts when the number differs from the last output row's number. This
        // relies on the lines arriving grouped by number, as linesStatement orders them; otherwise
        // one number would give two rows.
        if (out.rows.isEmpty() || out.rows.last().value(0).toString() != number) {
            out.rows.append({number, rows.value(r, c.date), rows.value(r, c.party), 0.0, 0.0, 0.0, 0.0, 0.0});
            // Fresh zero sums for the new document.
            sums = QList<Money>(from.size());
        }
        QVariantList& doc = out.rows.last();
        for (int i = 0; i < from.size(); ++i) {
            sums[i] += Money::fromDouble(rows.rows.at(r).value(from.at(i)).toDouble());
            // Rewritten on every line, so after a document's last line its row holds the full
            // sums; for example, lines of quantity 2 and 3 leave 5.
            doc[3 + i] = sums.at(i).toDouble();
        }
    }
    return out;
}

PageDocument MovementDocument(MovementKind kind, const PeriodRows& rows, const PeriodPrintContext& context,
                              bool landscape, bool summary)
{
    const MovementColumns c = MovementColumnsOf(kind);
    const LayoutColumns x = layoutColumns(landscape);
    // The tax mode comes from the run's filter, not from the radio buttons, so the printout
    // matches the rows being printed.
    const bool valueAdded = IsValueAdded(context.request.filter);
    const QString title = MovementCaption(kind);

    ReportDefinition def;
    def.caption = title;
    def.paper = ReportPaper::letter();
    def.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    def.margins = {10, 10, 10, 10};
    def.font = {QStringLiteral("CordiaUPC"), 14};

    ReportBand& head = def.pageHeader;
    head.height = 16;
    head.label(0, 0, title, x.width).centre().bold().underline().size(18).named(QStringLiteral("title"));
    head.special(x.width - 45, 9, 20, SpecialField::PrintDate).right().named(QStringLiteral("printDate"));
    head.special(x.width - 20, 9, 20, SpecialField::PrintTime).right().named(QStringLiteral("printTime"));

    ReportBand& ch = def.columnHeader;
    ch.height = 8;
    ch.hline(0, 0, x.width);
    ch.hline(0, 7, x.width);
    // Left headings sit at their column's left position. headingRight puts a label 24 wide with
    // its right edge on the column's right position.
    auto heading = [&ch](double at, const QString& text, const char* name) -> ReportElement& {
        return ch.label(at, 1, text).bold().named(QString::fromLatin1(name));
    };
    auto headingRight = [&ch](double edge, const QString& text, const char* name) -> ReportElement& {
        return ch.label(0, 1, text, 24).rightAt(edge).bold().named(QString::fromLatin1(name));
    };
    // The summary layouts draw none of the number, date, party or item headings, and also no price
    // per unit or discount heading, because their detail band labels the number and date itself.
    if (!summary) {
        heading(x.number, QStringLiteral("เลขใบสำคัญ"), "hNumber");
        heading(x.date, QStringLiteral("วันที่"), "hDate");
        if (landscape) heading(x.party, partyHeading(kind), "hParty");
        heading(x.name, QStringLiteral("รายการ"), "hItem");
    }
    headingRight(x.qty, QStringLiteral("จำนวน"), "hQty");
    if (!summary) {
        headingRight(x.unitPrice, QStringLiteral("เป็นเงิน"), "hUnitPrice");
        headingRight(x.disc, QStringLiteral("ลด %"), "hDisc");
    }
    headingRight(x.amount, QStringLiteral("รวม"), "hAmount");
    headingRight(x.tax, QStringLiteral("ภาษี"), "hTax");
    headingRight(x.net, QStringLiteral("รวมสุทธิ"), "hNet");

    // Every printed number is 26 wide, right-aligned on its column's edge and formatted with
    // PrintPattern. isSum makes it a sum of the column over the group, as the document footer
    // uses, instead of the row's own value.
    auto number = [](ReportBand& b, double edge, double y, const QString& column, const char* name, bool isSum) -> ReportElement& {
        ReportElement& e = isSum ? b.sum(0, y, 26, column, SumScope::Group) : b.field(0, y, 26, column);
        return e.rightAt(edge).pattern(PrintPattern).named(QString::fromLatin1(name));
    };

    ReportRows data;
    if (summary) {
        // One line per document: its number and date, and its sums.
        const PeriodRows docs = MovementDocuments(kind, rows);
        ReportBand& d = def.detail;
        d.height = 6;
        d.label(x.number, 0, QStringLiteral("เลขใบสำคัญ")).named(QStringLiteral("docNumberLabel"));
        // The summary's labels and values are all placed at offsets from x.number, on one line.
        d.field(x.number + 18, 0, 26, c.number).named(QStringLiteral("docNumber"));
        d.label(x.number + 46, 0, QStringLiteral("วันที่")).named(QStringLiteral("docDateLabel"));
        d.field(x.number + 56, 0, 22, c.date).named(QStringLiteral("docDate"));
        number(d, x.qty, 0, c.qty, "docQty", false);
        number(d, x.amount, 0, c.amount, "docAmount", false);
        number(d, x.tax, 0, c.tax, "docTax", false);
        number(d, x.net, 0, c.total, "docNet", false);
        data = docs.reportRows();
    } else {
        ReportBand& d = def.detail;
        d.height = 5.5;
        d.field(x.number, 0, x.date - x.number - 1, c.number).named(QStringLiteral("number"));
        d.field(x.date, 0, 22, c.date).named(QStringLiteral("date"));
        if (landscape) d.field(x.party, 0, x.name - x.party - 1, c.party).named(QStringLiteral("party"));
        d.field(x.name, 0, x.qty - x.name - 18, c.name).named(QStringLiteral("item"));
        number(d, x.qty, 0, c.qty, "qty", false);
        number(d, x.unitPrice, 0, c.unitPrice, "unitPrice", false);
        number(d, x.disc, 0, c.disc, "disc", false);
        number(d, x.amount, 0, c.amount, "amount", false);
        number(d, x.tax, 0, c.tax, "tax", false);
        number(d, x.net, 0, c.total, "net", false);
        // Groups the detail by document number so the footer sums each document's lines. This
        // works because linesStatement orders the lines by document.
        ReportGroup& g = def.addGroup(c.number);
        ReportBand& f = g.footer;
        f.height = 7;
        // The rule runs from 20 left of the quantity edge to the right edge; in portrait that is
        // 82.4 to 195.9, a length of 113.5.
        f.hline(x.qty - 20, 0.3, x.width - (x.qty - 20));
        f.label(x.name, 0.8, QStringLiteral("รวม ")).bold().named(QStringLiteral("docLabel"));
        number(f, x.qty, 0.8, c.qty, "docQty", true);
        number(f, x.unitPrice, 0.8, c.unitPrice, "docUnitPrice", true);
        number(f, x.amount, 0.8, c.amount, "docAmount", true);
        number(f, x.tax, 0.8, c.tax, "docTax", true);
        number(f, x.net, 0.8, c.total, "docNet", true);
        data = rows.reportRows();
    }

    // The run's amounts; the tax mode shows either the discount figures or the tax.
    const MovementTotals t = MovementTotalsOf(rows);
    struct Line {
        QString caption;
        double amount;
        const char* name;
    };
    QList<Line> lines{{QStringLiteral("รวม"), t.beforeTax(), "sum"}};
    // Lump-sum prints four lines (sum, discount, after discount, net); value added prints three
    // (sum, tax, net).
    if (!valueAdded) {
        lines.append({QStringLiteral("ส่วนลดรวม"), t.discount, "discount"});
        lines.append({QStringLiteral("หลังส่วนลดรวม"), t.afterDiscount(), "afterDiscount"});
    } else {
        lines.append({QStringLiteral("ภาษี"), t.tax, "tax"});
    }
    // The net line prints net minus discount, the same figure as the after-discount line.
    lines.append({QStringLiteral("รวมสุทธิ"), t.afterDiscount(), "net"});
    ReportBand& s = def.summary;
    // 2 above, 6 per line and 1 below: four lines give 27 and three give 21. Line i sits at 1.5 +
    // 6i.
    s.height = 2 + 6 * lines.size() + 1;
    s.hline(0, 0.5, x.width);
    for (int i = 0; i < lines.size(); ++i) {
        const double y = 1.5 + 6 * i;
        // Captions start 75 left of the net edge; the amounts, already formatted as text 34 wide,
        // end on that edge.
        s.label(x.net - 75, y, lines.at(i).caption).bold().named(QStringLiteral("%1Label").arg(QLatin1String(lines.at(i).name)));
        s.label(0, y, FormatNumber(lines.at(i).amount, PrintPattern), 34)
            .rightAt(x.net)
            .bold()
            .named(QStringLiteral("%1Total").arg(QLatin1String(lines.at(i).name)));
    }
    s.hline(0, s.height - 0.5, x.width);

    ReportBand& foot = def.pageFooter;
    foot.height = 7;
    foot.label(x.width - 22, 1, QStringLiteral("หน้า")).named(QStringLiteral("pageLabel"));
    foot.special(x.width - 12, 1, 12, SpecialField::PageNumber).right().named(QStringLiteral("page"));
    AddCoverLine(def, PeriodCoverText(context.request.period()), 9, 0);
    // The layout gets the rows chosen above: the per-document rows in a summary, the lines
    // otherwise.
    return layoutReport(def, data);
}

QStringList MovementExportLines(MovementKind kind, const PeriodRows& rows)
{
    const MovementColumns c = MovementColumnsOf(kind);
    QStringList lines;
    if (isDrugUse(kind)) {
        // Each kind opens with a banner line and a title. Drug use has its own banner and heading;
        // purchases and sales share the other banner and heading and differ only in the title.
        lines << QStringLiteral("<Quorvex Velinka 4.0>") << QStringLiteral("Report_Use ..") << QString()
              << QStringLiteral("ใบสำคัญ , วันที่ , รหัสลูกค้า , รหัสยา-เวชภัณฑ์ , ชื่อยา-เวชภัณฑ์ , จำนวน , หน่วยนับ ,"
                                " ราคา/หน่วย , ลด % , รวม , มูลค่าภาษี , รวมสุทธิ ");
    } else {
        lines << QStringLiteral("<Quorvex Storvane 4.02>")
              << (kind == MovementKind::Purchases ? QStringLiteral("Report_Buy ..") : QStringLiteral("Report_Sale .."))
              << QString()
              << QStringLiteral("ใบสำคัญ , วันที่ , รหัสลูกค้า , รหัสสินค้าค้า , ชื่อสินค้า , จำนวน , หน่วยนับ ,"
                                " เป็นเงิน , ลด % , รวม , มูลค่าภาษี , รวมสุทธิ ");
    }
    // The eighth value is EXT_PRICE for purchases and sales, and the price per unit for drug use.
    const QStringList columns{c.number, c.date,  c.party, c.code,
                              c.name,   c.qty,   c.unit,  c.extended.isEmpty() ? c.unitPrice : c.extended,
                              c.disc,   c.amount, c.tax,  c.total};
    QList<int> indexes;
    // Column positions are looked up once. A missing column gives -1, which becomes an empty
    // quoted value in every line.
    for (const QString& col : columns) indexes << rows.columnIndex(col);
    for (const QVariantList& r : rows.rows) {
        QStringList values;
        for (int i : indexes) values << exportValue(i < 0 ? QVariant() : r.value(i));
        // Values are joined by bare commas, while the heading line uses " , " separators.
        lines << values.join(QLatin1Char(','));
    }
    lines << QStringLiteral(" ") << QStringLiteral(" ");
    return lines;
}

QString MovementExportName(MovementKind kind)
{
    switch (kind) {
    case MovementKind::DrugUse:
        return QStringLiteral("Report_Use.csv");
    case MovementKind::Purchases:
        return QStringLiteral("Report_Buy.csv");
    case MovementKind::Sales:
        break;
    }
    return QStringLiteral("Report_Sale.csv");
}

// The shared state's data folder is joined to the name as plain text, with no separator added.
QString MovementExportFile(MovementKind kind) { return shared().DataFolder + MovementExportName(kind); }

SheetTable MovementSheet(MovementKind kind, const PeriodRows& rows)
{
    const MovementColumns c = MovementColumnsOf(kind);
    const bool drugs = isDrugUse(kind);
    SheetTable table;
    table.name = MovementCaption(kind);
    QList<int> indexes;
    // Each column is added with its caption and kind, and its position in the rows is remembered
    // in the same order, so a row's values line up with the captions.
    const auto add = [&](const QString& caption, const QString& column, CellKind cellKind) {
        table.addColumn(caption, cellKind);
        indexes << rows.columnIndex(column);
    };
    add(QStringLiteral("ใบสำคัญ"), c.number, CellKind::Text);
    add(QStringLiteral("วันที่"), c.date, CellKind::Date);
    add(QStringLiteral("รหัสลูกค้า"), c.party, CellKind::Text);
    add(drugs ? QStringLiteral("รหัสยา-เวชภัณฑ์") : QStringLiteral("รหัสสินค้า"), c.code, CellKind::Text);
    add(drugs ? QStringLiteral("ชื่อยา-เวชภัณฑ์") : QStringLiteral("ชื่อสินค้า"), c.name, CellKind::Text);
    add(QStringLiteral("จำนวน"), c.qty, CellKind::Number);
    add(QStringLiteral("หน่วยนับ"), c.unit, CellKind::Text);
    // Same rule as the export: EXT_PRICE under its own heading for purchases and sales, the price
    // per unit for drug use.
    if (c.extended.isEmpty())
        add(QStringLiteral("ราคา/หน่วย"), c.unitPrice, CellKind::Money);
    else
        add(QStringLiteral("เป็นเงิน"), c.extended, CellKind::Money);
    add(QStringLiteral("ลด %"), c.disc, CellKind::Number);
    add(QStringLiteral("รวม"), c.amount, CellKind::Money);
    add(QStringLiteral("มูลค่าภาษี"), c.tax, CellKind::Money);
    add(QStringLiteral("รวมสุทธิ"), c.total, CellKind::Money);
    for (const QVariantList& r : rows.rows) {
        QVariantList values;
        // Values stay as the rows hold them, and a missing column gives an empty cell; the
        // column's cell kind decides how the sheet types each value.
        for (int i : indexes) values << (i < 0 ? QVariant() : r.value(i));
        table.rows << values;
    }
    return table;
}

QString MovementSheetFile(MovementKind kind) { return SpreadsheetPathFor(MovementExportFile(kind)); }

MovementKind BuySaleReportMovement()
{
    // Only the exact text "1" selects sales; any other value, an empty one included, gives
    // purchases.
    return shared().BuySaleReportKind == QLatin1String("1") ? MovementKind::Sales : MovementKind::Purchases;
}

PeriodReport MovementReport(MovementKind kind)
{
    const MovementColumns c = MovementColumnsOf(kind);
    PeriodReport r;
    r.objectName = isDrugUse(kind) ? QStringLiteral("Trep_drug") : QStringLiteral("Trbuy_sale");
    r.caption = MovementCaption(kind);
    r.period.opening = PeriodSetup::Opening::Today;
    // Both statements are rebuilt from each run's filter, so the tax choice changes :ptype.
    r.statement = [kind](const PeriodFilter& f) { return linesStatement(kind, f); };
    // Totals 0 and 1 of the run, in the order MovementTotalsOf reads them.
    r.totalColumns = {c.total, c.tax};
    r.totalsStatement = [kind](const PeriodFilter& f) { return discountStatement(kind, f); };
    PeriodChoice& ch = r.choice;
    ch.field = PeriodChoice::Field::Options;
    // These option texts are what IsValueAdded and the constructor's radio button search compare
    // against.
    ch.options = {LumpSumTaxText(), ValueAddedTaxText()};
    ch.optionColumns = 2;
    r.grid = {{QStringLiteral("เลขใบสำคัญ"), c.number, {}},
              {QStringLiteral("วันที่"), c.date, {}},
              {isDrugUse(kind) ? QStringLiteral("ลูกค้า") : partyHeading(kind), c.party, {}},
              {QStringLiteral("รายการสินค้า"), c.name, {}, ColumnFit::Stretch},
              {QStringLiteral("จำนวน"), c.qty, QStringLiteral("###,##0.00")},
              {QStringLiteral("ราคา/หน่วย"), c.unitPrice, AmountPattern},
              {QStringLiteral("ลด%"), c.disc, QStringLiteral("##0.00")},
              {QStringLiteral("รวม"), c.amount, AmountPattern},
              {QStringLiteral("มูลค่าภาษี"), c.tax, AmountPattern},
              {QStringLiteral("รวมสุทธิ"), c.total, AmountPattern}};
    // build captures the kind, the orientation and the mode by value, so each of the four
    // printouts keeps its own layout.
    auto build = [kind](bool landscape, bool summary) {
        return [kind, landscape, summary](const PeriodRows& rows, const PeriodPrintContext& ctx) {
            return MovementDocument(kind, rows, ctx, landscape, summary);
        };
    };
    r.printouts = {{"btnReport1", QStringLiteral("รายงาน 1"), build(false, false)},
                   {"btnSummary1", QStringLiteral("รายงานสรุป 1"), build(false, true)},
                   {"btnReport2", QStringLiteral("รายงาน 2"), build(true, false)},
                   {"btnSummary2", QStringLiteral("รายงานสรุป 2"), build(true, true)}};
    r.sheet = [kind](const PeriodRows& rows) { return MovementSheet(kind, rows); };
    r.printNeedsRows = true;
    r.width = 1060;
    r.height = 600;
    return r;
}

// --- The screen ---

MovementScreen::MovementScreen(MovementKind kind, QWidget* parent)
    : PeriodReportScreen(MovementReport(kind), parent), kind_(kind)
{
    // The two export buttons are added to the base screen's commands; rowsChanged enables or
    // disables them.
    export_ = addButton("btnExport", QStringLiteral("Export"));
    connect(export_, &QPushButton::clicked, this, [this] { exportCsv(); });
    exportSheet_ = addButton("btnExportXlsx", QStringLiteral("Excel (.xlsx)"));
    connect(exportSheet_, &QPushButton::clicked, this, [this] { exportSheet(); });

    auto* amounts = new QHBoxLayout;
    amounts->addStretch();
    // Each amount is a caption and a sunken, right-aligned value label, added after a stretch so
    // the row sits on the right.
    auto add = [this, amounts](Amount& a, const QString& caption, const char* name) {
        a.caption = new QLabel(caption, this);
        a.value = new QLabel(this);
        a.value->setObjectName(QString::fromLatin1(name));
        a.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        a.value->setMinimumWidth(110);
        a.value->setFrameShape(QFrame::Panel);
        a.value->setFrameShadow(QFrame::Sunken);
        amounts->addWidget(a.caption);
        amounts->addWidget(a.value);
        amounts->addSpacing(8);
    };
    add(sum_, QStringLiteral("รวม"), "lblSum");
    add(discount_, QStringLiteral("ส่วนลดรวม"), "lblDiscount");
    add(afterDiscount_, QStringLiteral("หลังหักส่วนลดรวม"), "lblAfterDiscount");
    add(tax_, QStringLiteral("ภาษี"), "lblTax");
    add(net_, QStringLiteral("รวมสุทธิ"), "lblNet");
    screenLayout()->addLayout(amounts);

    // The tax choice shows its figures at once, without a new run.
    for (QRadioButton* b : findChildren<QRadioButton*>()) {
        // The search covers every radio button the screen holds. valueAdded_ stays null when none
        // carries the value-added text, and showTaxMode then treats the mode as lump-sum.
        if (b->text() == ValueAddedTaxText()) valueAdded_ = b;
        // Every button's toggle, the lump-sum one included, calls showTaxMode, which reads only
        // the value-added button's state.
        connect(b, &QRadioButton::toggled, this, [this] { showTaxMode(); });
    }
    // Called once here so the buttons, amounts and tax mode reflect the state before the first
    // run.
    rowsChanged();
}

MovementTotals MovementScreen::totals() const { return MovementTotalsOf(rows()); }

void MovementScreen::showTaxMode()
{
    const bool vat = valueAdded_ && valueAdded_->isChecked();
    // Lump-sum shows discount and after-discount, value added shows tax; sum and net stay visible
    // in both modes.
    for (QLabel* l : {discount_.caption, discount_.value, afterDiscount_.caption, afterDiscount_.value}) l->setVisible(!vat);
    for (QLabel* l : {tax_.caption, tax_.value}) l->setVisible(vat);
}

void MovementScreen::rowsChanged()
{
    // The print commands and the export want rows.
    const bool any = lastRunFoundRows();
    // Printout buttons are found by the object names in the report's printouts, and are hidden
    // rather than disabled when the last run found nothing.
    for (const PeriodPrintout& p : report().printouts)
        if (auto* b = findChild<QPushButton*>(QString::fromLatin1(p.objectName))) b->setVisible(any);
    export_->setEnabled(any);
    exportSheet_->setEnabled(any);
    // With no rows, every amount shows zero from a default MovementTotals, whatever the rows still
    // hold.
    const MovementTotals t = any ? totals() : MovementTotals();
    sum_.value->setText(FormatNumber(t.beforeTax(), AmountPattern));
    discount_.value->setText(FormatNumber(t.discount, AmountPattern));
    afterDiscount_.value->setText(FormatNumber(t.afterDiscount(), AmountPattern));
    tax_.value->setText(FormatNumber(t.tax, AmountPattern));
    // Net shows net minus discount, as the printed summary does.
    net_.value->setText(FormatNumber(t.afterDiscount(), AmountPattern));
    showTaxMode();
}

bool MovementScreen::exportCsv()
{
    // Without rows nothing is written and false is returned, with no message.
    if (!lastRunFoundRows()) return false;
    const QString file = MovementExportFile(kind_);
    // The lines are written as code page 874 text. On failure, the message names the file and
    // appends the refusal's text.
    if (const AttemptStatus written = WriteCp874Lines(file, MovementExportLines(kind_, rows())); !written) {
        messages().error(QStringLiteral("ไม่สามารถเขียนแฟ้ม %1 ได้ ตรวจสอบว่าโฟลเดอร์ข้อมูลเขียนได้และแฟ้มไม่ได้เปิดค้างอยู่ในโปรแกรมอื่น แล้วลองอีกครั้ง")
                              .arg(file) + QStringLiteral("\n\n") + RefusalMessage(written.refusal()));
        return false;
    }
    messages().information(QStringLiteral("Export ข้อมูล TO : ") + MovementExportName(kind_) + QStringLiteral(" เรียบร้อยแล้ว..."));
    return true;
}

bool MovementScreen::exportSheet()
{
    if (!lastRunFoundRows()) return false;
    // The result is ExportSpreadsheet's own.
    return ExportSpreadsheet(MovementSheetFile(kind_), MovementSheet(kind_, rows()));
}

DrugUseReportScreen::DrugUseReportScreen(QWidget* parent) : MovementScreen(MovementKind::DrugUse, parent) {}

// The kind is read from the shared state once, when the window is built, so a later change there
// does not switch a window that is already open.
PurchasesOrSalesScreen::PurchasesOrSalesScreen(QWidget* parent) : MovementScreen(BuySaleReportMovement(), parent) {}
