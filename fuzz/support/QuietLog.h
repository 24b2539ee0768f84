#pragma once
// Fuzz targets log every refusal they provoke; the console would drown the fuzzer's own output.

#include "engine/core/Log.h"

namespace fuzzsplit {

inline void quiet_log()
{
    static const bool done = [] {
        engine::set_log_console_echo(false);
        return true;
    }();
    (void)done;
}

} // namespace fuzzsplit
