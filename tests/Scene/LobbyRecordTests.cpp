// The record screen: the rooms the logon server keeps for the player, one room's hands, the
// way back, and the list's texts and marks.

#include "tests/Scene/LobbyFixture.h"

#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Platform/PFKernel/WeiXinAccount.h"
#include "Scene/KQGameRecord.h"
#include "Scene/KQHomeScence.h"

#include "engine/nodes/ui/ListView.h"

namespace {

using lobbytest::joined;

// A time in March 2026 with the seconds fixed at 9, so the expected texts can be written out:
// at(8, 20, 5) is shown as "2026-03-08", then "20:05:09" on the next line.
tagRecordTime at(std::uint16_t day, std::uint16_t hour, std::uint16_t minute)
{
    tagRecordTime time;
    time.wYear = 2026;
    time.wMonth = 3;
    time.wDay = day;
    time.wHour = hour;
    time.wMinute = minute;
    time.wSecond = 9;
    return time;
}

// Puts finished rooms into the server's store, so the record screen can be checked from the
// request to the texts in its rows. The accessors need launch() to have run.
class RecordTest : public lobbytest::LobbyTest {
protected:
    KQGameRecord& records() { return *KQGameRecord::pInstance(); }
    KQHomeScence& home() { return *KQHomeScence::pInstance(); }

    // A missing list is reported here but still returned as null, since a fatal check cannot be
    // used in a function that returns a value.
    engine::ui::ListView* list(const char* name)
    {
        auto* view = WidgetFun::getListViewWidget(&records(), name);
        EXPECT_NE(view, nullptr);
        return view;
    }

    // Two finished rooms of four players, the signed-in player in seat 3; the newer one lost.
    void store_rooms(std::uint32_t self)
    {
        // Three more accounts, so every seat has a real user id. This signs in on the server,
        // which must be running by then.
        std::vector<std::uint32_t> others { sign_in("oRecordB"), sign_in("oRecordC"), sign_in("oRecordD") };
        const char* names[] = { "红中王", "海底捞月", "Bird", "长沙麻将王" };
        // One row per room, in seat order. Row 0 is room 123456 on 7 March, where the player in
        // seat 3 loses 9; row 1 is room 123457 on 8 March, where that player wins 4.
        const int totals[2][4] = { { 12, -3, 0, -9 }, { -5, 3, -2, 4 } };
        for (int r = 0; r < 2; ++r) {
            kqsrv::FinishedRoom room;
            room.room_num = 123456 + r;
            room.played = at(static_cast<std::uint16_t>(7 + r), 20, 5);
            for (int seat = 0; seat < 4; ++seat)
                room.players.push_back({ seat < 3 ? others[seat] : self, names[seat], totals[r][seat] });
            for (int hand = 0; hand < 3; ++hand) {
                kqsrv::FinishedHand finished;
                // Each hand differs, so a row can be traced to its hand: hand 2 gives 2, -2, 0, 0
                // and is played at 20:07. These scores are independent of the room totals above.
                finished.scores = { hand, -hand, 0, 2 - hand };
                finished.played = at(static_cast<std::uint16_t>(7 + r), 20, static_cast<std::uint16_t>(5 + hand));
                room.hands.push_back(std::move(finished));
            }
            ASSERT_FALSE(store->store_finished_room(room).is_error());
        }
    }
};

TEST_F(RecordTest, the_rooms_in_the_store_are_listed_and_one_rooms_hands_open_and_close)
{
    start_reference_server();
    // The same open id as the stub's player1, so the rooms stored under this id belong to the
    // player who signs in by the button.
    const std::uint32_t self = sign_in("oKQMJ0000000000000000000001", "长沙麻将王");
    store_rooms(self);
    // The direct sign-ins above were for other players too; the lobby starts with an empty user
    // record and fills it from its own sign-in.
    CGlobalUserInfo::GetInstance()->ResetUserData();
    start_wechat("player1");
    launch();
    sign_in_by_button();

    tap(&home(), "Button_zhanji");
    EXPECT_TRUE(records().is_visible());
    engine::ui::ListView* rooms = list("RecordList0");
    ASSERT_TRUE(frames_until([&] { return rooms->item_count() == 2; }));
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&records(), "RecordEmptyTxt"));

    // The newest room first, as the server orders them.
    engine::Node* newest = rooms->item(0);
    EXPECT_EQ(WidgetFun::getText(newest, "RoomNum"), "123457");
    EXPECT_EQ(WidgetFun::getText(newest, "PlayTime"), "2026-03-08\n20:05:09");
    // Scores carry their sign: a gain gets a "+", a loss its "-", and zero neither. The mark
    // follows the player's own total, +4 here and -9 in the older room.
    EXPECT_EQ(WidgetFun::getText(newest, "PlayerTxt0"), "红中王:-5");
    EXPECT_EQ(WidgetFun::getText(newest, "PlayerTxt3"), "长沙麻将王:+4");
    EXPECT_TRUE(WidgetFun::isWidgetVisble(newest, "WinImagic"));
    EXPECT_FALSE(WidgetFun::isWidgetVisble(newest, "LoseImagic"));
    engine::Node* older = rooms->item(1);
    EXPECT_EQ(WidgetFun::getText(older, "PlayerTxt0"), "红中王:+12");
    EXPECT_EQ(WidgetFun::getText(older, "PlayerTxt2"), "Bird:0");
    EXPECT_TRUE(WidgetFun::isWidgetVisble(older, "LoseImagic"));

    // The button belongs to the row, so the hands that open are those of room 123456, played on 7
    // March.
    tap(older, "Button_ShowTotal");
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&records(), "RecordTotalPlane"));
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&records(), "RecordListPlane"));
    engine::ui::ListView* hands = list("RecordList1");
    ASSERT_TRUE(frames_until([&] { return hands->item_count() == 3; }));
    EXPECT_EQ(WidgetFun::getText(&records(), "RecordTotalPlane:PlayerName1"), "海底捞月");
    // Hands are numbered from 1 in the order they were played, so item 2 is the third hand and
    // shows the scores 2, -2, 0, 0.
    EXPECT_EQ(WidgetFun::getText(hands->item(0), "IdexTxt"), "1");
    EXPECT_EQ(WidgetFun::getText(hands->item(2), "IdexTxt"), "3");
    EXPECT_EQ(WidgetFun::getText(hands->item(2), "PlayerTxt0"), "+2");
    EXPECT_EQ(WidgetFun::getText(hands->item(2), "PlayerTxt1"), "-2");
    EXPECT_EQ(WidgetFun::getText(hands->item(2), "PlayerTxt3"), "0");
    EXPECT_EQ(WidgetFun::getText(hands->item(1), "PlayTime"), "2026-03-07\n20:06:09");
    // Whatever the id is, the row's button must carry one.
    EXPECT_NE(WidgetFun::getWidgetUserInfo(hands->item(0), "Button_StartGameRecord", "RecordChildID"), "Not Find");

    // Back: from the hands to the list, from the list to home.
    tap(&records(), "Button_GameRecordBack");
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&records(), "RecordListPlane"));
    EXPECT_FALSE(WidgetFun::isWidgetVisble(&records(), "RecordTotalPlane"));
    tap(&records(), "Button_GameRecordBack");
    EXPECT_FALSE(records().is_visible());
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&home(), "HomeScencePlane"));
    EXPECT_EQ(problems.lines(), std::vector<std::string> {}) << joined(problems.lines());
}

TEST_F(RecordTest, the_list_shows_four_players_and_no_marks_when_names_and_scores_disagree)
{
    launch();
    // Nobody signs in here. The screen finds the player's own seat by this id, so it has to be set
    // before the answer is handed over.
    CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = 7;
    tagPrivateRandTotalRecordList rooms;
    tagPrivateRandTotalRecord five;
    // Five players for four places on a row: the player sits in the fifth seat and loses 5, which
    // must still decide the mark.
    five.userIds = { 1, 2, 3, 4, 7 };
    five.nickNames = { "a", "b", "c", "d", "e" };
    five.scores = { 1, 2, 3, 4, -5 };
    tagPrivateRandTotalRecord uneven;
    // Two ids and two scores but one name. The player's 3 would be a win, yet with lists of
    // different lengths the row gets no mark and even the first seat's text stays blank.
    uneven.userIds = { 7, 2 };
    uneven.nickNames = { "a" };
    uneven.scores = { 3, 4 };
    rooms.records = { five, uneven };
    records().onGPBackGameRecordList(&rooms);

    engine::ui::ListView* view = list("RecordList0");
    ASSERT_EQ(view->item_count(), 2u);
    EXPECT_EQ(WidgetFun::getText(view->item(0), "PlayerTxt3"), "d:+4");
    EXPECT_TRUE(WidgetFun::isWidgetVisble(view->item(0), "LoseImagic")) << "the fifth seat is still the player";
    for (const char* name : { "WinImagic", "LoseImagic" })
        EXPECT_FALSE(WidgetFun::isWidgetVisble(view->item(1), name)) << name;
    EXPECT_EQ(WidgetFun::getText(view->item(1), "PlayerTxt0"), "");

    // A second answer replaces the list.
    tagPrivateRandTotalRecordList empty;
    // An empty answer has to remove the two old rows and bring up the text for an empty list.
    records().onGPBackGameRecordList(&empty);
    EXPECT_EQ(view->item_count(), 0u);
    EXPECT_TRUE(WidgetFun::isWidgetVisble(&records(), "RecordEmptyTxt"));
}

} // namespace
