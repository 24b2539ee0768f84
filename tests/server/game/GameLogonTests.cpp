// Game logon (1,1) against the logon store: the replies in order with their sizes, every refusal,
// and a second logon of the same player taking over from the first link.

#include "tests/server/game/GameFixture.h"

namespace gametest {

namespace {

// Reduces replies to their (main, sub) pairs, so a whole sequence can be compared at once and a
// failure prints both orders.
std::vector<std::pair<int, int>> order_of(const std::vector<PeerMessage>& messages)
{
    std::vector<std::pair<int, int>> order;
    for (const auto& message : messages)
        order.emplace_back(message.main, message.sub);
    return order;
}

} // namespace

using GameLogon = GameFixture;

// Signs in at the logon part first, since that creates the account the game part looks up, then
// checks each of the five replies by byte offset.
TEST_F(GameLogon, a_signed_in_player_gets_rights_configuration_its_record_and_the_finish)
{
    std::uint32_t id = sign_in("oGameFirst");
    ASSERT_NE(id, 0u);
    auto account = store->find_account(id);
    // Two things can go wrong: the lookup itself can fail, or it can succeed and find no account.
    // Both must be ruled out before the account is read below.
    ASSERT_TRUE(!account.is_error() && account.value());

    auto peer = connect();
    auto replies = log_on(*peer, logon_request(id, config.settings.wechat_password));
    // An assertion rather than an expectation, because the lines below index replies 0 to 4.
    ASSERT_EQ(order_of(replies),
        (std::vector<std::pair<int, int>> { { 1, 100 }, { 2, 101 }, { 2, 103 }, { 3, 100 }, { 1, 102 } }));
    EXPECT_EQ(replies[0].payload, Bytes(8, 0)) << "no rights: the account is not on the master list";
    ASSERT_EQ(replies[1].payload.size(), 10u);
    EXPECT_EQ(get16(replies[1].payload, 0), 3) << "table count";
    EXPECT_EQ(get16(replies[1].payload, 2), 4) << "chair count";
    EXPECT_TRUE(replies[2].payload.empty());

    const Bytes& record = replies[3].payload;
    EXPECT_EQ(get32(record, 0), account.value()->game_id);
    // 0xFFFF stands for no table and no chair, and status 1 is free. A seated player has real
    // numbers and status 2.
    EXPECT_EQ(enter_of(replies[3]), (Status { id, 0xFFFF, 0xFFFF, 1 })) << "free, at no table";
    // get32 reads 32 bits at offset 42; the cast gives both sides the same signed 64-bit type.
    EXPECT_EQ(static_cast<std::int64_t>(get32(record, 42)), account.value()->insure) << "room cards in the bank field";
    // The nickname as tagged item 10 behind the 78-byte head, GBK without its zero.
    ASSERT_EQ(record.size(), 78u + 4 + std::string("oGameFirst").size());
    EXPECT_EQ(get16(record, 78), std::string("oGameFirst").size());
    EXPECT_EQ(get16(record, 80), 10);
    EXPECT_EQ(std::string(record.begin() + 82, record.end()), "oGameFirst");
    EXPECT_TRUE(replies[4].payload.empty());
    EXPECT_EQ(game->online_count(), 1u);
}

// The order matters: one player is in the game before the second account signs in, so the list
// which that sign-in brings back must already count one player. The reader itself never enters the
// game.
TEST_F(GameLogon, the_logon_part_lists_the_game_part_with_its_real_port_type_and_players)
{
    auto first = player("oListed");
    ASSERT_NE(first, nullptr);
    sign_in("oListReader");
    ASSERT_EQ(last_servers.size(), 1u);
    const tagGameServer& listed = last_servers[0];
    // The unary plus makes a temporary value from the field, so the macro does not bind a
    // reference to a member of the wire struct, and narrow integers are compared and printed as
    // int.
    EXPECT_EQ(+listed.serverPort, game->port());
    EXPECT_EQ(+listed.serverId, settings.server_id);
    EXPECT_EQ(+listed.serverType, 0) << "the game part's own type, not the file's";
    EXPECT_EQ(+listed.kindId, 310);
    EXPECT_EQ(std::string(listed.serverAddr), "127.0.0.1");
    EXPECT_EQ(+listed.onlineCount, 1u);
}

// One logon that must be refused and the code it must get. The request is built by a function
// because the user id is known only once the test has signed in.
struct RefusalCase {
    const char* name;
    std::int32_t code;
    // Builds the request from the signed-in user id and the right password.
    Bytes (*request)(std::uint32_t user_id, const std::string& password);
};

class GameLogonRefusal : public GameFixture, public ::testing::WithParamInterface<RefusalCase> { };

// The account is valid in every case; what is wrong comes from the case's request function alone.
TEST_P(GameLogonRefusal, is_answered_with_its_code_and_a_text_then_the_link_closes)
{
    std::uint32_t id = sign_in("oRefused");
    ASSERT_NE(id, 0u);
    auto peer = connect();
    auto replies = log_on(*peer, GetParam().request(id, config.settings.wechat_password));
    // A refusal is the whole answer: no rights, configuration or record may come before it.
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_EQ(replies[0].sub, 101);
    // The payload is a 32-bit code followed at offset 4 by a GBK text with its closing zero.
    EXPECT_EQ(static_cast<std::int32_t>(get32(replies[0].payload, 0)), GetParam().code);
    std::string text = kqsrv::text::from_gbk(kqsrv::text_at(replies[0].payload, 4));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(replies[0].payload.back(), 0) << "zero-terminated";
    EXPECT_TRUE(peer->closed_by_server());
    EXPECT_EQ(game->online_count(), 0u);
}

// Each case changes one thing in an otherwise good request: 1 is an unknown user, 2 a wrong or
// empty password, 3 another game kind, 4 a version mismatch. The two version cases share code 4,
// one for the plaza version and one for the game version. The lambdas capture nothing, which is
// what lets them convert to the function pointer.
INSTANTIATE_TEST_SUITE_P(Cases, GameLogonRefusal,
    ::testing::Values(RefusalCase { "unknown_user", 1,
                          [](std::uint32_t id, const std::string& p) { return logon_request(id + 1000, p); } },
        RefusalCase {
            "wrong_password", 2, [](std::uint32_t id, const std::string&) { return logon_request(id, "not-it"); } },
        RefusalCase { "empty_password", 2, [](std::uint32_t id, const std::string&) { return logon_request(id, ""); } },
        RefusalCase {
            "other_game_kind", 3, [](std::uint32_t id, const std::string& p) { return logon_request(id, p, 311); } },
        RefusalCase { "old_plaza_version", 4,
            [](std::uint32_t id, const std::string& p) { return logon_request(id, p, 310, 0x06090003); } },
        RefusalCase { "other_game_version", 4,
            [](std::uint32_t id, const std::string& p) { return logon_request(id, p, 310, 0x060A0003, 1); } }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// Unlike a refusal, a request that cannot be read gets no code and no text, just the close.
TEST_F(GameLogon, a_malformed_logon_closes_the_link_without_an_answer)
{
    std::uint32_t id = sign_in("oMalformed");
    Bytes unterminated = logon_request(id, config.settings.wechat_password);
    // Fills the 33 bytes from 16 to 48 with a letter, so a string read from there finds no closing
    // zero. The total size stays right, so the length check alone cannot catch it.
    std::fill(unterminated.begin() + 16, unterminated.begin() + 49, 'x');
    Bytes short_request = logon_request(id, config.settings.wechat_password);
    short_request.pop_back();
    for (const Bytes& request : { unterminated, short_request }) {
        auto peer = connect();
        ASSERT_FALSE(peer->send(1, 1, request).is_error());
        auto reply = peer->receive(std::chrono::seconds(10));
        // The message after << is evaluated only if the check fails, which is when a reply does
        // exist, so value() is not called on an error.
        EXPECT_TRUE(reply.is_error()) << "answered with (" << reply.value().main << ", " << reply.value().sub << ")";
        EXPECT_TRUE(peer->closed_by_server());
    }
    // At least one log line for each of the two requests.
    EXPECT_GE(capture.count("GAME: session"), 2u);
    EXPECT_TRUE(capture.contains("from 127.0.0.1:")) << "the peer's address is logged";
}

// Both links stay open at the client while the server hands the player over, so the test can check
// what each of them is told and that the seat moves with the player.
TEST_F(GameLogon, a_second_logon_of_a_player_replaces_the_first_link_and_keeps_the_seat)
{
    std::uint32_t id = 0;
    auto first = player("oTwice", &id);
    ASSERT_FALSE(first->send(3, 3, sit_request()).is_error());
    EXPECT_EQ(status_of(next(*first)), (Status { id, 0, 0, 2 }));

    auto second = connect();
    auto replies = log_on(*second, logon_request(id, config.settings.wechat_password));
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies.back().sub, 102);
    // Searches for the (3,100) record instead of using a fixed index, so other replies may stand
    // around it.
    auto own = std::find_if(replies.begin(), replies.end(), [](const auto& m) { return m.main == 3 && m.sub == 100; });
    ASSERT_NE(own, replies.end());
    EXPECT_EQ(enter_of(*own), (Status { id, 0, 0, 2 })) << "the new link finds the player seated";

    // The old link is told why, then closed.
    PeerMessage notice = next(*first);
    EXPECT_EQ(notice.main, 1000);
    EXPECT_EQ(notice.sub, 1);
    ASSERT_GT(notice.payload.size(), 4u);
    // Masks the one bit that matters, so other type bits may be set too.
    EXPECT_EQ(get16(notice.payload, 0) & 0x0400, 0x0400) << "closes the game on the old device";
    // The head is 4 bytes, and its second half gives the length of the text behind it.
    EXPECT_EQ(notice.payload.size(), 4u + get16(notice.payload, 2));
    EXPECT_TRUE(first->closed_by_server());

    // The old link's close did not unseat the player: the new link plays on.
    ASSERT_FALSE(second->send(100, 1, game_option()).is_error());
    EXPECT_EQ(enter_of(next(*second)), (Status { id, 0, 0, 2 }));
    // Counting links would give 2 during the change, and treating the old close as a departure
    // would give 0; the count is of players.
    EXPECT_EQ(game->online_count(), 1u);
}

} // namespace gametest
