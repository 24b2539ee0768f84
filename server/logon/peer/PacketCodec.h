#pragma once
// The client's end of the framed, enciphered packet format without any socket: packets out as the
// client writes them (the key travels, plain, in the first one) and the bytes that came in cut into
// deciphered messages. The blocking test peer and the evented load players share it.

#include "GameLib/Kernel/network/CipherConfig.h"
#include "GameLib/Kernel/network/WireCipher.h"

#include "engine/core/Result.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

namespace kqsrv {

struct PeerMessage {
    std::uint16_t main { 0 };
    std::uint16_t sub { 0 };
    std::vector<std::uint8_t> payload;

    // The payload's first bytes as a record (zero-filled when the payload is shorter).
    template <typename Record>
    Record as() const
    {
        Record record {};
        std::memcpy(&record, payload.data(), std::min(sizeof(Record), payload.size()));
        return record;
    }

    // The server's heartbeat, which the client answers with the same message.
    bool is_heartbeat() const;
};

class PacketCodec {
public:
    explicit PacketCodec(const kqwire::CipherTables& tables);

    // One packet (the up stream's cipher moves on).
    engine::Result<std::vector<std::uint8_t>> encode(
        std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload = {});

    // Bytes from the server, in the order they came.
    void feed(std::span<const std::uint8_t> bytes);
    // The next whole message fed, nullopt until one is whole; an error for a bad header or a
    // packet that fails its check (the link is then of no further use).
    engine::Result<std::optional<PeerMessage>> next();
    // Forgets what was fed and not yet taken.
    void drop_input()
    {
        m_in.clear();
        m_read = 0;
    }

private:
    kqwire::CipherTables m_tables;
    kqwire::CipherStream m_up;
    kqwire::CipherStream m_down;
    bool m_first { true };
    std::vector<std::uint8_t> m_in;
    std::size_t m_read { 0 }; // bytes of m_in already cut off
};

} // namespace kqsrv
