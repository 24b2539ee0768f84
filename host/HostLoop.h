#pragma once
// The desktop host's frame loop.
//
// With a display: a window of the design size fitted to the screen, frames on the wall clock
// at 60 Hz, the left mouse button as the touch, Escape as back (key 6) and Backspace as key 7
// (while an edit box is being edited, the keyboard types into it instead: Backspace deletes,
// Enter confirms, Escape ends editing). Minimising the window stops the frames, as going to the
// background does on the phone.
//
// Without one (or when asked): the same loop off-screen, telling on `out` what it does, one
// line per second of frames and one per scene shown.

#include "host/HostOptions.h"

#include "engine/nodes/Forward.h"

#include <cstdio>
#include <functional>
#include <optional>

namespace host {

using SceneFactory = std::function<engine::Scene*()>;

struct HostHooks {
    // Runs once the resource folders are on the search path, before the window opens.
    std::function<void()> before_window;
    // Builds the first scene (after the engine services are installed). A scene the factory
    // already runs itself is left running.
    SceneFactory first_scene;
    // Installs what the host does for the module (the bridge); runs before the first scene.
    std::function<void()> install_services;
    // The window was minimised or restored (the phone's background and foreground). Unset:
    // the frames stop and restart.
    std::function<void()> enter_background;
    std::function<void()> enter_foreground;
    // After every frame drawn (headless or not): an exit status stops the run with it.
    std::function<std::optional<int>()> after_frame;
    // Headless: the time the next frame advances, in seconds (unset: 1/60). A driver that waits
    // only on the module's own clocks (a replay's step timer) can take longer steps.
    std::function<float()> headless_frame_seconds;
};

// Runs until the window closes, the director is asked to end, or the frames ran out. Returns
// the process exit code.
int run_host(const HostOptions& options, const HostHooks& hooks, std::FILE* out = stdout);

} // namespace host
