#pragma once
// For the files that declare a program's options (see CommandLine.h): CLI11 and the value checks
// the project's programs share.

#include "engine/cli/CommandLine.h"

#include <CLI/CLI.hpp>

#include <climits>

namespace engine::cli {

// Port numbers as a listener takes them (0 = any free port) and as a client needs them.
inline const CLI::Range listen_port { 0, 65535 };
inline const CLI::Range connect_port { 1, 65535 };
// Counts: CLI11's own PositiveNumber prints the largest double in its message.
inline const CLI::Range positive { 1, INT_MAX };
inline const CLI::Range non_negative { 0, INT_MAX };

} // namespace engine::cli
