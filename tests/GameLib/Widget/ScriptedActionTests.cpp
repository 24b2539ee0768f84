// Scripted actions on the frame clock: trees of records as sequences and parallel branches,
// saved actions started by name, random and user-info parameters, and every action kind.
//
// Frames here are 1/8 s, so times add up exactly. An engine action's first frame counts as
// time 0, and an action started inside a frame takes its first step in the next one.

#include "WidgetTestSupport.h"

#include "GameLib/Game/Widget/AnimationWidget.h"
#include "engine/actions/Action.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/Text.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

using namespace widget_test;

namespace {

// 1/8 is exact in binary, so sums of frames carry no rounding error. Because the first frame is
// time 0, an action of t seconds ends on frame 1 + 8t: 0.5 s on frame 5, 1 s on frame 9. The frame
// counts in the tests follow from this.
constexpr float kDt = 0.125f;

// Tests create a widget from Skin/Actions.xml, start actions by name and advance the clock by
// whole frames. Starting an action changes nothing on the widget until at least one frame has run,
// so each check follows a call of frames(). The exception is duration(), which builds an action
// and never runs it.
class ScriptedActions : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        skins("Skin/Actions.xml");
    }
    engine::Node* create(const std::string& skin, engine::Node* parent = nullptr)
    {
        return WidgetManager::Instance().createWidget(skin, parent ? parent : root());
    }
    void frames(int count) { driver().run_frames(count, kDt); }
    static WidgetManager& manager() { return WidgetManager::Instance(); }
    // The duration of the engine action one record builds now.
    static float duration(engine::Node* node, const std::string& action)
    {
        // Every call builds a new action, so random ranges are drawn and user info is read again
        // each time. The RefPtr releases the action on return. The result -1 means that nothing
        // was built, which keeps it apart from a genuine duration of 0.
        engine::RefPtr<engine::FiniteTimeAction> built = manager().OnCreateAction(node, manager().getAction(node, action));
        return built ? built->duration() : -1.0f;
    }
};

} // namespace

// The tree is sampled at chosen frames. The move fills frames 1 to 9, and its two children take
// their first step together on frame 10. The scaling is then halfway on frame 12 (0.25 s of 0.5 s)
// and done on frame 14. The wait also ends on frame 12, so the widget is hidden one frame later,
// on frame 13.
TEST_F(ScriptedActions, a_tree_runs_children_together_once_their_parent_is_done)
{
    engine::Node* tree = create("Tree");
    struct Frame {
        // Counted from the creation of the widget, not from the previous row.
        int frame;
        float x;
        float scale;
        bool visible;
        float rotation;
    };
    // MoveTo 1 s, then ScaleTo 0.5 s alongside WaiteTime 0.25 s, then Visible false; the empty
    // action starts SetRota at once; the saved SetScale never runs.
    const Frame expected[] {
        { 1, 0, 1, true, 30 },    { 5, 50, 1, true, 30 },   { 9, 100, 1, true, 30 },
        { 10, 100, 1, true, 30 }, { 12, 100, 1.5f, true, 30 }, { 13, 100, 1.75f, false, 30 },
        { 14, 100, 2, false, 30 }, { 40, 100, 2, false, 30 },
    };
    // Even the step that starts at once has not acted before the first frame has run.
    EXPECT_EQ(tree->rotation(), 0.0f);
    int at = 0;
    for (const Frame& f : expected) {
        // Only the difference to the previous row is run, so the rows must stay in ascending order
        // of frames.
        frames(f.frame - at);
        at = f.frame;
        SCOPED_TRACE("frame " + std::to_string(f.frame));
        EXPECT_FLOAT_EQ(tree->position_x(), f.x);
        EXPECT_FLOAT_EQ(tree->scale(), f.scale);
        EXPECT_EQ(tree->is_visible(), f.visible);
        EXPECT_FLOAT_EQ(tree->rotation(), f.rotation);
    }
    // The last row lies far behind the end of the tree, so an action still running here would be
    // one that never finishes.
    EXPECT_EQ(tree->number_of_running_actions(), 0u);
}

TEST_F(ScriptedActions, a_skin_copy_shares_and_runs_its_templates_actions)
{
    WidgetInfo* tree = manager().getWidgetInfo("Tree");
    WidgetInfo* copy = manager().getWidgetInfo("Tree2")->kChilds[0];
    EXPECT_EQ(copy->kActions, tree->kActions);
    engine::Node* copied = WidgetFun::getChildWidget(create("Tree2"), "TreeCopy");
    // Nine frames are just enough for the 1 s move, so the copy has to start its actions on
    // creation exactly as the template's own widget does.
    frames(9);
    EXPECT_FLOAT_EQ(copied->position_x(), 100.0f);
}

TEST_F(ScriptedActions, saved_actions_start_each_time_they_are_named)
{
    engine::Node* kinds = create("Kinds");
    frames(10);
    EXPECT_EQ(kinds->position(), engine::Vec2(100, 100)) << "nothing saved starts on creation";
    EXPECT_EQ(kinds->number_of_running_actions(), 0u);

    // Two runs of one record run side by side.
    WidgetFun::CallAction(kinds, "MoveBy");
    // This overload finds the widget by name below the given node, so it starts the same record on
    // the same widget as the call before it.
    WidgetFun::CallAction(root(), "Kinds", "MoveBy");
    frames(5);
    // Both runs add up: each contributes (10, 20) within its 0.5 s, which takes the widget from
    // (100, 100) to (120, 140).
    EXPECT_EQ(kinds->position(), engine::Vec2(120, 140));

    // runWidgetAction stops what runs before it starts the named one.
    WidgetFun::CallAction(kinds, "MoveBy");
    // The first of the two frames is time 0, so only 1/8 s of the 0.5 s move has passed: 10 x 0.25
    // = 2.5 on top of 120.
    frames(2);
    WidgetFun::runWidgetAction(kinds, "SetScale");
    frames(5);
    EXPECT_FLOAT_EQ(kinds->scale(), 3.0f);
    EXPECT_FLOAT_EQ(kinds->position_x(), 122.5f) << "the move stopped a quarter of the way";

    // "Repeat" repeats nothing.
    WidgetFun::CallAction(kinds, "RotaTo");
    // Twenty frames leave ample time for a second round to show, either as another angle or as an
    // action still running.
    frames(20);
    EXPECT_FLOAT_EQ(kinds->rotation(), 90.0f);
    EXPECT_EQ(kinds->number_of_running_actions(), 0u);

    WidgetFun::CallAction(kinds, "NoSuchAction");
    EXPECT_EQ(log().count("NoSuchAction can't find action function:"), 1u);
}

TEST_F(ScriptedActions, random_times_are_tenths_of_their_range_drawn_at_every_start)
{
    engine::Node* kinds = create("Kinds");
    // With a fixed seed the draws are the same in every run, so the check for at least five
    // different values cannot fail by chance.
    srand48(7);
    std::vector<float> first;
    for (int i = 0; i < 30; ++i)
        first.push_back(duration(kinds, "RandomWait"));
    std::set<int> tenths;
    for (float d : first) {
        // Rounding recovers the whole number of tenths, for example 13 from 1.3. The tolerance in
        // the next check is needed because most tenths have no exact float.
        int tenth = static_cast<int>(std::lround(d * 10.0f));
        EXPECT_NEAR(d * 10.0f, static_cast<float>(tenth), 1e-3f) << d;
        EXPECT_GE(tenth, 10);
        EXPECT_LE(tenth, 19) << "the maximum is excluded";
        tenths.insert(tenth);
    }
    EXPECT_GE(tenths.size(), 5u) << "a different value at different starts";
    // The same seed has to yield the same values in the same order. This holds only while each
    // build draws equally often and nothing else uses the generator between the builds.
    srand48(7);
    for (float d : first)
        EXPECT_EQ(duration(kinds, "RandomWait"), d) << "the 48-bit generator makes them repeatable";

    for (int i = 0; i < 10; ++i) {
        float reversed = duration(kinds, "ReversedWait");
        EXPECT_GE(reversed, 1.0f) << "maximum < minimum counts up from the maximum";
        EXPECT_LT(reversed, 2.0f);
    }
    EXPECT_FLOAT_EQ(duration(kinds, "EmptyRange"), 1.5f);
    EXPECT_FLOAT_EQ(duration(kinds, "KeyWait"), 0.5f);
    EXPECT_FLOAT_EQ(duration(kinds, "UnsetKeyWait"), 0.0f) << "an unset key reads Not Find";
    // The same record gave 0.5 just above. It gives 0.75 from here on without being loaded again,
    // since the key is looked up on the widget at each build.
    WidgetFun::setWidgetUserInfo(kinds, "Delay", "0.75");
    EXPECT_FLOAT_EQ(duration(kinds, "KeyWait"), 0.75f) << "user info is read when the action starts";
    // A range with three parts is reported and counts as 0, so the action is still built.
    EXPECT_FLOAT_EQ(duration(kinds, "BadWait"), 0.0f);
    EXPECT_EQ(log().count("1:2:3 RandFloat Error function:"), 1u);
}

TEST_F(ScriptedActions, positions_come_from_points_ranges_user_info_and_the_start_position)
{
    engine::Node* kinds = create("Kinds");
    // Puts the widget back to (100, 100), runs one action for 0.5 s and returns where it ended.
    // Earlier actions are not stopped, so an action used here must finish within five frames or it
    // would disturb the next call.
    auto place = [&](const char* action) {
        kinds->set_position(100, 100);
        WidgetFun::CallAction(kinds, action);
        frames(5);
        return kinds->position();
    };
    srand48(3);
    for (int i = 0; i < 10; ++i) {
        engine::Vec2 p = place("RandomPos");
        EXPECT_GE(p.x, 0.0f);
        EXPECT_LT(p.x, 10.0f);
        EXPECT_GE(p.y, 0.0f);
        EXPECT_LT(p.y, 100.0f);
    }
    EXPECT_EQ(place("KeyPos"), engine::Vec2(3, 4));
    EXPECT_EQ(place("UnsetKeyPos"), engine::Vec2(0, 0));
    // A malformed range behaves like an unset key and gives (0, 0), but it is also reported.
    EXPECT_EQ(place("BadPos"), engine::Vec2(0, 0));
    EXPECT_EQ(log().count("1 2:3 4:5 6 RandPos Error function:"), 1u);
    // DestX adds the x where the widget was when the move started, DestY the y.
    EXPECT_EQ(place("RelativeX"), engine::Vec2(200, 0));
    // The start is (100, 100) and the record's point is (100, 0). With both flags the result is
    // (100 + 100, 100 + 0), while with DestX alone y is taken as absolute and ends at 0.
    EXPECT_EQ(place("RelativeXY"), engine::Vec2(200, 100));
}

// Each row is run by the loop at the end: create the widget, prepare it with "before", start the
// action, run the frames, then "check". Instant kinds need one frame. Timed kinds are sampled on
// the way or on their last frame, for example BySpeed at 150 after 0.5 s and at 200 after 1 s.
TEST_F(ScriptedActions, every_kind_does_what_it_says_on_the_widget)
{
    struct Case {
        const char* skin;
        const char* action;
        int frames;
        // Runs after the widget has been placed at (100, 100) and before the action starts, so it
        // can set start values or start a second action.
        std::function<void(engine::Node*)> before;
        std::function<void(engine::Node*)> check;
    };
    auto none = [](engine::Node*) {};
    const Case cases[] {
        { "Kinds", "BySpeed", 5, none, [](engine::Node* n) { EXPECT_FLOAT_EQ(n->position_x(), 150.0f) << "100 points at 100 per second"; } },
        { "Kinds", "BySpeed", 9, none, [](engine::Node* n) { EXPECT_EQ(n->position(), engine::Vec2(200, 100)); } },
        { "Kinds", "NoSpeed", 1, none, [](engine::Node* n) { EXPECT_EQ(n->position(), engine::Vec2(200, 100)); } },
        { "Kinds", "BizerTo", 5, none, [](engine::Node* n) { EXPECT_EQ(n->position(), engine::Vec2(200, 100)); } },
        { "Kinds", "BizerBy", 5, none, [](engine::Node* n) { EXPECT_EQ(n->position(), engine::Vec2(140, 100)); } },
        { "Kinds", "Spline", 9, none, [](engine::Node* n) { EXPECT_EQ(n->position(), engine::Vec2(200, 100)); } },
        { "Kinds", "Spline", 5, none, [](engine::Node* n) { EXPECT_EQ(n->position(), engine::Vec2(150, 150)) << "Pos4 after a gap is not read"; } },
        // Speed grows by 10 x 1/8 a frame and y falls by speed^2 x 1/8: sum over k = 1..8 of
        // (1.25 k)^2 / 8 = 39.84375 after the 8 steps that follow the first.
        { "Kinds", "Fall", 1, none, [](engine::Node* n) { EXPECT_FLOAT_EQ(n->position_y(), 100.0f); } },
        { "Kinds", "Fall", 2, none, [](engine::Node* n) { EXPECT_FLOAT_EQ(n->position_y(), 100.0f - 0.1953125f); } },
        { "Kinds", "Fall", 9, none, [](engine::Node* n) { EXPECT_NEAR(n->position_y(), 60.15625f, 1e-3f); } },
        { "Kinds", "SetScale", 1, none, [](engine::Node* n) { EXPECT_FLOAT_EQ(n->scale(), 3.0f); } },
        { "Kinds", "ScaleTo", 5, none, [](engine::Node* n) { EXPECT_FLOAT_EQ(n->scale(), 2.0f); } },
        { "Kinds", "ScaleXTo", 5, [](engine::Node* n) { n->set_scale_y(3); },
          [](engine::Node* n) { EXPECT_EQ(engine::Vec2(n->scale_x(), n->scale_y()), engine::Vec2(2, 3)); } },
        { "Kinds", "ScaleYTo", 5, [](engine::Node* n) { n->set_scale_x(5); },
          [](engine::Node* n) { EXPECT_EQ(engine::Vec2(n->scale_x(), n->scale_y()), engine::Vec2(5, 4)); } },
        { "Kinds", "SetSize", 1, none, [](engine::Node* n) { EXPECT_EQ(n->content_size(), engine::Size(30, 40)); } },
        { "Kinds", "SizeTo", 3, none, [](engine::Node* n) { EXPECT_EQ(n->content_size(), engine::Size(30, 15)); } },
        { "Kinds", "SizeTo", 5, none, [](engine::Node* n) { EXPECT_EQ(n->content_size(), engine::Size(50, 20)); } },
        { "Kinds", "SetAple", 1, none, [](engine::Node* n) { EXPECT_EQ(n->opacity(), 127); } },
        { "Kinds", "ApleTo", 5, none, [](engine::Node* n) { EXPECT_EQ(n->opacity(), 0); } },
        { "Kinds", "SetRota", 1, none, [](engine::Node* n) { EXPECT_FLOAT_EQ(n->rotation(), 45.0f); } },
        { "Kinds", "RotaBy", 5, [](engine::Node* n) { n->set_rotation(10); }, [](engine::Node* n) { EXPECT_FLOAT_EQ(n->rotation(), -20.0f); } },
        { "Kinds", "Hide", 1, none, [](engine::Node* n) { EXPECT_FALSE(n->is_visible()); } },
        // StopAllAction stops everything the widget runs, its own children included.
        { "Kinds", "Stop", 6, [](engine::Node* n) { WidgetFun::CallAction(n, "MoveBy"); },
          [](engine::Node* n) {
              EXPECT_FLOAT_EQ(n->scale(), 1.0f);
              // The move was started first but is stopped in its own first frame, which counts as
              // time 0, so it has not shifted the widget at all.
              EXPECT_EQ(n->position(), engine::Vec2(100, 100));
              EXPECT_EQ(n->number_of_running_actions(), 0u);
          } },
        { "Timer", "SetProgress", 1, none, [](engine::Node* n) { EXPECT_FLOAT_EQ(as<engine::ProgressTimer>(n).percentage(), 40.0f); } },
        { "Timer", "ProgressTo", 3, none, [](engine::Node* n) { EXPECT_FLOAT_EQ(as<engine::ProgressTimer>(n).percentage(), 40.0f); } },
        { "Anim", "RunAnim", 1, none,
          [](engine::Node* n) {
              EXPECT_EQ(as<AnimationWidget>(n).getFrameFiles(), (std::vector<std::string> { "frame1.png", "frame2.png", "frame3.png" }));
          } },
        { "Label", "SetTxt", 1, none, [](engine::Node* n) { EXPECT_EQ(as<engine::ui::Text>(n).string(), "from an action"); } },
        { "Picture", "SetImage", 1, none,
          [](engine::Node* n) {
              EXPECT_EQ(n->content_size(), engine::Size(80, 10)) << "the image named by the user info";
              // The new image is 80 x 10 and the scale makes up for it: 80 x 0.5 = 40 and 10 x 2 =
              // 20, the size the widget had on screen before.
              EXPECT_EQ(engine::Vec2(n->scale_x(), n->scale_y()), engine::Vec2(0.5f, 2.0f)) << "shown at the old size";
          } },
        { "Kinds", "CreateChild", 1, none,
          [](engine::Node* n) { EXPECT_EQ(WidgetFun::getChildWidget(n, "Label")->get_parent(), n); } },
        { "Kinds", "CreateSibling", 1, [](engine::Node* n) { n->set_scale(2); },
          [](engine::Node* n) {
              // The new widget is a sibling, so the search has to start at the parent.
              engine::Node* label = WidgetFun::getChildWidget(n->get_parent(), "Label");
              EXPECT_EQ(label->get_parent(), n->get_parent());
              // The offset (10, 0) is doubled by the scale: 100 + 2 x 10 = 120.
              EXPECT_EQ(label->position(), engine::Vec2(120, 100)) << "the offset is scaled with the widget";
          } },
        { "Kinds", "CreateSibling", 1, [](engine::Node* n) { n->set_rotation(90); },
          [](engine::Node* n) {
              engine::Node* label = WidgetFun::getChildWidget(n->get_parent(), "Label");
              // A quarter turn clockwise takes the offset (10, 0) to (0, -10), which gives (100,
              // 90). The tolerance absorbs the rounding of the rotation.
              EXPECT_NEAR(label->position_x(), 100.0f, 1e-4f);
              EXPECT_NEAR(label->position_y(), 90.0f, 1e-4f) << "and turned with it (clockwise)";
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.skin) + " " + c.action + " after " + std::to_string(c.frames) + " frames");
        // Every row gets a parent of its own, so siblings created by one row cannot be found by
        // the search of a later row.
        engine::Node* holder = engine::Node::create();
        root()->add_child(holder);
        engine::Node* node = create(c.skin, holder);
        // The expected positions in the table count from this point, whatever position the skin
        // gave the widget.
        node->set_position(100, 100);
        c.before(node);
        WidgetFun::CallAction(node, c.action);
        frames(c.frames);
        c.check(node);
        // Takes the widget and everything its action created beside it out of the tree before the
        // next row.
        holder->remove_from_parent();
    }
}

TEST_F(ScriptedActions, instant_steps_that_reach_out_of_the_widget)
{
    engine::Node* kinds = create("Kinds");
    WidgetFun::CallAction(kinds, "Sound");
    frames(1);
    EXPECT_EQ(audio().played_effects(), (std::vector<std::string> { "ding.mp3" }));

    // CallButton: the release list of that name, with the widget and no user info.
    std::vector<std::pair<engine::Node*, WidgetUserInfo*>> calls;
    // Held for the whole test so that the node the callback is registered for stays alive.
    engine::RefPtr<engine::Node> target = engine::Node::create();
    // The arguments are stored and not merely counted, so that both the number of calls and what
    // they received can be checked.
    manager().addButtonCB("Button_Called", target.get(), [&](engine::Node* n, WidgetUserInfo* i) { calls.emplace_back(n, i); });
    WidgetFun::CallAction(kinds, "CallButton");
    frames(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].first, kinds);
    // A release callback must therefore cope with a null WidgetUserInfo when an action triggers
    // it.
    EXPECT_EQ(calls[0].second, nullptr);

    // Progress on a widget that is no progress timer, and the kind without an engine form.
    WidgetFun::CallAction(kinds, "SetProgress");
    WidgetFun::CallAction(kinds, "SetOder");
    frames(1);
    EXPECT_EQ(log().count("SetProgress: not a progress timer function:"), 1u);
    EXPECT_EQ(log().count("SetOder has no action function:"), 1u);
    // Neither action changes the widget; both only leave a message in the log.
    EXPECT_EQ(kinds->local_z_order(), 0);
}

TEST_F(ScriptedActions, remove_self_takes_the_widget_or_its_tagged_ancestor)
{
    // The chain is root, outer (tag 55), middle, widget. The untagged node in between shows that
    // the search for ParentTag goes on past the direct parent.
    engine::Node* outer = engine::Node::create();
    outer->set_tag(55);
    root()->add_child(outer);
    engine::Node* middle = engine::Node::create();
    outer->add_child(middle);

    engine::Node* alone = create("Kinds", middle);
    WidgetFun::CallAction(alone, "RemoveSelf");
    frames(1);
    EXPECT_EQ(middle->children_count(), 0u);

    engine::Node* tagged = create("Kinds", middle);
    WidgetFun::CallAction(tagged, "RemoveMissing");
    frames(1);
    // When no ancestor has the tag, the widget stays where it is and is not removed in place of
    // the ancestor.
    EXPECT_EQ(tagged->get_parent(), middle);
    EXPECT_EQ(log().count("RemoveSelf ParentTag 56 function:"), 1u);
    WidgetFun::CallAction(tagged, "RemoveTagged");
    frames(1);
    // The widget and "middle" went with the tagged ancestor, so neither pointer may be used after
    // this frame.
    EXPECT_EQ(root()->children_count(), 0u) << "the ancestor tagged 55 went";
}

TEST_F(ScriptedActions, call_action_starts_an_action_of_the_widget_another_node_or_an_enclosing_record)
{
    engine::Node* caller = create("Caller");
    engine::Node* callee = WidgetFun::getChildWidget(caller, "Callee");
    WidgetFun::CallAction(caller, "CallSelf");
    WidgetFun::CallAction(caller, "CallOther");
    // Two frames are needed: the first runs the calling step, and the second gives the called
    // action its first step.
    frames(2);
    EXPECT_EQ(caller->position(), engine::Vec2(1, 1));
    EXPECT_FLOAT_EQ(callee->scale(), 4.0f);

    WidgetFun::CallAction(caller, "CallMissing");
    WidgetFun::CallAction(caller, "CallUnknown");
    frames(1);
    EXPECT_EQ(log().count("CallAction Nobody Grow function:"), 1u);
    // The two spaces are intended: the widget name is empty when the action is looked up on the
    // caller itself, and the message still has a space on each side of it.
    EXPECT_EQ(log().count("CallAction  NoSuchAction function:"), 1u);

    // "Loop" waits 0.5 s, moves by 1, and starts itself again through ActionParentName.
    caller->set_position(0, 0);
    WidgetFun::CallAction(caller, "Loop");
    std::vector<int> steps;
    for (int frame = 1; frame <= 20; ++frame) {
        frames(1);
        // Records the frame on which x passes a new whole number, one entry for each round.
        if (static_cast<int>(caller->position_x()) > static_cast<int>(steps.size()))
            steps.push_back(frame);
    }
    // The wait takes frames 1 to 5 and the move frame 6. The restart takes frame 7 and the next
    // wait begins on frame 8, so a round lasts seven frames: 6, 13, 20.
    EXPECT_EQ(steps, (std::vector<int> { 6, 13, 20 }));
}
