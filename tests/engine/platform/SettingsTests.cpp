/*
 * Checks that settings stored through one object can be read by another opened on the same path.
 * Typed getters must give the caller's fallback when a key is missing or its stored type does not
 * suit. A damaged file must read as empty and still accept the next write.
 */
#include "engine/platform/Settings.h"

#include "TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using engine::Settings;

TEST(Settings, typed_values_survive_a_restart_in_a_private_file)
{
    std::string path = fresh_test_folder() + "settings.xml";
    {
        Settings settings(path);
        // The value holds characters that XML has to escape, so it also tests the round trip
        // through the markup.
        settings.set_string("access_token", "tok&<en>\"");
        settings.set_int("InGameServerID", -1);
        settings.set_float("SetBar1", 0.7f);
        settings.set_bool("Mute", true);
        settings.set_double("precise", 0.1);
    }
    Settings restarted(path);
    EXPECT_EQ(restarted.get_string("access_token"), "tok&<en>\"");
    EXPECT_EQ(restarted.get_int("InGameServerID", 5), -1);
    EXPECT_FLOAT_EQ(restarted.get_float("SetBar1"), 0.7f);
    EXPECT_TRUE(restarted.get_bool("Mute"));
    EXPECT_EQ(restarted.get_double("precise"), 0.1);

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Settings, missing_keys_and_type_mismatches_give_the_fallback)
{
    Settings settings(fresh_test_folder() + "settings.xml");
    EXPECT_EQ(settings.get_int("nothing", 7), 7);
    EXPECT_FLOAT_EQ(settings.get_float("SetBar2", 0.7f), 0.7f);
    settings.set_string("text", "12");
    // The string "12" is not parsed into a number, whereas the int 2 below does convert to 2.0f.
    EXPECT_EQ(settings.get_int("text", 3), 3);
    settings.set_int("number", 2);
    EXPECT_EQ(settings.get_string("number", "none"), "none");
    EXPECT_FLOAT_EQ(settings.get_float("number"), 2.0f);
    settings.remove("number");
    EXPECT_FALSE(settings.has("number"));
}

TEST(Settings, corrupt_file_starts_empty_and_is_repaired_by_the_next_write)
{
    std::string path = fresh_test_folder() + "settings.xml";
    std::ofstream(path) << "<settings><value key=";
    Settings settings(path);
    EXPECT_FALSE(settings.has("Accounts"));
    settings.set_string("Accounts", "WeiXinabc");
    // The first object is still alive here, so the write must reach the file without waiting for
    // its destructor.
    Settings again(path);
    EXPECT_EQ(again.get_string("Accounts"), "WeiXinabc");
}
