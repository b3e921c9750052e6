#pragma once
// How a screen tells a database failure: with its own message for the case
// where it has one, otherwise with a Thai sentence that says what
// happened and what to do, the driver's text under it. Either way the
// failure is in the log with its kind and place.

#include "data/attempt.h"
#include "data/dbresult.h"

#include <QString>

// What to do when the engine finds the file damaged: repair, then restore.
QString DamagedFileSentence();
// The sentence for a kind of failure.
QString FailureSentence(FailureKind kind);
// The sentence and, under it, the driver's text (for a lock held elsewhere,
// the sentence alone: the driver's text is in the log).
QString FailureMessage(const DbFailure& f);

// Shows the failure as the platform's error message (FailureMessage).
void TellFailure(const DbFailure& f);
// Shows the screen's own text for the case; a damaged file, and a save
// whose outcome is not known (Unconfirmed), are told with their own
// sentences instead, as the screen's text would have them repeated.
void TellFailure(const DbFailure& f, const QString& screenText);

// The words for a refusal: its own text; a database failure without words
// of the rule's own is told by FailureMessage, and so are a damaged file
// and a save whose outcome is not known whatever the rule's words.
QString RefusalMessage(const Refusal& r);
// Shows RefusalMessage as the platform's error message.
void TellRefusal(const Refusal& r);
