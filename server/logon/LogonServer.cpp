/*
 * Sets up the logon server, routes its packets to handlers and holds what those handlers share. A
 * packet reaches a handler through the route table; the handler fetches its connection's LogonLink
 * with link_for and checks the link's state before it does anything else. Slow work goes through
 * off_loop to a worker and comes back to the loop as a posted function, with the link marked busy
 * in between. A link is made when the connection opens and erased when it closes, which is how
 * returning work learns that the client has gone.
 */
#include "server/logon/LogonServer.h"

#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "server/logon/LogonLink.h"
#include "server/logon/PasswordWorkers.h"

#include "engine/core/Log.h"

namespace kqsrv {

// The workers are sized from m_config and not from `config`, which has been moved from by then.
// This relies on m_config being declared before m_workers.
LogonServer::LogonServer(LogonConfig config, std::shared_ptr<LogonStore> store, std::unique_ptr<Server> server)
    : m_config(std::move(config))
    , m_store(std::move(store))
    , m_server(std::move(server))
    , m_workers(std::make_unique<PasswordWorkers>(m_config.settings.hash_threads))
{
}

LogonServer::~LogonServer()
{
    // The loop thread calls into this object: it must be gone before the members are.
    m_server->stop();
}

engine::Result<std::unique_ptr<LogonServer>> LogonServer::create(
    LogonConfig config, std::shared_ptr<LogonStore> store, ServerConfig network)
{
    if (!store)
        return engine::Error::with_message("LOGON: no storage");
    // A network name still at its default becomes "logon"; a name chosen by the caller is kept.
    if (network.name == ServerConfig {}.name)
        network.name = "logon";
    auto server = TRY(Server::create(std::move(network)));
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<LogonServer> logon(new LogonServer(std::move(config), std::move(store), std::move(server)));
    // Handlers are in place before the caller gets the object, and so before it can call start().
    logon->register_handlers();
    engine::log_format(engine::LogLevel::Info, "LOGON: %zu kinds, %zu game servers, %zu notices",
        logon->m_config.server_list.kinds.size(), logon->m_config.server_list.servers.size(),
        logon->m_config.notices.size());
    return logon;
}

void LogonServer::register_handlers()
{
    using Method = bool (LogonServer::*)(Session&, const Packet&);
    struct Route {
        std::uint16_t main;
        std::uint16_t sub;
        Method method;
    };
    static constexpr Route routes[] = {
        { MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, &LogonServer::on_logon_accounts },
        { MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, &LogonServer::on_register_accounts },
        { MDM_GP_USER_SERVICE, SUB_GP_QUERY_INDIVIDUAL, &LogonServer::on_query_individual },
        { MDM_GP_USER_SERVICE, SUB_GP_QUERY_ACCOUNTINFO, &LogonServer::on_query_account_info },
        { MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INDIVIDUAL, &LogonServer::on_modify_individual },
        { MDM_GP_USER_SERVICE, SUB_GP_QUERY_NOTICE, &LogonServer::on_query_notice },
        { MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_LIST, &LogonServer::on_game_record_list },
        { MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_TOTAL, &LogonServer::on_game_record_total },
    };
    for (const Route& route : routes) {
        Method method = route.method;
        m_server->on(route.main, route.sub,
            [this, method](Session& session, const Packet& packet) { return (this->*method)(session, packet); });
    }
    m_server->on_unhandled([](Session& session, const Packet& packet) {
        return refuse(session, "no such request (%u, %u)", packet.main, packet.sub);
    });
    m_server->on_open([this](Session& session) { link_for(session); });
    m_server->on_close([this](Session& session) { m_links.erase(session.id()); });
}

LogonLink& LogonServer::link_for(Session& session)
{
    // Creates the link only if the id is new, and only then records the address, so later requests
    // find the state earlier ones left. References into an unordered_map stay valid when other
    // links are added.
    auto [it, inserted] = m_links.try_emplace(session.id());
    if (inserted)
        it->second.ip = address_of(session.peer());
    return it->second;
}

LogonLink* LogonServer::find_link(SessionId id)
{
    auto it = m_links.find(id);
    return it == m_links.end() ? nullptr : &it->second;
}

void LogonServer::off_loop(
    Session& session, std::function<void()> work, std::function<void(SessionId, LogonLink&)> then)
{
    // Set before the job is queued: from here begin_sign_in and begin_call refuse further
    // requests, until the posted function clears the flag.
    link_for(session).busy = true;
    SessionId id = session.id();
    m_workers->run([this, id, work = std::move(work), then = std::move(then)] {
        work();
        // The post hands over whatever `work` wrote, under the server's lock.
        m_server->post([this, id, then] {
            // The link is looked up again by id, because a pointer or Session reference taken
            // before the work could be stale by now.
            LogonLink* found = find_link(id);
            if (!found)
                return; // the client left meanwhile
            found->busy = false;
            then(id, *found);
        });
    });
}

// Entries with a port are copied as configured. Each entry with port 0 is filled in from
// m_local_game, keeping its configured kind, name, sort order and base score. With ports 7001 and
// 0 and no local game, only the first is listed.
ServerList LogonServer::served_list() const
{
    ServerList list;
    list.kinds = m_config.server_list.kinds;
    for (const GameServerEntry& entry : m_config.server_list.servers) {
        if (entry.port != 0) {
            list.servers.push_back(entry);
            continue;
        }
        if (!m_local_game)
            continue;
        GameServerEntry live = entry;
        live.address = m_local_game->address;
        live.port = m_local_game->port;
        live.server_id = m_local_game->server_id;
        live.server_type = m_local_game->server_type;
        // Without a callback the configured online count stays in the entry.
        if (m_local_game->online_count)
            live.online_count = m_local_game->online_count();
        list.servers.push_back(std::move(live));
    }
    return list;
}

// The gate for main 3 handlers. The first call fixes the link's purpose and later calls find it
// unchanged; a link that has tried a sign-in is turned away even if that sign-in was refused.
bool LogonServer::begin_call(Session& session, LogonLink& link)
{
    if (link.busy)
        return refuse(session, "a request before the last one was answered");
    if (link.purpose == LogonLink::Purpose::SignIn)
        return refuse(session, "a call on a sign-in link");
    link.purpose = LogonLink::Purpose::Calls;
    return true;
}

} // namespace kqsrv
