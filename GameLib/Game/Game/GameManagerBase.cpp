/*
 * Runs the game-server link from two sides: the server item's events come in through the sink
 * methods, and the scheduler calls upDataTime() every frame. A connect request stores the target
 * server and opens the link; the logon events end in OnGRLogonFinish(), which either rebuilds the
 * game of a seated player or asks for a seat. Two recoveries run beside each other: silence goes
 * through m_iReconnectState and m_fSilenceTime, while a socket error goes through two timers and
 * m_bClosePending. A finished logon clears all of this state, so each recovery starts afresh after
 * it.
 */
#include "GameLib/Game/Game/GameManagerBase.h"

#include "Bridge/JniFun.h"
#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Game/GameScriptNet.h"
#include "GameLib/Game/Game/IGameScenceHost.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Kernel/kernel/server/CMD_GameServer.h"
#include "GameLib/Kernel/kernel/server/CServerItem.h"

#include "engine/core/Scheduler.h"

#include <cstring>

GameManagerBase::GameManagerBase(IGameScenceHost* host)
    : m_pScenceHost(host)
{
    // Only CServerItem implements IServerItem.
    m_pServerItem = static_cast<CServerItem*>(IServerItem::create());
    m_pServerItem->SetServerItemSink(this);
    m_pServerItem->SetStringMessageSink(this);
    // The callback holds a bare this, so the entry must not outlive the object; the destructor
    // removes it with the same pair of this and kUpdateKey.
    engine::Scheduler::main().schedule(this, kUpdateKey, [this](float dt) { upDataTime(dt); });
}

GameManagerBase::~GameManagerBase()
{
    // The frame update goes first, because upDataTime() works on the item that is given up below.
    engine::Scheduler::main().unschedule(this, kUpdateKey);
    if (m_pServerItem) {
        // Both sinks are cleared before the link is cut, so the disconnect cannot call back into
        // an object that is being destroyed.
        m_pServerItem->SetServerItemSink(nullptr);
        m_pServerItem->SetStringMessageSink(nullptr);
        m_pServerItem->IntermitConnect(true);
        m_pServerItem = nullptr;
        // Gives back the count taken by create() in the constructor. The member is already null by
        // then, so nothing here can reach the item through it.
        IServerItem::destory();
    }
}

void GameManagerBase::showTopMsg(const std::string& utf8Text)
{
    if (m_pScenceHost)
        m_pScenceHost->ShowTopMsg(utf8Text);
    else
        utility::log("GameManager top message: %s", utf8Text.c_str());
}

void GameManagerBase::showTopMsgByScript(const std::string& key)
{
    if (m_pScenceHost)
        m_pScenceHost->ShowTopMsgByScript(key);
    else
        utility::log("GameManager top message key: %s", key.c_str());
}

void GameManagerBase::showNoticeMsgByScript(const std::string& key)
{
    if (m_pScenceHost)
        m_pScenceHost->ShowNoticeMsgByScript(key);
    else
        utility::log("GameManager notice key: %s", key.c_str());
}

void GameManagerBase::onGRRequestFailure(const char*)
{
    utility::log("GameManager::onGRRequestFailure");
}

void GameManagerBase::OnGRLogonSuccess(void* data, int dataSize)
{
    utility::log("GameManager::OnGRLogonSuccess");
    // The record is accepted only at its exact size; a shorter one would make the copy below read
    // past the data.
    if (dataSize != static_cast<int>(sizeof(CMD_GR_LogonSuccess))) {
        FV_ASSERT_FAILED("logon success of " + std::to_string(dataSize) + " bytes");
        return;
    }
    CMD_GR_LogonSuccess success {};
    // The data comes as an untyped pointer with no promise of alignment, so it is copied into a
    // local record instead of being read through a cast.
    std::memcpy(&success, data, sizeof success);
    UserInfo::Instance().setUserRight(success.dwUserRight);
    UserInfo::Instance().setMasterRight(success.dwMasterRight);
    // The silence count starts from zero for the new session, and a reconnect that was under way
    // counts as done.
    RestTick();
}

void GameManagerBase::OnGRLogonFailure(long lErrorCode, const char*)
{
    // The server item shows the text.
    utility::log("GameManager::OnGRLogonFailure %ld", lErrorCode);
}

void GameManagerBase::OnGRLogonFinish()
{
    utility::log("GameManager::OnGRLogonFinish");
    m_iReconnectState = kReconnectNone;
    // The logon came in time, so neither the delayed close nor another return to the room may fire
    // any more. Left in place, closeClinet() would close the game that has just been recovered.
    if (TimeManager* timers = TimeManager::pInstance()) {
        timers->removeByFun(&GameManagerBase::closeClinet, this);
        timers->removeByFun(&GameManagerBase::rejoinPrivateRoom, this);
    }
    // Must be cleared together with the timers. If it stayed set, the next socket error would only
    // schedule a return and no close at all.
    m_bClosePending = false;

    IClientUserItem* me = m_pServerItem->GetMeUserItem();
    // The comparison relies on the order of the status values: US_SIT and everything above it
    // counts as having a seat. Without a user item the player is treated as not seated.
    if (me && me->GetUserStatus() >= US_SIT) {
        // Back at a running table.
        if (!StartGame())
            m_pServerItem->OnGFGameClose(1);
        // A seated player must not go on to the quick sit, which would ask for another seat.
        return;
    }
    CB_GameLogonFinsh();
}

void GameManagerBase::CB_GameLogonFinsh()
{
    if (!m_pServerItem->PerformQuickSitDown())
        showTopMsgByScript("RoomFull");
}

void GameManagerBase::OnGRUpdateNotify(std::uint8_t, const char* szDescribeString)
{
    showTopMsgByScript("Update");
    utility::log("GameManager::OnGRUpdateNotify");
    // The host opens http and https addresses only.
    JniFun::showWebView(szDescribeString ? szDescribeString : "");
}

void GameManagerBase::OnGRConfigColumn()
{
    utility::log("GameManager::OnGRConfigColumn");
}

void GameManagerBase::OnGRConfigServer()
{
    utility::log("GameManager::OnGRConfigServer");
}

void GameManagerBase::OnGRConfigProperty()
{
    utility::log("GameManager::OnGRConfigProperty");
}

void GameManagerBase::OnGRConfigUserRight()
{
    utility::log("GameManager::OnGRConfigUserRight");
}

void GameManagerBase::OnGRConfigFinish()
{
    utility::log("GameManager::OnGRConfigFinish");
}

void GameManagerBase::OnGRUserEnter(IClientUserItem*)
{
    utility::log("GameManager::OnGRUserEnter");
}

void GameManagerBase::OnGRUserUpdate(IClientUserItem*)
{
    utility::log("GameManager::OnGRUserUpdate");
}

void GameManagerBase::OnGRUserDelete(IClientUserItem*)
{
    utility::log("GameManager::OnGRUserDelete");
}

void GameManagerBase::OnGFUserInvite(const char*)
{
    utility::log("GameManager::OnGFUserInvite");
}

void GameManagerBase::OnGFUserInviteFailure(const char*)
{
    utility::log("GameManager::OnGFUserInviteFailure");
}

void GameManagerBase::OnGFServerClose(const char*)
{
    utility::log("ServerScene::OnGFServerClose");
}

bool GameManagerBase::CreateKernel()
{
    utility::log("GameManager::CreateKernel");
    // Without a current server the kind is 0, and CreateGame() decides what that gives.
    std::uint16_t kind = m_pCurrentServer ? m_pCurrentServer->m_GameServer.kindId : 0;
    IClientKernelSink* scene = CreateGame(kind);
    if (!scene) {
        // With no scene to receive the game there is no use for the link, so it is cut here and
        // the caller has nothing left to undo.
        m_pServerItem->IntermitConnect(true);
        return false;
    }
    // The order matters: the scene is emptied and told its server before it becomes the item's
    // sink, and the item is told that the game is ready only once that sink is in place.
    scene->clearInfo();
    scene->OnGameServerItem(m_pCurrentServer);
    m_pServerItem->SetClientKernelSink(scene);
    m_pServerItem->OnGFGameReady();
    return false;
}

// Does not pass on the result of CreateKernel(), which has already cut the link itself when there
// is no scene. The close in OnGRLogonFinish() therefore serves an override that returns false.
bool GameManagerBase::StartGame()
{
    utility::log("GameManager::StartGame");
    CreateKernel();
    return true;
}

void GameManagerBase::HeartTick()
{
    if (m_pServerItem)
        RestTick();
}

void GameManagerBase::onEventTCPSocketError(int errorCode)
{
    utility::log("GameManager::onEventTCPSocketError %d", errorCode);
    // An error while the close is pending comes from a return to the room that failed (its
    // server is not back yet). Asking again at once would spin while the server is away, and
    // the item, which reports the error before it resets, may still read "connecting" and drop
    // the connect: the return is tried again kRejoinDelay later instead. Those failed returns do
    // not put the close off, so the game closes kCloseDelay after the link was lost.
    if (m_bClosePending) {
        // Removing the old timer first leaves one return pending however many errors arrive; each
        // error restarts the delay. With the link lost at 0 s and a refusal at 0.2 s, the next try
        // is due at 0.7 s and the close stays at 3 s.
        TimeManager::Instance().removeByFun(&GameManagerBase::rejoinPrivateRoom, this);
        TimeManager::Instance().addCerterTimeCB(&GameManagerBase::rejoinPrivateRoom, this, kRejoinDelay, false);
        return;
    }
    // First error since the last logon or close: the return to the room is tried at once, and only
    // the later tries wait for kRejoinDelay.
    UserInfo::Instance().checkInGameServer();
    TimeManager::Instance().removeByFun(&GameManagerBase::closeClinet, this);
    TimeManager::Instance().addCerterTimeCB(&GameManagerBase::closeClinet, this, kCloseDelay, false);
    // From here on further errors take the branch above, until closeClinet() or OnGRLogonFinish()
    // clears the flag.
    m_bClosePending = true;
}

void GameManagerBase::rejoinPrivateRoom()
{
    UserInfo::Instance().checkInGameServer();
}

// Fallback for a kind that the derived class does not handle. The null makes CreateKernel()
// disconnect.
IClientKernelSink* GameManagerBase::CreateGame(std::uint16_t wKindID)
{
    utility::log("GameManagerBase::CreateGame no game of kind %d", wKindID);
    return nullptr;
}

// Hook that connectServer() calls just before each connect, so an override can have its data ready
// in time.
void GameManagerBase::loadGameBaseData(std::uint16_t) { }

bool GameManagerBase::InsertUserEnter(const char*)
{
    return true;
}

bool GameManagerBase::InsertUserLeave(const char*)
{
    return true;
}

bool GameManagerBase::InsertUserOffLine(const char*)
{
    return true;
}

bool GameManagerBase::InsertNormalString(const char* szString)
{
    // A null text becomes an empty one, since building a std::string from null is undefined.
    showTopMsg(utility::a_u8(szString ? szString : ""));
    return true;
}

bool GameManagerBase::InsertSystemString(const char* szString)
{
    showTopMsg(utility::a_u8(szString ? szString : ""));
    return true;
}

bool GameManagerBase::InsertSystemStringScript(const char* szString)
{
    // The string is a script key and not a text to display, so it is passed on without the GBK
    // conversion.
    showTopMsgByScript(szString ? szString : "");
    return true;
}

bool GameManagerBase::InsertPromptString(const char* szString, int)
{
    showTopMsg(utility::a_u8(szString ? szString : ""));
    return true;
}

bool GameManagerBase::InsertGladString(
    const char*, const char*, const char*, std::uint32_t, std::uint32_t, std::uint32_t)
{
    return true;
}

void GameManagerBase::applicationWillEnterForeground()
{
    utility::log("GameManagerBase::applicationWillEnterForeground");
    // Checks again with the configuration values already stored; this call requests nothing from
    // the server. Nothing happens while the configuration object does not exist.
    if (GameScriptNet* config = GameScriptNet::pInstanceBase())
        config->OnGetConfig();
}

bool GameManagerBase::connectGameServerByKindID(std::uint16_t wKindID, std::uint16_t wServerType)
{
    CGameServerItem* server = CServerListData::shared()->getGameServerByKind(wKindID, wServerType);
    if (server)
        connectGameServer(server);
    else
        FV_ASSERT_FAILED("GameManager::connectGameServerByKindID");
    // True also when no server was found, so the result does not tell whether a connect was
    // started.
    return true;
}

bool GameManagerBase::connectGameServerByServerID(int serverId)
{
    if (CGameServerItem* server = SearchGameServer(serverId))
        connectGameServer(server);
    return true;
}

CGameServerItem* GameManagerBase::SearchGameServer(int serverId)
{
    // The range is checked before the narrowing cast, which would otherwise turn 65537 into 1 and
    // find a different server.
    if (serverId < 0 || serverId > 0xFFFF)
        return nullptr;
    return CServerListData::shared()->SearchGameServer(static_cast<std::uint16_t>(serverId));
}

bool GameManagerBase::connectGameServer(CGameServerItem* pGameServerItem)
{
    utility::log("GameManagerBase::connectGameServer");
    // An item in service has to be disconnected first, because connectServer() returns early for a
    // link that is already up.
    if (m_pServerItem->IsService())
        disconnectServer();
    utility::log("GameManagerBase::connectGameServer connectServer");
    // Set before connectServer(), which takes its target from this member. It also stays set after
    // a disconnect, which is what lets upDataTime() reopen the same server.
    m_pCurrentServer = pGameServerItem;
    connectServer();
    RestTick();
    return true;
}

void GameManagerBase::connectServer()
{
    if (!m_pServerItem || !m_pCurrentServer)
        return;
    enServiceStatus status = m_pServerItem->GetServiceStatus();
    if (status == ServiceStatus_ServiceIng || status == ServiceStatus_Entering)
        return;
    RestTick();
    // Loaded before the connect is issued, so the data of this kind is in place when the link
    // comes up.
    loadGameBaseData(m_pCurrentServer->m_GameServer.kindId);
    m_pServerItem->ConnectServer(m_pCurrentServer, 0, 0);
}

void GameManagerBase::disconnectServer()
{
    if (m_pServerItem)
        m_pServerItem->IntermitConnect(true);
}

// Timer callback set by the first socket error. Clearing the flag lets a later error start a new
// round with its own close.
void GameManagerBase::closeClinet()
{
    // The player is back in the lobby: no more returns to the room until the next sign-in.
    m_bClosePending = false;
    if (TimeManager* timers = TimeManager::pInstance())
        timers->removeByFun(&GameManagerBase::rejoinPrivateRoom, this);
    if (m_pServerItem)
        m_pServerItem->OnGFGameClose(0);
}

// Sets back the reconnect state as well as the silence time, so a reconnect that is still only
// requested is dropped by this call.
void GameManagerBase::RestTick()
{
    m_iReconnectState = kReconnectNone;
    m_fSilenceTime = 0.0f;
}

void GameManagerBase::StartGameReconnect()
{
    if (m_pServerItem && m_pServerItem->IsService()) {
        // The state is set before the disconnect, so the request is already recorded when the next
        // upDataTime() finds the link out of service.
        m_iReconnectState = kReconnectRequested;
        disconnectServer();
    }
}

void GameManagerBase::upDataTime(float dt)
{
    if (!m_pServerItem || !m_pCurrentServer)
        return;
    // Time counts as silence only in service and with no reconnect under way, so a slow connect
    // does not use up the limit.
    if (m_pServerItem->IsService() && m_iReconnectState == kReconnectNone)
        m_fSilenceTime += dt;
    if (m_iReconnectState == kReconnectRequested) {
        // The connect waits until the item has left service; until then the branch below repeats
        // the disconnect every frame.
        if (!m_pServerItem->IsService()) {
            // Lasts only when connectServer() returns early because the item is already
            // connecting. When it does issue a connect, its RestTick() puts the state back to
            // kReconnectNone.
            m_iReconnectState = kReconnecting;
            connectServer();
        } else {
            disconnectServer();
        }
    }
    // The limit itself is still allowed: with frames of 0.5 s, 30 of them give 15.0 and nothing
    // happens, and the 31st gives 15.5 and closes the link.
    if (m_fSilenceTime > kSilenceLimit) {
        // Zeroed at once, or the next frames would show the notice again while the link is being
        // reopened.
        m_fSilenceTime = 0.0f;
        showNoticeMsgByScript("NetReconnectError");
        m_iReconnectState = kReconnectRequested;
        disconnectServer();
    }
}

bool GameManagerBase::IsPrivateGame()
{
    return m_pCurrentServer && m_pCurrentServer->IsPrivateRoom();
}

int GameManagerBase::getActServerID()
{
    return m_pCurrentServer ? m_pCurrentServer->m_GameServer.serverId : -1;
}

std::int64_t GameManagerBase::getGameDiFen()
{
    // Answers 0 before the first connect, which looks the same as a server whose base score is 0.
    return m_pCurrentServer ? m_pCurrentServer->m_GameServer.baseScore : 0;
}

bool GameManagerBase::BackKey()
{
    return m_pServerItem ? m_pServerItem->BackKey() : false;
}
