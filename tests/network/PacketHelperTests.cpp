/*
 * Checks the writer and reader of a packed list of entries, each a four-byte descriptor (size,
 * then type, both 16-bit little endian) followed by its data. The writer fills a buffer owned by
 * the caller and reports how much of it is used; the reader walks that same area until it returns
 * null with a zeroed descriptor. Most cases sit at the edges, where an entry just fits, does not
 * fit or claims more than is there.
 */
#include "GameLib/Platform/PFDefine/PacketHelper.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(PacketHelper, entries_written_are_read_back_in_order)
{
    std::uint8_t buffer[64] {};
    CSendPacketHelper send(buffer, sizeof buffer);
    EXPECT_TRUE(send.AddPacket("nick", 10));
    EXPECT_TRUE(send.AddPacket("", 11)); // nothing added, still a success
    std::uint32_t number = 0xA1B2C3D4;
    EXPECT_TRUE(send.AddPacket(&number, sizeof number, 12));
    EXPECT_EQ(send.GetDataSize(), 4 + 4 + 4 + 4);
    const std::uint8_t first[] = { 4, 0, 10, 0, 'n', 'i', 'c', 'k' };
    EXPECT_EQ(std::memcmp(buffer, first, sizeof first), 0);

    // The reader gets the 16 bytes used, not the 64 of the buffer, so that it ends after the
    // second entry.
    CRecvPacketHelper recv(buffer, send.GetDataSize());
    tagDataDescribe describe;
    auto* data = static_cast<char*>(recv.GetData(describe));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(describe.wDataType, 10);
    EXPECT_EQ(std::string(data, describe.wDataSize), "nick");
    data = static_cast<char*>(recv.GetData(describe));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(describe.wDataType, 12);
    std::uint32_t back = 0;
    std::memcpy(&back, data, sizeof back);
    EXPECT_EQ(back, number);
    EXPECT_EQ(recv.GetData(describe), nullptr);
    EXPECT_EQ(describe.wDataType, 0);
    EXPECT_EQ(describe.wDataSize, 0);
}

TEST(PacketHelper, an_entry_that_does_not_fit_is_refused_and_changes_nothing)
{
    std::uint8_t buffer[16] {};
    CSendPacketHelper send(buffer, sizeof buffer);
    EXPECT_TRUE(send.AddPacket("12345678", 1)); // 12 bytes
    EXPECT_FALSE(send.AddPacket("a", 2));       // 12 + 5 > 16
    EXPECT_EQ(send.GetDataSize(), 12);
    // Unlike the empty text above, raw data of size zero does write an entry.
    EXPECT_TRUE(send.AddPacket(nullptr, 0, 3)); // a bare descriptor fits exactly
    EXPECT_EQ(send.GetDataSize(), 16);

    // Near the 16-bit limit the sum must not wrap.
    std::vector<std::uint8_t> big(0xFFFF);
    // 4 + 0xFFFD is 0x10001, which cut to 16 bits would be 1 and seem to fit.
    CSendPacketHelper wide(big.data(), 0xFFFF);
    std::vector<std::uint8_t> data(0xFFFD);
    EXPECT_FALSE(wide.AddPacket(data.data(), 0xFFFD, 1));
    EXPECT_EQ(wide.GetDataSize(), 0);

    // Created only now, so that the refusals above cannot supply the expected log text.
    engine::LogCapture capture;
    EXPECT_FALSE(send.AddPacket("x", 0));
    EXPECT_TRUE(capture.contains("function:AddPacket"));
}

TEST(PacketHelper, reader_stops_at_entries_that_run_past_the_end)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        { "empty area", {} },
        { "half a descriptor", { 4, 0 } },
        { "data past the end", { 9, 0, 1, 0, 'a', 'b' } },
        { "size near 65535", { 0xFF, 0xFF, 1, 0, 'a' } },
    };
    for (const auto& c : cases) {
        CRecvPacketHelper recv(c.bytes.data(), static_cast<unsigned short>(c.bytes.size()));
        // Starting from ones proves that the failing call itself writes the zeros.
        tagDataDescribe describe { 1, 1 };
        EXPECT_EQ(recv.GetData(describe), nullptr) << c.what;
        EXPECT_EQ(describe.wDataType, 0) << c.what;
        EXPECT_EQ(describe.wDataSize, 0) << c.what;
        EXPECT_EQ(recv.GetData(describe), nullptr) << c.what;
    }
}

} // namespace
