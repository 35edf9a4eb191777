#pragma once
// core::Result<T>: the answer of an operation that can fail on outside input (a file, a document, a
// network answer): either the value, or the reason it could not be made, in words fit for a log line
// ("nested deeper than 512 levels", "a string holds a NUL character"). The reason does not name the
// file or the source; the caller, who knows it, logs one line with both and takes its fallback.
//
// It reads like std::optional (a test with `if (result)`, `*result`, `result->`, value_or()), so code
// that only wants the value stays short, and error() says why there is none. Asking for the value of a
// failure is a programming error and aborts with the reason.

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace core {

// The reason an operation failed.
struct Error {
    std::string reason;
};

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) { }
    static Result failure(std::string reason) { return Result(Error { std::move(reason) }); }

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() &
    {
        requireValue();
        return *std::get_if<0>(&m_state);
    }
    T const& value() const&
    {
        requireValue();
        return *std::get_if<0>(&m_state);
    }
    T&& value() &&
    {
        requireValue();
        return std::move(*std::get_if<0>(&m_state));
    }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }

    template<typename U>
    T value_or(U&& fallback) const&
    {
        return has_value() ? *std::get_if<0>(&m_state) : T(std::forward<U>(fallback));
    }
    template<typename U>
    T value_or(U&& fallback) &&
    {
        return has_value() ? std::move(*std::get_if<0>(&m_state)) : T(std::forward<U>(fallback));
    }

    // `step(value)` (itself answering a Result) on a success; this failure, carried on, otherwise.
    template<typename F>
    auto and_then(F&& step) const& -> std::invoke_result_t<F, T const&>
    {
        if (has_value())
            return std::invoke(std::forward<F>(step), *std::get_if<0>(&m_state));
        return Error { error() };
    }

    // Why there is no value; empty for a success.
    std::string const& error() const
    {
        static std::string const none;
        auto const* failure = std::get_if<1>(&m_state);
        return failure ? failure->reason : none;
    }

    friend bool operator==(Result const& result, T const& value) { return result.has_value() && *std::get_if<0>(&result.m_state) == value; }
    // A failure compares equal to "nothing", as an empty optional does.
    friend bool operator==(Result const& result, std::nullopt_t) { return !result.has_value(); }

private:
    void requireValue() const
    {
        if (has_value())
            return;
        std::fprintf(stderr, "core::Result: the value of a failure was asked for (%s); test the result first\n", error().c_str());
        std::abort();
    }

    std::variant<T, Error> m_state;
};

} // namespace core
