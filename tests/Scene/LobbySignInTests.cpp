// Signing in from the logon screen as a player does: the WeChat button, the OAuth stub, the
// reference logon server, and the home screen that shows who signed in.

#include "tests/Scene/LobbyFixture.h"

#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"
#include "Scene/KQHomeScence.h"
#include "Scene/KQLogonScence.h"
#include "Scene/NoticeMsg.h"

#include "engine/media/Texture.h"
#include "engine/nodes/Sprite.h"

#include <cstdio>

namespace {

using lobbytest::joined;

// The openid a sign-in yields after start_wechat("player1"). The tests look the stored account up
// under it, so this string and the stub's name must stay matched.
constexpr const char* kPlayer1 = "oKQMJ0000000000000000000001";

// Pads the id with zeros as the home screen shows it: 42 becomes "000042". Six is a minimum width,
// so a longer id prints in full; the largest 32-bit value has ten digits and still fits the 16
// bytes.
std::string six_digits(std::uint32_t id)
{
    char text[16];
    std::snprintf(text, sizeof text, "%06u", id);
    return text;
}

class LobbySignIn : public lobbytest::LobbyTest {
protected:
    // This accessor and the next dereference pInstance() without a check, so the tests call them
    // after launch().
    KQLogonScence& logon_screen() { return *KQLogonScence::pInstance(); }
    KQHomeScence& home() { return *KQHomeScence::pInstance(); }

    // Needs both the screen node and its inner plane, since the plane has a visibility of its own.
    bool home_shown() { return home().is_visible() && WidgetFun::isWidgetVisble(&home(), "HomeScencePlane"); }

    // Taps the WeChat button and waits for the sign-in to finish, one way or the other.
    bool sign_in_by_button()
    {
        tap(&logon_screen(), "Button_WeiXinLogon");
        // True means finished, not signed in: a network error and a refusal by the logon server
        // end the wait as well. Callers therefore check state() next. A refusal by WeChat ends in
        // Idle, and that test does its own waiting.
        return frames_until([&] { return logon_screen().getSignIn().finished(); });
    }

    std::string top_message() { return WidgetFun::getText(NoticeMsg::pInstance(), "TopMsg"); }
    bool top_message_shown() { return WidgetFun::isWidgetVisble(NoticeMsg::pInstance(), "TopNoticeMsgBack"); }

    std::optional<kqsrv::Account> account(const std::string& openid)
    {
        // The logon record keeps 31 bytes of the account name.
        auto found = store->find_account(weixin_account::account_name(openid).substr(0, 31));
        // A store error fails the test here but still returns nullopt, so a caller that polls sees
        // "no account" instead of reading a value that isn't there.
        EXPECT_FALSE(found.is_error());
        return found.is_error() ? std::nullopt : found.value();
    }
};

TEST_F(LobbySignIn, a_new_player_is_registered_once_and_lands_on_home_with_name_id_head_and_cards)
{
    start_reference_server();
    start_wechat("player1");
    launch();
    EXPECT_TRUE(logon_screen().is_visible());
    EXPECT_FALSE(home_shown()) << "no automatic sign-in";
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());

    ASSERT_TRUE(sign_in_by_button());
    ASSERT_EQ(logon_screen().getSignIn().state(), weixin_account::SignInSession::State::Complete);
    // This flag tells a fresh registration from an ordinary sign-in; the returning player's test
    // expects the same final state with the flag false.
    EXPECT_TRUE(logon_screen().getSignIn().registered());
    std::optional<kqsrv::Account> made = account(kPlayer1);
    ASSERT_TRUE(made.has_value());

    // The name and head changes that follow the sign-in reach the server, and the head image
    // arrives through the image cache.
    engine::Sprite* head = dynamic_cast<engine::Sprite*>(WidgetFun::getChildWidget(&home(), "HeadImagic"));
    ASSERT_NE(head, nullptr);
    // Taken before any more frames run. The wait below recognises the arrived image by the texture
    // pointer changing, so this must still be the old one.
    engine::Texture* default_head = head->texture();
    // Waits for two independent results, the drawn image and the head address in the store. The
    // account is read again on each pass because `made` is a copy from before the change.
    ASSERT_TRUE(frames_until([&] {
        std::optional<kqsrv::Account> now = account(kPlayer1);
        return head->texture() != default_head && now && !now->head_url.empty();
    }));
    EXPECT_FALSE(logon_screen().is_visible());
    EXPECT_TRUE(home_shown());
    EXPECT_EQ(WidgetFun::getText(&home(), "HomeName"), "长沙麻将王");
    EXPECT_EQ(WidgetFun::getText(&home(), "HomeID"), "ID:" + six_digits(made->user_id));
    EXPECT_EQ(
        WidgetFun::getText(&home(), "HomeFangKa"), "房卡 " + std::to_string(config.settings.new_account.room_cards));
    EXPECT_EQ(account(kPlayer1)->nickname, "长沙麻将王");
    // Takes the last start of background music, so whatever an earlier screen played does not
    // matter.
    const auto music = audio->events_of(engine::RecordingAudioEngine::Call::PlayBackgroundMusic);
    ASSERT_FALSE(music.empty());
    EXPECT_EQ(music.back().path, "dlbj.mp3");
    EXPECT_TRUE(music.back().loop);
    // The setting holds the name cut to 31 bytes, the same cut account() makes for its lookup.
    EXPECT_EQ(engine::Settings::shared().get_string("Accounts"), weixin_account::account_name(kPlayer1).substr(0, 31));
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

TEST_F(LobbySignIn, a_returning_player_signs_in_without_registering_again)
{
    start_reference_server();
    sign_in(kPlayer1, "长沙麻将王"); // an earlier run made the account
    // The sign-in above ran in this same process. Clearing the shared user data makes the HomeID
    // check depend on the second sign-in, not on values left by the first.
    CGlobalUserInfo::GetInstance()->ResetUserData();
    start_wechat("player1");
    launch();

    ASSERT_TRUE(sign_in_by_button());
    EXPECT_EQ(logon_screen().getSignIn().state(), weixin_account::SignInSession::State::Complete);
    EXPECT_FALSE(logon_screen().getSignIn().registered());
    EXPECT_TRUE(home_shown());
    EXPECT_EQ(WidgetFun::getText(&home(), "HomeID"), "ID:" + six_digits(account(kPlayer1)->user_id));
}

TEST_F(LobbySignIn, a_refusal_by_wechat_leaves_the_logon_screen_silent_and_sends_nothing)
{
    start_reference_server();
    start_wechat("nobody-the-stub-knows");
    launch();
    tap(&logon_screen(), "Button_WeiXinLogon");
    // The stub's answers come back as frames run; a refusal leaves nothing waiting.
    frames_until([&] { return HttpClientEx::getInstance()->waitForTransfers(std::chrono::milliseconds(0)); }, 10.0);
    // The checks below are mostly that nothing happened, so extra frames give a late message or a
    // connection to the logon server time to appear.
    driver().run_frames(30);

    EXPECT_TRUE(logon_screen().is_visible());
    EXPECT_FALSE(home_shown());
    EXPECT_FALSE(top_message_shown());
    EXPECT_EQ(logon->network().accepted_count(), 0u) << "nothing reached the logon server";
    EXPECT_EQ(logon_screen().getSignIn().state(), weixin_account::SignInSession::State::Idle);
}

TEST_F(LobbySignIn, with_the_logon_server_down_the_network_error_shows_and_the_button_works_again)
{
    // A port that was free a moment ago and has nobody listening now.
    start_reference_server();
    // The port has to be read while the server object still exists; it is stopped and destroyed
    // before the client is launched against that number.
    const std::uint16_t closed = logon->port();
    logon->stop();
    logon.reset();
    start_wechat("player1");
    launch(closed);

    ASSERT_TRUE(sign_in_by_button());
    EXPECT_EQ(logon_screen().getSignIn().state(), weixin_account::SignInSession::State::NetworkError);
    EXPECT_TRUE(top_message_shown());
    EXPECT_EQ(top_message(), "网络连接失败，请检查网络后重试");
    EXPECT_TRUE(logon_screen().is_visible());

    // The same button starts a new attempt.
    driver().run_for(3.0f);
    EXPECT_FALSE(top_message_shown()) << "the top message slides away";
    tap(&logon_screen(), "Button_WeiXinLogon");
    // Waits for the message and not the state, because NetworkError is still there from the first
    // attempt. The message had slid away, so its return shows that a second attempt ran and
    // failed.
    EXPECT_TRUE(frames_until([&] { return top_message_shown(); }));
    EXPECT_EQ(logon_screen().getSignIn().state(), weixin_account::SignInSession::State::NetworkError);
}

TEST_F(LobbySignIn, a_refused_registration_shows_the_servers_text_and_registers_only_once)
{
    platformtest::ScriptedServer peer;
    // Ten bytes, two for each of the five characters. The server sends GBK while the expected
    // screen text is the UTF-8 literal below, so the test covers the conversion too.
    const std::string gbk = "\xc3\xfb\xd7\xd6\xb2\xbb\xbf\xc9\xd3\xc3"; // "名字不可用" in GBK
    // The client answers this refused logon by trying to register, which the second handler
    // refuses in turn with the text the player should see.
    peer.on(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, [](kqsrv::Session& session, const auto&) {
        return session.send(MDM_GP_LOGON, SUB_GP_LOGON_FAILURE, platformtest::code_text(1, "unknown"));
    });
    peer.on(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, [&](kqsrv::Session& session, const auto&) {
        return session.send(MDM_GP_LOGON, SUB_GP_LOGON_FAILURE, platformtest::code_text(7, gbk));
    });
    peer.start();
    start_wechat("player1");
    launch(peer.port());

    ASSERT_TRUE(sign_in_by_button());
    EXPECT_EQ(logon_screen().getSignIn().state(), weixin_account::SignInSession::State::Refused);
    EXPECT_TRUE(top_message_shown());
    EXPECT_EQ(top_message(), "名字不可用");
    EXPECT_TRUE(logon_screen().is_visible());
    EXPECT_FALSE(home_shown());
    std::size_t registrations = 0;
    // Counts the requests the server received, so a client that repeated the registration after
    // the refusal would give 2 here.
    for (const auto& got : peer.received())
        registrations += got.sub == SUB_GP_REGISTER_ACCOUNTS ? 1 : 0;
    EXPECT_EQ(registrations, 1u);
}

} // namespace
