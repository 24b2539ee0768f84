#pragma once
// The probe's play command, after the sign-in: the module's game manager takes the player to the
// private-room server, the room is created (with the given rules and hand-count choice) or joined
// by its number on the join pad, and a TablePlayer plays every hand on the real table screen
// until the room's final summary; each event is printed as one JSON line.
//
// Exit code 0 once the room ended and the player left it; 1 (with the reason on standard error
// and a JSON line) on a refusal, a game logon that failed, no private-room server, or the
// time-out. A dropped game link is not an end: the game manager reconnects and the server
// restores the table.

#include "tools/kqmj-probe/ProbeOptions.h"

#include <chrono>

namespace kqprobe {

int run_play(const ProbeOptions& options, std::chrono::milliseconds timeout);

} // namespace kqprobe
