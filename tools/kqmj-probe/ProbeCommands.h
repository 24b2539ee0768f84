#pragma once
// The probe's commands over the real client missions, each run in a headless frame loop until
// its results are in or the time-out passes. Every result is printed as it arrives.
//
// Exit codes: 0 the command got its results; 1 a refusal, a connection error, the time-out (a
// line with "result" "refused", "error" or "timeout" says which) or a notice key the server does
// not have (its "notice" line carries the server's code).

#include "tools/kqmj-probe/ProbeOptions.h"

namespace kqprobe {

int run_probe(const ProbeOptions& options);

} // namespace kqprobe
