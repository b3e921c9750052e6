#pragma once
// A refused attempt in a test: the words the user is told, and the words
// for a test's own failure message.

#include "data/attempt.h"
#include "platform/ui/failures.h"

#include <QString>

// The words a refused attempt tells (RefusalMessage), for a test's checks;
// empty when the attempt succeeded.
template <typename T> QString Told(const Attempt<T>& attempt)
{
    return attempt ? QString() : RefusalMessage(attempt.refusal());
}

// The words of a refusal with the kind and the driver's text of a database
// failure behind it; empty for work done, so that
// QCOMPARE(WhyRefused(work), QString()) shows why it was refused.
template <typename T> QString WhyRefused(const Attempt<T>& a)
{
    if (a) return QString();
    const Refusal& r = a.refusal();
    if (!r.failure) return r.text.isEmpty() ? QStringLiteral("(refused without words)") : r.text;
    return r.text + QStringLiteral(" [") + FailureKindName(r.failure->kind) + QStringLiteral("] ") + r.failure->text;
}
