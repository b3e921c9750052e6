/*
 * Turns the page model into painted output. paintItems converts each item's millimetre geometry
 * with the device's logical DPI and draws it, paintPage puts white paper under a page's items, and
 * renderPageImage paints a page into an RGB image sized from the paper at a chosen resolution. The
 * overloads taking an index reach their one page through ForEachPage with the same first and last
 * index. writePdf hands the whole document to writeCairoPdf through an OutputFile committed only
 * after success, while printDocument clamps the printer's range and paints the pages one after
 * another onto the printer, reporting each to progress.
 */
#include "platform/print/renderer.h"

#include "data/progress.h"

#include "data/outputfile.h"

#include "platform/print/fonts.h"
#include "platform/print/pdfwriter.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>

#include <algorithm>
#include <functional>

namespace {

// The document's paper for a printer or PDF: a standard size with the
// orientation, or a custom size given as portrait plus orientation.
QPageLayout pageLayoutOf(const PageDocument& document)
{
    const QSizeF mm = document.paperSizeMm();
    // A standard size keeps the document's own orientation field; margins are zero because pages
    // are painted on the whole paper.
    if (document.pageSize.id() != QPageSize::Custom)
        return QPageLayout(document.pageSize, document.orientation, QMarginsF(), QPageLayout::Millimeter);
    // A custom size is given to Qt as portrait, with the shorter side as width, and the
    // orientation comes from which side was longer: 200 × 100 mm gives a 100 × 200 mm page in
    // Landscape, and equal sides give Portrait.
    const QSizeF portrait(std::min(mm.width(), mm.height()), std::max(mm.width(), mm.height()));
    // ExactMatch stops Qt from snapping the size to a nearby standard paper.
    const QPageSize size(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    const auto orientation = mm.width() > mm.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(), QPageLayout::Millimeter);
}

} // namespace

void paintItems(QPainter& painter, const QList<PageItem>& items)
{
    // Device units per millimetre are logical DPI over 25.4; at 96 dpi that is about 3.78. X and Y
    // are kept apart for devices whose two resolutions differ.
    const double sx = painter.device()->logicalDpiX() / 25.4;
    const double sy = painter.device()->logicalDpiY() / 25.4;
    auto toDevice = [&](const QRectF& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
    auto pen = [&](const QColor& colour, double widthMm) {
        // At least one device unit, so a 0.1 mm rule still shows on a 96 dpi screen (0.1 × 3.78 ≈
        // 0.38, raised to 1). Flat caps end lines exactly at their end points, and miter joins
        // keep frame corners square.
        QPen p(colour, std::max(widthMm * sx, 1.0));
        p.setCapStyle(Qt::FlatCap);
        p.setJoinStyle(Qt::MiterJoin);
        return p;
    };

    // Saved here and restored at the end, so the hints, font, pen and brush set below do not stay
    // on the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const PageItem& item : items) {
        switch (item.kind) {
        case PageItem::Kind::Text: {
            painter.setFont(printFont(item.font));
            painter.setPen(item.font.colour);
            int flags = int(item.alignment);
            if (item.wordWrap)
                flags |= Qt::TextWordWrap;
            // An item with clip off may draw its text outside its rect.
            if (!item.clip)
                flags |= Qt::TextDontClip;
            painter.drawText(toDevice(item.rect), flags, item.text);
            break;
        }
        case PageItem::Kind::Line:
            painter.setPen(pen(item.colour, item.penWidth));
            painter.drawLine(QLineF(item.line.x1() * sx, item.line.y1() * sy, item.line.x2() * sx,
                                    item.line.y2() * sy));
            break;
        case PageItem::Kind::Frame: {
            // A pen width of 0 or less draws no outline and an invalid fill colour draws no fill,
            // so a frame with neither draws nothing.
            painter.setPen(item.penWidth > 0 ? pen(item.colour, item.penWidth) : QPen(Qt::NoPen));
            painter.setBrush(item.fill.isValid() ? QBrush(item.fill) : QBrush(Qt::NoBrush));
            const QRectF r = toDevice(item.rect);
            // The radius is in mm and scaled per axis like the rect.
            if (item.radius > 0)
                painter.drawRoundedRect(r, item.radius * sx, item.radius * sy);
            else
                painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        case PageItem::Kind::Picture:
            // The image is scaled into the rect; the SmoothPixmapTransform hint set above smooths
            // that scaling.
            painter.drawImage(toDevice(item.rect), item.image);
            break;
        case PageItem::Kind::Bar:
            painter.fillRect(toDevice(item.rect), item.colour);
            break;
        }
    }
    painter.restore();
}

void paintPage(QPainter& painter, const DocumentPage& page, const QSizeF& paperMm)
{
    const double sx = painter.device()->logicalDpiX() / 25.4;
    const double sy = painter.device()->logicalDpiY() / 25.4;
    // The whole paper is filled white from the device origin before any item is drawn.
    painter.fillRect(QRectF(0, 0, paperMm.width() * sx, paperMm.height() * sy), Qt::white);
    paintItems(painter, page.items);
}

void paintPage(QPainter& painter, const PageDocument& document, int pageIndex)
{
    (void)ForEachPage(document, pageIndex, pageIndex, [&](const DocumentPage& page) {
        paintPage(painter, page, document.paperSizeMm());
        return true;
    });
}

QImage renderPageImage(const PageDocument& document, int pageIndex, double dotsPerInch)
{
    // Stays a null image when the callback is never called.
    QImage image;
    (void)ForEachPage(document, pageIndex, pageIndex, [&](const DocumentPage& page) {
        image = renderPageImage(page, document.paperSizeMm(), dotsPerInch);
        return true;
    });
    return image;
}

QImage renderPageImage(const DocumentPage& page, const QSizeF& mm, double dotsPerInch)
{
    // Pixels from mm: 210 mm at 96 dpi is 210 × 96 / 25.4 ≈ 793.7, rounded to 794; each side is at
    // least 1 pixel.
    const QSize pixels(qMax(1, qRound(mm.width() * dotsPerInch / 25.4)),
                       qMax(1, qRound(mm.height() * dotsPerInch / 25.4)));
    QImage image(pixels, QImage::Format_RGB32);
    // Dots per metre are dpi / 0.0254 (96 dpi gives 3780); QImage reports its logical DPI from
    // these, so paintItems scales by the resolution asked for.
    image.setDotsPerMeterX(qRound(dotsPerInch / 0.0254));
    image.setDotsPerMeterY(qRound(dotsPerInch / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, page, mm);
    return image;
}

AttemptStatus writePdf(const PageDocument& document, const QString& file, Progress* progress)
{
    // A document whose pages are made on demand may hold an empty list, so only a fixed document
    // without pages is refused before the file is opened.
    if (!document.onDemand() && document.pages.isEmpty())
        return Refused(QStringLiteral("the document has no pages"));
    // Cairo draws it (pdfwriter.h), so that its text reads back as printed;
    // the file takes its place only once it is whole.
    OutputFile out(file);
    if (!out.open())
        return Refused(out.errorString());
    ProgressStep(progress, QStringLiteral("กำลังบันทึก PDF %1 ...").arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));
    QString unread;
    // On failure, cancellation is reported first, then the reason rows could not be read, and only
    // then the general message.
    if (!writeCairoPdf(document, out.file(), progress, &unread)) {
        if (Cancelled(progress))
            return CancelledRefusal();
        if (!unread.isEmpty())
            return Refused(unread);
        return Refused(QStringLiteral("cannot write %1").arg(QFileInfo(file).absoluteFilePath()));
    }
    if (!out.commit())
        return Refused(out.errorString());
    return Done{};
}

void preparePrinter(const PageDocument& document, QPrinter& printer)
{
    printer.setDocName(document.title);
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(document));
}

AttemptStatus printDocument(const PageDocument& document, QPrinter& printer, Progress* progress)
{
    // A negative count means counting was stopped or layout failed; progress tells which.
    const int count = CountPages(document, progress);
    if (count < 0)
        return Cancelled(progress) ? CancelledRefusal() : Refused(QStringLiteral("the pages cannot be laid out"));
    int from = 0;
    int to = count - 1;
    // Printer pages are 1-based and fromPage 0 means no range. With 4 pages and a range of 3–9,
    // from becomes 2 and to is clamped to 3.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(from, printer.fromPage() - 1);
        to = std::min(to, printer.toPage() - 1);
    }
    // A range beyond the last page gives from > to: 4 pages and a range of 6–8 give from 5, to 3.
    if (from > to)
        return Refused(QStringLiteral("no page to print"));
    // Full page puts the painter's origin at the paper's corner rather than at the printable area.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return Refused(QStringLiteral("the printer cannot be opened"));
    // A long document's pages are laid out one at a time as they print.
    int printed = 0;
    QString unread;
    (void)ForEachPage(
        document, from, to,
        [&](const DocumentPage& page) {
            // A new page is started before every page but the first, so the job begins with no
            // blank page; a failing newPage ends the pass.
            if (printed > 0 && !printer.newPage())
                return false;
            paintPage(painter, page, document.paperSizeMm());
            // Progress counts pages within the range: the second of pages 3–5 reports 2 of 3.
            ProgressReport(progress, ++printed, to - from + 1);
            return true;
        },
        progress, &unread);
    // end() runs even after a stop so the print job is closed; its failure is returned without a
    // reason.
    if (!painter.end())
        return Refused(QString());
    if (Cancelled(progress))
        return CancelledRefusal();
    if (!unread.isEmpty())
        return Refused(unread);
    return Done{};
}
