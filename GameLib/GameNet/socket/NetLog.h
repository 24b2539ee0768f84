#pragma once
// The network log: plain diagnostic lines of the socket layer, sent to the engine log.

#include "engine/core/Log.h"

#include <string_view>

inline void net_log(std::string_view text)
{
    engine::log_format(engine::LogLevel::Debug, "NET: %.*s", static_cast<int>(text.size()), text.data());
}
