/*
 * Builds and reads the client's side of a packet stream purely in memory. encode() lays out head
 * and payload, enciphers them on the up stream and returns the finished bytes; feed() collects
 * incoming bytes, from which next() cuts one whole packet per call and deciphers it on the down
 * stream. Both directions start from one key but keep separate cipher state, so order matters
 * within each.
 */
#include "server/logon/peer/PacketCodec.h"

#include "GameLib/Kernel/network/TCPHead.h"

#include <algorithm>
#include <ctime>

namespace kqsrv {

bool PeerMessage::is_heartbeat() const
{
    return main == MDM_KN_COMMAND && sub == SUB_KN_DETECT_SOCKET;
}

PacketCodec::PacketCodec(const kqwire::CipherTables& tables)
    : m_tables(tables)
{
    std::uint32_t key = kqwire::initial_key(m_tables, static_cast<std::uint32_t>(std::time(nullptr)));
    m_up = { 0, key };
    m_down = { 0, key };
}

engine::Result<std::vector<std::uint8_t>> PacketCodec::encode(
    std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    if (payload.size() > static_cast<std::size_t>(SOCKET_TCP_PAYLOAD) - SIZE_TCP_KEY)
        return engine::Error::with_message("peer: payload too large");
    std::vector<std::uint8_t> area(SIZE_TCP_HEAD + SIZE_TCP_KEY + payload.size() + kqwire::kCipherSpare);
    kqwire::write_u16le(area.data() + 4, main);
    kqwire::write_u16le(area.data() + 6, sub);
    std::copy(payload.begin(), payload.end(), area.begin() + SIZE_TCP_HEAD);
    std::size_t size = SIZE_TCP_HEAD + payload.size();
    kqwire::encipher_packet(m_tables, m_up, area.data(), size);
    if (m_first) {
        // The first packet carries the key, plain, behind the header.
        m_first = false;
        // The payload moves right over itself, so the copy runs from the back; a forward copy
        // could overwrite bytes not yet moved.
        std::copy_backward(area.begin() + SIZE_TCP_HEAD, area.begin() + static_cast<std::ptrdiff_t>(size),
            area.begin() + static_cast<std::ptrdiff_t>(size + SIZE_TCP_KEY));
        // m_down still holds the starting key as long as nothing has been deciphered, while m_up
        // has already been through encipher_packet.
        kqwire::write_u32le(area.data() + SIZE_TCP_HEAD, m_down.key);
        size += SIZE_TCP_KEY;
        kqwire::write_u16le(area.data() + 2, static_cast<std::uint16_t>(size));
    }
    area.resize(size);
    return area;
}

void PacketCodec::feed(std::span<const std::uint8_t> bytes)
{
    if (m_read > 0 && m_read == m_in.size()) {
        m_in.clear();
        m_read = 0;
    }
    m_in.insert(m_in.end(), bytes.begin(), bytes.end());
}

engine::Result<std::optional<PeerMessage>> PacketCodec::next()
{
    const std::size_t held = m_in.size() - m_read;
    const std::uint8_t* head = m_in.data() + m_read;
    if (held < static_cast<std::size_t>(SIZE_TCP_HEAD) || held < kqwire::read_u16le(head + 2))
        return std::optional<PeerMessage>();
    std::size_t size = kqwire::read_u16le(head + 2);
    if (head[0] != DK_MAPPED || size < static_cast<std::size_t>(SIZE_TCP_HEAD))
        return engine::Error::with_message("peer: a bad packet header from the server");
    std::vector<std::uint8_t> area(head, head + size);
    // Counted as taken before deciphering, so a packet that fails its check is not tried again. A
    // bad header stays in place and fails each further call until drop_input().
    m_read += size;
    // Erasing only past the halfway mark saves moving bytes for each packet: of 100 bytes, 40
    // taken stay, 60 taken are erased.
    if (m_read * 2 > m_in.size()) {
        m_in.erase(m_in.begin(), m_in.begin() + static_cast<std::ptrdiff_t>(m_read));
        m_read = 0;
    }
    area.resize(size + kqwire::kCipherSpare);
    if (!kqwire::decipher_packet(m_tables, m_down, area.data(), size))
        return engine::Error::with_message("peer: a packet from the server failed its check");
    PeerMessage message;
    message.main = kqwire::read_u16le(area.data() + 4);
    message.sub = kqwire::read_u16le(area.data() + 6);
    message.payload.assign(area.begin() + SIZE_TCP_HEAD, area.begin() + static_cast<std::ptrdiff_t>(size));
    return std::optional<PeerMessage>(std::move(message));
}

} // namespace kqsrv
