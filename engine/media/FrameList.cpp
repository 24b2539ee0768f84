// Frame lists, read and written.
//
// Format (also in engine/media/FRAME_LIST_FORMAT.md):
//
//     # comment
//     name x y width height [original_width original_height offset_x offset_y]
//
// One frame per line, fields separated by spaces or tabs. The rect is in image pixels with y
// from the top row; width and height are at least 1. The optional trim gives the untrimmed size
// (whole pixels, at least the rect's size; every number at most 65535 in size) and the offset of the rect's centre from the
// untrimmed centre (pixels, x right, y up). Blank and '#' lines are ignored. A malformed line is
// reported and skipped; the rest of the file still counts. Bounds against the image and
// duplicate names are the cache's business (it knows the image and what it already holds).

#include "engine/media/FrameList.h"

#include "engine/platform/Files.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::vector<std::string_view> split_fields(std::string_view line)
{
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !is_blank(line[i]))
            ++i;
        if (i > start)
            fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// No image of ours comes near this; anything larger is a broken generator.
constexpr int max_coordinate = 65535;

// Whole numbers only: a rect of 10.5 pixels is a mistake in the generator, not a frame.
std::optional<int> parse_int(std::string_view text)
{
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > max_coordinate || value < -max_coordinate)
        return std::nullopt;
    return value;
}

std::optional<float> parse_float(std::string_view text)
{
    float value = 0.0f;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)
        || std::fabs(value) > static_cast<float>(max_coordinate))
        return std::nullopt;
    return value;
}

// Reads one non-comment line into `entry`; on failure returns the reason.
std::optional<std::string> parse_line(const std::vector<std::string_view>& fields, FrameListEntry& entry)
{
    if (fields.size() != 5 && fields.size() != 9)
        return "expected 5 or 9 fields, found " + std::to_string(fields.size());
    entry.name = std::string(fields[0]);
    int numbers[4] {};
    static constexpr const char* rect_names[] = { "x", "y", "width", "height" };
    for (int i = 0; i < 4; ++i) {
        auto value = parse_int(fields[static_cast<std::size_t>(i) + 1]);
        if (!value)
            return std::string(rect_names[i]) + " is not a whole number: " + std::string(fields[static_cast<std::size_t>(i) + 1]);
        numbers[i] = *value;
    }
    if (numbers[0] < 0 || numbers[1] < 0)
        return std::string("negative position");
    if (numbers[2] < 1 || numbers[3] < 1)
        return std::string("width and height must be at least 1");
    entry.rect = Rect(static_cast<float>(numbers[0]), static_cast<float>(numbers[1]), static_cast<float>(numbers[2]),
                      static_cast<float>(numbers[3]));
    if (fields.size() == 5)
        return std::nullopt;

    auto original_width = parse_int(fields[5]);
    auto original_height = parse_int(fields[6]);
    if (!original_width || !original_height)
        return std::string("original size is not whole numbers");
    if (*original_width < numbers[2] || *original_height < numbers[3])
        return std::string("original size smaller than the rect");
    auto offset_x = parse_float(fields[7]);
    auto offset_y = parse_float(fields[8]);
    if (!offset_x || !offset_y)
        return std::string("offset is not a number");
    entry.trim = FrameTrim { Size(static_cast<float>(*original_width), static_cast<float>(*original_height)),
                             Vec2(*offset_x, *offset_y) };
    return std::nullopt;
}

bool whole_and_at_least(float value, float minimum)
{
    return std::isfinite(value) && value >= minimum && std::floor(value) == value
        && value <= static_cast<float>(max_coordinate);
}

std::string format_number(float value)
{
    char buffer[64];
    // %g keeps whole numbers whole and round-trips every offset a tool writes (to 1/1000 px).
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    return buffer;
}

} // namespace

ParsedFrameList parse_frame_list(std::string_view text)
{
    ParsedFrameList result;
    int line_number = 0;
    std::size_t position = 0;
    while (position <= text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(position, end - position);
        position = end + 1;
        ++line_number;

        auto fields = split_fields(line);
        if (fields.empty() || fields[0].front() == '#')
            continue;
        FrameListEntry entry;
        entry.line = line_number;
        if (auto problem = parse_line(fields, entry)) {
            result.problems.push_back({ line_number, std::move(*problem) });
            continue;
        }
        result.entries.push_back(std::move(entry));
    }
    return result;
}

Result<std::string> format_frame_list(std::span<const FrameListEntry> entries)
{
    std::string text = "# name x y width height [original_width original_height offset_x offset_y]\n";
    for (const auto& entry : entries) {
        bool bad_name = entry.name.empty() || entry.name.front() == '#'
            || entry.name.find_first_of(" \t\r\n") != std::string::npos;
        if (bad_name)
            return Error::with_message("FRAMES: frame name \"" + entry.name + "\" cannot be written");
        const Rect& r = entry.rect;
        if (!whole_and_at_least(r.origin.x, 0) || !whole_and_at_least(r.origin.y, 0)
            || !whole_and_at_least(r.size.width, 1) || !whole_and_at_least(r.size.height, 1))
            return Error::with_message("FRAMES: frame \"" + entry.name + "\" has no whole, non-empty rect");
        text += entry.name;
        for (float value : { r.origin.x, r.origin.y, r.size.width, r.size.height })
            text += ' ' + format_number(value);
        if (entry.trim) {
            const FrameTrim& trim = *entry.trim;
            if (!whole_and_at_least(trim.original_size.width, r.size.width)
                || !whole_and_at_least(trim.original_size.height, r.size.height)
                || !(std::fabs(trim.offset.x) <= static_cast<float>(max_coordinate))
                || !(std::fabs(trim.offset.y) <= static_cast<float>(max_coordinate)))
                return Error::with_message("FRAMES: frame \"" + entry.name + "\" has an invalid trim");
            for (float value : { trim.original_size.width, trim.original_size.height, trim.offset.x, trim.offset.y })
                text += ' ' + format_number(value);
        }
        text += '\n';
    }
    return text;
}

Result<void> write_frame_list(const std::string& path, std::span<const FrameListEntry> entries)
{
    auto text = TRY(format_frame_list(entries));
    return Files::shared().write_atomically(path, text);
}

} // namespace engine
