/*
 * Tests two independent groups of helpers: the formatted log with its optional debug file, and
 * small geometry functions for move time, rotation and distance between locations. The log tests
 * capture the engine log and read the debug file back, so both outputs of one call can be
 * compared. Debug file name and prefix are shared state that lasts from one call to the next.
 */
#include "GameLib/Game/Script/UtilityGeometry.h"
#include "GameLib/Game/Script/UtilityLog.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads in binary mode so that line ends are compared exactly as written. A file that cannot be
// opened gives an empty string.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fresh_test_folder();
        engine::Files::shared().set_writable_directory(m_folder);
    }
    void TearDown() override
    {
        // Name and prefix would otherwise carry over, and a later test's lines would go to this
        // test's file.
        utility::setDebugFileName("");
        utility::setPaseTime("");
    }
    std::string m_folder;
};

} // namespace

TEST_F(DebugLogTest, lines_go_to_the_engine_log_and_with_a_prefix_to_the_debug_file)
{
    engine::LogCapture capture;
    // Logged before a file name is set, so it appears in the engine log and not in the file
    // contents checked below.
    utility::log("before the file %d", 1);
    utility::setDebugFileName("debug");
    utility::setPaseTime("[T]");
    utility::log("seat %d says %s", 2, "hello");
    utility::log("again");
    EXPECT_EQ(capture.count("before the file 1"), 1u);
    EXPECT_EQ(capture.count("seat 2 says hello"), 1u);
    EXPECT_EQ(read_file(m_folder + "debug.txt"), "[T] seat 2 says hello\n[T] again\n");
}

TEST_F(DebugLogTest, messages_are_cut_at_1021_characters)
{
    engine::LogCapture capture;
    utility::setDebugFileName("long");
    std::string text(5000, 'n');
    utility::log("%s", text.c_str());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0], std::string(1021, 'n'));
    // No prefix is set here, yet the space that separates it from the message is still written.
    EXPECT_EQ(read_file(m_folder + "long.txt"), " " + std::string(1021, 'n') + "\n");
}

TEST_F(DebugLogTest, an_unwritable_debug_file_keeps_the_engine_line)
{
    // A regular file now has the name that the debug path needs for a folder, so that path cannot
    // be opened. The temporary stream closes at the end of this statement.
    std::ofstream(m_folder + "blocker") << "a file where a folder should be";
    utility::setDebugFileName("blocker/debug");
    engine::LogCapture capture;
    utility::log("still logged");
    EXPECT_EQ(capture.count("still logged"), 1u);
    EXPECT_EQ(capture.count("LOG: debug file lost a line"), 1u);
}

TEST(UtilityGeometry, move_times_rotations_and_the_described_assertion)
{
    // The distance is 50 (a 30-40-50 triangle), and 50 / 100 gives 0.5. A speed of zero or below
    // gives 0 instead of a division.
    EXPECT_FLOAT_EQ(utility::getMoveTime(engine::Point(0, 0), engine::Point(30, 40), 100.0f), 0.5f);
    EXPECT_FLOAT_EQ(utility::getMoveTime(engine::Point(0, 0), engine::Point(30, 40), 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(utility::getMoveTime(10.0f, 4.0f, 3.0f), 2.0f);
    EXPECT_FLOAT_EQ(utility::getMoveTime(10.0f, 4.0f, -1.0f), 0.0f);
    // 3.14 rather than pi: straight up is a little more than -90 degrees.
    EXPECT_FLOAT_EQ(utility::getRotation(engine::Point(1, 1), engine::Point(1, 5)), -(3.14159265f / 2) * 180.0f / 3.14f);
    EXPECT_FLOAT_EQ(utility::getRotation(engine::Point(0, 0), engine::Point(5, 0)), 0.0f);

    engine::LogCapture capture;
    utility::AssertWithDes(true, "never ", "shown");
    utility::AssertWithDes(false, "Widget ", "missing");
    EXPECT_EQ(capture.count("Widget missing function:AssertWithDes line:"), 1u);
    // The assertion that held logged nothing, so the failed one's line is the only one.
    EXPECT_EQ(capture.lines().size(), 1u);
}

TEST(UtilityGeometry, locations_are_near_below_one_2400th)
{
    struct Case {
        const char* a;
        const char* b;
        bool near;
    };
    // The limit 1/2400 is about 0.000417, so 0.0004 is near and 0.00042 is not. Texts without
    // exactly two fields are never near, even when both are equal, as the last row shows.
    const Case cases[] = {
        { "112.938814:28.228209", "112.938814:28.228209", true },
        { "112.938814:28.228209", "112.939100:28.228400", true },  // ~0.00034 apart
        { "112.938814:28.228209", "112.939300:28.228500", false }, // ~0.00057 apart
        { "0:0", "0.0004:0", true },
        { "0:0", "0:0.00042", false },
        { "", "", false },
        { "1:2:3", "1:2", false },
        { "1", "1", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(utility::isGPS100In(c.a, c.b), c.near) << c.a << " / " << c.b;
}
