/*
 * Writes a failed check as one error-level log line, then returns normally.
 */
#include "GameLib/Game/FV/FvAssert.h"

#include "engine/core/Log.h"

void FvReportAssert(const std::string& message, const char* function, int line)
{
    engine::log_format(engine::LogLevel::Error, "%s function:%s line:%d", message.c_str(), function, line);
}
