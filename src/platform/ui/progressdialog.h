#pragma once
// Long work on a screen: it runs on a thread of its own while the interface
// stays alive, and once it has taken longer than a moment (about half a
// second) a small dialog shows what it is doing, how far it is, and an
// "ยกเลิก" (cancel) button that asks it to stop (data/progress.h). Until the
// work ends, the other windows take no mouse or keyboard input, and closing
// the dialog asks the work to stop like the button does; the caller gets
// the work's own result when it has ended, stopped or not.
//
// The work must not touch widgets, nor a connection opened on another
// thread: it opens its own (data/connection.h).

#include "data/progress.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

// Runs work(progress) off the interface thread and waits for it, with the
// dialog titled title. Without an application of widgets (command line,
// a test without one) the work runs directly.
void RunWithProgress(QWidget* parent, const QString& title, const std::function<void(Progress&)>& work);

template <typename Work>
auto RunWithProgressFor(QWidget* parent, const QString& title, Work work) -> decltype(work(std::declval<Progress&>()))
{
    using Result = decltype(work(std::declval<Progress&>()));
    std::optional<Result> result;
    RunWithProgress(parent, title, [&](Progress& p) { result.emplace(work(p)); });
    return std::move(*result);
}

// How long the work runs before the dialog shows (tests set 0 to find it at
// once); the default is half a second.
int ProgressDialogDelayMs();
void SetProgressDialogDelayMs(int ms);
