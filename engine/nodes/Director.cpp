/*
 * Keeps one running scene and at most one waiting scene, and advances logic and drawing a frame at
 * a time. A switch requested while a scene runs is only stored; tick() applies it before the
 * queue, scheduler and actions run, so the new scene gets that frame's updates.
 */
#include "engine/nodes/Director.h"

#include "engine/actions/ActionManager.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Macros.h"
#include "engine/core/Scheduler.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Scene.h"

namespace engine {

Director& Director::main()
{
    static Director* director = new Director; // lives as long as the process
    return *director;
}

// Touches are cancelled while the scene still exists, and the shared services are cleared after it
// exits, so work its exit handlers queue is dropped too. Draining stops after 8 rounds, which
// bounds objects that keep autoreleasing others.
void Director::reset()
{
    EventDispatcher::main().cancel_all_touches();
    m_pending_scene = nullptr;
    if (RefPtr<Scene> old = m_running_scene) {
        old->exit_tree();
        old->cleanup();
        m_running_scene = nullptr;
    }
    ActionManager::main().remove_all_actions();
    Scheduler::main().unschedule_everything();
    EventDispatcher::main().remove_all_listeners();
    EventDispatcher::main().set_enabled(true);
    MainThreadQueue::main().clear();
    // Draining may free objects that autorelease others: drain until the pool stays empty.
    for (int round = 0; round < 8 && ReleasePool::current().size() > 0; ++round)
        ReleasePool::current().drain();
    m_design_size = { 1280.0f, 720.0f };
    m_window_size = { 1280.0f, 720.0f };
    m_animation_interval = 1.0f / 60.0f;
    m_animating = true;
    m_quit_requested = false;
    m_frame_count = 0;
    m_delta_time = 0.0f;
    m_gl_view = nullptr;
    m_display_stats = false;
}

void Director::set_gl_view(GLView* view)
{
    m_gl_view = view;
}

void Director::run_with_scene(Scene* scene)
{
    ENGINE_FAIL_IF_VOID(!scene, "DIRECTOR: no scene to run");
    if (m_running_scene) {
        replace_scene(scene);
        return;
    }
    // Set before enter_tree(), so a replace_scene() call from an enter handler finds a running
    // scene and waits for the next tick.
    m_running_scene = scene;
    scene->enter_tree();
    scene->notify_transition_finished();
}

void Director::replace_scene(Scene* scene)
{
    ENGINE_FAIL_IF_VOID(!scene, "DIRECTOR: no scene to switch to");
    if (!m_running_scene) {
        run_with_scene(scene);
        return;
    }
    // The last call before the next tick wins; a scene stored earlier is released without
    // entering.
    m_pending_scene = scene;
}

void Director::apply_pending_scene()
{
    if (!m_pending_scene)
        return;
    RefPtr<Scene> next = std::move(m_pending_scene);
    // Emptied before any handler runs, so a switch requested while the new scene enters is kept
    // for the following tick.
    m_pending_scene = nullptr;
    EventDispatcher::main().cancel_all_touches();
    if (RefPtr<Scene> old = m_running_scene) {
        m_running_scene = nullptr;
        // Replacing a scene with itself skips exit and cleanup, and the is_running() test below
        // then skips a second entry.
        if (old != next) {
            old->exit_tree();
            old->cleanup();
        }
    }
    m_running_scene = next;
    if (!next->is_running()) {
        next->enter_tree();
        next->notify_transition_finished();
    }
}

void Director::set_design_size(Size size)
{
    ENGINE_FAIL_IF_VOID(size.width <= 0.0f || size.height <= 0.0f, "DIRECTOR: design size %gx%g",
                        static_cast<double>(size.width), static_cast<double>(size.height));
    m_design_size = size;
}

void Director::set_window_size(Size size)
{
    ENGINE_FAIL_IF_VOID(size.width <= 0.0f || size.height <= 0.0f, "DIRECTOR: window size %gx%g",
                        static_cast<double>(size.width), static_cast<double>(size.height));
    m_window_size = size;
}

void Director::set_animation_interval(float seconds)
{
    ENGINE_FAIL_IF_VOID(!(seconds > 0.0f), "DIRECTOR: frame interval %g", static_cast<double>(seconds));
    m_animation_interval = seconds;
}

bool Director::frame(float dt, Canvas* canvas)
{
    if (!m_animating)
        return false;
    tick(dt);
    if (canvas)
        render(*canvas);
    return true;
}

void Director::tick(float dt)
{
    // The negated test also turns NaN into 0, which dt <= 0 would let through.
    if (!(dt > 0.0f))
        dt = 0.0f;
    m_delta_time = dt;
    apply_pending_scene();
    MainThreadQueue::main().run_pending();
    Scheduler::main().tick(dt);
    ActionManager::main().update(dt);
    ReleasePool::current().drain();
    ++m_frame_count;
}

void Director::render(Canvas& canvas)
{
    if (!m_animating || !m_running_scene)
        return;
    // This extra reference keeps the scene alive if drawing code makes the director drop it.
    RefPtr<Scene> scene = m_running_scene;
    scene->visit(canvas, AffineTransform::identity());
}

} // namespace engine
