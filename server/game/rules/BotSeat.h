#pragma once
// A bot's seat: it sees only the messages addressed to its chair (the same a remote player gets),
// keeps its own hand from them and answers with the requests a client sends.
//
// Policy: take every hu and small hu; take gangs (a CS gang when offered); peng and chi only while
// not waiting; discard by the card logic's waiting test among the loosest tiles, else the loosest.

#include "server/game/rules/HandEval.h"
#include "server/game/rules/RuleTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kqmj::rules {

struct SeatRequest {
    uint16_t sub { 0 };
    std::vector<uint8_t> payload;
};

class BotSeat {
public:
    BotSeat(Variant variant, uint16_t chair);

    std::optional<SeatRequest> on_message(uint16_t sub, std::span<const uint8_t> bytes);
    // Taking over a hand under way (a reconnection, a restarted server): the hand and groups from
    // the table's play scene (100,101), and the answer when the seat is to discard or declare now.
    // An offer pending for the seat comes after the scene as a message of its own.
    std::optional<SeatRequest> on_scene(std::span<const uint8_t> bytes);
    // The tile the bot would discard from its hand now (public for tests).
    uint8_t choose_discard() const;
    const Hand& hand() const { return m_hand; }

private:
    std::optional<SeatRequest> on_draw(uint8_t card, uint32_t mask, uint8_t action_card);
    // The seat holds its turn's tiles: hu, a gang, or a discard.
    std::optional<SeatRequest> on_turn(uint32_t mask, uint8_t action_card);
    std::optional<SeatRequest> on_offer(uint32_t mask, uint8_t card);
    std::optional<SeatRequest> on_result(uint16_t provider, uint32_t code, uint8_t card);
    SeatRequest discard_request() const;
    static SeatRequest operate(uint32_t code, uint8_t card, uint8_t cs_index = 0);

    HandEval m_eval;
    uint16_t m_chair;
    Hand m_hand;
    uint8_t m_drawn { kNoCard };
    bool m_locked { false }; // made its CS gang: discards what it draws
    bool m_sea_bottom { false }; // took the sea-bottom tile: must discard it
};

} // namespace kqmj::rules
