#pragma once
// The headless frame driver: what every engine and module test drives the engine through.
//
// It resets the director, gives it a design and window size, runs a fresh scene and then runs
// frames of a fixed dt; touches and keys are injected between frames, as a host would. Each frame
// is drawn into the screen surface (a NullCanvas until a real surface is plugged in), so a
// capture shows the last frame. Destroying the driver resets the director again.
//
// Points are window points (origin bottom-left, y up). Only one driver may exist at a time.

#include "engine/core/Geometry.h"
#include "engine/core/Log.h"
#include "engine/core/Result.h"
#include "engine/input/KeyCode.h"
#include "engine/nodes/Forward.h"
#include "engine/testing/NullCanvas.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine::testing {

// Where frames are drawn when a test wants pixels; the SDL off-screen surface implements it.
class ScreenSurface {
public:
    virtual ~ScreenSurface() = default;
    virtual Canvas& canvas() = 0;
    // Around each frame's drawing (clear, finish).
    virtual void begin_frame() { }
    virtual void end_frame() { }
    // Writes the last frame drawn as a PNG file.
    virtual Result<void> save_png(const std::string& path) = 0;
};

class FrameDriver {
public:
    struct Options {
        Size design_size { 1280.0f, 720.0f };
        Size window_size {}; // empty: the design size
        float dt { 1.0f / 60.0f };
        LogCapture::Echo echo { LogCapture::Echo::On };
        // false: no scene runs until the test (or the code it tests) runs one, as when an
        // application launches; scene() must not be called before that.
        bool run_scene { true };
    };

    FrameDriver() : FrameDriver(Options {}) { }
    explicit FrameDriver(Options options);
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // The running scene (the driver's own until run_scene() switches).
    Scene& scene() const;
    // Makes `scene` the running scene at once (the old one exits and is cleaned up).
    void run_scene(Scene* scene);

    float dt() const { return m_dt; }
    // Frames of the fixed dt, or of `dt` (seconds).
    void run_frames(int count);
    void run_frames(int count, float dt);
    // Enough frames of the fixed dt for `seconds` to pass (rounded up).
    void run_for(float seconds);
    std::uint64_t frames_run() const { return m_frames_run; }

    void touch_began(Vec2 point, int id = 0);
    void touch_moved(Vec2 point, int id = 0);
    void touch_ended(Vec2 point, int id = 0);
    void touch_cancelled(Vec2 point, int id = 0);
    // Began and ended at the same point, without a frame in between.
    void tap(Vec2 point, int id = 0);

    void key_pressed(KeyCode key);
    void key_released(KeyCode key);
    // Pressed, then released.
    void key(KeyCode key);
    void custom_event(std::string_view name, void* user_data = nullptr);

    // Every log line since the driver was created.
    LogCapture& log() { return *m_log; }

    // The surface frames are drawn into from now on (null: back to the NullCanvas).
    void set_surface(std::unique_ptr<ScreenSurface> surface);
    ScreenSurface* surface() const { return m_surface.get(); }
    NullCanvas& null_canvas() { return m_null_canvas; }
    // Writes the last frame as a PNG; fails without a surface that can capture.
    Result<void> capture(const std::string& path);

private:
    void one_frame(float dt);

    std::unique_ptr<LogCapture> m_log;
    std::unique_ptr<ScreenSurface> m_surface;
    NullCanvas m_null_canvas;
    float m_dt;
    std::uint64_t m_frames_run { 0 };
};

} // namespace engine::testing
