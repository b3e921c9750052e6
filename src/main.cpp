#include "app/application.h"
#include "app/commandline.h"
#include "app/firstadmin.h"
#include "app/headless.h"
#include "app/mainwindow.h"
#include "app/screens.h"
#include "app/smoke.h"
#include "app/startup.h"
#include "data/connection.h"
#include "data/database.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"

#include <QDir>
#include <QTextStream>

#include <cstring>

int main(int argc, char** argv)
{
    // --help, --version and a mistyped command line are answered here,
    // before any window, display or data folder.
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (const std::optional<int> answered = AnswerCommandLine(arguments)) return *answered;

    const bool headless = argc > 1 && (std::strcmp(argv[1], "print") == 0 || std::strcmp(argv[1], "export") == 0 ||
                                       std::strcmp(argv[1], "maintain") == 0 || std::strcmp(argv[1], "migrate") == 0);
    if (headless && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    // A headless command's arguments are its own: Qt is given none of them,
    // or it would take --name, -platform, -reverse ... for itself.
    int qtArgc = headless ? 1 : argc;
    VelinkaApplication app(qtArgc, argv);
    SetUpFonts();
    if (headless) {
        QStringList args;
        for (int i = 2; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
        QTextStream out(stdout);
        QTextStream err(stderr);
        return RunHeadlessCommand(QDir::currentPath(), QString::fromLocal8Bit(argv[1]), args, out, err);
    }

    MainWindow w;
    RegisterScreens(w);
    w.showMaximized();
    SmokeRun smoke(w);

    // A database is made only where the user says so, naming its place.
    const auto confirm = [](const QString& question) { return messages().question(question); };
    if (const AttemptStatus started = LoadStartup(QDir::currentPath(), confirm); !started) {
        TellRefusal(started.refusal());
    } else {
        Connection c;
        const DbResult<bool> noUsers = ReadHasNoUsers(c);
        if (!noUsers) {
            TellFailure(noUsers.failure());
        } else if (*noUsers) {
            FirstAdminDialog first(c, &w);
            first.exec();
        }
        // The day starts at the login.
        w.openLogin();
    }
    return smoke.ended() ? 0 : app.exec();
}
