#pragma once
// The module's internal check: a failed check writes one log line
// "<message> function:<function> line:<line>" and execution continues.

#include <string>

void FvReportAssert(const std::string& message, const char* function, int line);

#define FV_ASSERT(condition, message)                                                               \
    do {                                                                                            \
        if (!(condition))                                                                           \
            ::FvReportAssert((message), __FUNCTION__, __LINE__);                                    \
    } while (0)

// Reports unconditionally (the check already failed at the caller).
#define FV_ASSERT_FAILED(message) ::FvReportAssert((message), __FUNCTION__, __LINE__)
