#pragma once
// The 8-byte header of every packet between the client and its servers, and the transport's
// size limits. Packed, little-endian (every peer of the protocol is).

#include <cstdint>

// Receive side: unprocessed bytes held at most.
inline constexpr int SIZE_TCP_BUFFER = 20480;
// A whole packet, header included (and the key bytes of a client's first packet).
inline constexpr int SOCKET_TCP_PACKET = 16384;
inline constexpr int SIZE_TCP_HEAD = 8;
// The initial cipher key carried plain behind the header of a client's first packet.
inline constexpr int SIZE_TCP_KEY = 4;
// Largest payload of a received packet.
inline constexpr int SOCKET_TCP_PAYLOAD = SOCKET_TCP_PACKET - SIZE_TCP_HEAD;
// The only data kind on the wire.
inline constexpr std::uint8_t DK_MAPPED = 2;

// The heartbeat: the server sends it, the client answers with the same payload.
inline constexpr int MDM_KN_COMMAND = 0;
inline constexpr int SUB_KN_DETECT_SOCKET = 1;

#pragma pack(push, 1)
struct TCP_Info {
    std::uint8_t dataKind;     // always DK_MAPPED
    std::uint8_t checkCode;    // plain bytes from offset 4 plus this sum to 0 (mod 256)
    std::uint16_t wPacketSize; // whole packet, header included
};

struct TCP_Command {
    std::uint16_t mainCmd;
    std::uint16_t subCmd;
};

struct TCP_Head {
    TCP_Info TCPInfo;
    TCP_Command TCPCommand;
};
#pragma pack(pop)

static_assert(sizeof(TCP_Head) == SIZE_TCP_HEAD);
