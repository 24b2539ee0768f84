// Start-up on the headless frame driver: launch, the backdrop, the scene manager on the first
// frame, the back key, background and foreground, and the test mode with its two buttons.

#include "SceneFixture.h"

#include "Bridge/NativeRegistry.h"
#include "GameLib/Game/Game/GameManagerBase.h"
#include "GameLib/Game/Game/GameScriptNet.h"
#include "GameLib/Game/Script/ScriptDataManager.h"

#include "GameLib/Game/Widget/WidgetFun.h"
#include "Scene/AppDelegate.h"
#include "Scene/KQGame.h"
#include "engine/input/KeyCode.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/Text.h"

#include <cstdlib>
#include <filesystem>

using engine::KeyCode;
using engine::Vec2;
using namespace scene_test;

namespace {

// Stands in for KQScenceManager: a root node under the given parent, and a count of back keys.
struct RecordingScenceManager final : KQScenceManagerHook {
    // The root is attached at once, so it is a child of the game as soon as the factory returns.
    // Its scale is left alone here, which lets a test see the scale that the game applies.
    explicit RecordingScenceManager(engine::Node* parent)
        : root(engine::Node::create())
    {
        this->parent = parent;
        parent->add_child(root.get());
    }
    engine::Node* getRootNode() override { return root.get(); }
    void BackKey() override { ++backKeys; }

    // A counted reference besides the one held by the parent, so getRootNode() stays valid for as
    // long as this object lives, even if the root is taken out of the tree.
    engine::RefPtr<engine::Node> root;
    engine::Node* parent { nullptr };
    int backKeys { 0 };
};

class KQGameTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // The factory has to be in place before the first frame, when the game asks for its scene
        // manager. It counts its calls and keeps the pointer, so m_manager is null until then.
        KQScenceManagerHook::setFactory([this](engine::Node* parent) {
            ++m_made;
            return m_manager = new RecordingScenceManager(parent);
        });
    }

    // Goes through start-up in the order a platform host would: surface attributes first, then
    // launching. The result is null unless the start scene has exactly one child and that child is
    // a KQGame, so tests that use the game check it first.
    KQGame* launch()
    {
        m_app.init_surface_attributes();
        EXPECT_TRUE(m_app.did_finish_launching());
        engine::Scene* scene = engine::Director::main().running_scene();
        EXPECT_EQ(scene, m_app.start_scene());
        if (!scene || scene->children_count() != 1)
            return nullptr;
        return dynamic_cast<KQGame*>(scene->get_children().front());
    }

    // Has to be called before launch(), because the start mode is chosen from "UITest" during
    // start-up. The replacement looks for the empty value, so it fits only a file that has not
    // been changed yet.
    void useTestMode(const std::string& file = "Script/TestScence.xml")
    {
        edit_file("Script/KQScriptValue.xml", R"(Key="UITest" Value="")", "Key=\"UITest\" Value=\"" + file + "\"");
    }

    AppDelegate m_app;
    RecordingScenceManager* m_manager { nullptr };
    int m_made { 0 };
};

TEST_F(KQGameTest, launch_asks_for_the_surface_names_the_view_and_runs_the_start_scene)
{
    KQGame* game = launch();
    ASSERT_NE(game, nullptr);
    // Requested by the first call in launch(), before there is a view that could use the
    // attributes.
    EXPECT_TRUE(engine::GLView::surface_attributes_requested());
    EXPECT_EQ(engine::GLView::surface_attributes(), (engine::SurfaceAttributes { 8, 8, 8, 8, 24, 8 }));
    engine::Director& director = engine::Director::main();
    ASSERT_NE(director.gl_view(), nullptr);
    EXPECT_EQ(director.gl_view()->name(), "GameBase");
    EXPECT_FALSE(director.is_display_stats());
    EXPECT_FLOAT_EQ(director.animation_interval(), 1.0f / 60.0f);
    EXPECT_TRUE(game->is_touch_enabled());
    EXPECT_EQ(game->touch_mode(), engine::Layer::TouchMode::AllAtOnce);
    EXPECT_TRUE(game->is_keyboard_enabled());
}

TEST_F(KQGameTest, launch_deletes_the_voice_messages_earlier_runs_left_behind)
{
    engine::Files& files = engine::Files::shared();
    // The writable directory belongs to the shared Files object, not to this test, so it is saved
    // here and put back at the end; otherwise later tests would write into this folder.
    const std::string saved = files.writable_directory();
    files.set_writable_directory(folder() + "writable");
    write_file("writable/TableTalk3.arm", "voice of an earlier run");
    write_file("writable/TableTalk3.wav", "voice of an earlier run");
    // A file that start-up must not touch, to show that the clean-up goes by name and does not
    // empty the directory.
    write_file("writable/settings.json", "{}");
    launch();
    EXPECT_FALSE(std::filesystem::exists(folder() + "writable/TableTalk3.arm"));
    EXPECT_FALSE(std::filesystem::exists(folder() + "writable/TableTalk3.wav"));
    EXPECT_TRUE(std::filesystem::exists(folder() + "writable/settings.json")) << "only voice messages go";
    files.set_writable_directory(saved);
}

TEST_F(KQGameTest, a_view_the_host_already_has_is_kept)
{
    // Set before launching: start-up creates its own "GameBase" view only if the director has
    // none.
    engine::Director::main().set_gl_view(engine::GLView::create("host window"));
    launch();
    EXPECT_EQ(engine::Director::main().gl_view()->name(), "host window");
}

TEST_F(KQGameTest, normal_start_loads_everything_then_makes_the_scene_manager_on_the_first_frame)
{
    KQGame* game = launch();
    ASSERT_NE(game, nullptr);
    // Every resource was read synchronously, in order: the earlier script file wins.
    EXPECT_NE(WidgetManager::Instance().getWidgetInfo("TestTxt"), nullptr);
    std::string value;
    // "UITest" is present but empty, and that selects the normal start. With a file name in it the
    // game would go into test mode.
    ASSERT_TRUE(ScriptDataManager::getInterface()->getValue("UITest", value));
    EXPECT_EQ(value, "");
    ASSERT_TRUE(ScriptDataManager::getInterface()->getValue("FromStr", value));
    EXPECT_EQ(value, "str");
    ASSERT_NE(WindowInfo::pInstance(), nullptr);
    EXPECT_EQ(WindowInfo::pInstance()->getUseSize(), engine::Size(1280, 720));
    EXPECT_EQ(WindowInfo::pInstance()->getWinSize(), WindowSize);

    // The backdrop: a node stretched over the window holding the start-up image at the centre
    // of the design.
    ASSERT_EQ(game->children_count(), 1u);
    engine::Node* backdrop = game->get_children().front();
    // The design is 1280 x 720, so 1.5 on both axes covers a window of 1920 x 1080.
    EXPECT_FLOAT_EQ(backdrop->scale_x(), 1.5f);
    EXPECT_FLOAT_EQ(backdrop->scale_y(), 1.5f);
    ASSERT_EQ(backdrop->children_count(), 1u);
    auto* background = dynamic_cast<engine::Sprite*>(backdrop->get_children().front());
    ASSERT_NE(background, nullptr);
    // Compared by pointer: the sprite has to use the texture in the cache, not a second copy of
    // the image.
    EXPECT_EQ(background->texture(), engine::TextureCache::shared().get("loginBg.png"));
    // Half of 1280 x 720. The position is in design units because the scaling is done by the
    // parent node.
    EXPECT_EQ(background->position(), Vec2(640, 360));

    EXPECT_EQ(KQScenceManagerHook::pInstance(), nullptr) << "not before the first frame";
    driver().run_frames(1);
    ASSERT_EQ(m_made, 1);
    EXPECT_EQ(KQScenceManagerHook::pInstance(), m_manager);
    EXPECT_EQ(m_manager->parent, game);
    // The recording manager sets no scale, so this 1.5 was applied by the game after the factory
    // returned.
    EXPECT_FLOAT_EQ(m_manager->root->scale_x(), 1.5f);
    EXPECT_EQ(game->get_children().front(), backdrop) << "the backdrop stays under what the lobby adds";
    driver().run_frames(5);
    EXPECT_EQ(m_made, 1) << "made once, then found on every later frame";
}

TEST_F(KQGameTest, back_and_backspace_reach_the_scene_manager_only_after_the_first_frame)
{
    launch();
    // No frame has run yet, so the game has no scene manager to pass the key to. It must neither
    // fail nor create one early.
    driver().key(KeyCode::Back);
    driver().key(KeyCode::Backspace);
    EXPECT_EQ(m_made, 0) << "a back key before the first frame makes nothing and does nothing";

    driver().run_frames(1);
    ASSERT_NE(m_manager, nullptr);
    driver().key(KeyCode::Back);
    EXPECT_EQ(m_manager->backKeys, 1);
    driver().key(KeyCode::Backspace);
    EXPECT_EQ(m_manager->backKeys, 2);
    // Press and release are sent separately here, to show which of the two counts. The release
    // below brings the count to 3, and Enter and Menu then leave it there.
    driver().key_pressed(KeyCode::Back);
    EXPECT_EQ(m_manager->backKeys, 2) << "only a released key counts";
    driver().key_released(KeyCode::Back);
    driver().key(KeyCode::Enter);
    driver().key(KeyCode::Menu);
    EXPECT_EQ(m_manager->backKeys, 3);
}

TEST_F(KQGameTest, background_stops_frames_before_the_game_manager_hears_and_foreground_restarts_first)
{
    launch();
    // Before the first frame there is no game manager: foreground only restarts drawing.
    m_app.did_enter_background();
    EXPECT_FALSE(engine::Director::main().is_animating());
    m_app.will_enter_foreground();
    EXPECT_TRUE(engine::Director::main().is_animating());

    // A game manager that records what it hears and in which drawing state.
    struct ListeningManager : GameManagerBase {
        std::vector<std::string> heard;
        bool connectGameServerByServerID(int) override { return true; }
        void applicationDidEnterBackground() override
        {
            // The text depends on whether the director is still drawing at this moment, so one
            // string records both the call and its order. Drawing has to be stopped before the
            // manager hears of the background.
            heard.push_back(engine::Director::main().is_animating() ? "background while drawing" : "background");
        }
        void applicationWillEnterForeground() override
        {
            // The reverse order on the way back: drawing has to be running again before the
            // manager is told.
            heard.push_back(engine::Director::main().is_animating() ? "foreground" : "foreground before drawing");
            // The base class writes the log line counted at the end of the test, so the override
            // has to call it.
            GameManagerBase::applicationWillEnterForeground();
        }
    };
    auto manager = std::make_unique<ListeningManager>();
    // Refers into the manager, so it may be used only while the manager lives.
    std::vector<std::string>& heard = manager->heard;
    driver().run_frames(1);
    const std::uint64_t frames = engine::Director::main().frame_count();
    m_app.did_enter_background();
    // The driver is asked for three frames, but the stopped director must not count any of them.
    // After the return a single frame raises the count by exactly one.
    driver().run_frames(3);
    EXPECT_EQ(engine::Director::main().frame_count(), frames) << "no frames in the background";
    m_app.will_enter_foreground();
    driver().run_frames(1);
    EXPECT_EQ(engine::Director::main().frame_count(), frames + 1);
    EXPECT_EQ(heard, (std::vector<std::string> { "background", "foreground" }));
    EXPECT_EQ(log().count("GameManagerBase::applicationWillEnterForeground"), 1u);
}

TEST_F(KQGameTest, returning_to_the_foreground_runs_the_version_check_again)
{
    launch();
    driver().run_frames(1);
    struct Manager : GameManagerBase {
        bool connectGameServerByServerID(int) override { return true; }
    } manager;
    std::vector<std::string> opened;
    // Takes the place of the platform's method, which has one string argument and returns nothing.
    // The handler records the address instead of opening it. It refers to a local variable, so it
    // has to be unregistered before the test ends.
    NativeRegistry::shared().register_method("showWebView", "(Ljava/lang/String;)V", [&](const NativeArgs& args) {
        opened.push_back(NativeRegistry::text_arg(args, 0));
        return std::string();
    });
    // Created without a parent, so this test holds the reference and gives it back with release()
    // below.
    auto* config = new GameScriptNet();
    // The client has 1.0.0 and the server 1.0.1. This difference makes the version check open the
    // download address on the way back to the foreground.
    ScriptDataManager::getInterface()->setValue<std::string>("ClientVersion", "1.0.0");
    ScriptDataManager::getInterface()->setValue<std::string>("ServerVersion", "1.0.1");
    ScriptDataManager::getInterface()->setValue<std::string>("DownUrl", "https://kq.example/download");

    m_app.did_enter_background();
    EXPECT_TRUE(opened.empty()) << "going away checks nothing";
    m_app.will_enter_foreground();
    EXPECT_EQ(opened, (std::vector<std::string> { "https://kq.example/download" }));

    config->release();
    NativeRegistry::shared().unregister_method("showWebView", "(Ljava/lang/String;)V");
}

TEST_F(KQGameTest, missing_start_up_files_are_reported_and_the_start_goes_on)
{
    // The fixture has already written these files, so they are removed here, between set-up and
    // launch.
    for (const char* file : { "Script/KQScriptValue.xml", "Script/KQScriptValueStr.xml", "Script/KQScriptValueSame.xml",
             "Script/KQWidgetSkin.xml", "loginBg.png" })
        std::filesystem::remove(folder() + file);
    KQGame* game = launch();
    ASSERT_NE(game, nullptr);
    // A missing "UITest" is logged and then treated like an empty one, so the game does not enter
    // test mode.
    EXPECT_TRUE(log().contains("UITest Can't Find ScriptConstValue"));
    EXPECT_TRUE(log().contains("start-up image 'loginBg.png' missing"));
    // The backdrop node is made even without its image, so the game still has the one child that
    // later layers are placed over.
    EXPECT_EQ(game->children_count(), 1u) << "an empty backdrop";
    driver().run_frames(1);
    EXPECT_EQ(m_made, 1) << "the normal start follows";
}

// --- Test mode -------------------------------------------------------------------------------

class TestModeTest : public KQGameTest {
protected:
    // Both buttons are tapped at these places, and the same values are compared with the positions
    // of the menu items.
    static constexpr Vec2 ReloadButton { 80, 150 };
    static constexpr Vec2 MaskButton { 80, 70 };

    void SetUp() override
    {
        KQGameTest::SetUp();
        // The order matters: the base set-up writes the script files, useTestMode() changes one of
        // them, and launch() reads it. A failed assertion here keeps the test body from running
        // with a null game.
        useTestMode();
        m_game = launch();
        ASSERT_NE(m_game, nullptr);
        ASSERT_NE(m_game->getTestNode(), nullptr);
    }

    std::string labelText(const std::string& name) const
    {
        auto* text = dynamic_cast<engine::ui::Text*>(WidgetFun::getChildWidget(m_game->getTestNode(), name));
        return text ? text->string() : "<none>";
    }
    int maskOpacity() const
    {
        engine::Node* mask = m_game->getTestMask();
        // -1 cannot be an opacity, so a missing overlay is not mistaken for a hidden one.
        return mask ? mask->opacity() : -1;
    }
    // The overlay's state as text, kept on the game node and not on the content, so it survives a
    // reload: "1" is shown, "" is hidden, and "Not Find" means the toggle was never used.
    std::string aple() const { return WidgetFun::getWidgetUserInfo(m_game, "Aple"); }

    KQGame* m_game { nullptr };
};

TEST_F(TestModeTest, shows_the_scene_file_with_two_buttons_and_never_the_lobby)
{
    engine::Node* content = m_game->getTestNode();
    EXPECT_EQ(labelText("TestLabel"), "first");
    EXPECT_FLOAT_EQ(content->scale_x(), 1.5f);
    engine::Node* mask = m_game->getTestMask();
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->position(), Vec2(640, 360));
    EXPECT_EQ(mask->local_z_order(), 2);
    // The script file gives 300, but an opacity is one byte, so 300 - 256 = 44 is left.
    EXPECT_EQ(mask->opacity(), 300 & 0xFF);

    engine::Menu* menu = nullptr;
    // Keeps the first menu among the game's children; the rest of the loop then leaves it
    // unchanged.
    for (engine::Node* child : m_game->get_children())
        menu = menu ? menu : dynamic_cast<engine::Menu*>(child);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->local_z_order(), 2);
    ASSERT_EQ(menu->children_count(), 2u);
    EXPECT_EQ(menu->get_children()[0]->position(), ReloadButton);
    EXPECT_EQ(menu->get_children()[1]->position(), MaskButton);

    driver().run_frames(10);
    EXPECT_EQ(m_made, 0) << "no scene manager, lobby or connection in test mode";
    // No expectation follows. The key only has to pass through without a scene manager being
    // there.
    driver().key(KeyCode::Back);
}

TEST_F(TestModeTest, the_overlay_toggle_hides_first_then_alternates)
{
    EXPECT_EQ(aple(), "Not Find");
    // The opacity and the stored state after each of four taps. The first tap finds no stored
    // state and must hide the overlay, since it starts visible. Showing it again brings back 44,
    // the opacity from the script file, not 255.
    const std::vector<std::pair<int, std::string>> expected { { 0, "" }, { 44, "1" }, { 0, "" }, { 44, "1" } };
    for (const auto& [opacity, state] : expected) {
        driver().tap(MaskButton);
        EXPECT_EQ(maskOpacity(), opacity);
        EXPECT_EQ(aple(), state);
    }
}

TEST_F(TestModeTest, reload_reads_every_file_again_and_the_overlay_follows_the_toggle)
{
    edit_file("Script/KQWidgetSkin.xml", R"(ShowTxt="first")", R"(ShowTxt="second")");
    // 384 - 256 = 128, an opacity that differs from the earlier 44 and so proves that the script
    // file was read again.
    edit_file("Script/KQScriptValue.xml", R"(Value="300")", R"(Value="384")");
    engine::Node* oldMask = m_game->getTestMask();

    // "Aple" never set: the new overlay shows.
    driver().tap(ReloadButton);
    EXPECT_EQ(labelText("TestLabel"), "second");
    EXPECT_NE(m_game->getTestMask(), oldMask);
    EXPECT_EQ(maskOpacity(), 128);
    EXPECT_EQ(m_game->getTestNode()->children_count(), 3u) << "label, panel and overlay, nothing left over";

    // Hidden by the toggle: a reload keeps it hidden, although the new overlay starts visible.
    driver().tap(MaskButton);
    ASSERT_EQ(aple(), "");
    driver().tap(ReloadButton);
    // The reload builds a new overlay, so the hidden state has to be applied to it from the value
    // stored on the game.
    EXPECT_EQ(maskOpacity(), 0);
    driver().tap(MaskButton);
    ASSERT_EQ(aple(), "1");
    driver().tap(ReloadButton);
    // Shown again, the new overlay has the opacity of the changed file, 128.
    EXPECT_EQ(maskOpacity(), 128);

    // "UITest" is read again too.
    edit_file("Script/KQScriptValue.xml", R"(Value="Script/TestScence.xml")", R"(Value="Script/OtherScence.xml")");
    driver().tap(ReloadButton);
    // The other scene file is now the content, with the skin changed at the top of this test. The
    // old label has to be gone, because the content is replaced and not added to.
    EXPECT_EQ(labelText("OtherLabel"), "second");
    EXPECT_EQ(labelText("TestLabel"), "<none>");
    driver().run_frames(3);
    // Reloading and running further frames must not fall back to the normal start either.
    EXPECT_EQ(m_made, 0);
}

} // namespace
