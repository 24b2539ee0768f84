/*
 * Turns the player's create, join and dismiss input into private-room messages. A create call or a
 * completed join number first starts a connection and notes the pending action;
 * OnSocketSubPrivateInfo later sends the matching request and clears that action. Create data
 * waits in its own member, while a join is read back from the pad text. The pad handlers share a
 * digit count and a terminated string, which must change together, followed by a redraw.
 */
#include "GameLib/Game/Game/KQPrivateScenceBase.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/GameManagerBase.h"
#include "GameLib/Game/Game/GameScencePrompt.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Kernel/kernel/server/CMD_GameServer.h"
#include "GameLib/Kernel/kernel/server/IServerItem.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"

#include <string>

KQPrivateScenceBase::KQPrivateScenceBase()
{
    // The server item is given a plain pointer to this screen, so it has to exist first; the
    // destructor takes the pointer back so that none is left to a destroyed screen.
    if (IServerItem* pItem = IServerItem::get())
        pItem->SetServerPrivateSink(this);
    else
        FV_ASSERT_FAILED("the private-room screen is made before the server item");
}

KQPrivateScenceBase::~KQPrivateScenceBase()
{
    if (IServerItem* pItem = IServerItem::get())
        pItem->SetServerPrivateSink(nullptr);
}

void KQPrivateScenceBase::ConnectAndCreatePrivateByKindID(int iKindID, const CMD_GR_Create_Private& kNetInfo)
{
    if (GameManagerBase* pManager = GameManagerBase::pInstanceBase())
        pManager->connectGameServerByKindID(static_cast<std::uint16_t>(iKindID), GAME_GENRE_PRIVATE);
    // Only one request can wait: a second create call replaces the data of the first, and a later
    // join replaces the action.
    m_kCreatePrivateNet = kNetInfo;
    m_eLinkAction = Type_Create;
}

void KQPrivateScenceBase::ConnectAndCreatePrivateByServerID(int iServerID, const CMD_GR_Create_Private& kNetInfo)
{
    if (GameManagerBase* pManager = GameManagerBase::pInstanceBase())
        pManager->connectGameServerByServerID(iServerID);
    m_kCreatePrivateNet = kNetInfo;
    m_eLinkAction = Type_Create;
}

void KQPrivateScenceBase::OnSocketSubPrivateInfo(CMD_GR_Private_Info* pNetInfo)
{
    // A null packet leaves the previous information in place, yet the pending request below is
    // still handled.
    if (pNetInfo)
        m_kPrivateInfo = *pNetInfo;
    IServerItem* pItem = IServerItem::get();
    if (pItem && m_eLinkAction == Type_Create) {
        pItem->SendSocketData(MDM_GR_PRIVATE, SUB_GR_CREATE_PRIVATE, &m_kCreatePrivateNet, sizeof m_kCreatePrivateNet);
        m_kCreatePrivateNet = {};
    }
    if (pItem && m_eLinkAction == Type_Join) {
        // The number is parsed from the pad at this moment, so the digits must stay there after
        // the connection starts; onJoinNumComplete leaves them in place when it finds a room
        // server.
        CMD_GR_Join_Private kJoin { utility::parseInt(m_kJoinNumTxt) };
        pItem->SendSocketData(MDM_GR_PRIVATE, SUB_GR_JOIN_PRIVATE, &kJoin, sizeof kJoin);
    }
    // Cleared whatever was sent, so that another private information message does not repeat the
    // request.
    m_eLinkAction = Type_Null;
    if (GameManagerBase* pManager = GameManagerBase::pInstanceBase())
        UserInfo::Instance().setPrivateInGameServerID(pManager->getActServerID());
}

void KQPrivateScenceBase::OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* pNetInfo)
{
    if (pNetInfo)
        m_kPrivateRoomInfo = *pNetInfo;
}

void KQPrivateScenceBase::OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*)
{
    UserInfo::Instance().setPrivateInGameServerID(-1);
}

// --- Join pad ---------------------------------------------------------------------------------

void KQPrivateScenceBase::upJoinNumTxt()
{
    engine::Node* pPlane = WidgetFun::getChildWidget(this, "JoinRoomPlane");
    for (int i = 0; i < kJoinDigits; ++i) {
        // Boxes past the count get an empty text, which wipes digits left from before a delete or
        // reset.
        std::string kDigit = i < m_iJoinCout ? std::string(1, m_kJoinNumTxt[i]) : std::string();
        WidgetFun::setText(pPlane, "JoinTxt" + std::to_string(i), kDigit);
    }
}

void KQPrivateScenceBase::Button_JoinNum(engine::Node*, WidgetUserInfo* pUserInfo)
{
    std::string kValue = WidgetFun::getUserInfoValue(pUserInfo, "Idex");
    if (kValue.empty() || kValue == WidgetUserInfo::kNotFind) {
        FV_ASSERT_FAILED("Button_JoinNum");
        return;
    }
    // A full pad ignores further digits. This also keeps the terminator inside the array: the
    // sixth digit goes to index 5 and the terminator to index 6, the last element.
    if (m_iJoinCout >= kJoinDigits)
        return;
    m_kJoinNumTxt[m_iJoinCout++] = kValue[0];
    m_kJoinNumTxt[m_iJoinCout] = '\0';
    upJoinNumTxt();
    if (m_iJoinCout == kJoinDigits)
        onJoinNumComplete();
}

// Runs once the sixth digit is in. By the header's rule, 123456 names server 123456 / 10000 - 10 =
// 2. A join is left pending only if the manager knows that server and it is a private-room one;
// otherwise the player sees an error and the pad is emptied after a delay.
void KQPrivateScenceBase::onJoinNumComplete()
{
    m_iJoinRoomNum = utility::parseInt(m_kJoinNumTxt);
    int iServerID = PrivateRoomServerID(m_iJoinRoomNum);
    GameManagerBase* pManager = GameManagerBase::pInstanceBase();
    CGameServerItem* pServer = pManager ? pManager->SearchGameServer(iServerID) : nullptr;
    if (pServer && pServer->IsPrivateRoom()) {
        pManager->connectGameServerByServerID(iServerID);
        m_eLinkAction = Type_Join;
        return;
    }
    GameScencePrompt::ShowTopMsgByScript("JoinRoomNumError");
    clearJoinNumLater();
}

// The wrong number stays visible for kJoinErrorClearDelay, half a second, before it is wiped.
// While the pad is still full, Button_JoinNum drops new digits.
void KQPrivateScenceBase::clearJoinNumLater()
{
    TimeManager::Instance().addCerterTimeCB1<float>(
        [this](float fTime) {
            DelayToClearJoinNum(fTime);
            return false;
        },
        this, kJoinErrorClearDelay, kJoinErrorClearDelay, kJoinErrorClearDelay);
}

void KQPrivateScenceBase::Button_JoinNumDel(engine::Node*, WidgetUserInfo*)
{
    // The count drops first, so the terminator lands on the last digit: with three digits, index 2
    // is overwritten. An empty pad is only redrawn.
    if (m_iJoinCout > 0)
        m_kJoinNumTxt[--m_iJoinCout] = '\0';
    upJoinNumTxt();
}

void KQPrivateScenceBase::Button_JoinNumReset(engine::Node*, WidgetUserInfo*)
{
    m_iJoinCout = 0;
    m_kJoinNumTxt[0] = '\0';
    upJoinNumTxt();
}

void KQPrivateScenceBase::DelayToClearJoinNum(float)
{
    m_iJoinCout = 0;
    m_kJoinNumTxt[0] = '\0';
    upJoinNumTxt();
}

// --- Dismiss ----------------------------------------------------------------------------------

void KQPrivateScenceBase::sendPrivateAgain()
{
    CMD_GR_Again_Private kAgain {};
    if (IServerItem* pItem = IServerItem::get())
        pItem->SendSocketData(MDM_GR_PRIVATE, SUB_GR_PRIVATE_AGAIN, &kAgain, sizeof kAgain);
}

void KQPrivateScenceBase::sendDismissVote(bool bAgree)
{
    CMD_GR_Dismiss_Private kVote { static_cast<std::uint8_t>(bAgree ? 1 : 0) };
    if (IServerItem* pItem = IServerItem::get())
        pItem->SendSocketData(MDM_GR_PRIVATE, SUB_GR_PRIVATE_DISMISS, &kVote, sizeof kVote);
}

// Sends no vote itself; the votes leave through the two handlers below. The question's text
// depends on whether a hand has been counted and on the button's "Pop" value: "1" selects the
// general question even before the first hand.
void KQPrivateScenceBase::Button_DismissPrivate(engine::Node*, WidgetUserInfo* pUserInfo)
{
    // Before the first hand the owner leaves a room that has not cost anything yet.
    if (m_kPrivateRoomInfo.dwPlayCout == 0 && WidgetFun::getUserInfoValue(pUserInfo, "Pop") != "1") {
        sendPrivateAgain();
        GameScencePrompt::showDismissQuestion(this, ScriptData<std::string>("PrivateTxt0").Value());
        return;
    }
    GameScencePrompt::showDismissQuestion(this, ScriptData<std::string>("SureDismissPrivate").Value());
}

void KQPrivateScenceBase::Button_SureeDismissPrivate(engine::Node*, WidgetUserInfo*)
{
    sendDismissVote(true);
}

void KQPrivateScenceBase::Button_DismissPrivateNot(engine::Node*, WidgetUserInfo*)
{
    sendDismissVote(false);
}
