// kill -9 of the kqmj-server process in the middle of a private room's hand, and a new process on
// the same data folder: the players log on again, each takes the hand over from its restore, and
// the hand ends as the same seeded hand ends when nothing goes wrong - the same game end for every
// player, the same room state and the same stored record. The clients decide every move from what
// they see (the rules' bot seat), so the crashed and the quiet run make the same moves.

#include "tests/server/game/HandPlayer.h"
#include "tests/server/support/ServerProcess.h"

#include "server/game/rules/ActionLogCodec.h"
#include "server/game/rules/Table.h"

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace gametest {

namespace {

using namespace std::chrono_literals;
using servertest::ServerProcess;

constexpr std::uint64_t kSeed = 7;

// What a run ends with, for comparing a crashed run with a quiet one.
struct Ending {
    std::vector<Bytes> game_ends; // (200, SUB_S_GAME_END) as each client received it
    std::uint32_t hands_played { 0 }; // the room state's count after the hand
    std::vector<int> totals; // the stored room's totals, by seat
    std::vector<int> scores; // the stored hand's scores
    std::vector<char> replay; // the stored hand's replay stream
};

class ServerCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The deployment's settings with quick bots, so a room with bots plays in a moment.
        config_dir = logontest::scratch_folder(logontest::test_name() + "-config");
        std::filesystem::create_directories(config_dir);
        for (const auto& entry : std::filesystem::directory_iterator(std::string(KQ_SOURCE_DIR) + "/config"))
            std::filesystem::copy(entry.path(), config_dir / entry.path().filename(),
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        std::ifstream in(config_dir / "game.json");
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string game = std::regex_replace(
            text.str(), std::regex(R"("bot_delay_ms": \[[^\]]*\])"), R"("bot_delay_ms": [ 10, 30 ])");
        ASSERT_NE(game, text.str()) << "game.json has no bot_delay_ms";
        std::ofstream(config_dir / "game.json") << game;
        password = logontest::deployment_config().settings.wechat_password;
    }

    // Starts the logon and game parts on the folder, seeded; reads their ports.
    void start(ServerProcess& server, const std::filesystem::path& data, bool bots)
    {
        std::vector<std::string> arguments { "--logon-port", "0", "--game-port", "0", "--data", data.string(),
            "--config", config_dir.string(), "--seed", std::to_string(kSeed) };
        if (bots) {
            arguments.push_back("--bots");
            arguments.push_back("0");
        }
        ASSERT_TRUE(server.start(arguments));
        logon_port = game_port = 0;
        static const std::regex listening("listening (logon|game) 127\\.0\\.0\\.1:(\\d+)");
        while (!logon_port || !game_port) {
            std::string line = server.read_line();
            ASSERT_FALSE(line.empty()) << "the server did not announce both parts";
            std::smatch match;
            if (std::regex_match(line, match, listening))
                (match[1] == "logon" ? logon_port : game_port) = static_cast<std::uint16_t>(std::stoi(match[2]));
        }
    }

    std::unique_ptr<kqsrv::LogonTestPeer> log_on(HandPlayer& p)
    {
        auto peer = kqsrv::LogonTestPeer::connect(game_port);
        if (peer.is_error())
            return nullptr;
        EXPECT_FALSE(peer.value()->send(1, 1, logon_request(p.user_id, password)).is_error());
        for (;;) {
            auto message = peer.value()->receive(10s);
            if (message.is_error())
                return nullptr;
            const PeerMessage& m = message.value();
            if (m.main == 3 && m.sub == 100 && enter_of(m).user_id == p.user_id && enter_of(m).chair != 0xFFFF)
                p.chair = enter_of(m).chair;
            if (m.main == 1 && m.sub == 101)
                return nullptr;
            if (m.main == 1 && m.sub == 102)
                return peer.release_value();
        }
    }

    // Signs the players in, the first creates a room (choice 0) and the others join it; all send
    // their game option and get ready. With bots, the server fills the room.
    void open_room(std::vector<HandPlayer>& players)
    {
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < players.size(); ++i) {
            HandPlayer& p = players[i];
            auto outcome = kqsrv::sign_in(logon_port, "WeiXinoCrash" + std::to_string(i), password, "crash");
            ASSERT_FALSE(outcome.is_error()) << outcome.error().message;
            ASSERT_TRUE(outcome.value().success);
            p.user_id = outcome.value().success->userId;
            p.peer = log_on(p);
            ASSERT_TRUE(p.peer);
            if (i == 0)
                ASSERT_FALSE(p.peer->send(10, 402, create_request(0, 0x4008A)).is_error());
            else
                ASSERT_FALSE(p.peer->send(10, 404, join_request(number)).is_error());
            ASSERT_TRUE(play_until(
                all(players), [&] { return p.chair != 0xFFFF; }, 10s));
            ASSERT_FALSE(p.peer->send(100, 1, game_option()).is_error());
            ASSERT_TRUE(play_until(
                all(players), [&] { return rooms_of(p, 405) >= 1; }, 10s));
            if (i == 0)
                number = get32(players[0].rooms.back().payload, 11);
        }
        for (HandPlayer& p : players)
            ASSERT_FALSE(p.peer->send(100, 2).is_error());
    }

    // One seeded room's first hand; with `kill_at`, the server is killed once the first player
    // has seen that many discards, and a new one goes on from the same folder.
    Ending play(std::size_t humans, bool bots, std::optional<std::size_t> kill_at)
    {
        Ending ending;
        std::filesystem::path data
            = logontest::scratch_folder(logontest::test_name() + (kill_at ? "-crashed" : "-quiet"));
        std::vector<HandPlayer> players(humans);
        {
            ServerProcess server;
            start(server, data, bots);
            open_room(players);
            if (kill_at) {
                EXPECT_TRUE(play_until(
                    all(players), [&] { return players[0].count(KQMJ::SUB_S_OUT_CARD) >= *kill_at; }, 20s));
                EXPECT_EQ(players[0].hands_ended, 0) << "killed after the hand had ended";
                EXPECT_EQ(server.signal_and_wait(SIGKILL), 128 + SIGKILL);
                expect_kept_what_was_seen(data, players);
                start(server, data, bots);
                for (HandPlayer& p : players) {
                    p.peer = log_on(p);
                    EXPECT_TRUE(p.peer) << "user " << p.user_id << " cannot log on again";
                    if (p.peer) {
                        EXPECT_FALSE(p.peer->send(100, 1, game_option()).is_error());
                    }
                }
            }
            EXPECT_TRUE(play_until(
                all(players),
                [&] {
                    return std::all_of(players.begin(), players.end(),
                        [](const HandPlayer& p) { return p.hands_ended == 1 && rooms_of(p, 405) >= 2; });
                },
                30s));
            EXPECT_EQ(server.signal_and_wait(SIGTERM), 0);
        }
        for (const HandPlayer& p : players) {
            for (const PeerMessage& m : p.game)
                if (m.sub == KQMJ::SUB_S_GAME_END)
                    ending.game_ends.push_back(m.payload);
            if (kill_at) {
                EXPECT_EQ(p.scenes, 1) << "user " << p.user_id << " took the hand over once";
            }
        }
        for (auto it = players[0].rooms.rbegin(); it != players[0].rooms.rend(); ++it)
            if (it->sub == 405) {
                ending.hands_played = get32(it->payload, 7);
                break;
            }
        auto store = kqsrv::LogonStore::open(data, 1);
        EXPECT_FALSE(store.is_error());
        if (store.is_error())
            return ending;
        EXPECT_TRUE(store.value()->running_hands(1).value().empty()) << "a running hand was left";
        auto rooms = store.value()->rooms_of_user(players[0].user_id, 10);
        EXPECT_TRUE(!rooms.is_error() && rooms.value().size() == 1);
        if (rooms.is_error() || rooms.value().size() != 1)
            return ending;
        auto room = store.value()->room(rooms.value()[0].record_id);
        EXPECT_TRUE(!room.is_error() && room.value() && room.value()->hands.size() == 1);
        if (room.is_error() || !room.value() || room.value()->hands.size() != 1)
            return ending;
        for (const kqsrv::FinishedRoomPlayer& p : room.value()->players)
            ending.totals.push_back(p.total_score);
        ending.scores = room.value()->hands[0].scores;
        ending.replay.assign(room.value()->hands[0].replay.begin(), room.value()->hands[0].replay.end());
        return ending;
    }

    // Between the kill and the restart: every discard a player has been told of is in the kept
    // hand (one more may be: applied and kept, but killed before it was sent).
    void expect_kept_what_was_seen(const std::filesystem::path& data, std::vector<HandPlayer>& players)
    {
        for (HandPlayer& p : players) {
            // What the server sent before it died is read to the link's end (which comes at once).
            p.answers = false;
            for (auto message = p.peer->receive(1s); !message.is_error(); message = p.peer->receive(1s))
                p.take(message.value());
            p.answers = true;
        }
        const std::size_t seen = players[0].count(KQMJ::SUB_S_OUT_CARD);
        auto store = kqsrv::LogonStore::open(data, 1);
        ASSERT_FALSE(store.is_error());
        auto running = store.value()->running_hands(1);
        ASSERT_TRUE(!running.is_error() && running.value().size() == 1) << "one running hand is kept";
        auto log = kqmj::rules::decode_action_log(running.value()[0].log);
        ASSERT_TRUE(log);
        auto table = kqmj::rules::Table::rebuild(*log);
        ASSERT_TRUE(table);
        CMD_S_StatusPlay scene {};
        std::vector<std::uint8_t> bytes = table->status_play(0);
        ASSERT_EQ(bytes.size(), sizeof scene);
        std::memcpy(&scene, bytes.data(), sizeof scene);
        std::size_t kept = 0; // discards still lying, and those claimed into a group
        for (std::uint16_t c = 0; c < 4; ++c) {
            kept += scene.discardCount[c];
            for (std::uint8_t w = 0; w < scene.weaveCount[c] && w < 4; ++w)
                kept += scene.weaves[c][w].provideChair != c ? 1 : 0;
        }
        EXPECT_GE(kept, seen) << "the kept hand is behind what the players saw";
        EXPECT_LE(kept, seen + 1);
    }

    static std::vector<HandPlayer*> all(std::vector<HandPlayer>& players)
    {
        std::vector<HandPlayer*> pointers;
        for (HandPlayer& p : players)
            pointers.push_back(&p);
        return pointers;
    }

    static std::size_t rooms_of(const HandPlayer& p, std::uint16_t sub)
    {
        return static_cast<std::size_t>(
            std::count_if(p.rooms.begin(), p.rooms.end(), [sub](const PeerMessage& m) { return m.sub == sub; }));
    }

    void expect_same(const Ending& crashed, const Ending& quiet)
    {
        ASSERT_FALSE(quiet.game_ends.empty());
        EXPECT_EQ(crashed.game_ends, quiet.game_ends) << "every player's game end";
        EXPECT_EQ(crashed.hands_played, 1u);
        EXPECT_EQ(quiet.hands_played, 1u);
        EXPECT_EQ(crashed.totals, quiet.totals);
        EXPECT_EQ(crashed.scores, quiet.scores);
        EXPECT_FALSE(quiet.replay.empty());
        EXPECT_TRUE(crashed.replay == quiet.replay) << "the stored replays differ";
    }

    std::filesystem::path config_dir;
    std::string password;
    std::uint16_t logon_port { 0 };
    std::uint16_t game_port { 0 };
};

TEST_F(ServerCrash, four_players_finish_a_hand_killed_mid_way_as_if_nothing_had_happened)
{
    Ending quiet = play(4, false, std::nullopt);
    Ending crashed = play(4, false, 9);
    expect_same(crashed, quiet);
}

TEST_F(ServerCrash, bot_chairs_come_back_and_play_on_in_the_hand_after_a_kill)
{
    Ending quiet = play(1, true, std::nullopt);
    Ending crashed = play(1, true, 9);
    expect_same(crashed, quiet);
}

} // namespace

} // namespace gametest
