#include "engine/actions/Actions.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::FrameDriver;

namespace {

struct TimingFixture : ::testing::Test {
    FrameDriver driver { FrameDriver::Options { { 1280, 720 }, {}, 0.25f } };
    Node* node { nullptr };

    void SetUp() override
    {
        node = Node::create();
        driver.scene().add_child(node);
    }

    // Runs frames and records x after each.
    std::vector<float> xs_over(int frames)
    {
        std::vector<float> xs;
        for (int i = 0; i < frames; ++i) {
            driver.run_frames(1);
            xs.push_back(node->position().x);
        }
        return xs;
    }
};

} // namespace

TEST_F(TimingFixture, a_one_second_move_at_quarter_second_frames_ends_on_the_fifth_frame)
{
    node->run_action(MoveTo::create(1.0f, { 100, 0 }));
    // The frame the action started in is not counted: the first step is time 0.
    EXPECT_EQ(xs_over(6), (std::vector<float> { 0, 25, 50, 75, 100, 100 }));
    EXPECT_EQ(node->number_of_running_actions(), 0u);
}

TEST_F(TimingFixture, a_sequence_carries_the_time_past_a_boundary_into_the_next_action)
{
    node->run_action(Sequence::create(MoveBy::create(0.3f, { 30, 0 }), MoveBy::create(0.3f, { 0, 30 })));
    driver.run_frames(2); // t = 0, 0.25
    EXPECT_NEAR(node->position().x, 25.0f, 1e-3f);
    EXPECT_NEAR(node->position().y, 0.0f, 1e-3f);
    driver.run_frames(1); // t = 0.5: the first move is over, 0.2 s of the second went by
    EXPECT_NEAR(node->position().x, 30.0f, 1e-3f);
    EXPECT_NEAR(node->position().y, 20.0f, 1e-3f);
    driver.run_frames(1);
    EXPECT_NEAR(node->position().y, 30.0f, 1e-3f);
    EXPECT_EQ(node->number_of_running_actions(), 0u);
}

TEST_F(TimingFixture, calls_that_fall_due_in_one_frame_all_run_in_that_frame_in_order)
{
    std::vector<std::string> calls;
    auto call = [&](std::string name) { return CallFunc::create([&calls, name] { calls.push_back(name); }); };
    node->run_action(Sequence::create({ DelayTime::create(0.1f), call("a"), call("b"), DelayTime::create(0.05f),
                                        call("c"), DelayTime::create(0.5f), call("d") }));
    driver.run_frames(1);
    EXPECT_TRUE(calls.empty());
    driver.run_frames(1); // 0.25 s: a, b and c are all due
    EXPECT_EQ(calls, (std::vector<std::string> { "a", "b", "c" }));
    driver.run_frames(2); // 0.75 s: d due at 0.65
    EXPECT_EQ(calls, (std::vector<std::string> { "a", "b", "c", "d" }));
}

TEST_F(TimingFixture, an_instant_at_the_start_runs_on_the_first_step)
{
    int calls = 0;
    node->run_action(Sequence::create(CallFunc::create([&] { ++calls; }), DelayTime::create(1.0f)));
    EXPECT_EQ(calls, 0); // not when run_action is called
    driver.run_frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimingFixture, spawn_runs_children_together_and_lasts_as_long_as_the_longest)
{
    int calls = 0;
    node->run_action(Sequence::create(
        Spawn::create(MoveBy::create(0.5f, { 50, 0 }), MoveBy::create(1.0f, { 0, 100 })), CallFunc::create([&] { ++calls; })));
    driver.run_frames(3); // 0.5 s
    EXPECT_NEAR(node->position().x, 50.0f, 1e-3f);
    EXPECT_NEAR(node->position().y, 50.0f, 1e-3f);
    EXPECT_EQ(calls, 0);
    driver.run_frames(2); // 1.0 s
    EXPECT_NEAR(node->position().x, 50.0f, 1e-3f);
    EXPECT_NEAR(node->position().y, 100.0f, 1e-3f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimingFixture, repeat_runs_its_child_n_times_and_repeat_forever_never_ends)
{
    int repeats = 0;
    node->run_action(Repeat::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++repeats; })), 3));
    driver.run_frames(3); // 0.5 s
    EXPECT_EQ(repeats, 1);
    driver.run_frames(10);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(node->number_of_running_actions(), 0u);

    int forever = 0;
    auto* endless = RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++forever; })));
    endless->set_tag(9);
    node->run_action(endless);
    driver.run_frames(1 + 8); // first step at 0, then 2 s
    EXPECT_EQ(forever, 4);
    EXPECT_TRUE(node->has_running_action_with_tag(9));
    node->stop_action_by_tag(9);
    driver.run_frames(4);
    EXPECT_EQ(forever, 4);
}

TEST_F(TimingFixture, actions_advance_while_the_node_is_invisible)
{
    node->set_visible(false);
    node->run_action(FadeTo::create(0.5f, 0));
    driver.run_frames(3);
    EXPECT_EQ(node->opacity(), 0);
}
