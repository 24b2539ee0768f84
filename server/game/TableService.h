#pragma once
// What the game server's tables need beyond the room: the rules engine's table for every chair
// set, the loop timers its clock runs on, the walls' random source, the server bots that fill a
// private room's empty chairs, and the writer that stores every finished hand off the loop.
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
#include <random>
#include <unordered_map>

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

private:
    void fill_with_bots(std::uint32_t number);
    void write_hand(std::uint16_t table, const std::array<std::uint32_t, kqmj::rules::kSeats>& users,
        const kqmj::rules::HandResult& result);

    GameSettings m_settings;
    std::unique_ptr<HandWriter> m_writer;
    std::unique_ptr<LoopTimers> m_timers;
    std::shared_ptr<TableHooks> m_hooks;
    std::mt19937_64 m_walls; // one draw per hand
    std::mt19937 m_bot_pace;
    Room* m_room { nullptr };
    PrivateRooms* m_private { nullptr };
    std::uint32_t m_next_bot { 0 };
    std::unordered_map<std::uint32_t, std::shared_ptr<BotPlayer>> m_bots; // by user id
};

} // namespace kqsrv::game
