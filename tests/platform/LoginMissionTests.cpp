// The sign-in (main 1) with the server list (main 2): against the reference logon server, and
// against a scripted server for the exact request bytes and the replies a correct server never
// sends.

#include "Bridge/NativeRegistry.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Platform/PFKernel/CGPLoginMission.h"
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"
#include "tests/platform/PlatformTestSupport.h"
#include "GameLib/Platform/PFKernel/WeiXinSignIn.h"

#include <atomic>

namespace platformtest {

namespace {

using weixin_account::SignInSession;
using weixin_account::WeChatProfile;

// Everything the sign-in reports, in one ordered trace.
class Trace : public IServerListDataSink {
public:
    // The server list has one sink slot and the destructor sets it to null, so two traces must not
    // be alive together.
    Trace() { CServerListData::shared()->SetServerListDataSink(this); }
    ~Trace() override { CServerListData::shared()->SetServerListDataSink(nullptr); }

    // Hooks the session's callbacks into the same list as the server list's events, which makes
    // their relative order testable. The callbacks keep a pointer to this trace, so declare the
    // trace before the session: it is then destroyed after it.
    void watch(SignInSession& session)
    {
        session.on_refusal = [this](unsigned code, const std::string& text) {
            events.push_back("refusal " + std::to_string(code));
            texts.push_back(text);
        };
        session.on_register = [this] { events.push_back("register"); };
        session.on_success = [this] { events.push_back("success"); };
        // The link is looked at in the moment of the callback. A plain "complete" therefore proves
        // that the link was already closed when completion was reported.
        session.on_complete = [this, &session] {
            events.push_back(session.mission().isAlive() ? "complete on a live link" : "complete");
        };
        session.on_error = [this](int code) { events.push_back("error " + std::to_string(code)); };
    }

    void OnGameItemFinish() override { events.push_back("list finish"); }
    void OnGameKindFinish(unsigned short) override { }
    void OnGameItemUpdateFinish() override { }
    void OnGameItemInsert(CGameListItem* item) override { events.push_back("insert " + describe(item)); }
    void OnGameItemUpdate(CGameListItem* item) override { events.push_back("update " + describe(item)); }
    void OnGameItemDelete(CGameListItem*) override { }

    std::vector<std::string> events;
    std::vector<std::string> texts;

private:
    // The genre decides the downcast, which is unchecked: whatever is not a kind is read as a
    // server. A test that lists further item types needs a branch here first.
    static std::string describe(CGameListItem* item)
    {
        if (item->GetItemGenre() == ItemGenre_Kind)
            return "kind " + std::to_string(static_cast<CGameKindItem*>(item)->m_GameKind.kindId);
        return "server " + std::to_string(static_cast<CGameServerItem*>(item)->m_GameServer.serverId);
    }
};

using Events = std::vector<std::string>;

class SignInAtReferenceServer : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        start_reference_server();
    }

    // The password is a parameter so that a test can sign in with a wrong one. The port is known
    // only once the reference server runs, so call this after SetUp().
    std::unique_ptr<SignInSession> session(const std::string& password)
    {
        return std::make_unique<SignInSession>("127.0.0.1", logon_port(), password, SignInSession::FollowUp::None);
    }

    // True means the sign-in came to some end, and a refusal or a network error counts as one too.
    // Callers that need success must also check state().
    bool run(SignInSession& signing_in, const WeChatProfile& profile)
    {
        signing_in.start(profile);
        return pump_until([&] { return signing_in.finished(); });
    }

    const std::string& password() const { return config.settings.wechat_password; }
};

TEST_F(SignInAtReferenceServer, first_sign_in_registers_on_the_same_link_and_completes_after_the_list)
{
    Trace trace;
    auto signing_in = session(password());
    trace.watch(*signing_in);
    ASSERT_TRUE(run(*signing_in, { "oPlatformFirst", "长沙麻将大师傅们", "", 2 }));

    // The whole path in one list: refusal code 1 (unknown account) leads to the registration, its
    // success is followed by the list with the kind ahead of its server, and completion comes
    // last.
    EXPECT_EQ(trace.events,
        (Events {
            "refusal 1", "register", "success", "insert kind 310", "insert server 1", "list finish", "complete" }));
    EXPECT_EQ(trace.texts, (std::vector<std::string> { "账号不存在，请先注册" }));
    EXPECT_EQ(logon->network().accepted_count(), 1u) << "the registration goes out on the link of the refusal";
    EXPECT_EQ(signing_in->state(), SignInSession::State::Complete);

    const tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // The store knows the account under "WeiXin" plus the openid, not under the openid alone.
    auto account = store->find_account("WeiXinoPlatformFirst");
    ASSERT_FALSE(account.is_error());
    ASSERT_TRUE(account.value());
    EXPECT_EQ(user.dwUserID, account.value()->user_id);
    EXPECT_EQ(user.dwGameID, account.value()->game_id);
    EXPECT_STREQ(user.szAccounts, "WeiXinoPlatformFirst");
    EXPECT_STREQ(user.szNickName, "长沙麻将大师") << "six characters are registered";
    EXPECT_EQ(user.cbGender, 2);
    EXPECT_EQ(user.lUserInsure, config.settings.new_account.room_cards);
    // The sign-in leaves the password in the user data, from where later profile changes take it
    // for their requests.
    EXPECT_STREQ(user.szPassword, password().c_str());

    CGameServerItem* server = CServerListData::shared()->SearchGameServer(1);
    ASSERT_NE(server, nullptr);
    const kqsrv::GameServerEntry& expected = config.server_list.servers[0];
    EXPECT_EQ(server->m_GameServer.kindId, expected.kind_id);
    EXPECT_EQ(server->m_GameServer.serverPort, expected.port);
    EXPECT_EQ(std::string(server->m_GameServer.serverAddr), expected.address);
    // The name is held in the server's encoding and has to be converted to UTF-8 before it can be
    // compared with the configuration.
    EXPECT_EQ(utility::a_u8(server->m_GameServer.serverName), expected.name);
    EXPECT_TRUE(server->IsPrivateRoom());
    // The kind came before the server in this list, so the link between them could be set when the
    // server was inserted.
    EXPECT_EQ(server->m_pGameKindItem, CServerListData::shared()->SearchGameKind(310));
}

TEST_F(SignInAtReferenceServer, a_known_account_signs_in_without_registering)
{
    // Creates the account. The trace is made only afterwards, so this registration does not show
    // up in it.
    auto first = session(password());
    ASSERT_TRUE(run(*first, { "oPlatformAgain", "Again", "", 1 }));
    ASSERT_EQ(first->state(), SignInSession::State::Complete);

    Trace trace;
    auto second = session(password());
    trace.watch(*second);
    ASSERT_TRUE(run(*second, { "oPlatformAgain", "Again", "", 1 }));
    // No refusal and no registration this time. The list entries are updated rather than inserted
    // because the shared server list still holds those of the first sign-in.
    EXPECT_EQ(trace.events, (Events { "success", "update kind 310", "update server 1", "list finish", "complete" }));
    EXPECT_FALSE(second->registered());
}

TEST_F(SignInAtReferenceServer, a_refusal_with_another_code_is_shown_as_its_text)
{
    // Registers the account with the right password, so that the next attempt fails on the
    // password and not on an unknown name.
    auto first = session(password());
    ASSERT_TRUE(run(*first, { "oPlatformLocked", "Locked", "", 1 }));

    Trace trace;
    auto wrong = session("not-the-password");
    trace.watch(*wrong);
    ASSERT_TRUE(run(*wrong, { "oPlatformLocked", "Locked", "", 1 }));
    // Code 1 starts a registration; code 2 must not, so the refusal stays the single event.
    EXPECT_EQ(trace.events, (Events { "refusal 2" }));
    EXPECT_EQ(wrong->state(), SignInSession::State::Refused);
    EXPECT_EQ(wrong->refusal_text(), "密码错误") << "converted from the server's GBK";
    EXPECT_TRUE(wrong->mission().isAlive()) << "a refusal leaves the link open for the next request";
}

TEST_F(SignInAtReferenceServer, a_nickname_that_grows_in_utf8_is_cut_between_characters)
{
    auto first = session(password());
    ASSERT_TRUE(run(*first, { "oPlatformLong", "Long", "", 1 }));
    // Fifteen characters: 30 bytes in GBK fit the server's field, 45 in UTF-8 do not fit ours.
    const std::string fifteen = "一二三四五六七八九十甲乙丙丁戊";
    kqsrv::ProfileChange change;
    change.nickname = fifteen;
    // Changed directly in the store, because a registration would cut the nickname to six
    // characters. The id is that of the account just signed in.
    ASSERT_FALSE(store->change_profile(CGlobalUserInfo::getUserID(), change).is_error());

    auto again = session(password());
    // "Long" is sent again, yet the user data must show the nickname the server holds.
    ASSERT_TRUE(run(*again, { "oPlatformLong", "Long", "", 1 }));
    const tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // Ten characters take 30 bytes and an eleventh would end at byte 33, beyond the field. The cut
    // falls back to the last whole character, and the zero follows directly at index 30.
    EXPECT_EQ(std::string(user.szNickName), "一二三四五六七八九十");
    EXPECT_EQ(user.szNickName[30], '\0');
}

TEST_F(SignInAtReferenceServer, the_sign_in_logs_neither_the_openid_nor_the_password)
{
    engine::LogCapture log;
    auto signing_in = session(password());
    ASSERT_TRUE(run(*signing_in, { "oPlatformSecretOpenId", "Quiet", "", 1 }));
    // The sign-in must have run to its end; otherwise the log could lack both texts simply because
    // little had happened.
    ASSERT_EQ(signing_in->state(), SignInSession::State::Complete);
    EXPECT_FALSE(log.contains("oPlatformSecretOpenId"));
    EXPECT_FALSE(log.contains(password()));
}

// --- Against a scripted server -------------------------------------------------------------

class SignInAtScriptedServer : public PlatformFixture {
protected:
    // The numbers differ from field to field, so two swapped fields cannot pass unnoticed, and the
    // negative score shows that the sign survives. Fields not set here are zero.
    static CMD_GP_LogonSuccess success_record(std::uint32_t user_id)
    {
        CMD_GP_LogonSuccess success {};
        success.faceId = 7;
        success.userId = user_id;
        success.gameId = 654321;
        success.keptValue = 11;
        success.spreaderId = 22;
        success.keptFlag = 3;
        success.userScore = -5;
        success.userInsure = 12;
        success.gender = 1;
        return success;
    }

    static Bytes success_payload(std::uint32_t user_id, const std::string& gbk_nickname)
    {
        CMD_GP_LogonSuccess success = success_record(user_id);
        Bytes bytes = record_bytes(success);
        // Keeps just the fixed part of the record. The nickname has a variable length and must
        // start exactly at CMD_GP_LogonSuccess_FIXED, closed by a zero.
        bytes.resize(CMD_GP_LogonSuccess_FIXED);
        bytes.insert(bytes.end(), gbk_nickname.begin(), gbk_nickname.end());
        bytes.push_back(0);
        return bytes;
    }

    static tagGameKind kind(std::uint16_t id)
    {
        tagGameKind record {};
        record.kindId = id;
        record.sortId = 1;
        return record;
    }

    // The remaining fields are zero. The kind id is what ties the server to a kind record, whether
    // that record has arrived yet or not.
    static tagGameServer server(std::uint16_t id, std::uint16_t kind_id)
    {
        tagGameServer record {};
        record.serverId = id;
        record.kindId = kind_id;
        record.serverType = GAME_GENRE_PRIVATE;
        std::strcpy(record.serverAddr, "127.0.0.1");
        return record;
    }
};

TEST_F(SignInAtScriptedServer, requests_carry_the_peer_layout_and_a_second_unknown_shows_the_text)
{
    ScriptedServer peer;
    // Every logon and every registration is answered "unknown account".
    peer.on(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, [](kqsrv::Session& session, const ScriptedServer::Received&) {
        return session.send(MDM_GP_LOGON, SUB_GP_LOGON_FAILURE, code_text(1, "no such account"));
    });
    // Uses another code and text than the logon refusal, so the checks below show that the last
    // refusal is the one kept.
    peer.on(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS, [](kqsrv::Session& session, const ScriptedServer::Received&) {
        return session.send(MDM_GP_LOGON, SUB_GP_LOGON_FAILURE, code_text(3, "still unknown"));
    });
    peer.start();

    // An openid long enough to be cut, and a nickname of more than six characters.
    const std::string openid = "oABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    SignInSession signing_in("127.0.0.1", peer.port(), "deploy-pass", SignInSession::FollowUp::None);
    // The gender 0x102 does not fit in one byte, which makes it visible what becomes of its higher
    // bits.
    signing_in.start({ openid, "长沙麻将王者归来", "", 0x102 });
    ASSERT_TRUE(pump_until([&] { return signing_in.finished(); }));

    EXPECT_EQ(signing_in.state(), SignInSession::State::Refused);
    EXPECT_EQ(signing_in.refusal_code(), 3u);
    EXPECT_EQ(signing_in.refusal_text(), "still unknown");
    // Goes on pumping after the end, so that an unwanted second registration would have time to
    // reach the server and be counted.
    pump_for(0.2f);
    std::vector<ScriptedServer::Received> got = peer.received();
    ASSERT_EQ(got.size(), 2u) << "exactly one registration";
    EXPECT_EQ(got[0].session, got[1].session) << "the registration goes out on the same link";
    EXPECT_EQ(peer.accepted(), 1u);

    // "WeiXin" and the 37 characters of the openid make 43; 31 are kept, which leaves one byte for
    // the zero in the field of 32.
    const std::string cut_account = ("WeiXin" + openid).substr(0, 31);
    const Bytes& logon = got[0].payload;
    ASSERT_EQ(got[0].sub, SUB_GP_LOGON_ACCOUNTS);
    // 106 bytes: 4 for the first value, 33 of zeros, 33 of password, 32 of account name and two
    // 16-bit values.
    ASSERT_EQ(logon.size(), 106u);
    EXPECT_EQ(u32_at(logon, 0), 2000u);
    EXPECT_TRUE(all_zero(logon, 4, 37));
    EXPECT_EQ(text_at(logon, 37, 33), "deploy-pass");
    // The password has 11 bytes, so 48 to 69, the rest of its field, must be zero.
    EXPECT_TRUE(all_zero(logon, 37 + 11, 70));
    EXPECT_EQ(text_at(logon, 70, 32), cut_account);
    // The field runs from 70 to 101 and the cut name fills 31 bytes, so its last byte is the
    // closing zero.
    EXPECT_EQ(logon[101], 0);
    EXPECT_EQ(u16_at(logon, 102), 3u);
    EXPECT_TRUE(all_zero(logon, 104, 106));

    const Bytes& reg = got[1].payload;
    ASSERT_EQ(got[1].sub, SUB_GP_REGISTER_ACCOUNTS);
    // 238 bytes: the same first 70 as the logon, then 35 of zeros, 1 of gender, 32 of account
    // name, 99 of nickname and a final byte.
    ASSERT_EQ(reg.size(), 238u);
    EXPECT_EQ(u32_at(reg, 0), 2000u);
    EXPECT_TRUE(all_zero(reg, 4, 37));
    EXPECT_EQ(text_at(reg, 37, 33), "deploy-pass");
    // Covers two areas at once: the unused end of the password field (48 to 69) and the 35 bytes
    // between it and the gender.
    EXPECT_TRUE(all_zero(reg, 37 + 11, 105));
    EXPECT_EQ(reg[105], 0x02) << "the low 8 bits of the gender";
    EXPECT_EQ(text_at(reg, 106, 32), cut_account);
    EXPECT_EQ(text_at(reg, 138, 99), "长沙麻将王者");
    // Six characters are 18 bytes in UTF-8, so the nickname ends at 156 and the rest of its field
    // must be empty.
    EXPECT_TRUE(all_zero(reg, 138 + 18, 237));
    EXPECT_EQ(reg[237], 3);
}

TEST_F(SignInAtScriptedServer, success_list_and_finish_in_one_read_complete_only_after_the_list)
{
    ScriptedServer peer;
    peer.on(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, [](kqsrv::Session& session, const ScriptedServer::Received&) {
        // Queued together, they reach the client in one read.
        Bytes success = success_payload(77, utility::u8_a("红中"));
        // An account name that fills its field has no zero: at most 31 bytes are kept.
        std::memset(success.data() + 53, 'a', 32);
        // Bytes 53 to 84 now hold 32 letters and no zero; a reader that looked for one would run
        // on into the nickname.
        session.send(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS, success);
        // This message, the type list, the online counts and SUB_GP_LOGON_IGNORED must be accepted
        // without an event: none of them appears in the expected trace, and the link stays up for
        // what follows.
        session.send(MDM_GP_LOGON, SUB_GP_LOGON_NOTE, Bytes { 1, 2 });
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_TYPE, Bytes(38));
        // The server arrives before its kind: its kind link stays null until it comes again.
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, record_bytes(server(5, 310)));
        // Two records in one message: the client has to take the number of kinds from the
        // payload's length.
        Bytes kinds = record_bytes(kind(310));
        Bytes other = record_bytes(kind(311));
        kinds.insert(kinds.end(), other.begin(), other.end());
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_KIND, kinds);
        // The match names server 5, which is already listed, and so causes the "update server 5"
        // in the trace.
        tagGameMatch match {};
        match.serverId = 5;
        match.reserved2[0] = 9;
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_MATCH, record_bytes(match));
        session.send(MDM_GP_SERVER_LIST, SUB_GP_ONLINE_FIRST, Bytes(8));
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_FINISH);
        session.send(MDM_GP_LOGON, SUB_GP_LOGON_IGNORED);
        return session.send(MDM_GP_LOGON, SUB_GP_LOGON_FINISH);
    });
    peer.start();

    Trace trace;
    SignInSession signing_in("127.0.0.1", peer.port(), "pw", SignInSession::FollowUp::None);
    trace.watch(signing_in);
    signing_in.start({ "oOneRead", "x", "", 1 });
    ASSERT_TRUE(pump_until([&] { return signing_in.finished(); }));

    // The server is inserted first although its kind is unknown, and "complete" still waits for
    // "list finish" although all the messages may be read together.
    EXPECT_EQ(trace.events,
        (Events { "success", "insert server 5", "insert kind 310", "insert kind 311", "update server 5", "list finish",
            "complete" }));
    const tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    // From here on the values are those of success_record(), checked field by field.
    EXPECT_EQ(user.dwUserID, 77u);
    EXPECT_EQ(user.dwGameID, 654321u);
    EXPECT_EQ(user.wFaceID, 7);
    EXPECT_EQ(user.dwKeptValue, 11u);
    EXPECT_EQ(user.dwSpreaderID, 22u);
    EXPECT_EQ(user.cbKeptFlag, 3);
    EXPECT_EQ(user.lUserScore, -5);
    EXPECT_EQ(user.lUserInsure, 12);
    EXPECT_EQ(user.cbGender, 1);
    // 31 of the 32 letters are kept; the last place in the field goes to the closing zero.
    EXPECT_EQ(std::string(user.szAccounts), std::string(31, 'a'));
    EXPECT_STREQ(user.szNickName, "红中");
    CGameServerItem* item = CServerListData::shared()->SearchGameServer(5);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_pGameKindItem, nullptr) << "its record has not come again since its kind arrived";
    EXPECT_EQ(item->m_GameMatch.reserved2[0], 9) << "the match list marks its server";
}

TEST_F(SignInAtScriptedServer, a_message_too_short_or_unknown_drops_the_link_and_changes_nothing)
{
    // Main and sub command are stored as plain numbers so that a case can also name commands the
    // client does not know.
    struct Case {
        const char* what;
        std::uint16_t main;
        std::uint16_t sub;
        Bytes payload;
    };
    // The logon success is filled with ones, not zeros: if it were read in spite of its length,
    // the user id would no longer be 0 and the check below would notice. Its 84 bytes end one
    // short of the account name field, which runs to byte 84 counted from 0.
    const std::vector<Case> cases = {
        { "logon success without its nickname offset", 1, 100, Bytes(84, 1) },
        { "logon failure without its code", 1, 101, Bytes(3) },
        { "update notice without its 6 bytes", 1, 200, Bytes(5) },
        { "a kind list of a cut record", 2, 101, Bytes(81) },
        { "a server list of one and a bit records", 2, 104, Bytes(109) },
        { "an unknown sign-in message", 1, 99, Bytes {} },
        { "an unknown list message", 2, 99, Bytes {} },
        { "another main command", 7, 1, Bytes {} },
    };
    std::atomic<std::size_t> current { 0 };
    ScriptedServer peer;
    peer.on(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, [&](kqsrv::Session& session, const ScriptedServer::Received&) {
        const Case& c = cases[current.load()];
        return session.send(c.main, c.sub, c.payload);
    });
    peer.start();

    engine::LogCapture log;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        current = i;
        // Not attached to a session, since none exists here: it records just what happens to the
        // server list.
        Trace trace;
        CGPLoginMission mission("127.0.0.1", peer.port());
        mission.loginAccount(weixin_account::logon_request("oShort", "pw"));
        // The count runs on across the cases, one request each, so case i is through when more
        // than i have arrived.
        ASSERT_TRUE(pump_until([&] { return peer.received_count() > i; })) << cases[i].what;
        // Waits for both ends to be gone, so the next case does not start beside a session that is
        // still closing.
        ASSERT_TRUE(pump_until([&] { return !mission.isAlive() && peer.sessions() == 0; })) << cases[i].what;
        EXPECT_TRUE(trace.events.empty()) << cases[i].what;
        EXPECT_EQ(CGlobalUserInfo::getUserID(), 0u) << cases[i].what;
        EXPECT_EQ(CServerListData::shared()->GetGameKindCount(), 0u) << cases[i].what;
    }
}

TEST_F(SignInAtScriptedServer, the_update_notice_opens_only_web_addresses)
{
    std::vector<std::string> opened;
    // Stands in for the host's method. The signature belongs to the key and says one string
    // argument and no result; the body notes the address instead of opening it.
    NativeRegistry::shared().register_method("showWebView", "(Ljava/lang/String;)V", [&](const NativeArgs& args) {
        opened.push_back(NativeRegistry::text_arg(args, 0));
        return std::string();
    });
    std::atomic<int> which { 0 };
    ScriptedServer peer;
    peer.on(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, [&](kqsrv::Session& session, const ScriptedServer::Received&) {
        std::string url = which.load() == 0 ? "https://kq.example/update" : "file:///etc/passwd";
        // Six bytes come before the address. They are filled with 0xEE so that a wrong offset
        // would show up as garbage in the opened text.
        std::string raw = std::string(6, '\xEE') + url;
        Bytes notice(raw.begin(), raw.end());
        notice.push_back(0);
        session.send(MDM_GP_LOGON, SUB_GP_UPDATE_NOTIFY, notice);
        // The notice alone does not end a sign-in; this refusal does. Sent behind the notice on
        // the same link, it also guarantees that the notice has been handled once finished() is
        // true.
        return session.send(MDM_GP_LOGON, SUB_GP_LOGON_FAILURE, code_text(9, "update first"));
    });
    peer.start();

    for (int i = 0; i < 2; ++i) {
        which = i;
        SignInSession signing_in("127.0.0.1", peer.port(), "pw", SignInSession::FollowUp::None);
        signing_in.start({ "oUpdate", "x", "", 1 });
        ASSERT_TRUE(pump_until([&] { return signing_in.finished(); }));
        // Holds in both rounds: an address that is not opened neither drops the link nor disturbs
        // the sign-in.
        EXPECT_EQ(signing_in.refusal_text(), "update first");
    }
    // The registry is shared and the callback writes to a local vector, so it must be removed
    // before the test returns.
    NativeRegistry::shared().unregister_method("showWebView", "(Ljava/lang/String;)V");
    EXPECT_EQ(opened, (std::vector<std::string> { "https://kq.example/update" }));
}

TEST_F(SignInAtScriptedServer, a_refused_connection_reaches_the_sink_once_and_is_not_retried)
{
    // A port that was free a moment ago: nothing listens there.
    std::uint16_t port = 0;
    {
        // Takes a port and gives it back at the end of the block, without ever calling start().
        ScriptedServer gone;
        port = gone.port();
    }
    Trace trace;
    SignInSession signing_in("127.0.0.1", port, "pw", SignInSession::FollowUp::None);
    trace.watch(signing_in);
    signing_in.start({ "oNobody", "x", "", 1 });
    ASSERT_TRUE(pump_until([&] { return signing_in.finished(); }));
    // A retry would need time to show, so another second is pumped before the events are counted.
    pump_for(1.0f);
    EXPECT_EQ(signing_in.state(), SignInSession::State::NetworkError);
    // Code 4 is what the socket reports for a refused connection, and it reaches the session
    // unchanged.
    EXPECT_EQ(trace.events, (Events { "error 4" }));
}

} // namespace

} // namespace platformtest
