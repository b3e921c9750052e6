#pragma once
// The renderer of the page model: paints pages with QPainter onto any
// device (screen image, printer). Millimetres are converted with the
// device's resolution; fonts go through printFont() (fonts.h). PDF files
// are drawn by cairo and pango instead (pdfwriter.h), whose text reads back
// as printed.

#include "data/attempt.h"
#include "platform/print/pagemodel.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

// Paints items in page millimetres onto the painter's device, offset by the
// painter's current transformation.
void paintItems(QPainter& painter, const QList<PageItem>& items);
// Paints one page (white paper, then its items).
void paintPage(QPainter& painter, const DocumentPage& page, const QSizeF& paperMm);
// The same by its index (a long document's page is laid out for it).
void paintPage(QPainter& painter, const PageDocument& document, int pageIndex);

// The page as an image at dotsPerInch (the preview).
QImage renderPageImage(const DocumentPage& page, const QSizeF& paperMm, double dotsPerInch);
QImage renderPageImage(const PageDocument& document, int pageIndex, double dotsPerInch);

class Progress;

// Writes every page into a PDF file whose page size is the document's paper
// (through pdfwriter.h). Refused with "the document has no pages", "cannot
// write <absolute path>" or the output file's reason, the file left as it
// was; stopped through progress (the pages written are reported to it),
// with CancelledRefusal() and no file.
AttemptStatus writePdf(const PageDocument& document, const QString& file, Progress* progress = nullptr);

// Sets the printer's paper to the document's; the print dialog starts from it.
void preparePrinter(const PageDocument& document, QPrinter& printer);
// Prints the pages the printer's range selects (all when none), a long
// document's laid out one at a time as they print, each reported to
// progress. Refused with "no page to print" when the range holds none,
// "the printer cannot be opened", the reason its rows could not be read,
// without words when the printer failed at the end; stopped through
// progress with CancelledRefusal().
AttemptStatus printDocument(const PageDocument& document, QPrinter& printer, Progress* progress = nullptr);
