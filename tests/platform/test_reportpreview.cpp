// The print preview, driven through its buttons.

#include "platform/print/printpreview.h"
#include "platform/print/reportengine.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Drives PrintPreview the way a user does, finding child widgets by object name, clicking its
// buttons and reading back the page label, the rendered pixmap, the zoom and fit state, and the
// files it writes. threePages gives a five-row report with detail rows of height 100, which the
// tests expect to lay out as three pages. The long-document test instead builds three times
// HeldPagesLimit pages, so the preview must lay pages out on demand. The helpers report a missing
// widget or disabled button through QVERIFY, and PrintPreviewCapture makes showPrintPreview record
// documents instead of showing a window.
PageDocument threePages()
{
    ReportDefinition def;
    def.caption = QStringLiteral("รายงานทดสอบ");
    def.detail.height = 100;
    def.detail.field(0, 0, 50, QStringLiteral("NO"));
    return layoutReport(def, rowsFromMaps({{{"NO", "1"}}, {{"NO", "2"}}, {{"NO", "3"}}, {{"NO", "4"}},
                                           {{"NO", "5"}}}));
}

// A button that is missing or disabled fails the test rather than being clicked silently to no
// effect. A failed QVERIFY here returns from this helper only, but the test is already marked
// failed.
void click(QWidget& parent, const char* objectName)
{
    auto* button = parent.findChild<QPushButton*>(QLatin1String(objectName));
    QVERIFY2(button, objectName);
    QVERIFY2(button->isEnabled(), objectName);
    button->click();
}

// The label reads "หน้า N จาก M", with N counted from one, while currentPage counts from zero.
QString pageText(QWidget& preview)
{
    return preview.findChild<QLabel*>(QStringLiteral("pageLabel"))->text();
}

// The width of the page shown, in screen pixels.
double shownPageWidth(QWidget& preview)
{
    // Divides by devicePixelRatio to give logical pixels, so on a 2x screen a 1632-pixel pixmap
    // counts as 816. A null pixmap counts as 0.
    const QPixmap pixmap = preview.findChild<QLabel*>(QStringLiteral("pageView"))->pixmap();
    return pixmap.isNull() ? 0 : pixmap.width() / pixmap.devicePixelRatio();
}

QScrollArea* pageArea(QWidget& preview) { return preview.findChild<QScrollArea*>(QStringLiteral("pageScroll")); }

// The page fills the width of the page area, with a small margin and no
// horizontal scrolling.
bool fillsTheWidth(QWidget& preview)
{
    // The page must sit within 12 pixels under the viewport width with no horizontal scroll bar.
    // For a 780-pixel viewport, that is a width from 768 to 780.
    const int view = pageArea(preview)->viewport()->width();
    const double page = shownPageWidth(preview);
    return page <= view && page >= view - 12 && !pageArea(preview)->horizontalScrollBar()->isVisible();
}

} // namespace

// Previews made on the stack go away at the end of their slot; those from showPrintPreview are
// watched through QPointer until closing deletes them.
class TestReportPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagesAreBrowsed();
    void zoomCommands();
    void savePdfAndClose();
    void opensFittedToTheWidth();
    void pdfIsSavedThroughAThaiFileDialog();
    void captureRecordsInsteadOfShowing();
    void longDocumentIsBrowsedPageByPage();
};

void TestReportPreview::pagesAreBrowsed()
{
    PrintPreview preview(threePages());
    QCOMPARE(preview.document().pageCount(), 3);
    QCOMPARE(pageText(preview), QStringLiteral("หน้า 1 จาก 3"));
    QVERIFY(!preview.findChild<QPushButton*>(QStringLiteral("previousPageButton"))->isEnabled());

    click(preview, "nextPageButton");
    QCOMPARE(preview.currentPage(), 1);
    QCOMPARE(pageText(preview), QStringLiteral("หน้า 2 จาก 3"));
    click(preview, "lastPageButton");
    QCOMPARE(pageText(preview), QStringLiteral("หน้า 3 จาก 3"));
    QVERIFY(!preview.findChild<QPushButton*>(QStringLiteral("nextPageButton"))->isEnabled());
    click(preview, "previousPageButton");
    QCOMPARE(preview.currentPage(), 1);
    click(preview, "firstPageButton");
    QCOMPARE(preview.currentPage(), 0);

    // The page shown is the rendered page at the zoom.
    const QPixmap pixmap = preview.findChild<QLabel*>(QStringLiteral("pageView"))->pixmap();
    QVERIFY(!pixmap.isNull());
    // Letter is 215.9 / 25.4 = 8.5 inches wide. At 96 logical dpi and zoom 1, that is 816 pixels,
    // within 2.
    QVERIFY(std::abs(pixmap.width() / pixmap.devicePixelRatio() -
                     215.9 / 25.4 * preview.logicalDpiX() * preview.zoom()) < 2);
}

void TestReportPreview::zoomCommands()
{
    PrintPreview preview(threePages());
    preview.resize(800, 600);
    // The window is shown and exposed so the fit commands have a real viewport to measure.
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));

    click(preview, "fitPageButton");
    const double page = preview.zoom();
    click(preview, "fitWidthButton");
    const double width = preview.zoom();
    // A Letter page in a wide window: the whole page is smaller than the width.
    QVERIFY(page < width);
    click(preview, "zoomInButton");
    QVERIFY(preview.zoom() > width);
    click(preview, "zoomOutButton");
    // Two steps out after one step in must end below the fit-width zoom.
    click(preview, "zoomOutButton");
    QVERIFY(preview.zoom() < width);
}

void TestReportPreview::savePdfAndClose()
{
    QTemporaryDir dir;
    // With a null parent, showPrintPreview returns the window it showed. The QPointer turns null
    // once the window is deleted.
    QPointer<PrintPreview> preview = showPrintPreview(threePages(), nullptr);
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    // savePdf writes straight to the path given, with no dialog.
    QVERIFY(preview->savePdf(file));
    QVERIFY(QFileInfo(file).size() > 0);

    click(*preview, "closeButton");
    // QTRY_VERIFY keeps processing events, so a deferred deletion after close can happen before
    // the check gives up.
    QTRY_VERIFY(preview.isNull());
    // Closing wrote nothing else.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
}

// A print command's preview shows the page as wide as the window, not as a
// thumbnail, and keeps it so when the window is resized, until a zoom is chosen.
void TestReportPreview::opensFittedToTheWidth()
{
    QPointer<PrintPreview> preview = showPrintPreview(threePages(), nullptr);
    QVERIFY(preview);
    QVERIFY(QTest::qWaitForWindowExposed(preview));
    // A print command's preview starts in fit-width mode.
    QCOMPARE(preview->fit(), PrintPreview::Fit::Width);
    QVERIFY2(fillsTheWidth(*preview), qPrintable(QStringLiteral("page %1 in %2").arg(shownPageWidth(*preview))
                                                  .arg(pageArea(*preview)->viewport()->width())));

    preview->resize(preview->width() + 300, preview->height());
    // After widening, the page is refitted, but only once the resize has been handled, hence the
    // polling.
    QTRY_VERIFY(fillsTheWidth(*preview));

    click(*preview, "fitPageButton");
    QCOMPARE(preview->fit(), PrintPreview::Fit::Page);
    // Fit page on a Letter page in this window leaves the page clearly narrower than the viewport.
    QVERIFY(shownPageWidth(*preview) < pageArea(*preview)->viewport()->width() - 12);

    click(*preview, "zoomInButton");
    // Any explicit zoom drops the fit mode, so a later resize must leave the zoom alone.
    QCOMPARE(preview->fit(), PrintPreview::Fit::None);
    const double zoom = preview->zoom();
    preview->resize(preview->width() - 300, preview->height());
    // Waits until the scroll area spans the window less its left inset on both sides, so the
    // resize has been laid out before the zoom is compared.
    QTRY_COMPARE(pageArea(*preview)->width(), preview->width() - 2 * pageArea(*preview)->x());
    QCOMPARE(preview->zoom(), zoom);
    preview->close();
    QTRY_VERIFY(preview.isNull());
}

// "บันทึก PDF" asks for the file in the program's own Thai file dialog, then writes it.
void TestReportPreview::pdfIsSavedThroughAThaiFileDialog()
{
    PrintPreview preview(threePages());
    {
        // The caller owns the dialog pdfFileDialog returns; unique_ptr deletes it when the block
        // ends.
        const std::unique_ptr<QFileDialog> d(preview.pdfFileDialog());
        QCOMPARE(d->windowTitle(), QStringLiteral("บันทึก PDF"));
        // The non-native dialog is the one whose labels can be set, here in Thai.
        QVERIFY(d->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(d->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(d->labelText(QFileDialog::Accept), QStringLiteral("บันทึก"));
        QCOMPARE(d->labelText(QFileDialog::Reject), QStringLiteral("ยกเลิก"));
        QCOMPARE(d->labelText(QFileDialog::FileName), QStringLiteral("ชื่อแฟ้ม"));
        QCOMPARE(d->nameFilters(), QStringList{QStringLiteral("PDF (*.pdf)")});
        // The proposed file name is the report caption with ".pdf".
        QCOMPARE(QFileInfo(d->selectedFiles().value(0)).fileName(), QStringLiteral("รายงานทดสอบ.pdf"));
    }

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ผลการตรวจ")); // the dialog adds ".pdf"
    bool answered = false;
    // The zero timer is posted before the click. It fires inside the modal dialog's own event
    // loop, answers the dialog and accepts it. If no modal dialog is active, answered stays false.
    QTimer::singleShot(0, &preview, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        answered = d->labelText(QFileDialog::Accept) == QStringLiteral("บันทึก");
        d->selectFile(file);
        static_cast<QDialog*>(d)->accept(); // as the "บันทึก" button does
    });
    preview.show();
    click(preview, "savePdfButton");
    QVERIFY(answered);
    // Only the file with ".pdf" added is checked, since the dialog was given the name without it.
    QVERIFY(QFileInfo(file + QStringLiteral(".pdf")).size() > 0);
}

void TestReportPreview::captureRecordsInsteadOfShowing()
{
    // While the capture object lives, showPrintPreview returns null and keeps the document instead
    // of showing it.
    PrintPreviewCapture capture;
    QVERIFY(!showPrintPreview(threePages(), nullptr));
    QCOMPARE(capture.documents().size(), 1);
    // The recorded document's title is the report caption.
    QCOMPARE(capture.documents().first().title, QStringLiteral("รายงานทดสอบ"));
    QCOMPARE(capture.documents().first().pageCount(), 3);
}

// A document too long to hold: the preview lays out the pages it shows,
// forward and back, and saves the whole document as PDF.
void TestReportPreview::longDocumentIsBrowsedPageByPage()
{
    ReportDefinition def;
    def.caption = QStringLiteral("รายงานยาว");
    def.detail.height = 100;
    // Naming the field lets firstRowShown find it on whichever page is laid out.
    def.detail.field(0, 0, 50, QStringLiteral("NO")).named(QStringLiteral("no"));
    QList<QVariantMap> maps;
    // Each 100-high detail row leaves room for two per page, so 2 * pages rows give that many
    // pages. Page k then starts with row 2k - 1.
    const int pages = 3 * HeldPagesLimit;
    for (int i = 1; i <= 2 * pages; ++i) maps.append({{QStringLiteral("NO"), QString::number(i)}});
    const PageDocument doc = layoutReport(def, rowsFromMaps(maps));
    // A document this long is marked as laid out on demand rather than holding every page.
    QVERIFY(doc.onDemand());

    PrintPreview preview(doc);
    // Gives the text of the first item named "no" on the page now laid out, or an empty string
    // when none is shown.
    auto firstRowShown = [&] {
        const DocumentPage* page = preview.shownPage();
        return page ? page->named(QStringLiteral("no")).value(0).text : QString();
    };
    QCOMPARE(pageText(preview), QStringLiteral("หน้า 1 จาก %1").arg(pages));
    QCOMPARE(firstRowShown(), QStringLiteral("1"));
    click(preview, "lastPageButton");
    QCOMPARE(pageText(preview), QStringLiteral("หน้า %1 จาก %1").arg(pages));
    // The last page starts with row 2 * pages - 1, and the one before it with 2 * pages - 3.
    QCOMPARE(firstRowShown(), QString::number(2 * pages - 1));
    click(preview, "previousPageButton");
    QCOMPARE(firstRowShown(), QString::number(2 * pages - 3));
    click(preview, "firstPageButton");
    QCOMPARE(firstRowShown(), QStringLiteral("1"));
    click(preview, "nextPageButton");
    click(preview, "nextPageButton");
    QCOMPARE(pageText(preview), QStringLiteral("หน้า 3 จาก %1").arg(pages));
    // Two steps on from the first page shows page 3, which starts with row 5.
    QCOMPARE(firstRowShown(), QStringLiteral("5"));
    QVERIFY(!preview.findChild<QLabel*>(QStringLiteral("pageView"))->pixmap().isNull());

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("long.pdf"));
    // Saving lays out every page in turn; the page shown afterwards must still be the third.
    QVERIFY(preview.savePdfWithProgress(file));
    QVERIFY(QFileInfo(file).size() > 0);
    // The preview still shows its page after the save laid every page out.
    QCOMPARE(firstRowShown(), QStringLiteral("5"));
}

// QTEST_MAIN needs a QApplication here, since the previews are widgets.
QTEST_MAIN(TestReportPreview)
#include "test_reportpreview.moc"
