#include "app/smoke.h"

#include "app/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

SmokeRun::SmokeRun(MainWindow& frame) : frame_(frame)
{
    if (qEnvironmentVariableIsEmpty("VELINKA_SMOKE")) return;
    // A timer of no delay runs in the first event loop that turns, the
    // main one or that of a dialog shown before it.
    QTimer::singleShot(0, &frame_, [this] { report(); });
}

void SmokeRun::report()
{
    QWidget* waiting = QApplication::activeModalWidget();
    if (!waiting) waiting = &frame_;
    QTextStream out(stdout);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || qobject_cast<QMenu*>(w)) continue;
        // A window by its name (the first-administrator dialog's "TFirstAdmin"), else by its class.
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
        out << "velinka: shown " << name << " \"" << w->windowTitle().trimmed() << "\""
            << (w == waiting ? " (waiting)" : "");
        // A message says why the start went no further.
        if (const auto* box = qobject_cast<QMessageBox*>(w)) out << ": " << box->text().simplified();
        out << "\n";
    }
    // The windows open inside the frame (the login the day starts on).
    if (frame_.isVisible())
        for (const QMdiSubWindow* sub : frame_.area()->subWindowList()) {
            const QWidget* w = sub->widget();
            if (!w || !sub->isVisible()) continue;
            out << "velinka: shown " << w->objectName() << " \"" << w->windowTitle().trimmed() << "\" in the frame\n";
        }
    out << "velinka: manual " << ManualIndexFile(QDir::currentPath(), QCoreApplication::applicationDirPath()) << "\n";
    out.flush();
    frame_.setAskOnClose(false);
    ended_ = true;
    // Leaves every loop that turns: a dialog's, then the main one is not entered.
    QCoreApplication::exit(0);
}
