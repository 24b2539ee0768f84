// The private room at the table, fed by the room's messages: the room panel with its rules and
// birds, the owner's marks and option request, the dismiss vote with its count-down and
// time-out, the final summary and the invitation's texts.
#include "TableFixture.h"

#include "Bridge/NativeRegistry.h"
#include "GameLib/Game/Script/UtilityScript.h"

#include "engine/backend/SdlScreenCapture.h"

#include <filesystem>
#include <limits>

using namespace table_test;

namespace {

// Feeds private-room messages straight into the table and checks what follows: widget texts and
// visibility, the requests sent to the server, and the texts handed to the link share. Setup
// registers a handler that stores every link share in m_shared, while room() builds the room
// message and rule_lines() reads the panel back. Most checks come right after a message; those on
// count-downs, delays and refreshed seats first let the driver run. The local player is user 100
// on chair 0, and user 100 + c sits on chair c, so the owner argument of room() decides whose view
// a test sees.
class PrivateTable : public Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        // The host's side of the WeChat link share.
        NativeRegistry::shared().register_method(kShareUrl, kShareUrlSignature, [this](const NativeArgs& args) {
            // The first three arguments are link, title and description, in that order; the
            // signature's fourth one, an int, is not kept.
            m_shared.push_back({ NativeRegistry::text_arg(args, 0), NativeRegistry::text_arg(args, 1),
                NativeRegistry::text_arg(args, 2) });
            return std::string();
        });
    }
    void TearDown() override
    {
        // The registry is shared beyond this fixture and the handler captures this, so it has to
        // go before the fixture does; a later share would otherwise write into a destroyed
        // m_shared.
        NativeRegistry::shared().unregister_method(kShareUrl, kShareUrlSignature);
        // Only the screenshot test registers this handler. Removing it here also covers a test
        // body that leaves early through a failed ASSERT.
        NativeRegistry::shared().unregister_method(kShareImage, kShareImageSignature);
        Table::TearDown();
    }

    static constexpr const char* kShareUrl = "ShareUrlWX";
    // A JNI descriptor: three strings and an int in, a string out. Name and signature are passed
    // together to register and unregister, so both calls use these constants.
    static constexpr const char* kShareUrlSignature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
    static constexpr const char* kShareImage = "ShareImageWX";
    static constexpr const char* kShareImageSignature = "(Ljava/lang/String;I)V";

    // The default owner 101 is not the local player, so a test must pass 100 to see the owner's
    // side. The scores 5 and -5 belong to chairs 0 and 1, and the seat score test counts on them.
    static CMD_GF_Private_Room_Info room(
        uint32_t rule_word, uint32_t owner = 101, uint32_t played = 0, uint8_t started = 0)
    {
        CMD_GF_Private_Room_Info info;
        info.cbGameType = 0;
        info.bGameRuleIdex = rule_word;
        info.bStartGame = started;
        info.dwPlayCout = played;
        info.dwRoomNum = 123456;
        info.dwCreateUserID = owner;
        info.dwPlayTotal = 8;
        info.kWinLoseScore = { 5, -5, 0, 0 };
        return info;
    }

    // Reads the eight rule slots in order and skips hidden ones, so text left in a hidden slot
    // does not count. A gap between visible slots would not show in the result.
    std::vector<std::string> rule_lines() const
    {
        std::vector<std::string> lines;
        for (int i = 0; i < 8; ++i) {
            const std::string name = "RoomGameRule" + std::to_string(i);
            if (visible(name))
                lines.push_back(WidgetFun::getText(widget(name)));
        }
        return lines;
    }

    // Expected texts come from the same script table the game reads, so rewording an entry does
    // not break the tests.
    static std::string script(const std::string& key) { return utility::getScriptString(key); }

    struct Shared {
        std::string url, title, description;
    };
    std::vector<Shared> m_shared;
};

// Pins that one rule word gives two bird counts. With 0x10 | 0x40 the room reads 2 and the
// invitation 6; with 0x200 alone the room reads 0 and the invitation 3. The panel must follow the
// first reading and the shared text the second, so the two functions cannot be merged.
TEST_F(PrivateTable, bird_counts_read_the_rule_word_two_ways)
{
    const struct {
        uint32_t rule_word;
        int room;
        int invite;
    } cases[] = { { 0x10 | 0x40, 2, 6 }, { 0x10, 2, 2 }, { 0x20, 4, 4 }, { 0x40, 6, 6 }, { 0x40000, 1, 1 },
        { 0x200, 0, 3 }, { 0x400, 0, 5 }, { 0x10 | 0x40000, 2, 1 }, { 0x20 | 0x200, 4, 4 }, { 0, 0, 0 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule_word);
        EXPECT_EQ(KQMJGameScence::getRoomBirdCount(c.rule_word), c.room);
        EXPECT_EQ(KQMJGameScence::getInviteBirdCount(c.rule_word), c.invite);
        m_table->OnSocketSubPrivateRoomInfo(room(c.rule_word));
        EXPECT_EQ(WidgetFun::getText(widget("ZhaMaShuNum")), std::to_string(c.room));
        EXPECT_EQ(WidgetFun::getText(widget("ZhaMaShuNum2")), std::to_string(c.room));
        // Emptied in each round so that the size check below proves one press makes exactly one
        // share.
        m_shared.clear();
        press("Button_PrivateWeiXinFriend");
        ASSERT_EQ(m_shared.size(), 1u);
        // The Hongzhong invitation: multiple, birds, hands, then the discard-win text.
        EXPECT_EQ(m_shared[0].title, "红中麻将 房号:123456");
        // For 0x10 | 0x40 this expects 扎6鸟 although both panel widgets have just shown 2. The
        // multiple is 1 here because no stake has been set.
        EXPECT_EQ(
            m_shared[0].description, "倍数1，扎" + std::to_string(c.invite) + "鸟，共8局，" + script("HuHuType0"));
        EXPECT_EQ(m_shared[0].url, script("KQWeiXinSharUrl"));
    }
    expect_clean_log();
}

// Walks one table through several room messages, first as a guest and then as the owner. Each
// message must refresh panel, marks and buttons completely, since nothing is reset in between
// except the list of sent requests.
TEST_F(PrivateTable, the_room_panel_shows_number_hands_rules_and_the_owner)
{
    // Rule bits 1, 4 and 14 of the room; 3 of 8 hands played before the fourth starts.
    m_table->OnSocketSubPrivateRoomInfo(room((1u << 1) | (1u << 4) | (1u << 14), 102, 3));
    EXPECT_TRUE(visible("PrivateInfo"));
    EXPECT_FALSE(visible("GoldRoomInfo"));
    // The label names the hand being played, not those finished: 3 played gives 4/8, while
    // getPlayCount() below keeps the raw 3.
    EXPECT_EQ(WidgetFun::getText(widget("RoomID")), "123456");
    EXPECT_EQ(WidgetFun::getText(widget("RoomNum")), "局数 4/8");
    // The game type takes the first line, then each set bit n adds the text MJRule n in rising
    // order.
    EXPECT_EQ(rule_lines(),
        (std::vector<std::string> { script("KQGameType0"), script("MJRule1"), script("MJRule4"), script("MJRule14") }));
    EXPECT_EQ(m_table->getPlayCount(), 3);
    // The owner (chair 2) carries the mark; the local player is not the owner.
    for (int chair = 0; chair < 4; ++chair)
        EXPECT_EQ(WidgetFun::isWidgetVisble(seat(chair)->getPlayerNode(), "FangZhu"), chair == 2) << chair;
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, KQMJ::SUB_C_NO_GAME_OPTION) << "only the owner sends the room's option";
    EXPECT_EQ(sent()[0].bytes, (std::vector<uint8_t> { 0, 0 }));
    // A guest of a room that is not running may leave but not dismiss it; for the owner below the
    // two buttons swap.
    EXPECT_TRUE(visible("Button_PrivateReturnHome2"));
    EXPECT_FALSE(visible("Button_DismissPrivate"));
    // Bit 14: the invitation is the owner's, before the start; without it, while seats are free.
    EXPECT_FALSE(visible("Button_PrivateWeiXinFriend"));

    // The local player owns a room not yet started with no hand played; it created the room
    // with base score 3 and game type 1, which it hands to the server.
    SaveGlobalData::getInstance().m_dwDiFen = 3;
    SaveGlobalData::getInstance().m_dwGameType = 1;
    // Drops the guest's request, so the single entry checked next can only come from the owner's
    // message.
    clear_sent();
    m_table->OnSocketSubPrivateRoomInfo(room(1u << 4, 100, 0));
    EXPECT_EQ(WidgetFun::getText(widget("RoomNum")), "局数 1/8");
    EXPECT_EQ(WidgetFun::getText(widget("BeiShuNum")), "3");
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, KQMJ::SUB_C_GAME_OPTION);
    // The body is two bytes, the multiple followed by the game type, taken from the two saved
    // values set above.
    EXPECT_EQ(sent()[0].bytes, (std::vector<uint8_t> { 3, 1 }));
    EXPECT_TRUE(visible("Button_DismissPrivate"));
    EXPECT_FALSE(visible("Button_PrivateReturnHome2"));
    EXPECT_TRUE(WidgetFun::isWidgetVisble(self()->getPlayerNode(), "FangZhu"));
    EXPECT_FALSE(visible("Button_PrivateWeiXinFriend")) << "four players sit at the table";

    // The table's rule bit 14 (not the room's): the owner invites before the start, even at a
    // full table; nobody once play has begun, and never anyone else.
    m_table->setOptionRule(bit(14));
    // The room's own rule word is 0 here, so the button can only come from the table's rule.
    m_table->OnSocketSubPrivateRoomInfo(room(0, 100, 0));
    EXPECT_TRUE(visible("Button_PrivateWeiXinFriend"));
    m_table->OnSocketSubPrivateRoomInfo(room(0, 100, 1, 1));
    EXPECT_FALSE(visible("Button_PrivateWeiXinFriend")) << "started";
    m_table->OnSocketSubPrivateRoomInfo(room(0, 102, 0));
    EXPECT_FALSE(visible("Button_PrivateWeiXinFriend")) << "not the owner";
    // The table's rule has to be cleared first; otherwise its bit 14 would show the button and
    // hide the difference being tested.
    m_table->setOptionRule(0);
    m_table->OnSocketSubPrivateRoomInfo(room(1u << 14, 100, 0));
    EXPECT_FALSE(visible("Button_PrivateWeiXinFriend")) << "the room's bit 14 is another rule";
    expect_clean_log();
}

// Follows the option through a full circle: the owner asks, the server's answer fills the label
// and the saved values, and the next room message makes the owner send those same values back.
TEST_F(PrivateTable, the_room_s_game_option_replaces_the_create_panel_s_and_is_what_the_owner_sends_back)
{
    // An owner whose table holds no multiple (its client started after the room was created)
    // sends request 12 and leaves the room's stake to the server.
    m_table->OnSocketSubPrivateRoomInfo(room(0, 100));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, KQMJ::SUB_C_NO_GAME_OPTION);

    // The answer carries the multiple 5 and then the game type 1, the same order as in the owner's
    // own request.
    feed(KQMJ::SUB_S_GAME_OPTIONS, CMD_S_GetGameOptions { 5, 1 });
    EXPECT_EQ(WidgetFun::getText(widget("BeiShuNum")), "5");
    EXPECT_EQ(SaveGlobalData::getInstance().m_dwDiFen, 5u);
    EXPECT_EQ(SaveGlobalData::getInstance().m_dwGameType, 1u);
    clear_sent();
    // One hand is played and the room has started, yet the owner still sends the option: the
    // request is not tied to the first hand.
    m_table->OnSocketSubPrivateRoomInfo(room(0, 100, 1, 1));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, KQMJ::SUB_C_GAME_OPTION);
    EXPECT_EQ(sent()[0].bytes, (std::vector<uint8_t> { 5, 1 }));
    m_shared.clear();
    press("Button_PrivateWeiXinFriend");
    ASSERT_EQ(m_shared.size(), 1u);
    // The option's game type 1 selects HuHuType1 although the room message still says type 0. The
    // rule word is 0, hence no birds.
    EXPECT_EQ(m_shared[0].description, "倍数5，扎0鸟，共8局，" + script("HuHuType1"));
    expect_clean_log();
}

// Table bit 5 removes the game type line and bit 6 the rule lines, independently of each other;
// with both set the panel lists nothing. The room word stays at bit 2 throughout, so only the
// table's rules change the result.
TEST_F(PrivateTable, table_rules_five_and_six_drop_the_game_type_and_the_rule_texts)
{
    const struct {
        unsigned int table_rules;
        std::vector<std::string> lines;
    } cases[] = { { 0, { script("KQGameType0"), script("MJRule2") } }, { bit(5), { script("MJRule2") } },
        { bit(6), { script("KQGameType0") } }, { bit(5) | bit(6), {} } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table_rules);
        // Set before the message, because it is the message that fills the rule lines.
        m_table->setOptionRule(c.table_rules);
        m_table->OnSocketSubPrivateRoomInfo(room(1u << 2));
        EXPECT_EQ(rule_lines(), c.lines);
    }
}

// Sends successive states of one vote. Rows list the agreeing chairs first, then the refusing
// ones, then those who have not voted in chair order, so a player's row can move between messages.
TEST_F(PrivateTable, the_dismiss_vote_lists_the_votes_counts_down_and_closes_three_seconds_after_it_ends)
{
    // The zeroed arrays are full of chair 0, which is a real seat. Only the counts tell how many
    // entries are votes.
    CMD_GF_Private_Dismiss_Info vote {};
    vote.dwDissUserCout = 1;
    vote.dwDissChairID[0] = 1;
    vote.dwNotAgreeUserCout = 1;
    vote.dwNotAgreeChairID[0] = 2;
    // This slot lies far behind the one counted refusal, so a loop that stops at the count never
    // takes 60 for a chair.
    vote.dwNotAgreeChairID[99] = 60; // the remaining seconds
    m_table->OnSocketSubPrivateDismissInfo(vote);
    ASSERT_TRUE(visible("PrivateDismissPlane"));
    const std::vector<std::pair<std::string, std::string>> expected { { "东方不败", "同意" }, { "麻将高手", "拒绝" },
        { "我自己", "" }, { "红中小王子", "" } };
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(WidgetFun::getText(widget("DissPrivateName" + std::to_string(k))), expected[k].first) << k;
        EXPECT_EQ(WidgetFun::getText(widget("DissPrivateState" + std::to_string(k))), expected[k].second) << k;
    }
    EXPECT_TRUE(visible("PrivateDismissAction")) << "the local player has not voted";
    // 60 seconds less 10 leaves 50; the range of one either way allows for rounding and for the
    // moment the label is refreshed.
    driver().run_for(10.0f);
    const int left = std::stoi(WidgetFun::getText(widget("DissPrivateStateWaiteTime")));
    EXPECT_GE(left, 49);
    EXPECT_LE(left, 51);

    // The local player agrees: its vote buttons go; the count-down is not restarted.
    vote.dwDissUserCout = 2;
    // The message still carries 60 in slot 99, so a count-down started afresh would show about 60
    // and fail the limit of 51 below.
    vote.dwDissChairID[1] = 0;
    m_table->OnSocketSubPrivateDismissInfo(vote);
    EXPECT_FALSE(visible("PrivateDismissAction"));
    EXPECT_EQ(WidgetFun::getText(widget("DissPrivateName1")), "我自己");
    EXPECT_LE(std::stoi(WidgetFun::getText(widget("DissPrivateStateWaiteTime"))), 51);

    // The vote is over (no agreeing chair, refusals still listed): the window closes after 3 s.
    vote.dwDissUserCout = 0;
    // The chair array still holds 1 and 0 from before; only the zero count marks the end of the
    // vote.
    m_table->OnSocketSubPrivateDismissInfo(vote);
    // At 60 frames a second 170 frames are about 2.8 s and the 20 more make about 3.2 s, which
    // brackets the 3 s delay.
    driver().run_frames(170);
    EXPECT_TRUE(visible("PrivateDismissPlane"));
    driver().run_frames(20);
    EXPECT_FALSE(visible("PrivateDismissPlane"));

    // A chair outside the table takes no line.
    CMD_GF_Private_Dismiss_Info bad {};
    bad.dwDissUserCout = 1;
    bad.dwDissChairID[0] = 9;
    bad.dwNotAgreeUserCout = 0;
    m_table->OnSocketSubPrivateDismissInfo(bad);
    // Chair 9 is dropped without leaving an empty row, so row 0 falls to the first chair without a
    // vote, the local player.
    EXPECT_EQ(WidgetFun::getText(widget("DissPrivateName0")), "我自己");
    EXPECT_EQ(WidgetFun::getText(widget("DissPrivateState0")), "");
}

// Checks that scores, action counts and marks land in the right player's row, then that a
// malformed summary leaves the panel closed.
TEST_F(PrivateTable, the_final_summary_names_the_big_winner_and_the_best_gunner)
{
    m_table->OnSocketSubPrivateRoomInfo(room(0, 102, 7, 1));
    CMD_GF_Private_End_Info end;
    end.lPlayerWinLose = { 10, -5, 20, -25 };
    end.lPlayerAction.assign(32, 0);
    // The action list is flat with eight places for each chair, of which five are filled here. The
    // value tells its origin: chair 2, action 4 lies at index 20 and holds 24.
    for (int c = 0; c < 4; ++c)
        for (int a = 0; a < 5; ++a)
            end.lPlayerAction[8 * c + a] = static_cast<uint8_t>(c * 10 + a);
    // Index 10 held 12, and chair 3 holds 32 for the same action. Without this line chair 1 would
    // not have the highest count.
    end.lPlayerAction[8 * 1 + 2] = 40; // chair 1 gave the most wins on its discards
    m_table->OnSocketSubPrivateEnd(end);
    ASSERT_TRUE(visible("PrivateEndPlane"));
    // Rows are by seat view: chair 1 at view 3, chair 2 at view 2, chair 3 at view 1.
    const int view_of[4] = { 0, 3, 2, 1 };
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const std::string row = "PrivateEndPlayer" + std::to_string(view_of[c]) + ":";
        EXPECT_EQ(WidgetFun::getText(widget(row + "ID")), std::to_string(100 + c));
        EXPECT_EQ(WidgetFun::getText(widget(row + "TotalScore")), std::to_string(end.lPlayerWinLose[c]));
        EXPECT_EQ(WidgetFun::getText(widget(row + "ActionTxt4")), std::to_string(c * 10 + 4));
        // Chair 2 earns both marks for separate reasons: user 102 owns the room, and 20 is the
        // highest total.
        EXPECT_EQ(visible(row + "FangZhu"), c == 2);
        EXPECT_EQ(visible(row + "DaYingJia"), c == 2);
        EXPECT_EQ(visible(row + "ZuiJiaPaoShou"), c == 1);
    }
    EXPECT_TRUE(visible("PrivateEndPlane:Button_PrivateAgagin"));

    // A summary of the wrong shape is refused with the assertion text.
    m_table->HideAll();
    // The panel is still open from the first summary, so it must be hidden by hand; otherwise the
    // check below could not tell a refusal from a leftover.
    WidgetFun::setVisible(m_table.get(), "PrivateEndPlane", false);
    log().clear();
    end.lPlayerWinLose.pop_back();
    m_table->OnSocketSubPrivateEnd(end);
    EXPECT_FALSE(visible("PrivateEndPlane"));
    // The log is searched for the text of the failed condition itself, so rewording that condition
    // in the table means changing this string too.
    EXPECT_TRUE(log().contains("pNetInfo->lPlayerWinLose.size() != MAX_PLAYER"));
}

// While the settlement panel is visible, the summary must wait behind it. The all-zero scores and
// actions also cover a room where nobody deserves a mark.
TEST_F(PrivateTable, a_summary_behind_the_settlement_waits_its_time_and_rule_eight_offers_only_home)
{
    m_table->setOptionRule(bit(8));
    engine::Node* settlement = widget("GameJieSuanNode");
    ASSERT_NE(settlement, nullptr);
    settlement->set_visible(true);
    // The fraction shows how the delay is cut: 2.500 counts as 2, plus 6 gives 8 s. The panel is
    // still closed at 7.9 s and open at 8.1 s; using the full 2.5 would open it only at 8.5 s.
    WidgetFun::setWidgetUserInfo(settlement, "Time", "2.500");
    CMD_GF_Private_End_Info end;
    end.lPlayerWinLose = { 0, 0, 0, 0 };
    end.lPlayerAction.assign(32, 0);
    m_table->OnSocketSubPrivateEnd(end);
    EXPECT_FALSE(visible("PrivateEndPlane"));
    driver().run_for(7.9f);
    EXPECT_FALSE(visible("PrivateEndPlane"));
    driver().run_for(0.2f);
    EXPECT_TRUE(visible("PrivateEndPlane")) << "shown after the settlement's whole seconds + 6";
    EXPECT_TRUE(visible("PrivateEndPlane:Button_PrivateReturnHome"));
    EXPECT_FALSE(visible("PrivateEndPlane:Button_PrivateAgagin"));
    for (int view = 0; view < 4; ++view) {
        EXPECT_FALSE(visible("PrivateEndPlayer" + std::to_string(view) + ":DaYingJia")) << "nobody won anything";
        EXPECT_FALSE(visible("PrivateEndPlayer" + std::to_string(view) + ":ZuiJiaPaoShou"));
    }
    clear_sent();
    press("PrivateEndPlane:Button_PrivateReturnHome");
    EXPECT_EQ(stand_up_count(), 1) << "return home stands up from the table";
}

// Under bit 2 a seat shows 1000 plus its score at once, 5 becoming 1005 and -5 becoming 995. Under
// bit 4 it shows the bare score, but only after about 5 s.
TEST_F(PrivateTable, seat_scores_follow_rule_bits_two_and_four)
{
    m_table->setOptionRule(bit(2));
    m_table->OnSocketSubPrivateRoomInfo(room(0));
    EXPECT_EQ(WidgetFun::getText(seat(0)->getPlayerNode(), "GoldTxt"), "1005");
    EXPECT_EQ(WidgetFun::getText(seat(1)->getPlayerNode(), "GoldTxt"), "995");
    CMD_GF_Private_Room_Info far = room(0);
    // Adding 1000 to the largest int gives 2147484647, which no longer fits an int, so the sum
    // needs a wider type. The smallest int checks the other end and gives -2147482648.
    far.kWinLoseScore = { std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0, 0 };
    m_table->OnSocketSubPrivateRoomInfo(far);
    EXPECT_EQ(WidgetFun::getText(seat(0)->getPlayerNode(), "GoldTxt"), "2147484647") << "no wrap past int's range";
    EXPECT_EQ(WidgetFun::getText(seat(1)->getPlayerNode(), "GoldTxt"), "-2147482648");

    m_table->setOptionRule(bit(4));
    m_table->OnSocketSubPrivateRoomInfo(room(0));
    EXPECT_EQ(WidgetFun::getPos(seat(1)->getPlayerNode(), "Name"), (engine::Point { 8, -84 })) << "view 3 at once";
    // Kept to prove that the score does not change early: the name moves as soon as the message
    // arrives, the number only between 4.9 and 5.1 s.
    const std::string before = WidgetFun::getText(seat(1)->getPlayerNode(), "GoldTxt");
    driver().run_for(4.9f);
    EXPECT_EQ(WidgetFun::getText(seat(1)->getPlayerNode(), "GoldTxt"), before);
    driver().run_for(0.2f);
    EXPECT_EQ(WidgetFun::getText(seat(1)->getPlayerNode(), "GoldTxt"), "-5");
    EXPECT_EQ(WidgetFun::getText(seat(0)->getPlayerNode(), "GoldTxt"), "5");
    EXPECT_EQ(WidgetFun::getPos(self()->getPlayerNode(), "GoldTxt"), (engine::Point { -10, -33 }));
}

// User 102 owns the room, so the local player is a guest in a started room. Between hands leaving
// and dismissing are both offered; once cards are dealt only dismissing remains.
TEST_F(PrivateTable, a_seat_without_a_user_is_hidden_and_a_non_owner_between_hands_sees_both_buttons)
{
    m_table->OnSocketSubPrivateRoomInfo(room(0, 102, 2, 1));
    seat(3)->setUserItem(nullptr);
    // The seat and button checks follow a short run of the driver, because removing a user or
    // dealing arrives without a new room message.
    driver().run_for(0.15f);
    EXPECT_FALSE(visible("Player1")) << "chair 3 sits at view 1";
    EXPECT_TRUE(visible("Player2"));
    EXPECT_TRUE(visible("Button_PrivateReturnHome2"));
    EXPECT_TRUE(visible("Button_DismissPrivate"));
    deal_and_draw();
    driver().run_for(0.15f);
    EXPECT_FALSE(visible("Button_PrivateReturnHome2")) << "no leaving during a hand";
    EXPECT_TRUE(visible("Button_DismissPrivate"));
}

TEST_F(PrivateTable, the_screenshot_share_hands_over_the_captured_file_and_nothing_when_the_capture_fails)
{
    std::vector<std::string> shared;
    // The handler holds the local vector by reference and stays registered until TearDown, so no
    // share may be triggered after the test body has ended.
    NativeRegistry::shared().register_method(kShareImage, kShareImageSignature, [&](const NativeArgs& args) {
        shared.push_back(NativeRegistry::text_arg(args, 0));
        return std::string();
    });
    // Without a renderer the capture fails: nothing is shared.
    press("PrivateEndPlane:KQMJButton_PrivateEndWeiXinShare");
    driver().run_frames(2);
    EXPECT_TRUE(shared.empty());

    engine::backend::install_screen_capture();
    // A fresh folder makes sure the file found below was written by this press and is not left
    // from an earlier run.
    engine::Files::shared().set_writable_directory(fresh_test_folder());
    press("PrivateEndPlane:KQMJButton_PrivateEndWeiXinShare");
    driver().run_frames(2);
    // Removed before the first ASSERT, so that a failure here cannot leave the capture installed
    // for later tests.
    engine::backend::uninstall_screen_capture();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_TRUE(shared[0].ends_with("screenshot.png")) << shared[0];
    EXPECT_TRUE(std::filesystem::exists(shared[0]));
}

// The table of a Changsha deployment: the default variant's layout, the server's game type 1.
class ChangshaTable : public PrivateTable {
protected:
    // Swaps only the variant; the share handlers, room() and rule_lines() are inherited and now
    // work on the other layout.
    int variant() const override { return 0; }
};

// Covers what differs from the Hongzhong table: the table mark, the game type line and the form of
// the invitation, which lists rule texts instead of multiple and birds.
TEST_F(ChangshaTable, the_default_variant_reads_its_own_layout_and_names_its_game_in_the_room_and_the_invitation)
{
    EXPECT_NE(widget("KQTableMark"), nullptr);
    EXPECT_EQ(widget("HZTableMark"), nullptr);
    press("KQMJ_Button_GameSet");
    EXPECT_TRUE(visible("GameSetPlane")) << "the settings panel comes with the layout";
    press("KQMJ_Button_HideSet");

    CMD_GF_Private_Room_Info info = room(1u << 4);
    // The default of room() is type 0, so the type must be set here for the panel to name
    // KQGameType1.
    info.cbGameType = 1;
    m_table->OnSocketSubPrivateRoomInfo(info);
    EXPECT_EQ(rule_lines(), (std::vector<std::string> { script("KQGameType1"), script("MJRule4") }));
    m_shared.clear();
    press("Button_PrivateWeiXinFriend");
    ASSERT_EQ(m_shared.size(), 1u);
    EXPECT_EQ(m_shared[0].title, script("KQWeiXinSharTitle") + "-123456");
    // Each rule text is followed by a comma, the last one included, so the single rule of bit 4
    // leaves one at the end.
    EXPECT_EQ(m_shared[0].description, "长沙麻将，房号123456，共8局，玩法：" + script("MJRule4") + ",");

    deal_and_draw();
    EXPECT_EQ(m_table->getGameState(), KQMJGameScence::KQMJ_STATE_PLAYING);
    expect_clean_log();
}

} // namespace
