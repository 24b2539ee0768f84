// The table following a hand: the deal, draws and discards, offers and results, the small-hu
// phase, CS gang reveals, sea-bottom, the turn clock and the automatic actions, the restore of a
// running hand. Messages go to the table's handlers; time passes in fixed frames.

#include "TableFixture.h"

using namespace table_test;
using namespace KQMJ;

namespace {

// Lists the image path of each hand card in node order, with an empty string for a node that shows
// no texture. Two hands that look alike give equal lists, which is how the restore test compares a
// played hand with a restored one.
std::vector<std::string> hand_faces(KQMJPlayer* player)
{
    std::vector<std::string> faces;
    for (engine::Node* node : player->handCardNodes())
        faces.push_back(Table::image_of(node));
    return faces;
}

TEST_F(Table, a_dealt_hand_is_drawn_for_four_seats_without_a_missing_resource)
{
    deal({ 0x01, 0x02, 0x03, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x29, 0x35 });
    // The frames draw the new hand, so whatever drawing it logs is seen by the log check at the
    // end.
    driver().run_frames(2);
    EXPECT_EQ(m_table->getGameState(), KQMJGameScence::KQMJ_STATE_PLAYING);
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "LastCardCout"), "55");
    const auto mine = self()->handCardNodes();
    ASSERT_EQ(mine.size(), 13u);
    // Sorted by the card logic: the red dragon leads.
    EXPECT_TRUE(shows(mine[0], "handmah_45.png")) << image_of(mine[0]);
    // The file number is the high digit of the card plus one, followed by the low digit: 0x01
    // gives 11, 0x29 gives 39 and the leading 0x35 gives 45.
    EXPECT_TRUE(shows(mine[1], "handmah_11.png")) << image_of(mine[1]);
    EXPECT_TRUE(shows(mine[12], "handmah_39.png")) << image_of(mine[12]);
    for (int chair = 1; chair < 4; ++chair) {
        ASSERT_EQ(seat(chair)->handCardNodes().size(), 13u) << chair;
        EXPECT_EQ(seat(chair)->getHandCount(), 13);
    }
    // Views run against the chairs as seen from chair 0, so chair 1 sits at view 3 and chair 3 at
    // view 1. Widget names such as Player1 go by view.
    EXPECT_EQ(seat(1)->getIdex(), 3);
    EXPECT_EQ(seat(3)->getIdex(), 1);
    EXPECT_TRUE(visible("Player0:Zhuang"));
    EXPECT_FALSE(visible("Player1:Zhuang"));
    EXPECT_TRUE(visible("TimeNode:TimePoint0"));
    expect_clean_log();
}

TEST_F(Table, a_draw_and_a_discard_move_the_wall_the_hand_and_the_discard_row)
{
    deal_and_draw();
    // The deal left 55 cards and the draw takes one.
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "LastCardCout"), "54");
    EXPECT_EQ(self()->getHandCount(), 14);
    EXPECT_EQ(self()->getNewInCard(), 0x29);
    discard(0, 0x29);
    EXPECT_EQ(self()->getHandCount(), 13);
    ASSERT_EQ(self()->getOutCards().size(), 1u);
    EXPECT_EQ(self()->getOutCards()[0].nCardDarw, 0x29);
    EXPECT_TRUE(visible("Player0:BigOutNode"));
    // Another seat draws a hidden card and discards: its face-down hand keeps its count.
    draw(1, 0x01);
    EXPECT_EQ(seat(1)->getHandCount(), 14);
    discard(1, 0x16);
    EXPECT_EQ(seat(1)->getHandCount(), 13);
    EXPECT_EQ(seat(1)->getOutCards().size(), 1u);
    // Chair 0's discard is no longer on show once another seat has drawn and discarded.
    EXPECT_FALSE(visible("Player0:BigOutNode"));
    // The woman at chair 0 spoke her card, the click followed.
    const auto effects = m_audio.played_effects();
    // The fixture sets the gender to chair % 2, so chair 0 speaks from the woman folder and chair
    // 1 from the man folder.
    EXPECT_NE(std::find(effects.begin(), effects.end(), "GameKQMJ/sound/putong/woman/mjt3_9.mp3"), effects.end());
    EXPECT_NE(std::find(effects.begin(), effects.end(), "GameKQMJ/sound/putong/man/mjt1_6.mp3"), effects.end());
    expect_clean_log();
}

TEST_F(Table, a_peng_on_a_discard_takes_the_card_back_from_the_providers_row)
{
    deal_and_draw();
    discard(0, 0x07);
    draw(1, 0x01);
    discard(1, 0x13);
    // Chair 3 takes the 0x13 that chair 1 has just discarded.
    feed(SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 3, 1, ACT_PENG, 0x13 });
    EXPECT_TRUE(seat(1)->getOutCards().empty());
    EXPECT_EQ(seat(3)->getWeaveCount(), 1);
    // Only two cards leave the hand, 13 - 2 = 11, because the third one comes from the provider's
    // row.
    EXPECT_EQ(seat(3)->getHandCount(), 11);
    EXPECT_EQ(m_table->getCurrentChair(), 3);
    // Chair 3 now has the turn, and its view is 1.
    EXPECT_TRUE(visible("TimeNode:TimePoint1"));
}

TEST_F(Table, the_turn_clock_uses_the_wait_times_and_warns_three_seconds_before_the_end)
{
    deal_and_draw();
    driver().run_frames(1);
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "ActPlayerLastTime"), "30");
    // Counts the warning sound over the whole test, so the second turn is expected to bring the
    // total to 2.
    const auto warnings = [this] {
        const auto effects = m_audio.played_effects();
        return std::count(effects.begin(), effects.end(), std::string("GameKQMJ/sound/warning.mp3"));
    };
    // The warning is due 27 s into a 30 s turn, at frame 1620. One frame has already run, so 1618
    // more stop just short of it and the next single frame reaches it.
    driver().run_frames(27 * 60 - 2);
    EXPECT_EQ(warnings(), 0);
    driver().run_frames(1);
    EXPECT_EQ(warnings(), 1);
    // An offer gives 15 s whatever the discard wait is.
    offer(ACT_PENG, 0x07);
    driver().run_frames(1);
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "ActPlayerLastTime"), "15");
    // With the frame above this makes 720 frames, 12 s of the 15 s an offer gives.
    driver().run_frames(12 * 60 - 1);
    EXPECT_EQ(warnings(), 2);
}

TEST_F(Table, an_invalid_chair_leaves_the_turn_display_empty_and_starts_no_timer)
{
    deal_and_draw();
    // Taken while the turn's own timer runs. The count has to fall below it, so the call must
    // remove the old timer as well as start no new one.
    const std::size_t timers = TimeManager::Instance().timerCount();
    log().clear();
    // Chairs run from 0 to 3, so 4 is the first invalid one.
    m_table->setCurrentPlayer(4, 0, 0);
    const auto lines = log().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& line) { return line.find("setCurrentPlayer") != std::string::npos; }),
        1);
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(visible("TimeNode:TimePoint" + std::to_string(k)));
    EXPECT_LT(TimeManager::Instance().timerCount(), timers);
}

TEST_F(Table, a_record_of_the_wrong_length_is_ignored_with_one_log_line)
{
    deal_and_draw();
    uint8_t short_out[2] = { 0, 0 };
    log().clear();
    // The message still counts as handled: the handler returns true and leaves the discard row and
    // the hand as they were.
    EXPECT_TRUE(m_table->OnEventGameMessage(SUB_S_OUT_CARD, short_out, sizeof(short_out)));
    // The base names the handler, then the handler refuses the record.
    ASSERT_EQ(log().lines().size(), 2u);
    EXPECT_EQ(log().lines()[0], "KQMJGameScence::OnSubOutCard");
    EXPECT_TRUE(self()->getOutCards().empty());
    EXPECT_EQ(self()->getHandCount(), 14);
}

// Turns on the automatic hu and the automatic play in place of the default waiting-card hint.
class AutoTable : public Table {
protected:
    unsigned int rules() const override { return bit(1) | bit(3); }
};

TEST_F(AutoTable, automatic_hu_fires_after_two_seconds_and_automatic_play_at_the_turn_time)
{
    deal_and_draw();
    offer(ACT_HU, 0x29);
    // The hu will be sent without the player, so no buttons are shown for it.
    EXPECT_FALSE(visible("SelfActionNode"));
    driver().run_frames(119);
    // Asking for the sent requests ticks the scheduler with zero time, so these checks do not
    // disturb the frame count: 119 frames send nothing, the 120th completes 2 s.
    EXPECT_TRUE(sent().empty());
    driver().run_frames(1);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, SUB_C_OPERATE_CARD);
    EXPECT_EQ(+as<OperateCardRequest>(sent()[0]).operateCode, ACT_HU);

    clear_sent();
    draw(0, 0x33);
    // The new draw starts a full 30 s turn, and the play is due exactly at frame 1800.
    driver().run_frames(30 * 60 - 1);
    EXPECT_TRUE(sent().empty());
    driver().run_frames(1);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, SUB_C_OUT_CARD);
    // The automatic play throws the card just drawn.
    EXPECT_EQ(+as<CMD_C_OutCard>(sent()[0]).cardData, 0x33);
}

TEST_F(AutoTable, a_discard_sent_by_hand_removes_the_automatic_play)
{
    deal_and_draw();
    // No discard message is fed back afterwards, so sending the request must itself remove the
    // pending play.
    m_table->SendOutCard(self()->handCardNodes()[0]);
    ASSERT_EQ(sent().size(), 1u);
    // This runs past the 30 s turn, when a play left pending would have sent a second discard.
    driver().run_for(31.0f);
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(Table, the_small_hu_phase_lays_the_declared_cards_open_for_seven_seconds)
{
    deal({ 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x03, 0x03, 0x03, 0x04, 0x04, 0x04, 0x05 }, 1);
    EXPECT_EQ(m_table->getGameState(), KQMJGameScence::KQMJ_STATE_XIAO_HU);
    offer(ACT_XIAO_HU, 0);
    EXPECT_TRUE(visible("SelfActionNode:KQMJButton_XiaoHuAction"));
    // The mark on the pass button is what the small-hu offer leaves behind; a pass during it goes
    // out as a small-hu refusal.
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget("KQMJButton_GuoAction"), "IsXiaoHu"), "XiaoHu");
    m_table->KQMJButton_XiaoHuAction(
        widget("KQMJButton_XiaoHuAction"), WidgetFun::getUserInfo(widget("KQMJButton_XiaoHuAction")));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, SUB_C_XIAO_HU);
    EXPECT_EQ(+as<CMD_C_XiaoHu>(sent()[0]).action, ACT_XIAO_HU);

    // Chair 2 declares: its face-down hand lies open, then goes back after 7.0 s.
    CMD_S_XiaoHu xiaohu {};
    xiaohu.chair = 2;
    xiaohu.xiaoHuRight = 0x4000;
    xiaohu.cardCount = 13;
    const uint8_t cards[13] = { 0x11, 0x11, 0x11, 0x12, 0x12, 0x12, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27 };
    std::copy(std::begin(cards), std::end(cards), xiaohu.cards);
    feed(SUB_S_XIAO_HU, xiaohu);
    // The hand was drawn face down, so an open face can only come from the declaration.
    EXPECT_TRUE(shows(seat(2)->handCardNodes()[0], face("mingmah", 0x11)));
    // The hand stays open through frame 419 and is turned back at frame 420, which is 7 s.
    driver().run_frames(7 * 60 - 1);
    EXPECT_TRUE(shows(seat(2)->handCardNodes()[0], face("mingmah", 0x11)));
    driver().run_frames(1);
    EXPECT_FALSE(shows(seat(2)->handCardNodes()[0], face("mingmah", 0x11)));
    expect_clean_log();
}

TEST_F(Table, a_cs_gang_reveal_offers_hu_then_its_discard_fills_the_row)
{
    deal_and_draw();
    CMD_S_SendCard_CSGang reveal {};
    reveal.card1 = 0x29;
    reveal.card2 = 0x05;
    reveal.actionMask = ACT_HU;
    reveal.chair = 0;
    feed(SUB_S_SEND_CARD_CSGANG, reveal);
    // The draw left 54 cards, and the reveal takes two at once.
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "LastCardCout"), "52");
    // The state leaves PLAYING while the two cards are shown and returns to it with the discard
    // message below.
    EXPECT_EQ(m_table->getGameState(), KQMJGameScence::KQMJ_STATE_FREE);
    EXPECT_TRUE(visible("Player0:CSGangCardBg"));
    EXPECT_TRUE(shows(widget("Player0:CSGangCard1"), face("handmah", 0x29)));
    EXPECT_TRUE(visible("SelfActionNode:KQMJButton_HuAction"));
    // No card can be picked while the two cards are shown.
    engine::Node* card = self()->handCardNodes()[0];
    EXPECT_FALSE(m_table->onTableTouchBegan(card->convert_to_world_space({ 10, 10 })));

    // Passing the hu comes first; the two cards then go to the discard row by a message of their
    // own.
    m_table->KQMJButton_GuoAction(
        widget("KQMJButton_GuoAction"), WidgetFun::getUserInfo(widget("KQMJButton_GuoAction")));
    feed(SUB_S_OUT_CARD_CSGANG, CMD_S_OutCard_CSGang { 0, 0x29, 0x05 });
    EXPECT_EQ(m_table->getGameState(), KQMJGameScence::KQMJ_STATE_PLAYING);
    ASSERT_EQ(self()->getOutCards().size(), 2u);
    // The cards enter the row in the order of the record, so the second one is last.
    EXPECT_EQ(self()->getOutCards()[1].nCardDarw, 0x05);
}

TEST_F(Table, a_cs_gang_by_the_local_player_greys_the_hand_until_the_next_reset)
{
    deal_and_draw();
    // Operator and provider are both chair 0: the gang is made from the player's own hand.
    feed(SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 0, 0, ACT_CS_GANG, 0x07 });
    EXPECT_TRUE(self()->getHasCSGang());
    // The draw comes after the gang, so the check below also covers a card that joins the hand
    // once it is locked.
    draw(0, 0x31);
    for (engine::Node* node : self()->handCardNodes())
        EXPECT_EQ(node->color(), (engine::Color3B { 128, 128, 128 }));
    engine::Node* card = self()->handCardNodes()[0];
    EXPECT_FALSE(m_table->onTableTouchBegan(card->convert_to_world_space({ 10, 10 })));
    // The refused touch must not leave a card picked up either.
    EXPECT_EQ(m_table->getTouchedCard(), nullptr);
    // The lock lasts until the table is reset; without this it would carry over to the next hand.
    m_table->defaultState();
    EXPECT_FALSE(self()->getHasCSGang());
}

TEST_F(Table, the_sea_bottom_choice_answers_with_sub_ten)
{
    deal_and_draw();
    feed(SUB_S_USE_HAIDI, CMD_S_UseHaiDi { 0 });
    EXPECT_TRUE(visible("GameHaiDiNode"));
    // The handler is called without a node or user info, so the answer must not depend on either.
    m_table->Button_HaiDiYao(nullptr, nullptr);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, SUB_C_USE_HAIDI);
    EXPECT_EQ(+as<CMD_C_UseHaiDi>(sent()[0]).take, 1u);
    EXPECT_FALSE(visible("GameHaiDiNode"));
    // Now chair 2 is asked, so the local player must not see the choice.
    feed(SUB_S_USE_HAIDI, CMD_S_UseHaiDi { 2 });
    EXPECT_FALSE(visible("GameHaiDiNode"));
}

TEST_F(Table, trustee_marks_the_seat_and_the_local_cancel_sends_sub_four)
{
    deal_and_draw();
    // The record turns trustee on for chair 0, which marks the seat and also opens the local
    // player's own notice.
    feed(SUB_S_TRUSTEE, CMD_S_Trustee { 1, 0 });
    EXPECT_TRUE(visible("Player0:TuoGuanImagic"));
    EXPECT_TRUE(visible("TuoGuanStateNode"));
    m_table->Button_QuXiaoTuoGuan(nullptr, nullptr);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, SUB_C_TRUSTEE);
    // Zero asks the server to end the trustee state.
    EXPECT_EQ(+as<CMD_C_Trustee>(sent()[0]).trustee, 0);
}

TEST_F(Table, a_win_on_a_discard_shows_the_winner_and_takes_the_card_back)
{
    deal_and_draw();
    discard(0, 0x29);
    // Chair 2 wins on the 0x29 that chair 0 discarded.
    feed(SUB_S_CHI_HU, CMD_S_ChiHu { 2, 0, 0x29, {} });
    EXPECT_TRUE(self()->getOutCards().empty());
    EXPECT_EQ(seat(2)->getChiHuCard(), 0x29);
    EXPECT_TRUE(visible("Player2:ReadyState"));
    // The winning card is added face up at the end of the winner's hand.
    EXPECT_TRUE(shows(seat(2)->handCardNodes().back(), face("mingmah", 0x29)));
}

TEST_F(Table, the_undrawn_wall_is_laid_out_in_rows_of_seven_under_rule_thirteen)
{
    // The rule is set on the finished table, so this one test needs no fixture class of its own.
    m_table->setOptionRule(bit(13));
    CMD_S_GameEnd_LastCard last {};
    // Nine cards fill one row of seven and leave two for a second row.
    last.count = 9;
    for (int i = 0; i < 9; ++i)
        last.cards[i] = static_cast<uint8_t>(0x01 + i);
    feed(SUB_S_GAME_END_LAST_CARD, last);
    EXPECT_TRUE(visible("PlaneGameEndLastCard"));
    engine::Node* rows = widget("GameEndLastCardNode");
    ASSERT_EQ(rows->children_count(), 2u);
    EXPECT_EQ(rows->get_children()[0]->position_y(), 160.0f);
    // Each further row lies 50 lower.
    EXPECT_EQ(rows->get_children()[1]->position_y(), 110.0f);
    // Slots count from 0, so this is the ninth card, 0x01 + 8 = 0x09, whose file number is 19.
    engine::Node* second = WidgetFun::getChildWidget(rows->get_children()[1], "KQMJ_ChiCard1");
    EXPECT_TRUE(second->is_visible());
    EXPECT_TRUE(shows(second, "mingmah_19.png"));
    // A slot with no card left for it must be hidden.
    EXPECT_FALSE(WidgetFun::getChildWidget(rows->get_children()[1], "KQMJ_ChiCard2")->is_visible());
}

// A running hand as the server would restore it, built from the same steps the table saw.
CMD_S_StatusPlay running_hand()
{
    // Fields not set below stay zero, so the record carries no offer.
    CMD_S_StatusPlay play {};
    play.bankerChair = 0;
    play.currentChair = 3;
    play.leftCardCount = 50;
    play.outCardChair = 2;
    play.outCard = 0x18;
    // Rows shorter than three are padded with zeros, which are copied too; the counts say how many
    // entries are real.
    const uint8_t discards[4][3] = { { 0x29, 0x31 }, { 0x16 }, { 0x18 }, {} };
    const uint8_t counts[4] = { 2, 1, 1, 0 };
    for (int c = 0; c < 4; ++c) {
        play.discardCount[c] = counts[c];
        std::copy(discards[c], discards[c] + 3, play.discardCards[c]);
    }
    play.weaveCount[1] = 1;
    play.weaves[1][0] = CMD_WeaveItem { ACT_PENG, 0x07, 1, 0 };
    // These are not the cards the local player holds at the end of the played hand, so the restore
    // test compares only their number.
    const uint8_t hand[13] = { 0x01, 0x02, 0x03, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x29, 0x35, 0x33, 0x34 };
    play.handCount = 13;
    std::copy(std::begin(hand), std::end(hand), play.handCards);
    return play;
}

TEST_F(Table, a_restored_hand_looks_like_the_hand_played_up_to_that_point)
{
    // Played: the table follows the hand message by message.
    deal({ 0x01, 0x02, 0x03, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x29, 0x35 }, 0, 55);
    draw(0, 0x31);
    discard(0, 0x29);
    draw(3, 0x01);
    discard(3, 0x16);
    draw(2, 0x01);
    discard(2, 0x07);
    // Chair 1 takes the 0x07 of chair 2, which therefore leaves chair 2's discard row empty.
    feed(SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 1, 2, ACT_PENG, 0x07 });
    discard(1, 0x18);
    // The other seats as they were drawn, face down, with their discard rows.
    std::vector<std::vector<std::string>> played;
    std::vector<std::size_t> played_discards;
    // Chair 0 is left out, since its restored cards differ from the played ones.
    for (int chair = 1; chair < 4; ++chair) {
        played.push_back(hand_faces(seat(chair)));
        played_discards.push_back(seat(chair)->getOutCards().size());
    }

    CMD_S_StatusPlay play = running_hand();
    play.discardCount[1] = 1, play.discardCards[1][0] = 0x18; // chair 1 discarded 0x18 after its peng
    play.discardCount[2] = 0; // its 0x07 went into the peng
    play.discardCount[3] = 1, play.discardCards[3][0] = 0x16;
    // Only the 0x29 was discarded in play; the 0x31 still in the array is beyond the count and
    // must not be shown.
    play.discardCount[0] = 1;
    // The last field becomes 2 because chair 2 provided the card in this hand.
    play.weaves[1][0] = CMD_WeaveItem { ACT_PENG, 0x07, 1, 2 };
    // A valid chair here would be given a hidden drawn card, as the next test shows, and its hand
    // would no longer match the played one.
    play.currentChair = KQMJ::INVALID_CHAIR;
    play.outCardChair = 1;
    ASSERT_TRUE(m_table->OnEventSceneMessage(GS_MJ_PLAY, false, &play, sizeof(play)));
    EXPECT_EQ(m_table->getGameState(), KQMJGameScence::KQMJ_STATE_PLAYING);
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "LastCardCout"), "50");
    for (int chair = 1; chair < 4; ++chair) {
        EXPECT_EQ(hand_faces(seat(chair)), played[chair - 1]) << "chair " << chair;
        EXPECT_EQ(seat(chair)->getOutCards().size(), played_discards[chair - 1]) << "chair " << chair;
    }
    EXPECT_EQ(seat(1)->getWeaveCount(), 1);
    EXPECT_EQ(self()->getHandCount(), 13);
    EXPECT_TRUE(visible("Player0:Zhuang"));
    // currentChair 0xFFFF with no offer: the turn display stays empty.
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(visible("TimeNode:TimePoint" + std::to_string(k)));
    expect_clean_log();
}

TEST_F(Table, a_restore_with_another_seat_to_play_gives_it_a_hidden_drawn_card)
{
    CMD_S_StatusPlay play = running_hand();
    // The second play status takes the same record and restores it in the same way.
    ASSERT_TRUE(m_table->OnEventSceneMessage(GS_MJ_PLAY_ALT, false, &play, sizeof(play)));
    // Chair 3 has the turn, so it holds 13 cards and the one drawn.
    EXPECT_EQ(seat(3)->getHandCount(), 14);
    // The restored peng accounts for three of chair 1's 13 cards.
    EXPECT_EQ(seat(1)->getHandCount(), 10);
    EXPECT_EQ(seat(1)->handCardNodes().size(), 10u);
    EXPECT_TRUE(visible("TimeNode:TimePoint1"));
    EXPECT_EQ(self()->getOutCards().size(), 2u);
}

} // namespace

namespace {

TEST_F(Table, the_dice_show_both_throws_and_the_second_marks_the_banker)
{
    deal_and_draw();
    // The deal has already marked the banker, so the mark is taken off to show that the second
    // throw sets it.
    WidgetFun::setVisible(m_table.get(), "Player0:Zhuang", false);
    const std::string dice = WidgetFun::getWidgetUserInfo(widget("SaiZiNode"), "Imagic");
    // Each byte is one die. The high half 0x0106 is the first throw, 1 and 6; the low half 0x0305
    // is the second, 3 and 5.
    m_table->showSaiZi(0x01060305);
    EXPECT_TRUE(shows(widget("SaiZi0"), dice + "1.png")) << image_of(widget("SaiZi0"));
    EXPECT_TRUE(shows(widget("SaiZi1"), dice + "6.png"));
    // The second throw waits on the node as decimal text, 773 for 0x0305, until the action below
    // asks for it.
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget("SaiZiNode"), "NextValue"), std::to_string(0x0305));
    EXPECT_FALSE(visible("Player0:Zhuang"));
    // The dice node's scripted action calls this name when the first throw has rolled.
    WidgetManager::Instance().callReleaseCB(
        "KQMJButtonAction_ShowNext", widget("SaiZiNode"), WidgetFun::getUserInfo(widget("SaiZiNode")));
    EXPECT_TRUE(shows(widget("SaiZi0"), dice + "3.png"));
    EXPECT_TRUE(shows(widget("SaiZi1"), dice + "5.png"));
    EXPECT_TRUE(visible("Player0:Zhuang"));
    expect_clean_log();
}

} // namespace
