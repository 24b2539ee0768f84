#pragma once
// A table's game played by the rules engine (server/game/rules): every hand dealt from a fresh
// wall, each chair sent only its own view, the turn clock run on the server's loop, and every
// finished hand handed to the caller with its log and replay for the store.
//
// The clock: each wait of the rules table gets one timer of the turn time; a seat that lets it
// run out is played for and put into trustee (107), which its request 4 cancels. Seats already
// in trustee are played for after the shorter trustee time.
//
// Loop thread only, like the room that owns it.

#include "server/game/LoopTimers.h"
#include "server/game/TableGame.h"
#include "server/game/TablePlay.h"
#include "server/game/rules/Table.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace kqsrv::game {

// What every table of a server shares.
struct TableHooks {
    LoopTimers* timers { nullptr };
    TablePlay play;
    // Events the table makes on its own (a time-out), to be delivered like a request's.
    std::function<void(std::uint16_t table, std::vector<TableEvent>)> push;
    // The rules of the table's next hand (variant, rule word, base score); the banker is the table's.
    std::function<kqmj::rules::TableConfig(std::uint16_t table)> config_of;
    std::function<std::uint32_t()> next_seed;
    // A hand has ended: the users by chair, its result (scores, replay) and its action log.
    std::function<void(std::uint16_t table, const std::array<std::uint32_t, kqmj::rules::kSeats>& users,
        const kqmj::rules::HandResult& result, const kqmj::rules::ActionLog& log)>
        hand_over;
};

class RulesTable final : public TableGame {
public:
    RulesTable(std::uint16_t table, std::shared_ptr<const TableHooks> hooks);
    ~RulesTable() override;

    std::vector<TableEvent> start(std::span<const SeatInfo> seats) override;
    std::vector<TableEvent> apply(
        std::uint16_t chair, std::uint16_t sub, std::span<const std::uint8_t> payload) override;
    bool playing() const override { return m_game && m_game->playing(); }
    std::uint8_t status() const override { return m_game ? m_game->game_status() : 0; }
    std::optional<Bytes> scene(std::uint16_t chair) const override;
    std::vector<TableEvent> resumed(std::uint16_t chair) const override;

private:
    std::vector<TableEvent> events_of(const kqmj::rules::Outcome& outcome) const;
    // After every step: re-arm the clock for the table's wait, or report the ended hand.
    void after_step();
    void on_time_out(std::uint32_t wait_id, std::uint8_t chairs);
    void disarm();

    std::uint16_t m_table;
    std::shared_ptr<const TableHooks> m_hooks;
    std::optional<kqmj::rules::Table> m_game;
    std::array<std::uint32_t, kqmj::rules::kSeats> m_users {};
    std::uint16_t m_banker { 0 }; // of the next hand
    std::uint32_t m_armed_wait { 0 };
    std::uint8_t m_armed_trustee { 0 };
    LoopTimers::Id m_turn_timer { 0 };
    LoopTimers::Id m_trustee_timer { 0 };
};

} // namespace kqsrv::game
