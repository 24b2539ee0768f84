// The seat views: hands, groups and discards laid out from the seat's markers, and the local
// player's finger picking and discarding a card (tap and drag).

#include "TableFixture.h"

#include "GameLib/Game/Game/KQMJ/KQMJSoundFun.h"
#include "GameLib/Game/Widget/SliderMenu.h"

using namespace table_test;
using namespace KQMJ;

namespace {

// Reads a spacing from the user info of the seat's own HandPosNode, so the layout tests compare
// against the numbers the scene file carries and keep passing when the layout is retuned.
engine::Point hand_step(engine::Node* seat_node, const char* key)
{
    return utility::parsePoint(WidgetFun::getWidgetUserInfo(WidgetFun::getChildWidget(seat_node, "HandPosNode"), key));
}

// A group stands for three cards, so with two groups 8 cards in hand make 14 and 7 make 13. Only
// the 8-card case may end on NewInAddPos; the 7-card case must keep the ordinary step up to its
// last card.
TEST_F(Table, a_fourteen_card_hand_draws_a_gap_before_its_last_card_and_thirteen_do_not)
{
    const CMD_WeaveItem weaves[2] = { { ACT_PENG, 0x05, 1, 1 }, { ACT_PENG, 0x06, 1, 2 } };
    const uint8_t cards[8] = { 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18 };
    engine::Node* seat_node = self()->getPlayerNode();
    const float step = hand_step(seat_node, "HandAddPos").x;
    const float gap = hand_step(seat_node, "NewInAddPos").x;
    struct Case {
        int count;
        float last_step;
    };
    // The same seat is laid out twice without a reset, so the second pass also shows that the
    // shorter hand leaves no node of the longer one: the node count must drop from 8 to 7.
    for (const Case& c : { Case { 8, gap }, Case { 7, step } }) {
        self()->showHandCard(weaves, 2, cards, c.count);
        const auto nodes = self()->handCardNodes();
        ASSERT_EQ(nodes.size(), static_cast<std::size_t>(c.count));
        // For 8 cards this is the distance between nodes 6 and 7, for 7 cards between nodes 5 and
        // 6. The streamed count tells which case failed.
        EXPECT_FLOAT_EQ(nodes[c.count - 1]->position_x() - nodes[c.count - 2]->position_x(), c.last_step) << c.count;
        EXPECT_FLOAT_EQ(nodes[1]->position_x() - nodes[0]->position_x(), step);
    }
}

// Face files are numbered by colour plus one, then value: 0x17 is mingmah_27 and 0x23 is
// mingmah_33. The chi kind says where the taken card ranks in its run, so with 0x17 CHI_RIGHT
// means 5-6-7, CHI_CENTER 6-7-8 and CHI_LEFT 7-8-9, yet Card1 shows 27 in all three.
TEST_F(Table, groups_show_their_cards_with_the_taken_chi_card_in_the_middle)
{
    struct Case {
        CMD_WeaveItem weave;
        std::vector<std::string> faces;
    };
    const Case cases[] = {
        { { ACT_CHI_RIGHT, 0x17, 1, 1 }, { "mingmah_25.png", "mingmah_27.png", "mingmah_26.png" } },
        { { ACT_CHI_LEFT, 0x17, 1, 1 }, { "mingmah_28.png", "mingmah_27.png", "mingmah_29.png" } },
        { { ACT_CHI_CENTER, 0x17, 1, 1 }, { "mingmah_26.png", "mingmah_27.png", "mingmah_28.png" } },
        // A concealed gang lies face down with its fourth card shown.
        { { ACT_GANG, 0x23, 0, 0 }, { "mingmah_00.png", "mingmah_00.png", "mingmah_00.png", "mingmah_33.png" } },
    };
    // Ten cards beside one group keep the total at 13. Their zero values don't matter here, as
    // only the group's faces are checked.
    const uint8_t cards[10] = {};
    for (const Case& c : cases) {
        self()->showHandCard(&c.weave, 1, cards, 10);
        // Each case must replace the group of the one before, since the first child is what gets
        // read here.
        engine::Node* group = WidgetFun::getChildWidget(self()->getPlayerNode(), "CardNode1")->get_children()[0];
        for (std::size_t k = 0; k < c.faces.size(); ++k)
            EXPECT_TRUE(shows(WidgetFun::getChildWidget(group, "Card" + std::to_string(k)), c.faces[k]))
                << c.weave.weaveKind << " card " << k << ": "
                << image_of(WidgetFun::getChildWidget(group, "Card" + std::to_string(k)));
    }
}

// Chair 2 takes 0x26 from chair 1 as a peng, then a chi, then gangs 0x26 with itself as provider.
// The gang must find the matching peng by its card and rewrite that entry, not append a third
// group.
TEST_F(Table, an_added_gang_turns_the_peng_into_a_gang_in_place)
{
    deal_and_draw();
    discard(0, 0x29);
    feed(SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 2, 1, ACT_PENG, 0x26 });
    // The chi comes between the two records so that the peng is no longer the last group; an
    // upgrade that simply changed the latest entry would fail on index 0.
    feed(SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 2, 1, ACT_CHI_LEFT, 0x11 });
    feed(SUB_S_OPERATE_RESULT, CMD_S_OperateResult { 2, 2, ACT_GANG, 0x26 });
    ASSERT_EQ(seat(2)->getWeaveCount(), 2);
    EXPECT_EQ(+seat(2)->getWeaves()[0].weaveKind, ACT_GANG);
    // The provider changes from chair 1, who gave the peng, to chair 2, who added the fourth card.
    EXPECT_EQ(+seat(2)->getWeaves()[0].provideChair, 2);
    // 13 - 3 * 2 = 7: the gang still counts as three cards, so upgrading the peng leaves the hand
    // count as two groups of three would.
    EXPECT_EQ(seat(2)->getHandCount(), 13 - 3 * 2);
}

// Rows hold ten cards. Index 9 is the tenth card, nine steps along the first row; index 10 goes
// back to the row's start moved by NextAddPos, and index 11 is one step along from there.
TEST_F(Table, the_eleventh_discard_starts_the_second_row)
{
    engine::Node* out_pos = WidgetFun::getChildWidget(self()->getPlayerNode(), "OutPosNode");
    const engine::Point next = utility::parsePoint(WidgetFun::getWidgetUserInfo(out_pos, "NextAddPos"));
    const engine::Point along = utility::parsePoint(WidgetFun::getWidgetUserInfo(out_pos, "OutAddPos"));
    // Keeps the nodes in the order of discarding, so the positions can be checked without relying
    // on the order of children in the scene.
    std::vector<engine::Node*> nodes;
    for (int n = 0; n < 12; ++n)
        nodes.push_back(self()->addHandOutCard(0x11));
    EXPECT_EQ(nodes[9]->position(), out_pos->position() + along * 9);
    EXPECT_EQ(nodes[10]->position(), out_pos->position() + next);
    EXPECT_EQ(nodes[11]->position(), out_pos->position() + next + along);
    EXPECT_EQ(self()->getLastOutCard(), nodes[11]);
}

// The first tap only selects and the second sends. Card nodes and hand values run parallel, so
// index 5 names the same card in both lists.
TEST_F(Table, a_tap_raises_a_card_and_a_second_tap_discards_it)
{
    deal_and_draw();
    engine::Node* card = self()->handCardNodes()[3];
    const uint8_t value = self()->getHandCards()[3];
    driver().tap(centre_of(card));
    EXPECT_EQ(card->position_y(), KQMJPlayer::kCardRaisedY);
    // Raising a card is purely local; nothing may reach the server before the confirming tap.
    EXPECT_TRUE(sent().empty());
    // Tapping another card lowers the first.
    engine::Node* other = self()->handCardNodes()[5];
    driver().tap(centre_of(other));
    EXPECT_EQ(card->position_y(), KQMJPlayer::kCardRestY);
    EXPECT_EQ(other->position_y(), KQMJPlayer::kCardRaisedY);
    driver().tap(centre_of(other));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, SUB_C_OUT_CARD);
    // The value can still be read from the hand at index 5 after sending, because the card stays
    // there until the server's record comes back.
    EXPECT_EQ(+as<CMD_C_OutCard>(sent()[0]).cardData, self()->getHandCards()[5]);
    EXPECT_NE(value, 0);
    // The hand changes only with the server's discard record.
    EXPECT_EQ(self()->getHandCount(), 14);
}

// The release height decides: 60 up is still a change of mind, 160 up is a discard. In both cases
// the node returns to its resting place, since a sent discard is only a request and the card is
// still in the hand.
TEST_F(Table, a_drag_above_the_line_discards_and_a_short_drag_puts_the_card_back)
{
    deal_and_draw();
    engine::Node* card = self()->handCardNodes()[0];
    const engine::Point rest = card->position();
    engine::Point at = centre_of(card);
    driver().touch_began(at);
    // The sideways 5 makes sure that the return restores both coordinates, not only the height.
    driver().touch_moved(at + engine::Point { 5, 60 });
    driver().touch_ended(at + engine::Point { 5, 60 });
    EXPECT_EQ(card->position(), rest);
    EXPECT_TRUE(sent().empty());

    at = centre_of(card);
    driver().touch_began(at);
    // The finger passes an intermediate point before going higher, so the card has to follow
    // several moves within one touch.
    driver().touch_moved(at + engine::Point { 0, 80 });
    driver().touch_moved(at + engine::Point { 0, 160 });
    driver().touch_ended(at + engine::Point { 0, 160 });
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(+as<CMD_C_OutCard>(sent()[0]).cardData, self()->getHandCards()[0]);
    EXPECT_EQ(card->position(), rest);
}

// Two separate blocks on picking are tried in turn: first an offer waiting for an answer, then
// another chair holding the turn. In both the tapped card must stay at its resting height.
TEST_F(Table, cards_cannot_be_picked_out_of_turn_or_while_an_offer_is_shown)
{
    deal_and_draw();
    engine::Node* card = self()->handCardNodes()[0];
    offer(ACT_PENG, 0x07);
    driver().tap(centre_of(card));
    EXPECT_EQ(card->position_y(), KQMJPlayer::kCardRestY);
    discard(0, 0x29);
    // Chair 1 draws, which makes it the one to act and takes the turn from the local player.
    draw(1, 0x01);
    // The nodes are fetched again because the hand has changed since the first lookup, and the old
    // pointer may no longer belong to it.
    card = self()->handCardNodes()[0];
    driver().tap(centre_of(card));
    EXPECT_EQ(card->position_y(), KQMJPlayer::kCardRestY);
    // Other kinds of message are tolerated, so the check only demands that the latest one is not a
    // discard.
    EXPECT_TRUE(sent().empty() || sent().back().sub != SUB_C_OUT_CARD);
}

TEST_F(Table, the_waiting_hint_lists_the_cards_that_complete_the_hand)
{
    // 0x01 0x02 0x03 / 0x13 0x14 0x15 / 0x22 0x23 0x24 / 0x07 0x07 / 0x28 0x29: waits on 0x27.
    deal({ 0x01, 0x02, 0x03, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x07, 0x07, 0x28, 0x29 });
    ASSERT_TRUE(visible("Player0:TingNode"));
    engine::Node* cards = widget("Player0:TingCardNode");
    // Stops the test before the first child is read from an empty row. More than one child is
    // allowed; the first must be the 0x27 face.
    ASSERT_GE(cards->children_count(), 1u);
    EXPECT_TRUE(shows(cards->get_children()[0], face("handmah", 0x27)));
}

// The local player sits at chair 0, so chair 2 is the opposite seat and its marks are Player2's.
// Each status replaces the last: ready must also clear the offline mark.
TEST_F(Table, seat_marks_follow_the_users_and_their_status)
{
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "Player2:Name"), "麻将高手");
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "Player0:GoldTxt"), "1000");
    set_status(2, US_OFFLINE);
    EXPECT_TRUE(visible("Player2:Offline"));
    set_status(2, US_READY);
    EXPECT_FALSE(visible("Player2:Offline"));
    EXPECT_TRUE(visible("Player2:ReadyState"));
    // A seated but unready local player gets the free-state node with the ready button; pressing
    // it must send exactly one ready and hide the node.
    set_status(0, US_SIT);
    EXPECT_TRUE(visible("FreeStateNode"));
    press("KQMJButton_Ready");
    EXPECT_EQ(ready_count(), 1);
    EXPECT_FALSE(visible("FreeStateNode"));
}

} // namespace

namespace {

// Kind 3 shows a picture and kind 2 plays a phrase. The phrase arrives as one string, sound path
// and text joined by a colon, and has to be split before either is used.
TEST_F(Table, talk_shows_an_emoticon_for_four_seconds_and_a_phrase_in_its_bubble)
{
    KQMJPlayer* talker = seat(2);
    talker->showTalkState(3, "GameKQMJ/Talk/EE5.png");
    EXPECT_TRUE(visible("Player2:BiaoQingNode"));
    EXPECT_TRUE(shows(widget("Player2:BiaoQingPic"), "GameKQMJ/Talk/EE5.png"));
    // Four seconds are 240 frames at 60 a second: still visible after 239, gone with the next one.
    driver().run_frames(4 * 60 - 1);
    EXPECT_TRUE(visible("Player2:BiaoQingNode"));
    driver().run_frames(1);
    EXPECT_FALSE(visible("Player2:BiaoQingNode"));

    m_audio.clear_events();
    talker->showTalkState(2, KQMJSoundFun::getDefineSound(1, 3) + ":" + "不要走，决战到天亮");
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "Player2:TalkTxt"), "不要走，决战到天亮");
    EXPECT_EQ(m_audio.played_effects(), std::vector<std::string> { "GameKQMJ/sound/putong/man/fix_msg_3.mp3" });
    // A phrase that does not split into exactly sound and text is left alone.
    m_audio.clear_events();
    talker->showTalkState(2, "a:b:c");
    EXPECT_TRUE(m_audio.played_effects().empty());
    EXPECT_EQ(WidgetFun::getText(m_table.get(), "Player2:TalkTxt"), "不要走，决战到天亮");
    expect_clean_log();
}

} // namespace

namespace {

// Sliders run from 0 to 100 while stored settings and engine volumes run from 0 to 1, so 0.4 shows
// as 40 and a slider at 25 stores 0.25.
TEST_F(Table, the_back_key_opens_the_settings_whose_sliders_set_and_store_the_volumes)
{
    EXPECT_TRUE(m_table->BackKey());
    EXPECT_TRUE(visible("GameSetPlane"));
    // Stored before the settings button is pressed, because that press is what loads the value
    // into the slider and the audio engine.
    engine::Settings::shared().set_float("SetBar1", 0.4f);
    press("KQMJ_Button_GameSet");
    auto* effects = dynamic_cast<SliderMenu*>(widget("SetBarSider1"));
    ASSERT_NE(effects, nullptr);
    EXPECT_FLOAT_EQ(effects->getValue(), 40.0f);
    // Returns -1 when no such call was recorded, a value no expected volume equals, so a missing
    // call fails the comparison instead of reading the back of an empty list.
    const auto last_volume = [this](engine::RecordingAudioEngine::Call call) {
        const auto events = m_audio.events_of(call);
        return events.empty() ? -1.0f : events.back().volume;
    };
    EXPECT_FLOAT_EQ(last_volume(engine::RecordingAudioEngine::Call::SetEffectsVolume), 0.4f);
    effects->setActValue(25.0f);
    // Runs the release handler by name, as a finger leaving the slider would; the checks below
    // look at what that handler applied and saved.
    WidgetManager::Instance().callReleaseCB("SetBarSider1", effects, WidgetFun::getUserInfo(effects));
    EXPECT_FLOAT_EQ(last_volume(engine::RecordingAudioEngine::Call::SetEffectsVolume), 0.25f);
    EXPECT_FLOAT_EQ(engine::Settings::shared().get_float("SetBar1"), 0.25f);
    // Leaving the table: the back key is not the table's any more.
    WidgetFun::setVisible(m_table.get(), "GameKQMJPlane", false);
    EXPECT_FALSE(m_table->BackKey());
}

} // namespace
