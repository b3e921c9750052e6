#pragma once
// A screen that opens another screen (a dashboard's bar opening the report
// it sums up) does it as the main menu does: by the menu entry, so that the
// entry's level rules apply and the window lands in the frame like any
// other. The frame installs the opener; without one nothing opens.

#include <QString>

#include <functional>

class QWidget;

// Opens a new window of the screen of a main-menu entry (the objectName of
// its action) when the user may choose that entry now; the window, or
// nullptr when the entry may not be chosen (the opener tells the user why).
using ScreenOpener = std::function<QWidget*(const QString& entry)>;

// The frame's opener; an empty one removes it.
void SetScreenOpener(ScreenOpener opener);
QWidget* OpenScreenOf(const QString& entry);
