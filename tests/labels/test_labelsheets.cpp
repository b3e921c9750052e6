// The label sheet piece and its barcode and address configurations: the
// page model of every layout, the code checks, the selections and the
// screens that print them.

#include "labels/barcodelabels.h"
#include "labels/barcodescreen.h"
#include "labels/customerlabels.h"
#include "labels/labelprintables.h"
#include "labels/labelsheet.h"
#include "platform/print/fonts.h"
#include "platform/print/printpreview.h"
#include "platform/print/renderer.h"
#include "platform/ui/messageservice.h"
#include "registries/items.h"
#include "support/fixture.h"
#include "support/refusal.h"
#include "support/widgetdriver.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

// Checks the label sheet code from end to end: how runs are placed across or down a sheet, the
// position grid of the selection panel, which codes each symbology accepts, and where
// BarcodeLabelDocument puts bars, names and rules on every sheet and symbology. It also checks the
// barcode and customer label screens, customer selections read from a fixture database, headless
// job options and PDF output. The helpers in the namespace look up PageItems by element name, such
// as "barcode7" or "name7", and return their millimetre boxes. The two metatype declarations let
// the data-driven rows carry the sheet and symbology enums through addColumn and QFETCH.
Q_DECLARE_METATYPE(BarcodeSheetKind)
Q_DECLARE_METATYPE(Symbology)

namespace {

// Inclusive absolute comparison in millimetres. The default of 0.05 absorbs rounding in the layout
// arithmetic, and callers that allow for quiet zones or rendering pass a wider tolerance.
bool near(double a, double b, double tolerance = 0.05) { return std::abs(a - b) <= tolerance; }

// The bounding box of the bars of an element.
QRectF barsOf(const PageDocument& doc, const QString& name, int page = 0)
{
    // Starts null, so a page with no bars for this name returns a null rect, which callers test
    // with isNull. Only Bar items are united, so the digits under the bars are left out.
    QRectF r;
    for (const PageItem& i : doc.pages.at(page).named(name))
        if (i.kind == PageItem::Kind::Bar) r = r.isNull() ? i.rect : r.united(i.rect);
    return r;
}

int countOf(const PageDocument& doc, PageItem::Kind kind)
{
    // Sums over every page. The bool comparison adds 1 for each item of the wanted kind and 0 for
    // the rest.
    int n = 0;
    for (const DocumentPage& p : doc.pages)
        for (const PageItem& i : p.items) n += i.kind == kind;
    return n;
}

// The box of all a barcode element prints: its bars and the digits under them.
QRectF symbolOf(const PageDocument& doc, const QString& name, int page = 0)
{
    // Unlike barsOf, this unites items of every kind under the name, so the printed digits are
    // inside the box.
    QRectF r;
    for (const PageItem& i : doc.pages.at(page).named(name)) r = r.isNull() ? i.rect : r.united(i.rect);
    return r;
}

QString layoutName(BarcodeSheetKind kind, Symbology symbology)
{
    // Row label such as "<sheet name> EAN-13". Any symbology other than EAN-13 is labelled Code
    // 128.
    return BarcodeSheetName(kind) + (symbology == Symbology::Ean13 ? QStringLiteral(" EAN-13") : QStringLiteral(" Code 128"));
}

// The six sheet and symbology pairs, three sheets by two symbologies. Both the name-placement and
// the scan data functions build one row per pair.
const QList<std::pair<BarcodeSheetKind, Symbology>> EveryLayout = {
    {BarcodeSheetKind::A4, Symbology::Ean13},  {BarcodeSheetKind::A4, Symbology::Code128},
    {BarcodeSheetKind::A9, Symbology::Ean13},  {BarcodeSheetKind::A9, Symbology::Code128},
    {BarcodeSheetKind::A10, Symbology::Ean13}, {BarcodeSheetKind::A10, Symbology::Code128}};

QRectF rectOf(const PageDocument& doc, const QString& name, int page = 0)
{
    // Takes only the first item of that name. If the page has none, it returns an empty QRectF
    // rather than failing.
    const QList<PageItem> items = doc.pages.at(page).named(name);
    return items.isEmpty() ? QRectF() : items.first().rect;
}

BarcodeLabelRequest everyPosition(const QString& code, BarcodeSheetKind kind)
{
    // A request that ticks every position of the sheet, so printed has exactly
    // BarcodeSheetPositions(kind) entries, with names on. Fields not set here keep the request's
    // defaults.
    BarcodeLabelRequest r;
    r.code = code;
    r.name = QStringLiteral("ยาแก้ไอ");
    r.names = true;
    for (int k = 0; k < BarcodeSheetPositions(kind); ++k) r.printed << true;
    return r;
}

const QString Ean = QStringLiteral("8850999220017"); // a valid EAN-13
// Eight characters with letters, so only Code 128 accepts it (see the code check rows).
const QString Short = QStringLiteral("AB123456");

void seedCustomers(DataFolderFixture& f)
{
    // Makes customers C001 to C015; the %1 with width 3 pads with zeros, so 7 gives "C007". C003
    // has no ADD2 and the others pad ADD2 with spaces. The seven even-numbered rows get the second
    // ADD4 value. ADD5 cycles through 'A' + i % 3, five rows per letter, and rows 1 to 5 are in
    // group A, the other ten in group B.
    for (int i = 1; i <= 15; ++i) {
        FIXTURE_SQL(f,
                    "insert into customer (CUST_NO, CUST_NAME, CUST_ADD1, CUST_ADD2, CUST_ADD4, CUST_ADD5, CUST_ZIP, CUST_GROUP)"
                    " values (:no, :name, :a1, :a2, :a4, :a5, :zip, :g)",
                    {"no", QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'))},
                    {"name", QStringLiteral("ลูกค้า %1").arg(i, 2, 10, QLatin1Char('0'))},
                    {"a1", QStringLiteral("%1 ถนนสุขุมวิท").arg(i)},
                    {"a2", i == 3 ? QString() : QStringLiteral("  แขวงคลองเตย  ")},
                    {"a4", i % 2 ? QStringLiteral("กรุงเทพฯ") : QStringLiteral("นนทบุรี")},
                    {"a5", QString(QChar(u'A' + i % 3))}, {"zip", QStringLiteral("10110")},
                    {"g", i <= 5 ? QStringLiteral("A") : QStringLiteral("B")});
    }
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data supplies the rows for the slot of
// the same name.
class TestLabelSheets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sheetPlacesAcrossAndDown();
    void panelShowsThePositionsAsTheSheet();
    void codeChecks_data();
    void codeChecks();
    void layoutPositions_data();
    void layoutPositions();
    void namesStandClearOfTheBars_data();
    void namesStandClearOfTheBars();
    void everySymbolScans_data();
    void everySymbolScans();
    void offsetsMoveA9AndA10Only();
    void blankSheetAndNamesOff();
    void automaticCheckDigit();
    void barcodeScreenPrintsAndRefuses();
    void addressLabelsFillDown();
    void selections();
    void customerScreen();
    void headlessBarcodeJob();
    void pdfRenders();
};

void TestLabelSheets::sheetPlacesAcrossAndDown()
{
    // A 2 by 3 sheet holds 6 labels. Runs count from 0, positions count from 1 across the rows,
    // and sheets count from 1.
    LabelSheet s;
    s.columns = 2;
    s.rows = 3;
    QCOMPARE(s.placeOfRun(1).column, 1);
    QCOMPARE(s.placeOfRun(1).row, 0);
    // Filling down, run 1 goes to row 1 of column 0, and that place is position 1 * 2 + 0 + 1 = 3.
    // Run 3 begins column 1, since the 3 rows of column 0 are full.
    s.fill = LabelSheet::Fill::Down;
    const LabelPlace second = s.placeOfRun(1);
    QCOMPARE(second.column, 0);
    QCOMPARE(second.row, 1);
    QCOMPARE(second.position, 3);
    const LabelPlace fourth = s.placeOfRun(3);
    QCOMPARE(fourth.column, 1);
    QCOMPARE(fourth.row, 0);
    // Run 6 is the seventh label, one past a full sheet of 6, so it starts sheet 2.
    QCOMPARE(s.placeOfRun(6).sheet, 2);
}

void TestLabelSheets::panelShowsThePositionsAsTheSheet()
{
    // Three columns and ten rows. Box k sits at column (k - 1) % 3 and row (k - 1) / 3, so box 30
    // is at (2, 9), and each box's object name is the prefix followed by k.
    LabelSheetPanel panel(3, 10, QStringLiteral("cbX"));
    auto* grid = qobject_cast<QGridLayout*>(panel.layout());
    QVERIFY(grid);
    auto at = [grid](QWidget* w) {
        int row, column, rs, cs;
        grid->getItemPosition(grid->indexOf(w), &row, &column, &rs, &cs);
        return QPoint(column, row);
    };
    QCOMPARE(at(panel.box(1)), QPoint(0, 0));
    QCOMPARE(at(panel.box(2)), QPoint(1, 0));
    QCOMPARE(at(panel.box(4)), QPoint(0, 1));
    QCOMPARE(at(panel.box(30)), QPoint(2, 9));
    QCOMPARE(panel.box(30)->objectName(), QStringLiteral("cbX30"));
    // Ticks all boxes, then one click unticks box 5. ticked() is indexed from 0, so the false
    // entry is at index 4.
    panel.setAllTicked(true);
    panel.box(5)->click();
    QList<bool> expected(30, true);
    expected[4] = false;
    QCOMPARE(panel.ticked(), expected);
}

void TestLabelSheets::codeChecks_data()
{
    // Each row says whether EAN-13 and Code 128 accept the code. A 13-digit code fails Code 128,
    // and a 12-digit one fails EAN-13 but passes Code 128.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("ean13");
    QTest::addColumn<bool>("code128");
    QTest::newRow("13 digits") << Ean << true << false;
    QTest::newRow("8 characters") << Short << false << true;
    QTest::newRow("12 digits") << QStringLiteral("885099922001") << false << true;
    QTest::newRow("wrong 13th digit") << QStringLiteral("8850999220018") << false << false;
    QTest::newRow("13 with a letter") << QStringLiteral("885099922001X") << false << false;
    QTest::newRow("one character") << QStringLiteral("1") << false << false;
    QTest::newRow("14 characters") << QStringLiteral("12345678901234") << false << false;
}

void TestLabelSheets::codeChecks()
{
    QFETCH(QString, code);
    QFETCH(bool, ean13);
    QFETCH(bool, code128);
    // An empty problem text means the symbology accepts the code. Anything else is the reason it
    // refused.
    QCOMPARE(BarcodeCodeProblem(Symbology::Ean13, code).isEmpty(), ean13);
    QCOMPARE(BarcodeCodeProblem(Symbology::Code128, code).isEmpty(), code128);
}

void TestLabelSheets::layoutPositions_data()
{
    // Boxes are in millimetres relative to the origin. A4 keeps its origin at 10, 10 because its
    // positions ignore the offsets. Rules is how many Line items the sheet draws.
    QTest::addColumn<BarcodeSheetKind>("kind");
    QTest::addColumn<Symbology>("symbology");
    QTest::addColumn<QPointF>("origin");   // the margin corner on the paper with offsets 2 (top), 6 (left)
    QTest::addColumn<QRectF>("first");     // barcode 1
    QTest::addColumn<QRectF>("last");      // the last barcode
    QTest::addColumn<QPointF>("lastName"); // the last name's top left
    QTest::addColumn<int>("rules");
    QTest::newRow("A4 EAN-13") << BarcodeSheetKind::A4 << Symbology::Ean13 << QPointF(10, 10)
                               << QRectF(6.9, 11.1, 29.9, 15.1) << QRectF(126.5, 204.3, 29.9, 15.1) << QPointF(126.5, 199.2) << 11;
    QTest::newRow("A4 Code 128") << BarcodeSheetKind::A4 << Symbology::Code128 << QPointF(10, 10)
                                 << QRectF(1.3, 1.1, 31.8, 13.2) << QRectF(120.9, 193.7, 31.8, 13.2) << QPointF(120.9, 188.6) << 10;
    QTest::newRow("A9 EAN-13") << BarcodeSheetKind::A9 << Symbology::Ean13 << QPointF(6, 2)
                               << QRectF(4.8, 5.1, 29.9, 13.5) << QRectF(113.2, 202.4, 29.9, 13.5) << QPointF(113.2, 197.3) << 9;
    QTest::newRow("A9 Code 128") << BarcodeSheetKind::A9 << Symbology::Code128 << QPointF(6, 2)
                                 << QRectF(4.8, 5.1, 31.8, 13.5) << QRectF(112.2, 202.4, 31.8, 13.5) << QPointF(112.2, 197.3) << 9;
    QTest::newRow("A10 EAN-13") << BarcodeSheetKind::A10 << Symbology::Ean13 << QPointF(6, 2)
                                << QRectF(6.1, 7.7, 29.9, 14.0) << QRectF(112.7, 202.9, 29.9, 14.0) << QPointF(112.7, 197.8) << 7;
    QTest::newRow("A10 Code 128") << BarcodeSheetKind::A10 << Symbology::Code128 << QPointF(6, 2)
                                  << QRectF(6.1, 5.3, 31.8, 15.1) << QRectF(112.7, 199.8, 31.8, 15.1) << QPointF(112.7, 194.7) << 7;
}

void TestLabelSheets::layoutPositions()
{
    QFETCH(BarcodeSheetKind, kind);
    QFETCH(Symbology, symbology);
    QFETCH(QPointF, origin);
    QFETCH(QRectF, first);
    QFETCH(QRectF, last);
    QFETCH(QPointF, lastName);
    QFETCH(int, rules);
    // EAN layouts get the valid 13-digit code and Code 128 layouts the short one. The two differ
    // in width, which is why the boxes differ between symbologies.
    const QString code = symbology == Symbology::Ean13 ? Ean : Short;
    BarcodeLabelRequest r = everyPosition(code, kind);
    r.rules = true;
    const PageDocument doc = BarcodeLabelDocument(r, kind, symbology);
    QCOMPARE(doc.pageCount(), 1);
    const int n = BarcodeSheetPositions(kind);
    // Only the first and the last positions are checked, since together they bound the grid. The
    // last one's name is built from the sheet's position count.
    for (const auto& [name, box] : {std::pair{QStringLiteral("barcode1"), first}, std::pair{QStringLiteral("barcode%1").arg(n), last}}) {
        // For example, A4 EAN-13 barcode 1 is expected inside 16.9, 21.1 with size 29.9 by 15.1.
        const QRectF expected = box.translated(origin);
        const QRectF bars = barsOf(doc, name);
        QVERIFY2(!bars.isNull(), qPrintable(name));
        // The bars lie in the box (libzint's quiet zones inside it) from its top.
        QVERIFY2(expected.adjusted(-0.01, -0.01, 0.01, 0.01).contains(bars),
                 qPrintable(QStringLiteral("%1: %2,%3 %4x%5").arg(name).arg(bars.x()).arg(bars.y()).arg(bars.width()).arg(bars.height())));
        // Containment alone would let the bars sit low in the box. This also pins their top to the
        // box top, within 0.6 mm.
        QVERIFY(near(bars.top(), expected.top(), 0.6));
    }
    const QRectF nameRect = rectOf(doc, QStringLiteral("name%1").arg(n));
    QVERIFY(near(nameRect.left(), lastName.x() + origin.x()) && near(nameRect.top(), lastName.y() + origin.y()));
    // The name box is as wide as the symbol column of that symbology: 30.2 mm for EAN-13 and 32.0
    // mm for Code 128.
    QVERIFY(near(nameRect.width(), symbology == Symbology::Ean13 ? 30.2 : 32.0));
    QCOMPARE(doc.pages.first().findText(QStringLiteral("ยาแก้ไอ")) != nullptr, true);
    QCOMPARE(countOf(doc, PageItem::Kind::Line), rules);
    const QString digits = symbology == Symbology::Ean13 ? Ean : Short;
    // The human-readable digits may be split over several text items, so the page texts are joined
    // before the search. The check uses the last five characters, "20017" or "23456".
    QVERIFY(doc.pages.first().texts().join(QString()).contains(digits.right(5)));
}

void TestLabelSheets::namesStandClearOfTheBars_data()
{
    QTest::addColumn<BarcodeSheetKind>("kind");
    QTest::addColumn<Symbology>("symbology");
    QTest::addColumn<Qt::Alignment>("alignment");
    const std::pair<const char*, Qt::Alignment> alignments[] = {
        {"left", Qt::AlignLeft}, {"centre", Qt::AlignHCenter}, {"right", Qt::AlignRight}};
    // Six layouts by three alignments gives 18 rows, each named like "<sheet> Code 128, right".
    for (const auto& [kind, symbology] : EveryLayout)
        for (const auto& [word, alignment] : alignments)
            QTest::addRow("%s, %s", qPrintable(layoutName(kind, symbology)), word) << kind << symbology << alignment;
}

// On every position the name is one readable line above its bars, clear of
// the bars and their digits, of the rules and of every other label, and on
// the paper.
void TestLabelSheets::namesStandClearOfTheBars()
{
    QFETCH(BarcodeSheetKind, kind);
    QFETCH(Symbology, symbology);
    QFETCH(Qt::Alignment, alignment);
    BarcodeLabelRequest r = everyPosition(symbology == Symbology::Ean13 ? Ean : Short, kind);
    r.name = QStringLiteral("ยาแก้ไอน้ำดำ ขวดใหญ่ 60มล"); // 25 characters, as many as the name field takes
    r.rules = true;
    r.nameAlignment = alignment;
    const PageDocument doc = BarcodeLabelDocument(r, kind, symbology);
    const DocumentPage& page = doc.pages.first();
    // The paper rectangle in millimetres with its corner at 0, 0, so both the name and the symbol
    // must lie fully on the sheet.
    const QRectF paper(QPointF(0, 0), doc.paperSizeMm());
    QList<QRectF> labels;
    for (int k = 1; k <= BarcodeSheetPositions(kind); ++k) {
        const QString where = QStringLiteral("position %1").arg(k);
        const QList<PageItem> names = page.named(QStringLiteral("name%1").arg(k));
        QCOMPARE(names.size(), 1);
        const PageItem& name = names.first();
        const QRectF symbol = symbolOf(doc, QStringLiteral("barcode%1").arg(k));
        QVERIFY2(!symbol.isEmpty(), qPrintable(where));
        // The name item must clip and must carry the requested horizontal alignment flag.
        QVERIFY2(name.clip && name.alignment & alignment, qPrintable(where));
        // One whole line: as tall as its font's line, the name not cut at the sides.
        QVERIFY2(name.rect.height() >= lineHeightMm(name.font) - 0.01, qPrintable(where));
        QVERIFY2(textSizeMm(name.font, name.text).width() <= name.rect.width(), qPrintable(where));
        // Even the 25-character name must keep at least an 8 point font, so a long name cannot be
        // shrunk to fit.
        QVERIFY2(name.font.pointSize >= 8, qPrintable(where));
        // A strict comparison, so a name touching the top of the bars fails. The message gives
        // both edges.
        QVERIFY2(name.rect.bottom() < symbol.top(),
                 qPrintable(QStringLiteral("%1: name down to %2, bars from %3").arg(where).arg(name.rect.bottom()).arg(symbol.top())));
        QVERIFY2(paper.contains(name.rect) && paper.contains(symbol), qPrintable(where));
        for (const PageItem& rule : page.items) {
            if (rule.kind != PageItem::Kind::Line) continue;
            // Rules are taken as horizontal: only y1 is read, and a rule counts as clear when that
            // y lies outside the vertical span of the name and of the symbol.
            const double y = rule.line.y1();
            QVERIFY2(y < name.rect.top() || y > name.rect.bottom(), qPrintable(QStringLiteral("%1: rule at %2").arg(where).arg(y)));
            QVERIFY2(y < symbol.top() || y > symbol.bottom(), qPrintable(QStringLiteral("%1: rule at %2").arg(where).arg(y)));
        }
        // Each label is its name united with its symbol. Every pair is then tested for overlap,
        // which means 435 pairs on a 30-position A4 sheet.
        labels << name.rect.united(symbol);
    }
    for (qsizetype a = 0; a < labels.size(); ++a)
        for (qsizetype b = a + 1; b < labels.size(); ++b)
            QVERIFY2(!labels.at(a).intersects(labels.at(b)), qPrintable(QStringLiteral("positions %1 and %2").arg(a + 1).arg(b + 1)));
}

void TestLabelSheets::everySymbolScans_data()
{
    QTest::addColumn<BarcodeSheetKind>("kind");
    QTest::addColumn<Symbology>("symbology");
    // One row per sheet and symbology pair, named by layoutName.
    for (const auto& [kind, symbology] : EveryLayout) QTest::newRow(qPrintable(layoutName(kind, symbology))) << kind << symbology;
}

// Every symbol of a full sheet with names and rules, written as a PDF and
// scanned back at printer resolution, reads as the code: each label (name
// and symbol) cut out of the page and scanned on its own, since zbar tells
// one code found many times on a page once.
void TestLabelSheets::everySymbolScans()
{
    QFETCH(BarcodeSheetKind, kind);
    QFETCH(Symbology, symbology);
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    // The scan needs both external programs. Without them the row is skipped, not failed.
    if (zbarimg.isEmpty() || pdftoppm.isEmpty()) QSKIP("zbarimg (zbar-tools) or pdftoppm (poppler-utils) is not installed");
    const QString code = symbology == Symbology::Ean13 ? Ean : Short;
    BarcodeLabelRequest r = everyPosition(code, kind);
    r.rules = true;
    const PageDocument doc = BarcodeLabelDocument(r, kind, symbology);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
    // AttemptStatus converts to true on success. Told turns a failure into the message shown by
    // QVERIFY2.
    const AttemptStatus written = writePdf(doc, pdf);
    QVERIFY2(written, qPrintable(Told(written)));
    const int dpi = 300;
    QProcess ppm;
    // 300 dpi grayscale PNG. -singlefile drops the page-number suffix, so the output is exactly
    // "sheet.png".
    ppm.start(pdftoppm, {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), QStringLiteral("-png"),
                         QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("sheet"))});
    QVERIFY(ppm.waitForFinished(60000));
    QCOMPARE(ppm.exitCode(), 0);
    const QImage sheet(dir.filePath(QStringLiteral("sheet.png")));
    QVERIFY(!sheet.isNull());
    // Pixels per millimetre: 300 / 25.4 is about 11.81. This assumes the image's top left is the
    // paper's 0, 0.
    const double px = dpi / 25.4;
    QStringList labels;
    for (int k = 1; k <= BarcodeSheetPositions(kind); ++k) {
        const QRectF mm = symbolOf(doc, QStringLiteral("barcode%1").arg(k)).united(rectOf(doc, QStringLiteral("name%1").arg(k)));
        // Each cut adds a 2 mm margin on every side, so a 30 by 20 mm label becomes 34 by 24 mm,
        // about 402 by 283 pixels.
        const QRectF cut = mm.adjusted(-2, -2, 2, 2);
        const QString file = dir.filePath(QStringLiteral("label%1.png").arg(k));
        QVERIFY(sheet.copy(QRectF(cut.topLeft() * px, cut.size() * px).toRect()).save(file));
        labels << file;
    }
    QProcess scan;
    // -Sdisable turns off every symbology and the next option enables only the one printed. --raw
    // prints just the decoded data, one line per symbol, and --quiet drops the summary.
    scan.start(zbarimg, QStringList{QStringLiteral("--quiet"), QStringLiteral("--raw"), QStringLiteral("-Sdisable"),
                                    symbology == Symbology::Ean13 ? QStringLiteral("-Sean13.enable") : QStringLiteral("-Scode128.enable")} +
                            labels);
    QVERIFY(scan.waitForFinished(60000));
    const QStringList read = QString::fromUtf8(scan.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Files are scanned in position order, so the output must be the code repeated once for each
    // position, with nothing missing and nothing extra.
    QCOMPARE(read, QStringList(QList<QString>(BarcodeSheetPositions(kind), code)));
}

void TestLabelSheets::offsetsMoveA9AndA10Only()
{
    for (const BarcodeSheetKind kind : {BarcodeSheetKind::A4, BarcodeSheetKind::A9, BarcodeSheetKind::A10}) {
        BarcodeLabelRequest r = everyPosition(Ean, kind);
        const QRectF before = barsOf(BarcodeLabelDocument(r, kind, Symbology::Ean13), QStringLiteral("barcode1"));
        // Moves the top offset by 3 and the left offset by 4. A9 and A10 bars must shift by
        // exactly (4, 3), and A4 bars must not move at all.
        r.top += 3;
        r.left += 4;
        const QRectF after = barsOf(BarcodeLabelDocument(r, kind, Symbology::Ean13), QStringLiteral("barcode1"));
        const QPointF moved = after.topLeft() - before.topLeft();
        const QPointF expected = kind == BarcodeSheetKind::A4 ? QPointF(0, 0) : QPointF(4, 3);
        QVERIFY2(near(moved.x(), expected.x()) && near(moved.y(), expected.y()), qPrintable(BarcodeSheetName(kind)));
    }
}

void TestLabelSheets::blankSheetAndNamesOff()
{
    BarcodeLabelRequest r = everyPosition(Ean, BarcodeSheetKind::A10);
    // A10 has 24 positions. With all of them unticked, the document still has its one page, but
    // the page is empty.
    r.printed = QList<bool>(24, false);
    PageDocument doc = BarcodeLabelDocument(r, BarcodeSheetKind::A10, Symbology::Ean13);
    QCOMPARE(doc.pageCount(), 1);
    QCOMPARE(doc.pages.first().items.size(), 0);
    r.rules = true;
    // Once rules are on, the 7 rules print even with no position ticked, and there are still no
    // bars or text.
    doc = BarcodeLabelDocument(r, BarcodeSheetKind::A10, Symbology::Ean13);
    QCOMPARE(countOf(doc, PageItem::Kind::Line), 7);
    QCOMPARE(countOf(doc, PageItem::Kind::Bar) + countOf(doc, PageItem::Kind::Text), 0);

    r = everyPosition(Ean, BarcodeSheetKind::A4);
    // Names off removes the name text, but the bars of the last A4 position (30) still print.
    r.names = false;
    doc = BarcodeLabelDocument(r, BarcodeSheetKind::A4, Symbology::Ean13);
    QVERIFY(!doc.pages.first().findText(QStringLiteral("ยาแก้ไอ")));
    QCOMPARE(doc.pages.first().named(QStringLiteral("barcode30")).isEmpty(), false);
    // Only ticked positions print.
    r.names = true;
    r.printed = QList<bool>(30, false);
    r.printed[0] = r.printed[29] = true;
    doc = BarcodeLabelDocument(r, BarcodeSheetKind::A4, Symbology::Ean13);
    QVERIFY(doc.pages.first().named(QStringLiteral("barcode2")).isEmpty());
    QCOMPARE(doc.pages.first().named(QStringLiteral("name30")).size(), 1);
    r.nameAlignment = Qt::AlignRight;
    doc = BarcodeLabelDocument(r, BarcodeSheetKind::A4, Symbology::Ean13);
    QVERIFY(doc.pages.first().named(QStringLiteral("name1")).first().alignment & Qt::AlignRight);
    // The short name gets a 12 point font, larger than the 8 point floor that long names may
    // shrink to.
    QCOMPARE(doc.pages.first().named(QStringLiteral("name1")).first().font.pointSize, 12.0);
}

void TestLabelSheets::automaticCheckDigit()
{
    // A wrong 13th digit is replaced, 12 digits get the check digit appended, and a code that is
    // not all digits comes back unchanged.
    QCOMPARE(WithEan13CheckDigit(QStringLiteral("8850999220018")), Ean);
    QCOMPARE(WithEan13CheckDigit(QStringLiteral("885099922001")), Ean);
    QCOMPARE(WithEan13CheckDigit(Short), Short);
}

void TestLabelSheets::barcodeScreenPrintsAndRefuses()
{
    DataFolderFixture f;
    // The first product's stored code has a wrong 13th digit, so the screen must correct or refuse
    // it.
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME) values ('8850999220018', 'ยาแก้ไอ'), ('AB123456', 'สำลี')");
    ScriptedMessageService msgs;
    PrintPreviewCapture capture;
    BarcodeLabelsScreen w;
    w.show();
    // Every A10 position starts ticked.
    QCOMPARE(w.positions(BarcodeSheetKind::A10)->ticked(), QList<bool>(24, true));
    child<QRadioButton>(&w, "rbSearchByCode")->click();
    QLineEdit* search = lineEdit(&w, "edSearch");
    search->setText(QStringLiteral("885"));
    // Return in the search field with code search selected fills edCode from the matching product.
    QTest::keyClick(search, Qt::Key_Return);
    // The stored 13th digit is wrong: refused until the automatic digit is on.
    QCOMPARE(lineEdit(&w, "edCode")->text(), QStringLiteral("8850999220018"));
    click(w, "btnA4EAN13");
    QCOMPARE(capture.documents().size(), 0);
    QCOMPARE(msgs.texts().size(), 1);
    // Switching the automatic digit on rewrites the code field to the valid code, and the A4
    // EAN-13 print then gives one captured document.
    child<QRadioButton>(&w, "rbAutoDigitOn")->click();
    QCOMPARE(lineEdit(&w, "edCode")->text(), Ean);
    click(w, "btnA4EAN13");
    QCOMPARE(capture.documents().size(), 1);
    // The same 13 digits are refused for Code 128, which matches the code check rows, so the
    // document count stays at 1.
    click(w, "btnA4Code128");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(msgs.texts().last(),
             QStringLiteral("พิมพ์รหัสเฉพาะที่มีจำนวนหลักเป็นเลขคู่ เท่านั้น  เช่น 2, 4 , 6, 8, 10, หรือ 12 หลัก ..."));

    child<QRadioButton>(&w, "rbAutoDigitOff")->click();
    search->setText(QStringLiteral("AB"));
    QTest::keyClick(search, Qt::Key_Return);
    QCOMPARE(lineEdit(&w, "edCode")->text(), Short);
    // The short code is not EAN-13, so the A9 EAN-13 button refuses it with a message.
    click(w, "btnA9EAN13");
    QCOMPARE(msgs.texts().last(), QStringLiteral("พิมพ์เฉพาะรหัส EAN 13 เท่านั้น ..."));
    // An offset that is no number is told in Thai, and nothing prints.
    lineEdit(&w, "edTop")->setText(QStringLiteral("x"));
    click(w, "btnA9Code128");
    QCOMPARE(capture.documents().size(), 1);
    QVERIFY(msgs.texts().last().startsWith(QStringLiteral("ระยะกั้น")));
    lineEdit(&w, "edTop")->setText(QStringLiteral("4"));
    // Unticks A9 position 2, whose box name joins the panel prefix "cbA9_" and the number.
    child<QCheckBox>(&w, "cbA9_2")->click();
    click(w, "btnA9Code128");
    QCOMPARE(capture.documents().size(), 2);
    const PageDocument& doc = capture.documents().last();
    QVERIFY(doc.pages.first().named(QStringLiteral("barcode2")).isEmpty());
    // On A9 the origin's y equals the top offset. With top set to 4, the first bars start near 4 +
    // 5.1 = 9.1 mm.
    QVERIFY(near(barsOf(doc, QStringLiteral("barcode1")).top(), 4 + 5.1, 0.6));
}

void TestLabelSheets::addressLabelsFillDown()
{
    QList<QVariantMap> customers;
    // Customer 2 has an empty ADD2, and the others pad ADD2 and ADD4 with spaces so the trimming
    // can be checked.
    for (int i = 1; i <= 15; ++i)
        customers << QVariantMap{{QStringLiteral("CUST_NAME"), QStringLiteral("ลูกค้า %1").arg(i)},
                                 {QStringLiteral("CUST_ADD1"), QStringLiteral("ที่อยู่ %1").arg(i)},
                                 {QStringLiteral("CUST_ADD2"), i == 2 ? QString() : QStringLiteral(" ซอย 5 ")},
                                 {QStringLiteral("CUST_ADD4"), QStringLiteral(" ชลบุรี ")},
                                 {QStringLiteral("CUST_ZIP"), QStringLiteral("20000")}};
    const PageDocument doc = CustomerLabelDocument(customers);
    const int perColumn = CustomerLabelSheet().rows;
    QCOMPARE(perColumn, 6);
    // 2 columns of 6 rows hold 12 labels a page, so 15 customers take 2 pages.
    QCOMPARE(doc.pageCount(), 2); // 12 a page
    const QRectF first = rectOf(doc, QStringLiteral("label1.0"));
    QVERIFY(near(first.left(), 9.9 + 1.9));
    const QRectF second = rectOf(doc, QStringLiteral("label2.1"));
    QVERIFY(near(second.left(), 9.9 + 6.9) && near(second.top(), first.top() - 1.9 + 38.6 + 9.5));
    const QRectF seventh = rectOf(doc, QStringLiteral("label7.1"));
    // Customer 7 starts the second column, one 97.9 mm column pitch to the right, back at the
    // first row.
    QVERIFY(near(seventh.left(), 9.9 + 97.9 + 6.9) && near(seventh.top(), first.top() - 1.9 + 9.5));
    // Customer 12 is in row 5, so 5 * 38.6 = 193 mm below the first row. Customer 13 begins page 2
    // (index 1) at the first row.
    QVERIFY(near(rectOf(doc, QStringLiteral("label12.1")).top(), first.top() - 1.9 + 5 * 38.6 + 9.5));
    QVERIFY(near(rectOf(doc, QStringLiteral("label13.1"), 1).top(), first.top() - 1.9 + 9.5));
    QCOMPARE(doc.pages.at(0).named(QStringLiteral("label2.3")).first().text, QString());
    QCOMPARE(doc.pages.at(0).named(QStringLiteral("label1.3")).first().text, QStringLiteral("ซอย 5"));
    // ADD2 prints trimmed, an empty ADD2 prints as an empty line, and ADD4 is trimmed and joined
    // to the zip by two spaces.
    QCOMPARE(doc.pages.at(0).named(QStringLiteral("label1.4")).first().text, QStringLiteral("ชลบุรี  20000"));
    QCOMPARE(doc.pages.at(1).named(QStringLiteral("pageNumber")).first().text, QStringLiteral("2"));

    const PageDocument list = CustomerListDocument(customers.mid(0, 2));
    QCOMPARE(list.pages.first().named(QStringLiteral("address")).at(1).text, QStringLiteral("ที่อยู่ 2"));
    // In the list document ADD1 and the trimmed ADD2 are joined with no space between them, and an
    // empty ADD2 leaves ADD1 alone.
    QCOMPARE(list.pages.first().named(QStringLiteral("address")).at(0).text, QStringLiteral("ที่อยู่ 1ซอย 5"));
}

void TestLabelSheets::selections()
{
    DataFolderFixture f;
    seedCustomers(f);
    auto numbers = [&f](CustomerLabelMode mode, const QString& from, const QString& to) {
        // A failed read gives an empty list, so a comparison with an expected count fails instead
        // of crashing.
        const auto rows = ReadCustomerSelection(f.db(), mode, from, to);
        QStringList out;
        if (rows)
            for (const QVariantMap& r : *rows) out << r.value(QStringLiteral("CUST_NO")).toString();
        return out;
    };
    const QStringList forward = numbers(CustomerLabelMode::Code, QStringLiteral("C003"), QStringLiteral("C006"));
    QCOMPARE(forward, QStringList({"C003", "C004", "C005", "C006"}));
    // Reversed bounds select the same range in the same order, so the bounds are put in order
    // before the query.
    QCOMPARE(numbers(CustomerLabelMode::Code, QStringLiteral("C006"), QStringLiteral("C003")), forward);
    QCOMPARE(numbers(CustomerLabelMode::Name, QString(), QString()).size(), 15);
    QCOMPARE(numbers(CustomerLabelMode::Grade, QString(), QStringLiteral("A")).size(), 5);
    // A "to" value alone selects by ADD4 prefix. It matches the seven even-numbered seeded rows.
    QCOMPARE(numbers(CustomerLabelMode::Province, QString(), QStringLiteral("นนท")).size(), 7);
    // The ADD5 bounds are reversed too and cover letters B to C, which is 5 rows each, 10 in all.
    QCOMPARE(numbers(CustomerLabelMode::Add5, QStringLiteral("C"), QStringLiteral("B")).size(), 10);
}

void TestLabelSheets::customerScreen()
{
    DataFolderFixture f;
    seedCustomers(f);
    ScriptedMessageService msgs;
    PrintPreviewCapture capture;
    CustomerLabelsScreen w;
    w.show();
    QCOMPARE(w.windowTitle(), QStringLiteral("รายงานลูกค้า  แสดงข้อมูลทั้งหมด"));
    click(w, "btnLabels");
    // Printing labels before anything is selected gives a message instead of a document.
    QCOMPARE(msgs.texts().last(), QStringLiteral("ไม่พบข้อมูล"));
    // Name mode: the from field is not used, so showing the selection asks for values.
    w.setMode(CustomerLabelMode::Name);
    QVERIFY(!lineEdit(&w, "edFrom")->isEnabled());
    QCOMPARE(pushButton(w, "btnTo")->text(), QStringLiteral("ค้นหา"));
    click(w, "btnShowSelection");
    QCOMPARE(msgs.texts().last(), QStringLiteral("ยังไม่กำหนดค่า..."));
    // Return in the empty edTo selects all 15 customers and switches the title to its selection
    // form. That prints 2 label pages.
    QTest::keyClick(lineEdit(&w, "edTo"), Qt::Key_Return);
    QCOMPARE(w.windowTitle(), QStringLiteral("รายงานลูกค้า  แสดงเฉพาะข้อมูลที่เลือก"));
    QVERIFY(w.showsSelection());
    QCOMPARE(w.selectedCustomers()->size(), 15);
    click(w, "btnLabels");
    QCOMPARE(capture.documents().size(), 1);
    QCOMPARE(capture.documents().first().pageCount(), 2);
    // "แสดงข้อมูลทั้งหมด": the code range from the first to the last customer.
    click(w, "btnShowAll");
    QCOMPARE(w.mode(), CustomerLabelMode::Code);
    QCOMPARE(lineEdit(&w, "edFrom")->text(), QStringLiteral("C001"));
    QCOMPARE(lineEdit(&w, "edTo")->text(), QStringLiteral("C015"));
    // The reversed bounds C010 to C008 still select C008, C009 and C010.
    lineEdit(&w, "edFrom")->setText(QStringLiteral("C010"));
    lineEdit(&w, "edTo")->setText(QStringLiteral("C008"));
    click(w, "btnShowSelection");
    QCOMPARE(w.selectedCustomers()->size(), 3);
    click(w, "btnList");
    QCOMPARE(capture.documents().size(), 2);
    QCOMPARE(capture.documents().last().pages.first().named(QStringLiteral("name")).size(), 3);
}

void TestLabelSheets::headlessBarcodeJob()
{
    DataFolderFixture f;
    FIXTURE_SQL(f, "insert into product (PRO_NO, PRO_NAME) values ('8850999220017', 'ยาแก้ไอ')");
    // Options as a headless job would pass them. Positions "1,24" ticks the first and last A10
    // positions, and rules is not given, so it stays off.
    PrintOptions o{{"item", Ean}, {"sheet", "a10"}, {"symbology", "ean13"}, {"positions", "1,24"},
                   {"names", "yes"}, {"top", "5"}};
    const auto job = ReadBarcodeLabelJob(o);
    QVERIFY2(job, qPrintable(Told(job)));
    QCOMPARE(job->request.printed.count(true), 2);
    QVERIFY(job->request.names && !job->request.rules);
    QCOMPARE(job->request.top, 5.0);
    // insert replaces the existing key. The 13-digit item is refused for Code 128, and after the
    // symbology is restored, the non-numeric top is refused as well.
    o.insert(QStringLiteral("symbology"), QStringLiteral("code128"));
    QVERIFY(!ReadBarcodeLabelJob(o));
    o.insert(QStringLiteral("symbology"), QStringLiteral("ean13"));
    o.insert(QStringLiteral("top"), QStringLiteral("abc"));
    QVERIFY(!ReadBarcodeLabelJob(o));
}

void TestLabelSheets::pdfRenders()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("barcodes.pdf"));
    BarcodeLabelRequest r = everyPosition(Ean, BarcodeSheetKind::A9);
    r.rules = true;
    const AttemptStatus written = writePdf(BarcodeLabelDocument(r, BarcodeSheetKind::A9, Symbology::Ean13), file);
    QVERIFY2(written, qPrintable(Told(written)));
    // A size over 1000 bytes shows that the page content was written, not just an empty file.
    QVERIFY(QFileInfo(file).size() > 1000);
}

// Generates main, which runs every slot. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestLabelSheets)
#include "test_labelsheets.moc"
