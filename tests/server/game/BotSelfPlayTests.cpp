// Bot-only hands with fixed seeds: every hand ends, no bot is refused or has to be timed out, and
// after every step the records have their sizes, the tiles are conserved and no chair learns
// another chair's tiles.

#include "TableFixtures.h"

#include "server/game/rules/SelfPlay.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kqmj::rules::testing {
namespace {

using namespace KQMJ;

struct SelfPlayCase {
    const char* name;
    TableConfig config;
};

class BotSelfPlay : public ::testing::TestWithParam<SelfPlayCase> { };

// A draw reaches only the drawer; the others see a placeholder and no offer.
void expect_private(const Outcome& out)
{
    for (const auto& message : out.messages) {
        if (message.sub != SUB_S_SEND_CARD)
            continue;
        auto draw = decode<CMD_S_SendCard>(message.bytes);
        if (draw.currentChair != message.chair) {
            EXPECT_TRUE(draw.card == 0 || draw.card == 0x01);
            EXPECT_EQ(v(draw.actionMask), 0u);
        }
    }
}

TEST_P(BotSelfPlay, three_hundred_hands_end_soundly)
{
    constexpr uint32_t kHands = 300;
    uint32_t wins = 0, drawn = 0, small_hu = 0;
    TableConfig config = GetParam().config;
    for (uint32_t seed = 1; seed <= kHands; ++seed) {
        config.banker = static_cast<uint16_t>(seed % kSeats);
        Table table(config, seed);
        auto report = play_bot_hand(table, [](const Table& t, const Outcome& out) {
            expect_sound(t, out);
            expect_private(out);
        });
        ASSERT_TRUE(report.ended) << "seed " << seed;
        ASSERT_EQ(report.refused, 0u) << "seed " << seed << ": " << report.first_refusal;
        ASSERT_EQ(report.timeouts, 0u) << "seed " << seed;
        const auto& result = *table.result();
        EXPECT_EQ(std::accumulate(result.total.begin(), result.total.end(), int64_t { 0 }), 0);
        if (result.winner) {
            ++wins;
            EXPECT_NE(result.rights[*result.winner] & ~right::SmallHuMask, 0u);
            EXPECT_EQ(result.rights[*result.winner] & ~right::KnownMask, 0u);
            EXPECT_EQ(result.next_banker, *result.winner);
        } else {
            ++drawn;
        }
        for (uint32_t r : result.small_hu)
            small_hu += r != 0;
    }
    // The bots must play sensibly: most hands are won.
    EXPECT_GT(wins, kHands / 2) << wins << " won, " << drawn << " drawn";
    if (GetParam().config.variant == Variant::Changsha) {
        EXPECT_GT(small_hu, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, BotSelfPlay,
    ::testing::Values(SelfPlayCase { "changsha", changsha(rule_bit::Birds2) },
        SelfPlayCase { "hongzhong", hongzhong(rule_bit::Birds4) },
        SelfPlayCase { "hongzhong_discard_wins", hongzhong(rule_bit::Birds6, true) }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(BotSelfPlay, a_rebuilt_table_matches_the_played_one)
{
    for (uint32_t seed : { 7u, 8u, 9u }) {
        Table table(changsha(rule_bit::Birds1), seed);
        play_bot_hand(table);
        auto rebuilt = Table::rebuild(table.log());
        ASSERT_TRUE(rebuilt.has_value());
        ASSERT_TRUE(rebuilt->ended());
        EXPECT_EQ(rebuilt->result()->total, table.result()->total);
        EXPECT_EQ(rebuilt->result()->replay.steps, table.result()->replay.steps);
        for (uint16_t c = 0; c < kSeats; ++c)
            EXPECT_EQ(rebuilt->status_play(c), table.status_play(c));
    }
}

} // namespace
} // namespace kqmj::rules::testing
