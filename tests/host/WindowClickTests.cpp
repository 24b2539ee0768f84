// The real desktop window on a private X server: real X pointer clicks, on a window resized so the
// design is letterboxed, reach the widget under them; the window's last frame is captured.
// tests/host/window-click.sh and window-table.sh do the X side (Xvfb, xdotool and jq, from
// tools/setup/install-deps.sh); without them the cases are skipped with a message.

#include "Shell.h"

#include "engine/media/Image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const char* missing_x_tool()
{
    for (const char* tool : { "Xvfb", "xdotool", "jq" }) {
        if (host_test::shell(std::string("command -v ") + tool + " >/dev/null").status != 0)
            return tool;
    }
    return nullptr;
}

#define SKIP_WITHOUT_X_TOOLS()                                                                                         \
    if (const char* tool = missing_x_tool())                                                                           \
    GTEST_SKIP() << tool << " is not installed (tools/setup/install-deps.sh installs it)"

fs::path scratch(const char* name)
{
    const fs::path out = fs::path(std::getenv("KQ_TEST_TMP")) / name;
    fs::remove_all(out);
    return out;
}

struct Box {
    int x0, y0, x1, y1; // top-left origin, right and bottom edges excluded
};

// The share of the box's pixels that `test` accepts.
template <typename Test>
double share_of(const engine::Image& picture, Box box, Test test)
{
    int accepted = 0, all = 0;
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x, ++all)
            accepted += test(picture.pixel(x, y)) ? 1 : 0;
    }
    return all ? static_cast<double>(accepted) / all : 0.0;
}

bool card_face(engine::Color4B c)
{
    return c.r > 200 && c.g > 200 && c.b > 190;
}

bool felt(engine::Color4B c)
{
    return c.g > c.r + 30 && c.g > c.b + 10;
}

} // namespace

TEST(DesktopWindow, a_pointer_click_through_the_letterbox_presses_the_button_under_it)
{
    SKIP_WITHOUT_X_TOOLS();
    const fs::path out = scratch("window-click");
    const fs::path script = fs::path(KQ_SOURCE_DIR) / "tests/host/window-click.sh";
    const fs::path host = fs::path(KQ_BINARY_DIR) / "host/kqmj-host";
    host_test::Outcome run = host_test::shell("unset SDL_VIDEODRIVER; " + host_test::quoted(script) + " "
        + host_test::quoted(host) + " " + host_test::quoted(out));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("window 1280x900 pixels"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("pressed"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("host exit 0"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(out / "window.png"));
    EXPECT_GT(fs::file_size(out / "window.png"), 1000u);
}

// The whole product in the window: kqmj-run's server with bots, the lobby's buttons, the table;
// the player's drawn card clicked twice through the letterbox is the card the table then shows
// discarded, and the window's picture is the table.
TEST(DesktopWindow, clicks_on_the_drawn_card_play_it_at_a_room_the_bots_fill)
{
    SKIP_WITHOUT_X_TOOLS();
    const fs::path out = scratch("window-table");
    const fs::path script = fs::path(KQ_SOURCE_DIR) / "tests/host/window-table.sh";
    host_test::Outcome run = host_test::shell("unset SDL_VIDEODRIVER; " + host_test::quoted(script) + " "
        + host_test::quoted(KQ_SOURCE_DIR) + " " + host_test::quoted(KQ_BINARY_DIR) + " " + host_test::quoted(out));
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("create panel: pressing Button_CreateRoom"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("table: room "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("run exit 0"), std::string::npos) << run.output;

    auto picture = engine::load_image((out / "table.png").string());
    ASSERT_FALSE(picture.is_error()) << picture.error().message;
    ASSERT_EQ(picture.value().width, 1280);
    ASSERT_EQ(picture.value().height, 720);
    // Positions in the 1280x720 design, y counted from the top: the felt between the left wall
    // and the discards, seat 0's hand along the bottom, and its first discard at the discard
    // row's start (design (466, 268) with y up).
    const engine::Image& table = picture.value();
    EXPECT_GT(share_of(table, { 250, 480, 420, 540 }, felt), 0.95);
    EXPECT_GT(share_of(table, { 120, 625, 1030, 690 }, card_face), 0.5);
    EXPECT_LT(share_of(table, { 120, 625, 1030, 690 }, felt), 0.2);
    // A tile's face is light around its picture (the busiest tiles are about 40 % light), the felt
    // is not light at all.
    EXPECT_GT(share_of(table, { 452, 435, 480, 468 }, card_face), 0.25);
}
