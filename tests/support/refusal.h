#pragma once
// The words of a refusal for a test's failure message (with the kind and
// the driver's text of a database failure behind it); empty for work done,
// so that QCOMPARE(WhyRefused(work), QString()) shows why it was refused.

#include "data/attempt.h"

#include <QString>

template <typename T> QString WhyRefused(const Attempt<T>& a)
{
    if (a) return QString();
    const Refusal& r = a.refusal();
    if (!r.failure) return r.text.isEmpty() ? QStringLiteral("(refused without words)") : r.text;
    return r.text + QStringLiteral(" [") + FailureKindName(r.failure->kind) + QStringLiteral("] ") + r.failure->text;
}
