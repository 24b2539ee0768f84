#pragma once
// The result of one hand, for the room above the table: scores, rights, birds, the next banker,
// per-seat statistics and the replay.

#include "server/game/rules/ActionLog.h"
#include "server/game/rules/RuleTypes.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace kqmj::rules {

// Per-seat statistics of the room's summary (eight bytes per chair; the first five are counted).
namespace stat {
constexpr uint8_t SelfDrawnWins = 0;
constexpr uint8_t DiscardWins = 1;
constexpr uint8_t FedWins = 2; // wins others made on this seat's tile
constexpr uint8_t ConcealedGangs = 3;
constexpr uint8_t ExposedGangs = 4; // gangs on a discard and added gangs (bu and CS gang too)
constexpr uint8_t Count = 8;
} // namespace stat

struct HandResult {
    std::optional<uint16_t> winner; // none: a drawn game
    uint16_t provider { KQMJ::INVALID_CHAIR }; // the seat whose tile won (the winner when self-drawn)
    uint8_t hu_card { kNoCard };
    std::array<uint32_t, kSeats> rights {}; // win rights
    std::array<uint32_t, kSeats> small_hu {}; // declared small-hu rights
    std::array<int64_t, kSeats> total {}; // the hand's score per seat, base score applied
    std::array<int64_t, kSeats> small_hu_score {};
    std::array<int64_t, kSeats> gang_points {}; // before the base score
    std::vector<uint8_t> birds;
    std::array<uint8_t, kSeats> bird_hits {};
    uint16_t next_banker { 0 };
    std::array<std::array<uint8_t, stat::Count>, kSeats> stats {};
    ReplayRecord replay;
};

} // namespace kqmj::rules
