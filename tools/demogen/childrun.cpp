/*
 * Runs a program as a child process in a given folder and sends its standard output and error to a
 * temporary file. It then waits for the child with wait4 to collect the exit status and peak
 * resident memory, and reads the file back as the result's output.
 */
#include "demogen/childrun.h"

#include <QByteArray>
#include <QList>
#include <QTemporaryFile>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

ChildRun RunChild(const QString& folder, const QString& program, const QStringList& args, const char* password)
{
    ChildRun r;
    QTemporaryFile log;
    if (!log.open()) return r;
    const QByteArray path = program.toLocal8Bit();
    QList<QByteArray> argv{path};
    for (const QString& a : args) argv << a.toLocal8Bit();
    std::vector<char*> pointers;
    for (QByteArray& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const QByteArray where = folder.toLocal8Bit();
    const int out = log.handle();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // In the child, exit code 126 means it could not enter the folder or redirect its output;
        // 127 means execv failed.
        if (::chdir(where.constData()) != 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) ::_exit(126);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("VELINKA_PASSWORD", password, 1);
        ::execv(path.constData(), pointers.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // A failed fork or wait returns code -1, peakKb 0 and empty output.
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.peakKb = usage.ru_maxrss;
    log.seek(0);
    r.output = QString::fromUtf8(log.readAll()).trimmed();
    return r;
}
