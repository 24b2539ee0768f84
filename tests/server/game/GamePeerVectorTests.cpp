// Our game server's records against bytes made by the independent game peer (tools/game-peer):
// its encoders must produce the peer's replies byte for byte and its readers must take the
// peer's requests as the peer meant them. The inputs are those of tools/game-peer/vectors.py.

#include "GameLib/Kernel/network/CipherConfig.h"
#include "server/core/Framing.h"
#include "server/game/GameConfig.h"
#include "server/game/GameWire.h"
#include "server/game/PrivateWire.h"

#include <gtest/gtest.h>

namespace gametest {

namespace {

#include "tests/server/game/GamePeerVectors.inc"

namespace game = kqsrv::game;

} // namespace

// The readers return optionals, so each result is asserted before its fields are read; a rejected
// request would otherwise be dereferenced empty.
TEST(GamePeerVectors, the_peers_requests_read_as_it_meant_them)
{
    auto logon = game::read_logon(kPeerLogonRequest);
    ASSERT_TRUE(logon);
    EXPECT_EQ(logon->plaza_version, game::kPlazaVersion);
    EXPECT_EQ(logon->game_version, game::kGameVersion);
    EXPECT_EQ(logon->user_id, 5001u);
    EXPECT_EQ(logon->password, "vector-pass");
    EXPECT_EQ(logon->kind_id, 310);

    auto sit = game::read_sit(kPeerSitRequest);
    ASSERT_TRUE(sit);
    // The peer asks for no particular table or chair, so the reader must return the two "none"
    // values and not 0, which is a real table and chair.
    EXPECT_EQ(sit->table, game::kNoTable);
    EXPECT_EQ(sit->chair, game::kNoChair);
    EXPECT_TRUE(sit->password.empty());

    auto stand = game::read_stand(kPeerStandRequest);
    ASSERT_TRUE(stand);
    // Table and chair differ, so a reader that swapped the two fields would be caught.
    EXPECT_EQ(stand->table, 2);
    EXPECT_EQ(stand->chair, 3);
    EXPECT_EQ(stand->force, 0);

    auto option = game::read_game_option(kPeerGameOption);
    ASSERT_TRUE(option);
    EXPECT_EQ(option->allow_lookon, 0);
    EXPECT_EQ(option->frame_version, game::kFrameVersion);
    EXPECT_EQ(option->game_version, game::kGameVersion);
}

// Compares whole byte vectors, so field order, widths, padding and text encoding are all checked
// at once. The inputs must stay equal to those the expected bytes were made from; changing one
// side alone breaks the test.
TEST(GamePeerVectors, our_replies_are_the_peers_bytes)
{
    EXPECT_EQ(game::logon_success(game::kRightMaster, 0), kPeerLogonSuccess);
    EXPECT_EQ(game::code_text(2, "密码错误"), kPeerLogonFailure);
    EXPECT_EQ(game::config_server(50, 4, game::kServerTypePrivate, 0), kPeerConfigServer);

    game::UserView user;
    user.user_id = 5001;
    user.game_id = 105001;
    user.face_id = 3;
    user.gender = 2;
    user.table = 2;
    user.chair = 3;
    user.status = game::UserStatus::Seated;
    // Negative and far outside the 32-bit range, so a score cut to 32 bits or written without its
    // sign would change the bytes.
    user.score = -1234567890123;
    user.insure = 10;
    user.nickname = "测试玩家一号";
    EXPECT_EQ(game::user_enter(user), kPeerUserEnter);
    // A different status from the record above: Ready here, Seated there, for the same user, table
    // and chair.
    EXPECT_EQ(game::user_status(5001, 2, 3, game::UserStatus::Ready), kPeerUserStatus);
    EXPECT_EQ(game::game_status(0, false), kPeerGameStatus);
    EXPECT_EQ(game::system_message(game::message_type::kCloseRoom, "你的账号已在别处登录"), kPeerSystemMessage);
}

// Checks the framing and the cipher together, where the tests above compare plain payloads.
TEST(GamePeerVectors, a_heartbeat_and_the_logon_success_go_out_enciphered_as_the_peer_sends_them)
{
    kqsrv::SessionCipher cipher;
    // A fixed key in place of a negotiated one makes the output repeatable.
    cipher.keyed = true;
    cipher.send.key = 0x12345678;
    std::vector<std::uint8_t> out;
    const std::vector<std::uint8_t> beat { 1, 0, 0, 0 };
    // Both packets go through the same cipher object and into the same buffer, so the expected
    // bytes fix their order too. Encoding them separately or the other way round would not be the
    // same test.
    ASSERT_TRUE(kqsrv::encode_packet(kqwire::cipher_tables(), cipher, 0, 1, beat, out));
    ASSERT_TRUE(
        kqsrv::encode_packet(kqwire::cipher_tables(), cipher, 1, 100, game::logon_success(game::kRightMaster, 0), out));
    EXPECT_EQ(out, kPeerServerPackets);
}

TEST(GamePeerVectors, private_rooms_and_talk_read_and_write_as_the_peer_does)
{
    auto create = game::read_create_private(kPeerCreatePrivate);
    ASSERT_TRUE(create);
    EXPECT_EQ(create->hand_choice, 1);
    // The reader adds a rule bit of its own to what the client sent, so the result is the client's
    // rules with kRuleAlwaysSet added.
    EXPECT_EQ(create->rules, 0x4008Au | game::kRuleAlwaysSet);
    EXPECT_EQ(game::read_join_private(kPeerJoinPrivate), 112345);

    game::PrivateRoomView room;
    // The rules as a room holds them, with the extra bit already in: 0x4008A | 0x1000 = 0x4108A.
    room.rules = 0x4108A;
    room.started = true;
    room.hands_played = 3;
    room.room_number = 112345;
    room.owner_user_id = 5001;
    room.total_hands = 8;
    // One score for each of the four chairs, adding up to zero. The negative ones check that
    // signed values are written properly.
    room.scores = { 6, -2, -1, -3 };
    EXPECT_EQ(game::private_room_info(room), kPeerRoomInfo);
    // The bytes 0 to 31 all differ, so a statistic that is lost, repeated or moved shows in the
    // comparison.
    std::vector<std::uint8_t> statistics(32);
    for (std::size_t i = 0; i < statistics.size(); ++i)
        statistics[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(game::private_end({ 12, -4, -4, -4 }, statistics), kPeerPrivateEnd);
    EXPECT_EQ(game::read_dismiss_vote(kPeerDismissAgree), std::optional<bool>(true));
    // An explicit optional keeps a refusing vote apart from an unreadable one: an empty optional
    // is not equal to one that holds false.
    EXPECT_EQ(game::read_dismiss_vote(kPeerDismissRefuse), std::optional<bool>(false));
    // The agreeing chairs are given out of order, 1 before 0, so the encoder must keep the order
    // it is handed.
    const std::uint16_t agreed[] = { 1, 0 };
    const std::uint16_t refused[] = { 2 };
    EXPECT_EQ(game::dismiss_info(agreed, refused, 57), kPeerDismissInfo);
    // The three ways to be wrong: too short, a value other than 0 or 1, and a valid vote with a
    // byte too many.
    for (const std::vector<std::uint8_t>& bad :
        { std::vector<std::uint8_t> {}, std::vector<std::uint8_t> { 2 }, std::vector<std::uint8_t> { 1, 0 } })
        EXPECT_FALSE(game::read_dismiss_vote(bad)) << "a vote is one byte, 0 or 1";

    auto text = game::read_talk(kPeerTalkText);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->type, 1);
    EXPECT_EQ(text->chair, 2);
    auto voice = game::read_talk(kPeerTalkVoice);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->type, 0);
    EXPECT_EQ(voice->chair, 3);
}

// Takes each of the peer's requests as it is, one byte shorter and one byte longer, and expects
// just the first to be read.
TEST(GamePeerVectors, requests_one_byte_off_are_not_read)
{
    using Span = std::span<const std::uint8_t>;
    // The readers return different types, so each is wrapped in a function that answers whether
    // anything was read. The bytes are held by reference and stay owned by the vectors.
    struct Case {
        const char* name;
        const std::vector<std::uint8_t>& bytes;
        bool (*read)(Span);
    };
    const Case cases[] = {
        { "logon", kPeerLogonRequest, [](Span b) { return game::read_logon(b).has_value(); } },
        { "sit", kPeerSitRequest, [](Span b) { return game::read_sit(b).has_value(); } },
        { "stand", kPeerStandRequest, [](Span b) { return game::read_stand(b).has_value(); } },
        { "option", kPeerGameOption, [](Span b) { return game::read_game_option(b).has_value(); } },
        { "create", kPeerCreatePrivate, [](Span b) { return game::read_create_private(b).has_value(); } },
        { "join", kPeerJoinPrivate, [](Span b) { return game::read_join_private(b).has_value(); } },
        { "text", kPeerTalkText, [](Span b) { return game::read_talk(b).has_value(); } },
        { "voice", kPeerTalkVoice, [](Span b) { return game::read_talk(b).has_value(); } },
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> longer = c.bytes;
        longer.push_back(0);
        // The unchanged request must pass, which shows that the two refusals below come from the
        // length.
        EXPECT_TRUE(c.read(c.bytes)) << c.name;
        // The span leaves off the last byte without copying. The longer form needs its own vector,
        // since a span cannot grow past its data.
        EXPECT_FALSE(c.read(Span(c.bytes).first(c.bytes.size() - 1))) << c.name;
        EXPECT_FALSE(c.read(longer)) << c.name;
    }
}

} // namespace gametest
