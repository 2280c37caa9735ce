#pragma once

#include <utility>
#include <variant>

namespace shutterhand {

// A value or the error that prevented it. Errors are values: every caller decides what a failure means
// for its own work. Header-only and free of Qt, so that the libraries without Qt share it.
template <typename T, typename E> class Result {
public:
    Result(T value)
        : m_state(std::in_place_index<0>, std::move(value))
    { }
    Result(E error)
        : m_state(std::in_place_index<1>, std::move(error))
    { }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(m_state); }
    T& value() & { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    // The error of a failure; only for a result that is not ok().
    const E& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

}  // namespace shutterhand
