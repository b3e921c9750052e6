#include "platform/ui/childwindow.h"

#include "platform/ui/gridlayout.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRect>
#include <QSettings>
#include <QTableView>
#include <QTimer>

#include <memory>

namespace {

const char* const KeeperName = "velinkaPlaceKeeper";
const char* const SizerName = "velinkaChildSizer";

std::unique_ptr<QSettings> placeSettings()
{
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    if (organisation.isEmpty() || application.isEmpty()) return nullptr;
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, organisation, application);
}

QString screenName(const QMdiSubWindow* sub) { return sub->widget() ? sub->widget()->objectName() : QString(); }

// Keeps the place when the window closes.
class PlaceKeeper : public QObject {
public:
    explicit PlaceKeeper(QMdiSubWindow* sub) : QObject(sub), sub_(sub)
    {
        setObjectName(QLatin1String(KeeperName));
        sub->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == sub_ && e->type() == QEvent::Close) keep();
        return false;
    }

private:
    void keep() const
    {
        const QString name = screenName(sub_);
        if (name.isEmpty() || sub_->isMinimized() || sub_->isMaximized()) return;
        if (auto s = placeSettings()) s->setValue(ChildWindowPlaceKey(name), sub_->geometry());
    }

    QMdiSubWindow* sub_;
};

// Keeps a child window as large as its screen needs: wide enough for its
// commands (a run that shows further buttons asks for more) and, until the
// user sizes the window, for the natural widths of its grids' columns (a
// run that fills a grid asks for more); never larger than the work area.
class ChildSizer : public QObject {
public:
    explicit ChildSizer(QMdiSubWindow* sub) : QObject(sub), sub_(sub)
    {
        setObjectName(QLatin1String(SizerName));
        sub->widget()->installEventFilter(this);
        for (QTableView* grid : sub->widget()->findChildren<QTableView*>()) {
            if (!grid->model()) continue;
            connect(grid->model(), &QAbstractItemModel::modelReset, this, [this] { later(); });
            connect(grid->model(), &QAbstractItemModel::rowsInserted, this, [this] { later(); });
        }
    }

    void userPlaced() { userSized_ = true; }

    void size(bool opening)
    {
        waiting_ = false;
        QWidget* screen = sub_->widget();
        const QRect area = sub_->mdiArea() ? sub_->mdiArea()->viewport()->rect() : QRect();
        if (!screen || area.isEmpty()) return;
        if (!opening && sub_->size() != setSize_) userSized_ = true;
        const bool grids = !FittedGrids(screen).isEmpty();
        if (opening && grids) sub_->resize(qMin(sub_->width(), area.width()), area.height());
        // What the screen's layout needs as the window's frame adds to it.
        const QSize frame = sub_->size() - screen->size();
        const QSize least = screen->minimumSizeHint() + frame;
        QSize wanted = sub_->size().expandedTo(least);
        if (opening) wanted = wanted.expandedTo(screen->sizeHint() + frame);
        if (grids && !userSized_) {
            int missing = 0;
            for (const QTableView* grid : FittedGrids(screen))
                missing += qMax(0, GridWidthsOf(grid).natural - grid->viewport()->width());
            wanted.rwidth() += missing;
        }
        wanted = wanted.boundedTo(area.size());
        if (wanted != sub_->size()) {
            sub_->resize(wanted);
            setSize_ = sub_->size();
            // Laid out again at the new width, the grids may still miss some.
            if (grids && !userSized_ && step_++ < 3) return size(false);
        }
        step_ = 0;
        setSize_ = sub_->size();
        QPoint at = sub_->pos();
        at.setX(qMax(0, qMin(at.x(), area.width() - sub_->width())));
        at.setY(qMax(0, qMin(at.y(), area.height() - sub_->height())));
        if (at != sub_->pos()) sub_->move(at);
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest) later();
        return false;
    }

private:
    void later()
    {
        if (waiting_) return;
        waiting_ = true;
        QTimer::singleShot(0, this, [this] { size(false); });
    }

    QMdiSubWindow* sub_;
    QSize setSize_;
    bool userSized_ = false;
    bool waiting_ = false;
    int step_ = 0;
};

ChildSizer* sizerOf(const QMdiSubWindow* sub)
{
    return static_cast<ChildSizer*>(sub->findChild<QObject*>(QLatin1String(SizerName), Qt::FindDirectChildrenOnly));
}

} // namespace

QString ChildWindowPlaceKey(const QString& screenName) { return QStringLiteral("windows/%1/geometry").arg(screenName); }

void SizeChildWindow(QMdiSubWindow* sub, const QRect& area)
{
    if (area.isEmpty() || !sub->widget()) return;
    auto* sizer = sizerOf(sub);
    if (!sizer) sizer = new ChildSizer(sub);
    sizer->size(true);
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
    if (ChildSizer* sizer = sizerOf(sub)) sizer->userPlaced();
    return true;
}

void RememberChildWindowPlace(QMdiSubWindow* sub)
{
    if (!sub->findChild<QObject*>(QLatin1String(KeeperName), Qt::FindDirectChildrenOnly)) new PlaceKeeper(sub);
}
