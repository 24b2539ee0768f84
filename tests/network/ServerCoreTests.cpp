// The servers' wire core on loopback, driven by raw sockets that speak the reference bytes.

#include "server/core/Server.h"

#include "GameLib/Kernel/network/CipherConfig.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

#include "tests/network/CipherVectors.inc"

using Bytes = std::vector<std::uint8_t>;

// The left side is taken by value and extended, so a chain of packets becomes one buffer and goes
// out in one send.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A blocking raw client with generous time-outs.
class RawClient {
public:
    explicit RawClient(std::uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The kernel completes the handshake by itself, so connect can return before the server
        // has accepted. Tests that depend on the session existing have to wait for it.
        EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~RawClient() { ::close(m_fd); }
    void write(const Bytes& bytes)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error that fails the
        // assertion, where a SIGPIPE would end the whole test program.
        ASSERT_EQ(::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    // Reads exactly n bytes; fewer when the server closes first.
    Bytes read(std::size_t n)
    {
        Bytes out;
        while (out.size() < n) {
            pollfd entry { m_fd, POLLIN, 0 };
            // The 20 seconds apply to each wait for data, not to the whole read. A time-out gives
            // a short result, which callers notice by its size or content.
            if (::poll(&entry, 1, 20000) != 1)
                break;
            std::uint8_t chunk[65536];
            // Asking for no more than is still missing leaves later bytes in the socket for the
            // next read.
            ssize_t got = ::recv(m_fd, chunk, std::min(sizeof chunk, n - out.size()), 0);
            if (got <= 0)
                break;
            out.insert(out.end(), chunk, chunk + got);
        }
        return out;
    }
    // What one recv returns once bytes are there.
    Bytes read_once()
    {
        pollfd entry { m_fd, POLLIN, 0 };
        if (::poll(&entry, 1, 20000) != 1)
            return {};
        Bytes chunk(65536);
        ssize_t got = ::recv(m_fd, chunk.data(), chunk.size(), 0);
        chunk.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return chunk;
    }
    // True once the server has closed (reads past everything it still sends).
    bool closed_by_server()
    {
        for (;;) {
            pollfd entry { m_fd, POLLIN, 0 };
            if (::poll(&entry, 1, 20000) != 1)
                return false;
            std::uint8_t chunk[65536];
            ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            // An orderly end (0) and a reset (-1) both count as closed. Only 20 seconds of silence
            // on an open connection gives false.
            if (got <= 0)
                return true;
        }
    }

private:
    int m_fd { -1 };
};

// Holds the server together with the state its handlers write. Handlers run on the server's side
// while the test body runs on its own thread, so got and empty_seen are touched under the mutex.
struct ServerFixture : ::testing::Test {
    ServerFixture()
    {
        // Heartbeats would land between the replies that most tests compare byte for byte; the
        // heartbeat test sets its own interval.
        config.heartbeat_interval = std::chrono::milliseconds(0);
        config.name = "core-test";
    }
    void start()
    {
        auto created = kqsrv::Server::create(config);
        ASSERT_FALSE(created.is_error()) << created.error().message;
        server = created.release_value();
        // Handlers are registered before the server starts, so the first packet already finds
        // them.
        server->on(1, 2, [this](kqsrv::Session& session, const kqsrv::Packet& packet) {
            std::lock_guard lock(mutex);
            got.push_back(Bytes(packet.payload.begin(), packet.payload.end()));
            // Only the first message is answered, so the client receives one reply however many
            // packets it sends.
            if (got.size() == 1) {
                Bytes ten { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
                session.send(3, 100, ten);
            }
            return true;
        });
        // The four bytes of these two numbers all differ, so a swapped byte or field would miss
        // this handler.
        server->on(0x1234, 0xABCD, [this](kqsrv::Session&, const kqsrv::Packet& packet) {
            std::lock_guard lock(mutex);
            empty_seen = packet.payload.empty();
            return true;
        });
        server->start();
    }
    ~ServerFixture() override
    {
        // Members are destroyed in reverse order, so got and the mutex go before the server.
        // Stopping it here keeps handlers from running on destroyed state.
        if (server)
            server->stop();
    }
    // The condition is evaluated with the mutex held, so it may read got directly but must not
    // lock the mutex again. The lock is released before the sleep to let handlers make progress.
    bool wait(const std::function<bool()>& done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(mutex);
                if (done())
                    return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    engine::LogCapture capture;
    kqsrv::ServerConfig config;
    std::unique_ptr<kqsrv::Server> server;
    std::mutex mutex;
    std::vector<Bytes> got;
    bool empty_seen { false };
};

TEST_F(ServerFixture, listens_on_a_free_loopback_port_and_speaks_the_reference_bytes)
{
    start();
    EXPECT_NE(server->port(), 0);
    RawClient client(server->port());
    // Three packets arrive in one piece, so the server has to find the boundaries from their size
    // fields.
    client.write(kClientFirst + kClientSecond + kClientEmpty);
    EXPECT_EQ(client.read(kServerFirst.size()), kServerFirst);
    ASSERT_TRUE(wait([&] { return got.size() == 2 && empty_seen; }));
    EXPECT_EQ(got[0], (Bytes { 'h', 'e', 'l', 'l', 'o' }));
    EXPECT_EQ(got[1], got[0]);
}

// The client's side of the cipher, for building streams the reference vectors do not cover.
struct ClientCodec {
    // The cipher state moves on with each packet, so one codec serves one connection and packets
    // must be encoded in the order they are sent.
    kqwire::CipherStream up { 0, kVectorKey };
    bool first { true };
    Bytes encode(std::uint16_t main, std::uint16_t sub, const Bytes& payload = {})
    {
        // Header, payload, room for the key, and the spare bytes the cipher calls work with; the
        // final resize cuts off what is not sent.
        Bytes area(8 + payload.size() + 4 + kqwire::kCipherSpare);
        kqwire::write_u16le(area.data() + 4, main);
        kqwire::write_u16le(area.data() + 6, sub);
        std::copy(payload.begin(), payload.end(), area.begin() + 8);
        std::size_t n = 8 + payload.size();
        kqwire::encipher_packet(kqwire::cipher_tables(), up, area.data(), n);
        // Only the first packet carries the key, placed in the clear between header and payload
        // after enciphering, so the cipher does not cover it. The size field must then grow too: a
        // payload of 1 byte gives 8 + 1 = 9, which becomes 13, with the key at bytes 8 to 11 and
        // the payload at 12.
        if (std::exchange(first, false)) {
            area.insert(area.begin() + 8, { 0, 0, 0, 0 });
            kqwire::write_u32le(area.data() + 8, kVectorKey);
            n += 4;
            kqwire::write_u16le(area.data() + 2, static_cast<std::uint16_t>(n));
        }
        area.resize(n);
        return area;
    }
};

TEST_F(ServerFixture, bad_framing_and_unknown_messages_close_the_session)
{
    start();
    // Works on a copy and flips the top bit of one byte, leaving the reference vector intact for
    // the next case.
    auto spoiled = [](Bytes bytes, std::size_t at) {
        bytes.at(at) ^= 0x80;
        return bytes;
    };
    ClientCodec codec;
    Bytes hello = codec.encode(1, 2, { 'x' });
    Bytes unknown = hello;
    // Encoded after the hello by the same codec, so it is a valid second packet. The session then
    // closes because of its message number and not because of its bytes.
    Bytes nine = codec.encode(9, 9);
    unknown.insert(unknown.end(), nine.begin(), nine.end());
    // A size of 10 leaves 2 bytes after the 8-byte header where the key needs 4. The bytes 0x01,
    // 0x40 read as 0x4001, which is 16385, one above the limit. Index 16 is the last payload byte
    // of the first packet (8 + 4 + 5 = 17 bytes), and index 5 of the second lies in its main
    // number.
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        { "wrong kind", Bytes { 1, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "first packet without room for its key", Bytes { 2, 0, 10, 0, 0, 0, 0, 0, 0, 0 } },
        { "size above 16384", Bytes { 2, 0, 0x01, 0x40, 0, 0, 0, 0 } },
        { "corrupted byte", spoiled(kClientFirst, 16) },
        { "corrupted second packet", kClientFirst + spoiled(kClientSecond, 5) },
        { "message nobody handles", unknown },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(server->port());
        client.write(c.bytes);
        EXPECT_TRUE(client.closed_by_server());
    }
    // The client can see the close before the server has dropped the session from its count, hence
    // the wait.
    EXPECT_TRUE(wait([&] { return server->session_count() == 0; }));
    EXPECT_TRUE(capture.contains("no handler for (9, 9)"));
}

TEST_F(ServerFixture, nothing_is_sent_before_the_first_packet_and_heartbeats_follow_it)
{
    config.heartbeat_interval = std::chrono::milliseconds(10);
    std::atomic<int> refused { 0 };
    // Built here instead of through start(), because this test needs its own handlers and they
    // must be in place before the server starts.
    auto created = kqsrv::Server::create(config);
    ASSERT_FALSE(created.is_error());
    server = created.release_value();
    server->on_open([&](kqsrv::Session& session) {
        // The session has no key until the client's first packet brings one, so a send on opening
        // must be refused.
        if (!session.send(5, 5))
            ++refused;
    });
    server->on(1, 2, [](kqsrv::Session&, const kqsrv::Packet&) { return true; });
    server->start();

    RawClient client(server->port());
    ASSERT_TRUE(wait([&] { return refused == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // several beat intervals
    client.write(kClientFirst);
    // The first thing the client ever receives is a heartbeat under the new key.
    Bytes beat = client.read(12);
    ASSERT_EQ(beat.size(), 12u);
    // A fresh cipher stream deciphers only the first packet sent under the key. Had anything been
    // enciphered during the silence, this step would be out of line and fail.
    kqwire::CipherStream down { 0, kVectorKey };
    // The decipher call needs the spare bytes behind the packet, while its size stays 12: the
    // 8-byte header and a 4-byte payload.
    beat.resize(beat.size() + kqwire::kCipherSpare);
    ASSERT_TRUE(kqwire::decipher_packet(kqwire::cipher_tables(), down, beat.data(), 12));
    EXPECT_EQ(kqwire::read_u16le(beat.data() + 4), 0);
    EXPECT_EQ(kqwire::read_u16le(beat.data() + 6), 1);
    EXPECT_EQ(kqwire::read_u32le(beat.data() + 8), 1u);
}

TEST_F(ServerFixture, a_peer_that_does_not_read_is_closed_at_the_queue_cap)
{
    config.max_send_queue = 64 * 1024;
    auto created = kqsrv::Server::create(config);
    ASSERT_FALSE(created.is_error());
    server = created.release_value();
    std::atomic<int> accepted_sends { 0 };
    server->on(1, 2, [&](kqsrv::Session& session, const kqsrv::Packet&) {
        Bytes big(16000, 1);
        // Sends made inside a handler are only queued, so nothing drains while this loop runs.
        // That makes the count exact, and the cap is what ends the loop.
        while (session.send(2, 2, big))
            ++accepted_sends;
        return true;
    });
    server->start();
    RawClient client(server->port());
    client.write(kClientFirst);
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_EQ(accepted_sends, 4); // 4 x 16008 bytes fit in 64 KiB, the fifth does not
    EXPECT_TRUE(capture.contains("does not read"));
}

// Everything queued for a session while the loop handles one wake-up leaves in one write, in the
// order it was queued.
TEST_F(ServerFixture, messages_queued_in_one_iteration_arrive_in_order_in_one_read)
{
    // 200 replies of 8 + 10 bytes make 3600, far below the 65536 that read_once can take, so a
    // short first read means more than one write.
    constexpr int kReplies = 200;
    auto created = kqsrv::Server::create(config);
    ASSERT_FALSE(created.is_error());
    server = created.release_value();
    server->on(1, 2, [&](kqsrv::Session& session, const kqsrv::Packet&) {
        for (int i = 0; i < kReplies; ++i) {
            Bytes payload { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
            // The index stays below 256, so each reply is distinct and a changed order shows.
            payload[0] = static_cast<std::uint8_t>(i);
            EXPECT_TRUE(session.send(3, 100, payload));
        }
        return true;
    });
    server->start();

    // The reference stream: the same packets enciphered one after another with the client's key.
    kqsrv::SessionCipher cipher;
    // Sets up by hand what the server's session has after reading the first packet: the key that
    // follows the header.
    cipher.keyed = true;
    cipher.send.key = kqwire::read_u32le(kClientFirst.data() + SIZE_TCP_HEAD);
    Bytes expected;
    for (int i = 0; i < kReplies; ++i) {
        Bytes payload { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
        payload[0] = static_cast<std::uint8_t>(i);
        ASSERT_TRUE(kqsrv::encode_packet(kqwire::cipher_tables(), cipher, 3, 100, payload, expected));
    }
    // Reply 0 has the payload of the reference reply, which ties the locally built stream to known
    // bytes.
    ASSERT_EQ(
        Bytes(expected.begin(), expected.begin() + static_cast<std::ptrdiff_t>(kServerFirst.size())), kServerFirst);

    RawClient client(server->port());
    client.write(kClientFirst);
    Bytes first = client.read_once();
    EXPECT_EQ(first.size(), expected.size()) << "the replies were split over several writes";
    // Fetches the rest if the replies were split, so the order is still checked. The min keeps the
    // unsigned subtraction from wrapping.
    first = first + client.read(expected.size() - std::min(expected.size(), first.size()));
    EXPECT_EQ(first, expected);
}

// A session that changes its write group while its socket is full (the peer reads nothing yet)
// still gets every byte once, in order: it moves to the other write loop only when nothing of
// it is left in the old one.
TEST_F(ServerFixture, a_session_moving_between_write_loops_keeps_its_bytes_in_order)
{
    constexpr int kPackets = 4000; // 16 MB: far more than loopback's socket buffers take
    config.write_loops = 4;
    // The stream is 4000 x 4008 = 16,032,000 bytes, so the cap has to lie above that or the
    // session would be closed while the client is not reading.
    config.max_send_queue = 32 * 1024 * 1024;
    auto created = kqsrv::Server::create(config);
    ASSERT_FALSE(created.is_error());
    server = created.release_value();
    std::promise<kqsrv::Session*> keyed;
    server->on(1, 2, [&](kqsrv::Session& session, const kqsrv::Packet&) {
        // A promise accepts one value, which fits because the client sends a single packet.
        keyed.set_value(&session);
        return true;
    });
    server->start();
    // The payload depends on the index alone, so the expected stream can be rebuilt later. Its
    // first two bytes hold the full index, since the fill byte repeats.
    auto payload_of = [](int i) {
        Bytes payload(4000, static_cast<std::uint8_t>(i * 7));
        kqwire::write_u16le(payload.data(), static_cast<std::uint16_t>(i));
        return payload;
    };

    RawClient client(server->port());
    client.write(kClientFirst);
    auto future = keyed.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    kqsrv::Session* session = future.get(); // used on the loop thread only, through post()
    // One step per loop iteration (a post made by a posted function runs in the next one), so
    // each step's bytes are handed over before the next step changes the group.
    std::promise<void> posted;
    std::function<void(int)> step = [&](int i) {
        if (i >= kPackets) {
            posted.set_value();
            return;
        }
        // With i rising by 4, the groups run 1, 5, 4, 3, 2 and start over, so each step changes
        // the group.
        session->set_write_group(static_cast<std::uint64_t>(i % 5 + 1));
        for (int k = i; k < i + 4; ++k)
            EXPECT_TRUE(session->send(3, 100, payload_of(k)));
        server->post([&step, i] { step(i + 4); });
    };
    server->post([&step] { step(0); });
    // The client reads nothing until all packets are queued, which keeps its socket full while the
    // groups change. The wait also keeps step alive, as the posted functions refer to it.
    posted.get_future().wait();

    kqsrv::SessionCipher cipher;
    cipher.keyed = true;
    cipher.send.key = kqwire::read_u32le(kClientFirst.data() + SIZE_TCP_HEAD);
    Bytes expected;
    for (int i = 0; i < kPackets; ++i)
        ASSERT_TRUE(kqsrv::encode_packet(kqwire::cipher_tables(), cipher, 3, 100, payload_of(i), expected));
    Bytes got = client.read(expected.size());
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "bytes lost or out of order";
}

TEST_F(ServerFixture, sends_and_closes_from_other_threads_and_a_clean_stop)
{
    // Written by the handler and polled here without the mutex, hence atomic; zero stands for not
    // seen yet.
    std::atomic<kqsrv::SessionId> id { 0 };
    auto created = kqsrv::Server::create(config);
    ASSERT_FALSE(created.is_error());
    server = created.release_value();
    server->on(1, 2, [&](kqsrv::Session& session, const kqsrv::Packet&) {
        id = session.id();
        return true;
    });
    std::atomic<int> closed { 0 };
    server->on_close([&](kqsrv::Session&) { ++closed; });
    server->start();

    RawClient client(server->port());
    client.write(kClientFirst);
    ASSERT_TRUE(wait([&] { return id != 0; }));
    // From this thread the session is addressed by id through the server, not by a Session
    // pointer, which belongs to the loop.
    server->send(id, 3, 100, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 });
    EXPECT_EQ(client.read(kServerFirst.size()), kServerFirst);
    server->close(id);
    EXPECT_TRUE(client.closed_by_server());
    EXPECT_TRUE(wait([&] { return closed == 1; }));

    RawClient second(server->port());
    // This client sends nothing, so the counters are the only sign that its session exists.
    // Stopping earlier could leave the connection unaccepted, and the close count below would stay
    // at 1.
    ASSERT_TRUE(wait([&] { return server->accepted_count() == 2 && server->session_count() == 1; }));
    server->stop();
    EXPECT_TRUE(second.closed_by_server());
    // Checked without waiting, so stop() must have run the close callbacks before it returns. The
    // fixture stops the server once more afterwards, so a repeated stop has to be accepted.
    EXPECT_EQ(closed, 2);
}

// Detached sessions (the fuzzers' way in): the same dispatch and open/close callbacks as a
// socket's session, replies accepted and dropped, posted work and closing done by settle().
TEST(DetachedSession, dispatches_like_a_socket_session_and_closes_on_settle)
{
    engine::LogCapture capture;
    // This server is not started: the test thread drives it through deliver() and settle(), so the
    // trace needs no lock.
    auto created = kqsrv::Server::create({});
    ASSERT_FALSE(created.is_error());
    auto server = created.release_value();
    std::vector<std::string> trace;
    server->on(3, 1, [&](kqsrv::Session& session, const kqsrv::Packet& packet) {
        trace.push_back("3,1:" + std::to_string(packet.payload.size()) + ":" + session.peer());
        EXPECT_TRUE(session.send(3, 2, packet.payload)) << "a detached session is keyed from the start";
        // Posted work waits for settle(), which is why its entry comes after the one of the
        // handler that posted it.
        server->post([&] { trace.push_back("posted"); });
        return true;
    });
    server->on(3, 9, [](kqsrv::Session&, const kqsrv::Packet&) { return false; });
    server->on_open([&](kqsrv::Session& session) { trace.push_back("open:" + session.peer()); });
    server->on_close([&](kqsrv::Session&) { trace.push_back("close"); });

    kqsrv::SessionId id = server->open_detached("127.0.0.1:9");
    const Bytes payload(3000, 0x5A);
    EXPECT_TRUE(server->deliver(id, 3, 1, payload));
    server->settle();
    EXPECT_EQ(server->session_count(), 1u);
    // A handler that returns false makes deliver() return false as well. The session counts as
    // closing at once, but its close callback waits for the next settle().
    EXPECT_FALSE(server->deliver(id, 3, 9, {})) << "a refusal closes the session";
    EXPECT_FALSE(server->deliver(id, 3, 1, payload)) << "nothing reaches a closing session";
    server->settle();
    EXPECT_EQ(server->session_count(), 0u);
    EXPECT_FALSE(server->deliver(id, 3, 1, payload)) << "nor a closed one";
    // The single 3,1 entry confirms that the two later deliveries did not reach the handler, and
    // the single close that the callback ran once.
    EXPECT_EQ(trace, (std::vector<std::string> { "open:127.0.0.1:9", "3,1:3000:127.0.0.1:9", "posted", "close" }));
}

} // namespace
