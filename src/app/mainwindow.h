#pragma once
// The frame of the program: the menu, and every screen as a child window.

#include "app/menupolicy.h"
#include "platform/ui/screenentry.h"

#include <QHash>
#include <QMainWindow>

#include <functional>

class QMdiArea;
class QMenu;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    using ScreenFactory = std::function<QWidget*()>;
    using Placement = ScreenPlacement;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // A menu entry (action objectName) opens a new window of a screen each
    // time it is chosen. Entries without a screen yet say so.
    void registerScreen(const QString& entry, ScreenFactory factory, Placement placement = Placement::Cascade);
    // Every entry of a subsystem's table of screens.
    void registerScreens(const QList<ScreenEntry>& entries);
    // Shows a window inside the frame (at topLeft when given); returns it.
    // The window ends up wholly inside the work area: one larger than the
    // area is made as small as the area, one placed partly off it is moved
    // in (after its screen placed itself while showing).
    QWidget* openChild(QWidget* w, const QPoint* topLeft = nullptr);
    // Opens the screen of a menu entry as choosing it does, when the entry
    // and every menu it lies in can be chosen now (else tells the user and
    // opens nothing); the new window, or nullptr.
    QWidget* openEntry(const QString& entry);
    // Whether choosing the menu entry opens a window (the login window, or
    // an entry with a screen).
    bool opensWindow(const QString& entry) const;

    QMdiArea* area() const { return area_; }
    // The part of the frame where child windows lie, in the coordinates of
    // the child windows' parent (the MDI area's viewport).
    QRect workArea() const;
    QAction* entry(const QString& objectName) const;
    QMenu* menu(const QString& objectName) const;
    void applyMenuState(MenuState state, int level = 0);
    // Whether a menu entry or menu can be chosen now.
    bool isEntryEnabled(const QString& objectName) const;

    void openLogin();
    void logoutFromMenu();

    // The status bar: the clinic, who is logged in at what level, and where
    // the data is (the file's path, or the server and database).
    void showWhereYouAre();

    // Exit without the two questions (the program ends after a test, or
    // after a failed start); the next close asks again.
    void setAskOnClose(bool ask) { askOnClose_ = ask; }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void buildMenu();
    void fitIntoWorkArea(class QMdiSubWindow* sub) const;
    QAction* add(QMenu* m, const char* name, const QString& caption);
    void choose(const QString& entry);
    QWidget* openScreen(const QString& entry);
    void openManual();

    QMdiArea* area_ = nullptr;
    struct {
        class QLabel* clinic = nullptr;
        class QLabel* user = nullptr;
        class QLabel* data = nullptr;
    } status_;
    struct Screen {
        ScreenFactory factory;
        Placement placement;
    };
    QHash<QString, Screen> screens_;
    bool askOnClose_ = true;
};

// The manual the help menu opens: clinic_book/index.html of the working
// folder (a clinic's own copy); without one, that of the program's folder
// (a build) or of <prefix>/share/velinka beside <prefix>/bin (installed).
// When there is none, the working folder's, which the error then names.
QString ManualIndexFile(const QString& workingFolder, const QString& programFolder);

// The questions of the exit sequence, and the backup it makes: the
// question names the files today's backup writes (startup.h:
// TodaysBackupFiles) and is answered Yes by default.
QString ExitQuestionText();
QString BackupQuestionText(const QStringList& files);
