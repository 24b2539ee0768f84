/*
 * Checks the helpers that convert text between UTF-8 and GBK, cut UTF-8 by character, format
 * numbers and copy text through fixed char fields. Conversions are compared with literal bytes as
 * well as with each other, so an error that cancels out on the round trip still shows. The cases
 * need no table or window, and the field test captures the log to see when a cut is reported.
 */
#include "GameLib/Game/Script/UtilityFormat.h"
#include "GameLib/Game/Script/UtilityText.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>

using namespace utility;

TEST(UtilityText, chinese_nicknames_round_trip_between_gbk_and_utf8)
{
    struct Case {
        const char* utf8;
        const char* gbk;
    };
    // The last GBK literal is closed before its 7: a hex escape takes every hex digit that
    // follows, so the 7 would otherwise join \xe1.
    const Case cases[] = {
        { "你好", "\xc4\xe3\xba\xc3" },
        { "麻将高手小王", "\xc2\xe9\xbd\xab\xb8\xdf\xca\xd6\xd0\xa1\xcd\xf5" },
        { "Player张三丰7", "Player\xd5\xc5\xc8\xfd\xb7\xe1" "7" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(u8_a(c.utf8), c.gbk) << c.utf8;
        EXPECT_EQ(a_u8(c.gbk), c.utf8) << c.utf8;
        EXPECT_EQ(a_u8(u8_a(c.utf8)), c.utf8);
    }
}

TEST(UtilityText, failed_conversions_give_empty_or_error)
{
    // a_u8 also answers a failure with an empty string, so its caller cannot tell that from empty
    // input; u8_a answers with the text Error.
    EXPECT_EQ(a_u8(""), "");
    EXPECT_EQ(u8_a(""), "");
    EXPECT_EQ(a_u8("\xc4"), "");          // a lead byte cut off
    EXPECT_EQ(a_u8("ok\xff\xff"), "");    // not GBK
    EXPECT_EQ(u8_a("\xe4\xbd"), "Error"); // a UTF-8 character cut off
    EXPECT_EQ(u8_a("\xf0\x9f\x98\x80"), "Error"); // an emoji: no GBK form
    // The converter recovers from a failure for the next text.
    EXPECT_EQ(a_u8("\xc4\xe3\xba\xc3"), "你好");
}

TEST(UtilityText, utf8_characters_are_cut_by_their_first_byte)
{
    EXPECT_EQ(parseUTF8("a你\xf0\x9f\x98\x80z"), (std::vector<std::string> { "a", "你", "\xf0\x9f\x98\x80", "z" }));
    // Continuation and invalid bytes count one each; a cut character keeps what is there.
    EXPECT_EQ(parseUTF8("\x80\xfe\xe4\xbd"), (std::vector<std::string> { "\x80", "\xfe", "\xe4\xbd" }));
    EXPECT_TRUE(parseUTF8("").empty());

    const std::string nickname = "麻将高手小王";
    EXPECT_EQ(subUTF8(nickname, 0, 6), nickname);
    // The end index is exclusive: 0 to 3 gives three characters of three bytes each, 9 bytes.
    EXPECT_EQ(subUTF8(nickname, 0, 3), "麻将高");
    EXPECT_EQ(subUTF8(nickname, 0, 3).size(), 9u);
    EXPECT_EQ(subUTF8(nickname, 4, 6), "小王");
    EXPECT_EQ(subUTF8(nickname, 3, 2), "");
    EXPECT_EQ(subUTF8(nickname, 2, 7), nickname); // fewer characters than `to`: all of it
    // The length is in bytes, 6 characters of 3 bytes, unlike the character indices of subUTF8.
    EXPECT_EQ(utf8_len(nickname), 18);
}

TEST(UtilityText, character_classes_and_line_feeds)
{
    EXPECT_TRUE(isNumAZ(""));
    EXPECT_TRUE(isNumAZ("abcXYZ019"));
    EXPECT_FALSE(isNumAZ("ab c"));
    EXPECT_FALSE(isNumAZ("你"));
    EXPECT_EQ(stringReplaceEnter("a\nb\n", "<br>"), "a<br>b<br>");
}

TEST(UtilityFormat, numbers_and_signs)
{
    EXPECT_EQ(paseInt(7, 2), "07");
    EXPECT_EQ(paseInt(123, 2), "123");
    // The width is a minimum, and this value needs more than a signed 32-bit argument.
    EXPECT_EQ(paseInt(4294967295LL, 6), "4294967295");
    EXPECT_EQ(paseInt(42, 6), "000042");
    EXPECT_EQ(paseFloat(2.0, 2), "2.00");
    EXPECT_EQ(paseFloat(3.14159, 0), "3");
    EXPECT_EQ(AddFuHao(0), "0");
    EXPECT_EQ(AddFuHao(5), "+5");
    EXPECT_EQ(AddFuHao(-5), "-5");
    EXPECT_EQ(getSameSizeValue10(7), "07");
    EXPECT_EQ(getSameSizeValue10(10), "10");
    EXPECT_EQ(toString(3, "/", 10), "3/10");
    EXPECT_EQ(toString(true, false), "truefalse");
    EXPECT_EQ(toString(static_cast<unsigned char>(200), 'x', 1.5), "200x1.5");
    EXPECT_TRUE(std::regex_match(getTimeStr(), std::regex("20[0-9]{12}")));
}

TEST(UtilityFormat, fixed_fields_are_always_terminated_and_cut_at_a_character)
{
    engine::LogCapture capture;
    char field[8];
    // With no zero byte left in the field, the terminator has to come from StringToChar.
    std::memset(field, 'x', sizeof field);
    StringToChar("abc", field);
    EXPECT_STREQ(field, "abc");
    EXPECT_EQ(capture.lines().size(), 0u);

    StringToChar("abcdefgh", field); // 8 bytes for 8: reported, cut to 7
    EXPECT_STREQ(field, "abcdefg");
    EXPECT_EQ(capture.count("function:StringToChar"), 1u);

    StringToChar("ab你好", field); // 8 bytes; 7 would split the second character
    EXPECT_STREQ(field, "ab你");

    std::string back;
    // There is no terminator to find here, so the copy has to stop at the array's size.
    char unterminated[4] = { 'a', 'b', 'c', 'd' };
    CharToString(unterminated, back);
    EXPECT_EQ(back, "abcd");
    CharToString(field, back);
    EXPECT_EQ(back, "ab你");
}
