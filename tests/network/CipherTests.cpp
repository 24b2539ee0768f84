// The wire cipher against fixed byte vectors made by an independent implementation
// (cipher_vectors.py), and the cipher constants file against the built-in tables.

#include "GameLib/Kernel/network/CipherConfig.h"
#include "GameLib/Kernel/network/TCPHead.h"
#include "GameLib/Kernel/network/WireCipher.h"
#include "server/core/Framing.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

#include "tests/network/CipherVectors.inc"

using namespace kqwire;

// Holds the wire cipher, the server's framing and the constants file to fixed expected bytes and
// tables. The config cases parse the committed JSON and damaged copies of it. The cipher cases run
// packets through a CipherStream whose map offset and key move on with each packet, so packets
// must be processed in the order in which the vectors were made. The framing case feeds the same
// client bytes to the server's reader and compares its answer with the server vector.
std::string committed_cipher_json()
{
    std::ifstream file(std::string(KQ_SOURCE_DIR) + "/config/cipher.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Builds a packet as the client sends it: four header bytes left for encipher_packet, the commands
// at 4 and 6, the payload from 8. The key argument matters only when `first` is set.
std::vector<std::uint8_t> client_encipher(CipherStream& stream, std::uint16_t main, std::uint16_t sub,
                                          const std::string& payload, bool first, std::uint32_t key)
{
    std::vector<std::uint8_t> area(8 + payload.size() + SIZE_TCP_KEY + kCipherSpare);
    write_u16le(area.data() + 4, main);
    write_u16le(area.data() + 6, sub);
    std::copy(payload.begin(), payload.end(), area.begin() + 8);
    std::size_t n = 8 + payload.size();
    encipher_packet(cipher_tables(), stream, area.data(), n);
    // The key goes in after enciphering, so it travels in plain form and neither the cipher nor
    // the check byte covers it. The size field must then be written again: "hello" gives 8 + 5 =
    // 13 bytes, and 17 with the key.
    if (first) {
        area.insert(area.begin() + 8, { 0, 0, 0, 0 });
        write_u32le(area.data() + 8, key);
        n += 4;
        write_u16le(area.data() + 2, static_cast<std::uint16_t>(n));
    }
    area.resize(n);
    return area;
}

TEST(CipherConfig, committed_file_is_a_valid_permutation_equal_to_the_builtin_tables)
{
    auto parsed = parse_cipher_json(committed_cipher_json());
    ASSERT_FALSE(parsed.is_error()) << parsed.error().message;
    EXPECT_TRUE(parsed.value() == builtin_cipher_tables());
    // Getting all 256 values back proves that recv_map undoes send_map and that no byte occurs
    // twice.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(parsed.value().recv_map[parsed.value().send_map[i]], i);
    // The process-wide tables come from the same file.
    EXPECT_TRUE(cipher_tables() == parsed.value());
}

TEST(CipherConfig, malformed_files_are_refused_with_a_reason)
{
    // The damaged copies are cut from this text by searching for exact key strings, so they depend
    // on the file's key order and on there being no space between a comma and the next key.
    std::string good = committed_cipher_json();
    struct Case {
        const char* what;
        std::string json;
    } cases[] = {
        { "not json", "{sendMap" },
        { "short map", R"({"sendMap":[1,2,3],"mapStep":1,"seedMultiplier":1,"seedAddend":1,"keyMask":1})" },
        { "missing key mask", good.substr(0, good.find(",\"keyMask\"")) + "}" },
        { "step too large", good.substr(0, good.find("\"mapStep\":")) + "\"mapStep\":256"
                                + good.substr(good.find(",\"seedMultiplier\"")) },
    };
    for (const auto& c : cases) {
        auto result = parse_cipher_json(c.json);
        EXPECT_TRUE(result.is_error()) << c.what;
    }
    // A repeated byte is no permutation.
    std::string repeated = good;
    std::size_t first_number = repeated.find('[') + 1;
    std::size_t comma = repeated.find(',', first_number);
    std::size_t second_end = repeated.find(',', comma + 1);
    // Writes the first number over the second, so a map starting 12,7 would start 12,12. The
    // length stays right and every entry is still a byte, which leaves the repetition as the
    // reason for refusal.
    repeated.replace(comma + 1, second_end - comma - 1, repeated.substr(first_number, comma - first_number));
    auto result = parse_cipher_json(repeated);
    ASSERT_TRUE(result.is_error());
    EXPECT_NE(result.error().message.find("permutation"), std::string::npos);
}

TEST(WireCipher, client_packets_match_the_reference_bytes)
{
    std::uint32_t key = initial_key(cipher_tables(), kVectorSeconds);
    ASSERT_EQ(key, kVectorKey);
    // One stream serves all three packets; reordering the calls or leaving one out would change
    // the later bytes.
    CipherStream up { 0, key };
    EXPECT_EQ(client_encipher(up, 1, 2, "hello", true, key), kClientFirst);
    // Same content again: different bytes, the map offset and the key have moved on.
    EXPECT_EQ(client_encipher(up, 1, 2, "hello", false, key), kClientSecond);
    // With no payload the packet is its 8 header bytes, and commands with unequal halves would
    // reveal a swapped byte order.
    EXPECT_EQ(client_encipher(up, 0x1234, 0xABCD, "", false, key), kClientEmpty);
}

TEST(WireCipher, reference_server_bytes_decipher_and_a_flipped_byte_fails_the_check)
{
    CipherStream down { 0, kVectorKey };
    std::vector<std::uint8_t> area = kServerFirst;
    area.resize(area.size() + kCipherSpare);
    ASSERT_TRUE(decipher_packet(cipher_tables(), down, area.data(), kServerFirst.size()));
    EXPECT_EQ(read_u16le(area.data() + 4), 3);
    EXPECT_EQ(read_u16le(area.data() + 6), 100);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(area[8 + static_cast<std::size_t>(i)], i);

    // `down` now stands just after the first server packet, where the heartbeat belongs. Each flip
    // works on a copy, so one failed attempt does not shift the state for the next.
    for (std::size_t flip = 4; flip < kServerHeartbeat.size(); ++flip) {
        CipherStream copy = down;
        std::vector<std::uint8_t> bad = kServerHeartbeat;
        bad[flip] ^= 0x01;
        bad.resize(bad.size() + kCipherSpare);
        EXPECT_FALSE(decipher_packet(cipher_tables(), copy, bad.data(), kServerHeartbeat.size())) << "byte " << flip;
    }
}

TEST(WireCipher, server_framing_reads_the_client_key_and_answers_with_reference_bytes)
{
    kqsrv::SessionCipher cipher;
    kqsrv::FrameReader reader;
    std::vector<std::vector<std::uint8_t>> payloads;
    std::vector<std::pair<int, int>> commands;
    auto collect = [&](const kqsrv::Packet& p) {
        commands.emplace_back(p.main, p.sub);
        payloads.emplace_back(p.payload.begin(), p.payload.end());
        return true;
    };
    // The three packets are joined without gaps, 17 + 13 + 8 = 38 bytes, so the reader has to find
    // the boundaries from the size fields.
    std::vector<std::uint8_t> stream = kClientFirst;
    stream.insert(stream.end(), kClientSecond.begin(), kClientSecond.end());
    stream.insert(stream.end(), kClientEmpty.begin(), kClientEmpty.end());
    // Byte by byte: every split point, the header's included.
    for (std::uint8_t byte : stream)
        ASSERT_EQ(reader.feed(cipher_tables(), cipher, { &byte, 1 }, collect), kqsrv::FrameReader::Status::Ok);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], std::make_pair(1, 2));
    EXPECT_EQ(std::string(payloads[1].begin(), payloads[1].end()), "hello");
    EXPECT_EQ(commands[2], std::make_pair(0x1234, 0xABCD));
    EXPECT_TRUE(payloads[2].empty());

    // The send direction starts from the client's key too.
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> ten { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    // Uses the cipher that has just read three packets. Matching kServerFirst, which deciphers
    // from offset 0 and the initial key, shows that receiving left the send state alone.
    ASSERT_TRUE(kqsrv::encode_packet(cipher_tables(), cipher, 3, 100, ten, out));
    EXPECT_EQ(out, kServerFirst);
}

} // namespace
