#pragma once
// The value of a piece of work that a person is told about when it cannot
// be done: a document to print, a file to write, a database to open or
// copy. Its refusal carries the words to tell and, when the database was
// the cause, the failure itself (its kind and the driver's text), so that
// the kind is not lost on the way to the screen: a damaged file is told as
// one, a lock as a lock. The rule returns it; the screen or the command
// line does the telling (platform/ui/failures.h: RefusalMessage).

#include "data/dbresult.h"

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

template <typename T> class [[nodiscard]] Attempt {
public:
    Attempt(T value) : v_(std::move(value)) {}
    Attempt(Refusal refusal) : v_(std::move(refusal)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const T& operator*() const { return value(); }
    T& operator*() { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

    const Refusal& refusal() const { return std::get<1>(v_); }

private:
    std::variant<T, Refusal> v_;
};

// Work that gives no value.
using AttemptStatus = Attempt<Done>;
