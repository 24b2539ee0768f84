// Start-up, the table states and the turn of the mahjong table screen.
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/KQMJ/KQMJSoundFun.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Script/SoundFun.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Widget/MoveExTxtTime.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Kernel/kernel/server/IServerItem.h"
#include "GameLib/Kernel/kernel/user/IClientUserItem.h"
#include "GameLib/Kernel/kernel/user/UserDefine.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"

#include <ctime>

using namespace KQMJ;

KQMJGameScence* KQMJGameScence::create(int iGameType, unsigned int dwOptionRule)
{
    return engine::create_node<KQMJGameScence>(iGameType, dwOptionRule);
}

// Hands the base class a factory, so tables can be made through KQGameTable without naming this
// type. A failed creation is passed on as null, before any reference is taken.
void KQMJGameScence::registerGameTable()
{
    KQGameTable::registerFactory([](int iGameType, unsigned int dwOptionRule) -> KQGameTable* {
        KQMJGameScence* pTable = create(iGameType, dwOptionRule);
        if (!pTable)
            return nullptr;
        // The game manager's reference; it releases the table when it goes.
        pTable->retain();
        return pTable;
    });
}

uint32_t KQMJGameScence::selfUserID()
{
    return CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID;
}

KQMJGameScence::KQMJGameScence(int iGameType, unsigned int dwOptionRule)
    : GameBase(static_cast<unsigned int>(iGameType), dwOptionRule)
    , m_iGameType(iGameType)
{
}

KQMJGameScence::~KQMJGameScence()
{
    // The seats go with this object, before the base would walk its player list.
    clearInfo();
    // The turn timers were registered with a pointer to this object, so they must be cancelled
    // here; one that fired later would call into a destroyed table.
    remmoveAutoAction();
    removeWaringSound();
    removeRecordTimer();
    WidgetManager::Instance().DelBySecnce(this);
}

// Builds the table in a fixed order: layouts first, then seats on the widgets those layouts
// create, then callbacks and input. The other methods use the seats without null checks, so the
// table may be used only after this has returned true.
bool KQMJGameScence::init()
{
    if (!GameBase::init())
        return false;
    WidgetScenceXMLparse kScene("GameKQMJ/xml/GameScence.xml", this);
    ScriptXMLparse kValues("GameKQMJ/xml/ScriptValueStr.xml");
    // This node can be found only after the main layout above has been loaded; the rule-specific
    // layout is then hung under it.
    engine::Node* pTypeNode = WidgetFun::getChildWidget(this, "GameTypeScenceNode");
    if (pTypeNode) {
        if (isHZ()) {
            WidgetScenceXMLparse kLayout("GameKQMJ/xml/GameScence_HZ.xml", pTypeNode);
            WidgetScenceXMLparse kSet("GameKQMJ/xml/GameSetScence.xml", pTypeNode);
        } else if (isTHJ()) {
            WidgetScenceXMLparse kLayout("GameKQMJ/xml/GameScence_THJ.xml", pTypeNode);
            WidgetScenceXMLparse kSet("GameKQMJ/xml/GameSetScence.xml", pTypeNode);
        } else {
            WidgetScenceXMLparse kLayout("GameKQMJ/xml/GameScence_KQ.xml", pTypeNode);
        }
    }
    initTalkList();
    // The private room's widgets (room panel, dismiss vote, final summary) belong to the table.
    WidgetScenceXMLparse kPrivate("GameKQMJ/xml/KQGamePrivateScence.xml", this);
    initPrivate();
    // The index is a view position, not a chair: seat 0 is the local player whatever chair the
    // server gave. chairToView makes the translation.
    for (int i = 0; i < GAME_PLAYER; ++i) {
        engine::Node* pSeat = WidgetFun::getChildWidget(this, "Player" + std::to_string(i));
        if (!pSeat) {
            FV_ASSERT_FAILED("KQMJGameScence: no seat widget Player" + std::to_string(i));
            return false;
        }
        m_pPlayer[i] = std::make_unique<KQMJPlayer>(i, pSeat, this);
    }
    // A borrowed pointer; m_pPlayer keeps ownership. It is set before the network callbacks are
    // registered, as the seat lookups depend on it.
    m_pLocal = m_pPlayer[0].get();
    registerNetCB();
    initButton();
    initTouch();
    initSetButton();
    WidgetFun::setVisible(this, "UI_Outline", false);
    schedule(
        "getLocationTime", [this](float) { getLocationTime(); }, 1.0f);
    // The schedule first fires after its interval, so this call fills the clock at once.
    getLocationTime();
    return true;
}

// Prepares the table for a new visit. Seats are emptied and hidden first, and CreatePlayer shows
// each again when a user is put on it.
void KQMJGameScence::EnterScence()
{
    for (int i = 0; i < GAME_PLAYER; ++i) {
        m_pPlayer[i]->PlayerLeave();
        WidgetFun::setVisible(this, "Player" + std::to_string(i), false);
    }
    for (const char* kName : { "PrivateInfo", "PrivateEndPlane" }) {
        if (engine::Node* pNode = WidgetFun::getChildWidgetByName(this, kName))
            pNode->set_visible(false);
    }
    // Showing this plane is also what makes IsInGame true, and with it BackKey starts to respond.
    WidgetFun::setVisible(this, "GameKQMJPlane", true);
    WidgetFun::setVisible(this, "GoldRoomInfo", true);
    if (engine::Node* pNode = WidgetFun::getChildWidgetByName(this, "PlaneGameEndLastCard"))
        pNode->set_visible(false);
    defaultState();
    KQMJSoundFun::playBackMusic("csmj.mp3");
}

void KQMJGameScence::HideAll()
{
    WidgetFun::setVisible(this, "GameKQMJPlane", false);
    defaultPrivateState();
    defaultRecordState();
    defaultMaster(false);
    // A warning still pending from the last turn would otherwise sound after the table has been
    // hidden.
    removeWaringSound();
    // Done after the resets, so that an end panel whose tagged action is still running is visible
    // whatever they did to it.
    engine::Node* pEnd = WidgetFun::getChildWidgetByName(this, "PrivateEndPlane");
    if (pEnd && pEnd->has_running_action_with_tag(1))
        pEnd->set_visible(true);
}

// Returns the screen to the state between rounds: seats reset, the panels of single phases hidden,
// the permanent labels shown, and no automatic move left pending.
void KQMJGameScence::defaultState()
{
    m_pTouchCardNode = nullptr;
    for (auto& pPlayer : m_pPlayer) {
        pPlayer->defaultState();
        pPlayer->EndGame();
    }
    if (engine::Node* pSet = WidgetFun::getChildWidgetByName(this, "GameSetPlane"))
        pSet->set_visible(false);
    for (const char* kName : { "LastCardNode", "SaiZiNode", "SelfActionNode", "CSGangActionNode", "GameJieSuanNode",
             "FreeStateNode", "GameEndNiaoCardAni", "TuoGuanStateNode", "GameHaiDiNode" })
        WidgetFun::setVisible(this, kName, false);
    for (const char* kName : { "TimeNode", "ZhaMaShuNum", "BeiShuNum", "ZhaMaShuTxt", "BeiShuTxt" })
        WidgetFun::setVisible(this, kName, true);
    defaultPlayerActionState();
    defaultPrivateState();
    defaultRecordState();
    defaultMaster(true);
    remmoveAutoAction();
}

// Clears the turn display. setCurrentPlayer calls it before showing the next turn, so at most one
// direction is lit.
void KQMJGameScence::defaultPlayerActionState()
{
    engine::Node* pTimeNode = WidgetFun::getChildWidget(this, "TimeNode");
    for (int i = 0; i < 4; ++i)
        WidgetFun::setVisible(pTimeNode, "TimePoint" + std::to_string(i), false);
    engine::Node* pTime = WidgetFun::getChildWidget(this, "ActPlayerLastTime");
    if (pTime) {
        // The countdown action writes to this same text, so it has to stop before the 0 is set or
        // it could overwrite it.
        pTime->stop_all_actions();
        WidgetFun::setText(pTime, std::string("0"));
    }
}

// Turns a server chair into a view position relative to the local player. With the local player on
// chair 1 of four, chair 1 gives 0, chair 0 gives 1 and chair 2 gives (1 - 2 + 4) % 4 = 3. Adding
// GAME_PLAYER keeps the remainder from going negative. A bad chair gives -1.
int KQMJGameScence::chairToView(int iChair) const
{
    if (iChair < 0 || iChair >= GAME_PLAYER)
        return -1;
    // Until the local user is seated there is no chair to measure from, so each valid chair maps
    // to view 0. CreatePlayer guards against this before placing other users.
    if (!m_pLocal || !m_pLocal->getUserItem(false))
        return 0;
    return (m_pLocal->GetChairID() - iChair + GAME_PLAYER) % GAME_PLAYER;
}

// Null means a chair outside the table, and callers that take chairs from messages must test for
// it. The seat returned stays owned by the table.
KQMJPlayer* KQMJGameScence::getPlayerByChairID(int iChair)
{
    const int iView = chairToView(iChair);
    return iView < 0 ? nullptr : m_pPlayer[iView].get();
}

// Gives a user one of the fixed seat views instead of allocating a player. The local user is
// recognised by user ID and has to arrive before the others, because their views are worked out
// from the local chair.
GamePlayer* KQMJGameScence::CreatePlayer(IClientUserItem* pIClientUserItem)
{
    // The local player is the user signed in here, whatever item the server item keeps for it.
    const uint32_t dwSelfUserID = selfUserID();
    KQMJPlayer* pPlayer = nullptr;
    if (pIClientUserItem && pIClientUserItem->GetUserID() == dwSelfUserID) {
        pPlayer = m_pLocal;
    } else if (m_pLocal->getUserItem(false) && pIClientUserItem) {
        pPlayer = getPlayerByChairID(pIClientUserItem->GetChairID());
        // Another user whose chair maps to view 0 would replace the local player's item, so that
        // seat is refused and the fallback below is used.
        if (pPlayer == m_pLocal)
            pPlayer = nullptr;
    }
    if (!pPlayer) {
        // No seat view for that chair: the user is kept by a plain player the base frees.
        FV_ASSERT_FAILED("CreatePlayer: no seat for chair "
            + std::to_string(pIClientUserItem ? pIClientUserItem->GetChairID() : KQMJ::INVALID_CHAIR));
        return GameBase::CreatePlayer(pIClientUserItem);
    }
    pPlayer->setUserItem(pIClientUserItem);
    WidgetFun::setVisible(pPlayer->getPlayerNode(), true);
    return pPlayer;
}

// The fixed seats belong to m_pPlayer and are reused, so they are not passed to the base for
// freeing. Plain players made by the fallback in CreatePlayer are.
void KQMJGameScence::DeletePlayer(GamePlayer* pPlayer)
{
    for (auto& pSeat : m_pPlayer) {
        if (pSeat.get() == pPlayer)
            return;
    }
    GameBase::DeletePlayer(pPlayer);
}

void KQMJGameScence::OnEventUserStatus(GamePlayer*)
{
    engine::Node* pJieSuan = WidgetFun::getChildWidget(this, "GameJieSuanNode");
    // While the settlement panel's tagged action is running, the ready controls stay as they are,
    // so a status change doesn't bring them up over it.
    if (!pJieSuan || !pJieSuan->has_running_action_with_tag(1))
        upSelfFreeReadState();
}

void KQMJGameScence::upSelfFreeReadState()
{
    // The item is tested first because the status is meaningful only for a seated user. Once the
    // status reaches US_READY the node is hidden.
    WidgetFun::setVisible(this, "FreeStateNode", m_pLocal->getUserItem(false) && m_pLocal->GetUserStatus() < US_READY);
}

void KQMJGameScence::upSelfPlayerInfo()
{
    if (!m_pLocal->getUserItem(false))
        return;
    // A quarter turn per chair, so chair 2 gives -180 degrees. Without a local user there is no
    // chair, hence the early return.
    if (engine::Node* pCompass = WidgetFun::getChildWidget(this, "TimeNodeChild"))
        pCompass->set_rotation(-90.0f * static_cast<float>(m_pLocal->GetChairID()));
}

// The visible plane is the state itself; no separate flag is kept. EnterScence and HideAll switch
// it.
bool KQMJGameScence::IsInGame()
{
    return WidgetFun::isWidgetVisble(this, "GameKQMJPlane");
}

// Returns true once the settings panel has been opened, so the key counts as used. Outside the
// table it returns false and leaves the key to others.
bool KQMJGameScence::BackKey()
{
    if (!IsInGame())
        return false;
    if (engine::Node* pSet = WidgetFun::getChildWidgetByName(this, "GameSetPlane")) {
        pSet->set_visible(true);
        return true;
    }
    return GameBase::BackKey();
}

// Starts a player's turn. A zero mask means the player has to play a card; a nonzero mask offers
// actions on cbActionCard. Any automatic move from the previous turn is cancelled first, so it
// can't act in this one.
void KQMJGameScence::setCurrentPlayer(int iChair, uint32_t dwActionMask, uint8_t cbActionCard)
{
    remmoveAutoAction();
    // Chair 4 and above would otherwise map onto the local seat.
    if (iChair < 0 || iChair >= GAME_PLAYER) {
        FV_ASSERT_FAILED("setCurrentPlayer: chair " + std::to_string(iChair));
        // No turn is shown, so no warning may sound for it either.
        removeWaringSound();
        defaultPlayerActionState();
        return;
    }
    defaultPlayerActionState();
    // Kept for AutoCard, which checks later whether it is still the local player's turn, and for
    // showHandAll, which restarts this turn.
    m_iCurrentUser = iChair;
    KQMJPlayer* pPlayer = getPlayerByChairID(iChair);
    if (!pPlayer)
        return;
    int iTime = kActionWaitTime;
    if (dwActionMask == 0) {
        iTime = m_iOutCardWaiteTime;
        // The compass points run against the chair order: chairs 0, 1, 2, 3 light points 0, 3, 2,
        // 1.
        const int k = std::abs(iChair - 4) % 4;
        WidgetFun::setVisible(this, "TimeNode:TimePoint" + std::to_string(k), true);
    }
    // These names end in two digits, TimePoint10 to TimePoint13, and are a different set from the
    // point lit just above.
    for (int i = 0; i < 4; ++i)
        WidgetFun::setVisible(this, "TimePoint1" + std::to_string(i), false);
    const bool bSelf = pPlayer == m_pLocal;
    WidgetFun::setVisible(this, "UI_Outline", bSelf && m_iGameState != KQMJ_STATE_FREE);
    if (engine::Node* pTime = WidgetFun::getChildWidget(this, "ActPlayerLastTime"))
        pTime->run_action(MoveExTxtTime::create(static_cast<float>(iTime)));
    // One ID is stored, so the old timer must go before the new one is added; overwriting the ID
    // would leave the old one with no way to cancel it.
    removeWaringSound();
    // Fires kWarningLead seconds before the countdown ends. The lower bound of 0 covers waits
    // shorter than that lead.
    m_iWaringTimerID = TimeManager::Instance()
                           .addCerterTimeCB(&KQMJGameScence::OnPlayWaring, this,
                               std::max(0.0f, static_cast<float>(iTime) - kWarningLead), false)
                           ->m_iID;
    // The warning runs for whichever player is on turn, but buttons and automatic moves are for
    // the local player.
    if (!bSelf)
        return;
    if (dwActionMask != 0)
        checkActionBtns(dwActionMask, cbActionCard);
    const bool bHu = dwActionMask & (ACT_HU | ACT_HU_ALT);
    // With option 3 a win is taken automatically after a short delay, so the action panel is
    // hidden again and leaves nothing to press.
    if (HaveOptionRule(3) && bHu) {
        WidgetFun::setVisible(this, "SelfActionNode", false);
        m_iAutoTimerID = TimeManager::Instance()
                             .addCerterTimeCB(&KQMJGameScence::HuPaiAutoAction, this, kAutoHuDelay, false)
                             ->m_iID;
    } else if (HaveOptionRule(1) && !bHu) {
        // Option 1 acts when the full waiting time is over. An offered win is excluded above, so
        // it isn't passed up automatically: with option 1 alone, a win offer starts no timer at
        // all.
        m_iAutoTimerID = TimeManager::Instance()
                             .addCerterTimeCB(&KQMJGameScence::AutoCard, this, static_cast<float>(iTime), false)
                             ->m_iID;
    }
}

void KQMJGameScence::OnPlayWaring()
{
    // This timer has fired, so its ID is forgotten; removeWaringSound would otherwise try to
    // remove a timer that is done.
    m_iWaringTimerID = 0;
    KQMJSoundFun::playEffectEX("warning.mp3");
}

// An ID of 0 means no timer is pending, so this can be called at any time and more than once.
void KQMJGameScence::removeWaringSound()
{
    if (m_iWaringTimerID)
        TimeManager::Instance().removeByID(m_iWaringTimerID);
    m_iWaringTimerID = 0;
}

void KQMJGameScence::remmoveAutoAction()
{
    if (m_iAutoTimerID)
        TimeManager::Instance().removeByID(m_iAutoTimerID);
    m_iAutoTimerID = 0;
}

void KQMJGameScence::AutoCard()
{
    m_iAutoTimerID = 0;
    // Checked again because the option or the turn may have changed while the timer was running.
    if (!HaveOptionRule(1) || getPlayerByChairID(m_iCurrentUser) != m_pLocal)
        return;
    // A visible action panel means an offer is waiting, so the offer is declined through its
    // button handler instead of playing a card.
    if (WidgetFun::isWidgetVisble(this, "SelfActionNode")) {
        KQMJButton_GuoAction(nullptr, nullptr);
        return;
    }
    // Plays the card most recently drawn. This sends the request and does not change the hand on
    // screen.
    CMD_C_OutCard kOut { m_pLocal->getNewInCard() };
    SendSocketData(SUB_C_OUT_CARD, &kOut, sizeof(kOut));
}

// Runs the same handler as a press on the button, with the user info stored on the button's node.
// Hiding the panel in setCurrentPlayer does not remove that node.
void KQMJGameScence::HuPaiAutoAction()
{
    m_iAutoTimerID = 0;
    engine::Node* pHu = WidgetFun::getChildWidget(this, "KQMJButton_HuAction");
    KQMJButton_HuAction(pHu, WidgetFun::getUserInfo(pHu));
}

void KQMJGameScence::OnXiaoHuEnd(int iChair)
{
    if (KQMJPlayer* pPlayer = getPlayerByChairID(iChair))
        pPlayer->showHandCard();
}

// Called every second by the schedule made in init. The hour has no leading zero, so five past
// nine shows as 9:05, and the longest text, such as 23:59, fits the buffer with its terminator.
void KQMJGameScence::getLocationTime()
{
    const std::time_t kNow = std::time(nullptr);
    std::tm kLocal {};
    localtime_r(&kNow, &kLocal);
    char kText[8];
    std::snprintf(kText, sizeof(kText), "%d:%02d", kLocal.tm_hour, kLocal.tm_min);
    if (engine::Node* pClock = WidgetFun::getChildWidgetByName(this, "SystemTimeNode"))
        WidgetFun::setText(pClock, std::string(kText));
}

void KQMJGameScence::showHandAll()
{
    for (auto& pPlayer : m_pPlayer)
        pPlayer->showHandCard();
    // Starts the current player's turn over as a card to play, with a fresh countdown.
    // m_iCurrentUser must therefore be set before this is called.
    setCurrentPlayer(m_iCurrentUser, 0, 0);
    WidgetFun::setVisible(this, "TimeNode", true);
    WidgetFun::setVisible(this, "LastCardNode", true);
}

// The value packs two throws of two dice: the high 16 bits are the first throw, the low 16 the
// second, with one die per byte. 0x03050206 shows 3 and 5 first, then leaves 2 and 6 for the
// second throw. A value of 0 shows nothing.
void KQMJGameScence::showSaiZi(uint32_t dwValue)
{
    engine::Node* pSaiZi = WidgetFun::getChildWidget(this, "SaiZiNode");
    if (!pSaiZi)
        return;
    const std::string kImagic = WidgetFun::getWidgetUserInfo(pSaiZi, "Imagic");
    const auto setDice = [&](uint16_t wThrow) {
        WidgetFun::setImagic(pSaiZi, "SaiZi0", kImagic + std::to_string(wThrow >> 8) + ".png", true);
        WidgetFun::setImagic(pSaiZi, "SaiZi1", kImagic + std::to_string(wThrow & 0xFF) + ".png", true);
    };
    const uint16_t wHigh = static_cast<uint16_t>(dwValue >> 16);
    const uint16_t wLow = static_cast<uint16_t>(dwValue & 0xFFFF);
    if (wHigh) {
        setDice(wHigh);
        // The second throw is stored on the node as decimal text, so 0x0206 becomes 518; whoever
        // reads it back must parse it as a decimal number.
        WidgetFun::setWidgetUserInfo(pSaiZi, "NextValue", std::to_string(wLow));
        WidgetFun::runWidgetAction(pSaiZi, "ActionStart1");
    } else if (wLow) {
        setDice(wLow);
        WidgetFun::runWidgetAction(pSaiZi, "ActionStart2");
        // The banker is marked with the last throw, not the first, so m_iBankerUser has to be
        // known by then. A chair outside the table gives null and no mark.
        if (KQMJPlayer* pBanker = getPlayerByChairID(m_iBankerUser))
            pBanker->setZhuang();
    }
}
