// The packet cipher against the format in its plainest form, written here byte by byte and word
// by word as the protocol describes it, on seeded random packets of every padding and length up
// to the largest packet, with the deployment's tables and with random ones.

#include "GameLib/Kernel/network/CipherConfig.h"
#include "GameLib/Kernel/network/TCPHead.h"
#include "GameLib/Kernel/network/WireCipher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

namespace {

using namespace kqwire;
using Bytes = std::vector<std::uint8_t>;

struct Reference {
    const CipherTables& tables;

    std::uint32_t seed_map(std::uint32_t half) const
    {
        return ((half * tables.seed_multiplier + tables.seed_addend) & 0xFFFFFFFFu) >> 16;
    }
    std::uint32_t derive(std::uint32_t word) const
    {
        return (seed_map(word & 0xFFFF) | (seed_map(word >> 16) << 16)) ^ tables.key_mask;
    }
    static std::uint32_t word_at(const Bytes& bytes, std::size_t i)
    {
        return bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (static_cast<std::uint32_t>(bytes[i + 3]) << 24);
    }
    static void put_word(Bytes& bytes, std::size_t i, std::uint32_t word)
    {
        for (std::size_t j = 0; j < 4; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }

    // `packet` holds the commands at 4-7 and the payload; returns what goes on the wire.
    Bytes encipher(CipherStream& stream, Bytes packet) const
    {
        const std::size_t n = packet.size();
        unsigned sum = 0;
        for (std::size_t i = 4; i < n; ++i) {
            sum += packet[i];
            packet[i] = tables.send_map[(packet[i] + stream.map_offset) % 256];
            stream.map_offset = static_cast<std::uint8_t>((stream.map_offset + tables.map_step) % 256);
        }
        packet[0] = DK_MAPPED;
        packet[1] = static_cast<std::uint8_t>((256 - sum % 256) % 256);
        packet[2] = static_cast<std::uint8_t>(n % 256);
        packet[3] = static_cast<std::uint8_t>(n / 256);
        while ((packet.size() - 4) % 4 != 0)
            packet.push_back(0);
        for (std::size_t i = 4; i < packet.size(); i += 4) {
            std::uint32_t enciphered = word_at(packet, i) ^ stream.key;
            put_word(packet, i, enciphered);
            stream.key = derive(enciphered);
        }
        packet.resize(n);
        return packet;
    }

    // Returns the plain packet, or nothing when the check byte fails.
    std::optional<Bytes> decipher(CipherStream& stream, Bytes wire) const
    {
        const std::size_t n = wire.size();
        for (std::size_t i = 4; i < n; i += 4) {
            // The bytes missing from the last word are the sender's zero padding, enciphered
            // with the key of that word.
            for (std::size_t j = n; j < i + 4; ++j)
                wire.push_back(static_cast<std::uint8_t>(stream.key >> (8 * (j - i))));
            std::uint32_t received = word_at(wire, i);
            put_word(wire, i, received ^ stream.key);
            stream.key = derive(received);
        }
        wire.resize(n);
        unsigned sum = wire[1];
        for (std::size_t i = 4; i < n; ++i) {
            wire[i] = static_cast<std::uint8_t>((tables.recv_map[wire[i]] + 256 - stream.map_offset) % 256);
            stream.map_offset = static_cast<std::uint8_t>((stream.map_offset + tables.map_step) % 256);
            sum += wire[i];
        }
        if (sum % 256 != 0)
            return std::nullopt;
        return wire;
    }
};

CipherTables random_tables(std::mt19937& random)
{
    std::array<std::uint8_t, 256> send_map {};
    std::iota(send_map.begin(), send_map.end(), 0);
    std::shuffle(send_map.begin(), send_map.end(), random);
    auto made = make_cipher_tables(send_map, static_cast<std::uint8_t>(random()), random(), random(), random());
    EXPECT_FALSE(made.is_error());
    return made.release_value();
}

void expect_same_streams(const CipherStream& fast, const CipherStream& reference, std::size_t n)
{
    EXPECT_EQ(fast.map_offset, reference.map_offset) << "packet of " << n;
    EXPECT_EQ(fast.key, reference.key) << "packet of " << n;
}

// One connection's worth of packets in each direction: every size from an empty body to the
// largest packet in steps of `step` (a prime above 2, so all four paddings of the last word come
// round), the state running on from packet to packet as on a real connection.
void check_against_reference(const CipherTables& tables, std::uint32_t seed, std::size_t step)
{
    std::mt19937 random(seed);
    const Reference reference { tables };
    std::vector<std::size_t> sizes { 4, 8 };
    for (std::size_t n = 5; n <= static_cast<std::size_t>(SOCKET_TCP_PACKET); n += step)
        sizes.push_back(n);
    sizes.push_back(SOCKET_TCP_PACKET);

    CipherStream up { static_cast<std::uint8_t>(random()), static_cast<std::uint32_t>(random()) };
    CipherStream up_reference = up;
    CipherStream down = up;
    CipherStream down_reference = up;
    for (std::size_t n : sizes) {
        Bytes plain(n);
        for (std::size_t i = 4; i < n; ++i)
            plain[i] = static_cast<std::uint8_t>(random());

        Bytes area(n + kCipherSpare, 0xEE);
        std::copy(plain.begin(), plain.end(), area.begin());
        encipher_packet(tables, up, area.data(), n);
        const Bytes wire = reference.encipher(up_reference, plain);
        ASSERT_TRUE(std::equal(wire.begin(), wire.end(), area.begin())) << "encipher, packet of " << n;
        expect_same_streams(up, up_reference, n);

        // A flipped bit: both give the same verdict (a failed check, but for a 1 in 256 chance)
        // and the same state. The connection's own streams go on with the packet as sent.
        if (n > 4 && n % 3 == 0) {
            Bytes flipped = wire;
            flipped[4 + random() % (n - 4)] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            CipherStream fast = down;
            CipherStream slow = down_reference;
            area.assign(n + kCipherSpare, 0xEE);
            std::copy(flipped.begin(), flipped.end(), area.begin());
            EXPECT_EQ(decipher_packet(tables, fast, area.data(), n), reference.decipher(slow, flipped).has_value())
                << "flipped packet of " << n;
            expect_same_streams(fast, slow, n);
        }

        area.assign(n + kCipherSpare, 0xEE);
        std::copy(wire.begin(), wire.end(), area.begin());
        ASSERT_TRUE(decipher_packet(tables, down, area.data(), n)) << "packet of " << n;
        const std::optional<Bytes> expected = reference.decipher(down_reference, wire);
        ASSERT_TRUE(expected.has_value()) << "packet of " << n;
        ASSERT_TRUE(std::equal(plain.begin() + 4, plain.end(), area.begin() + 4)) << "decipher, packet of " << n;
        ASSERT_TRUE(std::equal(plain.begin() + 4, plain.end(), expected->begin() + 4)) << "reference, packet of " << n;
        expect_same_streams(down, down_reference, n);
    }
}

TEST(WireCipherReference, fast_path_matches_the_plain_formulation_with_the_deployment_tables)
{
    check_against_reference(cipher_tables(), 20261226, 7);
}

TEST(WireCipherReference, fast_path_matches_the_plain_formulation_with_random_tables)
{
    std::mt19937 random(7);
    // Other steps, multipliers and masks; fewer sizes, the lengths are covered above.
    for (std::uint32_t round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        check_against_reference(random_tables(random), round, 61);
    }
}

} // namespace
