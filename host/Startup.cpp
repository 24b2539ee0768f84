#include "host/Startup.h"

#include "host/gallery/Gallery.h"

#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "Scene/KQScenceManager.h"

#include "engine/core/Log.h"
#include "engine/nodes/Director.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"

#include "GameLib/Game/Script/SoundFun.h"

namespace host {

void apply_stored_volumes()
{
    // The settings panel stores the volumes but applies them only while it is open; a player
    // who turned the music down expects it down from the first screen of the next start.
    engine::Settings& settings = engine::Settings::shared();
    SoundFun::Instance().SetSoundEffect(settings.get_float(effects_volume_key, default_volume));
    SoundFun::Instance().SetSoundBackground(settings.get_float(music_volume_key, default_volume));
}

void Startup::decide()
{
    if (m_choice != Choice::Undecided)
        return;
    if (m_options.first_scene == HostOptions::FirstScene::Gallery) {
        m_choice = Choice::Gallery;
    } else if (engine::Files::shared().exists(module_marker)) {
        m_choice = Choice::Module;
    } else {
        engine::log_format(
            engine::LogLevel::Info, "HOST: no '%s' in the resource pack: showing the gallery", module_marker);
        m_choice = Choice::Gallery;
    }
}

engine::Scene* Startup::first_scene()
{
    decide();
    if (m_choice == Choice::Gallery)
        return gallery::create_scene();
    // The lobby's scene manager is what the root layer makes on the first frame.
    KQScenceManager::install();
    // The game manager makes the mahjong table for kind 310 once it starts.
    KQMJGameScence::registerGameTable();
    if (!m_app.did_finish_launching())
        return nullptr;
    return m_app.start_scene();
}

HostHooks Startup::hooks()
{
    HostHooks hooks;
    hooks.before_window = [this] {
        decide();
        if (m_choice == Choice::Module) {
            m_app.init_surface_attributes();
            apply_stored_volumes();
        }
    };
    hooks.first_scene = [this] { return first_scene(); };
    hooks.enter_background = [this] {
        if (m_choice == Choice::Module)
            m_app.did_enter_background();
        else
            engine::Director::main().stop_animation();
    };
    hooks.enter_foreground = [this] {
        if (m_choice == Choice::Module)
            m_app.will_enter_foreground();
        else
            engine::Director::main().start_animation();
    };
    return hooks;
}

} // namespace host
