// The scrolling announcement, frame by frame, with text widths from the real font.

#include "GameLib/Game/Script/UtilityMarquee.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "engine/actions/Actions.h"
#include "engine/backend/Backend.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/ui/Layout.h"
#include "engine/nodes/ui/Text.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

// Frames of 1/8 s: every step of the marquee but the last pause lands on a frame.
constexpr float Dt = 0.125f;
constexpr float H = 40.0f;

class MarqueeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::backend::install_for_tests();
        engine::testing::FrameDriver::Options options;
        options.dt = Dt;
        options.echo = engine::LogCapture::Echo::Off;
        m_driver.emplace(options);
        m_root = engine::Node::create();
        m_driver->scene().add_child(m_root);
        m_frame = engine::ui::Layout::create();
        m_frame->set_content_size({ 300, H });
        WidgetFun::setName(m_frame, "LayoutNode");
        m_root->add_child(m_frame);
        m_label = engine::ui::Text::create("", "", 24);
        m_label->set_anchor_point({ 0.0f, 0.0f });
        WidgetFun::setName(m_label, "SysSpeakerTxt");
        m_frame->add_child(m_label);
    }

    // The width the label shows `text` at.
    float widthOf(const std::string& text)
    {
        m_label->set_string(text);
        return m_label->content_size().width;
    }

    struct Seen {
        engine::Vec2 position;
        bool visible;
    };
    // Runs the marquee and records the label after each frame; frame n runs at (n - 1) x Dt
    // seconds of the sequence.
    std::vector<Seen> run(const std::string& text, int frames)
    {
        m_finished_at = -1;
        utility::runPaoMaDeng(m_root, "SysSpeakerTxt", "LayoutNode", text,
                              engine::CallFunc::create([this] { m_finished_at = m_frames_run; }));
        EXPECT_EQ(m_label->string(), text);
        EXPECT_EQ(m_label->position(), engine::Vec2(0, -H));
        EXPECT_TRUE(m_label->is_visible());
        std::vector<Seen> seen;
        for (m_frames_run = 1; m_frames_run <= frames; ++m_frames_run) {
            m_driver->run_frames(1);
            seen.push_back({ m_label->position(), m_label->is_visible() });
        }
        return seen;
    }
    // What was seen at `seconds` into the sequence.
    static const Seen& at(const std::vector<Seen>& seen, float seconds)
    {
        return seen.at(static_cast<std::size_t>(std::lround(seconds / Dt)));
    }
    static void expectAt(const std::vector<Seen>& seen, float seconds, engine::Vec2 position, bool visible = true)
    {
        SCOPED_TRACE(seconds);
        EXPECT_NEAR(at(seen, seconds).position.x, position.x, 1e-3);
        EXPECT_NEAR(at(seen, seconds).position.y, position.y, 1e-3);
        EXPECT_EQ(at(seen, seconds).visible, visible);
    }

    std::optional<engine::testing::FrameDriver> m_driver;
    engine::Node* m_root { nullptr };
    engine::ui::Layout* m_frame { nullptr };
    engine::ui::Text* m_label { nullptr };
    int m_frames_run { 0 };
    int m_finished_at { -1 };
};

TEST_F(MarqueeTest, a_text_narrower_than_the_frame_slides_up_stays_six_seconds_and_leaves)
{
    const std::string text = "系统公告";
    ASSERT_LT(widthOf(text), 300.0f);
    const std::vector<Seen> seen = run(text, 64);
    expectAt(seen, 0.0f, { 0, -H });
    expectAt(seen, 0.25f, { 0, -H / 2 });
    expectAt(seen, 0.5f, { 0, 0 });
    expectAt(seen, 6.5f, { 0, 0 });
    expectAt(seen, 6.75f, { 0, H / 2 });
    expectAt(seen, 7.0f, { 0, H });
    expectAt(seen, 7.125f, { 0, H }, true);
    // Hidden 0.2 s after leaving: on the first frame at or past 7.2 s, with the final action.
    expectAt(seen, 7.25f, { 0, H }, false);
    EXPECT_EQ(m_finished_at, 59);
}

TEST_F(MarqueeTest, a_text_exactly_as_wide_as_the_frame_scrolls_its_end_into_view)
{
    const std::string text = "欢迎来到麻将，祝您游戏愉快";
    const float w = widthOf(text);
    m_frame->set_content_size({ w, H }); // W == w: the scrolling branch
    const float endX = -10.0f;
    const std::vector<Seen> seen = run(text, 80);
    expectAt(seen, 0.5f, { 0, 0 });
    expectAt(seen, 3.5f, { 0, 0 });
    expectAt(seen, 4.5f, { endX / 2, 0 });
    expectAt(seen, 5.5f, { endX, 0 });
    expectAt(seen, 8.5f, { endX, 0 });
    expectAt(seen, 8.75f, { endX, H / 2 });
    expectAt(seen, 9.0f, { endX, H });
    expectAt(seen, 9.125f, { endX, H }, true);
    expectAt(seen, 9.25f, { endX, H }, false);
    EXPECT_EQ(m_finished_at, 75);
}

TEST_F(MarqueeTest, a_longer_text_scrolls_by_its_overhang_and_a_new_message_restarts)
{
    const std::string text = "这是一条很长很长的公告，长得一行放不下，需要向左滚动才能读完";
    const float w = widthOf(text);
    ASSERT_GT(w, 300.0f);
    std::vector<Seen> seen = run(text, 48);
    expectAt(seen, 5.5f, { 300.0f - w - 10.0f, 0 });

    // The next message stops the running one: its final action never runs.
    seen = run("短", 8);
    EXPECT_EQ(m_finished_at, -1);
    expectAt(seen, 0.5f, { 0, 0 });
}

TEST_F(MarqueeTest, missing_widgets_are_reported_and_nothing_runs)
{
    utility::runPaoMaDeng(m_root, "NoSuchLabel", "LayoutNode", "x", nullptr);
    EXPECT_TRUE(m_driver->log().contains("runPaoMaDeng NoSuchLabel:LayoutNode"));
    EXPECT_EQ(m_label->number_of_running_actions(), 0u);
    // Without a final action the marquee still ends hidden.
    utility::runPaoMaDeng(m_root, "SysSpeakerTxt", "LayoutNode", "x", nullptr);
    m_driver->run_for(8.0f);
    EXPECT_FALSE(m_label->is_visible());
}

} // namespace
