#pragma once
// The reference server's logon part and game part in the test process, sharing one store in a
// test folder, with the deployment's settings: what the module's clients talk to over loopback.
// The game part can be stopped and started again on the same port and store, as a restarted
// server would be; the logon part's server list then counts the players of the running one.

#include "server/game/GameServer.h"
#include "server/logon/LogonConfig.h"
#include "server/logon/LogonServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace gametest {

class ReferenceServerParts {
protected:
    // Tables of 4 chairs, 3 of them, then whatever `configure` changes.
    void start_parts(const std::filesystem::path& store_folder,
        const std::function<void(kqsrv::game::GameSettings&)>& configure = {})
    {
        const std::string config_dir = std::string(KQ_SOURCE_DIR) + "/config";
        auto loaded = kqsrv::load_logon_config(config_dir);
        ASSERT_FALSE(loaded.is_error()) << loaded.error().message;
        logon_config = loaded.release_value();
        logon_config.settings.password_iterations = 100;
        auto opened = kqsrv::LogonStore::open(store_folder, logon_config.settings.password_iterations);
        ASSERT_FALSE(opened.is_error()) << opened.error().message;
        store = std::shared_ptr<kqsrv::LogonStore>(opened.release_value());

        auto settings = kqsrv::game::load_game_settings(config_dir);
        ASSERT_FALSE(settings.is_error()) << settings.error().message;
        game_settings = settings.release_value();
        game_settings.table_count = 3;
        game_settings.hash_threads = 2;
        if (configure)
            configure(game_settings);
        start_game(0);

        auto created = kqsrv::LogonServer::create(logon_config, store, {});
        ASSERT_FALSE(created.is_error()) << created.error().message;
        logon = created.release_value();
        logon->set_local_game({ "127.0.0.1", game->port(), game_settings.server_id, game_settings.server_type, [this] {
                                   kqsrv::game::GameServer* part = m_live_game.load();
                                   return part ? part->online_count() : 0u;
                               } });
        logon->start();
    }

    void start_game(std::uint16_t port)
    {
        kqsrv::ServerConfig network;
        network.port = port;
        auto created = kqsrv::game::GameServer::create(game_settings, store, network);
        ASSERT_FALSE(created.is_error()) << created.error().message;
        game = created.release_value();
        game->start();
        m_live_game = game.get();
    }

    void stop_game()
    {
        m_live_game = nullptr;
        if (game)
            game->stop();
        game.reset();
    }

    void stop_parts()
    {
        if (logon)
            logon->stop();
        logon.reset();
        stop_game();
    }

    kqsrv::LogonConfig logon_config;
    kqsrv::game::GameSettings game_settings;
    std::shared_ptr<kqsrv::LogonStore> store;
    std::unique_ptr<kqsrv::game::GameServer> game;
    std::unique_ptr<kqsrv::LogonServer> logon;

private:
    // What the logon part's list reads; null while the game part is down.
    std::atomic<kqsrv::game::GameServer*> m_live_game { nullptr };
};

} // namespace gametest
