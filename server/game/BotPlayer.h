#pragma once
// A server bot in a chair: a seat of the room like a remote player's, fed the same messages, that
// answers its table through the rules' bot seat after a short, human-like delay, and gets ready
// again after each hand. Given the play scene (100,101), it takes over a hand under way.

#include "server/game/LoopTimers.h"
#include "server/game/Seat.h"
#include "server/game/rules/BotSeat.h"

#include <functional>
#include <optional>

namespace kqsrv::game {

class Room;

class BotPlayer final : public Seat, public std::enable_shared_from_this<BotPlayer> {
public:
    // `delay` gives each answer's delay; `variant_of` the rules of a table's hand.
    BotPlayer(std::uint32_t user_id, Room& room, LoopTimers& timers, std::function<std::chrono::milliseconds()> delay,
        std::function<kqmj::rules::Variant(std::uint16_t table)> variant_of);
    ~BotPlayer() override;

    std::uint32_t user_id() const override { return m_user_id; }
    void deliver(std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload) override;

private:
    void later(std::function<void()> action);
    void answer(kqmj::rules::SeatRequest request);

    std::uint32_t m_user_id;
    Room& m_room;
    LoopTimers& m_timers;
    std::function<std::chrono::milliseconds()> m_delay;
    std::function<kqmj::rules::Variant(std::uint16_t table)> m_variant_of;
    std::optional<kqmj::rules::BotSeat> m_seat; // for the hand under way
    LoopTimers::Id m_pending { 0 };
};

} // namespace kqsrv::game
