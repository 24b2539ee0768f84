#pragma once
// What the game server's tables need beyond the room: the rules engine's table for every chair
// set, the loop timers its clock runs on, the walls' random source, the server bots that fill a
// private room's empty chairs, and the writer that stores every step of a running hand and every
// finished hand.
//
//     TableService tables(settings, server, store);
//     Room room(settings, tables.factory());
//     tables.bind(room, private_rooms);    // once both exist
//
// Loop thread only, except where noted.

#include "server/core/Server.h"
#include "server/game/HandWriter.h"
#include "server/game/LoopTimers.h"
#include "server/game/Room.h"
#include "server/game/RulesTable.h"
#include "server/logon/LogonStore.h"

#include <memory>
#include <optional>
#include <random>
#include <unordered_map>
#include <vector>

namespace kqsrv::game {

class PrivateRooms;
class BotPlayer;

class TableService {
public:
    TableService(const GameSettings& settings, Server& server, std::shared_ptr<LogonStore> store);
    ~TableService();
    TableService(const TableService&) = delete;
    TableService& operator=(const TableService&) = delete;

    TableGameFactory factory();
    // `changed`: the room's players may have changed (a timed-out hand ended).
    void bind(Room& room, PrivateRooms* rooms, std::function<void()> changed);
    // A private room was created by `owner`: with bots on, its empty chairs get bots later.
    void room_created(std::uint32_t owner);

    LoopTimers& timers() { return *m_timers; }

    // At start, before bind(): a kept room's chair of `user_id`. A bot's id gives the bot's record
    // (the bot comes back in bring_back_bots()); anything else gives none.
    std::optional<Player> kept_bot(std::uint32_t user_id);
    // After the kept rooms and their running hands are back: their bots take their chairs again,
    // play on in a running hand and get ready between hands.
    void bring_back_bots();
    // A seeded server that restarts deals on from where it was: `hands` were dealt before.
    void skip_walls(std::size_t hands);

private:
    void fill_with_bots(std::uint32_t number);
    std::shared_ptr<BotPlayer> make_bot(std::uint32_t id);
    static Player bot_record(std::uint32_t id);
    void write_hand(std::uint16_t table, const std::array<std::uint32_t, kqmj::rules::kSeats>& users,
        const kqmj::rules::HandResult& result);

    GameSettings m_settings;
    Server& m_server;
    std::unique_ptr<HandWriter> m_writer;
    std::unique_ptr<LoopTimers> m_timers;
    std::shared_ptr<TableHooks> m_hooks;
    std::mt19937_64 m_walls; // one draw per hand
    std::mt19937 m_bot_pace;
    Room* m_room { nullptr };
    PrivateRooms* m_private { nullptr };
    std::uint32_t m_next_bot { 0 };
    std::unordered_map<std::uint32_t, std::shared_ptr<BotPlayer>> m_bots; // by user id
    std::vector<std::uint32_t> m_kept_bots; // restored chairs whose bots are not back yet
};

} // namespace kqsrv::game
