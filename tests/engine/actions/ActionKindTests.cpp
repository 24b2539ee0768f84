#include "engine/actions/Actions.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <vector>

using namespace engine;
using engine::testing::FrameDriver;

namespace {

struct KindFixture : ::testing::Test {
    FrameDriver driver { FrameDriver::Options { { 1280, 720 }, {}, 0.25f } };
    Node* node { nullptr };

    void SetUp() override
    {
        node = Node::create();
        driver.scene().add_child(node);
    }
    // Enough frames to finish an action of `seconds` (plus the first step at time 0).
    void finish(float seconds) { driver.run_frames(1 + static_cast<int>(seconds / driver.dt() + 0.5f)); }
};

void expect_near(Vec2 actual, Vec2 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A content-size tween written the way module code writes its own interval actions.
class SizeTween final : public ActionInterval {
public:
    static SizeTween* create(float duration, Size size)
    {
        auto* action = new SizeTween(duration, size);
        action->autorelease();
        return action;
    }
    void start_with_target(Node* target) override
    {
        ActionInterval::start_with_target(target);
        Size start = target->content_size();
        m_tween = Tween<Vec2>::between({ start.width, start.height }, { m_end.width, m_end.height });
    }
    void update(float t) override
    {
        Vec2 size = m_tween.at(t);
        if (Node* node = target())
            node->set_content_size(size.x, size.y);
    }

private:
    SizeTween(float duration, Size end) : ActionInterval(duration), m_end(end) {}
    Size m_end;
    Tween<Vec2> m_tween;
};

class Gauge final : public Node, public PercentageTarget {
public:
    void set_percentage(float percentage) override { m_percentage = percentage; }
    float percentage() const override { return m_percentage; }

private:
    float m_percentage { 0 };
};

} // namespace

TEST_F(KindFixture, to_and_by_forms_of_every_property_family_end_where_they_should)
{
    node->set_position(10, 10);
    node->set_scale(2.0f);
    node->set_rotation(30.0f);
    node->set_opacity(100);
    node->run_action(Spawn::create({ MoveBy::create(1.0f, { 5, -5 }), ScaleBy::create(1.0f, 1.5f, 0.5f),
                                     RotateBy::create(1.0f, 45.0f), FadeIn::create(1.0f) }));
    finish(1.0f);
    expect_near(node->position(), { 15, 5 });
    EXPECT_FLOAT_EQ(node->scale_x(), 3.0f);
    EXPECT_FLOAT_EQ(node->scale_y(), 1.0f);
    EXPECT_FLOAT_EQ(node->rotation(), 75.0f);
    EXPECT_EQ(node->opacity(), 255);

    node->run_action(Spawn::create({ MoveTo::create(0.5f, { -1, -2 }), ScaleTo::create(0.5f, 0.25f),
                                     RotateTo::create(0.5f, 0.0f), FadeOut::create(0.5f) }));
    driver.run_frames(2); // halfway
    EXPECT_EQ(node->opacity(), 128);
    EXPECT_FLOAT_EQ(node->rotation(), 37.5f);
    driver.run_frames(1);
    expect_near(node->position(), { -1, -2 });
    EXPECT_FLOAT_EQ(node->scale_x(), 0.25f);
    EXPECT_FLOAT_EQ(node->scale_y(), 0.25f);
    EXPECT_FLOAT_EQ(node->rotation(), 0.0f);
    EXPECT_EQ(node->opacity(), 0);
}

TEST_F(KindFixture, rotate_to_takes_the_shorter_way_round)
{
    node->set_rotation(10.0f);
    node->run_action(RotateTo::create(0.5f, 350.0f));
    driver.run_frames(2);
    EXPECT_FLOAT_EQ(node->rotation(), 0.0f); // halfway of -20 degrees, not of +340
    driver.run_frames(1);
    EXPECT_FLOAT_EQ(node->rotation(), -10.0f);
}

TEST_F(KindFixture, moves_running_together_add_up)
{
    node->run_action(MoveBy::create(1.0f, { 100, 0 }));
    node->run_action(MoveBy::create(1.0f, { 0, 100 }));
    finish(1.0f);
    expect_near(node->position(), { 100, 100 });
}

TEST_F(KindFixture, bezier_and_spline_paths_pass_their_points)
{
    node->set_position(100, 100);
    node->run_action(BezierBy::create(1.0f, BezierConfig { { 0, 100 }, { 100, 100 }, { 100, 0 } }));
    driver.run_frames(3); // t = 0.5: (0 + 3*0.125*0 + 3*0.125*100 + 0.125*100, ...)
    expect_near(node->position(), { 150, 175 });
    driver.run_frames(2);
    expect_near(node->position(), { 200, 100 });

    node->run_action(BezierTo::create(0.5f, BezierConfig { { 200, 0 }, { 0, 0 }, { 0, 0 } }));
    finish(0.5f);
    expect_near(node->position(), { 0, 0 });

    std::vector<Vec2> points { { 0, 0 }, { 100, 0 }, { 100, 100 } };
    node->run_action(CardinalSplineTo::create(1.0f, points, 0.0f));
    driver.run_frames(3); // t = 0.5 is the middle point of three
    expect_near(node->position(), { 100, 0 });
    driver.run_frames(2);
    expect_near(node->position(), { 100, 100 });

    node->run_action(CardinalSplineBy::create(0.5f, { { 0, 0 }, { 10, 10 } }, 0.5f));
    finish(0.5f);
    expect_near(node->position(), { 110, 110 });
}

TEST_F(KindFixture, progress_drives_a_percentage_target_and_refuses_other_nodes)
{
    auto* gauge = create_node<Gauge>();
    ASSERT_NE(gauge, nullptr);
    driver.scene().add_child(gauge);
    gauge->set_percentage(20);
    gauge->run_action(ProgressTo::create(0.5f, 60));
    driver.run_frames(2);
    EXPECT_FLOAT_EQ(gauge->percentage(), 40.0f);
    driver.run_frames(1);
    EXPECT_FLOAT_EQ(gauge->percentage(), 60.0f);
    gauge->run_action(ProgressFromTo::create(0.5f, 100, 0));
    driver.run_frames(1);
    EXPECT_FLOAT_EQ(gauge->percentage(), 100.0f);

    LogCapture quiet;
    node->run_action(ProgressTo::create(0.5f, 60));
    finish(0.5f);
    EXPECT_EQ(quiet.count("shows no percentage"), 1u);
}

TEST_F(KindFixture, instants_show_hide_place_and_call_with_the_node)
{
    Node* seen = nullptr;
    node->run_action(Sequence::create({ Hide::create(), Place::create({ 7, 8 }), CallFuncN::create([&](Node* n) { seen = n; }) }));
    driver.run_frames(1);
    EXPECT_FALSE(node->is_visible());
    EXPECT_EQ(node->position(), (Vec2 { 7, 8 }));
    EXPECT_EQ(seen, node);
    node->run_action(Sequence::create(Show::create(), ToggleVisibility::create(), ToggleVisibility::create()));
    driver.run_frames(1);
    EXPECT_TRUE(node->is_visible());
}

TEST_F(KindFixture, a_derived_interval_action_works_alone_and_inside_composites)
{
    node->set_content_size(0, 0);
    node->run_action(SizeTween::create(0.5f, { 100, 50 }));
    driver.run_frames(2);
    EXPECT_EQ(node->content_size(), (Size { 50, 25 }));
    driver.run_frames(1);
    EXPECT_EQ(node->content_size(), (Size { 100, 50 }));

    node->run_action(Sequence::create(DelayTime::create(0.25f), SizeTween::create(0.5f, { 0, 0 })));
    driver.run_frames(3); // 0.5 s: 0.25 s into the tween
    EXPECT_EQ(node->content_size(), (Size { 50, 25 }));
}

TEST_F(KindFixture, composites_refuse_null_children)
{
    LogCapture quiet;
    EXPECT_EQ(Sequence::create(DelayTime::create(1.0f), static_cast<FiniteTimeAction*>(nullptr)), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*> { nullptr }), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(quiet.count("ACTION:"), 4u);
}
