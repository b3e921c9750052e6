#pragma once
// Finding a screen's widgets by objectName, for tests that drive screens.

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// The child of that name; one on a page not made yet is made with the
// screen's pages (LazyPage); a missing one ends the test program with its name.
QObject* requireChild(const QWidget* screen, const QString& name, const QMetaObject& type);

template <typename T> T* child(const QWidget* screen, const QString& name)
{
    return static_cast<T*>(requireChild(screen, name, T::staticMetaObject));
}
template <typename T> T* child(const QWidget* screen, const char* name) { return child<T>(screen, QString::fromLatin1(name)); }
template <typename T> T* child(const QWidget& screen, const char* name) { return child<T>(&screen, name); }

inline QLineEdit* lineEdit(const QWidget* screen, const char* name) { return child<QLineEdit>(screen, name); }
inline QPushButton* pushButton(const QWidget* screen, const char* name) { return child<QPushButton>(screen, name); }
inline void click(const QWidget* screen, const char* name) { pushButton(screen, name)->click(); }
inline QPushButton* pushButton(const QWidget& screen, const char* name) { return pushButton(&screen, name); }
inline void click(const QWidget& screen, const char* name) { click(&screen, name); }

// Keys on the item search of a line panel, step by step, as a user presses
// them: "pick TEXT" empties the search text, types TEXT and presses Enter;
// "type TEXT" does the same without Enter; "name" and "code" click the
// search choice; "save" runs save (the panel's save button, or the screen's
// save where that button may be disabled).
struct ItemSearchNames {
    const char* search = "edItemSearch";
    const char* byName = "rbItemByName";
    const char* byCode = "rbItemByCode";
};
void RunItemSearchSteps(QWidget* screen, const QStringList& steps, const std::function<void()>& save,
                        const ItemSearchNames& names = {});
