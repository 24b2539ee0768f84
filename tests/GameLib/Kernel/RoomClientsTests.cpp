// Private rooms played by four whole clients, each a kqmj_room_client process (the module's game
// manager, server item, private scene and a game scene playing with a bot's choices), against the
// reference logon and game parts in this process, sharing one store: dismiss votes as every seat
// sees them, room cards charged once, hands played and then listed by the record mission, and a
// game part restarted between hands that the clients rejoin on their own.

#include "server/support/ChildProcess.h"
#include "tests/GameLib/Kernel/ReferenceServerParts.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::vector<std::string> words_of(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The integers after the event name, e.g. "room 123456 1 2 1 5 -5 0 0" -> {123456, 1, 2, ...}.
std::vector<long long> numbers_of(const std::string& line)
{
    std::vector<long long> numbers;
    std::vector<std::string> words = words_of(line);
    for (std::size_t i = 1; i < words.size(); ++i)
        numbers.push_back(std::stoll(words[i]));
    return numbers;
}

// One client process: commands go to its standard input, its event lines are collected.
class RoomClient {
public:
    RoomClient(const std::string& name, const std::vector<std::string>& arguments, const std::filesystem::path& log)
        : m_name(name)
        , m_log(log)
    {
        m_child.start({ KQ_ROOM_CLIENT, arguments, log, true });
    }

    // Asks the client to quit and waits a bounded time; a client that hangs is stopped. A client
    // that does not end cleanly (a crash, a sanitizer report) fails the test: its log says why.
    ~RoomClient()
    {
        if (!m_child.started())
            return;
        send("quit");
        m_child.close_input();
        auto deadline = Clock::now() + 5s;
        int status = -1;
        while ((status = m_child.wait(1ms)) < 0 && Clock::now() < deadline)
            read_available();
        if (status < 0) {
            m_child.signal(SIGKILL);
            m_child.wait(30s);
            ADD_FAILURE() << m_name << " did not quit; see " << m_log;
        } else if (status != 0) {
            ADD_FAILURE() << m_name << " ended with status " << status << "; see " << m_log;
        }
    }

    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    bool running() const { return m_child.started(); }
    const std::string& name() const { return m_name; }
    int fd() const { return m_child.output_fd(); }

    void send(const std::string& command) { m_child.write_line(command); }

    void read_available()
    {
        for (std::string& line : m_child.available_lines())
            m_lines.push_back(std::move(line));
    }

    const std::vector<std::string>& lines() const { return m_lines; }

    // The lines of one event, in order.
    std::vector<std::string> events(const std::string& name) const
    {
        std::vector<std::string> found;
        for (const std::string& line : m_lines) {
            if (line == name || line.rfind(name + " ", 0) == 0)
                found.push_back(line);
        }
        return found;
    }
    std::size_t count(const std::string& name) const { return events(name).size(); }
    std::string last(const std::string& name) const
    {
        std::vector<std::string> found = events(name);
        return found.empty() ? std::string() : found.back();
    }

    std::string history() const
    {
        std::string text = m_name + ":\n";
        for (const std::string& line : m_lines)
            text += "  " + line + "\n";
        return text;
    }

private:
    std::string m_name;
    std::filesystem::path m_log;
    kqsrv::ChildProcess m_child;
    std::vector<std::string> m_lines;
};

struct RoomRules {
    std::chrono::milliseconds turn { 150 };
    std::chrono::milliseconds vote { 60s };
};

class RoomClients : public ::testing::Test, protected gametest::ReferenceServerParts {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KQ_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(root ? root : "/tmp") / "room-clients" / info->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    void TearDown() override
    {
        if (HasFailure()) {
            for (const auto& client : clients)
                std::cerr << client->history();
        }
        clients.clear();
        stop_parts();
    }

    // The logon part and a private-room game part on one fresh store, rooms of two hands for
    // three cards (hand-count choice 0).
    void start(RoomRules rules, const std::string& store_name = "data")
    {
        start_parts(folder / store_name, [rules](kqsrv::game::GameSettings& s) {
            s.server_type = kqsrv::game::kServerTypePrivate;
            s.play.turn_time = rules.turn;
            s.play.trustee_time = 20ms;
            s.dismiss_vote_time = rules.vote;
            s.hand_choices[0] = { 2, 3 };
        });
    }

    // Four clients signed in, each with its table idle or playing; answers the user ids.
    void sign_in_four(const std::string& prefix, bool playing)
    {
        for (int i = 0; i < 4; ++i) {
            std::string name = prefix + std::to_string(i);
            std::filesystem::path state = folder / name;
            std::filesystem::create_directories(state);
            clients.push_back(std::make_unique<RoomClient>(name,
                std::vector<std::string> { "--port", std::to_string(logon->port()), "--openid", name, "--password",
                    logon_config.settings.wechat_password, "--config", std::string(KQ_SOURCE_DIR) + "/config",
                    "--state", state.string() },
                folder / (name + ".log")));
            ASSERT_TRUE(clients.back()->running());
            clients.back()->send(playing ? "play 1" : "play 0");
        }
        for (auto& client : clients) {
            ASSERT_TRUE(wait_until([&] { return client->count("signed-in") == 1; })) << client->history();
            user_ids.push_back(static_cast<std::uint32_t>(numbers_of(client->last("signed-in"))[0]));
        }
    }

    // Reads every client's lines until `done` holds or `limit` passes.
    bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s)
    {
        auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline)
                return false;
            std::vector<pollfd> fds;
            for (const auto& client : clients)
                fds.push_back({ client->fd(), POLLIN, 0 });
            ::poll(fds.data(), fds.size(), 5);
            for (const auto& client : clients)
                client->read_available();
        }
        return true;
    }

    bool every_client(const std::function<bool(const RoomClient&)>& holds, std::chrono::milliseconds limit = 20s)
    {
        return wait_until(
            [&] {
                for (const auto& client : clients) {
                    if (!holds(*client))
                        return false;
                }
                return true;
            },
            limit);
    }

    // The first client creates a room (hand-count choice 0); the others join it by its number
    // until `seated` clients sit at its table. Answers the number.
    std::uint32_t fill_room(std::size_t seated = 4)
    {
        clients[0]->send("create 0");
        if (!wait_until([&] { return clients[0]->count("room") >= 1; }))
            return 0;
        const auto number = static_cast<std::uint32_t>(numbers_of(clients[0]->last("room"))[0]);
        for (std::size_t i = 1; i < seated; ++i) {
            clients[i]->send("join " + std::to_string(number));
            if (!wait_until([&] { return clients[i]->count("room") >= 1; }))
                return 0;
        }
        for (std::size_t i = 0; i < seated; ++i) {
            std::vector<long long> seat = numbers_of(clients[i]->last("seat"));
            if (seat.size() != 3)
                return 0;
            chairs.push_back(static_cast<int>(seat[1]));
        }
        return number;
    }

    std::int64_t cards_of(std::uint32_t user_id) { return store->find_account(user_id).value()->insure; }

    std::filesystem::path folder;
    std::vector<std::unique_ptr<RoomClient>> clients;
    std::vector<std::uint32_t> user_ids;
    std::vector<int> chairs; // by client
};

// The vote's record as every seat hears it: agreeing and refusing chairs in chair order, then
// the seconds left.
std::string tally(const std::map<int, int>& answers)
{
    std::string agreed;
    std::string refused;
    for (auto [chair, agree] : answers) {
        std::string& side = agree ? agreed : refused;
        side += (side.empty() ? "" : ",") + std::to_string(chair);
    }
    return "vote A:" + agreed + " R:" + refused + " ";
}

TEST_F(RoomClients, a_dismiss_vote_reaches_every_seat_and_ends_the_room_only_when_agreed_or_timed_out)
{
    struct Vote {
        std::size_t client;
        int agree;
    };
    struct Case {
        const char* what;
        std::vector<Vote> votes;
        bool dismissed;
        bool last_vote_decides; // else the time-out does
        std::chrono::milliseconds vote_time; // only the time-out case may run out of time
    };
    const Case cases[] = {
        { "three of four agree", { { 1, 1 }, { 2, 0 }, { 0, 1 }, { 3, 1 } }, true, true, 60s },
        { "two refuse", { { 2, 1 }, { 0, 0 }, { 3, 0 } }, false, true, 60s },
        { "the silent agree at the time-out", { { 1, 1 }, { 3, 0 } }, true, false, 1500ms },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tables stand still during the vote: nobody answers its turn and the clock is long.
        start({ 60s, c.vote_time }, "data" + std::to_string(round));
        sign_in_four("oVote" + std::to_string(round++) + "_", false);
        const std::int64_t cards = cards_of(user_ids[0]);
        ASSERT_NE(fill_room(), 0u);
        // Entering the table declares each client ready: the fourth starts the first hand.
        ASSERT_TRUE(every_client([](const RoomClient& client) { return client.count("hand-start") == 1; }));
        EXPECT_EQ(cards_of(user_ids[0]), cards - 3) << "paid as the first hand starts";

        std::map<int, int> answers; // by chair
        for (std::size_t v = 0; v < c.votes.size(); ++v) {
            const Vote& vote = c.votes[v];
            clients[vote.client]->send("vote " + std::to_string(vote.agree));
            answers[chairs[vote.client]] = vote.agree;
            if (c.last_vote_decides && v + 1 == c.votes.size())
                break;
            // Every seat hears each answer, with time left, before the next is given.
            const std::string open = tally(answers);
            ASSERT_TRUE(every_client([&](const RoomClient& client) {
                std::string line = client.last("vote");
                return line.rfind(open, 0) == 0 && std::stoll(words_of(line).back()) > 0;
            })) << open;
        }
        if (c.dismissed) {
            // The room ends for all four with the totals of no finished hand, and each client
            // forgets the room's server.
            ASSERT_TRUE(every_client([](const RoomClient& client) { return client.count("end") == 1; }));
            for (const auto& client : clients)
                EXPECT_EQ(client->last("end"), "end 0 0 0 0 -1") << client->name();
        } else {
            // The failed vote: no agreement left, the refusing chairs, no time.
            std::map<int, int> refusals;
            for (auto [chair, agree] : answers) {
                if (!agree)
                    refusals[chair] = 0;
            }
            const std::string failed = tally(refusals) + "0";
            ASSERT_TRUE(every_client([&](const RoomClient& client) { return client.last("vote") == failed; }));
            // The room goes on, and a new vote can be started.
            clients[0]->send("vote 1");
            const std::string fresh = tally({ { chairs[0], 1 } });
            ASSERT_TRUE(
                every_client([&](const RoomClient& client) { return client.last("vote").rfind(fresh, 0) == 0; }));
            for (const auto& client : clients)
                EXPECT_EQ(client->count("end"), 0u) << client->name();
        }
        EXPECT_EQ(cards_of(user_ids[0]), cards - 3) << "paid once, whatever the vote";
        clients.clear();
        user_ids.clear();
        chairs.clear();
        stop_parts();
    }
}

TEST_F(RoomClients, a_room_the_owner_dismisses_before_its_first_hand_costs_nothing)
{
    start({});
    sign_in_four("oEarly", true);
    const std::int64_t cards = cards_of(user_ids[0]);
    // Three of four seats taken: no hand can start yet.
    ASSERT_NE(fill_room(3), 0u);
    clients[0]->send("dismiss");
    ASSERT_TRUE(wait_until([&] {
        for (std::size_t i = 0; i < 3; ++i) {
            if (clients[i]->count("end") != 1)
                return false;
        }
        return true;
    }));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(clients[i]->last("end"), "end 0 0 0 0 -1") << clients[i]->name();
    EXPECT_EQ(cards_of(user_ids[0]), cards);
    EXPECT_TRUE(store->rooms_of_user(user_ids[0], 10).value().empty()) << "and leaves no record";
    EXPECT_EQ(clients[0]->count("hand-start"), 0u);
}

// The scores of a room line ("room NUMBER PLAYED TOTAL STARTED S0 S1 S2 S3") or an end line
// ("end R0 R1 R2 R3 INGAME"), by chair.
std::vector<long long> room_scores(const std::string& line)
{
    std::vector<long long> numbers = numbers_of(line);
    return numbers.size() >= 8 ? std::vector<long long>(numbers.begin() + 4, numbers.begin() + 8)
                               : std::vector<long long> {};
}

std::vector<long long> end_results(const std::string& line)
{
    std::vector<long long> numbers = numbers_of(line);
    return numbers.size() == 5 ? std::vector<long long>(numbers.begin(), numbers.begin() + 4)
                               : std::vector<long long> {};
}

long long hands_played(const std::string& line)
{
    std::vector<long long> numbers = numbers_of(line);
    return numbers.size() >= 2 ? numbers[1] : -1;
}

TEST_F(RoomClients, hands_played_by_the_clients_are_listed_with_their_scores_by_the_record_mission)
{
    start({});
    sign_in_four("oHands", true);
    const std::int64_t cards = cards_of(user_ids[0]);
    const std::uint32_t number = fill_room();
    ASSERT_NE(number, 0u);
    // The fourth seat starts the first hand; the tables play it out.
    ASSERT_TRUE(every_client([](const RoomClient& client) { return hands_played(client.last("room")) == 1; }));
    const std::vector<long long> first = room_scores(clients[0]->last("room"));
    for (const auto& client : clients)
        client->send("ready");
    ASSERT_TRUE(every_client([](const RoomClient& client) { return client.count("end") == 1; }));
    const std::vector<long long> totals = end_results(clients[0]->last("end"));
    ASSERT_EQ(totals.size(), 4u);
    EXPECT_EQ(std::accumulate(totals.begin(), totals.end(), 0LL), 0) << "a hand's scores add up to nothing";
    for (const auto& client : clients) {
        EXPECT_EQ(client->count("hand-end"), 2u) << client->name();
        EXPECT_EQ(hands_played(client->last("room")), 2) << client->name();
        EXPECT_EQ(room_scores(client->last("room")), totals) << client->name() << ": the running scores end the room";
        EXPECT_EQ(
            client->last("end"),
            "end " +
                [&] {
                    std::string text;
                    for (long long t : totals)
                        text += std::to_string(t) + " ";
                    return text;
                }()
                + "-1")
            << client->name();
    }
    EXPECT_EQ(cards_of(user_ids[0]), cards - 3) << "paid once for the room, not per hand";

    // Each player's record mission lists the room once with the totals, and its detail has both
    // hands, whose scores add up to the totals.
    for (const auto& client : clients)
        client->send("records");
    ASSERT_TRUE(every_client([](const RoomClient& client) { return client.count("record-hand") == 2; }));
    for (const auto& client : clients) {
        SCOPED_TRACE(client->name());
        EXPECT_EQ(client->last("record-list"), "record-list 1");
        std::vector<long long> listed = numbers_of(client->last("listed"));
        ASSERT_EQ(listed.size(), 6u);
        EXPECT_EQ(listed[1], number);
        EXPECT_EQ(std::vector<long long>(listed.begin() + 2, listed.end()), totals);
        std::vector<long long> record = numbers_of(client->last("record"));
        ASSERT_EQ(record.size(), 7u);
        EXPECT_EQ(record[0], listed[0]);
        EXPECT_EQ(record[1], number);
        EXPECT_EQ(record[2], 2) << "hands";
        EXPECT_EQ(std::vector<long long>(record.begin() + 3, record.end()), totals);
        std::vector<std::string> hands = client->events("record-hand");
        std::vector<long long> one = numbers_of(hands[0]);
        std::vector<long long> two = numbers_of(hands[1]);
        ASSERT_EQ(one.size(), 6u);
        ASSERT_EQ(two.size(), 6u);
        for (std::size_t chair = 0; chair < 4; ++chair) {
            EXPECT_EQ(one[2 + chair], first[chair]) << "the first hand, chair " << chair;
            EXPECT_EQ(one[2 + chair] + two[2 + chair], totals[chair]) << "chair " << chair;
        }
    }
}

TEST_F(RoomClients, a_game_part_restarted_between_hands_is_rejoined_by_the_clients_and_the_room_plays_on)
{
    start({});
    sign_in_four("oRestart", true);
    const std::int64_t cards = cards_of(user_ids[0]);
    ASSERT_NE(fill_room(), 0u);
    ASSERT_TRUE(every_client([](const RoomClient& client) { return hands_played(client.last("room")) == 1; }));
    std::vector<std::string> before;
    for (const auto& client : clients)
        before.push_back(client->last("room"));
    std::vector<std::size_t> rooms_heard;
    for (const auto& client : clients)
        rooms_heard.push_back(client->count("room"));

    // The game part goes away between hands and comes back on its port with the same store.
    const std::uint16_t port = game->port();
    stop_game();
    start_game(port);
    ASSERT_EQ(game->port(), port);

    // Each client notices, its game manager rejoins the room's server by itself, and the room's
    // state comes back as it was.
    for (std::size_t i = 0; i < clients.size(); ++i) {
        SCOPED_TRACE(clients[i]->name());
        ASSERT_TRUE(wait_until([&] {
            return clients[i]->count("socket-error") >= 1 && clients[i]->count("logon-finish") >= 2
                && clients[i]->count("room") > rooms_heard[i];
        }));
        EXPECT_EQ(clients[i]->last("room"), before[i]) << "number, hands played and scores";
    }
    EXPECT_EQ(cards_of(user_ids[0]), cards - 3);

    // Back at the table each declares itself ready again, and the room plays its last hand.
    ASSERT_TRUE(every_client([](const RoomClient& client) { return client.count("end") == 1; }));
    for (const auto& client : clients) {
        EXPECT_EQ(hands_played(client->last("room")), 2) << client->name();
        EXPECT_EQ(client->count("hand-end"), 2u) << client->name();
    }
    EXPECT_EQ(cards_of(user_ids[0]), cards - 3) << "not paid again after the restart";
}

TEST_F(RoomClients, a_room_dismissed_after_a_hand_ends_with_that_hands_scores_and_is_listed_with_it)
{
    // A long turn clock: the second hand stands still while the room votes.
    start({ 60s, 60s });
    sign_in_four("oAfter", true);
    const std::uint32_t number = fill_room();
    ASSERT_NE(number, 0u);
    ASSERT_TRUE(every_client([](const RoomClient& client) { return hands_played(client.last("room")) == 1; }));
    const std::vector<long long> first = room_scores(clients[0]->last("room"));
    for (const auto& client : clients) {
        client->send("play 0");
        client->send("ready");
    }
    ASSERT_TRUE(every_client([](const RoomClient& client) { return client.count("hand-start") == 2; }));
    for (std::size_t i = 1; i < 4; ++i)
        clients[i]->send("vote 1");
    ASSERT_TRUE(every_client([](const RoomClient& client) { return client.count("end") == 1; }));
    for (const auto& client : clients)
        EXPECT_EQ(end_results(client->last("end")), first) << client->name() << ": the unfinished hand counts nothing";

    clients[2]->send("records");
    ASSERT_TRUE(wait_until([&] { return clients[2]->count("record") == 1; }));
    EXPECT_EQ(clients[2]->last("record-list"), "record-list 1");
    std::vector<long long> record = numbers_of(clients[2]->last("record"));
    ASSERT_EQ(record.size(), 7u);
    EXPECT_EQ(record[1], number);
    EXPECT_EQ(record[2], 1) << "the finished hand only";
    EXPECT_EQ(std::vector<long long>(record.begin() + 3, record.end()), first);
}

} // namespace
