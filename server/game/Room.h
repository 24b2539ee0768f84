#pragma once
// One game server's room: the players logged on to it, its tables and chairs, and the table
// actions (sit, stand up, ready) with the user records each of them makes the server send. No
// sockets: every player talks through its Seat, so the room runs as well against test seats.
//
// Who hears about whom: a player learns about itself and about the players at its own table
// (the client keeps a seat only for users it has a record of); nobody gets the whole room, so a
// logon costs the same in a room of ten and of ten thousand.
//
// Loop thread only.

#include "server/game/GameConfig.h"
#include "server/game/GameWire.h"
#include "server/game/Seat.h"
#include "server/game/TableGame.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kqsrv::game {

// A logged-on player as the room shows it.
struct Player {
    std::uint32_t user_id { 0 };
    std::uint32_t game_id { 0 };
    std::uint16_t face_id { 0 };
    std::uint8_t gender { 0 };
    std::int64_t score { 0 };
    std::int64_t insure { 0 };
    std::string nickname; // UTF-8
    bool master { false };
};

using TableGameFactory = std::function<std::unique_ptr<TableGame>(std::uint16_t table)>;

class Room {
public:
    // Codes of the (3,103) refusals.
    static constexpr std::int32_t kNoFreeChair = 1;
    static constexpr std::int32_t kBadChair = 2;
    static constexpr std::int32_t kChairTaken = 3;
    static constexpr std::int32_t kInGame = 4;

    Room(const GameSettings& settings, TableGameFactory games);

    // A player logged on through `seat`. A player already here (a second logon, a reconnect)
    // keeps its chair and status; its previous seat is returned so the caller can close that link.
    std::shared_ptr<Seat> enter(const Player& player, std::shared_ptr<Seat> seat);
    // The user records a logon ends with: the player's own, then its table-mates'.
    void send_logon_records(std::uint32_t user_id);
    // The player's link is gone. Nothing happens unless `seat` is still its seat (a replaced
    // link's close changes nothing). In a hand the player stays in its chair, offline; otherwise
    // it leaves the room and its table-mates see it go.
    void leave(std::uint32_t user_id, const Seat* seat);

    // (3,3): `table`/`chair` 0xFFFF lets the server choose. An ordinary room seats the player
    // in the first free chair (tables in order); a private-room server seats players by their
    // room and ignores this.
    void sit(std::uint32_t user_id, const SitRequest& request);
    // (3,4).
    void stand(std::uint32_t user_id);
    // (100,2) from the client.
    void ready(std::uint32_t user_id);
    // (100,1): the player's game scene is up. The own record again (the client seats its table
    // from records that come after its game option), the game status and scene, and in an
    // ordinary room the request to get ready.
    void game_option(std::uint32_t user_id);
    // (100,12), already checked by its layout: relayed unchanged to the other players at the
    // table. False (the caller closes the link) when the player is at no table or speaks for
    // another chair; a player over its talk allowance is dropped quietly (true).
    bool talk(std::uint32_t user_id, const TalkHead& head, std::span<const std::uint8_t> payload,
        std::chrono::steady_clock::time_point now);
    // (200, sub): handed to the player's table.
    void game_request(std::uint32_t user_id, std::uint16_t sub, std::span<const std::uint8_t> payload);
    // Events a table's game made on its own (its clock), delivered like a request's.
    void table_events(std::uint16_t table, std::vector<TableEvent> events);
    // After the player's game option and the room's records: what its table's game has pending for it.
    void resume(std::uint32_t user_id);
    const Player* player(std::uint32_t user_id) const;

    // For the private rooms above the tables.
    // The first table with every chair empty that no room holds, or none.
    std::optional<std::uint16_t> empty_table() const;
    // A held table belongs to a private room: quick sits pass it by, and a player whose link is
    // lost keeps its chair (offline) until the room lets it go.
    void hold_table(std::uint16_t table, bool held);
    // Seats the player in the first free chair of `table` (the records go out as for a sit).
    // False when it is full or the player is unknown or seated elsewhere; true when it already
    // sits there (its seat is confirmed again).
    bool seat_at(std::uint32_t user_id, std::uint16_t table);
    // A player of a private room kept over a restart: in its chair, offline, until it logs on again.
    // False when the chair is out of range or taken, or the player is here already.
    bool restore_seat(const Player& player, std::uint16_t table, std::uint16_t chair);
    // Frees the player's chair; an offline player leaves the room too.
    void unseat(std::uint32_t user_id);
    std::vector<std::uint32_t> users_at(std::uint16_t table) const;
    // Asked before a held table's hand starts; false keeps it from starting (the room could not
    // be paid for). Told once that hand is over and its players are seated again.
    void on_hand(std::function<bool(std::uint16_t table)> before, std::function<void(std::uint16_t table)> over);
    // The table's hand is dropped unfinished (its room was dismissed): a fresh game takes its
    // place and the players are seated again, with no score.
    void abandon_hand(std::uint16_t table);
    void send_to(std::uint32_t user_id, std::uint16_t main, std::uint16_t sub, const Bytes& payload);
    void send_to_table(std::uint16_t table, std::uint16_t main, std::uint16_t sub, const Bytes& payload);

    std::size_t online() const { return m_users.size(); }
    // For tests and logs: the player's seat, none when not here.
    struct Place {
        std::uint16_t table { kNoTable };
        std::uint16_t chair { kNoChair };
        UserStatus status { UserStatus::Free };
    };
    std::optional<Place> place_of(std::uint32_t user_id) const;

private:
    struct User {
        Player player;
        std::shared_ptr<Seat> seat; // null while offline
        Place place;
        UserStatus before_offline { UserStatus::Free }; // what a returning player gets back
        double talk_allowance { -1 }; // messages it may still send (-1: full)
        std::chrono::steady_clock::time_point talk_counted;
    };
    struct Table {
        std::vector<std::uint32_t> chairs; // user ids, 0 = empty
        std::unique_ptr<TableGame> game;
        bool held { false };
        bool in_hand { false };
    };

    User* find(std::uint32_t user_id);
    UserView view_of(const User& user) const;
    void send(User& user, std::uint16_t main, std::uint16_t sub, const Bytes& payload);
    void refuse(User& user, std::int32_t code, const char* utf8);
    // Every connected player at `table`, `except` left out.
    void to_table(
        std::uint16_t table, std::uint16_t main, std::uint16_t sub, const Bytes& payload, std::uint32_t except = 0);
    void seat_user(User& user, std::uint16_t table, std::uint16_t chair);
    void unseat_user(User& user, UserStatus now);
    void start_if_ready(std::uint16_t table);
    void deliver(std::uint16_t table, std::vector<TableEvent> events);
    // A hand has ended: its players are seated again (and may get ready for the next one).
    void settle_if_over(std::uint16_t table);

    GameSettings m_settings;
    TableGameFactory m_games;
    std::function<bool(std::uint16_t)> m_before_hand;
    std::function<void(std::uint16_t)> m_hand_over;
    std::vector<Table> m_tables;
    std::unordered_map<std::uint32_t, User> m_users;
};

} // namespace kqsrv::game
