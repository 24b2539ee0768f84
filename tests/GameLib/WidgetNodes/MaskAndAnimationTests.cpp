// The mask sprite's shared shader effect, and frame animations driven frame by frame.

#include "WidgetNodesFixture.h"

#include "GameLib/Game/Widget/AnimationWidget.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "engine/nodes/GLProgram.h"
#include "engine/nodes/ProgramState.h"

using namespace widget_nodes_test;

namespace {

// Covers the mask sprite, which leaves the default program only when a pixel width or mask texture
// is set, and the frame animation widget, which is stepped one frame at a time. Mask sprites share
// one static effect holding the program, while each sprite has a program state with its own
// uniform values; the effect is built on first use from a fragment file, so that file must be
// written beforehand. Animation tests write images of different widths, start a run from a pattern
// string and read the current image back from the texture's width.
constexpr const char* Shader = "uniform vec2 MinValue;\n"
                               "uniform sampler2D u_texture1;\n"
                               "varying vec2 v_texCoord;\n"
                               "void main() { gl_FragColor = texture2D(u_texture1, v_texCoord + MinValue); }\n";

class MaskSpriteTest : public WidgetNodesTest {
protected:
    // The shader goes to the path the effect loads from, before any sprite asks for the effect.
    // The unequal sides of head.png matter too: they show that width and height are each divided
    // by their own size.
    void SetUp() override
    {
        WidgetNodesTest::SetUp();
        write_file(OutLineEffect::FragmentFile, Shader);
        write_png("head.png", 40, 20);
        write_png("mask.png", 8, 8);
    }
};

// The effect is static, so this test depends on it having been released beforehand; one left over
// would fail the null check before the first setPixWidth.
TEST_F(MaskSpriteTest, first_pix_width_switches_to_the_shared_effect_in_texture_units)
{
    MaskSprite* sprite = MaskSprite::create("head.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->program_state(), nullptr) << "drawn with the default program until asked";
    EXPECT_EQ(MaskSprite::getSharedEffect(), nullptr);

    sprite->setPixWidth(4.0f);
    ASSERT_TRUE(sprite->isUsingEffect());
    OutLineEffect* effect = MaskSprite::getSharedEffect();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->getGLProgram()->fragment_source(), Shader);
    EXPECT_EQ(effect->getGLProgram()->vertex_source(), engine::GLProgram::position_texture_color_no_mvp_vertex());
    // The width is given in pixels and stored as a fraction of the texture: 4 / 40 = 0.1 across
    // and 4 / 20 = 0.2 down.
    EXPECT_EQ(sprite->program_state()->uniform_vec2("MinValue"), engine::Vec2(0.1f, 0.2f));
    EXPECT_EQ(sprite->getPixWidth(), engine::Vec2(0.1f, 0.2f));

    // A second sprite shares the program but has its own values, starting at two pixels.
    MaskSprite* other = MaskSprite::create("head.png");
    other->useMaskTexture("mask.png");
    ASSERT_TRUE(other->isUsingEffect());
    EXPECT_EQ(MaskSprite::getSharedEffect(), effect);
    EXPECT_NE(other->program_state(), sprite->program_state());
    EXPECT_EQ(other->program_state()->program(), sprite->program_state()->program());
    // Setting only a mask also switches to the effect, with the starting width of two pixels: 2 /
    // 40 = 0.05 and 2 / 20 = 0.1.
    EXPECT_EQ(other->program_state()->uniform_vec2("MinValue"), engine::Vec2(0.05f, 0.1f));
    EXPECT_EQ(other->program_state()->uniform_texture("u_texture1"), engine::TextureCache::shared().get("mask.png"));
    EXPECT_EQ(other->getMaskTexture(), engine::TextureCache::shared().get("mask.png"));
    // The mask belongs to the program state, not to the shared program, so giving one to the
    // second sprite leaves the first without any.
    EXPECT_EQ(sprite->program_state()->uniform_texture("u_texture1"), nullptr);
}

TEST_F(MaskSpriteTest, a_sprite_given_another_program_is_switched_back_to_the_effect)
{
    MaskSprite* sprite = MaskSprite::create("head.png");
    sprite->setPixWidth(2.0f);
    // The foreign program also declares MinValue, so having a uniform of that name is not enough
    // to count as using the effect.
    engine::GLProgram* foreign = engine::GLProgram::create("void main() {}", "uniform vec2 MinValue;");
    sprite->set_program_state(engine::ProgramState::create(foreign));
    ASSERT_FALSE(sprite->isUsingEffect());

    // The Vec2 overload takes texture units as they are, without dividing by the image size, so
    // the same numbers come back from the uniform.
    sprite->setPixWidth(engine::Vec2 { 0.5f, 0.25f });
    EXPECT_TRUE(sprite->isUsingEffect());
    EXPECT_EQ(sprite->program_state()->uniform_vec2("MinValue"), engine::Vec2(0.5f, 0.25f));
}

// Without a texture there is no size to turn pixels into texture units, so the call must stop
// before it creates a program state or even the shared effect.
TEST_F(MaskSpriteTest, pix_width_without_a_texture_changes_nothing)
{
    auto* sprite = engine::create_node<MaskSprite>();
    ASSERT_NE(sprite, nullptr);
    sprite->setPixWidth(3.0f);
    EXPECT_EQ(sprite->program_state(), nullptr);
    EXPECT_EQ(MaskSprite::getSharedEffect(), nullptr);
}

TEST_F(MaskSpriteTest, recreated_renderer_rebuilds_the_program_from_the_kept_text)
{
    MaskSprite* sprite = MaskSprite::create("head.png");
    scene().add_child(sprite);
    sprite->setPixWidth(4.0f);
    engine::GLProgram* program = MaskSprite::getSharedEffect()->getGLProgram();
    // Both counters are read before the event, so the checks below measure exactly one relink and
    // one uniform refresh caused by it.
    const unsigned links = program->link_count();
    const unsigned updates = program->uniform_update_count();
    // The file changing on disk must not matter: the text read at creation is rebuilt.
    write_file(OutLineEffect::FragmentFile, "uniform float Other;");

    driver().custom_event(OutLineEffect::RendererRecreatedEvent);

    EXPECT_EQ(program->link_count(), links + 1);
    EXPECT_EQ(program->uniform_update_count(), updates + 1);
    EXPECT_EQ(program->fragment_source(), Shader);
    // Locations belong to a linked program, so after the relink the effect's stored ones must
    // match what the program reports now. The replaced file declares neither uniform, so reading
    // it again would break these checks as well.
    EXPECT_EQ(MaskSprite::getSharedEffect()->getWidthLocation(), program->uniform_location("MinValue"));
    EXPECT_EQ(MaskSprite::getSharedEffect()->getMaskLocation(), program->uniform_location("u_texture1"));
    EXPECT_GE(MaskSprite::getSharedEffect()->getMaskLocation(), 0);
}

// The plain base fixture is used on purpose: MaskSpriteTest would write the shader file. Both
// setters must then leave the sprite drawable with its default program, and the log names the file
// that was not found.
TEST_F(WidgetNodesTest, mask_sprite_without_its_shader_file_keeps_the_default_program)
{
    write_png("head.png", 40, 20);
    MaskSprite* sprite = MaskSprite::create("head.png");
    sprite->setPixWidth(4.0f);
    sprite->useMaskTexture("head.png");
    EXPECT_EQ(sprite->program_state(), nullptr);
    EXPECT_TRUE(log().contains("shader/maskSprite.fsh"));
    EXPECT_EQ(MaskSprite::create("missing.png"), nullptr);
}

// --- AnimationWidget -------------------------------------------------------------------------

class AnimationTest : public WidgetNodesTest {
protected:
    void SetUp() override
    {
        WidgetNodesTest::SetUp();
        // Widths of 11, 12 and 13 pixels give each file a number that can be read back from
        // whichever texture is current.
        for (int i = 1; i <= 3; ++i)
            write_png("run" + std::to_string(i) + ".png", 10 + i, 10);
        m_widget = AnimationWidget::createAnimation();
        scene().add_child(m_widget);
    }

    // Which image the widget shows: frame files are told apart by their width (11, 12, 13).
    int shownFile() const { return m_widget->texture() ? m_widget->texture()->pixels_wide() - 10 : 0; }

    AnimationWidget* m_widget { nullptr };
};

TEST_F(AnimationTest, frame_specs_name_frames_or_one_still_image)
{
    struct Case {
        const char* pattern;
        std::vector<std::string> files;
    };
    // The fields are name, first number, last number and suffix, with both ends of the range
    // included; a fifth field is ignored. "run:2:3:.png" therefore names run2.png and run3.png.
    const Case cases[] = {
        { "run:1:3:.png", { "run1.png", "run2.png", "run3.png" } },
        { "run:2:3:.png:ignored", { "run2.png", "run3.png" } },
        { "run:3:3:.png", { "run3.png" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Hiding the widget first proves that runFrames itself makes it visible again.
        m_widget->set_visible(false);
        m_widget->runFrames(c.pattern);
        EXPECT_EQ(m_widget->getFrameFiles(), c.files);
        EXPECT_EQ(m_widget->getFrameCout(), static_cast<int>(c.files.size()));
        EXPECT_TRUE(m_widget->is_visible());
        EXPECT_EQ(m_widget->getActFrame(), 0);
        // Character 3 is the digit after "run", so "run2.png" expects image 2, the one 12 pixels
        // wide.
        EXPECT_EQ(shownFile(), c.files.front()[3] - '0');
    }

    // Three fields are a file name (colons are legal in file names): shown still.
    write_png("still:1:9.png", 30, 30);
    m_widget->runFrames("still:1:9.png");
    // The count drops to 0, so frames from the pattern run before are gone and no longer replace
    // the still image.
    EXPECT_EQ(m_widget->getFrameCout(), 0);
    ASSERT_NE(m_widget->texture(), nullptr);
    EXPECT_EQ(m_widget->texture()->pixels_wide(), 30);
    frames(8);
    EXPECT_EQ(m_widget->texture()->pixels_wide(), 30) << "a still image never animates";

    // An empty pattern changes nothing at all.
    m_widget->runFrames("run:1:2:.png");
    // The two frames from the line above must survive, since an empty pattern returns without
    // clearing them.
    m_widget->runFrames("");
    EXPECT_EQ(m_widget->getFrameCout(), 2);
}

TEST_F(AnimationTest, cached_frames_play_and_files_of_missing_names_are_dropped)
{
    engine::Texture* sheet = engine::TextureCache::shared().add_image(engine::Image(64, 8), "sheet");
    engine::SpriteFrameCache::shared().add("run1.png", engine::SpriteFrame::create(sheet, { 0, 0, 8, 8 }));
    engine::SpriteFrameCache::shared().add("run3.png", engine::SpriteFrame::create(sheet, { 16, 0, 8, 8 }));

    // The names run1.png and run3.png are in the sprite frame cache, while run2.png exists only as
    // a file. Once cached frames are found they alone play: run2.png stays in the file list but
    // counts neither towards the total nor in playback.
    m_widget->runFrames("run:1:3:.png");
    EXPECT_EQ(m_widget->getFrames().size(), 2u);
    EXPECT_EQ(m_widget->getFrameFiles(), std::vector<std::string> { "run2.png" });
    EXPECT_EQ(m_widget->getFrameCout(), 2);
    EXPECT_EQ(m_widget->sprite_frame(), engine::SpriteFrameCache::shared().get("run1.png"));

    // One interval per driven frame makes every step move on by one image, so two steps go to run3
    // and back to run1.
    m_widget->setIntervalTime(Dt);
    frames(1);
    EXPECT_EQ(m_widget->sprite_frame(), engine::SpriteFrameCache::shared().get("run3.png"));
    frames(1);
    EXPECT_EQ(m_widget->sprite_frame(), engine::SpriteFrameCache::shared().get("run1.png")) << "loops over the found frames";
}

TEST_F(AnimationTest, non_looping_animation_hides_one_interval_after_its_last_frame)
{
    m_widget->setIntervalTime(2 * Dt);
    m_widget->setLoop(false);
    m_widget->runFrames("run:1:3:.png");
    std::vector<int> shown;
    std::vector<bool> visible;
    for (int i = 0; i < 8; ++i) {
        frames(1);
        shown.push_back(shownFile());
        visible.push_back(m_widget->is_visible());
    }
    // With two driven frames per interval, the image changes on steps 2 and 4, and step 6, where a
    // fourth image would come, hides the widget. Hiding leaves the last texture in place, so 3 is
    // still read afterwards.
    EXPECT_EQ(shown, (std::vector<int> { 1, 2, 2, 3, 3, 3, 3, 3 }));
    EXPECT_EQ(visible, (std::vector<bool> { true, true, true, true, true, false, false, false }));
    EXPECT_GT(m_widget->getActFrame(), 3) << "the index keeps growing after the end";

    // Starting again must undo the end state: the widget is visible, the index is back at the
    // first image, and the next image comes after a full interval.
    m_widget->runFrames("run:1:3:.png");
    EXPECT_TRUE(m_widget->is_visible());
    EXPECT_EQ(shownFile(), 1);
    frames(2);
    EXPECT_EQ(shownFile(), 2);
}

TEST_F(AnimationTest, delay_hides_the_widget_once_counted_from_creation)
{
    m_widget->setIntervalTime(Dt);
    m_widget->setDelayTime(4 * Dt);
    m_widget->runFrames("run:1:3:.png");
    std::vector<int> shown;
    std::vector<bool> visible;
    for (int i = 0; i < 6; ++i) {
        frames(1);
        shown.push_back(shownFile());
        visible.push_back(m_widget->is_visible());
    }
    // The first three steps stay hidden and hold image 1. The fourth completes the delay and also
    // advances the animation, so the widget first appears with image 2, then shows 3 and loops to
    // 1.
    EXPECT_EQ(visible, (std::vector<bool> { false, false, false, true, true, true }));
    EXPECT_EQ(shown, (std::vector<int> { 1, 1, 1, 2, 3, 1 }));

    // A later run does not wait again.
    m_widget->runFrames("run:1:3:.png");
    frames(1);
    EXPECT_TRUE(m_widget->is_visible());
}

TEST_F(AnimationTest, bad_input_is_reported_and_the_widget_goes_on)
{
    m_widget->setIntervalTime(0.0f);
    EXPECT_TRUE(log().contains("time error"));
    m_widget->addFrame("");
    EXPECT_TRUE(log().contains("frame name error"));
    // No frames are loaded, so index 7 is out of range and must be reported.
    m_widget->setActFrame(7);
    EXPECT_TRUE(log().contains(" function:setActFrame"));
    m_widget->runFrames("missing.png");
    EXPECT_TRUE(log().contains(" function:runFrames"));

    // A pattern whose range reaches the top of the int range still ends.
    m_widget->runFrames("x:2147483646:2147483647:.png");
    EXPECT_EQ(m_widget->getFrameFiles(), (std::vector<std::string> { "x2147483646.png", "x2147483647.png" }));
}

} // namespace
