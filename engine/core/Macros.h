/*
 * Turns a failed condition into a log line carrying file, line, function and the condition's own
 * source text, then either leaves the calling function or reports a broken invariant. The macros
 * exist so that these values are taken at the call site; the functions in engine::detail do the
 * logging.
 */
#pragma once
// Guard clauses and invariant checks.
//
// ENGINE_FAIL_IF*: for input from outside (files, peers, callers): logs where it happened and
// returns a safe value. Never use ENGINE_VERIFY on input.
// ENGINE_VERIFY: for our own bugs. Logs "this is a bug" and aborts, except in release builds
// (NDEBUG), which log and go on.

#include "engine/core/Log.h"

namespace engine::detail {
// The attribute lets the compiler check the message arguments against the format: the format is
// parameter 5 and its values start at parameter 6. Adding a parameter before them means changing
// both numbers.
void report_failure(const char* file, int line, const char* function, const char* condition,
                    const char* format = nullptr, ...) __attribute__((format(printf, 5, 6)));
[[noreturn]] void verify_failed(const char* file, int line, const char* function, const char* condition);
void verify_failed_soft(const char* file, int line, const char* function, const char* condition);
} // namespace engine::detail

// The condition is evaluated once, and retval only when it holds. __VA_OPT__ adds the comma only
// if a message is given; without one, format stays null and the log says "failed". The do/while
// wrapper makes the macro a single statement, so it also works in an if/else without braces.
#define ENGINE_FAIL_IF(cond, retval, ...)                                                             \
    do {                                                                                              \
        if (cond) [[unlikely]] {                                                                      \
            ::engine::detail::report_failure(__FILE__, __LINE__, __func__, #cond __VA_OPT__(, ) __VA_ARGS__); \
            return retval;                                                                            \
        }                                                                                             \
    } while (0)

#define ENGINE_FAIL_IF_VOID(cond, ...)                                                                \
    do {                                                                                              \
        if (cond) [[unlikely]] {                                                                      \
            ::engine::detail::report_failure(__FILE__, __LINE__, __func__, #cond __VA_OPT__(, ) __VA_ARGS__); \
            return;                                                                                   \
        }                                                                                             \
    } while (0)

#ifdef NDEBUG
// The condition is still evaluated in this variant, so its side effects are the same in both
// builds, but code after the check must cope with it being false.
#define ENGINE_VERIFY(cond)                                                                           \
    do {                                                                                              \
        if (!(cond)) [[unlikely]]                                                                     \
            ::engine::detail::verify_failed_soft(__FILE__, __LINE__, __func__, #cond);                \
    } while (0)
#else
#define ENGINE_VERIFY(cond)                                                                           \
    do {                                                                                              \
        if (!(cond)) [[unlikely]]                                                                     \
            ::engine::detail::verify_failed(__FILE__, __LINE__, __func__, #cond);                     \
    } while (0)
#endif

// With NDEBUG, control continues past this line, so a function that returns a value still needs a
// return after it.
#define ENGINE_VERIFY_NOT_REACHED() ENGINE_VERIFY(false && "not reached")
