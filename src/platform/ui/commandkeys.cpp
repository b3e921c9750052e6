/*
 * Gives command buttons keyboard keys chosen by their object names. Each button gets a window-wide
 * QShortcut that clicks it, and the key is added to its tooltip. Dynamic properties record which
 * key a button holds and which widgets have had their keys handed out, so nothing is given twice
 * and pages created later can check whether their screen was keyed.
 */
#include "platform/ui/commandkeys.h"

#include <QAbstractButton>
#include <QHash>
#include <QShortcut>
#include <QVariant>
#include <QWidget>

namespace {

const char* const KeyProperty = "velinkaCommandKey";
const char* const KeyedProperty = "velinkaCommandKeysGiven";

} // namespace

QKeySequence CommandKey(const QString& buttonName)
{
    // Several button names share one key. For example, btnAdd, btnPatientAdd and btnLabAdd all
    // take F2.
    static const QHash<QString, QKeySequence> keys = {
        {QStringLiteral("btnAdd"), QKeySequence(Qt::Key_F2)},
        {QStringLiteral("btnPatientAdd"), QKeySequence(Qt::Key_F2)},
        {QStringLiteral("btnLabAdd"), QKeySequence(Qt::Key_F2)},
        {QStringLiteral("btnSearch"), QKeySequence(Qt::Key_F3)},
        {QStringLiteral("btnFind"), QKeySequence(Qt::Key_F3)},
        {QStringLiteral("btnRefresh"), QKeySequence(Qt::Key_F5)},
        {QStringLiteral("btnProcess"), QKeySequence(Qt::Key_F5)},
        {QStringLiteral("btnItemsRefresh"), QKeySequence(Qt::Key_F5)},
        {QStringLiteral("btnSave"), QKeySequence(Qt::Key_F9)},
        {QStringLiteral("btnLineSave"), QKeySequence(Qt::Key_F9)},
        {QStringLiteral("btnLabSave"), QKeySequence(Qt::Key_F9)},
        {QStringLiteral("btnAppSave"), QKeySequence(Qt::Key_F9)},
        {QStringLiteral("btnPrint"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QStringLiteral("btnPrintReport"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QStringLiteral("btnReport"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QStringLiteral("btnLabPrint"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QStringLiteral("btnLabelPrint"), QKeySequence(Qt::CTRL | Qt::Key_P)},
        {QStringLiteral("btnPrior"), QKeySequence(Qt::Key_PageUp)},
        {QStringLiteral("btnNext"), QKeySequence(Qt::Key_PageDown)},
        {QStringLiteral("btnFirst"), QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
        {QStringLiteral("btnLast"), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
        {QStringLiteral("btnLineAdd"), QKeySequence(Qt::Key_Insert)},
    };
    // A name not in the table gives an empty QKeySequence, and GiveKey then does nothing.
    return keys.value(buttonName);
}

void GiveKey(QAbstractButton* button, const QKeySequence& key)
{
    // The first key a button is given stays its key. Calling GiveCommandKeys again on the same
    // screen adds no second shortcut.
    if (key.isEmpty() || !KeyOf(button).isEmpty()) return;
    button->setProperty(KeyProperty, QVariant::fromValue(key));
    // The shortcut belongs to the button: it is live only while the button
    // is shown and enabled, and in a child window of the frame only while
    // that window has the focus.
    auto* shortcut = new QShortcut(key, button);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        // Only a visible and enabled button is clicked, so two buttons sharing a key in one window
        // press whichever of them is showing.
        if (button->isVisible() && button->isEnabled()) button->click();
    });
    QString caption = button->toolTip();
    // Without a tooltip, the caption is the button text with its mnemonic ampersands removed. For
    // example, "&Save" with F9 becomes "Save (F9)", and a button with neither shows just the key
    // name.
    if (caption.isEmpty()) caption = button->text().remove(QLatin1Char('&')).trimmed();
    const QString name = key.toString(QKeySequence::NativeText);
    button->setToolTip(caption.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(caption, name));
}

void GiveCommandKeys(QWidget* screen)
{
    if (!screen) return;
    // The mark goes on the screen itself, so HasCommandKeys on any widget inside it finds the mark
    // by walking up.
    screen->setProperty(KeyedProperty, true);
    // findChildren searches all descendants, so buttons on nested pages and panels are keyed too.
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
        GiveKey(b, CommandKey(b->objectName()));
}

bool HasCommandKeys(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (w->property(KeyedProperty).toBool()) return true;
    return false;
}

QKeySequence KeyOf(const QAbstractButton* button)
{
    // An unkeyed button has no property, so the invalid QVariant converts to an empty key
    // sequence.
    return button->property(KeyProperty).value<QKeySequence>();
}
