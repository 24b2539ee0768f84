#pragma once
// The module's debug log as the bridge writes it.
//
// FIXME: switch the body to utility::log once the shell's utility helpers land; the texts the
// callers pass are the module's own and stay as they are.

#include <cstdarg>

void BridgeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void BridgeLogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
