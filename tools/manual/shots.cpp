#include "shots.h"

#include "book.h"

#include "app/firstadmin.h"
#include "app/login.h"
#include "app/mainwindow.h"
#include "app/screens.h"
#include "app/startup.h"
#include "data/connection.h"
#include "data/database.h"
#include "demogen/demodata.h"
#include "platform/ui/messageservice.h"
#include "visit/visitscreen.h"
#include "platform/ui/failures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPixmap>
#include <QSettings>
#include <QTabWidget>
#include <QTextStream>

#include <functional>

namespace {

// The screen size the program is made for.
const QSize frameSize(1366, 768);

// Lets shown windows lay themselves out and paint, and closed ones go.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

template <typename T> T* named(QWidget* in, const char* name)
{
    return in ? in->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

class Camera {
public:
    Camera(const ShotOptions& options, ScriptedMessageService& messages) : options_(options), messages_(messages) {}

    // Writes images/<name>.png of the widget as it is drawn now. The
    // messages the program showed since the last picture are problems: a
    // picture shows a screen at work, not a complaint.
    void take(const QString& name, QWidget* widget, const QString& what)
    {
        settle();
        noteMessages(name);
        if (!widget) {
            problems << QStringLiteral("%1: nothing to take a picture of (%2)").arg(name, what);
            return;
        }
        QImage image = widget->grab().toImage();
        if (!LooksDrawn(image)) problems << QStringLiteral("%1: the picture of %2 is blank").arg(name, what);
        image.setText(QString::fromLatin1(BuildStampKey), options_.stamp);
        image.setText(QString::fromLatin1(ScreenKey), what);
        const QString file = QDir(options_.imagesFolder).filePath(name + QStringLiteral(".png"));
        if (!image.save(file, "PNG")) {
            problems << QStringLiteral("%1: cannot write %2").arg(name, file);
            return;
        }
        QTextStream(stdout) << "  images/" << name << ".png  " << image.width() << "x" << image.height() << "  "
                            << what << "\n";
    }

    void noteMessages(const QString& name)
    {
        for (const ScriptedMessageService::Entry& e : std::as_const(messages_.entries))
            problems << QStringLiteral("%1: the program said \"%2\"").arg(name, e.text);
        messages_.clear();
    }

    QStringList problems;

private:
    const ShotOptions& options_;
    ScriptedMessageService& messages_;
};

// The new child window a menu entry opened, or nullptr.
QWidget* openEntry(MainWindow& w, const char* entry, QStringList& problems)
{
    const QString name = QString::fromLatin1(entry);
    QAction* a = w.entry(name);
    if (!a || !w.isEntryEnabled(name)) {
        problems << QStringLiteral("%1: the menu entry is missing or disabled").arg(name);
        return nullptr;
    }
    const QList<QMdiSubWindow*> before = w.area()->subWindowList();
    a->trigger();
    settle();
    for (QMdiSubWindow* sub : w.area()->subWindowList())
        if (!before.contains(sub)) return sub->widget();
    problems << QStringLiteral("%1: no window opened").arg(name);
    return nullptr;
}

// Closes every window but the frame: previews and child windows; an entry
// a picture left under way is dropped (the question whether to is
// answered yes). What the windows say as they close (the settings screens
// remind that a change takes effect at the next start) belongs to no
// picture and is forgotten.
void closeAllBut(MainWindow& w, ScriptedMessageService& messages)
{
    for (int i = 0; i < 8; ++i) messages.answer(true);
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t != &w && t->isVisible()) t->close();
    w.area()->closeAllSubWindows();
    settle();
    messages.answers.clear();
    messages.clear();
}

// Types into a field of a window, as a user would before the picture.
void type(QWidget* window, const char* field, const QString& text, QStringList& problems)
{
    auto* e = named<QLineEdit>(window, field);
    if (!e) {
        problems << QStringLiteral("%1: no field %2").arg(window ? window->objectName() : QStringLiteral("?"),
                                                          QString::fromLatin1(field));
        return;
    }
    e->setText(text);
}

void click(QWidget* screen, const char* button, QStringList& problems)
{
    auto* b = named<QAbstractButton>(screen, button);
    if (!b) {
        problems << QStringLiteral("%1: no button %2").arg(screen ? screen->objectName() : QStringLiteral("?"),
                                                           QString::fromLatin1(button));
        return;
    }
    b->click();
    settle();
}

// The window that opened last beside the frame (a print preview).
QWidget* newestTopLevel(const MainWindow& w, const QWidgetList& before)
{
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t != &w && t->isVisible() && !before.contains(t) && !qobject_cast<QMenu*>(t)) return t;
    return nullptr;
}

// The first start of a new data folder: the dialog that asks for the first administrator.
void firstAdministrator(Camera& camera, const QString& folder)
{
    const QString file = QDir(folder).filePath(QString::fromLatin1(DatabaseFileName));
    const AttemptStatus made = QDir().mkpath(folder) ? CreateOrUpgradeDatabase(file) : AttemptStatus(Refused(folder));
    if (!made) {
        camera.problems << QStringLiteral("first-admin: cannot make a new database: %1").arg(made.refusal().text);
        return;
    }
    Connection c(file);
    FirstAdminDialog dialog(c);
    type(&dialog, "edName", QStringLiteral("คุณสมศรี ใจดี"), camera.problems);
    type(&dialog, "edUserName", QStringLiteral("somsri"), camera.problems);
    dialog.show();
    camera.take(QStringLiteral("first-admin"), &dialog, dialog.windowTitle());
    dialog.close();
    settle();
}

struct Shot {
    const char* name;  // images/<name>.png
    const char* entry; // the menu entry that opens the screen
    // What is done on the screen before the picture; returns the window to
    // take when it is not the frame (a preview), else nullptr.
    std::function<QWidget*(MainWindow&, QWidget* screen, QStringList& problems)> then;
    bool wholeFrame = true; // the frame with the window in it, else the child window alone
};

QWidget* process(MainWindow&, QWidget* screen, QStringList& problems)
{
    click(screen, "btnProcess", problems);
    return nullptr;
}

// The print preview a button of the screen opens, at a size for the page.
QWidget* previewOf(MainWindow& w, QWidget* screen, const char* button, QStringList& problems)
{
    const QWidgetList before = QApplication::topLevelWidgets();
    click(screen, button, problems);
    QWidget* preview = newestTopLevel(w, before);
    if (!preview) {
        problems << QStringLiteral("%1: %2 opened no preview").arg(screen->objectName(), QString::fromLatin1(button));
        return nullptr;
    }
    preview->resize(1000, 700);
    return preview;
}

// The drug-label panel of the visit screen with the visit's two lines on
// positions 1 and 2 of the sheet.
QWidget* labelsChosen(QWidget* screen, QStringList& problems)
{
    auto* visit = qobject_cast<VisitScreen*>(screen);
    if (!visit) {
        problems << QStringLiteral("drug labels: not the visit screen");
        return nullptr;
    }
    click(screen, "btnLabels", problems);
    for (int line = 0; line < 2; ++line) {
        visit->selectLabelLine(line);
        visit->tickLabel(line + 1, true);
    }
    settle();
    return visit;
}

QList<Shot> shots()
{
    const bool window = false; // the child window alone
    return {
        {"business", "actBusiness", nullptr, window},
        {"settings", "actSettings", nullptr},
        {"customers", "actCustomer", nullptr},
        {"customers-search", "actCustomer",
         [](MainWindow&, QWidget* screen, QStringList& problems) -> QWidget* {
             click(screen, "btnSearch", problems);
             return nullptr;
         }},
        {"visit", "actVisit", nullptr},
        {"visit-patient", "actVisit",
         [](MainWindow&, QWidget* screen, QStringList& problems) -> QWidget* {
             click(screen, "btnAdd", problems);
             return nullptr;
         }},
        {"visit-line", "actVisit",
         [](MainWindow&, QWidget* screen, QStringList& problems) -> QWidget* {
             click(screen, "btnLineAdd", problems);
             return nullptr;
         }},
        {"drug-labels", "actVisit",
         [](MainWindow&, QWidget* screen, QStringList& problems) -> QWidget* {
             labelsChosen(screen, problems);
             return nullptr;
         }},
        {"drug-label-sheet", "actVisit",
         [](MainWindow& w, QWidget* screen, QStringList& problems) -> QWidget* {
             if (!labelsChosen(screen, problems)) return nullptr;
             return previewOf(w, screen, "btnLabelPrint", problems);
         }},
        {"receipt", "actVisit",
         [](MainWindow& w, QWidget* screen, QStringList& problems) -> QWidget* {
             return previewOf(w, screen, "btnReceipt", problems);
         }},
        {"stock-in", "actStockIn", nullptr},
        {"items", "actItems", nullptr},
        {"debtors", "actDebtors", process},
        {"creditors", "actCreditors", process, window},
        {"income", "actIncome", process, window},
        {"treatments", "actTreatSummary", process, window},
        {"drug-use", "actDrugUse", process},
        {"reorder", "actReorder",
         [](MainWindow& w, QWidget* screen, QStringList& problems) -> QWidget* {
             return previewOf(w, screen, "btnReport", problems);
         }},
        {"dashboard", "actDashboard", nullptr},
        {"barcode", "actBarcode", nullptr},
        {"barcode-sheet", "actBarcode",
         [](MainWindow&, QWidget* screen, QStringList& problems) -> QWidget* {
             auto* pages = screen->findChild<QTabWidget*>();
             if (!pages) problems << QStringLiteral("barcode: no pages");
             else pages->setCurrentIndex(1); // the A4 sheet
             return nullptr;
         }},
        {"customer-labels", "actCustomerLabels", nullptr, window},
        {"maintenance", "actRepair", nullptr, window},
        {"number-check", "actDocCheck", nullptr, window},
    };
}

} // namespace

QStringList TakeScreenshots(const ShotOptions& options)
{
    ScriptedMessageService messages;
    Camera camera(options, messages);

    // A working folder as an installed program has it: app_path.txt naming
    // the data folder, the demo clinic's database in it.
    const QDir work(options.workFolder);
    // The windows open as the program opens them, not where a user of this
    // computer left them.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, work.filePath(QStringLiteral("settings")));
    const QString dataFolder = work.filePath(QStringLiteral("data")) + QLatin1Char('/');
    DemoOptions demo;
    demo.months = options.months;
    QString error;
    if (!GenerateDemoData(dataFolder, demo, &error)) return {QStringLiteral("cannot make the demo data: %1").arg(error)};
    QFile appPath(work.filePath(QString::fromLatin1(AppPathFileName)));
    if (!appPath.open(QIODevice::WriteOnly) || appPath.write(dataFolder.toUtf8()) < 0)
        return {QStringLiteral("cannot write %1").arg(appPath.fileName())};
    appPath.close();
    QDir::setCurrent(work.path());

    firstAdministrator(camera, work.filePath(QStringLiteral("fresh")));

    if (const AttemptStatus started = LoadStartup(work.path()); !started)
        return camera.problems << QStringLiteral("start-up: %1").arg(RefusalMessage(started.refusal()));
    MainWindow w;
    w.setAskOnClose(false);
    RegisterScreens(w);
    w.resize(frameSize);
    w.show();
    settle();

    // Login as the demo's administrator: the window then shows the users' panel.
    w.openLogin();
    settle();
    auto* login = w.findChildren<LoginScreen*>().value(0);
    if (!login) return camera.problems << QStringLiteral("login: no login window");
    type(login, "edUser", QString::fromLatin1(DemoAdminUser), camera.problems);
    type(login, "edPassword", QString::fromLatin1(DemoAdminPassword), camera.problems);
    click(login, "btnLogin", camera.problems);
    camera.take(QStringLiteral("login"), login->parentWidget(), login->windowTitle());
    click(login, "btnEnter", camera.problems);
    closeAllBut(w, messages);

    // The list menu as it opens.
    if (QMenu* list = w.menu(QStringLiteral("menuList"))) {
        list->popup(w.mapToGlobal(QPoint(0, 0)));
        camera.take(QStringLiteral("menu-list"), list, list->title());
        list->hide();
        settle();
    }

    for (const Shot& shot : shots()) {
        QWidget* screen = openEntry(w, shot.entry, camera.problems);
        if (!screen) continue;
        QWidget* other = shot.then ? shot.then(w, screen, camera.problems) : nullptr;
        const QString what = (other ? other : screen)->windowTitle().trimmed();
        QWidget* target = other ? other : shot.wholeFrame ? static_cast<QWidget*>(&w) : screen->parentWidget();
        camera.take(QString::fromLatin1(shot.name), target, what);
        closeAllBut(w, messages);
        if (!w.area()->subWindowList().isEmpty())
            camera.problems << QStringLiteral("%1: the window did not close").arg(QString::fromLatin1(shot.name));
    }
    return camera.problems;
}
