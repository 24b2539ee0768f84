#pragma once
// How the tables of a game server play: the turn clock, the trustee's pace, the server bots and
// the walls' seed. The clock values come from config/game.json ("turn_seconds",
// "trustee_seconds", "bot_delay_ms": [low, high]); bots and seed from the command line.

#include <chrono>
#include <cstdint>
#include <optional>

namespace kqsrv::game {

struct TablePlay {
    // A seat that has not answered by then is played for and put into trustee.
    std::chrono::milliseconds turn_time { std::chrono::seconds(15) };
    // How soon a seat in trustee is played for.
    std::chrono::milliseconds trustee_time { std::chrono::seconds(1) };
    // A bot answers after a delay drawn from this range, so a table of bots reads like people.
    std::chrono::milliseconds bot_delay_low { 400 };
    std::chrono::milliseconds bot_delay_high { 1200 };
    // A private room's empty chairs are filled with server bots this long after its creation
    // (none: no bots).
    std::optional<std::chrono::milliseconds> bots;
    // The walls' seed; none: the operating system's random source.
    std::optional<std::uint64_t> seed;
};

} // namespace kqsrv::game
