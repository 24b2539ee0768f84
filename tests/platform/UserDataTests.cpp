// UserInfo and the global user data without a server: callbacks, the rejoin of a private room,
// the delayed account-info request, the bounded texts and the WeChat account rules.

#include "GameLib/Game/Game/GameManagerBase.h"
#include "GameLib/Platform/PFDefine/TextField.h"
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"
#include "tests/platform/PlatformTestSupport.h"

#include "engine/core/Ref.h"
#include "engine/platform/Files.h"

#include <fstream>

namespace platformtest {

namespace {

// A listener of the kind UserInfo calls back: an engine object with member operations.
class Listener : public engine::Ref {
public:
    // The trace is held by reference, so the vector has to outlive its listeners. The callback
    // test declares it first and releases the last listener before it goes out of scope.
    explicit Listener(std::vector<std::string>& trace, std::string name)
        : m_trace(trace)
        , m_name(std::move(name))
    {
    }
    void changed() { m_trace.push_back(m_name + " changed"); }
    void signedIn() { m_trace.push_back(m_name + " signed in"); }

private:
    std::vector<std::string>& m_trace;
    std::string m_name;
};

class RecordingManager : public GameManagerBase {
public:
    bool connectGameServerByServerID(int serverId) override
    {
        // Ids are kept in order of arrival, so comparing the whole list also shows a repeated
        // connect, not just a wrong id.
        connected.push_back(serverId);
        return true;
    }
    std::vector<int> connected;
};

class UserInfoTest : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        // A port nothing listens on: requests stay queued, nothing is answered.
        ScriptedServer gone;
        // The server object dies when SetUp returns, so its port is read while it still lives and
        // is closed by the time a test runs. Tests that count queued calls depend on this, since a
        // reply could take a call off the queue.
        point_script_values_at(gone.port());
    }

    void add_server(std::uint16_t id, std::uint16_t type)
    {
        tagGameServer server {};
        server.serverId = id;
        server.kindId = 310;
        server.serverType = type;
        CServerListData::shared()->InsertGameServer(&server);
    }
};

TEST_F(UserInfoTest, callbacks_run_in_order_once_per_target_and_skip_a_target_that_is_gone)
{
    std::vector<std::string> trace;
    auto* first = new Listener(trace, "first");
    auto* second = new Listener(trace, "second");
    auto* gone = new Listener(trace, "gone");
    UserInfo& info = UserInfo::Instance();
    engine::LogCapture log;
    info.addUpPlayerInfoCB(first, &Listener::changed);
    info.addUpPlayerInfoCB(gone, &Listener::changed);
    info.addUpPlayerInfoCB(second, &Listener::changed);
    info.addUpPlayerInfoCB(first, &Listener::signedIn);
    info.addLoginSucessCB(second, &Listener::signedIn);
    // Five adds give one report: first is added twice to the player-info list, the second time
    // with another method. Adding second to the login list is no duplicate, because each list is
    // checked by itself.
    EXPECT_EQ(log.count("function:addCallback"), 1u) << "the same target twice in one list";
    // This drops the reference the test got from new. If the list kept the target alive, "gone
    // changed" would turn up in the trace below.
    gone->release();

    CGlobalUserInfo::upPlayerInfo();
    // The order is that of registration with the gone target left out. "first signed in" is absent
    // too: the refused second add neither replaces the method stored for first nor adds a call.
    EXPECT_EQ(trace, (std::vector<std::string> { "first changed", "second changed" }));
    trace.clear();
    CGlobalUserInfo::LoginSucess();
    EXPECT_EQ(trace, (std::vector<std::string> { "second signed in" }));
    first->release();
    second->release();
}

TEST_F(UserInfoTest, a_private_room_in_progress_is_rejoined_through_the_game_manager)
{
    add_server(3, GAME_GENRE_PRIVATE);
    add_server(4, 0);
    // With this server in the list, cutting -1 down to 16 bits before testing for "no room" would
    // find 0xFFFF and connect, which the -1 case below forbids.
    add_server(0xFFFF, GAME_GENRE_PRIVATE); // what the low 16 bits of -1 would name
    struct Case {
        const char* what;
        std::optional<int> stored;
        std::vector<int> connected;
    };
    // The last case stores 0x10003 (65539): its low 16 bits are 3, so the private server 3 is
    // found and the manager is given 3, not the stored number.
    const Case cases[] = {
        { "no room stored", std::nullopt, {} },
        { "-1: no room", -1, {} },
        { "a server not in the list", 9, {} },
        { "a normal server", 4, {} },
        { "a private-room server", 3, { 3 } },
        { "the low 16 bits name the server", 0x10003, { 3 } },
    };
    UserInfo& info = UserInfo::Instance();
    for (const Case& c : cases) {
        // A fresh manager for each case starts with an empty list and is gone before the next one,
        // which also leaves none registered for the check after the loop.
        RecordingManager manager;
        if (c.stored)
            info.setPrivateInGameServerID(*c.stored);
        else
            engine::Settings::shared().remove(UserInfo::kInGameServerID);
        CGlobalUserInfo::LoginSucess();
        EXPECT_EQ(manager.connected, c.connected) << c.what;
    }
    // No game manager registered: nothing to ask, nothing breaks.
    info.setPrivateInGameServerID(3);
    info.checkInGameServer();
    // Reading the settings again shows that the setter had stored the id, not merely changed a
    // value in memory.
    engine::Settings::shared().reload();
    EXPECT_EQ(engine::Settings::shared().get_int(UserInfo::kInGameServerID, -1), 3) << "kept across a restart";
}

TEST_F(UserInfoTest, account_info_is_asked_for_at_once_or_after_the_delay)
{
    UserInfo& info = UserInfo::Instance();
    CGPIndividualMission& mission = info.getIndividualMission();
    info.reqAccountInfo(0.01f);
    EXPECT_EQ(mission.getQueuedCallCount(), 1u) << "0.01 s counts as at once";
    mission.clearCall();

    info.reqAccountInfo(0.5f);
    EXPECT_EQ(mission.getQueuedCallCount(), 0u);
    // Four ticks of 0.1 s make 0.4 s, still short of the 0.5 s delay; the fifth tick below reaches
    // it.
    for (int frame = 0; frame < 4; ++frame)
        engine::Scheduler::main().tick(0.1f);
    EXPECT_EQ(mission.getQueuedCallCount(), 0u);
    engine::Scheduler::main().tick(0.1f);
    EXPECT_EQ(mission.getQueuedCallCount(), 1u) << "half a second later";
    mission.clearCall();
}

TEST_F(UserInfoTest, the_phone_number_is_kept_on_this_client_and_rights_start_at_zero)
{
    UserInfo& info = UserInfo::Instance();
    EXPECT_EQ(info.getUserRight(), 0u);
    EXPECT_EQ(info.getMasterRight(), 0u);
    info.setPhoneNumber("13800000000");
    EXPECT_EQ(info.getPhoneNumber(), "13800000000");
    EXPECT_EQ(info.getIndividualMission().getQueuedCallCount(), 0u) << "no request carries it";
}

TEST(GlobalUserInfoTest, a_second_instance_is_reported_and_never_replaces_the_first)
{
    CGlobalUserInfo* first = CGlobalUserInfo::GetInstance();
    engine::LogCapture log;
    {
        // The inner scope destroys the second instance before the last check, so its destructor is
        // covered as well: it must not clear the pointer to the first.
        CGlobalUserInfo second;
        EXPECT_EQ(CGlobalUserInfo::GetInstance(), first);
    }
    EXPECT_TRUE(log.contains("m_pGlobalUserInfo==0"));
    EXPECT_EQ(CGlobalUserInfo::GetInstance(), first);
}

TEST(TextFieldTest, texts_are_cut_between_utf8_characters_and_always_terminated)
{
    // The size is that of the whole field in bytes, terminator included. Each of the Chinese
    // characters takes three bytes, so two of them need 6 + 1 = 7, and a field of 6 has room for
    // just one.
    struct Case {
        std::string text;
        std::size_t size;
        std::string kept;
    };
    const Case cases[] = {
        { "abc", 4, "abc" },
        { "abcd", 4, "abc" },
        { "红中", 7, "红中" },
        { "红中", 6, "红" }, // the second character would lose its last byte
        { "红中", 4, "红" },
        { "红", 3, "" },
        { "a😀b", 5, "a" }, // a four-byte character
        { "", 1, "" },
    };
    for (const Case& c : cases) {
        // Filling with 'x' makes an unwritten byte visible. The last byte must be zero even when
        // the kept text is much shorter, as with a size of 3 and nothing kept.
        std::vector<char> field(c.size, 'x');
        text_field::write(field.data(), field.size(), c.text);
        EXPECT_EQ(std::string(field.data()), c.kept) << c.text << " in " << c.size;
        EXPECT_EQ(field.back(), '\0');
    }
    const char unterminated[4] = { 'a', 'b', 'c', 'd' };
    EXPECT_EQ(text_field::read(unterminated), "abcd") << "a full field stops at its end";
}

TEST(WeiXinAccountTest, an_unknown_account_is_registered_once_per_sign_in)
{
    using Step = weixin_account::RegistrationRule::Step;
    // Refusal 2 shows its text without using up the one registration. The first 1 uses it, so the
    // 3 and the 1 after it only show text until begin_sign_in allows another.
    weixin_account::RegistrationRule rule;
    rule.begin_sign_in();
    EXPECT_EQ(rule.on_refusal(2), Step::ShowText);
    EXPECT_EQ(rule.on_refusal(1), Step::Register);
    EXPECT_EQ(rule.on_refusal(3), Step::ShowText) << "the server still does not know the account";
    EXPECT_EQ(rule.on_refusal(1), Step::ShowText);
    rule.begin_sign_in();
    EXPECT_EQ(rule.on_refusal(3), Step::Register) << "a new WeChat sign-in may register again";
}

TEST(WeiXinAccountTest, the_account_password_is_the_deployment_setting)
{
    auto deployed = weixin_account::load_password(std::string(KQ_SOURCE_DIR) + "/config/logon.json");
    ASSERT_FALSE(deployed.is_error()) << deployed.error().message;
    EXPECT_FALSE(deployed.value().empty());
    // The program names its deployment folder; nothing is found from where the module was built.
    // $KQMJ_LOGON_CONFIG would name the file before any folder does.
    const char* environment = std::getenv("KQMJ_LOGON_CONFIG");
    // The value is copied into a string because the pointer from getenv need not stay valid once
    // unsetenv has run.
    const std::optional<std::string> named_by_environment
        = environment ? std::optional<std::string>(environment) : std::nullopt;
    ::unsetenv("KQMJ_LOGON_CONFIG");
    engine::Files& files = engine::Files::shared();
    const std::string named_before = files.deployment_directory();
    const std::vector<std::string> search_before = files.search_paths();
    files.set_search_paths({});
    files.set_deployment_directory("");
    EXPECT_EQ(weixin_account::find_logon_config(), "");
    {
        engine::LogCapture log;
        EXPECT_EQ(weixin_account::deployment_password(), "");
        EXPECT_TRUE(log.contains("no logon.json in the deployment folder"));
    }
    files.set_deployment_directory(std::string(KQ_SOURCE_DIR) + "/config");
    EXPECT_EQ(weixin_account::deployment_password(), deployed.value());

    std::filesystem::path folder = scratch_folder();
    std::filesystem::create_directories(folder / "other");
    std::ofstream(folder / "other" / "logon.json") << R"({"wechat_password":"other-deployment"})";
    files.set_deployment_directory((folder / "other").string());
    EXPECT_EQ(weixin_account::deployment_password(), "other-deployment") << "another folder, read again";
    // The folder, the search paths and the variable are shared by the whole process, so they are
    // put back here. Checks between the unsetenv and this point use EXPECT, since a failing ASSERT
    // would return and skip the restoring.
    files.set_deployment_directory(named_before);
    files.set_search_paths(search_before);
    if (named_by_environment)
        ::setenv("KQMJ_LOGON_CONFIG", named_by_environment->c_str(), 1);

    struct Case {
        const char* json;
        const char* problem;
    };
    // The last password has 34 characters, two over the limit of 32 bytes, and starts with the
    // digits that the message is searched for below.
    const Case broken[] = {
        { "not json", "not a JSON object" },
        { "{\"other\":1}", "no text \"wechat_password\"" },
        { "{\"wechat_password\":5}", "no text \"wechat_password\"" },
        { "{\"wechat_password\":\"0123456789012345678901234567890123\"}", "longer than 32 bytes" },
    };
    for (const Case& c : broken) {
        std::string path = (folder / "logon.json").string();
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before load_password opens the file. Each pass overwrites the file of the pass before.
        std::ofstream(path) << c.json;
        auto loaded = weixin_account::load_password(path);
        ASSERT_TRUE(loaded.is_error()) << c.json;
        EXPECT_NE(loaded.error().message.find(c.problem), std::string::npos) << loaded.error().message;
        EXPECT_EQ(loaded.error().message.find("0123456789"), std::string::npos)
            << "the password stays out of the message";
    }
}

} // namespace

} // namespace platformtest
