#pragma once
// The size and place of a child window of the frame: as large as its
// screen wants within the frame's work area (a window with grids as wide as
// their columns want and as tall as the area), and, once the user moved or
// sized it, where the user left it the last time a window of that screen
// closed. The places are kept per screen (the window's object name) in the
// program's settings (QSettings of the application's organisation and
// name, ini format); a program without a name keeps none.

class QMdiSubWindow;
class QRect;
class QString;

// Sizes a child window that has just been shown for a work area, and
// keeps it sized as its screen changes: never narrower or shorter than its
// screen's layout needs (a run that shows further commands widens it);
// until the user sizes it, as large as the screen would like, and a window
// with fitted grids (gridlayout.h) as tall as the area and wide enough for
// their columns' natural widths (a run that fills a grid widens it); never
// larger than the area, and moved back inside it.
void SizeChildWindow(QMdiSubWindow* sub, const QRect& area);

// Puts the window where the last window of its screen was left; false when
// none was kept. The caller then keeps it inside the work area.
bool RestoreChildWindowPlace(QMdiSubWindow* sub);
// Called once the window is placed: from now on, a move or a size that the
// program does not make is the user's, and a window the user placed (or
// that was put back where the user left one) keeps its size and place
// when it closes. A window the user left as it opened keeps nothing.
void RememberChildWindowPlace(QMdiSubWindow* sub);

// The settings key of a screen's kept place.
QString ChildWindowPlaceKey(const QString& screenName);
