/*
 * Drives the game module frame by frame, in a window or off-screen. run_host builds one Loop and
 * calls run once; run prepares the backend, resource folders, canvas and window, asks the hooks
 * for services and the first scene, then repeats: events, one director frame into the canvas,
 * presentation, waiting. Drawing goes to the canvas in both modes, and a window merely shows the
 * result. A null m_window is what marks a run as headless; it affects the time step, the frame
 * limit and the progress lines.
 */
#include "host/HostLoop.h"

#include "host/Transcript.h"

#include "engine/backend/Backend.h"
#include "engine/backend/SdlCanvas.h"
#include "engine/backend/SdlScreenCapture.h"
#include "engine/backend/Window.h"
#include "engine/core/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/ui/EditBox.h"
#include "engine/platform/Files.h"
#include "engine/platform/InstallLayout.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;
using engine::backend::Window;
using engine::backend::WindowEvent;

constexpr engine::Size design_size { 1280.0f, 720.0f };
constexpr float frame_seconds = 1.0f / 60.0f;
// A frame that took longer (a debugger stop, a suspended laptop) counts as this much.
constexpr float longest_frame = 0.25f;

// An empty variable counts as unset, so DISPLAY="" alone does not ask for a window. True is only a
// hint: opening the window can still fail, which open_window handles.
bool has_display()
{
    for (const char* name : { "DISPLAY", "WAYLAND_DISPLAY" }) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// Resource folders: those given, then $KQMJ_RESOURCES, ./resources, the installed pack
// (P/share/kqmj/resources for P/bin/kqmj-host) and the source tree's resources next to the build
// folder, whichever exist.
void add_resource_paths(const std::vector<std::string>& given)
{
    // Candidates are added in order of priority, so folders from the command line stay ahead of
    // the defaults.
    std::vector<std::string> candidates = given;
    if (const char* env = std::getenv("KQMJ_RESOURCES"); env && *env)
        candidates.emplace_back(env);
    candidates.emplace_back("resources");
    // The error_code overloads report instead of throwing: a missing folder is passed over, and an
    // unreadable /proc/self/exe only drops the last candidate.
    std::error_code error;
    if (auto share = engine::install::share_dir())
        candidates.push_back((*share / "resources").string());
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // For /src/build/bin/kqmj-host the parent is /src/build/bin, and two steps up from there gives
    // /src/resources.
    if (!error)
        candidates.push_back((exe.parent_path() / "../../resources").lexically_normal().string());
    engine::Files& files = engine::Files::shared();
    for (const std::string& folder : candidates) {
        // Paths are made absolute so that a later change of working directory cannot redirect
        // them.
        if (std::filesystem::is_directory(folder, error))
            files.add_search_path(std::filesystem::absolute(folder, error).string() + "/");
    }
}

// Counts the node itself and, by recursion, its whole subtree; the node must not be null.
std::size_t count_nodes(const engine::Node* node)
{
    std::size_t n = 1;
    for (const engine::Node* child : node->get_children())
        n += count_nodes(child);
    return n;
}

// The edit box being edited takes the keyboard first; false when the key is not for it.
bool key_for_edit_box(const WindowEvent& event)
{
    engine::ui::EditBox* box = engine::ui::EditBox::editing_box();
    if (!box)
        return false;
    if (event.kind == WindowEvent::Kind::Text) {
        box->type_text(event.text);
        return true;
    }
    if (event.kind != WindowEvent::Kind::KeyDown && event.kind != WindowEvent::Kind::KeyUp)
        return false;
    // Press and release are both consumed while the box is being edited, but only the press acts;
    // otherwise one Backspace stroke would delete twice.
    const bool down = event.kind == WindowEvent::Kind::KeyDown;
    switch (event.key) {
    case engine::KeyCode::Backspace:
        if (down)
            box->delete_backward();
        return true;
    case engine::KeyCode::Enter:
        if (down)
            box->finish_editing(engine::ui::EditBox::Finish::Return);
        return true;
    case engine::KeyCode::Back:
        if (down)
            box->finish_editing();
        return true;
    // Other keys go on to the dispatcher; the characters they type reach the box separately, as
    // Text events.
    default:
        return false;
    }
}

// Good for a single run: run tears down what it set up, and m_quit and the scene count are not
// reset.
class Loop {
public:
    Loop(const HostOptions& options, std::FILE* out)
        : m_options(options)
        , m_out(out)
    {
    }

    int run(const HostHooks& hooks)
    {
        // A missing font is not fatal; the run goes on with estimated text sizes.
        if (!engine::backend::install())
            say("text is measured by estimate: the font could not be loaded");
        engine::backend::install_screen_capture();
        add_resource_paths(m_options.resource_paths);
        engine::Director& director = engine::Director::main();
        director.set_design_size(design_size);
        director.set_window_size(design_size);

        auto canvas = engine::backend::SdlCanvas::create(design_size);
        if (canvas.is_error()) {
            say("cannot draw: %s", canvas.error().message.c_str());
            return 1;
        }
        // The canvas exists before the window because headless runs draw into it too, and the
        // capture at the end reads it.
        m_canvas = canvas.release_value();
        if (hooks.before_window)
            hooks.before_window();
        open_window();
        if (hooks.install_services)
            hooks.install_services();
        engine::Scene* first = hooks.first_scene ? hooks.first_scene() : nullptr;
        if (!first) {
            say("no first scene to show");
            return 1;
        }
        if (director.running_scene() != first)
            director.run_with_scene(first);

        // A limit of 0 means no limit. Headless without --frames stops after 600 frames, a window
        // or a demonstration gets 0, and --frames 90 gives 90 in each case.
        const int default_limit = m_window || m_options.runs_demo() ? 0 : HostOptions::default_headless_frames;
        const int limit = m_options.frames > 0 ? m_options.frames : default_limit;
        // A window is paced even with --fast; that option matters only to headless runs.
        const bool paced = m_window || m_options.pace == HostOptions::Pace::WallClock;
        Clock::time_point last = Clock::now();
        Clock::time_point next = last;
        int frames = 0;
        std::optional<int> stopped_with;
        while (!m_quit && !director.is_quit_requested() && !stopped_with && (limit == 0 || frames < limit)) {
            // Input is handled before the frame, so the scene reacts to it in the same pass. A
            // quit seen here still lets this pass finish.
            if (m_window)
                handle_events(hooks);
            float dt = frame_seconds;
            if (m_window) {
                // The wall clock decides in a window; a headless run steps evenly.
                Clock::time_point now = Clock::now();
                dt = std::min(std::chrono::duration<float>(now - last).count(), longest_frame);
                last = now;
            } else if (hooks.headless_frame_seconds) {
                dt = hooks.headless_frame_seconds();
            }
            m_canvas->begin_frame();
            // Only passes for which the director returns true count towards the limit, get
            // reported and reach after_frame.
            if (director.frame(dt, m_canvas.get())) {
                ++frames;
                report(frames);
                if (hooks.after_frame)
                    stopped_with = hooks.after_frame();
            }
            // Closes begin_frame on each pass, including those where the director drew nothing or
            // after_frame asked to stop.
            m_canvas->end_frame();
            if (m_window)
                m_window->present(*m_canvas);
            if (paced) {
                // The deadline advances from the previous deadline, not from now, so small sleep
                // errors do not add up. A pass that takes 5 ms sleeps for about 11.7 ms.
                next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<float>(frame_seconds));
                Clock::time_point now = Clock::now();
                if (next > now)
                    std::this_thread::sleep_until(next);
                else
                    next = now; // fell behind: do not race to catch up
            }
        }
        say("stopped after %d frames", frames);
        // Without a status from after_frame, a closed window, a director quit and an exhausted
        // frame limit all end with 0.
        int status = stopped_with.value_or(0);
        // The pixels must be read before the canvas is released below. A failed save turns even a
        // status of 0 into 1.
        if (!m_options.capture_path.empty()) {
            auto saved = engine::save_png(
                engine::shrink_image(m_canvas->read_pixels(), m_options.capture_shrink), m_options.capture_path);
            if (saved.is_error()) {
                say("capture failed: %s", saved.error().message.c_str());
                status = 1;
            } else {
                say("last frame written to %s", m_options.capture_path.c_str());
            }
        }
        // Tear-down reverses the set-up: the director lets go first, while canvas and backend
        // still exist, then window, canvas, screen capture and backend.
        director.reset();
        m_window.reset();
        m_canvas.reset();
        engine::backend::uninstall_screen_capture();
        engine::backend::uninstall();
        return status;
    }

private:
    // The attribute counts the implicit this as argument 1, hence format is 2 and the values start
    // at 3.
    void say(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        say_v(m_out, format, args);
        va_end(args);
    }

    // Never fails the run: each early return leaves m_window null, and the loop carries on
    // headless.
    void open_window()
    {
        if (m_options.display == HostOptions::Display::Headless) {
            say("headless (asked for), %gx%g points", design_size.width, design_size.height);
            return;
        }
        if (!has_display()) {
            say("headless (no display), %gx%g points", design_size.width, design_size.height);
            return;
        }
        auto window = Window::open("KQMJ", design_size);
        if (window.is_error()) {
            say("headless (%s)", window.error().message.c_str());
            return;
        }
        m_window = window.release_value();
        say("window %dx%d pixels showing %gx%g points", m_window->pixels_wide(), m_window->pixels_high(),
            design_size.width, design_size.height);
    }

    void handle_events(const HostHooks& hooks)
    {
        m_events.clear();
        m_window->poll_events(m_events);
        engine::EventDispatcher& dispatcher = engine::EventDispatcher::main();
        engine::Director& director = engine::Director::main();
        for (const WindowEvent& event : m_events) {
            // A key taken by the edit box must not reach the scene as well, or Escape would both
            // end editing and act as back.
            if (key_for_edit_box(event))
                continue;
            switch (event.kind) {
            case WindowEvent::Kind::Quit:
                m_quit = true;
                break;
            case WindowEvent::Kind::TouchDown:
                // The mouse is a single pointer, so all its touches share the id 0.
                dispatcher.dispatch_touch(engine::EventTouch::Phase::Began, 0, event.point);
                break;
            case WindowEvent::Kind::TouchMove:
                dispatcher.dispatch_touch(engine::EventTouch::Phase::Moved, 0, event.point);
                break;
            case WindowEvent::Kind::TouchUp:
                dispatcher.dispatch_touch(engine::EventTouch::Phase::Ended, 0, event.point);
                break;
            case WindowEvent::Kind::KeyDown:
            case WindowEvent::Kind::KeyUp:
                if (event.key != engine::KeyCode::None)
                    dispatcher.dispatch_key(event.key,
                        event.kind == WindowEvent::Kind::KeyDown ? engine::EventKeyboard::Action::Pressed
                                                                 : engine::EventKeyboard::Action::Released);
                break;
            // Text arriving while no box is being edited has no receiver and is dropped.
            case WindowEvent::Kind::Text:
                break;
            case WindowEvent::Kind::Resized:
                say("window %.0fx%.0f pixels", static_cast<double>(event.point.x), static_cast<double>(event.point.y));
                break;
            // A hook replaces the default: when it is set, stopping the animation is left to it.
            case WindowEvent::Kind::Background:
                if (hooks.enter_background)
                    hooks.enter_background();
                else
                    director.stop_animation();
                break;
            case WindowEvent::Kind::Foreground:
                if (hooks.enter_foreground)
                    hooks.enter_foreground();
                else
                    director.start_animation();
                break;
            }
        }
    }

    // One line per scene shown and, headless, one per second of frames.
    void report(int frames)
    {
        engine::Scene* scene = engine::Director::main().running_scene();
        // Scenes are numbered by change, not identity: showing A, B and A again reports scenes 1,
        // 2 and 3.
        if (scene != m_reported_scene.get()) {
            m_reported_scene = scene;
            ++m_scenes_shown;
            if (scene)
                say("frame %d: scene %d shown (%zu nodes)", frames, m_scenes_shown, count_nodes(scene));
        }
        // The seconds come from the frame count at 1/60 each (frame 120 prints 2.0 s), even if
        // headless_frame_seconds takes other steps.
        if (!m_window && frames % 60 == 0)
            say("frame %d (%.1f s)", frames, static_cast<double>(frames) * frame_seconds);
    }

    // Held by reference, so the options must outlive the Loop.
    const HostOptions& m_options;
    std::FILE* m_out;
    std::unique_ptr<engine::backend::SdlCanvas> m_canvas;
    // Declared after the canvas, so on an early return from run the window is destroyed first.
    std::unique_ptr<Window> m_window;
    std::vector<WindowEvent> m_events;
    // Weak, so that remembering the last reported scene does not keep it alive.
    engine::WeakPtr<engine::Scene> m_reported_scene;
    int m_scenes_shown { 0 };
    bool m_quit { false };
};

} // namespace

int run_host(const HostOptions& options, const HostHooks& hooks, std::FILE* out)
{
    Loop loop(options, out);
    return loop.run(hooks);
}

} // namespace host
