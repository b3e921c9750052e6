/*
 * Progress keeps the current step's text and counts under a mutex, so a watcher on another thread
 * always reads a whole State, and it calls its observer after each change. Stopped work is told
 * apart by a failure whose place is a fixed marker. TerminalProgress owns a Progress whose
 * observer rewrites one terminal line. While it lives, a process-wide pointer lets Ctrl+C cancel
 * that Progress.
 */
#include "data/progress.h"

#include <QMutexLocker>

#include <algorithm>
#include <csignal>
#include <unistd.h>

void Progress::step(const QString& text)
{
    {
        const QMutexLocker lock(&mutex_);
        // A new step resets done and total to 0, so its count starts from nothing.
        state_ = State{text, 0, 0};
    }
    // The observer runs after the lock is released: it usually calls state(), which takes the same
    // mutex.
    if (observer_) observer_(*this);
}

void Progress::report(qint64 done, qint64 total)
{
    {
        const QMutexLocker lock(&mutex_);
        state_.done = done;
        state_.total = total;
    }
    if (observer_) observer_(*this);
}

Progress::State Progress::state() const
{
    const QMutexLocker lock(&mutex_);
    return state_;
}

QString StoppedText() { return QStringLiteral("ยกเลิกแล้ว ไม่มีการเปลี่ยนแปลงใด ๆ"); }

namespace {
// Told apart from a failure by its failure's place, which no statement has.
const QString CancelledPlace = QStringLiteral("cancelled by the user");
} // namespace

DbFailure CancelledFailure() { return DbFailure{FailureKind::Other, StoppedText(), CancelledPlace}; }

Refusal CancelledRefusal() { return Refused(CancelledFailure(), StoppedText()); }

bool IsCancelled(const DbFailure& f) { return f.where == CancelledPlace; }

bool IsCancelled(const Refusal& r) { return r.failure && IsCancelled(*r.failure); }

QString SizeText(qint64 bytes)
{
    // For example, 1536 bytes gives "1.5 KB", and 3·1024·1024 bytes divides once more to "3.0 MB";
    // the unit stops at TB.
    if (bytes < 1024) return QStringLiteral("%1 ไบต์").arg(bytes);
    const char* units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 1), QLatin1String(units[unit]));
}

namespace {

// The Progress that SIGINT cancels; atomic because the signal handler reads it.
std::atomic<Progress*> interrupted{nullptr};

extern "C" void cancelOnInterrupt(int)
{
    // cancel() only stores an atomic flag.
    if (Progress* p = interrupted.load()) p->cancel();
}

} // namespace

TerminalProgress::TerminalProgress(int fd)
    : fd_(fd), shown_(::isatty(fd) == 1), progress_([this](const Progress& p) { print(p); })
{
    // The last TerminalProgress constructed takes Ctrl+C.
    interrupted.store(&progress_);
    struct sigaction action {};
    action.sa_handler = cancelOnInterrupt;
    sigemptyset(&action.sa_mask);
    // A second Ctrl+C ends the program as usual.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(SIGINT, &action, nullptr);
}

TerminalProgress::~TerminalProgress()
{
    finish();
    interrupted.store(nullptr);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
}

void TerminalProgress::print(const Progress& p)
{
    if (!shown_) return;
    const Progress::State s = p.state();
    if (s.text.isEmpty()) {
        finish(); // a step of no words: the line goes (before other output)
        return;
    }
    // For example, 250 of 1000 gives 25; a total of 0 gives -1 (unknown); the clamp holds an
    // overshoot at 100.
    const int percent = s.total > 0 ? int(std::clamp<qint64>(s.done * 100 / s.total, 0, 100)) : -1;
    if (s.text == lastText_ && percent == lastPercent_ && (percent >= 0 || s.done == 0)) return;
    // Of an unknown total: the count, at most every 1000.
    if (percent < 0 && s.text == lastText_ && s.done % 1000 != 0) return;
    lastText_ = s.text;
    lastPercent_ = percent;
    QString line = s.text;
    if (percent >= 0)
        line += QStringLiteral(" %1%").arg(percent);
    else if (s.done > 0)
        line += QStringLiteral(" %1").arg(s.done);
    // Returns to the line's start and clears it before writing the new text.
    const QByteArray bytes = "\r\033[K" + line.toUtf8();
    // After one failed write, nothing more is printed.
    if (::write(fd_, bytes.constData(), size_t(bytes.size())) < 0) shown_ = false;
    open_ = true;
}

void TerminalProgress::finish()
{
    if (!open_) return;
    open_ = false;
    if (::write(fd_, "\r\033[K", 4) < 0) shown_ = false;
    lastText_.clear();
    lastPercent_ = -1;
}
