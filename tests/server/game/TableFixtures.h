#pragma once
// Stacked walls for table tests: the hands each chair is dealt and the tiles drawn after them,
// the rest of the wall filled from the remaining tiles in a fixed order.

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "server/game/rules/Table.h"

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

namespace kqmj::rules::testing {

struct Deal {
    std::array<std::vector<uint8_t>, kSeats> hands; // 13 tiles per chair (fewer: filled up)
    std::vector<uint8_t> draws; // the tiles drawn after the deal, in order
};

// The wall that deals `deal` with the banker of `config`; the tiles not named follow in the
// order of the full set. Fails the test when the deal names a tile more often than it exists.
std::vector<uint8_t> stack_wall(const TableConfig& config, const Deal& deal, std::vector<uint8_t> tail = {});
Table stacked_table(const TableConfig& config, const Deal& deal, std::vector<uint8_t> tail = {});

// A hand that neither waits nor claims anything (no pairs, all suits, a 2/5/8, no small hu); the
// four copies of each of its tiles fill the other seats of most fixtures.
inline const std::vector<uint8_t> kDeadHand { 0x01, 0x02, 0x04, 0x07, 0x09, 0x12, 0x13, 0x15, 0x18, 0x23, 0x24, 0x26,
    0x29 };
Deal dead_deal(std::vector<uint8_t> draws = {});

// Every chair that is asked (claims, small hu) passes, except `keep`.
Outcome pass_all(Table& table, uint16_t keep = KQMJ::INVALID_CHAIR);
// Lets the table's waits time out until `done` holds or the hand ends (at most `limit` waits).
void time_out_until(Table& table, const std::function<bool(const Table&)>& done, int limit = 400);

TableConfig changsha(uint32_t rule_word = 0);
TableConfig hongzhong(uint32_t rule_word = 0, bool discard_win = false);

// Requests as a client sends them.
Outcome discard(Table& table, uint16_t chair, uint8_t card);
Outcome operate(Table& table, uint16_t chair, uint32_t code, uint8_t card = 0, uint8_t cs_index = 0);
Outcome small_hu(Table& table, uint16_t chair, bool declare);
Outcome sea_bottom(Table& table, uint16_t chair, bool take);

// The messages of one sub command for one chair.
std::vector<std::vector<uint8_t>> messages_for(const Outcome& out, uint16_t chair, uint16_t sub);
bool has_message(const Outcome& out, uint16_t sub);

// A field of a packed record as a plain value: gtest binds its arguments to references, and a
// reference to a packed field may be misaligned.
template <typename T>
constexpr T v(T value)
{
    return value;
}

template <typename Record>
Record decode(const std::vector<uint8_t>& bytes)
{
    Record record {};
    KQMJ::DecodeRecord(bytes.data(), bytes.size(), record);
    return record;
}

// The game end record every chair received (the same for all).
CMD_S_GameEnd game_end(const Outcome& out);

// Checks kept by every test that plays a hand: sizes of every record, tiles, zero-sum scores.
void expect_sound(const Table& table, const Outcome& out);

} // namespace kqmj::rules::testing
