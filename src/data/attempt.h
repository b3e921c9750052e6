#pragma once
// The value of a piece of work that a person is told about when it cannot
// be done: a document to print, a file to write, a database to open or
// copy. Its refusal carries the words to tell and, when the database was
// the cause, the failure itself (its kind and the driver's text), so that
// the kind is not lost on the way to the screen: a damaged file is told as
// one, a lock as a lock. The rule returns it; the screen or the command
// line does the telling (platform/ui/failures.h: RefusalMessage).

#include "data/dbresult.h"
#include "data/valueor.h"

#include <QString>

#include <optional>
#include <utility>
#include <variant>

struct Refusal {
    QString text;                     // what to tell, when the rule has its own words
    std::optional<DbFailure> failure; // the database failure behind it, if any
};

// A refusal with the rule's own words.
inline Refusal Refused(QString text) { return Refusal{std::move(text), std::nullopt}; }
// A refusal for a database failure; the words, when given, are the rule's
// own for the case (a screen tells a damaged file its own way regardless).
inline Refusal Refused(DbFailure failure, QString text = QString())
{
    return Refusal{std::move(text), std::move(failure)};
}

template <typename T> class [[nodiscard]] Attempt : public ValueOr<T, Refusal> {
public:
    using ValueOr<T, Refusal>::ValueOr;
    const Refusal& refusal() const { return this->why(); }
};

// Work that gives no value.
using AttemptStatus = Attempt<Done>;
