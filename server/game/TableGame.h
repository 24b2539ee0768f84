#pragma once
// The game of one table, as the room drives it: the rules engine implements this interface, so
// the room (seats, readiness, links) and the rules (wall, turns, claims, scores) meet only here.
// The room calls it on its loop thread only; a game keeps no sockets and reads no clock (time-outs
// come in as requests from the room's timers).
//
//     room: four chairs seated and ready -> game.start(seats) -> events to the seats
//     client's (200, sub) request        -> game.apply(chair, sub, payload) -> events
//     client's game option               -> game.status(), game.scene(chair)

#include "server/game/GameWire.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kqsrv::game {

// One message the game sends: to one chair, or to every chair (each seat gets its own copy).
struct TableEvent {
    static constexpr std::uint16_t kEveryChair = 0xFFFF;
    std::uint16_t chair { kEveryChair };
    std::uint16_t main { cmd::kMainGame };
    std::uint16_t sub { 0 };
    Bytes payload;
};

// A chair as the game is told about it when a hand starts.
struct SeatInfo {
    std::uint16_t chair { kNoChair };
    std::uint32_t user_id { 0 };
    bool master { false }; // the operator lets this account steer the master panel
};

class TableGame {
public:
    virtual ~TableGame() = default;
    // Every chair is seated and ready.
    virtual std::vector<TableEvent> start(std::span<const SeatInfo> seats) = 0;
    // A game request (main 200) from a chair. A request the game refuses (out of turn, wrong size,
    // not offered) gives no events and changes nothing; the link stays open.
    virtual std::vector<TableEvent> apply(std::uint16_t chair, std::uint16_t sub, std::span<const std::uint8_t> payload)
        = 0;
    // A hand is under way: nobody may stand up, and a lost link leaves the player offline in the chair.
    virtual bool playing() const = 0;
    // The game status byte of (100,100), and the scene (100,101) a chair gets after its game
    // option, personalised for it; none: no scene is sent.
    virtual std::uint8_t status() const = 0;
    virtual std::optional<Bytes> scene(std::uint16_t chair) const = 0;
    // What a chair coming back mid-hand gets after its scene and the room's records: the offer it
    // has not answered yet and every seat's trustee.
    virtual std::vector<TableEvent> resumed(std::uint16_t) const { return {}; }
};

} // namespace kqsrv::game
