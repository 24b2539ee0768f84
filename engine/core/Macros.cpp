/*
 * Formats the text of a failed check and logs it at error level; the macros supply the location
 * and condition, and only verify_failed() then ends the process.
 */
#include "engine/core/Macros.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine::detail {

namespace {
const char* base_name(const char* path)
{
    // Returns a pointer into path, without a copy: "engine/core/Ref.cpp" gives "Ref.cpp", and a
    // path without a slash comes back whole.
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}
} // namespace

void report_failure(const char* file, int line, const char* function, const char* condition,
                    const char* format, ...)
{
    char message[1024] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        // Text beyond 1023 characters is cut off; the result is terminated either way.
        std::vsnprintf(message, sizeof message, format, args);
        va_end(args);
    }
    log_format(LogLevel::Error, "%s (%s:%d %s): %s", message[0] ? message : "failed", base_name(file), line,
               function, condition);
}

void verify_failed(const char* file, int line, const char* function, const char* condition)
{
    log_format(LogLevel::Error, "VERIFY(%s) failed at %s:%d in %s: this is a bug", condition, base_name(file),
               line, function);
    std::abort();
}

void verify_failed_soft(const char* file, int line, const char* function, const char* condition)
{
    log_format(LogLevel::Error, "VERIFY(%s) failed at %s:%d in %s: this is a bug", condition, base_name(file),
               line, function);
}

} // namespace engine::detail
