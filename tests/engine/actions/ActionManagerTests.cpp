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

struct ManagerFixture : ::testing::Test {
    FrameDriver driver { FrameDriver::Options { { 1280, 720 }, {}, 0.25f } };
    Node* node { nullptr };

    void SetUp() override
    {
        node = Node::create();
        driver.scene().add_child(node);
        driver.run_frames(1); // drain the pool: the tree holds the only reference to the node
    }
};

// Counts stop() calls, to check the manager ends every action exactly once.
class StopCounter final : public ActionInterval {
public:
    static StopCounter* create(float duration, int& stops)
    {
        auto* action = new StopCounter(duration, stops);
        action->autorelease();
        return action;
    }
    void stop() override
    {
        ++m_stops;
        ActionInterval::stop();
    }

private:
    StopCounter(float duration, int& stops) : ActionInterval(duration), m_stops(stops) {}
    int& m_stops;
};

} // namespace

TEST_F(ManagerFixture, a_node_removing_itself_from_its_own_action_is_destroyed_safely)
{
    WeakPtr<Node> weak(node);
    int after_removal = 0;
    int stops = 0;
    node->run_action(StopCounter::create(5.0f, stops));
    node->run_action(Sequence::create({ DelayTime::create(0.25f), RemoveSelf::create(),
                                        CallFunc::create([&] { ++after_removal; }) }));
    Node* sibling = Node::create();
    driver.scene().add_child(sibling);
    sibling->run_action(MoveBy::create(1.0f, { 100, 0 }));

    driver.run_frames(2);
    EXPECT_FALSE(weak);
    EXPECT_EQ(after_removal, 0); // the rest of the sequence died with the node
    EXPECT_EQ(stops, 1);
    driver.run_frames(4);
    EXPECT_FLOAT_EQ(sibling->position().x, 100.0f);
}

TEST_F(ManagerFixture, a_callback_may_stop_every_action_of_its_node_including_itself)
{
    int later = 0;
    int stops = 0;
    node->run_action(StopCounter::create(5.0f, stops));
    node->run_action(Sequence::create(CallFunc::create([this] { node->stop_all_actions(); }),
                                      CallFunc::create([&] { ++later; })));
    node->run_action(StopCounter::create(5.0f, stops));
    driver.run_frames(2);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(node->number_of_running_actions(), 0u);
}

TEST_F(ManagerFixture, an_action_run_from_a_callback_starts_stepping_in_the_next_frame)
{
    std::vector<float> xs;
    node->run_action(CallFunc::create([this] { node->run_action(MoveBy::create(0.5f, { 10, 0 })); }));
    for (int i = 0; i < 4; ++i) {
        driver.run_frames(1);
        xs.push_back(node->position().x);
    }
    EXPECT_EQ(xs, (std::vector<float> { 0, 0, 5, 10 }));
}

TEST_F(ManagerFixture, tags_find_and_stop_actions)
{
    auto tagged = [](Action* action, int tag) {
        action->set_tag(tag);
        return action;
    };
    Action* first = node->run_action(tagged(MoveBy::create(1.0f, { 1, 0 }), 3));
    node->run_action(tagged(MoveBy::create(1.0f, { 1, 0 }), 3));
    node->run_action(tagged(DelayTime::create(1.0f), 4));
    EXPECT_EQ(node->number_of_running_actions(), 3u);
    EXPECT_EQ(node->get_action_by_tag(3), first);
    EXPECT_FALSE(node->has_running_action_with_tag(5));

    node->stop_action_by_tag(3);
    EXPECT_EQ(node->number_of_running_actions(), 2u);
    EXPECT_NE(node->get_action_by_tag(3), first);
    node->stop_all_actions_by_tag(3);
    EXPECT_FALSE(node->has_running_action_with_tag(3));
    EXPECT_TRUE(node->has_running_action_with_tag(4));
}

TEST_F(ManagerFixture, an_action_runs_on_one_node_at_a_time)
{
    Node* other = Node::create();
    driver.scene().add_child(other);
    RefPtr<Action> move = MoveBy::create(1.0f, { 10, 0 }); // kept past the end of its run
    EXPECT_EQ(node->run_action(move.get()), move.get());
    LogCapture quiet;
    EXPECT_EQ(other->run_action(move.get()), nullptr);
    EXPECT_TRUE(quiet.contains("already runs"));
    // Once done it may run again.
    driver.run_frames(5);
    EXPECT_EQ(other->run_action(move.get()), move.get());
}

TEST_F(ManagerFixture, a_node_destroyed_with_paused_actions_leaves_nothing_behind)
{
    RefPtr<Node> detached = Node::create();
    int stops = 0;
    detached->run_action(StopCounter::create(1.0f, stops));
    detached->run_action(RepeatForever::create(MoveBy::create(1.0f, { 1, 0 })));
    EXPECT_EQ(ActionManager::main().number_of_running_actions_in_target(detached.get()), 2u);
    EXPECT_TRUE(ActionManager::main().is_target_paused(detached.get()));
    const Node* address = detached.get();
    detached = nullptr;
    driver.run_frames(1);
    EXPECT_EQ(ActionManager::main().number_of_running_actions_in_target(address), 0u);
    EXPECT_EQ(stops, 0); // no stop() on a node that is being destroyed
}

TEST_F(ManagerFixture, a_call_that_restarts_its_own_sequence_ends_the_old_run)
{
    int counted = 0;
    bool restarted = false;
    RefPtr<Action> sequence;
    sequence = Sequence::create(CallFunc::create([&] {
                                    if (restarted)
                                        return;
                                    restarted = true;
                                    node->stop_all_actions();
                                    node->run_action(sequence.get());
                                }),
                                CallFunc::create([&] { ++counted; }));
    node->run_action(sequence.get());
    driver.run_frames(1);
    EXPECT_EQ(counted, 0); // the interrupted run does not go on
    driver.run_frames(1);
    EXPECT_EQ(counted, 1); // the new run goes through from its start
    sequence = nullptr;
}
