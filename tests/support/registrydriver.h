#pragma once
// Driving a registry window in tests: opening it active, typing into its
// fields with key presses, reading its list and the stored rows.

#include "platform/ui/registryscreen.h"
#include "support/fixture.h"

#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <memory>

// A shown and active registry window (its list read on that first activation).
std::unique_ptr<RegistryScreen> openRegistry(const RegistryConfig& config);

// The line edit of a field (the edit of an editable drop-down).
QLineEdit* fieldEdit(RegistryScreen& s, const QString& column);
// Key presses carrying the text, one character each (Thai included).
void keyText(QWidget* w, const QString& text);
// Empties the field and types the text into it (a text area takes it whole).
void typeInto(RegistryScreen& s, const QString& column, const QString& text);
// Presses Enter in the widget that has the focus; returns the widget that has it then.
QWidget* pressEnter();

// A column of the list in its order.
QStringList listed(RegistryScreen& s, const QString& column);
// The rows of a query, each row's values joined by '|'.
QStringList stored(const DataFolderFixture& f, const QString& sql);
// The command buttons enabled now, by objectName, in the order given.
QString enabledOf(RegistryScreen& s, const QStringList& names);

// Connections opened while it lives give up on a lock held elsewhere after
// a moment instead of the usual wait.
class ShortBusyWait {
public:
    ShortBusyWait();
    ~ShortBusyWait();
    ShortBusyWait(const ShortBusyWait&) = delete;
    ShortBusyWait& operator=(const ShortBusyWait&) = delete;
};

// Another workstation holding the write lock: a second connection in a
// write transaction, so that no other connection writes until it is
// released (when destroyed at the latest). On the embedded file the lock is
// exclusive and holds up readers too; a server's readers never wait.
class HeldLock {
public:
    explicit HeldLock(const DataFolderFixture& f);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool isHeld() const { return held_; }
    void release();

private:
    Connection other_;
    bool held_ = false;
};
