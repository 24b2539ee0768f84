/*
 * Draws the running scene through one process-wide renderer pointer and saves the pixels as a PNG.
 * The functions are layered: the first error stops the work and travels up as a Result, until
 * capture_screen turns it into a log line and a queued callback.
 */
#include "engine/nodes/ScreenCapture.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Files.h"

namespace engine {

namespace {
// Returns a reference to the static pointer, so the getter and the setter share one slot.
OffscreenRenderer*& installed()
{
    static OffscreenRenderer* renderer = nullptr;
    return renderer;
}
} // namespace

OffscreenRenderer* OffscreenRenderer::shared()
{
    return installed();
}

void OffscreenRenderer::set_shared(OffscreenRenderer* renderer)
{
    installed() = renderer;
}

Result<Image> render_running_scene()
{
    OffscreenRenderer* renderer = OffscreenRenderer::shared();
    if (!renderer)
        return Error::with_message("CAPTURE: no off-screen renderer installed");
    Scene* scene = Director::main().running_scene();
    if (!scene)
        return Error::with_message("CAPTURE: no running scene");
    // Holds a reference so the scene outlives the render even if the director lets go of it
    // meanwhile.
    RefPtr<Scene> keep(scene);
    return renderer->render(*scene, Director::main().window_size());
}

Result<std::string> capture_screen_now(const std::string& file_name)
{
    if (file_name.empty())
        return Error::with_message("CAPTURE: empty file name");
    // No separator is added, so the writable directory has to end with one.
    std::string path = file_name.front() == '/' ? file_name : Files::shared().writable_directory() + file_name;
    Image pixels = TRY(render_running_scene());
    TRY(save_png(pixels, path));
    return path;
}

void capture_screen(CaptureCallback callback, const std::string& file_name)
{
    Result<std::string> written = capture_screen_now(file_name);
    bool ok = !written.is_error();
    std::string path = ok ? written.release_value() : file_name;
    if (!ok)
        log_format(LogLevel::Warning, "CAPTURE: '%s' failed: %s", file_name.c_str(), written.error().message.c_str());
    if (!callback)
        return;
    // The file is already written or has failed by now; only the notification waits. The closure
    // owns its callback and path because the locals are gone when it runs.
    MainThreadQueue::main().post([callback = std::move(callback), ok, path = std::move(path)] { callback(ok, path); });
}

} // namespace engine
