// Main 3, the player's data: profile query, account info and profile changes, and who may see or
// change what. Players sit at different loopback addresses (127.0.0.2, 127.0.0.3).

#include "tests/server/logon/LogonFixture.h"

#include "GameLib/Platform/PFDefine/PacketHelper.h"

#include <map>

namespace logontest {

namespace {

// Two players sign in from two addresses, and the tests check that the server ties a player's
// private data and changes to the address of that sign-in. change_request builds a change as a
// fixed head plus one tagged text, the fixture's call sends it, and read_profile splits a profile
// reply back into head and texts. Changes are also checked in the store itself, so a reply that
// claims success without storing would fail. SetUp gives the second player a head address and a
// location but leaves the first without either, which several checks rely on.
constexpr const char* kHome = "127.0.0.2";
constexpr const char* kElsewhere = "127.0.0.3";

// A profile reply taken apart: the fixed record in front and the tagged texts behind it, keyed by
// tag. A tag that was not sent has no entry, but reading it with [] creates an empty one, so
// absence has to be tested with count on a tag not indexed before.
struct Profile {
    CMD_GP_UserIndividual head {};
    std::map<std::uint16_t, std::string> texts;
};

Profile read_profile(const PeerMessage& message)
{
    Profile profile;
    EXPECT_EQ(message.sub, SUB_GP_USER_INDIVIDUAL);
    EXPECT_GE(message.payload.size(), sizeof(CMD_GP_UserIndividual));
    profile.head = message.as<CMD_GP_UserIndividual>();
    // The size check above does not stop the function. Without this return the subtraction below
    // would wrap around and the helper would read past the payload.
    if (message.payload.size() < sizeof profile.head)
        return profile;
    CRecvPacketHelper helper(message.payload.data() + sizeof profile.head,
                             static_cast<unsigned short>(message.payload.size() - sizeof profile.head));
    tagDataDescribe describe;
    // GetData hands out one tagged text per call, describes it in the second variable and returns
    // null at the end. The string takes the described size, not the length up to a zero, so a
    // terminator counted in that size would show up as a mismatch in the tests.
    while (void* data = helper.GetData(describe))
        profile.texts[describe.wDataType] = std::string(static_cast<const char*>(data), describe.wDataSize);
    return profile;
}

// A change request as the client's profile mission builds it: gender, user id, password, and
// one tagged text.
Bytes change_request(std::uint32_t user_id, const std::string& password, std::uint8_t gender, std::uint16_t type,
                     const std::string& text)
{
    CMD_GP_ModifyIndividual head {};
    head.gender = gender;
    head.userId = user_id;
    // Copying at most one byte less than the field keeps the last byte of the zeroed head as
    // terminator, even for an overlong password.
    std::memcpy(head.password, password.data(), std::min(password.size(), sizeof head.password - 1));
    Bytes payload = bytes(head);
    std::uint8_t tagged[512];
    CSendPacketHelper helper(tagged, sizeof tagged);
    helper.AddPacket(text.c_str(), type);
    // The scratch array is larger than its content: the bytes the helper reports as used are
    // appended, not all 512.
    payload.insert(payload.end(), tagged, tagged + helper.GetDataSize());
    return payload;
}

// Holds two signed-in players at different addresses. A fatal failure in SetUp keeps the test body
// from running, so the tests can take both ids and the second player's texts as given.
class ProfileTest : public LogonFixture {
protected:
    void SetUp() override
    {
        // Must come first: it loads the config that password() reads and starts the server that
        // the sign-ins connect to.
        LogonFixture::SetUp();
        me = sign_in("oKQMJme", kHome, "自己");
        other = sign_in("oKQMJother", kElsewhere, "别人");
        // What the client sends right after its first sign-in: its head address and location.
        ASSERT_EQ(call(SUB_GP_MODIFY_INDIVIDUAL,
                       change_request(other.user_id, password(), 1, DTP_GP_UI_HEAD_HTTP, "https://img.example/o/132"),
                       kElsewhere)
                      .sub,
                  SUB_GP_OPERATE_SUCCESS);
        // change_request carries a single text, so the location needs a request of its own.
        ASSERT_EQ(call(SUB_GP_MODIFY_INDIVIDUAL,
                       change_request(other.user_id, password(), 1, DTP_GP_UI_LOCATION, "28.19:112.97"), kElsewhere)
                      .sub,
                  SUB_GP_OPERATE_SUCCESS);
    }

    SignedIn me;
    SignedIn other;
};

TEST_F(ProfileTest, own_profile_carries_the_channel_and_anothers_only_the_public_texts)
{
    Profile own = read_profile(call(SUB_GP_QUERY_INDIVIDUAL, user_id_payload(me.user_id), kHome));
    EXPECT_EQ(+own.head.userId, me.user_id);
    // If the tag is missing, [] yields an empty string and the comparison fails without a crash.
    EXPECT_EQ(own.texts[DTP_GP_UI_IP], kHome);
    EXPECT_EQ(own.texts[DTP_GP_UI_CHANNEL], config.settings.new_account.channel);
    EXPECT_EQ(own.texts.count(DTP_GP_UI_HEAD_HTTP), 0u); // empty texts are not sent

    Profile theirs = read_profile(call(SUB_GP_QUERY_INDIVIDUAL, user_id_payload(other.user_id), kHome));
    EXPECT_EQ(+theirs.head.userId, other.user_id);
    EXPECT_EQ(+theirs.head.starTotal, 0u);
    EXPECT_EQ(+theirs.head.starCount, 0u);
    EXPECT_EQ(theirs.texts[DTP_GP_UI_HEAD_HTTP], "https://img.example/o/132");
    EXPECT_EQ(theirs.texts[DTP_GP_UI_IP], kElsewhere);
    EXPECT_EQ(theirs.texts[DTP_GP_UI_LOCATION], "28.19:112.97");
    // The same tag was present in the player's own profile, so its absence here shows that it is
    // withheld from others.
    EXPECT_EQ(theirs.texts.count(DTP_GP_UI_CHANNEL), 0u);

    PeerMessage unknown = call(SUB_GP_QUERY_INDIVIDUAL, user_id_payload(999999), kHome);
    EXPECT_EQ(unknown.sub, SUB_GP_OPERATE_FAILURE);
}

TEST_F(ProfileTest, account_info_goes_only_to_the_address_the_player_signed_in_from)
{
    PeerMessage reply = call(SUB_GP_QUERY_ACCOUNTINFO, user_id_payload(me.user_id), kHome);
    ASSERT_EQ(reply.sub, SUB_GP_QUERY_ACCOUNTINFO);
    // The exact size is settled before the payload is read as the record.
    ASSERT_EQ(reply.payload.size(), sizeof(CMD_GP_UserAccountInfo));
    auto info = reply.as<CMD_GP_UserAccountInfo>();
    EXPECT_EQ(+info.userId, me.user_id);
    EXPECT_EQ(+info.gameId, me.game_id);
    // The sign-in helper puts "WeiXin" in front of the openid, so "oKQMJme" becomes this account
    // name.
    EXPECT_STREQ(info.accounts, "WeiXinoKQMJme");
    EXPECT_EQ(kqsrv::text::from_gbk(info.nickName), "自己");
    EXPECT_STREQ(info.userIp, kHome);
    // The room cards travel in userInsure, apart from the score in userScore.
    EXPECT_EQ(+info.userInsure, config.settings.new_account.room_cards);
    EXPECT_EQ(+info.userScore, config.settings.new_account.score);
    EXPECT_EQ(+info.gender, 1);

    // The request is the same as the one answered above except for the address, so the address
    // alone causes the refusal.
    PeerMessage refused = call(SUB_GP_QUERY_ACCOUNTINFO, user_id_payload(me.user_id), kElsewhere);
    EXPECT_EQ(refused.sub, SUB_GP_OPERATE_FAILURE);
    EXPECT_EQ(code_of(refused), 3u);
    EXPECT_EQ(text_of(refused), "请重新登录");
}

TEST_F(ProfileTest, each_change_is_answered_and_shows_in_the_players_data)
{
    struct Case {
        const char* what;
        std::uint16_t type;
        std::string text;
        // A pointer to member lets one loop compare a different account field for each case.
        std::string kqsrv::Account::*field;
        std::string stored;
    } cases[] = {
        { "nickname", DTP_GP_UI_NICKNAME, "新名字", &kqsrv::Account::nickname, "新名字" },
        { "head address", DTP_GP_UI_HEAD_HTTP, "http://img.example/me/132", &kqsrv::Account::head_url,
          "http://img.example/me/132" },
        { "location", DTP_GP_UI_LOCATION, "28.20:112.90", &kqsrv::Account::location, "28.20:112.90" },
    };
    std::uint8_t gender = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The gender sent runs 1, 0, 1. The second and third requests therefore differ from the
        // stored value, and a change that dropped the gender would be noticed.
        gender ^= 1;
        PeerMessage reply = call(SUB_GP_MODIFY_INDIVIDUAL, change_request(me.user_id, password(), gender, c.type, c.text),
                                 kHome);
        ASSERT_EQ(reply.sub, SUB_GP_OPERATE_SUCCESS);
        EXPECT_EQ(code_of(reply), 0u);
        EXPECT_EQ(text_of(reply), "修改成功");
        auto account = store->find_account(me.user_id);
        // The lookup can fail or find nobody, and both must be ruled out before the account is
        // dereferenced.
        ASSERT_TRUE(!account.is_error() && account.value());
        EXPECT_EQ((*account.value()).*c.field, c.stored);
        EXPECT_EQ(account.value()->gender, gender);
    }
    // The other player is untouched.
    auto theirs = store->find_account(other.user_id);
    ASSERT_TRUE(!theirs.is_error() && theirs.value());
    EXPECT_EQ(theirs.value()->nickname, "别人");
}

TEST_F(ProfileTest, refused_changes_change_nothing)
{
    // Each case spoils one thing in an otherwise acceptable request, so the code names that cause:
    // 1 for the user, 2 for the password, 3 for the address, 5 for the new value.
    struct Case {
        const char* what;
        Bytes request;
        const char* address;
        std::uint32_t code;
        const char* text;
    } cases[] = {
        { "wrong password", change_request(me.user_id, "guess", 1, DTP_GP_UI_NICKNAME, "黑客"), kHome, 2, "密码错误" },
        { "another player's address", change_request(me.user_id, password(), 1, DTP_GP_UI_NICKNAME, "黑客"),
          kElsewhere, 3, "请重新登录" },
        { "unknown user", change_request(424242, password(), 1, DTP_GP_UI_NICKNAME, "黑客"), kHome, 1, "用户不存在" },
        { "head address that is not a web address",
          change_request(me.user_id, password(), 1, DTP_GP_UI_HEAD_HTTP, "file:///etc/passwd"), kHome, 5,
          "头像地址不正确" },
        { "nickname of control characters only", change_request(me.user_id, password(), 1, DTP_GP_UI_NICKNAME, "\x01\x02"),
          kHome, 5, "昵称不能为空" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeerMessage reply = call(SUB_GP_MODIFY_INDIVIDUAL, c.request, c.address);
        EXPECT_EQ(reply.sub, SUB_GP_OPERATE_FAILURE);
        EXPECT_EQ(code_of(reply), c.code);
        EXPECT_EQ(text_of(reply), c.text);
    }
    // Read once after the loop, since a wrongly accepted change would still be there. The head
    // address is expected to be empty because SetUp sets none for this player.
    auto account = store->find_account(me.user_id);
    ASSERT_TRUE(!account.is_error() && account.value());
    EXPECT_EQ(account.value()->nickname, "自己");
    EXPECT_EQ(account.value()->head_url, "");
}

TEST_F(ProfileTest, nickname_changes_are_cut_to_the_field_and_oversized_requests_refused)
{
    // 32 bytes fill the request's field without a zero; the stored name keeps room for one.
    std::string full(LEN_NICKNAME, 'n');
    PeerMessage reply = call(SUB_GP_MODIFY_INDIVIDUAL, change_request(me.user_id, password(), 1, DTP_GP_UI_NICKNAME, full),
                             kHome);
    ASSERT_EQ(reply.sub, SUB_GP_OPERATE_SUCCESS);
    auto account = store->find_account(me.user_id);
    ASSERT_TRUE(!account.is_error() && account.value());
    // With a 32-byte field, 32 letters come back as 31.
    EXPECT_EQ(account.value()->nickname, full.substr(0, LEN_NICKNAME - 1));

    // Longer than the field: not something a client builds.
    std::string long_name;
    // Twenty characters of at least two bytes each make 40 bytes or more, beyond the 32 of the
    // field.
    for (int i = 0; i < 10; ++i)
        long_name += "红中";
    // An oversized text is answered by closing the link, not by a failure reply with a code, hence
    // call_is_refused instead of call.
    EXPECT_TRUE(call_is_refused(SUB_GP_MODIFY_INDIVIDUAL,
                                change_request(me.user_id, password(), 1, DTP_GP_UI_NICKNAME, long_name), kHome));
}

} // namespace

} // namespace logontest
