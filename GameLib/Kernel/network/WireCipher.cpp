#include "GameLib/Kernel/network/WireCipher.h"

#include "GameLib/Kernel/network/TCPHead.h"


// The packet functions do both layers in one pass over the words. What bounds their speed:
// - Enciphering is serial: each key comes from the previous enciphered word. The two 16-bit
//   halves of the key depend only on the same halves of that word (XOR works per bit and each
//   half of derive_key reads one half), so they form two independent chains of multiply, add and
//   shift that the processor runs side by side. The key mask is folded into the mapped bytes,
//   off the chain.
// - Deciphering is not serial at all: every key comes from a received word.
// - The check sum runs in 16 byte lanes that compilers turn into vector additions; the byte
//   map has no branches, and nothing is allocated.

namespace kqwire {

namespace {

// Sum of the bytes modulo 256.
std::uint8_t byte_sum(const std::uint8_t* bytes, std::size_t count)
{
    constexpr std::size_t kLanes = 16;
    std::uint8_t lanes[kLanes] = {};
    std::size_t i = 0;
    for (; i + kLanes <= count; i += kLanes) {
        for (std::size_t j = 0; j < kLanes; ++j)
            lanes[j] = static_cast<std::uint8_t>(lanes[j] + bytes[i + j]);
    }
    std::uint8_t sum = 0;
    for (std::uint8_t lane : lanes)
        sum = static_cast<std::uint8_t>(sum + lane);
    for (; i < count; ++i)
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
    return sum;
}

// One half of derive_key before the key mask: the seed map of a 16-bit half word.
inline std::uint32_t key_half(std::uint32_t half, std::uint32_t multiplier, std::uint32_t addend)
{
    return (half * multiplier + addend) >> 16;
}

// The bytes from byte 4 on, that the cipher covers; none for a packet shorter than its header.
inline std::size_t body_size(std::size_t packet_size)
{
    return packet_size > 4 ? packet_size - 4 : 0;
}

} // namespace

std::uint16_t seed_rand_map(const CipherTables& tables, std::uint16_t seed)
{
    std::uint32_t hold = static_cast<std::uint32_t>(seed) * tables.seed_multiplier + tables.seed_addend;
    return static_cast<std::uint16_t>(hold >> 16);
}

std::uint32_t derive_key(const CipherTables& tables, std::uint32_t word)
{
    std::uint32_t low = seed_rand_map(tables, static_cast<std::uint16_t>(word & 0xFFFF));
    std::uint32_t high = seed_rand_map(tables, static_cast<std::uint16_t>(word >> 16));
    return (low | (high << 16)) ^ tables.key_mask;
}

std::uint32_t initial_key(const CipherTables& tables, std::uint32_t seconds)
{
    std::uint32_t low = seed_rand_map(tables, static_cast<std::uint16_t>(seconds & 0xFFFF));
    // NOTE: the high half is seeded from the high bits of the 16-bit low half, always 0. Weak,
    // but it is what every peer of the protocol computes.
    std::uint32_t high = seed_rand_map(tables, static_cast<std::uint16_t>(low >> 16));
    return (low | (high << 16)) ^ tables.key_mask;
}

std::uint8_t map_send_byte(const CipherTables& tables, CipherStream& stream, std::uint8_t plain)
{
    std::uint8_t mapped = tables.send_map[static_cast<std::uint8_t>(plain + stream.map_offset)];
    stream.map_offset = static_cast<std::uint8_t>(stream.map_offset + tables.map_step);
    return mapped;
}

std::uint8_t map_recv_byte(const CipherTables& tables, CipherStream& stream, std::uint8_t mapped)
{
    std::uint8_t plain = static_cast<std::uint8_t>(tables.recv_map[mapped] - stream.map_offset);
    stream.map_offset = static_cast<std::uint8_t>(stream.map_offset + tables.map_step);
    return plain;
}

void encipher_packet(const CipherTables& tables, CipherStream& stream, std::uint8_t* area, std::size_t packet_size)
{
    // Locals throughout: `area` may alias anything, so every store to it would otherwise make
    // the compiler reload the tables' constants and the stream.
    const std::size_t padding = cipher_padding(packet_size);
    for (std::size_t i = 0; i < padding; ++i)
        area[packet_size + i] = 0;
    const std::size_t body = body_size(packet_size);
    const std::uint8_t sum = byte_sum(area + 4, body);

    const std::uint8_t* map = tables.send_map.data();
    const std::uint32_t multiplier = tables.seed_multiplier;
    const std::uint32_t addend = tables.seed_addend;
    const std::uint32_t mask_low = tables.key_mask & 0xFFFF;
    const std::uint32_t mask_high = tables.key_mask >> 16;
    const auto step1 = tables.map_step;
    const auto step2 = static_cast<std::uint8_t>(2 * step1);
    const auto step3 = static_cast<std::uint8_t>(3 * step1);
    const auto step4 = static_cast<std::uint8_t>(4 * step1);
    std::uint8_t offset = stream.map_offset;
    // The key halves without the mask, which each mapped half word takes on instead.
    std::uint32_t key_low = (stream.key & 0xFFFF) ^ mask_low;
    std::uint32_t key_high = (stream.key >> 16) ^ mask_high;

    std::uint8_t* word = area + 4;
    std::uint8_t* const full_end = word + (body & ~std::size_t { 3 });
    for (; word != full_end; word += 4) {
        std::uint32_t mapped_low = map[static_cast<std::uint8_t>(word[0] + offset)]
            | (static_cast<std::uint32_t>(map[static_cast<std::uint8_t>(word[1] + offset + step1)]) << 8);
        std::uint32_t mapped_high = map[static_cast<std::uint8_t>(word[2] + offset + step2)]
            | (static_cast<std::uint32_t>(map[static_cast<std::uint8_t>(word[3] + offset + step3)]) << 8);
        offset = static_cast<std::uint8_t>(offset + step4);
        std::uint32_t low = mapped_low ^ mask_low ^ key_low;
        std::uint32_t high = mapped_high ^ mask_high ^ key_high;
        write_u32le(word, low | (high << 16));
        key_low = key_half(low, multiplier, addend);
        key_high = key_half(high, multiplier, addend);
    }
    if (const std::size_t rest = body % 4; rest != 0) {
        // The zero padding is not mapped: only the packet's own bytes are.
        std::uint32_t mapped = 0;
        for (std::size_t j = 0; j < rest; ++j) {
            mapped |= static_cast<std::uint32_t>(map[static_cast<std::uint8_t>(word[j] + offset)]) << (8 * j);
            offset = static_cast<std::uint8_t>(offset + step1);
        }
        std::uint32_t low = (mapped & 0xFFFF) ^ mask_low ^ key_low;
        std::uint32_t high = (mapped >> 16) ^ mask_high ^ key_high;
        write_u32le(word, low | (high << 16));
        key_low = key_half(low, multiplier, addend);
        key_high = key_half(high, multiplier, addend);
    }
    stream.map_offset = offset;
    stream.key = (key_low ^ mask_low) | ((key_high ^ mask_high) << 16);

    area[0] = DK_MAPPED;
    area[1] = static_cast<std::uint8_t>(-sum);
    write_u16le(area + 2, static_cast<std::uint16_t>(packet_size));
}

bool decipher_packet(const CipherTables& tables, CipherStream& stream, std::uint8_t* area, std::size_t packet_size)
{
    const std::size_t body = body_size(packet_size);
    const std::uint8_t* map = tables.recv_map.data();
    const std::uint32_t multiplier = tables.seed_multiplier;
    const std::uint32_t addend = tables.seed_addend;
    const std::uint32_t mask = tables.key_mask;
    const auto step1 = tables.map_step;
    const auto step2 = static_cast<std::uint8_t>(2 * step1);
    const auto step3 = static_cast<std::uint8_t>(3 * step1);
    const auto step4 = static_cast<std::uint8_t>(4 * step1);
    std::uint8_t offset = stream.map_offset;
    std::uint32_t key = stream.key;
    auto next_key = [&](std::uint32_t received) {
        return (key_half(received & 0xFFFF, multiplier, addend) | (key_half(received >> 16, multiplier, addend) << 16))
            ^ mask;
    };

    std::uint8_t* word = area + 4;
    std::uint8_t* const full_end = word + (body & ~std::size_t { 3 });
    for (; word != full_end; word += 4) {
        std::uint32_t received = read_u32le(word);
        std::uint32_t mapped = received ^ key;
        key = next_key(received);
        word[0] = static_cast<std::uint8_t>(map[mapped & 0xFF] - offset);
        word[1] = static_cast<std::uint8_t>(map[(mapped >> 8) & 0xFF] - offset - step1);
        word[2] = static_cast<std::uint8_t>(map[(mapped >> 16) & 0xFF] - offset - step2);
        word[3] = static_cast<std::uint8_t>(map[mapped >> 24] - offset - step3);
        offset = static_cast<std::uint8_t>(offset + step4);
    }
    if (const std::size_t rest = body % 4; rest != 0) {
        // The sender's zero padding became the key bytes in the same positions; they come out
        // as zeros again.
        std::uint32_t received = key & ~(0xFFFFFFFFu >> (8 * (4 - rest)));
        for (std::size_t j = 0; j < rest; ++j)
            received |= static_cast<std::uint32_t>(word[j]) << (8 * j);
        std::uint32_t mapped = received ^ key;
        key = next_key(received);
        write_u32le(word, mapped);
        for (std::size_t j = 0; j < rest; ++j) {
            word[j] = static_cast<std::uint8_t>(map[word[j]] - offset);
            offset = static_cast<std::uint8_t>(offset + step1);
        }
    }
    stream.map_offset = offset;
    stream.key = key;
    return static_cast<std::uint8_t>(area[1] + byte_sum(area + 4, body)) == 0;
}

} // namespace kqwire
