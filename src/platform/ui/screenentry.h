#pragma once
// A menu entry and the screen it opens. Each subsystem hands the start-up
// a table of these; app/ alone registers them with the main window.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Where a new window of the screen opens in the frame.
enum class ScreenPlacement { Cascade, Centred };

struct ScreenEntry {
    QString action;                    // the objectName of the menu entry
    std::function<QWidget*()> factory; // a new window each time the entry is chosen
    ScreenPlacement placement = ScreenPlacement::Cascade;
};
