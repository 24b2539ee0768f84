/*
 * Breaks a sequence of text and fixed-size items into lines and gives each piece a position with y
 * up. LineBuilder first collects pieces line by line, knowing only their sizes; finish() then
 * turns line heights into coordinates, since the top is known only once all lines are. A width of
 * zero or less turns wrapping off, leaving line feeds as the only breaks.
 */
#include "engine/nodes/detail/RichTextLayout.h"

#include <algorithm>

namespace engine::detail {

// Judges by the lead byte alone: 0xE2 gives 3. Stray continuation bytes and values from 0xF8 up
// count as one byte, so a scan over malformed text still moves forward.
std::size_t utf8_char_length(unsigned char lead)
{
    if (lead >= 0xF0 && lead <= 0xF7)
        return 4;
    if (lead >= 0xE0)
        return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

namespace {

// Byte offsets of every character boundary of `text` (0 and text.size() included). A character
// cut short by the end of the text ends at the end.
std::vector<std::size_t> char_boundaries(std::string_view text)
{
    std::vector<std::size_t> cuts { 0 };
    std::size_t i = 0;
    while (i < text.size()) {
        i = std::min(text.size(), i + utf8_char_length(static_cast<unsigned char>(text[i])));
        cuts.push_back(i);
    }
    return cuts;
}

class LineBuilder {
public:
    LineBuilder(float width, const MeasureText& measure) : m_width(width), m_measure(measure) { m_lines.emplace_back(); }

    bool wraps() const { return m_width > 0.0f; }
    // Goes negative after an oversized item was placed on an empty line; following text then fails
    // the fit test and moves to a new line.
    float room() const { return m_width - m_lines.back().width; }
    bool line_empty() const { return m_lines.back().pieces.empty(); }

    void new_line() { m_lines.emplace_back(); }
    void note_height(float height) { m_lines.back().min_height = std::max(m_lines.back().min_height, height); }
    void add(RichPiece piece)
    {
        Line& line = m_lines.back();
        line.width += piece.size.width;
        line.pieces.push_back(std::move(piece));
    }

    void add_text(std::size_t item, std::string_view text, const TextStyle& style)
    {
        // The height of "X" is the least height of each line this text touches, so a blank line
        // between two feeds still takes up space.
        float line_height = m_measure("X", style).height;
        note_height(line_height);
        while (!text.empty()) {
            // Without a feed this is npos, and substr then takes all that is left. Text ending in
            // a feed leaves an empty last line: "a\n" makes two lines.
            std::size_t feed = text.find('\n');
            std::string_view run = text.substr(0, feed);
            add_run(item, run, style, line_height);
            if (feed == std::string_view::npos)
                break;
            text.remove_prefix(feed + 1);
            new_line();
            note_height(line_height);
        }
    }

    RichLayout finish(Size fixed_size, float spacing) const
    {
        RichLayout layout;
        layout.line_count = m_lines.size();
        float total = 0.0f, widest = 0.0f;
        std::vector<float> heights;
        for (const Line& line : m_lines) {
            float h = line.min_height;
            for (const RichPiece& p : line.pieces)
                h = std::max(h, p.size.height);
            heights.push_back(h);
            total += h;
            widest = std::max(widest, line.width);
        }
        total += spacing * static_cast<float>(m_lines.size() > 0 ? m_lines.size() - 1 : 0);
        const bool fixed = fixed_size.width > 0.0f;
        layout.content_size = fixed ? fixed_size : Size { widest, total };
        // Lines are stacked downwards from the top: two lines of 20 with spacing 4 total 44 and
        // get bottoms 24 and 0. With a fixed size, lines that exceed its height run below zero.
        float top = layout.content_size.height;
        for (std::size_t l = 0; l < m_lines.size(); ++l) {
            float bottom = top - heights[l];
            float x = 0.0f;
            for (const RichPiece& p : m_lines[l].pieces) {
                RichPiece placed = p;
                // Pieces of a line share its bottom edge, so a small piece beside a tall one sits
                // low and is not centred.
                placed.position = { x, bottom };
                placed.line = l;
                x += p.size.width;
                layout.pieces.push_back(std::move(placed));
            }
            top = bottom - spacing;
        }
        return layout;
    }

private:
    struct Line {
        std::vector<RichPiece> pieces;
        float width { 0.0f };
        float min_height { 0.0f };
    };

    void add_run(std::size_t item, std::string_view run, const TextStyle& style, float line_height)
    {
        while (!run.empty()) {
            Size whole = m_measure(run, style);
            if (!wraps() || whole.width <= room()) {
                add({ item, std::string(run), whole, {}, 0 });
                return;
            }
            std::vector<std::size_t> cuts = char_boundaries(run);
            // The most characters that fit: widths grow with the prefix, so a binary search.
            std::size_t lo = 0, hi = cuts.size() - 1;
            while (lo < hi) {
                // Rounding up makes lo = mid advance when only two candidates remain; rounding
                // down would loop forever. With 10-point characters and 80 points of room, "hello
                // world" tries 6, 9, 7 and 8 characters and settles on 8.
                std::size_t mid = (lo + hi + 1) / 2;
                if (m_measure(run.substr(0, cuts[mid]), style).width <= room())
                    lo = mid;
                else
                    hi = mid - 1;
            }
            std::size_t take = cuts[lo];
            if (take > 0) {
                // Break after the last space inside the part that fits, unless the part ends
                // where a word ends anyway.
                std::size_t space = run.substr(0, take).rfind(' ');
                // In that example "hello wo" ends inside a word, so the cut moves back to after
                // the space and "world" starts the next line. With no space, or only a leading
                // one, the word is split where the room ends. run[take] exists because the whole
                // run was already found too wide.
                bool word_ends = run[take - 1] == ' ' || run[take] == ' ';
                if (!word_ends && space != std::string_view::npos && space > 0)
                    take = space + 1;
            } else if (line_empty()) {
                take = cuts[1]; // not even one character fits an empty line: it goes alone
            }
            // Nothing fits on a line already in use when take is 0, so the run is tried again on a
            // fresh line. On an empty line one character is forced, which keeps the loop from
            // adding lines endlessly.
            if (take > 0) {
                std::string_view part = run.substr(0, take);
                // Measured again because the cut may have moved back since the search.
                add({ item, std::string(part), m_measure(part, style), {}, 0 });
                run.remove_prefix(take);
                if (run.empty())
                    return; // the next piece may still fit after it
            }
            new_line();
            note_height(line_height);
            // A space that caused the break does not start the next line.
            while (!run.empty() && run.front() == ' ')
                run.remove_prefix(1);
        }
    }

    float m_width;
    // Held by reference, so the function passed in must outlive the builder.
    const MeasureText& m_measure;
    std::vector<Line> m_lines;
};

} // namespace

RichLayout layout_rich_text(const std::vector<RichItem>& items, Size fixed_size, float line_spacing,
                            const MeasureText& measure)
{
    LineBuilder lines(fixed_size.width, measure);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const RichItem& item = items[i];
        if (item.kind == RichItem::Kind::Text) {
            lines.add_text(i, item.text, item.style);
            continue;
        }
        // An item too wide for an empty line stays there, since a new line would offer no more
        // room and leave a blank one behind.
        if (lines.wraps() && !lines.line_empty() && item.size.width > lines.room())
            lines.new_line();
        // The index i ties the piece back to its entry in items; text pieces carry it too, and one
        // text item may yield several.
        lines.add({ i, {}, item.size, {}, 0 });
    }
    return lines.finish(fixed_size, line_spacing);
}

} // namespace engine::detail
