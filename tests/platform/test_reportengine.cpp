// The layout engine: a definition and rows laid out into pages of placed
// items, asserted in millimetres.

#include "platform/print/reportengine.h"
#include "data/progress.h"

#include <QImage>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Registers ReportPaper with QVariant so marginsAndPaperPlaceEverything_data can use it as a QTest
// column and QFETCH can read it back.
Q_DECLARE_METATYPE(ReportPaper)

namespace {

// Positions are sums of millimetre values such as 10 + 20 + n * 10, so they are compared within a
// thousandth of a millimetre rather than exactly.
constexpr double Tolerance = 0.001;

// The comparison is strict: a difference of exactly Tolerance does not count as near.
bool near(double a, double b)
{
    return std::abs(a - b) < Tolerance;
}

// Row i has NO "row i" and AMOUNT i, so a sum of AMOUNT over rows 1..n is n(n+1)/2, which the
// totals checks below rely on; a count of 0 gives no rows.
ReportRows numberedRows(int count)
{
    QList<QVariantMap> maps;
    for (int i = 1; i <= count; ++i)
        maps.append({{QStringLiteral("NO"), QStringLiteral("row %1").arg(i)}, {QStringLiteral("AMOUNT"), i}});
    return rowsFromMaps(maps);
}

// Letter, 10 mm margins, page header 20 mm, detail 10 mm, page footer 15 mm:
// 279.4 - 10 - 15 - (10 + 20) = 224.4 mm for details, 22 rows a page.
ReportDefinition pagedReport()
{
    ReportDefinition def;
    def.margins = {10, 10, 10, 10};
    def.pageHeader.height = 20;
    def.pageHeader.label(0, 0, QStringLiteral("รายงานทดสอบ"));
    def.detail.height = 10;
    def.detail.field(0, 0, 40, QStringLiteral("NO"));
    def.pageFooter.height = 15;
    def.pageFooter.label(150, 2, QStringLiteral("หน้า"));
    // The two specials are named so tests can find them with named(); PageCount prints the
    // document's total, so for 50 rows every page shows 3.
    def.pageFooter.special(160, 2, 10, SpecialField::PageNumber).named(QStringLiteral("page"));
    def.pageFooter.special(172, 2, 10, SpecialField::PageCount).named(QStringLiteral("pages"));
    return def;
}

QString textOf(const DocumentPage& page, const QString& name)
{
    const QList<PageItem> items = page.named(name);
    return items.isEmpty() ? QStringLiteral("<none>") : items.first().text;
}

} // namespace

// QTEST_MAIN runs each private slot as a test; a slot ending in _data supplies the rows that the
// slot of the same name reads with QFETCH.
class TestReportEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bandsPrintInOrder();
    void detailFlowsOntoNewPagesWithHeadersAndFooters();
    void labelSheetFillsColumnsAcrossThenDown_data();
    void labelSheetFillsColumnsAcrossThenDown();
    void marginsAndPaperPlaceEverything_data();
    void marginsAndPaperPlaceEverything();
    void beforePrintChangesOnePrinting();
    void fieldsPrintThroughPatterns_data();
    void fieldsPrintThroughPatterns();
    void sumsOverGroupPageAndReport();
    void picturesFromFilesAndMissingFiles();
    void stretchingTextGrowsItsBand();
    void reportWithoutRowsPrintsOnePage();
    void specialFields();
    void barcodeElementPlacesBarsInItsBox();
    void rowsComeFromAQuery();
    void longReportIsLaidOutPageByPage_data();
    void longReportIsLaidOutPageByPage();
    void longReportPagesMatchTheWholeLayout();
};

void TestReportEngine::bandsPrintInOrder()
{
    ReportDefinition def;
    // Zero margins, so the first flowing band starts at 0 and the page footer ends exactly at the
    // paper's 279.4 mm height.
    def.margins = {0, 0, 0, 0};
    auto band = [](ReportBand& b, const QString& text) {
        b.height = 5;
        b.label(0, 0, text);
    };
    band(def.pageHeader, QStringLiteral("page header"));
    band(def.title, QStringLiteral("title"));
    band(def.columnHeader, QStringLiteral("column header"));
    ReportGroup& group = def.addGroup(QStringLiteral("KIND"));
    group.header.height = 5;
    group.header.field(0, 0, 30, QStringLiteral("KIND"));
    group.footer.height = 5;
    group.footer.label(0, 0, QStringLiteral("end of group"));
    def.detail.height = 5;
    def.detail.field(0, 0, 30, QStringLiteral("NO"));
    band(def.summary, QStringLiteral("summary"));
    band(def.pageFooter, QStringLiteral("page footer"));

    // KIND changes once, from A to B, so the group header and footer print twice, each around its
    // own run of rows.
    const ReportRows rows = rowsFromMaps({{{"KIND", "A"}, {"NO", "1"}},
                                          {{"KIND", "A"}, {"NO", "2"}},
                                          {{"KIND", "B"}, {"NO", "3"}}});
    const PageDocument doc = layoutReport(def, rows);

    QCOMPARE(doc.pageCount(), 1);
    // The group header prints the KIND field, so "A" and "B" appear as texts; the page footer
    // comes last even though it is defined before the summary.
    const QStringList expected{"page header", "title", "column header", "A", "1", "2", "end of group",
                               "B", "3", "end of group", "summary", "page footer"};
    QCOMPARE(doc.pages[0].texts(), expected);
    // Flowing bands follow each other down the page; the footer sits at the bottom.
    const QList<PageItem>& items = doc.pages[0].items;
    // Every band is 5 mm high with one item at y 0, so tops step 0, 5, 10 and so on; the bound
    // stops before the last pair because the page footer is pinned to the bottom, not flowed.
    for (qsizetype i = 0; i + 1 < items.size() - 1; ++i)
        QVERIFY(near(items[i + 1].rect.top(), items[i].rect.top() + 5));
    // 279.4 - 5 = 274.4, the Letter height less the footer band.
    QVERIFY(near(items.last().rect.top(), 279.4 - 5));
}

void TestReportEngine::detailFlowsOntoNewPagesWithHeadersAndFooters()
{
    // At 22 rows a page, 50 rows split 22, 22 and 6, giving three pages.
    const PageDocument doc = layoutReport(pagedReport(), numberedRows(50));

    QCOMPARE(doc.pageCount(), 3);
    const int rowsOnPage[] = {22, 22, 6};
    int row = 0;
    for (int p = 0; p < 3; ++p) {
        const DocumentPage& page = doc.pages[p];
        QCOMPARE(page.number, p + 1);
        const PageItem* header = page.findText(QStringLiteral("รายงานทดสอบ"));
        QVERIFY(header);
        // The page header starts at the 10 mm top margin on every page, not only the first.
        QVERIFY(near(header->rect.top(), 10));
        QCOMPARE(textOf(page, QStringLiteral("page")), QString::number(p + 1));
        QCOMPARE(textOf(page, QStringLiteral("pages")), QStringLiteral("3"));
        const PageItem footer = page.named(QStringLiteral("page")).first();
        // 279.4 - 10 bottom margin - 15 footer height + 2 item offset = 256.4.
        QVERIFY(near(footer.rect.top(), 279.4 - 10 - 15 + 2));

        const QList<PageItem> details = page.named(QStringLiteral("NO"));
        QCOMPARE(details.size(), rowsOnPage[p]);
        QCOMPARE(details.first().text, QStringLiteral("row %1").arg(row + 1));
        // Details start under the 10 mm margin and the 20 mm page header, at 30 mm.
        QVERIFY(near(details.first().rect.top(), 30));
        // The bottom of the last detail must stay above the footer's top at 254.4; a full page
        // ends at 30 + 22 * 10 = 250.
        QVERIFY(details.last().rect.top() + 10 <= 279.4 - 10 - 15 + Tolerance);
        // Counting rows across pages proves each of the 50 rows printed exactly once and in order.
        row += int(details.size());
    }
    QCOMPARE(row, 50);
}

void TestReportEngine::labelSheetFillsColumnsAcrossThenDown_data()
{
    QTest::addColumn<int>("label");
    QTest::addColumn<int>("page");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    // Three labels 60 mm wide with 5 mm between them, four lines of 30 mm a
    // sheet, margins 6 mm left and 2 mm top; the text sits 1 mm into its label.
    QTest::newRow("1: first line, left") << 1 << 1 << 7.0 << 3.0;
    QTest::newRow("2: first line, middle") << 2 << 1 << 72.0 << 3.0;
    QTest::newRow("3: first line, right") << 3 << 1 << 137.0 << 3.0;
    QTest::newRow("4: second line, left") << 4 << 1 << 7.0 << 33.0;
    QTest::newRow("12: last line, right") << 12 << 1 << 137.0 << 93.0;
    QTest::newRow("13: next sheet") << 13 << 2 << 7.0 << 3.0;
}

void TestReportEngine::labelSheetFillsColumnsAcrossThenDown()
{
    QFETCH(int, label);
    QFETCH(int, page);
    QFETCH(double, x);
    QFETCH(double, y);

    ReportDefinition def;
    // 124 mm high less margins of 2 and 1 leaves 121 mm, room for four 30 mm lines; 6 + 3 * 60 + 2
    // * 5 = 196 mm fits in the 200 mm width.
    def.paper = ReportPaper::custom(200, 124);
    // Margins are given left, top, right, bottom.
    def.margins = {6, 2, 1, 1};
    // Three columns 60 mm wide with a 5 mm gap: the detail band fills them across before moving
    // down a line.
    def.columns = {3, 60, 5};
    def.detail.height = 30;
    // The field sits 1 mm into its label and is 58 mm wide, leaving 1 mm on each side of the 60 mm
    // column.
    def.detail.field(1, 1, 58, QStringLiteral("NO"));
    const PageDocument doc = layoutReport(def, numberedRows(13));

    // Twelve labels fill a sheet, so the thirteenth row forces a second page.
    QCOMPARE(doc.pageCount(), 2);
    const PageItem* item = doc.pages[page - 1].findText(QStringLiteral("row %1").arg(label));
    QVERIFY(item);
    QVERIFY2(near(item->rect.left(), x), qPrintable(QString::number(item->rect.left())));
    QVERIFY2(near(item->rect.top(), y), qPrintable(QString::number(item->rect.top())));
}

void TestReportEngine::marginsAndPaperPlaceEverything_data()
{
    QTest::addColumn<ReportPaper>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("top");
    QTest::addColumn<QSizeF>("paperSize");
    QTest::newRow("Letter, no margins") << ReportPaper::letter() << false << 0.0 << 0.0 << QSizeF(215.9, 279.4);
    QTest::newRow("Letter, left 3 top 5") << ReportPaper::letter() << false << 3.0 << 5.0 << QSizeF(215.9, 279.4);
    // Landscape swaps A4's sides, so the expected size is 297 by 210.
    QTest::newRow("A4 landscape") << ReportPaper::a4() << true << 10.0 << 10.0 << QSizeF(297, 210);
    // Half Letter keeps Letter's width and halves its height: 279.4 / 2 = 139.7.
    QTest::newRow("half Letter") << ReportPaper::halfLetter() << false << 6.0 << 2.0 << QSizeF(215.9, 139.7);
    QTest::newRow("3-inch roll") << ReportPaper::custom(76, 297) << false << 2.0 << 0.0 << QSizeF(76, 297);
}

void TestReportEngine::marginsAndPaperPlaceEverything()
{
    QFETCH(ReportPaper, paper);
    QFETCH(bool, landscape);
    QFETCH(double, left);
    QFETCH(double, top);
    QFETCH(QSizeF, paperSize);

    ReportDefinition def;
    def.paper = paper;
    def.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    def.margins = {left, top, 0, 0};
    def.pageHeader.height = 40;
    // Every element is placed relative to the margins, so each expected position below adds left
    // and top to the element's own offsets.
    def.pageHeader.label(114.3, 11.9, QStringLiteral("เลขที่"), 20);
    // hline takes x, y, length and pen width: the line runs from x 14 to 14 + 150 = 164 at a fixed
    // y.
    def.pageHeader.hline(14.0, 30.1, 150, 0.3).named(QStringLiteral("rule"));
    def.pageHeader.frame(13.0, 32.0, 100, 6).named(QStringLiteral("frame"));
    // Called without rows, the layout still gives a first page carrying the page header.
    const PageDocument doc = layoutReport(def);

    QVERIFY(near(doc.paperSizeMm().width(), paperSize.width()));
    QVERIFY(near(doc.paperSizeMm().height(), paperSize.height()));
    const PageItem* text = doc.pages[0].findText(QStringLiteral("เลขที่"));
    QVERIFY(text);
    QVERIFY(near(text->rect.left(), left + 114.3));
    QVERIFY(near(text->rect.top(), top + 11.9));
    const PageItem rule = doc.pages[0].named(QStringLiteral("rule")).first();
    QCOMPARE(rule.kind, PageItem::Kind::Line);
    // Both ends move by the margins, so the line keeps its 150 mm length on every paper.
    QCOMPARE(rule.line, QLineF(left + 14.0, top + 30.1, left + 164.0, top + 30.1));
    QCOMPARE(rule.penWidth, 0.3);
    const PageItem frame = doc.pages[0].named(QStringLiteral("frame")).first();
    QCOMPARE(frame.rect, QRectF(left + 13.0, top + 32.0, 100, 6));
}

void TestReportEngine::beforePrintChangesOnePrinting()
{
    ReportDefinition def;
    def.margins = {0, 0, 0, 0};
    def.detail.height = 6;
    def.detail.field(0, 0, 50, QStringLiteral("DESCRIP"));
    def.detail.field(60, 0, 20, QStringLiteral("DISC"));
    def.detail.label(90, 0, QStringLiteral("%"), 5).named(QStringLiteral("percent"));
    // beforePrint runs once for each band instance with that instance's row; changes made through
    // BandInstance apply only to that printing, not to the definition.
    def.detail.beforePrint = [](BandInstance& band) {
        if (band.row.value(QStringLiteral("DESCRIP")).toString() == QLatin1String("skip")) {
            // Returning with print false leaves the band out entirely: no items, no height and no
            // part in the sums.
            band.print = false;
            return;
        }
        // hide() takes element names, so the named label "percent" can be hidden along with the
        // DISC field.
        if (band.row.value(QStringLiteral("DISC")).toDouble() == 0) {
            band.hide(QStringLiteral("DISC"));
            band.hide(QStringLiteral("percent"));
        }
        // rowNumber 1 matches the first row, so only its description gets the prefix.
        if (band.rowNumber == 1)
            band.setText(QStringLiteral("DESCRIP"), QStringLiteral("first: ") +
                                                    band.row.value(QStringLiteral("DESCRIP")).toString());
    };
    def.summary.height = 6;
    // The report sum counts only printed rows: 10 + 0 = 10, the skipped row's 5 left out, printed
    // as "10.00".
    def.summary.sum(60, 0, 20, QStringLiteral("DISC"), SumScope::Report).named(QStringLiteral("total"));
    const ReportRows rows = rowsFromMaps({{{"DESCRIP", "ยาแก้ไอ"}, {"DISC", 10}},
                                          {{"DESCRIP", "skip"}, {"DISC", 5}},
                                          {{"DESCRIP", "ค่าตรวจ"}, {"DISC", 0}}});
    const PageDocument doc = layoutReport(def, rows);
    const DocumentPage& page = doc.pages[0];

    // The definition is untouched: the second printed row keeps its own text.
    QCOMPARE(page.named(QStringLiteral("DESCRIP")).size(), 2);
    QVERIFY(page.findText(QStringLiteral("first: ยาแก้ไอ")));
    const PageItem* second = page.findText(QStringLiteral("ค่าตรวจ"));
    QVERIFY(second);
    // The left-out row takes no space and does not count.
    QVERIFY(near(second->rect.top(), 6));
    QVERIFY(!page.findText(QStringLiteral("skip")));
    // A zero discount hides the value and its sign on that row only.
    QCOMPARE(page.named(QStringLiteral("DISC")).size(), 1);
    QCOMPARE(page.named(QStringLiteral("percent")).size(), 1);
    QCOMPARE(textOf(page, QStringLiteral("total")), QStringLiteral("10.00"));
}

void TestReportEngine::fieldsPrintThroughPatterns_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("printed");
    // Each '#' prints a digit only when needed and each '0' always prints one: 0.5 gives "0.50",
    // 7.0 with "##.#" gives "7"; numeric text is parsed, null prints empty, non-numeric text
    // prints as it is.
    QTest::newRow("money") << QVariant(1234567.5) << "##,###,##0.00" << "1,234,567.50";
    QTest::newRow("small money") << QVariant(0.5) << "###,###,##0.00" << "0.50";
    QTest::newRow("rate") << QVariant(7.0) << "##.#" << "7";
    QTest::newRow("number text") << QVariant(QStringLiteral("900")) << "##,###,##0.00" << "900.00";
    QTest::newRow("null") << QVariant() << "##,###,##0.00" << "";
    QTest::newRow("not a number") << QVariant(QStringLiteral("ฟรี")) << "##,###,##0.00" << "ฟรี";
}

void TestReportEngine::fieldsPrintThroughPatterns()
{
    QFETCH(QVariant, value);
    QFETCH(QString, pattern);
    QFETCH(QString, printed);

    ReportDefinition def;
    def.detail.height = 6;
    // With no margins set the left margin is 10 mm, so rightAt(192.8) puts the right edge at 202.8
    // and aligns the text right.
    def.detail.field(0, 0, 30, QStringLiteral("SUM")).rightAt(192.8).pattern(pattern);
    // named() replaces the lookup name; the first field keeps "SUM" while the other two, bound to
    // the same column, are found by their own names.
    def.detail.field(0, 0, 30, QStringLiteral("SUM")).named(QStringLiteral("asIs"));
    def.detail.field(0, 0, 30, QStringLiteral("SUM"))
        .named(QStringLiteral("custom"))
        .format([](const QVariant& v) { return QStringLiteral("<%1>").arg(v.toString()); });
    // The row key is lower case while the fields ask for "SUM", so this also relies on field
    // lookup ignoring case.
    const PageDocument doc = layoutReport(def, rowsFromMaps({{{"sum", value}}}));

    const DocumentPage& page = doc.pages[0];
    const PageItem item = page.named(QStringLiteral("SUM")).first();
    QCOMPARE(item.text, printed);
    QVERIFY(near(item.rect.right(), 10 + 192.8));
    QVERIFY(item.alignment & Qt::AlignRight);
    // Without a pattern a field prints QVariant::toString, so 7.0 prints "7" and null prints
    // empty.
    QCOMPARE(textOf(page, QStringLiteral("asIs")), value.toString());
    // A format callback receives the raw value and its result is printed instead.
    QCOMPARE(textOf(page, QStringLiteral("custom")), QStringLiteral("<%1>").arg(value.toString()));
}

void TestReportEngine::sumsOverGroupPageAndReport()
{
    // Groups of 3, 2 and 4 rows.
    ReportDefinition def;
    // A 100 by 80 paper with zero margins and a 10 mm page footer leaves 70 mm for flowing bands.
    def.paper = ReportPaper::custom(100, 80);
    def.margins = {0, 0, 0, 0};
    def.pageFooter.height = 10;
    // A Page sum restarts on each page, while the Report sum beside it keeps running across pages.
    def.pageFooter.sum(0, 0, 30, QStringLiteral("AMOUNT"), SumScope::Page).named(QStringLiteral("page"));
    def.pageFooter.sum(40, 0, 30, QStringLiteral("AMOUNT"), SumScope::Report)
        .named(QStringLiteral("so far"))
        .pattern(QStringLiteral("###,###,##0.00"));
    ReportGroup& group = def.addGroup(QStringLiteral("GROUP"));
    group.footer.height = 10;
    group.footer.field(0, 0, 30, QStringLiteral("GROUP")).named(QStringLiteral("group"));
    group.footer.sum(40, 0, 30, QStringLiteral("AMOUNT"), SumScope::Group).named(QStringLiteral("group sum"));
    def.detail.height = 6;
    def.detail.field(0, 0, 30, QStringLiteral("AMOUNT"));
    def.summary.height = 10;
    def.summary.sum(40, 0, 30, QStringLiteral("AMOUNT"), SumScope::Report).named(QStringLiteral("total"));

    QList<QVariantMap> maps;
    const QList<std::pair<QString, double>> data{{"G1", 0.1}, {"G1", 0.2}, {"G1", 1000}, {"G2", 5.25},
                                                 {"G2", 4.75}, {"G3", 1}, {"G3", 2}, {"G3", 3}, {"G3", 4}};
    // The row values give group sums of 0.1 + 0.2 + 1000 = 1000.3, 5.25 + 4.75 = 10 and 1 + 2 + 3
    // + 4 = 10.
    for (const auto& [g, amount] : data)
        maps.append({{QStringLiteral("GROUP"), g}, {QStringLiteral("AMOUNT"), amount}});
    const PageDocument doc = layoutReport(def, rowsFromMaps(maps));

    QStringList groups;
    QStringList groupSums;
    QStringList pageSums;
    QStringList runningSums;
    for (const DocumentPage& page : doc.pages) {
        for (const PageItem& item : page.named(QStringLiteral("group")))
            groups.append(item.text);
        for (const PageItem& item : page.named(QStringLiteral("group sum")))
            groupSums.append(item.text);
        pageSums.append(textOf(page, QStringLiteral("page")));
        runningSums.append(textOf(page, QStringLiteral("so far")));
    }
    QCOMPARE(groups, QStringList({"G1", "G2", "G3"}));
    QCOMPARE(groupSums, QStringList({"1000.30", "10.00", "10.00"}));
    QCOMPARE(textOf(doc.pages.last(), QStringLiteral("total")), QStringLiteral("1020.30"));
    // 70 mm for bands a page: G1 and G2 with their footers take 50 mm, then
    // three rows of G3; its fourth row, its footer and the summary go over.
    QCOMPARE(doc.pageCount(), 2);
    // Page 1 holds G1, G2 and three G3 rows: 1000.3 + 10 + 6 = 1016.30; page 2 holds the row of 4.
    QCOMPARE(pageSums, QStringList({"1016.30", "4.00"}));
    // The running sum goes through the pattern, gaining a thousands separator; the page sum
    // without one prints plain.
    QCOMPARE(runningSums, QStringList({"1,016.30", "1,020.30"}));
}

void TestReportEngine::picturesFromFilesAndMissingFiles()
{
    // The directory and the saved logo are removed when the test returns.
    QTemporaryDir dir;
    // A 200 by 100 image, twice as wide as high, for checking the aspect fit below.
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString logoFile = dir.filePath(QStringLiteral("logo.bmp"));
    QVERIFY(logo.save(logoFile));

    ReportDefinition def;
    def.margins = {0, 0, 0, 0};
    def.title.height = 50;
    def.title.picture(15.3, 31.2, 15.9, 15.9, logoFile).named(QStringLiteral("logo"));
    // A picture whose file does not exist places no item, and neither does an empty QImage.
    def.title.picture(40, 31.2, 15.9, 15.9, dir.filePath(QStringLiteral("missing.bmp"))).named(QStringLiteral("gone"));
    def.title.picture(60, 0, 10, 10, QImage()).named(QStringLiteral("empty"));
    def.title.label(80, 0, QStringLiteral("ใบเสร็จรับเงิน"));
    const PageDocument doc = layoutReport(def);

    const DocumentPage& page = doc.pages[0];
    QVERIFY(page.named(QStringLiteral("gone")).isEmpty());
    QVERIFY(page.named(QStringLiteral("empty")).isEmpty());
    QVERIFY(page.findText(QStringLiteral("ใบเสร็จรับเงิน")));
    const QList<PageItem> pictures = page.named(QStringLiteral("logo"));
    QCOMPARE(pictures.size(), 1);
    // Twice as wide as high: fitted into the box, centred vertically.
    QCOMPARE(pictures[0].kind, PageItem::Kind::Picture);
    QCOMPARE(pictures[0].image.size(), QSize(200, 100));
    QVERIFY(near(pictures[0].rect.left(), 15.3));
    QVERIFY(near(pictures[0].rect.width(), 15.9));
    // Fitted to the 15.9 mm box width, the height is 15.9 / 2 = 7.95; centring adds (15.9 - 7.95)
    // / 2 = 3.975 above it.
    QVERIFY(near(pictures[0].rect.height(), 7.95));
    QVERIFY(near(pictures[0].rect.top(), 31.2 + 3.975));
}

void TestReportEngine::stretchingTextGrowsItsBand()
{
    // The text is far too long for a 40 mm field on one line, so it must wrap.
    const QString longText =
        QStringLiteral("ตรวจร่างกายทั่วไป ให้ยาลดไข้ ยาแก้ไอ และนัดตรวจติดตามอาการอีกครั้งภายในหนึ่งสัปดาห์ "
                       "หากมีไข้สูงหรืออาการไม่ดีขึ้นให้กลับมาพบแพทย์ทันที");
    ReportDefinition def;
    def.margins = {0, 0, 0, 0};
    def.detail.height = 6;
    // A stretching field grows to fit its wrapped text and its band grows with it; the NO field
    // beside it keeps a fixed 6 mm.
    def.detail.field(0, 0, 40, QStringLiteral("REM2")).height(6).stretching();
    def.detail.field(50, 0, 20, QStringLiteral("NO")).height(6);
    const PageDocument doc = layoutReport(def, rowsFromMaps({{{"REM2", longText}, {"NO", "1"}},
                                                             {{"REM2", "ไข้"}, {"NO", "2"}}}));

    const DocumentPage& page = doc.pages[0];
    const PageItem first = page.named(QStringLiteral("REM2")).first();
    QVERIFY(first.wordWrap);
    // More than 12 mm means the field grew past two of its 6 mm lines.
    QVERIFY2(first.rect.height() > 12, qPrintable(QString::number(first.rect.height())));
    const PageItem* secondRow = page.findText(QStringLiteral("2"));
    QVERIFY(secondRow);
    // The second row starts below the grown first row; a short text keeps its box.
    QVERIFY(near(secondRow->rect.top(), first.rect.height()));
    QVERIFY(near(page.named(QStringLiteral("REM2")).last().rect.height(), 6));
}

void TestReportEngine::reportWithoutRowsPrintsOnePage()
{
    ReportDefinition def = pagedReport();
    def.summary.height = 10;
    def.summary.sum(0, 0, 30, QStringLiteral("AMOUNT"), SumScope::Report).named(QStringLiteral("total"));
    // An empty row list still lays out headers, footers and the summary once.
    const PageDocument doc = layoutReport(def, {});

    QCOMPARE(doc.pageCount(), 1);
    QVERIFY(doc.pages[0].findText(QStringLiteral("รายงานทดสอบ")));
    // A sum over no rows prints as zero with two decimals.
    QCOMPARE(textOf(doc.pages[0], QStringLiteral("total")), QStringLiteral("0.00"));
    QCOMPARE(textOf(doc.pages[0], QStringLiteral("pages")), QStringLiteral("1"));
    QVERIFY(doc.pages[0].named(QStringLiteral("NO")).isEmpty());
}

void TestReportEngine::specialFields()
{
    ReportDefinition def;
    // A fixed printTime keeps the date and time fields independent of when the test runs.
    def.printTime = QDateTime(QDate(2006, 3, 15), QTime(10, 30));
    def.pageHeader.height = 10;
    def.pageHeader.special(0, 0, 30, SpecialField::PrintDate).named(QStringLiteral("date"));
    def.pageHeader.special(40, 0, 30, SpecialField::PrintTime).named(QStringLiteral("time"));
    def.pageHeader.special(80, 0, 30, SpecialField::PageNumber)
        .named(QStringLiteral("page"))
        .format([](const QVariant& v) { return QStringLiteral("หน้า %1").arg(v.toInt()); });
    // A 100 mm detail fits only twice on a Letter page under the header, so the third row moves to
    // page 2.
    def.detail.height = 100;
    // RowNumber keeps counting across pages rather than restarting at 1 on each page.
    def.detail.special(0, 0, 10, SpecialField::RowNumber).named(QStringLiteral("line"));
    const PageDocument doc = layoutReport(def, numberedRows(3));

    QCOMPARE(doc.pageCount(), 2);
    // The date prints as day/month/year with a year 543 greater than printTime's year.
    QCOMPARE(textOf(doc.pages[0], QStringLiteral("date")), QStringLiteral("15/03/2549"));
    QCOMPARE(textOf(doc.pages[0], QStringLiteral("time")), QStringLiteral("10:30"));
    QCOMPARE(textOf(doc.pages[1], QStringLiteral("page")), QStringLiteral("หน้า 2"));
    QStringList lines;
    for (const DocumentPage& page : doc.pages)
        for (const PageItem& item : page.named(QStringLiteral("line")))
            lines.append(item.text);
    QCOMPARE(lines, QStringList({"1", "2", "3"}));
}

void TestReportEngine::barcodeElementPlacesBarsInItsBox()
{
    ReportDefinition def;
    def.margins = {10, 10, 10, 10};
    def.detail.height = 21.4;
    // The box is given in band coordinates; with 10 mm margins it lands at 16.9, 10.8 on the page.
    def.detail.barcodeField(6.9, 0.8, 29.9, 15.1, Symbology::Ean13, QStringLiteral("PRO_NO"));
    // The second row's value is not a valid EAN-13 code.
    const PageDocument doc = layoutReport(def, rowsFromMaps({{{"PRO_NO", "4006381333931"}}, {{"PRO_NO", "???"}}}));

    const QList<PageItem> items = doc.pages[0].named(QStringLiteral("PRO_NO"));
    const QRectF box(16.9, 10.8, 29.9, 15.1);
    int bars = 0;
    QString digits;
    for (const PageItem& item : items) {
        if (item.kind == PageItem::Kind::Bar) {
            ++bars;
            // Each bar must lie inside the box, widened by Tolerance to allow for rounding.
            QVERIFY(box.adjusted(-Tolerance, -Tolerance, Tolerance, Tolerance).contains(item.rect));
        } else {
            // Items that are not bars are the digits printed under the code.
            digits += item.text;
        }
    }
    // An EAN-13 code draws many bars; requiring more than 20 shows the code was actually encoded.
    QVERIFY(bars > 20);
    // The second row's code cannot be encoded and places nothing.
    QCOMPARE(digits, QStringLiteral("4006381333931"));
}

void TestReportEngine::rowsComeFromAQuery()
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        // An in-memory SQLite database needs no file and disappears when the connection closes.
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("create table service1 (serv_no text, descrip text, sum float)")));
        QVERIFY(q.exec(QStringLiteral("insert into service1 values ('SV01', 'ค่าตรวจ', 300), ('SV01', 'ยาแก้ไอ', 45.5)")));
        // The forward-only pass checks that rows can be read from a query that cannot seek
        // backwards.
        for (bool forwardOnly : {false, true}) {
            QSqlQuery select(db);
            select.setForwardOnly(forwardOnly);
            // SQLite ignores case in table names, so "Service1" finds the table created as
            // service1.
            QVERIFY(select.exec(QStringLiteral("select * from Service1 order by sum desc")));
            const ReportRows rows = rowsFromQuery(select);
            QCOMPARE(rows.size(), 2);
            // Columns created in lower case are read back as DESCRIP, Sum and SERV_NO, so row keys
            // are matched regardless of case.
            QCOMPARE(rows[0].value(QStringLiteral("DESCRIP")).toString(), QStringLiteral("ค่าตรวจ"));
            QCOMPARE(rows[1].value(QStringLiteral("Sum")).toDouble(), 45.5);
            QVERIFY(rows[1].contains(QStringLiteral("SERV_NO")));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
}

// pagedReport with a running total in the footer and the report's total
// in the summary.
ReportDefinition totalledReport()
{
    ReportDefinition def = pagedReport();
    // A Report-scope sum in the page footer prints the total so far on each page.
    def.pageFooter.sum(100, 2, 30, QStringLiteral("AMOUNT"), SumScope::Report).named(QStringLiteral("running"));
    def.summary.height = 10;
    def.summary.sum(0, 0, 40, QStringLiteral("AMOUNT"), SumScope::Report).named(QStringLiteral("total"));
    return def;
}

void TestReportEngine::longReportIsLaidOutPageByPage_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("pages");
    // 22 rows a page; the summary takes a line of the last page.
    QTest::newRow("the longest held") << 22 * HeldPagesLimit - 1 << true << HeldPagesLimit;
    // A full last page of 22 rows leaves no room for the summary, which spills onto one more page
    // and passes the limit.
    QTest::newRow("one page more") << 22 * HeldPagesLimit << false << HeldPagesLimit + 1;
    QTest::newRow("a year's lines") << 22 * 500 << false << 501;
}

// A report longer than the pages held keeps none: each pass lays its
// pages out again, with their numbers, page count and running sums.
void TestReportEngine::longReportIsLaidOutPageByPage()
{
    QFETCH(int, rows);
    QFETCH(bool, held);
    QFETCH(int, pages);
    const PageDocument doc = layoutReport(totalledReport(), numberedRows(rows));
    // A report over the limit is laid out on demand and holds no pages, yet still knows its page
    // count.
    QCOMPARE(doc.onDemand(), !held);
    QCOMPARE(doc.pages.isEmpty(), !held);
    QCOMPARE(CountPages(doc), pages);
    QCOMPARE(doc.pageCount(), pages);

    int seen = 0;
    qint64 running = 0;
    // From index 0 to -1 covers every page; the test relies on the pass returning true only when
    // each callback returned true.
    QVERIFY(ForEachPage(doc, 0, -1, [&](const DocumentPage& page) {
        ++seen;
        // Page seen starts at row (seen - 1) * 22 + 1; on the summary-only last page that exceeds
        // rows and no detail is checked.
        const int first = (seen - 1) * 22 + 1;
        const int last = std::min(rows, seen * 22);
        if (first <= rows) {
            // Adds the arithmetic series first..last, since AMOUNT equals the row number; page 2
            // adds 22 * (23 + 44) / 2 = 737; qint64 keeps the products in range.
            running += qint64(last - first + 1) * (first + last) / 2;
            if (page.named(QStringLiteral("NO")).first().text != QStringLiteral("row %1").arg(first)) return false;
        }
        return page.number == seen && textOf(page, QStringLiteral("page")) == QString::number(seen) &&
               textOf(page, QStringLiteral("pages")) == QString::number(pages) &&
               textOf(page, QStringLiteral("running")) == QString::number(double(running), 'f', 2);
    }));
    QCOMPARE(seen, pages);

    // One page, laid out again on its own, is the same page.
    DocumentPage last;
    // Equal start and end indexes lay out just that page, which must match the one from the full
    // pass.
    QVERIFY(ForEachPage(doc, pages - 1, pages - 1, [&](const DocumentPage& page) {
        last = page;
        return true;
    }));
    QCOMPARE(last.number, pages);
    // The summary total is rows(rows + 1)/2, printed with two decimals and no separators.
    QCOMPARE(textOf(last, QStringLiteral("total")), QString::number(double(qint64(rows) * (rows + 1) / 2), 'f', 2));
    const QList<PageItem> lastRows = last.named(QStringLiteral("NO"));
    // When rows divide by 22 the last page carries only the summary.
    if (rows % 22 == 0)
        QVERIFY(lastRows.isEmpty()); // the summary alone
    else
        QCOMPARE(lastRows.last().text, QStringLiteral("row %1").arg(rows));

    // A pass asked to stop gives no more pages.
    if (!held) {
        int given = 0;
        // The Progress is passed as the last argument; cancelling it during the third callback
        // ends the pass, which then returns false with no fourth page.
        Progress progress;
        QVERIFY(!ForEachPage(doc, 0, -1, [&](const DocumentPage&) {
            if (++given == 3) progress.cancel();
            return true;
        }, &progress));
        QCOMPARE(given, 3);
    }
}

// The pages of a long report are those the whole layout gives: a report one
// row longer than the longest held lays out its first pages alike.
void TestReportEngine::longReportPagesMatchTheWholeLayout()
{
    ReportDefinition def = pagedReport();
    // Removes the last footer element, the page count, because the two layouts have different
    // totals.
    def.pageFooter.elements.pop_back(); // no page count: the two differ in it
    // 22 * HeldPagesLimit rows fill exactly the held pages, so one more row makes the second
    // layout on demand.
    const int rows = 22 * HeldPagesLimit;
    const PageDocument whole = layoutReport(def, numberedRows(rows));
    const PageDocument onDemand = layoutReport(def, numberedRows(rows + 1));
    QVERIFY(!whole.onDemand());
    QVERIFY(onDemand.onDemand());
    int index = 0;
    QVERIFY(ForEachPage(onDemand, 0, HeldPagesLimit - 1, [&](const DocumentPage& page) {
        // index walks the held layout's pages in step with the on-demand pass.
        const DocumentPage& held = whole.pages.at(index++);
        if (page.items.size() != held.items.size()) return false;
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const PageItem& a = page.items.at(i);
            const PageItem& b = held.items.at(i);
            // Pages match when each item has the same text, rectangle and name in the same order.
            if (a.text != b.text || a.rect != b.rect || a.name != b.name) return false;
        }
        return true;
    }));
    // The pass must have visited exactly HeldPagesLimit pages.
    QCOMPARE(index, HeldPagesLimit);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestReportEngine)
#include "test_reportengine.moc"
