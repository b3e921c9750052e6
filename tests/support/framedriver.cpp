/*
 * Drives the main window in tests. ShowFrame prepares the frame and shows it, OpenLogin and
 * TypeLogin log in through its login window, MenuEntries flattens the menu bar, and WindowsClosed
 * runs pending deletions so that closed windows are gone before the next check.
 */
#include "support/framedriver.h"

#include "app/login.h"
#include "app/mainwindow.h"
#include "app/screens.h"
#include "platform/ui/widgets.h"
#include "support/widgetdriver.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

QList<QAction*> entriesOf(const QList<QAction*>& actions)
{
    QList<QAction*> out;
    for (QAction* a : actions) {
        // Submenus are walked recursively, so nested entries appear in menu order; separators,
        // unnamed actions and the submenu's own action are left out.
        if (a->menu()) out << entriesOf(a->menu()->actions());
        else if (!a->isSeparator() && !a->objectName().isEmpty()) out << a;
    }
    return out;
}

} // namespace

// Pending deleteLater requests are carried out now, instead of waiting for the event loop to come
// back round.
void WindowsClosed() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

LoginScreen* OpenLogin(MainWindow& w)
{
    w.show();
    w.openLogin();
    // The last LoginScreen found is taken, and events are processed so the window loads on its
    // activation before it is used.
    auto* login = w.findChildren<LoginScreen*>().last();
    QCoreApplication::processEvents();
    return login;
}

void TypeLogin(LoginScreen* login, const QString& user, const QString& password)
{
    lineEdit(login, "edUser")->setText(user);
    lineEdit(login, "edPassword")->setText(password);
    pushButton(login, "btnLogin")->click();
}

void LogInToFrame(MainWindow& w, const QString& password)
{
    LoginScreen* login = OpenLogin(w);
    TypeLogin(login, QStringLiteral("admin"), password);
    closeWindow(login);
    WindowsClosed();
}

QList<QAction*> MenuEntries(const MainWindow& w) { return entriesOf(w.menuBar()->actions()); }

bool ShowFrame(MainWindow& w)
{
    // With no question on close, closing the frame at the end of a test does not wait on a dialog.
    w.setAskOnClose(false);
    RegisterScreens(w);
    w.resize(ScreenWidth, ScreenHeight);
    w.show();
    return QTest::qWaitForWindowExposed(&w);
}
