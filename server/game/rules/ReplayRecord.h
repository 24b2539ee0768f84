#pragma once
// A hand's replay as the game records carry it (KQMJGameRecord, nested in a hand of the record
// list): the players the room names, their dealt tiles and the table's visible steps.

#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"
#include "server/game/rules/ActionLog.h"

#include <array>
#include <cstdint>
#include <string>

namespace kqmj::rules {

struct ReplayPlayer {
    uint32_t user_id { 0 };
    std::string nickname; // GBK, as the records carry it
};

KQMJGameRecord game_record(const ReplayRecord& replay, const std::array<ReplayPlayer, kSeats>& players);

} // namespace kqmj::rules
