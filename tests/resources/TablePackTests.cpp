// Every name the table code looks up exists in the resource pack, with the kind of widget, the
// user values and the saved actions the code relies on. The names and kinds are the table code's
// own (seat views, action choices, settlement, private room, replay, master panel, talk and
// settings); a name spelt differently here and in the files fails the table at run time without
// a crash, which is why they are checked against the loaded files rather than read back.

#include "tests/resources/TablePackFixture.h"
#include "tests/resources/TableSample.h"

#include "GameLib/Game/Widget/QYActionInfo.h"
#include "GameLib/Game/Widget/WidgetUserInfo.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

using table_pack::TablePack;

namespace {

// A colon in the path steps from a widget to one beneath it. The type is the kType text expected
// in the widget's user info.
struct Named {
    std::string path;
    const char* type;
};

const char* const kButton = "WidgetButton";
const char* const kText = "WidgetTxt";
const char* const kImage = "WidgetImagic";
const char* const kNode = "WidgetNode";
const char* const kNine = "Widget9Sprite";

// A node without user info gives a text that matches no expected kind, so the comparison fails
// with a readable message instead of following a null pointer.
std::string type_of(engine::Node* node)
{
    WidgetUserInfo* info = WidgetFun::getUserInfo(node);
    return info ? info->kType : "(no user info)";
}

// These paths are looked up from the root. A plain name is enough where one widget is meant; a
// name that occurs in several panels is listed again with its panel in front, as with
// Button_DismissPrivate, so that each copy is checked.
std::vector<Named> table_widgets()
{
    std::vector<Named> names = {
        { "GameKQMJPlane", kNode },
        { "GoldRoomInfo", kNode },
        { "HZTableMark", kNode },
        { "UI_Outline", kNine },
        { "TimeNode", kNode },
        { "TimeNodeChild", kImage },
        { "ActPlayerLastTime", kText },
        { "LastCardNode", kNode },
        { "LastCardCout", kText },
        { "SaiZiNode", kNode },
        { "SaiZi0", kImage },
        { "SaiZi1", kImage },
        { "SelfActionNode", kNode },
        { "CSGangActionNode", kNode },
        { "FreeStateNode", kNode },
        { "KQMJButton_Ready", kButton },
        { "TuoGuanStateNode", kNode },
        { "KQMJButton_QuXiaoTuoGuan", kButton },
        { "GameHaiDiNode", kNode },
        { "KQMJButton_HaiDiYao", kButton },
        { "KQMJButton_HaiDiGuo", kButton },
        { "GameJieSuanNode", kNode },
        { "GameEndNiaoCardAni", kNode },
        { "NiaoCardAniNode", kNode },
        { "PlaneGameEndLastCard", kNode },
        { "GameEndLastCardNode", kNode },
        { "GameSetPlane", kNode },
        { "HomeDismissPrivatePlane", kNode },
        { "SetExitPlane", kNode },
        { "HomeOtherPrivatePlane", kNode },
        { "HomeOtherPrivatePlane:KQMJButton_GameExit", kButton },
        { "SystemTimeNode", kText },
        { "ZhaMaShuNum", kText },
        { "BeiShuNum", kText },
        { "ZhaMaShuTxt", kText },
        { "BeiShuTxt", kText },
        { "BeiShuNum2", kText },
        { "RoomID2", kText },
        { "ZhaMaShuNum2", kText },
        { "KQMJButton_GameExit", kButton },
        { "Button_Master", kButton },
        // action row and chi choice
        { "ChiCardBg", kNine },
        // settlement
        { "JieSuan_JuShu", kText },
        { "JieSuan_CardNiao", kNode },
        { "JieSuan_Title", kImage },
        { "JieSuan_NPC", kImage },
        { "KQMJButton_JieSuanStart", kButton },
        { "KQMJButton_JieSuanClose", kButton },
        { "KQMJButton_JieSuanShare", kButton },
        // private room
        { "PrivateInfo", kNode },
        { "RoomID", kText },
        { "RoomNum", kText },
        { "PrivateDismissPlane", kNode },
        { "DissPrivateStateWaiteTime", kText },
        { "PrivateDismissAction", kNode },
        { "PrivateEndPlane", kNode },
        { "Button_PrivateReturnHome", kButton },
        { "Button_PrivateAgagin", kButton },
        { "KQMJButton_PrivateEndWeiXinShare", kButton },
        { "Button_PrivateWeiXinFriend", kButton },
        { "Button_PrivateReturnHome2", kButton },
        { "Button_DismissPrivate", kButton },
        { "SetExitPlane:Button_DismissPrivate", kButton },
        { "HomeDismissPrivatePlane:Button_DismissPrivate", kButton },
        { "HomeOtherPrivatePlane:Button_DismissPrivate", kButton },
        { "Button_DismissPrivateNot", kButton },
        // replay
        { "GameRecordControlPlane", kNode },
        { "GameRecordPercentTxt", kText },
        { "Button_GameRecordPlay", kButton },
        { "Button_GameRecordPase", kButton },
        { "Button_GameRecordLeft", kButton },
        { "Button_GameRecordRight", kButton },
        { "Button_GameRecordExit", kButton },
        // master
        { "GameMaterPlane", kNode },
        { "MasterCardNode", kNode },
        { "MasterCheakCard", kImage },
        { "Button_MasterClose", kButton },
        // talk and settings
        { "KQMJButton_Talk", kButton },
        { "TalkImagic", kImage },
        { "GameTalkPlane", kNode },
        { "GameTalkList", "WidgetList" },
        { "GameTalkEdit", "WidgetEdit" },
        { "Button_Send_TalkStr", kButton },
        { "SetBar1", "WidgetProgressBar" },
        { "SetBar2", "WidgetProgressBar" },
        { "SetBarSider1", "WidgetSider" },
        { "SetBarSider2", "WidgetSider" },
        { "KQMJ_Button_GameSet", kButton },
        { "KQMJ_Button_HideSet", kButton },
    };
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        // The two families share a prefix: i = 2 gives the image TimePoint2 and the nine-patch
        // sprite TimePoint12. Their numbers do not overlap, because the first stays below 10.
        names.push_back({ "TimePoint" + n, kImage });
        names.push_back({ "TimePoint1" + n, kNine });
        names.push_back({ "JieSuanInfo" + n, kNine });
        for (const char* child : { "Jiesuan_Nicke", "Jiesuan_GoldNum", "Jiesuan_HuType" })
            names.push_back({ "JieSuanInfo" + n + ":" + child, kText });
        for (const char* child : { "JieSuan_Zhuang", "JieSuan_Hu" })
            names.push_back({ "JieSuanInfo" + n + ":" + child, kImage });
        names.push_back({ "JieSuanInfo" + n + ":JieSuanCardNode", kNode });
        // The remainder pairs each of the three choices with one of its buttons: Chi_Card_Temp1
        // with KQMJButton_ChiCard0, Temp2 with ChiCard1 and Temp3 with ChiCard2. At i = 3 the
        // first pair comes round again, which merely repeats a check.
        names.push_back(
            { "Chi_Card_Temp" + std::to_string(i % 3 + 1) + ":KQMJButton_ChiCard" + std::to_string(i % 3), kButton });
        names.push_back({ "DissPrivateName" + n, kText });
        names.push_back({ "DissPrivateState" + n, kText });
        const std::string row = "PrivateEndPlayer" + n + ":";
        for (const char* child :
            { "Name", "ID", "ActionTxt0", "ActionTxt1", "ActionTxt2", "ActionTxt3", "ActionTxt4", "TotalScore" })
            names.push_back({ row + child, kText });
        for (const char* child : { "FangZhu", "DaYingJia", "ZuiJiaPaoShou", "Head" })
            names.push_back({ row + child, kImage });
    }
    for (int i = 0; i < 8; ++i)
        names.push_back({ "RoomGameRule" + std::to_string(i), kText });
    for (int n = 1; n <= 6; ++n)
        names.push_back({ "MasterZhaNiao" + std::to_string(n), "WidgetCheckBox" });
    // Six groups of eight give 48 buttons. The group has to be part of the path because the button
    // numbers 0 to 7 start again in each group.
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 8; ++k)
            names.push_back({ "BiaoQing" + std::to_string(p) + ":KQMJButton_BiaoQing" + std::to_string(k), kButton });
    for (const char* action :
        { "GuoAction", "ChiAction", "PengAction", "GangAction", "GangCS", "HuAction", "XiaoHuAction", "BuAction" }) {
        // Every action has two buttons, the plain one and a twin whose name ends in "_Card", so
        // both spellings are built from the same word.
        names.push_back({ std::string("KQMJButton_") + action, kButton });
        names.push_back({ std::string("KQMJButton_") + action + "_Card", kButton });
    }
    return names;
}

// The widgets of one seat view, found through the seat.
std::vector<Named> seat_widgets(int view)
{
    std::vector<Named> names = {
        { "CardNode1", kNode },
        { "CardNode2", kNode },
        { "HandPosNode", kNode },
        { "OutPosNode", kNode },
        { "BigOutNode", kImage },
        { "MJPoint", kImage },
        { "CSGangCardBg", kNine },
        { "CSGangCard1", kImage },
        { "CSGangCard2", kImage },
        { "Zhuang", kImage },
        { "FangZhu", kImage },
        { "TuoGuanImagic", kImage },
        { "Offline", kImage },
        { "ReadyState", kImage },
        { "EffectImagic", kImage },
        { "AnimateNode", kImage },
        { "Head", kNode },
        { "Name", kText },
        { "GoldImagic", kImage },
        { "GoldTxt", kText },
        { "HeadImagic", kImage },
        { "HeadImagicEmpty", kImage },
        { "ButtonPlayerHeadClick", kButton },
        { "TalkFile", kImage },
        { "BiaoQingNode", kNode },
        { "BiaoQingPic", kImage },
        { "LayoutNode", "WidgetLayout" },
        { "TalkTxt", kText },
    };
    // View 0 is the local seat and alone has the three waiting-hint widgets. The widget test also
    // checks that Player1 has no TingNode, so a hint added to the shared seat skin would show up
    // there.
    if (view == 0) {
        names.push_back({ "TingNode", kNode });
        names.push_back({ "TingCardNode", kNode });
        names.push_back({ "TingBg", kNine });
    }
    return names;
}

// Saved actions the code starts by name, on widgets found from the table.
const std::vector<std::pair<std::string, std::string>>& saved_actions()
{
    // The list is built once, on the first call, and later calls return a reference to the same
    // object. It holds 2 dice actions and 11 for each of the 4 seats, 46 in all.
    static const std::vector<std::pair<std::string, std::string>> actions = [] {
        std::vector<std::pair<std::string, std::string>> list
            = { { "SaiZiNode", "ActionStart1" }, { "SaiZiNode", "ActionStart2" } };
        for (int v = 0; v < 4; ++v) {
            const std::string seat = "Player" + std::to_string(v) + ":";
            // The element type is spelt out because a nested brace list has no type of its own
            // that the loop could deduce.
            for (auto [widget, action] :
                std::initializer_list<std::pair<const char*, const char*>> { { "BigOutNode", "Start" },
                    { "MJPoint", "Start" }, { "MJPoint", "End" }, { "CSGangCardBg", "HideAni" },
                    { "EffectImagic", "Start" }, { "AnimateNode", "Start" }, { "Head", "Start" },
                    { "Head", "StartNoTime" }, { "Head", "End" }, { "GoldImagic", "End" }, { "TalkFile", "Start" } })
                list.emplace_back(seat + widget, action);
        }
        return list;
    }();
    return actions;
}

} // namespace

TEST_F(TablePack, every_table_file_loads_without_a_missing_resource)
{
    // The fixture starts capturing before it reads the first file, so any line here comes from the
    // start-up files, the skins or the table. Each line is its own failure and the loop goes on,
    // so one run lists them all.
    for (const std::string& line : log().lines())
        ADD_FAILURE() << line;
}

TEST_F(TablePack, table_and_seat_widgets_exist_with_the_kinds_the_code_uses)
{
    for (const Named& named : table_widgets()) {
        engine::Node* node = widget(named.path);
        // ASSERT ends the test at the first name not found, because the next line reads the node's
        // user info. A wrong kind is only an EXPECT, so several of those can be reported in one
        // run.
        ASSERT_NE(node, nullptr) << named.path;
        EXPECT_EQ(type_of(node), named.type) << named.path;
    }
    for (int view = 0; view < 4; ++view) {
        engine::Node* seat = widget("Player" + std::to_string(view));
        ASSERT_NE(seat, nullptr) << view;
        for (const Named& named : seat_widgets(view)) {
            // The search starts at the seat, since the four seats use the same names. From the
            // root, a plain name such as "Zhuang" could not tell one seat from another.
            engine::Node* node = WidgetFun::getChildWidget(seat, named.path);
            ASSERT_NE(node, nullptr) << "Player" << view << ":" << named.path;
            EXPECT_EQ(type_of(node), named.type) << "Player" << view << ":" << named.path;
        }
    }
    EXPECT_EQ(WidgetFun::getChildWidget(widget("Player1"), "TingNode"), nullptr)
        << "the waiting hint is the local seat's";
}

TEST_F(TablePack, names_found_by_a_plain_search_reach_the_intended_widget)
{
    // Several panels hold a button of the same name; the plain name must reach the one on the
    // table plane itself, and the table's own exit button rather than the panel's copy.
    engine::Node* plane = widget("GameKQMJPlane");
    // Finding a button is not enough here, because a copy in a panel has the same name and kind.
    // Comparing the parent shows which one the search reached, so moving widgets about in the
    // files can break this without any name changing.
    EXPECT_EQ(widget("Button_DismissPrivate")->get_parent(), plane);
    EXPECT_EQ(widget("KQMJButton_GameExit")->get_parent(), plane);
    // What the table hides by hiding its plane is everything but the final summary.
    for (engine::Node* child : root()->get_children()) {
        // A top-level node without user info gets an empty name and fails the check. Files read
        // with the root as parent must therefore place their widgets under one of the two planes,
        // or hiding the table plane would leave them on screen.
        const std::string name = WidgetFun::getUserInfo(child) ? WidgetFun::getUserInfo(child)->kName : "";
        EXPECT_TRUE(name == "GameKQMJPlane" || name == "PrivateEndPlane") << name;
    }
}

TEST_F(TablePack, panels_start_hidden_and_the_table_shows_only_itself)
{
    // Both kinds of widget that wait for the code are listed: whole panels, and single controls
    // such as the pause button, which is hidden while play and the others are not named here. A
    // new panel that must start hidden belongs in this list.
    for (const char* panel : { "LastCardNode", "SaiZiNode", "SelfActionNode", "CSGangActionNode", "GameJieSuanNode",
             "FreeStateNode", "GameEndNiaoCardAni", "TuoGuanStateNode", "GameHaiDiNode", "GameSetPlane",
             "PlaneGameEndLastCard", "PrivateDismissPlane", "PrivateEndPlane", "GameRecordControlPlane",
             "GameMaterPlane", "TalkImagic", "GameTalkPlane", "Button_Master", "UI_Outline", "HomeDismissPrivatePlane",
             "HomeOtherPrivatePlane", "ChiCardBg", "Button_GameRecordPase", "MasterCheakCard", "Player0:TingNode" })
        EXPECT_FALSE(widget(panel)->is_visible()) << panel;
    // The same marks are checked on each seat by path, so a seat that sets its own visibility in
    // the files cannot differ from the others unnoticed.
    for (int view = 0; view < 4; ++view) {
        const std::string seat = "Player" + std::to_string(view) + ":";
        for (const char* mark : { "Zhuang", "FangZhu", "TuoGuanImagic", "Offline", "ReadyState", "EffectImagic",
                 "AnimateNode", "BigOutNode", "MJPoint", "CSGangCardBg", "TalkFile", "BiaoQingNode" })
            EXPECT_FALSE(widget(seat + mark)->is_visible()) << seat << mark;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(widget("TimePoint" + std::to_string(i))->is_visible()) << i;
}

TEST_F(TablePack, saved_actions_wait_until_the_code_starts_them)
{
    for (const auto& [path, name] : saved_actions()) {
        engine::Node* node = widget(path);
        ASSERT_NE(node, nullptr) << path;
        // The action is looked up on the very widget the code starts it on, because the same
        // action name, such as "Start", is used by several widgets of a seat.
        QYActionInfo* action = WidgetManager::Instance().getAction(node, name);
        ASSERT_NE(action, nullptr) << path << " " << name;
        // The flag marks an action that is stored for a later start. Without it the name would
        // still be found, so the null check above cannot tell the two apart.
        EXPECT_TRUE(action->bSaveAction) << path << " " << name;
    }
}

namespace {

// The name is appended straight to the folder, which ends in a slash, so it must be relative and
// carry its extension. A name that leads to a folder counts as absent, because only a regular file
// is accepted.
bool pack_has(const std::string& name)
{
    return std::filesystem::is_regular_file(table_pack::pack_folder() + name);
}

// Every card face of a family: prefix + (colour + 1) + value + ".png", and prefix + "00.png".
void expect_family(const std::string& prefix)
{
    EXPECT_TRUE(pack_has(prefix + "00.png")) << prefix << "00.png";
    // Colours 0 to 2 have nine values and colour 3 has seven, so a family is 9 + 9 + 9 + 7 = 34
    // faces and the "00" picture. Colour 3 with value 7, for example, gives the prefix followed by
    // "47.png".
    for (int colour = 0; colour < 4; ++colour)
        for (int value = 1; value <= (colour < 3 ? 9 : 7); ++value)
            EXPECT_TRUE(pack_has(prefix + std::to_string(colour + 1) + std::to_string(value) + ".png"))
                << prefix << colour + 1 << value << ".png";
}

} // namespace

TEST_F(TablePack, user_values_the_code_reads_are_in_place)
{
    // Points the layout code steps by, and the image prefixes of every card family it uses.
    for (int view = 0; view < 4; ++view) {
        const std::string seat = "Player" + std::to_string(view) + ":";
        // A point equal to the default one fails, so each step has to move the next card in at
        // least one direction. This check cannot tell an absent key from a step of zero, and
        // neither is wanted.
        for (const char* key : { "HandAddPos", "WeaveAddPos", "NewInAddPos" })
            EXPECT_NE(table_pack::user_point(widget(seat + "HandPosNode"), key), engine::Point {}) << seat << key;
        for (const char* key : { "OutAddPos", "NextAddPos" })
            EXPECT_NE(table_pack::user_point(widget(seat + "OutPosNode"), key), engine::Point {}) << seat << key;
        for (const char* widget_key : { "HandPosNode", "OutPosNode" })
            EXPECT_NE(WidgetFun::getWidgetUserInfo(widget(seat + widget_key), "AddOder"), WidgetUserInfo::kNotFind)
                << seat << widget_key;
        EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget(seat + "Name"), "Txt"), "星");
        // The user value is only a prefix, to which the code adds the face. Checking the whole
        // family finds a picture that is absent for one card, which a look at the prefix alone
        // would not show.
        expect_family(WidgetFun::getWidgetUserInfo(widget(seat + "BigOutNode"), "Imagic"));
        expect_family(WidgetFun::getWidgetUserInfo(widget(seat + "CSGangCard1"), "Imagic"));
        // Unlike the prefixes above, these values are complete file names, so they are looked up
        // as they stand.
        for (const char* key : { "Ready", "ZiMo", "Hu" })
            EXPECT_TRUE(pack_has(WidgetFun::getWidgetUserInfo(widget(seat + "ReadyState"), key))) << seat << key;
        EXPECT_TRUE(pack_has(WidgetFun::getWidgetUserInfo(widget(seat + "EffectImagic"), "Hu")));
        for (const char* key :
            { "PengAni", "ChiAni", "GangAni", "HuAni", "DaSiXiAni", "BanBanHuAni", "QueYiSeAni", "66ShunAni" })
            EXPECT_TRUE(pack_has(WidgetFun::getWidgetUserInfo(widget(seat + "AnimateNode"), key))) << seat << key;
    }
    // The local hand rests at height 70, so that raising (110) and the drag line (210) mean what
    // the touch rules say.
    EXPECT_EQ(widget("Player0:HandPosNode")->position().y, 70.0f);
    EXPECT_NE(WidgetFun::getWidgetUserInfo(widget("Player0:TingNode"), "TingAddPos"), WidgetUserInfo::kNotFind);
    EXPECT_NE(table_pack::user_point(widget("Player0:TingNode"), "TimgStartPos"), engine::Point {});
    EXPECT_NE(
        utility::parseSize(WidgetFun::getWidgetUserInfo(widget("Player0:TingNode"), "CellSize")), engine::Size {});

    engine::Node* row = widget("SelfActionNode");
    EXPECT_NE(table_pack::user_point(row, "StartPos"), engine::Point {});
    EXPECT_NE(table_pack::user_point(row, "AddPos"), engine::Point {});
    expect_family(WidgetFun::getWidgetUserInfo(row, "ImagicFront"));
    engine::Node* chi = widget("ChiCardBg");
    expect_family(WidgetFun::getWidgetUserInfo(chi, "ImagicFront"));
    EXPECT_NE(utility::parseSize(WidgetFun::getWidgetUserInfo(chi, "TowSize")), engine::Size {});
    EXPECT_NE(utility::parseSize(WidgetFun::getWidgetUserInfo(chi, "ThreeSize")), engine::Size {});
    // The three rows carry 1, 2 and 4, one bit each: row 3 gives 1 << 2 = 4. A row numbered simply
    // 3 would be the first two bits together.
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget("Chi_Card_Temp" + std::to_string(r)), "ChiIndex"),
            std::to_string(1 << (r - 1)));
    for (const char* action :
        { "GuoAction", "ChiAction", "PengAction", "GangAction", "GangCS", "HuAction", "XiaoHuAction", "BuAction" }) {
        EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget(std::string("KQMJButton_") + action), "CSGangIdex"), "0")
            << action;
        EXPECT_EQ(
            WidgetFun::getWidgetUserInfo(widget(std::string("KQMJButton_") + action + "_Card"), "CSGangIdex"), "0")
            << action;
    }

    // This value is a prefix as well, so "6.png" is added before the lookup.
    EXPECT_TRUE(pack_has(WidgetFun::getWidgetUserInfo(widget("SaiZiNode"), "Imagic") + "6.png"));
    for (const char* key : { "Title_Win", "Title_Lose", "Title_Ping", "Title_LiuJu" })
        EXPECT_TRUE(pack_has(WidgetFun::getWidgetUserInfo(widget("JieSuan_Title"), key))) << key;
    for (const char* key : { "NPC_Smile", "NPC_Cry" })
        EXPECT_TRUE(pack_has(WidgetFun::getWidgetUserInfo(widget("JieSuan_NPC"), key))) << key;
    EXPECT_NE(table_pack::user_point(widget("JieSuan_CardNiao"), "JieSuanAddPos"), engine::Point {});
    EXPECT_NE(table_pack::user_point(widget("NiaoCardAniNode"), "JieSuanAddPos"), engine::Point {});
    for (int i = 0; i < 4; ++i) {
        engine::Node* cards = widget("JieSuanInfo" + std::to_string(i) + ":JieSuanCardNode");
        for (const char* key : { "JieSuanAddPos", "JieSuanWeaveGap", "JieSuanChiHuPos" })
            EXPECT_NE(table_pack::user_point(cards, key), engine::Point {}) << i << key;
        EXPECT_NE(WidgetFun::getWidgetUserInfo(cards, "AddOder"), WidgetUserInfo::kNotFind);
        // The two answers are kept as user values of each seat's state text, so all four seats
        // need both. Text0 is agreement and Text1 refusal; swapping them would show the opposite
        // of the vote.
        EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget("DissPrivateState" + std::to_string(i)), "Text0"), "同意");
        EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget("DissPrivateState" + std::to_string(i)), "Text1"), "拒绝");
    }
    // Place-text templates hold their "#".
    for (const char* path : { "JieSuan_JuShu", "RoomNum" })
        EXPECT_NE(WidgetFun::getWidgetUserInfo(widget(path), "Txt").find('#'), std::string::npos) << path;
    // The vote panel's own agree button goes straight to the vote.
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget("PrivateDismissAction:Button_DismissPrivate"), "Pop"), "1");

    engine::Node* master = widget("MasterCardNode");
    EXPECT_NE(table_pack::user_point(master, "HandAddPosX"), engine::Point {});
    EXPECT_NE(table_pack::user_point(master, "HandAddPosY"), engine::Point {});
    expect_family(WidgetFun::getWidgetUserInfo(master, "MingImagic"));
    expect_family(WidgetFun::getWidgetUserInfo(widget("MasterCheakCard"), "MingImagic"));
    // The value has to equal the number in the widget's own name, from 1 to 6. A copied check box
    // that kept its old number would look right on screen and still fail here.
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(
            WidgetFun::getWidgetUserInfo(widget("MasterZhaNiao" + std::to_string(n)), "NiaoCout"), std::to_string(n));
    for (int p = 0; p < 6; ++p)
        for (int k = 0; k < 8; ++k) {
            // Pictures are numbered straight through the groups: group 1, button 0 gives 1 * 8 + 0
            // = EE8.png, and group 5, button 7 gives EE47.png. The stored name is compared before
            // the file is looked for, so a picture that exists but belongs to another button fails
            // too.
            const std::string file = WidgetFun::getWidgetUserInfo(
                widget("BiaoQing" + std::to_string(p) + ":KQMJButton_BiaoQing" + std::to_string(k)), "File");
            EXPECT_EQ(file, "GameKQMJ/Talk/EE" + std::to_string(p * 8 + k) + ".png");
            EXPECT_TRUE(pack_has(file)) << file;
        }
}

TEST_F(TablePack, skins_the_code_creates_by_name_have_their_parts)
{
    // The lambda returns a value, so it can only use EXPECT; ASSERT needs a function returning
    // void. Callers that could not go on with a null node assert it themselves.
    auto create = [&](const std::string& skin) {
        engine::Node* node = WidgetManager::Instance().createWidget(skin, root());
        EXPECT_NE(node, nullptr) << skin;
        return node;
    };
    for (int v = 0; v < 4; ++v) {
        const std::string n = std::to_string(v);
        engine::Node* hand = create("KQMJ_HAND_" + n);
        ASSERT_NE(hand, nullptr);
        expect_family(WidgetFun::getWidgetUserInfo(hand, "Imagic"));
        expect_family(WidgetFun::getWidgetUserInfo(hand, "MingImagic"));
        // std::stof throws if the text does not begin with a number, so a value that is not
        // numeric ends the test here, while zero or a negative scale fails the comparison.
        EXPECT_GT(std::stof(WidgetFun::getWidgetUserInfo(hand, "HuScale")), 0.0f);
        engine::Node* out = create("KQMJ_OUT_" + n);
        ASSERT_NE(out, nullptr);
        expect_family(WidgetFun::getWidgetUserInfo(out, "Imagic"));
        EXPECT_NE(WidgetManager::Instance().getAction(out, "OutAni"), nullptr);
        // Both sides of the comparison below are true or false: a group of 3 must have Card0 to
        // Card2 and must not have Card3, while a group of 4 has them all. An extra card is thus as
        // much a failure as an absent one.
        for (auto [skin, count] : { std::pair { "KQMJ_PENG_", 3 }, std::pair { "KQMJ_GANG_", 4 } }) {
            engine::Node* group = create(skin + n);
            ASSERT_NE(group, nullptr);
            expect_family(WidgetFun::getWidgetUserInfo(group, "Imagic"));
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(WidgetFun::getChildWidget(group, "Card" + std::to_string(k)) != nullptr, k < count)
                    << skin << n << k;
        }
    }
    engine::Node* wall = create("KQMJJieSuanCardNode");
    // The indices run from 0 to 6, and asking for the kind covers more than the name: a child of
    // another kind under the same name fails as well.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(type_of(WidgetFun::getChildWidget(wall, "KQMJ_ChiCard" + std::to_string(k))), kImage) << k;
    engine::Node* bird1 = create("KQMJ_NIAO_CARD_NODE1");
    EXPECT_GT(std::stof(WidgetFun::getWidgetUserInfo(bird1, "BombDelay")), 0.0f);
    // Card and bomb each have an action of their own called "ShowAni". BombDelay is read from the
    // parent instead, so the three values sit on three different nodes of this skin.
    for (const char* child : { "KQMJ_NIAO_CARD", "Bomb" })
        EXPECT_NE(WidgetManager::Instance().getAction(WidgetFun::getChildWidget(bird1, child), "ShowAni"), nullptr)
            << child;
    expect_family(WidgetFun::getWidgetUserInfo(WidgetFun::getChildWidget(bird1, "KQMJ_NIAO_CARD"), "MingImagic"));
    engine::Node* bird2 = create("KQMJ_NIAO_CARD_NODE2");
    EXPECT_NE(
        WidgetManager::Instance().getAction(WidgetFun::getChildWidget(bird2, "KQMJ_NIAO_CARD"), "ShowAni"), nullptr);
    engine::Node* phrase = create("KQMJGameTalkListItem");
    EXPECT_EQ(type_of(WidgetFun::getChildWidget(phrase, "TalkListItemTxt")), kText);
    EXPECT_EQ(type_of(WidgetFun::getChildWidget(phrase, "Button_TalkDefine")), kButton);
    engine::Node* control = create("KQMJMasterCard");
    EXPECT_EQ(type_of(control), kButton);
    EXPECT_EQ(type_of(WidgetFun::getChildWidget(control, "LeftNum")), kText);
    EXPECT_GT(std::stof(WidgetFun::getWidgetUserInfo(control, "HuScale")), 0.0f);
    // The log has not been cleared since the fixture started, so this covers the creation of the
    // skins above together with the loading. It comes last because a skin may name a resource that
    // is first looked up when the widget is made.
    for (const std::string& line : log().lines())
        ADD_FAILURE() << line;
}

TEST_F(TablePack, texts_the_table_looks_up_are_defined)
{
    std::vector<std::string> keys = { "KQMJHeadImgic", "GameExitKeyBack", "HU_TYPE_ZIMO", "HU_TYPE_JIEPAO",
        "HU_TYPE_FANGPAO", "ZHONG_NIAO", "ZHONG_GE", "AnGang", "ZiMoMingGang", "MingGang", "KQGameType0", "KQGameType1",
        "KQWeiXinSharUrl", "HZWeiXinSharTitle", "HZWeiXinSharDes", "HuHuType0", "HuHuType1", "KQWeiXinSharDes",
        "KQWeiXinSharTitle" };
    for (int i = 0; i <= 8; ++i)
        keys.push_back("GameTalkTxt" + std::to_string(i));
    for (int i = 0; i <= 18; ++i)
        keys.push_back("HuRight" + std::to_string(i));
    // The rule numbers have a gap: 12 and 13 are not looked up, so a plain loop from 1 to 14 would
    // ask for more texts than this list does.
    for (int n : { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14 })
        keys.push_back("MJRule" + std::to_string(n));
    auto text = [](const std::string& key) {
        std::string value;
        // An undefined key becomes a marker text, which keeps it apart from a key that is defined
        // but empty; the loop below reports the two separately.
        return ScriptDataManager::getInterface()->getValue<std::string>(key, value) ? value : std::string("(missing)");
    };
    for (const std::string& key : keys) {
        EXPECT_NE(text(key), "(missing)") << key;
        EXPECT_FALSE(text(key).empty()) << key;
    }
    EXPECT_TRUE(pack_has(text("KQMJHeadImgic")));
    // Placeholders filled in order by the sharing texts: title 1, Hongzhong description 3, the
    // other variants' description 3 and then the rule list.
    auto holes = [&](const std::string& key) {
        const std::string value = text(key);
        // Counting bytes is right for UTF-8 text, since every byte of a longer character has its
        // top bit set and cannot be mistaken for '#'.
        return std::count(value.begin(), value.end(), '#');
    };
    EXPECT_EQ(holes("HZWeiXinSharTitle"), 1);
    EXPECT_EQ(holes("HZWeiXinSharDes"), 3);
    EXPECT_EQ(holes("KQWeiXinSharDes"), 4);
}

TEST(TablePackFiles, card_faces_of_the_fixed_families_and_voices_of_every_card_and_call_exist)
{
    // These two prefixes are written out here and not read from a widget's user values. No fixture
    // is needed, because the helpers look at files on disk and never touch the engine.
    expect_family("GameKQMJ/2/mingmah_");
    expect_family("GameKQMJ/2/handmah_");
    EXPECT_TRUE(pack_has("GameKQMJ/play_gou.png"));
    const std::string sound = "GameKQMJ/sound/";
    for (const char* music : { "csmj.mp3", "warning.mp3", "dlbj.mp3" })
        EXPECT_TRUE(pack_has(sound + music)) << music;
    // This sound is expected in the man folder alone, so it stands outside the loop over both
    // genders and counts once in the total that the last file test expects.
    EXPECT_TRUE(pack_has(sound + "putong/man/out.mp3"));
    for (const char* gender : { "man/", "woman/" }) {
        const std::string voice = sound + "putong/" + gender;
        for (auto [prefix, count] :
            { std::pair { "mjt1_", 9 }, std::pair { "mjt2_", 9 }, std::pair { "mjt3_", 9 }, std::pair { "mjt4_", 7 } })
            for (int n = 1; n <= count; ++n)
                EXPECT_TRUE(pack_has(voice + prefix + std::to_string(n) + ".mp3")) << voice << prefix << n;
        // The takes add up to 3 + 3 + 4 + 4 + 2 = 16, and buzhang makes 17 calls for each gender.
        // Numbering starts at 1, so a word with three takes has hu1 to hu3.
        for (auto [word, takes] : { std::pair { "hu", 3 }, std::pair { "gang", 3 }, std::pair { "peng", 4 },
                 std::pair { "chi", 4 }, std::pair { "zimo", 2 } })
            for (int n = 1; n <= takes; ++n)
                EXPECT_TRUE(pack_has(voice + word + std::to_string(n) + ".mp3")) << voice << word << n;
        EXPECT_TRUE(pack_has(voice + "buzhang.mp3")) << voice;
        for (int n = 1; n <= 9; ++n)
            EXPECT_TRUE(pack_has(voice + "fix_msg_" + std::to_string(n) + ".mp3")) << voice << n;
    }
}

TEST(TablePackFiles, every_file_the_table_files_name_is_in_the_pack_and_every_sound_is_an_mp3)
{
    // Image names in attributes and user values are only looked up when the code gets to them,
    // so a misspelt one would log only in the middle of a game.
    const std::regex named(R"re("([A-Za-z0-9_/]+\.(png|mp3|xml))")re");
    // The pattern takes a quoted value made up entirely of one file name, and group 1 is that name
    // without the quotes. A bare prefix such as "GameKQMJ/2/mingmah_" has no extension and is
    // passed over; the family checks are what cover prefixes.
    for (const char* file : { "GameKQMJ/xml/KQMJCardSkin.xml", "GameKQMJ/xml/KQMJSeatSkin.xml",
             "GameKQMJ/xml/KQMJPanelSkin.xml", "GameKQMJ/xml/KQMJTableSkin.xml", "GameKQMJ/xml/GameScence.xml",
             "GameKQMJ/xml/GameScence_HZ.xml", "GameKQMJ/xml/GameSetScence.xml", "GameKQMJ/xml/KQGamePrivateScence.xml",
             "GameKQMJ/xml/MasterGameScence.xml", "GameKQMJ/xml/ScriptValueStr.xml", "GameKQMJ_EX/ChangeScence.xml",
             "Script/KQGameRecordChild.xml" }) {
        std::ifstream in(table_pack::pack_folder() + file);
        ASSERT_TRUE(in) << file;
        std::stringstream content;
        content << in.rdbuf();
        const std::string text = content.str();
        // The iterator keeps a pointer to the pattern and positions in the text, so both have to
        // be named objects that outlive the loop. A default-made iterator marks the end.
        for (std::sregex_iterator it(text.begin(), text.end(), named), end; it != end; ++it)
            EXPECT_TRUE(pack_has((*it)[1])) << file << " names " << (*it)[1];
    }
    int sounds = 0;
    for (const auto& entry :
        std::filesystem::recursive_directory_iterator(table_pack::pack_folder() + "GameKQMJ/sound")) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The bytes start at zero, so a file shorter than three bytes leaves zeros behind and
        // passes neither of the two tests below.
        unsigned char head[3] = {};
        in.read(reinterpret_cast<char*>(head), 3);
        const bool id3 = head[0] == 'I' && head[1] == 'D' && head[2] == '3';
        // An MP3 without an ID3 tag starts with a frame header, whose first 11 bits are set: 0xFF,
        // then the top three bits of the next byte. A second byte of 0xFB passes, as 0xFB & 0xE0
        // is 0xE0.
        const bool frame = head[0] == 0xFF && (head[1] & 0xE0) == 0xE0;
        EXPECT_TRUE(id3 || frame) << entry.path();
        EXPECT_EQ(entry.path().extension(), ".mp3") << entry.path();
        ++sounds;
    }
    // That is 2 * 60 + 4 = 124. The names themselves are checked in the test above; the exact
    // total also catches a file that was added or left behind, so a new sound means changing both
    // tests.
    EXPECT_EQ(sounds, 2 * (34 + 17 + 9) + 4); // cards, calls and phrases of both genders; click, warning, two tunes
}

TEST_F(TablePack, every_variant_s_layout_brings_its_mark_and_a_settings_panel)
{
    // The files the table reads into "GameTypeScenceNode" for its variant; the default
    // (Changsha) layout is read alone and carries the settings panel itself.
    const struct {
        // Files are read in this order into one node. The mark must be found for its own variant
        // and no other, and a null badge means that there is none to check.
        std::vector<const char*> files;
        const char* mark;
        const char* badge;
    } variants[] = {
        { { "GameKQMJ/xml/GameScence_HZ.xml", "GameKQMJ/xml/GameSetScence.xml" }, "HZTableMark", nullptr },
        { { "GameKQMJ/xml/GameScence_KQ.xml" }, "KQTableMark", "KQTableBadge" },
        { { "GameKQMJ/xml/GameScence_THJ.xml", "GameKQMJ/xml/GameSetScence.xml" }, "THJTableMark", "THJTableBadge" },
    };
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.files.front());
        // The fixture has already read the table with the Hongzhong layout. Clearing the log
        // leaves the lines of this variant alone to be reported at the end of the pass.
        log().clear();
        // Each variant gets a node of its own that is not added to the scene, so marks left by the
        // fixture or by the variant before cannot be found in it. The pointer lets go of the node
        // at the end of the pass.
        engine::RefPtr<engine::Node> node = engine::Node::create();
        for (const char* file : variant.files)
            WidgetScenceXMLparse kLayout(file, node.get());
        // All three marks are looked for each time, and just the variant's own may be there.
        // Converting the name to a string compares the characters; comparing two char pointers
        // would compare addresses.
        for (const char* name : { "HZTableMark", "KQTableMark", "THJTableMark" })
            EXPECT_EQ(WidgetFun::getChildWidget(node.get(), name) != nullptr, std::string(name) == variant.mark)
                << name;
        if (variant.badge) {
            EXPECT_EQ(type_of(WidgetFun::getChildWidget(node.get(), variant.badge)), kImage);
        }
        engine::Node* settings = WidgetFun::getChildWidget(node.get(), "GameSetPlane");
        // The lines below read through this pointer, so the test stops here if the panel is not
        // found, and the variants after this one are then not run.
        ASSERT_NE(settings, nullptr);
        EXPECT_FALSE(settings->is_visible());
        // The parts are searched from the panel, not from the layout node, so a slider placed
        // elsewhere in the layout does not count.
        for (const char* part : { "SetBarSider1", "SetBarSider2", "KQMJ_Button_HideSet" })
            EXPECT_NE(WidgetFun::getChildWidget(settings, part), nullptr) << part;
        for (const std::string& line : log().lines())
            ADD_FAILURE() << line;
    }
}
