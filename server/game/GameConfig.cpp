/*
 * Turns a JSON text into game settings, starting from the defaults and overwriting only what the
 * text gives. load_game_settings() reads the file and hands its text to parse_game_settings(),
 * which checks the type and range of a value before storing it, mostly through the small readers
 * here. The first bad value ends the parse with an error naming the origin and the key, so a
 * caller gets complete settings or none. Keys it does not look up are ignored.
 */
#include "server/game/GameConfig.h"

#include "server/core/Server.h"

#include <fstream>
#include <limits>
#include <rapidjson/document.h>
#include <sstream>

namespace kqsrv::game {

namespace {

engine::Error bad_value(std::string_view origin, const char* key, const char* what)
{
    return engine::Error::with_message("GAME: " + std::string(origin) + ": \"" + key + "\" must be " + what);
}

// Absent: the target keeps its default.
template <typename T>
engine::Result<void> read_integer(const rapidjson::Value& object, const char* key, T& target, std::int64_t low,
    std::int64_t high, std::string_view origin)
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return {};
    // Checked as 64 bits before the cast: 65537 for a 16-bit target is refused, where a bare cast
    // would store 1. The caller's low and high must themselves fit the target. A value written 4.0
    // is a double to rapidjson and is refused too.
    if (!member->value.IsInt64() || member->value.GetInt64() < low || member->value.GetInt64() > high) {
        std::string range = "an integer from " + std::to_string(low) + " to " + std::to_string(high);
        return bad_value(origin, key, range.c_str());
    }
    target = static_cast<T>(member->value.GetInt64());
    return {};
}

engine::Result<void> read_seconds(const rapidjson::Value& object, const char* key, std::chrono::milliseconds& target,
    double low, double high, std::string_view origin)
{
    auto member = object.FindMember(key);
    if (member == object.MemberEnd())
        return {};
    if (!member->value.IsNumber() || member->value.GetDouble() < low || member->value.GetDouble() > high) {
        std::string range = "a number of seconds from " + std::to_string(low) + " to " + std::to_string(high);
        return bad_value(origin, key, range.c_str());
    }
    // Adding 0.5 rounds to the nearest millisecond: 0.0126 s gives 13.1 and so 13, where
    // truncation alone would give 12. This holds for values from 0 up, which the callers' lower
    // limits ensure.
    target = std::chrono::milliseconds(static_cast<std::int64_t>(member->value.GetDouble() * 1000.0 + 0.5));
    return {};
}

// The variant, the turn clock and the bots' pace. "bot_delay_ms" is [low, high].
engine::Result<void> read_table_play(const rapidjson::Value& root, TablePlay& play, std::string_view origin)
{
    auto variant = root.FindMember("variant");
    if (variant != root.MemberEnd()) {
        // A value that is not a string ends up as nullopt as well, so both mistakes give one
        // message.
        auto named = variant->value.IsString() ? parse_variant(variant->value.GetString()) : std::nullopt;
        if (!named)
            return bad_value(origin, "variant", "\"hongzhong\" or \"changsha\"");
        play.variant = *named;
    }
    TRY(read_seconds(root, "turn_seconds", play.turn_time, 0.05, 600.0, origin));
    TRY(read_seconds(root, "trustee_seconds", play.trustee_time, 0.0, 60.0, origin));
    auto delay = root.FindMember("bot_delay_ms");
    if (delay == root.MemberEnd())
        return {};
    const rapidjson::Value& range = delay->value;
    // The order matters: the size is checked before the elements are indexed, and their types
    // before GetInt(), which rapidjson asserts on. Low is held to 60000 through high. Equal ends
    // such as [500, 500] pass.
    if (!range.IsArray() || range.Size() != 2 || !range[0].IsInt() || !range[1].IsInt() || range[0].GetInt() < 0
        || range[1].GetInt() < range[0].GetInt() || range[1].GetInt() > 60000)
        return bad_value(origin, "bot_delay_ms", "[low, high] milliseconds, 0 <= low <= high <= 60000");
    play.bot_delay_low = std::chrono::milliseconds(range[0].GetInt());
    play.bot_delay_high = std::chrono::milliseconds(range[1].GetInt());
    return {};
}

} // namespace

std::optional<kqmj::rules::Variant> parse_variant(std::string_view name)
{
    // Exact match: "Hongzhong" with a capital gives nullopt, and the caller decides what that
    // means.
    if (name == "hongzhong")
        return kqmj::rules::Variant::Hongzhong;
    if (name == "changsha")
        return kqmj::rules::Variant::Changsha;
    return std::nullopt;
}

engine::Result<GameSettings> parse_game_settings(std::string_view json, std::string_view origin)
{
    rapidjson::Document document;
    // The length is passed because a string_view need not end in a NUL.
    document.Parse(json.data(), json.size());
    if (document.HasParseError() || !document.IsObject())
        return engine::Error::with_message("GAME: " + std::string(origin) + " is not a JSON object");
    const rapidjson::Value& root = document;
    constexpr std::int64_t kU16 = std::numeric_limits<std::uint16_t>::max();
    GameSettings settings;
    TRY(read_integer(root, "server_id", settings.server_id, 1, kU16, origin));
    TRY(read_integer(root, "kind_id", settings.kind_id, 1, kU16, origin));
    TRY(read_integer(root, "table_count", settings.table_count, 1, 1000, origin));
    // The client keeps at most 100 chairs per table; the game itself is for four.
    TRY(read_integer(root, "chair_count", settings.chair_count, 2, 100, origin));
    TRY(read_integer(root, "hash_threads", settings.hash_threads, 1, 64, origin));
    TRY(read_integer(root, "write_loops", settings.write_loops, 0, kMaxWriteLoops, origin));
    TRY(read_integer(root, "talk_burst", settings.talk_burst, 1, 100, origin));
    TRY(read_integer(root, "talk_per_minute", settings.talk_per_minute, 1, 600, origin));
    // The client closes a link that is quiet for 15 s.
    TRY(read_seconds(root, "heartbeat_seconds", settings.heartbeat_interval, 0.01, 10.0, origin));
    TRY(read_seconds(root, "silence_seconds", settings.silence_timeout, 0.05, 3600.0, origin));
    TRY(read_seconds(root, "dismiss_vote_seconds", settings.dismiss_vote_time, 0.05, 3600.0, origin));
    TRY(read_table_play(root, settings.play, origin));

    auto type = root.FindMember("server_type");
    if (type != root.MemberEnd()) {
        if (!type->value.IsInt()
            || (type->value.GetInt() != kServerTypeOrdinary && type->value.GetInt() != kServerTypePrivate))
            return bad_value(origin, "server_type", "0 (an ordinary room) or 8 (private rooms)");
        settings.server_type = static_cast<std::uint16_t>(type->value.GetInt());
    }
    auto masters = root.FindMember("master_user_ids");
    if (masters != root.MemberEnd()) {
        if (!masters->value.IsArray())
            return bad_value(origin, "master_user_ids", "a list of user ids");
        for (const auto& id : masters->value.GetArray()) {
            if (!id.IsUint() || id.GetUint() == 0)
                return bad_value(origin, "master_user_ids", "a list of user ids");
            // Zero is refused above; a repeated id collapses in the set, so [7, 7] stores one
            // account.
            settings.master_user_ids.insert(id.GetUint());
        }
    }
    auto choices = root.FindMember("hand_choices");
    if (choices != root.MemberEnd()) {
        // The length must equal the array's, as one index runs over both below.
        if (!choices->value.IsArray() || choices->value.Size() != settings.hand_choices.size())
            return bad_value(origin, "hand_choices", "a list of two choices");
        for (rapidjson::SizeType i = 0; i < choices->value.Size(); ++i) {
            const rapidjson::Value& choice = choices->value[i];
            if (!choice.IsObject())
                return bad_value(origin, "hand_choices", "a list of two choices");
            // A key left out keeps the default of its own position: [{}, {"hands": 12}] gives 8
            // hands for 1 card and 12 hands for 2.
            TRY(read_integer(choice, "hands", settings.hand_choices[i].hands, 1, 1000, origin));
            TRY(read_integer(choice, "room_cards", settings.hand_choices[i].room_cards, 0, 1000, origin));
        }
    }
    return settings;
}

engine::Result<GameSettings> load_game_settings(const std::string& config_dir)
{
    std::string path = config_dir + "/game.json";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return engine::Error::from_errno("GAME: cannot read " + path);
    std::ostringstream bytes;
    // An empty file gives an empty string here, which the parser then refuses as not a JSON
    // object.
    bytes << in.rdbuf();
    return parse_game_settings(bytes.str(), path);
}

} // namespace kqsrv::game
