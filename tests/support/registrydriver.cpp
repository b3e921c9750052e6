/*
 * Drives a registry screen as a user would and reads back its state. The screen is opened and made
 * active, fields are typed into one key at a time, Enter goes to the focused widget, and listed
 * rows, stored rows and enabled widgets come back as text. ShortBusyWait shortens the connections'
 * busy timeout while it lives, and HeldLock keeps a write transaction open on a second connection
 * until it is released.
 */
#include "support/registrydriver.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

std::unique_ptr<RegistryScreen> openRegistry(const RegistryConfig& config)
{
    auto s = std::make_unique<RegistryScreen>(config);
    s->show();
    s->activateWindow();
    if (!QTest::qWaitForWindowActive(s.get())) qWarning("the registry window did not become active");
    return s;
}

QLineEdit* fieldEdit(RegistryScreen& s, const QString& column)
{
    QWidget* w = s.field(column);
    // An editable combo box is reached through its own line edit; a widget that is not a QLineEdit
    // gives null.
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->lineEdit();
    return qobject_cast<QLineEdit*>(w);
}

void keyText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        // Each character goes as a key press that carries only text, so the edit takes it as typed
        // input, not through setText.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void typeInto(RegistryScreen& s, const QString& column, const QString& text)
{
    // A multi-line field takes its text whole; only a line edit is cleared and then typed into.
    if (auto* rem = qobject_cast<QPlainTextEdit*>(s.field(column))) {
        rem->setPlainText(text);
        return;
    }
    QLineEdit* e = fieldEdit(s, column);
    if (!e) qFatal("no line edit for %s", qPrintable(column));
    e->clear();
    keyText(e, text);
}

QWidget* pressEnter()
{
    // Enter goes to whichever widget has focus, and the widget focused afterwards is returned, so
    // a test can see where Enter moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    return QApplication::focusWidget();
}

QStringList listed(RegistryScreen& s, const QString& column)
{
    QStringList values;
    for (int row = 0; row < s.rowCount(); ++row) values << s.listValue(row, column).toString();
    return values;
}

QStringList stored(const DataFolderFixture& f, const QString& sql)
{
    QSqlQuery q = f.db().query(sql);
    QStringList values;
    // A failing query gives the single value "query failed" instead of ending the test, so a
    // comparison shows it; otherwise each row's columns are joined by '|', as in "3|Ann".
    if (!exec(q)) return {QStringLiteral("query failed")};
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i) row << q.value(i).toString();
        values << row.join(QLatin1Char('|'));
    }
    return values;
}

QString enabledOf(RegistryScreen& s, const QStringList& names)
{
    QStringList on;
    for (const QString& name : names) {
        auto* w = s.findChild<QWidget*>(name);
        if (!w) qFatal("no widget %s", qPrintable(name));
        if (w->isEnabled()) on << name;
    }
    return on.join(QLatin1Char(' '));
}

// The busy timeout is 100 ms while the object lives, and goes back to Connection::BusyTimeoutMs
// when it is destroyed.
ShortBusyWait::ShortBusyWait() { Connection::setBusyTimeoutMs(100); }

ShortBusyWait::~ShortBusyWait() { Connection::setBusyTimeoutMs(Connection::BusyTimeoutMs); }

HeldLock::HeldLock(const DataFolderFixture& f) : other_(f.location())
{
    QSqlQuery q(other_.db());
    held_ = true;
    // The dialect's beginWrite statements run in order; after the first failure the rest are
    // skipped and held_ stays false.
    for (const QString& sql : other_.dialect().beginWrite()) held_ = held_ && q.exec(sql);
    if (!held_) qWarning("the lock could not be taken: %s", qPrintable(q.lastError().text()));
}

HeldLock::~HeldLock() { release(); }

void HeldLock::release()
{
    // Only a lock that is held is rolled back, so a second release(), or a release() after a
    // failed start, does nothing.
    if (!held_) return;
    QSqlQuery q(other_.db());
    if (!q.exec(QStringLiteral("ROLLBACK"))) qWarning("the lock could not be released: %s", qPrintable(q.lastError().text()));
    held_ = false;
}
