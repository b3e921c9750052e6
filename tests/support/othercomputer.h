#pragma once
// What other computers do to a shared database file, each in a process of
// its own (record locks belong to a process): have the program open, or be
// killed in the middle of a save.

#include <QString>

#include <sys/types.h>

// Another computer with the program open on the file, doing nothing: a
// process counted among the file's users until it leaves (or the object
// goes).
class OtherComputer {
public:
    explicit OtherComputer(const QString& databaseFile);
    ~OtherComputer();
    OtherComputer(const OtherComputer&) = delete;
    OtherComputer& operator=(const OtherComputer&) = delete;

    void leave();

private:
    pid_t pid_ = 0;
};

// A computer killed in the middle of a save: a process that changes every
// customer in one transaction with a cache so small that the changed pages
// reach the file before the commit, and is killed (SIGKILL) before it
// commits. It leaves the file half written and its hot journal beside it.
void KilledMidSave(const QString& databaseFile);
