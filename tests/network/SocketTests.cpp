// The TCP socket layer against real loopback sockets: events, their order and their codes.

#include "GameLib/Kernel/network/CSocket.h"
#include "tests/network/NetTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using nettest::pump_frames;
using nettest::pump_until;
using nettest::RawPeer;

// Each callback becomes one string in a shared list, so order, count and error codes are compared
// in a single assertion. Payload bytes stay out of that list because TCP does not fix how many
// data callbacks one message takes.
class RecordingSocketSink : public ISocketSink {
public:
    void onSocketLink() override { events.push_back("link"); }
    void onSocketShut() override { events.push_back("shut"); }
    void onSocketTimeOut() override { events.push_back("timeout"); }
    void onSocketError(int code) override { events.push_back("error " + std::to_string(code)); }
    void onSocketData(void* data, int size) override
    {
        // Appends because "pong" may arrive in pieces; just the joined bytes can be compared.
        data_bytes.append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    }
    std::vector<std::string> events;
    std::string data_bytes;
};

// Member order matters: members are destroyed in reverse, so the socket goes before the sink whose
// address it was given.
struct SocketFixture : ::testing::Test {
    SocketFixture()
    {
        socket = engine::RefPtr<CSocket>::adopt(new CSocket());
        socket->setSocketSink(&sink);
    }
    void link_to(RawPeer& peer)
    {
        socket->connect("127.0.0.1", peer.port());
        // The two ends come up independently: the peer may have accepted before the client has
        // noticed its own link, so both are waited for.
        ASSERT_TRUE(pump_until([&] { return peer.try_accept() && socket->isAlive(); }));
        // Expects a sink without earlier events, so this helper fits the first link of a test and
        // not a later one.
        ASSERT_EQ(sink.events, std::vector<std::string> { "link" });
    }
    engine::LogCapture capture;
    RecordingSocketSink sink;
    engine::RefPtr<CSocket> socket;
};

TEST_F(SocketFixture, bytes_flow_both_ways_and_a_local_disconnect_reports_shut_at_once)
{
    RawPeer peer;
    EXPECT_EQ(socket->send("early", 5), -1); // nothing is queued before the link is up
    link_to(peer);

    EXPECT_EQ(socket->send("ping", 4), 1);
    ASSERT_TRUE(pump_until([&] {
        peer.read_available();
        return peer.received().size() == 4;
    }));
    peer.write({ 'p', 'o', 'n', 'g' });
    ASSERT_TRUE(pump_until([&] { return sink.data_bytes == "pong"; }));

    socket->disconnect();
    // Nothing is pumped after disconnect(), so "shut" must have been delivered inside that call.
    EXPECT_EQ(sink.events, (std::vector<std::string> { "link", "shut" }));
    EXPECT_FALSE(socket->isAlive());
    EXPECT_EQ(socket->send("late", 4), -1);
    EXPECT_TRUE(capture.contains("CSocket::onDisconnected no null."));
}

TEST_F(SocketFixture, connect_while_connected_shuts_the_old_link_first)
{
    RawPeer first;
    RawPeer second;
    link_to(first);
    socket->connect("127.0.0.1", second.port());
    // Again no pump in between: the old link's "shut" comes from within connect(), before the new
    // attempt has produced anything.
    EXPECT_EQ(sink.events, (std::vector<std::string> { "link", "shut" }));
    ASSERT_TRUE(pump_until([&] { return second.try_accept() && socket->isAlive(); }));
    EXPECT_EQ(sink.events.back(), "link");
}

TEST_F(SocketFixture, connect_while_pending_keeps_the_first_target)
{
    RawPeer first;
    RawPeer second;
    socket->connect("127.0.0.1", first.port());
    // Precondition for the rest: if the attempt were already over, the two calls below would act
    // on a finished link and prove nothing about a pending one.
    ASSERT_EQ(socket->getStatus(), SocketStatusConnecting);
    socket->disconnect(); // does nothing while pending
    socket->connect("127.0.0.1", second.port()); // ignored: the first attempt goes on
    ASSERT_TRUE(pump_until([&] { return first.try_accept() && socket->isAlive(); }));
    EXPECT_FALSE(second.try_accept());
    EXPECT_EQ(sink.events, std::vector<std::string> { "link" });
}

TEST_F(SocketFixture, peer_close_is_an_error_minus_one_never_a_shut)
{
    RawPeer peer;
    link_to(peer);
    peer.close_connection();
    // Two events are the "link" from link_to() and the one caused by the close.
    ASSERT_TRUE(pump_until([&] { return sink.events.size() == 2; }));
    EXPECT_EQ(sink.events[1], "error -1");
    EXPECT_EQ(socket->getStatus(), SocketStatusClosed);
    EXPECT_TRUE(capture.contains("CSocket::onSocketError no null."));
}

TEST_F(SocketFixture, refused_connection_reports_error_4)
{
    socket->connect("127.0.0.1", nettest::refused_port());
    ASSERT_TRUE(pump_until([&] { return !sink.events.empty(); }));
    EXPECT_EQ(sink.events, std::vector<std::string> { "error 4" });
    EXPECT_EQ(socket->getStatus(), SocketStatusConnectFailed);
}

TEST_F(SocketFixture, attempt_that_cannot_start_reports_error_4_from_the_next_pump)
{
    // TCP refuses a broadcast destination locally (nothing leaves the machine); a text that is no
    // address ends up there too.
    for (const char* address : { "255.255.255.255", "not-an-address" }) {
        SCOPED_TRACE(address);
        // The same socket serves both addresses, so the second round also shows that a failed
        // attempt leaves it able to try again.
        sink.events.clear();
        socket->connect(address, 9);
        EXPECT_TRUE(sink.events.empty()); // never inside connect()
        pump_frames(1);
        EXPECT_EQ(sink.events, std::vector<std::string> { "error 4" });
        pump_frames(3);
        EXPECT_EQ(sink.events.size(), 1u); // exactly one event per attempt
    }
}

TEST_F(SocketFixture, pending_attempt_times_out_after_five_seconds_of_frame_time)
{
    // Keeps the attempt pending, so that neither a link nor a refusal ends it before the timeout.
    nettest::FullListener listener;
    socket->connect("127.0.0.1", listener.port());
    // Frame time adds up to 5.0 after frame 5, which is not yet over the limit, and to 6.0 in
    // frame 6. The event follows in frame 7, so six frames must stay silent.
    for (int frame = 1; frame <= 6; ++frame) {
        pump_frames(1, 1.0f);
        ASSERT_TRUE(sink.events.empty()) << "frame " << frame;
    }
    pump_frames(1, 1.0f); // elapsed first exceeded 5 s in the frame before
    EXPECT_EQ(sink.events, std::vector<std::string> { "timeout" });
    EXPECT_EQ(socket->getStatus(), SocketStatusDisconnected);
    EXPECT_TRUE(capture.contains("CSocket::onConnectTimeout no null."));
}

TEST_F(SocketFixture, outgoing_queue_past_its_cap_drops_the_link_with_error_0)
{
    RawPeer peer;
    link_to(peer);
    std::vector<char> chunk(16 * 1024, 'x');
    int accepted = 0;
    // No frame is pumped inside the loop, so the queue just grows until send() refuses a chunk.
    while (socket->send(chunk.data(), static_cast<int>(chunk.size())) == 1)
        ++accepted;
    // Whole chunks up to and including the cap are accepted: a cap of 65536 bytes would give 4
    // chunks of 16384.
    EXPECT_EQ(static_cast<std::size_t>(accepted), MLClientNetDelegate::kMaxOutgoing / chunk.size());
    EXPECT_FALSE(socket->isAlive());
    EXPECT_EQ(sink.events, std::vector<std::string> { "link" }); // reported by the pump, not inside send
    pump_frames(1);
    EXPECT_EQ(sink.events, (std::vector<std::string> { "link", "error 0" }));
}

TEST(Socket, events_without_a_sink_go_nowhere_and_say_so)
{
    engine::LogCapture capture;
    auto socket = engine::RefPtr<CSocket>::adopt(new CSocket());
    socket->connect("127.0.0.1", nettest::refused_port());
    // The wording tells the cases apart: "null." is logged without a sink, "no null." with one.
    ASSERT_TRUE(pump_until([&] { return capture.contains("CSocket::onSocketError null."); }));
}

TEST(Socket, releasing_the_last_reference_inside_an_event_is_safe)
{
    // Holds the sole reference to the socket that calls it, so clearing the pointer in
    // onSocketError() ends the socket's last outside ownership in the middle of its own callback.
    struct DroppingSink : ISocketSink {
        engine::RefPtr<CSocket> socket;
        int errors = 0;
        void onSocketLink() override {}
        void onSocketShut() override {}
        void onSocketTimeOut() override {}
        void onSocketError(int) override
        {
            ++errors;
            socket = nullptr; // the pump still runs inside this object
        }
        void onSocketData(void*, int) override {}
    } sink;
    engine::LogCapture capture;
    sink.socket = engine::RefPtr<CSocket>::adopt(new CSocket());
    sink.socket->setSocketSink(&sink);
    sink.socket->connect("127.0.0.1", nettest::refused_port());
    ASSERT_TRUE(pump_until([&] { return sink.errors == 1; }));
    // Further frames would run any task the socket had left behind; the empty scheduler then shows
    // that its pump is gone as well.
    pump_frames(2);
    EXPECT_EQ(engine::Scheduler::main().size(), 0u);
}

} // namespace
