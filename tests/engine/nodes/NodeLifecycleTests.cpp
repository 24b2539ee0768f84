/*
 * Follows nodes as they enter and leave the running tree, and checks the order of the callbacks,
 * removal from within them, and the pausing of schedules and actions outside the tree. A probe
 * node writes its enter and exit calls to a log vector shared by the probes of a test. A node
 * created here belongs to the release pool until the frame drains it; after that the tree or a
 * RefPtr must hold it. That is why several tests run a frame before they look at a weak pointer.
 */
#include "engine/actions/Actions.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::FrameDriver;

namespace {

// Logs enter and exit; optionally removes itself (or a victim) from inside them.
class LifecycleProbe final : public Node {
public:
    static LifecycleProbe* create(std::string name, std::vector<std::string>& log)
    {
        auto* probe = create_node<LifecycleProbe>(log);
        probe->set_name(name);
        return probe;
    }
    explicit LifecycleProbe(std::vector<std::string>& log) : m_log(log) {}

    // The base call enters the children, so logging after it puts them ahead of their parent. The
    // removal comes last, while the parent of this node may still be walking its own children.
    void on_enter() override
    {
        Node::on_enter();
        m_log.push_back("enter " + name());
        if (remove_on_enter)
            remove_on_enter->remove_from_parent();
    }
    void on_enter_transition_did_finish() override { m_log.push_back("finished " + name()); }
    // The mirror of on_enter: logging before the base call puts a parent ahead of its children.
    // Removing itself here takes the node out of its parent's children while that parent is still
    // going through them.
    void on_exit() override
    {
        m_log.push_back("exit " + name());
        if (remove_self_on_exit)
            remove_from_parent();
        Node::on_exit();
    }

    // Not owned, so the node it points to must still exist when this probe enters.
    Node* remove_on_enter { nullptr };
    bool remove_self_on_exit { false };

private:
    // A reference, so the vector has to outlive the last enter or exit of the probe. The tests
    // take their probes out of the tree before they return.
    std::vector<std::string>& m_log;
};

} // namespace

TEST(NodeLifecycle, enter_runs_children_first_and_exit_runs_parents_first)
{
    FrameDriver driver;
    std::vector<std::string> log;
    auto* parent = LifecycleProbe::create("parent", log);
    // The parent is not in the running tree yet, so adding a child calls no enter. Both enter
    // together once the parent joins the scene.
    parent->add_child(LifecycleProbe::create("child", log));
    EXPECT_FALSE(parent->is_running());

    driver.scene().add_child(parent);
    EXPECT_TRUE(parent->is_running());
    EXPECT_EQ(log, (std::vector<std::string> { "enter child", "enter parent", "finished parent", "finished child" }));

    log.clear();
    // Keeps the parent, and through it the child, alive for the checks after the removal, whatever
    // the tree and the pool do with their references.
    RefPtr<Node> keep(parent);
    parent->remove_from_parent();
    EXPECT_FALSE(parent->is_running());
    EXPECT_FALSE(parent->get_children()[0]->is_running());
    EXPECT_EQ(log, (std::vector<std::string> { "exit parent", "exit child" }));
}

TEST(NodeLifecycle, removal_from_inside_enter_and_exit_is_safe)
{
    FrameDriver driver;
    std::vector<std::string> log;
    auto* holder = LifecycleProbe::create("holder", log);
    auto* remover = LifecycleProbe::create("remover", log);
    auto* victim = LifecycleProbe::create("victim", log);
    holder->add_child(remover);
    holder->add_child(victim);
    // The remover was added first and so enters first, taking the victim out of the list that the
    // holder is walking. The walk must go on without entering the victim.
    remover->remove_on_enter = victim; // a sibling that has not entered yet
    WeakPtr<Node> weak_victim(victim);

    driver.scene().add_child(holder);
    EXPECT_EQ(holder->children_count(), 1u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "enter victim"), 0);
    driver.run_frames(1);
    EXPECT_FALSE(weak_victim);

    SCOPED_TRACE("a node that removes itself while its parent leaves");
    remover->remove_self_on_exit = true;
    WeakPtr<Node> weak_remover(remover);
    // The holder's exit reaches the remover, which then leaves the holder during that same walk.
    // The frame afterwards drains the pool, so the weak pointer shows whether a stray reference is
    // left.
    holder->remove_from_parent();
    driver.run_frames(1);
    EXPECT_FALSE(weak_remover);
}

TEST(NodeLifecycle, schedules_and_actions_pause_outside_the_running_tree)
{
    FrameDriver driver;
    RefPtr<Node> node = Node::create();
    int ticks = 0;
    node->schedule("count", [&](float) { ++ticks; });
    node->run_action(MoveBy::create(1.0f, { 100, 0 }));

    // 0.75 seconds pass without effect, because the node has never entered a running scene. None
    // of that time may be made up later.
    driver.run_frames(3, 0.25f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->position(), (Vec2 { 0, 0 }));

    driver.scene().add_child(node.get());
    driver.run_frames(2, 0.25f); // the action's first step counts as time 0
    EXPECT_EQ(ticks, 2);
    // Two steps of 0.25 seconds, the first counted as 0, leave the action a quarter through its
    // second: 25 of 100.
    EXPECT_FLOAT_EQ(node->position().x, 25.0f);

    SCOPED_TRACE("removed without cleanup: paused, resumed on the next enter");
    node->remove_from_parent(Cleanup::No);
    driver.run_frames(4, 0.25f);
    EXPECT_EQ(ticks, 2);
    EXPECT_FLOAT_EQ(node->position().x, 25.0f);
    driver.scene().add_child(node.get());
    // The action goes on from 0.25 and three full steps bring it to 1.0, so x reaches 100.
    // Starting over would count the first step as 0 again and stop at 75 or less.
    driver.run_frames(3, 0.25f);
    EXPECT_EQ(ticks, 5);
    EXPECT_FLOAT_EQ(node->position().x, 100.0f);

    SCOPED_TRACE("removed with cleanup: stopped for good");
    node->run_action(MoveBy::create(1.0f, { 100, 0 }));
    // Cleanup::Yes drops the schedule and the action themselves, so entering the scene again finds
    // nothing to resume.
    node->remove_from_parent(Cleanup::Yes);
    EXPECT_EQ(node->number_of_running_actions(), 0u);
    EXPECT_FALSE(node->is_scheduled("count"));
    driver.scene().add_child(node.get());
    driver.run_frames(3, 0.25f);
    EXPECT_EQ(ticks, 5);
}

TEST(NodeLifecycle, a_node_removing_itself_from_its_schedule_is_destroyed_safely)
{
    FrameDriver driver;
    Node* node = Node::create();
    driver.scene().add_child(node);
    Node* sibling = Node::create();
    driver.scene().add_child(sibling);
    driver.run_frames(1); // the pool drained: the tree holds the only references

    WeakPtr<Node> weak(node);
    int calls = 0;
    // Removal ends the schedule during its own callback. The node must survive until the callback
    // returns, although the tree has dropped its reference by then.
    node->schedule("leave", [&, node](float) {
        ++calls;
        node->remove_from_parent(); // drops the last reference held by the tree
        node->set_name("still usable until the callback returns");
    });
    int sibling_calls = 0;
    sibling->schedule("stay", [&](float) { ++sibling_calls; });

    driver.run_frames(3);
    EXPECT_EQ(calls, 1);
    // Three ticks in three frames: the removal must not make the scheduler skip the next entry in
    // the frame where it happens.
    EXPECT_EQ(sibling_calls, 3);
    EXPECT_FALSE(weak);
}

TEST(NodeLifecycle, update_runs_every_frame_once_scheduled)
{
    FrameDriver driver;
    struct Ticker final : Node {
        float total { 0 };
        void update(float dt) override { total += dt; }
    };
    auto* ticker = create_node<Ticker>();
    driver.scene().add_child(ticker);
    ticker->schedule_update();
    driver.run_frames(4, 0.5f);
    // Four steps of 0.5 add up to 2.0, so update gets the full first step, unlike an action, whose
    // first step counts as 0.
    EXPECT_FLOAT_EQ(ticker->total, 2.0f);
    ticker->unschedule_update();
    driver.run_frames(1, 0.5f);
    EXPECT_FLOAT_EQ(ticker->total, 2.0f);
}
