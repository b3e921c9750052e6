#include "platform/print/printpreview.h"

#include "platform/print/renderer.h"
#include "data/progress.h"
#include "platform/ui/failures.h"
#include "platform/ui/progressdialog.h"
#include "platform/ui/widgets.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

PrintPreviewCapture* activeCapture = nullptr;

constexpr double ZoomStep = 1.25;
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 8.0;
constexpr int PageMargin = 4; // on each side of a fitted page

QPushButton* button(QWidget* parent, const char* objectName, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}

} // namespace

PrintPreview::PrintPreview(const PageDocument& document, QWidget* parent)
    : QDialog(parent), document_(document), pageCount_(std::max(0, CountPages(document)))
{
    setObjectName(QStringLiteral("PrintPreview"));
    setWindowTitle(document_.title.isEmpty() ? QStringLiteral("ตัวอย่างก่อนพิมพ์") : document_.title);
    setSizeGripEnabled(true);
    resize(900, 700);

    first_ = button(this, "firstPageButton", QStringLiteral("หน้าแรก"));
    previous_ = button(this, "previousPageButton", QStringLiteral("ก่อนหน้า"));
    next_ = button(this, "nextPageButton", QStringLiteral("ถัดไป"));
    last_ = button(this, "lastPageButton", QStringLiteral("หน้าสุดท้าย"));
    auto* zoomIn = button(this, "zoomInButton", QStringLiteral("ขยาย"));
    auto* zoomOut = button(this, "zoomOutButton", QStringLiteral("ย่อ"));
    auto* fitWidthButton = button(this, "fitWidthButton", QStringLiteral("พอดีความกว้าง"));
    auto* fitPageButton = button(this, "fitPageButton", QStringLiteral("ทั้งหน้า"));
    auto* printButton = button(this, "printButton", QStringLiteral("พิมพ์"));
    auto* pdfButton = button(this, "savePdfButton", QStringLiteral("บันทึก PDF"));
    auto* closeButton = button(this, "closeButton", QStringLiteral("ปิด"));
    pageLabel_ = new QLabel(this);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));

    previous_->setShortcut(QKeySequence(Qt::Key_PageUp));
    next_->setShortcut(QKeySequence(Qt::Key_PageDown));

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{first_, previous_, pageLabel_, next_, last_, zoomOut, zoomIn,
                                                       fitWidthButton, fitPageButton})
        bar->addWidget(w);
    bar->addStretch(1);
    bar->addWidget(printButton);
    bar->addWidget(pdfButton);
    bar->addWidget(closeButton);

    pageView_ = new QLabel;
    pageView_->setObjectName(QStringLiteral("pageView"));
    pageView_->setAlignment(Qt::AlignCenter);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("pageScroll"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setWidget(pageView_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scroll_, 1);
    // The page area has its size from now on (shown or not), so that the
    // first page is rendered fitted, not as a thumbnail of the default size.
    layout->activate();
    scroll_->installEventFilter(this);

    connect(first_, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(previous_, &QPushButton::clicked, this, [this] { showPage(page_ - 1); });
    connect(next_, &QPushButton::clicked, this, [this] { showPage(page_ + 1); });
    connect(last_, &QPushButton::clicked, this, [this] { showPage(pageCount_ - 1); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { setZoom(zoom_ * ZoomStep); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { setZoom(zoom_ / ZoomStep); });
    connect(fitWidthButton, &QPushButton::clicked, this, &PrintPreview::fitWidth);
    connect(fitPageButton, &QPushButton::clicked, this, &PrintPreview::fitPage);
    connect(printButton, &QPushButton::clicked, this, &PrintPreview::print);
    connect(pdfButton, &QPushButton::clicked, this, &PrintPreview::choosePdfFile);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);

    fitWidth();
}

void PrintPreview::showPage(int index)
{
    const int wanted = std::clamp(index, 0, std::max(0, pageCount_ - 1));
    // A long way through a long document may be stopped: the page stays.
    if (pageCount_ > 0 && !pageAt(wanted))
        return;
    page_ = wanted;
    refresh();
}

namespace {

constexpr int PagesKept = 8;        // laid-out pages a long document's preview keeps
constexpr int PagesWithoutDialog = 40; // a way through more pages shows the progress dialog

} // namespace

const DocumentPage* PrintPreview::pageAt(int index)
{
    if (index < 0 || index >= pageCount_)
        return nullptr;
    if (!document_.stream)
        return &document_.pages.at(index);
    if (laying_)
        return nullptr; // the window was resized while pages are laid out
    for (const auto& [at, page] : laidOut_)
        if (at == index)
            return &page;
    if (!cursor_ || index < cursorAt_) {
        cursor_ = document_.stream->open(nullptr);
        cursorAt_ = 0;
    }
    const QScopedValueRollback<bool> busy(laying_, true);
    // The pages come into a list of their own: a far way runs off the
    // interface thread, which meanwhile may paint but not read them.
    std::deque<std::pair<int, DocumentPage>> fresh;
    auto keep = [](std::deque<std::pair<int, DocumentPage>>& pages, int at, DocumentPage&& page) {
        pages.emplace_back(at, std::move(page));
        if (pages.size() > PagesKept)
            pages.pop_front();
    };
    auto layOut = [&](Progress* progress) {
        DocumentPage page;
        while (cursorAt_ <= index) {
            if (Cancelled(progress) || !cursor_->next(page))
                return false;
            keep(fresh, cursorAt_++, std::move(page));
            ProgressReport(progress, cursorAt_, index + 1);
        }
        return true;
    };
    bool reached = false;
    if (index - cursorAt_ < PagesWithoutDialog) {
        reached = layOut(nullptr);
    } else {
        reached = RunWithProgressFor(this, QStringLiteral("กำลังจัดหน้า"), [&](Progress& p) {
            ProgressStep(&p, QStringLiteral("กำลังจัดหน้า %1 ...").arg(index + 1));
            return layOut(&p);
        });
    }
    for (auto& [at, page] : fresh)
        keep(laidOut_, at, std::move(page));
    if (!reached) {
        // Stopped halfway: the pass starts again when it is next needed.
        cursor_.reset();
        return nullptr;
    }
    return &laidOut_.back().second;
}

void PrintPreview::setZoom(double zoom)
{
    fit_ = Fit::None;
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    refresh();
}

QSize PrintPreview::pageRoom() const
{
    const int scrollBar = scroll_->verticalScrollBar()->sizeHint().width();
    const QSize room = scroll_->contentsRect().size() - QSize(scrollBar + 2 * PageMargin, 2 * PageMargin);
    return room.expandedTo(QSize(1, 1));
}

void PrintPreview::fitWidth()
{
    const QSizeF mm = document_.paperSizeMm();
    const double screenPxPerMm = logicalDpiX() / 25.4;
    zoom_ = std::clamp(pageRoom().width() / (mm.width() * screenPxPerMm), MinZoom, MaxZoom);
    fit_ = Fit::Width;
    refresh();
}

void PrintPreview::fitPage()
{
    const QSizeF mm = document_.paperSizeMm();
    const double screenPxPerMm = logicalDpiX() / 25.4;
    const QSize room = pageRoom();
    zoom_ = std::clamp(std::min(room.width() / (mm.width() * screenPxPerMm),
                                room.height() / (mm.height() * screenPxPerMm)),
                       MinZoom, MaxZoom);
    fit_ = Fit::Page;
    refresh();
}

void PrintPreview::refresh()
{
    const int count = pageCount_;
    pageLabel_->setText(QStringLiteral("หน้า %1 จาก %2").arg(count ? page_ + 1 : 0).arg(count));
    first_->setEnabled(page_ > 0);
    previous_->setEnabled(page_ > 0);
    next_->setEnabled(page_ + 1 < count);
    last_->setEnabled(page_ + 1 < count);
    if (count == 0) {
        pageView_->clear();
        return;
    }
    const DocumentPage* page = pageAt(page_);
    if (!page)
        return;
    const double ratio = devicePixelRatioF();
    QImage image = renderPageImage(*page, document_.paperSizeMm(), logicalDpiX() * zoom_ * ratio);
    image.setDevicePixelRatio(ratio);
    pageView_->setPixmap(QPixmap::fromImage(image));
    pageView_->resize(pageView_->sizeHint());
}

// The page area's own resize (it comes after the window's, once the
// window's layout has placed it) fits the page again.
bool PrintPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_ && event->type() == QEvent::Resize) {
        if (fit_ == Fit::Width)
            fitWidth();
        else if (fit_ == Fit::Page)
            fitPage();
    }
    return QDialog::eventFilter(watched, event);
}

AttemptStatus PrintPreview::savePdf(const QString& file, Progress* progress)
{
    return writePdf(document_, file, progress);
}

AttemptStatus PrintPreview::savePdfWithProgress(const QString& file)
{
    // The document is only read while the page shown is painted meanwhile.
    const AttemptStatus saved = RunWithProgressFor(this, QStringLiteral("บันทึก PDF"),
                                                   [&](Progress& p) { return savePdf(file, &p); });
    if (!saved && !IsCancelled(saved.refusal()))
        TellRefusal(saved.refusal());
    return saved;
}

QFileDialog* PrintPreview::pdfFileDialog()
{
    QString name = document_.title.trimmed();
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("report");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog* dialog = makeFileDialog(this, QStringLiteral("บันทึก PDF"), true);
    dialog->setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setDirectory(folder);
    dialog->selectFile(name + QStringLiteral(".pdf"));
    return dialog;
}

void PrintPreview::choosePdfFile()
{
    const std::unique_ptr<QFileDialog> dialog(pdfFileDialog());
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    QString file = dialog->selectedFiles().constFirst();
    if (file.isEmpty())
        return;
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    (void)savePdfWithProgress(file);
}

void PrintPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(document_, printer);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, std::max(1, pageCount_));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (const AttemptStatus printed = printDocument(document_, printer); !printed)
        TellRefusal(printed.refusal());
}

PrintPreview* showPrintPreview(const PageDocument& document, QWidget* parent)
{
    if (activeCapture) {
        activeCapture->documents_.append(document);
        return nullptr;
    }
    if (document.pageCount() < 0) {
        const int counted = RunWithProgressFor(parent, QStringLiteral("กำลังจัดหน้า"), [&](Progress& p) {
            ProgressStep(&p, QStringLiteral("กำลังนับหน้า ..."));
            return CountPages(document, &p);
        });
        if (counted < 0)
            return nullptr;
    }
    auto* preview = new PrintPreview(document, parent);
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->show();
    return preview;
}

PrintPreviewCapture::PrintPreviewCapture() : previous_(activeCapture)
{
    activeCapture = this;
}

PrintPreviewCapture::~PrintPreviewCapture()
{
    activeCapture = previous_;
}
