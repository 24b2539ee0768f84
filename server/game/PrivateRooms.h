#pragma once
// The numbered private rooms of a private-room server (type 8), above the room's tables: each
// room holds one table. The owner creates it with a hand-count choice and rule bits, friends join
// by its six-digit number, which names this server: number / 10000 - 10 = server id.
//
// Room cards: creating needs the choice's cards in the owner's account; they are paid when the
// first hand starts (so a room dismissed before it never costs anything). A refusal is a system
// message that shows its text and closes the game on the client, which goes back to the lobby;
// nothing else changes.
//
// A room ends after its last hand (the players stay seated, and the owner may play again) or by a
// dismiss vote (everyone is unseated). Rooms live in memory for now: a restarted server has none.
//
// Loop thread only.

#include "server/game/GameConfig.h"
#include "server/game/PrivateWire.h"
#include "server/game/Room.h"
#include "server/game/rules/RoomOptions.h"

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace kqsrv::game {

class PrivateRooms {
public:
    // What the rooms need from around them.
    struct Services {
        // The numbers rooms are drawn from (any spread; tests pass a fixed sequence).
        std::function<std::uint32_t()> random;
        // Takes the owner's room cards in the store: false when it holds too few (or the store failed).
        std::function<bool(std::uint32_t user_id, std::int64_t cards)> take_cards;
        // One-shot timers on the loop thread (the dismiss vote's time-out).
        std::function<std::uint64_t(std::chrono::milliseconds, std::function<void()>)> after;
        std::function<void(std::uint64_t)> cancel;
        // The store's copy of an open room (its encoded state), and its removal once it closes.
        std::function<void(std::uint32_t number, const Bytes& state)> keep;
        std::function<void(std::uint32_t number)> drop;
    };
    PrivateRooms(const GameSettings& settings, Room& room, Services services);
    ~PrivateRooms();
    PrivateRooms(const PrivateRooms&) = delete;
    PrivateRooms& operator=(const PrivateRooms&) = delete;

    // The first and last number of this server's rooms; none when its id gives no six-digit numbers.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> number_range() const;

    // After a logon: (10,401), which releases the client's pending create or join.
    void prompt(std::uint32_t user_id);
    // (10,402). `room_cards`: what the owner's account holds now.
    void create(std::uint32_t user_id, const CreatePrivate& request, std::int64_t room_cards);
    // (10,404).
    void join(std::uint32_t user_id, std::int32_t number);
    // After the player's game option: the room's state (10,405), when it is in one, and the
    // room's game option (200,300) once its owner has set it.
    void send_room_info(std::uint32_t user_id);
    // (200,11) and (200,12), which every player sends on each (10,405). Only the owner's 11 sets
    // the base score and option byte, and only until the room's first hand starts; the table then
    // hears the room's (200,300). The same values again are answered with a 300 to the owner;
    // anything else is refused and logged. A 12 changes nothing.
    void game_option(std::uint32_t user_id, std::uint16_t sub, std::span<const std::uint8_t> payload);
    // (10,408) before the first hand: the owner dismisses the room, anyone else leaves it. After
    // the room's last hand: the owner plays it again (scores cleared, paid again at its first
    // hand), anyone else leaves it.
    void again(std::uint32_t user_id);
    // (10,406) from a player. Before the first hand only the owner's agreement counts, and it
    // dismisses the room at once; once play has begun a player's agreement starts a vote (a
    // refusal starts none), the table hears each answer, a majority of the seated players decides,
    // and at the time-out whoever is silent agrees.
    void vote(std::uint32_t user_id, bool agree);

    // From the room: whether the held table's hand may start (the first one is paid for here).
    bool before_hand(std::uint16_t table);
    // From the table's game as the hand ends: each chair's score and statistics of that hand.
    void hand_scored(std::uint16_t table, std::span<const std::int64_t> scores,
        std::span<const std::array<std::uint8_t, 8>> statistics);
    // From the room once the hand is over and its players are seated again.
    void hand_over(std::uint16_t table);

    // At start: the rooms kept in the store. `player_of` gives a member's record (none: the account
    // is gone, and its chair stays empty). A room that does not decode, or whose table is taken, is
    // dropped with a warning. Answers how many rooms came back.
    std::size_t restore(const std::vector<std::pair<std::uint32_t, Bytes>>& kept,
        const std::function<std::optional<Player>(std::uint32_t user_id)>& player_of);

    std::size_t count() const { return m_rooms.size(); }
    std::optional<std::uint32_t> room_of(std::uint32_t user_id) const;
    // The room that holds `table`: its number and rule bits, for the table's game.
    struct TableRoom {
        std::uint32_t number { 0 };
        std::uint32_t rules { 0 };
        std::uint32_t hands_played { 0 };
        std::vector<std::int32_t> scores; // running totals per chair
        kqmj::rules::RoomOptions options; // base score and option byte
    };
    std::optional<TableRoom> at_table(std::uint16_t table) const;

private:
    struct PrivateRoom {
        std::uint32_t number { 0 };
        std::uint16_t table { kNoTable };
        std::uint32_t owner { 0 };
        std::uint32_t rules { 0 };
        std::uint8_t hand_choice { 0 };
        bool started { false };
        bool ended { false }; // its last hand is played; the owner may play it again
        std::uint32_t hands_played { 0 };
        std::vector<std::int32_t> scores; // per chair
        kqmj::rules::RoomOptions options; // base 1 until the owner's request 11
        bool options_set { false };
        std::vector<std::uint8_t> statistics; // 8 per chair, summed over the hands (capped at 255)
        struct Vote {
            std::map<std::uint16_t, bool> answers; // by chair
            std::uint64_t timer; // value-initialised to 0 by emplace()
            std::chrono::steady_clock::time_point deadline;
        };
        std::optional<Vote> vote;
    };

    void refuse(std::uint32_t user_id, const std::string& utf8);
    PrivateRoomView view_of(const PrivateRoom& room) const;
    PrivateRoom* at(std::uint16_t table);
    // The room's state for the store: u32 values (little-endian) - format 2, table, owner, rules,
    // hand choice, started, ended, hands played, chair count n, n scores (i32), n user ids by
    // chair (0 = empty) - then 8n statistics bytes, then the game option as one u32 (base score,
    // option byte << 8, set << 16). Format 1 (no game option) is still read: base 1, option 0.
    Bytes encode(const PrivateRoom& room) const;
    void keep(const PrivateRoom& room);
    void send_vote_state(const PrivateRoom& room, bool failed);
    // Settles the vote when a majority agrees or can no longer be reached; `timed_out`: the silent agree.
    void decide_vote(PrivateRoom& room, bool timed_out);
    void clear_vote(PrivateRoom& room);
    // (10,407) to the table with each chair's total and statistics.
    void send_end(const PrivateRoom& room);
    // Ends the room: (10,407), everyone unseated, the number free again.
    void dismiss(PrivateRoom& room, const char* why);
    // Unseats the room's players (but `stays_seated`, 0 for none), frees its table and number
    // and forgets it, in the store too.
    void close_room(PrivateRoom& room, std::uint32_t stays_seated);
    // A player of a room that has ended asks for another one: it leaves the ended room, and when
    // it is the owner (the only one who could play it again) the room is given up. With
    // `keep_own_seat` an owner still seated stays in its chair: the answer is that table.
    std::optional<std::uint16_t> leave_ended(std::uint32_t user_id, bool keep_own_seat);

    GameSettings m_settings;
    Room& m_room;
    Services m_services;
    std::map<std::uint32_t, PrivateRoom> m_rooms; // by number
    std::unordered_map<std::uint32_t, std::uint32_t> m_member; // user id -> room number
};

} // namespace kqsrv::game
