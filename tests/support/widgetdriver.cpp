/*
 * Finds a screen's child widgets by objectName and type, building any lazily made pages after a
 * first miss. It also replays item-search steps on a line panel through those lookups and
 * simulated key presses. Each step splits at its first blank into a word and the rest, so "pick AB
 * CD" types "AB CD" and then presses Enter. An unknown word ends the test program.
 */
#include "support/widgetdriver.h"

#include "support/registrydriver.h"

#include "platform/ui/lazypage.h"

#include <QRadioButton>
#include <QTest>

namespace {

QObject* findTyped(const QWidget* screen, const QString& name, const QMetaObject& type)
{
    // findChildren searches the whole tree. The first object of that name whose meta-object casts
    // to the type wins, so a widget with the same name but another type is passed over.
    for (QObject* o : screen->findChildren<QObject*>(name))
        if (type.cast(o)) return o;
    return nullptr;
}

} // namespace

QObject* requireChild(const QWidget* screen, const QString& name, const QMetaObject& type)
{
    if (QObject* o = findTyped(screen, name, type)) return o;
    // On a page not made yet: made now, as opening it would.
    BuildLazyPages(screen);
    if (QObject* o = findTyped(screen, name, type)) return o;
    qFatal("no %s named %s", type.className(), qPrintable(name));
    return nullptr;
}

void RunItemSearchSteps(QWidget* screen, const QStringList& steps, const std::function<void()>& save,
                        const ItemSearchNames& names)
{
    QLineEdit* search = child<QLineEdit>(screen, names.search);
    for (const QString& step : steps) {
        const QString word = step.section(QLatin1Char(' '), 0, 0);
        const QString text = step.section(QLatin1Char(' '), 1);
        if (word == QLatin1String("pick") || word == QLatin1String("type")) {
            search->setFocus(Qt::OtherFocusReason);
            search->clear();
            keyText(search, text);
            if (word == QLatin1String("pick")) QTest::keyClick(search, Qt::Key_Return);
        } else if (word == QLatin1String("name")) {
            child<QRadioButton>(screen, names.byName)->click();
        } else if (word == QLatin1String("code")) {
            child<QRadioButton>(screen, names.byCode)->click();
        } else if (word == QLatin1String("save")) {
            save();
        } else {
            qFatal("no step %s", qPrintable(step));
        }
    }
}
