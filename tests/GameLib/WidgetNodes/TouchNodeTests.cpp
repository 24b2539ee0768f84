// The slider, the two-image toggle and the module's button, pressed through the frame driver.

#include "WidgetNodesFixture.h"

#include "GameLib/Game/Widget/ButtonEx.h"
#include "GameLib/Game/Widget/SelectBox.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ui/Scale9Sprite.h"

using engine::Vec2;
using namespace widget_nodes_test;

namespace {

// Stands in for the widget manager: a receiver whose member function takes the sender.
struct SliderReceiver {
    // The slider passes itself as the sender, so the value is read back from it during the call.
    // ASSERT_NE leaves the function on a failed cast, before the null pointer could be used.
    void SilderValue(engine::Ref* sender)
    {
        auto* slider = dynamic_cast<SliderMenu*>(sender);
        ASSERT_NE(slider, nullptr);
        values.push_back(slider->getValue());
    }
    // One entry for each report, in order, so a test can check how often the slider reported as
    // well as what.
    std::vector<float> values;
};

// The menu sits at (100, 100) with its origin there; the 20 x 20 knob starts on the origin.
class SliderTest : public WidgetNodesTest {
protected:
    static constexpr Vec2 Origin { 100, 100 };

    // A travel of 100 points stands for values up to 10, so one point is worth 0.1. The receiver
    // is a member of the fixture and outlives the scene, which TearDown destroys first; the
    // slider's pointer to it therefore stays valid.
    SliderMenu* makeSlider(bool moveByX)
    {
        write_png("knob.png", 20, 20);
        engine::MenuItemImage* knob = engine::MenuItemImage::create("knob.png", "knob.png");
        SliderMenu* slider = SliderMenu::create(knob);
        slider->setontrolItem(knob);
        slider->setTarget(&m_receiver, &SliderReceiver::SilderValue);
        slider->setMaxValue(10.0f);
        slider->setMaxPosY(100.0f);
        slider->setMoveByX(moveByX);
        slider->set_position(Origin);
        scene().add_child(slider);
        m_knob = knob;
        return slider;
    }

    SliderReceiver m_receiver;
    // Not owned: the knob lives in the slider's tree and is only valid while the scene is.
    engine::MenuItem* m_knob { nullptr };
};

TEST_F(SliderTest, vertical_drag_reports_twice_per_move_and_clamps_to_its_range)
{
    SliderMenu* slider = makeSlider(false);
    // Grabbed 4 points above the knob's centre: the knob keeps that offset to the finger.
    driver().touch_began(Origin + Vec2 { 3, 4 });
    EXPECT_TRUE(m_receiver.values.empty());

    // The grab was 4 above the centre, so the knob goes to 54.7 - 4 = 50.7, cut to 50. The value
    // is 50 / 100 * 10 = 5, and a vertical move reports it twice.
    driver().touch_moved(Origin + Vec2 { 3, 54.7f });
    EXPECT_EQ(m_receiver.values, (std::vector<float> { 5.0f, 5.0f }));
    EXPECT_EQ(m_knob->position(), Vec2(0, 50)) << "truncated, x pinned to 0";

    // 400 - 4 = 396 is held at the limit of 100. The sideways part of the move is ignored.
    driver().touch_moved(Origin + Vec2 { 40, 400 });
    EXPECT_EQ(m_knob->position(), Vec2(0, 100));
    driver().touch_moved(Origin + Vec2 { 0, -50 });
    EXPECT_EQ(m_knob->position(), Vec2(0, 0));
    // Letting go adds no report: the six values come from the three moves alone.
    driver().touch_ended(Origin);
    EXPECT_EQ(m_receiver.values, (std::vector<float> { 5.0f, 5.0f, 10.0f, 10.0f, 0.0f, 0.0f }));

    m_receiver.values.clear();
    // 2.5 / 10 * 100 puts the knob at 25. In vertical mode setting the value also reports it,
    // once; the horizontal slider below stays silent.
    slider->setActValue(2.5f);
    EXPECT_EQ(m_knob->position(), Vec2(0, 25));
    EXPECT_EQ(m_receiver.values, (std::vector<float> { 2.5f }));
}

TEST_F(SliderTest, horizontal_drag_reports_once_per_move_and_set_value_reports_nothing)
{
    SliderMenu* slider = makeSlider(true);
    // Grabbed 5 to the left of the centre, so a finger at 55 means a knob at 55 + 5 = 60 and a
    // value of 6. The 30 points upwards have no effect.
    driver().touch_began(Origin + Vec2 { -5, 0 });
    driver().touch_moved(Origin + Vec2 { 55, 30 });
    EXPECT_EQ(m_knob->position(), Vec2(60, 0));
    EXPECT_EQ(m_receiver.values, (std::vector<float> { 6.0f }));
    // 500 + 5 is past the end, so the knob stops at 100 and the value at 10.
    driver().touch_moved(Origin + Vec2 { 500, 0 });
    EXPECT_EQ(m_receiver.values, (std::vector<float> { 6.0f, 10.0f }));
    driver().touch_ended(Origin);

    m_receiver.values.clear();
    slider->setActValue(2.5f);
    EXPECT_EQ(m_knob->position(), Vec2(25, 0));
    EXPECT_FLOAT_EQ(slider->getValue(), 2.5f);
    EXPECT_TRUE(m_receiver.values.empty());
}

TEST_F(SliderTest, a_touch_beside_the_knob_moves_nothing)
{
    makeSlider(false);
    // The knob reaches only 10 points from its centre. A drag that begins outside it is ignored to
    // its end.
    driver().touch_began(Origin + Vec2 { 60, 60 });
    driver().touch_moved(Origin + Vec2 { 60, 90 });
    driver().touch_ended(Origin + Vec2 { 60, 90 });
    EXPECT_TRUE(m_receiver.values.empty());
    EXPECT_EQ(m_knob->position(), Vec2(0, 0));
}

TEST_F(SliderTest, non_positive_ranges_are_reported_and_kept)
{
    SliderMenu* slider = makeSlider(false);
    // makeSlider() has already set valid ranges without logging, so each count of 1 below belongs
    // to the call made here. The setters log the bad value but still store it.
    slider->setMaxValue(0.0f);
    slider->setMaxPosY(-1.0f);
    EXPECT_EQ(log().count(" function:setMaxValue"), 1u);
    EXPECT_EQ(log().count(" function:setMaxPosY"), 1u);
    EXPECT_EQ(slider->getMaxValue(), 0.0f);
    // The limit set through setMaxPosY() is read back through getMaxPosX(): both directions share
    // one travel limit.
    EXPECT_EQ(slider->getMaxPosX(), -1.0f);
}

// --- SelectBox -------------------------------------------------------------------------------

class SelectBoxTest : public WidgetNodesTest {
protected:
    // The base set-up has to run first, because write_png() needs its folder and scene() its frame
    // driver.
    void SetUp() override
    {
        WidgetNodesTest::SetUp();
        write_png("off.png", 60, 30);
        write_png("on.png", 60, 30);
        m_box = SelectBox::create("off.png", "on.png");
        m_box->set_position(200, 200);
        scene().add_child(m_box);
        m_box->addCallBack([this](engine::Node* node, bool selected) {
            EXPECT_EQ(node, m_box);
            m_calls.push_back(selected);
        });
        // A listener on the button part of the box. It counts releases, to show that a press is
        // taken by the toggle and does not reach this listener.
        m_box->add_touch_event_listener([this](engine::Ref*, engine::ui::Widget::TouchEventType type) {
            if (type == engine::ui::Widget::TouchEventType::Ended)
                ++m_button_releases;
        });
    }

    SelectBox* m_box { nullptr };
    std::vector<bool> m_calls;
    int m_button_releases { 0 };
};

// The state is shown by swapping the normal image; no pressed image is ever set here. Both taps
// lie within the 60 x 30 box, away from its centre.
TEST_F(SelectBoxTest, each_press_toggles_the_image_and_calls_back_with_the_new_state)
{
    EXPECT_FALSE(m_box->getSelectStatus());
    EXPECT_EQ(m_box->normal_file(), "off.png");
    EXPECT_EQ(m_box->pressed_file(), "");

    driver().tap({ 210, 205 });
    EXPECT_TRUE(m_box->getSelectStatus());
    EXPECT_EQ(m_box->normal_file(), "on.png");
    driver().tap({ 190, 195 });
    EXPECT_FALSE(m_box->getSelectStatus());
    EXPECT_EQ(m_box->normal_file(), "off.png");
    EXPECT_EQ(m_calls, (std::vector<bool> { true, false }));
    EXPECT_EQ(m_button_releases, 0) << "the button's own release handling does not run";

    // Dragged off and released elsewhere: not a press.
    driver().touch_began({ 200, 200 });
    driver().touch_moved({ 500, 500 });
    driver().touch_ended({ 500, 500 });
    EXPECT_FALSE(m_box->getSelectStatus());
    // Still the two calls of the taps above, so the cancelled press did not call back either.
    EXPECT_EQ(m_calls.size(), 2u);
}

TEST_F(SelectBoxTest, set_select_status_toggles_silently_and_only_on_change)
{
    m_box->setSelectStatus(true);
    EXPECT_TRUE(m_box->getSelectStatus());
    EXPECT_EQ(m_box->normal_file(), "on.png");
    // Setting the state works by toggling, so a repeated value has to be skipped: without that
    // check this second call would switch the box back to "off.png".
    m_box->setSelectStatus(true);
    EXPECT_EQ(m_box->normal_file(), "on.png");
    m_box->setSelectStatus(false);
    EXPECT_EQ(m_box->normal_file(), "off.png");
    EXPECT_TRUE(m_calls.empty());
}

// --- ButtonEx --------------------------------------------------------------------------------

TEST_F(WidgetNodesTest, button_ex_pressed_look_is_its_normal_image_tinted_or_zoomed)
{
    write_png("n.png", 50, 20);
    write_png("p.png", 50, 20);
    write_png("d.png", 50, 20);
    ButtonEx* tinted = ButtonEx::create("n.png", "p.png", "d.png");
    ASSERT_NE(tinted, nullptr);
    EXPECT_EQ(tinted->disabled_file(), "d.png");
    // Choosing a press colour gives up "p.png": the normal image takes its place and only the
    // clicked renderer is tinted. The zoom stays off.
    tinted->setPressColor({ 150, 150, 150 });
    EXPECT_EQ(tinted->pressed_file(), "n.png");
    EXPECT_EQ(tinted->renderer_clicked()->color(), (engine::Color3B { 150, 150, 150 }));
    EXPECT_FALSE(tinted->is_pressed_action_enabled());

    ButtonEx* zoomed = ButtonEx::create("n.png", "p.png");
    zoomed->setActionPress(true);
    EXPECT_EQ(zoomed->pressed_file(), "n.png");
    EXPECT_TRUE(zoomed->is_pressed_action_enabled());
    // Switching the press action off again ends the zoom; the earlier checks show that switching
    // it on had replaced the pressed image.
    zoomed->setActionPress(false);
    EXPECT_FALSE(zoomed->is_pressed_action_enabled());
}

} // namespace
