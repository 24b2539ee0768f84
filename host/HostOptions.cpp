/*
 * Turns the command line into HostOptions. declare_options ties each option to a field,
 * kCommandLine hands that function to the shared parser together with the program's name and
 * description, and parse runs it and then fills in the settings folder if none was given.
 */
#include "host/HostOptions.h"

#include "engine/cli/Checks.h"
#include "engine/platform/InstallLayout.h"

namespace host {

namespace {

// The app keeps references to the fields and callbacks that capture options, so options must stay
// in place until parsing is over.
void declare_options(CLI::App& app, HostOptions& options)
{
    using Options = HostOptions;
    app.add_flag_callback(
        "--headless", [&] { options.display = Options::Display::Headless; },
        "run off-screen even when there is a display");
    app.add_option("--frames", options.frames, "stop after N frames (headless default: 600, window: until closed)")
        ->check(engine::cli::positive);
    app.add_flag_callback(
        "--fast", [&] { options.pace = Options::Pace::AsFastAsPossible; }, "headless: do not wait for the 60 Hz clock");
    app.add_option("--capture", options.capture_path, "write the last frame as a PNG there when stopping");
    app.add_option("--resources", options.resource_paths, "search DIR for resources before the default folders");
    // The callback records that a folder was named, since the value cannot tell: "--config config"
    // equals the field's default but must be kept.
    app.add_option("--config", options.config_dir,
           "deployment settings (WeChat, servers); default ./config, else the installed settings")
        ->each([&options](const std::string&) { options.config_given = true; });
    app.add_flag("--sign-in", options.sign_in_demo,
        "press the WeChat sign-in button once the logon screen shows, print the home screen and stop there "
        "(1 when it does not come within 30 s)");
    app.add_flag("--create-room", options.room_demo,
        "sign in, create a private room from the home screen and follow the table: offers passed, every "
        "own turn and discard printed (1 when no table shows within 60 s)");
    // Alone this does not make runs_demo() true, so a headless run without --create-room keeps its
    // usual frame limit.
    app.add_option("--discards", options.demo_discards,
           "with --create-room: play N own turns by tapping the drawn card, then stop with 0")
        ->check(engine::cli::positive);
    app.add_option(
           "--capture-shrink", options.capture_shrink, "average the capture down N times each way (2 gives 640x360)")
        ->check(engine::cli::positive);
    app.add_flag_callback(
        "--gallery", [&] { options.first_scene = Options::FirstScene::Gallery; },
        "show the engine gallery instead of the module");
}

constexpr engine::cli::Declaration<HostOptions> kCommandLine { "kqmj-host",
    "The desktop host: the game module in a window, or off-screen when there is no display.", declare_options };

} // namespace

engine::Result<HostOptions> HostOptions::parse(int argc, char** argv)
{
    // TRY hands a parse error straight back to the caller, before the default folder is looked up.
    HostOptions options = TRY(engine::cli::parse_with(kCommandLine, engine::cli::arguments(argc, argv)));
    if (!options.config_given)
        options.config_dir = engine::install::default_config_dir();
    return options;
}

} // namespace host
