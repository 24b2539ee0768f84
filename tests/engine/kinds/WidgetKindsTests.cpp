// Properties of the remaining kinds read back as set, and the sizes that follow from them.

#include "KindsTestSupport.h"

#include "engine/core/Log.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/MotionStreak.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/Button.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/EditBox.h"
#include "engine/nodes/ui/Layout.h"
#include "engine/nodes/ui/Scale9Sprite.h"
#include "engine/testing/FrameDriver.h"

using engine::RefPtr;
using engine::Rect;
using engine::Size;
using engine::Vec2;
using namespace kinds_test;

// Deriving without adding anything puts these tests in a suite of their own while the set-up stays
// with KindsTest. GoogleTest builds a new fixture object for each test, but TextureCache::shared()
// and the editing box are reached through statics, so they are not tied to one fixture object.
class WidgetKinds : public KindsTest {};

// Enabled and bright are two flags linked in one direction: disabling a widget also dims it, but
// brightening it again does not enable it. Code that needs to know whether a widget reacts must
// therefore ask is_enabled(), not is_bright().
TEST_F(WidgetKinds, widget_base_states)
{
    RefPtr<engine::ui::Widget> widget = engine::ui::Widget::create();
    EXPECT_TRUE(widget->is_enabled());
    EXPECT_TRUE(widget->is_bright());
    EXPECT_FALSE(widget->is_touch_enabled());
    EXPECT_TRUE(widget->is_swallow_touches());
    EXPECT_TRUE(widget->is_propagate_touch_events());
    widget->set_enabled(false);
    EXPECT_FALSE(widget->is_enabled());
    EXPECT_FALSE(widget->is_bright()); // disabling also dims
    widget->set_bright(true);
    EXPECT_TRUE(widget->is_bright());
    EXPECT_FALSE(widget->is_enabled());
    widget->set_touch_enabled(true);
    widget->set_highlighted(true);
    widget->set_swallow_touches(false);
    widget->set_propagate_touch_events(false);
    EXPECT_TRUE(widget->is_touch_enabled());
    EXPECT_TRUE(widget->is_highlighted());
    EXPECT_FALSE(widget->is_swallow_touches());
    EXPECT_FALSE(widget->is_propagate_touch_events());
    // On a plain widget the size that is set becomes both the custom size and the content size.
    // The button test below shows the other case, where the two part because an image dictates the
    // content size.
    widget->set_content_size({ 10, 20 });
    EXPECT_EQ(widget->content_size(), Size(10, 20));
    EXPECT_EQ(widget->custom_size(), Size(10, 20));
}

// The steps build on each other: the title positions near the end follow from the 200 by 60 size
// set after nine-slicing is turned on, so moving or changing that size means recomputing them.
TEST_F(WidgetKinds, button_images_sizes_and_title)
{
    // Adding the images to the cache under these names lets create() find them without files on
    // disk. The two sizes differ on purpose of the later check: a content size of 80 by 40 can
    // only have come from the normal image, not the pressed one.
    engine::TextureCache::shared().add_image(solid(80, 40, white), "n.png");
    engine::TextureCache::shared().add_image(solid(90, 45, red), "p.png");
    RefPtr<engine::ui::Button> button = engine::ui::Button::create("n.png", "p.png");
    EXPECT_EQ(button->normal_file(), "n.png");
    EXPECT_EQ(button->pressed_file(), "p.png");
    EXPECT_EQ(button->disabled_file(), "");
    EXPECT_EQ(button->content_size(), Size(80, 40)); // the normal image's size
    EXPECT_TRUE(button->is_touch_enabled());

    // The capture has to exist before the load that fails, because the message is looked for in it
    // afterwards. A failed load returns false, names the image in the log and leaves the stored
    // file name as it was.
    engine::LogCapture log;
    EXPECT_FALSE(button->load_texture_disabled("missing.png"));
    EXPECT_EQ(button->disabled_file(), "");
    EXPECT_TRUE(log.contains("missing.png"));

    // Without nine-slicing a size of one's own is only remembered; with it, it is the size.
    button->set_content_size({ 200, 60 });
    EXPECT_EQ(button->content_size(), Size(80, 40));
    button->set_scale9_enabled(true);
    EXPECT_TRUE(button->is_scale9_enabled());
    // The size is given again after the switch, so the check below rests on a size set while
    // nine-slicing is on, not on the remembered one being applied by the switch itself.
    button->set_content_size({ 200, 60 });
    EXPECT_EQ(button->content_size(), Size(200, 60));
    EXPECT_TRUE(button->renderer_normal()->is_scale9_enabled());

    button->set_pressed_action_enabled(true);
    button->set_zoom_scale(0.2f);
    button->renderer_clicked()->set_color({ 150, 150, 150 });
    EXPECT_TRUE(button->is_pressed_action_enabled());
    EXPECT_EQ(button->zoom_scale(), 0.2f);
    // The preprocessor does not treat braces as grouping, so without the outer parentheses the
    // commas in the colour would split it into extra macro arguments and the line would not
    // compile.
    EXPECT_EQ(button->renderer_clicked()->color(), (engine::Color3B { 150, 150, 150 }));

    EXPECT_EQ(button->title_text(), "");
    button->set_title_text("开始");
    button->set_title_font_size(30);
    button->set_title_font_name("Helvetica");
    button->set_title_color({ 255, 255, 0 });
    button->enable_title_outline({ 0, 0, 0, 255 }, 2);
    EXPECT_EQ(button->title_text(), "开始");
    EXPECT_EQ(button->title_font_size(), 30.0f);
    EXPECT_EQ(button->title_font_name(), "Helvetica");
    EXPECT_EQ(button->title_color(), (engine::Color3B { 255, 255, 0 }));
    EXPECT_EQ(button->title_renderer()->outline_width(), 2);
    // The title sits at the centre, or at the side the alignment names.
    EXPECT_EQ(button->title_renderer()->position(), Vec2(100, 30));
    // For a 200 by 60 button the centred title is at (100, 30). Left moves x to 0 and Right moves
    // it to 200, while y stays at half the height, 30.
    button->set_title_alignment(engine::TextAlign::Left);
    EXPECT_EQ(button->title_alignment(), engine::TextAlign::Left);
    EXPECT_EQ(button->title_renderer()->position(), Vec2(0, 30));
    // The anchor moves together with the position: with an anchor x of 0 the text starts at the
    // left edge and runs inwards, where a centred anchor would push half of it outside the button.
    EXPECT_EQ(button->title_renderer()->anchor_point(), Vec2(0, 0.5f));
    button->set_title_alignment(engine::TextAlign::Right);
    EXPECT_EQ(button->title_renderer()->position(), Vec2(200, 30));

    EXPECT_EQ(button->look(), engine::ui::Button::Look::Normal);
    button->set_highlighted(true);
    EXPECT_EQ(button->look(), engine::ui::Button::Look::Pressed);
    // The button was highlighted just before and nothing here takes the highlight back, yet the
    // look must become Disabled: being disabled outranks being pressed.
    button->set_enabled(false);
    EXPECT_EQ(button->look(), engine::ui::Button::Look::Disabled);
}

TEST_F(WidgetKinds, check_box_images_and_state)
{
    // The background is 30 by 30 and the cross 20 by 20, so the content size checked below shows
    // that the box takes its size from the background.
    engine::TextureCache::shared().add_image(solid(30, 30, white), "bg.png");
    engine::TextureCache::shared().add_image(solid(20, 20, green), "cross.png");
    using Part = engine::ui::CheckBox::Part;
    // The three background parts get bg.png and both crosses get cross.png. The arguments do not
    // list the backgrounds together: the front cross comes third, before the disabled background.
    RefPtr<engine::ui::CheckBox> box = engine::ui::CheckBox::create("bg.png", "bg.png", "cross.png", "bg.png", "cross.png");
    EXPECT_EQ(box->content_size(), Size(30, 30));
    for (Part part : { Part::Background, Part::BackgroundSelected, Part::BackgroundDisabled })
        EXPECT_EQ(box->file(part), "bg.png");
    EXPECT_EQ(box->file(Part::Cross), "cross.png");
    // This part is checked by its texture, not its file name, so it fails if a name was stored but
    // no image was found for it.
    EXPECT_NE(box->texture(Part::CrossDisabled), nullptr);
    box->set_part_color(Part::BackgroundSelected, { 150, 150, 150 });
    EXPECT_EQ(box->part_color(Part::BackgroundSelected), (engine::Color3B { 150, 150, 150 }));
    EXPECT_FALSE(box->is_selected());
    box->set_selected(true);
    EXPECT_TRUE(box->is_selected());
    box->load_texture_front_cross("");
    EXPECT_EQ(box->texture(Part::Cross), nullptr);
}

TEST_F(WidgetKinds, edit_box_properties_and_typing)
{
    engine::TextureCache::shared().add_image(solid(30, 30, white), "field.png");
    RefPtr<engine::ui::EditBox> box = engine::ui::EditBox::create({ 300, 50 }, "field.png");
    // create() returns null when the field image cannot be loaded, as the last check of this test
    // shows, so the test has to stop here before it dereferences the box.
    ASSERT_TRUE(box);
    // The size comes from the argument to create(), not from the 30 by 30 image, which is only the
    // background drawn at that size.
    EXPECT_EQ(box->content_size(), Size(300, 50));
    EXPECT_EQ(box->background()->texture(), engine::TextureCache::shared().get("field.png"));
    box->set_placeholder("房间号");
    box->set_placeholder_font_color({ 255, 255, 255, 255 });
    box->set_font_name("Helvetica");
    box->set_font_size(25);
    box->set_font_color({ 255, 0, 0, 255 });
    box->set_max_length(6);
    box->set_input_mode(engine::ui::EditBox::InputMode::PhoneNumber);
    box->set_return_type(engine::ui::EditBox::KeyboardReturnType::Done);
    EXPECT_EQ(box->placeholder(), "房间号");
    EXPECT_EQ(box->placeholder_font_color(), white);
    EXPECT_EQ(box->font_name(), "Helvetica");
    EXPECT_EQ(box->font_size(), 25.0f);
    EXPECT_EQ(box->font_color(), red);
    EXPECT_EQ(box->max_length(), 6);
    // The cast pins the number behind Done, so inserting or reordering values of the enum ahead of
    // it fails here even though every use by name still compiles.
    EXPECT_EQ(static_cast<int>(box->return_type()), 1);
    // Nothing has been entered yet, so what is shown falls back to the placeholder, although
    // text() is a separate value.
    EXPECT_EQ(box->shown_text(), "房间号");
    EXPECT_TRUE(box->is_showing_placeholder());

    // The phone keyboard types digits only, up to the maximum length.
    EXPECT_EQ(box->type_text("12a3"), "123");
    // type_text() returns the part it accepted, not the whole text. The box already holds 123 and
    // the limit is 6, so of 4567 only 456 fits and the 7 is dropped.
    EXPECT_EQ(box->type_text("4567"), "456");
    EXPECT_EQ(box->text(), "123456");
    box->delete_backward();
    EXPECT_EQ(box->text(), "12345");
    // Any-text input counts characters, not bytes.
    box->set_input_mode(engine::ui::EditBox::InputMode::Any);
    box->set_text("");
    // Each of these characters takes three bytes in UTF-8. A limit of 6 counted in bytes would let
    // in two of them; counted in characters it lets in six and drops the seventh.
    EXPECT_EQ(box->type_text("一二三四五六七"), "一二三四五六");
    // Deleting has to remove the whole last character. Taking off one byte would leave a broken
    // UTF-8 sequence at the end of the text.
    box->delete_backward();
    EXPECT_EQ(box->text(), "一二三四五");
    // A text from code obeys the limit too.
    box->set_text("abcdefghij");
    EXPECT_EQ(box->text(), "abcdef");

    box->set_input_flag(engine::ui::EditBox::InputFlag::Password);
    EXPECT_EQ(box->input_flag(), engine::ui::EditBox::InputFlag::Password);
    // The password flag changes what is shown, one dot for each character: the six dots stand for
    // the six characters of abcdef that the limit let through.
    EXPECT_EQ(box->shown_text(), "\u25CF\u25CF\u25CF\u25CF\u25CF\u25CF");
    EXPECT_EQ(engine::ui::EditBox::create({ 10, 10 }, "missing.png"), nullptr);
}

namespace {
// Writes each delegate callback down as one string in a single list, so that one comparison checks
// which callbacks came, with what text, and in what order relative to each other.
struct Recorder : engine::ui::EditBoxDelegate {
    std::vector<std::string> calls;
    void edit_box_editing_did_begin(engine::ui::EditBox*) override { calls.push_back("begin"); }
    void edit_box_editing_did_end(engine::ui::EditBox*) override { calls.push_back("end"); }
    void edit_box_text_changed(engine::ui::EditBox*, const std::string& text) override { calls.push_back("changed:" + text); }
    void edit_box_return(engine::ui::EditBox*) override { calls.push_back("return"); }
};
} // namespace

// One box at most is being edited at a time, and editing_box() is the static that says which. The
// test moves editing between two boxes by tapping and reads the first box's callbacks back at the
// end.
TEST_F(WidgetKinds, edit_box_editing_follows_taps_and_tells_its_delegate)
{
    engine::TextureCache::shared().add_image(solid(30, 30, white), "field.png");
    engine::testing::FrameDriver driver;
    Recorder recorder;
    auto* first = engine::ui::EditBox::create({ 200, 40 }, "field.png");
    first->set_position(200, 200);
    // The box is given the address of a local object, so the recorder has to live as long as the
    // box may still report to it. The second box gets no delegate, so its own begin and end never
    // appear in the list.
    first->set_delegate(&recorder);
    auto* second = engine::ui::EditBox::create({ 200, 40 }, "field.png");
    // The boxes are 40 high and their positions 100 apart, so they cannot overlap and a tap can
    // reach only one of them.
    second->set_position(200, 100);
    // The boxes are kept in plain pointers, so it is the scene that holds them from here on.
    driver.scene().add_child(first);
    driver.scene().add_child(second);
    driver.run_frames(1);

    driver.tap({ 200, 200 });
    EXPECT_TRUE(first->is_editing());
    EXPECT_EQ(engine::ui::EditBox::editing_box(), first);
    first->type_text("ab");
    first->delete_backward();
    driver.tap({ 200, 100 }); // the other box takes the keyboard
    EXPECT_FALSE(first->is_editing());
    EXPECT_EQ(engine::ui::EditBox::editing_box(), second);
    driver.tap({ 200, 200 });
    // Finishing with Return reports the end of editing first and the return after it, whereas
    // losing the keyboard to another box reports only the end.
    first->finish_editing(engine::ui::EditBox::Finish::Return);
    EXPECT_EQ(engine::ui::EditBox::editing_box(), nullptr);
    // Traced: the first tap gives begin, typing two characters in one call gives one change, the
    // deletion gives another, the tap on the second box gives end, the tap back gives begin, and
    // finishing gives end and return.
    EXPECT_EQ(recorder.calls, (std::vector<std::string> { "begin", "changed:ab", "changed:a", "end", "begin", "end", "return" }));

    // A box that leaves the screen stops editing.
    driver.tap({ 200, 200 });
    // The box was being edited when it is removed, so the static must let go of it. The test holds
    // no reference of its own, so it asks only the static afterwards and does not touch the box
    // again.
    first->remove_from_parent();
    EXPECT_EQ(engine::ui::EditBox::editing_box(), nullptr);
}

TEST_F(WidgetKinds, nine_slice_properties)
{
    write_png("panel.png", solid(30, 20, white));
    RefPtr<engine::ui::Scale9Sprite> nine = engine::ui::Scale9Sprite::create("panel.png");
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->original_size(), Size(30, 20));
    // Until a preferred size is set it equals the size of the image.
    EXPECT_EQ(nine->preferred_size(), Size(30, 20));
    // The insets are x, y, width and height of the middle part. In a 30 by 20 image they leave a
    // border of 5 on every side: 30 - 5 - 20 = 5 across and 20 - 5 - 10 = 5 down.
    nine->set_cap_insets({ 5, 5, 20, 10 });
    nine->set_preferred_size({ 100, 80 });
    nine->set_flipped_x(true);
    nine->set_flipped_y(true);
    EXPECT_EQ(nine->cap_insets(), Rect(5, 5, 20, 10));
    EXPECT_EQ(nine->content_size(), Size(100, 80));
    EXPECT_TRUE(nine->is_flipped_x());
    EXPECT_TRUE(nine->is_flipped_y());
    // Reloading keeps the size that was set.
    write_png("other.png", solid(8, 8, red));
    ASSERT_TRUE(nine->init_with_file("other.png"));
    EXPECT_EQ(nine->original_size(), Size(8, 8));
    EXPECT_EQ(nine->preferred_size(), Size(100, 80));
    engine::LogCapture log;
    // A failed reload changes nothing: the sprite keeps the 8 by 8 image it had. Creating from the
    // same missing file has nothing to fall back on and returns null.
    EXPECT_FALSE(nine->init_with_file("missing.png"));
    EXPECT_EQ(nine->original_size(), Size(8, 8));
    EXPECT_EQ(engine::ui::Scale9Sprite::create("missing.png"), nullptr);
}

TEST_F(WidgetKinds, layout_background_and_clipping)
{
    write_png("bg.png", solid(10, 10, white));
    RefPtr<engine::ui::Layout> layout = engine::ui::Layout::create();
    EXPECT_EQ(layout->anchor_point(), Vec2(0, 0));
    EXPECT_FALSE(layout->is_touch_enabled());
    EXPECT_EQ(layout->background_color_type(), engine::ui::Layout::BackGroundColorType::None);
    layout->set_background_color_type(engine::ui::Layout::BackGroundColorType::Solid);
    layout->set_background_color({ 9, 8, 7 });
    layout->set_background_color_opacity(100);
    EXPECT_TRUE(layout->set_background_image("bg.png"));
    layout->set_background_image_scale9_enabled(true);
    layout->set_clipping_enabled(true);
    EXPECT_EQ(layout->background_color(), (engine::Color3B { 9, 8, 7 }));
    EXPECT_EQ(layout->background_color_opacity(), 100);
    EXPECT_EQ(layout->background_image_file(), "bg.png");
    EXPECT_TRUE(layout->background_image()->is_scale9_enabled());
    EXPECT_TRUE(layout->is_clipping_enabled());
    // clips_children() is the question asked of a node in general, and for a layout it follows the
    // clipping flag. The clipping node below answers it from its stencil and inversion.
    EXPECT_TRUE(layout->clips_children());
    engine::LogCapture log;
    // A failed load keeps the previous background, so it is no way to get rid of one;
    // remove_background_image() is, and afterwards background_image() is null and must be checked
    // before use.
    EXPECT_FALSE(layout->set_background_image("missing.png"));
    EXPECT_EQ(layout->background_image_file(), "bg.png");
    layout->remove_background_image();
    EXPECT_EQ(layout->background_image(), nullptr);
}

TEST_F(WidgetKinds, colour_layer_takes_colour_and_size)
{
    // The four-part colour is split on reading: color() gives the first three parts and opacity()
    // the fourth. Without a size the layer fills the window.
    RefPtr<engine::LayerColor> full = engine::LayerColor::create({ 10, 20, 30, 40 });
    EXPECT_EQ(full->content_size(), engine::Director::main().window_size());
    EXPECT_EQ(full->color(), (engine::Color3B { 10, 20, 30 }));
    EXPECT_EQ(full->opacity(), 40);
    RefPtr<engine::LayerColor> sized = engine::LayerColor::create(red, 50, 60);
    EXPECT_EQ(sized->content_size(), Size(50, 60));
    sized->change_width_and_height(70, 80);
    EXPECT_EQ(sized->content_size(), Size(70, 80));
    // Changing only the width keeps the height from the call before, 80.
    sized->change_width(5);
    EXPECT_EQ(sized->content_size(), Size(5, 80));
    EXPECT_EQ(engine::LayerColor::create()->fill_color(), engine::Color4B(0, 0, 0, 0));
}

TEST_F(WidgetKinds, progress_timer_properties)
{
    write_png("bar.png", solid(40, 10, green));
    RefPtr<engine::ProgressTimer> timer = engine::ProgressTimer::create(engine::Sprite::create("bar.png"));
    EXPECT_EQ(timer->content_size(), Size(40, 10));
    EXPECT_EQ(timer->type(), engine::ProgressTimer::Type::Radial);
    EXPECT_EQ(timer->midpoint(), Vec2(0.5f, 0.5f));
    timer->set_type(engine::ProgressTimer::Type::Bar);
    timer->set_reverse_direction(true);
    timer->set_midpoint({ 0, 1 });
    timer->set_bar_change_rate({ 0, 1 });
    timer->set_percentage(150);
    EXPECT_EQ(timer->type(), engine::ProgressTimer::Type::Bar);
    EXPECT_TRUE(timer->is_reverse_direction());
    EXPECT_EQ(timer->midpoint(), Vec2(0, 1));
    EXPECT_EQ(timer->bar_change_rate(), Vec2(0, 1));
    EXPECT_EQ(timer->percentage(), 100.0f); // clamped
    // It is what progress actions drive.
    engine::PercentageTarget* target = dynamic_cast<engine::PercentageTarget*>(timer.get());
    ASSERT_NE(target, nullptr);
    target->set_percentage(-5);
    EXPECT_EQ(timer->percentage(), 0.0f);
}

TEST_F(WidgetKinds, clipping_node_properties_and_touch_area)
{
    engine::Node* stencil = engine::Node::create();
    stencil->set_content_size({ 20, 20 });
    stencil->set_position(10, 10);
    RefPtr<engine::ClippingNode> clipper = engine::ClippingNode::create(stencil);
    clipper->add_child(stencil); // the widget files name a child as the stencil
    clipper->set_position(100, 100);
    EXPECT_EQ(clipper->stencil(), stencil);
    EXPECT_EQ(clipper->alpha_threshold(), 1.0f);
    clipper->set_alpha_threshold(0.5f);
    EXPECT_EQ(clipper->alpha_threshold(), 0.5f);
    EXPECT_TRUE(clipper->clips_children());
    // The stencil starts at (10, 10) inside a clipper at (100, 100), so its 20 by 20 area runs
    // from 110 to 130 on both axes. The point (115, 115) is inside; (105, 115) is 5 short on x.
    EXPECT_TRUE(clipper->clip_contains({ 115, 115 }));
    EXPECT_FALSE(clipper->clip_contains({ 105, 115 }));
    // Inverting keeps the stencil but shows what lies outside it, so the stencil's area no longer
    // bounds the children and clips_children() turns false.
    clipper->set_inverted(true);
    EXPECT_TRUE(clipper->is_inverted());
    EXPECT_FALSE(clipper->clips_children());
    clipper->set_stencil(nullptr);
    EXPECT_FALSE(clipper->clips_children());
}

// A point can be noted when a frame runs, not when the position is set, which is why each move is
// followed by a single frame before the points are counted.
TEST_F(WidgetKinds, motion_streak_keeps_its_recent_points)
{
    engine::TextureCache::shared().add_image(solid(4, 4, white), "streak.png");
    engine::testing::FrameDriver driver;
    engine::MotionStreak* streak = engine::MotionStreak::create(0.5f, 3.0f, 8.0f, { 255, 0, 0 }, "streak.png");
    ASSERT_TRUE(streak);
    EXPECT_EQ(streak->fade_time(), 0.5f);
    EXPECT_EQ(streak->min_segment(), 3.0f);
    EXPECT_EQ(streak->stroke(), 8.0f);
    EXPECT_EQ(streak->color(), (engine::Color3B { 255, 0, 0 }));
    driver.scene().add_child(streak);
    driver.run_frames(1);
    ASSERT_EQ(streak->points().size(), 1u);
    streak->set_position(1, 0); // closer than the minimum segment: not noted
    driver.run_frames(1);
    EXPECT_EQ(streak->points().size(), 1u);
    // This is 10 away from the first noted point, beyond the minimum segment of 3, so the next
    // frame adds a second point.
    streak->set_position(10, 0);
    driver.run_frames(1);
    ASSERT_EQ(streak->points().size(), 2u);
    EXPECT_EQ(streak->points().back().position, Vec2(10, 0));
    // Points older than the fade time go.
    driver.run_for(0.5f);
    // The first point is two frames older than the second. After another 0.5 seconds it is past
    // the fade time, while the second has only reached it, so one point remains.
    EXPECT_EQ(streak->points().size(), 1u);
    streak->reset();
    EXPECT_TRUE(streak->points().empty());
    EXPECT_EQ(engine::MotionStreak::create(1, 1, 1, {}, "missing.png"), nullptr);
}
