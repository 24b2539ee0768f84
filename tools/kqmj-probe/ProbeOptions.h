#pragma once
// The probe's command line:
//
//   kqmj-probe login   --address A --port P --openid X [--nickname N] [--gender G] [--head URL]
//   kqmj-probe profile --address A --port P --openid X [--user ID]
//   kqmj-probe notice  --address A --port P --key K [--key K ...]
//   kqmj-probe records --address A --port P [--openid X] [--user ID] [--record R]
//   kqmj-probe game-logon --address A --port P --openid X [--type 0|8]
//
// Every command also takes --timeout SECONDS (default 15) and --logon-config PATH (the file with
// the WeChat-account password; default: the deployment's config/logon.json).

#include "engine/core/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace kqprobe {

enum class Command { Login, Profile, Notice, Records, GameLogon };

struct ProbeOptions {
    Command command { Command::Login };
    std::string address;
    int port { 0 };
    std::string openid;
    std::string nickname;
    int gender { 0 };
    std::string head_url;
    std::vector<std::string> keys;
    std::optional<std::int64_t> user_id;
    std::optional<std::int64_t> record_id;
    // The game server's type for game-logon: 0 an ordinary room, 8 a private-room server.
    int server_type { 0 };
    int timeout_seconds { 15 };
    std::string logon_config;

    static engine::Result<ProbeOptions> parse(const std::vector<std::string>& arguments);
    static const char* usage();
};

} // namespace kqprobe
