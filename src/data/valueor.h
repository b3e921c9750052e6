#pragma once
// A value, or why there is none: the one shape of the program's results
// (DbResult with a database failure, Attempt with a refusal to tell).

#include <utility>
#include <variant>

template <typename T, typename Why> class [[nodiscard]] ValueOr {
public:
    ValueOr(T value) : v_(std::move(value)) {}
    ValueOr(Why why) : v_(std::move(why)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const { return std::get<0>(v_); }
    T& value() { return std::get<0>(v_); }
    const T& operator*() const { return value(); }
    T& operator*() { return value(); }
    const T* operator->() const { return &value(); }
    T* operator->() { return &value(); }

protected:
    const Why& why() const { return std::get<1>(v_); }

private:
    std::variant<T, Why> v_;
};
