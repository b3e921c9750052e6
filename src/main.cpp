#include "app/application.h"
#include "app/commandline.h"
#include "app/firstadmin.h"
#include "app/maintenance.h"
#include "app/mainwindow.h"
#include "app/migrate.h"
#include "app/printables.h"
#include "app/screens.h"
#include "app/sharedstate.h"
#include "app/smoke.h"
#include "app/startup.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/database.h"
#include "platform/print/exportcommand.h"
#include "platform/print/printcommand.h"
#include "platform/ui/failures.h"
#include "platform/ui/messageservice.h"

#include <QDir>
#include <QTextStream>

#include <cstring>

namespace {

// velinka print <document> [--key value ...] --pdf FILE, velinka export
// <name> [--key value ...] [--file FILE], velinka maintain
// compact|repair|check|check-numbers|create|restore FILE and velinka migrate
// --to-server|--to-file, on the data folder named by app_path.txt in the
// working folder; no window opens, and no database is ever made but by
// "maintain create".
int runHeadless(const QString& command, const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    RegisterPrintableDocuments();
    const bool listOnly = args.value(0) == QLatin1String("--list");
    if (command == QLatin1String("migrate")) {
        // Only the data folder: the database itself is what is being moved.
        SharedState& s = shared();
        const Attempt<QString> folder = ReadDataFolder(QDir::currentPath());
        if (!folder) {
            err << "velinka migrate: " << RefusalMessage(folder.refusal()) << "\n";
            return 1;
        }
        s.DataFolder = *folder;
        s.DatabaseFile = s.DataFolder + QString::fromLatin1(DatabaseFileName);
        SetCurrentDatabase(s.DatabaseFile, s.Database);
        return RunMigrateCommand(args, out, err);
    }
    // Maintenance reads the data folder itself: the file may be damaged,
    // missing, or about to be replaced.
    if (command == QLatin1String("maintain")) return RunMaintainCommand(QDir::currentPath(), args, out, err);
    if (!listOnly)
        if (const AttemptStatus started = LoadStartup(QDir::currentPath()); !started) {
            err << "velinka " << command << ": " << RefusalMessage(started.refusal()) << "\n";
            return 1;
        }
    const int code = command == QLatin1String("export") ? runExportCommand(args, out, err) : runPrintCommand(args, out, err);
    // What was printed of a patient's record is written before the program ends.
    if (const DbStatus noted = WriteNotedAccesses(); !noted)
        err << "velinka " << command << ": " << FailureMessage(noted.failure()) << "\n";
    return code;
}

} // namespace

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
        return runHeadless(QString::fromLocal8Bit(argv[1]), args);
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
