#pragma once
// Work that can take long (a PDF of many pages, a backup, a compact, a
// restore, moving a clinic to a server) tells how far it is and asks, at
// every step, whether the person waiting wants it to stop. The work takes a
// Progress* (none: nothing watches and nothing stops it); it may run on any
// thread. What watches it reads state() (the progress dialog, from the
// interface thread) or is called at every report (the command line prints
// it; tests cancel at a chosen point). Work that was asked to stop leaves
// nothing half-written and is refused with StoppedText().

#include "data/attempt.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>

class Progress {
public:
    // Called on the working thread after each step() and report().
    using Observer = std::function<void(const Progress&)>;

    Progress() = default;
    explicit Progress(Observer observer) : observer_(std::move(observer)) {}
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // What is being done now, in Thai words (shown above the bar); the
    // count starts again from nothing of an unknown total.
    void step(const QString& text);
    // How much of the current step is done; a total of 0 is not known.
    void report(qint64 done, qint64 total);

    // Asked to stop (from any thread, a signal handler too).
    void cancel() { cancelled_.store(true); }
    bool cancelled() const { return cancelled_.load(); }

    struct State {
        QString text;
        qint64 done = 0;
        qint64 total = 0;
    };
    State state() const;

private:
    Observer observer_;
    mutable QMutex mutex_;
    State state_;
    std::atomic<bool> cancelled_{false};
};

// Whether the work was asked to stop (false without a Progress).
inline bool Cancelled(const Progress* p) { return p && p->cancelled(); }
inline void ProgressStep(Progress* p, const QString& text)
{
    if (p) p->step(text);
}
inline void ProgressReport(Progress* p, qint64 done, qint64 total)
{
    if (p) p->report(done, total);
}

// The words of work stopped at the user's request, and the refusal it
// gives; IsCancelled tells such a refusal from a failure (nothing to report
// as an error: the person asked for it).
QString StoppedText();
DbFailure CancelledFailure();
Refusal CancelledRefusal();
bool IsCancelled(const DbFailure& f);
bool IsCancelled(const Refusal& r);

// A byte count as a person reads it: "512 ไบต์", "3.4 KB", "12.5 MB", "1.2 GB".
QString SizeText(qint64 bytes);

// Prints the progress of command-line work to err when it is a terminal:
// one line rewritten in place ("\r"), at most once each whole percent or
// step; the line is ended by finish(). Ctrl+C while it is installed asks the
// work to stop instead of killing the program halfway.
class TerminalProgress {
public:
    // fd: the stream's file descriptor (2 for stderr).
    explicit TerminalProgress(int fd = 2);
    ~TerminalProgress();
    TerminalProgress(const TerminalProgress&) = delete;
    TerminalProgress& operator=(const TerminalProgress&) = delete;

    Progress& progress() { return progress_; }
    Progress* operator->() { return &progress_; }
    operator Progress*() { return &progress_; }
    // Whether the lines are shown (err is a terminal).
    bool shown() const { return shown_; }
    void finish();

private:
    void print(const Progress& p);

    int fd_;
    bool shown_ = false;
    bool open_ = false; // a line is on the terminal without its end
    QString lastText_;
    int lastPercent_ = -1;
    Progress progress_;
};
