#include "app/headless.h"

#include "app/commandline.h"
#include "app/login.h"
#include "app/loginthrottle.h"
#include "app/maintenance.h"
#include "app/menupolicy.h"
#include "app/migrate.h"
#include "app/printables.h"
#include "app/sharedstate.h"
#include "app/startup.h"
#include "data/audit.h"
#include "data/connection.h"
#include "data/database.h"
#include "platform/print/exportcommand.h"
#include "platform/print/printcommand.h"
#include "platform/ui/failures.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// Who the command line names: --user NAME (or --user=NAME) taken out of
// the arguments, wherever it stands.
struct Named {
    QStringList args;        // the command's own, without --user
    QString user;            // empty when not given
    QString problem;         // a usage error
};

Named takeUser(const QStringList& args)
{
    Named n;
    bool given = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--password") || a.startsWith(QLatin1String("--password="))) {
            n.problem = QStringLiteral("ไม่รับรหัสผ่านในบรรทัดคำสั่ง (--password) เพราะผู้ใช้อื่นของเครื่องเห็นบรรทัดคำสั่งได้: "
                                       "ใส่รหัสผ่านในตัวแปร %1 หรือพิมพ์เมื่อโปรแกรมถาม")
                            .arg(QLatin1String(PasswordVariable));
            return n;
        }
        QString value;
        if (a == QLatin1String("--user")) {
            if (i + 1 >= args.size() || args.at(i + 1).trimmed().isEmpty()) {
                n.problem = QStringLiteral("--user ต้องตามด้วยชื่อผู้ใช้");
                return n;
            }
            value = args.at(++i);
        } else if (a.startsWith(QLatin1String("--user="))) {
            value = a.mid(7);
            if (value.trimmed().isEmpty()) {
                n.problem = QStringLiteral("--user ต้องตามด้วยชื่อผู้ใช้");
                return n;
            }
        } else {
            n.args << a;
            continue;
        }
        if (given) {
            n.problem = QStringLiteral("ตัวเลือก --user ซ้ำ: ใส่ครั้งเดียว");
            return n;
        }
        given = true;
        n.user = value.trimmed();
    }
    return n;
}

// The levels (1..5) at which the need is met, as "1, 2, 3".
QString levelsFor(const CommandNeed& need)
{
    if (need.entry.isEmpty()) return QStringLiteral("1");
    QStringList levels;
    for (int level = 1; level <= 5; ++level)
        if (EntryOpensAt(need.entry, level)) levels << QString::number(level);
    return levels.isEmpty() ? QStringLiteral("-") : levels.join(QStringLiteral(", "));
}

bool levelMeets(const CommandNeed& need, int level)
{
    return need.entry.isEmpty() ? level == 1 : EntryOpensAt(need.entry, level);
}

// Whether this process runs as the owner of the file.
bool ownsFile(const QString& file)
{
    const QFileInfo info(file);
    return info.exists() && info.ownerId() == uint(::geteuid());
}

// The door of one command: asked by the command once its options are read.
class Door {
public:
    Door(QString command, QString user, PasswordPrompt prompt, QTextStream& err)
        : command_(std::move(command)), user_(std::move(user)), prompt_(std::move(prompt)), err_(err)
    {
    }

    int operator()(const CommandNeed& need) const
    {
        if (user_.isEmpty())
            return refuse(QStringLiteral("ต้องเข้าระบบก่อน: ใส่ --user ชื่อผู้ใช้ (รหัสผ่านในตัวแปร %1 หรือพิมพ์เมื่อโปรแกรมถาม)")
                              .arg(QLatin1String(PasswordVariable)));
        const std::optional<QString> password = readPassword();
        if (!password)
            return refuse(QStringLiteral("ไม่มีรหัสผ่านของ %1: ตั้งตัวแปร %2 หรือสั่งจาก terminal เพื่อพิมพ์รหัสผ่าน")
                              .arg(user_, QLatin1String(PasswordVariable)));
        const bool owner = need.ownerWhenDamaged && !need.against.isServer() && ownsFile(need.against.file);
        bool noUsers = false;
        const DbResult<LoginResult> r = [&] {
            // Closed before the command runs: maintenance wants the file to itself.
            const Connection c(need.against);
            if (owner)
                if (const DbResult<bool> none = ReadHasNoUsers(c); none && *none) noUsers = true;
            return LogIn(c, user_, *password, 0);
        }();
        // A file nobody can log in to (too damaged to read its users, or
        // new and without any) is the owner's to mend or replace: the owner
        // could copy another file in its place all the same.
        if (owner && (noUsers || (!r && r.failure().kind == FailureKind::Damaged))) {
            err_ << "velinka " << command_ << ": "
                 << (noUsers ? QStringLiteral("แฟ้มข้อมูลยังไม่มีผู้ใช้ จึงทำต่อในฐานะเจ้าของแฟ้ม %1")
                             : QStringLiteral("อ่านรายชื่อผู้ใช้จากแฟ้มข้อมูลไม่ได้ (แฟ้มเสีย) จึงทำต่อในฐานะเจ้าของแฟ้ม %1"))
                        .arg(QDir::toNativeSeparators(need.against.file))
                 << "\n";
            err_.flush();
            return 0;
        }
        if (!r) {
            err_ << "velinka " << command_ << ": " << QStringLiteral("ตรวจชื่อผู้ใช้ไม่ได้ ไม่ได้ทำคำสั่ง: ")
                 << FailureMessage(r.failure()) << "\n";
            err_.flush();
            return 1;
        }
        if (r->waitSeconds > 0) return refuse(LoginWaitText(r->waitSeconds));
        // The same answer for a name that is not there and a wrong password.
        if (!r->found || !r->passwordOk) return refuse(QStringLiteral("ชื่อผู้ใช้หรือรหัสผ่านไม่ถูกต้อง"));
        if (!levelMeets(need, r->level))
            return refuse(QStringLiteral("ผู้ใช้ %1 ระดับ %2 ใช้คำสั่งนี้ไม่ได้: ต้องเป็นผู้ใช้ระดับ %3")
                              .arg(user_)
                              .arg(r->level)
                              .arg(levelsFor(need)));
        SharedState& s = shared();
        s.UserLevel = r->level;
        s.UserName = user_;
        SetAuditUser(user_);
        return 0;
    }

private:
    int refuse(const QString& why) const
    {
        err_ << "velinka " << command_ << ": " << why << QStringLiteral(" ไม่ได้ทำคำสั่ง") << "\n";
        err_.flush();
        return 3;
    }

    // The variable first (read once, and taken out of the environment so
    // that no program started from here inherits it), then the terminal.
    std::optional<QString> readPassword() const
    {
        if (qEnvironmentVariableIsSet(PasswordVariable)) {
            const QString password = qEnvironmentVariable(PasswordVariable);
            qunsetenv(PasswordVariable);
            return password;
        }
        return prompt_ ? prompt_(user_) : std::nullopt;
    }

    QString command_;
    QString user_;
    PasswordPrompt prompt_;
    QTextStream& err_;
};

int usageError(const QString& command, const QString& problem, QTextStream& err)
{
    err << "velinka " << command << ": " << problem << "\n" << CommandUsage(command);
    err.flush();
    return 2;
}

} // namespace

std::optional<QString> AskPasswordOnTerminal(const QString& user)
{
    if (::isatty(STDIN_FILENO) == 0) return std::nullopt;
    termios before{};
    if (::tcgetattr(STDIN_FILENO, &before) != 0) return std::nullopt;
    termios quiet = before;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL;
    {
        QTextStream err(stderr);
        err << QStringLiteral("รหัสผ่านของ %1: ").arg(user);
    }
    std::fflush(stderr);
    if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) != 0) return std::nullopt;
    std::string line;
    const bool read = static_cast<bool>(std::getline(std::cin, line));
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    if (!read) return std::nullopt;
    return QString::fromLocal8Bit(line.c_str());
}

int RunHeadlessCommand(const QString& workingFolder, const QString& command, const QStringList& arguments,
                       QTextStream& out, QTextStream& err, const PasswordPrompt& prompt)
{
    RegisterPrintableDocuments();
    const Named named = takeUser(arguments);
    if (!named.problem.isEmpty()) return usageError(command, named.problem, err);
    const QStringList& args = named.args;
    const CommandGate gate = Door(command, named.user, prompt, err);
    const bool listOnly = args.value(0) == QLatin1String("--list");
    if (command == QLatin1String("migrate")) {
        // Only the data folder: the database itself is what is being moved.
        SharedState& s = shared();
        const Attempt<QString> folder = ReadDataFolder(workingFolder);
        if (!folder) {
            err << "velinka migrate: " << RefusalMessage(folder.refusal()) << "\n";
            return 1;
        }
        s.DataFolder = *folder;
        s.DatabaseFile = s.DataFolder + QString::fromLatin1(DatabaseFileName);
        SetCurrentDatabase(s.DatabaseFile, s.Database);
        return RunMigrateCommand(args, out, err, gate);
    }
    // Maintenance reads the data folder itself: the file may be damaged,
    // missing, or about to be replaced.
    if (command == QLatin1String("maintain")) return RunMaintainCommand(workingFolder, args, out, err, gate);
    if (!listOnly)
        if (const AttemptStatus started = LoadStartup(workingFolder); !started) {
            err << "velinka " << command << ": " << RefusalMessage(started.refusal()) << "\n";
            return 1;
        }
    const int code = command == QLatin1String("export") ? runExportCommand(args, out, err, gate) : runPrintCommand(args, out, err, gate);
    // What was printed of a patient's record is written before the program ends.
    if (const DbStatus noted = WriteNotedAccesses(); !noted)
        err << "velinka " << command << ": " << FailureMessage(noted.failure()) << "\n";
    return code;
}
