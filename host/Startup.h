#pragma once
// What the desktop host starts: the module (through its AppDelegate) when the resource pack
// holds the module's skin file, otherwise, or when asked with --gallery, the gallery.
//
// The choice is made once the resource folders are on the search path (just before the window
// opens). The module then also gets the host's background and foreground events; the gallery
// only stops and restarts the frames.

#include "host/HostLoop.h"
#include "host/HostOptions.h"

#include "Scene/AppDelegate.h"

#include <memory>

namespace host {

class Startup {
public:
    enum class Choice { Undecided, Module, Gallery };

    explicit Startup(const HostOptions& options)
        : m_options(options)
    {
    }

    // Hooks for run_host; they refer to this object, which must outlive the run.
    HostHooks hooks();

    Choice choice() const { return m_choice; }

    // The file whose presence in the resource pack selects the module.
    static constexpr const char* module_marker = "Script/KQWidgetSkin.xml";

private:
    void decide();
    engine::Scene* first_scene();

    const HostOptions& m_options;
    Choice m_choice { Choice::Undecided };
    AppDelegate m_app;
};

// Sets the module's effect and music volumes from the stored settings ("SetBar1", "SetBar2",
// 0.7 when never set), as the settings panel leaves them.
void apply_stored_volumes();
constexpr const char* effects_volume_key = "SetBar1";
constexpr const char* music_volume_key = "SetBar2";
constexpr float default_volume = 0.7f;

} // namespace host
