#pragma once
// What a headless player at the mahjong table saw and did, one record per happening: the game
// messages the table received (as the server sent them) and the presses and taps the player made
// on the table's controls. Chairs are the server's chair numbers; cards are card bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace kqprobe {

struct TableEvent {
    enum class Kind {
        Room, // the room's information: number, hands played, hands in all, owner
        Deal, // a hand starts: banker, own hand, wall count
        Draw, // a seat draws (card 0 for another seat's hidden draw); offer mask for own draws
        Discard, // a seat discards `card`
        Offer, // the table offers the local player `mask` on `card`
        Operate, // a seat's chi, peng, gang, ... (`mask` the one action bit) on `card`
        XiaoHu, // a seat declares a small hu (`mask` its right)
        HaiDi, // the sea-bottom card is offered to `chair`
        Win, // `chair` wins on `card` from `provider`
        Action, // the local player's own press or tap: `action` names it
        HandEnd, // the hand's scores and rights per chair
        RoomEnd, // the room's totals per chair
        LinkLost, // the game link dropped
        Restored, // the table was restored from the server's picture (free or playing)
    };

    Kind kind { Kind::Action };
    int chair { -1 };
    int provider { -1 };
    int card { 0 };
    std::uint32_t mask { 0 };
    std::string action; // Action: "discard", "pass", "hu", "xiaohu", "haidi", "ready", "leave"
    std::vector<int> cards;
    std::vector<std::int64_t> scores; // HandEnd: each chair's score; RoomEnd: each chair's total
    // HandEnd: each chair's three right words, in the order the settlement writes them.
    std::vector<std::vector<std::uint32_t>> rights;
    int room { 0 };
    int hand { 0 }; // Room: hands played; HandEnd: the hand's number in the room
    int hands { 0 }; // Room: hands in all
    int left { 0 }; // Deal and Restored: cards left in the wall
    bool playing { false }; // Restored: a hand was running
    bool owner { false }; // Room: the local player created it
};

// The event as one JSON object without a line feed, "result" first (the event's kind).
std::string event_json(const TableEvent& event);

} // namespace kqprobe
