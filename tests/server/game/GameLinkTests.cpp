// Links of the game part: heartbeats, the silent client that is dropped, and requests that close
// one link (malformed, out of turn) while every other player is served on.

#include "tests/server/game/GameFixture.h"

namespace gametest {

// Runs the server with a 100 ms beat and a 400 ms silence limit, so both the sending of heartbeats
// and the dropping of a mute client can be watched within about a second.
class GameLinks : public GameFixture {
protected:
    void SetUp() override
    {
        // The limit is four beats long, so an echoing client has several chances to answer before
        // it counts as silent.
        start([](kqsrv::game::GameSettings& s) {
            s.heartbeat_interval = std::chrono::milliseconds(100);
            s.silence_timeout = std::chrono::milliseconds(400);
        });
    }
};

// Two players log on, then the test reads from just one of them for a second. The other's link is
// never read in that time, so nothing goes back to the server for it.
TEST_F(GameLinks, a_client_that_stops_answering_is_dropped_and_one_that_echoes_is_kept)
{
    std::uint32_t quiet_id = 0;
    auto quiet = player("oQuiet", &quiet_id);
    auto lively = player("oLively");
    // The quiet player sits down first, so that dropping it has to free a chair as well as end the
    // link.
    ASSERT_FALSE(quiet->send(3, 3, sit_request()).is_error());
    next(*quiet);
    auto started = std::chrono::steady_clock::now();
    // The lively one reads (and so echoes every heartbeat) while the quiet one says nothing.
    lively->set_heartbeats_visible(true);
    int heartbeats = 0;
    // One second is well past the 400 ms limit, which leaves about 600 ms for the server to notice
    // and drop the quiet link.
    while (std::chrono::steady_clock::now() - started < std::chrono::milliseconds(1000)) {
        auto message = lively->receive(std::chrono::milliseconds(500));
        ASSERT_FALSE(message.is_error()) << message.error().message;
        // The comparison adds 1 for a (0,1) message and 0 for anything else, such as news about
        // the other player.
        heartbeats += message.value().main == 0 && message.value().sub == 1;
    }
    // About ten beats fit in the second; asking for three leaves room for a slow machine.
    EXPECT_GE(heartbeats, 3);
    // The first call checks without waiting; the second gives the close its default time to
    // arrive.
    EXPECT_TRUE(quiet->closed_by_server(std::chrono::milliseconds(0)) || quiet->closed_by_server());
    EXPECT_TRUE(capture.contains("silent for"));
    EXPECT_EQ(game->online_count(), 1u) << "the quiet player left the room and freed its chair";
}

// Takes the arrival times of four beats and compares neighbours. The times are measured at the
// client, so they include delays in delivery.
TEST_F(GameLinks, heartbeats_come_no_more_often_than_the_interval_and_carry_a_payload)
{
    auto peer = player("oBeat");
    peer->set_heartbeats_visible(true);
    std::vector<std::chrono::steady_clock::time_point> times;
    while (times.size() < 4) {
        auto message = peer->receive(std::chrono::seconds(5));
        ASSERT_FALSE(message.is_error()) << message.error().message;
        if (message.value().main == 0 && message.value().sub == 1) {
            EXPECT_FALSE(message.value().payload.empty());
            times.push_back(std::chrono::steady_clock::now());
        }
    }
    // The first may come early (the beat is shared by every link); the others keep the interval.
    for (std::size_t i = 2; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], std::chrono::milliseconds(80)) << i;
}

// Reads the real config directory rather than the short times of this fixture. With a beat of at
// most 5 seconds, three intervals fit in the client's fifteen.
TEST_F(GameLinks, the_deployment_beats_well_inside_the_clients_fifteen_seconds)
{
    auto deployed = kqsrv::game::load_game_settings(std::string(KQ_SOURCE_DIR) + "/config");
    ASSERT_FALSE(deployed.is_error());
    EXPECT_LE(deployed.value().heartbeat_interval, std::chrono::seconds(5));
    EXPECT_GT(deployed.value().silence_timeout, std::chrono::seconds(15));
}

// One request that must cost its sender the link: main and sub select the message, size is the
// length of a payload of zeros.
struct BadRequest {
    const char* name;
    std::uint16_t main;
    std::uint16_t sub;
    std::size_t size;
};

class GameBadRequest : public GameFixture, public ::testing::WithParamInterface<BadRequest> { };

TEST_P(GameBadRequest, closes_only_the_link_that_sent_it)
{
    std::uint32_t good_id = 0;
    auto good = player("oGood", &good_id);
    auto bad = player("oBad");
    // Round brackets matter here: Bytes(36, 0) is 36 zero bytes, while braces would make a list of
    // two.
    ASSERT_FALSE(bad->send(GetParam().main, GetParam().sub, Bytes(GetParam().size, 0)).is_error());
    EXPECT_TRUE(bad->closed_by_server());
    EXPECT_TRUE(capture.contains("from 127.0.0.1:"));
    // Sent after the bad link has closed, so an answer proves that the server went on serving. The
    // bad player never sat, so the good one gets table 0, chair 0.
    ASSERT_FALSE(good->send(3, 3, sit_request()).is_error());
    EXPECT_EQ(status_of(next(*good)), (Status { good_id, 0, 0, 2 }));
}

// The sit sizes 36 and 38 lie on either side of the accepted 37, so the length check must be exact
// in both directions. The last two cases have numbers the server does not know at all.
INSTANTIATE_TEST_SUITE_P(Cases, GameBadRequest,
    ::testing::Values(BadRequest { "short_sit", 3, 3, 36 }, BadRequest { "long_sit", 3, 3, 38 },
        BadRequest { "short_stand", 3, 4, 4 }, BadRequest { "long_game_option", 100, 1, 10 },
        BadRequest { "ready_with_content", 100, 2, 1 }, BadRequest { "second_logon_on_the_link", 1, 1, 84 },
        BadRequest { "unknown_request", 3, 77, 0 }, BadRequest { "unknown_main", 55, 1, 4 }),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST_F(GameLinks, requests_before_the_logon_close_the_link)
{
    // Naming the tuple type once lets the other entries be plain braces. The sit request has its
    // proper 37 bytes, so it is refused for coming before the logon and not for its length. Each
    // request needs a new connection, because the one before has been closed.
    for (auto [main, sub, size] : { std::tuple<int, int, std::size_t> { 3, 3, 37 }, { 100, 1, 9 }, { 200, 1, 1 } }) {
        auto peer = connect();
        ASSERT_FALSE(peer->send(static_cast<std::uint16_t>(main), static_cast<std::uint16_t>(sub), Bytes(size, 0xFF))
                         .is_error());
        EXPECT_TRUE(peer->closed_by_server()) << main << "," << sub;
    }
}

} // namespace gametest
