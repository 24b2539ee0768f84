// The profile mission (main 3, subs 301 to 304, 900, 901) and UserInfo's changes: against the
// reference logon server and, for the request bytes and odd replies, a scripted server.

#include "GameLib/Platform/PFKernel/CGPIndividualMission.h"
#include "tests/platform/PlatformTestSupport.h"

#include "Bridge/NativeCallbacks.h"

#include <thread>

namespace platformtest {

namespace {

// Writes callbacks as "name number" strings in order of arrival. Texts and profiles are collected
// separately, so a test can check the sequence first and the contents afterwards.
class Recorder : public IGPIndividualMissionSink {
public:
    void onGPIndividualInfo(int kind) override { events.push_back("info " + std::to_string(kind)); }
    void onGPAccountInfo(CMD_GP_UserAccountInfo* info) override
    {
        events.push_back("account " + std::to_string(info->userId));
    }
    void onGPAccountInfoHttpIP(TAG_UserIndividual* profile) override
    {
        events.push_back("profile " + std::to_string(profile->dwUserID));
        // Copies the record, since the tests read it long after the callback has returned and the
        // pointer need not be valid by then.
        profiles.push_back(*profile);
    }
    void onGPIndividualSuccess(int kind, const char* text) override
    {
        events.push_back("success " + std::to_string(kind));
        texts.push_back(text);
    }
    void onGPIndividualFailure(int kind, const char* text) override
    {
        events.push_back("failure " + std::to_string(kind));
        texts.push_back(text);
    }

    std::vector<std::string> events;
    std::vector<std::string> texts;
    std::vector<TAG_UserIndividual> profiles;
};

using Events = std::vector<std::string>;

// Counts the data-changed notifications of CGlobalUserInfo.
class ChangeCounter : public GlobalUserInfoSink {
public:
    // The sink is one global slot, and the destructor sets it to null instead of restoring a
    // previous one. Two counters must therefore not overlap: when the inner one ended, the outer
    // one would stop counting.
    ChangeCounter() { CGlobalUserInfo::setSink(this); }
    ~ChangeCounter() override { CGlobalUserInfo::setSink(nullptr); }
    void upPlayerInfo() override { ++changes; }
    void LoginSucess() override { }
    int changes { 0 };
};

// True when no call waits and the link is closed. Tests combine it with an event count, because
// the expected event can arrive while the mission still has calls queued or its link open.
bool idle(CCallMission& mission)
{
    return mission.getQueuedCallCount() == 0 && !mission.isAlive();
}

class ProfileAtReferenceServer : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        start_reference_server();
    }
};

TEST_F(ProfileAtReferenceServer, the_own_profile_updates_the_user_data_and_another_only_reaches_the_sink)
{
    // Sign-in order matters: the account signed in last is the own one in the global user data, so
    // the other player has to come first.
    std::uint32_t other = sign_in("oProfileOther");
    kqsrv::ProfileChange change;
    change.head_url = "https://img.kq.example/other.png";
    change.location = "28.19:112.98";
    ASSERT_FALSE(store->change_profile(other, change).is_error());
    std::uint32_t self = sign_in("oProfileSelf");
    // Only the head address is replaced; the location set above stays in the change, so both
    // accounts end up with the same coordinates.
    change.head_url = "https://img.kq.example/self.png";
    ASSERT_FALSE(store->change_profile(self, change).is_error());

    ChangeCounter counter;
    Recorder recorder;
    CGPIndividualMission mission("127.0.0.1", logon_port());
    mission.setMissionSink(&recorder);
    mission.query(static_cast<int>(other));
    ASSERT_TRUE(pump_until([&] { return recorder.events.size() == 2 && idle(mission); }));
    // One query gives two events: the profile itself, then the info event with kind 1.
    EXPECT_EQ(recorder.events, (Events { "profile " + std::to_string(other), "info 1" }));
    EXPECT_STREQ(recorder.profiles[0].szHeadHttp, "https://img.kq.example/other.png");
    EXPECT_STREQ(recorder.profiles[0].szUserGps, "28.19:112.98");
    EXPECT_STREQ(recorder.profiles[0].szUserIP, "127.0.0.1");
    // The other player's profile went to the sink alone: no change was notified and the own head
    // address is still empty.
    EXPECT_EQ(counter.changes, 0);
    EXPECT_STREQ(CGlobalUserInfo::GetInstance()->GetGlobalUserData()->szHeadHttp, "");

    mission.query(static_cast<int>(self));
    // The recorder is not cleared, so four means two more events for the second query.
    ASSERT_TRUE(pump_until([&] { return recorder.events.size() == 4 && idle(mission); }));
    EXPECT_EQ(counter.changes, 1);
    const tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    EXPECT_STREQ(user.szHeadHttp, "https://img.kq.example/self.png");
    EXPECT_STREQ(user.szUserIP, "127.0.0.1");
    EXPECT_EQ(std::string(user.szUserChannel), config.settings.new_account.channel);
    // The location is read from the individual data, a separate record from the global user data
    // checked above.
    EXPECT_STREQ(CGlobalUserInfo::GetInstance()->GetIndividualUserData()->szUserGps, "28.19:112.98");
}

TEST_F(ProfileAtReferenceServer, account_info_fills_the_user_data_from_the_server)
{
    std::uint32_t self = sign_in("oAccountInfo", "房卡玩家");
    tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // Plants values that differ from the account's, so the checks below pass only if the reply
    // really overwrote them.
    user.lUserInsure = -1;
    std::strcpy(user.szNickName, "stale");
    kqsrv::ProfileChange change;
    change.gender = 2;
    ASSERT_FALSE(store->change_profile(self, change).is_error());

    Recorder recorder;
    CGPIndividualMission mission("127.0.0.1", logon_port());
    mission.setMissionSink(&recorder);
    // Minus one asks for the own account; the event nevertheless carries the real id, taken from
    // the reply.
    mission.queryAccountInfo(-1);
    ASSERT_TRUE(pump_until([&] { return !recorder.events.empty() && idle(mission); }));
    EXPECT_EQ(recorder.events, (Events { "account " + std::to_string(self) }));
    EXPECT_EQ(user.lUserInsure, config.settings.new_account.room_cards);
    EXPECT_STREQ(user.szNickName, "房卡玩家");
    EXPECT_EQ(user.cbGender, 2);
    EXPECT_STREQ(user.szUserIP, "127.0.0.1");
    // The account name is "WeiXin" followed by the openid given to sign_in().
    EXPECT_STREQ(user.szAccounts, "WeiXinoAccountInfo");
}

TEST_F(ProfileAtReferenceServer, each_change_reaches_the_server_and_only_kind_3_changes_local_data)
{
    std::uint32_t self = sign_in("oChanges");
    UserInfo& info = UserInfo::Instance();
    Recorder recorder;
    info.getIndividualMission().setMissionSink(&recorder);
    // One burst: served one after the other, each answer applied to its own change.
    info.modeName("新名字");
    info.modeHeadHttp("https://img.kq.example/new.png");
    info.modeGPS("28.2:113.0");
    info.modeGender(2);
    ASSERT_TRUE(pump_until([&] { return recorder.events.size() == 4 && idle(info.getIndividualMission()); }));
    // Answers come in the order of the calls: name 3, head address 5, location 3, gender 3.
    EXPECT_EQ(recorder.events, (Events { "success 3", "success 5", "success 3", "success 3" }));

    // The lookup has two layers: is_error() tells whether the store failed, and the value inside
    // may still be empty when no such account exists.
    auto account = store->find_account(self);
    ASSERT_FALSE(account.is_error());
    ASSERT_TRUE(account.value());
    EXPECT_EQ(account.value()->nickname, "新名字");
    EXPECT_EQ(account.value()->head_url, "https://img.kq.example/new.png");
    EXPECT_EQ(account.value()->location, "28.2:113.0");
    EXPECT_EQ(account.value()->gender, 2);
    EXPECT_EQ(info.getUserNicName(), "新名字");
    EXPECT_EQ(info.getHeadHttp(), "") << "a successful head change (kind 5) changes nothing locally";
    EXPECT_EQ(info.getGender(), 2);
    // UserInfo is a singleton and its mission outlives this test, so the pointer to the local
    // recorder must be taken back before the recorder is destroyed.
    info.getIndividualMission().setMissionSink(nullptr);
}

TEST_F(ProfileAtReferenceServer, a_location_from_the_host_becomes_the_players_location_on_the_server)
{
    std::uint32_t self = sign_in("oHostGps");
    UserInfo& info = UserInfo::Instance();
    Recorder recorder;
    info.getIndividualMission().setMissionSink(&recorder);
    // The location is handed over from a second thread. It is joined before pumping starts, so the
    // request has to survive the end of the thread that delivered it and go out from the pumped
    // frames.
    std::thread host([] { Native::GPSGetPos("28.23:112.94"); });
    host.join();
    ASSERT_TRUE(pump_until([&] { return !recorder.events.empty() && idle(info.getIndividualMission()); }));
    EXPECT_EQ(recorder.events, (Events { "success 3" }));
    auto account = store->find_account(self);
    ASSERT_FALSE(account.is_error());
    ASSERT_TRUE(account.value());
    EXPECT_EQ(account.value()->location, "28.23:112.94");
    // As above, the shared mission must not keep a pointer to a recorder that is about to go.
    info.getIndividualMission().setMissionSink(nullptr);
}

// --- Against a scripted server -------------------------------------------------------------

class ProfileAtScriptedServer : public PlatformFixture {
protected:
    // No sign-in happens here: the fields that requests carry are set by hand, so the expected
    // bytes are known exactly.
    void SetUp() override
    {
        PlatformFixture::SetUp();
        tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
        // Four different bytes make both offset and byte order visible: on the wire the id must
        // read 04 03 02 01.
        user.dwUserID = 0x01020304;
        user.cbGender = 1;
        std::strcpy(user.szPassword, "deploy-pass");
    }
};

// Builds a profile reply: 12 fixed bytes, then for each text a 16-bit size, a 16-bit type and the
// bytes without a closing zero, low byte first. Type 13 with "1:2" becomes 03 00 0D 00 31 3A 32.
Bytes profile_reply(std::uint32_t user_id, const std::vector<std::pair<std::uint16_t, std::string>>& texts)
{
    Bytes bytes(12);
    std::memcpy(bytes.data(), &user_id, 4);
    // Sets the low bytes of the second and third 32-bit values; the client shows them as
    // dwStarTotal 5 and dwStarCount 6.
    bytes[4] = 5;
    bytes[8] = 6;
    for (const auto& [type, text] : texts) {
        std::uint16_t size = static_cast<std::uint16_t>(text.size());
        bytes.push_back(static_cast<std::uint8_t>(size & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(size >> 8));
        bytes.push_back(static_cast<std::uint8_t>(type & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(type >> 8));
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    return bytes;
}

TEST_F(ProfileAtScriptedServer, requests_carry_the_peer_layout)
{
    ScriptedServer peer;
    // Answers with a failure, which ends the call without touching user data. The code is 1 for
    // all requests, so the differing kinds in the events below must come from the mission's
    // knowledge of its own call, not from the reply.
    auto ok = [](kqsrv::Session& session, const ScriptedServer::Received&) {
        return session.send(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_FAILURE, code_text(1, "no"));
    };
    peer.on(MDM_GP_USER_SERVICE, SUB_GP_QUERY_INDIVIDUAL, ok);
    peer.on(MDM_GP_USER_SERVICE, SUB_GP_QUERY_ACCOUNTINFO, ok);
    peer.on(MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INDIVIDUAL, ok);
    peer.start();

    Recorder recorder;
    CGPIndividualMission mission("127.0.0.1", peer.port());
    mission.setMissionSink(&recorder);
    mission.query(4242);
    mission.queryAccountInfo(-1);
    mission.modifyName("名字");
    mission.modifyHeadHttp("https://h.example/a.png");
    mission.modifyUserGps("1.5:2.5");
    ASSERT_TRUE(pump_until([&] { return recorder.events.size() == 5 && idle(mission); }));
    EXPECT_EQ(recorder.events, (Events { "failure 1", "failure 2", "failure 3", "failure 5", "failure 3" }));
    EXPECT_EQ(peer.accepted(), 1u) << "one burst, one connection";

    std::vector<ScriptedServer::Received> got = peer.received();
    ASSERT_EQ(got.size(), 5u);
    // 4242 is 0x1092, sent as 32 bits with the low byte first.
    EXPECT_EQ(got[0].payload, (Bytes { 0x92, 0x10, 0, 0 }));
    EXPECT_EQ(got[1].payload, (Bytes { 4, 3, 2, 1 })) << "a negative id asks for the own account";
    struct Change {
        std::uint16_t type;
        std::string text;
    };
    // The number is the type tag written in front of the text: 1 for the name, 10 for the head
    // address, 13 for the location.
    const Change changes[] = { { 1, "名字" }, { 10, "https://h.example/a.png" }, { 13, "1.5:2.5" } };
    for (std::size_t i = 0; i < 3; ++i) {
        // The first two requests were the queries, so the changes start at index 2.
        const Bytes& change = got[2 + i].payload;
        const Change& expected = changes[i];
        // 38 is 1 byte of gender, 4 of id and 33 of password; the other 4 are the text's size and
        // type. "1.5:2.5" has 7 bytes, which makes 49 in total.
        ASSERT_EQ(change.size(), 38u + 4u + expected.text.size()) << "gender, id, password and one text";
        EXPECT_EQ(change[0], 1);
        // The id starts at offset 1, right behind the single gender byte, so the layout has no
        // padding.
        EXPECT_EQ(u32_at(change, 1), 0x01020304u) << "not aligned";
        EXPECT_EQ(text_at(change, 5, 33), "deploy-pass");
        // "deploy-pass" takes 11 bytes from offset 5; bytes 16 to 37 must be zero so that no
        // leftover memory is sent along with it.
        EXPECT_TRUE(all_zero(change, 5 + 11, 38));
        EXPECT_EQ(u16_at(change, 38), expected.text.size());
        EXPECT_EQ(u16_at(change, 40), expected.type);
        EXPECT_EQ(std::string(change.begin() + 42, change.end()), expected.text);
    }
}

TEST_F(ProfileAtScriptedServer, profile_texts_are_kept_only_within_their_limits)
{
    ScriptedServer peer;
    std::atomic<int> reply { 0 };
    peer.on(
        MDM_GP_USER_SERVICE, SUB_GP_QUERY_INDIVIDUAL, [&](kqsrv::Session& session, const ScriptedServer::Received&) {
            // The first query gets the bare 12 bytes, the second one the four texts.
            if (reply.fetch_add(1) == 0)
                return session.send(MDM_GP_USER_SERVICE, SUB_GP_USER_INDIVIDUAL, profile_reply(9, {}));
            // The string with a zero inside needs its explicit length of 8 (3 + 1 + 4), or
            // construction would stop at the zero and "junk" would never be sent. The head address
            // is 8 + 248 = 256 bytes.
            return session.send(MDM_GP_USER_SERVICE, SUB_GP_USER_INDIVIDUAL,
                profile_reply(9,
                    { { 11, std::string(33, '1') }, // longer than an IP: skipped
                        { 99, "unknown type" }, // skipped
                        { 13, std::string("1:2\0junk", 8) }, // stops at its zero
                        { 10, "https://" + std::string(248, 'h') } })); // 256: kept whole
        });
    peer.start();

    Recorder recorder;
    CGPIndividualMission mission("127.0.0.1", peer.port());
    mission.setMissionSink(&recorder);
    mission.query(9);
    mission.query(9);
    ASSERT_TRUE(pump_until([&] { return recorder.events.size() == 3 && idle(mission); }));
    EXPECT_EQ(recorder.events, (Events { "info 1", "profile 9", "info 1" }))
        << "a profile without texts reaches only onGPIndividualInfo";
    // The first reply produced no profile event, so index 0 belongs to the second reply.
    const TAG_UserIndividual& profile = recorder.profiles[0];
    // A skipped text leaves its field empty without ending the read: the location and head address
    // that follow it still arrive.
    EXPECT_STREQ(profile.szUserIP, "");
    EXPECT_STREQ(profile.szUserGps, "1:2");
    EXPECT_EQ(std::string(profile.szHeadHttp).size(), 256u);
    EXPECT_EQ(profile.dwStarTotal, 5u);
    EXPECT_EQ(profile.dwStarCount, 6u);
}

TEST_F(ProfileAtScriptedServer, a_reply_too_short_to_read_drops_the_link_and_the_next_call_still_runs)
{
    // One bad exchange: the request that triggers it, the sub command of the answer, and a payload
    // that ends too early.
    struct Case {
        const char* what;
        std::uint16_t request;
        std::uint16_t reply;
        Bytes payload;
    };
    // The lengths stop short of a value the client has to read: 11 bytes, for instance, where a
    // profile starts with three 32-bit values, or 12 bytes.
    const std::vector<Case> cases = {
        { "profile without its three values", SUB_GP_QUERY_INDIVIDUAL, SUB_GP_USER_INDIVIDUAL, Bytes(11) },
        { "account info cut before the gender", SUB_GP_QUERY_ACCOUNTINFO, SUB_GP_QUERY_ACCOUNTINFO, Bytes(211) },
        { "success without its code", SUB_GP_MODIFY_INDIVIDUAL, SUB_GP_OPERATE_SUCCESS, Bytes(3) },
        { "failure without its code", SUB_GP_MODIFY_INDIVIDUAL, SUB_GP_OPERATE_FAILURE, Bytes(2) },
    };
    std::atomic<std::size_t> current { 0 };
    ScriptedServer peer;
    for (std::uint16_t sub : { SUB_GP_QUERY_INDIVIDUAL, SUB_GP_QUERY_ACCOUNTINFO, SUB_GP_MODIFY_INDIVIDUAL }) {
        // The loop variable is captured by value because the handler runs long after the loop has
        // ended; the cases and the index are captured by reference so that the handler sees the
        // current case.
        peer.on(MDM_GP_USER_SERVICE, sub, [&, sub](kqsrv::Session& session, const ScriptedServer::Received&) {
            const Case& c = cases[current.load()];
            if (sub != c.request) // the call queued behind the bad reply: answered properly
                return session.send(MDM_GP_USER_SERVICE, SUB_GP_USER_INDIVIDUAL, profile_reply(1, {}));
            return session.send(MDM_GP_USER_SERVICE, c.reply, c.payload);
        });
    }
    peer.start();

    engine::LogCapture log;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Set before the mission exists, so the handler cannot meet a request while the index
        // still names the previous case.
        current = i;
        Recorder recorder;
        ChangeCounter counter;
        CGPIndividualMission mission("127.0.0.1", peer.port());
        mission.setMissionSink(&recorder);
        // Read before the first request: its connection may be accepted at once.
        std::uint64_t accepted_before = peer.accepted();
        if (cases[i].request == SUB_GP_QUERY_INDIVIDUAL)
            mission.query(1);
        else if (cases[i].request == SUB_GP_QUERY_ACCOUNTINFO)
            mission.queryAccountInfo(-1);
        else
            mission.modifyName("x");
        // The second call must use a different request: the handler picks the bad reply by sub
        // command, so an equal one would be answered badly too and the queue would never get
        // through.
        std::uint16_t next
            = cases[i].request == SUB_GP_QUERY_INDIVIDUAL ? SUB_GP_QUERY_ACCOUNTINFO : SUB_GP_QUERY_INDIVIDUAL;
        if (next == SUB_GP_QUERY_INDIVIDUAL)
            mission.query(1);
        else
            mission.queryAccountInfo(-1);
        // The queued call goes out again on a new link after the retry delay.
        ASSERT_TRUE(pump_until([&] { return !recorder.events.empty() && idle(mission); })) << cases[i].what;
        // One connection was lost to the bad reply and one more served the queued call; a higher
        // number would mean extra retries.
        EXPECT_EQ(peer.accepted(), accepted_before + 2) << cases[i].what;
        // Just the queued call reports; the broken one stays silent. The same bare profile answers
        // both kinds of query, and the number follows the waiting call: 1 after query(), 2 after
        // queryAccountInfo().
        EXPECT_EQ(recorder.events, (Events { "info " + std::to_string(next == SUB_GP_QUERY_INDIVIDUAL ? 1 : 2) }))
            << cases[i].what;
        EXPECT_EQ(counter.changes, 0) << cases[i].what;
        EXPECT_TRUE(log.contains("refused")) << cases[i].what;
        // Emptied so that the next case has to log its own refusal and cannot pass on this one's.
        log.clear();
    }
}

} // namespace

} // namespace platformtest
