// The scene manager: one root, every screen made once, switching by hiding and showing, the
// game table under the same root, and the back key.

#include "tests/Scene/LobbyFixture.h"

#include "GameLib/Game/Game/KQGameTable.h"
#include "GameLib/Game/Widget/SliderMenu.h"
#include "Scene/EffectScence.h"
#include "Scene/KQGameRecord.h"
#include "Scene/KQHelpScence.h"
#include "Scene/KQHomeScence.h"
#include "Scene/KQLogonScence.h"
#include "Scene/KQNewsScence.h"
#include "Scene/KQPrivateScenceKQ.h"
#include "Scene/KQSelectServerScence.h"
#include "Scene/KQSetScence.h"
#include "Scene/NoticeMsg.h"
#include "Scene/PopScence.h"

#include "engine/nodes/Director.h"

namespace {

using lobbytest::joined;

// A table screen of the simplest kind: a node that records being shown and hidden.
class RecordingTable final : public KQGameTable {
public:
    RecordingTable()
        : m_node(engine::Node::create())
    {
        // m_node is a raw pointer, so the table takes its own reference; the node then stays valid
        // whether or not a parent holds it.
        m_node->retain();
    }
    engine::Node* getTableNode() override { return m_node; }
    IClientKernelSink* getKernelSink() override { return nullptr; }
    void EnterScence() override { m_node->set_visible(true); }
    // Counts the calls as well, since visibility alone cannot show that a table already hidden was
    // told to hide again.
    void HideAll() override
    {
        ++hides;
        m_node->set_visible(false);
    }
    bool StartRecord(datastream) override { return false; }

    engine::Node* m_node;
    int hides { 0 };
};

class ScenceManagerTest : public lobbytest::LobbyTest {
protected:
    // The order matters. The base class goes first, while the table the game manager points to
    // still exists. The factory goes next, because it is registered globally and its lambda
    // captures this fixture, which is about to be destroyed. The table goes last.
    void TearDown() override
    {
        LobbyTest::TearDown();
        KQGameTable::registerFactory(nullptr);
        m_table.reset(); // the game manager kept a pointer to it until now
    }

    // Registers a recording table; the game manager makes it at launch.
    void use_recording_table()
    {
        // Must run before launch(). The fixture owns the table and the game manager gets a plain
        // pointer; a second call of the factory would replace m_table and destroy the first table.
        KQGameTable::registerFactory([this](int, unsigned int) {
            m_table = std::make_unique<RecordingTable>();
            return m_table.get();
        });
    }

    KQScenceManager& manager() { return *KQScenceManager::pInstance(); }
    engine::Node* root() { return manager().getRootNode(); }
    std::unique_ptr<RecordingTable> m_table;
    // The dialog is shared by different questions, so being visible is not enough; the text has to
    // be the one about quitting.
    bool exit_question_open()
    {
        return WidgetFun::isWidgetVisble(PopScence::pInstance(), "AccessPlane")
            && WidgetFun::getText(PopScence::pInstance(), "AccessPlane:AccessTxt") == "确定要退出游戏吗？";
    }
    void back_key()
    {
        driver().key(engine::KeyCode::Back);
        // The key press takes effect as a frame runs, so callers can check the result straight
        // after this.
        driver().run_frames(1);
    }
};

TEST_F(ScenceManagerTest, every_screen_is_made_once_under_one_root_in_its_order_and_starts_on_logon)
{
    launch();
    std::vector<engine::Node*> screens { KQHomeScence::pInstance(), KQLogonScence::pInstance(),
        KQGameRecord::pInstance(), KQSelectServerScence::pInstance(), KQPrivateScenceKQ::pInstance(),
        KQNewsScence::pInstance(), KQHelpScence::pInstance(), KQSetScence::pInstance(), PopScence::pInstance(),
        EffectScence::pInstance(), NoticeMsg::pInstance() };
    // No table factory is registered here, so the root holds the eleven screens and nothing else.
    // The sizes are asserted first because the loop indexes both lists.
    ASSERT_EQ(root()->get_children().size(), screens.size());
    for (std::size_t i = 0; i < screens.size(); ++i) {
        ASSERT_NE(screens[i], nullptr) << i;
        EXPECT_EQ(root()->get_children()[i], screens[i]) << "creation order, screen " << i;
        // Home sits at -2 and the others at 0, which leaves room between them for the game table
        // at kGameOrder. Screens of equal order stay in the order they were added.
        EXPECT_EQ(screens[i]->local_z_order(), i == 0 ? -2 : 0) << i;
    }
    EXPECT_TRUE(KQLogonScence::pInstance()->is_visible());
    EXPECT_FALSE(KQGameRecord::pInstance()->is_visible());
    EXPECT_FALSE(WidgetFun::isWidgetVisble(KQHomeScence::pInstance(), "HomeScencePlane"));

    // Switching back and forth makes and destroys nothing.
    manager().InHomeScence();
    manager().GameBackRecordScene();
    manager().InLogonScence();
    driver().run_frames(2);
    // Compares the node pointers themselves, so a screen that was destroyed and made again would
    // show up even if the count stayed the same.
    EXPECT_EQ(root()->get_children(), std::vector<engine::Node*>(screens.begin(), screens.end()));
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

TEST_F(ScenceManagerTest, the_game_table_hangs_under_the_same_root_between_home_and_the_other_screens)
{
    use_recording_table();
    launch();
    RecordingTable* table = m_table.get();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->getTableNode()->get_parent(), root());
    EXPECT_EQ(table->getTableNode()->local_z_order(), KQScenceManager::kGameOrder);

    // Shown first so that the switch has something to hide. The count is read after this, because
    // the table may already have been hidden during launch.
    table->EnterScence();
    const int hides = table->hides;
    manager().InHomeScence();
    EXPECT_GT(table->hides, hides) << "showing a lobby screen hides the table";
    EXPECT_FALSE(table->getTableNode()->is_visible());
    KQGameManager* game = manager().getGameManager();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameTable(), table);
}

TEST_F(ScenceManagerTest, the_settings_buttons_work_on_the_panel_of_the_screen_they_are_on)
{
    use_recording_table();
    launch();
    engine::Node* table = m_table->getTableNode();
    engine::Node* panel = WidgetManager::Instance().createWidget("KQSetPlane", table);
    ASSERT_NE(panel, nullptr);
    // Home has a panel of the same name, so the name cannot tell the two apart.
    WidgetFun::setName(panel, "GameSetPlane"); // as a table file names it
    // A bare node in place of the button: its position under the table is what tells the handlers
    // which panel is meant.
    engine::Node* opener = engine::Node::create();
    table->add_child(opener);
    engine::Settings::shared().set_float("SetBar2", 0.4f);

    KQSetScence::pInstance()->Button_GameSet(opener, nullptr);
    EXPECT_TRUE(panel->is_visible());
    EXPECT_FALSE(WidgetFun::isWidgetVisble(KQHomeScence::pInstance(), "GameSetPlane")) << "home's stays shut";
    auto* music = dynamic_cast<SliderMenu*>(WidgetFun::getChildWidget(panel, "SetBarSider2"));
    ASSERT_NE(music, nullptr);
    // The setting is a fraction and the slider runs in percent: 0.4 shows as 40, and 90 on the
    // slider is stored as 0.9.
    EXPECT_FLOAT_EQ(music->getValue(), 40.0f);
    music->setActValue(90.0f);
    KQSetScence::pInstance()->Button_HideSet(opener, nullptr);
    EXPECT_FALSE(panel->is_visible());
    // The fallback of -1 makes a setting that was never written fail the check.
    EXPECT_FLOAT_EQ(engine::Settings::shared().get_float("SetBar2", -1.0f), 0.9f);
}

TEST_F(ScenceManagerTest, switching_screens_leaves_pop_ups_and_notices_visible)
{
    launch();
    NoticeMsg::pInstance()->ShowTopMsg("换屏也看得见");
    // The exit callback is passed but not triggered, as nobody confirms the dialog in this test.
    PopScence::pInstance()->showAccessPlane("还在吗", &manager(), &KQScenceManager::Button_CB_ExitGame, nullptr);
    driver().run_frames(1); // the dialog's show action
    manager().InHomeScence();
    // A second switch by another route; both must leave the dialog and the notice alone and end
    // with home shown.
    manager().GameBackScence();
    EXPECT_TRUE(WidgetFun::isWidgetVisble(NoticeMsg::pInstance(), "TopNoticeMsgBack"));
    EXPECT_TRUE(WidgetFun::isWidgetVisble(PopScence::pInstance(), "AccessPlane"));
    EXPECT_TRUE(WidgetFun::isWidgetVisble(KQHomeScence::pInstance(), "HomeScencePlane"));
}

TEST_F(ScenceManagerTest, returning_from_a_replay_shows_the_records_without_entering_home)
{
    launch();
    manager().GameBackRecordScene();
    EXPECT_TRUE(KQGameRecord::pInstance()->is_visible());
    EXPECT_FALSE(KQLogonScence::pInstance()->is_visible());
    // Home is judged by its plane: the records must come up without home having been entered on
    // the way.
    EXPECT_FALSE(WidgetFun::isWidgetVisble(KQHomeScence::pInstance(), "HomeScencePlane"));
}

TEST_F(ScenceManagerTest, the_back_key_asks_before_quitting_and_only_the_confirmation_quits)
{
    launch();
    // On the logon screen it asks, even over a dialog already open.
    PopScence::pInstance()->showAccessPlane("别的问题", &manager(), nullptr, nullptr);
    back_key();
    // The other question was open when the key was pressed, so this also shows that its text was
    // replaced.
    EXPECT_TRUE(exit_question_open());
    tap(PopScence::pInstance(), "ACPlane2:Button_PopCancel");
    // Gives the dialog time to close before its visibility is checked.
    driver().run_for(0.3f);
    EXPECT_FALSE(WidgetFun::isWidgetVisble(PopScence::pInstance(), "AccessPlane"));
    EXPECT_FALSE(engine::Director::main().is_quit_requested()) << "no cancel action: it only closes";

    // On home, with no table in front, it asks too; confirming quits.
    manager().InHomeScence();
    back_key();
    // Asserted, because without the open question the tap below would confirm nothing.
    ASSERT_TRUE(exit_question_open());
    tap(PopScence::pInstance(), "ACPlane2:Button_PopAccess");
    // Confirming sets a request the director keeps, which is why the test is still running and can
    // read it.
    EXPECT_TRUE(engine::Director::main().is_quit_requested());
}

} // namespace
