#include "Scene/AppDelegate.h"

#include "Bridge/TalkFiles.h"
#include "GameLib/Game/Game/GameManagerBase.h"
#include "Scene/KQGame.h"
#include "engine/core/Log.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/GLView.h"
#include "engine/nodes/Scene.h"

#include <cstdlib>
#include <ctime>

void AppDelegate::init_surface_attributes()
{
    engine::GLView::set_surface_attributes({ 8, 8, 8, 8, 24, 8 });
}

bool AppDelegate::did_finish_launching()
{
    engine::Director& director = engine::Director::main();
    if (!director.gl_view())
        director.set_gl_view(engine::GLView::create(default_view_name));
    director.set_display_stats(false);
    director.set_animation_interval(1.0f / 60.0f);
    // Voice messages of earlier runs are other players' words: nothing of them outlives the run.
    TalkVoiceFiles::shared().remove_leftovers();
    engine::Scene* scene = KQGame::scene();
    // After the scene was built: nothing in the start-up may rely on the seed.
    srand48(static_cast<long>(std::time(nullptr)));
    m_start_scene = scene;
    director.run_with_scene(scene);
    return true;
}

void AppDelegate::did_enter_background()
{
    engine::Director::main().stop_animation();
    if (GameManagerBase* manager = GameManagerBase::pInstanceBase())
        manager->applicationDidEnterBackground();
}

void AppDelegate::will_enter_foreground()
{
    engine::Director::main().start_animation();
    if (GameManagerBase* manager = GameManagerBase::pInstanceBase())
        manager->applicationWillEnterForeground();
}
