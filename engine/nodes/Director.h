#pragma once
// The director: runs one scene and drives the frame.
//
// A frame (frame() or tick() + render()): apply a pending scene change, run the main-thread
// queue, tick Scheduler::main(), update ActionManager::main(), drain the release pool; then draw
// the running scene. While animation is stopped (the application is in the background) frame()
// does nothing at all: no logic, no drawing.
//
// Sizes are engine points: the design size is what layouts are written for; the window size is
// the visible area in points, which scenes and layers fill and touches are measured in (origin
// bottom-left, y up). Both default to 1280 x 720.
//
// Ownership: the director retains the running scene and a pending one.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Forward.h"
#include "engine/nodes/GLView.h"

#include <cstdint>

namespace engine {

class Director {
public:
    static Director& main();

    // Ends the running scene (exit and cleanup), drops every schedule, action, listener, touch,
    // queued task and autoreleased object, and restores the defaults. For tests and shutdown.
    void reset();

    // Runs `scene` now when no scene runs; otherwise the same as replace_scene().
    void run_with_scene(Scene* scene);
    // Switches to `scene` at the start of the next frame: the old scene exits and is cleaned up,
    // touches in progress are cancelled, the new scene enters.
    void replace_scene(Scene* scene);
    Scene* running_scene() const { return m_running_scene.get(); }

    Size design_size() const { return m_design_size; }
    void set_design_size(Size size);
    Size window_size() const { return m_window_size; }
    void set_window_size(Size size);

    // Seconds between frames the host aims for (1/60 by default).
    float animation_interval() const { return m_animation_interval; }
    void set_animation_interval(float seconds);

    void stop_animation() { m_animating = false; }
    void start_animation() { m_animating = true; }
    bool is_animating() const { return m_animating; }

    // The view frames are drawn into, as the application sees it (GLView.h); null until one is
    // handed over. The director retains it.
    GLView* gl_view() const { return m_gl_view.get(); }
    void set_gl_view(GLView* view);
    // The on-screen frame statistics; recorded only (the host draws none).
    bool is_display_stats() const { return m_display_stats; }
    void set_display_stats(bool on) { m_display_stats = on; }

    // Asks the host to leave its loop after the current frame.
    void end() { m_quit_requested = true; }
    bool is_quit_requested() const { return m_quit_requested; }

    // One frame as the host runs it: tick(dt), then render() into `canvas` when given. Returns
    // false (and does nothing) while animation is stopped.
    bool frame(float dt, Canvas* canvas);
    // The logic of one frame (see the order above); dt in seconds, negative counts as 0.
    void tick(float dt);
    // Draws the running scene in draw order, skipping invisible subtrees.
    void render(Canvas& canvas);

    // Ticks since start or reset.
    std::uint64_t frame_count() const { return m_frame_count; }
    // The dt of the last tick.
    float delta_time() const { return m_delta_time; }

private:
    Director() = default;
    void apply_pending_scene();

    RefPtr<Scene> m_running_scene;
    RefPtr<Scene> m_pending_scene;
    RefPtr<GLView> m_gl_view;
    bool m_display_stats { false };
    Size m_design_size { 1280.0f, 720.0f };
    Size m_window_size { 1280.0f, 720.0f };
    float m_animation_interval { 1.0f / 60.0f };
    bool m_animating { true };
    bool m_quit_requested { false };
    std::uint64_t m_frame_count { 0 };
    float m_delta_time { 0.0f };
};

} // namespace engine
