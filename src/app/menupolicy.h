#pragma once
// Which menu entries are enabled: after start-up, after a login at each
// level, and after the two kinds of logout. Entries are named by the
// objectName of their action (menus by the objectName of the menu).

#include <QString>

enum class MenuState {
    StartedUp,        // after start-up
    LoggedOutInMenu,  // after Logout from the main menu
    LoggedIn,         // after a login attempt; the level decides (0 = failed)
    LoggedOutInWindow // after Logout in the login window
};

// What a state does to an entry: enables it, disables it, or leaves it as it was.
enum class MenuRule { Enable, Disable, Keep };
MenuRule MenuRuleFor(MenuState state, int level, const QString& entry);

// The menu an entry lies in (the objectName of its menu, "menuReports"),
// empty for a menu of the bar and for a name the menu does not have.
QString MenuOf(const QString& entry);

// Whether the entry can be chosen after a login at that level: it and
// every menu it lies in are enabled then. An entry the login leaves as it
// was is as the start-up left it. Headless commands ask this of the screen
// whose work they do.
bool EntryOpensAt(const QString& entry, int level);
