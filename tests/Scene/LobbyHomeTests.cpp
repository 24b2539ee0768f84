// The home screen after a sign-in: the notices band, the player card, profile changes, the
// remote configuration, the news pages, log-out, and the small screens it opens.

#include "tests/Scene/LobbyFixture.h"

#include "Bridge/NativeRegistry.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"
#include "Scene/EffectScence.h"
#include "Scene/KQHomeScence.h"
#include "Scene/KQNewsScence.h"
#include "Scene/KQSelectServerScence.h"
#include "Scene/KQSetScence.h"
#include "Scene/NoticeMsg.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using lobbytest::joined;

// Open id of the stub's "player1" identity. Tests that store an account before the sign-in use
// this id, so the button sign-in lands on that same account.
constexpr const char* kPlayer1 = "oKQMJ0000000000000000000001";

// Adds to the lobby fixture what the home cases share: the two accessors, a look into the server's
// store, and a sign-in that waits for the answers coming after it. The accessors ask for the
// instance on each call, so they can be used once launch() has run its first frame.
class HomeTest : public lobbytest::LobbyTest {
protected:
    KQHomeScence& home() { return *KQHomeScence::pInstance(); }
    std::string speaker_text() { return WidgetFun::getText(&home(), "SysSpeakerTxt"); }

    // Reads the player's account straight from the server's store, past the client. Empty when the
    // lookup fails or no such account exists. Callers dereference the result, so the player must
    // have signed in before.
    std::optional<kqsrv::Account> account()
    {
        // The logon record keeps 31 bytes of the account name.
        auto found = store->find_account(weixin_account::account_name(kPlayer1).substr(0, 31));
        // EXPECT, not ASSERT: a fatal check returns without a value and does not compile in a
        // function that returns one.
        EXPECT_FALSE(found.is_error());
        return found.is_error() ? std::nullopt : found.value();
    }

    // Signed in through the stub with every answer of the sign-in in (notices, profile).
    void signed_in()
    {
        // The server has to run before launch(), which points the script values at its port. A
        // failed ASSERT in this helper ends the helper, not the test that called it.
        start_reference_server();
        start_wechat("player1");
        launch();
        sign_in_by_button();
        // The sign-in counts as complete before the follow-up answers are in. A mission that is
        // not alive may also not have started, so the notices and the address must be there as
        // well. Cases that later wait on isAlive() then see their own request and not one left
        // from the sign-in.
        ASSERT_TRUE(frames_until([&] {
            return !home().getSpeakerTexts().empty() && !UserInfo::Instance().getUserIP().empty()
                && !home().getPublicNoticMission().isAlive() && !home().getIndividualMission().isAlive()
                && !UserInfo::Instance().getIndividualMission().isAlive();
        }));
    }
};

TEST_F(HomeTest, the_notices_rotate_in_order_one_after_the_other_has_scrolled_through)
{
    launch();
    // Handed to the screen directly, as if a server had answered, so no server is started. "|"
    // separates the notices.
    home().onGPPublicNoticeResult("KQ_QF_NOTICE", 0, "first|second|third");
    std::vector<std::string> shown { speaker_text() };
    // A short notice stays 6 s between sliding in and out (7.2 s a turn); one frame at a time.
    for (int turn = 0; turn < 3; ++turn) {
        // At most 450 frames, against 432 for a turn of 7.2 s at 60 frames a second. Stopping at
        // the frame where the text changes starts each turn's count at its beginning. If the text
        // never changes, the same notice is recorded twice and the comparison below fails. The
        // fourth entry shows that the band wraps round to "first".
        for (int frame = 0; frame < 60 * 7.5 && speaker_text() == shown.back(); ++frame)
            driver().run_frames(1, 1.0f / 60.0f);
        shown.push_back(speaker_text());
    }
    EXPECT_EQ(shown, (std::vector<std::string> { "first", "second", "third", "first" }));

    struct Case {
        const char* text;
        std::vector<std::string> queue; // next first
    };
    // The notice going on screen is taken from the front and put at the back, so the queue starts
    // with the one that follows. For "a|", "a" is shown first, which leaves the empty notice next
    // and "a" behind it.
    const Case cases[] = {
        { "a|", { "", "a" } }, // a trailing "|" is an empty last notice
        { "solo", { "solo" } }, { "", {} }, // empties the band's texts
    };
    for (const Case& c : cases) {
        home().onGPPublicNoticeResult("KQ_QF_NOTICE", 0, c.text);
        const auto& queue = home().getSpeakerTexts();
        EXPECT_EQ(std::vector<std::string>(queue.begin(), queue.end()), c.queue) << c.text;
    }
    // With nothing left the band stops after the text on screen has gone.
    driver().run_for(8.0f);
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&home(), "SysSpeakerTxt"));
    // The log is kept from the fixture's construction, so this covers set-up and launch as well as
    // the steps above.
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

TEST_F(HomeTest, the_download_address_changes_only_with_a_found_answer)
{
    launch();
    const std::string before = ScriptData<std::string>("KQ_QF_DOWN_URL").Value();
    // The second argument is the result of the query: with 1 the text is dropped, with 0 it is
    // stored under the key it was asked for.
    home().onGPPublicNoticeResult("KQ_QF_DOWN_URL", 1, "http://elsewhere.example/x");
    EXPECT_EQ(ScriptData<std::string>("KQ_QF_DOWN_URL").Value(), before);
    home().onGPPublicNoticeResult("KQ_QF_DOWN_URL", 0, "http://127.0.0.1:9/new");
    EXPECT_EQ(ScriptData<std::string>("KQ_QF_DOWN_URL").Value(), "http://127.0.0.1:9/new");
}

TEST_F(HomeTest, after_sign_in_the_server_notices_and_configuration_replace_the_packs_values)
{
    const std::string packed = "http://127.0.0.1:18480/download";
    start_reference_server();
    start_wechat("player1");
    launch();
    // Pins the starting value. The wait below looks for a change from it and would end at once if
    // the pack held another address.
    ASSERT_EQ(ScriptData<std::string>("DownUrl").Value(), packed);
    sign_in_by_button();
    ASSERT_TRUE(frames_until([&] { return ScriptData<std::string>("DownUrl").Value() != packed; }));
    // config/notices.json of the reference deployment.
    EXPECT_EQ(ScriptData<std::string>("DownUrl").Value(), "http://127.0.0.1:18480/kqmj/download");
    // The notices come by a request of their own, which may still be running when the
    // configuration has arrived.
    ASSERT_TRUE(frames_until([&] { return !home().getPublicNoticMission().isAlive(); }));
    EXPECT_EQ(ScriptData<std::string>("KQ_QF_DOWN_URL").Value(), "http://127.0.0.1:18480/kqmj/download");
    const auto& queue = home().getSpeakerTexts();
    // The greeting is on screen and therefore already at the back, with the other notice next.
    EXPECT_EQ(std::vector<std::string>(queue.begin(), queue.end()),
        (std::vector<std::string> { "文明游戏，请勿赌博。", "欢迎来到红中麻将，祝您游戏愉快！" }));
    EXPECT_EQ(speaker_text(), "欢迎来到红中麻将，祝您游戏愉快！");

    // Sharing invites with the download address the server named.
    tap(&home(), "Button_Share");
    std::string shared;
    // The share is read from the file it leaves in the writable folder. The loop keeps the last
    // file visited, in no particular order, so it counts on the single tap above having left a
    // single file.
    for (const auto& entry :
        std::filesystem::directory_iterator(engine::Files::shared().writable_directory() + "shares/")) {
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        shared = text.str();
    }
    // The quotes belong to the search: they make it match the whole value and not the start of a
    // longer address.
    EXPECT_NE(shared.find("\"http://127.0.0.1:18480/kqmj/download\""), std::string::npos) << shared;
    EXPECT_NE(shared.find("红中麻将"), std::string::npos) << shared;
}

TEST_F(HomeTest, the_player_card_shows_the_address_and_location_and_sends_a_new_nickname)
{
    start_reference_server();
    // The location an earlier run's device reported.
    const std::uint32_t id = sign_in(kPlayer1, "长沙麻将王");
    kqsrv::ProfileChange where;
    where.location = "28.19:112.97";
    ASSERT_FALSE(store->change_profile(id, where).is_error());
    // The global user record outlives a sign-in. Emptying it before the launch means that what the
    // card shows has to come from the sign-in below.
    CGlobalUserInfo::GetInstance()->ResetUserData();
    start_wechat("player1");
    launch();
    sign_in_by_button();

    // Opened at once: the profile asked for after the sign-in fills in the rest when it comes.
    tap(&home(), "Button_HomeHead");
    engine::Node* card = WidgetFun::getChildWidget(&home(), "PlayerInfoNode");
    EXPECT_TRUE(card->is_visible());
    EXPECT_EQ(WidgetFun::getText(card, "PopName"), "长沙麻将王");
    EXPECT_TRUE(frames_until([&] {
        // The address is the one the server sees the client come from, which is loopback here.
        return WidgetFun::getText(card, "PopIP") == "127.0.0.1" && WidgetFun::getText(card, "PopGPS") == "28.19:112.97";
    })) << WidgetFun::getText(card, "PopIP")
        << " " << WidgetFun::getText(card, "PopGPS");

    // Eight characters of three UTF-8 bytes each. The cut counts characters, so six of them
    // remain, 18 bytes, and none is split.
    WidgetFun::setEditeText(card, "PopNameEdit", "新的名字很长很长");
    tap(card, "Button_PopModifyName");
    // First the store, to prove that the server took the name, then the label on home, which
    // follows once the client has the answer.
    ASSERT_TRUE(frames_until([&] { return account()->nickname == "新的名字很长"; })) << "cut to 6 characters";
    ASSERT_TRUE(frames_until([&] { return WidgetFun::getText(&home(), "HomeName") == "新的名字很长"; }));

    // An empty name is not sent.
    tap(card, "Button_PopModifyName");
    driver().run_frames(10);
    EXPECT_EQ(WidgetFun::getText(NoticeMsg::pInstance(), "TopMsg"), "请输入新昵称");
    EXPECT_FALSE(UserInfo::Instance().getIndividualMission().isAlive());
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

TEST_F(HomeTest, news_pages_show_the_servers_texts_and_page_two_is_the_packs_own)
{
    signed_in();
    tap(&home(), "Button_XinWen");
    KQNewsScence& news = *KQNewsScence::pInstance();
    ASSERT_TRUE(frames_until([&] { return !news.getPublicNoticMission().isAlive(); }));
    EXPECT_EQ(WidgetFun::getText(&news, "KQ_NEWS_TXT_0"), "新版本上线：红中麻将私人房支持 8 局和 16 局。");

    // Taken before page 2 is opened, so the comparison further down shows that opening it leaves
    // the text alone.
    const std::string packed = WidgetFun::getText(&news, "KQ_NEWS_TXT_2");
    engine::Node* tab2 = nullptr;
    engine::Node* tab3 = nullptr;
    // The tabs share one name; each carries its page in "Idex".
    engine::Node* plane = WidgetFun::getChildWidget(&news, "NewsPlane");
    for (engine::Node* child : plane->get_children()) {
        if (WidgetFun::getWidgetUserInfo(child, "Idex") == "2")
            tab2 = child;
        if (WidgetFun::getWidgetUserInfo(child, "Idex") == "3")
            tab3 = child;
    }
    ASSERT_NE(tab2, nullptr);
    ASSERT_NE(tab3, nullptr);
    // The fixture's tap() finds a widget by its name path, which cannot tell these tabs apart.
    // This one takes the node itself; the extra frame lets the tap take effect.
    auto tap_node = [&](engine::Node* n) {
        const engine::Size size = n->content_size();
        driver().tap(n->convert_to_world_space({ size.width / 2, size.height / 2 }));
        driver().run_frames(1);
    };
    tap_node(tab2);
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&news, "NewsPlane2"));
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&news, "NewsPlane0"));
    EXPECT_FALSE(news.getPublicNoticMission().isAlive()) << "page 2 asks for nothing";
    EXPECT_EQ(WidgetFun::getText(&news, "KQ_NEWS_TXT_2"), packed);

    tap_node(tab3);
    ASSERT_TRUE(frames_until([&] { return !news.getPublicNoticMission().isAlive(); }));
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&news, "NewsPlane3"));
    EXPECT_EQ(WidgetFun::getText(&news, "KQ_NEWS_TXT_3"), "房卡说明：创建私人房间需要消耗房卡。");

    // An answer for a key the screen has no widget for changes nothing there.
    news.onGPPublicNoticeResult("KQ_QF_SHOP", 0, "not news");
    news.onGPPublicNoticeResult("KQ_NEWS_TXT_9", 0, "not a page");
    EXPECT_EQ(WidgetFun::getText(&news, "KQ_NEWS_TXT_3"), "房卡说明：创建私人房间需要消耗房卡。");
    // Includes the two stray answers above: they must neither change a text nor log a warning.
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

TEST_F(HomeTest, log_out_returns_to_the_logon_screen_and_forgets_the_wechat_token)
{
    signed_in();
    // Without a stored token to begin with, the last check of this case would pass with nothing
    // forgotten.
    ASSERT_FALSE(engine::Settings::shared().get_string("access_token").empty());
    // The log-out button sits on the player card, and tap() insists on a visible widget, so the
    // card is opened first.
    tap(&home(), "Button_HomeHead");
    tap(&home(), "PlayerInfoNode:Button_ExitLogon");
    EXPECT_TRUE(KQLogonScence::pInstance()->is_visible());
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&home(), "HomeScencePlane"));
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&home(), "PlayerInfoNode"));
    EXPECT_TRUE(engine::Settings::shared().get_string("access_token").empty());
}

TEST_F(HomeTest, settings_open_at_seventy_percent_and_store_the_sliders_on_close)
{
    launch();
    // Shows home without a sign-in; the settings need no server.
    KQScenceManager::pInstance()->InHomeScence();
    // Drops the volume calls made during the launch, so last_volume() sees those made by opening
    // the panel.
    audio->clear_events();
    tap(&home(), "Button_GameSet");
    engine::Node* panel = WidgetFun::getChildWidget(&home(), "GameSetPlane");
    ASSERT_TRUE(panel->is_visible());
    auto* effects = dynamic_cast<SliderMenu*>(WidgetFun::getChildWidget(panel, "SetBarSider1"));
    auto* music = dynamic_cast<SliderMenu*>(WidgetFun::getChildWidget(panel, "SetBarSider2"));
    ASSERT_NE(effects, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_FLOAT_EQ(effects->getValue(), 70.0f);
    EXPECT_FLOAT_EQ(music->getValue(), 70.0f);
    auto last_volume = [&](engine::RecordingAudioEngine::Call call) {
        // -1 stands for "no such call" and cannot be mistaken for a real volume, not even for
        // silence.
        auto events = audio->events_of(call);
        return events.empty() ? -1.0f : events.back().volume;
    };
    EXPECT_FLOAT_EQ(last_volume(engine::RecordingAudioEngine::Call::SetEffectsVolume), 0.7f);
    EXPECT_FLOAT_EQ(last_volume(engine::RecordingAudioEngine::Call::SetBackgroundMusicVolume), 0.7f);

    music->setActValue(25.0f);
    tap(panel, "Button_HideSet");
    EXPECT_FALSE(panel->is_visible());
    // The sliders run to 100, while the stored values and the engine's volumes are fractions: 25
    // becomes 0.25, and the untouched effects slider keeps 0.7. The default of -1 exposes a key
    // that was not written.
    EXPECT_FLOAT_EQ(engine::Settings::shared().get_float("SetBar1", -1.0f), 0.7f);
    EXPECT_FLOAT_EQ(engine::Settings::shared().get_float("SetBar2", -1.0f), 0.25f);
}

TEST_F(HomeTest, a_region_choice_becomes_the_share_title_word)
{
    launch();
    KQScenceManager::pInstance()->InHomeScence();
    tap(&home(), "Button_ShowSelectServer");
    KQSelectServerScence& select = *KQSelectServerScence::pInstance();
    engine::Node* plane = WidgetFun::getChildWidget(&select, "SelectServerPlane");
    ASSERT_TRUE(plane->is_visible());
    // The regions are told apart by their "Qu" entry. If none matched, nothing would be tapped and
    // the panel would still be open at the end.
    for (engine::Node* child : plane->get_children()) {
        if (WidgetFun::getWidgetUserInfo(child, "Qu") != "岳阳")
            continue;
        const engine::Size size = child->content_size();
        driver().tap(child->convert_to_world_space({ size.width / 2, size.height / 2 }));
        driver().run_frames(1);
    }
    EXPECT_EQ(ScriptData<std::string>("HZWeiXinSharTitleQu").Value(), "岳阳");
    EXPECT_FALSE(plane->is_visible());
}

TEST_F(HomeTest, a_second_top_message_replaces_the_first_and_slides_again)
{
    launch();
    NoticeMsg& notice = *NoticeMsg::pInstance();
    notice.ShowTopMsg("第一条");
    driver().run_for(1.5f);
    notice.ShowTopMsg("第二条");
    EXPECT_EQ(WidgetFun::getText(&notice, "TopMsg"), "第二条");
    // The first would have gone 2.5 s after it came; the second stays its own 2.5 s.
    driver().run_for(1.8f);
    // 3.3 s after the first message and 1.8 s after the second: a timer left over from the first
    // would have hidden the band 0.8 s ago. One more second makes 2.8 s, past the second's own 2.5
    // s.
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&notice, "TopNoticeMsgBack"));
    driver().run_for(1.0f);
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&notice, "TopNoticeMsgBack"));
}

TEST_F(HomeTest, a_long_wechat_nickname_becomes_its_first_six_characters_on_the_server)
{
    start_reference_server();
    start_wechat("player3"); // "Bird Caller"
    launch();
    sign_in_by_button();
    // Looked up by the shortened name, as in account(), because this identity has an open id of
    // its own.
    auto found = store->find_account(weixin_account::account_name("oKQMJ30000000000000000000003").substr(0, 31));
    ASSERT_FALSE(found.is_error());
    ASSERT_TRUE(found.value().has_value());
    // The space counts as a character: "Bird" and the space are five, "C" is the sixth.
    EXPECT_EQ(found.value()->nickname, "Bird C");
    EXPECT_EQ(WidgetFun::getText(&home(), "HomeName"), "Bird C");
}

// The logon request keeps only the first 31 bytes of "WeiXin" + open id, so identities whose
// open ids differ only further on would all sign in as one player.
TEST(ShippedIdentities, each_signs_in_as_a_player_of_its_own)
{
    auto config = kqsrv::OAuthStubConfig::load(StubFixture::shipped_config());
    ASSERT_FALSE(config.is_error()) << config.error().message;
    std::set<std::string> accounts;
    for (const auto& identity : config.value().identities) {
        // "WeiXin" takes 6 of the 31 bytes, so two open ids have to differ within their first 25
        // characters.
        const CMD_GP_LogonAccounts request = weixin_account::logon_request(identity.openid, "x");
        // strnlen stops at the end of the field, so a name that fills it without a terminator is
        // still read within bounds.
        accounts.insert(std::string(request.accounts, strnlen(request.accounts, sizeof request.accounts)));
    }
    EXPECT_GE(config.value().identities.size(), 4u);
    // The set merges equal names, so equal sizes mean that no two identities share an account. The
    // minimum above keeps an empty list from passing.
    EXPECT_EQ(accounts.size(), config.value().identities.size());
}

TEST_F(HomeTest, a_newer_server_version_opens_the_download_page_after_sign_in_and_on_return)
{
    // The deployment's configuration with a newer version announced.
    const std::filesystem::path config_dir = folder / "config";
    // The server gets a copy in the test's own folder, so rewriting notices.json leaves the
    // shipped configuration untouched.
    std::filesystem::copy(deployment_config(), config_dir, std::filesystem::copy_options::recursive);
    {
        // The stream is a temporary: it is closed at the end of this statement, so the file is
        // complete before the server starts and reads it.
        std::ofstream(config_dir / "notices.json", std::ios::trunc)
            << R"({ "notices": { "GameScriptNotic": { "ServerVersion": "1.1.0", "DownUrl": "https://127.0.0.1:9/new" },
                                 "KQ_QF_NOTICE": "Hello" } })";
    }
    start_reference_server(config_dir);
    start_wechat("player1");
    std::vector<std::string> opened;
    // Records each address handed to the native web view, in order, so the case can count how
    // often the page was opened.
    NativeRegistry::shared().register_method("showWebView", "(Ljava/lang/String;)V", [&](const NativeArgs& args) {
        opened.push_back(NativeRegistry::text_arg(args, 0));
        return std::string();
    });
    launch();
    EXPECT_TRUE(opened.empty()) << "versions are only compared once the configuration came";
    sign_in_by_button();
    ASSERT_TRUE(frames_until([&] { return !opened.empty(); }));
    EXPECT_EQ(opened, std::vector<std::string> { "https://127.0.0.1:9/new" });

    m_app.did_enter_background();
    m_app.will_enter_foreground();
    // No frame runs after the return to the foreground, so the second opening has to happen within
    // that call, without waiting for a new answer.
    EXPECT_EQ(opened.size(), 2u) << "the check runs again with the values already set";
}

TEST_F(HomeTest, notices_the_waiting_sign_and_the_gold_shower_go_away_by_themselves)
{
    launch();
    NoticeMsg& notice = *NoticeMsg::pInstance();
    notice.ShowNoticeMsg("房卡不足");
    driver().run_frames(1);
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&notice, "NoticeMsg1"));
    EXPECT_EQ(WidgetFun::getText(&notice, "NoticeMsg2"), "房卡不足");
    notice.showWait(1.0f);
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&notice, "WaitePlane"));
    // The waiting sign had 1 s and is gone after 1.2 s. The notice lasts 4 s in all and is still
    // up; the 3 s that follow bring it to 4.2 s.
    driver().run_for(1.2f);
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&notice, "WaitePlane"));
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&notice, "NoticeMsgBack"));
    driver().run_for(3.0f); // 0.5 in, 3 on screen, 0.5 out
    for (const char* name : { "NoticeMsgBack", "NoticeMsg1", "NoticeMsg2" })
        EXPECT_FALSE(WidgetFun::isWidgetVisble(&notice, name)) << name;

    EffectScence& effects = *EffectScence::pInstance();
    // The shower is one child node that removes itself, so the count has to rise by one and then
    // fall back to where it was.
    const std::size_t before = effects.get_children().size();
    effects.ShowGoldEffect();
    EXPECT_EQ(effects.get_children().size(), before + 1);
    driver().run_for(2.0f);
    EXPECT_EQ(effects.get_children().size(), before);
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

} // namespace
