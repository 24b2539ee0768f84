// Game records (main 3, subs 550 and 551): rooms the test stores at the reference server read back
// field for field, the request bytes, and a reply stream that claims more than it holds.

#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Platform/PFKernel/CGPGameRecordMission.h"
#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"
#include "tests/platform/PlatformTestSupport.h"

#include <optional>

namespace platformtest {

namespace {

// Checks that game records survive the trip from the server's store through CGPGameRecordMission
// to its sink. Two fixture-based tests put rooms straight into the reference server's store and
// ask for them over the network; another answers from a scripted peer to check request bytes and
// replies with false counts, and the last one decodes a stream without a network. The mission
// tests attach a recorder, queue a list and a detail request, then pump until both replies have
// arrived and the mission has ended. Only then are the recorder's copies read.
class RecordRecorder : public CGGameRecordSink {
public:
    void onGPBackGameRecordList(tagPrivateRandTotalRecordList* got) override { list = *got; }
    void onGPBackGameTotalRecord(tagPrivateRandTotalRecord* got) override { room = *got; }
    // Empty until a reply arrives, which keeps "no answer yet" apart from an answer with no
    // records. The sink stores copies, so the tests do not depend on the callback's pointer
    // afterwards.
    std::optional<tagPrivateRandTotalRecordList> list;
    std::optional<tagPrivateRandTotalRecord> room;
};

// A time in the week of Tuesday 2024-05-07 (the server keeps the weekday consistent with the date).
tagRecordTime at(std::uint16_t day, std::uint16_t hour)
{
    // 5 May 2024 was a Sunday, weekday 0, so day 7 gives (7 - 5) % 7 = 2, a Tuesday. Days before
    // the 5th would give a negative remainder that wraps in the cast, so pass 5 to 31.
    return tagRecordTime { 2024, 5, static_cast<std::uint16_t>((day - 5) % 7), day, hour, 30, 15, 250 };
}

// Builds a serialized replay in which each user holds the same 13 consecutive cards from
// first_card up, followed by one discard of first_card. Different first_card values make the
// replays of two hands distinguishable.
datastream replay_of(const std::vector<std::uint32_t>& users, std::uint8_t first_card)
{
    KQMJGameRecord replay;
    for (std::uint32_t user : users) {
        KQMJGameRecordPlayer player;
        player.userID = user;
        player.nickName = "p";
        for (std::uint8_t c = 0; c < 13; ++c)
            player.cards.push_back(static_cast<unsigned char>(first_card + c));
        replay.players.push_back(player);
    }
    KQMJGameRecordOperateResult step;
    step.stepKind = KQMJ_RECORD_DISCARD;
    step.card = first_card;
    replay.steps.push_back(step);
    datastream stream;
    // The flag sets the direction: true writes the replay into the stream, false reads it back.
    replay.StreamValue(stream, true);
    return stream;
}

class RecordsAtReferenceServer : public PlatformFixture {
protected:
    void SetUp() override
    {
        PlatformFixture::SetUp();
        start_reference_server();
        // The position in users serves as the seat number in the tests, so oRecordSelf sits in
        // seat 3 and is also users.back().
        for (const char* openid : { "oRecordB", "oRecordC", "oRecordD", "oRecordSelf" })
            users.push_back(sign_in(openid));
    }
    std::vector<std::uint32_t> users;
};

TEST_F(RecordsAtReferenceServer, a_room_list_and_a_room_detail_read_back_field_for_field)
{
    kqsrv::FinishedRoom room;
    room.room_num = 123456;
    room.played = at(7, 20);
    room.spare_text = "备注";
    room.spare_value1 = 11;
    room.spare_value2 = 22;
    const char* names[] = { "红中王", "海底捞月", "Bird", "自己" };
    // These are not the sums of the hand scores below, which come to 1, -1, 2, -2. Reading 12, -3,
    // 0, -9 back shows that store_finished_room keeps the totals it is given.
    const int totals[] = { 12, -3, 0, -9 };
    for (std::size_t seat = 0; seat < users.size(); ++seat)
        room.players.push_back({ users[seat], names[seat], totals[seat] });
    for (int hand = 0; hand < 2; ++hand) {
        kqsrv::FinishedHand finished;
        finished.spare_int = 40 + hand;
        // Hand 0 scores all zeros and hand 1 scores 1, -1, 2, -2, so swapped hands would be
        // noticed.
        finished.scores = { hand, -hand, 2 * hand, -2 * hand };
        finished.replay = replay_of(users, static_cast<std::uint8_t>(1 + hand));
        finished.played = at(7, static_cast<std::uint16_t>(20 + hand));
        finished.spare_text = "手" + std::to_string(hand);
        finished.spare_value1 = static_cast<unsigned>(100 + hand);
        finished.spare_value2 = static_cast<unsigned>(200 + hand);
        room.hands.push_back(std::move(finished));
    }
    auto stored = store->store_finished_room(room);
    ASSERT_FALSE(stored.is_error()) << stored.error().message;
    const int record_id = stored.value();

    RecordRecorder recorder;
    CGPGameRecordMission mission("127.0.0.1", logon_port());
    mission.setMissionSink(&recorder);
    mission.GetGameRecordList(static_cast<int>(users.back()));
    mission.GetPrivateRandTotalRecord(record_id);
    // Waiting for both replies makes the dereferences below valid, and waiting for the mission to
    // end lets the exchange finish first.
    ASSERT_TRUE(pump_until([&] { return recorder.list && recorder.room && !mission.isAlive(); }));

    // Shared by the list entry and the detail, which must agree on the room's own fields. A failed
    // ASSERT in here leaves only the lambda, and the test goes on after the call.
    auto expect_room = [&](const tagPrivateRandTotalRecord& got) {
        EXPECT_EQ(got.roomNum, 123456);
        EXPECT_EQ(got.recordId, record_id);
        ASSERT_EQ(got.userIds.size(), 4u);
        ASSERT_EQ(got.nickNames.size(), 4u);
        for (std::size_t seat = 0; seat < 4; ++seat) {
            EXPECT_EQ(static_cast<std::uint32_t>(got.userIds[seat]), users[seat]);
            EXPECT_EQ(utility::a_u8(got.nickNames[seat]), names[seat]) << "GBK on the wire";
        }
        EXPECT_EQ(got.scores, (std::vector<int> { 12, -3, 0, -9 }));
        EXPECT_EQ(got.playTime, at(7, 20));
        EXPECT_EQ(utility::a_u8(got.spareText), "备注");
        EXPECT_EQ(got.spareValue1, 11u);
        EXPECT_EQ(got.spareValue2, 22u);
    };
    ASSERT_EQ(recorder.list->records.size(), 1u);
    expect_room(recorder.list->records[0]);
    EXPECT_TRUE(recorder.list->records[0].children.empty()) << "a list carries no hands";

    const tagPrivateRandTotalRecord& detail = *recorder.room;
    expect_room(detail);
    ASSERT_EQ(detail.children.size(), 2u);
    // Child ids are not part of the room the test built, so the expected ones have to be read from
    // the store.
    auto stored_room = store->room(record_id);
    ASSERT_FALSE(stored_room.is_error());
    ASSERT_TRUE(stored_room.value());
    for (int hand = 0; hand < 2; ++hand) {
        const tagPrivateRandRecordChild& got = detail.children[static_cast<std::size_t>(hand)];
        const kqsrv::FinishedHand& expected = room.hands[static_cast<std::size_t>(hand)];
        EXPECT_EQ(got.childId, stored_room.value()->hands[static_cast<std::size_t>(hand)].child_id);
        EXPECT_EQ(got.spareInt, expected.spare_int);
        EXPECT_EQ(got.scores, expected.scores);
        // Compares the serialized replays byte for byte, so a difference shows even in a field the
        // test does not decode.
        EXPECT_EQ(
            static_cast<const std::vector<char>&>(got.replay), static_cast<const std::vector<char>&>(expected.replay));
        EXPECT_EQ(got.playTime, expected.played);
        EXPECT_EQ(utility::a_u8(got.spareText), expected.spare_text);
        EXPECT_EQ(got.spareValue1, expected.spare_value1);
        EXPECT_EQ(got.spareValue2, expected.spare_value2);
    }
    // The replay inside reads back as the game server wrote it.
    datastream replay = detail.children[1].replay;
    KQMJGameRecord read;
    read.StreamValue(replay, false);
    ASSERT_EQ(read.players.size(), 4u);
    EXPECT_EQ(read.players[3].userID, users[3]);
    // Hand 1 was built with first_card 1 + 1 = 2.
    EXPECT_EQ(read.players[0].cards.front(), 2);
    ASSERT_EQ(read.steps.size(), 1u);
    EXPECT_EQ(read.steps[0].stepKind, KQMJ_RECORD_DISCARD);
}

TEST_F(RecordsAtReferenceServer, a_private_room_of_two_hands_is_listed_once_and_read_with_both)
{
    // As the game server writes them: one hand at a time under the room's key.
    int record_id = 0;
    for (int hand = 0; hand < 2; ++hand) {
        kqsrv::FinishedRoom room;
        room.room_num = 110042;
        room.room_key = "1:110042";
        // True for hand 0 only. The second call carries the same key, so its hand joins the
        // existing record instead of opening a new one.
        room.first_hand = hand == 0;
        room.played = at(8, static_cast<std::uint16_t>(10 + hand));
        // The totals are cumulative: seats get 0, 1, 2, 3 after the first hand and 0, 2, 4, 6
        // after the second. The list must show the latter, so the later totals replace the earlier
        // ones; adding them would give 0, 3, 6, 9.
        for (std::size_t seat = 0; seat < users.size(); ++seat)
            room.players.push_back({ users[seat], "p", static_cast<int>(seat) * (hand + 1) });
        kqsrv::FinishedHand finished;
        finished.scores = { hand, 0, 0, -hand };
        finished.replay = replay_of(users, static_cast<std::uint8_t>(1 + hand));
        finished.played = room.played;
        room.hands.push_back(std::move(finished));
        auto stored = store->store_room_hand(room);
        ASSERT_FALSE(stored.is_error()) << stored.error().message;
        record_id = stored.value();
    }

    RecordRecorder recorder;
    CGPGameRecordMission mission("127.0.0.1", logon_port());
    mission.setMissionSink(&recorder);
    mission.GetGameRecordList(static_cast<int>(users[0]));
    mission.GetPrivateRandTotalRecord(record_id);
    ASSERT_TRUE(pump_until([&] { return recorder.list && recorder.room && !mission.isAlive(); }));
    ASSERT_EQ(recorder.list->records.size(), 1u);
    EXPECT_EQ(recorder.list->records[0].recordId, record_id);
    EXPECT_EQ(recorder.list->records[0].scores, (std::vector<int> { 0, 2, 4, 6 })) << "the totals after both";
    EXPECT_EQ(recorder.list->records[0].playTime, at(8, 10)) << "the room's time is its first hand's";
    ASSERT_EQ(recorder.room->children.size(), 2u);
    EXPECT_EQ(recorder.room->children[0].scores, (std::vector<int> { 0, 0, 0, 0 }));
    EXPECT_EQ(recorder.room->children[1].scores, (std::vector<int> { 1, 0, 0, -1 }));
    EXPECT_EQ(recorder.room->children[1].playTime, at(8, 11));
    EXPECT_NE(recorder.room->children[0].childId, recorder.room->children[1].childId);
}

using RecordsAtScriptedServer = PlatformFixture;

TEST_F(RecordsAtScriptedServer, requests_carry_the_peer_layout_and_a_short_stream_adds_only_what_is_there)
{
    ScriptedServer peer;
    // The reply is a valid one-room list whose count is then overwritten. The count sits at offset
    // 4, behind the four bytes of spareValue.
    peer.on(MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_LIST, [](kqsrv::Session& session, const ScriptedServer::Received&) {
        tagPrivateRandTotalRecordList list;
        list.spareValue = 5;
        tagPrivateRandTotalRecord room;
        room.roomNum = 1;
        room.nickNames = { "a", "b" };
        list.records.push_back(room);
        datastream stream;
        list.StreamValue(stream, true);
        // The count claims a thousand rooms; one follows.
        int claimed = 1000;
        std::memcpy(stream.data() + 4, &claimed, 4);
        return session.send(MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_LIST, stream.data(), stream.size());
    });
    peer.on(
        MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_TOTAL, [](kqsrv::Session& session, const ScriptedServer::Received&) {
            datastream stream;
            stream.pushValue(77); // roomNum
            // The stream ends right after this count, so the reader must stop at the end of the
            // data and not trust a number above two billion.
            stream.pushValue(static_cast<unsigned int>(0x7FFFFFFF)); // a user-id count far past the end
            return session.send(MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_TOTAL, stream.data(), stream.size());
        });
    // The handlers are registered before the peer starts to serve.
    peer.start();

    RecordRecorder recorder;
    CGPGameRecordMission mission("127.0.0.1", peer.port());
    mission.setMissionSink(&recorder);
    // Each byte of these arguments differs, so the payloads checked below reveal the byte order.
    mission.GetGameRecordList(0x0A0B0C0D);
    mission.GetPrivateRandTotalRecord(0x01020304);
    ASSERT_TRUE(pump_until([&] { return recorder.list && recorder.room && !mission.isAlive(); }));

    std::vector<ScriptedServer::Received> got = peer.received();
    ASSERT_EQ(got.size(), 2u);
    // The list request is the bare user id in little-endian order; the detail request puts four
    // zero bytes ahead of the record id.
    EXPECT_EQ(got[0].payload, (Bytes { 0x0D, 0x0C, 0x0B, 0x0A }));
    EXPECT_EQ(got[1].payload, (Bytes { 0, 0, 0, 0, 4, 3, 2, 1 }));
    EXPECT_EQ(recorder.list->spareValue, 5u);
    // The room that is really there is kept, although the count promised 999 more.
    ASSERT_EQ(recorder.list->records.size(), 1u);
    EXPECT_EQ(recorder.list->records[0].nickNames, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(recorder.room->roomNum, 77);
    EXPECT_TRUE(recorder.room->userIds.empty());
    EXPECT_EQ(recorder.room->recordId, 0) << "missing fields keep their initial values";
}

TEST(RecordStreams, a_huge_count_over_a_few_stray_bytes_reads_no_record)
{
    // One to three bytes are too few for even one 4-byte integer, so no room can begin. The
    // scripted list, by contrast, ends exactly after a whole room.
    for (int stray = 1; stray <= 3; ++stray) {
        datastream stream;
        stream.pushValue(7u); // spareValue
        // As a count this is 1,835,887,981 rooms.
        stream.pushValue(0x6D6D6D6D); // rooms claimed
        for (int i = 0; i < stray; ++i)
            stream.pushValue(static_cast<unsigned char>(0x6D));
        tagPrivateRandTotalRecordList list;
        list.StreamValue(stream, false);
        EXPECT_EQ(list.spareValue, 7u);
        EXPECT_TRUE(list.records.empty()) << stray << " stray bytes";
    }
}

} // namespace

} // namespace platformtest
