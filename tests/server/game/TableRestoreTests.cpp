// Refused requests change nothing; time-outs and trustee; the restore record of a reconnecting
// chair; the action log rebuilds the same table; master requests only from a master seat.

#include "TableFixtures.h"

#include "server/game/rules/SelfPlay.h"
#include "server/game/rules/TableMessages.h"

#include <gtest/gtest.h>

namespace kqmj::rules::testing {
namespace {

using namespace KQMJ;

// Everything a chair could learn of the table, for before/after comparisons.
std::vector<std::vector<uint8_t>> snapshot(const Table& table)
{
    std::vector<std::vector<uint8_t>> views;
    // Entry c holds the restore bytes chair c would get, so a change that only one seat can see
    // still makes the snapshots differ.
    for (uint16_t c = 0; c < kSeats; ++c)
        views.push_back(table.status_play(c));
    Wait w = table.wait();
    // The fifth entry holds what is compared for the table as a whole: whose answer is awaited,
    // who is in trustee, the phase and the wall count. Of the wait id only the low byte is kept,
    // so two ids compare equal when they lie 256 apart.
    views.push_back(
        { static_cast<uint8_t>(w.id), w.seats, w.trustee, static_cast<uint8_t>(table.phase()), table.wall_left() });
    return views;
}

// Two states are tried, the banker's own turn and an open claim. In each, a refused request must
// leave the snapshot as it was; on the banker's turn the log must not grow either, since a logged
// refusal would later make the rebuild fail.
TEST(TableRefusals, out_of_turn_forged_and_malformed_requests_change_nothing)
{
    // The banker has drawn; chair 2 waits on 0x05.
    Deal deal = dead_deal({ 0x05 });
    // Four finished runs and a lone 0x05: a second 0x05 makes the pair, so the banker's discard of
    // its drawn tile gives this chair a hu and nothing else.
    deal.hands[2] = { 0x11, 0x12, 0x13, 0x16, 0x17, 0x18, 0x21, 0x22, 0x23, 0x26, 0x27, 0x28, 0x05 };
    TableConfig config = changsha();
    // Chair 3 is a master seat so that its rows below are turned down for their content, while the
    // rows of chairs 0 to 2 are turned down for the seat.
    config.master[3] = true;
    Table table = stacked_table(config, deal);
    table.start();
    struct Case {
        const char* name;
        uint16_t chair;
        uint16_t sub;
        std::vector<uint8_t> payload;
    } cases[] = {
        { "discard out of turn", 1, SUB_C_OUT_CARD, { 0x01 } },
        { "discard of a tile not held", 0, SUB_C_OUT_CARD, { 0x03 } },
        { "discard of no tile", 0, SUB_C_OUT_CARD, { 0x00 } },
        { "discard with a wrong size", 0, SUB_C_OUT_CARD, { 0x01, 0x00 } },
        { "hu not offered", 0, SUB_C_OPERATE_CARD, bytes_of(OperateCardRequest { 0, ACT_HU, 0 }) },
        { "peng on the own turn", 0, SUB_C_OPERATE_CARD, bytes_of(OperateCardRequest { 0, ACT_PENG, 0 }) },
        { "gang on a tile not held four times", 0, SUB_C_OPERATE_CARD,
            bytes_of(OperateCardRequest { 0, ACT_BU, 0x01 }) },
        { "two actions at once", 0, SUB_C_OPERATE_CARD, bytes_of(OperateCardRequest { 0, ACT_PENG | ACT_HU, 0 }) },
        { "an operation of another seat", 2, SUB_C_OPERATE_CARD, bytes_of(OperateCardRequest { 0, ACT_HU, 0 }) },
        { "operate with a wrong size", 0, SUB_C_OPERATE_CARD, { 0, 0, 0, 0, 0 } },
        { "pass with nothing offered", 0, SUB_C_OPERATE_CARD, bytes_of(OperateCardRequest { 0, ACT_NULL, 0 }) },
        { "small hu not offered", 1, SUB_C_XIAO_HU, bytes_of(CMD_C_XiaoHu { ACT_XIAO_HU, 0 }) },
        { "small hu with a strange action", 1, SUB_C_XIAO_HU, bytes_of(CMD_C_XiaoHu { ACT_HU, 0 }) },
        { "sea-bottom not offered", 0, SUB_C_USE_HAIDI, bytes_of(CMD_C_UseHaiDi { 1 }) },
        { "cancel trustee without trustee", 0, SUB_C_TRUSTEE, { 0 } },
        { "master request from a plain seat", 0, SUB_C_MASTER_REQUEST, {} },
        { "master card from a plain seat", 1, SUB_C_MASTER_CHECK_CARD, { 0x05 } },
        { "master birds from a plain seat", 2, SUB_C_MASTER_BIRD_COUNT, { 2 } },
        { "master card not in the wall", 3, SUB_C_MASTER_CHECK_CARD, { 0x35 } },
        { "master birds out of range", 3, SUB_C_MASTER_BIRD_COUNT, { 11 } },
        { "master request with a payload", 3, SUB_C_MASTER_REQUEST, { 1 } },
        { "unknown sub command", 0, 9, {} },
        { "no such chair", 4, SUB_C_OUT_CARD, { 0x01 } },
    };
    // Taken once, before the loop: no row may change anything, so each row is compared with the
    // same first state. A row that did leave a change would make the rows after it fail too, so
    // the first failing name is the one to look at.
    const auto before = snapshot(table);
    const auto log_size = table.log().entries.size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the same checks, so the trace is what tells which row failed; the checks
        // are EXPECTs, so the rest still run.
        Outcome out = table.apply(c.chair, c.sub, c.payload);
        EXPECT_FALSE(out.accepted);
        EXPECT_FALSE(out.reason.empty());
        EXPECT_TRUE(out.messages.empty());
        EXPECT_EQ(snapshot(table), before);
        EXPECT_EQ(table.log().entries.size(), log_size);
    }

    // After the discard: a forged claim and a chi from a seat that is not the next one.
    ASSERT_TRUE(discard(table, 0, 0x05).accepted);
    // The accepted discard has changed what the chairs see, so the refusals during the claim need
    // a new state to compare with.
    const auto claims = snapshot(table);
    // Chair 1 has no offer, chair 3 does not follow chair 0 and so has no chi, chair 2 holds a
    // single 0x05 and was offered hu but no peng, and chair 0 threw the tile itself.
    for (auto [chair, code] : { std::pair { 1, ACT_HU }, std::pair { 3, ACT_CHI_LEFT }, std::pair { 2, ACT_PENG },
             std::pair { 0, ACT_HU } }) {
        EXPECT_FALSE(operate(table, static_cast<uint16_t>(chair), code).accepted) << chair;
        EXPECT_EQ(snapshot(table), claims);
    }
    EXPECT_FALSE(discard(table, 1, 0x01).accepted) << "no discard while a claim is open";
    // The true claim is still accepted, so the forged ones before it neither used up nor closed
    // chair 2's offer.
    EXPECT_TRUE(operate(table, 2, ACT_HU).accepted);
    EXPECT_FALSE(discard(table, 1, 0x01).accepted) << "the hand is over";
}

TEST(TableTimeouts, a_timed_out_seat_is_played_for_and_put_in_trustee)
{
    Table table = stacked_table(changsha(), dead_deal({ 0x05, 0x14 }));
    table.start();
    Wait wait = table.wait();
    // Seats are a bit mask with bit c for chair c; 0x01 is the banker alone.
    EXPECT_EQ(wait.seats, 0x01);
    // A time-out must name the wait it was set for. A timer that fires after the table has moved
    // on would otherwise play for a seat that has already answered.
    EXPECT_FALSE(table.timeout(wait.id + 1).accepted) << "a stale timer";
    // The second argument is a seat mask too: 0x02 names chair 1, while the wait has only bit 0
    // set.
    EXPECT_FALSE(table.timeout(wait.id, 0x02).accepted) << "chair 1 is not awaited";
    Outcome out = table.timeout(wait.id);
    ASSERT_TRUE(out.accepted);
    // The notice is read from chair 2's messages and the discard from chair 1's, which shows that
    // seats other than the one played for are told.
    auto trustee = decode<CMD_S_Trustee>(messages_for(out, 2, SUB_S_TRUSTEE).at(0));
    EXPECT_EQ(v(trustee.trustee), 1);
    EXPECT_EQ(v(trustee.chair), 0);
    EXPECT_EQ(v(decode<CMD_S_OutCard>(messages_for(out, 1, SUB_S_OUT_CARD).at(0)).outCard), 0x05) << "the drawn tile";
    EXPECT_TRUE(table.trustee(0));
    EXPECT_EQ(table.wait().trustee, 0x01);
    // The same id was good a moment ago. The time-out ended that wait, so a second firing of one
    // timer cannot play twice.
    EXPECT_FALSE(table.timeout(wait.id).accepted) << "that wait is over";

    // A payload of 0 takes the chair out of trustee. It is accepted here because the chair is in
    // it; without trustee the same request is refused.
    out = table.apply(0, SUB_C_TRUSTEE, std::vector<uint8_t> { 0 });
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(v(decode<CMD_S_Trustee>(messages_for(out, 3, SUB_S_TRUSTEE).at(0)).trustee), 0);
    EXPECT_FALSE(table.trustee(0));
}

TEST(TableRestore, the_restore_record_carries_only_the_chair_s_own_tiles)
{
    Deal deal = dead_deal({ 0x05 });
    deal.hands[2] = { 0x11, 0x12, 0x13, 0x16, 0x17, 0x18, 0x21, 0x22, 0x23, 0x26, 0x27, 0x28, 0x05 };
    Table table = stacked_table(changsha(), deal);
    table.start();

    // The banker's turn, with the drawn tile last.
    auto own = decode<CMD_S_StatusPlay>(table.status_play(0));
    EXPECT_EQ(v(own.currentChair), 0);
    // Thirteen dealt tiles and the drawn one, which sits at index 13, apart from the rest, so a
    // returning client can show it as just drawn.
    EXPECT_EQ(v(own.handCount), 14);
    EXPECT_EQ(v(own.handCards[13]), 0x05);
    EXPECT_EQ(v(own.leftCardCount), table.wall_left());
    auto other = decode<CMD_S_StatusPlay>(table.status_play(1));
    EXPECT_EQ(v(other.handCount), 13);
    // Chair 1 gets its own thirteen tiles in the order they were dealt.
    EXPECT_TRUE(std::equal(kDeadHand.begin(), kDeadHand.end(), other.handCards));

    // A claim is open: chair 2's restore carries its offer, and the offer is sent again after it.
    discard(table, 0, 0x05);
    auto claim = decode<CMD_S_StatusPlay>(table.status_play(2));
    // While a claim is open nobody is on turn, so the record names no current chair and the offer
    // stands in the action mask instead.
    EXPECT_EQ(v(claim.currentChair), INVALID_CHAIR);
    EXPECT_EQ(v(claim.actionMask), ACT_HU);
    EXPECT_EQ(v(claim.actionCard), 0x05);
    EXPECT_EQ(v(claim.outCardChair), 0);
    EXPECT_EQ(v(claim.outCard), 0x05);
    // The claimed tile already lies in chair 0's discards while the claim is still undecided.
    EXPECT_EQ(v(claim.discardCount[0]), 1);
    // A seat without an offer sees a mask of 0, so its record does not give away that another seat
    // could win.
    EXPECT_EQ(v(decode<CMD_S_StatusPlay>(table.status_play(1)).actionMask), 0u);
    // What is still owed to a chair is kept apart from the restore record and is sent after it;
    // here that is the one offer.
    auto pending = table.pending_for(2);
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].sub, SUB_S_OPERATE_NOTIFY);
    EXPECT_EQ(v(decode<CMD_S_OperateNotify>(pending[0].bytes).actionMask), ACT_HU);
    EXPECT_TRUE(table.pending_for(1).empty());
    // The reconnected player plays on.
    EXPECT_TRUE(operate(table, 2, ACT_HU).accepted);
}

TEST(TableRestore, the_log_rebuilds_the_same_table_at_every_step)
{
    // Two seeds under two rule sets make four bot hands, each rebuilt at several points on its
    // way.
    for (uint32_t seed : { 11u, 12u }) {
        for (TableConfig config : { changsha(rule_bit::Birds2), hongzhong(rule_bit::Birds4) }) {
            Table table(config, seed);
            int steps = 0;
            play_bot_hand(table, [&](const Table& played, const Outcome&) {
                // The callback runs after a step of the hand; steps 7, 14, 21 and so on are
                // compared. The rebuild gets nothing but the log, so a step that leaves something
                // out of it shows up here.
                if (++steps % 7 != 0)
                    return;
                auto rebuilt = Table::rebuild(played.log());
                // Inside the lambda a failed ASSERT leaves only the lambda, and the bot hand plays
                // on.
                ASSERT_TRUE(rebuilt.has_value());
                EXPECT_EQ(snapshot(*rebuilt), snapshot(played));
                // Offers still owed are not part of the snapshot, so their number is compared
                // separately.
                for (uint16_t c = 0; c < kSeats; ++c)
                    EXPECT_EQ(rebuilt->pending_for(c).size(), played.pending_for(c).size());
            });
            ASSERT_TRUE(table.ended());
            // The replay holds the deal and every visible step.
            const auto& replay = table.result()->replay;
            // Each chair's deal has 14 places, but the first 13 are the starting hand; the
            // banker's extra tile comes as the Draw step checked below.
            for (const auto& dealt : replay.dealt)
                EXPECT_EQ(dealt.size(), 14u);
            ASSERT_FALSE(replay.steps.empty());
            EXPECT_EQ(replay.steps.front().kind, replay_step::Draw);
            // A hand can end without a winner, and then its last step need not be a Hu.
            if (table.result()->winner) {
                EXPECT_EQ(replay.steps.back().kind, replay_step::Hu);
            }
        }
    }
    // Time-outs, trustee and its cancelling are in the log too.
    Table timed = stacked_table(changsha(), dead_deal());
    timed.start();
    // Cancelling chair 0's trustee between two runs of time-outs, down to below 40 and then below
    // 30 tiles, puts entries on both sides of it in the log. A rebuild that lost the cancelling
    // would not match.
    time_out_until(timed, [](const Table& t) { return t.wall_left() < 40; });
    ASSERT_TRUE(timed.apply(0, SUB_C_TRUSTEE, std::vector<uint8_t> { 0 }).accepted);
    time_out_until(timed, [](const Table& t) { return t.wall_left() < 30; });
    auto rebuilt = Table::rebuild(timed.log());
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_EQ(snapshot(*rebuilt), snapshot(timed));

    // A copy, as the table is a temporary. The added discard by chair 1 is one the table would
    // refuse, and a single refused entry rejects the whole log instead of being skipped.
    ActionLog forged = Table(changsha(), 1).log();
    forged.entries.push_back({ LogEntry::Kind::Request, 1, SUB_C_OUT_CARD, { 0x01 }, 0, 0 });
    EXPECT_FALSE(Table::rebuild(forged).has_value()) << "a log with a refused request is not this table's";
    forged.wall.pop_back();
    EXPECT_FALSE(Table::rebuild(forged).has_value());
}

// Chair 1 is the master; the banker's hand ends in `last` and its first draw is 0x25.
Table master_table(uint8_t last)
{
    Deal deal = dead_deal({ 0x25 });
    // Four runs and one tile over. With `last` 0x25 the drawn 0x25 makes a 2/5/8 pair and the hand
    // wins at once; with 0x03 it stays open and 0x03 can be discarded.
    deal.hands[0] = { 0x11, 0x12, 0x13, 0x16, 0x17, 0x18, 0x05, 0x06, 0x07, 0x26, 0x27, 0x28, last };
    TableConfig config = changsha(rule_bit::Birds2);
    config.master[1] = true;
    Table table = stacked_table(config, deal);
    // Started here, so callers get a table on which the banker has already drawn.
    table.start();
    return table;
}

TEST(TableMaster, a_master_seat_sees_the_hands_and_the_wall_and_steers_its_draw)
{
    Table table = master_table(0x03);

    Outcome out = table.apply(1, SUB_C_MASTER_REQUEST, {});
    ASSERT_TRUE(out.accepted);
    ASSERT_EQ(out.messages.size(), 2u);
    // Both answers go to the master alone; they hold the other hands and the wall, which no other
    // seat may see.
    for (const auto& m : out.messages)
        EXPECT_EQ(v(m.chair), 1);
    std::vector<MasterHandCardInfo> hands;
    ASSERT_TRUE(DecodeMasterHandCard(out.messages[0].bytes.data(), out.messages[0].bytes.size(), hands));
    ASSERT_EQ(hands.size(), 4u);
    EXPECT_EQ(hands[2].cardData, kDeadHand);
    auto wall = decode<MasterLeftCard>(out.messages[1].bytes);
    int left = 0;
    // The counts are per tile, so together they must give the number of tiles left in the wall.
    for (uint8_t n : wall.leftCount)
        left += n;
    EXPECT_EQ(left, table.wall_left());

    // The master picks 0x14 as its next draw and 4 birds.
    out = table.apply(1, SUB_C_MASTER_CHECK_CARD, std::vector<uint8_t> { 0x14 });
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(v(decode<MasterLeftCard>(out.messages.at(0).bytes).checkCard), 0x14);
    // Choosing the birds leaves the chosen card in place; the draw below still gives 0x14.
    ASSERT_TRUE(table.apply(1, SUB_C_MASTER_BIRD_COUNT, std::vector<uint8_t> { 4 }).accepted);
    out = discard(table, 0, 0x03);
    ASSERT_TRUE(out.accepted);
    // Should the discard open claims, the next draw comes only after all have passed. `out` then
    // becomes the outcome of the passes, so either way it holds the SendCard.
    if (table.phase() == Phase::Claims)
        out = pass_all(table);
    EXPECT_EQ(v(decode<CMD_S_SendCard>(messages_for(out, 1, SUB_S_SEND_CARD).at(0)).card), 0x14);
    // Chair 2 gets the same message with 0x01 in the card field instead of the 0x14 that was
    // drawn.
    EXPECT_EQ(v(decode<CMD_S_SendCard>(messages_for(out, 2, SUB_S_SEND_CARD).at(0)).card), 0x01)
        << "others are not told";
}

TEST(TableMaster, the_master_s_bird_count_replaces_the_room_s_for_the_hand)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> choices;
        std::size_t birds;
    } cases[] = {
        { "the room's two", {}, 2 },
        { "the master's four", { 4 }, 4 },
        { "255 returns to the room's", { 4, MASTER_NO_BIRD }, 2 },
    };
    // The choices are applied in order and the last one counts: 4 and then MASTER_NO_BIRD ends
    // with the two birds of the room's Birds2 rule. Each row has a table of its own, so no choice
    // carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table table = master_table(0x25); // wins on its first draw
        for (uint8_t n : c.choices)
            ASSERT_TRUE(table.apply(1, SUB_C_MASTER_BIRD_COUNT, std::vector<uint8_t> { n }).accepted);
        Outcome out = operate(table, 0, ACT_HU);
        ASSERT_TRUE(out.accepted);
        EXPECT_EQ(v(game_end(out).birdCount), c.birds);
    }
}

} // namespace
} // namespace kqmj::rules::testing
