/*
 * Turns a report definition and a feed of rows into pages of items, without painting anything.
 * Layouter is a step machine: it reads one row at a time, flows group footers and headers, the
 * detail band and finally the summary down each page, and queues each finished page for
 * nextPage(). Sums are fixed-point integers kept per report, per page and per group level.
 * layoutReportFromFeed holds up to HeldPagesLimit pages and then patches page-count items from the
 * deferred list. A longer report becomes a ReportStream, whose cursors run a fresh Layouter on
 * each pass, with a counting pass first when page-count fields exist.
 */
#include "platform/print/reportengine.h"

#include "data/thaidate.h"
#include "data/progress.h"
#include "platform/barcode/barcode.h"
#include "platform/print/fonts.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Tolerance for the fit tests, so a band that exactly fills the page area after floating-point
// additions does not spill onto a new page.
constexpr double Epsilon = 1e-6;

using Amount = qint64; // fixed point, four decimals

// Scales by 10000 and rounds, so 12.34567 becomes 123457. A value that does not convert to a
// number adds 0 rather than failing the sum.
Amount toAmount(const QVariant& value)
{
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? Amount(std::llround(d * 10000.0)) : 0;
}

QString defaultText(const QVariant& value)
{
    // A null value prints as an empty string.
    if (value.isNull())
        return QString();
    return value.toString();
}

// Lays a report out page by page: each call of nextPage() reads rows until
// a page is full, so only the page being filled is held.
class Layouter {
public:
    // pageCount: the pages of the whole report when known (a second pass),
    // printed at once by the page-count fields; -1 leaves them to be filled
    // in by the caller (deferred()).
    Layouter(const ReportDefinition& def, std::unique_ptr<ReportRowReader> reader, int pageCount = -1)
        : def_(def), reader_(std::move(reader)), knownPageCount_(pageCount)
    {
    }

    // The next page; false at the end.
    bool nextPage(DocumentPage& page);
    // ReportCursor treats an empty text here as a pass that ended without a read failure.
    QString failure() const { return reader_->failure(); }

    // A page-count text item emitted while the count was unknown. page and item index into the
    // finished pages, so the caller can overwrite the text once the total is known, running
    // formatter on it if it is set.
    struct Deferred {
        int page; // 0-based
        qsizetype item;
        Formatter formatter;
    };
    const QList<Deferred>& deferred() const { return pageCounts_; }

private:
    void begin();
    void step();
    void processRow();
    void end();

    // Laying out bands.
    void startPage(const ReportRow& row);
    void finishPage(bool last);
    void newPage(const ReportRow& row);
    void flushColumns();
    std::optional<BandInstance> prepare(const ReportBand& band, const ReportRow& row, int rowNumber);
    double bandHeight(BandInstance& inst, int groupLevel);
    // Places a band at the top of the page area (headers) or at y.
    void place(BandInstance& inst, double x, double y, int groupLevel);
    // A band in the flow: breaks the page when it does not fit.
    void flow(const ReportBand& band, const ReportRow& row, int groupLevel);
    void flowDetail(const ReportRow& row);
    void accumulate(const ReportRow& row);

    // Elements.
    FontSpec fontOf(const ReportElement& e) const;
    QString textOf(const ReportElement& e, const ReportRow& row, int groupLevel) const;
    double sumOf(const ReportElement& e, int groupLevel) const;
    void emitElement(const ReportElement& e, const ReportRow& row, QPointF origin, int groupLevel,
                     double stretchedHeight);
    double stretchedHeight(const ReportElement& e, const ReportRow& row, int groupLevel) const;

    DocumentPage& page() { return current_; }
    int innermostGroup() const { return int(def_.groups.size()) - 1; }

    // Start runs begin() once, Rows handles one row per step, and Done follows end(), which
    // finishes the last page.
    enum class Stage { Start, Rows, Done };

    const ReportDefinition& def_;
    std::unique_ptr<ReportRowReader> reader_;
    int knownPageCount_ = -1;
    Stage stage_ = Stage::Start;
    DocumentPage current_;
    // A single row can break more than one page, through group footers, group headers and its
    // detail band, so finished pages queue here until nextPage() takes them.
    std::deque<DocumentPage> finished_;
    int pageNumber_ = 0;     // pages begun
    QDateTime printTime_;

    double paperHeight_ = 0;
    double flowBottom_ = 0;  // top of the page footer
    double y_ = 0;
    double pageTop_ = 0;     // first y below the headers of this page

    int column_ = 0;         // multi-column detail: next column of the line
    double lineHeight_ = 0;  // multi-column detail: tallest band of the line

    int rowNumber_ = 0;
    ReportRow row_;          // the row being laid out (while hasRow_)
    bool hasRow_ = false;
    bool firstRow_ = true;
    ReportRow previousRow_;  // the row read before row_
    ReportRow lastPrinted_;  // the row whose detail band printed last
    bool anyPrinted_ = false;
    // Used wherever no row exists: a report without rows, or a footer printed before any detail
    // band has printed.
    ReportRow emptyRow_;

    // Upper-cased names of every column that some Sum element totals, each listed once;
    // accumulate() adds only these columns.
    QStringList sumColumns_;
    QHash<QString, Amount> reportSums_;
    QHash<QString, Amount> pageSums_;
    // One table per group level, cleared when that level or an outer level changes key.
    QList<QHash<QString, Amount>> groupSums_;
    QList<QVariant> groupKeys_;
    QList<Deferred> pageCounts_;
};

// Steps the machine until a page is queued or the layout is done. Queued pages are handed out
// first, so after Done the remaining pages still drain one per call.
bool Layouter::nextPage(DocumentPage& page)
{
    while (finished_.empty() && stage_ != Stage::Done)
        step();
    if (finished_.empty())
        return false;
    page = std::move(finished_.front());
    finished_.pop_front();
    return true;
}

void Layouter::step()
{
    switch (stage_) {
    case Stage::Start:
        begin();
        stage_ = Stage::Rows;
        return;
    case Stage::Rows:
        if (hasRow_) {
            processRow();
            // end() needs the last laid-out row, and row_ is about to be handed back to the
            // reader.
            previousRow_ = row_;
            firstRow_ = false;
            hasRow_ = reader_->next(row_);
        } else {
            end();
            stage_ = Stage::Done;
        }
        return;
    case Stage::Done:
        return;
    }
}

// Fixes the print time and the flow bottom, collects the sum columns, reads the first row and
// starts page 1. If the reader gives no row, page 1 starts with emptyRow_, so an empty report
// still gets its headers.
void Layouter::begin()
{
    PageDocument paper;
    paper.pageSize = def_.paper.size;
    paper.orientation = def_.orientation;
    // Fixed once per pass, so every page shows the same print date and time.
    printTime_ = def_.printTime.isValid() ? def_.printTime : QDateTime::currentDateTime();
    paperHeight_ = paper.paperSizeMm().height();
    const double footer = def_.pageFooter.height > 0 ? def_.pageFooter.height : 0;
    // For example, a 297 mm tall page with a 10 mm bottom margin and a 15 mm page footer lets
    // bands flow down to y = 272.
    flowBottom_ = paperHeight_ - def_.margins.bottom - footer;

    auto collectSums = [this](const ReportBand& band) {
        for (const ReportElement& e : band.elements) {
            if (e.kind == ReportElement::Kind::Sum && !sumColumns_.contains(e.column.toUpper()))
                sumColumns_.append(e.column.toUpper());
        }
    };
    for (const ReportBand* band : {&def_.pageHeader, &def_.title, &def_.columnHeader, &def_.detail,
                                   &def_.summary, &def_.pageFooter})
        collectSums(*band);
    for (const ReportGroup& g : def_.groups) {
        collectSums(g.header);
        collectSums(g.footer);
    }
    // Sized to the group count so that both lists are indexed by group level.
    groupSums_.resize(def_.groups.size());
    groupKeys_.resize(def_.groups.size());

    hasRow_ = reader_->next(row_);
    startPage(hasRow_ ? row_ : emptyRow_);
}

// Finds the outermost group level whose key differs from the stored one; on the first row that is
// level 0. Footers from the innermost level out to that level close first, then headers from that
// level inwards open, then the detail band flows. For example, with groups region and city, a row
// that changes only the city gives city footer, city header, detail.
void Layouter::processRow()
{
    const ReportRow& row = row_;
    const int groupCount = int(def_.groups.size());
    int changed = -1;
    for (int level = 0; level < groupCount; ++level) {
        const QVariant key = def_.groups[level].key ? def_.groups[level].key(row) : QVariant();
        // The scan stops at the first changed level: every inner level is reopened even when its
        // own key is unchanged.
        if (firstRow_ || key != groupKeys_[level]) {
            changed = level;
            break;
        }
    }
    if (changed >= 0) {
        if (!firstRow_) {
            for (int level = groupCount - 1; level >= changed; --level)
                flow(def_.groups[level].footer, anyPrinted_ ? lastPrinted_ : emptyRow_, level);
        }
        for (int level = changed; level < groupCount; ++level) {
            const ReportGroup& g = def_.groups[level];
            groupKeys_[level] = g.key ? g.key(row) : QVariant();
            // Cleared before the header flows, so a group-scope sum in the header reads 0 for the
            // new group.
            groupSums_[level].clear();
            flow(g.header, row, level);
        }
    }
    flowDetail(row);
}

// With at least one row, closes every group innermost first. The summary and the last page then
// follow whether or not rows existed.
void Layouter::end()
{
    const ReportRow& last = firstRow_ ? emptyRow_ : previousRow_;
    if (!firstRow_) {
        for (int level = int(def_.groups.size()) - 1; level >= 0; --level)
            flow(def_.groups[level].footer, last, level);
    }
    // At the innermost level, a group-scope sum in the summary reads the last group's totals. With
    // no groups the level is -1, and sumOf falls back to the report sums.
    flow(def_.summary, last, innermostGroup());
    finishPage(true);
}

// Resets the page sums and places the headers from the top margin: the page header (on page 1 only
// if onFirstPage is set), the title on page 1 only, then the column header. pageTop_ then marks
// where flowing begins.
void Layouter::startPage(const ReportRow& row)
{
    current_ = DocumentPage();
    current_.number = ++pageNumber_;
    pageSums_.clear();
    y_ = def_.margins.top;
    pageTop_ = y_;
    const bool first = current_.number == 1;
    auto top = [&](const ReportBand& band) {
        if (std::optional<BandInstance> inst = prepare(band, row, rowNumber_)) {
            const double h = bandHeight(*inst, innermostGroup());
            place(*inst, def_.margins.left, y_, innermostGroup());
            y_ += h;
        }
    };
    if (first ? def_.pageHeader.onFirstPage : true)
        top(def_.pageHeader);
    if (first)
        top(def_.title);
    top(def_.columnHeader);
    pageTop_ = y_;
}

// Ends a partly filled column line, then places the page footer so that its bottom, stretched
// height included, meets the bottom margin. The footer is skipped when the first-page, last-page
// or lastPageOnly flags exclude this page. The page is then queued.
void Layouter::finishPage(bool last)
{
    flushColumns();
    const ReportBand& footer = def_.pageFooter;
    const bool first = page().number == 1;
    // A one-page report is both first and last, so its footer prints only when onFirstPage and
    // onLastPage are both set and lastPageOnly does not matter.
    if (!((first && !footer.onFirstPage) || (last && !footer.onLastPage) || (!last && footer.lastPageOnly))) {
        const ReportRow& row = anyPrinted_ ? lastPrinted_ : emptyRow_;
        if (std::optional<BandInstance> inst = prepare(footer, row, rowNumber_)) {
            const double h = bandHeight(*inst, innermostGroup());
            place(*inst, def_.margins.left, paperHeight_ - def_.margins.bottom - h, innermostGroup());
        }
    }
    finished_.push_back(std::move(current_));
    current_ = DocumentPage();
}

void Layouter::newPage(const ReportRow& row)
{
    finishPage(false);
    startPage(row);
}

// Moves y_ below a partly filled multi-column line by that line's tallest band. Has no effect when
// no column has been used.
void Layouter::flushColumns()
{
    if (column_ > 0) {
        y_ += lineHeight_;
        column_ = 0;
        lineHeight_ = 0;
    }
}

// A band with a non-positive height never prints. Otherwise beforePrint may change print, height
// or elements on the instance, and nullopt is returned if the band is left out or its height is no
// longer positive.
std::optional<BandInstance> Layouter::prepare(const ReportBand& band, const ReportRow& row, int rowNumber)
{
    if (band.height <= 0)
        return std::nullopt;
    BandInstance inst{band, row, pageNumber_, rowNumber, true, band.height, band.elements};
    if (band.beforePrint)
        band.beforePrint(inst);
    if (!inst.print || inst.height <= 0)
        return std::nullopt;
    return inst;
}

// The band grows by the largest gain among its visible stretching elements. For example, a band 8
// high whose 5 high element measures 11 becomes 8 + 6 = 14.
double Layouter::bandHeight(BandInstance& inst, int groupLevel)
{
    double growth = 0;
    for (const ReportElement& e : inst.elements) {
        if (e.visible && e.stretch)
            growth = std::max(growth, stretchedHeight(e, inst.row, groupLevel) - e.box.height());
    }
    return inst.height + growth;
}

void Layouter::place(BandInstance& inst, double x, double y, int groupLevel)
{
    for (const ReportElement& e : inst.elements) {
        if (!e.visible)
            continue;
        const double h = e.stretch ? stretchedHeight(e, inst.row, groupLevel) : e.box.height();
        emitElement(e, inst.row, QPointF(x, y), groupLevel, h);
    }
}

// A band that does not fit breaks the page, so it lands below the new page's headers. A band that
// is already at pageTop_ is placed even when it overflows, so an oversized band cannot start empty
// pages forever.
void Layouter::flow(const ReportBand& band, const ReportRow& row, int groupLevel)
{
    std::optional<BandInstance> inst = prepare(band, row, rowNumber_);
    if (!inst)
        return;
    // Flushed first, so a group or summary band starts below any partly filled multi-column line.
    flushColumns();
    const double h = bandHeight(*inst, groupLevel);
    if (y_ + h > flowBottom_ + Epsilon && y_ > pageTop_ + Epsilon)
        newPage(row);
    place(*inst, def_.margins.left, y_, groupLevel);
    y_ += h;
}

// beforePrint sees rowNumber_ + 1, the number this row would get. The row number, the sums and
// lastPrinted_ advance only when the band prints, so left-out rows are neither counted nor summed.
// A page breaks only at the start of a column line, because later columns share the line's y.
void Layouter::flowDetail(const ReportRow& row)
{
    std::optional<BandInstance> inst = prepare(def_.detail, row, rowNumber_ + 1);
    if (!inst)
        return;
    const double h = bandHeight(*inst, innermostGroup());
    const int columns = std::max(1, def_.columns.count);
    if (column_ == 0 && y_ + h > flowBottom_ + Epsilon && y_ > pageTop_ + Epsilon)
        newPage(row);
    ++rowNumber_;
    accumulate(row);
    lastPrinted_ = row;
    anyPrinted_ = true;
    // For example, with a 10 mm left margin, 60 mm columns and 5 mm spacing, column index 2 starts
    // at 10 + 2 × 65 = 140.
    const double x = def_.margins.left + column_ * (def_.columns.widthMm + def_.columns.spacingMm);
    place(*inst, x, y_, innermostGroup());
    if (columns == 1) {
        y_ += h;
        return;
    }
    // y_ stays put until the line is full. With three columns, the third band's placement flushes
    // the line by its tallest height.
    lineHeight_ = std::max(lineHeight_, h);
    if (++column_ == columns)
        flushColumns();
}

// Adds each summed column's fixed-point value to the report totals, the page totals and every
// group level.
void Layouter::accumulate(const ReportRow& row)
{
    for (const QString& column : sumColumns_) {
        const Amount v = toAmount(row.value(column));
        reportSums_[column] += v;
        pageSums_[column] += v;
        for (QHash<QString, Amount>& g : groupSums_)
            g[column] += v;
    }
}

// An empty family or non-positive size takes the report font's value. Style flags are ORed, so an
// element cannot turn off bold, italic or underline set on the report font.
FontSpec Layouter::fontOf(const ReportElement& e) const
{
    FontSpec f = e.textFont;
    if (f.family.isEmpty())
        f.family = def_.font.family;
    if (f.pointSize <= 0)
        f.pointSize = def_.font.pointSize;
    f.bold = f.bold || def_.font.bold;
    f.italic = f.italic || def_.font.italic;
    f.underline = f.underline || def_.font.underline;
    return f;
}

// Converts the fixed-point total back to a number, so 123457 reads 12.3457. Group scope with level
// -1 (no groups) reads the report totals.
double Layouter::sumOf(const ReportElement& e, int groupLevel) const
{
    const QString column = e.column.toUpper();
    Amount v = 0;
    switch (e.scope) {
    case SumScope::Group:
        v = groupLevel >= 0 ? groupSums_.at(groupLevel).value(column) : reportSums_.value(column);
        break;
    case SumScope::Page:
        v = pageSums_.value(column);
        break;
    case SumScope::Report:
        v = reportSums_.value(column);
        break;
    }
    return double(v) / 10000.0;
}

QString Layouter::textOf(const ReportElement& e, const ReportRow& row, int groupLevel) const
{
    auto formatted = [&](const QVariant& v, const QString& fallback) {
        // For every kind but Label, a formatter replaces the default text.
        return e.formatter ? e.formatter(v) : fallback;
    };
    switch (e.kind) {
    case ReportElement::Kind::Label:
        return e.text;
    case ReportElement::Kind::Field: {
        const QVariant v = row.value(e.column);
        return formatted(v, defaultText(v));
    }
    case ReportElement::Kind::Sum: {
        const double v = sumOf(e, groupLevel);
        return formatted(v, QString::number(v, 'f', 2));
    }
    case ReportElement::Kind::Special:
        switch (e.special) {
        case SpecialField::PageNumber:
            return formatted(pageNumber_, QString::number(pageNumber_));
        case SpecialField::PageCount: {
            // Filled in when the page count is known (the caller), unless it is.
            const int count = knownPageCount_ >= 0 ? knownPageCount_ : pageNumber_;
            return formatted(count, QString::number(count));
        }
        case SpecialField::PrintDate:
            return formatted(printTime_.date(), DateToText(printTime_.date()));
        case SpecialField::PrintTime:
            return formatted(printTime_.time(), printTime_.time().toString(QStringLiteral("hh:mm")));
        case SpecialField::RowNumber:
            return formatted(rowNumber_, QString::number(rowNumber_));
        }
        break;
    default:
        break;
    }
    return QString();
}

// The height of the element's text wrapped at the box width, never less than the box's own height.
double Layouter::stretchedHeight(const ReportElement& e, const ReportRow& row, int groupLevel) const
{
    const QString text = textOf(e, row, groupLevel);
    const double measured = textSizeMm(fontOf(e), text, e.box.width(), true).height();
    return std::max(e.box.height(), measured);
}

// Turns one element into page items at origin plus its box, with the box height replaced by the
// given, possibly stretched, height.
void Layouter::emitElement(const ReportElement& e, const ReportRow& row, QPointF origin, int groupLevel,
                           double height)
{
    QRectF rect = e.box.translated(origin);
    rect.setHeight(height);
    PageItem item;
    item.name = e.name;
    switch (e.kind) {
    case ReportElement::Kind::Label:
    case ReportElement::Kind::Field:
    case ReportElement::Kind::Sum:
    case ReportElement::Kind::Special: {
        item.kind = PageItem::Kind::Text;
        item.text = textOf(e, row, groupLevel);
        item.font = fontOf(e);
        item.alignment = e.alignment;
        item.wordWrap = e.wordWrap;
        item.clip = e.clip;
        // A text box with no width takes its text's width, and one with no height takes one line
        // of the font.
        if (rect.width() <= 0)
            rect.setWidth(textSizeMm(item.font, item.text).width());
        if (rect.height() <= 0)
            rect.setHeight(lineHeightMm(item.font));
        item.rect = rect;
        item.colour = item.font.colour;
        page().items.append(item);
        // Records the 0-based page and the index of the item just appended, only while the count
        // is unknown, for the caller to overwrite.
        if (e.kind == ReportElement::Kind::Special && e.special == SpecialField::PageCount && knownPageCount_ < 0)
            pageCounts_.append({pageNumber_ - 1, page().items.size() - 1, e.formatter});
        return;
    }
    case ReportElement::Kind::Line:
        item.kind = PageItem::Kind::Line;
        // The line runs from the box's top-left to its bottom-right. The normalized rect stays a
        // positive bounding box even if the box has a negative size.
        item.line = QLineF(rect.topLeft(), rect.bottomRight());
        item.rect = rect.normalized();
        item.penWidth = e.penWidth;
        page().items.append(item);
        return;
    case ReportElement::Kind::Frame:
        item.kind = PageItem::Kind::Frame;
        item.rect = rect;
        item.penWidth = e.penWidth;
        item.radius = e.radius;
        item.fill = e.fill;
        page().items.append(item);
        return;
    case ReportElement::Kind::Picture: {
        QImage image = e.image;
        if (!e.file.isEmpty())
            image = QFileInfo::exists(e.file) ? QImage(e.file) : QImage();
        if (image.isNull())
            return;
        item.kind = PageItem::Kind::Picture;
        // The image is scaled to fit and centred. For example, a 200×100 image in a 40×40 box
        // becomes 40×20, offset 10 down.
        if (e.keepAspect && !rect.isEmpty()) {
            const QSizeF fitted = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            item.rect = QRectF(rect.x() + (rect.width() - fitted.width()) / 2,
                               rect.y() + (rect.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        } else {
            item.rect = rect;
        }
        item.image = image;
        page().items.append(item);
        return;
    }
    case ReportElement::Kind::Barcode: {
        // The code is the trimmed row value when a column is named, otherwise the element's fixed
        // text.
        const QString code = e.column.isEmpty() ? e.text : row.value(e.column).toString().trimmed();
        const BarcodeSymbol symbol = encodeBarcode(e.symbology, code, e.showDigits);
        page().items.append(barcodeItems(symbol, rect, e.name));
        return;
    }
    }
}

} // namespace

namespace {

// True if any band, group bands included, holds a page-count field; that decides whether a
// counting pass is needed.
bool usesPageCount(const ReportDefinition& def)
{
    auto uses = [](const ReportBand& band) {
        return std::any_of(band.elements.begin(), band.elements.end(), [](const ReportElement& e) {
            return e.kind == ReportElement::Kind::Special && e.special == SpecialField::PageCount;
        });
    };
    for (const ReportBand* band : {&def.pageHeader, &def.title, &def.columnHeader, &def.detail, &def.summary,
                                   &def.pageFooter})
        if (uses(*band)) return true;
    return std::any_of(def.groups.begin(), def.groups.end(),
                       [&](const ReportGroup& g) { return uses(g.header) || uses(g.footer); });
}

// One pass over the report: a Layouter of its own, on a fresh feed() call. It counts the pages it
// returns and, when a pass ends without a read failure, reports that count to the stream.
class ReportCursor : public PageCursor {
public:
    ReportCursor(const ReportDefinition& def, const ReportRowFeed& feed, int pageCount, const PageStream& stream,
                 Progress* progress)
        : layouter_(def, feed(), pageCount), stream_(stream), progress_(progress)
    {
    }

    bool next(DocumentPage& page) override
    {
        // A cancelled pass stops without noting a page count.
        if (Cancelled(progress_))
            return false;
        if (!layouter_.nextPage(page)) {
            // A pass cut short by a read failure does not record its partial count.
            if (layouter_.failure().isEmpty())
                stream_.notePageCount(pages_);
            return false;
        }
        ++pages_;
        return true;
    }
    QString failure() const override { return layouter_.failure(); }

private:
    Layouter layouter_;
    const PageStream& stream_;
    Progress* progress_;
    int pages_ = 0;
};

// A long report: its definition and rows, laid out again on each pass.
class ReportStream : public PageStream {
public:
    ReportStream(const ReportDefinition& def, ReportRowFeed feed) : def_(def), feed_(std::move(feed)) {}

    // When the count is not yet known and the definition shows it, a whole pass runs first with
    // its pages discarded, so that its end notes the count. The returned cursor is then built with
    // knownPageCount().
    std::unique_ptr<PageCursor> open(Progress* progress) const override
    {
        // Page-count fields need the count first: a pass that keeps nothing.
        if (knownPageCount() < 0 && usesPageCount(def_)) {
            ReportCursor counting(def_, feed_, -1, *this, progress);
            DocumentPage page;
            while (counting.next(page)) {
            }
        }
        return std::make_unique<ReportCursor>(def_, feed_, knownPageCount(), *this, progress);
    }

private:
    // Held by value, so the stream can outlive the caller's definition; each Layouter refers to
    // this member.
    const ReportDefinition def_;
    const ReportRowFeed feed_;
};

} // namespace

PageDocument layoutReport(const ReportDefinition& definition, const ReportRows& rows)
{
    return layoutReportFromFeed(definition, heldRows(rows));
}

// Lays the report out in one pass. When a page arrives while HeldPagesLimit pages are already
// held, the held pages are dropped and the document becomes a stream that calls feed again on each
// later pass.
PageDocument layoutReportFromFeed(const ReportDefinition& definition, const ReportRowFeed& feed)
{
    PageDocument doc;
    doc.title = definition.caption;
    doc.pageSize = definition.paper.size;
    doc.orientation = definition.orientation;
    Layouter layouter(definition, feed());
    DocumentPage page;
    while (layouter.nextPage(page)) {
        if (doc.pages.size() == HeldPagesLimit) {
            // Too long to hold: laid out again page by page when used.
            doc.pages.clear();
            doc.stream = std::make_shared<ReportStream>(definition, feed);
            return doc;
        }
        doc.pages.append(std::move(page));
    }
    // The total is known only once the pass has ended, so the page-count items emitted during the
    // pass get their text now.
    const int count = doc.pageCount();
    for (const Layouter::Deferred& d : layouter.deferred()) {
        PageItem& item = doc.pages[d.page].items[d.item];
        item.text = d.formatter ? d.formatter(QVariant(count)) : QString::number(count);
    }
    return doc;
}
