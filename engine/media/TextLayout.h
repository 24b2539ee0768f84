#pragma once
// Line breaking and placement shared by every TextService, so that the estimate and the font
// backend agree on where lines break and how a text sits in its box, and so that measure() and
// render() of one service cannot disagree: both run the same layout.
//
// Rules: '\n' starts a new line ("\r\n" counts as one). With a wrap width (dimensions.width > 0)
// a line breaks after spaces and before or after CJK characters, but never before closing
// punctuation (，。！？、) or after opening punctuation (“（《); a run wider than the width
// without such a chance is cut between characters. Spaces at a wrap point are dropped. Sizes
// are whole pixels; the box is the dimensions (rounded up) where given, else the text's extent,
// and never larger than max_text_extent on either side.

#include "engine/media/TextService.h"

#include <string_view>
#include <vector>

namespace engine {

// Longest side of a text image, in pixels; longer texts are cut off at this edge.
constexpr int max_text_extent = 8192;

// Measures a single line (no line feeds) as the service would draw it, outline excluded.
class LineMeasurer {
public:
    virtual ~LineMeasurer() = default;
    virtual int line_width(std::string_view utf8_line) = 0;
    // A cheaper width that may be off by a few pixels, used only to look for where a line
    // breaks; every line is then checked and sized with line_width().
    virtual int quick_width(std::string_view utf8_line) { return line_width(utf8_line); }
};

struct TextLine {
    std::string_view text; // points into the laid-out string
    int width { 0 };       // pixels, outline included
};

struct TextLayout {
    std::vector<TextLine> lines;
    int line_height { 0 }; // pixels from one line's top to the next one's, outline included
    int width { 0 };       // the box: what measure() reports and render()'s image size
    int height { 0 };

    // Left edge of line i inside the box (may be negative when the line is wider).
    int line_x(std::size_t i, TextAlign align) const;
    // Top row of the first line inside the box (may be negative when the text is taller).
    int first_line_y(TextVAlign valign) const;
};

// `line_height` is the font's line pitch without outline; `outline` is added around every line.
TextLayout layout_text(std::string_view utf8, const TextStyle& style, int line_height, int outline,
                       LineMeasurer& measurer);

// The next code point of `text` from byte `position`; malformed bytes read as U+FFFD, one byte
// each, so a bad string never stalls or overruns a walk. Advances `position`.
char32_t next_code_point(std::string_view text, std::size_t& position);
// East Asian wide characters (CJK ideographs, kana, hangul, full-width forms and punctuation).
bool is_wide_character(char32_t c);

} // namespace engine
