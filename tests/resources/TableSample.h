/*
 * Builds a fixed mid-hand picture on a loaded widget tree, with no game logic behind it.
 * deal_sample is the entry point: it passes each of the four views its tile lists through
 * lay_out_seat, then sets texts, visibility and the offer row on the same root. Positions, steps
 * and image prefixes come from the widgets' own user info, so a change of the layout moves the
 * sample with it. The widget tree holds the whole result; nothing is kept here.
 */
#pragma once
// A sample hand laid out on the loaded table the way the seat views lay out theirs: groups, then
// the hand from "HandPosNode" with its steps, the drawn card after the gap, discards from
// "OutPosNode" ten to a row. Rendered-screen tests draw it to show the pack's art in place.

#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "engine/nodes/Node.h"

#include <string>
#include <vector>

namespace table_pack {

// The high four bits plus one, then the low four bits, form the number in the file name: 0x35
// gives prefix + "45.png" and 0x01 gives prefix + "11.png". Zero or a negative card takes the
// "00.png" picture.
inline std::string card_file(const std::string& prefix, int card)
{
    return card > 0 ? prefix + std::to_string((card >> 4) + 1) + std::to_string(card & 0x0F) + ".png"
                    : prefix + "00.png";
}

inline engine::Point user_point(engine::Node* node, const char* key)
{
    return utility::parsePoint(WidgetFun::getWidgetUserInfo(node, key));
}

// The sizes matter as well as the codes: three per peng entry plus the hand count decides whether
// lay_out_seat sets the last card apart.
struct SeatSample {
    std::vector<int> peng; // centre cards of exposed three-card groups
    std::vector<int> hand; // hand cards; 0 draws the seat's own face-down image
    std::vector<int> discards;
};

// Lays one seat's sample out under "Player" + view.
inline void lay_out_seat(engine::Node* root, int view, const SeatSample& sample)
{
    // The seat is found first and the other nodes inside it, because all four seats use the same
    // child names.
    engine::Node* seat = WidgetFun::getChildWidget(root, "Player" + std::to_string(view));
    engine::Node* hand_node = WidgetFun::getChildWidget(seat, "CardNode1");
    engine::Node* out_node = WidgetFun::getChildWidget(seat, "CardNode2");
    engine::Node* hand_pos = WidgetFun::getChildWidget(seat, "HandPosNode");
    engine::Node* out_pos = WidgetFun::getChildWidget(seat, "OutPosNode");
    // std::stoi throws on text that does not start with a number, so AddOder must hold one. Its
    // sign decides whether later cards lie over or under earlier ones.
    const int step_z = std::stoi(WidgetFun::getWidgetUserInfo(hand_pos, "AddOder"));
    const engine::Point hand_add = user_point(hand_pos, "HandAddPos");
    const engine::Point weave_add = user_point(hand_pos, "WeaveAddPos");
    const engine::Point new_in_add = user_point(hand_pos, "NewInAddPos");
    // pos and z run on from the groups into the hand, so the hand starts where the last group
    // ended. Without groups the first card sits exactly on hand_pos.
    engine::Point pos = hand_pos->position();
    int z = 0;
    const std::string v = std::to_string(view);
    for (int card : sample.peng) {
        engine::Node* group = WidgetManager::Instance().createWidget("KQMJ_PENG_" + v, hand_node);
        group->set_local_z_order(z);
        group->set_position(pos);
        const std::string prefix = WidgetFun::getWidgetUserInfo(group, "Imagic");
        for (int k = 0; k < 3; ++k)
            WidgetFun::setImagic(group, "Card" + std::to_string(k), card_file(prefix, card), false);
        // A group takes the room of three cards, hence three steps at once.
        pos = pos + weave_add * 3;
        z += step_z;
    }
    // A group counts as three tiles, and 14 in all means one was just drawn. Seat 0 has 0 * 3 + 14
    // = 14 and gets the gap; seat 3 has 2 * 3 + 7 = 13 and does not.
    const bool has_new = sample.peng.size() * 3 + sample.hand.size() == 14;
    for (std::size_t j = 0; j < sample.hand.size(); ++j) {
        // A zero entry keeps the picture the widget was created with; only codes above zero
        // replace it.
        engine::Node* card = WidgetManager::Instance().createWidget("KQMJ_HAND_" + v, hand_node);
        card->set_tag(1);
        card->set_local_z_order(z);
        card->set_position(pos);
        if (sample.hand[j] > 0)
            WidgetFun::setImagic(card, card_file(WidgetFun::getWidgetUserInfo(card, "Imagic"), sample.hand[j]), false);
        // The step taken after card j places card j + 1. With 14 cards the special step is taken
        // at j = 12 and so moves card 13, the last one.
        pos = pos + (has_new && j + 2 == sample.hand.size() ? new_in_add : hand_add);
        z += step_z;
    }
    const int out_z = std::stoi(WidgetFun::getWidgetUserInfo(out_pos, "AddOder"));
    const engine::Point out_add = user_point(out_pos, "OutAddPos");
    const engine::Point next_add = user_point(out_pos, "NextAddPos");
    for (std::size_t n = 0; n < sample.discards.size(); ++n) {
        engine::Node* card = WidgetManager::Instance().createWidget("KQMJ_OUT_" + v, out_node);
        card->set_local_z_order(static_cast<int>(n) * out_z);
        // Place within the row: n = 11 gives 1, and next_add moves it to the second row. There is
        // no third row, so a list should stay within 20 discards.
        const float along = static_cast<float>(n < 10 ? n : n - 10);
        card->set_position(out_pos->position() + out_add * along + (n < 10 ? engine::Point {} : next_add));
        WidgetFun::setImagic(card, card_file(WidgetFun::getWidgetUserInfo(card, "Imagic"), sample.discards[n]), false);
    }
}

// Four seated players in the middle of a hand: the local player holds 14 cards and is offered
// peng and hu on 0x35.
inline void deal_sample(engine::Node* root)
{
    // lay_out_seat creates widgets and removes none, so deal the sample once per loaded table.
    lay_out_seat(root, 0,
        { {}, { 0x01, 0x02, 0x03, 0x07, 0x07, 0x13, 0x14, 0x15, 0x22, 0x23, 0x24, 0x29, 0x29, 0x35 },
            { 0x31, 0x19, 0x26, 0x04, 0x11, 0x28, 0x09, 0x16, 0x05, 0x33, 0x21, 0x18 } });
    // The parentheses make ten zeros; braces would make the two entries 10 and 0.
    lay_out_seat(root, 1, { { 0x16 }, std::vector<int>(10, 0), { 0x12, 0x27, 0x08, 0x34, 0x01, 0x25, 0x17 } });
    lay_out_seat(
        root, 2, { {}, std::vector<int>(13, 0), { 0x29, 0x03, 0x14, 0x32, 0x21, 0x06, 0x18, 0x36, 0x22, 0x11, 0x05 } });
    lay_out_seat(
        root, 3, { { 0x04, 0x28 }, std::vector<int>(7, 0), { 0x37, 0x15, 0x02, 0x23, 0x19, 0x07, 0x26, 0x13 } });
    const char* names[] = { "我自己", "东方不败", "麻将高手", "红中小王子" };
    const char* scores[] = { "1200", "980", "1010", "810" };
    for (int view = 0; view < 4; ++view) {
        const std::string seat = "Player" + std::to_string(view);
        WidgetFun::setText(root, seat + ":Name", std::string(names[view]));
        WidgetFun::setText(root, seat + ":GoldTxt", std::string(scores[view]));
    }
    WidgetFun::setVisible(root, "Player0:Zhuang", true);
    WidgetFun::setVisible(root, "Player2:FangZhu", true);
    WidgetFun::setVisible(root, "TimePoint0", true);
    WidgetFun::setText(root, "ActPlayerLastTime", std::string("12"));
    WidgetFun::setVisible(root, "LastCardNode", true);
    WidgetFun::setText(root, "LastCardCout", std::string("53"));
    WidgetFun::setText(root, "RoomID", std::string("386125"));
    WidgetFun::setText(root, "RoomNum", std::string("局数 3/8"));
    WidgetFun::setText(root, "ZhaMaShuNum", std::string("4"));
    WidgetFun::setText(root, "RoomGameRule0", std::string("红中麻将"));
    WidgetFun::setText(root, "RoomGameRule1", std::string("扎4鸟"));
    WidgetFun::setText(root, "RoomGameRule2", std::string("可抢杠胡"));
    WidgetFun::setVisible(root, "GoldRoomInfo", false);
    // The offer row for pass, peng and hu, placed as the action choices place it.
    engine::Node* row = WidgetFun::getChildWidget(root, "SelfActionNode");
    // pos advances only for the buttons listed below, so they stand in a row with no space kept
    // for other actions.
    engine::Point pos = user_point(row, "StartPos");
    const engine::Point add = user_point(row, "AddPos");
    const std::string front = WidgetFun::getWidgetUserInfo(row, "ImagicFront");
    for (const char* name : { "KQMJButton_GuoAction", "KQMJButton_PengAction", "KQMJButton_HuAction" }) {
        WidgetFun::setVisible(row, name, true);
        WidgetFun::setPos(row, name, pos);
        // The pass button gets no tile; the other two show the offered one, front + "45.png" for
        // 0x35.
        if (std::string(name) != "KQMJButton_GuoAction") {
            WidgetFun::setVisible(row, std::string(name) + "_Card", true);
            WidgetFun::setButtonImagic(row, std::string(name) + "_Card", card_file(front, 0x35), true);
        }
        pos = pos + add;
    }
    WidgetFun::setVisible(root, "SelfActionNode", true);
}

} // namespace table_pack
