/*
 * Keeps the player's choices for a new private room and turns them into the create request. The
 * button handlers change the hand-count index, rule bits, base score and game type held in
 * members, and the check marks are updated along with most of these choices. Button_CreateRoom
 * then sends the index and the rules in the network command, while base score and game type travel
 * through SaveGlobalData. The join pad's digit handling is inherited from the base class.
 */
#include "Scene/KQPrivateScenceKQ.h"

#include "GameLib/Game/Game/SaveGlobalData.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"

#include <array>
#include <string>

namespace {

// The exclusive rule group and the check mark of each of its rules.
struct GroupRule {
    // Rule number, which is also the bit position. It can differ from the number in the button's
    // name: rule 4 belongs to "Button_GameRule3" and rule 18 to "Button_GameRule6".
    int iRule;
    const char* pButton;
};
constexpr std::array<GroupRule, 4> kBirdGroup { { { 4, "Button_GameRule3" }, { 5, "Button_GameRule4" },
    { 6, "Button_GameRule5" }, { 18, "Button_GameRule6" } } };

// n must be 0..31, as a shift by a negative count or by 32 and more is undefined; setGameRuleIdex
// checks this for numbers coming from the layout.
constexpr std::uint32_t bit(int n)
{
    return 1u << n;
}

} // namespace

bool KQPrivateScenceKQ::init()
{
    if (!Node::init())
        return false;
    WidgetScenceXMLparse(kLayoutFile, this);

    WidgetManager& kWidgets = WidgetManager::Instance();
    // Handlers declared in the base are registered through a base pointer, so that the object and
    // the member pointer name the same class.
    KQPrivateScenceBase* pBase = this;
    kWidgets.addButtonCB("Button_JoinRoom", pBase, &KQPrivateScenceBase::Button_JoinNumReset);
    kWidgets.addButtonCB("Button_JoinNum", pBase, &KQPrivateScenceBase::Button_JoinNum);
    kWidgets.addButtonCB("Button_JoinNumDel", pBase, &KQPrivateScenceBase::Button_JoinNumDel);
    kWidgets.addButtonCB("Button_JoinNumReset", pBase, &KQPrivateScenceBase::Button_JoinNumReset);
    kWidgets.addButtonCB("Button_Show_Create_Private", this, &KQPrivateScenceKQ::Button_Show_Create_Private);
    kWidgets.addButtonCB("Button_Show_Join_Private", this, &KQPrivateScenceKQ::Button_Show_Join_Private);
    kWidgets.addButtonCB("Button_CreateRoom", this, &KQPrivateScenceKQ::Button_CreateRoom);
    kWidgets.addButtonCB("Button_DismissPrivate", pBase, &KQPrivateScenceBase::Button_DismissPrivate);
    kWidgets.addButtonCB("Button_DismissPrivateNot", pBase, &KQPrivateScenceBase::Button_DismissPrivateNot);
    kWidgets.addButtonCB("Button_PrivateAgagin", this, &KQPrivateScenceKQ::Button_PrivateAgagin);
    kWidgets.addButtonCB("Button_GameCout0", this, &KQPrivateScenceKQ::Button_PrivatePlayCout);
    kWidgets.addButtonCB("Button_GameCout1", this, &KQPrivateScenceKQ::Button_PrivatePlayCout);
    // All seven buttons share one handler. The rule is taken from the button's user value "Idex",
    // not from the number in its name.
    for (int i = 0; i <= 6; ++i)
        kWidgets.addButtonCB("Button_GameRule" + std::to_string(i), this, &KQPrivateScenceKQ::ButtonGameRule);
    kWidgets.addButtonCB("Button_DiFen1", this, &KQPrivateScenceKQ::ButtonDiFen1);
    kWidgets.addButtonCB("Button_DiFen2", this, &KQPrivateScenceKQ::ButtonDiFen2);
    kWidgets.addButtonCB("Button_DiFen3", this, &KQPrivateScenceKQ::ButtonDiFen3);
    kWidgets.addButtonCB("Button_HidePrivate", this, &KQPrivateScenceKQ::Button_HidePrivate);

    WidgetFun::setChecked(this, "Button_DiFen1", true);
    m_dwDiFen = 1;
    m_dwGameType = 0;
    setPlayerCoutIdex(0);
    // The order matters: choosing 3 clears rule 1, so 1 has to follow it. From 0 the mask goes
    // 0x8, 0x88, 0x8A and, with rule 18, 0x4008A. With 1 before 3 it would end as 0x40088.
    setGameRuleIdex(3);
    setGameRuleIdex(7);
    setGameRuleIdex(1);
    setGameRuleIdex(18);
    return true;
}

void KQPrivateScenceKQ::hideAll()
{
    WidgetFun::setVisible(this, "CreateRoomPlane", false);
    WidgetFun::setVisible(this, "JoinRoomPlane", false);
}

// Closes at most one panel per key press, the create panel first, and returns false when neither
// is visible so that the caller can go on with the key.
bool KQPrivateScenceKQ::BackKey()
{
    for (const char* pPlane : { "CreateRoomPlane", "JoinRoomPlane" }) {
        if (WidgetFun::isWidgetVisble(this, pPlane)) {
            WidgetFun::setVisible(this, pPlane, false);
            return true;
        }
    }
    return false;
}

// Both marks are set from the same comparison, so ticking one unticks the other. The index is
// stored as given and later narrowed to eight bits for the network command.
void KQPrivateScenceKQ::setPlayerCoutIdex(int iIdex)
{
    WidgetFun::setChecked(this, "Button_GameCout0", iIdex == 0);
    WidgetFun::setChecked(this, "Button_GameCout1", iIdex == 1);
    m_iPlayCoutIdex = iIdex;
}

void KQPrivateScenceKQ::setGameRuleIdex(int iIdex)
{
    if (iIdex < 0 || iIdex >= 32)
        return;
    // The chosen rule's own bit is cleared too, so the toggle below always sets it: pressing 3
    // twice leaves 3 on. Choosing 2 from 0x4008A gives 0x40080 here and 0x40084 after the toggle.
    if (iIdex == 2 || iIdex == 3)
        m_dwPlayRule &= ~(bit(1) | bit(2) | bit(3));
    for (const GroupRule& kRule : kBirdGroup) {
        if (kRule.iRule != iIdex)
            continue;
        // Drops the other members of the group and moves the check mark. Choosing 5 from 0x4008A
        // clears bit 18, leaving 0x8A, and the toggle below makes it 0xAA.
        for (const GroupRule& kOther : kBirdGroup) {
            if (kOther.iRule != iIdex)
                m_dwPlayRule &= ~bit(kOther.iRule);
            WidgetFun::setChecked(this, kOther.pButton, kOther.iRule == iIdex);
        }
    }
    m_dwPlayRule ^= bit(iIdex);
    utility::log("!!!!!!!!!!! m_dwPlayRule = %d", static_cast<int>(m_dwPlayRule));
}

// Makes the base-score buttons exclusive: for 2, the marks of 1 and 3 are removed, the mark of 2
// is set and 2 is stored for the next created room.
void KQPrivateScenceKQ::SetDiFen(std::uint8_t nDiFen)
{
    for (int i = 1; i <= 3; ++i) {
        if (i != nDiFen)
            WidgetFun::setChecked(this, "Button_DiFen" + std::to_string(i), false);
    }
    WidgetFun::setChecked(this, "Button_DiFen" + std::to_string(nDiFen), true);
    m_dwDiFen = nDiFen;
}

void KQPrivateScenceKQ::ButtonDiFen1(engine::Node*, WidgetUserInfo*)
{
    SetDiFen(1);
}

void KQPrivateScenceKQ::ButtonDiFen2(engine::Node*, WidgetUserInfo*)
{
    SetDiFen(2);
}

void KQPrivateScenceKQ::ButtonDiFen3(engine::Node*, WidgetUserInfo*)
{
    SetDiFen(3);
}

void KQPrivateScenceKQ::ButtonDiFen5(engine::Node*, WidgetUserInfo*)
{
    SetDiFen(5);
}

void KQPrivateScenceKQ::ButtonDiFen10(engine::Node*, WidgetUserInfo*)
{
    SetDiFen(10);
}

void KQPrivateScenceKQ::ButtonDiFen20(engine::Node*, WidgetUserInfo*)
{
    SetDiFen(20);
}

void KQPrivateScenceKQ::ButtonGameType0(engine::Node*, WidgetUserInfo*)
{
    m_dwGameType = 0;
}

void KQPrivateScenceKQ::ButtonGameType1(engine::Node*, WidgetUserInfo*)
{
    m_dwGameType = 1;
}

void KQPrivateScenceKQ::Button_PrivatePlayCout(engine::Node*, WidgetUserInfo* pUserInfo)
{
    setPlayerCoutIdex(WidgetFun::getUserInfoInt(pUserInfo, "Idex"));
}

void KQPrivateScenceKQ::ButtonGameRule(engine::Node*, WidgetUserInfo* pUserInfo)
{
    setGameRuleIdex(WidgetFun::getUserInfoInt(pUserInfo, "Idex"));
}

void KQPrivateScenceKQ::Button_Show_Create_Private(engine::Node*, WidgetUserInfo*)
{
    UserInfo::Instance().reqAccountInfo(0);
    WidgetFun::setVisible(this, "CreateRoomPlane", true);
}

void KQPrivateScenceKQ::Button_Show_Join_Private(engine::Node*, WidgetUserInfo*)
{
    UserInfo::Instance().reqAccountInfo(0);
    WidgetFun::setVisible(this, "JoinRoomPlane", true);
    // Runs the same handler as the pad's reset button, with no sender and no user value, each time
    // the panel is opened this way.
    Button_JoinNumReset(nullptr, nullptr);
}

void KQPrivateScenceKQ::Button_CreateRoom(engine::Node*, WidgetUserInfo*)
{
    // Set with OR rather than through setGameRuleIdex, whose toggle would remove the bit at the
    // second create. The bit stays in the member: 0x4008A becomes 0x4108A and remains so.
    m_dwPlayRule |= PRIVATE_RULE_CREATED;
    CMD_GR_Create_Private kNet {};
    kNet.bPlayCoutIdex = static_cast<std::uint8_t>(m_iPlayCoutIdex);
    kNet.bGameRuleIdex = m_dwPlayRule;
    // Neither value is put into the command here, so both are stored globally before the
    // connection is started.
    SaveGlobalData::getInstance().m_dwDiFen = m_dwDiFen;
    SaveGlobalData::getInstance().m_dwGameType = m_dwGameType;
    ConnectAndCreatePrivateByKindID(kCreateKindID, kNet);
}

void KQPrivateScenceKQ::Button_PrivateAgagin(engine::Node*, WidgetUserInfo*)
{
    sendPrivateAgain();
}

void KQPrivateScenceKQ::Button_HidePrivate(engine::Node*, WidgetUserInfo*)
{
    hideAll();
}
