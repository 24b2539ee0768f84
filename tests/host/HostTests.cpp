// The desktop host's loop, run in-process: headless, and in a window under SDL's dummy video
// driver (the tests set it), with the gallery as its first scene.

#include "host/HostLoop.h"
#include "host/HostOptions.h"
#include "host/gallery/Gallery.h"

#include "engine/media/Image.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Builds an argv as main would get it, with the program name first. The pointers lead into the
// strings of args, which is taken by value and so lives until the parser has returned.
engine::Result<host::HostOptions> parse(std::vector<std::string> args)
{
    std::vector<char*> argv { const_cast<char*>("kqmj-host") };
    for (std::string& a : args)
        argv.push_back(a.data());
    return host::HostOptions::parse(static_cast<int>(argv.size()), argv.data());
}

// Runs the host and returns what it printed.
std::string run(const host::HostOptions& options, int* status)
{
    // The host prints into an unnamed temporary file, which the system removes when it is closed.
    std::FILE* out = std::tmpfile();
    host::HostHooks hooks;
    hooks.first_scene = gallery::create_scene;
    bool installed = false;
    // The flag shows that run_host really called the hook; it is captured by reference and checked
    // after the run.
    hooks.install_services = [&] { installed = true; };
    *status = host::run_host(options, hooks, out);
    EXPECT_TRUE(installed);
    // Besides going back to the start, this is the repositioning that C requires between writing
    // to a stream and reading from it.
    std::rewind(out);
    std::string text;
    char buffer[512];
    // A line longer than 511 characters arrives in several pieces, which the appending joins
    // again.
    while (std::fgets(buffer, sizeof buffer, out))
        text += buffer;
    std::fclose(out);
    return text;
}

// Sets an environment variable for the length of a scope.
class ScopedEnv {
public:
    // A null value unsets the variable for the scope, which differs from setting it to an empty
    // string.
    ScopedEnv(const char* name, const char* value)
        : m_name(name)
    {
        // The old value is copied before the change, since setenv may invalidate the pointer that
        // getenv returned.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char* m_name;
    // Empty when the variable was not set before, in which case the destructor unsets it again.
    std::optional<std::string> m_old;
};

} // namespace

TEST(HostOptions, reads_the_command_line)
{
    // A repeated --resources adds to the list in the order given instead of replacing the earlier
    // path.
    auto options = parse(
        { "--headless", "--frames", "30", "--fast", "--capture", "out.png", "--resources", "a", "--resources", "b" });
    ASSERT_FALSE(options.is_error());
    EXPECT_EQ(options.value().display, host::HostOptions::Display::Headless);
    EXPECT_EQ(options.value().frames, 30);
    EXPECT_EQ(options.value().pace, host::HostOptions::Pace::AsFastAsPossible);
    EXPECT_EQ(options.value().capture_path, "out.png");
    EXPECT_EQ(options.value().resource_paths, (std::vector<std::string> { "a", "b" }));

    EXPECT_TRUE(parse({ "--help" }).value().help);

    auto defaults = parse({});
    ASSERT_FALSE(defaults.is_error());
    EXPECT_EQ(defaults.value().display, host::HostOptions::Display::Auto);
    // Zero is what frames holds when no count was given; typed on the command line it is refused,
    // as the bad lines below check.
    EXPECT_EQ(defaults.value().frames, 0);
    EXPECT_EQ(defaults.value().pace, host::HostOptions::Pace::WallClock);

    auto flags = parse({ "--gallery", "--config", "deploy" });
    ASSERT_FALSE(flags.is_error());
    EXPECT_EQ(flags.value().first_scene, host::HostOptions::FirstScene::Gallery);
    EXPECT_EQ(flags.value().config_dir, "deploy");
    EXPECT_EQ(defaults.value().first_scene, host::HostOptions::FirstScene::Auto);
    EXPECT_EQ(defaults.value().config_dir, "config");

    // Pairs each faulty command line with the word its error message must contain: the option
    // whose value is missing or bad, or the unknown argument itself. "3x" must fail as a whole and
    // not be read as 3.
    const struct {
        std::vector<std::string> arguments;
        const char* named;
    } bad_lines[] = {
        { { "--frames" }, "--frames" },
        { { "--frames", "0" }, "--frames" },
        { { "--frames", "3x" }, "--frames" },
        { { "--capture" }, "--capture" },
        { { "--headless", "--config" }, "--config" },
        { { "--what" }, "--what" },
        { { "stray" }, "stray" },
    };
    for (const auto& bad : bad_lines) {
        auto parsed = parse(bad.arguments);
        ASSERT_TRUE(parsed.is_error()) << bad.named;
        EXPECT_NE(parsed.error().message.find(bad.named), std::string::npos) << parsed.error().message;
    }
}

TEST(HostLoop, runs_headless_without_a_display_and_captures_the_last_frame)
{
    // With both variables unset and the display option left at Auto, the host has to fall back to
    // headless by itself and say why.
    ScopedEnv no_x("DISPLAY", nullptr);
    ScopedEnv no_wayland("WAYLAND_DISPLAY", nullptr);
    const std::string capture = fresh_test_folder() + "last.png";
    host::HostOptions options;
    options.frames = 90;
    // Even at this pace the progress line gives frame 60 as 1.0 s, so the time shown follows the
    // frames run, at 60 to the second, and not the wall clock.
    options.pace = host::HostOptions::Pace::AsFastAsPossible;
    options.capture_path = capture;
    int status = -1;
    const std::string out = run(options, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("kqmj-host: headless (no display)"), std::string::npos) << out;
    EXPECT_NE(out.find("frame 1: scene 1 shown"), std::string::npos) << out;
    EXPECT_NE(out.find("frame 60 (1.0 s)"), std::string::npos) << out;
    EXPECT_NE(out.find("stopped after 90 frames"), std::string::npos) << out;

    auto image = engine::load_image(capture);
    ASSERT_FALSE(image.is_error());
    EXPECT_EQ(image.value().width, 1280);
    // With 720 rows counted from the top, row 715 below lies near the bottom edge.
    EXPECT_EQ(image.value().height, 720);
    // The gallery's felt shows in a corner that nothing else covers.
    EXPECT_EQ(image.value().pixel(5, 715), engine::Color4B(20, 90, 60, 255));
}

TEST(HostLoop, opens_a_window_when_there_is_a_display)
{
    // SDL's dummy video driver (set for every test) stands in for the display.
    ScopedEnv display("DISPLAY", ":kqmj-test");
    // The display option stays at Auto, so the variable set above is what makes the host choose a
    // window.
    host::HostOptions options;
    options.frames = 3;
    int status = -1;
    const std::string out = run(options, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("kqmj-host: window"), std::string::npos) << out;
    EXPECT_NE(out.find("stopped after 3 frames"), std::string::npos) << out;
    EXPECT_EQ(out.find("frame 60"), std::string::npos); // no per-second lines in a window
}

TEST(HostLoop, a_failed_capture_is_reported_in_the_exit_code)
{
    host::HostOptions options;
    // Asked for outright, so the result does not depend on the display variables of the machine.
    options.display = host::HostOptions::Display::Headless;
    options.frames = 1;
    options.pace = host::HostOptions::Pace::AsFastAsPossible;
    // Linux lets no process create ordinary files directly in /proc, not even root, so the write
    // fails whatever rights the test runs with.
    options.capture_path = "/proc/kqmj-cannot-write-here.png";
    int status = -1;
    const std::string out = run(options, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.find("capture failed"), std::string::npos) << out;
}
