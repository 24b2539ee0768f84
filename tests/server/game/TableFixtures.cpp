/*
 * Sets up rules tables whose tiles are known in advance and drives them through the same entry
 * point a client's request takes. A deal is turned into a complete wall, the table is made from
 * that wall, and small helpers then send each kind of request as packed bytes to Table::apply.
 * Every request gives back an Outcome, whose messages the remaining helpers filter, decode or
 * check. Failures are reported through gtest expectations, so the helpers belong inside a running
 * test.
 */
#include "TableFixtures.h"

#include "server/game/rules/HandEval.h"
#include "server/game/rules/TableMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace kqmj::rules::testing {

using namespace KQMJ;

// Wall order is the banker's 13 tiles, the following chairs' hands, the named draws, the unused
// tiles and last the tail. With banker 2 the hands are laid down as chairs 2, 3, 0, 1.
std::vector<uint8_t> stack_wall(const TableConfig& config, const Deal& deal, std::vector<uint8_t> tail)
{
    std::vector<uint8_t> pool = Wall::full_set(config.variant);
    // Moves a named tile out of the pool so that it cannot turn up twice. A tile named too often
    // fails the test but is still returned, leaving the wall with one tile too many.
    auto take = [&](uint8_t tile) {
        auto found = std::find(pool.begin(), pool.end(), tile);
        EXPECT_NE(found, pool.end()) << "tile 0x" << std::hex << int(tile) << " used too often";
        if (found != pool.end())
            pool.erase(found);
        return tile;
    };
    std::array<std::vector<uint8_t>, kSeats> hands;
    for (uint16_t c = 0; c < kSeats; ++c)
        for (uint8_t t : deal.hands[c])
            hands[c].push_back(take(t));
    std::vector<uint8_t> draws, rest;
    for (uint8_t t : deal.draws)
        draws.push_back(take(t));
    // The tail is reserved before short hands are filled; otherwise the filler could use up its
    // tiles.
    for (uint8_t t : tail)
        take(t);
    // Fill short hands from the pool, avoiding nothing in particular: tests that care name all 13.
    for (auto& hand : hands)
        while (hand.size() < 13) {
            hand.push_back(pool.front());
            pool.erase(pool.begin());
        }
    std::vector<uint8_t> wall;
    for (uint8_t k = 0; k < kSeats; ++k) {
        auto& hand = hands[(config.banker + k) % kSeats];
        wall.insert(wall.end(), hand.begin(), hand.end());
    }
    wall.insert(wall.end(), draws.begin(), draws.end());
    // The named tail sits at the very end of the wall.
    std::vector<uint8_t> middle = pool;
    wall.insert(wall.end(), middle.begin(), middle.end());
    wall.insert(wall.end(), tail.begin(), tail.end());
    return wall;
}

Table stacked_table(const TableConfig& config, const Deal& deal, std::vector<uint8_t> tail)
{
    auto table = Table::with_wall(config, stack_wall(config, deal, std::move(tail)));
    EXPECT_TRUE(table.has_value());
    return std::move(*table);
}

// All chairs get the same hand, so each tile in it is used once per chair and is unavailable as a
// draw if that exhausts its copies.
Deal dead_deal(std::vector<uint8_t> draws)
{
    Deal deal;
    for (auto& hand : deal.hands)
        hand = kDeadHand;
    deal.draws = std::move(draws);
    return deal;
}

// Declines for every chair being waited on except keep, which is left for the caller to answer,
// and gathers the messages of all answers in order.
Outcome pass_all(Table& table, uint16_t keep)
{
    Outcome all;
    all.accepted = true;
    // Copied before the first answer, since answering may change the table's wait. The seats are a
    // bit mask: 0b1010 asks chairs 1 and 3.
    Wait wait = table.wait();
    for (uint16_t c = 0; c < kSeats; ++c) {
        if (c == keep || !(wait.seats & (1u << c)))
            continue;
        Outcome out = table.phase() == Phase::SmallHu ? small_hu(table, c, false) : operate(table, c, ACT_NULL);
        EXPECT_TRUE(out.accepted) << out.reason;
        for (auto& m : out.messages)
            all.messages.push_back(m);
    }
    return all;
}

void time_out_until(Table& table, const std::function<bool(const Table&)>& done, int limit)
{
    // The wait id is read anew each round because a timeout may open another wait. Reaching the
    // limit is not a failure, so callers should check the state they wanted.
    for (int i = 0; i < limit && !table.ended() && !done(table); ++i)
        ASSERT_TRUE(table.timeout(table.wait().id).accepted);
}

TableConfig changsha(uint32_t rule_word)
{
    TableConfig config;
    config.variant = Variant::Changsha;
    config.rule_word = rule_word;
    return config;
}

TableConfig hongzhong(uint32_t rule_word, bool discard_win)
{
    TableConfig config;
    config.variant = Variant::Hongzhong;
    config.rule_word = rule_word;
    config.discard_win = discard_win;
    return config;
}

Outcome discard(Table& table, uint16_t chair, uint8_t card)
{
    return table.apply(chair, SUB_C_OUT_CARD, bytes_of(CMD_C_OutCard { card }));
}

Outcome operate(Table& table, uint16_t chair, uint32_t code, uint8_t card, uint8_t cs_index)
{
    // The record's field order is cs_index, code, card, unlike this function's parameters.
    return table.apply(chair, SUB_C_OPERATE_CARD, bytes_of(OperateCardRequest { cs_index, code, card }));
}

Outcome small_hu(Table& table, uint16_t chair, bool declare)
{
    return table.apply(chair, SUB_C_XIAO_HU, bytes_of(CMD_C_XiaoHu { declare ? ACT_XIAO_HU : 0u, 0 }));
}

Outcome sea_bottom(Table& table, uint16_t chair, bool take)
{
    return table.apply(chair, SUB_C_USE_HAIDI, bytes_of(CMD_C_UseHaiDi { take ? 1u : 0u }));
}

std::vector<std::vector<uint8_t>> messages_for(const Outcome& out, uint16_t chair, uint16_t sub)
{
    std::vector<std::vector<uint8_t>> found;
    for (const auto& message : out.messages)
        if (message.chair == chair && message.sub == sub)
            found.push_back(message.bytes);
    return found;
}

bool has_message(const Outcome& out, uint16_t sub)
{
    return std::any_of(out.messages.begin(), out.messages.end(), [&](const auto& m) { return m.sub == sub; });
}

CMD_S_GameEnd game_end(const Outcome& out)
{
    // Only chair 0's copy is read. When there is none the test fails and a zeroed record is
    // returned, so callers can go on.
    auto ends = messages_for(out, 0, SUB_S_GAME_END);
    EXPECT_EQ(ends.size(), 1u);
    return ends.empty() ? CMD_S_GameEnd {} : decode<CMD_S_GameEnd>(ends.front());
}

void expect_sound(const Table& table, const Outcome& out)
{
    for (const auto& message : out.messages) {
        ASSERT_LT(message.chair, kSeats);
        // This record is exempt from the size check; the others must match the size listed for
        // their sub exactly.
        if (message.sub != SUB_S_MASTER_HANDCARD) {
            ASSERT_EQ(message.bytes.size(), ServerRecordSize(message.sub)) << "sub " << message.sub;
        }
    }
    ASSERT_TRUE(table.tiles_conserved());
    if (table.result()) {
        const auto& total = table.result()->total;
        // What one chair wins the others pay, as in 6, -2, -2, -2; the sum is taken in 64 bits.
        ASSERT_EQ(std::accumulate(total.begin(), total.end(), int64_t { 0 }), 0);
    }
}

} // namespace kqmj::rules::testing
