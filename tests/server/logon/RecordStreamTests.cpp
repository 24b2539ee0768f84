// The record streams on their own: the byte layout, reading short or lying streams, and the
// replies that must fit one packet.

#include "tests/server/logon/LogonFixture.h"

#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"
#include "server/logon/LogonReplies.h"

namespace logontest {

namespace {

// These tests run without a server, on streams and reply builders alone. StreamValue with true
// appends a record's fields to a stream, and with false it takes them off the front in the same
// order, so an empty stream after reading shows that both directions agree. The first tests pin
// down the bytes, a nested round trip and damaged input. The later ones build rooms with big_room,
// let the reply builders trim them to a size limit, and read the result back to see what was kept.
Bytes stream_bytes(const datastream& stream)
{
    return Bytes(stream.begin(), stream.end());
}

TEST(RecordStreams, a_hand_is_laid_out_field_by_field)
{
    tagPrivateRandRecordChild hand;
    // The values are picked to make the byte order visible: -1 gives four 0xFF bytes, and 0x0102
    // must come out with its low byte 02 first.
    hand.spareInt = -1;
    hand.childId = 0x0102;
    hand.scores = { 3 };
    const char replay[] = { 9, 8 };
    hand.replay = datastream(replay, 2);
    hand.playTime.wYear = 2024;
    hand.playTime.wMilliseconds = 7;
    hand.spareText = "t";
    hand.spareValue1 = 5;
    hand.spareValue2 = 6;
    datastream stream;
    hand.StreamValue(stream, true);
    // Lists, texts and the replay carry a 4-byte count in front, while the time has a fixed 16
    // bytes and no count. 2024 is 0x07E8, so its bytes are E8 07.
    const Bytes expected {
        0xFF, 0xFF, 0xFF, 0xFF,             // spareInt
        0x02, 0x01, 0, 0,                   // childId
        1, 0, 0, 0, 3, 0, 0, 0,             // scores: count, one int
        2, 0, 0, 0, 9, 8,                   // replay: length, bytes
        0xE8, 0x07, 0, 0, 0, 0, 0, 0,       // year 2024, month, weekday, day
        0, 0, 0, 0, 0, 0, 7, 0,             // hour, minute, second, millisecond
        1, 0, 0, 0, 't',                    // spareText
        5, 0, 0, 0, 6, 0, 0, 0,             // spareValue1, spareValue2
    };
    EXPECT_EQ(stream_bytes(stream), expected);
}

TEST(RecordStreams, a_list_with_rooms_hands_and_replays_reads_back_equal)
{
    KQMJGameRecord replay;
    replay.value2 = 9;
    replay.players.resize(4);
    // One of the four players is filled in and the others keep their defaults, so empty entries
    // have to survive the trip as well.
    replay.players[2].userID = 77;
    replay.players[2].cards = { 0x01, 0x35 };
    replay.steps.push_back({ KQMJ_RECORD_HU, 2, 1, 0x40, 0x35 });
    tagPrivateRandTotalRecordList list;
    list.spareValue = 1;
    for (int r = 0; r < 2; ++r) {
        tagPrivateRandTotalRecord room;
        room.roomNum = 100000 + r;
        room.userIds = { 1, 2, 3, 4 };
        // The bytes above 0x7F and the empty name must come back unchanged: the stream does not
        // convert texts.
        room.nickNames = { "\xBA\xEC", "b", "", "d" };
        room.scores = { 1, -1, 0, 0 };
        room.recordId = r + 1;
        tagPrivateRandRecordChild hand;
        hand.childId = 10 + r;
        // The replay is a stream inside the hand's stream, so it is unpacked in a second step
        // after the list has been read.
        replay.StreamValue(hand.replay, true);
        room.children.push_back(hand);
        list.records.push_back(room);
    }
    datastream stream;
    list.StreamValue(stream, true);
    tagPrivateRandTotalRecordList back;
    back.StreamValue(stream, false);
    EXPECT_TRUE(stream.empty());
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(back.spareValue, 1u);
    EXPECT_EQ(back.records[1].roomNum, 100001);
    EXPECT_EQ(back.records[1].nickNames, list.records[1].nickNames);
    ASSERT_EQ(back.records[1].children.size(), 1u);
    EXPECT_EQ(back.records[1].children[0].childId, 11);
    KQMJGameRecord replay_back;
    replay_back.StreamValue(back.records[1].children[0].replay, false);
    ASSERT_EQ(replay_back.players.size(), 4u);
    EXPECT_EQ(replay_back.players[2].userID, 77u);
    EXPECT_EQ(replay_back.players[2].cards, (std::vector<unsigned char> { 0x01, 0x35 }));
    ASSERT_EQ(replay_back.steps.size(), 1u);
    EXPECT_EQ(+replay_back.steps[0].stepKind, KQMJ_RECORD_HU);
    EXPECT_EQ(+replay_back.steps[0].chairB, 1);
    EXPECT_EQ(+replay_back.steps[0].card, 0x35);
    EXPECT_EQ(replay_back.value2, 9u);
}

TEST(RecordStreams, counts_beyond_the_stream_append_only_what_is_there)
{
    // A list that claims a million rooms but holds none.
    datastream lying;
    // The list's spare value comes first, then its count. Nothing follows the claimed 1000000, so
    // the reader has to stop at the end of the stream.
    lying.pushValue(0u);
    lying.pushValue(1000000);
    tagPrivateRandTotalRecordList list;
    list.StreamValue(lying, false);
    EXPECT_TRUE(list.records.empty());

    // A negative count reads nothing; a stream cut inside the time leaves it as it was.
    datastream negative;
    negative.pushValue(0u);
    negative.pushValue(-5);
    tagPrivateRandTotalRecordList none;
    none.StreamValue(negative, false);
    EXPECT_TRUE(none.records.empty());

    tagPrivateRandTotalRecord room;
    room.roomNum = 5;
    room.playTime.wYear = 2024;
    datastream full;
    room.StreamValue(full, true);
    // 16 bytes of fields and 10 of the time make a stream of 26 bytes.
    datastream cut(full.data(), 4 + 4 + 4 + 4 + 10); // the fields before the time, and 10 of its 16 bytes
    tagPrivateRandTotalRecord partial;
    partial.StreamValue(cut, false);
    EXPECT_EQ(partial.roomNum, 5);
    // The two bytes of the year are within the cut stream, yet the year stays 0: the time is taken
    // whole or not at all.
    EXPECT_EQ(partial.playTime.wYear, 0);
}

// Builds a stored room whose hands are numbered from 1 in play order, each with a replay of the
// given size filled with its index. The record id is 1 unless the caller changes it.
kqsrv::StoredRoom big_room(int hands, std::size_t replay_bytes)
{
    kqsrv::StoredRoom room;
    room.record_id = 1;
    room.players = { { 1, "甲", 0 }, { 2, "乙", 0 }, { 3, "丙", 0 }, { 4, "丁", 0 } };
    for (int i = 0; i < hands; ++i) {
        kqsrv::StoredHand hand;
        hand.child_id = i + 1;
        hand.scores = { i, 0, 0, -i };
        std::vector<char> replay(replay_bytes, static_cast<char>(i));
        hand.replay = datastream(replay.data(), static_cast<int>(replay.size()));
        room.hands.push_back(hand);
    }
    return room;
}

TEST(RecordReplies, a_room_detail_keeps_its_newest_hands_within_one_packet)
{
    std::size_t omitted = 0;
    // With four scores and an empty spare text a hand takes 2500 + 60 = 2560 bytes. Six need 15360
    // bytes, and a seventh would bring them to 17920.
    auto reply = kqsrv::replies::room_detail(big_room(16, 2500), SOCKET_TCP_PAYLOAD, &omitted);
    ASSERT_TRUE(reply);
    EXPECT_LE(reply->size(), static_cast<std::size_t>(SOCKET_TCP_PAYLOAD));
    datastream stream(reply->data(), static_cast<int>(reply->size()));
    tagPrivateRandTotalRecord room;
    room.StreamValue(stream, false);
    EXPECT_TRUE(stream.empty());
    // Six hands of about 2.6 KB fit; the ten oldest are left out.
    ASSERT_EQ(room.children.size(), 6u);
    EXPECT_EQ(omitted, 10u);
    // Of 16 hands the first ten go, so the kept ones run from 11 to 16, still in play order.
    EXPECT_EQ(room.children.front().childId, 11);
    EXPECT_EQ(room.children.back().childId, 16);

    // Starting at 99 shows that the count is written even when nothing is left out.
    std::size_t none = 99;
    auto small = kqsrv::replies::room_detail(big_room(4, 100), SOCKET_TCP_PAYLOAD, &none);
    ASSERT_TRUE(small);
    EXPECT_EQ(none, 0u);

    // A room that cannot fit even without hands is not sent at all.
    EXPECT_FALSE(kqsrv::replies::room_detail(big_room(0, 0), 20));
}

TEST(RecordReplies, a_room_list_leaves_out_the_oldest_rooms_that_do_not_fit)
{
    std::vector<kqsrv::StoredRoom> rooms;
    for (int i = 0; i < 400; ++i) {
        kqsrv::StoredRoom room = big_room(3, 100);
        // big_room gives every room the same id; here the ids fall from 400 to 1, so a room's id
        // tells its place in the list.
        room.record_id = 400 - i; // newest first
        rooms.push_back(room);
    }
    std::size_t omitted = 0;
    auto reply = kqsrv::replies::room_list(rooms, SOCKET_TCP_PAYLOAD, &omitted);
    EXPECT_LE(reply.size(), static_cast<std::size_t>(SOCKET_TCP_PAYLOAD));
    datastream stream(reply.data(), static_cast<int>(reply.size()));
    tagPrivateRandTotalRecordList list;
    list.StreamValue(stream, false);
    EXPECT_TRUE(stream.empty());
    ASSERT_FALSE(list.records.empty());
    // Kept and omitted rooms must add up to 400, so none disappears uncounted.
    EXPECT_EQ(list.records.size() + omitted, rooms.size());
    EXPECT_GT(omitted, 0u);
    EXPECT_EQ(list.records.front().recordId, 400);
    // The kept rooms are the front of the input without a gap: if 100 were kept, the last id would
    // be 301.
    EXPECT_EQ(list.records.back().recordId, 400 - static_cast<int>(list.records.size()) + 1);
    // The rooms went in with three hands each, so the list builder itself leaves the hands out.
    EXPECT_TRUE(list.records.front().children.empty());
}

} // namespace

} // namespace logontest
