/*
 * Pins down how text from attributes becomes numbers, flags, points, sizes, rectangles and
 * colours, and above all what malformed text turns into. Bad input gives a default value instead
 * of an error, and only the colour parsers are shown to log it. The last test follows the whole
 * path: raw attributes are collected into a map, and the typed readers then look up a key and
 * convert its text.
 */
#include "GameLib/Game/Script/UtilityParse.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace utility;

TEST(UtilityParse, numbers_need_a_whole_value_followed_only_by_spaces_and_tabs)
{
    struct Case {
        const char* text;
        int as_int;
        float as_float;
    };
    // Leading white space may include a newline, but a trailing one spoils the value. A fraction
    // or exponent makes the integer 0 instead of truncating it, so "2.5" is 0 and 2.5. Values out
    // of range, infinities, NaN and hexadecimal also read as 0.
    const Case cases[] = {
        { "12", 12, 12.0f },       { "  12 \t", 12, 12.0f }, { "\n-7", -7, -7.0f },  { "+3", 3, 3.0f },
        { "7 ", 7, 7.0f },         { "7a", 0, 0.0f },        { "12px", 0, 0.0f },    { "0x1A", 0, 0.0f },
        { "1,5", 0, 0.0f },        { "", 0, 0.0f },          { "   ", 0, 0.0f },     { "abc", 0, 0.0f },
        { "2.5", 0, 2.5f },        { "-1e2", 0, -100.0f },   { ".5", 0, 0.5f },      { "7\n", 0, 0.0f },
        { "99999999999", 0, 99999999999.0f }, { "1e50", 0, 0.0f }, { "inf", 0, 0.0f }, { "nan", 0, 0.0f },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseInt(c.text), c.as_int) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(parseFloat(c.text), c.as_float) << '"' << c.text << '"';
    }
}

TEST(UtilityParse, bool_is_true_only_for_the_three_spellings)
{
    for (const char* yes : { "True", "true", "1" })
        EXPECT_TRUE(parseBool(yes)) << yes;
    // The match is exact: unlike the number parsers, this one does not tolerate surrounding
    // spaces.
    for (const char* no : { "TRUE", "yes", "1 ", " true", "", "0", "false" })
        EXPECT_FALSE(parseBool(no)) << no;
}

TEST(UtilityParse, pairs_and_rects_need_exactly_their_field_count_at_single_spaces)
{
    EXPECT_EQ(parsePoint("3 4"), engine::Point(3, 4));
    EXPECT_EQ(parsePoint("3  4"), engine::Point()); // an empty middle field makes three
    EXPECT_EQ(parsePoint("3,4"), engine::Point());
    // The trailing space opens a third, empty field. A wrong field count discards the whole value,
    // whereas a bad field, as in "-1.5 x", costs only that component.
    EXPECT_EQ(parsePoint("3 4 "), engine::Point());
    EXPECT_EQ(parsePoint(""), engine::Point());
    EXPECT_EQ(parsePoint("-1.5 x"), engine::Point(-1.5f, 0)); // a bad field reads as 0
    EXPECT_EQ(parseSize("1280 720"), engine::Size(1280, 720));
    EXPECT_EQ(parseSize("1280"), engine::Size());
    EXPECT_EQ(parseRect("1 2 30 40"), engine::Rect(1, 2, 30, 40));
    EXPECT_EQ(parseRect("1 2 30"), engine::Rect());
}

TEST(UtilityParse, colours_report_a_wrong_field_count_and_fall_back_to_white)
{
    engine::LogCapture capture;
    EXPECT_EQ(parseColour("255 128 0"), (engine::Color3B { 255, 128, 0 }));
    // Components are cut to whole numbers and clamped to 0..255: 10.9 gives 10, 300 gives 255 and
    // -4 gives 0. None of this is logged.
    EXPECT_EQ(parseColour("10.9 300 -4"), (engine::Color3B { 10, 255, 0 }));
    EXPECT_EQ(capture.lines().size(), 0u);

    EXPECT_EQ(parseColour("255 0"), engine::Color3B::white());
    EXPECT_EQ(capture.count("255 0 parseColour Error function:parseColour line:"), 1u);
    EXPECT_EQ(parseColour4("1 2 3 4"), (engine::Color4B { 1, 2, 3, 4 }));
    EXPECT_EQ(parseColour4("1 2 3"), (engine::Color4B { 255, 255, 255, 255 }));
    // The four-component parser reports under the same parseColour text, so a search of the log
    // finds both.
    EXPECT_EQ(capture.count("1 2 3 parseColour Error"), 1u);
}

TEST(UtilityParse, split_keeps_empty_fields_and_replace_does_not_rescan)
{
    // Empty text gives no fields at all, not one empty field, whereas separators inside or at the
    // end of a text do produce empty ones.
    EXPECT_TRUE(split("", ":").empty());
    EXPECT_EQ(split("a", ":"), (std::vector<std::string> { "a" }));
    EXPECT_EQ(split("a::b:", ":"), (std::vector<std::string> { "a", "", "b", "" }));
    EXPECT_EQ(split("k=v&x", "&"), (std::vector<std::string> { "k=v", "x" }));

    std::string text = "a#b#";
    // The replacement contains the search text, so rescanning the result would never finish.
    StringReplace(text, "#", "##");
    EXPECT_EQ(text, "a##b##");
    // An empty search text would match everywhere; it leaves the text unchanged.
    StringReplace(text, "", "x");
    EXPECT_EQ(text, "a##b##");
}

TEST(UtilityParse, attribute_readers_keep_the_first_of_repeated_attributes)
{
    engine::XmlAttributes raw;
    raw.add("Key", "first");
    raw.add("Key", "second");
    // The spaces are deliberate input: the integer reader below accepts them just as parseInt
    // does.
    raw.add("Oder", " 3 ");
    raw.add("Size", "10 20");
    raw.add("Show", "true");
    raw.add("Color", "1 2 3");
    XmlAttributeMap attributes = collectAttributes(raw);
    EXPECT_EQ(valueForKey("Key", attributes), "first");
    EXPECT_EQ(valueForKey("Missing", attributes), "");
    EXPECT_EQ(valueForInt("Oder", attributes), 3);
    // A missing key reads as empty text, which converts to 0, so a caller cannot tell it from a
    // stored 0.
    EXPECT_EQ(valueForInt("Missing", attributes), 0);
    EXPECT_EQ(valueForSize("Size", attributes), engine::Size(10, 20));
    EXPECT_EQ(valueForPoint("Size", attributes), engine::Point(10, 20));
    EXPECT_TRUE(valueForBool("Show", attributes));
    EXPECT_EQ(valueForColour("Color", attributes), (engine::Color3B { 1, 2, 3 }));
}
