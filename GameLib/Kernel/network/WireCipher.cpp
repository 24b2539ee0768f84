#include "GameLib/Kernel/network/WireCipher.h"

#include "GameLib/Kernel/network/TCPHead.h"

namespace kqwire {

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
    std::size_t padding = cipher_padding(packet_size);
    for (std::size_t i = 0; i < padding; ++i)
        area[packet_size + i] = 0;

    std::uint8_t sum = 0;
    for (std::size_t i = 4; i < packet_size; ++i) {
        sum = static_cast<std::uint8_t>(sum + area[i]);
        area[i] = map_send_byte(tables, stream, area[i]);
    }
    area[0] = DK_MAPPED;
    area[1] = static_cast<std::uint8_t>(-sum);
    write_u16le(area + 2, static_cast<std::uint16_t>(packet_size));

    std::uint32_t key = stream.key;
    for (std::size_t i = 4; i < packet_size + padding; i += 4) {
        std::uint32_t word = read_u32le(area + i) ^ key;
        write_u32le(area + i, word);
        key = derive_key(tables, word);
    }
    stream.key = key;
}

bool decipher_packet(const CipherTables& tables, CipherStream& stream, std::uint8_t* area, std::size_t packet_size)
{
    std::size_t padding = cipher_padding(packet_size);
    std::uint32_t key = stream.key;
    for (std::size_t i = 4; i < packet_size + padding; i += 4) {
        if (i + 4 > packet_size) {
            // The sender's zero padding became the key bytes in the same positions.
            for (std::size_t j = packet_size; j < i + 4; ++j)
                area[j] = static_cast<std::uint8_t>(key >> (8 * (j - i)));
        }
        std::uint32_t received = read_u32le(area + i);
        std::uint32_t next = derive_key(tables, received);
        write_u32le(area + i, received ^ key);
        key = next;
    }
    stream.key = key;

    std::uint8_t sum = area[1];
    for (std::size_t i = 4; i < packet_size; ++i) {
        area[i] = map_recv_byte(tables, stream, area[i]);
        sum = static_cast<std::uint8_t>(sum + area[i]);
    }
    return sum == 0;
}

} // namespace kqwire
