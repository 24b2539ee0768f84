// Rendered screens: scenes drawn through the frame driver into SDL's software renderer,
// captured to PNG files and read back, pixel by pixel.

#include "tests/engine/kinds/KindsTestSupport.h"

#include "engine/actions/Actions.h"
#include "engine/backend/SdlScreenCapture.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/ScreenCapture.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/Button.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/EditBox.h"
#include "engine/nodes/ui/Layout.h"
#include "engine/nodes/ui/Scale9Sprite.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/SdlScreenSurface.h"

#include <cmath>

using engine::Color4B;
using engine::Image;
using engine::RefPtr;
using engine::Size;
using engine::Vec2;
using engine::testing::FrameDriver;
using namespace kinds_test;

namespace {

// The surface is made in this same size, so one design point is one captured pixel and the
// expected positions can be worked out directly.
constexpr Size design { 400, 300 };

// A driver drawing into real pixels.
std::unique_ptr<FrameDriver> pixel_driver()
{
    FrameDriver::Options options;
    options.design_size = design;
    // Messages are not echoed but are still recorded, which lets a test search driver->log().
    options.echo = engine::LogCapture::Echo::Off;
    auto driver = std::make_unique<FrameDriver>(options);
    driver->set_surface(engine::testing::SdlScreenSurface::create(design));
    return driver;
}

// Captures the last frame to a PNG in the test folder and decodes it again.
Image capture(FrameDriver& driver, const std::string& folder, const std::string& name)
{
    const std::string path = folder + name;
    // This takes the last drawn frame, so run_frames or run_for must come first or recent scene
    // changes are not in the picture.
    auto saved = driver.capture(path);
    EXPECT_FALSE(saved.is_error()) << (saved.is_error() ? saved.error().message : "");
    auto loaded = engine::load_image(path);
    EXPECT_FALSE(loaded.is_error());
    // This function returns a value, so it cannot use ASSERT. A failed load is recorded above and
    // gives an empty image, which is why a caller may check the size before it reads pixels.
    return loaded.is_error() ? Image {} : loaded.release_value();
}

// The captured pixel at a design point (y up).
Color4B at(const Image& image, float x, float y)
{
    // Image rows count from the top, so y is turned over: y 299.5 gives row 0 and y 0.5 gives row
    // 299. A y of exactly 0 would give row 300, one past the last, so probes stay above the bottom
    // edge.
    return image.pixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(design.height - y)));
}

// A pixel counts as drawn when one channel is above 60, so faint edge pixels over the black
// background are left out.
bool inked(Color4B c)
{
    return c.r > 60 || c.g > 60 || c.b > 60;
}

} // namespace

class Rendered : public KindsTest {};

TEST_F(Rendered, a_red_colour_layer_fills_the_capture)
{
    auto driver = pixel_driver();
    driver->scene().add_child(engine::LayerColor::create(red));
    driver->run_frames(1);
    Image image = capture(*driver, folder(), "red.png");
    // Stops the test before the probes if the size is wrong, since they index pixels up to the far
    // corners.
    ASSERT_EQ(image.width, 400);
    ASSERT_EQ(image.height, 300);
    for (Vec2 p : { Vec2 { 0.5f, 0.5f }, Vec2 { 399.5f, 299.5f }, Vec2 { 200, 150 }, Vec2 { 0.5f, 299.5f } })
        EXPECT_EQ(at(image, p.x, p.y), red) << p.x << "," << p.y;
}

TEST_F(Rendered, a_colour_layer_of_a_size_covers_only_that_size)
{
    auto driver = pixel_driver();
    // Covers 20..120 x 30..80 once placed. The probes sit one or two points on either side of
    // these edges, so a small shift or a wrong size shows.
    auto* layer = engine::LayerColor::create({ 0, 0, 255, 255 }, 100, 50);
    layer->set_position(20, 30);
    driver->scene().add_child(layer);
    driver->run_frames(1);
    Image image = capture(*driver, folder(), "blue.png");
    EXPECT_EQ(at(image, 21, 31), blue);
    EXPECT_EQ(at(image, 118, 78), blue);
    EXPECT_EQ(at(image, 122, 60), black);
    EXPECT_EQ(at(image, 60, 82), black);
}

struct SpriteCase {
    // Serves both as the test's name suffix and as its PNG file name, so it must be unique and
    // hold only letters, digits and underscores.
    const char* name;
    // Degrees, with positive values turning clockwise: at 90 the blue bottom-left quarter is
    // expected at the top left.
    float rotation;
    bool flip_x;
    bool flip_y;
    // Colours seen at the quad's top-left, top-right, bottom-left, bottom-right quarters.
    Color4B tl, tr, bl, br;
};

// Joins the image and folder helpers of KindsTest with the parameter of each case.
class RenderedSprite : public KindsTest, public ::testing::WithParamInterface<SpriteCase> {};

// A 40 x 40 quadrant PNG shown by a sprite at (200, 150) (centre anchor), probed 10 points
// from the centre in each direction.
TEST_P(RenderedSprite, shows_the_png_where_it_stands)
{
    const SpriteCase& c = GetParam();
    write_png("quads.png", quadrants(40, 40));
    auto driver = pixel_driver();
    RefPtr<engine::Sprite> sprite = engine::Sprite::create("quads.png");
    ASSERT_TRUE(sprite);
    sprite->set_position(200, 150);
    sprite->set_rotation(c.rotation);
    sprite->set_flipped_x(c.flip_x);
    sprite->set_flipped_y(c.flip_y);
    driver->scene().add_child(sprite.get());
    driver->run_frames(1);
    Image image = capture(*driver, folder(), std::string(c.name) + ".png");
    // The sprite covers 180..220 x 130..170, so each probe falls in the middle of one 20 x 20
    // quarter, away from edges where colours could mix.
    EXPECT_EQ(at(image, 190, 160), c.tl) << c.name;
    EXPECT_EQ(at(image, 210, 160), c.tr) << c.name;
    EXPECT_EQ(at(image, 190, 140), c.bl) << c.name;
    EXPECT_EQ(at(image, 210, 140), c.br) << c.name;
    // Nothing outside its 40 x 40 square.
    EXPECT_EQ(at(image, 225, 150), black) << c.name;
    // The bottom edge is at y 130, so this probe is five points below it.
    EXPECT_EQ(at(image, 200, 125), black) << c.name;
}

// The flip applies before the rotation. In the last case the flip gives green, red over white,
// blue, and the half turn then gives blue, white over red, green, the same picture as flipped_y.
INSTANTIATE_TEST_SUITE_P(
    Orientations, RenderedSprite,
    ::testing::Values(SpriteCase { "upright", 0, false, false, red, green, blue, white },
                      SpriteCase { "flipped_x", 0, true, false, green, red, white, blue },
                      SpriteCase { "flipped_y", 0, false, true, blue, white, red, green },
                      SpriteCase { "quarter_turn_clockwise", 90, false, false, blue, red, white, green },
                      SpriteCase { "half_turn_flipped_x", 180, true, false, blue, white, red, green }),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(Rendered, sprite_texture_rect_tint_and_opacity)
{
    write_png("quads.png", quadrants(40, 40));
    auto driver = pixel_driver();
    // Only the white quarter, scaled to 40 x 40 and tinted green at half opacity.
    engine::Sprite* sprite = engine::Sprite::create("quads.png", { 20, 20, 20, 20 });
    sprite->set_scale(2);
    // With the anchor at the corner, the 20-pixel part at scale 2 covers 100..140 on both axes, so
    // 120 is its centre and 143 lies just outside.
    sprite->set_anchor_point({ 0, 0 });
    sprite->set_position(100, 100);
    sprite->set_color({ 0, 255, 0 });
    sprite->set_opacity(128);
    driver->scene().add_child(sprite);
    driver->run_frames(1);
    Image image = capture(*driver, folder(), "tinted.png");
    Color4B c = at(image, 120, 120);
    EXPECT_EQ(c.r, 0);
    // The white texel times the tint is full green, and opacity 128 over black leaves 255 * 128 /
    // 255 = 128. The tolerance allows for rounding in the blend.
    EXPECT_NEAR(c.g, 128, 2);
    EXPECT_EQ(c.b, 0);
    EXPECT_EQ(at(image, 143, 120), black);
}

TEST_F(Rendered, label_text_is_drawn_inside_its_box_only)
{
    auto driver = pixel_driver();
    engine::Label* label = engine::Label::create_with_system_font("HMW 牌", "", 32);
    label->set_position(200, 150);
    driver->scene().add_child(label);
    driver->run_frames(1);
    Image image = capture(*driver, folder(), "label.png");
    const engine::Rect box = label->bounding_box();
    // Without a real width the inside and outside counts below would say little about the text.
    ASSERT_GT(box.size.width, 40.0f);
    std::size_t inside = 0, outside = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!inked(image.pixel(x, y)))
                continue;
            // The pixel's centre in design points, the reverse of at(): pixel (0, 0) becomes (0.5,
            // 299.5). The box test then allows one extra point on each side for glyph edges.
            const Vec2 p { x + 0.5f, design.height - y - 0.5f };
            const bool in_box = p.x >= box.min_x() - 1 && p.x <= box.max_x() + 1 && p.y >= box.min_y() - 1
                && p.y <= box.max_y() + 1;
            (in_box ? inside : outside) += 1;
        }
    }
    // Makes sure that text was drawn at all; an empty frame would pass the outside check alone.
    EXPECT_GT(inside, 100u);
    EXPECT_EQ(outside, 0u);
}

TEST_F(Rendered, nine_slice_keeps_its_corners)
{
    // 30 x 30: a red 10-pixel frame around a green centre.
    Image frame = solid(30, 30, red);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            frame.set_pixel(x, y, green);
    write_png("frame.png", frame);
    auto driver = pixel_driver();
    // The inset rectangle marks the middle 10 x 10 pixels as the part that stretches, leaving a
    // 10-pixel border on each side.
    auto* nine = engine::ui::Scale9Sprite::create("frame.png", {}, { 10, 10, 10, 10 });
    ASSERT_TRUE(nine);
    // The borders stay 10 wide, so the centre grows to 180 x 80 and covers 60..240 x 60..140.
    // Plain scaling would make the left border about 67 points wide, and the probe at x 62 would
    // be red instead of green.
    nine->set_preferred_size({ 200, 100 });
    nine->set_anchor_point({ 0, 0 });
    nine->set_position(50, 50); // covers 50..250 x 50..150
    driver->scene().add_child(nine);
    driver->run_frames(1);
    Image image = capture(*driver, folder(), "nine.png");
    EXPECT_EQ(at(image, 55, 145), red);   // top-left corner
    EXPECT_EQ(at(image, 58, 100), red);   // left edge, still 10 wide
    EXPECT_EQ(at(image, 62, 100), green); // just past it: the stretched centre
    EXPECT_EQ(at(image, 150, 100), green);
    EXPECT_EQ(at(image, 238, 100), green);
    EXPECT_EQ(at(image, 242, 100), red); // right edge
    EXPECT_EQ(at(image, 245, 55), red); // bottom-right corner
    EXPECT_EQ(at(image, 150, 145), red); // top edge
    EXPECT_EQ(at(image, 255, 100), black);
}

TEST_F(Rendered, progress_timers_show_their_part)
{
    write_png("bar.png", solid(100, 20, green));
    auto driver = pixel_driver();
    auto* bar = engine::ProgressTimer::create(engine::Sprite::create("bar.png"));
    bar->set_type(engine::ProgressTimer::Type::Bar);
    // A midpoint at x 0 makes the bar grow from its left edge, and the change rate below lets only
    // the width follow the percentage. At 40 % it fills 50..90, between the probes at 85 and 95.
    bar->set_midpoint({ 0, 0.5f });
    bar->set_bar_change_rate({ 1, 0 });
    bar->set_position(100, 250); // covers 50..150 x 240..260
    driver->scene().add_child(bar);
    // Driven by the progress action: 40 % after the whole duration.
    bar->run_action(engine::ProgressTo::create(0.5f, 40));
    write_png("disc.png", solid(60, 60, red));
    auto* radial = engine::ProgressTimer::create(engine::Sprite::create("disc.png"));
    radial->set_percentage(25); // the top-right quarter, clockwise from twelve
    radial->set_position(200, 100); // covers 170..230 x 70..130
    driver->scene().add_child(radial);
    // Runs past the action's 0.5 seconds, so the percentage must have stopped at exactly 40 and
    // not gone beyond it.
    driver->run_for(0.6f);
    EXPECT_EQ(bar->percentage(), 40.0f);
    Image image = capture(*driver, folder(), "progress.png");
    EXPECT_EQ(at(image, 55, 250), green);
    EXPECT_EQ(at(image, 85, 250), green);
    EXPECT_EQ(at(image, 95, 250), black); // beyond 40 %
    EXPECT_EQ(at(image, 140, 250), black);
    // One probe in each quarter of the disc image: only the top right, 200..230 x 100..130, may be
    // red.
    EXPECT_EQ(at(image, 215, 115), red);
    EXPECT_EQ(at(image, 185, 115), black);
    EXPECT_EQ(at(image, 215, 85), black);
    EXPECT_EQ(at(image, 185, 85), black);
}

TEST_F(Rendered, clipping_node_and_clipping_layout_cut_their_children)
{
    auto driver = pixel_driver();
    // A plain node with nothing to draw: its content rectangle is the clip shape, and its position
    // is relative to the clipper, so 100 + 25 = 125 is the left edge.
    engine::Node* stencil = engine::Node::create();
    stencil->set_content_size({ 50, 50 });
    stencil->set_position(25, 25);
    auto* clipper = engine::ClippingNode::create(stencil);
    clipper->set_position(100, 100); // clips to 125..175 on both axes
    // Far larger than the clip, so black at x 120 and y 180 can come only from the cut and not
    // from the layer's own end.
    clipper->add_child(engine::LayerColor::create(red, 400, 400));
    driver->scene().add_child(clipper);

    auto* panel = engine::ui::Layout::create();
    panel->set_content_size({ 40, 40 });
    panel->set_position(300, 200);
    panel->set_clipping_enabled(true);
    panel->set_background_color_type(engine::ui::Layout::BackGroundColorType::Solid);
    panel->set_background_color({ 0, 0, 255 });
    auto* wide = engine::LayerColor::create(green, 100, 10);
    // In the scene the child covers 270..370 x 215..225, overhanging the panel's 300..340 on both
    // sides. The probes at x 290 and 345 therefore lie on the child but outside the panel.
    wide->set_position(-30, 15);
    panel->add_child(wide);
    driver->scene().add_child(panel);
    driver->run_frames(1);

    Image image = capture(*driver, folder(), "clip.png");
    EXPECT_EQ(at(image, 150, 150), red);
    EXPECT_EQ(at(image, 127, 172), red);
    EXPECT_EQ(at(image, 120, 150), black);
    EXPECT_EQ(at(image, 150, 180), black);
    EXPECT_EQ(at(image, 305, 205), blue);  // the panel's background
    EXPECT_EQ(at(image, 320, 220), green); // its child, inside
    EXPECT_EQ(at(image, 290, 220), black); // its child, outside the panel
    EXPECT_EQ(at(image, 345, 220), black);
}

TEST_F(Rendered, character_map_label_draws_the_cells_of_its_characters)
{
    // Cells '0', '1', '2' in red, green, blue, 10 x 20 each.
    Image map(30, 20);
    // The map is 30 pixels wide, which gives exactly three cells.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            map.set_pixel(x, y, x < 10 ? red : x < 20 ? green : blue);
    write_png("digits.png", map);
    auto driver = pixel_driver();
    // '0' names the first cell, and later characters count on from it: '2' is cell 2, blue. 'x' is
    // 72 places after '0', far past the three cells, but it still takes up 10 points, so '1'
    // starts at 120.
    engine::LabelAtlas* label = engine::LabelAtlas::create("2x10", "digits.png", 10, 20, '0');
    label->set_position(100, 100);
    driver->scene().add_child(label);
    driver->run_frames(1);
    Image image = capture(*driver, folder(), "atlas.png");
    EXPECT_EQ(at(image, 105, 110), blue);
    EXPECT_EQ(at(image, 115, 110), black); // 'x' has no cell: an empty place
    EXPECT_EQ(at(image, 125, 110), green);
    EXPECT_EQ(at(image, 135, 110), red);
    EXPECT_EQ(at(image, 145, 110), black);
}

TEST_F(Rendered, buttons_and_check_boxes_show_their_state)
{
    // The images go into the shared cache under these names before the widgets ask for them, so no
    // PNG files are needed.
    engine::TextureCache::shared().add_image(solid(60, 30, white), "normal.png");
    engine::TextureCache::shared().add_image(solid(60, 30, red), "pressed.png");
    engine::TextureCache::shared().add_image(solid(20, 20, blue), "box.png");
    engine::TextureCache::shared().add_image(solid(10, 10, green), "cross.png");
    auto driver = pixel_driver();
    auto* button = engine::ui::Button::create("normal.png", "pressed.png");
    button->set_position(100, 100);
    driver->scene().add_child(button);
    auto* box = engine::ui::CheckBox::create("box.png", "cross.png");
    box->set_position(300, 100);
    driver->scene().add_child(box);
    driver->run_frames(1);
    Image before = capture(*driver, folder(), "before.png");
    EXPECT_EQ(at(before, 100, 100), white);
    EXPECT_EQ(at(before, 300, 100), blue);

    // This touch has no end yet, which keeps the button held for the next frame. The tap uses
    // another touch id, so it can tick the check box meanwhile.
    driver->touch_began({ 100, 100 }, 1);
    driver->tap({ 300, 100 }, 2);
    driver->run_frames(1);
    Image pressed = capture(*driver, folder(), "pressed.png");
    EXPECT_EQ(at(pressed, 100, 100), red);
    EXPECT_EQ(at(pressed, 300, 100), green); // the cross over the box
    // The 10-pixel cross covers 295..305 and the box 290..310, so x 292 shows the box beside the
    // cross.
    EXPECT_EQ(at(pressed, 292, 100), blue);

    // The held touch ends before the button is disabled, so the last capture shows the disabled
    // look and not a leftover press.
    driver->touch_ended({ 100, 100 }, 1);
    button->set_enabled(false); // no disabled image: the normal one in grey
    driver->run_frames(1);
    Image disabled = capture(*driver, folder(), "disabled.png");
    // The white normal image comes out at half brightness and stays opaque.
    EXPECT_EQ(at(disabled, 100, 100), Color4B(128, 128, 128, 255));
}

TEST_F(Rendered, edit_box_shows_its_placeholder_until_text_is_typed)
{
    // The dark grey is too dim for either colour test below, so the background adds nothing to the
    // counts.
    engine::TextureCache::shared().add_image(solid(30, 30, { 40, 40, 40, 255 }), "field.png");
    auto driver = pixel_driver();
    auto* box = engine::ui::EditBox::create({ 200, 40 }, "field.png");
    box->set_placeholder("tap to type");
    box->set_placeholder_font_color({ 255, 255, 0, 255 });
    box->set_position(200, 150);
    driver->scene().add_child(box);
    driver->run_frames(1);
    Image image = capture(*driver, folder(), "edit.png");
    // Accepts pixels close to the placeholder's yellow and passes over glyph edges that have
    // blended far into the grey.
    auto yellowish = [](Color4B c) { return c.r > 150 && c.g > 150 && c.b < 100; };
    auto count = [&](const Image& img, auto predicate) {
        std::size_t n = 0;
        for (int y = 130; y < 170; ++y)
            for (int x = 100; x < 300; ++x)
                n += predicate(at(img, static_cast<float>(x), static_cast<float>(y))) ? 1 : 0;
        return n;
    };
    EXPECT_GT(count(image, yellowish), 20u);
    // Near the lower right corner, away from the text, so the exact field colour is expected.
    EXPECT_EQ(at(image, 290, 135), Color4B(40, 40, 40, 255)); // the background

    // Cyan has no red and full blue, so typed text cannot be counted as placeholder text, nor the
    // other way round.
    box->set_font_color({ 0, 255, 255, 255 });
    driver->tap({ 200, 150 });
    box->type_text("abc");
    driver->run_frames(1);
    Image typed = capture(*driver, folder(), "typed.png");
    // Not one yellow pixel may remain: the placeholder must go completely and not just lie under
    // the typed text.
    EXPECT_EQ(count(typed, yellowish), 0u);
    EXPECT_GT(count(typed, [](Color4B c) { return c.g > 150 && c.b > 150 && c.r < 100; }), 10u);
}

TEST_F(Rendered, screen_capture_writes_the_running_scene_and_reports_next_frame)
{
    engine::backend::install_screen_capture();
    // The capture is asked for by bare file name, and the path reported later shows that it was
    // written to this folder.
    engine::Files::shared().set_writable_directory(folder());
    auto driver = pixel_driver();
    driver->scene().add_child(engine::LayerColor::create(green));
    driver->run_frames(1);
    bool called = false, succeeded = false;
    std::string written;
    // The callback holds references to the three locals above and runs in a later frame, so they
    // must stay in scope until then.
    engine::capture_screen(
        [&](bool ok, const std::string& path) {
            called = true;
            succeeded = ok;
            written = path;
        },
        "share.png");
    EXPECT_FALSE(called); // reported from the main-thread queue
    driver->run_frames(1);
    ASSERT_TRUE(called);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(written, folder() + "share.png");
    auto image = engine::load_image(written);
    ASSERT_FALSE(image.is_error());
    EXPECT_EQ(image.value().width, 400);
    // Reads image coordinates directly, counted from the top left; the layer fills the whole
    // scene, so the direction of y does not matter.
    EXPECT_EQ(image.value().pixel(10, 10), green);

    // Without a renderer the capture fails, and says so.
    engine::backend::uninstall_screen_capture();
    // Reset so that a true value proves the second callback ran. succeeded still holds true from
    // the first capture, so only that callback can turn it false.
    called = false;
    engine::capture_screen([&](bool ok, const std::string&) { called = true; succeeded = ok; }, "again.png");
    driver->run_frames(1);
    EXPECT_TRUE(called);
    EXPECT_FALSE(succeeded);
    EXPECT_TRUE(driver->log().contains("no off-screen renderer"));
}
