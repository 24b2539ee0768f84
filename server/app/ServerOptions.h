#pragma once
// Command line of the reference server. Each part runs only when its port is given, so a run
// can start the parts it needs (and later parts add their own options here).

#include "engine/core/Result.h"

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
    std::string tls_certificate; // --tls-cert FILE (default <config>/tls/oauth.crt)
    std::string tls_key; // --tls-key FILE (default <config>/tls/oauth.key)
    std::string config_dir { "config" }; // --config DIR
    // Whether --config named the folder: only then does its cipher.json set the cipher tables
    // (otherwise they are the process-wide ones, found as the client finds them).
    bool config_given { false };
    std::string data_dir { "data" }; // --data DIR
    std::string host { "127.0.0.1" }; // --host ADDRESS

    static engine::Result<ServerOptions> parse(const std::vector<std::string>& arguments);
    static const char* usage();
};

} // namespace kqsrv
