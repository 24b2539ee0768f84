// Main 3, game records: rooms stored through the storage API (as the game server will store them)
// read back over loopback, field for field.

#include "tests/server/logon/LogonFixture.h"

#include "GameLib/Platform/PFKernel/KQMJGameRecord.h"

namespace logontest {

namespace {

// Rooms are written straight into the store that the running server shares, then requested over
// loopback, unpacked from the reply stream and compared with what was written. SetUp signs in one
// player at the first address and three table-mates at the second, then stores two rooms of theirs
// and one without the first player. store_room keeps a copy of each room it writes in stored, in
// call order, and expect_room compares a received room with such a copy. The players must be
// signed in before a room is stored, because the seats are filled with their ids.
constexpr const char* kHome = "127.0.0.2";
constexpr const char* kElsewhere = "127.0.0.3";

// A time in May 2024 with fixed minutes, seconds and milliseconds. The weekday is left at its
// default; the list test expects the right one in the reply.
tagRecordTime at(std::uint16_t day, std::uint16_t hour)
{
    tagRecordTime time;
    time.wYear = 2024;
    time.wMonth = 5;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = 30;
    time.wSecond = 15;
    time.wMilliseconds = 250;
    return time;
}

// Packs a small replay: one player with 14 cards per user, then three steps. The card given first
// differs from hand to hand, so replays of different hands cannot be mistaken for each other.
datastream replay_of(const std::vector<std::uint32_t>& users, std::uint8_t first_card)
{
    KQMJGameRecord record;
    record.value1 = 7;
    for (std::uint32_t user : users) {
        KQMJGameRecordPlayer player;
        player.userID = user;
        player.nickName = kqsrv::text::to_gbk("玩家");
        // The cards run through nine values and start again: from 1 they are 1 to 9, then 1 to 5.
        for (int i = 0; i < 14; ++i)
            player.cards.push_back(static_cast<unsigned char>(first_card + i % 9));
        record.players.push_back(player);
    }
    record.steps.push_back({ KQMJ_RECORD_DRAW, 0, 0, 0, first_card });
    record.steps.push_back({ KQMJ_RECORD_DISCARD, 0, 0, 0, first_card });
    // The third step differs from the first two in kind, chair and operate code; the detail test
    // checks it to see that the fields are not mixed up.
    record.steps.push_back({ KQMJ_RECORD_OPERATE, 1, 0, 0x08, first_card });
    datastream stream;
    record.StreamValue(stream, true);
    return stream;
}

class RecordTest : public LogonFixture {
protected:
    void SetUp() override
    {
        LogonFixture::SetUp();
        me = sign_in("oKQMJrecords", kHome);
        // The mates share one address, which this way belongs to players of the rooms but not to
        // the player under test.
        for (int i = 0; i < 3; ++i)
            table.push_back(sign_in("oKQMJmate" + std::to_string(i), kElsewhere).user_id);
        // The position in this list is the seat: store_room pairs it with the names and totals, so
        // the first total belongs to the player under test.
        users = { me.user_id, table[0], table[1], table[2] };

        // The older room has to be stored first, because the tests take stored[0] for it and
        // stored[1] for the newer one.
        older = store_room(201234, at(1, 20), { 12, -4, -4, -4 }, 2);
        newer = store_room(205678, at(2, 21), { 0, 3, -1, -2 }, 3);
        // A room without this player: never in its list.
        kqsrv::FinishedRoom strangers;
        // Stored directly and not through store_room, so it stays out of the expected rooms.
        strangers.room_num = 209999;
        strangers.players = { { table[0], "甲", 1 }, { table[1], "乙", -1 } };
        ASSERT_FALSE(store->store_finished_room(strangers).is_error());
    }

    // Writes a finished room for the four signed-in players and returns its record id, or 0 after
    // a reported failure. totals needs one entry per seat, and hand_count sets how many hands are
    // made up.
    int store_room(int number, tagRecordTime played, std::vector<int> totals, int hand_count)
    {
        kqsrv::FinishedRoom room;
        room.room_num = number;
        room.played = played;
        room.spare_text = "备注";
        room.spare_value1 = 11;
        room.spare_value2 = 22;
        // Apart from the sign-in nickname shared by the four accounts, so the tests can tell that
        // a reply shows the names stored with the room.
        const char* names[] = { "自己", "红中王", "海底捞月", "Bird" };
        for (std::size_t seat = 0; seat < users.size(); ++seat)
            room.players.push_back({ users[seat], names[seat], totals[seat] });
        for (int hand = 0; hand < hand_count; ++hand) {
            kqsrv::FinishedHand finished;
            finished.spare_int = hand;
            // The values depend on the hand: hand 0 is all zeros, hand 2 is 2, -2, 4, -4.
            finished.scores = { hand, -hand, 2 * hand, -2 * hand };
            finished.replay = replay_of(users, static_cast<std::uint8_t>(1 + hand));
            // Each hand is played an hour after the one before. The newer room starts at 21 and
            // has three hands, so it ends at 23; a fourth would give hour 24.
            finished.played = at(played.wDay, static_cast<std::uint16_t>(played.wHour + hand));
            finished.spare_value1 = static_cast<unsigned>(100 + hand);
            room.hands.push_back(std::move(finished));
        }
        stored.push_back(room);
        auto id = store->store_finished_room(room);
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and 0 is returned.
        EXPECT_FALSE(id.is_error()) << (id.is_error() ? id.error().message : "");
        return id.is_error() ? 0 : id.value();
    }

    Bytes detail_request(int record_id)
    {
        CMD_GP_QueryGameRecordTotal request {};
        request.recordId = static_cast<std::uint32_t>(record_id);
        return bytes(request);
    }

    // Compares a received room with the stored one, apart from its hands. A fatal failure here
    // leaves this helper but not the calling test, which goes on with its next check.
    static void expect_room(const tagPrivateRandTotalRecord& got, const kqsrv::FinishedRoom& expected, int record_id)
    {
        EXPECT_EQ(got.roomNum, expected.room_num);
        EXPECT_EQ(got.recordId, record_id);
        // The three lists must have one entry per player before the loop indexes them by seat.
        ASSERT_EQ(got.userIds.size(), expected.players.size());
        ASSERT_EQ(got.nickNames.size(), expected.players.size());
        ASSERT_EQ(got.scores.size(), expected.players.size());
        for (std::size_t seat = 0; seat < expected.players.size(); ++seat) {
            EXPECT_EQ(static_cast<std::uint32_t>(got.userIds[seat]), expected.players[seat].user_id);
            EXPECT_EQ(got.nickNames[seat], kqsrv::text::to_gbk(expected.players[seat].nickname)); // GBK on the wire
            EXPECT_EQ(got.scores[seat], expected.players[seat].total_score);
        }
        tagRecordTime played = expected.played;
        // The expected time has no weekday set, so the received one is copied in to let the rest
        // be compared as a whole; the list test checks the weekday itself.
        played.wDayOfWeek = got.playTime.wDayOfWeek;
        EXPECT_EQ(got.playTime, played);
        EXPECT_EQ(got.spareText, kqsrv::text::to_gbk(expected.spare_text));
        EXPECT_EQ(got.spareValue1, expected.spare_value1);
        EXPECT_EQ(got.spareValue2, expected.spare_value2);
    }

    SignedIn me;
    std::vector<std::uint32_t> table;
    std::vector<std::uint32_t> users;
    std::vector<kqsrv::FinishedRoom> stored;
    int older { 0 };
    int newer { 0 };
};

TEST_F(RecordTest, the_room_list_holds_the_players_rooms_newest_first)
{
    PeerMessage reply = call(SUB_GP_GAME_RECORD_LIST, user_id_payload(me.user_id), kHome);
    ASSERT_EQ(reply.sub, SUB_GP_GAME_RECORD_LIST);
    datastream stream(reply.payload.data(), static_cast<int>(reply.payload.size()));
    tagPrivateRandTotalRecordList list;
    list.StreamValue(stream, false);
    EXPECT_TRUE(stream.empty()); // read exactly to the end
    // Three rooms are in the store, but the one between two table-mates must not show up here.
    ASSERT_EQ(list.records.size(), 2u);
    expect_room(list.records[0], stored[1], newer);
    expect_room(list.records[1], stored[0], older);
    // 2024-05-02 was a Thursday.
    EXPECT_EQ(list.records[0].playTime.wDayOfWeek, 4);
    // The list is for choosing a room: hands come with its detail.
    EXPECT_TRUE(list.records[0].children.empty());
}

TEST_F(RecordTest, the_room_detail_carries_every_hand_with_its_replay)
{
    PeerMessage reply = call(SUB_GP_GAME_RECORD_TOTAL, detail_request(older), kHome);
    ASSERT_EQ(reply.sub, SUB_GP_GAME_RECORD_TOTAL);
    datastream stream(reply.payload.data(), static_cast<int>(reply.payload.size()));
    tagPrivateRandTotalRecord room;
    room.StreamValue(stream, false);
    EXPECT_TRUE(stream.empty());
    expect_room(room, stored[0], older);
    ASSERT_EQ(room.children.size(), 2u);
    // Starting from 0 also requires the first child id to be positive.
    int previous_child = 0;
    for (std::size_t hand = 0; hand < room.children.size(); ++hand) {
        SCOPED_TRACE(hand);
        const tagPrivateRandRecordChild& child = room.children[hand];
        const kqsrv::FinishedHand& expected = stored[0].hands[hand];
        EXPECT_GT(child.childId, previous_child); // unique, in play order
        previous_child = child.childId;
        EXPECT_EQ(child.spareInt, expected.spare_int);
        EXPECT_EQ(child.scores, expected.scores);
        EXPECT_EQ(child.spareValue1, expected.spare_value1);
        EXPECT_EQ(child.playTime.wHour, expected.played.wHour);
        EXPECT_EQ(std::vector<char>(child.replay), std::vector<char>(expected.replay));

        // Reading uses a stream up and the child is const, so the replay is read from a copy.
        datastream replay = child.replay;
        KQMJGameRecord record;
        record.StreamValue(replay, false);
        ASSERT_EQ(record.players.size(), 4u);
        EXPECT_EQ(record.players[0].userID, me.user_id);
        EXPECT_EQ(record.players[0].cards.size(), 14u);
        ASSERT_EQ(record.steps.size(), 3u);
        EXPECT_EQ(+record.steps[2].stepKind, KQMJ_RECORD_OPERATE);
        EXPECT_EQ(+record.steps[2].chairA, 1);
        EXPECT_EQ(+record.steps[2].operateCode, 0x08u);
        EXPECT_EQ(record.value1, 7u);
    }
}

TEST_F(RecordTest, records_are_refused_to_anyone_who_did_not_sign_in_as_a_player_of_them)
{
    // The cases vary who asks and for what: a known player from a wrong address, an unknown id, an
    // address nobody signed in from, and a missing room asked for from a good address.
    struct Case {
        const char* what;
        std::uint16_t sub;
        Bytes payload;
        const char* address;
    } cases[] = {
        { "list of another player", SUB_GP_GAME_RECORD_LIST, user_id_payload(me.user_id), kElsewhere },
        { "list of an unknown player", SUB_GP_GAME_RECORD_LIST, user_id_payload(777), kHome },
        { "detail for a non-player", SUB_GP_GAME_RECORD_TOTAL, detail_request(older), "127.0.0.4" },
        { "detail of a room that does not exist", SUB_GP_GAME_RECORD_TOTAL, detail_request(4242), kHome },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens a link of its own, so the server closing one does not affect the next.
        // The refusal is the closed link, with no failure code to compare.
        EXPECT_TRUE(call_is_refused(c.sub, c.payload, c.address));
    }
    // A table-mate may read the room it played in.
    EXPECT_EQ(call(SUB_GP_GAME_RECORD_TOTAL, detail_request(older), kElsewhere).sub, SUB_GP_GAME_RECORD_TOTAL);
}

} // namespace

} // namespace logontest
