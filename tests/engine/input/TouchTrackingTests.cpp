/*
 * Tests press tracking through a small button that turns the tracker's outcomes into words. The
 * dispatcher hands the button each phase of a touch, and the button asks its tracker what that
 * phase means. A touch refused at began is not claimed, so its later phases never reach the
 * button. touch_reaches is checked directly, with a clipping parent that is shown and then hidden.
 */
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/TouchTracking.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/FrameDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using engine::testing::FrameDriver;

namespace {

// A minimal button: the shape every widget kind gives the shared tracker.
class Pressable final : public Node {
public:
    std::vector<std::string> events;

    bool init() override
    {
        set_content_size(100, 40);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->set_swallow_touches(true);
        listener->on_touch_began = [this](Touch& touch, Event&) {
            // Began is the one outcome that claims the touch. The moved and ended handlers below
            // rely on this, as they log an entry whatever the outcome.
            bool claimed = m_press.began(*this, touch) == TouchTracker::Outcome::Began;
            if (claimed)
                events.push_back("pressed");
            return claimed;
        };
        listener->on_touch_moved = [this](Touch& touch, Event&) {
            events.push_back(m_press.moved(*this, touch) == TouchTracker::Outcome::MovedInside ? "inside" : "outside");
        };
        listener->on_touch_ended = [this](Touch& touch, Event&) {
            events.push_back(m_press.ended(*this, touch) == TouchTracker::Outcome::Released ? "clicked" : "cancelled");
        };
        listener->on_touch_cancelled = [this](Touch& touch, Event&) {
            if (m_press.cancelled(touch) == TouchTracker::Outcome::Cancelled)
                events.push_back("cancelled");
        };
        // init passes on the result of the registration, so a listener that could not be added
        // makes it fail.
        return EventDispatcher::main().add_listener_with_node(listener, this);
    }

private:
    TouchTracker m_press;
};

class Clipper final : public Node {
public:
    bool clips_children() const override { return true; }
};

using Events = std::vector<std::string>;

} // namespace

TEST(TouchTracking, release_inside_clicks_and_anything_else_cancels)
{
    FrameDriver driver;
    auto* button = create_node<Pressable>();
    // The button now spans 100 to 200 across and 100 to 140 up, so (150, 120) and (110, 110) are
    // inside and (300, 120) is outside.
    button->set_position(100, 100);
    driver.scene().add_child(button);

    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        // Where the finger lifts or, when cancel is set, where the touch is cancelled.
        Vec2 release;
        bool cancel;
        Events expected;
    };
    const Case cases[] = {
        { "tap", {}, { 150, 120 }, false, { "pressed", "clicked" } },
        { "drag off and release outside", { { 300, 120 } }, { 300, 120 }, false, { "pressed", "outside", "cancelled" } },
        { "drag off and back", { { 300, 120 }, { 110, 110 } }, { 110, 110 }, false, { "pressed", "outside", "inside", "clicked" } },
        { "system cancel", {}, { 150, 120 }, true, { "pressed", "cancelled" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One button serves all cases, so its log is emptied here. Each case must also finish its
        // touch, or the tracker would still hold a press when the next began arrives.
        button->events.clear();
        driver.touch_began({ 150, 120 });
        for (Vec2 move : c.moves)
            driver.touch_moved(move);
        if (c.cancel)
            driver.touch_cancelled(c.release);
        else
            driver.touch_ended(c.release);
        EXPECT_EQ(button->events, c.expected);
    }

    SCOPED_TRACE("a press outside never starts");
    button->events.clear();
    // x = 99 is one short of the left edge.
    driver.tap({ 99, 100 });
    EXPECT_TRUE(button->events.empty());
}

TEST(TouchTracking, a_touch_reaches_only_visible_widgets_inside_their_clipping_ancestors)
{
    FrameDriver driver;
    auto* clip = create_node<Clipper>();
    clip->set_content_size(100, 100);
    driver.scene().add_child(clip);
    auto* button = create_node<Pressable>();
    button->set_position(50, 50); // half of it sticks out of the clipper
    clip->add_child(button);

    // The button spans 50 to 150 across and the clipper 0 to 100, so x = 60 is in both and x = 120
    // only in the button.
    EXPECT_TRUE(touch_reaches(*button, { 60, 60 }));
    EXPECT_FALSE(touch_reaches(*button, { 120, 60 })); // on the button, outside the clip
    // Hiding the parent is enough; the button's own flag is unchanged.
    clip->set_visible(false);
    EXPECT_FALSE(touch_reaches(*button, { 60, 60 }));
}

TEST(TouchTracking, a_second_finger_does_not_take_over_a_press)
{
    FrameDriver driver;
    auto* button = create_node<Pressable>();
    driver.scene().add_child(button);
    driver.touch_began({ 10, 10 }, 1);
    // (20, 20) is inside the button too, so the refusal comes from the press already held and not
    // from the position.
    driver.touch_began({ 20, 20 }, 2); // refused: the button is already pressed
    driver.touch_ended({ 20, 20 }, 2);
    driver.touch_ended({ 10, 10 }, 1);
    EXPECT_EQ(button->events, (Events { "pressed", "clicked" }));
}
