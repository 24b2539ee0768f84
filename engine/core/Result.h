#pragma once
// Typed results for engine I/O, servers and tools: a value or an Error{code, message}.
//
//     Result<std::string> read_text(path);
//     auto text = TRY(read_text(path));   // returns the error to our caller
//
// Failure is never reported as success: a Result is [[nodiscard]].

#include "engine/core/Macros.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <variant>

namespace engine {

struct Error {
    int code { 0 };
    std::string message;

    static Error from_errno(std::string context, int error_number = errno)
    {
        return Error { error_number, std::move(context) + ": " + std::strerror(error_number) };
    }
    static Error with_message(std::string message, int code = -1) { return Error { code, std::move(message) }; }
};

template<typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_storage(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_storage(std::in_place_index<1>, std::move(error)) {}

    bool is_error() const { return m_storage.index() == 1; }
    explicit operator bool() const { return !is_error(); }

    T& value()
    {
        ENGINE_VERIFY(!is_error());
        return std::get<0>(m_storage);
    }
    const T& value() const
    {
        ENGINE_VERIFY(!is_error());
        return std::get<0>(m_storage);
    }
    const Error& error() const
    {
        ENGINE_VERIFY(is_error());
        return std::get<1>(m_storage);
    }
    T release_value() { return std::move(value()); }
    Error release_error()
    {
        ENGINE_VERIFY(is_error());
        return std::move(std::get<1>(m_storage));
    }
    T value_or(T fallback) const { return is_error() ? std::move(fallback) : std::get<0>(m_storage); }

private:
    std::variant<T, Error> m_storage;
};

template<>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool is_error() const { return m_failed; }
    explicit operator bool() const { return !m_failed; }
    const Error& error() const
    {
        ENGINE_VERIFY(m_failed);
        return m_error;
    }
    void release_value() {}
    Error release_error()
    {
        ENGINE_VERIFY(m_failed);
        return std::move(m_error);
    }

private:
    Error m_error;
    bool m_failed { false };
};

} // namespace engine

// Evaluates a Result; on error returns the error from the enclosing function (which must return
// a Result), otherwise yields the value. A GNU statement expression, as gcc and clang both take.
#define TRY(expression)                                                                              \
    __extension__({                                                                                  \
        auto _try_result = (expression);                                                             \
        if (_try_result.is_error()) [[unlikely]]                                                     \
            return _try_result.release_error();                                                      \
        _try_result.release_value();                                                                 \
    })
