/*
 * Runs the life of one game-server connection and hands its incoming messages on. A reference
 * count keeps a single shared item, which registers itself as sink of the socket engine and user
 * manager it owns. ConnectServer stores the room's description, opens the socket and marks the
 * item as entering; the link event then sends the logon, and received messages are routed by main
 * command. A shut, an error or a deliberate disconnection goes through restSeverState, after which
 * ConnectServer is accepted again. The outer sinks are optional here, and a missing one is
 * skipped.
 */
#include "GameLib/Kernel/kernel/server/CServerItem.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include <cstring>

namespace {
// Counts create calls not yet matched by destory; the item exists only while this is above zero.
int s_nServerItemRef = 0;
CServerItem* s_pServerItem = nullptr;
} // namespace

// Only the first call constructs the item. Two create calls return the same pointer and raise the
// count to 2, so two destory calls are needed before it is deleted.
IServerItem* IServerItem::create()
{
    if (s_nServerItemRef == 0)
        s_pServerItem = new CServerItem();
    ++s_nServerItemRef;
    utility::log("IServerItem::create ref:%d\n", s_nServerItemRef);
    return s_pServerItem;
}

// A surplus call does no harm: the count stays at 0 and deleting the null pointer does nothing.
// Clearing the pointer makes get() answer null afterwards.
void IServerItem::destory()
{
    if (s_nServerItemRef > 0)
        --s_nServerItemRef;
    if (s_nServerItemRef <= 0) {
        s_nServerItemRef = 0;
        delete s_pServerItem;
        s_pServerItem = nullptr;
    }
    utility::log("IServerItem::destory ref:%d\n", s_nServerItemRef);
}

// Takes no reference, so the pointer is valid only while some create call is still outstanding.
IServerItem* IServerItem::get()
{
    return s_pServerItem;
}

CServerItem::CServerItem()
    : mUserManager(new CPlazaUserManager())
    , mSocketEngine(ISocketEngine::create())
{
    mUserManager->SetUserManagerSink(this);
    mSocketEngine->setSocketEngineSink(this);
}

CServerItem::~CServerItem()
{
    // Nothing may call back into a half-destroyed item: the engine goes quietly first, and the
    // user list without telling anyone.
    mSocketEngine->setSocketEngineSink(nullptr);
    ISocketEngine::destory(mSocketEngine);
    mUserManager->SetUserManagerSink(nullptr);
    delete mUserManager;
}

// The item keeps the bare pointer and does not delete it in its destructor; pass null before the
// sink dies.
bool CServerItem::SetServerItemSink(IServerItemSink* pIServerItemSink)
{
    m_pIServerItemSink = pIServerItemSink;
    return true;
}

bool CServerItem::SetStringMessageSink(IStringMessageSink* pIStringMessageSink)
{
    m_pIStringMessageSink = pIStringMessageSink;
    return true;
}

bool CServerItem::SetServerMatchSink(IServerMatchSink* pIServerMatchSink)
{
    m_pIServerMatchSink = pIServerMatchSink;
    return true;
}

bool CServerItem::SetServerPrivateSink(IServerPrivateSink* pIServerPrivateSink)
{
    m_pIServerPrivateSink = pIServerPrivateSink;
    return true;
}

// Copies the list entry into the item, so later steps read m_GameServer instead of the caller's
// object. A null entry is refused before anything is changed.
bool CServerItem::SetServerAttribute(
    CGameServerItem* pGameServerItem, std::uint16_t wServerType, std::uint32_t dwServerRule)
{
    if (!pGameServerItem)
        return false;
    m_GameServer = pGameServerItem->m_GameServer;
    m_GameKind = {};
    if (pGameServerItem->m_pGameKindItem)
        m_GameKind = pGameServerItem->m_pGameKindItem->m_GameKind;
    else
        m_GameKind.kindId = m_GameServer.kindId; // the kind list may not name it; the id is enough

    mServerAttribute.wKindID = m_GameServer.kindId;
    mServerAttribute.wServerID = m_GameServer.serverId;
    text_field::write(mServerAttribute.szServerName, text_field::read(m_GameServer.serverName));
    mServerAttribute.wServerType = wServerType;
    mServerAttribute.dwServerRule = dwServerRule;
    mServerAttribute.wServerKind = m_GameServer.serverType;

    // Both lookups are keyed by the records filled above, so they must come after the copies.
    m_pParameterGame = CParameterGlobal::shared()->GetParameterGame(&m_GameKind);
    m_pParameterServer = CParameterGlobal::shared()->GetParameterServer(&m_GameServer);
    return true;
}

// Accepted only from the unknown or network-down status. The attributes are replaced before the
// server id and the socket are tried, so a refused attempt still leaves the new server's data in
// the item.
bool CServerItem::ConnectServer(CGameServerItem* pGameServerItem, std::uint16_t wServerType, std::uint32_t dwServerRule)
{
    if (m_ServiceStatus != ServiceStatus_Unknow && m_ServiceStatus != ServiceStatus_NetworkDown) {
        utility::log("CServerItem::System_Tips_1");
        return false;
    }
    if (!SetServerAttribute(pGameServerItem, wServerType, dwServerRule)) {
        FV_ASSERT_FAILED("CServerItem::ConnectServer without a server");
        return false;
    }
    if (m_GameServer.serverId == 0) {
        m_ServiceStatus = ServiceStatus_Unknow;
        if (m_pIStringMessageSink)
            m_pIStringMessageSink->InsertPromptString("System_Tips_2", 1);
        return false;
    }
    std::string address = text_field::read(m_GameServer.serverAddr);
    utility::log("Connect %s", address.c_str());
    if (!mSocketEngine->connect(address.c_str(), m_GameServer.serverPort)) {
        if (m_pIStringMessageSink)
            m_pIStringMessageSink->InsertPromptString("System_Tips_3", 1);
        return false;
    }
    m_ServiceStatus = ServiceStatus_Entering;
    // Raised only once the engine has accepted the connection; onEventTCPSocketError compares this
    // count to notice a reconnect made inside its sink.
    ++m_dwConnectCount;
    return true;
}

// Closes the scene and resets the item, whatever the flag's value. It returns false when there is
// no connection to end.
bool CServerItem::IntermitConnect(bool)
{
    utility::log("CServerItem::IntermitConnect1");
    if (m_ServiceStatus == ServiceStatus_Unknow || m_ServiceStatus == ServiceStatus_NetworkDown)
        return false;
    utility::log("CServerItem::IntermitConnect2");
    // Set before the scene is closed, so a nested IntermitConnect from the closing scene returns
    // false instead of running the close again.
    m_ServiceStatus = ServiceStatus_NetworkDown;
    OnGFGameClose(0);
    restSeverState();
    return true;
}

// Can be repeated on an item that is already reset, which the closing paths rely on. It does not
// close the game scene or touch the sinks, the server attributes or m_cbGameStatus.
void CServerItem::restSeverState()
{
    mSocketEngine->disconnect();
    mUserManager->ResetUserItem();
    m_wReqTableID = INVALID_TABLE;
    m_wReqChairID = INVALID_CHAIR;
    m_wFindTableID = INVALID_TABLE;
    m_bGameReady = 0;
    // The local user came from the list emptied above, so the pointer must not outlive it. Until
    // the next logon IsPlayingMySelf is false and GetMeChairID gives INVALID_CHAIR.
    m_pMeUserItem = nullptr;
    m_UserAttribute.wTableID = INVALID_TABLE;
    m_UserAttribute.wChairID = INVALID_CHAIR;
    m_ServiceStatus = ServiceStatus_NetworkDown;
}

bool CServerItem::IsPlayingMySelf()
{
    return m_pMeUserItem && m_pMeUserItem->GetUserStatus() == US_PLAYING;
}

// The argument is a position handed to the user list's enumeration, not a table or chair number.
IClientUserItem* CServerItem::GetTableUserItem(std::uint16_t wIndex)
{
    return mUserManager->EnumUserItem(wIndex);
}

IClientUserItem* CServerItem::SearchUserByUserID(std::uint32_t dwUserID)
{
    return mUserManager->SearchUserByUserID(dwUserID);
}

IClientUserItem* CServerItem::SearchUserByGameID(std::uint32_t dwGameID)
{
    return mUserManager->SearchUserByGameID(dwGameID);
}

IClientUserItem* CServerItem::SearchUserByNickName(const char* szNickName)
{
    return mUserManager->SearchUserByNickName(szNickName);
}

std::uint16_t CServerItem::GetMeChairID()
{
    return m_pMeUserItem ? m_pMeUserItem->GetChairID() : INVALID_CHAIR;
}

std::uint32_t CServerItem::GetActiveUserCount()
{
    return mUserManager->GetActiveUserCount();
}

bool CServerItem::SendSocketData(std::uint16_t wMainCmdID, std::uint16_t wSubCmdID)
{
    return SendSocketData(wMainCmdID, wSubCmdID, nullptr, 0);
}

bool CServerItem::SendSocketData(std::uint16_t wMainCmdID, std::uint16_t wSubCmdID, void* data, std::uint16_t wDataSize)
{
    return mSocketEngine->send(wMainCmdID, wSubCmdID, data, wDataSize);
}

// The engine's size is 16 bits wide. Without the range check a size of 70000 would be cut to 70000
// - 65536 = 4464 and a shortened message would go out.
bool CServerItem::GFSendData(int main, int sub, void* data, int size)
{
    if (size < 0 || size > 0xFFFF)
        return false;
    return SendSocketData(
        static_cast<std::uint16_t>(main), static_cast<std::uint16_t>(sub), data, static_cast<std::uint16_t>(size));
}

bool CServerItem::BackKey()
{
    return mIClientKernelSink ? mIClientKernelSink->BackKey() : false;
}

// The logon is sent from here because the socket must be linked first. The status stays 4 until a
// game status message or SetGameStatus replaces it.
bool CServerItem::onEventTCPSocketLink()
{
    m_cbGameStatus = 4;
    SendLogonPacket();
    return true;
}

// The sink is told before the reset, while the user list and seat can still be read.
bool CServerItem::onEventTCPSocketShut()
{
    utility::log("CServerItem::onEventTCPSocketShut\n");
    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGFServerClose("CServerItem::onEventTCPSocketShut()");
    restSeverState();
    return true;
}

bool CServerItem::onEventTCPSocketError(int errorCode)
{
    utility::log("CServerItem::onEventTCPSocketError err:%d\n", errorCode);
    // Remembered before the sink runs: if the count was 3 and the sink reconnects, it becomes 4
    // and the reset below is skipped.
    const std::uint32_t connects = m_dwConnectCount;
    if (m_pIServerItemSink)
        m_pIServerItemSink->onEventTCPSocketError(errorCode);
    // The sink may have reconnected already (it disconnects first, which resets); resetting now
    // would cut the new attempt and lose the rejoin.
    if (m_dwConnectCount != connects)
        return true;
    restSeverState();
    return true;
}

bool CServerItem::onEventTCPHeartTick()
{
    if (m_pIServerItemSink)
        m_pIServerItemSink->HeartTick();
    return true;
}

// The result decides whether the link survives, because the engine drops it on false. Match
// messages are accepted unread, and an unknown main command is reported but still answered with
// true.
bool CServerItem::onEventTCPSocketRead(int main, int sub, void* data, int dataSize)
{
    switch (main) {
    case MDM_GR_LOGON:
        return OnSocketMainLogon(sub, data, dataSize);
    case MDM_GR_CONFIG:
        return OnSocketMainConfig(sub, data, dataSize);
    case MDM_GR_USER:
        return OnSocketMainUser(sub, data, dataSize);
    case MDM_GR_STATUS:
        // Table information and table status: the views keep no drawing state to update.
        return true;
    case MDM_GR_MATCH:
        return true;
    case MDM_GR_PRIVATE:
        return OnSocketMainPrivate(sub, data, dataSize);
    case MDM_GF_FRAME:
    case MDM_GF_GAME:
    case MDM_CM_SYSTEM:
        return OnSocketMainGameFrame(main, sub, data, dataSize);
    default:
        FV_ASSERT_FAILED("main command " + std::to_string(main) + " sub " + std::to_string(sub));
        return true;
    }
}
