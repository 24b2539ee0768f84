// The text-counting, delayed-visibility and content-size actions, frame by frame.

#include "WidgetNodesFixture.h"

#include "GameLib/Game/Widget/DelayedVisibleAction.h"
#include "GameLib/Game/Widget/MoveExTxtTime.h"
#include "GameLib/Game/Widget/SizeTo.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/ui/Text.h"

#include <cmath>
#include <functional>

using namespace widget_nodes_test;

namespace {

// Runs the text-counting, visibility and size actions on nodes in a scene, a quarter second per
// frame, and checks the nodes between frames. An action's first frame counts as time 0, so one
// lasting T seconds ends on frame 4T + 1, and the frame counts in the tests follow from that.
// TextTarget lets one countdown test cover three node kinds: make builds a node and text casts it
// back to read its string, so both functions of an entry must agree on the type.
struct TextTarget {
    const char* kind;
    std::function<engine::Node*()> make;
    std::function<std::string(engine::Node*)> text;
};

class MoveExTxtTimeTest : public WidgetNodesTest {
protected:
    std::vector<TextTarget> targets()
    {
        // The image must exist before the character map entry's make runs, since that label is
        // built from it. At 100 x 10 pixels it holds ten 10 x 10 cells, '0' to '9' and nothing
        // more, so these targets suit counts that stay at zero or above.
        write_png("digits.png", 100, 10);
        return {
            { "label", [] { return engine::Label::create_with_system_font("", "", 20); },
              [](engine::Node* n) { return static_cast<engine::Label*>(n)->string(); } },
            { "ui text", [] { return engine::ui::Text::create("", "", 20); },
              [](engine::Node* n) { return static_cast<engine::ui::Text*>(n)->string(); } },
            { "character map", [] { return engine::LabelAtlas::create("", "digits.png", 10, 10, '0'); },
              [](engine::Node* n) { return static_cast<engine::LabelAtlas*>(n)->string(); } },
        };
    }
};

TEST_F(MoveExTxtTimeTest, countdown_shows_each_whole_number_while_the_value_is_in_it)
{
    for (const TextTarget& target : targets()) {
        SCOPED_TRACE(target.kind);
        engine::Node* node = target.make();
        scene().add_child(node);
        node->run_action(MoveExTxtTime::create(10.0f));
        std::vector<std::string> shown;
        for (int frame = 0; frame <= 40; ++frame) {
            frames(1);
            shown.push_back(target.text(node));
        }
        // The first step counts as time 0; every later frame adds a quarter second.
        for (int frame = 0; frame <= 40; ++frame) {
            // Truncation leaves "10" on frame 0 alone: frame 1 has the value 9.75 and reads "9",
            // while "0" already appears on frame 37 (0.75), three frames before the count ends.
            const double value = 10.0 - frame * 0.25;
            EXPECT_EQ(shown[frame], std::to_string(static_cast<int>(std::trunc(value)))) << "frame " << frame;
        }
        EXPECT_EQ(node->number_of_running_actions(), 0u);
        node->remove_from_parent();
    }
}

TEST_F(MoveExTxtTimeTest, counts_up_exactly_to_large_values_and_takes_the_duration_absolute)
{
    engine::Label* label = engine::Label::create_with_system_font("", "", 20);
    scene().add_child(label);
    // The negative duration becomes 2 s, so the checks below fall on frame 1 (time 0), frame 5 (1
    // s, half the target) and frame 9 (2 s, the full target).
    MoveExTxtTime* count = MoveExTxtTime::create(-2.0f, 0, 123456789);
    EXPECT_EQ(count->duration(), 2.0f);
    label->run_action(count);
    frames(1);
    EXPECT_EQ(label->string(), "0");
    frames(4);
    // Halfway; a float progress cannot tell single units apart at this size.
    EXPECT_NEAR(std::stod(label->string()), 61728394.5, 8.0);
    frames(4);
    EXPECT_EQ(label->string(), "123456789") << "no digits lost on the way";

    // Negative values truncate toward zero.
    label->run_action(MoveExTxtTime::create(1.0f, -2.5, 2.5));
    // At time 0 the value is -2.5; rounding down would give "-3". Two frames later the count is
    // halfway, at exactly 0.
    frames(1);
    EXPECT_EQ(label->string(), "-2");
    frames(2);
    EXPECT_EQ(label->string(), "0");
}

TEST_F(WidgetNodesTest, move_ex_txt_time_leaves_other_nodes_alone)
{
    engine::Node* node = engine::Node::create();
    scene().add_child(node);
    // A plain node has no text to write to, yet the action must still run out its 0.5 s and be
    // removed, which happens within the four frames.
    node->run_action(MoveExTxtTime::create(0.5f, 0, 9));
    frames(4);
    EXPECT_EQ(node->number_of_running_actions(), 0u);
}

TEST_F(WidgetNodesTest, delayed_visible_action_changes_visibility_only_when_its_time_is_up)
{
    engine::Node* hides = engine::Node::create();
    engine::Node* shows = engine::Node::create();
    engine::Node* stopped = engine::Node::create();
    shows->set_visible(false);
    for (engine::Node* n : { hides, shows, stopped })
        scene().add_child(n);
    hides->run_action(DelayedVisibleAction::create(1.0f, false));
    shows->run_action(DelayedVisibleAction::create(1.0f, true));
    stopped->run_action(DelayedVisibleAction::create(1.0f, false));

    frames(4); // times 0, 0.25, 0.5, 0.75
    EXPECT_TRUE(hides->is_visible());
    EXPECT_FALSE(shows->is_visible());
    // This stop comes at 0.75 s, one frame before the action would have hidden the node. The next
    // frame is time 1.0, when the other two take effect.
    stopped->stop_all_actions();
    frames(1);
    EXPECT_FALSE(hides->is_visible());
    EXPECT_TRUE(shows->is_visible());
    EXPECT_TRUE(stopped->is_visible()) << "stopped early, it changes nothing";
}

TEST_F(WidgetNodesTest, size_to_animates_the_content_size_from_its_start)
{
    engine::Node* node = engine::Node::create();
    scene().add_child(node);
    SizeTo* action = SizeTo::create(1.0f, { 200, 150 });
    node->set_content_size(100, 50); // after creation: the start size is read when it starts
    node->run_action(action);
    frames(1);
    EXPECT_EQ(node->content_size(), engine::Size(100, 50));
    // Two more frames reach 0.5 s, halfway from 100 x 50 to 200 x 150. A start size read at
    // creation would miss the 100 x 50 set afterwards and give another midpoint.
    frames(2);
    EXPECT_EQ(node->content_size(), engine::Size(150, 100));
    frames(2);
    EXPECT_EQ(node->content_size(), engine::Size(200, 150));
    EXPECT_EQ(node->number_of_running_actions(), 0u);
}

} // namespace
