/*
 * Turns server item events into changes of one player list, and sends the scene's messages through
 * the same server item when there is one. A player starts in OnEventUserEnter: CreatePlayer takes
 * a spare object or makes a new one, and addGamePlayerToList seats it and queries its profile,
 * which onGPAccountInfoHttpIP later fills in. Leaving runs removeGamePlayerToList before
 * DeletePlayer, which only parks the object for reuse. The local player must be seated first,
 * because others are passed over until m_pSelfPlayer is set.
 */
#include "GameLib/Game/Game/GameBase.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/GameManagerBase.h"
#include "GameLib/Game/Game/GameScencePrompt.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptData.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Kernel/kernel/server/CMD_GameServer.h"
#include "GameLib/Kernel/kernel/server/IServerItem.h"
#include "GameLib/Kernel/kernel/user/IClientUserItem.h"
#include "GameLib/Kernel/kernel/user/UserDefine.h"
#include "GameLib/Platform/PFDefine/GameListDefine.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include <algorithm>

GameBase::GameBase(unsigned int iGameType, unsigned int iOption)
    : m_kReqPlayerInfo(ScriptData<std::string>("address").Value().c_str(), ScriptData<int>("Port").Value())
    , m_iGameType(iGameType)
    , m_iOptionRule(iOption)
{
    m_kReqPlayerInfo.setMissionSink(this);
}

GameBase::~GameBase()
{
    for (GamePlayer* pPlayer : m_kPlayers)
        delete pPlayer;
    // A player handed to DeletePlayer without being removed first sits in both lists; skipping it
    // here keeps it from being deleted twice.
    for (GamePlayer* pPlayer : m_kPoolPlayer) {
        if (std::find(m_kPlayers.begin(), m_kPlayers.end(), pPlayer) == m_kPlayers.end())
            delete pPlayer;
    }
}

bool GameBase::init()
{
    return Node::init();
}

IServerItem* GameBase::serverItem() const
{
    return IServerItem::get();
}

// --- Game messages ----------------------------------------------------------------------------

void GameBase::addNetCB(int iIdex, engine::Node* pNode, NET_CBInfo::Function kCallBack, const std::string& kCallName)
{
    // Entries are only appended: registering a sub-command twice runs both handlers in order of
    // registration, and a node must outlive the messages its callback may receive.
    m_kNetCB.push_back({ iIdex, pNode, kCallName, std::move(kCallBack) });
}

bool GameBase::OnEventGameMessage(int iSubCmdID, void* data, int dataSize)
{
    // A handler may register others; they hear the next message, not this one.
    std::vector<NET_CBInfo> kMatched;
    for (const NET_CBInfo& kInfo : m_kNetCB) {
        if (kInfo.iIdex == iSubCmdID)
            kMatched.push_back(kInfo);
    }
    // The loop runs on copies because a handler that calls addNetCB may make m_kNetCB reallocate,
    // which would invalidate an iteration over it.
    for (const NET_CBInfo& kInfo : kMatched) {
        utility::log("%s", kInfo.kCallFunName.c_str());
        if (kInfo.pCallBack)
            kInfo.pCallBack(data, dataSize);
    }
    return true;
}

void GameBase::SendSocketData(std::uint16_t wSubCmdID)
{
    utility::log("GameBase::SendSocketData ");
    if (IServerItem* pItem = serverItem())
        pItem->SendSocketData(MDM_GF_GAME, wSubCmdID);
}

void GameBase::SendSocketData(std::uint16_t wSubCmdID, void* data, std::uint16_t wDataSize)
{
    if (IServerItem* pItem = serverItem())
        pItem->SendSocketData(MDM_GF_GAME, wSubCmdID, data, wDataSize);
}

void GameBase::sendReady()
{
    if (IServerItem* pItem = serverItem())
        pItem->SendUserReady(nullptr, 0);
}

bool GameBase::HaveOptionRule(int iRule) const
{
    // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so such rules
    // count as unset. With option bits 5 (binary 101), rules 0 and 2 are set and rule 1 is not.
    if (iRule < 0 || iRule >= 32)
        return false;
    return (m_iOptionRule & (1u << iRule)) != 0;
}

bool GameBase::IsPrivateGame()
{
    IServerItem* pItem = serverItem();
    // Comparing with the whole constant demands every bit of GAME_GENRE_PRIVATE, where a plain
    // non-zero test would accept any one of them.
    return pItem && (pItem->GetServerAttribute().wServerKind & GAME_GENRE_PRIVATE) == GAME_GENRE_PRIVATE;
}

// --- Players ----------------------------------------------------------------------------------

std::uint16_t GameBase::getSelfChairID()
{
    return m_pSelfPlayer ? m_pSelfPlayer->GetChairID() : 0;
}

int GameBase::getViewIDByChairID(std::uint16_t wChairID)
{
    if (wChairID >= kMaxChair)
        return kInvalidView;
    if (!m_pSelfPlayer || !m_pSelfPlayer->getUserItem(false))
        return 0;
    std::uint16_t wSelf = m_pSelfPlayer->GetChairID();
    if (wSelf >= kMaxChair)
        return kInvalidView;
    // The operands are promoted to int, so the difference may be negative; adding kMaxChair brings
    // it to zero or above before the modulo. With self at chair 1, chair 1 gives 0, chair 2 gives
    // (1 - 2 + 4) % 4 = 3 and chair 0 gives 1.
    return (wSelf - wChairID + kMaxChair) % kMaxChair;
}

GamePlayer* GameBase::getBasePlayerByUserItem(IClientUserItem* pIClientUserItem)
{
    for (GamePlayer* pPlayer : m_kPlayers) {
        if (pPlayer->getUserItem(false) == pIClientUserItem)
            return pPlayer;
    }
    return nullptr;
}

GamePlayer* GameBase::getBasePlayerByChairID(std::uint16_t wChairID)
{
    if (wChairID >= kMaxChair)
        return nullptr;
    for (GamePlayer* pPlayer : m_kPlayers) {
        if (pPlayer->getUserItem(false) && pPlayer->GetChairID() == wChairID)
            return pPlayer;
    }
    return nullptr;
}

GamePlayer* GameBase::getBasePlayerByUserID(std::uint32_t dwUserID)
{
    for (GamePlayer* pPlayer : m_kPlayers) {
        if (pPlayer->getUserItem(false) && pPlayer->GetUserID() == dwUserID)
            return pPlayer;
    }
    return nullptr;
}

GamePlayer* GameBase::getPoolPlayer(IClientUserItem* pIClientUserItem)
{
    if (m_kPoolPlayer.empty())
        return nullptr;
    GamePlayer* pPlayer = m_kPoolPlayer.back();
    m_kPoolPlayer.pop_back();
    pPlayer->setUserItem(pIClientUserItem);
    return pPlayer;
}

GamePlayer* GameBase::CreatePlayer(IClientUserItem* pIClientUserItem)
{
    if (GamePlayer* pPlayer = getPoolPlayer(pIClientUserItem))
        return pPlayer;
    return new GamePlayer(pIClientUserItem);
}

// Nothing is freed here; the object waits in the spare list for getPoolPlayer. The duplicate check
// matters because an object listed twice could be handed to two users at once.
void GameBase::DeletePlayer(GamePlayer* pPlayer)
{
    if (!pPlayer)
        return;
    if (std::find(m_kPoolPlayer.begin(), m_kPoolPlayer.end(), pPlayer) == m_kPoolPlayer.end())
        m_kPoolPlayer.push_back(pPlayer);
}

void GameBase::addGamePlayerToList(GamePlayer* pPlayer)
{
    if (!pPlayer)
        return;
    IClientUserItem* pUser = pPlayer->getUserItem(false);
    if (!pUser)
        FV_ASSERT_FAILED("addGamePlayerToList");
    if (std::find(m_kPlayers.begin(), m_kPlayers.end(), pPlayer) == m_kPlayers.end())
        m_kPlayers.push_back(pPlayer);
    pPlayer->PlayerEnter();
    pPlayer->upPlayerInfo();
    pPlayer->upPlayerState();
    // The answer is matched by user id against the list, so the player has to be in it by then.
    if (pUser)
        m_kReqPlayerInfo.query(static_cast<int>(pUser->GetUserID()));
}

void GameBase::removeGamePlayerToList(GamePlayer* pPlayer)
{
    if (!pPlayer)
        return;
    if (m_pSelfPlayer == pPlayer)
        m_pSelfPlayer = nullptr;
    auto it = std::find(m_kPlayers.begin(), m_kPlayers.end(), pPlayer);
    if (it != m_kPlayers.end())
        m_kPlayers.erase(it);
    // PlayerLeave runs while the user item is still attached; dropping the item afterwards keeps
    // the spare object from pointing at a user who has gone.
    pPlayer->PlayerLeave();
    pPlayer->setUserItem(nullptr);
}

void GameBase::clearInfo()
{
    // Each removal erases from m_kPlayers, so the loop takes the front again instead of holding an
    // iterator. Message handlers stay registered, since only players are cleared.
    while (!m_kPlayers.empty()) {
        GamePlayer* pPlayer = m_kPlayers.front();
        removeGamePlayerToList(pPlayer);
        DeletePlayer(pPlayer);
    }
}

void GameBase::LocalPlayerEnter()
{
    if (!m_pSelfPlayer) {
        FV_ASSERT_FAILED("LocalPlayerEnter");
        return;
    }
    // A player who enters a table declares itself ready.
    if (m_pSelfPlayer->GetUserStatus() < US_READY)
        sendReady();
}

void GameBase::OnEventUserEnter(IClientUserItem* pIClientUserItem, bool)
{
    if (!pIClientUserItem)
        return;
    // A user who already has a player is only refreshed, so a repeated enter event creates no
    // second one.
    if (GamePlayer* pPlayer = getBasePlayerByUserItem(pIClientUserItem)) {
        m_kReqPlayerInfo.query(static_cast<int>(pIClientUserItem->GetUserID()));
        pPlayer->upPlayerInfo();
        return;
    }
    IServerItem* pItem = serverItem();
    IClientUserItem* pMe = pItem ? pItem->GetMeUserItem() : nullptr;
    if (!pMe || pIClientUserItem->GetTableID() != pMe->GetTableID() || pIClientUserItem->GetUserStatus() == US_LOOKON)
        return;

    if (pIClientUserItem == pMe) {
        if (m_pSelfPlayer)
            FV_ASSERT_FAILED("OnEventUserEnter");
        m_pSelfPlayer = CreatePlayer(pIClientUserItem);
        addGamePlayerToList(m_pSelfPlayer);
        LocalPlayerEnter();
        upSelfPlayerInfo();
        // Seats the users already at the table, in index order up to the first null. pItem cannot
        // be null here, because pMe came from it.
        for (std::uint16_t i = 0;; ++i) {
            IClientUserItem* pUser = pItem->GetTableUserItem(i);
            if (!pUser)
                break;
            if (pUser == pMe || pUser->GetTableID() != pMe->GetTableID() || pUser->GetUserStatus() == US_LOOKON)
                continue;
            if (!getBasePlayerByUserItem(pUser))
                addGamePlayerToList(CreatePlayer(pUser));
        }
        return;
    }
    // Others arriving before the local player are picked up when it enters.
    if (m_pSelfPlayer)
        addGamePlayerToList(CreatePlayer(pIClientUserItem));
}

void GameBase::OnEventUserLeave(IClientUserItem* pIClientUserItem, bool)
{
    GamePlayer* pPlayer = getBasePlayerByUserItem(pIClientUserItem);
    if (!pPlayer)
        return;
    removeGamePlayerToList(pPlayer);
    DeletePlayer(pPlayer);
}

void GameBase::OnEventUserScore(IClientUserItem* pIClientUserItem, bool)
{
    GamePlayer* pPlayer = getBasePlayerByUserItem(pIClientUserItem);
    if (pPlayer)
        pPlayer->upPlayerInfo();
    // The second case covers a score that arrives while neither this user nor the local player has
    // a player object.
    if ((pPlayer && pPlayer == m_pSelfPlayer) || (!pPlayer && !m_pSelfPlayer))
        upSelfPlayerInfo();
}

void GameBase::OnEventUserStatus(IClientUserItem* pIClientUserItem, bool)
{
    GamePlayer* pPlayer = getBasePlayerByUserItem(pIClientUserItem);
    if (!pPlayer)
        return;
    pPlayer->upPlayerState();
    OnEventUserStatus(pPlayer);
}

void GameBase::OnEventUserAttrib(IClientUserItem* pIClientUserItem, bool bLookonUser)
{
    OnEventUserScore(pIClientUserItem, bLookonUser);
}

void GameBase::OnEventCustomFace(IClientUserItem* pIClientUserItem, bool)
{
    if (GamePlayer* pPlayer = getBasePlayerByUserItem(pIClientUserItem))
        pPlayer->upPlayerInfo();
}

void GameBase::onGPAccountInfoHttpIP(TAG_UserIndividual* pUserInfo)
{
    if (!pUserInfo)
        return;
    // The user may have left since the query, and the object may already serve someone else, so
    // the player is looked up again by id and a late answer is dropped.
    GamePlayer* pPlayer = getBasePlayerByUserID(pUserInfo->dwUserID);
    if (!pPlayer || !pPlayer->getUserItem(false))
        return;
    tagUserInfo* pInfo = pPlayer->GetUserInfo();
    if (!pInfo)
        return;
    pInfo->dwStarTotal = pUserInfo->dwStarTotal;
    pInfo->dwStarCount = pUserInfo->dwStarCount;
    text_field::write(pInfo->szUserIP, text_field::read(pUserInfo->szUserIP));
    text_field::write(pInfo->szHeadHttp, text_field::read(pUserInfo->szHeadHttp));
    text_field::write(pInfo->szUserGps, text_field::read(pUserInfo->szUserGps));
    pPlayer->upPlayerInfo();
}

// --- Leaving ----------------------------------------------------------------------------------

void GameBase::leaveGame()
{
    clearInfo();
    GameScencePrompt::GameBackScence();
    UserInfo::Instance().reqAccountInfo(0);
    // pInstanceBase returns null quietly, whereas InstanceBase would report an assertion when no
    // manager is registered.
    if (GameManagerBase* pGame = GameManagerBase::pInstanceBase())
        pGame->disconnectServer();
}

void GameBase::ExitGame()
{
    leaveGame();
}

void GameBase::ExitRecordGame()
{
    // A replay has no server link to close, no seated user and no account to refresh.
    GameScencePrompt::GameBackRecordScence();
}

void GameBase::queryPlayerInfo(std::uint32_t dwUserID)
{
    m_kReqPlayerInfo.query(static_cast<int>(dwUserID));
}

void GameBase::CloseGameClient()
{
    ExitGame();
}

bool GameBase::BackKey()
{
    if (!IsInGame())
        return false;
    GameScencePrompt::showExitQuestion(this, ScriptData<std::string>("GameExitKeyBack").Value());
    return true;
}

void GameBase::Button_ExitGameBase(engine::Node*, WidgetUserInfo*)
{
    // With a server item this only asks to stand up and does not leave by itself; without one
    // there is nobody to ask, so it leaves at once.
    if (IServerItem* pItem = serverItem())
        pItem->PerformStandUpAction();
    else
        ExitGame();
}

void GameBase::Button_CB_OnExit(engine::Node*, WidgetUserInfo*)
{
    ExitGame();
}
