#pragma once
// The probe's command line:
//
//   kqmj-probe login   --address A --port P --openid X [--nickname N] [--gender G] [--head URL]
//   kqmj-probe profile --address A --port P --openid X [--user ID]
//   kqmj-probe notice  --address A --port P --key K [--key K ...]
//   kqmj-probe records --address A --port P [--openid X] [--user ID] [--record R]
//   kqmj-probe game-logon --address A --port P --openid X [--type 0|8]
//   kqmj-probe play    --address A --port P --openid X (--create [--rules HEX] [--hand-count 0|1] | --join ROOM)
//                      [--resources DIR ...]
//   kqmj-probe replay  --address A --port P --openid X [--room N] [--hand K] [--oauth URL] [--resources DIR ...]
//
// Every command also takes --timeout SECONDS (default 15), --config DIR (the deployment settings
// folder: its cipher.json and logon.json; default: config in the working directory) and
// --logon-config PATH (the file with the WeChat-account password; default: the deployment's
// logon.json). play's --timeout bounds the whole run (default 1800). The commands that
// sign in first (login, profile, records, game-logon, play) take the sign-in options --openid, --nickname, --gender
// and --head. A new command is a Command value and a row in ProbeOptions.cpp's command table; a
// new option is one line in that command's declaration.

#include "engine/cli/CommandLine.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kqprobe {

enum class Command { Login, Profile, Notice, Records, GameLogon, Play, Replay };

struct ProbeOptions {
    // The create panel's rules when it opens (bits 1, 3, 7 and 18).
    static constexpr std::uint32_t kDefaultRules = 0x4008A;
    static constexpr int kDefaultPlaySeconds = 1800;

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
    // play: create a room (with these rule bits and hand-count choice) or join one by number.
    bool create { false };
    std::uint32_t rules { kDefaultRules };
    int hand_count { 0 };
    std::optional<int> join_room;
    // play and replay: resource folders searched before the default ones.
    std::vector<std::string> resource_paths;
    // replay: the room (unset: the first of the record list) and the hand's place in it (1 = the
    // first); the OAuth stub's address when it is not the one in wechat.json.
    std::optional<int> replay_room;
    int replay_hand { 1 };
    std::string oauth_url;
    int timeout_seconds { 15 };
    bool timeout_given { false };
    std::string config_dir { "config" };
    std::string logon_config;
    engine::cli::HelpRequest help; // --help: the usage to print instead of running

    // The arguments without the program name.
    static engine::Result<ProbeOptions> parse(const std::vector<std::string>& arguments);
};

} // namespace kqprobe
