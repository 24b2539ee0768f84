#pragma once
// The probe's game-server conversation: after the sign-in, the game manager of the client
// chooses the emptiest game server of kind 310 and the asked type, logs on and quick-sits; every
// result is printed as one JSON line (the chosen server, the logon, the room configuration, each
// user, the own seat and status); then the player stands up and leaves.
//
// Exit code 0 once the player was seated and has left (on a private-room server, type 8, where a
// quick sit is ignored: once the logon finished and no seat came within a second); 1 on a
// refusal, a connection error, no such server, or the time-out.

#include <chrono>
#include <cstdint>

namespace kqprobe {

int run_game_logon(std::uint16_t server_type, std::chrono::milliseconds timeout);

} // namespace kqprobe
