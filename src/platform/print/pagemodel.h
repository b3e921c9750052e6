#pragma once
// The page model: a printed document as pages of placed items, every
// position in millimetres from the top-left corner of the paper. The report
// engine produces it, the renderer paints it, tests read it.

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

// A font as a layout names it ("EucrosiaUPC", 14 pt). The renderer turns it
// into an installed face through printFont() (fonts.h).
struct FontSpec {
    QString family = QStringLiteral("EucrosiaUPC");
    double pointSize = 14;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor colour = Qt::black;

    bool operator==(const FontSpec&) const = default;
};

struct PageItem {
    enum class Kind {
        Text,     // text in rect with font, alignment, wrap and clip
        Line,     // line from line.p1() to line.p2(), penWidth thick
        Frame,    // rectangle outline (penWidth, radius), optionally filled
        Picture,  // image drawn into rect
        Bar,      // filled rectangle without outline (barcode bars)
    };

    Kind kind = Kind::Text;
    QString name;                  // name of the element it comes from; may be empty
    QRectF rect;                   // mm; for a line its bounding box
    QLineF line;                   // Line
    QString text;                  // Text
    FontSpec font;                 // Text
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop; // Text
    bool wordWrap = false;         // Text
    bool clip = true;              // Text: cut at rect (a fixed-size box)
    QColor colour = Qt::black;     // line, outline and bar colour
    QColor fill;                   // Frame: invalid = not filled
    double penWidth = 0.2;         // Line, Frame: mm
    double radius = 0;             // Frame: corner radius, mm
    QImage image;                  // Picture
};

struct DocumentPage {
    int number = 1;                // 1-based
    QList<PageItem> items;         // in painting order

    // The first text item whose text equals text, or nullptr.
    const PageItem* findText(const QString& text) const;
    // The items that came from the element of this name.
    QList<PageItem> named(const QString& name) const;
    // All texts of the page in painting order.
    QStringList texts() const;
};

class Progress;

// The pages of a long document, laid out one at a time on each pass and
// held only while they are used (reportengine.h makes them).
class PageCursor {
public:
    virtual ~PageCursor() = default;
    // The next page; false at the end, when the rows could not be read
    // (failure()) or when the pass was asked to stop.
    virtual bool next(DocumentPage& page) = 0;
    virtual QString failure() const { return {}; }
};

class PageStream {
public:
    virtual ~PageStream() = default;
    // A new pass from the first page; progress, when given, may stop it.
    virtual std::unique_ptr<PageCursor> open(Progress* progress) const = 0;
    // The number of pages once a pass has gone to the end; -1 before.
    int knownPageCount() const { return pageCount_.load(); }
    void notePageCount(int count) const { pageCount_.store(count); }

private:
    mutable std::atomic<int> pageCount_{-1};
};

struct PageDocument {
    QString title;                 // preview caption, print job and PDF title
    QPageSize pageSize = QPageSize(QPageSize::Letter);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    // The pages of a document held whole (every short document).
    QList<DocumentPage> pages;
    // A long document holds no pages: they are laid out again, one at a
    // time, whenever it is shown, printed or saved (ForEachPage).
    std::shared_ptr<const PageStream> stream;

    // The paper as printed (orientation applied), in mm.
    QSizeF paperSizeMm() const;
    bool onDemand() const { return stream != nullptr; }
    // The pages held, or those of a long document once counted (-1 before:
    // CountPages counts them).
    int pageCount() const { return stream ? stream->knownPageCount() : int(pages.size()); }
};

// Hands the pages from index `from` to `to` (0-based, both included; a
// negative `to`: to the last) to take, one at a time: the pages held, or
// those of a long document laid out anew for it. False when take returned
// false, the pass failed (the reason in *failure) or progress asked to stop.
bool ForEachPage(const PageDocument& document, int from, int to,
                 const std::function<bool(const DocumentPage&)>& take, Progress* progress = nullptr,
                 QString* failure = nullptr);

// The number of pages, a long document's counted by a pass over it when
// not yet known; -1 when that pass failed or was stopped.
int CountPages(const PageDocument& document, Progress* progress = nullptr);
