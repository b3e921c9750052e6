#pragma once
// The print preview every print command opens: the pages of a document,
// page and zoom commands, "พิมพ์" (the print dialog, then the printer),
// "บันทึก PDF" (a file dialog, then the PDF) and "ปิด". Closing writes
// nothing and frees the preview. It opens with the page fitted to the
// window's width, and keeps it fitted (to the width or the whole page, as
// last chosen) while the window is resized, until a zoom command sets a
// zoom of its own.
//
// A long document (PageDocument::stream) is laid out as its pages are
// shown: the preview holds the few pages around the one shown, lays out
// forward from there, and starts again from the first page to go back
// further; a way through many pages shows the progress dialog, whose
// "ยกเลิก" stays on the page shown.

#include "data/attempt.h"
#include "platform/print/pagemodel.h"

#include <QDialog>
#include <QList>

#include <deque>
#include <memory>
#include <utility>

class Progress;
class QFileDialog;
class QLabel;
class QPushButton;
class QScrollArea;

class PrintPreview : public QDialog {
    Q_OBJECT
public:
    explicit PrintPreview(const PageDocument& document, QWidget* parent = nullptr);

    enum class Fit { None, Width, Page };

    const PageDocument& document() const { return document_; }
    int currentPage() const { return page_; }  // 0-based
    double zoom() const { return zoom_; }      // 1.0 = the paper's real size on screen
    Fit fit() const { return fit_; }           // what the zoom follows when the window is resized
    // The page shown (a long document's laid out for it); nullptr when none.
    const DocumentPage* shownPage() { return pageAt(page_); }

    void showPage(int index);
    void setZoom(double zoom);
    void fitWidth();
    void fitPage();
    // Writes the PDF, reporting its pages to progress; stopped there, no
    // file is left.
    AttemptStatus savePdf(const QString& file, Progress* progress = nullptr);
    // What the "บันทึก PDF" button does with the chosen file: writes it off
    // the interface thread, with the progress dialog once it takes a
    // moment ("ยกเลิก" leaves no file), and tells a failure.
    AttemptStatus savePdfWithProgress(const QString& file);
    // The Thai file dialog "บันทึก PDF" opens (not yet shown; the caller owns
    // it): in the documents folder, named after the document's title.
    QFileDialog* pdfFileDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choosePdfFile();
    void print();
    void refresh();
    // The room for the page: the page area without its frame, its vertical
    // scroll bar (whether shown or not) and a small margin.
    QSize pageRoom() const;
    // The page at index, laid out when the document is long; nullptr when
    // that was stopped.
    const DocumentPage* pageAt(int index);

    PageDocument document_;
    int pageCount_ = 0;
    // A long document: the pages laid out last and the pass that gives the
    // next (cursorAt_ its index).
    std::deque<std::pair<int, DocumentPage>> laidOut_;
    std::unique_ptr<PageCursor> cursor_;
    int cursorAt_ = 0;
    bool laying_ = false;
    int page_ = 0;
    double zoom_ = 1.0;
    Fit fit_ = Fit::Width;
    QScrollArea* scroll_ = nullptr;
    QLabel* pageView_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QPushButton* last_ = nullptr;
};

// Opens a preview of document, not modal, freed when closed. While a
// PrintPreviewCapture exists the document is recorded instead and nullptr
// is returned. A long document whose pages are not yet counted is counted
// first, with the progress dialog; "ยกเลิก" there opens nothing (nullptr).
PrintPreview* showPrintPreview(const PageDocument& document, QWidget* parent = nullptr);

// Tests: records the documents print commands would preview.
class PrintPreviewCapture {
public:
    PrintPreviewCapture();
    ~PrintPreviewCapture();
    PrintPreviewCapture(const PrintPreviewCapture&) = delete;
    PrintPreviewCapture& operator=(const PrintPreviewCapture&) = delete;

    const QList<PageDocument>& documents() const { return documents_; }

private:
    friend PrintPreview* showPrintPreview(const PageDocument&, QWidget*);
    QList<PageDocument> documents_;
    PrintPreviewCapture* previous_ = nullptr;
};
