// Presses through the frame driver: touches reach ButtonReleaseEx, then the callbacks
// registered under the widget's name, then the widget's action bindings and the click.

#include "WidgetTestSupport.h"

#include "GameLib/Game/Widget/ButtonEx.h"
#include "GameLib/Game/Widget/ProgressBarWidget.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ui/Button.h"
#include "engine/nodes/ui/CheckBox.h"

#include <string>
#include <vector>

using namespace widget_test;

namespace {

// A scene-like callback target that records what reached it.
class Receiver : public engine::Ref {
public:
    // The journal is held by reference: receivers made with the same vector write into one list,
    // so the order of calls across several receivers can be compared. That vector must outlive
    // each receiver that may still be called.
    Receiver(std::vector<std::string>& journal, std::string name) : m_journal(journal), m_name(std::move(name)) {}

    // Fits both addButtonCB and addButtonCBBegin, so one handler serves press and release alike.
    // The sender and its info go in together, which keeps index i of both lists on the same call.
    void Button_Press(engine::Node* pSender, WidgetUserInfo* pInfo)
    {
        senders.push_back(pSender);
        infos.push_back(pInfo);
        m_journal.push_back(m_name);
    }

    std::vector<engine::Node*> senders;
    std::vector<WidgetUserInfo*> infos;

private:
    std::vector<std::string>& m_journal;
    std::string m_name;
};

class Buttons : public WidgetTest {
protected:
    // The base set-up has to come first, then the scene, because the loop below walks the children
    // of the loaded root. Each direct child needs user info, since its name is read straight
    // through the pointer.
    void SetUp() override
    {
        WidgetTest::SetUp();
        scene("Scene/Buttons.xml");
        // A grid of 120 x 80 cells; every pressable widget gets one.
        int cell = 0;
        // Eight cells to a row: the tenth pressable widget has cell 9, so column 1 and row 1, and
        // lands at (220, 180). Separate centres keep a tap from landing on a neighbour.
        for (engine::Node* child : root()->get_children()) {
            const std::string& name = WidgetFun::getUserInfo(child)->kName;
            // rfind with start 0 is a prefix test. The comma joins the increment to the placement,
            // so children that don't match use up no cell.
            if (name.rfind("Button_", 0) == 0 || name == "Check" || name == "Pad")
                child->set_position(100.0f + 120.0f * (cell % 8), 100.0f + 80.0f * (cell / 8)), ++cell;
        }
        // "Inner" lost its name when a scene file was read into it.
        widget("Button_Inner")->get_parent()->set_position(700, 500);
    }

    // Drops the reference that each receiver was created with, before the base class takes the
    // rest down.
    void TearDown() override
    {
        for (Receiver* receiver : m_receivers)
            receiver->release();
        WidgetTest::TearDown();
    }

    // A new Receiver starts with one reference, which the fixture keeps until TearDown. The target
    // therefore stays alive for the whole case, and a case must not release it itself.
    Receiver* receiver(const std::string& name)
    {
        m_receivers.push_back(new Receiver(journal, name));
        return m_receivers.back();
    }

    void press(const std::string& path) { driver().tap(centre_of(widget(path))); }

    std::vector<std::string> journal;

private:
    std::vector<Receiver*> m_receivers;
};

} // namespace

TEST_F(Buttons, callbacks_of_a_name_all_run_in_registration_order_on_release)
{
    Receiver* first = receiver("first");
    Receiver* second = receiver("second");
    WidgetManager::Instance().addButtonCB("Button_Plain", first, &Receiver::Button_Press);
    WidgetManager::Instance().addButtonCB("Button_Plain", second, &Receiver::Button_Press);
    // Also listed under a name that is not pressed: the journal below would gain a third entry if
    // callbacks ran whatever the name.
    WidgetManager::Instance().addButtonCB("Button_Other", first, &Receiver::Button_Press);

    press("Button_Plain");
    EXPECT_EQ(journal, (std::vector<std::string> { "first", "second" }));
    // ASSERT rather than EXPECT, as the next lines read element 0 and would run past the end of an
    // empty list.
    ASSERT_EQ(first->senders.size(), 1u);
    EXPECT_EQ(first->senders[0], widget("Button_Plain"));
    EXPECT_EQ(first->infos[0], WidgetFun::getUserInfo(widget("Button_Plain")));
}

TEST_F(Buttons, begin_callbacks_run_on_touch_down_and_release_ones_only_when_it_ends_inside)
{
    Receiver* began = receiver("began");
    Receiver* released = receiver("released");
    WidgetManager::Instance().addButtonCBBegin("Button_Plain", began, &Receiver::Button_Press);
    WidgetManager::Instance().addButtonCB("Button_Plain", released, &Receiver::Button_Press);

    engine::Vec2 centre = centre_of(widget("Button_Plain"));
    driver().touch_began(centre);
    EXPECT_EQ(journal, (std::vector<std::string> { "began" }));
    // The grid's columns run from x = 100 to 940, so (1200, 700) is well clear of the button when
    // the touch ends.
    driver().touch_moved({ 1200, 700 });
    driver().touch_ended({ 1200, 700 }); // released outside: cancelled
    EXPECT_EQ(journal, (std::vector<std::string> { "began" }));

    press("Button_Plain");
    // The journal is never cleared here: the first "began" belongs to the cancelled touch, the
    // other two entries to the full press.
    EXPECT_EQ(journal, (std::vector<std::string> { "began", "began", "released" }));
}

TEST_F(Buttons, removing_a_scenes_callbacks_leaves_its_begin_callbacks)
{
    Receiver* scene = receiver("scene");
    WidgetManager::Instance().addButtonCBBegin("Button_Plain", scene, &Receiver::Button_Press);
    WidgetManager::Instance().addButtonCB("Button_Plain", scene, &Receiver::Button_Press);
    // Removal goes by target, not by widget name, and covers the release list alone. The same
    // receiver is in both lists, so one remaining entry shows which list was emptied.
    WidgetManager::Instance().DelBySecnce(scene);
    press("Button_Plain");
    EXPECT_EQ(journal, (std::vector<std::string> { "scene" })) << "only the begin entry is left";
}

TEST_F(Buttons, a_callback_whose_target_is_gone_is_skipped)
{
    // Made without receiver(), because TearDown would release it a second time. The release below
    // ends its life while it is still registered, so an entry must not keep its target alive or
    // call it afterwards.
    auto* gone = new Receiver(journal, "gone");
    WidgetManager::Instance().addButtonCB("Button_Plain", gone, &Receiver::Button_Press);
    gone->release();
    press("Button_Plain");
    EXPECT_TRUE(journal.empty());
}

TEST_F(Buttons, bindings_change_widgets_below_the_scene_root)
{
    press("Button_Show");
    EXPECT_TRUE(widget("Other")->is_visible());
    EXPECT_FALSE(widget("Panel")->is_visible());
    press("Button_Toggle");
    EXPECT_TRUE(widget("Panel")->is_visible());
    press("Button_Toggle");
    EXPECT_FALSE(widget("Panel")->is_visible());

    // This third toggle makes Panel visible again. The last check of the case relies on it: the
    // inner button's failed Hide must leave Panel showing.
    press("Button_Toggle");
    press("Button_Place");
    engine::Node* panel = widget("Panel");
    EXPECT_EQ(panel->position(), engine::Vec2(5, 6));
    EXPECT_EQ(log().count("SetPos Panel function:"), 1u) << "a value of the wrong shape is skipped";
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(panel, "Opened"), "yes");
    EXPECT_EQ(panel->local_z_order(), 4);
    // The action changes the scale when a frame is run, not at the moment of the press.
    driver().run_frames(1);
    EXPECT_FLOAT_EQ(panel->scale(), 3.0f) << "the saved action Pulse ran";

    // A button inside a nested scene file finds only what that file created.
    press("Button_Inner");
    EXPECT_FALSE(widget("InnerTarget")->is_visible());
    EXPECT_TRUE(widget("Panel")->is_visible()) << "the outer Panel is out of its reach";
    EXPECT_EQ(log().count("Hide can't find Panel"), 1u);
}

TEST_F(Buttons, move_bindings_run_straight_moves_on_the_frame_clock)
{
    press("Button_Move");
    engine::Node* other = widget("Other");
    // The first frame adds no time to a move, hence 31 frames for 30/60 s. The 30 after that bring
    // it to 60/60 s and the full 300.
    driver().run_frames(31); // 30/60 s of a 1 s move
    EXPECT_NEAR(other->position_x(), 150.0f, 0.01f);
    driver().run_frames(30);
    EXPECT_NEAR(other->position_x(), 300.0f, 0.01f);

    // AutoMove goes out on the first press (an unset state reads false), back on the second.
    press("Button_Auto");
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget("Button_Auto"), "MoveState"), "true");
    driver().run_frames(31);
    EXPECT_NEAR(widget("Panel")->position_x(), 500.0f, 0.01f);
    press("Button_Auto");
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget("Button_Auto"), "MoveState"), "false");
    // 16 frames make 15/60 s, half of the way back from 500 to 0; 15 more finish it.
    driver().run_frames(16);
    EXPECT_NEAR(widget("Panel")->position_x(), 250.0f, 0.01f);
    driver().run_frames(15);
    EXPECT_NEAR(widget("Panel")->position_x(), 0.0f, 0.01f);

    // StartMove stops what the widget was running and heads for its OutPos.
    press("Button_Move");
    // Lets the first move get under way, so that the next press has something running to stop.
    driver().run_frames(10);
    press("Button_Start");
    driver().run_frames(31);
    EXPECT_NEAR(other->position_x(), 500.0f, 0.01f);
    EXPECT_FALSE(widget("Panel")->is_visible()) << "ActionEnd ran";

    // BackMove heads for its InPos in its MoveTime.
    press("Button_Back");
    driver().run_frames(16);
    EXPECT_NEAR(other->position_x(), 250.0f, 0.01f);
    driver().run_frames(15);
    EXPECT_NEAR(other->position_x(), 0.0f, 0.01f);
}

TEST_F(Buttons, a_sound_binding_replaces_the_click_and_an_empty_one_silences_it)
{
    SoundFun::Instance().setPlayButton(true);
    press("Button_Plain");
    EXPECT_EQ(audio().played_effects(), (std::vector<std::string> { "Audio_Button_Click.mp3" }));
    // Cleared between presses so that each comparison sees the sounds of one press only.
    audio().clear_events();

    press("Button_Off");
    EXPECT_EQ(audio().played_effects(), (std::vector<std::string> { "ding.mp3" }));
    EXPECT_FALSE(as<engine::ui::Widget>(widget("Button_Show")).is_touch_enabled()) << "Disable";
    audio().clear_events();

    // The click switch is still on here, so the silence comes from the button's own empty sound
    // binding.
    press("Button_On");
    EXPECT_TRUE(audio().played_effects().empty());
    EXPECT_TRUE(as<engine::ui::Widget>(widget("Button_Show")).is_enabled()) << "Able";

    SoundFun::Instance().setPlayButton(false);
    press("Button_Plain");
    EXPECT_TRUE(audio().played_effects().empty()) << "the click switch starts off";
}

TEST_F(Buttons, check_boxes_and_touch_enabled_layouts_reach_the_release_list)
{
    Receiver* check = receiver("check");
    Receiver* pad = receiver("pad");
    WidgetManager::Instance().addButtonCB("Check", check, &Receiver::Button_Press);
    WidgetManager::Instance().addButtonCB("Pad", pad, &Receiver::Button_Press);

    press("Check");
    EXPECT_TRUE(WidgetFun::isChecked(root(), "Check"));
    press("Check");
    EXPECT_FALSE(WidgetFun::isChecked(root(), "Check"));
    press("Pad");
    EXPECT_EQ(journal, (std::vector<std::string> { "check", "check", "pad" }));
}

TEST_F(Buttons, a_slider_change_reaches_its_callbacks_twice_and_fills_its_progress_bar)
{
    Receiver* volume = receiver("volume");
    WidgetManager::Instance().addButtonCB("VolumeSider", volume, &Receiver::Button_Press);
    // The value is set by the path "Bar:VolumeSider", while the callback is registered under the
    // plain widget name. One change gives two journal entries.
    WidgetFun::setSliderMenuActValue(root(), "Bar:VolumeSider", 50.0f);
    EXPECT_EQ(journal, (std::vector<std::string> { "volume", "volume" }));
    EXPECT_EQ(as<ProgressBarWidget>(widget("Bar")).getTextLabel()->string(), "50/100");
}

TEST_F(Buttons, an_event_from_a_widget_without_user_info_is_reported_and_ignored)
{
    Receiver* any = receiver("any");
    WidgetManager::Instance().addButtonCB("", any, &Receiver::Button_Press);
    engine::RefPtr<ButtonEx> bare = ButtonEx::create("btn.png");
    // The bare button is in no scene, so no touch could reach it and both handlers are called
    // directly. Each must log once and return before any callback runs.
    WidgetManager::Instance().ButtonReleaseEx(bare.get(), engine::ui::Widget::TouchEventType::Ended);
    WidgetManager::Instance().ButtonRelease(bare.get());
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(log().count("ButtonReleaseEx function:"), 1u);
    EXPECT_EQ(log().count("ButtonRelease function:"), 1u);
}
