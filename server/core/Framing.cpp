/*
 * Packs outgoing messages into enciphered packets and cuts a session's incoming bytes back into
 * messages. The two directions meet in SessionCipher: encode_packet refuses to work until feed has
 * taken the key from the client's first packet. feed gathers bytes in m_held, copies one complete
 * packet at a time into m_area, deciphers it there and passes a view of it to the callback.
 */
#include "server/core/Framing.h"

#include "engine/core/Log.h"

#include <cstring>

namespace kqsrv {

bool encode_packet(const kqwire::CipherTables& tables, SessionCipher& cipher, std::uint16_t main, std::uint16_t sub,
                   std::span<const std::uint8_t> payload, std::vector<std::uint8_t>& out)
{
    if (!cipher.keyed || payload.size() > kMaxPayload)
        return false;
    std::size_t packet_size = SIZE_TCP_HEAD + payload.size();
    std::size_t at = out.size();
    // Room for the packet plus the cipher's spare bytes, which are trimmed again after
    // enciphering. The pointer is taken only after this, since resize may move the buffer.
    out.resize(at + packet_size + kqwire::kCipherSpare);
    std::uint8_t* area = out.data() + at;
    kqwire::write_u16le(area + 4, main);
    kqwire::write_u16le(area + 6, sub);
    if (!payload.empty())
        std::memcpy(area + SIZE_TCP_HEAD, payload.data(), payload.size());
    kqwire::encipher_packet(tables, cipher.send, area, packet_size);
    out.resize(at + packet_size);
    return true;
}

FrameReader::FrameReader()
{
    m_held.reserve(SIZE_TCP_BUFFER);
}

FrameReader::Status FrameReader::feed(const kqwire::CipherTables& tables, SessionCipher& cipher,
                                      std::span<const std::uint8_t> bytes, const PacketCallback& on_packet)
{
    m_held.insert(m_held.end(), bytes.begin(), bytes.end());
    std::size_t position = 0;
    Status status = Status::Ok;
    while (m_held.size() - position >= static_cast<std::size_t>(SIZE_TCP_HEAD)) {
        const std::uint8_t* head = m_held.data() + position;
        std::size_t declared = kqwire::read_u16le(head + 2);
        // The first packet must have room for the key as well; this also keeps the subtractions
        // below from wrapping.
        std::size_t minimum = cipher.keyed ? SIZE_TCP_HEAD : SIZE_TCP_HEAD + SIZE_TCP_KEY;
        if (head[0] != DK_MAPPED || declared < minimum || declared > static_cast<std::size_t>(SOCKET_TCP_PACKET)) {
            engine::log_format(engine::LogLevel::Warning, "SRV: bad packet header (kind %u, size %zu)", head[0], declared);
            status = Status::BadFrame;
            break;
        }
        // Wait for the rest: with 50 declared and 30 held, nothing is consumed and no key is taken
        // until a later feed brings the other 20.
        if (m_held.size() - position < declared)
            break;

        std::size_t packet_size = declared;
        if (!cipher.keyed) {
            // Header, then the plain key, then the enciphered rest: take the key out.
            std::uint32_t key = kqwire::read_u32le(head + SIZE_TCP_HEAD);
            cipher.recv.key = key;
            cipher.send.key = key;
            cipher.keyed = true;
            std::memcpy(m_area.data(), head, SIZE_TCP_HEAD);
            // The key counts in the declared size but not in the packet to decipher. With 30
            // declared, 26 bytes go into m_area while position still moves on by 30.
            packet_size -= SIZE_TCP_KEY;
            std::memcpy(m_area.data() + SIZE_TCP_HEAD, head + SIZE_TCP_HEAD + SIZE_TCP_KEY, packet_size - SIZE_TCP_HEAD);
        } else {
            std::memcpy(m_area.data(), head, packet_size);
        }
        position += declared;

        if (!kqwire::decipher_packet(tables, cipher.recv, m_area.data(), packet_size)) {
            engine::log_warning("SRV: packet check failed");
            status = Status::BadFrame;
            break;
        }
        Packet packet;
        packet.main = kqwire::read_u16le(m_area.data() + 4);
        packet.sub = kqwire::read_u16le(m_area.data() + 6);
        // Points into m_area, which the next packet overwrites.
        packet.payload = std::span<const std::uint8_t>(m_area.data() + SIZE_TCP_HEAD, packet_size - SIZE_TCP_HEAD);
        if (!on_packet(packet)) {
            status = Status::Stopped;
            break;
        }
    }
    // Whole packets are removed in one erase after the loop, leaving an incomplete tail at the
    // front. On any other status the held bytes are dropped.
    if (status == Status::Ok)
        m_held.erase(m_held.begin(), m_held.begin() + static_cast<std::ptrdiff_t>(position));
    else
        m_held.clear();
    return status;
}

} // namespace kqsrv
