#pragma once
// The packet cipher shared by the client's socket engine and the reference servers.
//
// A packet is framed as TCP_Head + payload. On the wire bytes 0-3 of the header are plain and
// everything from byte 4 on is enciphered in two layers: each byte goes through a rotating
// byte map (the map offset moves on by the map step after every byte), then each 32-bit
// little-endian word is XORed with a running key that is re-derived from every enciphered word.
// Each direction of a connection has its own map offset and key (CipherStream); both restart
// from 0 on every connection. The client chooses the initial key and sends it once, plain,
// behind the header of its first packet; both directions then start from it.
//
// The functions work in place on a caller's area that must hold the packet plus 3 spare bytes:
// the last word of a packet whose length is not 4 + a multiple of 4 is padded up to a whole word.

#include <array>
#include <cstddef>
#include <cstdint>

namespace kqwire {

struct CipherTables {
    std::array<std::uint8_t, 256> send_map {}; // a permutation of 0..255
    std::array<std::uint8_t, 256> recv_map {}; // its inverse
    std::uint8_t map_step { 0 };
    std::uint32_t seed_multiplier { 0 };
    std::uint32_t seed_addend { 0 };
    std::uint32_t key_mask { 0 };

    bool operator==(const CipherTables&) const = default;
};

// One direction of one connection.
struct CipherStream {
    std::uint8_t map_offset { 0 };
    std::uint32_t key { 0 };
};

// Spare bytes a work area needs behind the packet (padding of the last word).
inline constexpr std::size_t kCipherSpare = 3;

// Zero-padding that completes the last word: (4 - (n - 4) mod 4) mod 4.
constexpr std::size_t cipher_padding(std::size_t packet_size)
{
    return (4 - (packet_size - 4) % 4) % 4;
}

std::uint16_t seed_rand_map(const CipherTables& tables, std::uint16_t seed);
// The key that follows the (enciphered) word w.
std::uint32_t derive_key(const CipherTables& tables, std::uint32_t word);
// The client's initial key for a connection opened at `seconds` since the epoch.
std::uint32_t initial_key(const CipherTables& tables, std::uint32_t seconds);

std::uint8_t map_send_byte(const CipherTables& tables, CipherStream& stream, std::uint8_t plain);
std::uint8_t map_recv_byte(const CipherTables& tables, CipherStream& stream, std::uint8_t mapped);

// Enciphers a packet of `packet_size` bytes (header included; bytes 4-7 hold the commands, the
// payload follows) in place and writes the plain header bytes 0-3 (kind, check byte, size).
// `area` must hold packet_size + kCipherSpare bytes. The key bytes of a first packet are not
// part of this; the caller inserts them afterwards.
void encipher_packet(const CipherTables& tables, CipherStream& stream, std::uint8_t* area, std::size_t packet_size);

// Deciphers bytes 4..packet_size-1 in place. `area` must hold packet_size + kCipherSpare bytes
// and bytes 0-3 the received header. Returns false when the check byte does not match.
bool decipher_packet(const CipherTables& tables, CipherStream& stream, std::uint8_t* area, std::size_t packet_size);

inline std::uint16_t read_u16le(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t read_u32le(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8)
        | (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void write_u16le(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void write_u32le(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

} // namespace kqwire
