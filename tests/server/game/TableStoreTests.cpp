// What outlives a table: the action log in the store, and the hand's replay record.

#include "TableFixtures.h"

#include "server/game/rules/ActionLogCodec.h"
#include "server/game/rules/ReplayRecord.h"
#include "server/game/rules/SelfPlay.h"

#include <gtest/gtest.h>

namespace kqmj::rules::testing {
namespace {

using namespace KQMJ;

// The path is table to log, log to bytes, bytes to log, and log to a new table, whose totals are
// worked out again from the decoded entries.
TEST(TableStore, a_table_is_rebuilt_from_its_stored_log)
{
    TableConfig config = hongzhong(rule_bit::Birds4, true);
    config.master[2] = true;
    config.banker = 3;
    config.base_score = 2;
    Table table(config, 77);
    play_bot_hand(table);
    ASSERT_TRUE(table.ended());

    std::vector<uint8_t> stored = encode_action_log(table.log());
    auto log = decode_action_log(stored);
    ASSERT_TRUE(log.has_value());
    EXPECT_EQ(log->wall, table.log().wall);
    EXPECT_EQ(log->entries, table.log().entries);
    EXPECT_TRUE(log->config.master[2]);
    auto rebuilt = Table::rebuild(*log);
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_EQ(rebuilt->result()->total, table.result()->total);

    // Damaged bytes give no log: truncated anywhere, a byte too many, another version, a count
    // that promises more entries than the bytes hold.
    for (std::size_t cut : { std::size_t { 0 }, std::size_t { 5 }, std::size_t { 20 }, stored.size() - 1 })
        EXPECT_FALSE(decode_action_log(std::span(stored).first(cut)).has_value()) << cut;
    auto longer = stored;
    longer.push_back(0);
    EXPECT_FALSE(decode_action_log(longer).has_value());
    auto other = stored;
    // The first byte is the version, and one the decoder does not know is refused before the rest
    // can be misread.
    other[0] = 2;
    EXPECT_FALSE(decode_action_log(other).has_value());
    auto lying = stored;
    // The sum follows the encoded fields in front of the entry count, 15 bytes and then the wall.
    // It must change with the codec's layout, or the test damages some other byte.
    std::size_t count_at = 1 + 1 + 4 + 4 + 1 + 2 + 1 + 1 + table.log().wall.size();
    // Read as the top byte of a little-endian 32-bit count, 0x7F promises at least 0x7F000000
    // entries, far more than the bytes left.
    lying[count_at + 3] = 0x7F;
    EXPECT_FALSE(decode_action_log(lying).has_value());
}

TEST(TableStore, the_replay_record_carries_the_deal_and_every_step)
{
    Table table(changsha(rule_bit::Birds2), 5);
    play_bot_hand(table);
    ASSERT_TRUE(table.ended());
    const ReplayRecord& replay = table.result()->replay;
    std::array<ReplayPlayer, kSeats> players { { { 9001, "east" }, { 9002, "south" }, { 9003, "west" },
        { 9004, "north" } } };
    KQMJGameRecord record = game_record(replay, players);

    datastream stream;
    // The flag sets the direction: true writes the record into the stream, false reads it back.
    record.StreamValue(stream, true);
    KQMJGameRecord back;
    back.StreamValue(stream, false);
    EXPECT_TRUE(stream.empty()) << "every byte read";
    ASSERT_EQ(back.players.size(), 4u);
    for (uint16_t c = 0; c < kSeats; ++c) {
        EXPECT_EQ(back.players[c].userID, players[c].user_id);
        EXPECT_EQ(back.players[c].nickName, players[c].nickname);
        EXPECT_EQ(back.players[c].cards, std::vector<unsigned char>(replay.dealt[c].begin(), replay.dealt[c].end()));
    }
    ASSERT_EQ(back.steps.size(), replay.steps.size());
    // Replaying the steps on the dealt hands ends with the hands the table ended with.
    std::array<Hand, kSeats> hands;
    // Only the first 13 tiles are added. The banker's first draw is a step of its own and would be
    // counted twice if the 14th place were taken too.
    for (uint16_t c = 0; c < kSeats; ++c)
        for (std::size_t k = 0; k < 13; ++k)
            hand_add(hands[c], replay.dealt[c][k]);
    for (std::size_t k = 0; k < back.steps.size(); ++k) {
        const auto& step = back.steps[k];
        EXPECT_EQ(v(step.stepKind), replay.steps[k].kind);
        EXPECT_EQ(v(step.card), replay.steps[k].card);
        Hand& hand = hands[step.chairA];
        switch (step.stepKind) {
        case KQMJ_RECORD_DRAW:
            hand_add(hand, step.card);
            break;
        case KQMJ_RECORD_DISCARD:
            EXPECT_TRUE(hand_remove(hand, step.card)) << "step " << k;
            break;
        case KQMJ_RECORD_OPERATE:
            // With two different chairs the tile came from another's discard and was never in this
            // hand, so only the tiles laid beside it go. On the own turn a gang takes all four
            // when four are held, else the single tile that joins a peng.
            if (step.chairA != step.chairB)
                EXPECT_TRUE(remove_claim_tiles(hand, step.operateCode, step.card)) << "step " << k;
            else if (hand.counts[card_index(step.card)] == 4)
                hand_remove(hand, step.card, 4);
            else
                hand_remove(hand, step.card);
            break;
        case KQMJ_RECORD_HU:
            // A self-drawn winning tile came in with its Draw step; only one won from another
            // chair is still to be added.
            if (step.chairA != step.chairB)
                hand_add(hand, step.card);
            break;
        default:
            ADD_FAILURE() << "step kind " << int(step.stepKind);
        }
    }
    for (uint16_t c = 0; c < kSeats; ++c)
        EXPECT_EQ(hands[c].counts, table.hand(c).counts) << "chair " << c;
}

} // namespace
} // namespace kqmj::rules::testing
