// Every lobby screen as a player opens it from home, and what the screens draw.
//
// The rendered-screen cases compare frames with small stored pictures (tests/Scene/screens),
// scaled down and compared per pixel with a tolerance, so text rendering details do not matter
// but a missing panel, a moved button or a wrong colour does. KQMJ_SCREEN_DIR=<folder> writes
// every frame the cases look at there (full size), to look at them;
// KQMJ_UPDATE_SCREENS=1 rewrites the stored pictures.

#include "tests/Scene/LobbyFixture.h"

#include "GameLib/Platform/PFKernel/WeiXinAccount.h"
#include "Scene/KQGameRecord.h"
#include "Scene/KQHelpScence.h"
#include "Scene/KQHomeScence.h"
#include "Scene/KQLogonScence.h"
#include "Scene/KQNewsScence.h"
#include "Scene/KQSelectServerScence.h"
#include "Scene/PopScence.h"

#include "engine/nodes/ui/ListView.h"

#include <cstdlib>
#include <filesystem>

namespace {

using lobbytest::joined;

constexpr int kSmallWidth = 160;
constexpr int kSmallHeight = 90;

// The frame scaled down by averaging 8 x 8 blocks.
engine::Image shrink(const engine::Image& image)
{
    engine::Image small(kSmallWidth, kSmallHeight);
    const int bx = image.width / kSmallWidth;
    const int by = image.height / kSmallHeight;
    for (int y = 0; y < kSmallHeight; ++y) {
        for (int x = 0; x < kSmallWidth; ++x) {
            int sum[4] = { 0, 0, 0, 0 };
            for (int dy = 0; dy < by; ++dy) {
                for (int dx = 0; dx < bx; ++dx) {
                    engine::Color4B c = image.pixel(x * bx + dx, y * by + dy);
                    sum[0] += c.r;
                    sum[1] += c.g;
                    sum[2] += c.b;
                    sum[3] += c.a;
                }
            }
            const int n = bx * by;
            small.set_pixel(x, y,
                { static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
                    static_cast<std::uint8_t>(sum[2] / n), static_cast<std::uint8_t>(sum[3] / n) });
        }
    }
    return small;
}

class LobbyScreens : public lobbytest::LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        start_reference_server();
        start_wechat("player1");
        launch();
    }

    KQHomeScence& home() { return *KQHomeScence::pInstance(); }

    void sign_in_and_settle()
    {
        tap(KQLogonScence::pInstance(), "Button_WeiXinLogon");
        ASSERT_TRUE(frames_until([&] { return KQLogonScence::pInstance()->getSignIn().finished(); }));
        ASSERT_TRUE(WidgetFun::isWidgetVisble(&home(), "HomeScencePlane"));
        // The notices, the profile and the head image arrive; the band's first notice settles.
        ASSERT_TRUE(frames_until(
            [&] { return !home().getSpeakerTexts().empty() && !home().getPublicNoticMission().isAlive(); }));
        // The head image comes from the stub in 132 pixels, the pack's default has 112.
        engine::Sprite* head = dynamic_cast<engine::Sprite*>(WidgetFun::getChildWidget(&home(), "HeadImagic"));
        ASSERT_NE(head, nullptr);
        ASSERT_TRUE(frames_until([&] { return head->texture() && head->texture()->pixels_wide() != 112; }));
        driver().run_for(1.0f);
    }

    // The frame, also written out when asked for.
    engine::Image frame(const std::string& name)
    {
        engine::Image image = capture(name + ".png");
        look_at(name, image);
        return image;
    }
    // A frame of the tour: drawn and written out only when asked for.
    void look(const std::string& name)
    {
        if (std::getenv("KQMJ_SCREEN_DIR"))
            look_at(name, capture(name + ".png"));
    }
    static void look_at(const std::string& name, const engine::Image& image)
    {
        if (const char* dir = std::getenv("KQMJ_SCREEN_DIR")) {
            std::filesystem::create_directories(dir);
            EXPECT_FALSE(engine::save_png(image, std::string(dir) + "/" + name + ".png").is_error());
        }
    }

    // The frame against tests/Scene/screens/<name>.png: at most `tolerance` per channel on
    // average and at most 3 % of the small pixels more than 48 apart.
    void expect_screen(const std::string& name, int tolerance = 12)
    {
        engine::Image small = shrink(frame(name));
        const std::string stored = std::string(KQ_SOURCE_DIR) + "/tests/Scene/screens/" + name + ".png";
        if (std::getenv("KQMJ_UPDATE_SCREENS")) {
            ASSERT_FALSE(engine::save_png(small, stored).is_error());
            return;
        }
        auto loaded = engine::load_image(stored);
        ASSERT_FALSE(loaded.is_error()) << stored;
        const engine::Image& want = loaded.value();
        ASSERT_EQ(want.width, kSmallWidth);
        ASSERT_EQ(want.height, kSmallHeight);
        long total = 0;
        int far = 0;
        for (int y = 0; y < kSmallHeight; ++y) {
            for (int x = 0; x < kSmallWidth; ++x) {
                engine::Color4B a = small.pixel(x, y);
                engine::Color4B b = want.pixel(x, y);
                int d = std::max({ std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b) });
                total += d;
                far += d > 48 ? 1 : 0;
            }
        }
        const double mean = static_cast<double>(total) / (kSmallWidth * kSmallHeight);
        EXPECT_LE(mean, tolerance) << name;
        EXPECT_LE(far, kSmallWidth * kSmallHeight * 3 / 100) << name;
    }
};

TEST_F(LobbyScreens, every_screen_opens_from_home_and_closes_without_a_missing_resource)
{
    sign_in_and_settle();
    look("home");
    struct Case {
        const char* open; // the entry button on home
        engine::Node* screen; // where the panel lives
        const char* panel; // what opens
        const char* close; // the panel's close button
    };
    const Case cases[] = {
        { "Button_XinWen", KQNewsScence::pInstance(), "NewsPlane", "Button_NewsClose" },
        { "Button_zhanji", KQGameRecord::pInstance(), "RecordListPlane", "Button_GameRecordBack" },
        { "Button_wanfa", KQHelpScence::pInstance(), "WanFaNode", "Button_HelpClose" },
        { "Button_GameSet", &home(), "GameSetPlane", "Button_HideSet" },
        { "Button_ShowSelectServer", KQSelectServerScence::pInstance(), "SelectServerPlane",
            "Button_SelectServerClose" },
        { "Button_HomeAddGold", &home(), "BuyPlane", "Button_BuyClose" },
        { "Button_HomeHead", &home(), "PlayerInfoNode", "Button_PopInfoClose" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        tap(&home(), c.open);
        driver().run_for(0.3f);
        EXPECT_TRUE(WidgetFun::isWidgetVisble(c.screen, c.panel));
        look(std::string("open-") + c.panel);
        tap(c.screen, c.close);
        EXPECT_FALSE(WidgetFun::isWidgetVisble(c.screen, c.panel));
        EXPECT_TRUE(WidgetFun::isWidgetVisble(&home(), "HomeScencePlane")) << "back on home";
    }
    // The recording audio engine of the tests plays anything: the pack must have the music.
    EXPECT_TRUE(engine::Files::shared().exists(KQHomeScence::kMusic));
    PopScence::pInstance()->showIPInfo("红中高手", "000042", "127.0.0.1", "");
    look("pop-player-card");
    tap(PopScence::pInstance(), "Button_PopIPClose");
    driver().key(engine::KeyCode::Back);
    driver().run_for(0.3f);
    look("pop-exit-question");
    tap(PopScence::pInstance(), "ACPlane2:Button_PopCancel");
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

TEST_F(LobbyScreens, the_logon_screen_draws_the_backdrop_the_wechat_button_and_the_agreement)
{
    driver().run_frames(2);
    expect_screen("logon");
}

TEST_F(LobbyScreens, the_home_screen_draws_the_player_bar_the_band_and_the_entries)
{
    sign_in_and_settle();
    // The band restarted with a fixed text, settled at rest.
    home().onGPPublicNoticeResult("KQ_QF_NOTICE", 0, "Welcome");
    driver().run_for(1.0f);
    expect_screen("home");
}

TEST_F(LobbyScreens, the_record_list_draws_its_rooms)
{
    // Three rooms of four accounts, the last of them the player's, stored before the sign-in.
    std::vector<std::uint32_t> seats { sign_in("oScreenB"), sign_in("oScreenC"), sign_in("oScreenD"),
        sign_in("oKQMJ0000000000000000000001", "长沙麻将王") };
    CGlobalUserInfo::GetInstance()->ResetUserData();
    const char* names[] = { "红中王", "海底捞月", "Bird", "长沙麻将王" };
    const int totals[3][4] = { { 12, -3, 0, -9 }, { -5, 3, -2, 4 }, { 6, 6, -6, -6 } };
    for (int r = 0; r < 3; ++r) {
        kqsrv::FinishedRoom room;
        room.room_num = 200100 + r;
        room.played.wYear = 2026;
        room.played.wMonth = 3;
        room.played.wDay = static_cast<std::uint16_t>(1 + r);
        room.played.wHour = 21;
        for (int seat = 0; seat < 4; ++seat)
            room.players.push_back({ seats[static_cast<std::size_t>(seat)], names[seat], totals[r][seat] });
        ASSERT_FALSE(store->store_finished_room(room).is_error());
    }
    sign_in_and_settle();
    tap(&home(), "Button_zhanji");
    auto* rooms = WidgetFun::getListViewWidget(KQGameRecord::pInstance(), "RecordList0");
    ASSERT_NE(rooms, nullptr);
    ASSERT_TRUE(frames_until([&] { return rooms->item_count() == 3; }));
    driver().run_frames(2);
    expect_screen("records");
}

} // namespace
