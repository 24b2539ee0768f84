#pragma once
// A hand in full swing fed to the table through its message handlers: four seats with groups,
// discards on every seat, the local player to act. Shared by the rendered-screen tests and the
// table benchmark.

#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"

#include <cstdint>

namespace table_test {

template <typename Record>
void feed_table(KQMJGameScence& table, uint16_t sub, const Record& record)
{
    Record copy = record;
    table.OnEventGameMessage(sub, &copy, static_cast<int>(sizeof(copy)));
}

// `discards_per_seat` discards on each of the four seats (15 gives the 60 of a late hand).
inline void play_busy_hand(KQMJGameScence& table, int discards_per_seat)
{
    using namespace KQMJ;
    CMD_S_GameStart start {};
    const uint8_t hand[13] = { 0x01, 0x02, 0x03, 0x07, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x29, 0x35 };
    std::copy(std::begin(hand), std::end(hand), start.cards);
    start.leftCardCount = 55;
    feed_table(table, SUB_S_GAME_START, start);
    // Chair 0 pengs 0x07 from chair 1... laid as results: each seat gets a group.
    feed_table(table, SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 0, 0, ACT_GANG, 0x07 });
    feed_table(table, SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 1, 2, ACT_PENG, 0x16 });
    feed_table(table, SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 2, 3, ACT_CHI_LEFT, 0x24 });
    feed_table(table, SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 3, 0, ACT_PENG, 0x31 });
    feed_table(table, SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 3, 3, ACT_GANG, 0x09 });
    static const uint8_t kCards[] = { 0x31, 0x19, 0x26, 0x04, 0x11, 0x28, 0x09, 0x16, 0x05, 0x33, 0x21, 0x18, 0x12,
        0x27, 0x08, 0x34, 0x01, 0x25, 0x17, 0x29, 0x03, 0x14, 0x32, 0x06, 0x36, 0x22, 0x37, 0x15, 0x02, 0x23 };
    int n = 0;
    for (int round = 0; round < discards_per_seat; ++round) {
        for (uint16_t chair = 0; chair < 4; ++chair) {
            const uint8_t card = kCards[n++ % (sizeof(kCards))];
            feed_table(table, SUB_S_SEND_CARD, CMD_S_SendCard { 0, card, 0, chair, 0, {} });
            feed_table(table, SUB_S_OUT_CARD, CMD_S_OutCard { chair, card });
        }
    }
    // The local player draws and is offered a gang and hu on it.
    feed_table(table, SUB_S_SEND_CARD, CMD_S_SendCard { 0, 0x29, ACT_PENG | ACT_HU, 0, 0x29, {} });
}

} // namespace table_test
