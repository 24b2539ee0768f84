// WeChat sign-in end to end: the module asks the host, the desktop host gets a code from the
// OAuth stub, the module turns it into a token and a profile over HTTP(S).

#include "BridgeTestSupport.h"
#include "tests/server/oauth/StubFixture.h"

#include "engine/core/Log.h"

#include <sys/stat.h>

namespace {

class RecordingSink : public IWeiXinMissionSink {
public:
    void onWxLoginSuccess(WxUserInfo info) override { successes.push_back(std::move(info)); }
    void onWxLoginFail(std::string error) override { failures.push_back(std::move(error)); }
    std::vector<WxUserInfo> successes;
    std::vector<std::string> failures;
};

// The tests drive the sign-in module with sink as its receiver; most also call install(), which
// points the desktop host at the stub. The request counts on the stub then show which steps of the
// sign-in were taken.
class WeChatSignIn : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        MissionWeiXin::Instance().setMissionSink(&sink);
    }

    // Installs the desktop host against the stub (HTTPS when `tls`).
    void install(bool tls = false, const std::string& identity = "player1")
    {
        ASSERT_TRUE(stub.start(tls));
        auto loaded = WeChatConfig::load(StubFixture::shipped_config());
        ASSERT_FALSE(loaded.is_error());
        HostBridgeConfig config;
        // The shipped configuration is kept except for what ties it to the test: the address, the
        // CA, which is empty without TLS, and the player.
        config.wechat = loaded.release_value();
        config.wechat.oauth_base_url = tls ? stub.https_root() : stub.http_root();
        config.wechat.ca_bundle = tls ? TestCertificates::get().ca : "";
        config.wechat.identity = identity;
        config.display = host::WebViewLauncher::Display::Absent;
        install_host_bridge(config);
    }

    bool sign_in()
    {
        // The count is taken before logonWeiXin, because an answer given within that call would
        // otherwise be part of the starting value and the wait would miss it. True means that some
        // answer came, success or failure, so tests look in the sink for which.
        std::size_t before = sink.successes.size() + sink.failures.size();
        MissionWeiXin::Instance().logonWeiXin();
        return pump_until([&] { return sink.successes.size() + sink.failures.size() > before; });
    }

    StubFixture stub;
    RecordingSink sink;
};

TEST_F(WeChatSignIn, first_sign_in_goes_through_the_host_the_token_and_the_profile)
{
    install();
    ASSERT_TRUE(sign_in());
    ASSERT_EQ(sink.successes.size(), 1u);
    const WxUserInfo& info = sink.successes[0];
    EXPECT_EQ(info.openid, "oKQMJ0000000000000000000001");
    EXPECT_EQ(info.unionid, "uKQMJ0000000000000000000001");
    EXPECT_EQ(info.nickname, "长沙麻将王");
    EXPECT_EQ(info.sex, 1);
    EXPECT_EQ(info.province, "Hunan");
    EXPECT_EQ(info.city, "Changsha");
    EXPECT_EQ(info.country, "CN");
    EXPECT_EQ(info.headimgurl, stub.http_root() + "/headimg/oKQMJ0000000000000000000001/0");
    EXPECT_EQ(stub.server->request_count("/connect/oauth2/authorize"), 1u);
    EXPECT_EQ(stub.server->request_count("/sns/oauth2/access_token"), 1u);
    EXPECT_EQ(stub.server->request_count("/sns/userinfo"), 1u);

    // The tokens survive a restart, in a file only the player can read.
    auto& settings = engine::Settings::shared();
    // Reloading reads the values back from the file, so the checks below cover what was saved and
    // not just what is in memory.
    settings.reload();
    EXPECT_FALSE(settings.get_string("access_token").empty());
    EXPECT_FALSE(settings.get_string("refresh_token").empty());
    EXPECT_EQ(settings.get_string("openid"), info.openid);
    EXPECT_EQ(settings.get_string("unionid"), info.unionid);
    struct stat st {};
    ASSERT_EQ(::stat(settings.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The stored token and open id let the module skip the first two steps, so those counts stay at 1;
// the profile is fetched anew each time, which makes 2.
TEST_F(WeChatSignIn, a_second_sign_in_uses_the_stored_token)
{
    install();
    ASSERT_TRUE(sign_in());
    ASSERT_TRUE(sign_in());
    ASSERT_EQ(sink.successes.size(), 2u);
    EXPECT_EQ(sink.successes[1].openid, sink.successes[0].openid);
    EXPECT_EQ(stub.server->request_count("/connect/oauth2/authorize"), 1u) << "no second WeChat screen";
    EXPECT_EQ(stub.server->request_count("/sns/oauth2/access_token"), 1u);
    EXPECT_EQ(stub.server->request_count("/sns/userinfo"), 2u);
}

TEST_F(WeChatSignIn, a_refused_token_restarts_the_authorisation)
{
    install();
    ASSERT_TRUE(sign_in());
    std::string first_token = engine::Settings::shared().get_string("access_token");
    // The player still holds the old token. The next sign-in tries it, is refused, authorises
    // again and asks for the profile with the new one: with the request of the earlier sign-in
    // that makes 1 + 1 + 1 = 3.
    stub.server->expire_all_tokens();
    ASSERT_TRUE(sign_in());
    ASSERT_EQ(sink.successes.size(), 2u);
    EXPECT_EQ(stub.server->request_count("/connect/oauth2/authorize"), 2u);
    EXPECT_EQ(stub.server->request_count("/sns/userinfo"), 3u) << "refused once, then answered";
    EXPECT_NE(engine::Settings::shared().get_string("access_token"), first_token);
}

TEST_F(WeChatSignIn, sign_out_forgets_the_token_and_a_token_alone_is_not_enough)
{
    install();
    ASSERT_TRUE(sign_in());
    MissionWeiXin::Instance().restWeiXin();
    EXPECT_EQ(engine::Settings::shared().get_string("access_token"), "");
    EXPECT_EQ(engine::Settings::shared().get_string("refresh_token"), "");
    ASSERT_TRUE(sign_in());
    EXPECT_EQ(stub.server->request_count("/connect/oauth2/authorize"), 2u);

    // The tokens of the last sign-in are still stored at this point; emptying the open id alone
    // must send the module back to the authorisation.
    engine::Settings::shared().set_string("openid", "");
    ASSERT_TRUE(sign_in());
    EXPECT_EQ(stub.server->request_count("/connect/oauth2/authorize"), 3u) << "a token without an open id";
}

TEST_F(WeChatSignIn, signs_in_over_https_with_the_configured_ca)
{
    install(true, "player2");
    ASSERT_TRUE(sign_in());
    ASSERT_EQ(sink.successes.size(), 1u);
    EXPECT_EQ(sink.successes[0].nickname, "红中高手");
    EXPECT_EQ(sink.successes[0].sex, 0) << "WeChat's sex 2";
    EXPECT_EQ(sink.successes[0].headimgurl, stub.https_root() + "/headimg/oKQMJ20000000000000000000002/0");
}

TEST_F(WeChatSignIn, an_untrusted_certificate_stops_the_sign_in_before_any_secret_leaves)
{
    install(true);
    // The stub's certificate is now checked against a CA that did not sign it. The swap has to
    // follow install(), which configures the matching one.
    HttpClientEx::getInstance()->setCaBundlePath(TestCertificates::get().other_ca);
    ASSERT_TRUE(sign_in());
    EXPECT_TRUE(sink.successes.empty());
    ASSERT_EQ(sink.failures.size(), 1u);
    EXPECT_EQ(stub.server->request_count("/"), 0u) << "the TLS handshake failed: no request was read";
}

TEST_F(WeChatSignIn, a_refused_secret_does_not_loop_unattended)
{
    ASSERT_TRUE(stub.start());
    HostBridgeConfig config;
    config.wechat = WeChatConfig::load(StubFixture::shipped_config()).release_value();
    config.wechat.oauth_base_url = stub.http_root();
    config.wechat.app_secret = "not-the-secret";
    install_host_bridge(config);
    // Each refusal stores empty tokens, the empty token is refused and the module authorises
    // again; the host stops after three authorisations a minute.
    ASSERT_TRUE(sign_in());
    EXPECT_TRUE(sink.successes.empty());
    EXPECT_EQ(sink.failures, (std::vector<std::string> { "too many authorisation attempts" }));
    // Each round is one authorisation, one token request and one profile request. The first round
    // and two repeats make 3 of each; the fourth authorisation is stopped by the host, whose
    // message is the single failure.
    EXPECT_EQ(stub.server->request_count("/connect/oauth2/authorize"), 3u);
    EXPECT_EQ(stub.server->request_count("/sns/oauth2/access_token"), 3u);
    EXPECT_EQ(stub.server->request_count("/sns/userinfo"), 3u);
    EXPECT_EQ(engine::Settings::shared().get_string("access_token"), "");
}

// The text splits at its colons into 3 parts where 4 are needed, so the module stops before it
// makes a request; no host or stub is set up here.
TEST_F(WeChatSignIn, a_callback_with_three_parts_is_ignored)
{
    engine::LogCapture log;
    MissionWeiXin::Instance().Req_Access_token("wxapp:secret:code");
    EXPECT_TRUE(log.contains("if (kVector.size() != 4)"));
    EXPECT_EQ(MCWebReq::instance().pendingCount(), 0u);
    EXPECT_TRUE(sink.successes.empty());
}

// The module hands the text on unchanged and within the call: nothing is pumped before the check.
TEST_F(WeChatSignIn, the_host_failure_reaches_the_sink)
{
    MissionWeiXin::Instance().Req_Fail_token("user cancelled");
    EXPECT_EQ(sink.failures, (std::vector<std::string> { "user cancelled" }));
}

// Only the number 2 gives 0. Sex 1, sex 0, a missing member and the string "2" give 1, so an
// unclear profile falls on the same side as sex 1.
TEST_F(WeChatSignIn, profile_gender_follows_wechat_sex_two_only)
{
    struct Case {
        const char* json;
        int gender;
    };
    for (Case c : { Case { R"({"openid":"o","sex":2})", 0 }, Case { R"({"openid":"o","sex":1})", 1 },
                    Case { R"({"openid":"o","sex":0})", 1 }, Case { R"({"openid":"o"})", 1 },
                    Case { R"({"openid":"o","sex":"2"})", 1 } }) {
        rapidjson::Document json;
        json.Parse(c.json);
        MissionWeiXin::Instance().Rsp_UserInfo(json);
        ASSERT_FALSE(sink.successes.empty());
        EXPECT_EQ(sink.successes.back().sex, c.gender) << c.json;
    }
}

TEST_F(WeChatSignIn, no_log_line_holds_a_secret_a_code_a_token_or_an_id)
{
    // Capturing starts before install(), so lines written while the host is set up are searched
    // too.
    engine::LogCapture log;
    install();
    ASSERT_TRUE(sign_in());
    ASSERT_EQ(sink.successes.size(), 1u);
    auto& settings = engine::Settings::shared();
    std::vector<std::string> secrets = {
        stub.config().app_secret,          stub.server->last_code(),
        settings.get_string("access_token"), settings.get_string("refresh_token"),
        settings.get_string("openid"),       settings.get_string("unionid"),
    };
    // An empty value would be found at position 0 of any line, and a very short one could match by
    // chance, so each has to be at least 8 characters long before the search means something.
    for (const auto& secret : secrets)
        ASSERT_GE(secret.size(), 8u);
    ASSERT_GT(log.lines().size(), 5u) << "the sign-in logs its steps";
    for (const auto& line : log.lines()) {
        for (const auto& secret : secrets)
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        EXPECT_EQ(line.find("secret="), std::string::npos) << line;
    }
    // Masked, the open id may be logged: its first four characters, oKQM, then three stars.
    EXPECT_TRUE(log.contains(" JNIMission openid:oKQM***"));
    EXPECT_TRUE(log.contains(" JNIMission expires_in:7200"));
}

} // namespace
