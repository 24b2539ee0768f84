// Creating widgets from skins: the element of every type, the user info they carry, the order
// of creation, and the failures of creation.

#include "WidgetTestSupport.h"

#include "GameLib/Game/Widget/AnimationWidget.h"
#include "GameLib/Game/Widget/ButtonEx.h"
#include "GameLib/Game/Widget/ColorTxt.h"
#include "GameLib/Game/Widget/EditBoxWidget.h"
#include "GameLib/Game/Widget/LabelAtlasAction.h"
#include "GameLib/Game/Widget/ListViewEx.h"
#include "GameLib/Game/Widget/ProgressBarWidget.h"
#include "GameLib/Game/Widget/Scale9SpriteEx.h"
#include "GameLib/Game/Widget/SelectBox.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/Layout.h"
#include "engine/nodes/ui/RichText.h"
#include "engine/nodes/ui/Scale9Sprite.h"
#include "engine/nodes/ui/Text.h"

#include <functional>
#include <typeinfo>

using namespace widget_test;

namespace {

// Both skin files are loaded before each test body runs, so a test can name a skin from either
// without loading it.
class Creation : public WidgetTest {
protected:
    void SetUp() override
    {
        // GoogleTest calls only the most derived SetUp, so the base one has to be called by hand
        // here.
        WidgetTest::SetUp();
        skins("Skin/Widgets.xml");
        skins("Skin/Creation.xml");
    }
    // The new widget comes back already added to the root, or as null when creation fails, so
    // callers assert on the pointer before they use it.
    engine::Node* create(const std::string& skin) { return WidgetManager::Instance().createWidget(skin, root()); }
};

// A mismatch or a null node gives null. A class derived from T also passes, so a case that needs
// the exact class compares typeid instead.
template<typename T>
T* kind(engine::Node* node)
{
    return dynamic_cast<T*>(node);
}

// A null sprite, or one without a texture, gives an empty key, so a failed cast ends in a failed
// expectation and not in a crash.
std::string textureKey(engine::Sprite* sprite)
{
    return sprite && sprite->texture() ? sprite->texture()->key() : "";
}

// Only the tail is compared, so a texture key may carry a folder in front of the file name. The
// size test must come first: with a text shorter than the end, the unsigned subtraction would wrap
// to a huge offset. For a 12-character text and "img.png" (7), the comparison starts at 5.
bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

TEST_F(Creation, every_type_becomes_its_element)
{
    struct Case {
        const char* skin;
        // ASSERT macros leave through a bare return, so a check must return void. A failed ASSERT
        // inside a check ends only that check, and the loop goes on with the next skin.
        std::function<void(engine::Node*)> check;
    };
    // The typeid cases dereference the node without a test of their own; they rely on the loop
    // having ruled out null first.
    const Case cases[] {
        { "Node", [](engine::Node* n) { EXPECT_EQ(typeid(*n), typeid(engine::Node)); } },
        { "NodeUI", [](engine::Node* n) { EXPECT_EQ(typeid(*n), typeid(engine::ui::Widget)); } },
        { "Imagic",
          [](engine::Node* n) {
              ASSERT_NE(kind<engine::Sprite>(n), nullptr);
              EXPECT_TRUE(endsWith(textureKey(kind<engine::Sprite>(n)), "img.png"));
              EXPECT_EQ(n->content_size(), engine::Size(40, 20));
          } },
        { "ImagicRect", [](engine::Node* n) { EXPECT_EQ(n->content_size(), engine::Size(10, 5)); } },
        { "ImagicMissing",
          [](engine::Node* n) { EXPECT_TRUE(endsWith(textureKey(kind<engine::Sprite>(n)), "public/Error.png")); } },
        { "Mask", [](engine::Node* n) { EXPECT_NE(kind<MaskSprite>(n), nullptr); } },
        { "Txt",
          [](engine::Node* n) {
              auto* t = kind<engine::ui::Text>(n);
              ASSERT_NE(t, nullptr);
              EXPECT_EQ(t->string(), "Hello");
              EXPECT_EQ(t->font_size(), 24.0f);
              EXPECT_EQ(t->font_name(), "") << "the skin's font name is kept, not used";
          } },
        { "ColorTxt", [](engine::Node* n) { EXPECT_NE(kind<ColorTxt>(n), nullptr); } },
        { "Atlas",
          [](engine::Node* n) {
              ASSERT_NE(kind<engine::LabelAtlas>(n), nullptr);
              // The cast above would also accept a label derived from LabelAtlas, so this second
              // cast rules out the counting kind.
              EXPECT_EQ(kind<LabelAtlasAction>(n), nullptr);
              EXPECT_EQ(kind<engine::LabelAtlas>(n)->string(), "123");
              // The width follows the text: 36 for the three characters of "123" makes 12 for
              // each.
              EXPECT_EQ(n->content_size(), engine::Size(36, 16));
          } },
        { "AtlasAction", [](engine::Node* n) { EXPECT_NE(kind<LabelAtlasAction>(n), nullptr); } },
        { "Edit",
          [](engine::Node* n) {
              auto* e = kind<EditBoxWidget>(n);
              ASSERT_NE(e, nullptr);
              EXPECT_EQ(e->placeholder(), "type here");
              EXPECT_EQ(e->content_size(), engine::Size(200, 40));
          } },
        { "Button",
          [](engine::Node* n) {
              auto* b = kind<ButtonEx>(n);
              ASSERT_NE(b, nullptr);
              EXPECT_EQ(b->normal_file(), "btn.png");
              EXPECT_EQ(b->pressed_file(), "btn_press.png");
              EXPECT_FALSE(b->is_pressed_action_enabled());
          } },
        { "AutoButton",
          [](engine::Node* n) {
              auto* b = kind<ButtonEx>(n);
              ASSERT_NE(b, nullptr);
              EXPECT_EQ(b->pressed_file(), "btn.png") << "AutoPress presses the normal image";
              // Both states share one image here, so the darker tint on the clicked renderer is
              // what makes a press visible.
              EXPECT_EQ(b->renderer_clicked()->color(), (engine::Color3B { 150, 150, 150 }));
          } },
        { "ZoomButton",
          [](engine::Node* n) {
              auto* b = kind<ButtonEx>(n);
              ASSERT_NE(b, nullptr);
              EXPECT_EQ(b->pressed_file(), "btn.png");
              // This button also shows its normal image when pressed, but the pressed action is
              // switched on, which "Button" above leaves off.
              EXPECT_TRUE(b->is_pressed_action_enabled());
          } },
        { "Check",
          [](engine::Node* n) {
              using Part = engine::ui::CheckBox::Part;
              auto* c = kind<engine::ui::CheckBox>(n);
              ASSERT_NE(c, nullptr);
              EXPECT_EQ(c->file(Part::Background), "check_off.png");
              // The "on" image fills the four remaining parts, the disabled background included,
              // so only the plain background shows the "off" image.
              for (Part part : { Part::BackgroundSelected, Part::Cross, Part::BackgroundDisabled, Part::CrossDisabled })
                  EXPECT_EQ(c->file(part), "check_on.png");
          } },
        { "Select",
          [](engine::Node* n) {
              auto* s = kind<SelectBox>(n);
              ASSERT_NE(s, nullptr);
              EXPECT_FALSE(s->getSelectStatus());
              EXPECT_EQ(s->normal_file(), "check_off.png");
          } },
        { "Sider",
          [](engine::Node* n) {
              auto* s = kind<SliderMenu>(n);
              ASSERT_NE(s, nullptr);
              EXPECT_EQ(s->getMaxValue(), 100.0f);
              // With a largest value of 100 over a travel of 200, one unit of value is worth 2
              // units of height.
              EXPECT_EQ(s->getMaxPosY(), 200.0f);
              EXPECT_FALSE(s->isMoveByX());
              EXPECT_EQ(s->position(), engine::Vec2(0, 0));
              ASSERT_NE(s->getControlItem(), nullptr);
              EXPECT_EQ(s->getControlItem()->get_parent(), s);
              // The moving item is a widget in its own right, with user info and a name, so the
              // name search can find it like another child.
              EXPECT_EQ(WidgetFun::getUserInfo(s->getControlItem())->kName, "Button");
          } },
        { "Bar",
          [](engine::Node* n) {
              auto* b = kind<ProgressBarWidget>(n);
              ASSERT_NE(b, nullptr);
              EXPECT_EQ(b->getTextLabel()->font_size(), 18.0f);
              // Before a progress is set, the text already reads as value/maximum, starting from 0
              // of 1.
              EXPECT_EQ(b->getTextLabel()->string(), "0/1");
          } },
        { "Timer",
          [](engine::Node* n) {
              auto* t = kind<engine::ProgressTimer>(n);
              ASSERT_NE(t, nullptr);
              EXPECT_NE(t->sprite(), nullptr);
          } },
        { "Nine",
          [](engine::Node* n) {
              auto* s = kind<Scale9SpriteEx>(n);
              ASSERT_NE(s, nullptr);
              EXPECT_EQ(s->preferred_size(), engine::Size(300, 80));
              // Rect takes x, y, width and height, so the inset area runs from 10 to 90 across and
              // from 10 to 40 in height.
              EXPECT_EQ(s->cap_insets(), engine::Rect(10, 10, 80, 30));
          } },
        { "List",
          [](engine::Node* n) {
              auto* l = kind<ListViewEx>(n);
              ASSERT_NE(l, nullptr);
              EXPECT_EQ(l->direction(), engine::ui::ListView::Direction::Vertical);
              EXPECT_TRUE(l->is_bounce_enabled());
              EXPECT_EQ(l->gravity(), engine::ui::ListView::Gravity::Top);
          } },
        { "Rich", [](engine::Node* n) { EXPECT_NE(kind<engine::ui::RichText>(n), nullptr); } },
        { "Anim", [](engine::Node* n) { EXPECT_NE(kind<AnimationWidget>(n), nullptr); } },
        { "Panle",
          [](engine::Node* n) {
              auto* l = kind<engine::LayerColor>(n);
              ASSERT_NE(l, nullptr);
              EXPECT_EQ(l->content_size(), engine::Size(100, 60));
              EXPECT_EQ(l->color(), (engine::Color3B { 10, 20, 30 }));
              // Color3B carries no alpha, so the opacity needs its own check.
              EXPECT_EQ(l->opacity(), 255);
          } },
        { "Layout", [](engine::Node* n) { EXPECT_EQ(typeid(*n), typeid(engine::ui::Layout)); } },
        { "Clipper",
          [](engine::Node* n) {
              ASSERT_NE(kind<engine::ClippingNode>(n), nullptr);
              EXPECT_EQ(n->content_size(), engine::Size(50, 60));
          } },
    };
    // The widgets pile up under the one root. That does no harm, because each pass works on the
    // pointer create returned and does not search by name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        engine::Node* pNode = create(c.skin);
        // Unlike an ASSERT inside a check, this one ends the whole test, since what follows
        // dereferences the node.
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(pNode->get_parent(), root());
        WidgetUserInfo* pInfo = WidgetFun::getUserInfo(pNode);
        ASSERT_NE(pInfo, nullptr);
        EXPECT_EQ(pInfo->kName, c.skin);
        EXPECT_EQ(pInfo->kSkinName, c.skin);
        // Pointers are compared, so the user info has to refer to the manager's own record for the
        // skin and not to an equal copy.
        EXPECT_EQ(pInfo->pWidgetInfo, WidgetManager::Instance().getWidgetInfo(c.skin));
        EXPECT_EQ(pInfo->kType, pInfo->pWidgetInfo->kType);
        // The flag stays false even though the widget hangs directly under the test's root node.
        EXPECT_FALSE(pInfo->bRoot);
        c.check(pNode);
    }
}

TEST_F(Creation, children_exist_before_the_properties_and_user_info_comes_last)
{
    auto* pClip = kind<engine::ClippingNode>(create("Clip"));
    ASSERT_NE(pClip, nullptr);
    // The stencil is one of the widget's own children. If properties ran before children were
    // made, there would be no "ClipShape" to take, and no "ClipText" to receive its text below.
    EXPECT_EQ(pClip->stencil(), WidgetFun::getChildWidget(pClip, "ClipShape"));
    EXPECT_EQ(WidgetFun::getText(pClip, "ClipText"), "set by the parent");
    // A "UserInfo" property runs before the widget has user info: only the skin's pairs count.
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(pClip, "Set"), "Not Find");
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(pClip, "FromSkin"), "yes");
}

TEST_F(Creation, a_key_of_both_a_type_and_the_common_table_runs_in_both)
{
    auto* pRich = kind<engine::ui::RichText>(create("RichSized"));
    ASSERT_NE(pRich, nullptr);
    // One Size key leaves two traces: this flag from the rich text's handler, and the content size
    // checked next. If the first handler to match ended the search, one of them would be missing.
    EXPECT_FALSE(pRich->is_ignore_content_adapt_with_size()) << "the rich text's own Size";
    EXPECT_EQ(pRich->content_size(), engine::Size(300, 100));
}

TEST_F(Creation, children_are_added_with_their_draw_order)
{
    engine::Node* pOrdered = create("Ordered");
    ASSERT_NE(pOrdered, nullptr);
    std::vector<std::string> drawn;
    for (engine::Node* child : pOrdered->sorted_children())
        drawn.push_back(WidgetFun::getUserInfo(child)->kName);
    // The sorted list is in drawing order, so A is drawn after its two siblings.
    EXPECT_EQ(drawn, (std::vector<std::string> { "B", "C", "A" }));
}

TEST_F(Creation, failures_are_reported_and_leave_the_parent_unchanged)
{
    WidgetManager& manager = WidgetManager::Instance();
    EXPECT_EQ(manager.createWidget("Node", nullptr), nullptr);
    EXPECT_EQ(log().count("if (!pRootNode) function:"), 1u);
    // The cast names the overload that takes a skin record and not a skin name.
    EXPECT_EQ(manager.createWidget(static_cast<WidgetInfo*>(nullptr), root()), nullptr);
    // This count has to be read before "WithBroken" is created: the message for its broken child,
    // "Switchcan't find function:", contains the same text and would raise the count to two.
    EXPECT_EQ(log().count("can't find function:"), 1u);
    EXPECT_EQ(manager.createWidget("NoSuchSkin", root()), nullptr);
    EXPECT_EQ(log().count("NoSuchSkin can'fin widget function:"), 1u);
    // The root has had no successful creation so far, so a single child here would mean that a
    // failed call had attached something.
    EXPECT_EQ(root()->children_count(), 0u);

    // A child that creates nothing is left out; its siblings are still made.
    engine::Node* pWith = create("WithBroken");
    ASSERT_NE(pWith, nullptr);
    EXPECT_EQ(pWith->children_count(), 1u);
    EXPECT_NE(WidgetFun::getChildWidget(pWith, "AfterBroken"), nullptr);
    EXPECT_EQ(log().count("Switchcan't find function:"), 1u);
}

TEST_F(Creation, a_slider_skin_without_its_ranges_is_reported_and_stays_at_zero)
{
    auto* pSlider = kind<SliderMenu>(create("BareSider"));
    ASSERT_NE(pSlider, nullptr);
    // Each missing range is logged under the name of its own setter, once.
    EXPECT_EQ(log().count(" function:setMaxValue"), 1u);
    EXPECT_EQ(log().count(" function:setMaxPosY"), 1u);

    // Nothing to divide by: neither code nor a finger moves it, and its value stays a number.
    WidgetFun::setSliderMenuActValue(root(), "BareSider", 5.0f);
    EXPECT_EQ(pSlider->getValue(), 0.0f);
    // The slider is moved to the point where the touch begins. Its item sits at (0, 0) inside it,
    // so the finger lands on the item, and the drag of 60 upwards is a real attempt to move it.
    pSlider->set_position(200, 200);
    driver().touch_began({ 200, 200 });
    driver().touch_moved({ 200, 260 });
    driver().touch_ended({ 200, 260 });
    EXPECT_EQ(pSlider->getValue(), 0.0f);
    // The position is checked as well as the value, because an item that slid while the value
    // stayed at 0 would pass the check above.
    EXPECT_EQ(pSlider->getControlItem()->position(), engine::Vec2(0, 0));
}
