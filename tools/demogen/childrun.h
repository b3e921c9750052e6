#pragma once
// The built program run as a child process, for the tools and tests that
// measure it from outside: its exit code, what it wrote and the peak of its
// resident memory.

#include <QString>
#include <QStringList>

struct ChildRun {
    int code = -1;
    long peakKb = 0; // the peak of its resident memory, as the kernel counted it (wait4)
    QString output;  // standard output and error, trimmed
};

// Runs program in folder, without a display (QT_QPA_PLATFORM offscreen) and
// with the password in VELINKA_PASSWORD, and waits for it.
ChildRun RunChild(const QString& folder, const QString& program, const QStringList& args, const char* password);
