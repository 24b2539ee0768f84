// Missions and the call queue against the servers' wire core on loopback.

#include "GameLib/Kernel/network/CCallMission.h"
#include "GameLib/Kernel/network/CSocketEngine.h"
#include "server/core/Server.h"
#include "tests/network/NetTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using nettest::pump_frames;
using nettest::pump_until;

// Checks how missions connect, queue calls, report errors and retry, using a real server on
// loopback or ports that never answer. A test queues calls with Echo, then pumps frames until a
// condition holds, because links, replies and retries arrive through the scheduler. The results
// are read from the recorded replies, the mission's own state and the captured log, where a
// connection attempt leaves a "Connect" line. Retry delays run on frame time, so the frame step a
// test chooses decides how fast they pass.
constexpr int kMain = 3;
constexpr int kAskSub = 1;
// EchoMission registers its handler under this number; a server told to answer with another one
// sends a reply that nobody handles.
constexpr int kReplySub = 101;

// A request/reply mission in the shape of the module's call missions: CB_ sends, Net_ decodes,
// reports and stops.
class EchoMission : public CCallMission {
public:
    EchoMission(const char* url, int port)
        : CCallMission("EchoMission", url, port)
    {
        addNetCall([this](void* data, int size) { Net_Echo(data, size); }, kReplySub);
    }

    void Echo(const std::string& text)
    {
        engine::log_info("EchoMission::Echo " + text);
        // The text is captured by value because the call may run long after Echo has returned,
        // once a link is up or a retry succeeds. It is queued before start(), so a link that is
        // already up finds it waiting.
        addLinkCallFun([this, text] { CB_Echo(text); });
        start();
    }

    std::vector<std::string> replies;
    std::function<void(const std::string&)> on_reply;

private:
    void CB_Echo(const std::string& text) { send(kMain, kAskSub, const_cast<char*>(text.data()), static_cast<int>(text.size())); }
    // The payload is the text without a terminator, so the string is built from the size.
    void Net_Echo(void* data, int size)
    {
        std::string text(static_cast<const char*>(data), static_cast<std::size_t>(size));
        replies.push_back(text);
        // The callback runs before stop(), while the link is still up. A call it queues therefore
        // goes out on the same connection instead of a new one.
        if (on_reply)
            on_reply(text);
        stop();
    }
};

struct MissionFixture : ::testing::Test {
    // Starts a server that echoes each request under reply_sub, except on the first
    // sessions_to_drop connections, where the handler returns false and the link is dropped.
    void start_server(int sessions_to_drop = 0, int reply_sub = kReplySub)
    {
        kqsrv::ServerConfig config;
        config.heartbeat_interval = std::chrono::milliseconds(0);
        config.name = "mission-test";
        auto created = kqsrv::Server::create(config);
        ASSERT_FALSE(created.is_error()) << created.error().message;
        server = created.release_value();
        server->on(kMain, kAskSub, [this, sessions_to_drop, reply_sub](kqsrv::Session& session, const kqsrv::Packet& p) {
            ++requests;
            // The count covers connections accepted so far, which fits a mission that holds one
            // link at a time. With sessions_to_drop 2, requests seen at counts 1 and 2 lose their
            // link and the one at count 3 is answered.
            if (static_cast<int>(server->accepted_count()) <= sessions_to_drop)
                return false; // the link dies with the request in flight
            return session.send(kMain, static_cast<std::uint16_t>(reply_sub), p.payload);
        });
        server->start();
    }
    // The mission is destroyed first, so the server's stop cannot reach it as a lost link and
    // start a retry. The server is null in tests that never called start_server.
    ~MissionFixture() override
    {
        mission.reset();
        if (server)
            server->stop();
    }
    // Counts attempts, not successes: refused connections log the line as well.
    int connects() const { return static_cast<int>(capture.count("Connect 127.0.0.1")); }

    engine::LogCapture capture;
    std::unique_ptr<kqsrv::Server> server;
    std::atomic<int> requests { 0 };
    std::unique_ptr<EchoMission> mission;
};

TEST_F(MissionFixture, requests_made_together_are_served_in_order_on_one_connection)
{
    start_server();
    mission = std::make_unique<EchoMission>("127.0.0.1", server->port());
    mission->Echo("first");
    mission->Echo("second"); // idle -> connecting: only joins the queue
    // The line is logged inside the first Echo, before any frame has been pumped.
    EXPECT_EQ(connects(), 1);
    ASSERT_TRUE(pump_until([&] { return mission->replies.size() == 2; }));
    EXPECT_EQ(mission->replies, (std::vector<std::string> { "first", "second" }));
    EXPECT_FALSE(mission->isAlive()); // the last stop() closed the link
    EXPECT_EQ(server->accepted_count(), 1u);
    // The server notices the closed link in its own time, so its session count has to be polled.
    EXPECT_TRUE(pump_until([&] { return server->session_count() == 0; }));
    EXPECT_EQ(capture.count("EchoMission:onEventTCPSocketShut"), 1u);
}

TEST_F(MissionFixture, request_from_inside_a_reply_runs_on_the_same_link)
{
    start_server();
    mission = std::make_unique<EchoMission>("127.0.0.1", server->port());
    // The handler also runs for the follow-up's reply; the test on the text keeps it from asking
    // again without end.
    mission->on_reply = [&](const std::string& text) {
        if (text == "first")
            mission->Echo("follow-up");
    };
    mission->Echo("first");
    ASSERT_TRUE(pump_until([&] { return mission->replies.size() == 2; }));
    EXPECT_EQ(mission->replies[1], "follow-up");
    EXPECT_EQ(server->accepted_count(), 1u);
}

TEST_F(MissionFixture, a_reply_without_a_handler_is_asserted_and_drops_the_link)
{
    start_server(0, 999);
    mission = std::make_unique<EchoMission>("127.0.0.1", server->port());
    mission->Echo("lost");
    ASSERT_TRUE(pump_until([&] { return capture.contains("EchoMission:onEventTCPSocketShut"); }));
    EXPECT_TRUE(capture.contains(" function:onEventTCPSocketRead line:"));
    EXPECT_TRUE(mission->replies.empty());
    // The call left the queue when it was sent, so the lost link leaves nothing to retry for.
    EXPECT_FALSE(mission->isRetryPending()); // nothing was queued any more
}

TEST_F(MissionFixture, lost_links_are_retried_with_a_growing_delay_while_calls_wait)
{
    // The server drops the first two connections with the request in flight.
    start_server(2);
    mission = std::make_unique<EchoMission>("127.0.0.1", server->port());
    mission->Echo("lost with link 1");
    mission->Echo("lost with link 2");
    mission->Echo("served");
    // An eighth of a second is exact in binary, so the summed times can be compared for equality:
    // 0.5 s is 4 ticks and 1.0 s is 8.
    constexpr float dt = 0.125f;
    float now = 0.0f;
    // Frame time moves by dt whatever the clock says; the short real sleep gives the sockets and
    // the server time to work.
    auto tick = [&] {
        engine::Scheduler::main().tick(dt);
        now += dt;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    };
    auto wait_for = [&](const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            tick();
        // Asks once more, so a condition met by the last tick before the deadline still counts.
        return done();
    };

    std::vector<float> gaps;
    for (int drop = 0; drop < 2; ++drop) {
        // Taken before the retry can start. In the first round it is 1, and the gap ends when the
        // second attempt is logged.
        int before = connects();
        ASSERT_TRUE(wait_for([&] { return mission->isRetryPending(); }));
        float failed_at = now;
        ASSERT_TRUE(wait_for([&] { return connects() > before; }));
        gaps.push_back(now - failed_at);
    }
    EXPECT_EQ(gaps, (std::vector<float> { 0.5f, 1.0f }));
    ASSERT_TRUE(wait_for([&] { return !mission->replies.empty(); }));
    // A request in flight on a lost link is not repeated; the next one goes out on the new link.
    EXPECT_EQ(mission->replies, std::vector<std::string> { "served" });
    EXPECT_EQ(server->accepted_count(), 3u);
    EXPECT_EQ(mission->getNextRetryDelay(), CCallMission::kFirstRetryDelay); // reset by a reply
}

TEST_F(MissionFixture, refused_connections_back_off_up_to_eight_seconds)
{
    mission = std::make_unique<EchoMission>("127.0.0.1", nettest::refused_port());
    mission->Echo("nobody home");
    std::vector<float> delays;
    // Each round waits for a failure, reads the delay and then waits for the retry to begin. The
    // delay has already been doubled by then, so the first reading is 1.0 while 0.5 s is being
    // waited.
    for (int attempt = 0; attempt < 6; ++attempt) {
        ASSERT_TRUE(pump_until([&] { return mission->isRetryPending(); }));
        delays.push_back(mission->getNextRetryDelay());
        ASSERT_TRUE(pump_until([&] { return !mission->isRetryPending(); }, 20.0, 0.05f));
    }
    // The delay the following retry will wait, after each failure: 0.5 s was used first.
    EXPECT_EQ(delays, (std::vector<float> { 1.0f, 2.0f, 4.0f, 8.0f, 8.0f, 8.0f }));
    // The first attempt and one retry for each of the six rounds, after waits of 0.5, 1, 2, 4, 8
    // and 8 s, or 23.5 s of frame time.
    EXPECT_EQ(connects(), 7);
    EXPECT_EQ(mission->getQueuedCallCount(), 1u); // no retry limit, nothing reported to a sink
    mission->clearCall();
    EXPECT_FALSE(mission->isRetryPending());
}

TEST(SocketMission, refused_and_timed_out_attempts_arrive_as_errors_and_call_missions_retry)
{
    engine::LogCapture capture;
    nettest::FullListener pending;
    // A bare mission without a call queue; it records its link, shut and error events in order, so
    // a test can show that an error came alone.
    struct ErrorRecorder : CSocketMission {
        using CSocketMission::CSocketMission;
        std::vector<std::string> events;
        bool onEventTCPSocketLink() override { return events.push_back("link"), true; }
        bool onEventTCPSocketShut() override { return events.push_back("shut"), true; }
        bool onEventTCPSocketError(int code) override
        {
            return events.push_back("error " + std::to_string(code)), true;
        }
        bool onEventTCPSocketRead(int, int, void*, int) override { return true; }
    };
    struct Case {
        const char* what;
        std::uint16_t port;
        float dt;
        // The number expected in onEventTCPSocketError for this kind of failure.
        int code;
    } cases[] = {
        { "refused", nettest::refused_port(), nettest::kWaitDt, 4 },
        // Pending for good; whole-second frames reach the 5 s time-out (frame time) at once.
        { "timed out", pending.port(), 1.0f, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log limits the count at the end of the loop to this case's two missions.
        capture.clear();
        const std::string error = "error " + std::to_string(c.code);

        ErrorRecorder plain("127.0.0.1", c.port);
        EXPECT_TRUE(plain.start());
        ASSERT_TRUE(pump_until([&] { return !plain.events.empty(); }, 20.0, c.dt));
        EXPECT_EQ(plain.events, std::vector<std::string> { error });
        EXPECT_FALSE(plain.isAlive());

        // The call mission keeps its call and tries again later; nothing reaches its replies.
        EchoMission calls("127.0.0.1", c.port);
        calls.Echo("unanswered");
        const std::string line = "EchoMission:onEventTCPSocketError " + std::to_string(c.code);
        ASSERT_TRUE(pump_until([&] { return capture.contains(line); }, 20.0, c.dt));
        EXPECT_TRUE(calls.isRetryPending());
        EXPECT_EQ(calls.getQueuedCallCount(), 1u);
        EXPECT_TRUE(calls.replies.empty());
        // No frame may be pumped between the error and this check: with 1 s frames a single one
        // would outlast the first retry delay of 0.5 s and add a third line.
        EXPECT_EQ(capture.count("Connect 127.0.0.1"), 2u); // one each, no retry yet
    }
}

TEST(SocketMission, start_while_connected_runs_the_link_handler_at_once)
{
    engine::LogCapture capture;
    auto created = kqsrv::Server::create({});
    ASSERT_FALSE(created.is_error());
    auto server = created.release_value();
    server->start();

    struct LinkCounter : CSocketMission {
        using CSocketMission::CSocketMission;
        int links = 0;
        bool onEventTCPSocketLink() override { return ++links, true; }
        bool onEventTCPSocketShut() override { return true; }
        bool onEventTCPSocketError(int) override { return true; }
        bool onEventTCPSocketRead(int, int, void*, int) override { return true; }
    } mission("127.0.0.1", server->port());
    EXPECT_TRUE(mission.start());
    // The first start() only begins connecting; the link event needs pumped frames.
    ASSERT_TRUE(pump_until([&] { return mission.links == 1; }));
    EXPECT_TRUE(mission.start());
    EXPECT_EQ(mission.links, 2); // inside the call, no new connection
    EXPECT_EQ(capture.count("Connect 127.0.0.1"), 1u);
    server->stop();
}

TEST(SocketMission, long_urls_are_cut_to_the_field)
{
    std::string url(400, '1');
    // The mission is never started, so the url need not be a real address; of its 400 characters
    // 259 are kept.
    CCallMission mission("Long", url.c_str(), 1);
    EXPECT_EQ(std::string(mission.getUrl()).size(), 259u);
}

} // namespace
