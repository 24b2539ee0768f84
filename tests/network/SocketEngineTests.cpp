// The socket engine over real loopback TCP: against a raw peer that checks and splits the bytes
// exactly, against fixed reference vectors, and against the servers' wire core.

#include "GameLib/Kernel/network/CSocketEngine.h"
#include "GameLib/Kernel/network/CipherConfig.h"
#include "server/core/Framing.h"
#include "server/core/Server.h"
#include "tests/network/NetTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

#include "tests/network/CipherVectors.inc"

using nettest::Message;
using nettest::pump_frames;
using nettest::pump_until;
using nettest::RawPeer;
using nettest::RecordingSink;
using Bytes = std::vector<std::uint8_t>;

// The server's half of one connection, for a raw peer.
struct PeerCodec {
    // One cipher serves both directions. Its state moves on with each packet, so packets must be
    // encoded in the order they will be sent and read in the order they came.
    kqsrv::SessionCipher cipher;
    // Keeps the bytes of an unfinished packet between calls, which lets the tests feed whatever
    // has arrived so far and then clear it.
    kqsrv::FrameReader reader;
    std::vector<Message> got;

    // Copies each payload into a vector of its own, since the packet's payload belongs to the
    // reader. Messages pile up in got across calls, and the tests count on that total.
    kqsrv::FrameReader::Status feed(const Bytes& bytes)
    {
        return reader.feed(kqwire::cipher_tables(), cipher, bytes, [&](const kqsrv::Packet& p) {
            got.push_back(Message { p.main, p.sub, Bytes(p.payload.begin(), p.payload.end()) });
            return true;
        });
    }
    // Needs a keyed cipher, so the client's first packet must have gone through feed, or keyed
    // must have been set by hand. Every packet encoded here has to be sent, because the client's
    // cipher has to pass through the same states.
    Bytes encode(std::uint16_t main, std::uint16_t sub, const Bytes& payload = {})
    {
        Bytes out;
        EXPECT_TRUE(kqsrv::encode_packet(kqwire::cipher_tables(), cipher, main, sub, payload, out));
        return out;
    }
    // The default payload lets a test write { 3, 2 } for a message without a body.
    struct Out {
        std::uint16_t main;
        std::uint16_t sub;
        Bytes payload {};
    };
    // Several messages back to back, enciphered in the order given (the cipher state runs on,
    // so `encode(a) + encode(b)` with its unspecified evaluation order will not do).
    Bytes stream(std::initializer_list<Out> messages)
    {
        Bytes out;
        for (const Out& m : messages)
            EXPECT_TRUE(kqsrv::encode_packet(kqwire::cipher_tables(), cipher, m.main, m.sub, m.payload, out));
        return out;
    }
};

// Takes the left side by value and appends to that copy, so a + b + c leaves its operands alone.
// It joins bytes that are already enciphered and has no effect on the cipher.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each byte is seed + 7i modulo 256, so sequence(3, 9) is 9, 16, 23. As 7 is odd, all 256 values
// come up before the pattern repeats, and a lost, doubled or shifted byte shows in a comparison.
// Another seed gives another start, which tells messages of equal size apart.
Bytes sequence(std::size_t size, std::uint8_t seed = 0)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

struct EngineFixture : ::testing::Test {
    // The engine already exists here, built by its member initializer. The clock is fixed so that
    // the bytes it sends can be compared with the stored vectors.
    EngineFixture()
    {
        engine->setSocketEngineSink(&sink);
        engine->setTimeSource([] { return kVectorSeconds; });
    }

    // Links to the raw peer and has the client's first packet (main 1, sub 2, "hello") read, so
    // both directions are keyed.
    void link_and_key(RawPeer& peer, PeerCodec& codec)
    {
        engine->connect("127.0.0.1", peer.port());
        // Accepting and linking both need repeated tries, so both are polled while frames run.
        ASSERT_TRUE(pump_until([&] { return peer.try_accept() && engine->isAlive(); }));
        ASSERT_TRUE(engine->send(1, 2, const_cast<char*>("hello"), 5));
        ASSERT_TRUE(pump_until([&] {
            peer.read_available();
            // TCP may hand over the packet in pieces, so wait for its full length before
            // deciphering.
            return peer.received().size() >= kClientFirst.size();
        }));
        // Reading the client's first packet also keys the codec's cipher; codec.encode and
        // codec.stream work from here on.
        ASSERT_EQ(codec.feed(peer.received()), kqsrv::FrameReader::Status::Ok);
        // These bytes have moved the cipher on already; feeding them again with later ones would
        // break the stream.
        peer.received().clear();
        // The "hello" stays in got, so later tests wait for a size of 2 and find the client's next
        // packet at got[1].
        ASSERT_EQ(codec.got.size(), 1u);
    }

    // Members are destroyed in reverse order: the engine goes first, while the sink it points to
    // and the log capture still exist.
    engine::LogCapture capture;
    RecordingSink sink;
    std::unique_ptr<CSocketEngine> engine = std::make_unique<CSocketEngine>();
};

// Sends the same message twice and then an empty one. The two equal messages have different
// reference bytes because the cipher state runs on between packets.
TEST_F(EngineFixture, wire_bytes_match_the_reference_and_identical_messages_differ)
{
    RawPeer peer;
    engine->connect("127.0.0.1", peer.port());
    ASSERT_TRUE(pump_until([&] { return peer.try_accept() && engine->isAlive(); }));
    EXPECT_EQ(sink.events, std::vector<std::string> { "link" });
    ASSERT_TRUE(engine->send(1, 2, const_cast<char*>("hello"), 5));
    ASSERT_TRUE(engine->send(1, 2, const_cast<char*>("hello"), 5));
    ASSERT_TRUE(engine->send(0x1234, 0xABCD, nullptr, 0));
    Bytes expected = kClientFirst + kClientSecond + kClientEmpty;
    ASSERT_TRUE(pump_until([&] {
        peer.read_available();
        return peer.received().size() >= expected.size();
    }));
    // The wait ends at the expected length or beyond, so this comparison also catches surplus
    // bytes.
    EXPECT_EQ(peer.received(), expected);
    EXPECT_TRUE(capture.contains("Connect 127.0.0.1"));
}

// The server's side comes from stored bytes here, not from codec.encode, so a mistake shared by
// both ciphers cannot cancel itself out. The codec is used just to read the client's answer.
TEST_F(EngineFixture, reference_server_bytes_are_delivered_and_the_heartbeat_echoed)
{
    RawPeer peer;
    PeerCodec codec;
    link_and_key(peer, codec);
    // Both in one write: usually one read, and either way one delivery each, in order.
    peer.write(kServerFirst + kServerHeartbeat);
    ASSERT_TRUE(pump_until([&] { return sink.has("heart"); }));
    EXPECT_EQ(sink.events, (std::vector<std::string> { "link", "read 3/100", "heart" }));
    EXPECT_EQ(sink.messages[0].payload, (Bytes { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));

    // Each round feeds the new bytes and clears them, so an echo that arrives in pieces is put
    // together by the reader.
    ASSERT_TRUE(pump_until([&] {
        peer.read_available();
        codec.feed(peer.received());
        peer.received().clear();
        return codec.got.size() == 2;
    }));
    EXPECT_EQ(codec.got[1].main, 0);
    EXPECT_EQ(codec.got[1].sub, 1);
    EXPECT_EQ(codec.got[1].payload, (Bytes { 7, 0, 0, 0 }));
}

TEST_F(EngineFixture, several_packets_in_one_read_are_all_deciphered_then_delivered_in_order)
{
    RawPeer peer;
    PeerCodec codec;
    link_and_key(peer, codec);
    // Holds the engine's packet count as seen at each delivery. Deciphering and delivering in turn
    // would give 1, 2, 3; the expected 3, 3, 3 shows that the whole read was cut before the first
    // message went out.
    std::vector<std::uint32_t> cut_at_delivery;
    sink.on_read = [&](int, int) {
        cut_at_delivery.push_back(engine->getRecvPacketCount());
        return true;
    };
    peer.write(codec.stream({ { 3, 1, sequence(1) }, { 3, 2 }, { 3, 3, sequence(3000, 9) } }));
    // Every byte waits in the client's receive queue before the next frame, so its first read
    // takes all three packets.
    ASSERT_TRUE(peer.wait_acknowledged());
    // Exactly one frame, so that all three messages have to come from the same read.
    pump_frames(1);
    ASSERT_EQ(sink.messages.size(), 3u);
    EXPECT_EQ(cut_at_delivery, (std::vector<std::uint32_t> { 3, 3, 3 }));
    EXPECT_EQ(sink.messages[0].payload, sequence(1));
    EXPECT_TRUE(sink.messages[1].payload.empty());
    EXPECT_EQ(sink.messages[2].payload, sequence(3000, 9));
    EXPECT_EQ(sink.messages[2].sub, 3);
    EXPECT_EQ(engine->getRecvPacketCount(), 3u);
}

// The cutter on its own, fed the reads directly (no socket can be made to split a stream at a
// chosen byte): wherever a stream is cut into reads, in a header, in a payload, on a packet
// boundary, with or without bytes held over, the same messages come out once each.
TEST(EngineCutter, a_stream_cut_into_reads_anywhere_delivers_the_same_messages)
{
    engine::LogCapture capture;
    PeerCodec codec;
    codec.cipher.keyed = true; // an unconnected engine's receive key: 0
    // Pairs of sub and payload size. The sub is also the seed of the payload, so each message can
    // be told from the others. The sizes cover an empty packet, the largest one and a length that
    // does not fill its last word.
    const std::vector<std::pair<int, std::size_t>> shape { { 1, 0 }, { 2, 100 }, { 3, SOCKET_TCP_PAYLOAD }, { 4, 3 } };
    Bytes stream;
    // Offset in the stream just past each packet. With 8 header bytes each, the first two are 8
    // and 116.
    std::vector<std::size_t> ends;
    for (auto [sub, size] : shape) {
        stream
            = stream + codec.encode(7, static_cast<std::uint16_t>(sub), sequence(size, static_cast<std::uint8_t>(sub)));
        ends.push_back(stream.size());
    }
    std::vector<std::size_t> cuts;
    // Cuts 1 to 139 try every position in the first two packets, in the third one's header (116 to
    // 123) and at the start of its payload.
    for (std::size_t c = 1; c < 140; ++c)
        cuts.push_back(c);
    // Ten bytes on either side of each packet end. For the first end, 8, the unsigned end - 10
    // wraps to a huge value and the inner loop does not run; the cuts above cover that place
    // already. Every cut stays below the stream's size, so at least one byte is left for a second
    // read.
    for (std::size_t end : ends)
        for (std::size_t c = end - 10; c < std::min(end + 10, stream.size()); ++c)
            cuts.push_back(c);
    // The inside of the large payload is sampled in steps of 101, since trying each byte would add
    // thousands of runs.
    for (std::size_t c = 140; c < stream.size(); c += 101)
        cuts.push_back(c);

    RecordingSink sink;
    CSocketEngine engine;
    engine.setSocketEngineSink(&sink);
    for (std::size_t cut : cuts) {
        // Two reads; and three, the second a single byte or running two bytes past the next
        // packet's end, so that bytes are held over, joined and moved in every way.
        std::size_t next_end = *std::upper_bound(ends.begin(), ends.end(), cut);
        for (std::size_t second : { stream.size() - cut, std::size_t { 1 }, next_end + 2 - cut }) {
            engine.disconnect(); // the receive cipher back to its start
            sink.messages.clear();
            // Near the end of the stream the second read may reach past it; it is shortened, and
            // the third read falls away when nothing is left.
            std::size_t middle = std::min(cut + second, stream.size());
            engine.onSocketData(stream.data(), static_cast<int>(cut));
            engine.onSocketData(stream.data() + cut, static_cast<int>(middle - cut));
            if (middle < stream.size())
                engine.onSocketData(stream.data() + middle, static_cast<int>(stream.size() - middle));
            ASSERT_EQ(sink.messages.size(), shape.size()) << "cut at " << cut << ", then " << second;
            for (std::size_t i = 0; i < shape.size(); ++i) {
                EXPECT_EQ(sink.messages[i].sub, shape[i].first) << "cut at " << cut;
                EXPECT_EQ(
                    sink.messages[i].payload, sequence(shape[i].second, static_cast<std::uint8_t>(shape[i].first)))
                    << "cut at " << cut;
            }
            // The stream ends on a packet boundary, so nothing may remain waiting for more bytes.
            EXPECT_EQ(engine.getHeldOverCount(), 0);
        }
    }
    EXPECT_FALSE(capture.contains("NET: bad packet") || capture.contains("NET: packet check failed"));
}

TEST_F(EngineFixture, refused_and_timed_out_attempts_reach_the_sink_as_errors_4_and_0)
{
    nettest::FullListener pending;
    // Both cases run on the same engine, so the second also shows that a failed attempt does not
    // stop a later connect.
    struct Case {
        const char* what;
        std::uint16_t port;
        float dt;
        const char* event;
    } cases[] = {
        { "refused", nettest::refused_port(), nettest::kWaitDt, "error 4" },
        // Pending for good; whole-second frames reach the 5 s time-out (frame time) at once.
        { "timed out", pending.port(), 1.0f, "error 0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigns a new value to the same object, so the pointer the engine holds stays valid.
        sink = RecordingSink();
        engine->connect("127.0.0.1", c.port);
        ASSERT_TRUE(pump_until([&] { return !sink.events.empty(); }, 20.0, c.dt));
        // A few more frames would bring out a second report of the same failure.
        pump_frames(3, c.dt);
        EXPECT_EQ(sink.events, std::vector<std::string> { c.event });
        EXPECT_FALSE(engine->isAlive());
        EXPECT_FALSE(engine->send(1, 1, nullptr, 0));
    }
}

TEST_F(EngineFixture, packet_split_inside_its_header_is_delivered_once_whole)
{
    RawPeer peer;
    PeerCodec codec;
    link_and_key(peer, codec);
    // 8 header bytes and 100 of payload make 108, sent as 5, 45 and 58.
    Bytes packet = codec.encode(4, 5, sequence(100));
    peer.write(Bytes(packet.begin(), packet.begin() + 5));
    // Waiting for the held count proves that the engine has taken this piece. Without it, the next
    // write could join the first in the socket and the split would be lost.
    ASSERT_TRUE(pump_until([&] { return engine->getHeldOverCount() == 5; }));
    peer.write(Bytes(packet.begin() + 5, packet.begin() + 50));
    ASSERT_TRUE(pump_until([&] { return engine->getHeldOverCount() == 50; }));
    EXPECT_TRUE(sink.messages.empty());
    peer.write(Bytes(packet.begin() + 50, packet.end()));
    ASSERT_TRUE(pump_until([&] { return !sink.messages.empty(); }));
    pump_frames(5);
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_EQ(sink.messages[0].payload, sequence(100));
    EXPECT_EQ(engine->getHeldOverCount(), 0);
}

// Each case encodes three packets in sequence and spoils the middle one on the wire. The third is
// valid in itself and would decipher, so its absence shows that the engine stopped at the bad one.
TEST_F(EngineFixture, bad_streams_drop_the_link_and_nothing_after_them_is_delivered)
{
    struct Case {
        const char* what;
        // Changes the enciphered packet. Byte 0 is the data kind, byte 1 the check byte, and bytes
        // 2 and 3 the size of the whole packet, low byte first. Byte 20 lies in the payload, as
        // the header ends at 8.
        std::function<void(Bytes&)> spoil;
        const char* log;
    } cases[] = {
        { "corrupted payload byte", [](Bytes& p) { p[20] ^= 0x40; }, "packet check failed" },
        { "corrupted check byte", [](Bytes& p) { p[1] ^= 0x01; }, "packet check failed" },
        { "wrong data kind", [](Bytes& p) { p[0] = 1; }, "bad packet header" },
        { "size below the header", [](Bytes& p) { kqwire::write_u16le(p.data() + 2, 7); }, "bad packet header" },
        { "size above 16384", [](Bytes& p) { kqwire::write_u16le(p.data() + 2, 16385); }, "bad packet header" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawPeer peer;
        PeerCodec codec;
        sink = RecordingSink();
        engine = std::make_unique<CSocketEngine>();
        engine->setSocketEngineSink(&sink);
        engine->setTimeSource([] { return kVectorSeconds; });
        link_and_key(peer, codec);
        // Several cases expect the same text, so a line left from the case before must not satisfy
        // this one.
        capture.clear();

        Bytes good = codec.encode(3, 1, sequence(4));
        Bytes bad = codec.encode(3, 2, sequence(40));
        c.spoil(bad);
        Bytes after = codec.encode(3, 3, sequence(4));
        peer.write(good + bad + after);
        ASSERT_TRUE(pump_until([&] { return sink.has("shut"); }));
        EXPECT_FALSE(engine->isAlive());
        EXPECT_TRUE(capture.contains(c.log));
        // Messages cut before the bad packet still arrive; none after it.
        ASSERT_EQ(sink.messages.size(), 1u);
        EXPECT_EQ(sink.messages[0].sub, 1);
        // The drop must reach the other end as well: the peer's read has to report the connection
        // closed.
        ASSERT_TRUE(pump_until([&] { return !peer.read_available(); }));
    }
}

TEST_F(EngineFixture, twenty_thousand_bytes_in_one_burst_keep_a_healthy_link)
{
    RawPeer peer;
    PeerCodec codec;
    link_and_key(peer, codec);
    // 15000 bytes of a first packet are held, then 20000 more arrive at once: together more
    // than the receive area, yet every packet is valid.
    Bytes a = codec.encode(5, 1, sequence(15992, 1));
    Bytes b = codec.encode(5, 2, sequence(16376, 2));
    Bytes c = codec.encode(5, 3, sequence(2608, 3));
    Bytes all = a + b + c;
    peer.write(Bytes(all.begin(), all.begin() + 15000));
    // The first part must be held before the burst is written, or the engine could meet the bytes
    // in other portions.
    ASSERT_TRUE(pump_until([&] { return engine->getHeldOverCount() == 15000; }));
    Bytes burst(all.begin() + 15000, all.end());
    ASSERT_EQ(burst.size(), 20000u);
    peer.write(burst);
    ASSERT_TRUE(pump_until([&] { return sink.messages.size() == 3; }));
    EXPECT_TRUE(engine->isAlive());
    EXPECT_FALSE(sink.has("shut"));
    EXPECT_EQ(sink.messages[0].payload, sequence(15992, 1));
    EXPECT_EQ(sink.messages[1].payload, sequence(16376, 2));
    EXPECT_EQ(sink.messages[2].payload, sequence(2608, 3));
}

TEST_F(EngineFixture, a_stream_is_cut_alike_however_the_reads_split_it)
{
    // Handed to the engine as the socket would, but with the split fixed here rather than left
    // to the kernel: all at once, held-over bytes then a read larger than the receive area, and
    // splits one byte off either end of the area and of the stream.
    const std::vector<std::vector<std::size_t>> splits = {
        { 35000 },
        { 15000, 20000 },
        { 1, 34999 },
        { 20479, 14521 },
        { 20480, 14520 },
        { 34999, 1 },
    };
    for (const auto& split : splits) {
        SCOPED_TRACE(::testing::PrintToString(split));
        // A new engine, peer and codec for each split, so that both ciphers start over together.
        // The connection serves to key them; the stream itself goes straight to onSocketData.
        engine = std::make_unique<CSocketEngine>();
        engine->setSocketEngineSink(&sink);
        engine->setTimeSource([] { return kVectorSeconds; });
        // Cleared after the old engine is gone, so nothing it reported up to its end is left for
        // this round.
        sink.events.clear();
        sink.messages.clear();
        RawPeer peer;
        PeerCodec codec;
        link_and_key(peer, codec);
        // A failed ASSERT inside link_and_key returns from that function alone, so the test has to
        // check and stop by itself.
        if (HasFatalFailure())
            return;
        Bytes all
            = codec.stream({ { 5, 1, sequence(15992, 1) }, { 5, 2, sequence(16376, 2) }, { 5, 3, sequence(2608, 3) } });
        ASSERT_EQ(all.size(), 35000u);
        std::size_t at = 0;
        for (std::size_t size : split) {
            engine->onSocketData(all.data() + at, static_cast<int>(size));
            at += size;
        }
        ASSERT_EQ(at, all.size());
        EXPECT_TRUE(engine->isAlive());
        EXPECT_FALSE(sink.has("shut"));
        EXPECT_EQ(engine->getHeldOverCount(), 0);
        ASSERT_EQ(sink.messages.size(), 3u);
        EXPECT_EQ(sink.messages[0].payload, sequence(15992, 1));
        EXPECT_EQ(sink.messages[1].payload, sequence(16376, 2));
        EXPECT_EQ(sink.messages[2].payload, sequence(2608, 3));
    }
}

TEST_F(EngineFixture, a_send_larger_than_one_packet_is_refused)
{
    RawPeer peer;
    engine->connect("127.0.0.1", peer.port());
    ASSERT_TRUE(pump_until([&] { return peer.try_accept() && engine->isAlive(); }));
    Bytes big(20000, 0x5A);
    // The order matters. 16373 is refused while the key is still unsent: 8 + 4 + 16373 is 16385.
    // 16372 fits exactly and takes the key along. After that 8 + 16376 is 16384 and fits, 16377
    // does not, and 16375 gives 16383, which pads to 16384.
    struct Case {
        int size;
        bool accepted;
    } cases[] = {
        // The first packet also carries the 4 key bytes.
        { 16373, false },
        { 16372, true },
        // Later ones: header + payload + padding of the last word within 16384.
        { 16377, false },
        { 16376, true },
        { 16375, true },
        { -1, false },
    };
    // Accepted sizes in sending order. No "hello" went ahead in this test, so they match got from
    // index 0. That the peer can decipher them all shows that a refused send leaves the cipher
    // where it was.
    std::vector<int> sent;
    for (const auto& c : cases) {
        EXPECT_EQ(engine->send(7, 7, big.data(), c.size), c.accepted) << c.size;
        if (c.accepted)
            sent.push_back(c.size);
    }
    EXPECT_TRUE(engine->isAlive());
    PeerCodec codec;
    ASSERT_TRUE(pump_until([&] {
        peer.read_available();
        codec.feed(peer.received());
        peer.received().clear();
        return codec.got.size() == sent.size();
    }));
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(codec.got[i].payload.size(), static_cast<std::size_t>(sent[i]));
}

TEST_F(EngineFixture, without_a_sink_messages_are_dropped_and_heartbeats_still_answered)
{
    RawPeer peer;
    PeerCodec codec;
    link_and_key(peer, codec);
    engine->setSocketEngineSink(nullptr);
    // The heartbeat comes second, so its echo proves that the engine got past the message nobody
    // took.
    peer.write(codec.stream({ { 3, 1, sequence(3) }, { 0, 1, sequence(6, 4) } }));
    ASSERT_TRUE(pump_until([&] {
        peer.read_available();
        codec.feed(peer.received());
        peer.received().clear();
        return codec.got.size() == 2;
    }));
    EXPECT_EQ(codec.got[1].payload, sequence(6, 4));
    EXPECT_TRUE(engine->isAlive());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(EngineFixture, refusing_a_message_drops_the_link_and_the_rest_of_the_read)
{
    RawPeer peer;
    PeerCodec codec;
    link_and_key(peer, codec);
    // Returning false refuses the message. The first of three is refused, and the other two must
    // not arrive even if they came in the same read.
    sink.on_read = [](int, int sub) { return sub != 1; };
    peer.write(codec.stream({ { 3, 1 }, { 3, 2 }, { 3, 3 } }));
    ASSERT_TRUE(pump_until([&] { return sink.has("shut"); }));
    pump_frames(5);
    EXPECT_EQ(sink.events, (std::vector<std::string> { "link", "read 3/1", "shut" }));
    // The module's assertion line with an empty message.
    auto lines = capture.lines();
    EXPECT_TRUE(
        std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with(" function:"); }));
}

TEST_F(EngineFixture, disconnect_inside_a_handler_still_delivers_what_was_already_cut)
{
    RawPeer peer;
    PeerCodec codec;
    link_and_key(peer, codec);
    // Unlike a refusal, the handler returns true here, so delivery goes on after the link is
    // closed. The "shut" between the first and second reads shows that disconnect reports to the
    // sink from within the call.
    sink.on_read = [&](int, int sub) {
        if (sub == 1)
            engine->disconnect();
        return true;
    };
    peer.write(codec.stream({ { 3, 1 }, { 3, 2 }, { 3, 3 } }));
    ASSERT_TRUE(pump_until([&] { return sink.messages.size() == 3; }));
    EXPECT_EQ(sink.events, (std::vector<std::string> { "link", "read 3/1", "shut", "read 3/2", "read 3/3" }));
}

TEST_F(EngineFixture, destroying_the_engine_inside_a_handler_is_safe)
{
    RawPeer peer;
    PeerCodec codec;
    link_and_key(peer, codec);
    // The engine is destroyed while it is still delivering, so after the handler returns it must
    // not touch its own members. The false result ends the delivery, and the second message never
    // arrives.
    sink.on_read = [&](int, int) {
        engine.reset();
        return false;
    };
    peer.write(codec.stream({ { 3, 1 }, { 3, 2 } }));
    ASSERT_TRUE(pump_until([&] { return !engine; }));
    pump_frames(3);
    EXPECT_EQ(sink.messages.size(), 1u);
    // A destroyed engine must leave no task behind in the main scheduler, where it would run
    // against a dead object.
    EXPECT_EQ(engine::Scheduler::main().size(), 0u);
}

// --- against the servers' wire core ---

struct CoreFixture : ::testing::Test {
    // Handlers are registered before start. A failed create returns from here with server still
    // null, which the destructor allows for.
    void start_server(std::chrono::milliseconds heartbeat = std::chrono::milliseconds(0))
    {
        kqsrv::ServerConfig config;
        config.heartbeat_interval = heartbeat;
        config.name = "test";
        auto created = kqsrv::Server::create(config);
        ASSERT_FALSE(created.is_error()) << created.error().message;
        server = created.release_value();
        // Whatever has no handler of its own is sent back unchanged, which makes the server an
        // echo for the round-trip tests.
        server->on_unhandled([](kqsrv::Session& session, const kqsrv::Packet& packet) {
            return session.send(packet.main, packet.sub, packet.payload);
        });
        // Main 0, sub 1 is the client's answer to a heartbeat. The handler runs on the server's
        // side while the test reads echoes, hence the lock.
        server->on(0, 1, [this](kqsrv::Session&, const kqsrv::Packet& packet) {
            std::lock_guard lock(mutex);
            echoes.emplace_back(packet.payload.begin(), packet.payload.end());
            return true;
        });
        server->start();
    }
    void link()
    {
        engine.setSocketEngineSink(&sink);
        engine.connect("127.0.0.1", server->port());
        ASSERT_TRUE(pump_until([&] { return engine.isAlive(); }));
    }
    // The handlers use mutex and echoes, which are declared after server and so would be destroyed
    // before it. Stopping the server here ends their use while all members still exist.
    ~CoreFixture() override
    {
        if (server)
            server->stop();
    }

    engine::LogCapture capture;
    std::unique_ptr<kqsrv::Server> server;
    std::mutex mutex;
    std::vector<Bytes> echoes;
    RecordingSink sink;
    CSocketEngine engine;
};

TEST_F(CoreFixture, messages_of_every_size_round_trip_through_the_server_core)
{
    start_server();
    link();
    std::vector<int> sizes { 0, 1, 2, 3, 4, 5, 255, 4096, 9999, 16371, 16372 };
    // 83 and 700 share no factor, so these are 200 different sizes below 700, in jumping order: 0,
    // 83, 166 and so on, with 747 wrapping to 47.
    for (int i = 0; i < 200; ++i)
        sizes.push_back((i * 83) % 700);
    // The largest payload of all, allowed here because the first message of the connection has
    // already carried the key.
    sizes.push_back(16376);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        // The index is both sub and seed. There are 212 messages, below 256, so no two share a
        // seed and a swapped pair would be noticed.
        Bytes payload = sequence(static_cast<std::size_t>(sizes[i]), static_cast<std::uint8_t>(i));
        ASSERT_TRUE(engine.send(10, static_cast<int>(i), payload.data(), sizes[i])) << sizes[i];
        if (i % 16 == 0)
            pump_frames(1); // let the queue drain now and then
    }
    ASSERT_TRUE(pump_until([&] { return sink.messages.size() == sizes.size(); }));
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(sink.messages[i].sub, static_cast<int>(i));
        EXPECT_EQ(sink.messages[i].payload, sequence(static_cast<std::size_t>(sizes[i]), static_cast<std::uint8_t>(i)));
    }

    // A new connection starts the cipher over, with a fresh key packet.
    engine.disconnect();
    sink.messages.clear();
    engine.connect("127.0.0.1", server->port());
    ASSERT_TRUE(pump_until([&] { return engine.isAlive(); }));
    // The reply can be read only if client and server both started their ciphers anew; state left
    // over on either side would spoil it.
    ASSERT_TRUE(engine.send(1, 1, const_cast<char*>("again"), 5));
    ASSERT_TRUE(pump_until([&] { return sink.messages.size() == 1; }));
    EXPECT_EQ(std::string(sink.messages[0].payload.begin(), sink.messages[0].payload.end()), "again");
}

TEST_F(CoreFixture, heartbeats_of_the_server_are_answered_with_the_same_payload)
{
    start_server(std::chrono::milliseconds(20));
    link();
    ASSERT_TRUE(engine.send(1, 1, nullptr, 0)); // the key packet; the server beats from now on
    // The lock is taken afresh for each check and released between frames, so the server's handler
    // can add to echoes meanwhile.
    ASSERT_TRUE(pump_until([&] {
        std::lock_guard lock(mutex);
        return echoes.size() >= 3;
    }));
    // Taken after the wait, whose condition locks the same non-recursive mutex. The server keeps
    // beating, so the list must be held still while it is compared.
    std::lock_guard lock(mutex);
    // The server's payload counts its beats from 1 as four bytes, low byte first: the first echo
    // is 1, 0, 0, 0.
    for (std::size_t i = 0; i < echoes.size(); ++i) {
        Bytes expected(4);
        kqwire::write_u32le(expected.data(), static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(echoes[i], expected);
    }
    EXPECT_GE(std::count(sink.events.begin(), sink.events.end(), "heart"), 3);
    EXPECT_EQ(sink.messages.size(), 1u); // only the echo of (1, 1); beats never reach the reader
}

TEST_F(CoreFixture, a_corrupted_client_packet_makes_the_server_close_the_session)
{
    start_server();
    // A plain socket, because the engine offers no way to send a spoiled packet. Blocking calls
    // will do, as the server runs without this thread's frames.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = nettest::loopback(server->port());
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Bytes first = kClientFirst;
    // Byte 14 lies past the 8 header bytes, so the header stays valid and the packet has to fail
    // its check.
    first[14] ^= 0x10;
    ASSERT_EQ(::send(fd, first.data(), first.size(), MSG_NOSIGNAL), static_cast<ssize_t>(first.size()));
    pollfd entry { fd, POLLIN, 10000 };
    // The end of a stream also counts as readable, so this returns when the server closes, or
    // fails after 10 seconds.
    ASSERT_EQ(::poll(&entry, 1, 10000), 1);
    std::uint8_t byte;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), 0); // closed without a word
    ::close(fd);
    // The server may drop the session from its count slightly later than it closes the socket, so
    // this is polled.
    EXPECT_TRUE(pump_until([&] { return server->session_count() == 0; }));
}

} // namespace
