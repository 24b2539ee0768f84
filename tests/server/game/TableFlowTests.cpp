// Hands on stacked walls: the win types that depend on how the tile came, birds and scores,
// competing claims, the CS gang, bu, robbing a gang, the sea-bottom tile, small hu, Hongzhong's
// gangs and discard rule, and the drawn game.

#include "TableFixtures.h"

#include "server/game/rules/RoomOptions.h"

#include <gtest/gtest.h>

#include <numeric>

namespace kqmj::rules::testing {
namespace {

using namespace KQMJ;

// The banker's hand that wins on a first draw of 0x25 (runs, and 0x25 0x25 as the pair).
const std::vector<uint8_t> kBankerWaitsOn25 { 0x11, 0x12, 0x13, 0x16, 0x17, 0x18, 0x05, 0x06, 0x07, 0x26, 0x27, 0x28,
    0x25 };
// Waits on 0x05 alone (its pair).
const std::vector<uint8_t> kWaitsOn05 { 0x11, 0x12, 0x13, 0x16, 0x17, 0x18, 0x21, 0x22, 0x23, 0x26, 0x27, 0x28, 0x05 };

// Takes the hand by value, so the shared constants stay as they are. Just the first copy of `out`
// is replaced, which keeps the hand at 13 tiles. Swapping in a second tile needs a nested call
// with a different `out`.
std::vector<uint8_t> with(std::vector<uint8_t> hand, uint8_t out, uint8_t in)
{
    auto found = std::find(hand.begin(), hand.end(), out);
    // ASSERT_NE is not possible here, since gtest's fatal assertions return void and this function
    // returns a vector.
    EXPECT_NE(found, hand.end());
    *found = in;
    return hand;
}

// Runs one and the same winning hand under different rules and bird tiles, so that the differences
// in payment come from the birds and the variant alone. Chair 0 is both banker and winner in each
// case.
TEST(TableBirds, bird_counts_hits_and_scores_of_a_first_draw_win)
{
    struct Case {
        const char* name;
        TableConfig config;
        std::vector<uint8_t> birds;
        // Hits per chair. In Changsha the rank picks the seat, counted from chair 0: (rank - 1) %
        // 4. So 0x22 gives 1 and 0x16 gives 5 % 4 = 1, both on chair 1. In the Hongzhong cases
        // ranks 1 and 9 and the red dragon 0x35 hit for the winner, while 0x03, 0x17 and 0x22 hit
        // nobody.
        std::array<uint8_t, 4> hits;
        // In Changsha each loser pays 6 * (1 + winner's hits + own hits). With 4 birds chairs 1
        // and 3 pay 6 * 3 = 18 and chair 2 pays 6 * 5 = 30, together 66. In Hongzhong each loser
        // pays 2 + 2 * winner's hits, so two hits make 3 * 6 = 18 and one hit makes 3 * 4 = 12.
        int64_t banker_total;
    } cases[] = {
        { "changsha, no birds", changsha(0), {}, { 0, 0, 0, 0 }, 18 },
        { "changsha, 1 bird on the winner", changsha(rule_bit::Birds1), { 0x25 }, { 1, 0, 0, 0 }, 36 },
        { "changsha, 2 birds on the next seat", changsha(rule_bit::Birds2), { 0x22, 0x16 }, { 0, 2, 0, 0 }, 30 },
        { "changsha, 4 birds", changsha(rule_bit::Birds4), { 0x21, 0x03, 0x17, 0x19 }, { 2, 0, 2, 0 }, 66 },
        { "changsha, 6 birds", changsha(rule_bit::Birds6), { 0x11, 0x22, 0x03, 0x14, 0x21, 0x05 }, { 3, 1, 1, 1 }, 90 },
        { "hongzhong, 159 birds", hongzhong(rule_bit::Birds4), { 0x21, 0x03, 0x17, 0x19 }, { 2, 0, 0, 0 }, 18 },
        { "hongzhong, a red dragon bird", hongzhong(rule_bit::Birds2), { 0x35, 0x22 }, { 1, 0, 0, 0 }, 12 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first tile after the deal goes to the banker, so 0x25 completes its hand before
        // anyone has discarded.
        Deal deal = dead_deal({ 0x25 });
        deal.hands[0] = kBankerWaitsOn25;
        // The win stops the drawing after one tile, so the birds are the tiles that follow 0x25 in
        // the wall, in this order.
        deal.draws.insert(deal.draws.end(), c.birds.begin(), c.birds.end());
        Table table = stacked_table(c.config, deal);
        Outcome start = table.start();
        auto draw = decode<CMD_S_SendCard>(messages_for(start, 0, SUB_S_SEND_CARD).at(0));
        // Fatal, because the rest of the case reads the records of a win that cannot happen unless
        // hu is offered here.
        ASSERT_EQ(v(draw.actionMask), ACT_HU);
        Outcome out = operate(table, 0, ACT_HU);
        ASSERT_TRUE(out.accepted) << out.reason;
        expect_sound(table, out);

        // Read from the messages of chair 2, which took no part in the win: the hu is announced to
        // the other seats too.
        auto hu = decode<CMD_S_ChiHu>(messages_for(out, 2, SUB_S_CHI_HU).at(0));
        EXPECT_EQ(v(hu.huChair), 0);
        EXPECT_EQ(v(hu.provideChair), 0);
        EXPECT_EQ(v(hu.huCard), 0x25);
        CMD_S_GameEnd end = game_end(out);
        // The rights are compared as a whole mask, so an extra right fails the test as well.
        // Changsha gives the first-draw win alone, Hongzhong adds it to the plain win. The | binds
        // tighter than the ?:, so both bits belong to the Hongzhong branch.
        uint32_t rights = c.config.variant == Variant::Changsha ? right::TianHu : right::PingHu | right::TianHu;
        EXPECT_EQ(v(end.huRightC[0]), rights);
        // On a self-drawn win the winner is its own provider. A chair that did not win holds
        // INVALID_CHAIR, since 0 would name a real seat.
        EXPECT_EQ(v(end.provideChair[0]), 0);
        EXPECT_EQ(v(end.provideChair[1]), INVALID_CHAIR);
        EXPECT_EQ(v(end.birdCount), c.birds.size());
        EXPECT_TRUE(std::equal(c.birds.begin(), c.birds.end(), end.birdCards));
        for (uint16_t chair = 0; chair < kSeats; ++chair)
            EXPECT_EQ(v(end.birdHits[chair]), c.hits[chair]) << "chair " << chair;
        // The total counts the winner's hits and leaves out those on the losers: with 0x22 and
        // 0x16 both on chair 1 it is 0, although those two birds raise what chair 1 pays.
        EXPECT_EQ(v(end.birdHitTotal), c.hits[0]);
        EXPECT_EQ(v(end.totalScore[0]), c.banker_total);
        // The winner's hand is sent with the tile it won on, 13 + 1, while a loser that has laid
        // nothing shows its 13.
        EXPECT_EQ(v(end.handCount[0]), 14);
        EXPECT_EQ(v(end.handCount[1]), 13);
        auto last = decode<CMD_S_GameEnd_LastCard>(messages_for(out, 1, SUB_S_GAME_END_LAST_CARD).at(0));
        EXPECT_EQ(v(last.count), table.wall_left());
        // The banker won, so it keeps the bank for the next hand.
        EXPECT_EQ(table.result()->next_banker, 0);
    }
}

// Without birds each loser pays 6. A base of 5 makes that 30, and the winner receives 3 * 30 = 90.
TEST(TableScores, the_base_score_multiplies_every_payment)
{
    Deal deal = dead_deal({ 0x25 });
    deal.hands[0] = kBankerWaitsOn25;
    TableConfig config = changsha();
    config.base_score = 5;
    Table table = stacked_table(config, deal);
    table.start();
    Outcome out = operate(table, 0, ACT_HU);
    CMD_S_GameEnd end = game_end(out);
    EXPECT_EQ(v(end.totalScore[0]), 90);
    EXPECT_EQ(v(end.totalScore[3]), -30);
}

// Follows a stake along its whole path: the two request bytes become RoomOptions, these become a
// TableConfig, and a hand played with that config pays by it.
TEST(TableRoomOptions, the_owner_s_request_is_read_within_the_panel_s_range_and_sets_the_hand_s_stake)
{
    const struct {
        // The payload must be exactly two bytes: a multiple from 1 to 20, then an option byte of 0
        // or 1. The cases sit on both sides of each limit, and one byte or three bytes are refused
        // even when the first two would be valid.
        std::vector<uint8_t> payload;
        std::optional<RoomOptions> read;
    } requests[] = {
        { { 1, 0 }, RoomOptions { 1, 0 } },
        { { 20, 1 }, RoomOptions { 20, 1 } },
        { { 0, 0 }, std::nullopt }, // "no multiple" is request 12's, not a stake
        { { 21, 0 }, std::nullopt },
        { { 255, 0 }, std::nullopt },
        { { 3, 2 }, std::nullopt },
        { { 3 }, std::nullopt },
        { { 3, 0, 0 }, std::nullopt },
    };
    for (const auto& request : requests) {
        // The leading :: is needed. Inside kqmj::rules::testing a plain `testing` would find this
        // project's namespace instead of gtest's.
        SCOPED_TRACE(::testing::PrintToString(request.payload));
        EXPECT_EQ(read_room_options(request.payload), request.read);
    }

    // The option byte opens discard wins in Hongzhong only; the rule word and base go through.
    const struct {
        Variant variant;
        RoomOptions options;
        // The same option byte 1 gives true for Hongzhong and false for Changsha, so the variant
        // has to be looked at together with the byte.
        bool discard_win;
    } configs[] = { { Variant::Hongzhong, { 3, 1 }, true }, { Variant::Hongzhong, { 3, 0 }, false },
        { Variant::Changsha, { 3, 1 }, false } };
    for (const auto& c : configs) {
        TableConfig config = table_config(c.variant, 0x4008A, c.options);
        EXPECT_EQ(config.variant, c.variant);
        EXPECT_EQ(config.rule_word, 0x4008Au);
        EXPECT_EQ(config.base_score, 3u);
        EXPECT_EQ(config.discard_win, c.discard_win);
    }
    // These numbers differ per variant and are compared as literals, so renumbering the variants
    // shows up here.
    EXPECT_EQ(game_type_of(Variant::Hongzhong), 0);
    EXPECT_EQ(game_type_of(Variant::Changsha), 1);

    // A room's stake of 5 is what the hand pays.
    Deal deal = dead_deal({ 0x25 });
    deal.hands[0] = kBankerWaitsOn25;
    // The config comes from table_config instead of the changsha() fixture, so the stake has to
    // survive the conversion to reach the payment: 3 losers * 6 * 5 = 90.
    Table table = stacked_table(table_config(Variant::Changsha, 0, { 5, 0 }), deal);
    table.start();
    CMD_S_GameEnd end = game_end(operate(table, 0, ACT_HU));
    EXPECT_EQ(v(end.totalScore[0]), 90);
}

// Chair 2 waits on 0x05 alone and the banker throws exactly that tile, so a single offer goes out
// and its answer ends the hand.
TEST(TableWins, a_discard_win_is_paid_by_the_discarder_and_is_dihu_on_the_banker_s_first_discard)
{
    Deal deal = dead_deal({ 0x05 });
    deal.hands[2] = kWaitsOn05;
    Table table = stacked_table(changsha(), deal);
    table.start();
    Outcome out = discard(table, 0, 0x05);
    ASSERT_TRUE(out.accepted);
    auto offer = decode<CMD_S_OperateNotify>(messages_for(out, 2, SUB_S_OPERATE_NOTIFY).at(0));
    EXPECT_EQ(v(offer.actionMask), ACT_HU);
    EXPECT_EQ(v(offer.actionCard), 0x05);
    // Chair 1 cannot use 0x05 and must not be asked, otherwise the hand would also wait for its
    // answer.
    EXPECT_TRUE(messages_for(out, 1, SUB_S_OPERATE_NOTIFY).empty());
    out = operate(table, 2, ACT_HU_ALT); // the second hu bit counts as hu
    ASSERT_TRUE(out.accepted) << out.reason;
    expect_sound(table, out);
    CMD_S_GameEnd end = game_end(out);
    EXPECT_EQ(v(end.huRightC[2]), right::DiHu);
    EXPECT_EQ(v(end.provideChair[2]), 0);
    // One payer instead of three: the discarder pays the 6 and the other two seats pay nothing, so
    // the scores still add up to zero.
    EXPECT_EQ(v(end.totalScore[2]), 6);
    EXPECT_EQ(v(end.totalScore[0]), -6);
    EXPECT_EQ(v(end.totalScore[1]), 0);
    EXPECT_TRUE(table.discards(0).empty()); // the tile went to the winner
    // The statistics count the same win from both sides, as fed for the discarder and as won on a
    // discard for chair 2.
    EXPECT_EQ(table.result()->stats[0][stat::FedWins], 1);
    EXPECT_EQ(table.result()->stats[2][stat::DiscardWins], 1);
}

// Three seats may claim one discard, and each case answers in a different order. A claim is
// settled as soon as no unanswered seat could still beat the best answer given, so some answers
// take effect at once and others are held.
TEST(TableClaims, competing_claims_go_by_rank_then_by_seat_order)
{
    // On the banker's discard of 0x05: chair 1 may chi, chair 2 peng, chair 3 hu.
    Deal deal = dead_deal({ 0x05 });
    // The swap to 0x06 leaves chair 1 with 0x04, 0x06 and 0x07. That allows 05-06-07 and 04-05-06,
    // hence the two chi bits expected below; 03-04-05 fails for want of 0x03.
    deal.hands[1] = with(kDeadHand, 0x09, 0x06);
    // Chair 2 gets a pair of 0x05. With the one in chair 3's hand and the banker's draw this uses
    // up the four copies, so no further 0x05 can be dealt or drawn.
    deal.hands[2] = with(with(kDeadHand, 0x09, 0x05), 0x29, 0x05);
    deal.hands[3] = kWaitsOn05;
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, uint32_t>> answers; // in order
        std::vector<bool> decided_after; // per answer: the claim was resolved
        std::optional<uint16_t> winner; // hu
        std::optional<uint16_t> taker; // chi/peng
    } cases[] = {
        { "a hu decides at once", { { 3, ACT_HU }, { 1, ACT_CHI_LEFT } }, { true, false }, 3, std::nullopt },
        { "peng waits for the hu and beats the chi", { { 1, ACT_CHI_LEFT }, { 2, ACT_PENG }, { 3, ACT_NULL } },
            { false, false, true }, std::nullopt, 2 },
        { "peng decides without the lower chi", { { 2, ACT_PENG }, { 3, ACT_NULL } }, { false, true }, std::nullopt,
            2 },
        { "chi when the others pass", { { 1, ACT_CHI_LEFT }, { 2, ACT_NULL }, { 3, ACT_NULL } }, { false, false, true },
            std::nullopt, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh table per case, since the answers change it; the deal itself is reused
        // unchanged.
        Table table = stacked_table(changsha(), deal);
        table.start();
        Outcome out = discard(table, 0, 0x05);
        EXPECT_EQ(v(decode<CMD_S_OperateNotify>(messages_for(out, 1, SUB_S_OPERATE_NOTIFY).at(0)).actionMask),
            ACT_CHI_LEFT | ACT_CHI_CENTER);
        EXPECT_EQ(
            v(decode<CMD_S_OperateNotify>(messages_for(out, 2, SUB_S_OPERATE_NOTIFY).at(0)).actionMask), ACT_PENG);
        // Checking the three offers before the answers makes sure that a case tests the ranking
        // and not a claim that was never open.
        EXPECT_EQ(v(decode<CMD_S_OperateNotify>(messages_for(out, 3, SUB_S_OPERATE_NOTIFY).at(0)).actionMask), ACT_HU);
        for (std::size_t k = 0; k < c.answers.size(); ++k) {
            auto [chair, code] = c.answers[k];
            out = operate(table, chair, code);
            // Once a claim is resolved, the offers of the seats that have not answered lapse:
            // after chair 3's hu the chi of chair 1 is refused.
            if (k > 0 && c.decided_after[k - 1]) {
                EXPECT_FALSE(out.accepted) << "answer after the decision";
                continue;
            }
            ASSERT_TRUE(out.accepted) << out.reason;
            // An answer that has to wait is accepted but sends nothing, so whether there are
            // messages tells whether the claim was resolved.
            EXPECT_EQ(!out.messages.empty(), c.decided_after[k]) << "answer " << k;
            expect_sound(table, out);
        }
        if (c.winner) {
            EXPECT_EQ(table.result()->winner, c.winner);
        } else {
            // A chi or peng puts the taker on turn with one weave laid and without a draw; it has
            // to discard next.
            EXPECT_EQ(table.phase(), Phase::Turn);
            EXPECT_EQ(table.current_chair(), *c.taker);
            EXPECT_EQ(table.hand(*c.taker).weave_count, 1);
        }
    }
}

// One discard gives one winner. Counted from the discarder, chair 1 is one seat away and chair 3
// is three, so a hu from chair 3 has to wait while chair 1 may still answer, unlike a hu with no
// nearer rival.
TEST(TableClaims, of_two_hu_claims_the_seat_nearer_the_discarder_wins)
{
    Deal deal = dead_deal({ 0x05 });
    deal.hands[1] = kWaitsOn05;
    deal.hands[3] = kWaitsOn05;
    Table table = stacked_table(changsha(), deal);
    table.start();
    discard(table, 0, 0x05);
    Outcome out = operate(table, 3, ACT_HU);
    ASSERT_TRUE(out.accepted);
    EXPECT_TRUE(out.messages.empty()) << "chair 1 is nearer and has not answered";
    out = operate(table, 1, ACT_HU);
    ASSERT_TRUE(out.accepted);
    EXPECT_EQ(table.result()->winner, 1);
}

// The banker holds three 0x08 and waits on 0x15/0x18 once they are a gang.
const std::vector<uint8_t> kBankerGangHand { 0x08, 0x08, 0x08, 0x11, 0x12, 0x13, 0x21, 0x22, 0x23, 0x25, 0x25, 0x16,
    0x17 };

// The draws in order: 0x08 completes the banker's four, 0x03 and 0x19 are the two revealed tiles,
// and 0x14 is what the next seat draws. Neither revealed tile fits the wait on 0x15/0x18, so both
// go straight to the discards.
TEST(TableCSGang, reveals_two_tiles_discards_them_and_locks_the_hand)
{
    Deal deal = dead_deal({ 0x08, 0x03, 0x19, 0x14 });
    deal.hands[0] = kBankerGangHand;
    Table table = stacked_table(changsha(), deal);
    Outcome start = table.start();
    auto draw = decode<CMD_S_SendCard>(messages_for(start, 0, SUB_S_SEND_CARD).at(0));
    // Four equal tiles in the hand give Changsha's maker two choices: a bu, or the CS gang that
    // locks the hand.
    EXPECT_EQ(v(draw.actionMask), ACT_BU | ACT_CS_GANG);
    EXPECT_EQ(v(draw.actionCard), 0x08);
    Outcome out = operate(table, 0, ACT_CS_GANG, 0x08);
    ASSERT_TRUE(out.accepted) << out.reason;
    expect_sound(table, out);
    auto result = decode<CMD_S_OperateResult>(messages_for(out, 1, SUB_S_OPERATE_RESULT).at(0));
    EXPECT_EQ(result.operateCode, ACT_CS_GANG);
    EXPECT_EQ(result.operateChair, 0);
    EXPECT_EQ(result.provideChair, 0);
    // The reveal is open: each chair, not just the maker, sees the real tiles, and a mask of 0
    // says that nobody is asked about them.
    for (uint16_t c = 0; c < kSeats; ++c) {
        auto reveal = decode<CMD_S_SendCard_CSGang>(messages_for(out, c, SUB_S_SEND_CARD_CSGANG).at(0));
        EXPECT_EQ(v(reveal.card1), 0x03);
        EXPECT_EQ(v(reveal.card2), 0x19);
        EXPECT_EQ(v(reveal.chair), 0);
        EXPECT_EQ(v(reveal.actionMask), 0u);
    }
    auto thrown = decode<CMD_S_OutCard_CSGang>(messages_for(out, 2, SUB_S_OUT_CARD_CSGANG).at(0));
    EXPECT_EQ(v(thrown.card1), 0x03);
    EXPECT_EQ(v(thrown.card2), 0x19);
    // Both tiles lie in the maker's discards in the order they were revealed, and the turn has
    // moved on within the same outcome.
    EXPECT_EQ(table.discards(0), (std::vector<uint8_t> { 0x03, 0x19 }));
    EXPECT_EQ(table.current_chair(), 1) << "the next seat draws";
    EXPECT_EQ(v(decode<CMD_S_SendCard>(messages_for(out, 1, SUB_S_SEND_CARD).at(0)).card), 0x14);
    // The scene sent to another chair carries the lock as well, so a client that joins in the
    // middle of the hand learns of it.
    EXPECT_EQ(v(decode<CMD_S_StatusPlay>(table.status_play(2)).hasCSGang[0]), 1);

    // Round to the banker again: its hand is locked to the tile it draws.
    time_out_until(table, [](const Table& t) { return t.current_chair() == 0 && t.phase() == Phase::Turn; });
    // The waits can also stop because the hand ended or the limit was reached, so the turn is
    // checked before the refusals below are read as an effect of the lock.
    ASSERT_EQ(table.current_chair(), 0);
    // 0x11 comes from the dealt run 11-12-13. It is in the hand and would be a legal discard for a
    // hand that is not locked.
    uint8_t other = 0x11;
    EXPECT_FALSE(discard(table, 0, other).accepted);
    EXPECT_FALSE(operate(table, 0, ACT_BU, 0x08).accepted);
}

// The same gang with two outcomes. 0x18 completes the maker's 0x16 0x17 and is paid by three
// seats, 3 * 6 = 18. 0x05 completes chair 3's pair and is paid by the maker alone, 6.
TEST(TableCSGang, a_revealed_tile_wins_for_the_maker_or_another_seat)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> reveal;
        bool other_waits;
        uint16_t winner;
        uint32_t rights;
        int64_t winner_total;
    } cases[] = {
        { "the maker's own tile", { 0x03, 0x18 }, false, 0, right::GangShangKaiHua, 18 },
        { "another seat wins on it", { 0x05, 0x19 }, true, 3, right::GangShangPao, 6 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fourth 0x08 must come first, as the gang is made with it; the two tiles behind it
        // are then the ones revealed.
        Deal deal = dead_deal({ 0x08, c.reveal[0], c.reveal[1] });
        deal.hands[0] = kBankerGangHand;
        if (c.other_waits)
            deal.hands[3] = kWaitsOn05;
        Table table = stacked_table(changsha(), deal);
        table.start();
        Outcome out = operate(table, 0, ACT_CS_GANG, 0x08);
        ASSERT_TRUE(out.accepted) << out.reason;
        if (c.winner == 0) {
            auto reveal = decode<CMD_S_SendCard_CSGang>(messages_for(out, 0, SUB_S_SEND_CARD_CSGANG).at(0));
            EXPECT_EQ(v(reveal.actionMask), ACT_HU);
            // The last argument picks the revealed tile: index 1 is the second one, 0x18. The card
            // stays 0 because the index already says which tile is meant.
            out = operate(table, 0, ACT_HU, 0, 1);
        } else {
            EXPECT_EQ(
                v(decode<CMD_S_OperateNotify>(messages_for(out, c.winner, SUB_S_OPERATE_NOTIFY).at(0)).actionMask),
                ACT_HU);
            out = operate(table, c.winner, ACT_HU);
        }
        ASSERT_TRUE(out.accepted) << out.reason;
        expect_sound(table, out);
        CMD_S_GameEnd end = game_end(out);
        EXPECT_EQ(v(end.huRightC[c.winner]), c.rights);
        // The maker counts as the provider in both cases, once for its own win and once as the
        // seat that pays.
        EXPECT_EQ(v(end.provideChair[c.winner]), 0);
        EXPECT_EQ(v(end.totalScore[c.winner]), c.winner_total);
    }
}

// The same four tiles as for the CS gang, but declared as a bu: one replacement is drawn, nothing
// is revealed, and the maker stays on turn.
TEST(TableBu, a_bu_lays_the_gang_and_draws_a_replacement)
{
    Deal deal = dead_deal({ 0x08, 0x14 });
    deal.hands[0] = kBankerGangHand;
    Table table = stacked_table(changsha(), deal);
    table.start();
    Outcome out = operate(table, 0, ACT_BU, 0x08);
    ASSERT_TRUE(out.accepted) << out.reason;
    expect_sound(table, out);
    EXPECT_EQ(v(decode<CMD_S_OperateResult>(messages_for(out, 3, SUB_S_OPERATE_RESULT).at(0)).operateCode), ACT_BU);
    // The maker sees the real tile. The record for chair 1 has the same form but carries 0x01 in
    // its place, so the draw stays hidden.
    auto replacement = decode<CMD_S_SendCard>(messages_for(out, 0, SUB_S_SEND_CARD).at(0));
    EXPECT_EQ(v(replacement.card), 0x14);
    EXPECT_EQ(v(decode<CMD_S_SendCard>(messages_for(out, 1, SUB_S_SEND_CARD).at(0)).card), 0x01)
        << "others see a placeholder";
    const auto& weave = table.hand(0).weaves[0];
    EXPECT_EQ(v(weave.weaveKind), ACT_BU);
    // The four tiles came from the maker's own hand, so the weave is marked as not public.
    EXPECT_EQ(v(weave.isPublic), 0);
    EXPECT_FALSE(has_message(out, SUB_S_SEND_CARD_CSGANG));
}

// The draws go to chair 0 (0x28), then, as chair 1's peng takes no tile, to chairs 2, 3 and 0
// (0x03, 0x19, 0x19) and finally to chair 1 (0x28). Changing one of the discards or claims below
// would hand the last 0x28 to another seat.
TEST(TableRobbing, an_added_gang_can_be_robbed)
{
    // Chair 1 pengs the banker's 0x28, later draws the fourth and adds it; chair 3 waits on 0x28.
    Deal deal = dead_deal({ 0x28, 0x03, 0x19, 0x19, 0x28 });
    deal.hands[1] = with(with(kDeadHand, 0x09, 0x28), 0x29, 0x28);
    deal.hands[3] = { 0x11, 0x12, 0x13, 0x16, 0x17, 0x18, 0x21, 0x22, 0x23, 0x25, 0x25, 0x26, 0x27 };
    Table table = stacked_table(changsha(), deal);
    table.start();
    // Chair 3's hand has no 0x0_ tile, so it is offered a small hu. The banker's first draw waits
    // until that is answered.
    pass_all(table); // chair 3 misses a suit
    ASSERT_TRUE(discard(table, 0, 0x28).accepted);
    // Chair 3 could win on this first 0x28 and has to pass; until then its hu would hold back
    // chair 1's peng.
    ASSERT_TRUE(operate(table, 3, ACT_NULL).accepted);
    ASSERT_TRUE(operate(table, 1, ACT_PENG).accepted);
    ASSERT_TRUE(discard(table, 1, 0x01).accepted);
    ASSERT_TRUE(discard(table, 2, 0x03).accepted);
    ASSERT_TRUE(discard(table, 3, 0x19).accepted);
    Outcome out = discard(table, 0, 0x19);
    ASSERT_TRUE(out.accepted);
    auto draw = decode<CMD_S_SendCard>(messages_for(out, 1, SUB_S_SEND_CARD).at(0));
    ASSERT_EQ(v(draw.card), 0x28);
    // Tests the one bit, so other actions offered on the same draw do not matter.
    EXPECT_TRUE(draw.actionMask & ACT_BU);
    out = operate(table, 1, ACT_BU, 0x28);
    ASSERT_TRUE(out.accepted) << out.reason;
    EXPECT_FALSE(has_message(out, SUB_S_OPERATE_RESULT)) << "the gang waits for the robbing claim";
    EXPECT_EQ(v(decode<CMD_S_OperateNotify>(messages_for(out, 3, SUB_S_OPERATE_NOTIFY).at(0)).actionMask), ACT_HU);
    // The fourth 0x28 is between hand and weave while the claim is open, and it must still be
    // counted exactly once.
    EXPECT_TRUE(table.tiles_conserved());
    out = operate(table, 3, ACT_HU);
    ASSERT_TRUE(out.accepted) << out.reason;
    expect_sound(table, out);
    CMD_S_GameEnd end = game_end(out);
    EXPECT_EQ(v(end.huRightC[3]), right::QiangGangHu);
    EXPECT_EQ(v(end.provideChair[3]), 1);
    // The robbed seat pays alone, like a discarder.
    EXPECT_EQ(v(end.totalScore[1]), -6);
    EXPECT_EQ(v(table.hand(1).weaves[0].weaveKind), ACT_PENG) << "a robbed gang stays a peng";
    const auto& steps = table.result()->replay.steps;
    // Guards the index size() - 2 below, which would wrap round on a shorter list.
    ASSERT_GE(steps.size(), 2u);
    // The replay shows the robbed tile as chair 1's discard of 0x28, followed by chair 3's hu on
    // it, and has no step for a gang between them.
    EXPECT_EQ(steps[steps.size() - 2], (ReplayStep { replay_step::Discard, 1, 1, 0, 0x28 }));
    EXPECT_EQ(steps.back(), (ReplayStep { replay_step::Hu, 3, 1, 0, 0x28 }));
}

// Four dead hands except chair 1, which waits on 0x05 whose last copy is the wall's last tile.
Table sea_bottom_table()
{
    Deal deal = dead_deal();
    // Chairs 1, 2 and 3 hold one 0x05 each and the fourth is the tail of the wall, so chair 1 can
    // neither draw its tile nor be fed it early unless a seat discards its own copy.
    deal.hands[1] = kWaitsOn05;
    deal.hands[2] = with(kDeadHand, 0x09, 0x05);
    deal.hands[3] = with(kDeadHand, 0x09, 0x05);
    Table table = stacked_table(changsha(), deal, { 0x05 });
    table.start();
    time_out_until(table, [](const Table& t) { return t.phase() == Phase::SeaBottom; });
    // These checks are not fatal, because the function returns a Table and gtest's ASSERT macros
    // need a void one.
    EXPECT_EQ(table.phase(), Phase::SeaBottom);
    EXPECT_EQ(table.wall_left(), 1);
    return table;
}

// Each refusal passes the offer to the next seat. The fourth one ends the hand with no winner.
TEST(TableSeaBottom, the_last_tile_is_offered_round_the_table)
{
    Table table = sea_bottom_table();
    // Read from the table instead of fixed, as the seat that is asked first depends on how the
    // time-outs played the hand.
    uint16_t first = table.current_chair();
    // Out of turn and refused, then everybody passes: a drawn game.
    EXPECT_FALSE(sea_bottom(table, next_chair(first), false).accepted);
    Outcome out;
    for (uint16_t k = 0; k < kSeats; ++k) {
        uint16_t chair = static_cast<uint16_t>((first + k) % kSeats);
        ASSERT_EQ(table.current_chair(), chair);
        out = sea_bottom(table, chair, false);
        ASSERT_TRUE(out.accepted);
        // After the first three refusals the next seat is announced; after the fourth there is
        // nobody left to ask.
        if (k < 3) {
            EXPECT_EQ(v(decode<CMD_S_UseHaiDi>(messages_for(out, 0, SUB_S_USE_HAIDI).at(0)).chair), next_chair(chair));
        }
    }
    ASSERT_TRUE(table.ended());
    EXPECT_FALSE(table.result()->winner.has_value());
    expect_sound(table, out);
    CMD_S_GameEnd end = game_end(out);
    // The bitwise or of the four totals is 0 exactly when each of them is 0. A sum would not do,
    // as it is zero for any settled hand.
    EXPECT_EQ(v(end.totalScore[0] | end.totalScore[1] | end.totalScore[2] | end.totalScore[3]), 0);
    EXPECT_EQ(v(end.birdCount), 0);
    EXPECT_FALSE(has_message(out, SUB_S_CHI_HU));
}

// Chair 1 waits on the last tile. If it takes the tile itself, it wins by its own draw. If chair 2
// takes it, chair 2 has to throw it and chair 1 wins on that discard.
TEST(TableSeaBottom, taken_it_wins_for_the_taker_or_for_another_seat)
{
    for (bool taker_waits : { true, false }) {
        SCOPED_TRACE(taker_waits ? "haidilaoyue" : "haidipao");
        Table table = sea_bottom_table();
        uint16_t taker = taker_waits ? 1 : 2;
        // Refuses for one seat after another until the offer reaches the wanted taker. The fatal
        // assertion also ends the loop if a refusal is not accepted.
        while (table.current_chair() != taker)
            ASSERT_TRUE(sea_bottom(table, table.current_chair(), false).accepted);
        Outcome out = sea_bottom(table, taker, true);
        ASSERT_TRUE(out.accepted);
        auto draw = decode<CMD_S_SendCard>(messages_for(out, taker, SUB_S_SEND_CARD).at(0));
        EXPECT_EQ(v(draw.card), 0x05);
        if (taker_waits) {
            EXPECT_EQ(v(draw.actionMask), ACT_HU);
            out = operate(table, taker, ACT_HU);
        } else {
            // 0x01 is in chair 2's hand, yet after taking the last tile it may not discard
            // anything but that tile.
            EXPECT_FALSE(discard(table, taker, 0x01).accepted) << "the sea-bottom tile is discarded";
            out = discard(table, taker, 0x05);
            ASSERT_TRUE(out.accepted);
            EXPECT_EQ(
                v(decode<CMD_S_OperateNotify>(messages_for(out, 1, SUB_S_OPERATE_NOTIFY).at(0)).actionMask), ACT_HU);
            out = operate(table, 1, ACT_HU);
        }
        ASSERT_TRUE(out.accepted) << out.reason;
        expect_sound(table, out);
        CMD_S_GameEnd end = game_end(out);
        EXPECT_EQ(v(end.huRightC[1]), taker_waits ? right::HaiDiLaoYue : right::HaiDiPao);
        // The provider is the taker in both cases: the winner itself, or chair 2, which threw the
        // tile.
        EXPECT_EQ(v(end.provideChair[1]), taker);
    }
}

// Two chairs are asked before the first draw; one declares and one declines. The banker then wins
// on its first draw, so the small hu payment and the win payment meet in one settlement.
TEST(TableSmallHu, declarations_are_shown_and_paid_apart_from_the_win)
{
    Deal deal = dead_deal({ 0x25 });
    deal.hands[0] = kBankerWaitsOn25;
    // Chair 1 misses a suit; chair 2 has no 2/5/8.
    deal.hands[1] = { 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x21, 0x22, 0x23, 0x24, 0x26, 0x27, 0x29 };
    deal.hands[2] = { 0x01, 0x03, 0x04, 0x06, 0x07, 0x09, 0x11, 0x13, 0x14, 0x16, 0x21, 0x23, 0x24 };
    Table table = stacked_table(changsha(), deal);
    Outcome start = table.start();
    auto first = decode<CMD_S_GameStart>(messages_for(start, 1, SUB_S_GAME_START).at(0));
    EXPECT_EQ(v(first.xiaoHuPhase), 1);
    EXPECT_EQ(v(first.actionMask), ACT_XIAO_HU);
    // The banker's hand has three suits and a 5, so its start record offers nothing, and its
    // attempt to declare is refused below.
    EXPECT_EQ(v(decode<CMD_S_GameStart>(messages_for(start, 0, SUB_S_GAME_START).at(0)).actionMask), 0u);
    EXPECT_EQ(
        v(decode<CMD_S_OperateNotify>(messages_for(start, 2, SUB_S_OPERATE_NOTIFY).at(0)).actionMask), ACT_XIAO_HU);
    EXPECT_FALSE(has_message(start, SUB_S_SEND_CARD)) << "the first draw waits for the declarations";
    EXPECT_FALSE(small_hu(table, 0, true).accepted) << "not offered";

    Outcome out = small_hu(table, 1, true);
    ASSERT_TRUE(out.accepted);
    // Read from chair 3's messages: the declared hand is laid open to the other seats with its 13
    // tiles.
    auto shown = decode<CMD_S_XiaoHu>(messages_for(out, 3, SUB_S_XIAO_HU).at(0));
    EXPECT_EQ(v(shown.chair), 1);
    EXPECT_EQ(v(shown.xiaoHuRight), right::QueYiSe);
    EXPECT_EQ(v(shown.cardCount), 13);
    // Declining shows nothing to anyone, but it is the last open answer, so the banker's draw goes
    // out with it.
    out = small_hu(table, 2, false);
    ASSERT_TRUE(out.accepted);
    EXPECT_FALSE(has_message(out, SUB_S_XIAO_HU));
    EXPECT_TRUE(has_message(out, SUB_S_SEND_CARD));

    out = operate(table, 0, ACT_HU);
    ASSERT_TRUE(out.accepted);
    expect_sound(table, out);
    CMD_S_GameEnd end = game_end(out);
    // Small hu rights are kept in huRightA, apart from the huRightC of the win.
    EXPECT_EQ(v(end.huRightA[1]), right::QueYiSe);
    // Each of the other three seats pays 2 for the declaration, 3 * 2 = 6. The banker pays as
    // well, although it wins the hand.
    EXPECT_EQ(v(end.scoreAdjust[1]), 6);
    EXPECT_EQ(v(end.scoreAdjust[0]), -2);
    // Chair 1 gets 6 for the small hu and pays 6 for the banker's win. The banker gets 3 * 6 = 18
    // and pays 2, which leaves 16.
    EXPECT_EQ(v(end.totalScore[1]), 6 - 6);
    EXPECT_EQ(v(end.totalScore[0]), 18 - 2);
    // The client's net (total - adjust) names only the banker as the winner.
    EXPECT_LE(v(end.totalScore[1] - end.scoreAdjust[1]), 0);
}

// First the gang as Hongzhong plays it, then the same discard with the room option off and on.
TEST(TableHongzhong, gangs_score_and_discard_wins_follow_the_room_option)
{
    // The banker draws its fourth 0x08: a concealed gang (2 from each seat), then the replacement.
    Deal deal = dead_deal({ 0x08, 0x14 });
    deal.hands[0] = kBankerGangHand;
    Table table = stacked_table(hongzhong(), deal);
    Outcome start = table.start();
    // The four tiles that give Changsha a bu and a CS gang give a plain gang here and nothing
    // else.
    EXPECT_EQ(v(decode<CMD_S_SendCard>(messages_for(start, 0, SUB_S_SEND_CARD).at(0)).actionMask), ACT_GANG);
    EXPECT_FALSE(operate(table, 0, ACT_BU, 0x08).accepted) << "Hongzhong has no bu";
    Outcome out = operate(table, 0, ACT_GANG, 0x08);
    ASSERT_TRUE(out.accepted) << out.reason;
    EXPECT_TRUE(has_message(out, SUB_S_GANG_SCORE));
    EXPECT_EQ(v(decode<CMD_S_SendCard>(messages_for(out, 0, SUB_S_SEND_CARD).at(0)).card), 0x14);

    for (bool discard_wins : { false, true }) {
        SCOPED_TRACE(discard_wins ? "discard wins allowed" : "self-drawn only");
        Deal waiting = dead_deal({ 0x05 });
        waiting.hands[2] = kWaitsOn05;
        Table hz = stacked_table(hongzhong(0, discard_wins), waiting);
        hz.start();
        out = discard(hz, 0, 0x05);
        // With the option off, chair 2 is not even asked, although the discard completes its hand.
        EXPECT_EQ(messages_for(out, 2, SUB_S_OPERATE_NOTIFY).size(), discard_wins ? 1u : 0u);
    }
}

// Both bankers make the same concealed gang with their first draw. One hand can still win and the
// other ends with the wall, which shows that the gang's points are settled at the end and not when
// the gang is laid.
TEST(TableHongzhong, gang_points_count_only_when_the_hand_is_won)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> banker;
        bool won;
    } cases[] = {
        { "won: the gang is paid", kBankerGangHand, true },
        { "drawn: nothing is paid", with(with(with(kDeadHand, 0x01, 0x08), 0x04, 0x08), 0x07, 0x08), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Deal deal = dead_deal({ 0x08 });
        deal.hands[0] = c.banker;
        Table table = stacked_table(hongzhong(), deal);
        table.start();
        ASSERT_TRUE(operate(table, 0, ACT_GANG, 0x08).accepted);
        // Played out by time-outs: only the banker can ever win.
        time_out_until(table, [](const Table&) { return false; });
        ASSERT_TRUE(table.ended());
        const HandResult& result = *table.result();
        ASSERT_EQ(result.winner.has_value(), c.won);
        if (c.won) {
            EXPECT_EQ(result.winner, 0);
            // The gang takes 2 from each of the three other seats.
            EXPECT_EQ(result.gang_points, (std::array<int64_t, 4> { 6, -2, -2, -2 }));
            // A loser pays 2 for the win, 2 for the gang and 2 more for each bird the winner hit.
            EXPECT_EQ(result.total[1], -2 - 2 - 2 * result.bird_hits[0]);
        } else {
            EXPECT_EQ(result.total, (std::array<int64_t, 4> {}));
            // The gang was accepted and laid, yet it leaves no points behind in a drawn hand.
            EXPECT_EQ(result.gang_points, (std::array<int64_t, 4> {}));
        }
    }
}

// Chair 1 holds two 0x35, a pair that would allow a peng on another tile, and discard wins are
// switched on. Still nobody is asked, and the turn passes to chair 1.
TEST(TableHongzhong, a_red_dragon_discard_is_never_claimed)
{
    Deal deal = dead_deal({ 0x35 });
    deal.hands[1] = with(with(kDeadHand, 0x09, 0x35), 0x29, 0x35);
    Table table = stacked_table(hongzhong(0, true), deal);
    table.start();
    Outcome out = discard(table, 0, 0x35);
    ASSERT_TRUE(out.accepted);
    EXPECT_FALSE(has_message(out, SUB_S_OPERATE_NOTIFY));
    EXPECT_EQ(table.current_chair(), 1);
}

} // namespace
} // namespace kqmj::rules::testing
