#pragma once
// Driving the program's frame in tests: logging in through its login
// window and walking its menu.

#include <QList>
#include <QString>

class LoginScreen;
class MainWindow;
class QAction;

// The size of the screen the program is made for.
inline constexpr int ScreenWidth = 1366, ScreenHeight = 768;

// The frame as a clinic's screen shows it: every screen registered, no
// questions on close, 1366 x 768, shown; false when it was not exposed.
bool ShowFrame(MainWindow& w);

// The frame's login window, opened from its menu and shown (a window loads
// on its first activation).
LoginScreen* OpenLogin(MainWindow& w);
// Types a user name and password in the login window and presses Login.
void TypeLogin(LoginScreen* login, const QString& user, const QString& password);

// Logs in through the frame's login window as "admin" with the password,
// then closes the window.
void LogInToFrame(MainWindow& w, const QString& password = QStringLiteral("p"));

// Every entry of the frame's menu bar, menus inside menus included, in menu order.
QList<QAction*> MenuEntries(const MainWindow& w);

// Windows closed are gone from the frame.
void WindowsClosed();
