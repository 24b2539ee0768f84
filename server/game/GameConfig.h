#pragma once
// The game part's deployment settings (config/game.json). Every value has a default, so a
// missing file is an error but a missing key is not; a key with a bad value is an error too (a
// game server with half its settings would seat players wrongly).
//
//     { "server_id": 1, "server_type": 0, "kind_id": 310, "table_count": 50, "chair_count": 4,
//       "variant": "hongzhong", "heartbeat_seconds": 5, "silence_seconds": 30, "hash_threads": 4,
//       "write_loops": 0, "master_user_ids": [],
//       "hand_choices": [ { "hands": 8, "room_cards": 1 }, { "hands": 16, "room_cards": 2 } ] }

#include "engine/core/Result.h"
#include "server/game/TablePlay.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kqsrv::game {

// The two kinds of room a game server can be (the server list's type bits).
inline constexpr std::uint16_t kServerTypeOrdinary = 0; // a quick sit seats the player at once
inline constexpr std::uint16_t kServerTypePrivate = 8; // players are seated by their room

struct GameSettings {
    std::uint16_t server_id { 1 };
    std::uint16_t server_type { kServerTypeOrdinary };
    std::uint16_t kind_id { 310 };
    std::uint16_t table_count { 50 };
    std::uint16_t chair_count { 4 };
    // The client gives up on a link that is quiet for 15 s, so heartbeats go out well inside that.
    std::chrono::milliseconds heartbeat_interval { std::chrono::seconds(5) };
    // A client echoes every heartbeat; one that has said nothing for this long is gone.
    std::chrono::milliseconds silence_timeout { std::chrono::seconds(30) };
    unsigned hash_threads { 4 }; // threads that check logon passwords
    // Threads that make the links' socket writes (everything else keeps one loop); 0: one per
    // hardware thread, at most 8.
    unsigned write_loops { 0 };
    // Table talk a player may send: a burst of `talk_burst`, then `talk_per_minute`; more is dropped.
    unsigned talk_burst { 5 };
    unsigned talk_per_minute { 20 };
    // Accounts the operator lets see the master panel (user right 0x20000000); none by default.
    std::set<std::uint32_t> master_user_ids;
    // A private room's two hand-count choices (0 and 1 of the create request): how many hands
    // are played and how many room cards the owner pays once the first hand starts.
    struct HandChoice {
        std::uint32_t hands { 8 };
        std::int64_t room_cards { 1 };
    };
    std::array<HandChoice, 2> hand_choices { HandChoice { 8, 1 }, HandChoice { 16, 2 } };
    // A dismiss vote ends this long after it was started; whoever has not answered by then agrees.
    std::chrono::milliseconds dismiss_vote_time { std::chrono::seconds(60) };
    TablePlay play; // turn clock, trustee, bots, seed
};

engine::Result<GameSettings> parse_game_settings(std::string_view json, std::string_view origin);
// "hongzhong" or "changsha" (config/game.json's "variant", the command line's --game-variant).
std::optional<kqmj::rules::Variant> parse_variant(std::string_view name);
// Reads `config_dir`/game.json.
engine::Result<GameSettings> load_game_settings(const std::string& config_dir);

} // namespace kqsrv::game
