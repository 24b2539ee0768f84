/*
 * Builds a running game server from files and launch options. Settings come from the configuration
 * first, then options that are set replace single values, then a store is taken over or opened,
 * and only then is the server created and started. An error at one of these steps returns before a
 * server is running.
 */
#include "server/game/GameLaunch.h"

#include "server/logon/LogonConfig.h"

namespace kqsrv::game {

engine::Result<std::unique_ptr<GameServer>> launch_game_server(const GameLaunch& launch)
{
    // Read even when the options override much of it, so a missing or bad game.json ends the
    // launch.
    GameSettings settings = TRY(load_game_settings(launch.config_dir));
    if (launch.server_id) {
        if (*launch.server_id == 0)
            return engine::Error::with_message("GAME: the server id must not be 0 (clients refuse it)");
        settings.server_id = *launch.server_id;
    }
    if (launch.server_type) {
        if (*launch.server_type != kServerTypeOrdinary && *launch.server_type != kServerTypePrivate)
            return engine::Error::with_message("GAME: the server type is 0 (an ordinary room) or 8 (private rooms)");
        settings.server_type = *launch.server_type;
    }
    if (launch.bots)
        settings.play.bots = launch.bots;
    if (launch.seed)
        settings.play.seed = launch.seed;
    if (launch.variant)
        settings.play.variant = *launch.variant;
    if (launch.write_loops)
        settings.write_loops = *launch.write_loops;
    std::shared_ptr<LogonStore> store = launch.store;
    // The logon settings are needed only to open a store, so with a shared one they are not read.
    if (!store) {
        LogonSettings logon = TRY(load_logon_settings(launch.config_dir));
        store = TRY(LogonStore::open(launch.data_dir, logon.password_iterations));
    }
    ServerConfig network;
    network.host = launch.host;
    network.port = launch.port;
    network.name = "game";
    network.tables = launch.tables;
    auto server = TRY(GameServer::create(std::move(settings), std::move(store), std::move(network)));
    server->start();
    return server;
}

} // namespace kqsrv::game
