// The action row: which buttons an offer shows, in which order, what each one sends, the chi
// choice among runs and the rule bits 7 and 15.

#include "TableFixture.h"

#include "engine/nodes/ui/Button.h"

using namespace table_test;
using namespace KQMJ;

namespace {

// shown_buttons() reports names in this order whatever the mask, so the expected lists in the
// tests have to follow it too.
const char* const kButtons[]
    = { "KQMJButton_GuoAction", "KQMJButton_ChiAction", "KQMJButton_PengAction", "KQMJButton_GangAction",
          "KQMJButton_GangCS", "KQMJButton_HuAction", "KQMJButton_XiaoHuAction", "KQMJButton_BuAction" };

class ActionRow : public Table {
protected:
    std::vector<std::string> shown_buttons()
    {
        std::vector<std::string> shown;
        for (const char* name : kButtons) {
            if (visible(std::string("SelfActionNode:") + name))
                shown.push_back(name);
        }
        return shown;
    }
};

TEST_F(ActionRow, every_offer_shows_its_buttons_in_row_order_and_sends_its_request)
{
    // One offer and its answer: the mask offered, the buttons it should show, the one pressed, and
    // the code and card the request should carry.
    struct Case {
        uint32_t mask;
        std::vector<std::string> shown;
        const char* pressed;
        uint32_t code;
        uint8_t card;
    };
    // Peng, chi, hu and pass send card 0 although 0x07 was offered, while the three gang kinds
    // send the card itself. ACT_HU_ALT shows the ordinary hu button and is answered with ACT_HU.
    // That row presses the button's card picture, which must act like the button.
    const Case cases[] = {
        { ACT_PENG | ACT_HU, { "KQMJButton_GuoAction", "KQMJButton_PengAction", "KQMJButton_HuAction" },
            "KQMJButton_PengAction", ACT_PENG, 0 },
        { ACT_GANG | ACT_PENG, { "KQMJButton_GuoAction", "KQMJButton_PengAction", "KQMJButton_GangAction" },
            "KQMJButton_GangAction", ACT_GANG, 0x07 },
        { ACT_BU | ACT_GANG, { "KQMJButton_GuoAction", "KQMJButton_GangAction", "KQMJButton_BuAction" },
            "KQMJButton_BuAction", ACT_BU, 0x07 },
        { ACT_CS_GANG | ACT_BU, { "KQMJButton_GuoAction", "KQMJButton_GangCS", "KQMJButton_BuAction" },
            "KQMJButton_GangCS", ACT_CS_GANG, 0x07 },
        { ACT_HU_ALT, { "KQMJButton_GuoAction", "KQMJButton_HuAction" }, "KQMJButton_HuAction_Card", ACT_HU, 0 },
        { ACT_CHI_RIGHT, { "KQMJButton_GuoAction", "KQMJButton_ChiAction" }, "KQMJButton_ChiAction", ACT_CHI_RIGHT, 0 },
        { ACT_PENG, { "KQMJButton_GuoAction", "KQMJButton_PengAction" }, "KQMJButton_GuoAction", ACT_NULL, 0 },
    };
    // All cases run on one table, so each offer also has to undo the row left by the one before
    // it.
    deal_and_draw();
    for (const Case& c : cases) {
        // Without this the requests of earlier cases would be counted, and the check for exactly
        // one request would fail from the second case on.
        clear_sent();
        offer(c.mask, 0x07);
        EXPECT_EQ(shown_buttons(), c.shown) << std::hex << c.mask;
        // Shown buttons step along the row from its start.
        engine::Node* row = widget("SelfActionNode");
        const engine::Point start = utility::parsePoint(WidgetFun::getWidgetUserInfo(row, "StartPos"));
        const engine::Point add = utility::parsePoint(WidgetFun::getWidgetUserInfo(row, "AddPos"));
        // With three buttons the last one stands at StartPos + 2 * AddPos. A gap left for a button
        // that is not offered would push it further along.
        EXPECT_EQ(WidgetFun::getChildWidget(row, c.shown.back())->position(),
            start + add * static_cast<float>(c.shown.size() - 1));
        press(c.pressed);
        ASSERT_EQ(sent().size(), 1u) << std::hex << c.mask;
        EXPECT_EQ(sent()[0].sub, SUB_C_OPERATE_CARD);
        const auto request = as<OperateCardRequest>(sent()[0]);
        // The unary plus passes gtest a promoted value instead of the record's field, so a byte
        // prints as a number.
        EXPECT_EQ(+request.operateCode, c.code) << std::hex << c.mask;
        EXPECT_EQ(+request.operateCard, c.card) << std::hex << c.mask;
        EXPECT_EQ(+request.csGangIndex, 0);
        EXPECT_FALSE(visible("SelfActionNode"));
    }
    expect_clean_log();
}

TEST_F(ActionRow, card_pictures_show_the_offered_card_and_buttons_without_one_hide_it)
{
    deal_and_draw();
    offer(ACT_PENG | ACT_BU, 0x35);
    // Both actions are offered for the same card, but only the peng button shows its picture.
    EXPECT_TRUE(visible("KQMJButton_PengAction_Card"));
    EXPECT_FALSE(visible("KQMJButton_BuAction_Card"));
    EXPECT_FALSE(visible("KQMJButton_GuoAction_Card"));
}

TEST_F(ActionRow, a_chi_with_two_runs_opens_the_choice_and_a_row_sends_its_run)
{
    deal_and_draw();
    // For 0x15 the left run is 0x15 to 0x17 and the centre run 0x14 to 0x16.
    offer(ACT_CHI_LEFT | ACT_CHI_CENTER, 0x15);
    EXPECT_EQ(shown_buttons(), (std::vector<std::string> { "KQMJButton_GuoAction", "KQMJButton_ChiAction" }));
    press("KQMJButton_ChiAction");
    // Two runs need a choice first, so the press sends nothing. An offer with a single run, such
    // as ACT_CHI_RIGHT in the test of every offer, is sent at once.
    EXPECT_TRUE(sent().empty());
    ASSERT_TRUE(visible("ChiCardBg"));
    EXPECT_FALSE(visible("Chi_Card_Temp3"));
    // The cards are listed by button, not by value: the offered 0x15 stands in the middle slot of
    // either row.
    struct Row {
        const char* row;
        uint32_t bit;
        int cards[3];
    };
    for (const Row& r : { Row { "Chi_Card_Temp1", ACT_CHI_LEFT, { 0x16, 0x15, 0x17 } },
             Row { "Chi_Card_Temp2", ACT_CHI_CENTER, { 0x14, 0x15, 0x16 } } }) {
        engine::Node* row = widget(std::string("ChiCardBg:") + r.row);
        // The row keeps its run as the decimal text of the action bit, which is what a press on
        // one of its cards sends.
        EXPECT_EQ(WidgetFun::getWidgetUserInfo(row, "ChiIndex"), std::to_string(r.bit));
        for (int k = 0; k < 3; ++k) {
            auto* button = dynamic_cast<engine::ui::Button*>(
                WidgetFun::getChildWidget(row, "KQMJButton_ChiCard" + std::to_string(k)));
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->normal_file().ends_with(face("mingmah", r.cards[k])))
                << r.row << k << button->normal_file();
        }
    }
    // Both rows have a button of this name, so it is looked up inside the second row. The callback
    // gets that node and has to find the run from it; the name alone would not tell the rows
    // apart.
    engine::Node* choice = WidgetFun::getChildWidget(widget("ChiCardBg:Chi_Card_Temp2"), "KQMJButton_ChiCard0");
    WidgetManager::Instance().callReleaseCB("KQMJButton_ChiCard0", choice, WidgetFun::getUserInfo(choice));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(+as<OperateCardRequest>(sent()[0]).operateCode, ACT_CHI_CENTER);
    EXPECT_EQ(+as<OperateCardRequest>(sent()[0]).operateCard, 0);
}

TEST_F(ActionRow, three_runs_fill_all_three_rows_in_bit_order)
{
    deal_and_draw();
    offer(ACT_CHI_ANY, 0x15);
    press("KQMJButton_ChiAction_Card");
    EXPECT_TRUE(visible("ChiCardBg:Chi_Card_Temp3"));
    // The third row is filled only when all three run bits are set.
    EXPECT_EQ(WidgetFun::getWidgetUserInfo(widget("ChiCardBg:Chi_Card_Temp3"), "ChiIndex"), "4");
    EXPECT_EQ(WidgetFun::getWidgetSize(widget("ChiCardBg")),
        utility::parseSize(WidgetFun::getWidgetUserInfo(widget("ChiCardBg"), "ThreeSize")));
}

TEST_F(ActionRow, pass_on_a_small_hu_offer_refuses_it_through_sub_five)
{
    // The phase argument 1 starts the hand in the small-hu phase.
    deal({ 0x01, 0x01, 0x01, 0x02, 0x02, 0x02, 0x03, 0x03, 0x03, 0x04, 0x04, 0x04, 0x05 }, 1);
    offer(ACT_XIAO_HU, 0);
    press("KQMJButton_GuoAction");
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, SUB_C_XIAO_HU);
    // Action 0 is the refusal; accepting sends ACT_XIAO_HU through the same sub.
    EXPECT_EQ(+as<CMD_C_XiaoHu>(sent()[0]).action, 0u);
    EXPECT_FALSE(visible("SelfActionNode"));
    // The next plain offer's pass is a plain pass again.
    offer(ACT_PENG, 0x03);
    press("KQMJButton_GuoAction");
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(sent()[1].sub, SUB_C_OPERATE_CARD);
}

// The fixture passes rules() to the table when it creates it, so overriding it is enough to change
// the rules. The value replaces the default bit 9 and does not add to it.
class RuleSevenTable : public ActionRow {
protected:
    unsigned int rules() const override { return bit(7) | bit(15); }
};

TEST_F(RuleSevenTable, a_hu_offer_hides_pass_and_a_cs_gang_that_breaks_the_wait_is_not_offered)
{
    deal_and_draw();
    offer(ACT_PENG | ACT_HU, 0x07);
    EXPECT_EQ(shown_buttons(), (std::vector<std::string> { "KQMJButton_PengAction", "KQMJButton_HuAction" }));
    // This hand is far from waiting: rule 15 leaves the CS gang out, the bu stays.
    offer(ACT_CS_GANG | ACT_BU, 0x07);
    // Pass is back because this offer holds no hu; rule 7 takes it away only beside one.
    EXPECT_EQ(shown_buttons(), (std::vector<std::string> { "KQMJButton_GuoAction", "KQMJButton_BuAction" }));
}

} // namespace
