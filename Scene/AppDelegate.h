#pragma once
// The module's entry points as the host calls them: before the window exists, when launching
// has finished, and when the application goes to the background and comes back.
//
// Launch runs the start-up sequence: take the host's view (or make one named "GameBase"),
// switch the on-screen statistics off, ask for frames every 1/60 s, build the start scene
// (KQGame, which loads every resource synchronously), seed the 48-bit random generator with the
// time in seconds, and run the scene. Background stops the frames before telling the game
// manager; foreground restarts them first. Main thread only.

namespace engine {
class Scene;
}

class AppDelegate {
public:
    // The drawing-surface attributes asked for before the window exists: colour 8/8/8/8,
    // depth 24, stencil 8.
    void init_surface_attributes();
    // The start-up sequence; true when the start scene runs.
    bool did_finish_launching();
    void did_enter_background();
    void will_enter_foreground();

    // The scene launch ran (null before).
    engine::Scene* start_scene() const { return m_start_scene; }

    static constexpr const char* default_view_name = "GameBase";

private:
    engine::Scene* m_start_scene { nullptr }; // the director owns it
};
