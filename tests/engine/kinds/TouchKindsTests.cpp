// Pressing buttons, check boxes and image menu items through the frame driver: one touch
// behaviour for all three (claim inside, follow inside/outside, end only when released inside).

#include "KindsTestSupport.h"

#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/ui/Button.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/Layout.h"
#include "engine/nodes/ui/ListView.h"
#include "engine/testing/FrameDriver.h"

#include <memory>
#include <string>
#include <vector>

using engine::RefPtr;
using engine::Vec2;
using engine::testing::FrameDriver;
using engine::ui::Button;
using engine::ui::CheckBox;
using engine::ui::Widget;
using namespace kinds_test;

namespace {

// Everything sits at (200, 200) with a 100 x 50 image: it covers x 150..250, y 175..225.
constexpr Vec2 centre { 200, 200 };
// 40 right of and 20 above the centre, within the half size of 50 x 25. It is off centre on
// purpose, so a touch area that is too small would miss it.
constexpr Vec2 inside_point { 240, 220 };
constexpr Vec2 outside_point { 400, 400 };

// The order counts: case_name uses the value as an index into its list of names.
enum class Kind { Button, CheckBox, MenuItem };
enum class Step { Began, Moved, Ended, Cancelled };

// One step of a scripted touch, with its place in scene coordinates.
struct Touch {
    Step step;
    Vec2 at;
};

struct PressCase {
    const char* name;
    std::vector<Touch> touches;
    // Widget events as letters: B(egan) M(oved) E(nded) C(ancelled); menu items report only
    // whether they were activated, so for them only the count of E matters.
    std::string events;
    // Read once the last step and the frame after it have run. It tells a press that is still held
    // from one that has left the button.
    bool highlighted_after_last_step;
};

// What a pressable thing reported. Shared with its callbacks, which may still run while the
// driver winds down (it cancels touches in progress) after the test's locals are gone.
struct Record {
    std::string events;
    // One entry for each change a check box reports, true when it became selected. It stays empty
    // for the other kinds.
    std::vector<bool> selections;
};

// A pressable thing of one kind in a running scene, and what it reported.
class Pressable {
public:
    Pressable(Kind kind, engine::Scene& scene) : m_kind(kind)
    {
        // Put into the cache under the name the widgets ask for, so no image file has to be
        // written. It must come before any of the creations below.
        engine::TextureCache::shared().add_image(solid(100, 50, white), "face.png");
        switch (kind) {
        case Kind::Button: {
            Button* button = Button::create("face.png");
            hook(button);
            m_node = button;
            scene.add_child(button);
            break;
        }
        case Kind::CheckBox: {
            CheckBox* box = CheckBox::create("face.png", "face.png");
            hook(box);
            box->add_event_listener([record = m_record](engine::Ref*, CheckBox::EventType type) {
                record->selections.push_back(type == CheckBox::EventType::Selected);
            });
            m_node = box;
            scene.add_child(box);
            break;
        }
        case Kind::MenuItem: {
            // A menu item calls back only when it is activated, so its whole record is made of the
            // letter E.
            auto* item = engine::MenuItemImage::create("face.png", "face.png", [record = m_record](engine::Ref*) {
                record->events += 'E';
            });
            m_item = item;
            m_node = item;
            engine::Menu* menu = engine::Menu::create({ item });
            // With the menu at the origin, the item's own position is also its place in the scene,
            // and the three kinds cover the same area.
            menu->set_position(0, 0);
            scene.add_child(menu);
            break;
        }
        }
        m_node->set_position(centre);
    }

    engine::Node* node() const { return m_node; }
    const std::string& events() const { return m_record->events; }
    const std::vector<bool>& selections() const { return m_record->selections; }
    // Menu items have no widget highlight, so their selected state stands in for it.
    bool highlighted() const
    {
        if (m_kind == Kind::MenuItem)
            return m_item->is_selected();
        // The cast holds because for the other two kinds m_node was set from a Button or a
        // CheckBox, and both are widgets.
        return static_cast<Widget*>(m_node)->is_highlighted();
    }
    void set_enabled(bool enabled)
    {
        if (m_kind == Kind::MenuItem)
            m_item->set_enabled(enabled);
        else
            static_cast<Widget*>(m_node)->set_enabled(enabled);
    }

private:
    void hook(Widget* widget)
    {
        // Holds its own share of the record and never refers to this Pressable, so it may run
        // after the Pressable is gone. The widget pointer is there only to be compared with the
        // sender.
        widget->add_touch_event_listener([record = m_record, widget](engine::Ref* sender, Widget::TouchEventType type) {
            EXPECT_EQ(sender, widget);
            // The letters stand in the order of the event type's values: 0 began, 1 moved, 2
            // ended, 3 cancelled. Changing that order would mix up the records without an error.
            record->events += "BMEC"[static_cast<int>(type)];
        });
    }

    Kind m_kind;
    // Not owned here: the node lives in the scene's tree, so a Pressable must not be asked about
    // it once it has been removed.
    engine::Node* m_node { nullptr };
    // Set for menu items only, and then the same object as m_node. For the other kinds it stays
    // null, so m_kind must be checked before it is used.
    engine::MenuItem* m_item { nullptr };
    std::shared_ptr<Record> m_record { std::make_shared<Record>() };
};

// Plays the steps in order with a frame after each, so what a step changes has settled before the
// next one comes.
void run(FrameDriver& driver, const std::vector<Touch>& touches)
{
    for (const Touch& t : touches) {
        switch (t.step) {
        case Step::Began: driver.touch_began(t.at); break;
        case Step::Moved: driver.touch_moved(t.at); break;
        case Step::Ended: driver.touch_ended(t.at); break;
        case Step::Cancelled: driver.touch_cancelled(t.at); break;
        }
        driver.run_frames(1);
    }
}

// Reduces a widget's record to its presses that counted: "BMME" gives "E" and "BMC" gives an empty
// string.
std::string only_ends(const std::string& events)
{
    std::string ends;
    for (char c : events)
        if (c == 'E')
            ends += c;
    return ends;
}

// Moves outside are still reported once a press has begun, and only the place of the release
// decides between E and C. A touch that begins outside gives no events at all, even if it later
// moves in.
const std::vector<PressCase> press_cases = {
    { "tap_inside", { { Step::Began, inside_point }, { Step::Ended, inside_point } }, "BE", false },
    { "held_inside", { { Step::Began, inside_point }, { Step::Moved, centre } }, "BM", true },
    { "moved_outside_is_not_highlighted", { { Step::Began, centre }, { Step::Moved, outside_point } }, "BM", false },
    { "released_outside_cancels",
      { { Step::Began, centre }, { Step::Moved, outside_point }, { Step::Ended, outside_point } }, "BMC", false },
    { "back_inside_then_released_counts",
      { { Step::Began, centre }, { Step::Moved, outside_point }, { Step::Moved, inside_point }, { Step::Ended, inside_point } },
      "BMME", false },
    { "cancelled_by_the_system", { { Step::Began, centre }, { Step::Cancelled, centre } }, "BC", false },
    { "started_outside_is_not_taken", { { Step::Began, outside_point }, { Step::Moved, centre }, { Step::Ended, centre } },
      "", false },
};

struct KindAndCase {
    Kind kind;
    PressCase press;
};

// Pairs every kind with every press: 3 x 7 = 21 tests.
std::vector<KindAndCase> all_cases()
{
    std::vector<KindAndCase> out;
    for (Kind kind : { Kind::Button, Kind::CheckBox, Kind::MenuItem })
        for (const PressCase& c : press_cases)
            out.push_back({ kind, c });
    return out;
}

// The kind goes in front because the same press runs for all three and test names must differ, as
// in "button_tap_inside".
std::string case_name(const ::testing::TestParamInfo<KindAndCase>& info)
{
    const char* kinds[] = { "button", "checkbox", "menuitem" };
    return std::string(kinds[static_cast<int>(info.param.kind)]) + "_" + info.param.press.name;
}

} // namespace

class PressBehaviour : public KindsTest, public ::testing::WithParamInterface<KindAndCase> {};

TEST_P(PressBehaviour, follows_the_touch)
{
    const KindAndCase& c = GetParam();
    // Made before the Pressable and so destroyed after it. A case such as "held_inside" ends with
    // the touch still down, and the driver then cancels it when only the shared record is left to
    // write to.
    FrameDriver driver;
    Pressable pressable(c.kind, driver.scene());
    driver.run_frames(1);
    run(driver, c.press.touches);
    // The table holds widget letters, so for menu items the expectation is cut down to what they
    // can report.
    const std::string expected = c.kind == Kind::MenuItem ? only_ends(c.press.events) : c.press.events;
    EXPECT_EQ(pressable.events(), expected);
    EXPECT_EQ(pressable.highlighted(), c.press.highlighted_after_last_step);
    if (c.kind == Kind::CheckBox) {
        // Only a press that counts toggles the box.
        const bool toggled = !only_ends(c.press.events).empty();
        // The box starts unselected and each case has one press at most, so a press that counts
        // gives a single true.
        EXPECT_EQ(pressable.selections(), toggled ? std::vector<bool> { true } : std::vector<bool> {});
        EXPECT_EQ(static_cast<CheckBox*>(pressable.node())->is_selected(), toggled);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, PressBehaviour, ::testing::ValuesIn(all_cases()), case_name);

class PressRules : public KindsTest {};

TEST_F(PressRules, disabled_and_hidden_things_take_no_touches)
{
    for (Kind kind : { Kind::Button, Kind::CheckBox, Kind::MenuItem }) {
        // A new driver and scene for each kind, so that no earlier kind is still on screen to take
        // the taps.
        FrameDriver driver;
        Pressable pressable(kind, driver.scene());
        pressable.set_enabled(false);
        driver.run_frames(1);
        driver.tap(centre);
        pressable.set_enabled(true);
        // Hidden (a hidden menu hides its items, a hidden item cannot be touched either).
        engine::Node* hidden = kind == Kind::MenuItem ? pressable.node()->get_parent() : pressable.node();
        hidden->set_visible(false);
        driver.tap(centre);
        hidden->set_visible(true);
        driver.tap(centre); // and shown again it works
        // Three taps were made, disabled, hidden and shown, and only the last may leave an E.
        EXPECT_EQ(only_ends(pressable.events()), "E") << static_cast<int>(kind);
    }
}

TEST_F(PressRules, disabling_during_a_press_cancels_it)
{
    FrameDriver driver;
    Pressable pressable(Kind::Button, driver.scene());
    driver.touch_began(centre);
    pressable.set_enabled(false);
    // The release is inside the button and would count if it were still enabled. The press must
    // close with a cancel all the same, so that listeners see an end to every beginning.
    driver.touch_ended(centre);
    EXPECT_EQ(pressable.events(), "BC");
}

TEST_F(PressRules, the_topmost_widget_takes_the_touch)
{
    FrameDriver driver;
    Pressable below(Kind::Button, driver.scene());
    // Same place and same size, so only the order of adding decides: the later child is on top.
    Pressable above(Kind::Button, driver.scene());
    driver.run_frames(1);
    driver.tap(centre);
    EXPECT_EQ(above.events(), "BE");
    EXPECT_EQ(below.events(), "");
    // Raising the first one changes who is on top.
    driver.scene().reorder_child(below.node(), 5);
    driver.tap(centre);
    EXPECT_EQ(below.events(), "BE");
}

TEST_F(PressRules, a_clipping_panel_hides_the_part_of_a_button_outside_it)
{
    FrameDriver driver;
    engine::TextureCache::shared().add_image(solid(100, 50, white), "face.png");
    auto* panel = engine::ui::Layout::create();
    // The panel stays at the origin, so positions inside it are also scene positions.
    panel->set_content_size({ 200, 200 }); // covers 0..200 on both axes: half the button
    panel->set_clipping_enabled(true);
    driver.scene().add_child(panel);
    Button* button = Button::create("face.png");
    button->set_position(centre);
    panel->add_child(button);
    int ended = 0;
    // Capturing a local by reference works here because both taps are finished before the test
    // ends, which leaves the driver no touch to cancel.
    button->add_click_event_listener([&](engine::Ref*) { ++ended; });
    driver.run_frames(1);
    // x 240 lies within the button's 150..250 but beyond the panel's right edge at 200. The next
    // tap, at x 160, is inside both.
    driver.tap({ 240, 190 }); // on the button, outside the panel
    EXPECT_EQ(ended, 0);
    driver.tap({ 160, 190 });
    EXPECT_EQ(ended, 1);
}

TEST_F(PressRules, a_button_may_remove_itself_when_pressed)
{
    FrameDriver driver;
    // Under the button, so a later tap shows where touches go once the button is gone.
    Pressable below(Kind::Button, driver.scene());
    // The image is already in the cache, put there when the button below was made.
    Button* button = Button::create("face.png");
    button->set_position(centre);
    driver.scene().add_child(button);
    std::string removed_events;
    button->add_touch_event_listener([&removed_events](engine::Ref* sender, Widget::TouchEventType type) {
        // Written before the removal, as this listener belongs to the button and may not outlive
        // it. The removal itself happens while the button's own event is still being delivered.
        removed_events += "BMEC"[static_cast<int>(type)];
        if (type == Widget::TouchEventType::Ended)
            static_cast<engine::Node*>(sender)->remove_from_parent();
    });
    driver.run_frames(1);
    driver.tap(centre);
    driver.run_frames(2);
    EXPECT_EQ(removed_events, "BE");
    EXPECT_EQ(below.events(), "") << "the button on top took the first tap";
    // Only the lower button is left in the scene.
    EXPECT_EQ(driver.scene().children_count(), 1u);
    driver.tap(centre);
    EXPECT_EQ(removed_events, "BE") << "a removed button is never touched again";
    EXPECT_EQ(below.events(), "BE") << "the next tap goes to what is under it now";
}

TEST_F(PressRules, dragging_a_list_from_a_button_scrolls_and_cancels_the_press)
{
    FrameDriver driver;
    engine::TextureCache::shared().add_image(solid(100, 50, white), "face.png");
    auto* list = engine::ui::ListView::create();
    list->set_content_size({ 100, 100 });
    list->set_position({ 150, 150 }); // covers 150..250 on both axes
    driver.scene().add_child(list);
    std::vector<std::string> events(6);
    for (int i = 0; i < 6; ++i) {
        Button* button = Button::create("face.png");
        // The index is copied, as the loop variable is gone by the time a listener runs, while the
        // vector is shared by all six buttons.
        button->add_touch_event_listener([&events, i](engine::Ref*, Widget::TouchEventType type) {
            events[static_cast<std::size_t>(i)] += "BMEC"[static_cast<int>(type)];
        });
        list->push_back_custom_item(button);
    }
    driver.run_frames(1); // lays the list out: 300 high, the first two buttons show
    // Six buttons of 50 make 300, of which the view shows 100.
    EXPECT_EQ(list->max_scroll_offset(), 200.0f);

    // A short wobble stays a press.
    driver.touch_began({ 200, 230 });
    driver.touch_moved({ 200, 233 });
    driver.touch_ended({ 200, 233 });
    EXPECT_EQ(events[0], "BME");
    EXPECT_EQ(list->scroll_offset(), 0.0f);

    // A drag of 60 points up scrolls by as much and cancels the press.
    driver.touch_began({ 200, 230 });
    driver.touch_moved({ 200, 260 });
    // Now 60 from the start and above the list's top edge at 250, yet the list still follows the
    // touch it has taken.
    driver.touch_moved({ 200, 290 });
    // Checked before the release: the drag itself takes the highlight away, not the end of the
    // touch.
    EXPECT_FALSE(static_cast<Widget*>(list->item(0))->is_highlighted());
    driver.touch_ended({ 200, 290 });
    // The first "BME" is from the wobble. The drag adds "BMMC": both moves are reported, but the
    // press ends in a cancel and not in a click.
    EXPECT_EQ(events[0], "BMEBMMC");
    EXPECT_EQ(list->scroll_offset(), 60.0f);
}

TEST_F(PressRules, menu_items_keep_their_looks_by_state)
{
    FrameDriver driver;
    engine::TextureCache::shared().add_image(solid(10, 10, white), "n.png");
    engine::TextureCache::shared().add_image(solid(10, 10, red), "s.png");
    engine::TextureCache::shared().add_image(solid(10, 10, blue), "d.png");
    auto* item = engine::MenuItemImage::create("n.png", "s.png", "d.png");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->content_size(), engine::Size(10, 10));
    EXPECT_EQ(item->shown_image(), item->normal_image());
    item->selected();
    EXPECT_EQ(item->shown_image(), item->selected_image());
    // The images take turns: showing the selected one hides the normal one.
    EXPECT_FALSE(item->normal_image()->is_visible());
    // Back to the normal look first, so the disabled image below is due to set_enabled alone.
    item->unselected();
    item->set_enabled(false);
    EXPECT_EQ(item->shown_image(), item->disabled_image());
    EXPECT_TRUE(item->disabled_image()->is_visible());
    // Without its normal image no item is made, even though the selected one is in the cache.
    EXPECT_EQ(engine::MenuItemImage::create("missing.png", "s.png"), nullptr);
    driver.run_frames(1);
}
