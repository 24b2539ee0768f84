#pragma once
// The server side of the transport's framing and cipher, without sockets (so it can be tested
// and fuzzed on its own).
//
// A connection's first packet from the client carries the initial key, plain, in the 4 bytes
// after the header (counted in wPacketSize). The server strips it and starts both its receive
// and its send direction from it. The server never sends a key and sends nothing before that
// first packet has arrived.

#include "GameLib/Kernel/network/TCPHead.h"
#include "GameLib/Kernel/network/WireCipher.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kqsrv {

struct Packet {
    std::uint16_t main { 0 };
    std::uint16_t sub { 0 };
    std::span<const std::uint8_t> payload; // valid during the callback only
};

// The cipher state of one session, both directions.
struct SessionCipher {
    kqwire::CipherStream send;
    kqwire::CipherStream recv;
    bool keyed { false }; // the client's first packet (and its key) has arrived
};

// Largest payload of one packet.
inline constexpr std::size_t kMaxPayload = SOCKET_TCP_PACKET - SIZE_TCP_HEAD;

// Appends one enciphered packet to `out`. False (nothing appended) when the payload is too large
// or the session has no key yet.
bool encode_packet(const kqwire::CipherTables& tables, SessionCipher& cipher, std::uint16_t main, std::uint16_t sub,
                   std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out);

// Collects the bytes of one session and cuts them into packets.
class FrameReader {
public:
    enum class Status {
        Ok,       // everything consumed; an incomplete packet may be held for the next bytes
        BadFrame, // wrong kind, impossible size, missing key or failed check: close the session
        Stopped,  // the callback asked to stop (it refused a message or closed the session)
    };
    // Returns false to stop reading (the rest of the bytes are dropped).
    using PacketCallback = std::function<bool(const Packet&)>;

    FrameReader();

    Status feed(const kqwire::CipherTables& tables, SessionCipher& cipher, std::span<const std::uint8_t> bytes,
                const PacketCallback& on_packet);
    std::size_t held() const { return m_held.size(); }

private:
    std::vector<std::uint8_t> m_held;
    std::array<std::uint8_t, SOCKET_TCP_PACKET + kqwire::kCipherSpare> m_area {};
};

} // namespace kqsrv
