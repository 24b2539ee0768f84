/*
 * Turns messages into enciphered packets on a TCP stream and back. Outgoing, send() lays out a
 * packet in one fixed area, EncryptBuffer() enciphers it there and the socket queues it. Incoming,
 * onSocketData() lets cutPackets() decipher whole packets into a store, then deliver() calls the
 * sink; an incomplete tail is held over for the next read. The cipher state runs on from packet to
 * packet, so their order matters and a new connection must start from a reset. A handler may end
 * the connection or destroy the engine, which the generation count and the shared alive flag
 * reveal.
 */
#include "GameLib/Kernel/network/CSocketEngine.h"

#include "GameLib/Kernel/network/CipherConfig.h"

#include "GameLib/Game/FV/FvAssert.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cstring>
#include <ctime>

// The caller owns the result and hands it back through destory().
ISocketEngine* ISocketEngine::create()
{
    return new CSocketEngine();
}

void ISocketEngine::destory(ISocketEngine* engine)
{
    delete engine;
}

CSocketEngine::CSocketEngine()
    : m_pSocket(engine::RefPtr<CSocket>::adopt(new CSocket()))
    , m_pTables(&kqwire::cipher_tables())
    , m_TimeSource([] { return static_cast<std::uint32_t>(std::time(nullptr)); })
    , m_pAlive(std::make_shared<bool>(true))
{
    m_cbRecvBuffer.resize(SIZE_TCP_BUFFER);
    m_pSocket->setSocketSink(this);
}

CSocketEngine::~CSocketEngine()
{
    // No event may reach anybody from a destroyed engine.
    m_pSocketEngineSink = nullptr;
    m_pSocket->setSocketSink(nullptr);
    m_pSocket->disconnect();
    *m_pAlive = false;
}

// With the send count back at zero, the next packet sent is a first one again: it picks a new key
// and carries it.
void CSocketEngine::resetConnectionState()
{
    m_nRecvSize = 0;
    m_SendCipher = {};
    m_RecvCipher = {};
    m_dwSendPacketCount = 0;
    m_dwRecvPacketCount = 0;
    ++m_dwGeneration;
}

bool CSocketEngine::connect(const char* url, int port)
{
    resetConnectionState();
    engine::log_format(engine::LogLevel::Info, "Connect %s", url ? url : "");
    m_pSocket->connect(url ? url : "", port);
    return true;
}

bool CSocketEngine::disconnect()
{
    // Reset before the socket closes: should the shut event arrive inside that call and its
    // handler connect again, the new connection's state is not wiped afterwards.
    resetConnectionState();
    m_pSocket->disconnect();
    return true;
}

bool CSocketEngine::isAlive()
{
    return m_pSocket->isAlive();
}

bool CSocketEngine::canSend(int size) const
{
    if (size < 0)
        return false;
    // A payload of 16376 bytes already makes 16384 with the 8-byte header, so as a first packet it
    // is refused: the key no longer fits.
    std::size_t packet = static_cast<std::size_t>(size) + SIZE_TCP_HEAD;
    std::size_t needed = packet + kqwire::cipher_padding(packet) + (m_dwSendPacketCount == 0 ? SIZE_TCP_KEY : 0);
    return needed <= SOCKET_TCP_PACKET;
}

bool CSocketEngine::send(int mainCmd, int subCmd, void* data, int size)
{
    if (!isAlive())
        return false;
    // Null data is fine with size 0: the message is then a bare header.
    if (!canSend(size) || (size > 0 && data == nullptr)) {
        engine::log_format(engine::LogLevel::Error, "NET: send(%d, %d) of %d bytes refused: it does not fit one packet",
            mainCmd, subCmd, size);
        return false;
    }
    std::uint8_t* area = m_cbSendArea.data();
    kqwire::write_u16le(area + 4, static_cast<std::uint16_t>(mainCmd));
    kqwire::write_u16le(area + 6, static_cast<std::uint16_t>(subCmd));
    if (size > 0)
        std::memcpy(area + SIZE_TCP_HEAD, data, static_cast<std::size_t>(size));
    int length = EncryptBuffer(area, size + SIZE_TCP_HEAD, static_cast<int>(m_cbSendArea.size()));
    return m_pSocket->send(reinterpret_cast<const char*>(area), length) == 1;
}

int CSocketEngine::EncryptBuffer(std::uint8_t* buffer, int size, int bufferSize)
{
    auto packet = static_cast<std::size_t>(size);
    bool first = m_dwSendPacketCount == 0;
    // Checked here too, since this method is public and can be called without canSend(); padding
    // and key both grow the packet inside the buffer.
    ENGINE_VERIFY(
        packet + kqwire::cipher_padding(packet) + (first ? SIZE_TCP_KEY : 0) <= static_cast<std::size_t>(bufferSize));

    if (first) {
        // Both directions start from the same key and then run on separately.
        std::uint32_t key = kqwire::initial_key(*m_pTables, m_TimeSource());
        m_SendCipher.key = key;
        m_RecvCipher.key = key;
    }
    kqwire::encipher_packet(*m_pTables, m_SendCipher, buffer, packet);

    // An enciphered first packet of 20 bytes with a 4-byte key: the 12 bytes at offset 8 move to
    // 12, the key fills 8 to 11, and the size becomes 24. The ranges overlap, hence memmove.
    if (first) {
        // The key travels plain between the header and the enciphered rest.
        std::memmove(buffer + SIZE_TCP_HEAD + SIZE_TCP_KEY, buffer + SIZE_TCP_HEAD, packet - SIZE_TCP_HEAD);
        // Read from the receive cipher, which still holds the initial key; the send cipher has
        // just been through encipher_packet and may have moved on.
        kqwire::write_u32le(buffer + SIZE_TCP_HEAD, m_RecvCipher.key);
        packet += SIZE_TCP_KEY;
        // The receiver cuts the stream by this field, so it must count the key as well.
        kqwire::write_u16le(buffer + 2, static_cast<std::uint16_t>(packet));
    }
    ++m_dwSendPacketCount;
    return static_cast<int>(packet);
}

// Works on the running receive state, so a packet must be deciphered once and in arrival order.
int CSocketEngine::CrevasseBuffer(std::uint8_t* buffer, int size)
{
    return kqwire::decipher_packet(*m_pTables, m_RecvCipher, buffer, static_cast<std::size_t>(size)) ? size : 0;
}

void CSocketEngine::onSocketLink()
{
    // Validation would send its exchange here; the system never switches it on.
    if (m_pSocketEngineSink)
        m_pSocketEngineSink->onEventTCPSocketLink();
}

void CSocketEngine::onSocketShut()
{
    if (m_pSocketEngineSink)
        m_pSocketEngineSink->onEventTCPSocketShut();
}

void CSocketEngine::onSocketTimeOut()
{
    // A timeout reaches the sink as error code 0, on the same path as other connection errors.
    if (m_pSocketEngineSink)
        m_pSocketEngineSink->onEventTCPSocketError(0);
}

void CSocketEngine::onSocketError(int code)
{
    if (m_pSocketEngineSink)
        m_pSocketEngineSink->onEventTCPSocketError(code);
}

void CSocketEngine::onSocketData(void* data, int size)
{
    if (data == nullptr || size <= 0)
        return;
    // A copy of the pointer, so the flag can still be read after a handler has destroyed the
    // engine.
    std::shared_ptr<bool> alive = m_pAlive;
    const std::uint32_t generation = m_dwGeneration;
    const auto* bytes = static_cast<const std::uint8_t*>(data);

    // Borrow the reusable stores; a nested read (a handler pumping) then simply uses fresh ones.
    std::vector<KeptMessage> kept;
    std::vector<std::uint8_t> payloads;
    kept.swap(m_KeptSpare);
    payloads.swap(m_PayloadSpare);

    int left = size;
    while (left > 0) {
        kept.clear();
        payloads.clear();
        int cut = 0;
        if (m_nRecvSize == 0) {
            // Nothing held over: cut straight from the read and keep only its incomplete tail,
            // which is always shorter than one packet.
            cut = cutPackets(bytes, left, kept, payloads);
            if (cut >= 0) {
                int tail = left - cut;
                ENGINE_VERIFY(tail < SIZE_TCP_BUFFER);
                std::memcpy(m_cbRecvBuffer.data(), bytes + cut, static_cast<std::size_t>(tail));
                // Settled before deliver() runs: a handler that disconnects resets this count, and
                // nothing here may overwrite it afterwards.
                m_nRecvSize = tail;
            }
            left = 0;
        } else {
            // Complete the held-over bytes. A read may exceed what the area holds beside them;
            // feed it in pieces. Cutting always leaves fewer than SOCKET_TCP_PACKET bytes held,
            // so each piece is large.
            int piece = std::min(left, SIZE_TCP_BUFFER - 1 - m_nRecvSize);
            // At most 16383 bytes are held over, so the smallest full piece is 20480 - 1 - 16383 =
            // 4096 bytes.
            ENGINE_VERIFY(piece > 0);
            std::memcpy(m_cbRecvBuffer.data() + m_nRecvSize, bytes, static_cast<std::size_t>(piece));
            m_nRecvSize += piece;
            bytes += piece;
            left -= piece;
            cut = cutPackets(m_cbRecvBuffer.data(), m_nRecvSize, kept, payloads);
            // Zero means the packet is still incomplete and the bytes stay; after -1 the reset has
            // already emptied the area.
            if (cut > 0) {
                m_nRecvSize -= cut;
                if (m_nRecvSize > 0)
                    std::memmove(
                        m_cbRecvBuffer.data(), m_cbRecvBuffer.data() + cut, static_cast<std::size_t>(m_nRecvSize));
            }
        }
        // Also runs after a bad packet: the good ones cut ahead of it in this pass are still
        // delivered.
        if (!deliver(kept, payloads))
            return; // the engine is gone
        // If a handler has already connected again, the rest of this read must not be fed into the
        // new stream.
        if (cut < 0 || generation != m_dwGeneration)
            break; // the connection these bytes belonged to has ended
    }

    // Clearing keeps the capacity, which is what makes handing the stores back worthwhile.
    if (*alive) {
        kept.clear();
        payloads.clear();
        m_KeptSpare.swap(kept);
        m_PayloadSpare.swap(payloads);
    }
}

int CSocketEngine::cutPackets(
    const std::uint8_t* bytes, int size, std::vector<KeptMessage>& kept, std::vector<std::uint8_t>& payloads)
{
    int position = 0;
    while (size - position >= SIZE_TCP_HEAD) {
        const std::uint8_t* head = bytes + position;
        int packet_size = kqwire::read_u16le(head + 2);
        // Kind and size are read before deciphering. The lower bound also keeps the loop moving,
        // as a size of 0 would not advance the position; the upper one ensures that a packet being
        // completed fits the receive area.
        if (head[0] != DK_MAPPED || packet_size < SIZE_TCP_HEAD || packet_size > SOCKET_TCP_PACKET) {
            engine::log_format(engine::LogLevel::Error, "NET: bad packet header (kind %u, size %d), dropping the link",
                head[0], packet_size);
            disconnect(); // forgets the held-over bytes; the sink sees the shut
            return -1;
        }
        // With 30 bytes holding a packet of 20 and the start of one of 16, the result is 20 and
        // the caller holds over 10.
        if (size - position < packet_size)
            break;

        // Deciphered where the payload is kept, in an area with the spare bytes of the last word
        // (they stay behind it in the store).
        ++m_dwRecvPacketCount;
        const std::size_t at = payloads.size();
        payloads.insert(payloads.end(), head, head + packet_size);
        payloads.resize(at + static_cast<std::size_t>(packet_size) + kqwire::kCipherSpare);
        if (CrevasseBuffer(payloads.data() + at, packet_size) == 0) {
            engine::log_error("NET: packet check failed, dropping the link");
            disconnect();
            return -1;
        }
        KeptMessage message {};
        // The commands are taken from the deciphered copy, not from the incoming bytes.
        message.mainCmd = kqwire::read_u16le(payloads.data() + at + 4);
        message.subCmd = kqwire::read_u16le(payloads.data() + at + 6);
        // An offset rather than a pointer, because the store may move as later packets are
        // appended.
        message.offset = at + SIZE_TCP_HEAD;
        message.size = packet_size - SIZE_TCP_HEAD;
        kept.push_back(message);
        position += packet_size;
    }
    return position;
}

bool CSocketEngine::deliver(const std::vector<KeptMessage>& kept, std::vector<std::uint8_t>& payloads)
{
    std::shared_ptr<bool> alive = m_pAlive;
    for (const KeptMessage& message : kept) {
        void* payload = message.size > 0 ? payloads.data() + message.offset : nullptr;
        if (message.mainCmd == MDM_KN_COMMAND && message.subCmd == SUB_KN_DETECT_SOCKET) {
            // The probe is answered with its own payload and not passed on as a message; the sink
            // gets a heart tick instead.
            send(MDM_KN_COMMAND, SUB_KN_DETECT_SOCKET, payload, message.size);
            if (m_pSocketEngineSink)
                m_pSocketEngineSink->onEventTCPHeartTick();
        } else {
            engine::log_format(engine::LogLevel::Debug, "REV- --main command---- %d -- Sub Command ----%d---",
                message.mainCmd, message.subCmd);
            if (m_pSocketEngineSink
                && !m_pSocketEngineSink->onEventTCPSocketRead(message.mainCmd, message.subCmd, payload, message.size)) {
                // Must come before any member is touched: a handler may destroy the engine and
                // still return false.
                if (!*alive)
                    return false;
                FV_ASSERT_FAILED("");
                disconnect();
                return true; // the rest of this read is dropped with the link
            }
        }
        if (!*alive)
            return false;
    }
    return true;
}
