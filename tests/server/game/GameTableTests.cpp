// Tables and chairs over loopback: quick sit, what each player hears about its table-mates,
// standing up, the game option and readiness, refusals of table actions, and the private-room
// server that seats nobody by quick sit.

#include "tests/server/game/GameFixture.h"

namespace gametest {

using GameTables = GameFixture;

TEST_F(GameTables, two_players_quick_sit_to_the_same_table_and_learn_about_each_other)
{
    std::uint32_t a = 0, b = 0;
    auto first = player("oSitA", &a);
    auto second = player("oSitB", &b);

    ASSERT_FALSE(first->send(3, 3, sit_request()).is_error());
    EXPECT_EQ(status_of(next(*first)), (Status { a, 0, 0, 2 }));

    ASSERT_FALSE(second->send(3, 3, sit_request()).is_error());
    // The newcomer first gets its table-mate's record, then its own seat.
    EXPECT_EQ(enter_of(next(*second)), (Status { a, 0, 0, 2 }));
    EXPECT_EQ(status_of(next(*second)), (Status { b, 0, 1, 2 }));
    // The one already there gets the newcomer's record.
    EXPECT_EQ(enter_of(next(*first)), (Status { b, 0, 1, 2 }));

    // Standing up frees the chair; both hear it.
    ASSERT_FALSE(first->send(3, 4, stand_request(0, 0)).is_error());
    EXPECT_EQ(status_of(next(*first)), (Status { a, 0xFFFF, 0xFFFF, 1 }));
    EXPECT_EQ(status_of(next(*second)), (Status { a, 0xFFFF, 0xFFFF, 1 }));

    // A third player takes the first free chair, the one given up.
    std::uint32_t c = 0;
    auto third = player("oSitC", &c);
    ASSERT_FALSE(third->send(3, 3, sit_request()).is_error());
    EXPECT_EQ(enter_of(next(*third)), (Status { b, 0, 1, 2 }));
    EXPECT_EQ(status_of(next(*third)), (Status { c, 0, 0, 2 }));
}

TEST_F(GameTables, game_option_resends_the_own_record_then_status_and_asks_for_readiness)
{
    std::uint32_t a = 0;
    auto peer = player("oOption", &a);
    ASSERT_FALSE(peer->send(3, 3, sit_request()).is_error());
    next(*peer);
    ASSERT_FALSE(peer->send(100, 1, game_option()).is_error());
    EXPECT_EQ(enter_of(next(*peer)), (Status { a, 0, 0, 2 }));
    PeerMessage status = next(*peer);
    EXPECT_EQ(status.main, 100);
    EXPECT_EQ(status.sub, 100);
    EXPECT_EQ(status.payload, (Bytes { 0, 0 })) << "free, not looking on";
    PeerMessage scene = next(*peer);
    EXPECT_EQ(scene.main, 100);
    EXPECT_EQ(scene.sub, 101);
    EXPECT_EQ(scene.payload, Bytes(14, 0)) << "the free scene";
    PeerMessage ask = next(*peer);
    EXPECT_EQ(ask.main, 100);
    EXPECT_EQ(ask.sub, 2);
    ASSERT_FALSE(peer->send(100, 2).is_error());
    EXPECT_EQ(status_of(next(*peer)), (Status { a, 0, 0, 3 }));
}

TEST_F(GameTables, four_ready_players_start_a_hand_whose_tiles_wait_for_their_game_option)
{
    std::vector<std::unique_ptr<kqsrv::LogonTestPeer>> peers;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t id = 0;
        peers.push_back(player("oFour" + std::to_string(i), &id));
        ASSERT_FALSE(peers.back()->send(3, 3, sit_request()).is_error());
        // Seated before the next one comes, so every later status reaches the whole table.
        for (PeerMessage m = next(*peers.back()); !(m.sub == 102 && get32(m.payload, 0) == id);)
            m = next(*peers.back());
    }
    for (auto& peer : peers)
        ASSERT_FALSE(peer->send(100, 2).is_error());
    // The last player's own ready comes back as the last status it hears.
    std::uint32_t fours = 0;
    for (int i = 0; i < 100 && fours < 4; ++i) {
        PeerMessage m = next(*peers[3]);
        if (m.main == 3 && m.sub == 102 && m.payload.size() == 9 && m.payload[8] == 3)
            ++fours;
    }
    EXPECT_EQ(fours, 4u);
    EXPECT_EQ(capture.count("hand dealt"), 1u);
    // None of them has sent its game option: no game message reaches them.
    auto more = peers[0]->receive(std::chrono::milliseconds(200));
    while (!more.is_error()) {
        EXPECT_NE(more.value().main, 200);
        more = peers[0]->receive(std::chrono::milliseconds(200));
    }
}

struct SitRefusal {
    const char* name;
    std::uint16_t table;
    std::uint16_t chair;
    std::int32_t code;
};

class GameSitRefusal : public GameFixture, public ::testing::WithParamInterface<SitRefusal> { };

TEST_P(GameSitRefusal, is_answered_with_a_shown_failure_and_the_link_stays)
{
    auto holder = player("oHolder");
    ASSERT_FALSE(holder->send(3, 3, sit_request(0, 0)).is_error());
    next(*holder);
    auto peer = player("oAsker");
    ASSERT_FALSE(peer->send(3, 3, sit_request(GetParam().table, GetParam().chair)).is_error());
    PeerMessage failure = next(*peer);
    EXPECT_EQ(failure.main, 3);
    EXPECT_EQ(failure.sub, 103);
    ASSERT_GT(failure.payload.size(), 4u);
    EXPECT_EQ(static_cast<std::int32_t>(get32(failure.payload, 0)), GetParam().code);
    EXPECT_EQ(failure.payload.back(), 0);
    // Still served: a quick sit finds the holder's table-mate chair.
    ASSERT_FALSE(peer->send(3, 3, sit_request()).is_error());
    EXPECT_EQ(enter_of(next(*peer)).chair, 0) << "the holder's record";
    EXPECT_EQ(status_of(next(*peer)).status, 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, GameSitRefusal,
    ::testing::Values(SitRefusal { "taken_chair", 0, 0, kqsrv::game::Room::kChairTaken },
        SitRefusal { "table_past_the_last", 3, 0xFFFF, kqsrv::game::Room::kBadChair },
        SitRefusal { "chair_past_the_last", 0, 4, kqsrv::game::Room::kBadChair }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(GameTables, a_full_room_refuses_the_quick_sit)
{
    stop();
    start([](kqsrv::game::GameSettings& s) {
        s.table_count = 1;
        s.chair_count = 2;
    });
    std::vector<std::unique_ptr<kqsrv::LogonTestPeer>> seated;
    for (int i = 0; i < 2; ++i) {
        seated.push_back(player("oFull" + std::to_string(i)));
        ASSERT_FALSE(seated.back()->send(3, 3, sit_request()).is_error());
    }
    auto late = player("oLate");
    ASSERT_FALSE(late->send(3, 3, sit_request()).is_error());
    PeerMessage failure = next(*late);
    EXPECT_EQ(failure.sub, 103);
    EXPECT_EQ(static_cast<std::int32_t>(get32(failure.payload, 0)), kqsrv::game::Room::kNoFreeChair);
}

TEST_F(GameTables, a_private_room_server_ignores_the_quick_sit)
{
    stop();
    start([](kqsrv::game::GameSettings& s) { s.server_type = kqsrv::game::kServerTypePrivate; });
    std::uint32_t a = 0;
    auto peer = player("oPrivate", &a);
    EXPECT_EQ(next(*peer).sub, 401) << "the private-room prompt";
    ASSERT_FALSE(peer->send(3, 3, sit_request()).is_error());
    auto reply = peer->receive(std::chrono::milliseconds(300));
    EXPECT_TRUE(reply.is_error()) << "answered with (" << reply.value().main << ", " << reply.value().sub << ")";
    EXPECT_EQ(game->online_count(), 1u) << "and the link is served";
}

} // namespace gametest
