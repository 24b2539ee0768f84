/*
 * Turns a LogonLaunch into a running server. The configuration is loaded first, since opening a
 * store needs its password_iterations.
 */
#include "server/logon/LogonLaunch.h"

namespace kqsrv {

engine::Result<std::unique_ptr<LogonServer>> launch_logon_server(const LogonLaunch& launch)
{
    LogonConfig config = TRY(load_logon_config(launch.config_dir));
    std::shared_ptr<LogonStore> store = launch.store;
    if (!store)
        store = TRY(LogonStore::open(launch.data_dir, config.settings.password_iterations));
    ServerConfig network;
    network.host = launch.host;
    network.port = launch.port;
    network.name = "logon";
    network.tables = launch.tables;
    auto server = TRY(LogonServer::create(std::move(config), std::move(store), std::move(network)));
    // Set before start, so that the first client already finds the local game part.
    if (launch.local_game)
        server->set_local_game(*launch.local_game);
    server->start();
    return server;
}

} // namespace kqsrv
