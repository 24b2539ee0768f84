#pragma once
// Line layout of rich text: text runs, images and custom nodes placed left to right, wrapped at
// a width with real text widths, lines stacked from the top, pieces of one line sharing their
// bottom edge.
//
// Text wraps between characters (UTF-8 aware), preferring the last space of a line when there
// is one; a line feed always starts a new line. A piece wider than the whole width goes onto a
// line of its own (a single character or an image is never split). Without a width, only line
// feeds start new lines.

#include "engine/core/Geometry.h"
#include "engine/media/TextService.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::detail {

struct RichItem {
    enum class Kind { Text, Box }; // Box: an image or a custom node of a known size
    Kind kind { Kind::Text };
    std::string text; // Text
    TextStyle style;  // Text
    Size size;        // Box
};

struct RichPiece {
    std::size_t item { 0 }; // index into the items
    std::string text;       // the part of a text item on this line
    Size size;
    Vec2 position;          // bottom-left corner in the rich text's node space
    std::size_t line { 0 };
};

struct RichLayout {
    std::vector<RichPiece> pieces;
    std::size_t line_count { 0 };
    Size content_size;
};

using MeasureText = std::function<Size(std::string_view, const TextStyle&)>;

// `fixed_size` with a width > 0 wraps at that width and makes the content size the fixed size
// (lines then start at its top); otherwise the content adapts to the laid-out lines.
RichLayout layout_rich_text(const std::vector<RichItem>& items, Size fixed_size, float line_spacing,
                            const MeasureText& measure);

// Byte length of the UTF-8 character starting at `lead` (1 for stray continuation bytes).
std::size_t utf8_char_length(unsigned char lead);

} // namespace engine::detail
