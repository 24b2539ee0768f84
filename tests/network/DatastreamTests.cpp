/*
 * Pins down the byte layout that datastream writes and what its pops do when the bytes run short.
 * Pushes append at the end and pops consume from the front, so a reader has to ask for fields in
 * the order they were written. One test compares raw bytes, one sends a whole record out and back,
 * and the rest feed lengths and counts that promise more than the stream holds and then check both
 * the target and the bytes left over.
 */
#include "GameLib/Platform/PFDefine/datastream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytes_of(const datastream& stream)
{
    return std::vector<std::uint8_t>(stream.begin(), stream.end());
}

// A record in the shape every streamable record of the module has.
struct SampleRecord {
    int iRoomNum { 0 };
    std::vector<int> kUserIds;
    std::vector<std::string> kNickNames;
    long long lScore { 0 };
    unsigned short wChair { 0 };
    std::string kText;

    // One list of calls serves both directions, so its order is the layout. Swapping two fields
    // here changes writer and reader together, and the round trip below would still pass.
    void StreamValue(datastream& stream, bool write)
    {
        StreamField(stream, write, iRoomNum);
        StreamField(stream, write, kUserIds);
        StreamField(stream, write, kNickNames);
        StreamField(stream, write, lScore);
        StreamField(stream, write, wChair);
        StreamField(stream, write, kText);
    }
};

TEST(datastream, encodings_are_little_endian_and_length_prefixed)
{
    datastream stream;
    stream.pushValue(static_cast<unsigned char>(0xAB));
    stream.pushValue(static_cast<unsigned short>(0x1234));
    stream.pushValue(-2);
    stream.pushValue(0x89ABCDEFu);
    stream.pushValue(0x0102030405060708LL);
    // The literal is split because a hex escape takes all the hex digits that follow it, and the
    // letter a is one.
    stream.pushValue(std::string("\xE4\xB8\xAD" "a")); // non-ASCII bytes pass unchanged
    stream.pushValue(std::string());
    stream.pushValueVector(std::vector<unsigned char> { 7, 8 });
    datastream nested;
    nested.pushValue(static_cast<unsigned char>(9));
    stream.pushValueData(nested);

    // The signed -2 becomes FE FF FF FF. The text length counts bytes, not characters: three for
    // the non-ASCII character plus one for the letter gives 4, with no terminator. An empty text
    // is still four zero bytes.
    std::vector<std::uint8_t> expected {
        0xAB, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x89,
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,
        0x04, 0, 0, 0, 0xE4, 0xB8, 0xAD, 'a',
        0, 0, 0, 0,
        2, 0, 0, 0, 7, 8,
        1, 0, 0, 0, 9,
    };
    EXPECT_EQ(bytes_of(stream), expected);
}

TEST(datastream, a_record_streams_out_and_back_identically)
{
    SampleRecord out;
    out.iRoomNum = 123456;
    out.kUserIds = { 1, -2, 3 };
    out.kNickNames = { "\xC4\xE3\xBA\xC3", "", "bob" }; // GBK bytes stay as they are
    out.lScore = -9000000000LL;
    out.wChair = 3;
    out.kText = "end";
    datastream stream;
    out.StreamValue(stream, true);

    datastream copy(stream.data(), static_cast<int>(stream.size()));
    SampleRecord in;
    in.StreamValue(copy, false);
    // An empty stream shows that reading consumed exactly what writing produced.
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(in.iRoomNum, out.iRoomNum);
    EXPECT_EQ(in.kUserIds, out.kUserIds);
    EXPECT_EQ(in.kNickNames, out.kNickNames);
    EXPECT_EQ(in.lScore, out.lScore);
    EXPECT_EQ(in.wChair, out.wChair);
    EXPECT_EQ(in.kText, out.kText);
}

TEST(datastream, short_streams_leave_targets_and_bytes_alone)
{
    datastream three;
    three.pushValue(static_cast<unsigned char>(1));
    three.pushValue(static_cast<unsigned short>(2));
    // The stream holds 1 + 2 = 3 bytes, one short of an int.
    int value = 77;
    EXPECT_FALSE(three.popValue(value));
    EXPECT_EQ(value, 77);
    EXPECT_EQ(three.size(), 3u);
    char raw[4] = { 'x', 'x', 'x', 'x' };
    EXPECT_FALSE(three.popValue(raw, 4));
    EXPECT_EQ(raw[0], 'x');
    EXPECT_EQ(three.size(), 3u);

    // Text lengths: too long, negative, zero. The length itself is always consumed.
    struct Case {
        int length;
        const char* what;
    } cases[] = { { 10, "longer than the rest" }, { -1, "negative" }, { 0, "empty" } };
    for (const auto& c : cases) {
        datastream stream;
        stream.pushValue(c.length);
        stream.pushValue("abc", 3);
        // A zero length also keeps the old text, so popping into a reused string does not clear
        // it.
        std::string text = "kept";
        stream.popValue(text);
        EXPECT_EQ(text, "kept") << c.what;
        EXPECT_EQ(stream.size(), 3u) << c.what;

        datastream nested_stream;
        nested_stream.pushValue(c.length);
        nested_stream.pushValue("abc", 3);
        datastream nested;
        nested.pushValue(static_cast<unsigned char>(5));
        nested_stream.popValueData(nested);
        EXPECT_EQ(nested.size(), 1u) << c.what;
    }
}

TEST(datastream, vector_counts_beyond_the_stream_append_only_what_is_there)
{
    datastream stream;
    // Believing this count would mean room for 4 GB of ints. Behind it lie 4 + 4 + 2 bytes: two
    // elements are taken and the odd 2 bytes stay.
    stream.pushValue(1000000000u); // a count far past the end
    stream.pushValue(5);
    stream.pushValue(6);
    stream.pushValue(static_cast<unsigned short>(7)); // half an element
    // The vector starts non-empty to show that popping appends instead of replacing.
    std::vector<int> values { 1 };
    EXPECT_FALSE(stream.popValueVector(values));
    EXPECT_EQ(values, (std::vector<int> { 1, 5, 6 }));
    EXPECT_EQ(stream.size(), 2u);

    datastream texts;
    texts.pushValue(3u);
    texts.pushValue(std::string("a"));
    texts.pushValue(100); // a text length past the end
    std::vector<std::string> out;
    EXPECT_FALSE(texts.popValueVector(out));
    EXPECT_EQ(out, (std::vector<std::string> { "a" }));
}

} // namespace
