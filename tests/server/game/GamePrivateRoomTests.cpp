// Private rooms on a private-room server over loopback: the prompt after the logon, creating a
// room (its number names this server, the room cards are checked), joining by number and every
// join refusal, the room's state after the game option, the owner dismissing it before the first
// hand, and a player whose link drops keeping its chair.

#include "tests/server/game/GameFixture.h"

namespace gametest {

namespace {

// The (10,405) stream: u8, u8 type, u32 rules, u8 started, u32 hands played, u32 number, u32 owner,
// u32 total hands, u32 count + i32 scores, u8.
struct RoomInfo {
    std::uint32_t rules, hands_played, number, owner, total_hands, chairs;
    std::uint8_t started;
};

// Picks the fields by offset. After two single bytes come the rules at 2, the started flag at 6,
// the hands played at 7, and then a field every 4 bytes up to the count at 23. Four scores and the
// last byte make 27 + 16 + 1 = 44. The initializer follows the order of the struct, so started
// comes last although it is early in the stream.
RoomInfo room_info_of(const PeerMessage& message)
{
    // These are expectations because a gtest assertion returns without a value and so cannot be
    // used in a function that returns one.
    EXPECT_EQ(message.main, 10);
    EXPECT_EQ(message.sub, 405);
    const Bytes& b = message.payload;
    EXPECT_EQ(b.size(), 44u);
    // 0xEE marks a payload too short to hold the flag; it can be mistaken for neither 0 nor 1.
    return { get32(b, 2), get32(b, 7), get32(b, 11), get32(b, 15), get32(b, 19), get32(b, 23),
        b.size() > 6 ? b[6] : std::uint8_t(0xEE) };
}

// The text of a closing system message (1000,1).
std::string refusal_of(const PeerMessage& message)
{
    EXPECT_EQ(message.main, 1000);
    EXPECT_EQ(message.sub, 1);
    EXPECT_EQ(get16(message.payload, 0), 0x0400);
    EXPECT_EQ(message.payload.size(), 4u + get16(message.payload, 2));
    // A message without text gives an empty string, in which a caller's search for the expected
    // words fails.
    return message.payload.size() > 4 ? kqsrv::text::from_gbk(kqsrv::text_at(message.payload, 4)) : "";
}

} // namespace

class PrivateRooms : public GameFixture {
protected:
    void SetUp() override
    {
        // The server type must be set before the start, as it decides that rooms are created and
        // joined by number instead of by a quick sit.
        start([](kqsrv::game::GameSettings& s) { s.server_type = kqsrv::game::kServerTypePrivate; });
    }

    // A logged-on player of the private-room server, its (10,401) prompt read.
    std::unique_ptr<kqsrv::LogonTestPeer> visitor(const std::string& openid, std::uint32_t* user_id)
    {
        // Reading the prompt here matters: left in the queue, it would be taken for the answer to
        // the caller's first request.
        auto peer = player(openid, user_id);
        PeerMessage prompt = next(*peer);
        EXPECT_EQ(prompt.main, 10);
        EXPECT_EQ(prompt.sub, 401);
        EXPECT_EQ(prompt.payload.size(), 294u);
        return peer;
    }

    // Creates a room for `owner` and answers its number, read from the room's state.
    std::uint32_t create_room(kqsrv::LogonTestPeer& owner, std::uint32_t owner_id)
    {
        // Uses hand choice 0. The room's state is sent after the game option, so the helper goes
        // through both steps and reads all five messages they bring, leaving nothing behind for
        // the caller.
        EXPECT_FALSE(owner.send(10, 402, create_request(0, 0x4008A)).is_error());
        Status seat = status_of(next(owner));
        EXPECT_EQ(seat.user_id, owner_id);
        EXPECT_EQ(seat.status, 2);
        EXPECT_FALSE(owner.send(100, 1, game_option()).is_error());
        EXPECT_EQ(enter_of(next(owner)).user_id, owner_id);
        EXPECT_EQ(next(owner).sub, 100);
        EXPECT_EQ(next(owner).sub, 101) << "the free scene";
        return room_info_of(next(owner)).number;
    }
};

TEST_F(PrivateRooms, a_created_room_has_a_number_of_this_server_and_the_owner_seated)
{
    std::uint32_t owner_id = 0;
    auto owner = visitor("oOwner", &owner_id);
    ASSERT_FALSE(owner->send(10, 402, create_request(1, 0x4008A)).is_error());
    Status seat = status_of(next(*owner));
    EXPECT_EQ(seat, (Status { owner_id, 0, 0, 2 }));
    ASSERT_FALSE(owner->send(100, 1, game_option()).is_error());
    // The entry record and the earlier status message must agree on user, table, chair and status.
    EXPECT_EQ(enter_of(next(*owner)), seat);
    EXPECT_EQ(next(*owner).payload, (Bytes { 0, 0 })) << "the game status";
    EXPECT_EQ(next(*owner).payload, Bytes(14, 0)) << "the free scene";
    RoomInfo info = room_info_of(next(*owner));
    // The number carries the server in its leading digits: 112345 / 10000 = 11, less 10 gives
    // server 1.
    EXPECT_EQ(info.number / 10000 - 10, settings.server_id) << info.number;
    EXPECT_EQ(info.rules, 0x4008Au | 0x1000u) << "the rule bit every room carries";
    EXPECT_EQ(info.owner, owner_id);
    // The request chose index 1, so the hands must come from that entry of the settings.
    EXPECT_EQ(info.total_hands, settings.hand_choices[1].hands);
    EXPECT_EQ(info.hands_played, 0u);
    EXPECT_EQ(info.started, 0);
    EXPECT_EQ(info.chairs, 4u);
    // A quick sit on a private-room server is ignored.
    ASSERT_FALSE(owner->send(3, 3, sit_request()).is_error());
    // Here an error is the wanted result: nothing arrives within 200 ms.
    EXPECT_TRUE(owner->receive(std::chrono::milliseconds(200)).is_error());
}

// The joiner first gets the record of the player already there and then its own seat, while the
// owner gets a full record of the newcomer, whom it has not seen before.
TEST_F(PrivateRooms, a_friend_joins_by_number_and_both_learn_about_each_other)
{
    std::uint32_t owner_id = 0, friend_id = 0;
    auto owner = visitor("oHost", &owner_id);
    std::uint32_t number = create_room(*owner, owner_id);
    auto guest = visitor("oGuest", &friend_id);
    ASSERT_FALSE(guest->send(10, 404, join_request(number)).is_error());
    EXPECT_EQ(enter_of(next(*guest)), (Status { owner_id, 0, 0, 2 }));
    EXPECT_EQ(status_of(next(*guest)), (Status { friend_id, 0, 1, 2 }));
    EXPECT_EQ(enter_of(next(*owner)), (Status { friend_id, 0, 1, 2 }));
    ASSERT_FALSE(guest->send(100, 1, game_option()).is_error());
    // Passes over the entry record, the game status and the scene, the same three that create_room
    // reads before the room's state.
    next(*guest);
    next(*guest);
    next(*guest);
    EXPECT_EQ(room_info_of(next(*guest)).number, number) << "the joiner gets the room's state too";
}

TEST_F(PrivateRooms, refused_joins_show_why_and_change_nothing)
{
    std::uint32_t owner_id = 0;
    auto owner = visitor("oFullHost", &owner_id);
    std::uint32_t number = create_room(*owner, owner_id);
    // Keeps the peers alive past the loop; destroying them would end their links, and the count at
    // the end includes them.
    std::vector<std::unique_ptr<kqsrv::LogonTestPeer>> guests;
    // Three guests and the owner fill the four chairs.
    for (int i = 0; i < 3; ++i) {
        std::uint32_t id = 0;
        guests.push_back(visitor("oFill" + std::to_string(i), &id));
        ASSERT_FALSE(guests.back()->send(10, 404, join_request(number)).is_error());
        // Each guest gets more records than the one before, as more players are seated, so this
        // reads until the guest's own seat status instead of a fixed number of messages.
        for (PeerMessage m = next(*guests.back()); !(m.sub == 102 && get32(m.payload, 0) == id);)
            m = next(*guests.back());
    }
    std::uint32_t other_owner_id = 0;
    auto other_owner = visitor("oOtherHost", &other_owner_id);
    create_room(*other_owner, other_owner_id);

    struct Case {
        const char* what;
        kqsrv::LogonTestPeer* peer;
        std::uint32_t number;
        const char* text;
    };
    std::uint32_t late_id = 0;
    auto late = visitor("oLate", &late_id);
    // Empties the owner's queue until 200 ms pass in silence. Without it, the check after the
    // refusals would find these old records and fail.
    while (!owner->receive(std::chrono::milliseconds(200)).is_error()) // the joiners' records
        ;
    for (const Case& c : { Case { "a full room", late.get(), number, "已经满了" },
             Case { "a number of another server", late.get(), 120000 + number % 10000, "不在这台服务器上" },
             Case { "a player already in another room", other_owner.get(), number, "你已经在房间" } }) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.peer->send(10, 404, join_request(c.number)).is_error());
        EXPECT_NE(refusal_of(next(*c.peer)).find(c.text), std::string::npos);
    }
    EXPECT_TRUE(owner->receive(std::chrono::milliseconds(200)).is_error()) << "the full room heard of nobody";
    // The owner, three guests, the other owner and the late player make six.
    EXPECT_EQ(game->online_count(), 6u) << "the refused links are served on until the clients hang up";
}

TEST_F(PrivateRooms, an_unknown_number_of_this_server_is_refused)
{
    std::uint32_t id = 0;
    auto peer = visitor("oNobody", &id);
    // The leading 11 names server 1, so the number passes the server check and fails because no
    // such room has been created.
    ASSERT_FALSE(peer->send(10, 404, join_request(119998)).is_error());
    EXPECT_NE(refusal_of(next(*peer)).find("不存在"), std::string::npos);
}

TEST_F(PrivateRooms, a_room_the_owner_cannot_pay_for_is_refused)
{
    // SetUp has already started a server, which must be stopped before one with another price can
    // run.
    stop();
    start([](kqsrv::game::GameSettings& s) {
        s.server_type = kqsrv::game::kServerTypePrivate;
        s.hand_choices[1].room_cards = 11; // a new account has 10
    });
    std::uint32_t id = 0;
    auto peer = visitor("oPoor", &id);
    ASSERT_FALSE(peer->send(10, 402, create_request(1, 0)).is_error());
    // The refusal text must name the price, 11 cards.
    EXPECT_NE(refusal_of(next(*peer)).find("11"), std::string::npos);
    // Sent on the same link, so this also shows that the refusal left the player logged on and
    // free to try again.
    ASSERT_FALSE(peer->send(10, 402, create_request(0, 0)).is_error());
    EXPECT_EQ(status_of(next(*peer)).status, 2) << "the cheaper choice is affordable";
}

TEST_F(PrivateRooms, the_owner_dismisses_the_room_before_its_first_hand)
{
    std::uint32_t owner_id = 0, guest_id = 0;
    auto owner = visitor("oDismiss", &owner_id);
    std::uint32_t number = create_room(*owner, owner_id);
    auto guest = visitor("oDismissed", &guest_id);
    ASSERT_FALSE(guest->send(10, 404, join_request(number)).is_error());
    // The guest has two messages waiting, the owner's record and its own seat, and the owner has
    // one, the guest's record. With these read, the next message on either link is the end of the
    // room.
    next(*guest);
    next(*guest);
    next(*owner);
    ASSERT_FALSE(owner->send(10, 408, Bytes(32, 0)).is_error());
    for (auto* peer : { owner.get(), guest.get() }) {
        PeerMessage end = next(*peer);
        EXPECT_EQ(end.sub, 407);
        // vector<i64> of 4 results, vector<u8> of 32 statistics.
        EXPECT_EQ(end.payload.size(), 4u + 4 * 8 + 4 + 32);
        EXPECT_EQ(get32(end.payload, 0), 4u);
    }
    auto another = visitor("oAfter", &guest_id);
    // The number must lead nowhere once the room is gone; the loop reads on until the refusal, a
    // message of main 1000, arrives.
    ASSERT_FALSE(another->send(10, 404, join_request(number)).is_error());
    for (PeerMessage m = next(*another); m.main != 1000; m = next(*another))
        ;
}

// The owner hangs up without standing up first, then logs on again over a new connection. Its own
// record must show the old table and chair.
TEST_F(PrivateRooms, a_player_whose_link_drops_keeps_its_chair)
{
    std::uint32_t owner_id = 0;
    auto owner = visitor("oDrop", &owner_id);
    create_room(*owner, owner_id);
    owner->close();
    auto again = connect();
    auto replies = log_on(*again, logon_request(owner_id, config.settings.wechat_password));
    auto own = std::find_if(replies.begin(), replies.end(), [](const auto& m) { return m.main == 3 && m.sub == 100; });
    ASSERT_NE(own, replies.end());
    EXPECT_EQ(enter_of(*own), (Status { owner_id, 0, 0, 2 }));
}

// Covers two kinds of bad create request: one of the wrong length, and one of the right length
// with a value out of range.
TEST_F(PrivateRooms, a_malformed_create_closes_the_link)
{
    std::uint32_t id = 0;
    auto peer = visitor("oBadCreate", &id);
    Bytes request = create_request(0, 0);
    request.pop_back();
    ASSERT_FALSE(peer->send(10, 402, request).is_error());
    EXPECT_TRUE(peer->closed_by_server());
    auto other = visitor("oBadChoice", &id);
    // Choices 0 and 1 exist, so 2 is treated as malformed and closes the link, whereas a choice
    // the player cannot pay for is answered with a text and the link stays open.
    ASSERT_FALSE(other->send(10, 402, create_request(2, 0)).is_error());
    EXPECT_TRUE(other->closed_by_server()) << "a hand-count choice past 1";
}

} // namespace gametest
