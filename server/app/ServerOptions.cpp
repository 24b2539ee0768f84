/*
 * Turns the server's command line into a ServerOptions and fills in the values that depend on
 * other options. declare_options ties each flag to a field and its check, and kCommandLine joins
 * it with the program name and description, so parse and usage work from the same declaration.
 * parse settles the config folder first and derives the TLS paths from it afterwards; that order
 * matters.
 */
#include "server/app/ServerOptions.h"

#include "engine/cli/Checks.h"
#include "engine/platform/InstallLayout.h"
#include "server/core/Server.h"

namespace kqsrv {

namespace {

constexpr const char* kProgram = "kqmj-server";
constexpr const char* kAbout = "The reference servers: each part runs only when its port is given (0 takes a free "
                               "port), until SIGINT or SIGTERM.";

void declare_options(CLI::App& app, ServerOptions& options)
{
    using engine::cli::listen_port;
    // The ports are optionals, so a flag left out differs from one given as 0: the first leaves
    // the part off, the second runs it on a free port.
    app.add_option("--logon-port", options.logon_port, "logon server port")->check(listen_port);
    app.add_option("--game-port", options.game_port, "game server port (kind 310)")->check(listen_port);
    // The range fits the 16-bit id that main narrows this value to.
    app.add_option("--game-server-id", options.game_server_id, "game server id (default: <config>/game.json)")
        ->check(CLI::Range(1, 65535));
    app.add_option("--game-type", options.game_type,
           "game server type: 0 an ordinary room (quick sit), 8 private rooms (default: <config>/game.json)")
        ->check(CLI::IsMember({ 0, 8 }));
    app.add_option("--game-variant", options.game_variant,
           "the rules every table plays: hongzhong or changsha (default: <config>/game.json)")
        ->check(CLI::IsMember({ "hongzhong", "changsha" }));
    app.add_option("--bots", options.bots,
           "fill a private room's empty chairs with server bots this many seconds after its creation")
        ->check(engine::cli::non_negative);
    app.add_option("--seed", options.seed, "seed of the game server's walls (default: the system's random source)");
    app.add_option("--write-loops", options.write_loops,
           "threads making the game links' socket writes (default: <config>/game.json; 0: one per hardware "
           "thread, at most 8)")
        ->check(CLI::Range(0u, kMaxWriteLoops));
    app.add_option("--oauth-port", options.oauth_port, "WeChat OAuth stub port (http)")->check(listen_port);
    app.add_option("--oauth-tls-port", options.oauth_tls_port, "WeChat OAuth stub port (https)")->check(listen_port);
    // Without either, and with no pair in <config>/tls/, https makes a throw-away pair in <data>/tls/.
    auto given = [&options](const std::string&) { options.tls_files_given = true; };
    // Either TLS flag alone sets tls_files_given. The flag is needed because parse later fills
    // empty paths, after which the strings no longer show whether the user named them.
    app.add_option("--tls-cert", options.tls_certificate,
           "https certificate (default: <config>/tls/oauth.crt, else a throw-away <data>/tls/oauth.crt)")
        ->each(given);
    app.add_option("--tls-key", options.tls_key,
           "https key (default: <config>/tls/oauth.key, else a throw-away <data>/tls/oauth.key)")
        ->each(given);
    // Recorded when the option is seen, not by comparing values, so "--config config" counts as
    // given although it equals the default.
    app.add_option("--config", options.config_dir, "deployment settings folder; its cipher.json sets the cipher")
        ->capture_default_str()
        ->each([&options](const std::string&) { options.config_given = true; });
    app.add_option("--data", options.data_dir, "folder of the servers' stores")->capture_default_str();
    app.add_option("--host", options.host, "address to listen on")->capture_default_str();
}

constexpr engine::cli::Declaration<ServerOptions> kCommandLine { kProgram, kAbout, declare_options };

} // namespace

std::string ServerOptions::usage()
{
    return engine::cli::usage_of(kCommandLine);
}

engine::Result<ServerOptions> ServerOptions::parse(const std::vector<std::string>& arguments)
{
    // A failed parse returns its error from here, before any default is worked out.
    ServerOptions options = TRY(engine::cli::parse_with(kCommandLine, arguments));
    if (!options.config_given) {
        // An installed server runs from anywhere: its own settings stand in for ./config.
        std::string found = engine::install::default_config_dir();
        // Only a folder other than the default is taken over. Marking it as given makes main load
        // its cipher.json, while plain ./config leaves main's cipher tables unset.
        if (found != options.config_dir) {
            options.config_dir = found;
            options.config_given = true;
        }
    }
    // Must follow the choice of config_dir: with /srv/kq the path becomes /srv/kq/tls/oauth.crt.
    // tls_files_given stays as it was, so a path filled in here still counts as a default.
    if (options.tls_certificate.empty())
        options.tls_certificate = options.config_dir + "/tls/oauth.crt";
    if (options.tls_key.empty())
        options.tls_key = options.config_dir + "/tls/oauth.key";
    return options;
}

} // namespace kqsrv
