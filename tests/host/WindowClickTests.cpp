// The real desktop window on a private X server: a real X pointer click, on a window resized so
// the design is letterboxed, reaches the widget under it; the window's last frame is captured.
// tests/host/window-click.sh does the X side (Xvfb and xdotool, from tools/setup/install-deps.sh).

#include "Shell.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(DesktopWindow, a_pointer_click_through_the_letterbox_presses_the_button_under_it)
{
    const fs::path out = fs::path(std::getenv("KQ_TEST_TMP")) / "window-click";
    fs::remove_all(out);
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
