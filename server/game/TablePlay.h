#pragma once
// How the tables of a game server play: the variant, the turn clock, the trustee's pace, the
// server bots and the walls' seed. The variant and the clock values come from config/game.json
// ("variant", "turn_seconds", "trustee_seconds", "bot_delay_ms": [low, high]); the command line
// may override the variant; bots and seed come from the command line.

#include "server/game/rules/RuleTypes.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace kqsrv::game {

struct TablePlay {
    // Every table of a server plays one variant: the client's table is made for one variant when
    // it starts, and nothing a room sends chooses another.
    kqmj::rules::Variant variant { kqmj::rules::Variant::Hongzhong };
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
