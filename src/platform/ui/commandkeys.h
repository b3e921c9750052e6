#pragma once
// Keys for the common commands that work on any keyboard layout (the Alt
// mnemonics of Thai captions need the Thai layout): F2 add, F3 search, F5
// refresh or run, F9 save, Ctrl+P print, Page Up / Page Down the previous
// and next record, Ctrl+Page Up / Ctrl+Page Down the first and last, Insert a new
// line. A key presses its button only while the button can be seen and
// pressed in the window that has the focus, so the same key serves the
// command of whichever page or panel is showing. The key is shown in the
// button's tooltip.

#include <QKeySequence>
#include <QString>

class QAbstractButton;
class QWidget;

// The key of a command button, by its object name; empty for none.
QKeySequence CommandKey(const QString& buttonName);

// Gives the button the key (and its tooltip the key's name); a button that
// has a key from here keeps it.
void GiveKey(QAbstractButton* button, const QKeySequence& key);

// Gives every command button of a screen its key (CommandKey).
void GiveCommandKeys(QWidget* screen);
// Whether the widget's screen (the widget or one it is inside) was given
// its keys: a page made later in it takes them too.
bool HasCommandKeys(const QWidget* w);

// The key a button was given, empty when none.
QKeySequence KeyOf(const QAbstractButton* button);
