#include "engine/backend/SdlCanvas.h"
#include "engine/backend/SdlScaledCopies.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"

#include <gtest/gtest.h>

#include <cmath>

using engine::AffineTransform;
using engine::Color4B;
using engine::Image;
using engine::Rect;
using engine::backend::SdlCanvas;

namespace {

// A 100 x 50 point design drawn one pixel per point: pixel (x, y_from_top) shows design point
// (x + 0.5, 50 - y - 0.5).
std::unique_ptr<SdlCanvas> small_canvas()
{
    auto canvas = SdlCanvas::create({ 100.0f, 50.0f });
    EXPECT_FALSE(canvas.is_error());
    return canvas.release_value();
}

// Four coloured quadrants, so orientation and flips show: red top-left, green top-right, blue
// bottom-left, white bottom-right (rows top to bottom, as images are stored).
engine::RefPtr<engine::Texture> quadrant_texture()
{
    Image image(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            bool right = x >= 2, bottom = y >= 2;
            Color4B c = !bottom ? (right ? Color4B { 0, 255, 0, 255 } : Color4B { 255, 0, 0, 255 })
                                : (right ? Color4B { 255, 255, 255, 255 } : Color4B { 0, 0, 255, 255 });
            image.set_pixel(x, y, c);
        }
    engine::RefPtr<engine::Texture> texture = engine::Texture::create(std::move(image), "quadrants");
    texture->set_parameters(engine::Texture::Filter::Nearest, engine::Texture::Filter::Nearest,
                            engine::Texture::Wrap::ClampToEdge, engine::Texture::Wrap::ClampToEdge);
    return texture;
}

AffineTransform translate(float x, float y)
{
    AffineTransform t;
    t.tx = x;
    t.ty = y;
    return t;
}

// Rotation by `degrees` clockwise (the engine's sense) about the origin, then a translation.
AffineTransform rotate_then_translate(float degrees, float x, float y)
{
    float r = -degrees * 3.14159265f / 180.0f;
    AffineTransform t;
    t.a = std::cos(r);
    t.b = std::sin(r);
    t.c = -std::sin(r);
    t.d = std::cos(r);
    t.tx = x;
    t.ty = y;
    return t;
}

constexpr Color4B red { 255, 0, 0, 255 };
constexpr Color4B green { 0, 255, 0, 255 };
constexpr Color4B blue { 0, 0, 255, 255 };
constexpr Color4B white { 255, 255, 255, 255 };
constexpr Color4B black { 0, 0, 0, 255 };

} // namespace

TEST(SdlCanvas, rejects_sizes_that_are_not_positive)
{
    EXPECT_TRUE(SdlCanvas::create({ 0.0f, 10.0f }).is_error());
    EXPECT_TRUE(SdlCanvas::create({ 10.0f, 10.0f }, 10, -1).is_error());
}

TEST(SdlCanvas, fill_maps_design_points_with_y_up)
{
    auto canvas = small_canvas();
    canvas->begin_frame(black);
    // Bottom-left 10 x 10 points: the last ten pixel rows, first ten columns.
    canvas->fill_rect({ 0, 0, 10, 10 }, AffineTransform::identity(), red);
    Image image = canvas->read_pixels();
    ASSERT_EQ(image.width, 100);
    ASSERT_EQ(image.height, 50);
    EXPECT_EQ(image.pixel(5, 45), red);
    EXPECT_EQ(image.pixel(0, 49), red);
    EXPECT_EQ(image.pixel(9, 40), red);
    EXPECT_EQ(image.pixel(5, 5), black);
    EXPECT_EQ(image.pixel(12, 45), black);
    EXPECT_EQ(image.pixel(5, 38), black);
}

TEST(SdlCanvas, fills_blend_by_alpha)
{
    auto canvas = small_canvas();
    canvas->begin_frame(white);
    canvas->fill_rect({ 0, 0, 100, 50 }, AffineTransform::identity(), { 0, 0, 0, 128 });
    Color4B c = canvas->read_pixels().pixel(50, 25);
    EXPECT_NEAR(c.r, 127, 2);
    EXPECT_NEAR(c.g, 127, 2);
    EXPECT_EQ(c.a, 255);
}

TEST(SdlCanvas, scaled_canvas_maps_points_to_its_pixels)
{
    auto made = SdlCanvas::create({ 100.0f, 50.0f }, 200, 100);
    ASSERT_FALSE(made.is_error());
    auto canvas = made.release_value();
    canvas->begin_frame(black);
    canvas->fill_rect({ 50, 25, 50, 25 }, AffineTransform::identity(), green); // top-right quarter
    Image image = canvas->read_pixels();
    EXPECT_EQ(image.pixel(150, 25), green);
    EXPECT_EQ(image.pixel(101, 1), green);
    EXPECT_EQ(image.pixel(98, 25), black);
    EXPECT_EQ(image.pixel(150, 52), black);
}

struct TextureCase {
    const char* name;
    bool flip_x;
    bool flip_y;
    float rotation;
    // Expected colours at the quad's top-left, top-right, bottom-left, bottom-right areas
    // (as seen on screen).
    Color4B top_left, top_right, bottom_left, bottom_right;
};

class SdlCanvasTexture : public ::testing::TestWithParam<TextureCase> {};

// A 4 x 4 texture drawn as a 20 x 20 point quad centred at (50, 25); the probes sit 5 points
// from the centre, well inside each screen quadrant.
TEST_P(SdlCanvasTexture, quad_shows_the_texture_oriented)
{
    const TextureCase& c = GetParam();
    auto canvas = small_canvas();
    auto texture = quadrant_texture();
    canvas->begin_frame(black);
    // Node coordinates centred on the node origin, so the rotation is about the centre.
    canvas->draw_texture(*texture, { 0, 0, 4, 4 }, { -10, -10, 20, 20 }, rotate_then_translate(c.rotation, 50, 25),
                         white, c.flip_x, c.flip_y);
    Image image = canvas->read_pixels();
    // Pixel row of design y: 50 - y.
    EXPECT_EQ(image.pixel(45, 20), c.top_left) << c.name;
    EXPECT_EQ(image.pixel(55, 20), c.top_right) << c.name;
    EXPECT_EQ(image.pixel(45, 30), c.bottom_left) << c.name;
    EXPECT_EQ(image.pixel(55, 30), c.bottom_right) << c.name;
    EXPECT_EQ(image.pixel(30, 25), black) << c.name;
    EXPECT_EQ(image.pixel(70, 25), black) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Orientations, SdlCanvasTexture,
                         ::testing::Values(TextureCase { "plain", false, false, 0, red, green, blue, white },
                                           TextureCase { "flip_x", true, false, 0, green, red, white, blue },
                                           TextureCase { "flip_y", false, true, 0, blue, white, red, green },
                                           TextureCase { "both", true, true, 0, white, blue, green, red },
                                           // Clockwise quarter turn: the left column goes to the top.
                                           TextureCase { "rot90", false, false, 90, blue, red, white, green },
                                           TextureCase { "rot180", false, false, 180, white, blue, green, red }),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(SdlCanvas, tint_multiplies_texels_and_alpha_blends)
{
    auto canvas = small_canvas();
    auto texture = quadrant_texture();
    canvas->begin_frame(black);
    canvas->draw_texture(*texture, { 2, 2, 2, 2 }, { 0, 0, 20, 20 }, translate(10, 10), { 255, 0, 0, 255 });
    canvas->draw_texture(*texture, { 2, 2, 2, 2 }, { 0, 0, 20, 20 }, translate(60, 10), { 255, 255, 255, 128 });
    Image image = canvas->read_pixels();
    EXPECT_EQ(image.pixel(20, 30), red); // white texels tinted red
    Color4B half = image.pixel(70, 30);
    EXPECT_NEAR(half.r, 128, 2);
    EXPECT_NEAR(half.b, 128, 2);
}

TEST(SdlCanvas, source_overhanging_the_texture_draws_only_real_pixels)
{
    auto canvas = small_canvas();
    auto texture = quadrant_texture();
    canvas->begin_frame(black);
    // Source 8 x 4 of which only the left half exists: the right half of the quad stays empty.
    engine::LogCapture quiet;
    canvas->draw_texture(*texture, { 0, 0, 8, 4 }, { 0, 0, 40, 20 }, translate(10, 10), white);
    Image image = canvas->read_pixels();
    EXPECT_EQ(image.pixel(14, 25), red);
    EXPECT_EQ(image.pixel(24, 25), green);
    EXPECT_EQ(image.pixel(40, 25), black);
    EXPECT_FALSE(quiet.contains("refused"));
}

TEST(SdlCanvas, clips_nest_and_pop)
{
    auto canvas = small_canvas();
    canvas->begin_frame(black);
    canvas->push_clip({ 0, 0, 50, 50 }, AffineTransform::identity());  // left half
    canvas->push_clip({ 25, 0, 75, 25 }, AffineTransform::identity()); // meets it in x 25..50, y 0..25
    canvas->fill_rect({ 0, 0, 100, 50 }, AffineTransform::identity(), red);
    canvas->pop_clip();
    canvas->fill_rect({ 0, 40, 100, 10 }, AffineTransform::identity(), green); // only the left half
    canvas->pop_clip();
    canvas->fill_rect({ 90, 0, 10, 10 }, AffineTransform::identity(), blue); // no clip any more
    Image image = canvas->read_pixels();
    EXPECT_EQ(image.pixel(30, 40), red);
    EXPECT_EQ(image.pixel(10, 40), black);
    EXPECT_EQ(image.pixel(60, 40), black);
    EXPECT_EQ(image.pixel(30, 20), black);
    EXPECT_EQ(image.pixel(10, 5), green);
    EXPECT_EQ(image.pixel(70, 5), black);
    EXPECT_EQ(image.pixel(95, 45), blue);
}

TEST(SdlCanvas, disjoint_clips_draw_nothing)
{
    auto canvas = small_canvas();
    canvas->begin_frame(black);
    canvas->push_clip({ 0, 0, 10, 10 }, AffineTransform::identity());
    canvas->push_clip({ 50, 30, 10, 10 }, AffineTransform::identity());
    canvas->fill_rect({ 0, 0, 100, 50 }, AffineTransform::identity(), red);
    canvas->pop_clip();
    canvas->pop_clip();
    Image image = canvas->read_pixels();
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 100; x += 7)
            ASSERT_EQ(image.pixel(x, y), black) << x << "," << y;
}

TEST(SdlCanvas, unbalanced_pop_is_reported_not_fatal)
{
    auto canvas = small_canvas();
    engine::LogCapture log;
    canvas->pop_clip();
    EXPECT_TRUE(log.contains("pop_clip without push_clip"));
}

TEST(SdlCanvas, uploads_follow_the_life_of_their_texture)
{
    auto canvas = small_canvas();
    {
        auto texture = quadrant_texture();
        canvas->begin_frame(black);
        canvas->draw_texture(*texture, { 0, 0, 4, 4 }, { 0, 0, 4, 4 }, translate(0, 0), white);
        canvas->draw_texture(*texture, { 0, 0, 4, 4 }, { 0, 0, 4, 4 }, translate(10, 0), white);
        EXPECT_EQ(canvas->upload_count(), 1u);
        engine::ReleasePool::current().drain();
    }
    canvas->begin_frame(black);
    EXPECT_EQ(canvas->upload_count(), 0u);
}

TEST(SdlCanvas, textured_triangles_cover_only_their_shape)
{
    auto canvas = small_canvas();
    auto texture = quadrant_texture();
    canvas->begin_frame(black);
    // One triangle over the lower-right half of a 40 x 40 square at (10, 5): the white quadrant.
    const engine::Vec2 points[3] = { { 0, 0 }, { 40, 0 }, { 40, 40 } };
    const engine::Vec2 uvs[3] = { { 2, 4 }, { 4, 4 }, { 4, 2 } };
    canvas->draw_texture_triangles(*texture, points, uvs, 3, translate(10, 5), white);
    Image image = canvas->read_pixels();
    EXPECT_EQ(image.pixel(45, 40), white); // near the right angle at the bottom right
    EXPECT_EQ(image.pixel(15, 15), black); // above the diagonal
}

TEST(SdlCanvas, a_scaled_sprite_is_stretched_once_and_its_copy_follows_texture_and_use)
{
    auto canvas = small_canvas();
    {
        auto texture = quadrant_texture();
        for (int frame = 0; frame < 3; ++frame) {
            canvas->begin_frame(black);
            canvas->draw_texture(*texture, { 0, 0, 4, 4 }, { 0, 0, 20, 20 }, translate(10, 10), white);
            canvas->draw_texture(*texture, { 0, 0, 4, 4 }, { 0, 0, 4, 4 }, translate(60, 10), white); // own size
        }
        EXPECT_EQ(canvas->scaled_copy_count(), 1u);
        Image image = canvas->read_pixels();
        EXPECT_EQ(image.pixel(12, 22), red);
        EXPECT_EQ(image.pixel(27, 37), white);

        // A size that changes every frame (a zoom) leaves only the recent copies behind.
        for (int frame = 0; frame < 300; ++frame) {
            canvas->begin_frame(black);
            const float side = 5.0f + static_cast<float>(frame % 40);
            canvas->draw_texture(*texture, { 0, 0, 4, 4 }, { 0, 0, side, side }, translate(0, 0), white);
        }
        EXPECT_LE(canvas->scaled_copy_count(), engine::backend::SdlScaledCopies::kIdleFrames + 1);
        engine::ReleasePool::current().drain();
    }
    canvas->begin_frame(black);
    EXPECT_EQ(canvas->scaled_copy_count(), 0u);
}

TEST(SdlCanvas, a_scaled_sprite_under_a_clip_shows_only_its_visible_part_in_place)
{
    auto canvas = small_canvas();
    auto texture = quadrant_texture();
    canvas->begin_frame(black);
    canvas->push_clip({ 20, 0, 80, 50 }, AffineTransform::identity());
    // 40 x 40 at (10, 5), the clip cuts its left quarter.
    canvas->draw_texture(*texture, { 0, 0, 4, 4 }, { 0, 0, 40, 40 }, translate(10, 5), white);
    canvas->pop_clip();
    Image image = canvas->read_pixels();
    EXPECT_EQ(image.pixel(15, 15), black); // clipped away
    EXPECT_EQ(image.pixel(25, 15), red);
    EXPECT_EQ(image.pixel(40, 15), green);
    EXPECT_EQ(image.pixel(25, 35), blue);
    EXPECT_EQ(image.pixel(45, 40), white);
}

// Opaque textures are copied without blending; one with clear texels must still blend, at its
// own size and scaled, and an opaque one made see-through by its tint must blend too.
TEST(SdlCanvas, clear_texels_and_see_through_tints_blend_over_what_is_below)
{
    Image holed(2, 2);
    holed.set_pixel(0, 0, green);
    holed.set_pixel(1, 0, Color4B { 0, 0, 0, 0 });
    holed.set_pixel(0, 1, Color4B { 0, 0, 0, 0 });
    holed.set_pixel(1, 1, green);
    engine::RefPtr<engine::Texture> texture = engine::Texture::create(std::move(holed), "holed");
    texture->set_parameters(engine::Texture::Filter::Nearest, engine::Texture::Filter::Nearest,
                            engine::Texture::Wrap::ClampToEdge, engine::Texture::Wrap::ClampToEdge);
    auto opaque = quadrant_texture();
    auto canvas = small_canvas();
    canvas->begin_frame(black);
    canvas->fill_rect({ 0, 0, 100, 50 }, AffineTransform::identity(), red);
    canvas->draw_texture(*texture, { 0, 0, 2, 2 }, { 0, 0, 2, 2 }, translate(0, 48), white);      // own size
    canvas->draw_texture(*texture, { 0, 0, 2, 2 }, { 0, 0, 20, 20 }, translate(10, 10), white);   // scaled
    canvas->draw_texture(*opaque, { 2, 2, 2, 2 }, { 0, 0, 10, 10 }, translate(60, 10), { 255, 255, 255, 0x80 });
    Image image = canvas->read_pixels();
    EXPECT_EQ(image.pixel(0, 0), green);
    EXPECT_EQ(image.pixel(1, 0), red);
    EXPECT_EQ(image.pixel(15, 25), green);
    EXPECT_EQ(image.pixel(25, 25), red);
    EXPECT_EQ(image.pixel(15, 35), red);
    Color4B mixed = image.pixel(65, 35); // white at half alpha over red
    EXPECT_EQ(mixed.r, 255);
    EXPECT_NEAR(mixed.g, 128, 2);
}
