#pragma once
// ISocketEngine over one CSocket: framing and cipher only (what the messages mean belongs to the
// sink).
//
// Receiving never drops a healthy stream because of how the bytes were split into reads: each
// read is fed to the cutter in pieces that fit the 20480-byte area. Only a packet that can never
// be valid (a kind other than 2, a declared size below 8 or above 16384, a failed check byte)
// drops the link.

#include "GameLib/Kernel/network/CSocket.h"
#include "GameLib/Kernel/network/ISocketEngine.h"
#include "GameLib/Kernel/network/TCPHead.h"
#include "GameLib/Kernel/network/WireCipher.h"

#include "engine/core/Ref.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CSocketEngine final : public ISocketEngine, public ISocketSink {
public:
    // Seconds since the epoch; seeds the initial key of each connection.
    using TimeSource = std::function<std::uint32_t()>;

    CSocketEngine();
    ~CSocketEngine() override;
    CSocketEngine(const CSocketEngine&) = delete;
    CSocketEngine& operator=(const CSocketEngine&) = delete;

    void setSocketEngineSink(ISocketEngineSink* sink) override { m_pSocketEngineSink = sink; }
    bool connect(const char* url, int port) override;
    bool disconnect() override;
    bool send(int mainCmd, int subCmd, void* data, int size) override;
    bool isAlive() override;
    void setTCPValidate(bool validate) override { m_bValidate = validate; }

    void onSocketLink() override;
    void onSocketShut() override;
    void onSocketTimeOut() override;
    void onSocketError(int code) override;
    void onSocketData(void* data, int size) override;

    // Whether a payload of `size` bytes fits the next packet (header, the key bytes of a first
    // packet and the padding of the last word included).
    bool canSend(int size) const;
    void setTimeSource(TimeSource source) { m_TimeSource = std::move(source); }
    void setSoTimeout(float seconds) { m_pSocket->setSoTimeout(seconds); }
    int getHeldOverCount() const { return m_nRecvSize; }
    std::uint32_t getSendPacketCount() const { return m_dwSendPacketCount; }
    std::uint32_t getRecvPacketCount() const { return m_dwRecvPacketCount; }

    // Enciphers the packet of `size` bytes in `buffer` (capacity `bufferSize`), inserting the key
    // bytes into a first packet; returns the size to send.
    int EncryptBuffer(std::uint8_t* buffer, int size, int bufferSize);
    // Deciphers one received packet in an area with kCipherSpare spare bytes; `size`, or 0 when
    // its check byte fails.
    int CrevasseBuffer(std::uint8_t* buffer, int size);

private:
    struct KeptMessage {
        std::uint16_t mainCmd;
        std::uint16_t subCmd;
        std::size_t offset; // of the payload in the payload store (the header is before it)
        int size;
    };

    void resetConnectionState();
    // Cuts the whole packets at the front of `bytes` and deciphers them into the payload store;
    // the bytes they took, or -1 when the stream was bad and the link dropped.
    int cutPackets(
        const std::uint8_t* bytes, int size, std::vector<KeptMessage>& kept, std::vector<std::uint8_t>& payloads);
    // False when the engine was destroyed meanwhile.
    bool deliver(const std::vector<KeptMessage>& kept, std::vector<std::uint8_t>& payloads);

    ISocketEngineSink* m_pSocketEngineSink { nullptr };
    engine::RefPtr<CSocket> m_pSocket;
    bool m_bValidate { false };
    std::vector<std::uint8_t> m_cbRecvBuffer; // held-over bytes, SIZE_TCP_BUFFER
    int m_nRecvSize { 0 };
    kqwire::CipherStream m_SendCipher; // send map offset and key
    kqwire::CipherStream m_RecvCipher; // receive map offset and key
    std::uint32_t m_dwSendPacketCount { 0 };
    std::uint32_t m_dwRecvPacketCount { 0 };

    const kqwire::CipherTables* m_pTables;
    TimeSource m_TimeSource;
    // Changes with every reset, so a read can tell that a handler ended its connection.
    std::uint32_t m_dwGeneration { 0 };
    // Cleared by the destructor; a read checks it after every sink call.
    std::shared_ptr<bool> m_pAlive;
    std::array<std::uint8_t, SOCKET_TCP_PACKET + kqwire::kCipherSpare> m_cbSendArea {};
    // Reused between reads so that steady traffic does not allocate.
    std::vector<KeptMessage> m_KeptSpare;
    std::vector<std::uint8_t> m_PayloadSpare;
};
