#pragma once
// "Capture the screen to a file": the running scene drawn into an off-screen surface of the
// window size and written as a PNG, the way the module saves screenshots it shares.
//
// The drawing needs the backend: engine::backend::install_screen_capture() installs the SDL
// renderer (the desktop host and the tests do). Without it a capture fails with a log line.
// Relative file names are written to the writable directory.

#include "engine/core/Result.h"
#include "engine/media/Image.h"
#include "engine/nodes/Forward.h"

#include <functional>
#include <string>

namespace engine {

// Draws a node tree into pixels. `size` is the area in points, drawn one pixel per point.
class OffscreenRenderer {
public:
    virtual ~OffscreenRenderer() = default;
    virtual Result<Image> render(Node& root, Size size) = 0;

    // Null until the backend installed one (not owned).
    static OffscreenRenderer* shared();
    static void set_shared(OffscreenRenderer* renderer);
};

// The running scene's pixels now (fails without a scene or a renderer).
Result<Image> render_running_scene();

// Captures now and returns the full path written.
Result<std::string> capture_screen_now(const std::string& file_name);

// The module's form: captures now, then calls `callback` on the main thread at the next frame
// with whether it worked and the full path (the file name as given when it failed).
using CaptureCallback = std::function<void(bool succeeded, const std::string& path)>;
void capture_screen(CaptureCallback callback, const std::string& file_name);

} // namespace engine
