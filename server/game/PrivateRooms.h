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
// Rooms live in memory for now: a restarted server has none.
//
// Loop thread only.

#include "server/game/GameConfig.h"
#include "server/game/PrivateWire.h"
#include "server/game/Room.h"

#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

namespace kqsrv::game {

class PrivateRooms {
public:
    // `random` gives the numbers rooms are drawn from (any spread; tests pass a fixed sequence).
    PrivateRooms(const GameSettings& settings, Room& room, std::function<std::uint32_t()> random);

    // The first and last number of this server's rooms; none when its id gives no six-digit numbers.
    std::optional<std::pair<std::uint32_t, std::uint32_t>> number_range() const;

    // After a logon: (10,401), which releases the client's pending create or join.
    void prompt(std::uint32_t user_id);
    // (10,402). `room_cards`: what the owner's account holds now.
    void create(std::uint32_t user_id, const CreatePrivate& request, std::int64_t room_cards);
    // (10,404).
    void join(std::uint32_t user_id, std::int32_t number);
    // After the player's game option: the room's state (10,405), when it is in one.
    void send_room_info(std::uint32_t user_id);
    // (10,408) before the first hand: the owner dismisses the room, anyone else leaves it.
    void again(std::uint32_t user_id);

    std::size_t count() const { return m_rooms.size(); }
    std::optional<std::uint32_t> room_of(std::uint32_t user_id) const;
    // The room that holds `table`: its number and rule bits, for the table's game.
    struct TableRoom {
        std::uint32_t number { 0 };
        std::uint32_t rules { 0 };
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
        std::uint32_t hands_played { 0 };
        std::vector<std::int32_t> scores; // per chair
    };

    void refuse(std::uint32_t user_id, const std::string& utf8);
    PrivateRoomView view_of(const PrivateRoom& room) const;
    void dismiss(PrivateRoom& room);

    GameSettings m_settings;
    Room& m_room;
    std::function<std::uint32_t()> m_random;
    std::map<std::uint32_t, PrivateRoom> m_rooms; // by number
    std::unordered_map<std::uint32_t, std::uint32_t> m_member; // user id -> room number
};

} // namespace kqsrv::game
