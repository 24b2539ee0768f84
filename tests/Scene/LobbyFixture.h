#pragma once
// The lobby as a player meets it: the real resource pack, the module launched as the host does
// (root layer, scene manager on the first frame), the reference logon server and the OAuth stub
// on loopback, the desktop host bridge, and an off-screen surface so frames are real pixels.
//
// Every warning and error logged is kept (missing resources, failed checks), so a case can say
// that none was. Frames of network waits are short; notice rotation runs on fixed frames.

#include "Bridge/HttpClientEx.h"
#include "Bridge/MCWebReq.h"
#include "Bridge/MissionWeiXin.h"
#include "Bridge/NativeRegistry.h"
#include "Bridge/WeChatConfig.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/GameNet/ImagicDownManager.h"
#include "Scene/AppDelegate.h"
#include "Scene/KQLogonScence.h"
#include "Scene/KQScenceManager.h"
#include "Scene/ScenceManagerHook.h"
#include "Scene/WindowInfo.h"
#include "host/bridge/HostBridge.h"
#include "tests/Scene/SceneFixture.h"
#include "tests/engine/platform/TestFolder.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/server/oauth/StubFixture.h"

#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/media/Image.h"
#include "engine/media/RecordingAudioEngine.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/GLView.h"
#include "engine/nodes/ui/Button.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/SdlScreenSurface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lobbytest {

// Warnings and errors logged while it exists.
class ProblemLog {
public:
    ProblemLog()
    {
        m_sink = engine::add_log_sink([this](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Info || level == engine::LogLevel::Debug)
                return;
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(text);
        });
    }
    ~ProblemLog() { engine::remove_log_sink(m_sink); }
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }

private:
    int m_sink { 0 };
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

class LobbyTest : public platformtest::PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        m_saved_paths = engine::Files::shared().search_paths();
        engine::Files::shared().set_search_paths({ std::string(KQ_SOURCE_DIR) + "/resources/" });
        // The deployment settings the desktop host names with --config (cipher tables, logon.json).
        engine::Files::shared().set_deployment_directory(std::string(KQ_SOURCE_DIR) + "/config");
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        audio = &engine::backend::install_for_tests();
        engine::MainThreadQueue::main().clear();
        NativeRegistry::shared().clear();
        MCWebReq::instance().clearPending();
        engine::testing::FrameDriver::Options options;
        options.echo = engine::LogCapture::Echo::Off;
        options.run_scene = false;
        // Frames are drawn into pixels only for a capture: drawing every frame of a long wait
        // would cost more than the rest of a case.
        m_driver = std::make_unique<engine::testing::FrameDriver>(options);
    }

    void TearDown() override
    {
        auto* client = HttpClientEx::getInstance();
        client->cancelAll();
        EXPECT_TRUE(client->waitForTransfers(std::chrono::seconds(30)));
        client->forgetPending();
        KQScenceManagerHook::destroy();
        KQScenceManagerHook::setFactory(nullptr);
        m_driver.reset();
        engine::MainThreadQueue::main().clear();
        uninstall_host_bridge();
        MCWebReq::instance().clearPending();
        NativeRegistry::shared().clear();
        if (MissionWeiXin* weixin = MissionWeiXin::pInstance())
            weixin->setMissionSink(nullptr);
        delete ImagicDownManager::pInstance();
        scene_test::forget_start_up();
        engine::ReleasePool::current().drain();
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::Files::shared().set_search_paths(m_saved_paths);
        PlatformFixture::TearDown();
    }

    // The OAuth stub and the host bridge signing in as `identity` of config/wechat.json.
    void start_wechat(const std::string& identity = "player1")
    {
        ASSERT_TRUE(m_stub.start());
        auto loaded = WeChatConfig::load(StubFixture::shipped_config());
        ASSERT_FALSE(loaded.is_error());
        HostBridgeConfig config;
        config.wechat = loaded.release_value();
        config.wechat.oauth_base_url = m_stub.http_root();
        config.wechat.identity = identity;
        config.display = host::WebViewLauncher::Display::Absent;
        install_host_bridge(config);
    }

    // Launches the module as the desktop host does and runs the first frame, which makes the
    // scene manager. The script values point at `port`, or at the logon server when 0.
    void launch(std::uint16_t port = 0)
    {
        KQScenceManager::install();
        m_app.init_surface_attributes();
        ASSERT_TRUE(m_app.did_finish_launching());
        if (port == 0 && logon)
            port = logon->port();
        point_script_values_at(port);
        m_driver->run_frames(1);
        ASSERT_NE(KQScenceManager::pInstance(), nullptr);
    }

    // Frames (with the main-thread queue) until `done`, at most `wall_seconds` of real time.
    bool frames_until(const std::function<bool()>& done, double wall_seconds = 30.0, float dt = 0.002f)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            engine::MainThreadQueue::main().run_pending();
            m_driver->run_frames(1, dt);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    // Taps the centre of a visible widget found by its name path below `root`.
    void tap(engine::Node* root, const std::string& path)
    {
        engine::Node* widget = WidgetFun::getChildWidget(root, path);
        ASSERT_NE(widget, nullptr) << path;
        ASSERT_TRUE(widget->is_visible_in_tree()) << path;
        const engine::Size size = widget->content_size();
        engine::Vec2 centre = widget->convert_to_world_space({ size.width / 2, size.height / 2 });
        m_driver->tap(centre);
        m_driver->run_frames(1);
    }

    engine::Image capture(const std::string& name)
    {
        m_driver->set_surface(engine::testing::SdlScreenSurface::create({ 1280, 720 }));
        m_driver->run_frames(1);
        const std::string path = folder.string() + "/" + name;
        auto written = m_driver->capture(path);
        m_driver->set_surface(nullptr);
        EXPECT_FALSE(written.is_error());
        auto loaded = engine::load_image(path);
        EXPECT_FALSE(loaded.is_error()) << path;
        return loaded.is_error() ? engine::Image() : loaded.release_value();
    }

    engine::testing::FrameDriver& driver() { return *m_driver; }

    // Signs in from the logon screen's button and waits until home shows the player.
    void sign_in_by_button()
    {
        KQLogonScence* screen = KQLogonScence::pInstance();
        ASSERT_NE(screen, nullptr);
        tap(screen, "Button_WeiXinLogon");
        ASSERT_TRUE(frames_until([&] { return screen->getSignIn().finished(); }));
        ASSERT_EQ(screen->getSignIn().state(), weixin_account::SignInSession::State::Complete);
    }

    StubFixture m_stub;
    AppDelegate m_app;
    ProblemLog problems;
    engine::RecordingAudioEngine* audio { nullptr };

private:
    std::unique_ptr<engine::testing::FrameDriver> m_driver;
    std::vector<std::string> m_saved_paths;
};

} // namespace lobbytest
