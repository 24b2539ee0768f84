/*
 * Copies one hand's replay and the room's player names into a game record. Players are pushed in
 * chair order, so list position equals chair number, and the steps keep the order they were logged
 * in.
 */
#include "server/game/rules/ReplayRecord.h"

namespace kqmj::rules {

KQMJGameRecord game_record(const ReplayRecord& replay, const std::array<ReplayPlayer, kSeats>& players)
{
    KQMJGameRecord record;
    for (uint16_t c = 0; c < kSeats; ++c) {
        KQMJGameRecordPlayer player;
        player.userID = players[c].user_id;
        player.nickName = players[c].nickname;
        player.cards.assign(replay.dealt[c].begin(), replay.dealt[c].end());
        record.players.push_back(std::move(player));
    }
    for (const ReplayStep& step : replay.steps)
        record.steps.push_back({ step.kind, step.chair_a, step.chair_b, step.code, step.card });
    return record;
}

} // namespace kqmj::rules
