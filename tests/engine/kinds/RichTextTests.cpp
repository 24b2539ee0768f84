// Rich text lines with the real font's widths.

#include "KindsTestSupport.h"

#include "engine/backend/SdlCanvas.h"
#include "engine/media/TextService.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/RichText.h"

using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::ui::RichElementCustomNode;
using engine::ui::RichElementImage;
using engine::ui::RichElementText;
using engine::ui::RichText;
using namespace kinds_test;

namespace {

// Shared by text() and by the two measuring helpers below, so the runs laid out and the widths
// expected of them come from the same size.
constexpr float font_size = 24.0f;

// Expected widths are asked of the text service at run time, so no test holds pixel numbers that
// depend on the font.
float width_of(std::string_view text)
{
    engine::TextStyle style;
    style.font_size = font_size;
    return engine::TextService::shared().measure(text, style).width;
}

// One capital stands for every line: the tests multiply this height by the line count, which holds
// only while a line's height comes from the font and not from its letters.
float line_height()
{
    engine::TextStyle style;
    style.font_size = font_size;
    return engine::TextService::shared().measure("X", style).height;
}

// Tag 0 and full opacity are the same for all runs; only the string and the colour tell them
// apart.
RichElementText* text(std::string_view s, engine::Color3B color = { 255, 255, 255 })
{
    return RichElementText::create(0, color, 255, s, "", font_size);
}

// Adapting is switched off so that the size given here stands and lines have a width to wrap at.
// The height matters too: lines are placed down from it, so the expected y values count from 200
// unless a test passes another height.
RefPtr<RichText> fixed_width(float width, float height = 200.0f)
{
    RefPtr<RichText> rich = RichText::create();
    rich->ignore_content_adapt_with_size(false);
    rich->set_content_size({ width, height });
    return rich;
}

} // namespace

class RichTextLines : public KindsTest {};

TEST_F(RichTextLines, adapting_text_stays_on_one_line_but_for_line_feeds)
{
    RefPtr<RichText> rich = RichText::create();
    // The trailing space belongs to this run, so the two runs join as "AAAA BBBB CCCC" without the
    // layout adding anything between them.
    rich->push_back_element(text("AAAA BBBB "));
    rich->push_back_element(text("CCCC\nDD"));
    rich->format_text();
    ASSERT_EQ(rich->line_count(), 2u);
    EXPECT_EQ(rich->line_texts()[0], "AAAA BBBB CCCC");
    EXPECT_EQ(rich->line_texts()[1], "DD");
    // The width is that of the longer first line, summed run by run because each run is measured
    // by itself. The tolerance of 1 absorbs rounding.
    EXPECT_NEAR(rich->content_size().width, width_of("AAAA BBBB ") + width_of("CCCC"), 1.0f);
    EXPECT_NEAR(rich->content_size().height, 2 * line_height(), 1.0f);
}

TEST_F(RichTextLines, fixed_width_wraps_at_the_last_space_that_fits)
{
    // Room for "AAAA BBBB" but not for " CCCC" after it.
    RefPtr<RichText> rich = fixed_width(width_of("AAAA BBBB") + 2.0f);
    rich->push_back_element(text("AAAA BBBB CCCC DDDD"));
    rich->format_text();
    ASSERT_EQ(rich->line_count(), 2u);
    // The space at the break is in neither line: the first does not end with it and the second
    // does not start with it.
    EXPECT_EQ(rich->line_texts()[0], "AAAA BBBB");
    EXPECT_EQ(rich->line_texts()[1], "CCCC DDDD");
    EXPECT_EQ(rich->content_size(), Size(width_of("AAAA BBBB") + 2.0f, 200.0f));

    // Lines start at the top of the fixed size; each label sits on its line's bottom.
    ASSERT_EQ(rich->children_count(), 2u);
    const float h = line_height();
    // The y axis points up, so each line down subtracts a height. With a line height of 28 the
    // labels would sit at 200 - 28 = 172 and 200 - 56 = 144.
    EXPECT_EQ(rich->get_children()[0]->position(), Vec2(0, 200.0f - h));
    EXPECT_EQ(rich->get_children()[1]->position(), Vec2(0, 200.0f - 2 * h));
    for (engine::Node* child : rich->get_children())
        EXPECT_LE(child->content_size().width, rich->content_size().width);
}

TEST_F(RichTextLines, runs_without_spaces_break_between_characters)
{
    // Room for three characters and a spare point for rounding, so seven characters split into 3,
    // 3 and 1.
    RefPtr<RichText> rich = fixed_width(width_of("一二三") + 1.0f);
    rich->push_back_element(text("一二三四五六七"));
    rich->format_text();
    EXPECT_EQ(rich->line_texts(), (std::vector<std::string> { "一二三", "四五六", "七" }));
}

TEST_F(RichTextLines, a_run_continues_on_the_line_another_run_started)
{
    // "ab" then "cd ef" in another colour: "abcd" fits, " ef" does not.
    RefPtr<RichText> rich = fixed_width(width_of("abcd") + 1.0f);
    // The colours differ so that the runs cannot share a label, although together they make up one
    // line.
    rich->push_back_element(text("ab", { 255, 0, 0 }));
    rich->push_back_element(text("cd ef", { 0, 255, 0 }));
    rich->format_text();
    EXPECT_EQ(rich->line_texts(), (std::vector<std::string> { "abcd", "ef" }));
    // Three labels: "ab", "cd", "ef"; the second follows the first on its line.
    ASSERT_EQ(rich->children_count(), 3u);
    // The x of the second label is where the first run's text ends, which shows that the line's
    // fill carries over from one run to the next.
    EXPECT_NEAR(rich->get_children()[1]->position().x, width_of("ab"), 0.5f);
    EXPECT_EQ(rich->get_children()[1]->position().y, rich->get_children()[0]->position().y);
}

TEST_F(RichTextLines, images_and_custom_nodes_take_their_size_and_wrap_whole)
{
    write_png("icon.png", solid(40, 60, red));
    engine::Node* custom = engine::Node::create();
    custom->set_content_size({ 30, 10 });
    // After the "x" there are 45 points left: the image takes 40, and the 5 that remain are too
    // few for the 30 wide node.
    RefPtr<RichText> rich = fixed_width(width_of("x") + 45.0f, 300.0f);
    rich->push_back_element(text("x"));
    rich->push_back_element(RichElementImage::create(1, { 255, 255, 255 }, 128, "icon.png"));
    rich->push_back_element(RichElementCustomNode::create(2, { 255, 255, 255 }, 255, custom));
    rich->format_text();
    // The custom node does not fit after the image: it starts the second line.
    ASSERT_EQ(rich->line_count(), 2u);
    ASSERT_EQ(rich->children_count(), 3u);
    engine::Node* image = rich->get_children()[1];
    EXPECT_EQ(image->content_size(), Size(40, 60));
    EXPECT_EQ(image->opacity(), 128);
    // The first line is as high as the image; the text shares its bottom edge.
    EXPECT_EQ(image->position(), Vec2(width_of("x"), 300.0f - 60.0f));
    EXPECT_EQ(rich->get_children()[0]->position().y, 300.0f - 60.0f);
    // The same pointer comes back: the node given is placed itself, not a copy of it.
    EXPECT_EQ(rich->get_children()[2], custom);
    // The second line hangs below the 60 high first one and is only as high as the node: 300 - 60
    // - 10 = 230.
    EXPECT_EQ(custom->position(), Vec2(0, 300.0f - 60.0f - 10.0f));
    // Without a node there is nothing to lay out, so no element is made.
    EXPECT_EQ(RichElementCustomNode::create(3, {}, 255, nullptr), nullptr);
}

TEST_F(RichTextLines, a_character_wider_than_the_width_gets_a_line_of_its_own)
{
    // Narrower than a single "W" at this size. Every line must still take at least one character,
    // or the wrapping would never get through the text.
    RefPtr<RichText> rich = fixed_width(5.0f);
    rich->push_back_element(text("WW"));
    rich->format_text();
    EXPECT_EQ(rich->line_texts(), (std::vector<std::string> { "W", "W" }));
}

TEST_F(RichTextLines, elements_change_and_format_again_before_drawing)
{
    RefPtr<RichText> rich = RichText::create();
    rich->set_vertical_space(4);
    EXPECT_EQ(rich->vertical_space(), 4.0f);
    RichElementText* first = text("one");
    rich->push_back_element(first);
    rich->insert_element(text("zero\n"), 0);
    rich->format_text();
    EXPECT_EQ(rich->line_texts(), (std::vector<std::string> { "zero", "one" }));
    // The vertical space goes between lines only, so two lines add it once.
    EXPECT_NEAR(rich->content_size().height, 2 * line_height() + 4, 1.0f);

    // Removing only marks the layout as out of date. The visit below does the formatting, without
    // a call to format_text().
    rich->remove_element(first);
    EXPECT_TRUE(rich->is_format_dirty());
    auto canvas = engine::backend::SdlCanvas::create({ 100, 100 }).release_value();
    rich->visit(*canvas, engine::AffineTransform::identity());
    EXPECT_FALSE(rich->is_format_dirty());
    EXPECT_EQ(rich->line_count(), 2u); // "zero" and the empty line after its line feed
    EXPECT_EQ(rich->line_texts()[0], "zero");
    rich->remove_element(5); // ignored
    EXPECT_EQ(rich->elements().size(), 1u);
}
