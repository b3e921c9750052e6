#pragma once
// The print preview every print command opens: the pages of a document,
// page and zoom commands, "พิมพ์" (the print dialog, then the printer),
// "บันทึก PDF" (a file dialog, then the PDF) and "ปิด". Closing writes
// nothing and frees the preview. It opens with the page fitted to the
// window's width, and keeps it fitted (to the width or the whole page, as
// last chosen) while the window is resized, until a zoom command sets a
// zoom of its own.

#include "data/attempt.h"
#include "platform/print/pagemodel.h"

#include <QDialog>
#include <QList>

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

    PageDocument document_;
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
// is returned.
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
