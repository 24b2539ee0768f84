// Scene files: widgets from skins under names, their properties and pairs, the "Error"
// fallback, MoveWidget, ChildProperty, nested scene files and the scene root.

#include "WidgetTestSupport.h"

#include "engine/nodes/ui/Text.h"

using namespace widget_test;

namespace {

// Scene/Main.xml has already been read into the root when a test body starts, so the tests only
// look widgets up and inspect what the reader left behind. Problems met while reading are checked
// afterwards by counting log messages.
class SceneReader : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // This has to come before the scene is read. A later test looks "Before" up again and gets
        // "Not Find", which shows that reading replaces the root's user info instead of adding to
        // it.
        WidgetFun::setWidgetUserInfo(root(), "Before", "kept by the scene itself");
        scene("Scene/Main.xml");
    }

    static std::string text(engine::Node* node)
    {
        // The cast gives null for a null node as well as for a node of another type, so a failed
        // lookup shows up as a readable mismatch and not as a crash.
        auto* pText = dynamic_cast<engine::ui::Text*>(node);
        return pText ? pText->string() : "<not a text>";
    }
};

} // namespace

TEST_F(SceneReader, scene_widgets_take_their_name_properties_and_pairs)
{
    engine::Node* pTop = widget("Top");
    ASSERT_NE(pTop, nullptr);
    EXPECT_EQ(pTop->get_parent(), root());
    EXPECT_EQ(pTop->position(), engine::Vec2(110, 210)) << "the later of two properties wins";
    WidgetUserInfo* pInfo = WidgetFun::getUserInfo(pTop);
    EXPECT_EQ(pInfo->kSkinName, "Panel");
    EXPECT_EQ(pInfo->getUserInfo("Idex"), "7") << "a user-info key keeps its first value";
    ASSERT_EQ(pInfo->kActionBindings.size(), 1u);
    EXPECT_EQ(pInfo->kActionBindings[0].Key, "Hide");
    EXPECT_NE(WidgetFun::getChildWidget(pTop, "PanelTitle"), nullptr) << "the skin's own children come along";

    engine::Node* pChild = widget("Top:Child");
    ASSERT_NE(pChild, nullptr);
    EXPECT_EQ(pChild->get_parent(), pTop);
    EXPECT_EQ(text(pChild), "changed by path") << "ChildProperty after the widget's own Property";
}

TEST_F(SceneReader, a_missing_skin_falls_back_to_Error_under_the_requested_name)
{
    engine::Node* pGhost = widget("Ghost");
    ASSERT_NE(pGhost, nullptr);
    // The two checks belong together: the widget carries the mark of the fallback, yet kSkinName
    // still holds the name the scene asked for.
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(pGhost, "IsError"), "1");
    EXPECT_EQ(WidgetFun::getUserInfo(pGhost)->kSkinName, "NoSuchSkin");
    EXPECT_EQ(pGhost->position(), engine::Vec2(5, 6));
    EXPECT_NE(WidgetFun::getChildWidget(pGhost, "GhostChild"), nullptr);
    EXPECT_EQ(log().count("NoSuchSkin can'fin widget"), 1u);
}

TEST_F(SceneReader, move_widget_sends_what_it_holds_to_that_widget_and_then_returns)
{
    EXPECT_EQ(widget("Moved")->get_parent(), widget("Top"));
    // The end of MoveWidget has to restore the parent that was current before it, otherwise this
    // widget would land in "Top" as well.
    EXPECT_EQ(widget("AfterMove")->get_parent(), widget("Holder"));
    // A widget that is not there: reported, and what it holds is skipped.
    EXPECT_EQ(widget("Dropped"), nullptr);
    EXPECT_EQ(log().count("MoveWidget Nobody"), 1u);
    EXPECT_EQ(log().count("setWidgetProperty: Nobody"), 1u);
}

TEST_F(SceneReader, pairs_outside_a_widget_are_reported_and_ignored)
{
    EXPECT_EQ(log().count("m_pAddNodes function:"), 2u);
    EXPECT_EQ(root()->position(), engine::Vec2(0, 0));
    // "Not Find" is what the lookup returns for an unset key, so the pair was dropped and not
    // stored on the root.
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(root(), "AtTheEnd"), "Not Find");
}

TEST_F(SceneReader, reading_a_scene_file_makes_the_node_a_scene_root_with_fresh_user_info)
{
    WidgetUserInfo* pRootInfo = WidgetFun::getUserInfo(root());
    ASSERT_NE(pRootInfo, nullptr);
    EXPECT_TRUE(pRootInfo->bRoot);
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(root(), "Before"), "Not Find");

    // "Sub" had a scene file read into it: its name went with its old user info.
    engine::Node* pSubChild = widget("SubChild");
    ASSERT_NE(pSubChild, nullptr);
    // The widget is reached through its child because a lookup by its own name no longer finds it.
    engine::Node* pSub = pSubChild->get_parent();
    EXPECT_TRUE(WidgetFun::getUserInfo(pSub)->bRoot);
    EXPECT_EQ(WidgetFun::getUserInfo(pSub)->kName, "");
    EXPECT_EQ(widget("Sub"), nullptr);
    EXPECT_EQ(pSub->tag(), 42) << "the elements after the nested file still go to the widget";
    EXPECT_EQ(log().count("SCENE: Scene/Main.xml is already being read"), 1u);
}

TEST_F(SceneReader, a_reload_sound_is_preloaded)
{
    EXPECT_EQ(audio().preloaded_effects().count("open.mp3"), 1u);
    EXPECT_TRUE(audio().played_effects().empty());
}

// The plain fixture reads no scene and registers no skins, so the skin file loaded here alone
// decides that there is no "Error" to fall back on.
TEST_F(WidgetTest, without_an_Error_skin_an_unusable_widget_is_skipped_with_its_content)
{
    skins("Skin/OnlyTxt.xml");
    scene("Scene/NoFallback.xml");
    ASSERT_NE(widget("First"), nullptr);
    EXPECT_EQ(widget("Unusable"), nullptr);
    EXPECT_EQ(widget("Inside"), nullptr);
    ASSERT_NE(widget("Second"), nullptr);
    EXPECT_EQ(widget("Second")->get_parent(), root()) << "the skipped widget's end popped nothing";
    EXPECT_EQ(log().count("NoSuchSkin can'fin widget"), 1u);
    // Both lookups are reported, first the requested skin and then the fallback.
    EXPECT_EQ(log().count("Error can'fin widget"), 1u);
}
