#pragma once
// The program's command line, read before the application object is made.
//   velinka --help | -h      the usage and what each command does; exit 0
//   velinka --version        "velinka <version>"; exit 0
//   velinka print|export|maintain|migrate ...
//                            a command without the window: its arguments are
//                            its own and it reads them itself, but for
//                            "velinka <command> --help", its usage lines
//   velinka [Qt options]     the window; Qt's own window-system options
//                            (-platform NAME, -display NAME, -style NAME,
//                            -reverse ...) go on to Qt
// Anything else (a misspelt option or command) ends with exit 2 and the
// usage on standard error, before any window, display or data folder.

#include <QStringList>

#include <optional>

// The exit code when the command line is answered here (help, version, a
// mistake), written to standard output or error; nothing when the program
// goes on to a command or the window.
std::optional<int> AnswerCommandLine(const QStringList& arguments);

// The usage lines of every way to start the program, "usage: velinka ..."
// first, as --help and a mistake show them.
QString ProgramUsage();

// The usage lines of one command, "usage: velinka <command> ..." first.
QString CommandUsage(const QString& command);
