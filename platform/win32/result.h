// result.h: what a call that can fail gives back: its value, or the text that says why not, which
// the caller reports once with its context. Every layer uses it in place of an error
// out-parameter; it sits here, in the lowest library, so that every layer can. A failure is
// written `return failed{"why"};` and converts to a result of any type.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>

// Why a call failed.
struct failed {
    std::string error;
};

template <typename T>
class [[nodiscard]] result {
public:
    result(T value) : m_value(std::move(value)) {}  // implicit, so that `return value;` succeeds
    result(failed why) : m_error(std::move(why.error)) {}

    bool ok() const { return m_value.has_value(); }
    // The value; only when ok().
    const T& value() const& {
        assert(ok());
        return *m_value;
    }
    T&& value() && {
        assert(ok());
        return std::move(*m_value);
    }
    // Why the call failed; empty when ok().
    const std::string& error() const { return m_error; }

private:
    std::optional<T> m_value;
    std::string m_error;
};

// A call that gives nothing but success or why not.
template <>
class [[nodiscard]] result<void> {
public:
    result() = default;
    result(failed why) : m_ok(false), m_error(std::move(why.error)) {}

    bool ok() const { return m_ok; }
    const std::string& error() const { return m_error; }

private:
    bool m_ok = true;
    std::string m_error;
};
