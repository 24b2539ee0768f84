// The progress bar with its text, and the module's edit box defaults and return action.

#include "WidgetNodesFixture.h"

#include "GameLib/Game/Widget/EditBoxWidget.h"
#include "GameLib/Game/Widget/ProgressBarWidget.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/Scale9Sprite.h"

using namespace widget_nodes_test;

namespace {

// With a 200 wide back image, x = -100 is the back's left edge (-200 / 2). Together with the
// anchor at the bar's left middle, this keeps the left end fixed, so a change of width only moves
// the right end. The child order checked first matters too: the text comes last and so is drawn
// over both images.
TEST_F(WidgetNodesTest, progress_bar_is_built_left_anchored_over_its_back_image)
{
    write_png("back.png", 200, 16);
    write_png("bar.png", 200, 16);
    ProgressBarWidget* bar = ProgressBarWidget::create("back.png", "bar.png");
    ASSERT_NE(bar, nullptr);
    const auto& children = bar->get_children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0], bar->getBackSprite());
    EXPECT_EQ(children[1], bar->getBarSprite());
    EXPECT_EQ(children[2], bar->getTextLabel());
    EXPECT_EQ(bar->getBarSprite()->anchor_point(), engine::Vec2(0.0f, 0.5f));
    EXPECT_EQ(bar->getBarSprite()->position_x(), -100.0f);
    EXPECT_EQ(bar->getTextLabel()->string(), "1");
    EXPECT_EQ(bar->getTextLabel()->font_size(), 20.0f);
    EXPECT_EQ(bar->getTextLabel()->horizontal_alignment(), engine::TextAlign::Center);
    EXPECT_EQ(bar->getTextLabel()->vertical_alignment(), engine::TextVAlign::Top);
}

// The bar's width is back width * value / maximum, so 3 of 4 on a 200 wide back gives 200 * 3 / 4
// = 150. The text is built from the same two numbers, after the maximum has been corrected.
TEST_F(WidgetNodesTest, progress_shows_the_fraction_of_the_back_width_unclamped)
{
    write_png("back.png", 200, 16);
    write_png("bar.png", 200, 16);
    ProgressBarWidget* bar = ProgressBarWidget::create("back.png", "bar.png");
    scene().add_child(bar);
    struct Case {
        float value, maximum;
        float width;
        const char* text;
    };
    // 5 of 0 becomes 5 of 1, so the width is 200 * 5 = 1000, five times the image. A negative
    // maximum is corrected in the same way, which is why -3 shows as "0/1". Fractions keep their
    // digits without trailing zeros.
    const Case cases[] = {
        { 3, 4, 150, "3/4" },
        { 5, 0, 1000, "5/1" }, // a maximum of 0 counts as 1
        { 0.5f, 2, 50, "0.5/2" },
        { 0, -3, 0, "0/1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bar->setProgressWithData(c.value, c.maximum);
        EXPECT_EQ(bar->getBarSprite()->texture_rect(), engine::Rect(0, 0, c.width, 16));
        EXPECT_EQ(bar->getTextLabel()->string(), c.text);
    }
    frames(1); // a bar wider than its image is drawn without trouble
}

TEST_F(WidgetNodesTest, progress_text_size_colour_and_missing_images)
{
    // The fallback image has to be in the folder before the bar is created, because create()
    // already looks up the images. Its unusual size of 12 x 12 shows which image was taken.
    write_png("public/Error.png", 12, 12);
    ProgressBarWidget* bar = ProgressBarWidget::create("nope.png", "");
    ASSERT_NE(bar->getBackSprite()->texture(), nullptr);
    EXPECT_EQ(bar->getBackSprite()->content_size(), engine::Size(12, 12)) << "falls back to public/Error.png";
    EXPECT_EQ(bar->getBarSprite()->texture(), nullptr) << "no name, no image";
    bar->setProgressWithData(1, 2);
    // The bar has no texture of its own here, so both numbers come from the back image: 12 * 1 / 2
    // = 6 wide and 12 high.
    EXPECT_EQ(bar->getBarSprite()->texture_rect(), engine::Rect(0, 0, 6, 12));

    bar->setFontSize(28);
    EXPECT_EQ(bar->getTextLabel()->font_size(), 28.0f);
    EXPECT_TRUE(bar->getTextLabel()->is_visible());
    bar->setTextColor({ 10, 20, 30 });
    EXPECT_EQ(bar->getTextLabel()->text_color(), engine::Color4B(10, 20, 30, 255));
    // Size 0 hides the label; it is not passed on as a font size to draw with.
    bar->setFontSize(0);
    EXPECT_FALSE(bar->getTextLabel()->is_visible());
}

TEST_F(WidgetNodesTest, edit_box_widget_starts_with_the_client_defaults)
{
    write_png("edit.png", 30, 30);
    EditBoxWidget* box = EditBoxWidget::create({ 300, 40 }, "edit.png");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->content_size(), engine::Size(300, 40));
    ASSERT_NE(box->background(), nullptr);
    EXPECT_EQ(box->background()->original_size(), engine::Size(30, 30));
    // The box is its own delegate, so editing events come back to the widget itself.
    EXPECT_EQ(box->delegate(), box);
    EXPECT_EQ(box->font_color(), engine::Color4B(255, 0, 0, 255));
    EXPECT_EQ(box->placeholder_font_color(), engine::Color4B(255, 255, 255, 255));
    EXPECT_EQ(box->max_length(), 20);
    EXPECT_EQ(box->font_size(), 25.0f);
    EXPECT_EQ(box->return_type(), engine::ui::EditBox::KeyboardReturnType::Done);

    // The folder holds neither this image nor a public/Error.png, and create() then returns null,
    // so callers have to check the result.
    EXPECT_EQ(EditBoxWidget::create({ 300, 40 }, "missing.png"), nullptr);
}

TEST_F(WidgetNodesTest, edit_box_return_action_runs_only_on_the_return_key)
{
    write_png("edit.png", 30, 30);
    EditBoxWidget* box = EditBoxWidget::create({ 300, 40 }, "edit.png");
    box->set_position(400, 300);
    scene().add_child(box);
    int returns = 0;

    // Without an action the return key is harmless.
    box->begin_editing();
    box->finish_editing(engine::ui::EditBox::Finish::Return);

    box->SetReturnAction([&] { ++returns; });
    driver().tap({ 400, 300 });
    ASSERT_TRUE(box->is_editing());
    // 24 characters are typed, and the default maximum length of 20 drops the last four.
    EXPECT_EQ(box->type_text("123456789012345678901234"), "12345678901234567890");
    // Editing can finish in other ways than by the return key; this one must leave the counter at
    // 0 although an action is set.
    box->finish_editing(engine::ui::EditBox::Finish::Ended);
    EXPECT_EQ(returns, 0);
    box->begin_editing();
    box->finish_editing(engine::ui::EditBox::Finish::Return);
    EXPECT_EQ(returns, 1);
}

} // namespace
