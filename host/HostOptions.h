#pragma once
// What the desktop host was asked to do, from its command line.

#include "engine/cli/CommandLine.h"

#include <string>
#include <vector>

namespace host {

struct HostOptions {
    enum class Display { Auto, Headless };
    enum class Pace { WallClock, AsFastAsPossible };
    // Auto: the module when the resource pack holds it, else the gallery.
    enum class FirstScene { Auto, Gallery };

    // Auto: a window when there is a display (DISPLAY or WAYLAND_DISPLAY) and it opens.
    Display display { Display::Auto };
    // Frames to run; 0 = until the window is closed (headless: default_headless_frames).
    int frames { 0 };
    // Headless runs keep the 60 Hz pace unless asked to hurry (tests do).
    Pace pace { Pace::WallClock };
    // Writes the last frame as a PNG there when the host stops.
    std::string capture_path;
    FirstScene first_scene { FirstScene::Auto };
    // --sign-in: press the WeChat button on the logon screen and stop on the home screen.
    bool sign_in_demo { false };
    // --create-room: sign in, create a private room from home and follow the table (RoomDemo);
    // --discards N: play N own turns and stop (0: the turns are left to the pointer).
    bool room_demo { false };
    int demo_discards { 0 };
    // --capture-shrink N: the capture averaged down N times each way (1: the design size).
    int capture_shrink { 1 };
    // Extra resource folders, searched first.
    std::vector<std::string> resource_paths;
    // Deployment settings folder (config/wechat.json, config/host-bridge.json, ...).
    // Without --config: ./config when there is one, else the installed P/share/kqmj/config.
    std::string config_dir { "config" };
    bool config_given { false };
    // --help: the usage to print instead of running.
    engine::cli::HelpRequest help;

    static constexpr int default_headless_frames = 600;

    // A demonstration that bounds itself by the clock, not by frames.
    bool runs_demo() const { return sign_in_demo || room_demo; }

    // argv[0] is the program name.
    static engine::Result<HostOptions> parse(int argc, char** argv);
};

} // namespace host
