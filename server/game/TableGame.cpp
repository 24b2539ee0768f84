/*
 * Answers for a table where no game runs: starts and requests are only logged, and the empty event
 * list gives the room nothing to deliver.
 */
#include "server/game/TableGame.h"

#include "engine/core/Log.h"

#include <string>

namespace kqsrv::game {

std::vector<TableEvent> WaitingTable::start(std::span<const SeatInfo> seats)
{
    std::string players;
    // The separator goes before each id but the first: users 7 and 9 read "7, 9".
    for (const SeatInfo& seat : seats)
        players += (players.empty() ? "" : ", ") + std::to_string(seat.user_id);
    engine::log_format(engine::LogLevel::Info, "GAME: table %u: game would start (users %s)", m_table, players.c_str());
    return {};
}

std::vector<TableEvent> WaitingTable::apply(
    std::uint16_t chair, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    engine::log_format(engine::LogLevel::Debug,
        "GAME: table %u: no game runs; request %u of %zu bytes from chair %u ignored", m_table, sub, payload.size(),
        chair);
    return {};
}

} // namespace kqsrv::game
