// Head images: one download per file, one response decoded per frame, a file cache, and
// entries that give up after 20 s; against the stub's head images over loopback.

#include "BridgeTestSupport.h"
#include "LocalWebServer.h"
#include "tests/server/oauth/StubFixture.h"

#include "GameLib/GameNet/ImagicDownManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/media/Image.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Node.h"

#include <filesystem>
#include <map>

namespace fs = std::filesystem;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
const std::string kOpenId = "oKQMJ0000000000000000000001";

// One call of the texture hook. Only the width is kept, 0 for a null texture, since it tells a
// 132-pixel download from a 20-pixel file.
struct SetCall {
    engine::Node* node;
    int texture_width;
    std::string file;
    bool same_size;
};

// Runs the manager against the OAuth stub with hooks of its own: kinds tells the manager what each
// node is, calls records what it would have shown. A download is shown only once a test calls
// frame(), so the state between arrival and display can be checked.
class HeadImages : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        ASSERT_TRUE(stub.start());
        engine::TextureCache::shared().clear();
        manager().clear();
        manager().setNodeHooks({
            [this](engine::Node* node) {
                auto it = kinds.find(node);
                return it == kinds.end() ? ImagicNodeKind::Other : it->second;
            },
            [this](engine::Node* node, engine::Texture* texture, const std::string& file, bool same_size) {
                calls.push_back({ node, texture ? texture->pixels_wide() : 0, file, same_size });
            },
        });
    }

    void TearDown() override
    {
        // The hooks capture this fixture, so they are taken out before it is destroyed. Clearing
        // first drops the pending entries, which hold references to the nodes.
        manager().clear();
        manager().setNodeHooks({});
        BridgeTest::TearDown();
        engine::TextureCache::shared().clear();
        // The test's own references go first, then the drain gives up those of the autorelease
        // pool.
        nodes.clear();
        engine::ReleasePool::current().drain();
    }

    static ImagicDownManager& manager() { return ImagicDownManager::Instance(); }

    // The returned pointer is borrowed: nodes holds a reference until TearDown. With the pool's
    // reference from create(), a fresh node stands at 2, the base for the counts in the tests.
    engine::Node* node(ImagicNodeKind kind)
    {
        engine::Node* n = engine::Node::create();
        nodes.emplace_back(n);
        kinds[n] = kind;
        return n;
    }

    std::string head_url(const std::string& openid = kOpenId, const std::string& size = "0") const
    {
        return stub.http_root() + "/headimg/" + openid + "/" + size;
    }

    // Waits until `count` responses wait for the next frames (the transfers are threads).
    bool wait_for_responses(std::size_t count)
    {
        return pump_until([&] { return manager().responseCount() >= count; });
    }

    static void frame() { engine::Scheduler::main().tick(kFrame); }

    StubFixture stub;
    std::map<engine::Node*, ImagicNodeKind> kinds;
    std::vector<engine::RefPtr<engine::Node>> nodes;
    std::vector<SetCall> calls;
};

TEST(HeadImageNames, the_cache_name_and_the_132_pixel_address)
{
    // The name is the number, the word Idex and the sum of the address bytes: a is 97 and b is 98,
    // which gives 195.
    EXPECT_EQ(ImagicDownManager::cacheName("ab", 7), "7Idex195");
    EXPECT_EQ(ImagicDownManager::cacheName("", -3), "-3Idex0");
    EXPECT_EQ(ImagicDownManager::cacheName("\xff", 1), "1Idex255") << "bytes count as unsigned";
    struct Case {
        const char* url;
        const char* rewritten;
    };
    // Only the last /0 the search finds becomes /132. In /0/b/0 the matches start at offsets 0 and
    // 4, so the second is rewritten; in /0b/0 the second starts at 3, a search resumed at 4 passes
    // it by, and the first is rewritten. What follows the match is kept, so /00 gives /1320.
    for (Case c : {
             Case { "http://wx.qlogo.cn/mmopen/abc/0", "http://wx.qlogo.cn/mmopen/abc/132" },
             Case { "http://h/a/0/b/0", "http://h/a/0/b/132" },
             Case { "http://h/a/0b/0", "http://h/a/132b/0" }, // the search resumes 4 past a match
             Case { "http://h/x/00", "http://h/x/1320" },
             Case { "http://h/x/46", "http://h/x/46" },
             Case { "", "" },
             Case { "/0", "/132" },
         })
        EXPECT_EQ(ImagicDownManager::rewriteAddress(c.url), c.rewritten) << c.url;
}

// Four requests for one address and number become three entries but one transfer. When its
// response is decoded, each waiting sprite gets its own hook call, in the order of asking and with
// the same_size it asked for.
TEST_F(HeadImages, two_widgets_waiting_for_one_image_share_one_download)
{
    engine::Node* home = node(ImagicNodeKind::Sprite);
    engine::Node* table = node(ImagicNodeKind::Sprite);
    engine::Node* menu = node(ImagicNodeKind::Menu);
    manager().addDown(home, head_url(), 42, true);
    manager().addDown(table, head_url(), 42, false);
    manager().addDown(menu, head_url(), 42, true);
    manager().addDown(home, head_url(), 42, true); // the same widget again waits once
    EXPECT_EQ(manager().pendingCount(), 3u);
    EXPECT_EQ(home->reference_count(), 3u) << "the test, the autorelease pool and the pending entry";

    ASSERT_TRUE(wait_for_responses(1));
    EXPECT_TRUE(calls.empty()) << "nothing is decoded before the frame";
    frame();

    // The file is named after the address as given, ending in /0, although the transfer asks for
    // /132.
    std::string file = writable() + ImagicDownManager::cacheName(head_url(), 42) + ".png";
    ASSERT_EQ(calls.size(), 2u) << "both sprites; the menu is only kept alive";
    EXPECT_EQ(calls[0].node, home);
    EXPECT_TRUE(calls[0].same_size);
    EXPECT_EQ(calls[1].node, table);
    EXPECT_FALSE(calls[1].same_size);
    for (const auto& call : calls) {
        EXPECT_EQ(call.file, file);
        EXPECT_EQ(call.texture_width, 132) << "the 132-pixel image was asked for";
    }
    EXPECT_EQ(stub.server->request_count("/headimg/" + kOpenId + "/132"), 1u);
    EXPECT_EQ(stub.server->request_count("/headimg/" + kOpenId + "/0"), 0u);
    EXPECT_EQ(manager().pendingCount(), 0u);
    EXPECT_EQ(home->reference_count(), 2u);

    auto saved = engine::load_image(file);
    ASSERT_FALSE(saved.is_error());
    EXPECT_EQ(saved.value().width, 132);
}

// With the file already there, addDown calls the hook itself: no frame runs here. The width of 20
// shows that the picture came from disk, as a download would be 132 wide.
TEST_F(HeadImages, an_image_on_disk_is_set_without_a_download)
{
    std::string name = ImagicDownManager::cacheName(head_url(), 5);
    ASSERT_FALSE(engine::save_png(engine::Image(20, 20, { 255, 0, 0, 255 }), writable() + name + ".png").is_error());
    engine::Node* sprite = node(ImagicNodeKind::Sprite);
    manager().addDown(sprite, head_url(), 5, true);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].texture_width, 20);
    EXPECT_EQ(calls[0].file, writable() + name + ".png");
    EXPECT_EQ(manager().pendingCount(), 0u);
    EXPECT_EQ(HttpClientEx::getInstance()->pendingCount(), 0u);
    EXPECT_EQ(stub.server->request_count("/headimg/"), 0u);
}

// The response uses up its entry even though decoding fails, so the sprite is not held until the
// 20 s limit, as it is after a failed transfer.
TEST_F(HeadImages, a_body_that_is_not_an_image_saves_and_shows_nothing)
{
    engine::Node* sprite = node(ImagicNodeKind::Sprite);
    std::string url = stub.http_root() + "/sns/userinfo?access_token=none&openid=none"; // JSON, not PNG
    manager().addDown(sprite, url, 9, true);
    ASSERT_TRUE(wait_for_responses(1));
    frame();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(manager().pendingCount(), 0u) << "the entries are done with";
    EXPECT_FALSE(fs::exists(writable() + ImagicDownManager::cacheName(url, 9) + ".png"));
}

// Two responses are ready at once, yet each frame takes one. Either may arrive first, so only the
// counts are checked.
TEST_F(HeadImages, at_most_one_response_is_decoded_per_frame)
{
    engine::Node* a = node(ImagicNodeKind::Sprite);
    engine::Node* b = node(ImagicNodeKind::Sprite);
    manager().addDown(a, head_url("oKQMJ20000000000000000000002"), 2, true);
    manager().addDown(b, head_url("oKQMJ30000000000000000000003"), 3, true);
    ASSERT_TRUE(wait_for_responses(2));
    frame();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(manager().pendingCount(), 1u);
    frame();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(manager().pendingCount(), 0u);
}

TEST_F(HeadImages, responses_are_matched_by_the_exact_address)
{
    // One address is a prefix of the other: the first answer must not satisfy both.
    engine::Node* a = node(ImagicNodeKind::Sprite);
    engine::Node* b = node(ImagicNodeKind::Sprite);
    // Neither address holds a /0, so both are requested unchanged. The suffix ?v=2 adds 63 + 118 +
    // 61 + 50 = 292 to the byte sum, which is why the two file names differ under the same number
    // 1.
    manager().addDown(a, head_url(kOpenId, "132"), 1, true);
    manager().addDown(b, head_url(kOpenId, "132") + "?v=2", 1, true);
    ASSERT_TRUE(wait_for_responses(2));
    frame();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(manager().pendingCount(), 1u);
    frame();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NE(calls[0].node, calls[1].node);
    EXPECT_NE(calls[0].file, calls[1].file);
}

TEST_F(HeadImages, a_download_that_never_answers_is_dropped_after_twenty_seconds)
{
    SilentPort silent;
    engine::Node* sprite = node(ImagicNodeKind::Sprite);
    manager().addDown(sprite, "http://127.0.0.1:" + std::to_string(silent.port()) + "/head/0", 1, true);
    EXPECT_EQ(sprite->reference_count(), 3u);
    // Time passes through the tick argument, not the wall clock: twenty steps of 1.0 make exactly
    // 20, since these values are exact in float, and the 0.25 below tips the age over the limit.
    for (int i = 0; i < 20; ++i)
        engine::Scheduler::main().tick(1.0f);
    EXPECT_EQ(manager().pendingCount(), 1u) << "20.0 s is not yet older than 20 s";
    engine::Scheduler::main().tick(0.25f);
    EXPECT_EQ(manager().pendingCount(), 0u);
    EXPECT_EQ(sprite->reference_count(), 2u) << "the widget is let go";
    EXPECT_TRUE(calls.empty());
}

// A refused connection still queues a response. The frame consumes it without touching the entry,
// which then stays until a tick takes its age past 20 s.
TEST_F(HeadImages, a_failed_download_leaves_its_entries_to_expire)
{
    engine::Node* sprite = node(ImagicNodeKind::Sprite);
    manager().addDown(sprite, "http://127.0.0.1:" + std::to_string(refused_port()) + "/head/0", 1, true);
    ASSERT_TRUE(wait_for_responses(1));
    frame();
    EXPECT_EQ(manager().responseCount(), 0u);
    EXPECT_EQ(manager().pendingCount(), 1u);
    engine::Scheduler::main().tick(21.0f);
    EXPECT_EQ(manager().pendingCount(), 0u);
    EXPECT_TRUE(calls.empty());
}

// A node of kind Other and a null node each log a line naming addDown; an empty address stops
// without one. None of the three leaves an entry or a transfer behind.
TEST_F(HeadImages, refused_requests_start_no_download)
{
    engine::LogCapture log;
    manager().addDown(node(ImagicNodeKind::Other), head_url(), 1, true);
    EXPECT_EQ(log.count("addDown"), 1u);
    manager().addDown(nullptr, head_url(), 1, true);
    EXPECT_EQ(log.count("addDown"), 2u);
    manager().addDown(node(ImagicNodeKind::Sprite), "", 1, true);
    EXPECT_EQ(log.count("addDown"), 2u) << "an empty address does nothing at all";
    EXPECT_EQ(manager().pendingCount(), 0u);
    EXPECT_EQ(HttpClientEx::getInstance()->pendingCount(), 0u);

    // A scheme other than http(s) gets a failed response and no file.
    engine::Node* sprite = node(ImagicNodeKind::Sprite);
    manager().addDown(sprite, "file:///etc/passwd", 1, true);
    ASSERT_TRUE(wait_for_responses(1));
    frame();
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(fs::exists(writable() + ImagicDownManager::cacheName("file:///etc/passwd", 1) + ".png"));
}

// default.png is found in the head folder under a search path; 9Idex77.png lies directly in the
// writable folder and is found in spite of the some/where in front. The widths 3 and 4 tell the
// files apart.
TEST_F(HeadImages, the_download_texture_is_found_where_images_live)
{
    std::string pack = folder() + "pack/";
    fs::create_directories(pack + "head");
    ASSERT_FALSE(engine::save_png(engine::Image(3, 3), pack + "head/default.png").is_error());
    ASSERT_FALSE(engine::save_png(engine::Image(4, 4), writable() + "9Idex77.png").is_error());
    engine::Files::shared().set_search_paths({ pack });
    ASSERT_NE(manager().getDownTexture("default.png"), nullptr);
    EXPECT_EQ(manager().getDownTexture("default.png")->pixels_wide(), 3);
    ASSERT_NE(manager().getDownTexture("some/where/9Idex77.png"), nullptr);
    EXPECT_EQ(manager().getDownTexture("some/where/9Idex77.png")->pixels_wide(), 4);
    EXPECT_EQ(manager().getDownTexture("missing.png"), nullptr);
    EXPECT_EQ(manager().getDownTexture(""), nullptr);
    // The search paths belong to the shared Files object and would otherwise carry over into later
    // tests.
    engine::Files::shared().set_search_paths({});
}

} // namespace
