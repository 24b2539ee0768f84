// The reference server: runs the parts named on the command line until SIGINT or SIGTERM.
// Each part prints "listening <part> <address>:<port>" once it accepts connections.

#include "engine/core/Log.h"
#include "server/app/ServerOptions.h"
#include "server/core/DeploymentCipher.h"
#include "server/game/GameLaunch.h"
#include "server/logon/LogonConfig.h"
#include "server/logon/LogonLaunch.h"
#include "server/oauth/OAuthServer.h"
#include "server/oauth/TlsFiles.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <pthread.h>

namespace {

// Flushed at once because stdout into a pipe or file is normally buffered, and main then blocks in
// sigwait: a script waiting for this line would not see it.
void announce(const char* part, const std::string& host, int port)
{
    std::printf("listening %s %s:%d\n", part, host.c_str(), port);
    std::fflush(stdout);
}

// The loopback names, and the listening address when it is another one, so a client may dial
// the stub by any of them with host-name checks on.
std::vector<std::string> throwaway_certificate_hosts(const std::string& listen_host)
{
    std::vector<std::string> hosts { "127.0.0.1", "localhost", "::1" };
    if (!listen_host.empty() && listen_host != "0.0.0.0" && listen_host != "::"
        && std::find(hosts.begin(), hosts.end(), listen_host) == hosts.end())
        hosts.insert(hosts.begin(), listen_host);
    return hosts;
}

} // namespace

// Starts the wanted parts in the order game, logon, OAuth, then waits for a stop signal. Any
// failed start prints its error and returns 1; the parts already running are then released by
// their unique_ptrs in reverse order of declaration.
int main(int argc, char** argv)
{
    // Blocked before any server thread starts, so only sigwait below ever sees them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    // New threads inherit this mask. If one were left unblocked, a SIGTERM could take its default
    // action and end the process before the stop calls at the end of main.
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    // Writing to a socket whose peer has gone would otherwise end the whole process; ignored, the
    // write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);

    auto parsed = kqsrv::ServerOptions::parse(engine::cli::arguments(argc, argv));
    if (auto status = engine::cli::stop_early("kqmj-server", parsed))
        return *status;
    const kqsrv::ServerOptions& options = parsed.value();
    // This overload reports through the error code instead of throwing, and a folder that already
    // exists is no error.
    std::error_code ignored;
    std::filesystem::create_directories(options.data_dir, ignored);

    // A deployment folder named on the command line brings its own cipher constants; a broken
    // file there stops the start rather than leaving clients unable to talk to us.
    std::optional<kqwire::CipherTables> tables;
    // Without a named folder tables stays empty and is handed on empty to both launches.
    if (options.config_given) {
        auto loaded = kqsrv::load_deployment_cipher(options.config_dir);
        if (loaded.is_error()) {
            std::fprintf(stderr, "kqmj-server: %s\n", loaded.error().message.c_str());
            return 1;
        }
        tables = loaded.release_value();
    }

    // The logon part and the game part check players against one store; opened once when both run.
    std::shared_ptr<kqsrv::LogonStore> store;
    // When just one of the two parts runs, store stays null and that part's launch receives the
    // null pointer.
    if (options.logon_port && options.game_port) {
        auto settings = kqsrv::load_logon_settings(options.config_dir);
        // A settings error is rewrapped in the result type of open, so the one check below covers
        // both failures.
        auto opened = settings.is_error()
            ? engine::Result<std::unique_ptr<kqsrv::LogonStore>>(settings.release_error())
            : kqsrv::LogonStore::open(options.data_dir, settings.value().password_iterations);
        if (opened.is_error()) {
            std::fprintf(stderr, "kqmj-server: %s\n", opened.error().message.c_str());
            return 1;
        }
        // The unique_ptr becomes a shared_ptr here, since both launches are handed the same store.
        store = opened.release_value();
    }

    // The game part first: the logon part's server list names its real port.
    std::unique_ptr<kqsrv::game::GameServer> game;
    // Tests whether the option is present, not its value, so --game-port 0 enters here too.
    if (options.game_port) {
        kqsrv::game::GameLaunch launch;
        launch.config_dir = options.config_dir;
        launch.data_dir = options.data_dir;
        launch.host = options.host;
        launch.port = static_cast<std::uint16_t>(*options.game_port);
        // Options left out do not touch their launch fields, which keep their initial values.
        if (options.game_server_id)
            launch.server_id = static_cast<std::uint16_t>(*options.game_server_id);
        if (options.game_type)
            launch.server_type = static_cast<std::uint16_t>(*options.game_type);
        if (options.bots)
            launch.bots = std::chrono::seconds(*options.bots);
        launch.seed = options.seed;
        if (options.game_variant)
            launch.variant = kqsrv::game::parse_variant(*options.game_variant);
        launch.write_loops = options.write_loops;
        launch.store = store;
        launch.tables = tables;
        auto started = kqsrv::game::launch_game_server(launch);
        if (started.is_error()) {
            std::fprintf(stderr, "kqmj-server: %s\n", started.error().message.c_str());
            return 1;
        }
        game = started.release_value();
        // Announces the port the server reports, because the option may have been 0.
        announce("game", options.host, game->port());
    }

    std::unique_ptr<kqsrv::LogonServer> logon;
    if (options.logon_port) {
        kqsrv::LogonLaunch launch;
        launch.config_dir = options.config_dir;
        launch.tables = tables;
        launch.data_dir = options.data_dir;
        launch.host = options.host;
        launch.port = static_cast<std::uint16_t>(*options.logon_port);
        launch.store = store;
        if (game) {
            // The callback below holds this raw pointer, so the game part must outlive the logon
            // part. It does: game is declared before logon and so destroyed after it, on the early
            // returns as well.
            kqsrv::game::GameServer* part = game.get();
            launch.local_game = kqsrv::LocalGamePart { options.host, part->port(), part->settings().server_id,
                part->settings().server_type, [part] { return part->online_count(); } };
        }
        auto started = kqsrv::launch_logon_server(launch);
        if (started.is_error()) {
            std::fprintf(stderr, "kqmj-server: %s\n", started.error().message.c_str());
            return 1;
        }
        logon = started.release_value();
        announce("logon", options.host, logon->port());
    }

    std::unique_ptr<kqsrv::OAuthServer> oauth;
    // One OAuthServer carries both listeners, so its settings are read once even when http and
    // https are both wanted.
    if (options.oauth_port || options.oauth_tls_port) {
        auto config = kqsrv::OAuthStubConfig::load(options.config_dir + "/wechat.json");
        if (config.is_error()) {
            std::fprintf(stderr, "kqmj-server: %s\n", config.error().message.c_str());
            return 1;
        }
        oauth = std::make_unique<kqsrv::OAuthServer>(config.release_value());
        if (options.oauth_port) {
            auto port = oauth->start_http(options.host, *options.oauth_port);
            if (port.is_error()) {
                std::fprintf(stderr, "kqmj-server: %s\n", port.error().message.c_str());
                return 1;
            }
            announce("oauth", options.host, port.value());
        }
        if (options.oauth_tls_port) {
            kqsrv::TlsChoice choice;
            // choice.given is set only for files named by the user; otherwise it stays at its
            // initial value, and resolve_tls_files can tell a named pair from the config folder's
            // default pair.
            if (options.tls_files_given)
                choice.given = kqsrv::TlsFiles { options.tls_certificate, options.tls_key };
            choice.configured = { options.tls_certificate, options.tls_key };
            choice.throwaway = { options.data_dir + "/tls/oauth.crt", options.data_dir + "/tls/oauth.key" };
            choice.hosts = throwaway_certificate_hosts(options.host);
            auto files = kqsrv::resolve_tls_files(choice);
            if (files.is_error()) {
                std::fprintf(stderr, "kqmj-server: %s\n", files.error().message.c_str());
                return 1;
            }
            auto port = oauth->start_https(
                options.host, *options.oauth_tls_port, files.value().certificate, files.value().key);
            if (port.is_error()) {
                std::fprintf(stderr, "kqmj-server: %s\n", port.error().message.c_str());
                return 1;
            }
            announce("oauth-tls", options.host, port.value());
        }
    }
    // With no port option all three pointers are still null. Returning here keeps the process from
    // waiting in sigwait with nothing to serve.
    if (!oauth && !logon && !game) {
        std::fprintf(stderr, "kqmj-server: nothing to run\n%s", kqsrv::ServerOptions::usage().c_str());
        return engine::cli::usage_error_status;
    }

    int received = 0;
    // A stop signal that came while the parts were starting has stayed pending because of the
    // mask, so sigwait returns with it at once.
    sigwait(&stop_signals, &received);
    engine::log_format(engine::LogLevel::Info, "SERVER: signal %d, stopping", received);
    // Reverse of the start order. The logon part has to stop before the game part, whose online
    // count it reads through the callback.
    if (oauth)
        oauth->stop();
    if (logon)
        logon->stop();
    if (game)
        game->stop();
    engine::log_info("SERVER: stopped");
    return 0;
}
