#pragma once
// The reference logon server: sign-in and registration with the server list (main 1 and 2), and
// the call services of main 3 (profiles, account info, profile changes, notices, game records),
// on the servers' wire core.
//
// A connection serves one purpose, fixed by its first request: a sign-in (main 1; after a refusal
// the client may try again or register on the same link, and after a success nothing more) or a
// run of calls (main 3, each answered before the next is read). Anything else - a short, long or
// malformed record, an unknown command, a request out of turn - closes that connection only.
//
// Who may see what: a profile (stars, head address, IP, location) is public, as table-mates need
// it; account info, profile changes and game records belong to the player whose last successful
// sign-in came from the requesting address (the calls carry no credentials of their own), and
// changes need the account's password as well.
//
// Password hashing runs on a few threads of its own (PasswordWorkers), so a burst of sign-ins
// never stalls the loop that serves everybody else.
//
//     auto store = TRY(LogonStore::open(data_dir, config.settings.password_iterations));
//     auto server = TRY(LogonServer::create(std::move(config), std::move(store), {}));
//     server->start();   // or run() on the calling thread

#include "server/core/Server.h"
#include "server/logon/LogonConfig.h"
#include "server/logon/LogonLink.h"
#include "server/logon/LogonStore.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace kqsrv {

class PasswordWorkers;

// The game part running in the same process. The server list's entries with port 0 stand for it
// and go out with its real address, port, server id, type and current online count; without one
// they are left out (nothing would answer there).
struct LocalGamePart {
    std::string address;
    std::uint16_t port { 0 };
    std::uint16_t server_id { 0 };
    std::uint16_t server_type { 0 };
    std::function<std::uint32_t()> online_count; // any thread
};

class LogonServer {
public:
    static engine::Result<std::unique_ptr<LogonServer>> create(
        LogonConfig config, std::shared_ptr<LogonStore> store, ServerConfig network);
    ~LogonServer();
    LogonServer(const LogonServer&) = delete;
    LogonServer& operator=(const LogonServer&) = delete;

    std::uint16_t port() const { return m_server->port(); }
    LogonStore& store() { return *m_store; }
    std::shared_ptr<LogonStore> shared_store() { return m_store; }
    Server& network() { return *m_server; }

    // Before start().
    void set_local_game(LocalGamePart part) { m_local_game = std::move(part); }
    // The server list as sign-ins receive it.
    ServerList served_list() const;

    void start() { m_server->start(); }
    void stop() { m_server->stop(); }
    engine::Result<void> run() { return m_server->run(); }

private:
    LogonServer(LogonConfig config, std::shared_ptr<LogonStore> store, std::unique_ptr<Server> server);
    void register_handlers();

    // Loop thread only.
    LogonLink& link_for(Session& session);
    LogonLink* find_link(SessionId id);
    // Runs `work` on a password worker, then `then` back on the loop, unless the client has left
    // meanwhile. The link is busy in between.
    void off_loop(Session& session, std::function<void()> work, std::function<void(SessionId, LogonLink&)> then);

    // Main 1 (LogonSignIn.cpp).
    bool on_logon_accounts(Session& session, const Packet& packet);
    bool on_register_accounts(Session& session, const Packet& packet);
    bool begin_sign_in(Session& session, LogonLink& link);
    void refuse_sign_in(SessionId id, LogonLink& link, std::uint32_t code, const char* text);
    void complete_sign_in(SessionId id, LogonLink& link, Account account);

    // Main 3 (LogonProfile.cpp, LogonNotices.cpp, LogonRecords.cpp).
    bool begin_call(Session& session, LogonLink& link);
    bool on_query_individual(Session& session, const Packet& packet);
    bool on_query_account_info(Session& session, const Packet& packet);
    bool on_modify_individual(Session& session, const Packet& packet);
    bool on_query_notice(Session& session, const Packet& packet);
    bool on_game_record_list(Session& session, const Packet& packet);
    bool on_game_record_total(Session& session, const Packet& packet);

    LogonConfig m_config;
    std::optional<LocalGamePart> m_local_game;
    std::shared_ptr<LogonStore> m_store;
    std::unique_ptr<Server> m_server;
    std::unordered_map<SessionId, LogonLink> m_links;
    // Last, so it is joined first: its jobs post to the server.
    std::unique_ptr<PasswordWorkers> m_workers;
};

} // namespace kqsrv
