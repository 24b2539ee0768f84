/*
 * Reads numbers, flags, geometry and colours from text, and offers the same readings for XML
 * attributes. A typed valueFor function looks its key up in the collected map and hands the text
 * to the matching parser; parsers with several fields go through exactFields, which splits the
 * text and reads each field as a float. A missing attribute travels as an empty text and so ends
 * in the parser's fallback.
 */
#include "GameLib/Game/Script/UtilityParse.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityParse_internal.h"

#include <cmath>
#include <cstdint>

namespace utility {

int parseInt(std::string_view text)
{
    // "1.5" gives 0, not 1: the int reading stops at the point, which is neither a space nor a
    // tab.
    return detail::parseNumber<int>(text);
}

float parseFloat(std::string_view text)
{
    return detail::parseNumber<float>(text);
}

bool parseBool(std::string_view text)
{
    // Compared as a whole, without trimming: "TRUE" and " true" are false.
    return text == "True" || text == "true" || text == "1";
}

namespace {

// Fields of a space-separated value when there are exactly `count` of them, else empty.
std::vector<float> exactFields(std::string_view text, std::size_t count)
{
    // Two spaces in a row, or one at either end, add an empty field: "1  2" has three fields and
    // fails a count of 2.
    std::vector<std::string> fields = split(text, " ");
    // The empty result can stand for failure because the callers ask for 2, 3 or 4 fields.
    if (fields.size() != count)
        return {};
    std::vector<float> values;
    values.reserve(count);
    // A field that is no number becomes 0 without failing the whole value: "a 5" read as a point
    // gives (0, 5).
    for (const auto& field : fields)
        values.push_back(parseFloat(field));
    return values;
}

// Turns 254.9 into 254, 300 into 255 and -3 into 0. The first test is written as a negation so
// that NaN, which fails every ordering comparison, also gives 0.
std::uint8_t colourByte(float value)
{
    // Plain float-to-byte conversion is undefined outside 0..255; keep within it instead.
    if (!(value > 0.0f))
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(std::trunc(value));
}

} // namespace

engine::Point parsePoint(std::string_view text)
{
    auto values = exactFields(text, 2);
    return values.empty() ? engine::Point {} : engine::Point { values[0], values[1] };
}

engine::Size parseSize(std::string_view text)
{
    auto values = exactFields(text, 2);
    return values.empty() ? engine::Size {} : engine::Size { values[0], values[1] };
}

engine::Rect parseRect(std::string_view text)
{
    auto values = exactFields(text, 4);
    return values.empty() ? engine::Rect {} : engine::Rect { values[0], values[1], values[2], values[3] };
}

engine::Color3B parseColour(std::string_view text)
{
    auto values = exactFields(text, 3);
    if (values.empty()) {
        FV_ASSERT_FAILED(std::string(text) + " parseColour Error");
        return engine::Color3B::white();
    }
    return { colourByte(values[0]), colourByte(values[1]), colourByte(values[2]) };
}

engine::Color4B parseColour4(std::string_view text)
{
    auto values = exactFields(text, 4);
    if (values.empty()) {
        FV_ASSERT_FAILED(std::string(text) + " parseColour Error");
        return { 255, 255, 255, 255 };
    }
    return { colourByte(values[0]), colourByte(values[1]), colourByte(values[2]), colourByte(values[3]) };
}

std::vector<std::string> split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> fields;
    // The loop below would return one empty field for an empty text, so this case is handled
    // first.
    if (text.empty())
        return fields;
    // An empty separator is found at start itself and would never move it forward, so the loop
    // would not end.
    if (separator.empty()) {
        fields.emplace_back(text);
        return fields;
    }
    std::size_t start = 0;
    while (true) {
        std::size_t found = text.find(separator, start);
        if (found == std::string_view::npos) {
            fields.emplace_back(text.substr(start));
            return fields;
        }
        fields.emplace_back(text.substr(start, found - start));
        // "a::b" split at ":" gives "a", "" and "b". After a trailing separator start equals the
        // text size, which substr accepts and answers with the empty last field.
        start = found + separator.size();
    }
}

void StringReplace(std::string& text, std::string_view from, std::string_view to)
{
    // An empty text is found at every position, so the loop would never end.
    if (from.empty())
        return;
    std::size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        // Continuing behind the inserted text lets `to` contain `from`: replacing "a" by "aa"
        // turns "aba" into "aabaa" and stops.
        position += to.size();
    }
}

XmlAttributeMap collectAttributes(const engine::XmlAttributes& attributes)
{
    XmlAttributeMap map;
    for (const auto& [name, value] : attributes.entries())
        map.emplace(name, value); // emplace keeps the first of repeated attributes
    return map;
}

std::string valueForKey(std::string_view key, const XmlAttributeMap& attributes)
{
    // The map's std::less<> compares a string_view with the keys directly, so no std::string is
    // built for the search.
    auto found = attributes.find(key);
    // Callers cannot tell a missing attribute from one that is present but empty.
    return found == attributes.end() ? std::string() : found->second;
}

int valueForInt(std::string_view key, const XmlAttributeMap& attributes)
{
    // The temporary string lives until the end of this statement, so the view the parser takes of
    // it stays valid while it is read. The typed readers below depend on this too.
    return parseInt(valueForKey(key, attributes));
}

float valueForFloat(std::string_view key, const XmlAttributeMap& attributes)
{
    return parseFloat(valueForKey(key, attributes));
}

bool valueForBool(std::string_view key, const XmlAttributeMap& attributes)
{
    return parseBool(valueForKey(key, attributes));
}

engine::Point valueForPoint(std::string_view key, const XmlAttributeMap& attributes)
{
    return parsePoint(valueForKey(key, attributes));
}

engine::Size valueForSize(std::string_view key, const XmlAttributeMap& attributes)
{
    return parseSize(valueForKey(key, attributes));
}

engine::Rect valueForRect(std::string_view key, const XmlAttributeMap& attributes)
{
    return parseRect(valueForKey(key, attributes));
}

engine::Color3B valueForColour(std::string_view key, const XmlAttributeMap& attributes)
{
    // A missing attribute is not silent here: the empty text has no fields, so parseColour reports
    // it and gives white.
    return parseColour(valueForKey(key, attributes));
}

engine::Color4B valueForColour4(std::string_view key, const XmlAttributeMap& attributes)
{
    // As with three fields, a missing attribute is reported; the fallback is opaque white.
    return parseColour4(valueForKey(key, attributes));
}

} // namespace utility
