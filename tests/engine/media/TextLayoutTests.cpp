/*
 * Checks how layout_text turns text into lines, a width and height, and positions for each
 * alignment. A fake measurer makes each code point 10 pixels wide, so expected line breaks and
 * sizes follow from counting characters, with no font involved. The same measurer, wrapped to give
 * wrong quick widths, shows that the exact width has the last word on where a line ends. The
 * closing tests cover the estimating text service, which stands in as the shared service until
 * another is installed.
 */
#include "engine/core/Log.h"
#include "engine/media/EstimateTextService.h"
#include "engine/media/TextLayout.h"

#include <gtest/gtest.h>

using engine::LineMeasurer;
using engine::TextAlign;
using engine::TextLayout;
using engine::TextStyle;
using engine::TextVAlign;

namespace {

// Every character (code point) is 10 pixels wide: line breaks become plain arithmetic.
class FixedMeasurer final : public LineMeasurer {
public:
    // next_code_point moves position forward, which is why the loop header has no increment.
    // Counting code points rather than bytes gives a three-byte CJK character the same 10 pixels
    // as a latin letter.
    int line_width(std::string_view line) override
    {
        int width = 0;
        for (std::size_t position = 0; position < line.size();) {
            engine::next_code_point(line, position);
            width += 10;
        }
        return width;
    }
};

// Lays the text out with a line height of 20 and returns just the line texts. A height of 0 in the
// dimensions leaves the box as tall as its lines need.
std::vector<std::string> lines_of(std::string_view text, float wrap_width, int outline = 0)
{
    FixedMeasurer measurer;
    TextStyle style;
    style.dimensions = { wrap_width, 0 };
    TextLayout layout = engine::layout_text(text, style, 20, outline, measurer);
    std::vector<std::string> lines;
    for (const auto& line : layout.lines)
        lines.emplace_back(line.text);
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

TEST(TextLayout, line_feeds_start_lines_and_size_is_the_widest_line_by_the_line_count)
{
    FixedMeasurer measurer;
    TextStyle style;
    // The five lines are "abc", "abcdef", "", "x" and "": the carriage return is dropped, and the
    // final line feed opens one more empty line. The widest has 6 characters, so 60 pixels, and 5
    // lines of 20 make 100.
    TextLayout layout = engine::layout_text("abc\r\nabcdef\n\nx\n", style, 20, 0, measurer);
    ASSERT_EQ(layout.lines.size(), 5u);
    EXPECT_EQ(layout.lines[0].text, "abc");
    EXPECT_EQ(layout.lines[2].text, "");
    EXPECT_EQ(layout.width, 60);
    EXPECT_EQ(layout.height, 100);

    // Empty text has no height at all, unlike the empty line after a trailing line feed, which
    // counts as a full one.
    TextLayout empty = engine::layout_text("", style, 20, 0, measurer);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
}

TEST(TextLayout, wrapping_breaks_at_spaces_and_cjk_boundaries_and_keeps_punctuation_attached)
{
    // Divide the width by 10 to get the characters that fit. At 25, "你好" would fit, but the comma
    // would then begin the next line, so "好" moves down with it. At 35 the opening quote cannot
    // end a line nor the closing one begin it, so the only break left is after "说".
    struct Case {
        const char* text;
        float width;
        Lines expected;
    } cases[] = {
        { "aaa bbb ccc", 75, { "aaa bbb", "ccc" } },              // the space at the break is dropped
        { "aaa   bbb", 35, { "aaa", "bbb" } },                    // so are runs of spaces
        { "abcdefghij", 35, { "abc", "def", "ghi", "j" } },        // no chance: cut between letters
        { "中文字符测试", 35, { "中文字", "符测试" } },             // CJK breaks anywhere
        { "你好，世界。", 25, { "你", "好，", "世", "界。" } },      // never before closing punctuation
        { "说“好”", 35, { "说", "“好”" } },                        // nor after opening punctuation
        { "麻将mahjong", 80, { "麻将", "mahjong" } },               // CJK to latin is a break chance
        { "短", 100, { "短" } },
        { "a\nbb cc", 35, { "a", "bb", "cc" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lines_of(c.text, c.width), c.expected) << c.text;
}

TEST(TextLayout, lines_found_with_rough_quick_widths_still_fit_by_their_real_width)
{
    // quick_width off by a factor: the search lands on a wrong line end, the real width decides.
    class RoughMeasurer final : public LineMeasurer {
    public:
        explicit RoughMeasurer(float factor) : m_factor(factor) {}
        int line_width(std::string_view line) override { return m_exact.line_width(line); }
        // The cast drops the fraction. With factor 0.9 five characters, really 50 pixels, report
        // 45 or less and seem to fit a width of 45; with 1.3 four characters report 52 and seem
        // too wide although their 40 pixels fit.
        int quick_width(std::string_view line) override
        {
            return static_cast<int>(static_cast<float>(m_exact.line_width(line)) * m_factor);
        }

    private:
        FixedMeasurer m_exact;
        float m_factor;
    };
    const char* texts[] = { "aaa bbb ccc ddd", "中文字符测试一下换行", "abcdefghijklmnop", "你好，世界。mahjong 红中" };
    for (float factor : { 0.5f, 0.9f, 1.3f }) {
        RoughMeasurer measurer(factor);
        for (const char* text : texts) {
            TextStyle style;
            // Four characters of 10 pixels fit in 45, a fifth does not.
            style.dimensions = { 45, 0 };
            TextLayout layout = engine::layout_text(text, style, 20, 0, measurer);
            std::string joined;
            for (const auto& line : layout.lines) {
                EXPECT_LE(line.width, 45) << text << " x" << factor;
                // The stored width has to be the exact one, since a rough width here would
                // misplace aligned lines.
                EXPECT_EQ(line.width, measurer.line_width(line.text));
                joined += line.text;
            }
            std::string without_spaces(text);
            // Spaces at a break are dropped from the lines, so both sides are compared without
            // them. Any other lost, repeated or reordered character still shows.
            std::erase(without_spaces, ' ');
            std::erase(joined, ' ');
            EXPECT_EQ(joined, without_spaces) << text << " x" << factor; // nothing lost
        }
    }
    // Underestimates are repaired to the same lines as exact widths give.
    RoughMeasurer low(0.5f);
    TextStyle style;
    style.dimensions = { 75, 0 };
    // At half width the whole text reports 55 pixels and seems to fit in 75, while it really takes
    // 110. The line must be shortened to "aaa bbb", which takes 70.
    TextLayout layout = engine::layout_text("aaa bbb ccc", style, 20, 0, low);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[0].text, "aaa bbb");
}

TEST(TextLayout, outline_widens_every_line_and_counts_against_the_wrap_width)
{
    FixedMeasurer measurer;
    TextStyle style;
    // The outline of 2 is added on both sides: "ab" is 20 + 4 = 24 wide, "cde" 30 + 4 = 34, and
    // each line is 20 + 4 = 24 high, so two lines make 48.
    TextLayout layout = engine::layout_text("ab\ncde", style, 20, 2, measurer);
    EXPECT_EQ(layout.lines[0].width, 24);
    EXPECT_EQ(layout.width, 34);
    EXPECT_EQ(layout.line_height, 24);
    EXPECT_EQ(layout.height, 48);
    EXPECT_EQ(lines_of("aaa bbb", 70, 2), (Lines { "aaa", "bbb" })); // 74 px with the outline
}

TEST(TextLayout, dimensions_fix_the_box_and_alignment_places_lines_inside_it)
{
    FixedMeasurer measurer;
    TextStyle style;
    style.dimensions = { 100.4f, 80 };
    // Two lines of 20 fill 40 of the 80 pixels, leaving 40 free: none of it goes above the text
    // for Top, half for Center and all for Bottom. "ab" is 20 wide, so Right starts it at 101 - 20
    // = 81.
    TextLayout layout = engine::layout_text("abcd\nab", style, 20, 0, measurer);
    EXPECT_EQ(layout.width, 101); // whole pixels, rounded up
    EXPECT_EQ(layout.height, 80);
    EXPECT_EQ(layout.line_x(0, TextAlign::Left), 0);
    EXPECT_EQ(layout.line_x(1, TextAlign::Center), (101 - 20) / 2);
    EXPECT_EQ(layout.line_x(1, TextAlign::Right), 81);
    EXPECT_EQ(layout.first_line_y(TextVAlign::Top), 0);
    EXPECT_EQ(layout.first_line_y(TextVAlign::Center), 20);
    EXPECT_EQ(layout.first_line_y(TextVAlign::Bottom), 40);
}

TEST(TextLayout, malformed_utf8_and_huge_texts_are_handled_within_bounds)
{
    FixedMeasurer measurer;
    TextStyle style;
    // 0xff starts no UTF-8 sequence, 0xc3 needs a continuation byte but meets '(', and 0xe4 0xb8
    // is a three-byte sequence cut short. Each bad byte counts as a character of its own, so the
    // '(' is not swallowed.
    std::string bad = "a\xff\xc3(\xe4\xb8";
    TextLayout layout = engine::layout_text(bad, style, 20, 0, measurer);
    EXPECT_EQ(layout.width, 60); // a, 0xff, 0xc3, '(', 0xe4, 0xb8: six replacement-or-plain characters

    // One line of 20000 letters would be 200000 pixels wide. Wrapped at 100 it becomes 2000 lines
    // of 10 letters, 40000 pixels high, so each direction reaches the limit in turn.
    std::string huge(20000, 'x');
    TextLayout wide = engine::layout_text(huge, style, 20, 0, measurer);
    EXPECT_EQ(wide.width, engine::max_text_extent);
    style.dimensions = { 100, 0 };
    TextLayout tall = engine::layout_text(huge, style, 20, 0, measurer);
    EXPECT_EQ(tall.height, engine::max_text_extent);
}

TEST(EstimateText, counts_wide_characters_double_and_warns_once)
{
    engine::EstimateTextService estimate;
    TextStyle style;
    style.font_size = 20;
    engine::LogCapture log;
    // A latin letter counts as half the font size and a CJK character as all of it: 4 x 10 and 2 x
    // 20 both give 40. The height is 1.25 times the font size.
    EXPECT_EQ(estimate.measure("abcd", style), engine::Size(40, 25));
    EXPECT_EQ(estimate.measure("中文", style), engine::Size(40, 25));
    engine::Image image = estimate.render("中文", style);
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 25);
    // The estimate renders an image of the measured size, but this pixel is fully transparent: no
    // glyph is drawn there.
    EXPECT_EQ(image.pixel(10, 10).a, 0);
    // Two measurements and one rendering share a single warning.
    EXPECT_EQ(log.count("TEXT:"), 1u);
}

TEST(EstimateText, answers_as_the_shared_service_until_one_is_installed)
{
    {
        engine::LogCapture log;
        TextStyle style;
        EXPECT_EQ(engine::TextService::shared().measure("ab", style), engine::Size(20, 25));
    }
    engine::EstimateTextService other;
    // The service is handed over as a plain pointer to a local object, so it has to be uninstalled
    // before the test returns, or later callers would reach a destroyed object.
    engine::TextService::set_shared(&other);
    EXPECT_EQ(&engine::TextService::shared(), &other);
    engine::TextService::set_shared(nullptr);
    EXPECT_NE(&engine::TextService::shared(), &other);
}
