// The lobby's private-room panels as a player uses them: the real resource pack drawn off
// screen, real taps, the reference logon server for the sign-in and a scripted private-room game
// server on loopback for create and join (the reference game server has no rooms yet).

#include "tests/GameLib/Kernel/ScriptedGameServer.h"
#include "tests/Scene/LobbyFixture.h"

#include "GameLib/Game/Game/SaveGlobalData.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "Scene/KQHomeScence.h"
#include "Scene/KQPrivateScenceKQ.h"
#include "Scene/NoticeMsg.h"
#include "Scene/PopScence.h"

namespace {

using gametest::Bytes;
using lobbytest::joined;

// Each test starts signed in on the home screen with an empty server list. Signing in fills that
// list, so it is cleared last; a test then adds its own servers with add_server(), works the
// panels by taps and checks what the scripted server received.
class PrivateScence : public lobbytest::LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        start_reference_server();
        start_wechat("player1");
        launch();
        tap(KQLogonScence::pInstance(), "Button_WeiXinLogon");
        // An ASSERT in SetUp() ends the setup and the test body is then skipped, so the tests can
        // rely on a finished sign-in.
        ASSERT_TRUE(frames_until([&] { return KQLogonScence::pInstance()->getSignIn().finished(); }));
        ASSERT_TRUE(WidgetFun::isWidgetVisble(KQHomeScence::pInstance(), "HomeScencePlane"));
        driver().run_for(0.5f);
        // Only the servers of the case: the logon server's list names servers nobody runs here.
        CServerListData::shared()->ClearAll();
    }

    KQPrivateScenceKQ& panel() { return *KQPrivateScenceKQ::pInstance(); }

    // Lists a server on this machine. In these tests type 8 marks one that hosts private rooms and
    // type 0 one that does not; the id is what a room number leads to.
    static void add_server(std::uint16_t id, std::uint16_t port, std::uint16_t type)
    {
        // Value-initialised, so the fields not set below are zero.
        tagGameServer server {};
        server.kindId = 310;
        server.serverId = id;
        server.serverType = type;
        server.serverPort = port;
        std::strcpy(server.serverAddr, "127.0.0.1");
        CServerListData::shared()->InsertGameServer(&server);
    }

    void open_join_pad()
    {
        tap(KQHomeScence::pInstance(), "Button_Show_Join_Private");
        // A failed ASSERT here leaves this helper but not the test that called it; the test goes
        // on with the failure recorded. The same holds for the one in type().
        ASSERT_TRUE(WidgetFun::isWidgetVisble(&panel(), "JoinRoomPlane"));
    }

    // Taps the pad's key for each digit.
    void type(const std::string& digits)
    {
        // Looks the key up by the value it carries, not by a widget name, and runs a frame after
        // each tap so that a digit is handled before the next one is pressed.
        for (char digit : digits) {
            engine::Node* key = nullptr;
            for (engine::Node* child : WidgetFun::getChildWidget(&panel(), "JoinRoomPlane")->get_children()) {
                // Only the digit keys carry a value in this panel.
                if (WidgetFun::getWidgetUserInfo(child, "Idex") == std::string(1, digit))
                    key = child;
            }
            ASSERT_NE(key, nullptr) << digit;
            const engine::Size size = key->content_size();
            // The centre is given in the key's own coordinates and converted, because the driver
            // taps at a point in the world and not on a node.
            driver().tap(key->convert_to_world_space({ size.width / 2, size.height / 2 }));
            driver().run_frames(1);
        }
    }

    // Joins the six digit fields with a bar after each, so empty fields show too: "12" gives
    // "1|2|||||" and an empty pad gives six bars.
    std::string shown_digits()
    {
        std::string text;
        for (int i = 0; i < 6; ++i)
            text += WidgetFun::getText(&panel(), "JoinRoomPlane:JoinTxt" + std::to_string(i)) + "|";
        return text;
    }

    std::string top_message() { return WidgetFun::getText(NoticeMsg::pInstance(), "TopMsg"); }
};

TEST_F(PrivateScence, both_panels_open_from_home_draw_and_close_without_a_missing_resource)
{
    for (const char* open : { "Button_Show_Create_Private", "Button_Show_Join_Private" }) {
        SCOPED_TRACE(open);
        tap(KQHomeScence::pInstance(), open);
        driver().run_for(0.3f);
        // The name is wrapped in std::string so that == compares the text; two const char* would
        // compare addresses.
        const char* plane = std::string(open) == "Button_Show_Create_Private" ? "CreateRoomPlane" : "JoinRoomPlane";
        EXPECT_TRUE(WidgetFun::isWidgetVisble(&panel(), plane));
        capture(std::string(plane) + ".png");
        // The path starts with the plane because both panels have a button of this name.
        tap(&panel(), std::string(plane) + ":Button_HidePrivate");
        EXPECT_FALSE(WidgetFun::isWidgetVisble(&panel(), plane));
    }
    // The back key closes an open panel before it asks about leaving.
    tap(KQHomeScence::pInstance(), "Button_Show_Create_Private");
    driver().key(engine::KeyCode::Back);
    driver().run_frames(1);
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&panel(), "CreateRoomPlane"));
    // One press must do one thing: had the same key also reached the quit question, this dialog
    // would be open.
    EXPECT_FALSE(WidgetFun::isWidgetVisble(PopScence::pInstance(), "AccessPlane"));
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

TEST_F(PrivateScence, rule_choices_follow_their_groups_from_the_starting_rules)
{
    // Rule n is bit n: 0x40000 (18) + 0x80 (7) + 0x08 (3) + 0x02 (1) = 0x4008A.
    EXPECT_EQ(panel().getPlayRule(), 0x4008Au) << "rules 3, 7, 1 and 18";
    tap(KQHomeScence::pInstance(), "Button_Show_Create_Private");
    // These four buttons stand for rules 1, 3, 7 and 18, the bits set at the start.
    for (const char* mark : { "Button_GameRule0", "Button_GameRule1", "Button_GameRule2", "Button_GameRule6" })
        EXPECT_TRUE(WidgetFun::isChecked(&panel(), std::string("CreateRoomPlane:") + mark)) << "starts shown " << mark;
    struct Press {
        const char* button; // its rule bit in brackets
        std::uint32_t rules;
        const char* checked_bird; // the one bird check mark shown afterwards
    };
    // The rows run in order and each starts from the rules the row before it left, so inserting or
    // moving one changes all later values. The last row takes 0x40008, drops 18 (0x40000) and adds
    // 6 (0x40), which gives 0x48; rule 7 is already off from the row above.
    const Press presses[] = {
        { "Button_GameRule3", 0x0009A, "Button_GameRule3" }, // (4) leaves the group's 18
        { "Button_GameRule4", 0x000AA, "Button_GameRule4" }, // (5) clears 4
        { "Button_GameRule4", 0x0008A, "Button_GameRule4" }, // (5) again: off, its mark stays
        { "Button_GameRule6", 0x4008A, "Button_GameRule6" }, // (18)
        { "Button_GameRule1", 0x40088, "Button_GameRule6" }, // (3) clears 1, 2 and 3 first
        { "Button_GameRule0", 0x4008A, "Button_GameRule6" }, // (1) toggles alone
        { "Button_GameRule0", 0x40088, "Button_GameRule6" }, // (1) again
        { "Button_GameRule2", 0x40008, "Button_GameRule6" }, // (7) toggles alone
        { "Button_GameRule5", 0x00048, "Button_GameRule5" }, // (6)
    };
    for (const Press& press : presses) {
        tap(&panel(), std::string("CreateRoomPlane:") + press.button);
        EXPECT_EQ(panel().getPlayRule(), press.rules) << press.button;
        // Buttons 3 to 6 form the bird group, and exactly one of them must show its mark after
        // each press. The mark can differ from the rules: in the third row no bird bit is set, yet
        // button 4 stays marked.
        for (int i = 3; i <= 6; ++i) {
            std::string mark = "Button_GameRule" + std::to_string(i);
            EXPECT_EQ(WidgetFun::isChecked(&panel(), "CreateRoomPlane:" + mark), mark == press.checked_bird)
                << press.button << " then " << mark;
        }
    }

    EXPECT_TRUE(WidgetFun::isChecked(&panel(), "CreateRoomPlane:Button_GameCout0"));
    // Game count and DiFen each behave as a single choice: picking one button must also clear the
    // mark of the one that was on.
    tap(&panel(), "CreateRoomPlane:Button_GameCout1");
    EXPECT_EQ(panel().getPlayCoutIdex(), 1);
    EXPECT_FALSE(WidgetFun::isChecked(&panel(), "CreateRoomPlane:Button_GameCout0"));
    EXPECT_TRUE(WidgetFun::isChecked(&panel(), "CreateRoomPlane:Button_GameCout1"));

    EXPECT_TRUE(WidgetFun::isChecked(&panel(), "CreateRoomPlane:Button_DiFen1"));
    tap(&panel(), "CreateRoomPlane:Button_DiFen3");
    EXPECT_EQ(panel().getDiFen(), 3u);
    EXPECT_FALSE(WidgetFun::isChecked(&panel(), "CreateRoomPlane:Button_DiFen1"));
    EXPECT_TRUE(WidgetFun::isChecked(&panel(), "CreateRoomPlane:Button_DiFen3"));
}

TEST_F(PrivateScence, create_sends_the_chosen_rules_once_the_room_server_is_ready_and_keeps_the_server)
{
    gametest::ScriptedGameServer::Script script;
    // The tap on create leaves an action pending, and the request goes out when the server's
    // private information arrives. The script therefore has to supply that information.
    script.private_info = true;
    script.seat_on_sit = false;
    gametest::ScriptedGameServer rooms(script);
    // Both entries lead to the same port, so a connection alone would not show which was picked;
    // the server id checked further down does.
    add_server(12, rooms.port(), 8);
    add_server(13, rooms.port(), 0); // not a private-room server

    tap(KQHomeScence::pInstance(), "Button_Show_Create_Private");
    tap(&panel(), "CreateRoomPlane:Button_GameCout1");
    tap(&panel(), "CreateRoomPlane:Button_DiFen2");
    tap(&panel(), "CreateRoomPlane:Button_GameRule4"); // bird rule 5 instead of 18
    tap(&panel(), "CreateRoomPlane:Button_CreateRoom");
    EXPECT_EQ(panel().getPendingAction(), KQPrivateScenceBase::Type_Create);

    ASSERT_TRUE(frames_until([&] { return !rooms.received(MDM_GR_PRIVATE, SUB_GR_CREATE_PRIVATE).empty(); }));
    // The request is 39 bytes and zero apart from two places: byte 1 matches the choice of
    // Button_GameCout1, and the rules start at byte 3.
    Bytes expected(39, 0);
    expected[1] = 1;
    // Starting rules without 18 (0x8A), bird rule 5 (0x20) and bit 12 (0x1000) make 0x10AA, or AA
    // 10 00 00 in the payload. Offset 3 is not aligned for a 32-bit value, hence the memcpy.
    const std::uint32_t rules = 0x0008Au | 0x20u | 0x1000u;
    std::memcpy(expected.data() + 3, &rules, 4);
    EXPECT_EQ(rooms.received(MDM_GR_PRIVATE, SUB_GR_CREATE_PRIVATE)[0].payload, expected);
    // Sending clears the pending action; that is why the private information delivered later in
    // this test does not create a second room.
    EXPECT_EQ(panel().getPendingAction(), KQPrivateScenceBase::Type_Null);
    EXPECT_EQ(UserInfo::Instance().getPrivateInGameServerID(), 12);
    EXPECT_EQ(SaveGlobalData::getInstance().m_dwDiFen, 2u);
    EXPECT_EQ(SaveGlobalData::getInstance().m_dwGameType, 0u);
    EXPECT_TRUE(rooms.received(MDM_GR_PRIVATE, SUB_GR_JOIN_PRIVATE).empty());

    // The room's end forgets the server.
    Bytes end { 0, 0, 0, 0, 0, 0, 0, 0 };
    // The message is handed straight to the client's server item and not sent over the socket, so
    // its effect can be checked without running frames.
    CServerItem* item = KQScenceManager::pInstance()->getGameManager()->GetServerItem();
    EXPECT_TRUE(gametest::deliver(*item, MDM_GR_PRIVATE, SUB_GF_PRIVATE_END, end));
    EXPECT_EQ(UserInfo::Instance().getPrivateInGameServerID(), -1);

    // Private information with nothing pending sends nothing but names the server again.
    CMD_GR_Private_Info info {};
    panel().OnSocketSubPrivateInfo(&info);
    // The information passed in is all zeros, so the 12 comes from the client's own connection and
    // not from the message. The room's end had set it to -1.
    EXPECT_EQ(UserInfo::Instance().getPrivateInGameServerID(), 12);
    driver().run_for(0.2f);
    EXPECT_EQ(rooms.received(MDM_GR_PRIVATE, SUB_GR_CREATE_PRIVATE).size(), 1u);
    EXPECT_TRUE(rooms.received(MDM_GR_PRIVATE, SUB_GR_JOIN_PRIVATE).empty());
}

TEST_F(PrivateScence, the_join_pad_takes_six_digits_and_joins_the_room_on_the_server_its_number_names)
{
    gametest::ScriptedGameServer::Script script;
    script.private_info = true;
    script.seat_on_sit = false;
    gametest::ScriptedGameServer rooms(script);
    // The numbers used here fit number / 10000 - 10 for the server id: 123456 gives 12 - 10 = 2,
    // 190000 gives 9 and 099999 gives -1. Server 9 is listed but has type 0, so it must be turned
    // down as well.
    add_server(2, rooms.port(), 8);
    add_server(9, rooms.port(), 0);
    open_join_pad();

    type("12");
    EXPECT_EQ(shown_digits(), "1|2|||||");
    tap(&panel(), "JoinRoomPlane:Button_JoinNumDel");
    tap(&panel(), "JoinRoomPlane:Button_JoinNumDel");
    // The third delete comes when both digits are already gone, so the count must stay at 0 and
    // not drop to -1.
    tap(&panel(), "JoinRoomPlane:Button_JoinNumDel");
    EXPECT_EQ(panel().getJoinNumCout(), 0) << "delete stops at none";
    type("777");
    tap(&panel(), "JoinRoomPlane:Button_JoinNumReset");
    EXPECT_EQ(shown_digits(), "||||||");

    // 099999 names server -1 and 190000 server 9, which hosts no rooms: nothing is sent and the
    // digits go half a second later.
    for (const char* number : { "099999", "190000" }) {
        SCOPED_TRACE(number);
        // The sixth digit starts the lookup by itself; there is no confirming button. The digits
        // are still on the pad straight afterwards, and the next number can be typed once they
        // have been cleared.
        type(number);
        EXPECT_EQ(top_message(), "房间号不存在，请重新输入");
        EXPECT_EQ(panel().getJoinNumCout(), 6);
        driver().run_for(0.6f);
        EXPECT_EQ(panel().getJoinNumCout(), 0);
        EXPECT_EQ(shown_digits(), "||||||");
    }
    // Checks for connections, not just messages: a bad number must not even reach the server.
    EXPECT_EQ(rooms.accepted(), 0u);

    type("1234567");
    EXPECT_EQ(shown_digits(), "1|2|3|4|5|6|") << "a seventh digit is ignored";
    EXPECT_EQ(panel().getJoinRoomNum(), 123456);
    EXPECT_EQ(panel().getPendingAction(), KQPrivateScenceBase::Type_Join);
    ASSERT_TRUE(frames_until([&] { return !rooms.received(MDM_GR_PRIVATE, SUB_GR_JOIN_PRIVATE).empty(); }));
    // 123456 is 0x0001E240, sent as four bytes with the lowest first.
    EXPECT_EQ(rooms.received(MDM_GR_PRIVATE, SUB_GR_JOIN_PRIVATE)[0].payload, (Bytes { 0x40, 0xE2, 0x01, 0x00 }));
    EXPECT_EQ(UserInfo::Instance().getPrivateInGameServerID(), 2);
    EXPECT_EQ(panel().getPendingAction(), KQPrivateScenceBase::Type_Null);

    // Before the first hand, dismissing leaves the room (408) and asks; agreeing votes 1.
    panel().Button_DismissPrivate(nullptr, nullptr);
    EXPECT_EQ(WidgetFun::getText(PopScence::pInstance(), "AccessPlane:AccessTxt"), "牌局尚未开始，确定要离开房间吗？");
    // Lets the question finish opening before its button is tapped.
    driver().run_for(0.5f);
    tap(PopScence::pInstance(), "ACPlane2:Button_PopAccess");
    panel().Button_DismissPrivateNot(nullptr, nullptr);
    // Agreeing and declining each send a dismiss message on the same connection, so they are
    // expected in the order of the calls: 1 first, then 0.
    ASSERT_TRUE(frames_until([&] { return rooms.received(MDM_GR_PRIVATE, SUB_GR_PRIVATE_DISMISS).size() == 2; }));
    // The request to leave carries 32 zero bytes. The wait above counts just the two votes, so
    // this line relies on the request arriving no later than they do.
    EXPECT_EQ(rooms.received(MDM_GR_PRIVATE, SUB_GR_PRIVATE_AGAIN)[0].payload, Bytes(32, 0));
    EXPECT_EQ(rooms.received(MDM_GR_PRIVATE, SUB_GR_PRIVATE_DISMISS)[0].payload, Bytes { 1 });
    EXPECT_EQ(rooms.received(MDM_GR_PRIVATE, SUB_GR_PRIVATE_DISMISS)[1].payload, Bytes { 0 });
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

} // namespace
