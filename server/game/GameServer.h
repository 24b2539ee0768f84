#pragma once
// The reference game server: logon (main 1) checked against the logon store, the room's
// configuration (main 2), users and tables (main 3), the game frame (main 100) and the table's
// game messages (main 200), on the servers' wire core. One loop thread serves every link; the
// password checks run on a few threads of their own.
//
// A link's life: its first request must be a logon (1,1). A refused logon is answered with
// (1,101) and the link is closed; a wrong-sized or unexpected request closes the link (logged
// with the peer's address) and never touches anyone else. A second logon of a player who is
// already here takes over: the old link is told and closed, the player keeps its chair.
// Heartbeats go out every few seconds; a link silent for longer than the configured time is
// closed by the core.
//
//     auto server = TRY(GameServer::create(settings, store, network));
//     server->start();   // or run()

#include "server/core/Server.h"
#include "server/game/GameConfig.h"
#include "server/game/PrivateRooms.h"
#include "server/game/Room.h"
#include "server/game/TableService.h"
#include "server/logon/LogonStore.h"

#include <atomic>
#include <memory>
#include <unordered_map>

namespace kqsrv {
class PasswordWorkers;
}

namespace kqsrv::game {

class RemoteSeat;

class GameServer {
public:
    // Codes of the logon refusals (1,101).
    static constexpr std::int32_t kUnknownUser = 1;
    static constexpr std::int32_t kWrongPassword = 2;
    static constexpr std::int32_t kWrongKind = 3;
    static constexpr std::int32_t kWrongVersion = 4;
    static constexpr std::int32_t kBusy = 7;

    // `network`'s heartbeat and silence come from `settings`; `games` makes each table's game
    // (none: the rules engine's tables).
    static engine::Result<std::unique_ptr<GameServer>> create(
        GameSettings settings, std::shared_ptr<LogonStore> store, ServerConfig network, TableGameFactory games = {});
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    std::uint16_t port() const { return m_server->port(); }
    const GameSettings& settings() const { return m_settings; }
    // Players logged on now; any thread.
    std::uint32_t online_count() const { return m_online.load(); }
    Server& network() { return *m_server; }

    void start() { m_server->start(); }
    void stop() { m_server->stop(); }
    engine::Result<void> run() { return m_server->run(); }

private:
    struct Link {
        enum class State { AwaitingLogon, Checking, InService };
        State state { State::AwaitingLogon };
        std::uint32_t user_id { 0 };
        std::shared_ptr<RemoteSeat> seat;
    };

    GameServer(GameSettings settings, std::shared_ptr<LogonStore> store, std::unique_ptr<Server> server,
        TableGameFactory games);
    void register_handlers();
    Link* find_link(SessionId id);
    // The request is allowed only from a logged-on link: the link, or null (the caller refuses).
    Link* in_service(Session& session);
    // Puts a seated player's link in its table's write group.
    void follow_table(Session& session);

    bool on_logon(Session& session, const Packet& packet);
    void refuse_logon(SessionId id, std::int32_t code, const char* utf8);
    void complete_logon(SessionId id, const Account& account);
    Player player_of(const Account& account) const;
    // A private-room server's rooms kept in the store from before its restart.
    engine::Result<void> restore_rooms();
    // The hands that were running at the kept rooms' tables go on.
    void restore_hands();
    bool on_sit(Session& session, const Packet& packet);
    bool on_stand(Session& session, const Packet& packet);
    bool on_game_option(Session& session, const Packet& packet);
    bool on_ready(Session& session, const Packet& packet);
    bool on_talk(Session& session, const Packet& packet);
    bool on_game(Session& session, const Packet& packet);
    // Main 10, on a private-room server only (PrivateRooms).
    Link* private_link(Session& session, const char* what);
    bool on_create_private(Session& session, const Packet& packet);
    bool on_join_private(Session& session, const Packet& packet);
    bool on_private_again(Session& session, const Packet& packet);
    bool on_dismiss_vote(Session& session, const Packet& packet);
    void on_closed(Session& session);

    GameSettings m_settings;
    std::shared_ptr<LogonStore> m_store;
    std::unique_ptr<Server> m_server;
    // Before the room: the tables' games hold on to its timers and hooks.
    std::unique_ptr<TableService> m_tables;
    Room m_room;
    std::unique_ptr<PrivateRooms> m_private; // a private-room server's rooms
    std::unordered_map<SessionId, Link> m_links;
    std::atomic<std::uint32_t> m_online { 0 };
    void update_online() { m_online = static_cast<std::uint32_t>(m_room.online()); }
    // Last, so it is joined first: its jobs post to the server.
    std::unique_ptr<PasswordWorkers> m_workers;
};

} // namespace kqsrv::game
