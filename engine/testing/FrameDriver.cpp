/*
 * Drives the engine from test code without a window. The constructor sets up the global Director;
 * after that, each run function ends in one_frame, which draws into the plugged-in surface or else
 * the null canvas. Touches, keys and custom events go straight to the global EventDispatcher and
 * run no frame themselves. Since the Director and dispatcher are shared by the whole process, a
 * flag enforces a single live driver.
 */
#include "engine/testing/FrameDriver.h"

#include "engine/core/Macros.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"

#include <cmath>

namespace engine::testing {

namespace {
bool g_driver_exists = false;
} // namespace

// The log capture is set up first, so it is in place while the director is being configured. A dt
// that is zero or negative is replaced by 1/60, which keeps the division in run_for valid.
FrameDriver::FrameDriver(Options options)
    : m_log(std::make_unique<LogCapture>(options.echo))
    , m_null_canvas(options.design_size)
    , m_dt(options.dt > 0.0f ? options.dt : 1.0f / 60.0f)
{
    ENGINE_VERIFY(!g_driver_exists);
    g_driver_exists = true;
    Director& director = Director::main();
    director.reset();
    director.set_design_size(options.design_size);
    // Both sides must be positive for the window size to count: 800 by 0 falls back to the design
    // size.
    director.set_window_size(options.window_size.width > 0.0f && options.window_size.height > 0.0f ? options.window_size
                                                                                                 : options.design_size);
    if (options.run_scene)
        director.run_with_scene(Scene::create());
}

FrameDriver::~FrameDriver()
{
    // The director is reset while the surface still exists. The log capture is a member and goes
    // only after this body, so it is still there during the teardown.
    Director::main().reset();
    m_surface.reset();
    g_driver_exists = false;
}

Scene& FrameDriver::scene() const
{
    Scene* scene = Director::main().running_scene();
    ENGINE_VERIFY(scene);
    return *scene;
}

void FrameDriver::run_scene(Scene* scene)
{
    ENGINE_FAIL_IF_VOID(!scene, "TEST: no scene to run");
    Director& director = Director::main();
    director.replace_scene(scene);
    // Apply the switch now: tests expect the new scene to run before the next frame.
    director.tick(0.0f);
}

void FrameDriver::run_frames(int count)
{
    run_frames(count, m_dt);
}

void FrameDriver::run_frames(int count, float dt)
{
    for (int i = 0; i < count; ++i)
        one_frame(dt);
}

void FrameDriver::run_for(float seconds)
{
    // Written as a negated comparison so that NaN is rejected along with zero and negative times.
    if (!(seconds > 0.0f))
        return;
    // A small tolerance: 1.0 s at 1/60 is 60 frames, not 61 because of rounding.
    auto frames = static_cast<int>(std::ceil(seconds / m_dt - 1e-4f));
    // At a dt of 1/60, 0.02 s is 1.2 frames and rounds up to 2.
    run_frames(frames);
}

void FrameDriver::one_frame(float dt)
{
    Director& director = Director::main();
    // A director that is not animating gets no frame and the counter stays put, so frames_run()
    // can be lower than the number of frames requested.
    if (!director.is_animating())
        return;
    if (m_surface)
        m_surface->begin_frame();
    // The cast gives both branches of the conditional the common type Canvas*.
    director.frame(dt, m_surface ? &m_surface->canvas() : static_cast<Canvas*>(&m_null_canvas));
    if (m_surface)
        m_surface->end_frame();
    ++m_frames_run;
}

void FrameDriver::touch_began(Vec2 point, int id)
{
    EventDispatcher::main().dispatch_touch(EventTouch::Phase::Began, id, point);
}

void FrameDriver::touch_moved(Vec2 point, int id)
{
    EventDispatcher::main().dispatch_touch(EventTouch::Phase::Moved, id, point);
}

void FrameDriver::touch_ended(Vec2 point, int id)
{
    EventDispatcher::main().dispatch_touch(EventTouch::Phase::Ended, id, point);
}

void FrameDriver::touch_cancelled(Vec2 point, int id)
{
    EventDispatcher::main().dispatch_touch(EventTouch::Phase::Cancelled, id, point);
}

void FrameDriver::tap(Vec2 point, int id)
{
    // Both events arrive before any further frame, so code that needs a frame between press and
    // release must be tested with touch_began and touch_ended.
    touch_began(point, id);
    touch_ended(point, id);
}

void FrameDriver::key_pressed(KeyCode key)
{
    EventDispatcher::main().dispatch_key(key, EventKeyboard::Action::Pressed);
}

void FrameDriver::key_released(KeyCode key)
{
    EventDispatcher::main().dispatch_key(key, EventKeyboard::Action::Released);
}

void FrameDriver::key(KeyCode key)
{
    key_pressed(key);
    key_released(key);
}

void FrameDriver::custom_event(std::string_view name, void* user_data)
{
    EventDispatcher::main().dispatch_custom_event(name, user_data);
}

void FrameDriver::set_surface(std::unique_ptr<ScreenSurface> surface)
{
    // The previous surface is destroyed here, so pointers obtained earlier from surface() become
    // invalid.
    m_surface = std::move(surface);
}

Result<void> FrameDriver::capture(const std::string& path)
{
    if (!m_surface)
        return Error::with_message("TEST: no screen surface to capture from (set_surface first)");
    return m_surface->save_png(path);
}

} // namespace engine::testing
