#include "Bridge/BridgeLog.h"

#include "GameLib/Game/Script/UtilityLog.h"
#include "engine/core/Log.h"

#include <cstdio>

void BridgeLog(const char* format, ...)
{
    // utility::log takes its own format; the message is made here and handed over whole.
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    utility::log("%s", message);
}

void BridgeLogError(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    engine::log_vformat(engine::LogLevel::Error, format, args);
    va_end(args);
}
