#pragma once
// The value of a rule, or why it has none: a slip (an enum of the rule's
// own) and the text it was read from when that helps to tell it. Rules of
// the data layer return it; the screens tell the user what a slip means.

#include <QString>

#include <utility>
#include <variant>

template <typename T, typename Slip> class [[nodiscard]] Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Slip slip, QString detail = QString()) : v_(Failed{slip, std::move(detail)}) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const { return std::get<0>(v_); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    T valueOr(T other) const { return ok() ? value() : std::move(other); }

    Slip slip() const { return std::get<1>(v_).slip; }
    // The text the slip was found in (a part of a date that is no number).
    const QString& detail() const { return std::get<1>(v_).detail; }

private:
    struct Failed {
        Slip slip;
        QString detail;
    };
    std::variant<T, Failed> v_;
};
