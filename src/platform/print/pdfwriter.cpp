#include "platform/print/pdfwriter.h"

#include "platform/print/fonts.h"

#include "data/progress.h"

#include <QCache>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHashFunctions>
#include <QIODevice>
#include <QVarLengthArray>
#include <QTextLayout>
#include <QtMath>

#include <cairo-pdf.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr double PointsPerMm = 72 / 25.4;
// The thinnest line: one dot at 1200 dpi, as QPainter drew a thinner pen
// into the PDF.
constexpr double ThinnestPenMm = 25.4 / 1200;
constexpr double FinestPictureDotsPerMm = 600 / 25.4;

// Owners of cairo, pango and GLib objects.
template <auto Free>
struct Freeing {
    template <typename T>
    void operator()(T* p) const { Free(p); }
};
using Surface = std::unique_ptr<cairo_surface_t, Freeing<cairo_surface_destroy>>;
using Context = std::unique_ptr<cairo_t, Freeing<cairo_destroy>>;
using FontDescription = std::unique_ptr<PangoFontDescription, Freeing<pango_font_description_free>>;
using Attributes = std::unique_ptr<PangoAttrList, Freeing<pango_attr_list_unref>>;
template <typename T>
using Object = std::unique_ptr<T, Freeing<g_object_unref>>;

cairo_status_t writeToDevice(void* device, const unsigned char* data, unsigned int length)
{
    const qint64 written = static_cast<QIODevice*>(device)->write(reinterpret_cast<const char*>(data), length);
    return written == qint64(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Pango hands cairo a cluster per character, so a tone mark or a vowel
// above or below a letter is a character of its own, drawn over the letter
// and ending before the letter does; text extraction then takes the next
// letter for a new word ("หน้ า"). The marks join the cluster of the letter
// they sit on, and so does the letter after them, so that cairo writes each
// such piece as one text (ActualText) that begins and ends on a letter's
// edges.
void keepMarksWithTheirLetters(PangoLayoutLine* line)
{
    const char* text = pango_layout_get_text(line->layout);
    for (GSList* r = line->runs; r; r = r->next) {
        const auto* run = static_cast<PangoGlyphItem*>(r->data);
        if (run->item->analysis.level % 2 != 0)
            continue; // right to left
        int piece = -1; // the cluster the marks and the letter after them join
        bool marks = false;
        for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
            int& cluster = run->glyphs->log_clusters[i];
            switch (g_unichar_type(g_utf8_get_char(text + run->item->offset + cluster))) {
            case G_UNICODE_NON_SPACING_MARK:
            case G_UNICODE_SPACING_MARK:
            case G_UNICODE_ENCLOSING_MARK:
                if (piece >= 0) {
                    cluster = piece;
                    marks = true;
                }
                break;
            default:
                if (marks)
                    cluster = piece;
                else
                    piece = cluster;
                marks = false;
            }
        }
    }
}

// A font of the page items as the drawer prints it.
struct DrawingFont {
    FontSpec spec; // its colour aside
    QFont font;
    double leading = 0;
    FontDescription description;
    bool underline = false;
};

// Where the lines of a text box break, as QPainter::drawText breaks them.
struct TextLines {
    struct Line {
        int start = 0;
        int length = 0;
        double y = 0;
        double ascent = 0;
    };
    QList<Line> lines;
    double height = 0;
};

struct TextLinesKey {
    int font = 0;
    QString text;
    double width = -1;     // the box's width when the text wraps
    double clipHeight = -1; // the box's height when it clips
    bool operator==(const TextLinesKey&) const = default;
};

size_t qHash(const TextLinesKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.text, k.width, k.clipHeight);
}

// One line of text shaped by pango, ready to draw.
struct ShapedRun {
    Object<PangoLayout> layout;
    double width = 0;
    QRectF ink; // the marks it makes, from its start on the baseline
};

struct ShapedRunKey {
    int font = 0;
    QString text;
    bool operator==(const ShapedRunKey&) const = default;
};

size_t qHash(const ShapedRunKey& k, size_t seed = 0)
{
    return qHashMulti(seed, k.font, k.text);
}

// Texts measured and shaped lately. A report repeats most of its texts
// (dates, names, treatments, amounts), and measuring and shaping them is
// most of the time a page takes to draw.
constexpr int RememberedTexts = 4000;

// Draws the items of pages on a cairo context whose unit is the millimetre.
class PageDrawer {
public:
    explicit PageDrawer(cairo_t* cr);
    void draw(const DocumentPage& page, const QSizeF& paperMm);

private:
    void text(const PageItem& item);
    int fontOf(const FontSpec& spec);
    const TextLines& linesOf(int font, const QString& text, const PageItem& item);
    const ShapedRun& shaped(int font, const QString& text);
    void line(const PageItem& item);
    void frame(const PageItem& item);
    void picture(const PageItem& item);
    void fill(const QRectF& rect, const QColor& colour);
    void setColour(const QColor& colour);
    void setPen(const PageItem& item);

    cairo_t* cr_;
    Object<PangoContext> pango_;
    std::vector<std::unique_ptr<DrawingFont>> fonts_;
    QCache<TextLinesKey, TextLines> lines_{RememberedTexts};
    QCache<ShapedRunKey, ShapedRun> runs_{RememberedTexts};
};

PageDrawer::PageDrawer(cairo_t* cr)
    : cr_(cr)
{
    pango_.reset(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    // Outlines and advances as designed: hinting would round them to the
    // millimetres of the user space.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_.get(), options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(pango_.get(), FALSE);
    pango_cairo_update_context(cr_, pango_.get());
}

void PageDrawer::draw(const DocumentPage& page, const QSizeF& paperMm)
{
    fill(QRectF(QPointF(0, 0), paperMm), Qt::white);
    for (const PageItem& item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text: text(item); break;
        case PageItem::Kind::Line: line(item); break;
        case PageItem::Kind::Frame: frame(item); break;
        case PageItem::Kind::Picture: picture(item); break;
        case PageItem::Kind::Bar: fill(item.rect, item.colour); break;
        }
    }
}

// The lines are those of QPainter::drawText(rect, flags, text) on the
// engine's measuring device: the same breaks, leading, whole-dot line
// positions and vertical alignment. Pango draws each line on Qt's baseline;
// right and centred lines are placed by the width pango draws.
void PageDrawer::text(const PageItem& item)
{
    if (item.text.isEmpty() || (item.clip && item.rect.isEmpty()))
        return;
    const int font = fontOf(item.font);
    const TextLines& lines = linesOf(font, item.text, item);
    const double dotsPerMm = textMeasuringDotsPerMm();
    double top = item.rect.top() * dotsPerMm;
    const double boxHeight = item.rect.height() * dotsPerMm;
    if (item.alignment & Qt::AlignBottom)
        top += boxHeight - lines.height;
    else if (item.alignment & Qt::AlignVCenter)
        top += (boxHeight - lines.height) / 2;

    // Where each line is drawn; a clip that would cut no ink is left out
    // (it makes most of a report's drawing and of its file).
    struct Placed {
        QString part;
        const ShapedRun* run;
        double x;
        double baseline;
    };
    QVarLengthArray<Placed, 4> placed;
    bool cut = false;
    for (const TextLines::Line& line : lines.lines) {
        QString part = item.text.mid(line.start, line.length);
        for (QChar& c : part) {
            if (c == u'\n' || c == u'\r' || c == u'\t')
                c = u' ';
        }
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        if (part.isEmpty())
            continue;
        const ShapedRun& run = shaped(font, part);
        double x = item.rect.left();
        if (item.alignment & Qt::AlignRight)
            x = item.rect.right() - run.width;
        else if (item.alignment & Qt::AlignHCenter)
            x = item.rect.center().x() - run.width / 2;
        const double baseline = (top + line.y + line.ascent) / dotsPerMm;
        if (item.clip && !run.ink.isEmpty() && !item.rect.contains(run.ink.translated(x, baseline)))
            cut = true;
        placed.append({part, &run, x, baseline});
    }

    cairo_save(cr_);
    if (cut) {
        cairo_rectangle(cr_, item.rect.x(), item.rect.y(), item.rect.width(), item.rect.height());
        cairo_clip(cr_);
    }
    setColour(item.font.colour);
    for (const Placed& p : placed) {
        // The lines shaped after a run may have pushed it out of the cache.
        const ShapedRun& run = placed.size() == 1 ? *p.run : shaped(font, p.part);
        cairo_move_to(cr_, p.x, p.baseline);
        pango_cairo_show_layout_line(cr_, pango_layout_get_line(run.layout.get(), 0));
    }
    cairo_restore(cr_);
}

// The drawer's number for a font; the face Qt prints it with, at its size
// in millimetres, for pango.
int PageDrawer::fontOf(const FontSpec& spec)
{
    for (size_t i = 0; i < fonts_.size(); ++i) {
        const FontSpec& known = fonts_[i]->spec;
        if (known.family == spec.family && known.pointSize == spec.pointSize && known.bold == spec.bold &&
            known.italic == spec.italic && known.underline == spec.underline)
            return int(i);
    }
    auto f = std::make_unique<DrawingFont>();
    f->spec = spec;
    f->font = QFont(printFont(spec), &textMeasuringDevice());
    f->leading = QFontMetricsF(f->font, &textMeasuringDevice()).leading();
    f->description.reset(pango_font_description_new());
    pango_font_description_set_family(f->description.get(), QFontInfo(f->font).family().toUtf8().constData());
    pango_font_description_set_absolute_size(f->description.get(), f->font.pointSizeF() * 25.4 / 72 * PANGO_SCALE);
    pango_font_description_set_weight(f->description.get(), f->font.bold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(f->description.get(), f->font.italic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    f->underline = f->font.underline();
    fonts_.push_back(std::move(f));
    return int(fonts_.size() - 1);
}

const TextLines& PageDrawer::linesOf(int font, const QString& original, const PageItem& item)
{
    const double dotsPerMm = textMeasuringDotsPerMm();
    const TextLinesKey key{font, original, item.wordWrap ? item.rect.width() : -1, item.clip ? item.rect.height() : -1};
    if (const TextLines* known = lines_.object(key))
        return *known;
    QString text = original;
    for (QChar& c : text) {
        if (c == u'\n')
            c = QChar::LineSeparator;
        else if (c == u'\r' || c == u'\t')
            c = u' ';
    }
    const DrawingFont& f = *fonts_[size_t(font)];
    const double boxWidth = item.rect.width() * dotsPerMm;
    const double boxHeight = item.rect.height() * dotsPerMm;
    auto* found = new TextLines;
    QTextLayout layout(text, f.font, &textMeasuringDevice());
    layout.setTextOption(QTextOption(Qt::AlignLeft)); // justified prints as left
    layout.beginLayout();
    double height = -f.leading;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(item.wordWrap ? std::max(0.0, boxWidth) : 0x01000000);
        height = qCeil(height + f.leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        if (item.clip && height >= boxHeight)
            break; // the lines below are cut off
    }
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        found->lines.append({line.textStart(), line.textLength(), line.y(), line.ascent()});
    }
    found->height = height;
    lines_.insert(key, found);
    return *found;
}

const ShapedRun& PageDrawer::shaped(int font, const QString& text)
{
    const ShapedRunKey key{font, text};
    if (const ShapedRun* known = runs_.object(key))
        return *known;
    const DrawingFont& f = *fonts_[size_t(font)];
    auto* run = new ShapedRun;
    run->layout.reset(pango_layout_new(pango_.get()));
    pango_layout_set_font_description(run->layout.get(), f.description.get());
    if (f.underline) {
        const Attributes attributes(pango_attr_list_new());
        pango_attr_list_insert(attributes.get(), pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(run->layout.get(), attributes.get());
    }
    const QByteArray utf8 = text.toUtf8();
    pango_layout_set_text(run->layout.get(), utf8.constData(), int(utf8.size()));
    PangoLayoutLine* line = pango_layout_get_line(run->layout.get(), 0);
    keepMarksWithTheirLetters(line);
    PangoRectangle ink;
    PangoRectangle logical;
    pango_layout_line_get_extents(line, &ink, &logical);
    run->width = double(logical.width) / PANGO_SCALE;
    run->ink = QRectF(double(ink.x) / PANGO_SCALE, double(ink.y) / PANGO_SCALE, double(ink.width) / PANGO_SCALE,
                      double(ink.height) / PANGO_SCALE);
    runs_.insert(key, run);
    return *run;
}

void PageDrawer::line(const PageItem& item)
{
    setPen(item);
    cairo_move_to(cr_, item.line.x1(), item.line.y1());
    cairo_line_to(cr_, item.line.x2(), item.line.y2());
    cairo_stroke(cr_);
}

void PageDrawer::frame(const PageItem& item)
{
    const QRectF& r = item.rect;
    // Corners as QPainter::drawRoundedRect: the radius at most half a side.
    const double rx = std::min(item.radius, r.width() / 2);
    const double ry = std::min(item.radius, r.height() / 2);
    if (rx > 0 && ry > 0) {
        auto corner = [&](double cx, double cy, double from) {
            cairo_save(cr_);
            cairo_translate(cr_, cx, cy);
            cairo_scale(cr_, rx, ry);
            cairo_arc(cr_, 0, 0, 1, from, from + M_PI / 2);
            cairo_restore(cr_);
        };
        cairo_new_sub_path(cr_);
        corner(r.right() - rx, r.top() + ry, -M_PI / 2);
        corner(r.right() - rx, r.bottom() - ry, 0);
        corner(r.left() + rx, r.bottom() - ry, M_PI / 2);
        corner(r.left() + rx, r.top() + ry, M_PI);
        cairo_close_path(cr_);
    } else {
        cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    }
    if (item.fill.isValid()) {
        setColour(item.fill);
        cairo_fill_preserve(cr_);
    }
    if (item.penWidth > 0) {
        setPen(item);
        cairo_stroke(cr_);
    }
    cairo_new_path(cr_);
}

// The image without loss, scaled into the rectangle by the PDF; one finer
// than 600 dpi on the paper (a camera's photo printed small) is first
// scaled down to it.
void PageDrawer::picture(const PageItem& item)
{
    if (item.image.isNull() || item.rect.isEmpty())
        return;
    const QSize finest(qCeil(item.rect.width() * FinestPictureDotsPerMm), qCeil(item.rect.height() * FinestPictureDotsPerMm));
    const QImage source = item.image.size().boundedTo(finest) == item.image.size()
                              ? item.image
                              : item.image.scaled(item.image.size().boundedTo(finest), Qt::IgnoreAspectRatio,
                                                  Qt::SmoothTransformation);
    const bool alpha = source.hasAlphaChannel();
    // Both keep a pixel as one native 32-bit word, alpha (or padding) first.
    const QImage image = source.convertToFormat(alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const Surface pixels(cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, image.width(),
                                                    image.height()));
    if (cairo_surface_status(pixels.get()) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_surface_flush(pixels.get());
    unsigned char* data = cairo_image_surface_get_data(pixels.get());
    const int stride = cairo_image_surface_get_stride(pixels.get());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(data + qsizetype(y) * stride, image.constScanLine(y), size_t(image.width()) * 4);
    cairo_surface_mark_dirty(pixels.get());

    cairo_save(cr_);
    cairo_translate(cr_, item.rect.x(), item.rect.y());
    cairo_scale(cr_, item.rect.width() / image.width(), item.rect.height() / image.height());
    cairo_set_source_surface(cr_, pixels.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_BEST);
    cairo_rectangle(cr_, 0, 0, image.width(), image.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void PageDrawer::fill(const QRectF& rect, const QColor& colour)
{
    setColour(colour);
    cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
    cairo_fill(cr_);
}

void PageDrawer::setColour(const QColor& colour)
{
    cairo_set_source_rgba(cr_, colour.redF(), colour.greenF(), colour.blueF(), colour.alphaF());
}

void PageDrawer::setPen(const PageItem& item)
{
    setColour(item.colour);
    cairo_set_line_width(cr_, std::max(item.penWidth, ThinnestPenMm));
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
}

} // namespace

bool writeCairoPdf(const PageDocument& document, QIODevice& device, Progress* progress, QString* failure)
{
    const QSizeF paper = document.paperSizeMm();
    const Surface surface(cairo_pdf_surface_create_for_stream(writeToDevice, &device, paper.width() * PointsPerMm,
                                                              paper.height() * PointsPerMm));
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, document.title.toUtf8().constData());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Velinka");
    {
        const Context cr(cairo_create(surface.get()));
        cairo_scale(cr.get(), PointsPerMm, PointsPerMm);
        PageDrawer drawer(cr.get());
        // A long document's pages are laid out one at a time as they are drawn.
        const qint64 pages = document.pageCount();
        qint64 done = 0;
        QString unread;
        const bool whole = ForEachPage(
            document, 0, -1,
            [&](const DocumentPage& page) {
                drawer.draw(page, paper);
                cairo_show_page(cr.get());
                ProgressReport(progress, ++done, std::max<qint64>(pages, 0));
                return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
            },
            progress, &unread);
        if (failure)
            *failure = unread;
        if (!whole || Cancelled(progress))
            return false;
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
            return false;
    }
    cairo_surface_finish(surface.get());
    return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
}
