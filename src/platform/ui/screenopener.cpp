/*
 * Keeps one process-wide opener in a function-local static; OpenScreenOf calls it when set, else
 * gives nullptr.
 */
#include "platform/ui/screenopener.h"

namespace {

ScreenOpener& opener()
{
    static ScreenOpener o;
    return o;
}

} // namespace

void SetScreenOpener(ScreenOpener o) { opener() = std::move(o); }

QWidget* OpenScreenOf(const QString& entry) { return opener() ? opener()(entry) : nullptr; }
