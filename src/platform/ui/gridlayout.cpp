/*
 * Sizes a QTableView's columns by measuring each heading and a sample of the row texts, then
 * sharing out the viewport's width. Spare width goes to one column. A shortfall is taken first
 * from the Stretch column, then from the Content columns in proportion to what each can give. A
 * ColumnFitter, a child of the view found again by its object name, keeps the kinds and fits again
 * when the viewport is resized, the header's section count changes or the model reports a change.
 * It also gives Money and Flag columns an aligning delegate. The free functions find or create
 * that fitter; GridWidthsOf only measures and resizes nothing.
 */
#include "platform/ui/gridlayout.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// The rows whose texts size a column: those at hand, up to this many.
constexpr int SampleRows = 200;
// A text column is never made wider than this for its content alone (a
// long remark would push the amounts away); it may get spare width.
constexpr int WidestText = 360;
// What a text column keeps when it gives way: its heading, and this much
// of its content (a short column such as a date keeps all of it).
constexpr int LeastText = 120;
// The least content width a Stretch column keeps when it gives way; as with LeastText, its heading
// may raise it.
constexpr int LeastName = 170;

// The object name by which fitterOf finds a view's fitter among its direct children;
// FitGridColumns reuses the one it finds, so a view gets one fitter.
const char* const FitterName = "velinkaColumnFitter";

// Amounts to the right, flags in the middle, whatever the model says.
class AlignedCells : public QStyledItemDelegate {
public:
    // The alignment is also stored as a property by align(), which compares it before replacing
    // the delegate.
    AlignedCells(Qt::Alignment alignment, QObject* parent) : QStyledItemDelegate(parent), alignment_(alignment) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Set after the base call, so it overrides whatever alignment the model's data gave.
        option->displayAlignment = alignment_;
    }

private:
    Qt::Alignment alignment_;
};

// A text with line breaks is as wide as its widest line.
int widestLine(const QFontMetrics& fm, const QString& text)
{
    int w = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) w = qMax(w, fm.horizontalAdvance(line));
    return w;
}

// Lists parallel by logical column. A hidden column has 0 in both widths, which is how fit() skips
// it when it picks the column that stretches.
struct Measured {
    QList<ColumnFit> kinds;
    QList<int> natural; // 0 for a hidden column
    QList<int> least;
};

class ColumnFitter : public QObject {
public:
    // Parented to the view, so it is deleted with it. Interactive sections and no last-section
    // stretch leave every width to the resizeSection calls in fit().
    ColumnFitter(QTableView* view, QList<ColumnFit> kinds) : QObject(view), view_(view), kinds_(std::move(kinds))
    {
        setObjectName(QLatin1String(FitterName));
        view->viewport()->installEventFilter(this);
        QHeaderView* h = view->horizontalHeader();
        h->setStretchLastSection(false);
        h->setSectionResizeMode(QHeaderView::Interactive);
        connect(h, &QHeaderView::sectionCountChanged, this, [this] { fit(); });
        watchModel();
    }

    void setKinds(QList<ColumnFit> kinds)
    {
        kinds_ = std::move(kinds);
        fit();
    }

    // A kind given in the call wins by index. Later columns ask the model's ColumnFitRole header
    // data; no model, or no answer, means Content.
    ColumnFit kindOf(int column) const
    {
        if (column >= 0 && column < kinds_.size()) return kinds_.at(column);
        const QAbstractItemModel* m = view_->model();
        if (!m) return ColumnFit::Content;
        const QVariant v = m->headerData(column, Qt::Horizontal, ColumnFitRole);
        return v.isValid() ? ColumnFit(v.toInt()) : ColumnFit::Content;
    }

    Measured measure() const
    {
        Measured out;
        const QAbstractItemModel* m = view_->model();
        if (!m) return out;
        const QHeaderView* h = view_->horizontalHeader();
        const QFontMetrics cellFont = view_->fontMetrics();
        // A heading is bold while its column holds the current cell.
        QFont bold = h->font();
        bold.setBold(true);
        const QFontMetrics headFont(bold);
        const QStyle* st = view_->style();
        // Both sides' focus-frame margin plus one, and a fixed 8: a margin of 1 gives 2 * (1 + 1)
        // + 8 = 12.
        const int cellPad = 2 * (st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + 8;
        const int headPad = 2 * st->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h) + 10;
        // Only the rows the model reports now, at most SampleRows, are read; nothing here asks the
        // model to fetch more.
        const int rows = qMin(m->rowCount(), SampleRows);
        for (int c = 0; c < m->columnCount(); ++c) {
            const ColumnFit kind = kindOf(c);
            out.kinds << kind;
            if (h->isSectionHidden(c)) {
                out.natural << 0;
                out.least << 0;
                continue;
            }
            const int heading = widestLine(headFont, m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + headPad;
            int content = 0;
            for (int r = 0; r < rows; ++r)
                content = qMax(content, widestLine(cellFont, m->index(r, c).data(Qt::DisplayRole).toString()));
            content += cellPad;
            int natural = qMax(heading, content);
            int least = natural;
            // Money and Flag keep least equal to natural, so they never shrink. For a Content
            // column with heading 60 and content 500: natural = max(60, min(500, 360)) = 360,
            // least = max(60, min(360, 120)) = 120. A Stretch column keeps its full natural width,
            // and its least is max(heading, min(natural, 170)).
            switch (kind) {
            case ColumnFit::Money:
            case ColumnFit::Flag:
                break;
            case ColumnFit::Content:
                natural = qMax(heading, qMin(content, WidestText));
                least = qMax(heading, qMin(natural, LeastText));
                break;
            case ColumnFit::Stretch:
                least = qMax(heading, qMin(natural, LeastName));
                break;
            }
            out.natural << natural;
            out.least << least;
        }
        return out;
    }

    void fit()
    {
        // fitting_ stops fit being re-entered from resize events or signals caused by its own
        // resizeSection calls; a destroyed view stops it at once.
        if (fitting_ || !view_) return;
        fitting_ = true;
        // The view may have been given another model since the last fit, so the connections are
        // renewed before measuring.
        watchModel();
        const Measured m = measure();
        const int count = int(m.natural.size());
        QList<int> width = m.natural;
        int total = 0;
        for (int w : width) total += w;
        // Before the view is laid out the width is 0, and every column keeps its natural width.
        const int room = view_->viewport()->width();

        // The column that takes the spare width: the name column, or the widest text.
        int stretch = -1;
        // Picks the first visible Stretch column; failing that, the widest visible Content column.
        for (int c = 0; c < count && stretch < 0; ++c)
            if (m.kinds.at(c) == ColumnFit::Stretch && m.natural.at(c) > 0) stretch = c;
        if (stretch < 0) {
            for (int c = 0; c < count; ++c)
                if (m.kinds.at(c) == ColumnFit::Content && m.natural.at(c) > 0 &&
                    (stretch < 0 || m.natural.at(c) > m.natural.at(stretch)))
                    stretch = c;
        }

        // With room 800 and total 700, the stretch column gets 100 more. A grid with no column to
        // stretch leaves the spare width empty.
        if (room > 0 && total <= room) {
            if (stretch >= 0) width[stretch] += room - total;
        } else if (room > 0) {
            // With total 1000 and room 800, over is 200. A Stretch column of natural 300 and least
            // 170 gives 130, leaving 70 for the Content columns.
            int over = total - room;
            // The name column gives way first, then the other texts alike.
            if (stretch >= 0 && m.kinds.at(stretch) == ColumnFit::Stretch) {
                const int give = qMin(over, width.at(stretch) - m.least.at(stretch));
                width[stretch] -= give;
                over -= give;
            }
            // The total slack of the Content columns: how far all of them together can shrink.
            int giving = 0;
            for (int c = 0; c < count; ++c)
                if (m.kinds.at(c) == ColumnFit::Content) giving += width.at(c) - m.least.at(c);
            if (over > 0 && giving > 0) {
                // No more than the slack is taken. Whatever is still over leaves the columns wider
                // than the viewport, and the grid scrolls across.
                const int share = qMin(over, giving);
                int given = 0;
                int last = -1;
                for (int c = 0; c < count; ++c) {
                    if (m.kinds.at(c) != ColumnFit::Content || width.at(c) == m.least.at(c)) continue;
                    // Each column gives in proportion to its slack. With share 70 and slacks 100
                    // and 40 (giving 140), they give 50 and 20. The 64-bit product keeps share
                    // times slack from overflowing.
                    const int give = int(qint64(share) * (width.at(c) - m.least.at(c)) / giving);
                    width[c] -= give;
                    given += give;
                    last = c;
                }
                // What the rounding left comes off the last that can give it.
                for (int c = last; c >= 0 && given < share; --c) {
                    if (m.kinds.at(c) != ColumnFit::Content) continue;
                    const int give = qMin(share - given, width.at(c) - m.least.at(c));
                    width[c] -= give;
                    given += give;
                }
            }
        }

        QHeaderView* h = view_->horizontalHeader();
        for (int c = 0; c < count; ++c) {
            if (h->isSectionHidden(c)) continue;
            // Only sections whose width differs are resized. Alignment is set for every visible
            // column, so a kind that changed takes effect.
            if (h->sectionSize(c) != width.at(c)) h->resizeSection(c, width.at(c));
            align(c, m.kinds.at(c));
        }
        fitting_ = false;
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        // Returns false so the viewport still handles its own resize.
        if (e->type() == QEvent::Resize) fit();
        return false;
    }

private:
    // Connects once per model and drops the connections to the one before. Each listed change fits
    // the grid again.
    void watchModel()
    {
        QAbstractItemModel* m = view_->model();
        if (m == model_) return;
        if (model_) disconnect(model_, nullptr, this, nullptr);
        model_ = m;
        if (!m) return;
        const auto again = [this] { fit(); };
        connect(m, &QAbstractItemModel::modelReset, this, again);
        connect(m, &QAbstractItemModel::layoutChanged, this, again);
        connect(m, &QAbstractItemModel::rowsInserted, this, again);
        connect(m, &QAbstractItemModel::rowsRemoved, this, again);
        connect(m, &QAbstractItemModel::columnsInserted, this, again);
        connect(m, &QAbstractItemModel::dataChanged, this, again);
        connect(m, &QAbstractItemModel::headerDataChanged, this, again);
    }

    // A delegate not owned by this fitter is left alone. An owned one is replaced only when its
    // stored alignment differs; the old one is deleted later rather than at once.
    void align(int column, ColumnFit kind)
    {
        if (kind != ColumnFit::Money && kind != ColumnFit::Flag) return;
        QAbstractItemDelegate* now = view_->itemDelegateForColumn(column);
        if (now && now->parent() != this) return; // a delegate of the grid's own
        const Qt::Alignment wanted = kind == ColumnFit::Money ? (Qt::AlignRight | Qt::AlignVCenter) : Qt::AlignCenter;
        auto* mine = static_cast<AlignedCells*>(now);
        if (mine && mine->property("alignment").toInt() == int(wanted)) return;
        mine = new AlignedCells(wanted, this);
        mine->setProperty("alignment", int(wanted));
        view_->setItemDelegateForColumn(column, mine);
        if (now) now->deleteLater();
    }

    QPointer<QTableView> view_;
    QPointer<QAbstractItemModel> model_;
    QList<ColumnFit> kinds_;
    bool fitting_ = false;
};

// The static_cast relies on the fitter's object name being given to ColumnFitter objects only.
ColumnFitter* fitterOf(const QTableView* view)
{
    return view ? static_cast<ColumnFitter*>(view->findChild<QObject*>(QLatin1String(FitterName), Qt::FindDirectChildrenOnly))
                : nullptr;
}

} // namespace

// A second call replaces the kinds and fits again. The first creates the fitter and fits at once,
// without waiting for a resize.
void FitGridColumns(QTableView* view, const QList<ColumnFit>& kinds)
{
    if (ColumnFitter* f = fitterOf(view)) {
        f->setKinds(kinds);
        return;
    }
    (new ColumnFitter(view, kinds))->fit();
}

void RefitGridColumns(QTableView* view)
{
    if (ColumnFitter* f = fitterOf(view)) f->fit();
}

// A view without a fitter answers Content, the same default a column with no kind gets.
ColumnFit ColumnFitOf(const QTableView* view, int logicalColumn)
{
    const ColumnFitter* f = fitterOf(view);
    return f ? f->kindOf(logicalColumn) : ColumnFit::Content;
}

// Measures afresh from the model and heading fonts; the sizes the sections now have are not read.
// Hidden columns add 0.
GridWidths GridWidthsOf(const QTableView* view)
{
    const ColumnFitter* f = fitterOf(view);
    if (!f) return {};
    const Measured m = f->measure();
    GridWidths w;
    for (int c = 0; c < m.natural.size(); ++c) {
        w.least += m.least.at(c);
        w.natural += m.natural.at(c);
    }
    return w;
}

// Looks through all descendants, not only direct children, and keeps those shown and fitted.
QList<QTableView*> FittedGrids(const QWidget* window)
{
    QList<QTableView*> out;
    if (!window) return out;
    for (QTableView* v : window->findChildren<QTableView*>())
        if (v->isVisible() && fitterOf(v)) out << v;
    return out;
}
