/*
 * Checks text measuring and rendering with real fonts, without a window. Most tests fill in a
 * TextStyle, pass the same text and style to measure() or render(), and judge the picture by
 * counting pixels or finding its inked columns. The expected values are ranges or comparisons
 * where they depend on the font, and exact where the service decides them, such as box width or
 * outline. Each fixture test gets its own service, so counts of open fonts start afresh.
 */
#include "engine/backend/SdlTextService.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

using engine::Color4B;
using engine::Image;
using engine::Size;
using engine::TextAlign;
using engine::TextStyle;
using engine::TextVAlign;
using engine::backend::SdlTextService;

namespace {

// The other fields keep their defaults, so a test adds just the box, outline or font name that it
// is about.
TextStyle style_of(float size, Color4B color = { 255, 255, 255, 255 })
{
    TextStyle style;
    style.font_size = size;
    style.color = color;
    return style;
}

// Columns [first, last] that hold any visible pixel, or {-1, -1}.
std::pair<int, int> inked_columns(const Image& image)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width; ++x) {
        for (int y = 0; y < image.height; ++y) {
            // One visible pixel settles a column, hence the break. Columns run left to right, so
            // first is set once and last moves on: ink in columns 3, 4 and 7 gives {3, 7}, gaps
            // ignored.
            if (image.pixel(x, y).a > 0) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return { first, last };
}

// The auto parameter makes this a template, so a lambda can be passed directly.
std::size_t pixels_where(const Image& image, auto predicate)
{
    std::size_t n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += predicate(image.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace

class SdlText : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto created = SdlTextService::create();
        // A fatal failure in SetUp keeps the test body from running, so text() never dereferences
        // a null pointer.
        ASSERT_FALSE(created.is_error()) << created.error().message;
        m_text = created.release_value();
    }
    SdlTextService& text() { return *m_text; }

private:
    std::unique_ptr<SdlTextService> m_text;
};

TEST_F(SdlText, widths_are_real_glyph_metrics_for_latin_and_chinese)
{
    TextStyle style = style_of(20);
    Size short_text = text().measure("Room", style);
    Size long_text = text().measure("Room 123456", style);
    Size narrow = text().measure("iiii", style);
    Size wide = text().measure("WWWW", style);
    EXPECT_GT(short_text.width, 0);
    EXPECT_GT(long_text.width, short_text.width);
    EXPECT_GT(wide.width, narrow.width); // a proportional font, not a character count
    // Without wrapping, height follows from the font and the number of lines, not from the letters
    // used.
    EXPECT_EQ(short_text.height, long_text.height);

    // Ideographs are about one em wide each.
    Size chinese = text().measure("红中麻将", style);
    // Four ideographs at size 20 should take about 80 pixels; 72 to 88 allows for the font's own
    // metrics.
    EXPECT_GE(chinese.width, 4 * 20 - 8);
    EXPECT_LE(chinese.width, 4 * 20 + 8);
    // Twice the size should be about twice as wide; 1.8 allows for rounding of glyph widths.
    EXPECT_GT(text().measure("红中麻将", style_of(40)).width, chinese.width * 1.8f);
}

TEST_F(SdlText, wrapping_at_a_width_makes_more_lines_none_wider_than_the_width)
{
    TextStyle one_line = style_of(20);
    std::string sentence = "欢迎来到红中麻将，祝您游戏愉快 Good luck at the table";
    Size unwrapped = text().measure(sentence, one_line);

    TextStyle wrapped = one_line;
    // A width with a height of 0 wraps the text and lets the box grow downwards as far as the
    // lines need.
    wrapped.dimensions = { 120, 0 };
    Size box = text().measure(sentence, wrapped);
    // The box keeps the requested width even where the lines are shorter.
    EXPECT_EQ(box.width, 120);
    EXPECT_GE(box.height, 3 * unwrapped.height);
    Image image = text().render(sentence, wrapped);
    // Columns count from 0, so 119 is the last one in a box of 120.
    EXPECT_LE(inked_columns(image).second, 119);

    // A newline breaks the line even when no width is set.
    Size two_lines = text().measure("first\nsecond", one_line);
    EXPECT_EQ(two_lines.height, 2 * text().measure("first", one_line).height);
}

TEST_F(SdlText, rendered_image_has_exactly_the_measured_size)
{
    struct Case {
        const char* what;
        std::string text;
        TextStyle style;
    };
    TextStyle outlined = style_of(24);
    outlined.outline_width = 2;
    outlined.outline_color = { 0, 0, 0, 255 };
    TextStyle boxed = style_of(18);
    // The fractional width makes measure() and render() round: an image has whole pixels, and the
    // two must agree on the number.
    boxed.dimensions = { 200.5f, 64 };
    boxed.align = TextAlign::Center;
    boxed.valign = TextVAlign::Center;
    TextStyle wrapped = style_of(22);
    wrapped.dimensions = { 90, 0 };
    // Even a size this small must give an image at least one pixel wide.
    TextStyle tiny = style_of(0.2f);
    TextStyle family = style_of(30);
    family.font_name = "Helvetica";
    Case cases[] = {
        { "latin", "Hello, table 3!", style_of(20) },
        { "chinese", "房间号：123456", style_of(26) },
        { "outline", "胡了 Hu!", outlined },
        { "box, centred", "两行\n文字", boxed },
        { "wrapped", "自摸 杠上开花 海底捞月 抢杠胡", wrapped },
        { "lines with blanks", "a\n\n  b  \n", style_of(20) },
        { "malformed utf-8", "ok\xff\xfe\xc3", style_of(20) },
        { "font size below 1", "x", tiny },
        { "family name", "Helvetica 中文", family },
    };
    for (const auto& c : cases) {
        Size measured = text().measure(c.text, c.style);
        // Layout code relying on measure() would be off if render() chose another size, so the two
        // are compared exactly for each kind of style.
        Image image = text().render(c.text, c.style);
        EXPECT_EQ(static_cast<float>(image.width), measured.width) << c.what;
        EXPECT_EQ(static_cast<float>(image.height), measured.height) << c.what;
        EXPECT_GT(image.width, 0) << c.what;
        EXPECT_EQ(image.pixels.size(), static_cast<std::size_t>(image.width * image.height * 4)) << c.what;
    }
    // Empty text is a case of its own: zero size in both directions and an image without pixels.
    EXPECT_EQ(text().measure("", style_of(20)), Size(0, 0));
    EXPECT_TRUE(text().render("", style_of(20)).empty());
}

TEST_F(SdlText, glyphs_are_drawn_in_the_text_colour_with_straight_alpha)
{
    Image image = text().render("中", style_of(32, { 200, 40, 10, 255 }));
    std::size_t solid = pixels_where(image, [](Color4B p) { return p.a == 255; });
    EXPECT_GT(solid, 20u);
    // Every pixel carries the colour itself; coverage is only in alpha (not premultiplied).
    EXPECT_EQ(pixels_where(image, [](Color4B p) { return p.r != 200 || p.g != 40 || p.b != 10; }), 0u);
    // Partly covered pixels show that the glyph edges are smoothed.
    std::size_t edges = pixels_where(image, [](Color4B p) { return p.a > 0 && p.a < 255; });
    EXPECT_GT(edges, 0u);

    // The alpha of the text colour scales coverage, so a fully covered pixel reaches 128 and no
    // more.
    Image faded = text().render("中", style_of(32, { 200, 40, 10, 128 }));
    EXPECT_EQ(pixels_where(faded, [](Color4B p) { return p.a > 128; }), 0u);
}

TEST_F(SdlText, outline_draws_its_colour_around_the_fill)
{
    TextStyle style = style_of(32, { 255, 255, 0, 255 });
    style.outline_width = 3;
    style.outline_color = { 0, 0, 255, 255 };
    Image image = text().render("口", style);
    // Fully opaque pixels in the pure colours are counted; blends where fill and outline meet fall
    // in neither group.
    std::size_t fill = pixels_where(image, [](Color4B p) { return p.a == 255 && p.r == 255 && p.g == 255 && p.b == 0; });
    std::size_t edge = pixels_where(image, [](Color4B p) { return p.a == 255 && p.r == 0 && p.g == 0 && p.b == 255; });
    EXPECT_GT(fill, 20u);
    EXPECT_GT(edge, 20u);
    // The outline adds its width on both sides: 3 + 3 = 6.
    EXPECT_EQ(text().measure("口", style).width, text().measure("口", style_of(32)).width + 6);
}

TEST_F(SdlText, alignment_places_ink_left_centre_or_right_in_the_box)
{
    TextStyle style = style_of(20);
    style.dimensions = { 300, 40 };
    // The lambda holds style by reference and changes its alignment on each call; the 300 x 40 box
    // stays the same, so alignment is the one difference between the three pictures.
    auto ink_for = [&](TextAlign align) {
        style.align = align;
        return inked_columns(text().render("ab", style));
    };
    auto left = ink_for(TextAlign::Left);
    auto centre = ink_for(TextAlign::Center);
    auto right = ink_for(TextAlign::Right);
    EXPECT_LT(left.first, 5);
    // The last column of the box is 299; ink beyond 290 allows for the blank space a glyph may
    // have at its side.
    EXPECT_GT(right.second, 295 - 5);
    int centre_middle = (centre.first + centre.second) / 2;
    // Half of 300 is 150, and the margin of 6 covers uneven glyph sides and integer halving.
    EXPECT_NEAR(centre_middle, 150, 6);
}

TEST_F(SdlText, fonts_are_opened_once_per_file_and_size_and_unknown_files_fall_back)
{
    TextStyle style = style_of(20);
    (void)text().measure("a", style);
    (void)text().measure("b", style);
    // Two different texts in one style share a font; the next size opens a second one.
    EXPECT_EQ(text().open_font_count(), 1u);
    (void)text().measure("a", style_of(21));
    EXPECT_EQ(text().open_font_count(), 2u);

    // The default font named by its path is the same font; a family name means the default.
    TextStyle by_path = style;
    by_path.font_name = text().default_font();
    TextStyle by_family = style;
    by_family.font_name = "Arial";
    EXPECT_EQ(text().measure("红中 Hongzhong", by_path), text().measure("红中 Hongzhong", style));
    EXPECT_EQ(text().measure("红中 Hongzhong", by_family), text().measure("红中 Hongzhong", style));
    // Still 2, so neither the path nor the family name opened another copy of the default font.
    EXPECT_EQ(text().open_font_count(), 2u);

    engine::LogCapture log;
    TextStyle missing = style;
    missing.font_name = "fonts/nowhere.ttf";
    EXPECT_EQ(text().measure("abc", missing), text().measure("abc", style));
    // Repeated on purpose: the fallback must work again, but the missing file is logged once.
    EXPECT_EQ(text().measure("abc", missing), text().measure("abc", style));
    EXPECT_EQ(log.count("fonts/nowhere.ttf"), 1u);
}

TEST(SdlTextCreate, a_missing_default_font_is_an_error_not_a_crash)
{
    auto created = SdlTextService::create("/nonexistent/font.ttc");
    ASSERT_TRUE(created.is_error());
    // The message has to name the path, so that the user can tell which font was not found.
    EXPECT_NE(created.error().message.find("/nonexistent/font.ttc"), std::string::npos);
}
