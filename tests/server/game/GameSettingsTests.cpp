// The game part's settings file: defaults, the values it takes, and the ones it refuses.

#include "server/game/GameConfig.h"

#include <gtest/gtest.h>

namespace gametest {

// Each JSON text is parsed on its own, so a result holds only the keys of that text over the
// defaults. The result of the empty object stays in scope to the end, and later checks read it
// again for settings the other texts override.
TEST(GameSettingsFile, an_empty_object_gives_the_defaults_and_values_override_them)
{
    auto defaults = kqsrv::game::parse_game_settings("{}", "test");
    ASSERT_FALSE(defaults.is_error());
    EXPECT_EQ(defaults.value().chair_count, 4);
    EXPECT_EQ(defaults.value().kind_id, 310);
    EXPECT_TRUE(defaults.value().master_user_ids.empty()) << "nobody is a master unless listed";

    // Durations in seconds may be fractions: 0.5 becomes 500 ms, so the parser must not cut them
    // to whole seconds.
    auto set = kqsrv::game::parse_game_settings(
        R"({"server_id": 7, "server_type": 8, "table_count": 2, "heartbeat_seconds": 0.5, "silence_seconds": 2,
            "master_user_ids": [5, 9], "write_loops": 3})",
        "test");
    ASSERT_FALSE(set.is_error()) << set.error().message;
    EXPECT_EQ(set.value().server_id, 7);
    EXPECT_EQ(set.value().server_type, 8);
    EXPECT_EQ(set.value().table_count, 2);
    EXPECT_EQ(set.value().heartbeat_interval, std::chrono::milliseconds(500));
    EXPECT_EQ(set.value().silence_timeout, std::chrono::seconds(2));
    // The ids are compared as a set, so their order in the JSON array does not matter.
    EXPECT_EQ(set.value().master_user_ids, (std::set<std::uint32_t> { 5, 9 }));
    EXPECT_EQ(set.value().write_loops, 3u);
    EXPECT_EQ(defaults.value().write_loops, 0u) << "0: one write loop per hardware thread";

    // Array order decides the index, which is the choice a room is created with. A choice may cost
    // 0 room cards, though 0 hands is refused in the test below.
    auto choices = kqsrv::game::parse_game_settings(
        R"({"hand_choices": [{"hands": 4, "room_cards": 0}, {"hands": 12, "room_cards": 3}]})", "test");
    ASSERT_FALSE(choices.is_error()) << choices.error().message;
    EXPECT_EQ(choices.value().hand_choices[0].hands, 4u);
    EXPECT_EQ(choices.value().hand_choices[1].room_cards, 3);

    // The two-number array is read as low, then high, in milliseconds, unlike the keys counted in
    // seconds.
    auto play = kqsrv::game::parse_game_settings(
        R"({"turn_seconds": 8, "trustee_seconds": 0.5, "bot_delay_ms": [100, 300], "variant": "changsha"})", "test");
    ASSERT_FALSE(play.is_error()) << play.error().message;
    EXPECT_EQ(play.value().play.turn_time, std::chrono::seconds(8));
    EXPECT_EQ(play.value().play.trustee_time, std::chrono::milliseconds(500));
    EXPECT_EQ(play.value().play.bot_delay_low, std::chrono::milliseconds(100));
    EXPECT_EQ(play.value().play.bot_delay_high, std::chrono::milliseconds(300));
    EXPECT_FALSE(defaults.value().play.bots) << "no bots unless the command line asks";
    EXPECT_EQ(play.value().play.variant, kqmj::rules::Variant::Changsha);
    EXPECT_EQ(defaults.value().play.variant, kqmj::rules::Variant::Hongzhong) << "this build's tables by default";
}

TEST(GameSettingsFile, a_bad_value_is_an_error_that_names_the_key)
{
    struct Case {
        const char* json;
        // Text the error message must contain: usually the JSON key, but for input that is not an
        // object, a piece of the wording.
        const char* key;
    };
    // For 0 hands the message must name the inner field: "hand_choices" alone does not contain
    // "hands", so it would not match.
    for (const Case& c : { Case { R"({"server_type": 4})", "server_type" }, Case { R"({"server_id": 0})", "server_id" },
             Case { R"({"chair_count": 101})", "chair_count" }, Case { R"({"table_count": "x"})", "table_count" },
             Case { R"({"heartbeat_seconds": 15})", "heartbeat_seconds" },
             Case { R"({"master_user_ids": [-1]})", "master_user_ids" },
             Case { R"({"hand_choices": [{"hands": 8}]})", "hand_choices" },
             Case { R"({"hand_choices": [{"hands": 0}, {"hands": 8}]})", "hands" },
             Case { R"({"turn_seconds": 0})", "turn_seconds" }, Case { R"({"write_loops": 9})", "write_loops" },
             Case { R"({"bot_delay_ms": [500, 100]})", "bot_delay_ms" },
             Case { R"({"bot_delay_ms": 300})", "bot_delay_ms" }, Case { R"({"variant": "sichuan"})", "variant" },
             Case { R"({"variant": 1})", "variant" }, Case { R"([1])", "JSON object" } }) {
        auto parsed = kqsrv::game::parse_game_settings(c.json, "game.json");
        // An accepted text ends the whole test here, before error() is read from a success; a
        // message lacking the key only fails its own case and the loop goes on.
        ASSERT_TRUE(parsed.is_error()) << c.json;
        EXPECT_NE(parsed.error().message.find(c.key), std::string::npos) << parsed.error().message;
    }
}

} // namespace gametest
