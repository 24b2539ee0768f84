#include "engine/media/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace engine {

char32_t next_code_point(std::string_view text, std::size_t& position)
{
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(position);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || position + static_cast<std::size_t>(length) > text.size()) {
        ++position;
        return lead < 0x80 ? lead : 0xfffd;
    }
    char32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        unsigned char next = byte(position + static_cast<std::size_t>(i));
        if ((next & 0xc0) != 0x80) {
            ++position;
            return 0xfffd;
        }
        c = (c << 6) | (next & 0x3f);
    }
    position += static_cast<std::size_t>(length);
    return c;
}

bool is_wide_character(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3)
        || (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60)
        || (c >= 0xffe0 && c <= 0xffe6) || (c >= 0x20000 && c <= 0x3fffd);
}

namespace {

bool is_space(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x3000;
}

// Characters that must not start a line.
bool is_closing(char32_t c)
{
    static constexpr char32_t closing[] = { ',', '.', '!', '?', ';', ':', ')', ']', '}', '%',
                                            0x3001, 0x3002, 0xff0c, 0xff0e, 0xff01, 0xff1f, 0xff1b, 0xff1a,
                                            0xff09, 0xff3d, 0xff5d, 0x201d, 0x2019, 0x300b, 0x300d, 0x300f,
                                            0x3011, 0x3015, 0x3009, 0x2026, 0x00b7, 0x30fc };
    return std::find(std::begin(closing), std::end(closing), c) != std::end(closing);
}

// Characters that must not end a line.
bool is_opening(char32_t c)
{
    static constexpr char32_t opening[] = { '(', '[', '{', 0x201c, 0x2018, 0xff08, 0xff3b, 0xff5b,
                                            0x300a, 0x300c, 0x300e, 0x3010, 0x3014, 0x3008 };
    return std::find(std::begin(opening), std::end(opening), c) != std::end(opening);
}

bool may_break_between(char32_t before, char32_t after)
{
    if (is_space(after) || is_closing(after) || is_opening(before))
        return false;
    if (is_space(before))
        return true;
    return is_wide_character(before) || is_wide_character(after);
}

std::string_view trim_trailing_spaces(std::string_view text)
{
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // U+3000 (ideographic space) is three bytes.
    while (text.size() >= 3 && text.substr(text.size() - 3) == "\xe3\x80\x80") {
        text.remove_suffix(3);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
    }
    return text;
}

class Breaker {
public:
    Breaker(LineMeasurer& measurer, int outline) : m_measurer(measurer), m_outline(outline) {}

    int width(std::string_view line)
    {
        if (line.empty())
            return 0;
        return m_measurer.line_width(line) + 2 * m_outline;
    }

    int quick_width(std::string_view line)
    {
        if (line.empty())
            return 0;
        return m_measurer.quick_width(line) + 2 * m_outline;
    }

    void add_paragraph(std::string_view paragraph, int wrap_width, std::vector<TextLine>& lines)
    {
        if (wrap_width <= 0) {
            lines.push_back({ paragraph, width(paragraph) });
            return;
        }
        if (paragraph.empty()) {
            lines.push_back({ paragraph, 0 });
            return;
        }
        index_characters(paragraph);
        std::size_t count = m_offsets.size() - 1;
        std::size_t start = 0;
        while (start < count) {
            std::size_t end = line_end(paragraph, start, wrap_width);
            std::string_view line = piece(paragraph, start, end);
            int line_width = width(line);
            // The search used quick widths: step back while the real width is too wide.
            while (line_width > wrap_width && end > start + 1) {
                end = previous_end(start, end);
                line = piece(paragraph, start, end);
                line_width = width(line);
            }
            lines.push_back({ line, line_width });
            start = end;
            while (start < count && m_spaces[start])
                ++start; // the spaces at a cut belong to no line
        }
    }

private:
    // Characters [start, end) of the paragraph, without the spaces at the cut.
    std::string_view piece(std::string_view text, std::size_t start, std::size_t end) const
    {
        return trim_trailing_spaces(text.substr(m_offsets[start], m_offsets[end] - m_offsets[start]));
    }

    // The next shorter end for a line from `start`: the previous break chance, or one character
    // less when there is none.
    std::size_t previous_end(std::size_t start, std::size_t end) const
    {
        for (std::size_t k = end - 1; k > start; --k) {
            if (m_chances[k])
                return k;
        }
        return end - 1;
    }

    // m_offsets[k]: byte offset of character k (m_offsets[count] = the paragraph's size).
    // m_chances[k]: a line may end before character k (m_chances[count] = true).
    void index_characters(std::string_view text)
    {
        m_offsets.clear();
        m_chances.clear();
        m_spaces.clear();
        char32_t previous = 0;
        for (std::size_t position = 0; position < text.size();) {
            m_offsets.push_back(position);
            char32_t current = next_code_point(text, position);
            m_chances.push_back(m_offsets.size() > 1 && may_break_between(previous, current));
            m_spaces.push_back(is_space(current));
            previous = current;
        }
        m_offsets.push_back(text.size());
        m_chances.push_back(true);
    }

    // The end (character index) of the line that starts at character `start`: the last break
    // chance that fits; failing that, as many whole characters as fit (at least one, so every
    // line makes progress).
    //
    // Measuring is the expensive part (a font shapes the whole string on every call), so the
    // search uses quick widths, and the widest fitting length is found by doubling and then
    // halving it: about 2 log2(n) measurements for a line of n characters, none of more than
    // twice the line. This relies on a longer piece never being narrower, which holds as spaces
    // at the cut are not counted.
    std::size_t line_end(std::string_view text, std::size_t start, int wrap_width)
    {
        std::size_t count = m_offsets.size() - 1;
        auto fits = [&](std::size_t end) { return quick_width(piece(text, start, end)) <= wrap_width; };
        std::size_t low = 0; // characters known to fit
        std::size_t high = 1; // characters known not to fit, once the doubling stops
        std::size_t left = count - start;
        while (high < left && fits(start + high)) {
            low = high;
            high *= 2;
        }
        if (high >= left) {
            if (fits(count))
                return count;
            high = left;
        }
        while (low + 1 < high) {
            std::size_t middle = low + (high - low) / 2;
            if (fits(start + middle))
                low = middle;
            else
                high = middle;
        }
        for (std::size_t k = low; k > 0; --k) {
            if (m_chances[start + k])
                return start + k;
        }
        return start + std::max<std::size_t>(low, 1);
    }

    std::vector<std::size_t> m_offsets;
    std::vector<bool> m_chances;
    std::vector<bool> m_spaces;
    LineMeasurer& m_measurer;
    int m_outline;
};

int whole_pixels(float value)
{
    if (!(value > 0.0f))
        return 0;
    return static_cast<int>(std::min(std::ceil(value), static_cast<float>(max_text_extent)));
}

} // namespace

TextLayout layout_text(std::string_view utf8, const TextStyle& style, int line_height, int outline,
                       LineMeasurer& measurer)
{
    TextLayout layout;
    outline = std::max(outline, 0);
    layout.line_height = std::max(line_height, 0) + 2 * outline;
    int wrap_width = whole_pixels(style.dimensions.width);

    if (!utf8.empty()) {
        Breaker breaker(measurer, outline);
        std::size_t start = 0;
        for (;;) {
            std::size_t end = utf8.find('\n', start);
            std::string_view paragraph = utf8.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
            if (!paragraph.empty() && paragraph.back() == '\r')
                paragraph.remove_suffix(1);
            breaker.add_paragraph(paragraph, wrap_width, layout.lines);
            if (end == std::string_view::npos)
                break;
            start = end + 1;
        }
    }

    int text_width = 0;
    for (const auto& line : layout.lines)
        text_width = std::max(text_width, line.width);
    long long text_height = static_cast<long long>(layout.lines.size()) * layout.line_height;
    layout.width = wrap_width > 0 ? wrap_width : std::min(text_width, max_text_extent);
    int fixed_height = whole_pixels(style.dimensions.height);
    layout.height = fixed_height > 0 ? fixed_height : static_cast<int>(std::min<long long>(text_height, max_text_extent));
    return layout;
}

int TextLayout::line_x(std::size_t i, TextAlign align) const
{
    int line_width = i < lines.size() ? lines[i].width : 0;
    switch (align) {
    case TextAlign::Left:
        return 0;
    case TextAlign::Center:
        return (width - line_width) / 2;
    case TextAlign::Right:
        return width - line_width;
    }
    return 0;
}

int TextLayout::first_line_y(TextVAlign valign) const
{
    int block = static_cast<int>(std::min<long long>(static_cast<long long>(lines.size()) * line_height, max_text_extent * 2LL));
    switch (valign) {
    case TextVAlign::Top:
        return 0;
    case TextVAlign::Center:
        return (height - block) / 2;
    case TextVAlign::Bottom:
        return height - block;
    }
    return 0;
}

} // namespace engine
