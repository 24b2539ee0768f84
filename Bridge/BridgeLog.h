#pragma once
// The module's log lines as the bridge writes them: ordinary lines through the module's debug
// log (utility::log, which also feeds the debug file), error lines at the engine's error level.

#include <cstdarg>

void BridgeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void BridgeLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
