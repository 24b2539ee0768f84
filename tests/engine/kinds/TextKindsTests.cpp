// Labels, UI texts and character-map labels: what they show and how large they are, measured
// with the real font.

#include "KindsTestSupport.h"

#include "engine/backend/SdlCanvas.h"
#include "engine/core/Log.h"
#include "engine/media/TextService.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/ui/Text.h"

using engine::Label;
using engine::LabelAtlas;
using engine::RefPtr;
using engine::Size;
using engine::TextAlign;
using engine::TextStyle;
using engine::TextVAlign;
using namespace kinds_test;

namespace {

// Leaves the font family at the style's default. Labels made with "Helvetica" or with no name are
// compared with it alike, so the tests rely on the name not changing the measured size.
Size measured(std::string_view text, float size)
{
    TextStyle style;
    style.font_size = size;
    return engine::TextService::shared().measure(text, style);
}

} // namespace

class TextKinds : public KindsTest {};

TEST_F(TextKinds, label_content_size_is_the_measured_text)
{
    RefPtr<Label> label = Label::create_with_system_font("Hello 牌桌", "Helvetica", 30);
    const Size expected = measured("Hello 牌桌", 30);
    // Guards the comparison below: if nothing could be measured, two zero sizes would be equal and
    // the test would pass without showing anything.
    ASSERT_GT(expected.width, 0.0f);
    EXPECT_EQ(label->content_size(), expected);
    EXPECT_EQ(label->font_name(), "Helvetica");

    label->set_string("Hello 牌桌 longer");
    EXPECT_GT(label->content_size().width, expected.width);
    label->set_font_size(60);
    // The font size doubles from 30 to 60. Asking for 1.5 times the height leaves room for
    // rounding in the font's metrics.
    EXPECT_GT(label->content_size().height, expected.height * 1.5f);
    // Fixed dimensions are the size.
    label->set_dimensions({ 200, 100 });
    // From here on the text no longer decides the size, however long it is or how large its font.
    EXPECT_EQ(label->content_size(), Size(200, 100));
}

TEST_F(TextKinds, label_properties_read_back)
{
    RefPtr<Label> label = Label::create();
    EXPECT_EQ(label->string(), "");
    // An empty string measures as nothing in both directions, not as one line of zero width.
    EXPECT_EQ(label->content_size(), Size());
    label->set_string("x");
    label->set_text_color({ 1, 2, 3, 4 });
    label->set_horizontal_alignment(TextAlign::Right);
    label->set_vertical_alignment(TextVAlign::Bottom);
    label->enable_outline({ 9, 8, 7, 255 }, 3);
    EXPECT_EQ(label->string(), "x");
    EXPECT_EQ(label->text_color(), engine::Color4B(1, 2, 3, 4));
    EXPECT_EQ(label->horizontal_alignment(), TextAlign::Right);
    EXPECT_EQ(label->vertical_alignment(), TextVAlign::Bottom);
    EXPECT_EQ(label->outline_color(), engine::Color4B(9, 8, 7, 255));
    EXPECT_EQ(label->outline_width(), 3);
    label->disable_outline();
    // Disabling the outline shows as a width of 0, so the width alone tells whether there is one.
    EXPECT_EQ(label->outline_width(), 0);
}

TEST_F(TextKinds, ui_text_adapts_until_an_area_is_set)
{
    RefPtr<engine::ui::Text> text = engine::ui::Text::create("门清", "", 24);
    EXPECT_EQ(text->content_size(), measured("门清", 24));
    // The length counts characters, not bytes: these two take six bytes in UTF-8.
    EXPECT_EQ(text->string_length(), 2u);
    EXPECT_TRUE(text->is_ignore_content_adapt_with_size());

    // While adapting, a size given is only remembered.
    text->set_content_size({ 500, 500 });
    EXPECT_EQ(text->content_size(), measured("门清", 24));

    // Setting an area ends the adapting, so from here the content size is the area and a longer
    // string no longer changes it.
    text->set_text_area_size({ 300, 40 });
    EXPECT_EQ(text->text_area_size(), Size(300, 40));
    EXPECT_EQ(text->content_size(), Size(300, 40));
    text->set_string("门清 自摸");
    EXPECT_EQ(text->content_size(), Size(300, 40));

    text->set_text_horizontal_alignment(TextAlign::Center);
    text->set_text_vertical_alignment(TextVAlign::Center);
    text->set_text_color({ 200, 100, 50, 255 });
    text->set_font_name("Helvetica");
    text->set_font_size(18);
    text->enable_outline({ 0, 0, 0, 255 }, 2);
    EXPECT_EQ(text->text_horizontal_alignment(), TextAlign::Center);
    EXPECT_EQ(text->text_vertical_alignment(), TextVAlign::Center);
    EXPECT_EQ(text->text_color(), engine::Color4B(200, 100, 50, 255));
    EXPECT_EQ(text->font_name(), "Helvetica");
    EXPECT_EQ(text->font_size(), 18.0f);
    EXPECT_EQ(text->outline_width(), 2);
}

TEST_F(TextKinds, text_is_rasterised_once_until_it_changes)
{
    auto canvas = engine::backend::SdlCanvas::create({ 200, 100 }).release_value();
    RefPtr<Label> label = Label::create_with_system_font("cached", "", 20);
    // Draws two frames per call, so a label that rasterised on every visit would raise its count
    // by two. The counts of 1, 2 and 3 below mean one rendering for each real change.
    auto draw_twice = [&] {
        for (int i = 0; i < 2; ++i) {
            canvas->begin_frame();
            label->visit(*canvas, engine::AffineTransform::identity());
        }
    };
    draw_twice();
    EXPECT_EQ(label->render_count(), 1u);
    label->set_string("cached"); // unchanged: nothing to redo
    // A move changes only where the finished image is drawn, so it must not cost a new rendering.
    label->set_position(10, 10);
    draw_twice();
    EXPECT_EQ(label->render_count(), 1u);
    // The colour is part of the rasterised image, so changing it does need a new one.
    label->set_text_color({ 255, 0, 0, 255 });
    draw_twice();
    EXPECT_EQ(label->render_count(), 2u);
    label->set_string("changed");
    draw_twice();
    EXPECT_EQ(label->render_count(), 3u);
}

TEST_F(TextKinds, character_map_cells_follow_the_start_character)
{
    // A 4 x 2 grid of 10 x 16 cells: '0'..'7'.
    write_png("digits.png", solid(40, 32, white));
    // The image gives the number of cells: 40 / 10 = 4 columns and 32 / 16 = 2 rows.
    RefPtr<LabelAtlas> label = LabelAtlas::create("305", "digits.png", 10, 16, '0');
    ASSERT_TRUE(label);
    EXPECT_EQ(label->string(), "305");
    // Each character takes one cell's width: 3 x 10 wide and one cell high.
    EXPECT_EQ(label->content_size(), Size(30, 16));
    EXPECT_EQ(label->item_width(), 10);
    EXPECT_EQ(label->item_height(), 16);
    EXPECT_EQ(label->start_char(), '0');
    EXPECT_EQ(label->cell_of('0'), engine::Rect(0, 0, 10, 16));
    EXPECT_EQ(label->cell_of('3'), engine::Rect(30, 0, 10, 16));
    // The cell index is the distance from the start character. '5' is index 5, which with four
    // columns is row 1, column 1, so x is 10 and y is 16 counted from the top of the image.
    EXPECT_EQ(label->cell_of('5'), engine::Rect(10, 16, 10, 16)); // second row
    // Index 8 is the first one past the 4 x 2 cells. Characters without a cell give no rect
    // instead of one outside the image.
    EXPECT_EQ(label->cell_of('8'), std::nullopt);                 // past the last cell
    EXPECT_EQ(label->cell_of('/'), std::nullopt);                 // before the first
    label->set_string("12345");
    EXPECT_EQ(label->content_size(), Size(50, 16));

    engine::LogCapture log;
    EXPECT_EQ(LabelAtlas::create("1", "missing.png", 10, 16, '0'), nullptr);
    // A cell width of zero is refused, as no number of columns could be worked out from it.
    EXPECT_EQ(LabelAtlas::create("1", "digits.png", 0, 16, '0'), nullptr);
    EXPECT_TRUE(log.contains("missing.png"));
}

namespace {
// Every text change goes through the virtual setter, the first one included.
struct MappingAtlas : LabelAtlas {
    // Changes each '-' to '=' and passes the result on. The qualified call reaches the base
    // version; an unqualified one would call this override again without end.
    void set_string(std::string_view text) override
    {
        ++calls;
        std::string mapped(text);
        for (char& c : mapped)
            if (c == '-')
                c = '=';
        LabelAtlas::set_string(mapped);
    }
    // Counts the calls to the override, so the test can tell that the text went through it and how
    // often.
    int calls { 0 };
};
} // namespace

TEST_F(TextKinds, character_map_text_goes_through_the_virtual_setter)
{
    write_png("digits.png", solid(130, 16, white));
    // Creation and initialisation are separate steps. The object is complete before
    // init_with_string runs, so the virtual call made there reaches the override, which it would
    // not do from a base class constructor.
    RefPtr<MappingAtlas> label = engine::create_node<MappingAtlas>();
    ASSERT_TRUE(label->init_with_string("-5", "digits.png", 10, 16, '0'));
    // Exactly one call: the initial text is set through the override, and not a second time past
    // it.
    EXPECT_EQ(label->calls, 1);
    EXPECT_EQ(label->string(), "=5");
}
