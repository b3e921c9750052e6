#pragma once
// The commands that run without a window (velinka print, export, maintain,
// migrate), each behind the same door as the login window: the person
// names themself with --user NAME and gives the password in the variable
// VELINKA_PASSWORD, or types it on the terminal when the command runs on
// one; never on the command line, where every user of the computer could
// read it. The login is the window's (LogIn: the same lookup, the same
// waits after failures); the user's level must open the screen whose work
// the command does, and maintenance and migration are the administrators'
// (level 1). "--list", "--help" and "maintain create" (a new database has
// no users yet) need no login.
//
// Exit codes: 0 done, 1 not done (the reason on standard error), 2 a usage
// error, 3 refused at the door (no --user, no password, a wrong name or
// password, a wait after failures, a level too low); a refused command
// writes nothing.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QTextStream;

// The variable the password is read from.
inline constexpr const char* PasswordVariable = "VELINKA_PASSWORD";

// Asks the person for the password of the user; nothing when there is no
// terminal to ask on.
using PasswordPrompt = std::function<std::optional<QString>(const QString& user)>;
// Asks on the terminal of standard input, without echo (prompt on standard
// error); nothing when standard input is no terminal.
std::optional<QString> AskPasswordOnTerminal(const QString& user);

// Runs "velinka <command> <args>" in the working folder (whose
// app_path.txt names the data folder).
int RunHeadlessCommand(const QString& workingFolder, const QString& command, const QStringList& args, QTextStream& out,
                       QTextStream& err, const PasswordPrompt& prompt = AskPasswordOnTerminal);
