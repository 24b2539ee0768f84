// Sign-in and registration (main 1) with the server list (main 2), over loopback.

#include "tests/server/logon/LogonFixture.h"

#include <set>

namespace logontest {

namespace {

using Order = std::vector<std::pair<int, int>>;

class SignInTest : public LogonFixture {};

// Follows a new player through the refusal, the registration and the list, then compares what
// arrived with the config and the store.
TEST_F(SignInTest, first_sign_in_is_refused_registers_on_the_same_link_and_gets_the_list)
{
    auto outcome = kqsrv::sign_in(port(), "WeiXinoKQMJfirst", password(), "长沙玩家", 2, "127.0.0.2");
    ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
    const kqsrv::SignInOutcome& got = outcome.value();

    ASSERT_EQ(got.refusals.size(), 1u);
    EXPECT_EQ(code_of(got.refusals[0]), LOGON_CODE_UNKNOWN_ACCOUNT);
    EXPECT_EQ(text_of(got.refusals[0]), "账号不存在，请先注册");
    // (1, 101) is the refusal. What follows it is the answer to the registration, the same
    // sequence as for a sign-in of a known account.
    EXPECT_EQ(got.order, (Order { { 1, 101 }, { 1, 100 }, { 2, 101 }, { 2, 104 }, { 2, 200 }, { 1, 102 } }));

    // ASSERT, because the next line reads through the optional.
    ASSERT_TRUE(got.success);
    const CMD_GP_LogonSuccess& success = *got.success;
    // The unary plus makes a plain value of the field. The gtest macros take their arguments by
    // reference, which a field of a packed record does not allow.
    EXPECT_GT(+success.userId, 0u);
    EXPECT_GE(+success.gameId, 100000u);
    EXPECT_LE(+success.gameId, 999999u);
    // The room cards travel in the field named userInsure.
    EXPECT_EQ(+success.userInsure, config.settings.new_account.room_cards);
    EXPECT_EQ(+success.userScore, config.settings.new_account.score);
    EXPECT_EQ(+success.gender, 2);
    EXPECT_STREQ(success.accounts, "WeiXinoKQMJfirst");
    // Text goes over the wire as GBK and these sources are UTF-8, so it is converted before
    // comparing.
    EXPECT_EQ(kqsrv::text::from_gbk(got.success_nickname), "长沙玩家");

    // The list as configured, field for field.
    ASSERT_EQ(got.kinds.size(), config.server_list.kinds.size());
    EXPECT_EQ(+got.kinds[0].kindId, 310);
    EXPECT_EQ(+got.kinds[0].sortId, config.server_list.kinds[0].sort_id);
    EXPECT_EQ(kqsrv::text::from_gbk(got.kinds[0].kindName), config.server_list.kinds[0].name);
    // Checked before servers[0] is read, so a missing entry fails here and not by reading past the
    // end.
    ASSERT_EQ(got.servers.size(), config.server_list.servers.size());
    const kqsrv::GameServerEntry& expected = config.server_list.servers[0];
    const tagGameServer& server = got.servers[0];
    EXPECT_EQ(+server.serverId, expected.server_id);
    EXPECT_EQ(+server.kindId, expected.kind_id);
    EXPECT_EQ(+server.sortId, expected.sort_id);
    EXPECT_EQ(+server.serverType, expected.server_type);
    EXPECT_EQ(+server.serverPort, expected.port);
    EXPECT_EQ(+server.baseScore, expected.base_score);
    EXPECT_EQ(+server.onlineCount, expected.online_count);
    EXPECT_EQ(std::string(server.serverAddr), expected.address);
    EXPECT_EQ(kqsrv::text::from_gbk(server.serverName), expected.name);
    EXPECT_TRUE(got.list_finished);
    EXPECT_TRUE(got.logon_finished);

    // The server saw the player's address.
    auto account = store->find_account(success.userId);
    // Two checks, because the lookup can work and still find no account.
    ASSERT_FALSE(account.is_error());
    ASSERT_TRUE(account.value());
    EXPECT_EQ(account.value()->last_ip, "127.0.0.2");
}

// The ids from the first sign-in are the measure: a server that made a new account would hand out
// others.
TEST_F(SignInTest, second_sign_in_needs_no_registration_and_keeps_the_ids)
{
    SignedIn first = sign_in("oKQMJagain");
    // The nickname is used only to register, and this sign-in must get by without that.
    auto outcome = kqsrv::sign_in(port(), "WeiXinoKQMJagain", password(), "ignored");
    ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
    EXPECT_TRUE(outcome.value().refusals.empty());
    ASSERT_TRUE(outcome.value().success);
    EXPECT_EQ(+outcome.value().success->userId, first.user_id);
    EXPECT_EQ(+outcome.value().success->gameId, first.game_id);
    // The first reply is the success (1, 100) and not a refusal (1, 101).
    EXPECT_EQ(outcome.value().order.front(), std::make_pair(1, 100));
    EXPECT_TRUE(outcome.value().logon_finished);
}

// Sends a wrong and then the right password on one link. Only a refusal leaves room for this; a
// logon after a successful one closes the link.
TEST_F(SignInTest, wrong_password_is_refused_with_its_own_code_and_the_link_stays_usable)
{
    sign_in("oKQMJpassword");
    auto peer = kqsrv::LogonTestPeer::connect(port());
    ASSERT_FALSE(peer.is_error());
    ASSERT_FALSE(peer.value()
                     ->send_record(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS,
                                   kqsrv::logon_request("WeiXinoKQMJpassword", "not-the-password"))
                     .is_error());
    auto refusal = peer.value()->receive();
    ASSERT_FALSE(refusal.is_error()) << refusal.error().message;
    EXPECT_EQ(refusal.value().sub, SUB_GP_LOGON_FAILURE);
    std::uint32_t code = code_of(refusal.value());
    // These two codes tell a client that the account does not exist. A wrong password must not
    // look like that, or the client would try to register a name already taken.
    EXPECT_NE(code, LOGON_CODE_UNKNOWN_ACCOUNT);
    EXPECT_NE(code, LOGON_CODE_UNKNOWN_ACCOUNT_ALT);
    EXPECT_EQ(text_of(refusal.value()), "密码错误");

    // A refusal leaves the link open for the next request.
    ASSERT_FALSE(peer.value()
                     ->send_record(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS,
                                   kqsrv::logon_request("WeiXinoKQMJpassword", password()))
                     .is_error());
    auto success = peer.value()->receive();
    ASSERT_FALSE(success.is_error()) << success.error().message;
    EXPECT_EQ(success.value().sub, SUB_GP_LOGON_SUCCESS);
}

// Sends four bad registrations on one link. This needs a max_refusals_per_link of at least 4,
// since the link closes once that many refusals have gone out.
TEST_F(SignInTest, registering_an_existing_account_is_refused_but_never_as_unknown)
{
    sign_in("oKQMJtaken");
    auto peer = kqsrv::LogonTestPeer::connect(port());
    ASSERT_FALSE(peer.is_error());
    struct Case {
        const char* what;
        std::string accounts;
        const char* text;
    } cases[] = {
        { "taken", "WeiXinoKQMJtaken", "该账号已被注册" },
        { "empty name", "", "账号格式不正确" },
        { "leading space", " WeiXinx", "账号格式不正确" },
        { "control character", "WeiXin\x01x", "账号格式不正确" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(peer.value()
                         ->send_record(MDM_GP_LOGON, SUB_GP_REGISTER_ACCOUNTS,
                                       kqsrv::register_request(c.accounts, password(), "x", 1))
                         .is_error());
        auto refusal = peer.value()->receive();
        ASSERT_FALSE(refusal.is_error()) << refusal.error().message;
        EXPECT_EQ(refusal.value().sub, SUB_GP_LOGON_FAILURE);
        // A code for an unknown account would invite the client to register again, which is the
        // request just refused.
        EXPECT_NE(code_of(refusal.value()), LOGON_CODE_UNKNOWN_ACCOUNT);
        EXPECT_NE(code_of(refusal.value()), LOGON_CODE_UNKNOWN_ACCOUNT_ALT);
        EXPECT_EQ(text_of(refusal.value()), c.text);
    }
}

TEST_F(SignInTest, nicknames_are_cut_between_characters_to_fit_their_gbk_field)
{
    // Twenty characters take 40 bytes in GBK and 60 in UTF-8, more than the field holds in either.
    std::string twenty_han;
    for (int i = 0; i < 20; ++i)
        twenty_han += "麻";
    struct Case {
        const char* what;
        std::string nickname;
        std::string kept; // UTF-8 of what the server keeps
    } cases[] = {
        // 3 UTF-8 bytes but 2 GBK bytes per character: 31 GBK bytes hold "ab" and 14 of them,
        // and the 15th would need the field's last byte, which belongs to the zero.
        { "grows from GBK to UTF-8", "ab" + twenty_han, "ab" + twenty_han.substr(0, 14 * 3) },
        { "fits", "红中", "红中" },
        { "no GBK form", "雀\xF0\x9F\x80\x84", "雀\xF0\x9F\x80\x84" },
        { "invalid UTF-8 and controls", "a\xFF\x01z", "a?z" },
        { "empty", "", "" },
    };
    // Numbers the accounts, so each case registers a new one and its nickname is really taken up.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto outcome = kqsrv::sign_in(port(), "WeiXinnick" + std::to_string(n++), password(), c.nickname);
        ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
        ASSERT_TRUE(outcome.value().success);
        std::string gbk = outcome.value().success_nickname;
        // One byte of the field is kept for the closing zero.
        EXPECT_LE(gbk.size(), LEN_NICKNAME - 1);
        if (c.nickname.empty()) {
            // A player without a name gets one from the game id.
            EXPECT_EQ(kqsrv::text::from_gbk(gbk), "玩家" + std::to_string(outcome.value().success->gameId));
            continue;
        }
        // The store is asked as well, because it keeps the name in UTF-8 and so can hold
        // characters that the GBK reply cannot.
        auto account = store->find_account(outcome.value().success->userId);
        ASSERT_TRUE(!account.is_error() && account.value());
        EXPECT_EQ(account.value()->nickname, c.kept);
        // Compared through to_gbk(), so the case without a GBK form need not spell out what stands
        // in for the missing character.
        EXPECT_EQ(gbk, kqsrv::text::to_gbk(c.kept));
    }
}

// Counts up to the configured limit. The refusal that reaches it is still delivered, and the link
// closes after that.
TEST_F(SignInTest, repeated_refusals_close_the_link_after_the_last_refusal)
{
    auto peer = kqsrv::LogonTestPeer::connect(port());
    ASSERT_FALSE(peer.is_error());
    for (unsigned i = 0; i < config.settings.max_refusals_per_link; ++i) {
        ASSERT_FALSE(peer.value()
                         ->send_record(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS,
                                       kqsrv::logon_request("WeiXinnobody", password()))
                         .is_error());
        // Reading each refusal before the next request keeps the link from being closed for a
        // request out of turn.
        auto refusal = peer.value()->receive();
        ASSERT_FALSE(refusal.is_error()) << "refusal " << i << ": " << refusal.error().message;
        EXPECT_EQ(code_of(refusal.value()), LOGON_CODE_UNKNOWN_ACCOUNT);
    }
    EXPECT_TRUE(peer.value()->closed_by_server());
    EXPECT_TRUE(capture.contains("refused sign-ins, closing"));
}

// Collects the ids of twenty new players in sets, which drop duplicates.
TEST_F(SignInTest, every_account_gets_its_own_six_digit_game_id)
{
    std::set<std::uint32_t> user_ids;
    std::set<std::uint32_t> game_ids;
    for (int i = 0; i < 20; ++i) {
        SignedIn player = sign_in("oKQMJmany" + std::to_string(i));
        user_ids.insert(player.user_id);
        game_ids.insert(player.game_id);
        // 100000 and 999999 are the smallest and largest numbers of six digits.
        EXPECT_GE(player.game_id, 100000u);
        EXPECT_LE(player.game_id, 999999u);
    }
    // Twenty entries are left only if no id was given out twice.
    EXPECT_EQ(user_ids.size(), 20u);
    EXPECT_EQ(game_ids.size(), 20u);
}

} // namespace

} // namespace logontest
