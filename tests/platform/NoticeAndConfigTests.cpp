// Notices (main 3, sub 500 -> 501 / 901) and the remote configuration applied by GameScriptNet.

#include "Bridge/NativeRegistry.h"
#include "GameLib/Game/Game/GameScriptNet.h"
#include "GameLib/Game/Script/UtilityScript.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Platform/PFKernel/CGPublicNoticMission.h"
#include "tests/platform/PlatformTestSupport.h"

#include <fstream>

namespace platformtest {

namespace {

// One notice answer as the tests compare it. The defaulted equality checks all three members, so
// comparing vectors of answers checks their order as well.
struct Answer {
    std::string key;
    int code;
    std::string text; // UTF-8
    bool operator==(const Answer&) const = default;
};

// Lets gtest print an answer as readable text when a comparison fails. It is found through the
// namespace of Answer, so it has to stay beside it.
std::ostream& operator<<(std::ostream& out, const Answer& answer)
{
    return out << answer.key << " " << answer.code << " " << answer.text;
}

class NoticeRecorder : public CGPublicNoticMissionSink {
public:
    void onGPPublicNoticeResult(std::string key, int code, const char* text) override
    {
        // The text arrives in the wire encoding and is stored as UTF-8, so it can be compared with
        // the literals in this file.
        answers.push_back({ key, code, utility::a_u8(text) });
    }
    std::vector<Answer> answers;
};

using NoticeAtReferenceServer = PlatformFixture;

TEST_F(NoticeAtReferenceServer, a_burst_of_notices_is_served_on_one_connection_in_order)
{
    start_reference_server();
    NoticeRecorder recorder;
    CGPublicNoticMission mission("127.0.0.1", logon_port());
    mission.setMissionSink(&recorder);
    // All three are asked for before the first pump, so they wait together in the mission. The
    // unknown key stands in the middle to show that a refusal does not stop the notice behind it.
    mission.PublicNotice("KQ_QF_SHOP");
    mission.PublicNotice("KQ_NO_SUCH_NOTICE");
    mission.PublicNotice("KQ_NEWS_TXT_0");
    ASSERT_TRUE(pump_until([&] { return recorder.answers.size() == 3 && !mission.isAlive(); }));
    EXPECT_EQ(recorder.answers,
        (std::vector<Answer> { { "KQ_QF_SHOP", 0, "房卡购买请联系客服。" }, { "KQ_NO_SUCH_NOTICE", 1, "公告不存在" },
            { "KQ_NEWS_TXT_0", 0, "新版本上线：红中麻将私人房支持 8 局和 16 局。" } }));
    // A mission that reconnected for each notice would give 3 here.
    EXPECT_EQ(logon->network().accepted_count(), 1u);
}

using NoticeAtScriptedServer = PlatformFixture;

TEST_F(NoticeAtScriptedServer, the_key_travels_zero_filled_and_cut_to_32_bytes)
{
    ScriptedServer peer;
    peer.on(MDM_GP_USER_SERVICE, SUB_GP_QUERY_NOTICE, [](kqsrv::Session& session, const ScriptedServer::Received&) {
        return session.send(MDM_GP_USER_SERVICE, SUB_GP_PUBLIC_NOTICE, code_text(0, "ok"));
    });
    peer.start();
    NoticeRecorder recorder;
    CGPublicNoticMission mission("127.0.0.1", peer.port());
    mission.setMissionSink(&recorder);
    // 38 characters. The first 32 end just after "TWO", so the cut key fills its field and leaves
    // no room for a closing zero.
    const std::string long_key = "KQ_A_KEY_OF_MORE_THAN_THIRTY_TWO_BYTES";
    mission.PublicNotice("KQ_QF_NOTICE");
    mission.PublicNotice(long_key);
    ASSERT_TRUE(pump_until([&] { return recorder.answers.size() == 2 && !mission.isAlive(); }));

    std::vector<ScriptedServer::Received> got = peer.received();
    ASSERT_EQ(got.size(), 2u);
    // The vector starts as 32 zero bytes and the key covers the first 12, so the other 20 are
    // expected to be zero.
    Bytes expected(32);
    std::memcpy(expected.data(), "KQ_QF_NOTICE", 12);
    EXPECT_EQ(got[0].payload, expected);
    EXPECT_EQ(got[1].payload, Bytes(long_key.begin(), long_key.begin() + 32));
    EXPECT_EQ(recorder.answers[1].key, long_key) << "the answer carries the key as it was asked for";
}

// --- The remote configuration ---------------------------------------------------------------

class RemoteConfig : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // The handler stands in for the native web view and notes the address. It captures this
        // fixture, so TearDown has to unregister it before the fixture goes away.
        NativeRegistry::shared().register_method(
            "showWebView", "(Ljava/lang/String;)V", [this](const NativeArgs& args) {
                opened.push_back(NativeRegistry::text_arg(args, 0));
                return std::string();
            });
        // PlatformFixture's set-up does not itself reset these script values, and the manager is
        // shared, so a version or address from an earlier test could otherwise decide the check.
        ScriptDataManager* values = ScriptDataManager::getInterface();
        values->setValue<std::string>("ClientVersion", "1.0.0");
        values->setValue<std::string>("ServerVersion", "");
        values->setValue<std::string>("DownUrl", "");
    }
    void TearDown() override
    {
        // Null when a test stopped before creating the service. The release comes before the base
        // tear-down, which deletes UserInfo and stops the reference server.
        if (service)
            service->release();
        NativeRegistry::shared().unregister_method("showWebView", "(Ljava/lang/String;)V");
        PlatformFixture::TearDown();
    }

    // A server that answers the configuration key with `config` (UTF-8, sent as GBK) and the
    // account info of the sign-in's follow-up with a refusal.
    void serve(const std::string& config)
    {
        // config is captured by copy because the handler runs after serve() has returned, when the
        // reference may no longer be valid.
        peer.on(MDM_GP_USER_SERVICE, SUB_GP_QUERY_NOTICE,
            [config](kqsrv::Session& session, const ScriptedServer::Received& r) {
                std::string key = text_at(r.payload, 0, 32);
                if (key != "GameScriptNotic")
                    return session.send(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_FAILURE, code_text(1, "none"));
                return session.send(MDM_GP_USER_SERVICE, SUB_GP_PUBLIC_NOTICE, code_text(0, utility::u8_a(config)));
            });
        peer.on(MDM_GP_USER_SERVICE, SUB_GP_QUERY_ACCOUNTINFO,
            [](kqsrv::Session& session, const ScriptedServer::Received&) {
                return session.send(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_FAILURE, code_text(3, "sign in again"));
            });
        // The port is taken from the started server and written to the script values before the
        // service is built, so the service finds the right address whenever it looks them up.
        peer.start();
        point_script_values_at(peer.port());
        service = new GameScriptNet();
    }

    // A completed sign-in, as the login mission reports it.
    void sign_in_completes()
    {
        // Taken before the sign-in is reported. Two more messages are expected, the configuration
        // key and the account info; without the count, the wait could end at once because neither
        // mission has started yet.
        std::size_t before = peer.received_count();
        CGlobalUserInfo::LoginSucess();
        ASSERT_TRUE(pump_until([&] {
            return peer.received_count() >= before + 2 && !service->getPublicNoticMission().isAlive()
                && !UserInfo::Instance().getIndividualMission().isAlive();
        }));
    }

    static std::string value(const std::string& key) { return utility::getScriptString(key, false); }

    ScriptedServer peer;
    // Created by serve() or by the test itself, after the address is set, and released in
    // TearDown.
    GameScriptNet* service { nullptr };
    std::vector<std::string> opened;
};

TEST_F(RemoteConfig, entries_overwrite_script_values_and_a_newer_version_opens_the_download_page)
{
    // An existing value, so the test shows that the configuration replaces it and does not merely
    // fill gaps.
    ScriptDataManager::getInterface()->setValue<std::string>("Title", "old");
    // Entries are split at "&" and count only with exactly two parts around "=": "NoValue" has one
    // and "a=b=c" has three, so both are skipped, while "Empty=" has two and is stored as an empty
    // text.
    serve("Title=红中麻将&ServerVersion=1.1.0&DownUrl=https://kq.example/down&NoValue&a=b=c&Empty=");
    sign_in_completes();

    EXPECT_EQ(value("Title"), "红中麻将");
    EXPECT_EQ(value("ServerVersion"), "1.1.0");
    EXPECT_EQ(value("Empty"), "") << "two parts, the second empty";
    EXPECT_FALSE(ScriptDataManager::getInterface()->haveValue<std::string>("NoValue"));
    EXPECT_FALSE(ScriptDataManager::getInterface()->haveValue<std::string>("a"));
    // The comparison with a list of one also shows that a single sign-in opens the page once.
    EXPECT_EQ(opened, (std::vector<std::string> { "https://kq.example/down" }));

    // Back in the foreground with the same values: the check runs again.
    service->OnGetConfig();
    EXPECT_EQ(opened.size(), 2u);
    // Once the client is current, nothing opens.
    ScriptDataManager::getInterface()->setValue<std::string>("ClientVersion", "1.1.0");
    service->OnGetConfig();
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(RemoteConfig, no_server_version_or_the_same_one_opens_nothing)
{
    // The version equals the ClientVersion of 1.0.0 from SetUp, and a usable address is present,
    // so the equal version alone must keep the page closed.
    serve("DownUrl=https://kq.example/down&ServerVersion=1.0.0");
    sign_in_completes();
    EXPECT_TRUE(opened.empty());

    // DownUrl is still set from the served configuration, so this second half depends on the
    // missing version alone.
    ScriptDataManager::getInterface()->setValue<std::string>("ServerVersion", "");
    service->OnGetConfig();
    EXPECT_TRUE(opened.empty());
}

TEST_F(RemoteConfig, a_download_address_that_is_not_a_web_address_is_never_opened)
{
    // 9.9.9 is newer than the client, so the version check passes and the form of the address is
    // what decides.
    serve("ServerVersion=9.9.9&DownUrl=file:///data/local/evil.apk");
    // Has to exist before the sign-in, so that the message logged during it is captured.
    engine::LogCapture log;
    sign_in_completes();
    // The address is still stored like any other entry; the refusal happens when it would be
    // opened.
    EXPECT_EQ(value("DownUrl"), "file:///data/local/evil.apk");
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(log.contains("refused"));
}

// The configuration as a deployment serves it: from the reference logon server's notices file,
// fetched after a real sign-in.
struct VersionCase {
    // Compared with the ClientVersion of 1.0.0 that SetUp stores.
    const char* server_version;
    bool opens;
};

// RemoteConfig already derives from the gtest base class, so the parameter comes in through
// WithParamInterface. The fixture's own server stays unstarted here; the reference server answers
// instead.
class RemoteConfigAtReferenceServer : public RemoteConfig, public ::testing::WithParamInterface<VersionCase> {
protected:
    // The deployment's settings and server list with `notices_json` as the notices file.
    std::filesystem::path config_with(const std::string& notices_json)
    {
        // Lies inside the test's scratch folder, so the deployment's own files stay unchanged.
        // copy_file fails on an existing target, so call this once per test.
        std::filesystem::path dir = folder / "config";
        std::filesystem::create_directories(dir);
        for (const char* name : { "logon.json", "servers.json" })
            std::filesystem::copy_file(deployment_config() / name, dir / name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the server loads it.
        std::ofstream(dir / "notices.json") << notices_json;
        return dir;
    }
};

TEST_P(RemoteConfigAtReferenceServer, a_sign_in_applies_the_served_configuration_then_checks_the_version)
{
    const std::string version = GetParam().server_version;
    const std::string down = "http://127.0.0.1:18480/kqmj/download";
    ScriptDataManager::getInterface()->setValue<std::string>("Title", "old");
    // Here the configuration is an object of named values, where serve() sends ready-joined text.
    // Starting the server also sets the script address and port, so it comes before the service is
    // created.
    start_reference_server(config_with(R"({ "notices": { "GameScriptNotic": {
        "Title": "红中麻将", "ServerVersion": ")"
        + version + R"(", "DownUrl": ")" + down + R"(" } } })"));
    service = new GameScriptNet();

    ASSERT_NE(sign_in("remote-config"), 0u);
    // SetUp leaves ServerVersion empty, so even in the case with equal versions this waits until
    // the served value has really been applied.
    ASSERT_TRUE(pump_until([&] {
        return value("ServerVersion") == version && !service->getPublicNoticMission().isAlive()
            && !UserInfo::Instance().getIndividualMission().isAlive();
    })) << "ServerVersion \""
        << value("ServerVersion") << "\", Title \"" << value("Title") << "\"";
    EXPECT_EQ(value("Title"), "红中麻将");
    EXPECT_EQ(value("DownUrl"), down);
    // The expected list holds the address once or is empty, so a page opened twice fails as well.
    EXPECT_EQ(opened, GetParam().opens ? std::vector<std::string> { down } : std::vector<std::string> {});
}

// The case names come from opens alone, and gtest needs them to be unique, so a third case needs a
// different naming rule.
INSTANTIATE_TEST_SUITE_P(Versions, RemoteConfigAtReferenceServer,
    ::testing::Values(VersionCase { "1.1.0", true }, VersionCase { "1.0.0", false }),
    [](const ::testing::TestParamInfo<VersionCase>& param_info) {
        return std::string(param_info.param.opens ? "newer" : "same");
    });

} // namespace

} // namespace platformtest
