#pragma once
// Command line of the reference server. Each part runs only when its port is given, so a run
// can start the parts it needs (and later parts add their own options here: one line each in
// ServerOptions.cpp's declare_options).

#include "engine/cli/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kqsrv {

struct ServerOptions {
    std::optional<int> oauth_port; // --oauth-port N (0 = a free port)
    std::optional<int> logon_port; // --logon-port N (0 = a free port)
    std::optional<int> oauth_tls_port; // --oauth-tls-port N
    std::optional<int> game_port; // --game-port N (0 = a free port)
    std::optional<int> game_server_id; // --game-server-id ID (default: config/game.json)
    std::optional<int> game_type; // --game-type 0|8 (default: config/game.json)
    std::optional<std::string> game_variant; // --game-variant hongzhong|changsha (default: config/game.json)
    std::optional<int> bots; // --bots SECONDS: server bots fill a private room's empty chairs (off)
    std::optional<unsigned> write_loops; // --write-loops N: the game part's socket threads (game.json)
    std::optional<std::uint64_t> seed; // --seed N: reproducible walls (default: the system's random source)
    std::string tls_certificate; // --tls-cert FILE (default <config>/tls/oauth.crt)
    std::string tls_key; // --tls-key FILE (default <config>/tls/oauth.key)
    // Whether --tls-cert or --tls-key was given: only a pair left to the defaults may be replaced
    // by a throw-away one in <data>/tls/ when the config folder has none.
    bool tls_files_given { false };
    std::string config_dir { "config" }; // --config DIR
    // Whether --config named the folder: only then does its cipher.json set the cipher tables
    // (otherwise they are the process-wide ones, found as the client finds them).
    bool config_given { false };
    std::string data_dir { "data" }; // --data DIR
    std::string host { "127.0.0.1" }; // --host ADDRESS
    engine::cli::HelpRequest help; // --help: the usage to print instead of running

    // The arguments without the program name.
    static engine::Result<ServerOptions> parse(const std::vector<std::string>& arguments);
    static std::string usage();
};

} // namespace kqsrv
