/*
 * Exercises sprites from creation by file name, texture or named frame to changes of rect, frame
 * and shader program state. Images come from PNG files written with write_png or go straight into
 * the shared texture cache under a name, and that must happen before a sprite asks for them. Each
 * test then reads the sprite's texture, rect and content size back. The size follows what was set
 * last: the rect's size, the untrimmed size for a frame, or zero once the texture is gone. The
 * last test builds a program from source and follows its uniforms through a reset and a rebuild.
 */
#include "KindsTestSupport.h"

#include "engine/core/Log.h"
#include "engine/nodes/GLProgram.h"
#include "engine/nodes/ProgramState.h"
#include "engine/nodes/Sprite.h"

using engine::Rect;
using engine::RefPtr;
using engine::Size;
using engine::Sprite;
using namespace kinds_test;

class SpriteKind : public KindsTest {};

TEST_F(SpriteKind, created_from_a_file_through_the_texture_cache)
{
    write_png("card.png", solid(30, 40, red));
    RefPtr<Sprite> a = Sprite::create("card.png");
    RefPtr<Sprite> b = Sprite::create("card.png");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->texture(), b->texture()); // loaded once
    EXPECT_EQ(a->content_size(), Size(30, 40));
    EXPECT_EQ(a->texture_rect(), Rect(0, 0, 30, 40));
    EXPECT_EQ(a->anchor_point(), engine::Vec2(0.5f, 0.5f));
    // Both sprites came from one entry. A count of exactly one also needs the cache to be empty
    // when the test starts.
    EXPECT_EQ(engine::TextureCache::shared().size(), 1u);
}

TEST_F(SpriteKind, missing_file_gives_null_and_a_log_line)
{
    // Declared before the failing calls so that it is in place when they log.
    engine::LogCapture log;
    EXPECT_EQ(Sprite::create("nope.png"), nullptr);
    EXPECT_EQ(Sprite::create("nope.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_FALSE(log.lines().empty());
    RefPtr<Sprite> empty = Sprite::create();
    EXPECT_EQ(empty->texture(), nullptr);
    EXPECT_EQ(empty->content_size(), Size());
    // The explicit string_view picks the file name overload, as set_texture also takes a texture
    // pointer. A failed load returns false and leaves the sprite without a texture.
    EXPECT_FALSE(empty->set_texture(std::string_view("nope.png")));
    EXPECT_EQ(empty->texture(), nullptr);
}

TEST_F(SpriteKind, properties_read_back_what_was_set)
{
    write_png("a.png", solid(64, 32, red));
    write_png("b.png", solid(10, 12, green));
    // The rect lies well inside the 64 x 32 image, so the size checked below can only come from
    // the rect.
    RefPtr<Sprite> sprite = Sprite::create("a.png", Rect(8, 4, 16, 8));
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture_rect(), Rect(8, 4, 16, 8));
    EXPECT_EQ(sprite->content_size(), Size(16, 8));

    sprite->set_texture_rect({ 0, 0, 32, 32 });
    EXPECT_EQ(sprite->content_size(), Size(32, 32));

    sprite->set_flipped_x(true);
    sprite->set_flipped_y(true);
    EXPECT_TRUE(sprite->is_flipped_x());
    EXPECT_TRUE(sprite->is_flipped_y());

    sprite->set_color({ 10, 20, 30 });
    sprite->set_opacity(100);
    // The tint joins both setters: the colour gives red, green and blue, the opacity gives the
    // alpha.
    EXPECT_EQ(sprite->tint(), engine::Color4B(10, 20, 30, 100));

    // A file name shows the whole new image; a texture with a rect shows that part.
    ASSERT_TRUE(sprite->set_texture(std::string_view("b.png")));
    EXPECT_EQ(sprite->texture_rect(), Rect(0, 0, 10, 12));
    EXPECT_EQ(sprite->content_size(), Size(10, 12));
    // The cache still has this texture under its file name from the creation above, so nothing is
    // loaded here.
    sprite->set_texture(engine::TextureCache::shared().get("a.png"), { 1, 2, 3, 4 });
    EXPECT_EQ(sprite->texture_rect(), Rect(1, 2, 3, 4));
    sprite->set_texture(nullptr);
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_EQ(sprite->content_size(), Size());
}

TEST_F(SpriteKind, sprite_frames_set_texture_rect_and_untrimmed_size)
{
    engine::Texture* sheet = engine::TextureCache::shared().add_image(solid(64, 64, blue), "sheet");
    RefPtr<engine::SpriteFrame> frame = engine::SpriteFrame::create(sheet, { 16, 16, 20, 10 });
    // The frame shows 20 x 10 pixels cut from an image that was 30 x 30 before trimming. The trim
    // is set before the sprite takes the frame, since the sprite's size is read from it.
    frame->set_trim({ 30, 30 }, { 2, -3 });
    engine::SpriteFrameCache::shared().add("tile", frame.get());

    RefPtr<Sprite> sprite = Sprite::create_with_sprite_frame_name("tile");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->sprite_frame(), frame.get());
    EXPECT_TRUE(sprite->is_frame_displayed(frame.get()));
    EXPECT_EQ(sprite->texture(), sheet);
    EXPECT_EQ(sprite->texture_rect(), Rect(16, 16, 20, 10));
    EXPECT_EQ(sprite->content_size(), Size(30, 30)); // the untrimmed size

    engine::LogCapture log;
    EXPECT_FALSE(sprite->set_sprite_frame(std::string_view("missing")));
    // A name that is not found changes nothing: the sprite keeps the frame it had.
    EXPECT_EQ(sprite->sprite_frame(), frame.get());
    EXPECT_TRUE(log.contains("missing"));
    EXPECT_EQ(Sprite::create_with_sprite_frame_name("missing"), nullptr);

    // Setting a rect directly leaves the frame behind.
    sprite->set_texture_rect({ 0, 0, 8, 8 });
    EXPECT_EQ(sprite->sprite_frame(), nullptr);
    EXPECT_FALSE(sprite->is_frame_displayed(frame.get()));
}

TEST_F(SpriteKind, program_state_keeps_uniforms_and_textures)
{
    RefPtr<engine::GLProgram> program = engine::GLProgram::create(
        engine::GLProgram::position_texture_color_no_mvp_vertex(),
        "varying vec2 v_texCoord;\nuniform vec2 MinValue;\nuniform sampler2D u_texture1;\nvoid main() {}\n");
    ASSERT_TRUE(program);
    // Locations count the uniforms in the order the source declares them, and the varying takes no
    // number: MinValue gets 0 and u_texture1 gets 1.
    EXPECT_EQ(program->uniform_location("MinValue"), 0);
    EXPECT_EQ(program->uniform_location("u_texture1"), 1);
    EXPECT_EQ(program->uniform_location("nothing"), -1);
    // An empty vertex source is refused, and create gives null rather than a program that cannot
    // be used.
    EXPECT_EQ(engine::GLProgram::create("", "x"), nullptr);

    RefPtr<engine::ProgramState> state = engine::ProgramState::create(program.get());
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->set_uniform_vec2("MinValue", { 0.5f, 0.25f }));
    EXPECT_FALSE(state->set_uniform_vec2("MinValeu", { 1, 1 })); // kept, but reported unknown
    engine::Texture* mask = engine::TextureCache::shared().add_image(solid(2, 2, white), "mask");
    EXPECT_TRUE(state->set_uniform_texture(program->uniform_location("u_texture1"), mask));
    // The program has only locations 0 and 1, so 7 names no uniform.
    EXPECT_FALSE(state->set_uniform_texture(7, mask));
    EXPECT_EQ(state->uniform_vec2("MinValue"), engine::Vec2(0.5f, 0.25f));
    EXPECT_EQ(state->uniform_texture("u_texture1"), mask);
    EXPECT_EQ(engine::ProgramState::create(nullptr), nullptr);

    RefPtr<Sprite> sprite = Sprite::create();
    EXPECT_EQ(sprite->program_state(), nullptr); // the default program
    sprite->set_program_state(state.get());
    EXPECT_EQ(sprite->program_state()->program(), program.get());

    // What a renderer reset does to a program, and the rebuild callers do.
    program->reset();
    EXPECT_EQ(program->uniform_location("MinValue"), -1);
    // After a reset the order is sources, link, then update_uniforms. The new source declares
    // MinValue alone, so it has location 0 again.
    ASSERT_TRUE(program->init_with_sources(engine::GLProgram::position_texture_color_no_mvp_vertex(),
                                           "uniform vec2 MinValue;"));
    EXPECT_TRUE(program->link());
    program->update_uniforms();
    // Both counters read one after the single link and update made here, so nothing create did
    // earlier shows in them.
    EXPECT_EQ(program->link_count(), 1u);
    EXPECT_EQ(program->uniform_update_count(), 1u);
    EXPECT_EQ(program->uniform_location("MinValue"), 0);
}
