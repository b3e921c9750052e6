#pragma once
// The words a refused attempt tells (RefusalMessage), for a test's checks
// and for its message where the attempt was to succeed; empty when it did.

#include "data/attempt.h"
#include "platform/ui/failures.h"

#include <QString>

template <typename T> QString Told(const Attempt<T>& attempt)
{
    return attempt ? QString() : RefusalMessage(attempt.refusal());
}
