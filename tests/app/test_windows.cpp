// Every window the menu opens fits the frame of a 1366 x 768 screen: the
// child window lies wholly inside the work area and each of its commands
// can be seen and clicked without moving the window.

#include "app/login.h"
#include "app/mainwindow.h"
#include "app/screens.h"
#include "app/sharedstate.h"
#include "platform/ui/messageservice.h"
#include "platform/ui/widgets.h"
#include "support/fixture.h"
#include "support/widgetdriver.h"

#include <QAbstractScrollArea>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

const QSize screenSize(1366, 768);

// The rectangle of a widget in the viewport's coordinates.
QRect inViewport(const QWidget* w, const QWidget* viewport)
{
    return QRect(w->mapTo(viewport, QPoint(0, 0)), w->size());
}

// Whether the whole widget can be seen in the viewport: not cut off by the
// viewport nor by any widget it lies in. A widget inside a scrolled area is
// reached by scrolling; the scrolled area itself must be wholly seen.
bool whollySeen(const QWidget* w, const QWidget* viewport)
{
    QRect r = inViewport(w, viewport);
    QRect seen = viewport->rect();
    for (const QWidget* p = w->parentWidget(); p && p != viewport; p = p->parentWidget()) {
        const auto* scrolled = qobject_cast<const QAbstractScrollArea*>(p->parentWidget());
        if (scrolled && scrolled->viewport() == p) {
            r = inViewport(scrolled, viewport);
            seen = viewport->rect();
            p = scrolled;
        }
        seen &= inViewport(p, viewport);
    }
    return (r & seen) == r;
}

// What does not fit of one child window; empty when it all fits.
QStringList misfits(const QString& entry, QMdiSubWindow* sub, const QWidget* viewport)
{
    QStringList out;
    const QRect area = viewport->rect();
    if (!area.contains(sub->geometry()))
        out << QStringLiteral("%1: window %2,%3 %4x%5 is not inside the work area %6x%7")
                   .arg(entry)
                   .arg(sub->x()).arg(sub->y()).arg(sub->width()).arg(sub->height())
                   .arg(area.width()).arg(area.height());
    // A window smaller than its screen's layout needs shows its fields on top of each other.
    const QWidget* screen = sub->widget();
    const QSize needed = screen->minimumSizeHint();
    if (screen->width() < needed.width() || screen->height() < needed.height())
        out << QStringLiteral("%1: screen squeezed to %2x%3, its layout needs %4x%5")
                   .arg(entry)
                   .arg(screen->width()).arg(screen->height()).arg(needed.width()).arg(needed.height());
    for (const QPushButton* b : sub->findChildren<QPushButton*>()) {
        if (!b->isVisible() || !b->isEnabled()) continue;
        if (whollySeen(b, viewport)) continue;
        const QRect r = inViewport(b, viewport);
        out << QStringLiteral("%1: button %2 \"%3\" at %4,%5 %6x%7 cannot be seen whole")
                   .arg(entry, b->objectName(), b->text())
                   .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

// Every entry of the menu bar, menus inside menus included, in menu order.
QList<QAction*> entriesOf(const QList<QAction*>& actions)
{
    QList<QAction*> out;
    for (QAction* a : actions) {
        if (a->menu()) out << entriesOf(a->menu()->actions());
        else if (!a->isSeparator() && !a->objectName().isEmpty()) out << a;
    }
    return out;
}

// Windows closed are gone from the frame.
void closed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

void logInAsAdministrator(MainWindow& w)
{
    w.openLogin();
    auto* login = w.findChildren<LoginScreen*>().last();
    QCoreApplication::processEvents();
    lineEdit(login, "edUser")->setText(QStringLiteral("admin"));
    lineEdit(login, "edPassword")->setText(QStringLiteral("p"));
    pushButton(login, "btnLogin")->click();
    closeWindow(login);
    closed();
}

} // namespace

class TestWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowFitsTheWorkArea();
    void childWindowIsMovedAndShrunkIntoTheWorkArea_data();
    void childWindowIsMovedAndShrunkIntoTheWorkArea();
};

void TestWindows::everyWindowFitsTheWorkArea()
{
    DataFolderFixture f;
    f.addUser(QStringLiteral("admin"), QStringLiteral("p"), 1, QStringLiteral("ผู้ดูแล"));
    ScriptedMessageService msgs;
    MainWindow w;
    w.setAskOnClose(false);
    RegisterScreens(w);
    w.resize(screenSize);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    logInAsAdministrator(w);
    QCOMPARE(shared().UserLevel, 1);
    QVERIFY(w.area()->subWindowList().isEmpty());

    QStringList opened;
    QStringList problems;
    for (QAction* a : entriesOf(w.menuBar()->actions())) {
        const QString entry = a->objectName();
        if (!w.opensWindow(entry) || !a->isEnabled()) continue;
        a->trigger();
        QCoreApplication::processEvents();
        const QList<QMdiSubWindow*> subs = w.area()->subWindowList();
        if (subs.size() != 1) {
            problems << QStringLiteral("%1: %2 windows open").arg(entry).arg(subs.size());
            for (QMdiSubWindow* sub : subs) sub->close();
            closed();
            continue;
        }
        opened << entry;
        problems << misfits(entry, subs.first(), w.area()->viewport());
        subs.first()->close();
        closed();
        // The login window of the round opened as level 0; the next entries want the administrator.
        if (entry == QLatin1String("actLogin")) logInAsAdministrator(w);
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The login, the registries, the visit and both settings screens at least.
    for (const char* entry : {"actLogin", "actCustomer", "actVisit", "actItems", "actSets", "actDoctors",
                              "actEmployees", "actBusiness", "actSettings", "actCashDrawer"})
        QVERIFY2(opened.contains(QString::fromLatin1(entry)), entry);
}

void TestWindows::childWindowIsMovedAndShrunkIntoTheWorkArea_data()
{
    QTest::addColumn<QPoint>("placed");
    QTest::addColumn<QSize>("size");
    QTest::newRow("past the bottom right") << QPoint(1200, 650) << QSize(400, 300);
    QTest::newRow("above and left of the area") << QPoint(-80, -40) << QSize(400, 300);
    QTest::newRow("taller than the area") << QPoint(100, 100) << QSize(400, 1200);
    QTest::newRow("larger than the area") << QPoint(0, 0) << QSize(2000, 1500);
}

// A window whose screen asks for more room than there is: inside the area,
// its command at the bottom still seen.
void TestWindows::childWindowIsMovedAndShrunkIntoTheWorkArea()
{
    QFETCH(QPoint, placed);
    QFETCH(QSize, size);
    DataFolderFixture f;
    MainWindow w;
    w.setAskOnClose(false);
    w.resize(screenSize);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Fields that would like the size given and can do with less, the command under them.
    auto* screen = new QWidget;
    auto* layout = new QVBoxLayout(screen);
    layout->addSpacerItem(new QSpacerItem(size.width(), size.height(), QSizePolicy::Preferred, QSizePolicy::Preferred));
    auto* command = new QPushButton(QStringLiteral("บันทึก"), screen);
    command->setObjectName(QStringLiteral("btnSave"));
    layout->addWidget(command);
    w.openChild(screen, &placed);
    auto* sub = qobject_cast<QMdiSubWindow*>(screen->parentWidget());
    QVERIFY(sub);
    const QStringList problems = misfits(QStringLiteral("window"), sub, w.area()->viewport());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    const QRect area = w.workArea();
    QVERIFY(area.contains(sub->geometry()));
    // It moves only as far as it must.
    QCOMPARE(sub->x(), qBound(0, placed.x(), area.width() - sub->width()));
    QCOMPARE(sub->y(), qBound(0, placed.y(), area.height() - sub->height()));
}

QTEST_MAIN(TestWindows)
#include "test_windows.moc"
