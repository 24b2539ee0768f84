// The master panel: reachable only by an account whose right word carries the master bit; it
// lays every hand open, shows the wall's counts and sends the next-draw and bird choices.
#include "TableFixture.h"

#include "GameLib/Game/Game/UserInfo.h"

using namespace table_test;

namespace {

// A single bit, so a test can join it with other rights or take its complement to mean every right
// but this one.
constexpr unsigned int kMasterRight = 0x20000000u;

// Each test signs in with a right first, then feeds server messages or presses buttons and reads
// the widgets and sent requests. The right lives in the shared UserInfo, which TearDown deletes,
// so it does not carry over into the next test.
class MasterTable : public Table {
protected:
    void SetUp() override
    {
        Table::SetUp();
        // The signed-in player's data opens its profile link, which reads the deployment folder.
        engine::Files::shared().set_deployment_directory(std::string(KQ_SOURCE_DIR) + "/config");
    }

    void TearDown() override
    {
        // A timer owner: it goes before the fixture releases the timer manager.
        delete UserInfo::pInstance();
        Table::TearDown();
    }

    // The right is stored before the deal, so the hand already starts under it. A second call in
    // the same test deals again under the new right.
    void sign_in_with_right(unsigned int right)
    {
        UserInfo::Instance().setUserRight(right);
        deal_and_draw();
    }

    // The chair picks the suit by chair % 3: chair 1 holds 0x11 0x12 0x13 0x35, chair 2 starts at
    // 0x21, and chair 3 wraps round to 0x01. With four cards instead of a full hand, the count
    // alone shows whether the message was taken.
    std::vector<uint8_t> hands_of_four() const
    {
        std::vector<KQMJ::MasterHandCardInfo> hands;
        for (uint32_t chair = 0; chair < 4; ++chair) {
            const uint8_t suit = static_cast<uint8_t>(0x10 * (chair % 3));
            hands.push_back({ chair,
                { static_cast<uint8_t>(suit + 1), static_cast<uint8_t>(suit + 2), static_cast<uint8_t>(suit + 3),
                    0x35 } });
        }
        return KQMJ::EncodeMasterHandCard(hands);
    }

    bool feed_bytes(uint16_t sub, const std::vector<uint8_t>& bytes)
    {
        // The handler gets a writable buffer of its own, so the caller's bytes stay as they were.
        std::vector<uint8_t> copy = bytes;
        return m_table->OnEventGameMessage(sub, copy.data(), static_cast<int>(copy.size()));
    }

    // Finds a control by the index kept in its user info, counted from 0, not by its place among
    // the children; null when none carries it.
    engine::Node* card_control(int index) const
    {
        for (engine::Node* control : widget("MasterCardNode")->get_children()) {
            if (WidgetFun::getWidgetUserInfo(control, "MasterCardindex") == std::to_string(index))
                return control;
        }
        return nullptr;
    }

    // A press on a check box: the box flips first, then its handler runs.
    void toggle(const std::string& name)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        engine::Node* box = widget(name);
        ASSERT_NE(box, nullptr) << name;
        WidgetFun::setChecked(box, !WidgetFun::isChecked(box));
        press(name);
    }

    // The boxes are numbered from 1 and come back in ascending order, so comparing with one number
    // also proves the other five unchecked.
    std::vector<int> checked_birds() const
    {
        std::vector<int> boxes;
        for (int i = 1; i <= 6; ++i) {
            if (WidgetFun::isChecked(widget("MasterZhaNiao" + std::to_string(i))))
                boxes.push_back(i);
        }
        return boxes;
    }

    // Compares each card node's picture with the open picture of the hand byte at the same index,
    // so nodes and hand must be in the same order. An empty hand counts as not open; otherwise the
    // loop would pass without checking a card.
    static bool lies_open(KQMJPlayer* seat)
    {
        const std::vector<engine::Node*> cards = seat->handCardNodes();
        if (cards.empty())
            return false;
        for (std::size_t i = 0; i < cards.size(); ++i) {
            const std::string prefix = WidgetFun::getWidgetUserInfo(cards[i], "MingImagic");
            if (!shows(cards[i], KQMJPlayer::getCardImagicFile(prefix, seat->getHandCards()[i])))
                return false;
        }
        return true;
    }
};

TEST_F(MasterTable, without_the_master_bit_nothing_of_the_panel_is_reachable)
{
    // No right at all, then every right except the master bit: no other bit may open the panel.
    for (unsigned int right : { 0u, ~kMasterRight }) {
        SCOPED_TRACE(right);
        sign_in_with_right(right);
        EXPECT_FALSE(visible("Button_Master"));
        clear_sent();
        // A press on the hidden button by name, and forged hidden information.
        WidgetManager::Instance().callReleaseCB("Button_Master", widget("Button_Master"), nullptr);
        // The message still counts as handled; only its content is ignored, as the checks below
        // show.
        EXPECT_TRUE(feed_bytes(KQMJ::SUB_S_MASTER_HANDCARD, hands_of_four()));
        MasterLeftCard left {};
        left.leftCount[0] = 4;
        feed(KQMJ::SUB_S_MASTER_LEFTCARD, left);
        EXPECT_TRUE(sent().empty());
        // The panel must not even exist, which is stricter than being hidden.
        EXPECT_EQ(WidgetFun::getChildWidgetByName(m_table.get(), "GameMaterPlane"), nullptr);
        EXPECT_EQ(seat(1)->getHandCards()[0], 0) << "another seat's hand stays unknown";
        EXPECT_FALSE(lies_open(seat(1)));
    }
    expect_clean_log();
}

TEST_F(MasterTable, a_master_sees_every_hand_and_the_wall_and_chooses_the_next_draw)
{
    // The extra bit shows that the master bit is tested by itself, not the whole right word.
    sign_in_with_right(kMasterRight | 0x8u);
    ASSERT_TRUE(visible("Button_Master"));
    clear_sent();
    press("Button_Master");
    ASSERT_TRUE(visible("GameMaterPlane"));
    EXPECT_FALSE(visible("MasterCheakCard"));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, KQMJ::SUB_C_MASTER_REQUEST);
    EXPECT_TRUE(sent()[0].bytes.empty());

    // 34 controls, nine to a row, starting one row step below (0, 100).
    ASSERT_EQ(widget("MasterCardNode")->get_children().size(), 34u);
    const struct {
        int index;
        engine::Point pos;
        int card;
    } layout[] = { { 0, { 0, 32 }, 0x01 }, { 8, { 464, 32 }, 0x09 }, { 9, { 0, -36 }, 0x11 }, { 10, { 58, -36 }, 0x12 },
        { 33, { 348, -172 }, 0x37 } };
    // Index i sits at x = 58 * (i % 9), y = 32 - 68 * (i / 9), and its card is 0x10 * (i / 9) + i
    // % 9 + 1. Index 33 is row 3, column 6: (348, -172) and 0x37.
    for (const auto& expected : layout) {
        engine::Node* control = card_control(expected.index);
        ASSERT_NE(control, nullptr) << expected.index;
        EXPECT_EQ(control->position(), expected.pos) << expected.index;
        // The card is kept as decimal text, so 0x11 reads "17".
        EXPECT_EQ(WidgetFun::getWidgetUserInfo(control, "MasterCardData"), std::to_string(expected.card));
        EXPECT_FLOAT_EQ(control->scale_x(), 0.9f);
    }

    // The hands: a stream of three entries is not the table, four lay every other hand open.
    std::vector<uint8_t> three = KQMJ::EncodeMasterHandCard({ { 1, { 0x05 } }, { 2, { 0x06 } }, { 3, { 0x07 } } });
    feed_bytes(KQMJ::SUB_S_MASTER_HANDCARD, three);
    EXPECT_EQ(seat(1)->getHandCards()[0], 0);
    // Copied before the message, because the four hands include an entry for chair 0 that must not
    // replace the local one.
    const std::vector<uint8_t> own(self()->getHandCards(), self()->getHandCards() + self()->getHandCount());
    feed_bytes(KQMJ::SUB_S_MASTER_HANDCARD, hands_of_four());
    for (int chair = 1; chair < 4; ++chair) {
        SCOPED_TRACE(chair);
        const uint8_t suit = static_cast<uint8_t>(0x10 * (chair % 3));
        EXPECT_EQ(seat(chair)->getHandCount(), 4);
        EXPECT_EQ(seat(chair)->getHandCards()[0], suit + 1);
        EXPECT_EQ(seat(chair)->getHandCards()[3], 0x35);
        EXPECT_TRUE(lies_open(seat(chair)));
    }
    EXPECT_EQ(std::vector<uint8_t>(self()->getHandCards(), self()->getHandCards() + self()->getHandCount()), own)
        << "the local hand is the player's own";

    // The wall: counts, disabled when empty, and the server's current choice.
    MasterLeftCard left {};
    left.leftCount[0] = 0;
    // Counts go by control index, so index 4 is card 0x05.
    left.leftCount[4] = 3;
    left.checkCard = 0x15;
    feed(KQMJ::SUB_S_MASTER_LEFTCARD, left);
    EXPECT_EQ(WidgetFun::getText(card_control(4), "LeftNum"), "3");
    EXPECT_EQ(WidgetFun::getText(card_control(0), "LeftNum"), "0");
    auto* empty = dynamic_cast<engine::ui::Widget*>(card_control(0));
    auto* full = dynamic_cast<engine::ui::Widget*>(card_control(4));
    ASSERT_TRUE(empty && full);
    EXPECT_FALSE(empty->is_enabled());
    EXPECT_TRUE(full->is_enabled());
    EXPECT_TRUE(visible("MasterCheakCard"));
    // The tens digit in the picture's name is one above the card's high nibble: 0x15 shows 25, and
    // 0x05 further down shows 15.
    EXPECT_TRUE(shows(widget("MasterCheakCard"), "mingmah_25.png"));

    // Choosing the next card shows it and sends it.
    clear_sent();
    engine::Node* control = card_control(4);
    // The callback name does not say which card is meant, so the control and its user info are
    // passed along.
    WidgetManager::Instance().callReleaseCB("KQMJMasterCard", control, WidgetFun::getUserInfo(control));
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].sub, KQMJ::SUB_C_MASTER_CHECK_CARD);
    EXPECT_EQ(as<CMD_C_MasterCheckCard>(sent()[0]).cardData, 0x05);
    EXPECT_TRUE(shows(widget("MasterCheakCard"), "mingmah_15.png"));

    // Closing hides the panel and the other hands again.
    press("Button_MasterClose");
    EXPECT_FALSE(visible("GameMaterPlane"));
    EXPECT_FALSE(lies_open(seat(2)));
    EXPECT_TRUE(visible("Button_Master"));
    expect_clean_log();
}

TEST_F(MasterTable, the_bird_boxes_are_one_choice_and_none_checked_sends_255)
{
    sign_in_with_right(kMasterRight);
    press("Button_Master");
    clear_sent();
    // The steps build on each other: pressing 5 clears 3, and pressing 5 again unchecks it, which
    // leaves no box and sends MASTER_NO_BIRD.
    const struct {
        int box;
        uint8_t sent;
        std::vector<int> checked;
    } presses[] = { { 3, 3, { 3 } }, { 5, 5, { 5 } }, { 5, KQMJ::MASTER_NO_BIRD, {} }, { 1, 1, { 1 } } };
    for (const auto& step : presses) {
        toggle("MasterZhaNiao" + std::to_string(step.box));
        ASSERT_FALSE(sent().empty());
        EXPECT_EQ(sent().back().sub, KQMJ::SUB_C_MASTER_BIRD_COUNT);
        EXPECT_EQ(as<CMD_C_MasterBirdCount>(sent().back()).birdCount, step.sent) << step.box;
        EXPECT_EQ(checked_birds(), step.checked) << step.box;
    }
    // Closing keeps the choice; a new hand clears it.
    press("Button_MasterClose");
    EXPECT_EQ(checked_birds(), std::vector<int> { 1 });
    deal_and_draw();
    EXPECT_TRUE(checked_birds().empty());
}

TEST_F(MasterTable, hidden_information_outside_the_game_changes_nothing)
{
    // The master bit is set here, so only having left the game can hold the messages back.
    sign_in_with_right(kMasterRight);
    press("Button_Master");
    m_table->HideAll();
    EXPECT_FALSE(visible("GameMaterPlane"));
    feed_bytes(KQMJ::SUB_S_MASTER_HANDCARD, hands_of_four());
    MasterLeftCard left {};
    left.leftCount[2] = 4;
    feed(KQMJ::SUB_S_MASTER_LEFTCARD, left);
    EXPECT_EQ(seat(1)->getHandCards()[0], 0);
    EXPECT_EQ(WidgetFun::getText(card_control(2), "LeftNum"), "0");
    // Opening the panel already sent a request, which has to go before the check that this press
    // sends none.
    clear_sent();
    press("Button_Master");
    EXPECT_TRUE(sent().empty());
}

} // namespace
