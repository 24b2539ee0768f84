// Widget access: the name search, user info, and the operations in both their forms.

#include "WidgetTestSupport.h"

#include "GameLib/Game/Widget/AnimationWidget.h"
#include "GameLib/Game/Widget/EditBoxWidget.h"
#include "GameLib/Game/Widget/LabelAtlasAction.h"
#include "GameLib/Game/Widget/ProgressBarWidget.h"
#include "GameLib/Game/Widget/SelectBox.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "engine/actions/InstantActions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/ui/Button.h"
#include "engine/nodes/ui/CheckBox.h"
#include "engine/nodes/ui/ListView.h"
#include "engine/nodes/ui/Scale9Sprite.h"
#include "engine/nodes/ui/Text.h"

using namespace widget_test;

namespace {

// A plain node named `name` under `parent` (an empty name: a node without user info).
engine::Node* named(engine::Node* parent, const std::string& name)
{
    engine::Node* node = engine::Node::create();
    // Setting a name is what gives a node its user info, so skipping it leaves a node the search
    // can pass through but not match.
    if (!name.empty())
        WidgetFun::setName(node, name);
    // Children keep the order of the calls, and the search tests depend on it: among siblings, the
    // one added first is found first.
    parent->add_child(node);
    return node;
}

// Tests that need real widgets use this fixture with its skins loaded; those on plain WidgetTest
// build bare nodes with named() and need no skin.
class Access : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        skins("Skin/Widgets.xml");
    }
    engine::Node* create(const std::string& skin, engine::Node* parent = nullptr)
    {
        // Without a parent the widget goes under the root, which is also where the path forms in
        // these tests start their search.
        return WidgetManager::Instance().createWidget(skin, parent ? parent : root());
    }
};

} // namespace

TEST_F(WidgetTest, the_name_search_goes_level_by_level_within_each_branch)
{
    // root: P -> Q -> X(deep), R -> X(shallow), S(no user info) -> T
    engine::Node* p = named(root(), "P");
    engine::Node* q = named(p, "Q");
    engine::Node* deep = named(q, "X");
    engine::Node* r = named(root(), "R");
    // This X is two levels below the root, the one under Q three. A search of the whole tree level
    // by level would return this one, so the two orders give different results.
    named(r, "X");
    engine::Node* s = named(root(), "");
    engine::Node* t = named(s, "T");

    EXPECT_EQ(WidgetFun::getChildWidgetByName(root(), "X"), deep) << "P's branch is searched before R's children";
    EXPECT_EQ(WidgetFun::getChildWidgetByName(root(), "T"), t) << "nodes without user info are searched through";
    EXPECT_EQ(WidgetFun::getChildWidgetByName(q, "Q"), q) << "the node itself comes first";
    EXPECT_EQ(WidgetFun::getChildWidgetByName(root(), ""), nullptr) << "a node without user info never matches";
    EXPECT_EQ(WidgetFun::getChildWidgetByName(nullptr, "X"), nullptr);
}

TEST_F(WidgetTest, a_name_path_takes_the_first_widget_of_the_first_name)
{
    engine::Node* first = named(root(), "Seat");
    named(first, "Name");
    engine::Node* second = named(root(), "Seat");
    engine::Node* onlyInSecond = named(second, "Head");
    engine::Node* odd = named(root(), "a:b:c");

    // "Name" is the only child of the first Seat, hence index 0.
    EXPECT_EQ(WidgetFun::getChildWidget(root(), "Seat:Name"), first->get_children()[0]);
    EXPECT_EQ(WidgetFun::getChildWidget(root(), "Seat:Head"), nullptr) << "only the first Seat is searched";
    // This form takes the two names apart but follows the same rule: it does not go on to the
    // second Seat.
    EXPECT_EQ(WidgetFun::getChildWidgetSkin(root(), "Seat", "Head"), nullptr);
    // The search starts with the node itself, so the second Seat matches the first name and its
    // own Head is found.
    EXPECT_EQ(WidgetFun::getChildWidget(second, "Seat:Head"), onlyInSecond);
    EXPECT_EQ(WidgetFun::getChildWidget(root(), "a:b:c"), odd) << "two or more colons: one plain name";
}

TEST_F(WidgetTest, user_info_reads_Not_Find_until_it_is_set)
{
    engine::Node* plain = named(root(), "");
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(plain, "Idex"), "Not Find");
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(nullptr, "Idex"), "Not Find");
    EXPECT_EQ(WidgetFun::getUserInfoValue(nullptr, "Idex"), "Not Find");

    // The node has no user info yet, so the first write has to create it.
    WidgetFun::setWidgetUserInfo(plain, "Idex", "4");
    WidgetFun::setWidgetUserInfo(plain, "Idex", "5");
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(plain, "Idex"), "5") << "setting overwrites";
    EXPECT_EQ(WidgetFun::getUserInfoInt(WidgetFun::getUserInfo(plain), "Idex"), 5);
    // A missing key reads as 0, which can't be told from a stored "0"; the text form below can
    // tell them apart.
    EXPECT_EQ(WidgetFun::getUserInfoInt(WidgetFun::getUserInfo(plain), "Other"), 0);
    // The integer read just above must not leave an entry behind. A lookup through a map's
    // operator[] would insert an empty one, and this would then read as empty text.
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(plain, "Other"), "Not Find") << "not the empty text";

    WidgetFun::setName(plain, "Named");
    // With a name given, the node can be found from the root, and the longer form does that search
    // before it writes the pair.
    WidgetFun::setWidgetUserInfo(root(), "Named", "Seat", "2");
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(root(), "Named", "Seat"), "2");
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(root(), "Nobody", "Seat"), "Not Find");
}

TEST_F(Access, texts_in_both_forms)
{
    engine::Node* txt = create("Txt");
    WidgetFun::setText(txt, 42);
    EXPECT_EQ(WidgetFun::getText(txt), "42");
    WidgetFun::setText(root(), "Txt", std::string("by path"));
    EXPECT_EQ(WidgetFun::getText(root(), "Txt"), "by path");
    WidgetFun::setTextColor(txt, "1 2 3");
    // The text holds three numbers, so the alpha is filled in as 255.
    EXPECT_EQ(as<engine::ui::Text>(txt).text_color(), engine::Color4B(1, 2, 3, 255));
    WidgetFun::setTextColor(root(), "Txt", engine::Color3B { 4, 5, 6 });
    EXPECT_EQ(as<engine::ui::Text>(txt).text_color(), engine::Color4B(4, 5, 6, 255));

    // The pair stored under "Txt" is the template: each # is a place to be filled, from left to
    // right.
    WidgetFun::setWidgetUserInfo(txt, "Txt", "#/#");
    WidgetFun::setPlaceText(txt, "3");
    // One value for two places fills the first and leaves the second # standing.
    EXPECT_EQ(WidgetFun::getText(txt), "3/#");
    // The first "Txt" is the widget, the second the key of its template. Filling starts again from
    // the stored "#/#": starting from the shown "3/#" would put the first value in the last place
    // and give "3/3".
    WidgetFun::setPlaceTextKey2(root(), "Txt", "Txt", "3", "8");
    EXPECT_EQ(WidgetFun::getText(txt), "3/8");
    WidgetFun::setWidgetUserInfo(txt, "Gold", "gold #");
    WidgetFun::setPlaceTextKey(root(), "Txt", "Gold", "100");
    EXPECT_EQ(WidgetFun::getText(txt), "gold 100");

    // Missing widgets and widgets of another kind are reported; getters give "".
    engine::Node* node = create("Node");
    // The node exists but can't show text, so this call is logged by widget kind, while a missing
    // widget is logged by its name.
    WidgetFun::setText(node, "x");
    EXPECT_EQ(WidgetFun::getText(node), "");
    EXPECT_EQ(log().count("setText: wrong widget kind"), 1u);
    WidgetFun::setText(root(), "Nobody", "x");
    EXPECT_EQ(WidgetFun::getText(root(), "Nobody"), "");
    EXPECT_EQ(log().count("setText: Nobody"), 1u);
    EXPECT_EQ(log().count("getText: Nobody"), 1u);
}

TEST_F(Access, edit_boxes_atlas_labels_and_coloured_text)
{
    engine::Node* edit = create("Edit");
    WidgetFun::setEditeText(root(), "Edit", "123456");
    EXPECT_EQ(WidgetFun::getEditeText(edit), "123456");
    int returns = 0;
    WidgetFun::SetEditReturnAction(root(), "Edit", [&returns] { ++returns; });
    auto* box = dynamic_cast<EditBoxWidget*>(edit);
    // Editing is started and ended on the box itself, with Return as the reason, so the action
    // runs without a keyboard.
    box->begin_editing();
    box->finish_editing(engine::ui::EditBox::Finish::Return);
    EXPECT_EQ(returns, 1);

    engine::Node* atlas = create("Atlas");
    WidgetFun::setAtlasTxt(root(), "Atlas", "90");
    EXPECT_EQ(as<engine::LabelAtlas>(atlas).string(), "90");

    // A counting label under a hidden parent jumps to the value.
    engine::Node* hidden = create("Node");
    // The parent has to be hidden before the number is set. No frame runs between setting and
    // reading, so a label that was still counting would not have reached 1234.
    hidden->set_visible(false);
    engine::Node* counting = create("AtlasAction", hidden);
    WidgetFun::setAtlasActionTxt(counting, 1234);
    EXPECT_EQ(WidgetFun::getAtlasActionTxt(root(), "AtlasAction"), 1234);

    engine::Node* colour = create("ColorTxt");
    WidgetFun::setColorText(root(), "ColorTxt", "[a:255 0 0][b:0 0 255]");
    // Each bracketed piece becomes a child of its own, here one red and one blue.
    EXPECT_EQ(colour->children_count(), 2u);
}

TEST_F(Access, images_keep_their_shown_size_when_asked)
{
    auto* sprite = &as<engine::Sprite>(create("Imagic")); // 40 x 20
    WidgetFun::setImagic(sprite, "img2.png", true);                // 80 x 10
    EXPECT_EQ(sprite->content_size(), engine::Size(80, 10));
    // The new scale is the old size over the new one: 40 / 80 = 0.5 across and 20 / 10 = 2 in
    // height, so the sprite still covers 40 x 20.
    EXPECT_FLOAT_EQ(sprite->scale_x(), 0.5f);
    EXPECT_FLOAT_EQ(sprite->scale_y(), 2.0f);
    WidgetFun::setImagicWithMask(root(), "Imagic", "img.png");
    EXPECT_EQ(sprite->content_size(), engine::Size(40, 20));
    EXPECT_FLOAT_EQ(sprite->scale_x(), 0.5f) << "without keeping the size the scale stays";

    WidgetFun::setImagic(sprite, "missing.png", true);
    EXPECT_EQ(log().count("missing.png function:"), 1u);
    EXPECT_EQ(sprite->content_size(), engine::Size(40, 20)) << "a failed image leaves the sprite";

    WidgetFun::setWidgetUserInfo(sprite, "Head", "img2.png");
    // The user info value under the key is used as the image name, just as the text templates are
    // read by key.
    WidgetFun::setPlaceImagicKey(root(), "Imagic", "Head");
    EXPECT_EQ(sprite->content_size(), engine::Size(80, 10));

    WidgetFun::setImagicAple(sprite, 1.5f);
    // Values above 1 stop at full opacity instead of running past 255.
    EXPECT_EQ(sprite->opacity(), 255);
    WidgetFun::setImagicAple(root(), "Imagic", 0.5f);
    // 0.5 * 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(sprite->opacity(), 127);
    WidgetFun::setImagicPercent(sprite, 0.25f);
    // The percentage cuts the width only: 80 * 0.25 = 20, with the full height of 10.
    EXPECT_EQ(sprite->texture_rect(), engine::Rect(0, 0, 20, 10));

    // A file that can't be loaded still gives a sprite here, showing the error image, whereas
    // setImagic above left its sprite as it was.
    engine::Sprite* fallback = WidgetFun::createSprite("nothing.png");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->content_size(), engine::Size(8, 8)) << "public/Error.png";
    EXPECT_EQ(WidgetFun::createSprite(""), nullptr);
    // After the colon come x, y, width and height, so the sprite takes the size of the part, 6 x
    // 4, and not of the file.
    engine::Sprite* part = WidgetFun::createSprite(WidgetFun::paseTextureInfo("img.png:2 2 6 4"));
    EXPECT_EQ(part->content_size(), engine::Size(6, 4));
    WidgetFun::setTexture(sprite, WidgetFun::paseTextureInfo("img.png:0 0 5 5"));
    EXPECT_EQ(sprite->content_size(), engine::Size(5, 5));

    // Frame names come from the frame cache before image files.
    engine::Texture* sheet = engine::TextureCache::shared().add_image("img2.png");
    // The frame is a 16 x 8 part of the 80 x 10 sheet, so its size shows that the frame was used
    // and not the whole image.
    engine::SpriteFrameCache::shared().add("card.frame", engine::SpriteFrame::create(sheet, { 10, 0, 16, 8 }));
    EXPECT_EQ(WidgetFun::getFrame("card.frame"), engine::SpriteFrameCache::shared().get("card.frame"));
    EXPECT_EQ(WidgetFun::createSprite("card.frame")->content_size(), engine::Size(16, 8));
    WidgetFun::setWidgetProperty(sprite, "FrameTexture", "card.frame");
    EXPECT_EQ(sprite->sprite_frame(), WidgetFun::getFrame("card.frame"));
    WidgetFun::setImagic(sprite, "card.frame", false);
    EXPECT_EQ(sprite->content_size(), engine::Size(16, 8));

    sprite->set_position(200, 100);
    // The scale still holds values from the size checks above. At 1 the 16 x 8 sprite, centred on
    // (200, 100), covers 192 to 208 across and 96 to 104 in height, so x = 210 falls just outside.
    sprite->set_scale(1.0f);
    EXPECT_TRUE(WidgetFun::isSpriteTouched(sprite, { 199, 99 }));
    EXPECT_FALSE(WidgetFun::isSpriteTouched(sprite, { 210, 100 }));
}

TEST_F(Access, mask_sprites_and_animations)
{
    engine::Node* panel = create("Panel");
    auto& first = as<MaskSprite>(create("Mask", panel));
    // This mask sits a level deeper, under the panel's title, so the call for the whole panel has
    // to search below its direct children.
    auto& second = as<MaskSprite>(create("Mask", WidgetFun::getChildWidget(panel, "PanelTitle")));
    create("Imagic", panel); // a plain sprite is left alone
    WidgetFun::useMaskSpriteAll(panel, "img2.png");
    EXPECT_NE(first.getMaskTexture(), nullptr);
    EXPECT_EQ(second.getMaskTexture(), first.getMaskTexture());
    WidgetFun::useMaskSprite(root(), "Imagic", "img2.png");
    // Asked for by name, the same plain sprite counts as an error and is logged, where the call
    // for the whole panel passed over it.
    EXPECT_EQ(log().count("useMaskSprite: wrong widget kind"), 1u);

    auto& anim = as<AnimationWidget>(create("Anim"));
    WidgetFun::runAnim(root(), "Anim", "img:1:2:.png");
    // The pattern is prefix, first number, last number and ending: "img", 1 to 2, ".png".
    EXPECT_EQ(anim.getFrameFiles(), (std::vector<std::string> { "img1.png", "img2.png" }));
    WidgetFun::setFace(&anim, "img.png");
    // The two frames from the run above have to be gone, not just hidden behind the new image.
    EXPECT_EQ(anim.getFrameCout(), 0) << "a pattern without fields is one still image";
    EXPECT_EQ(anim.content_size(), engine::Size(40, 20));
}

TEST_F(Access, buttons_boxes_and_bars)
{
    auto* button = &as<engine::ui::Button>(create("Button")); // 100 x 50
    WidgetFun::setButtonImagic(root(), "Button", "img.png", true);    // 40 x 20
    EXPECT_EQ(button->normal_file(), "img.png");
    EXPECT_EQ(button->pressed_file(), "img.png");
    EXPECT_EQ(button->renderer_clicked()->color(), (engine::Color3B { 150, 150, 150 }));
    // The shown width is kept: 100 / 40 = 2.5.
    EXPECT_FLOAT_EQ(button->scale_x(), 2.5f);
    WidgetFun::setButtonTxt(root(), "Button", "开始");
    EXPECT_EQ(WidgetFun::getButtonTxt(button), "开始");

    WidgetFun::setButtonEnabled(button, false);
    EXPECT_FALSE(button->is_enabled());
    EXPECT_TRUE(button->is_touch_enabled()) << "the enabled flag only";
    WidgetFun::setEnable(root(), "Button", false);
    EXPECT_FALSE(button->is_touch_enabled());
    WidgetFun::setEnable(button, true);
    // Three separate flags have to come back together. The earlier calls switched off the enabled
    // and touch flags, and a button with just one of them restored would still ignore the player.
    EXPECT_TRUE(button->is_enabled() && button->is_bright() && button->is_touch_enabled());

    create("Check");
    WidgetFun::setChecked(root(), "Check", true);
    EXPECT_TRUE(WidgetFun::isChecked(root(), "Check"));

    auto* select = &as<SelectBox>(create("Select"));
    std::vector<bool> selections;
    WidgetFun::addSelectBoxCB(root(), "Select", [&](engine::Node*, bool on) { selections.push_back(on); }, 31);
    // The number passed along with the callback becomes the box's tag.
    EXPECT_EQ(select->tag(), 31);
    WidgetFun::setSelectStatus(root(), "Select", true);
    EXPECT_TRUE(select->getSelectStatus());
    EXPECT_TRUE(selections.empty()) << "changing it from code calls nobody";
    WidgetFun::setSelectBoxTag(root(), "Select", 32);
    EXPECT_EQ(select->tag(), 32);

    auto* bar = &as<ProgressBarWidget>(create("Bar"));
    WidgetFun::setProgress(root(), "Bar", 3, 4);
    EXPECT_EQ(bar->getTextLabel()->string(), "3/4");
    auto* slider = &as<SliderMenu>(create("Sider"));
    WidgetFun::setSliderMenuActValue(root(), "Sider", 50);
    EXPECT_FLOAT_EQ(slider->getValue(), 50.0f);
    // The item moves in proportion to the value: 50 of 100 over a travel of 200 puts it at 100.
    EXPECT_FLOAT_EQ(slider->getControlItem()->position_y(), 100.0f);
    engine::Node* list = create("List");
    EXPECT_EQ(WidgetFun::getListViewWidget(root(), "List"), list);

    // The texts callers search the log for when the widget is missing.
    WidgetFun::setSelectBoxTag(root(), "Nobody", 1);
    WidgetFun::setProgress(root(), "Nobody", 1, 2);
    // The button exists but is no slider, and it is logged with the same text a missing slider
    // would be.
    WidgetFun::setSliderMenuActValue(root(), "Button", 1);
    EXPECT_EQ(WidgetFun::getListViewWidget(root(), "Nobody"), nullptr);
    // Each text belongs to one of the four calls above. The spelling and spaces have to match to
    // the letter, down to the double space after "pItem".
    for (const char* text : { " not find btn function:", "pProgress error function:", "pItem  error function:",
                              "pListView error function:" })
        EXPECT_EQ(log().count(text), 1u) << text;
}

TEST_F(Access, node_state_in_both_forms)
{
    engine::Node* txt = create("Txt");
    WidgetFun::setVisible(root(), "Txt", false);
    EXPECT_FALSE(WidgetFun::isWidgetVisble(root(), "Txt"));
    WidgetFun::setVisible(root(), "Nobody", true);
    // The log joins the function's name and the widget's name with nothing between them.
    EXPECT_EQ(log().count("setVisibleNobody"), 1u);

    WidgetFun::setWidgetScale(root(), "Txt", 2.0f);
    EXPECT_FLOAT_EQ(WidgetFun::getWidgetScale(root(), "Txt"), 2.0f);
    // The size is the content size and leaves out the scale, which is 2 at this point.
    EXPECT_EQ(WidgetFun::getWidgetSize(txt), txt->content_size());
    EXPECT_FLOAT_EQ(WidgetFun::getWidgetScale(root(), "Nobody"), 0.0f);
    EXPECT_EQ(WidgetFun::getWidgetSize(root(), "Nobody"), engine::Size());
    // The scale and size getters log the same text, one line each, and return zero values, so a
    // caller can't tell a missing widget from a widget scaled to 0.
    EXPECT_EQ(log().count("node error function:"), 2u);

    WidgetFun::setPos(root(), "Txt", { 10, 20 });
    EXPECT_EQ(WidgetFun::getPos(root(), "Txt"), engine::Vec2(10, 20));
    EXPECT_EQ(WidgetFun::getWidgetPoint(txt), engine::Vec2(10, 20));
    WidgetFun::setLabelKeepLeft(root(), "Txt");
    // The centre moves right by half the content width, so that the old position marks the left
    // edge. The width is taken without the scale, which is still 2 here.
    EXPECT_FLOAT_EQ(txt->position_x(), 10 + txt->content_size().width / 2);

    engine::Node* nine = create("Nine");
    WidgetFun::set9Size(root(), "Nine", { 50, 60 });
    EXPECT_EQ(nine->content_size(), engine::Size(50, 60));
    engine::Node* after = create("Node");
    WidgetFun::setNodeKeepAfter(root(), nine, "Node");
    // The node takes the left node's height and stands 50 further right, the width that set9Size
    // has just given it.
    EXPECT_EQ(after->position(), engine::Vec2(nine->position_x() + 50, nine->position_y()));
    WidgetFun::setNodeKeepAfter(root(), nullptr, "Node");
    EXPECT_EQ(log().count("left node error function:"), 1u);
}

TEST_F(Access, timed_helpers_run_on_the_frame_clock)
{
    engine::Node* node = create("Node");
    WidgetFun::setVisibleByTime(node, 0.5f, false);
    WidgetFun::setVisibleByTime(root(), "Node", 1.0f, false); // replaces the first (tag 1000)
    driver().run_for(0.6f);
    // After 0.6 s the first timer would already have hidden the node, so being visible shows that
    // it was cancelled.
    EXPECT_TRUE(node->is_visible());
    driver().run_for(0.5f);
    EXPECT_FALSE(node->is_visible());

    engine::Node* fading = create("Txt");
    WidgetFun::FadeIn(fading, 0.5f, 1.0f);
    // The opacity drops to 0 at once, before a frame has run, so the node doesn't flash during the
    // wait.
    EXPECT_EQ(fading->opacity(), 0);
    // An action's first frame counts as time 0: after 30 frames 29/60 s have passed.
    driver().run_frames(30);
    EXPECT_EQ(fading->opacity(), 0) << "still waiting";
    driver().run_frames(31); // 1 s: half way through the fade
    // 61 frames make 60/60 s. Less the wait of 0.5 s, half of the 1 s fade is done: 255 / 2 =
    // 127.5, and the tolerance accepts either whole number beside it.
    EXPECT_NEAR(fading->opacity(), 127.5, 0.5);
    driver().run_for(0.5f);
    EXPECT_EQ(fading->opacity(), 255);

    engine::Node* scaled = create("Imagic");
    WidgetFun::ScaleTo(scaled, 0.0f, 0.5f, 0.0f, 2.0f);
    EXPECT_FLOAT_EQ(scaled->scale(), 0.0f);
    // The extra 0.1 s over the duration of 0.5 s covers the first frame, which counts as time 0.
    driver().run_for(0.6f);
    EXPECT_FLOAT_EQ(scaled->scale(), 2.0f);

    int calls = 0;
    WidgetFun::WaiteCall(node, 0.25f, engine::CallFunc::create([&calls] { ++calls; }));
    // The amounts tell the outcomes apart: 1 from the plain call, 10 for the right sender, 100 for
    // a wrong one. The final 77 is the action's tag.
    WidgetFun::CallFuncN(node, 0.25f, [&calls, node](engine::Node* sender) { calls += sender == node ? 10 : 100; }, 77);
    EXPECT_TRUE(node->has_running_action_with_tag(77));
    driver().run_for(0.2f);
    EXPECT_EQ(calls, 0);
    driver().run_for(0.1f);
    // 1 + 10 means that both calls ran exactly once, after 0.25 s, and the second received the
    // node itself.
    EXPECT_EQ(calls, 11);
}
