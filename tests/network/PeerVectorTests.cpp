// Our client engine and our servers' framing against bytes made by the independent wire peer
// (tools/wire-peer). Our own round trips cannot catch a misreading that the client and the
// servers share; bytes from a peer written apart from this code can. The vectors cross every
// padding of the last word (0 to 3 bytes, also in a first packet behind its key), a heartbeat in
// the middle of a stream and the largest first and later packets.

#include "GameLib/Kernel/network/CSocketEngine.h"
#include "GameLib/Kernel/network/CipherConfig.h"
#include "server/core/Framing.h"
#include "tests/network/NetTestSupport.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

#include "tests/network/PeerVectors.inc"

using nettest::Message;
using nettest::pump_until;
using nettest::RawPeer;
using nettest::RecordingSink;
using Bytes = std::vector<std::uint8_t>;

struct Out {
    std::uint16_t main;
    std::uint16_t sub;
    Bytes payload;
};

Bytes counting(std::size_t size, std::uint8_t from)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(from + i);
    return bytes;
}

// What the peer's client sent, in order (see tools/wire-peer/vectors.py).
std::vector<Out> client_messages()
{
    std::vector<Out> messages { { 1, 1, { 'a', 'b', 'c' } } };
    for (std::uint16_t i = 0; i < 8; ++i)
        messages.push_back({ 2, i, counting(i, 0) });
    return messages;
}

const Bytes kHeartbeatPayload { 5, 6, 7 };

// What the peer's server sent, in order; the heartbeat never reaches a read handler.
std::vector<Out> server_messages()
{
    std::vector<Out> messages;
    for (std::uint16_t i = 0; i < 8; ++i)
        messages.push_back({ 3, i, counting(i, 0x80) });
    messages.push_back({ 0, 1, kHeartbeatPayload });
    messages.push_back({ 0, 2, { 'x' } });
    messages.push_back({ 0xFFFF, 0xFFFE, { 'e', 'd', 'g', 'e' } });
    return messages;
}

Bytes large_payload(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + 13 * i);
    return bytes;
}

std::uint64_t fnv1a64(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 0x100000001B3ULL;
    return hash;
}

struct PeerVectorFixture : ::testing::Test {
    void link(RawPeer& peer, std::uint32_t seconds)
    {
        engine.setSocketEngineSink(&sink);
        engine.setTimeSource([seconds] { return seconds; });
        engine.connect("127.0.0.1", peer.port());
        ASSERT_TRUE(pump_until([&] { return peer.try_accept() && engine.isAlive(); }));
    }
    void read_at_least(RawPeer& peer, std::size_t size)
    {
        ASSERT_TRUE(pump_until([&] {
            peer.read_available();
            return peer.received().size() >= size;
        }));
    }

    engine::LogCapture capture;
    RecordingSink sink;
    CSocketEngine engine;
};

TEST_F(PeerVectorFixture, client_engine_speaks_the_independent_peers_bytes_in_both_directions)
{
    RawPeer peer;
    link(peer, kPeerSeconds);
    for (auto& m : client_messages())
        ASSERT_TRUE(engine.send(m.main, m.sub, m.payload.data(), static_cast<int>(m.payload.size())));
    read_at_least(peer, kPeerClientStream.size());
    ASSERT_EQ(peer.received(), kPeerClientStream);
    peer.received().clear();

    // The peer's server answers from the key it read; the engine answers the heartbeat with the
    // peer's own next client packet, byte for byte.
    peer.write(kPeerServerStream);
    ASSERT_TRUE(pump_until([&] { return sink.messages.size() == server_messages().size() - 1; }));
    read_at_least(peer, kPeerHeartbeatEcho.size());
    EXPECT_EQ(peer.received(), kPeerHeartbeatEcho);

    std::vector<std::string> events { "link" };
    std::vector<Message> delivered;
    for (auto& m : server_messages()) {
        if (m.main == 0 && m.sub == 1) {
            events.push_back("heart");
            continue;
        }
        events.push_back("read " + std::to_string(m.main) + "/" + std::to_string(m.sub));
        delivered.push_back(Message { m.main, m.sub, m.payload });
    }
    EXPECT_EQ(sink.events, events);
    ASSERT_EQ(sink.messages.size(), delivered.size());
    for (std::size_t i = 0; i < delivered.size(); ++i) {
        EXPECT_EQ(sink.messages[i].main, delivered[i].main) << i;
        EXPECT_EQ(sink.messages[i].sub, delivered[i].sub) << i;
        EXPECT_EQ(sink.messages[i].payload, delivered[i].payload) << i;
    }
    EXPECT_TRUE(engine.isAlive());
}

TEST_F(PeerVectorFixture, largest_first_and_later_packets_match_the_independent_peer)
{
    RawPeer peer;
    link(peer, kPeerLargeSeconds);
    Bytes first = large_payload(SOCKET_TCP_PAYLOAD - SIZE_TCP_KEY, 1);
    Bytes next = large_payload(SOCKET_TCP_PAYLOAD, 2);
    ASSERT_TRUE(engine.send(4, 1, first.data(), static_cast<int>(first.size())));
    ASSERT_TRUE(engine.send(4, 2, next.data(), static_cast<int>(next.size())));
    read_at_least(peer, 2 * SOCKET_TCP_PACKET);
    ASSERT_EQ(peer.received().size(), 2u * SOCKET_TCP_PACKET);
    EXPECT_EQ(fnv1a64(peer.received().data(), SOCKET_TCP_PACKET), kPeerLargeFirstHash);
    EXPECT_EQ(fnv1a64(peer.received().data() + SOCKET_TCP_PACKET, SOCKET_TCP_PACKET), kPeerLargeNextHash);
}

TEST(PeerVectors, server_framing_reads_the_peers_client_and_writes_the_peers_server_bytes)
{
    kqsrv::SessionCipher cipher;
    kqsrv::FrameReader reader;
    std::vector<Message> got;
    auto collect = [&](const kqsrv::Packet& p) {
        got.push_back(Message { p.main, p.sub, Bytes(p.payload.begin(), p.payload.end()) });
        return true;
    };
    // Byte by byte, so every packet is also split inside its header and its key.
    for (std::uint8_t byte : kPeerClientStream)
        ASSERT_EQ(reader.feed(kqwire::cipher_tables(), cipher, { &byte, 1 }, collect), kqsrv::FrameReader::Status::Ok);
    EXPECT_EQ(cipher.send.key, kPeerKey);
    auto want = client_messages();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].main, want[i].main) << i;
        EXPECT_EQ(got[i].sub, want[i].sub) << i;
        EXPECT_EQ(got[i].payload, want[i].payload) << i;
    }

    Bytes out;
    for (auto& m : server_messages())
        ASSERT_TRUE(kqsrv::encode_packet(kqwire::cipher_tables(), cipher, m.main, m.sub, m.payload, out));
    EXPECT_EQ(out, kPeerServerStream);

    got.clear();
    ASSERT_EQ(reader.feed(kqwire::cipher_tables(), cipher, kPeerHeartbeatEcho, collect), kqsrv::FrameReader::Status::Ok);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].main, 0);
    EXPECT_EQ(got[0].sub, 1);
    EXPECT_EQ(got[0].payload, kHeartbeatPayload);
}

} // namespace
