// Our logon records against bytes made by the independent logon peer (tools/logon-peer). Our
// client and our server share one set of record definitions and one stream implementation, so
// their round trips cannot catch a misreading they share; bytes from a peer written apart from
// this code can. The inputs are those of tools/logon-peer/vectors.py.

#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Kernel/network/TCPHead.h"
#include "GameLib/Platform/PFKernel/CGPIndividualMission.h"
#include "GameLib/Platform/PFKernel/GameRecordStream.h"
#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"
#include "server/logon/LogonReplies.h"
#include "tests/platform/PlatformTestSupport.h"

namespace platformtest {

namespace {

#include "tests/platform/LogonPeerVectors.inc"

// Changing one of these texts here alone breaks the comparisons that carry it, because the
// expected bytes are fixed constants. The password goes into both kinds of sign-in request, the
// openid also into the account name "WeiXin" + kOpenid, and the head address and location into the
// account built by peer_account().
const std::string kPassword = "vector-pass";
const std::string kOpenid = "oPeerVectors";
const std::string kNickname = "测试玩家一号"; // the first 6 characters of "测试玩家一号机"
const std::string kHead = "http://127.0.0.1/head/v.png";
const std::string kLocation = "28.228:112.939";

// A packed field as a value: gtest binds references, which a packed field cannot take.
template <typename T>
T copy(T value)
{
    // The by-value parameter reads the packed member out of its record, so the expectation binds
    // to this returned temporary and not to the member itself.
    return value;
}

// Turns the stream's contents into the element type of the peer's vectors, so that EXPECT_EQ can
// compare two Bytes values.
Bytes bytes_of(const datastream& stream)
{
    const auto* begin = reinterpret_cast<const std::uint8_t*>(stream.data());
    return Bytes(begin, begin + stream.size());
}

// The account behind the logon, account info and profile comparisons. The test on the wire repeats
// these values as literals when it checks what the client decoded, so change both together.
// star_total and star_count differ (3 and 1), so swapping them would show.
kqsrv::Account peer_account()
{
    kqsrv::Account account;
    account.user_id = 5001;
    account.game_id = 105001;
    account.accounts = "WeiXin" + kOpenid;
    account.nickname = kNickname;
    account.face_id = 3;
    account.gender = 2;
    // The magnitude lies above 2^40, so a score squeezed into 32 bits could not come back equal,
    // and the minus sign tests the sign as well.
    account.score = -1234567890123;
    account.insure = 10;
    account.kept_value = 42;
    account.spreader_id = 77;
    account.kept_flag = 1;
    account.star_total = 3;
    account.star_count = 1;
    account.head_url = kHead;
    account.channel = "kqmj-desktop";
    account.location = kLocation;
    account.last_ip = "127.0.0.1";
    return account;
}

// Just the second varies: the room and its first hand use 9 and the second hand uses 10, so a hand
// that took the room's time would be noticed.
tagRecordTime played(std::uint16_t second)
{
    return { 2024, 5, 2, 14, 20, 5, second, 0 };
}

// The totals agree with the two hands below: 6+6=12, -2+2=0, -2-1=-3 and -2-7=-9. Keep that sum
// when changing a score. With with_hands false the loop body does not run and the room has no
// hands.
kqsrv::StoredRoom peer_room(bool with_hands)
{
    kqsrv::StoredRoom room;
    room.record_id = 7001;
    room.room_num = 112345;
    room.players = { { 5001, kNickname, 12 }, { 9001, "东风", 0 }, { 9002, "南风", -3 }, { 9003, "西风", -9 } };
    room.played = played(9);
    const std::vector<int> scores[] = { { 6, -2, -2, -2 }, { 6, 2, -1, -7 } };
    for (int k = 0; with_hands && k < 2; ++k) {
        kqsrv::StoredHand hand;
        // Hands are numbered from 1 while k starts at 0, so the reading test expects childId 2 at
        // children[1].
        hand.child_id = k + 1;
        hand.scores = scores[k];
        // Both hands carry the same replay bytes, which lets the reading test compare the second
        // hand's replay as raw bytes and parse the first hand's.
        hand.replay = datastream(kPeerReplay.data(), static_cast<int>(kPeerReplay.size()));
        hand.played = played(static_cast<std::uint16_t>(9 + k));
        room.hands.push_back(hand);
    }
    return room;
}

TEST(LogonPeerVectors, sign_in_requests_are_the_peers)
{
    // record_bytes copies the whole record, sizeof included, so bytes behind the end of a text and
    // the record's total size must match too, not just the visible fields.
    EXPECT_EQ(record_bytes(weixin_account::logon_request(kOpenid, kPassword)), kPeerLogon);
    // One letter and four runs of ten digits make 41 characters, against 12 in kOpenid, to compare
    // with the vector for an openid that gets cut.
    std::string long_openid = "o";
    for (int i = 0; i < 4; ++i)
        long_openid += "0123456789";
    EXPECT_EQ(record_bytes(weixin_account::logon_request(long_openid, kPassword)), kPeerLogonCut);
    // The request is given all seven characters of the name, one more than kNickname. The two
    // bytes of 0x0102 differ, so writing them in the wrong order would show.
    EXPECT_EQ(
        record_bytes(weixin_account::register_request(kOpenid, "测试玩家一号机", 0x0102, kPassword)), kPeerRegister);
}

TEST(LogonPeerVectors, server_replies_are_the_peers)
{
    using namespace kqsrv;
    Account account = peer_account();
    EXPECT_EQ(replies::account_info(account, "127.0.0.1"), kPeerAccountInfo);
    EXPECT_EQ(replies::user_individual(account, replies::Audience::Owner), kPeerProfile);
    EXPECT_EQ(replies::code_text(2, "密码错误"), kPeerFailure);

    // Ours carries the nickname in a zero-filled field of 32 bytes; the peer's ends at its zero.
    Bytes success = replies::logon_success(account);
    // Must stop the test when our reply is shorter, since the next line would otherwise build an
    // iterator past its end.
    ASSERT_GE(success.size(), kPeerLogonSuccess.size());
    EXPECT_EQ(Bytes(success.begin(), success.begin() + static_cast<long>(kPeerLogonSuccess.size())), kPeerLogonSuccess);
    // Checks just what lies behind the peer's last byte. With equal lengths the range is empty and
    // all_zero returns true.
    EXPECT_TRUE(all_zero(success, kPeerLogonSuccess.size(), success.size()));

    // The server entry names its kind by the id 310, the same as the kind entry's first value. The
    // test on the wire looks the two up again by 310 and 7.
    ServerList list;
    list.kinds.push_back({ 310, 1, "红中麻将" });
    list.servers.push_back({ 7, 310, 2, GAME_GENRE_PRIVATE, 18490, 5, 9, "127.0.0.1", "红中麻将 私人房" });
    // Comparing with a vector of one element also checks that a single entry goes out as exactly
    // one message.
    EXPECT_EQ(replies::kind_lists(list), std::vector<Bytes> { kPeerKind });
    EXPECT_EQ(replies::server_lists(list), std::vector<Bytes> { kPeerServer });
}

TEST(LogonPeerVectors, record_streams_are_the_peers_both_ways)
{
    using namespace kqsrv;
    datastream written;
    // The second argument of StreamValue chooses the direction: true writes the record into the
    // stream, false reads it back out. The same vector is then expected from room_detail, so a
    // failure in that line alone points at room_detail and not at the record.
    replies::wire_room(peer_room(true), true).StreamValue(written, true);
    EXPECT_EQ(bytes_of(written), kPeerRoomDetail);
    EXPECT_EQ(replies::room_detail(peer_room(true), SOCKET_TCP_PAYLOAD), kPeerRoomDetail);
    EXPECT_EQ(replies::room_list({ peer_room(true) }, SOCKET_TCP_PAYLOAD), kPeerRoomList)
        << "a list leaves the hands out";

    // Our own room_list drops the hands even when it is given them, so the peer's bytes are what
    // leads the client's reader through hands nested in a list.
    datastream stream(kPeerRoomListWithHands.data(), static_cast<int>(kPeerRoomListWithHands.size()));
    tagPrivateRandTotalRecordList list;
    list.StreamValue(stream, false);
    EXPECT_TRUE(stream.empty()) << "every byte read";
    // Stops here unless there is exactly one record, because the next line indexes it.
    ASSERT_EQ(list.records.size(), 1u);
    const tagPrivateRandTotalRecord& room = list.records[0];
    EXPECT_EQ(room.roomNum, 112345);
    EXPECT_EQ(room.recordId, 7001);
    EXPECT_EQ(room.userIds, (std::vector<int> { 5001, 9001, 9002, 9003 }));
    // Names read from a record stay in the encoding they travel in, so the UTF-8 literals are
    // converted with u8_a before comparing.
    EXPECT_EQ(room.nickNames,
        (std::vector<std::string> {
            utility::u8_a(kNickname), utility::u8_a("东风"), utility::u8_a("南风"), utility::u8_a("西风") }));
    EXPECT_EQ(room.scores, (std::vector<int> { 12, 0, -3, -9 }));
    EXPECT_EQ(room.playTime, played(9));
    ASSERT_EQ(room.children.size(), 2u);
    EXPECT_EQ(room.children[1].childId, 2);
    EXPECT_EQ(room.children[1].scores, (std::vector<int> { 6, 2, -1, -7 }));
    EXPECT_EQ(room.children[1].playTime, played(10));
    EXPECT_EQ(bytes_of(room.children[1].replay), kPeerReplay);

    // Reading uses the stream up, as the empty() check below shows, and room is const, so the
    // replay is parsed from a copy.
    datastream replay = room.children[0].replay;
    KQMJGameRecord record;
    record.StreamValue(replay, false);
    EXPECT_TRUE(replay.empty());
    ASSERT_EQ(record.players.size(), 4u);
    EXPECT_EQ(record.players[3].userID, 9003u);
    EXPECT_EQ(record.players[3].nickName, utility::u8_a("西风"));
    EXPECT_EQ(record.players[3].cards.size(), 13u);
    EXPECT_EQ(record.players[3].cards[0], 0x04);
    // Guards the indexing of steps 4 and 7 below.
    ASSERT_EQ(record.steps.size(), 8u);
    EXPECT_EQ(copy(record.steps[4].stepKind), KQMJ_RECORD_OPERATE);
    // The two chairs differ, so a reader that swapped them would fail.
    EXPECT_EQ(copy(record.steps[4].chairA), 2);
    EXPECT_EQ(copy(record.steps[4].chairB), 1);
    EXPECT_EQ(copy(record.steps[4].operateCode), 0x08u);
    EXPECT_EQ(copy(record.steps[7].stepKind), KQMJ_RECORD_HU);
    EXPECT_EQ(copy(record.steps[7].card), 0x05);
    EXPECT_EQ(record.value1, 7u);
}

// Counts the callbacks that end a request and keeps the profile. The profile callback does not
// count, so the test can wait for one event per request: three changes and two queries make 5.
class IndividualSink : public IGPIndividualMissionSink {
public:
    void onGPIndividualInfo(int) override { ++events; }
    void onGPAccountInfo(CMD_GP_UserAccountInfo*) override { ++events; }
    // Copies the record, so the test can read it later without relying on the pointer once the
    // callback has returned.
    void onGPAccountInfoHttpIP(TAG_UserIndividual* got) override { profile = *got; }
    void onGPIndividualSuccess(int, const char*) override { ++events; }
    int events { 0 };
    TAG_UserIndividual profile {};
};

using LogonPeerVectorsOnTheWire = PlatformFixture;

TEST_F(LogonPeerVectorsOnTheWire, the_missions_send_the_peers_requests_and_read_its_replies)
{
    ScriptedServer peer;
    // One logon request is answered with the whole sequence: success, kinds, servers, end of list,
    // end of logon. The handler's result is that of the last send.
    peer.on(MDM_GP_LOGON, SUB_GP_LOGON_ACCOUNTS, [](kqsrv::Session& session, const ScriptedServer::Received&) {
        session.send(MDM_GP_LOGON, SUB_GP_LOGON_SUCCESS, kPeerLogonSuccess);
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_KIND, kPeerKind);
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_SERVER, kPeerServer);
        session.send(MDM_GP_SERVER_LIST, SUB_GP_LIST_FINISH);
        return session.send(MDM_GP_LOGON, SUB_GP_LOGON_FINISH);
    });
    // All three changes below (name, head address, location) arrive under this one command and get
    // the same answer.
    peer.on(
        MDM_GP_USER_SERVICE, SUB_GP_MODIFY_INDIVIDUAL, [](kqsrv::Session& session, const ScriptedServer::Received&) {
            return session.send(MDM_GP_USER_SERVICE, SUB_GP_OPERATE_SUCCESS, code_text(0, "ok"));
        });
    peer.on(
        MDM_GP_USER_SERVICE, SUB_GP_QUERY_ACCOUNTINFO, [](kqsrv::Session& session, const ScriptedServer::Received&) {
            return session.send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_ACCOUNTINFO, kPeerAccountInfo);
        });
    peer.on(MDM_GP_USER_SERVICE, SUB_GP_QUERY_INDIVIDUAL, [](kqsrv::Session& session, const ScriptedServer::Received&) {
        return session.send(MDM_GP_USER_SERVICE, SUB_GP_USER_INDIVIDUAL, kPeerProfile);
    });
    peer.start();

    // FollowUp::None keeps the sign-in to the logon itself, which the count of six messages below
    // relies on.
    weixin_account::SignInSession signing_in("127.0.0.1", peer.port(), kPassword, weixin_account::SignInSession::FollowUp::None);
    // The nickname "x" differs from the one in the peer's reply, so finding kNickname in the user
    // data proves that it came from the reply.
    signing_in.start({ kOpenid, "x", "", 1 });
    ASSERT_TRUE(pump_until([&] { return signing_in.finished(); }));
    ASSERT_EQ(signing_in.state(), weixin_account::SignInSession::State::Complete);
    tagGlobalUserData& user = *CGlobalUserInfo::GetInstance()->GetGlobalUserData();
    EXPECT_EQ(user.wFaceID, 3);
    EXPECT_EQ(user.dwUserID, 5001u);
    EXPECT_EQ(user.dwGameID, 105001u);
    EXPECT_EQ(user.dwKeptValue, 42u);
    EXPECT_EQ(user.dwSpreaderID, 77u);
    EXPECT_EQ(user.cbKeptFlag, 1);
    EXPECT_EQ(user.lUserScore, -1234567890123);
    EXPECT_EQ(user.lUserInsure, 10);
    EXPECT_EQ(user.cbGender, 2);
    EXPECT_EQ(std::string(user.szAccounts), "WeiXin" + kOpenid);
    EXPECT_EQ(std::string(user.szNickName), kNickname);
    CGameKindItem* kind = CServerListData::shared()->SearchGameKind(310);
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(copy(kind->m_GameKind.sortId), 1);
    CGameServerItem* server = CServerListData::shared()->SearchGameServer(7);
    ASSERT_NE(server, nullptr);
    // Compares pointers: the server entry must be linked to the very kind item found above, not to
    // an equal copy.
    EXPECT_EQ(server->m_pGameKindItem, kind);
    EXPECT_TRUE(server->IsPrivateRoom());
    EXPECT_EQ(copy(server->m_GameServer.sortId), 2);
    EXPECT_EQ(copy(server->m_GameServer.serverPort), 18490);
    EXPECT_EQ(copy(server->m_GameServer.baseScore), 5);
    EXPECT_EQ(copy(server->m_GameServer.onlineCount), 9u);
    EXPECT_STREQ(server->m_GameServer.serverAddr, "127.0.0.1");
    // The server's name is kept in the wire encoding, unlike the user's nickname above, which
    // compares equal to UTF-8 text.
    EXPECT_EQ(std::string(server->m_GameServer.serverName), utility::u8_a("红中麻将 私人房"));

    IndividualSink sink;
    CGPIndividualMission mission("127.0.0.1", peer.port());
    mission.setMissionSink(&sink);
    // The five calls are made without pumping in between, so they queue up, and the received
    // messages must show them in call order.
    mission.modifyName("新昵称ABC");
    mission.modifyHeadHttp(kHead);
    mission.modifyUserGps(kLocation);
    // The sign-in has already stored the right nickname. Spoiling it before the queries run means
    // the check at the end can pass only if the account info reply wrote it again.
    std::strcpy(user.szNickName, "stale");
    mission.queryAccountInfo(-1);
    mission.query(5001);
    // Waiting for the events alone could return while the mission still has calls queued or its
    // connection open.
    ASSERT_TRUE(
        pump_until([&] { return sink.events == 5 && mission.getQueuedCallCount() == 0 && !mission.isAlive(); }));

    std::vector<ScriptedServer::Received> got = peer.received();
    // One logon, three changes and two queries. The payloads of the queries are not compared, they
    // just count here.
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].payload, kPeerLogon);
    EXPECT_EQ(got[1].payload, kPeerChangeName);
    EXPECT_EQ(got[2].payload, kPeerChangeHead);
    EXPECT_EQ(got[3].payload, kPeerChangeLocation);
    EXPECT_EQ(std::string(user.szNickName), kNickname) << "account info read from the peer's record";
    EXPECT_STREQ(user.szUserIP, "127.0.0.1");
    EXPECT_EQ(std::string(sink.profile.szHeadHttp), kHead);
    EXPECT_STREQ(sink.profile.szUserIP, "127.0.0.1");
    EXPECT_STREQ(sink.profile.szUserChannel, "kqmj-desktop");
    EXPECT_EQ(std::string(sink.profile.szUserGps), kLocation);
    EXPECT_EQ(sink.profile.dwStarTotal, 3u);
    EXPECT_EQ(sink.profile.dwStarCount, 1u);
}

} // namespace

} // namespace platformtest
