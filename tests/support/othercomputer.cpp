/*
 * Plays other computers on the shared database file with forked child processes. OtherComputer's
 * child registers as a user of the file and sleeps until it is killed. KilledMidSave's child
 * writes inside a transaction and kills itself before the commit.
 */
#include "support/othercomputer.h"

#include "data/audit.h"
#include "data/fileusers.h"

#include <QFile>
#include <QtGlobal>

#include <csignal>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

OtherComputer::OtherComputer(const QString& databaseFile)
{
    // The pipe makes the constructor wait until the child reports whether its FileUse was granted;
    // a refusal, or a child that dies first, ends the test.
    int ready[2];
    if (::pipe(ready) != 0) qFatal("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ready[0]);
        FileUse use(databaseFile, 0);
        const char granted = use.granted() ? '1' : '0';
        if (::write(ready[1], &granted, 1) != 1) ::_exit(1);
        // The child never returns to the test's code: it pauses until leave() sends SIGKILL, so it
        // holds the file for exactly that long.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char granted = 0;
    if (::read(ready[0], &granted, 1) != 1 || granted != '1') qFatal("the other computer could not use the file");
    ::close(ready[0]);
}

OtherComputer::~OtherComputer() { leave(); }

void OtherComputer::leave()
{
    // pid_ goes back to 0 once the child is reaped, so a second leave() and the destructor after
    // it do nothing.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
}

void KilledMidSave(const QString& databaseFile)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            ::_exit(2);
        RegisterAuditFunctions(db, nullptr); // the program's functions, as another computer's program has them
        // With a cache of 2 pages, the changed pages spill to the file before COMMIT, which never
        // comes; the 200 random bytes per customer make many pages change.
        sqlite3_exec(db,
                     "PRAGMA cache_size=2; BEGIN;"
                     " UPDATE customer SET CUST_NAME = CUST_NAME || ' แก้แล้ว', CUST_ADD1 = hex(randomblob(200));",
                     nullptr, nullptr, nullptr);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Only a death by signal shows the save was cut off; exit code 2 means the file could not be
    // opened, and 3 means the kill did not happen.
    if (!WIFSIGNALED(status)) qFatal("the saving process ended by itself");
}
