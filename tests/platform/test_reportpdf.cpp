// The renderer writing real PDF files, read back with poppler's tools.

#include "platform/print/renderer.h"
#include "platform/print/reportengine.h"
#include "support/refusal.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Checks the PDF writer end to end. Report definitions are laid out into page documents and
// written with writePdf into a temporary folder. The files are then read back with poppler's
// pdfinfo, pdftotext and pdftoppm, so page size, the text on each page and where ink falls are
// judged as an outside reader sees them. RUN_TOOL skips a test when a tool is not on the path,
// rather than failing it. The metatype registration lets ReportPaper be a data column of the
// paper-size test, and Told turns a failed AttemptStatus into the message each QVERIFY2 prints.
Q_DECLARE_METATYPE(ReportPaper)

namespace {

// Runs a poppler tool; skips the test when it is not installed.
#define RUN_TOOL(output, tool, ...)                                                                      \
    do {                                                                                                 \
        const QString program_ = QStandardPaths::findExecutable(QStringLiteral(tool));                  \
        if (program_.isEmpty())                                                                          \
            QSKIP(tool " (poppler-utils) is not installed");                                              \
        QProcess process_;                                                                               \
        process_.start(program_, QStringList{__VA_ARGS__});                                              \
        QVERIFY(process_.waitForFinished(30000));                                                        \
        QCOMPARE(process_.exitCode(), 0);                                                                \
        output = QString::fromUtf8(process_.readAllStandardOutput());                                    \
    } while (0)

// Builds a small receipt-shaped definition on the given paper and orientation. It has a Thai
// caption, a bold header label over a rule, a detail row of a description and a right-aligned
// amount, and a footer of a label and the page number. The tests search the written PDF for these
// very strings, so changing a label here changes what they must find.
ReportDefinition receiptLike(const ReportPaper& paper, bool landscape)
{
    ReportDefinition def;
    def.caption = QStringLiteral("ใบเสร็จรับเงิน");
    def.paper = paper;
    def.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    def.margins = {5, 5, 5, 5};
    def.pageHeader.height = 12;
    def.pageHeader.label(0, 0, QStringLiteral("ใบเสร็จรับเงิน Velinka"), 60).bold();
    def.pageHeader.hline(0, 10, 60);
    def.detail.height = 6;
    def.detail.field(0, 0, 40, QStringLiteral("DESCRIP"));
    // The grouping pattern turns 1000.5 into "1,000.50" and 30015 into "30,015.00", the exact
    // texts pdfHoldsTheTextsOnTheirPages reads back.
    def.detail.field(40, 0, 20, QStringLiteral("SUM")).right().pattern(QStringLiteral("##,###,##0.00"));
    def.pageFooter.height = 8;
    def.pageFooter.label(0, 0, QStringLiteral("หน้า"), 10).font(QStringLiteral("CordiaUPC"), 12);
    // The page number after the "หน้า" label is what lets the second page's footer be matched as
    // "หน้า 2".
    def.pageFooter.special(12, 0, 10, SpecialField::PageNumber).font(QStringLiteral("CordiaUPC"), 12);
    return def;
}

} // namespace

// Each slot writes a real file into its own QTemporaryDir, which is removed when the slot returns.
class TestReportPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pdfPagesHaveThePaperSize_data();
    void pdfPagesHaveThePaperSize();
    void pdfHoldsTheTextsOnTheirPages();
    void textsAreCutAtTheirBoxesOnly();
    void unwritableFileIsReported();
};

// Each row gives a paper, whether it is landscape, and the page size in millimetres that pdfinfo
// must report. A4 landscape swaps the 210 x 297 sides. The custom rows pass width and height in
// millimetres, so a 3-inch roll is 76 x 150.
void TestReportPdf::pdfPagesHaveThePaperSize_data()
{
    QTest::addColumn<ReportPaper>("paper");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<double>("widthMm");
    QTest::addColumn<double>("heightMm");
    // Letter is 8.5 x 11 inches (215.9 x 279.4 mm); half Letter keeps the width and halves the
    // height to 139.7 mm.
    QTest::newRow("Letter") << ReportPaper::letter() << false << 215.9 << 279.4;
    QTest::newRow("A4 landscape") << ReportPaper::a4() << true << 297.0 << 210.0;
    QTest::newRow("half Letter") << ReportPaper::halfLetter() << false << 215.9 << 139.7;
    QTest::newRow("label sheet") << ReportPaper::custom(160, 220) << false << 160.0 << 220.0;
    QTest::newRow("3-inch roll") << ReportPaper::custom(76, 150) << false << 76.0 << 150.0;
}

void TestReportPdf::pdfPagesHaveThePaperSize()
{
    QFETCH(ReportPaper, paper);
    QFETCH(bool, landscape);
    QFETCH(double, widthMm);
    QFETCH(double, heightMm);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("paper.pdf"));
    // No rows are passed; the page size still comes from the definition's paper and orientation.
    const PageDocument doc = layoutReport(receiptLike(paper, landscape));
    const AttemptStatus written = writePdf(doc, file);
    QVERIFY2(written, qPrintable(Told(written)));

    QString info;
    RUN_TOOL(info, "pdfinfo", file);
    // pdfinfo prints the size of the first page in points, such as "Page size: 612 x 792 pts"; the
    // two groups capture width and height.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    QVERIFY2(size.hasMatch(), qPrintable(info));
    // Millimetres become points as mm * 72 / 25.4, so Letter's 215.9 mm is 612 pt. The 0.5 pt
    // tolerance absorbs rounding in the writer and in pdfinfo's printout.
    QVERIFY2(std::abs(size.captured(1).toDouble() - widthMm * 72 / 25.4) < 0.5, qPrintable(info));
    QVERIFY2(std::abs(size.captured(2).toDouble() - heightMm * 72 / 25.4) < 0.5, qPrintable(info));
    // The Thai caption must appear somewhere in pdfinfo's output, so it is stored in the file's
    // metadata and survives as readable UTF-8.
    QVERIFY2(info.contains(QStringLiteral("ใบเสร็จรับเงิน")), qPrintable(info));
}

void TestReportPdf::pdfHoldsTheTextsOnTheirPages()
{
    // Thirty rows, whose SUM is i * 1000.5: row 1 gives 1000.5 and row 30 gives 30015.
    QList<QVariantMap> maps;
    for (int i = 1; i <= 30; ++i)
        maps.append({{QStringLiteral("DESCRIP"), QStringLiteral("ยาแก้ไอ น้ำ %1").arg(i)}, {QStringLiteral("SUM"), i * 1000.5}});
    const PageDocument doc = layoutReport(receiptLike(ReportPaper::halfLetter(), false), rowsFromMaps(maps));
    // Layout itself must split the rows onto two half-Letter pages before anything is written. A
    // wrong count from pdfinfo below therefore points at the writer, not the layout.
    QCOMPARE(doc.pageCount(), 2);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("receipt.pdf"));
    const AttemptStatus written = writePdf(doc, file);
    QVERIFY2(written, qPrintable(Told(written)));

    QString info;
    RUN_TOOL(info, "pdfinfo", file);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))), qPrintable(info));

    QString first;
    // -f and -l limit the extraction to one page, -layout keeps the columns apart with spaces, and
    // "-" sends the text to standard output, where RUN_TOOL reads it.
    RUN_TOOL(first, "pdftotext", QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
             QStringLiteral("1"), QStringLiteral("-layout"), file, QStringLiteral("-"));
    QString second;
    RUN_TOOL(second, "pdftotext", QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
             QStringLiteral("2"), QStringLiteral("-layout"), file, QStringLiteral("-"));
    // The page header is repeated on every page, the first and the second alike.
    for (const QString& page : {first, second})
        QVERIFY2(page.contains(QStringLiteral("ใบเสร็จรับเงิน Velinka")), qPrintable(page));
    // The texts read back exactly, the Thai marks above and below and sara am included.
    QVERIFY2(first.contains(QStringLiteral("ยาแก้ไอ น้ำ 1 ")) && first.contains(QStringLiteral("1,000.50")), qPrintable(first));
    // Row 30 must appear only on the second page. The search text "น้ำ 30" cannot be matched by a
    // shorter row number.
    QVERIFY2(!first.contains(QStringLiteral("ยาแก้ไอ น้ำ 30")), qPrintable(first));
    QVERIFY2(second.contains(QStringLiteral("ยาแก้ไอ น้ำ 30")) && second.contains(QStringLiteral("30,015.00")),
             qPrintable(second));
    // \s+ allows for however many spaces -layout puts between the footer label and the page
    // number.
    QVERIFY2(second.contains(QRegularExpression(QStringLiteral("หน้า\\s+2"))), qPrintable(second));
}

// The columns of a page rendered in grey at 72 dpi (a dot a point) that
// hold a dark dot between rows top and bottom.
QList<bool> inkedColumns(const QByteArray& pgm, int top, int bottom)
{
    // "P5\n<width> <height>\n255\n" and a byte a dot.
    const QList<QByteArray> head = pgm.left(64).split('\n');
    // Anything but a binary grey PGM header yields an empty list. Callers then see indexOf and
    // lastIndexOf return -1.
    if (head.size() < 4 || head[0] != "P5") return {};
    const QList<QByteArray> size = head[1].split(' ');
    const int width = size.value(0).toInt();
    const int height = size.value(1).toInt();
    // Pixels start after the three header lines and their three newlines. For "P5\n595 842\n255\n"
    // that is 2 + 7 + 3 + 3 = 15 bytes in.
    const qsizetype start = head[0].size() + head[1].size() + head[2].size() + 3;
    QList<bool> inked(width, false);
    // The row range is clamped to the image. The dot at row y and column x is the byte at start +
    // y * width + x, with y widened to qsizetype so the product does not overflow int.
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = 0; x < width; ++x)
            if (quint8(pgm.at(start + qsizetype(y) * width + x)) < 128) inked[x] = true;
    return inked;
}

// A text that runs past its box is cut at the box, one that fits is drawn
// whole; the same text again (remembered by the writer) is placed by its
// own box and alignment.
void TestReportPdf::textsAreCutAtTheirBoxesOnly()
{
    // Thirty-two capital W at 14 pt run far wider than the 30 mm box they are given.
    const QString wide = QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    // Builds one text item by hand. Rectangles are in millimetres, and alignment defaults to top
    // left.
    auto text = [](const QString& t, QRectF rect, bool clip, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
        PageItem item;
        item.text = t;
        item.font = {QStringLiteral("Garuda"), 14};
        item.rect = rect;
        item.clip = clip;
        item.alignment = alignment;
        return item;
    };
    PageDocument doc;
    // The page is built directly, without layoutReport, so each item's rectangle, clip flag and
    // alignment reach the writer exactly as given.
    doc.pageSize = QPageSize(QPageSize::A4);
    DocumentPage page;
    // Rows 20 mm apart; columns in mm (a point is 0.3528 mm).
    page.items << text(wide, QRectF(10, 10, 30, 8), true)                        // cut at 40 mm
               << text(wide, QRectF(10, 30, 30, 8), false)                       // runs on
               << text(QStringLiteral("1,000.50"), QRectF(10, 50, 60, 8), true, Qt::AlignRight | Qt::AlignTop)
               << text(QStringLiteral("1,000.50"), QRectF(10, 70, 120, 8), true, Qt::AlignRight | Qt::AlignTop)
               << text(QStringLiteral("1,000.50"), QRectF(10, 90, 120, 8), true, Qt::AlignHCenter | Qt::AlignTop);
    doc.pages << page;

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("boxes.pdf"));
    const AttemptStatus written = writePdf(doc, file);
    QVERIFY2(written, qPrintable(Told(written)));
    const QString prefix = dir.filePath(QStringLiteral("boxes"));
    QString unused;
    // -r 72 makes one dot per point, -gray writes a PGM, and -singlefile names the output prefix +
    // ".pgm" without a page-number suffix.
    RUN_TOOL(unused, "pdftoppm", QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-gray"),
             QStringLiteral("-singlefile"), file, prefix);
    QFile image(prefix + QStringLiteral(".pgm"));
    QVERIFY(image.open(QIODevice::ReadOnly));
    const QByteArray pgm = image.readAll();

    // 72 / 25.4 is about 2.835 dots per millimetre.
    const double dotsPerMm = 72 / 25.4;
    // Looks at the 8 mm band of an item: row(10) scans pixel rows qRound(28.35) = 28 up to
    // qRound(51.02) = 51.
    auto row = [&](double topMm) { return inkedColumns(pgm, qRound(topMm * dotsPerMm), qRound((topMm + 8) * dotsPerMm)); };
    auto firstInk = [](const QList<bool>& c) { return int(c.indexOf(true)); };
    auto lastInk = [](const QList<bool>& c) { return int(c.lastIndexOf(true)); };
    // The first box spans 10 to 40 mm, so its right edge is qRound(113.39) = 113 dots.
    const int boxRight = qRound(40 * dotsPerMm);

    const QList<bool> cut = row(10);
    // There must be some ink, or lastInk would be -1 and the clip check below would pass with
    // nothing drawn.
    QVERIFY(firstInk(cut) >= 0);
    QVERIFY2(lastInk(cut) <= boxRight, qPrintable(QStringLiteral("ink to %1, box ends at %2").arg(lastInk(cut)).arg(boxRight)));
    const QList<bool> whole = row(30);
    // The unclipped copy must run well past the same edge, by more than 20 dots (about 7 mm).
    QVERIFY2(lastInk(whole) > boxRight + 20, qPrintable(QStringLiteral("ink to %1").arg(lastInk(whole))));

    // Right-aligned: ending on each box's right edge (within a dot or two).
    QVERIFY(qAbs(lastInk(row(50)) - 70 * dotsPerMm) <= 2);
    // The same text is drawn again, and the writer reuses it, yet it must still end at this box's
    // own edge: 10 + 120 = 130 mm, about 368.5 dots, not 70 mm like the row above.
    QVERIFY(qAbs(lastInk(row(70)) - 130 * dotsPerMm) <= 2);
    const QList<bool> centred = row(90);
    // Centred text has the midpoint of its ink at the box centre: 10 + 120 / 2 = 70 mm, about
    // 198.4 dots.
    QVERIFY(qAbs((firstInk(centred) + lastInk(centred)) / 2.0 - 70 * dotsPerMm) <= 2);
}

void TestReportPdf::unwritableFileIsReported()
{
    const PageDocument doc = layoutReport(receiptLike(ReportPaper::letter(), false));
    // A folder that is not there is told, and not made.
    const AttemptStatus missing = writePdf(doc, QStringLiteral("/nonexistent-folder/receipt.pdf"));
    // Writing into a folder that does not exist fails, with a message that names the folder and
    // leaves no folder behind.
    QVERIFY(!missing);
    QVERIFY2(Told(missing).contains(QStringLiteral("/nonexistent-folder")), qPrintable(Told(missing)));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/nonexistent-folder")));
    // A device is no file to write a printout over.
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) return;
    // Reached only where /dev/full exists. The writer must refuse the device and name it in its
    // message, and the device must still be there afterwards.
    const AttemptStatus device = writePdf(doc, QStringLiteral("/dev/full"));
    QVERIFY(!device);
    QVERIFY2(Told(device).contains(QStringLiteral("/dev/full")), qPrintable(Told(device)));
    QVERIFY(QFileInfo::exists(QStringLiteral("/dev/full")));
}

// QTEST_MAIN creates the application and runs the private slots; the moc include is needed because
// the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestReportPdf)
#include "test_reportpdf.moc"
