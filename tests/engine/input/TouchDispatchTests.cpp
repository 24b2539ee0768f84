/*
 * Feeds touches to the event dispatcher and compares a log of strings with the expected order of
 * calls. A listener's answer to began decides whether it hears the later phases, and swallowing
 * decides whether listeners behind it hear the touch at all. Listeners bound to nodes are ordered
 * by the scene graph, topmost first; fixed ones are ordered by number, with negative numbers ahead
 * of the scene and positive ones behind it.
 */
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::FrameDriver;

namespace {

struct TouchFixture : ::testing::Test {
    // Members are destroyed in reverse order of declaration, so this one must stay above driver.
    std::vector<std::string> log; // outlives the driver, whose reset cancels touches still down
    FrameDriver driver;

    // A 100 x 100 node at `origin` whose one-by-one listener logs every phase and claims a touch
    // when it lands inside.
    Node* pad(const std::string& name, Vec2 origin, bool swallow, Node* parent = nullptr, int z = 0)
    {
        Node* node = Node::create();
        node->set_name(name);
        node->set_content_size(100, 100);
        node->set_position(origin);
        (parent ? parent : &driver.scene())->add_child(node, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->set_swallow_touches(swallow);
        // The returned bool is the claim: true gives this listener the later phases of the touch,
        // and with swallowing on it also hides the touch from listeners behind it. The closure
        // holds node as a bare pointer, so it must not run once the node is gone; binding the
        // listener to the node takes care of that.
        listener->on_touch_began = [this, node, name](Touch& touch, Event&) {
            bool inside = node->hit_test(touch.location());
            log.push_back(name + (inside ? " began" : " passed"));
            return inside;
        };
        listener->on_touch_moved = [this, name](Touch&, Event&) { log.push_back(name + " moved"); };
        listener->on_touch_ended = [this, name](Touch&, Event&) { log.push_back(name + " ended"); };
        listener->on_touch_cancelled = [this, name](Touch&, Event&) { log.push_back(name + " cancelled"); };
        EventDispatcher::main().add_listener_with_node(listener, node);
        return node;
    }
};

using Log = std::vector<std::string>;

} // namespace

TEST_F(TouchFixture, topmost_node_hears_first_and_a_swallowed_touch_goes_no_further)
{
    pad("bottom", { 0, 0 }, true);
    pad("top", { 50, 50 }, true);
    Node* back = pad("back", { 0, 0 }, true, nullptr, -1); // drawn first, so hears last

    // (75, 75) lies in both bottom, which spans 0 to 100, and top, which spans 50 to 150. Their z
    // is equal, so the pad added later counts as the upper one.
    driver.touch_began({ 75, 75 });
    driver.touch_moved({ 80, 80 });
    driver.touch_ended({ 80, 80 });
    EXPECT_EQ(log, (Log { "top began", "top moved", "top ended" }));

    log.clear();
    driver.tap({ 10, 10 }); // outside "top": it passes, "bottom" takes it
    EXPECT_EQ(log, (Log { "top passed", "bottom began", "bottom ended" }));

    SCOPED_TRACE("without swallowing, every claimer follows the touch");
    log.clear();
    driver.scene().remove_all_children();
    pad("a", { 0, 0 }, false);
    pad("b", { 0, 0 }, false);
    driver.tap({ 10, 10 });
    EXPECT_EQ(log, (Log { "b began", "a began", "b ended", "a ended" }));
    (void)back;
}

TEST_F(TouchFixture, fixed_priorities_surround_the_scene_graph)
{
    pad("node", { 0, 0 }, false);
    auto fixed = [this](const std::string& name, int priority) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->on_touch_began = [this, name](Touch&, Event&) {
            log.push_back(name);
            // Refusing the touch lets it travel on, so a single began shows the whole order.
            return false;
        };
        EventDispatcher::main().add_listener_with_fixed_priority(listener, priority);
    };
    // Added out of order so that the numbers must decide: -10, -5, the scene graph, then 5.
    fixed("late", 5);
    fixed("early", -5);
    fixed("earlier", -10);
    // The point is outside the pad's 0 to 100, so the pad logs "passed" and claims nothing.
    driver.touch_began({ 200, 200 });
    EXPECT_EQ(log, (Log { "earlier", "early", "node passed", "late" }));
}

TEST_F(TouchFixture, moved_and_ended_reach_only_the_claimer_and_cancel_reaches_it_too)
{
    pad("left", { 0, 0 }, true);
    pad("right", { 200, 0 }, true);
    driver.touch_began({ 10, 10 });
    driver.touch_moved({ 250, 10 }); // dragged over "right": still "left"'s touch
    driver.touch_cancelled({ 250, 10 });
    // The pad added last is asked first, but (10, 10) is short of its left edge at x = 200, so
    // left claims the touch. As the only claimer it also gets the move to (250, 10), a point
    // inside right.
    EXPECT_EQ(log, (Log { "right passed", "left began", "left moved", "left cancelled" }));
    EXPECT_EQ(EventDispatcher::main().touches_down(), 0u);

    SCOPED_TRACE("a second began for a finger still down cancels the lost touch first");
    log.clear();
    driver.touch_began({ 10, 10 });
    // Both calls leave the finger at its default, so this is a new began for the same finger. The
    // new point is inside right, which spans 200 to 300.
    driver.touch_began({ 210, 10 });
    EXPECT_EQ(log, (Log { "right passed", "left began", "left cancelled", "right began" }));
}

TEST_F(TouchFixture, hidden_or_detached_nodes_do_not_hear_touches)
{
    Node* hidden_parent = Node::create();
    driver.scene().add_child(hidden_parent);
    pad("hidden", { 0, 0 }, true, hidden_parent);
    hidden_parent->set_visible(false);
    // The RefPtr keeps the node alive while it is out of the tree. Cleanup::No leaves its listener
    // registered, as the second tap reaches it without a new registration.
    RefPtr<Node> detached = pad("detached", { 0, 0 }, true);
    detached->remove_from_parent(Cleanup::No);
    driver.tap({ 10, 10 });
    EXPECT_TRUE(log.empty());

    hidden_parent->set_visible(true);
    driver.scene().add_child(detached.get());
    driver.tap({ 10, 10 });
    // Both pads cover the point, but detached was added to the scene after hidden_parent, so it is
    // asked first and swallows the touch.
    EXPECT_EQ(log, (Log { "detached began", "detached ended" }));
}

TEST_F(TouchFixture, a_node_removing_itself_in_its_touch_handler_is_destroyed_safely)
{
    Node* node = Node::create();
    node->set_content_size(100, 100);
    driver.scene().add_child(node);
    driver.run_frames(1); // only the tree holds the node now
    // A weak pointer does not hold the node, so it can show the destruction without preventing it.
    WeakPtr<Node> weak(node);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->on_touch_began = [](Touch&, Event&) { return true; };
    listener->on_touch_ended = [node](Touch&, Event&) {
        node->remove_from_parent();
        // Uses the node after the tree has let go of it, so something must keep it alive until
        // this handler returns.
        node->set_name("usable until the handler returns");
    };
    EventDispatcher::main().add_listener_with_node(listener, node);
    pad("below", { 0, 0 }, false, nullptr, -1);

    driver.tap({ 10, 10 });
    EXPECT_FALSE(weak);
    EXPECT_EQ(EventDispatcher::main().listener_count(), 1u); // the node's listener went with it
    driver.tap({ 10, 10 });
    // The node's listener leaves swallowing at its default, so below hears the first tap as well
    // as the second.
    EXPECT_EQ(log, (Log { "below began", "below ended", "below began", "below ended" }));
}

TEST_F(TouchFixture, listeners_added_during_a_dispatch_hear_the_next_one)
{
    auto* adder = EventListenerTouchOneByOne::create();
    adder->on_touch_began = [this](Touch&, Event&) {
        log.push_back("adder");
        // The log has exactly one entry only during the first call, so one listener is added and
        // no more.
        if (log.size() == 1) {
            auto* added = EventListenerTouchOneByOne::create();
            added->on_touch_began = [this](Touch&, Event&) {
                log.push_back("added");
                return false;
            };
            EventDispatcher::main().add_listener_with_fixed_priority(added, 2);
        }
        return false;
    };
    EventDispatcher::main().add_listener_with_fixed_priority(adder, 1);
    driver.touch_began({ 1, 1 });
    driver.touch_ended({ 1, 1 });
    driver.touch_began({ 1, 1 });
    // Priority 2 comes after 1, yet the new listener stays silent in the began that added it; it
    // must wait for the second one.
    EXPECT_EQ(log, (Log { "adder", "adder", "added" }));
}

TEST_F(TouchFixture, all_at_once_listeners_get_every_touch_no_one_swallowed)
{
    pad("swallower", { 0, 0 }, true);
    auto* all = EventListenerTouchAllAtOnce::create();
    all->on_touches_began = [this](const std::vector<Touch*>& touches, Event&) {
        for (Touch* touch : touches)
            log.push_back("all began " + std::to_string(touch->id()));
    };
    all->on_touches_ended = [this](const std::vector<Touch*>& touches, Event&) {
        for (Touch* touch : touches)
            log.push_back("all ended " + std::to_string(touch->id()));
    };
    EventDispatcher::main().add_listener_with_fixed_priority(all, 1);

    // Both touches must arrive in one call, so the dispatcher is called directly. Touch 1 lands on
    // the swallower and touch 2 misses it, so the one-by-one listener logs twice and the other
    // then gets one list holding touch 2 alone.
    EventDispatcher::main().dispatch_touches(EventTouch::Phase::Began, { { 1, { 10, 10 } }, { 2, { 500, 500 } } });
    EventDispatcher::main().dispatch_touches(EventTouch::Phase::Ended, { { 1, { 10, 10 } }, { 2, { 500, 500 } } });
    EXPECT_EQ(log, (Log { "swallower began", "swallower passed", "all began 2", "swallower ended", "all ended 2" }));
}

TEST_F(TouchFixture, layers_call_their_handlers_in_either_mode)
{
    struct Recorder final : Layer {
        // Must be set before the first touch, since the handlers use it without a check.
        Log* log { nullptr };
        bool on_touch_began(Touch&, Event&) override
        {
            log->push_back("one began");
            return true;
        }
        void on_touch_ended(Touch&, Event&) override { log->push_back("one ended"); }
        void on_touches_began(const std::vector<Touch*>& touches, Event&) override
        {
            log->push_back("all began x" + std::to_string(touches.size()));
        }
    };
    auto* layer = create_node<Recorder>();
    layer->log = &log;
    driver.scene().add_child(layer);
    layer->set_touch_enabled(true);
    // The layer is still in its default mode, which calls the handler that takes a list.
    driver.touch_began({ 1, 1 });
    layer->set_touch_mode(Layer::TouchMode::OneByOne);
    layer->set_swallows_touches(true);
    pad("under", { 0, 0 }, false, nullptr, -1);
    // The layer claims and swallows this tap, so under hears only the next one, sent after the
    // layer's touch is switched off.
    driver.tap({ 5, 5 }, 1);
    layer->set_touch_enabled(false);
    driver.tap({ 5, 5 }, 2);
    EXPECT_EQ(log, (Log { "all began x1", "one began", "one ended", "under began", "under ended" }));
}
