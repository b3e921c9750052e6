#include "platform/ui/childwindow.h"

#include "platform/ui/gridlayout.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRect>
#include <QScopedValueRollback>
#include <QSettings>
#include <QTableView>
#include <QTimer>

#include <memory>

namespace {

const char* const PlaceName = "velinkaChildPlace";

std::unique_ptr<QSettings> placeSettings()
{
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    if (organisation.isEmpty() || application.isEmpty()) return nullptr;
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organisation, application);
}

QString screenName(const QMdiSubWindow* sub) { return sub->widget() ? sub->widget()->objectName() : QString(); }

// The size and place of one child window. The program sizes it as its
// screen needs: wide enough for its commands (a run that shows further
// buttons asks for more) and, until the user sizes the window, for the
// natural widths of its grids' columns (a run that fills a grid asks for
// more); never larger than the work area. Once the user moved or sized it,
// its place is kept when it closes.
class ChildPlace : public QObject {
public:
    explicit ChildPlace(QMdiSubWindow* sub) : QObject(sub), sub_(sub)
    {
        setObjectName(QLatin1String(PlaceName));
        sub->installEventFilter(this);
        sub->widget()->installEventFilter(this);
        for (QTableView* grid : sub->widget()->findChildren<QTableView*>()) {
            if (!grid->model()) continue;
            connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] { later(); });
            connect(grid->model(), &QAbstractItemModel::rowsInserted, this, [this] { later(); });
        }
    }

    // From now on a move or a size not made here is the user's.
    void watchUser() { watching_ = true; }
    void placedByUser() { byUser_ = true; }

    void size(bool opening)
    {
        waiting_ = false;
        QWidget* screen = sub_->widget();
        const QRect area = sub_->mdiArea() ? sub_->mdiArea()->viewport()->rect() : QRect();
        if (!screen || area.isEmpty() || sub_->isMaximized() || sub_->isMinimized()) return;
        const QScopedValueRollback<bool> mine(placing_, true);
        const bool grids = !FittedGrids(screen).isEmpty();
        if (opening && grids) sub_->resize(qMin(sub_->width(), area.width()), area.height());
        // What the screen's layout needs, with what the window's frame adds to it.
        const QSize frame = sub_->size() - screen->size();
        QSize wanted = sub_->size().expandedTo(screen->minimumSizeHint() + frame);
        if (opening || !byUser_) wanted = wanted.expandedTo(screen->sizeHint() + frame);
        for (int step = 0; step < 4; ++step) {
            if (grids && !byUser_) {
                int missing = 0;
                for (const QTableView* grid : FittedGrids(screen))
                    missing += qMax(0, GridWidthsOf(grid).natural - grid->viewport()->width());
                wanted.rwidth() += missing;
            }
            wanted = wanted.boundedTo(area.size());
            if (wanted == sub_->size()) break;
            // Laid out again at the new width, the grids may still miss some.
            sub_->resize(wanted);
        }
        QPoint at = sub_->pos();
        at.setX(qMax(0, qMin(at.x(), area.width() - sub_->width())));
        at.setY(qMax(0, qMin(at.y(), area.height() - sub_->height())));
        if (at != sub_->pos()) sub_->move(at);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == sub_) {
            if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && watching_ && !placing_ &&
                !sub_->isMaximized() && !sub_->isMinimized())
                byUser_ = true;
            if (e->type() == QEvent::Close) keep();
        } else if (e->type() == QEvent::LayoutRequest) {
            later();
        }
        return false;
    }

private:
    void later()
    {
        if (waiting_) return;
        waiting_ = true;
        QTimer::singleShot(0, this, [this] { size(false); });
    }

    void keep() const
    {
        const QString name = screenName(sub_);
        if (!byUser_ || name.isEmpty() || sub_->isMinimized() || sub_->isMaximized()) return;
        if (auto s = placeSettings()) s->setValue(ChildWindowPlaceKey(name), sub_->geometry());
    }

    QMdiSubWindow* sub_;
    bool watching_ = false;
    bool byUser_ = false;
    bool placing_ = false;
    bool waiting_ = false;
};

ChildPlace* placeOf(QMdiSubWindow* sub)
{
    if (auto* p = sub->findChild<QObject*>(QLatin1String(PlaceName), Qt::FindDirectChildrenOnly))
        return static_cast<ChildPlace*>(p);
    return sub->widget() ? new ChildPlace(sub) : nullptr;
}

} // namespace

QString ChildWindowPlaceKey(const QString& screenName) { return QStringLiteral("windows/%1/geometry").arg(screenName); }

void SizeChildWindow(QMdiSubWindow* sub, const QRect& area)
{
    if (area.isEmpty()) return;
    if (ChildPlace* p = placeOf(sub)) p->size(true);
}

bool RestoreChildWindowPlace(QMdiSubWindow* sub)
{
    const QString name = screenName(sub);
    if (name.isEmpty()) return false;
    auto s = placeSettings();
    if (!s) return false;
    const QRect kept = s->value(ChildWindowPlaceKey(name)).toRect();
    if (!kept.isValid()) return false;
    sub->resize(kept.size());
    sub->move(kept.topLeft());
    if (ChildPlace* p = placeOf(sub)) p->placedByUser();
    return true;
}

void RememberChildWindowPlace(QMdiSubWindow* sub)
{
    if (ChildPlace* p = placeOf(sub)) p->watchUser();
}
