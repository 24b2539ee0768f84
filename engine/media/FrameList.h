#pragma once
// Frame lists: the text files that name the sprite frames packed into one image. The format is
// described in engine/media/FRAME_LIST_FORMAT.md and at the top of FrameList.cpp. This header
// reads and writes the text; SpriteFrameCache::add_frames turns a list into frames.

#include "engine/core/Geometry.h"
#include "engine/core/Result.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FrameTrim {
    Size original_size; // pixels of the frame before transparent borders were cut away
    Vec2 offset;        // pixels from the original centre to the kept rect's centre (x right, y up)
    bool operator==(const FrameTrim&) const = default;
};

struct FrameListEntry {
    std::string name;              // no white space
    Rect rect;                     // pixels in the image, y counted from the top row
    std::optional<FrameTrim> trim; // none: the frame is its rect
    int line { 0 };                // line in the file it was read from (0 for written entries)
};

struct FrameListProblem {
    int line { 0 }; // 1-based
    std::string message;
};

struct ParsedFrameList {
    std::vector<FrameListEntry> entries;   // in file order, duplicates included
    std::vector<FrameListProblem> problems; // malformed lines, which were skipped
};

// Never fails as a whole: every line that does not follow the format is skipped and named.
ParsedFrameList parse_frame_list(std::string_view text);

// The text of a frame list with these entries (parse_frame_list reads it back unchanged).
// Entries whose name is empty or holds white space, or whose rect is negative or empty, are
// refused with an error rather than written as lines the reader would skip.
Result<std::string> format_frame_list(std::span<const FrameListEntry> entries);
// format_frame_list written to a file (absolute path).
Result<void> write_frame_list(const std::string& path, std::span<const FrameListEntry> entries);

} // namespace engine
