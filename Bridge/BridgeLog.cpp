#include "Bridge/BridgeLog.h"

#include "engine/core/Log.h"

void BridgeLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    engine::log_vformat(engine::LogLevel::Info, format, args);
    va_end(args);
}

void BridgeLogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    engine::log_vformat(engine::LogLevel::Error, format, args);
    va_end(args);
}
