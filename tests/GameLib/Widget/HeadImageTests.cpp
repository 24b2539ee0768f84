// Head images land in widgets: the download manager, told apart sprites and menus by the
// widget framework, downloads over loopback and shows the image through WidgetFun::setImagic.

#include "WidgetTestSupport.h"

#include "Bridge/HttpClientEx.h"
#include "Bridge/MCWebReq.h"
#include "GameLib/Game/Widget/WidgetImagicHooks.h"
#include "GameLib/GameNet/ImagicDownManager.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/nodes/Sprite.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace widget_test;

namespace {

constexpr int kUserId = 42;

// Serves one PNG at /head/<anything>/132 on a loopback port of its own and counts requests.
class HeadImageServer {
public:
    explicit HeadImageServer(std::string png) : m_png(std::move(png))
    {
        m_server.Get(R"(/head/.*/132)", [this](const httplib::Request&, httplib::Response& response) {
            ++m_requests;
            response.set_content(m_png, "image/png");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!m_server.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HeadImageServer()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    // A WeChat-style address: the full-size "/0" that the manager asks for as "/132".
    std::string address(const std::string& who) const
    {
        return "http://127.0.0.1:" + std::to_string(m_port) + "/head/" + who + "/0";
    }
    int requests() const { return m_requests; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::string m_png;
    int m_port { 0 };
    std::atomic<int> m_requests { 0 };
};

class HeadImages : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        skins("Skin/Widgets.xml");
        engine::MainThreadQueue::main().clear();
        MCWebReq::instance().clearPending();
        manager().clear();
        // The download manager may outlive an earlier widget manager's hooks: install them for
        // this case's manager as the widget manager does when it is created.
        installImagicDownHooks();
        write_png("served.png", 132, 66, { 0, 0, 255, 255 });
        auto bytes = engine::Files::shared().read(folder() + "served.png");
        ASSERT_FALSE(bytes.is_error());
        m_png = bytes.release_value();
    }

    void TearDown() override
    {
        HttpClientEx* client = HttpClientEx::getInstance();
        client->cancelAll();
        EXPECT_TRUE(client->waitForTransfers(std::chrono::seconds(30)));
        engine::MainThreadQueue::main().clear();
        client->forgetPending();
        MCWebReq::instance().clearPending();
        manager().clear();
        WidgetTest::TearDown();
    }

    static ImagicDownManager& manager() { return ImagicDownManager::Instance(); }

    // Runs what the transfer threads hand to the main thread until `count` responses wait.
    static bool wait_for_responses(std::size_t count)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (manager().responseCount() < count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (engine::MainThreadQueue::main().run_pending() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::string m_png;
};

} // namespace

TEST_F(HeadImages, a_downloaded_head_image_shows_in_every_sprite_that_asked_for_it)
{
    HeadImageServer server(m_png);
    auto& home = as<engine::Sprite>(WidgetManager::Instance().createWidget("Imagic", root())); // 40 x 20
    auto& table = as<engine::Sprite>(WidgetManager::Instance().createWidget("Imagic", root()));
    engine::Node* slider = WidgetManager::Instance().createWidget("Sider", root()); // a menu
    manager().addDown(&home, server.address("player"), kUserId, true);
    manager().addDown(&table, server.address("player"), kUserId, false);
    manager().addDown(slider, server.address("player"), kUserId, true);
    EXPECT_EQ(manager().pendingCount(), 3u);

    ASSERT_TRUE(wait_for_responses(1));
    manager().upTime(1.0f / 60.0f);
    EXPECT_EQ(server.requests(), 1) << "one download for all three";
    EXPECT_EQ(manager().pendingCount(), 0u);
    EXPECT_EQ(home.content_size(), engine::Size(132, 66));
    EXPECT_FLOAT_EQ(home.content_size().width * home.scale_x(), 40.0f) << "kept its shown size";
    EXPECT_EQ(table.content_size(), engine::Size(132, 66));
    EXPECT_FLOAT_EQ(table.scale_x(), 1.0f) << "asked without keeping the size";
    std::string cached = engine::Files::shared().writable_directory() +
                         ImagicDownManager::cacheName(server.address("player"), kUserId) + ".png";
    EXPECT_TRUE(engine::Files::shared().exists(cached));

    // A later request for the same player comes from the file at once.
    auto& again = as<engine::Sprite>(WidgetManager::Instance().createWidget("Imagic", root()));
    manager().addDown(&again, server.address("player"), kUserId, false);
    EXPECT_EQ(again.content_size(), engine::Size(132, 66));
    EXPECT_EQ(manager().pendingCount(), 0u);
    EXPECT_EQ(server.requests(), 1);
}

TEST_F(HeadImages, a_node_that_is_neither_sprite_nor_menu_gets_no_download)
{
    HeadImageServer server(m_png);
    engine::Node* text = WidgetManager::Instance().createWidget("Txt", root());
    manager().addDown(text, server.address("someone"), kUserId, true);
    EXPECT_EQ(manager().pendingCount(), 0u);
    EXPECT_TRUE(log().contains("addDown"));
    EXPECT_EQ(server.requests(), 0);
}
