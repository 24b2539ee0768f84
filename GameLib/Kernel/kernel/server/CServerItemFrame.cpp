// The game channel: frame messages (main 100), game messages (main 200, passed to the game
// scene), system messages (main 1000 and frame sub 200), and opening and closing the game.

#include "GameLib/Kernel/kernel/server/CServerItem.h"
#include "GameLib/Kernel/kernel/server/DF.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityLog.h"

#include <cstring>
#include <string>

// The outgoing scene clears its information before it is replaced, even when the new sink is null.
// OnGFGameClose empties the pointer directly and so does not pass through here.
void CServerItem::SetClientKernelSink(IClientKernelSink* pIClientKernelSink)
{
    utility::log("CServerItem::SetClientKernelSink");
    if (mIClientKernelSink)
        mIClientKernelSink->clearInfo();
    mIClientKernelSink = pIClientKernelSink;
}

// Copies the local user's seat, lets the scene set itself up and only then sends the game options,
// so the scene is prepared before the server can react to them. Without a local user the seat
// becomes INVALID_TABLE and INVALID_CHAIR.
bool CServerItem::OnGFGameReady()
{
    utility::log("CServerItem::OnGFGameReady\n");
    m_UserAttribute.wTableID = m_pMeUserItem ? m_pMeUserItem->GetTableID() : INVALID_TABLE;
    m_UserAttribute.wChairID = m_pMeUserItem ? m_pMeUserItem->GetChairID() : INVALID_CHAIR;
    if (mIClientKernelSink)
        mIClientKernelSink->SetupGameClient();

    CMD_GF_GameOption option {};
    option.cbAllowLookon = gGlobalUnits.GetAllowLookon();
    option.dwFrameVersion = DF::GetFrameVersion();
    option.dwClientVersion = DF::shared()->GetGameVersion();
    bool sent = SendSocketData(MDM_GF_FRAME, SUB_GF_GAME_OPTION, &option, sizeof option);
    // Set whether or not the options were sent; the return value alone reports the sending.
    m_bGameReady = 1;
    return sent;
}

// Both arguments are ignored and the message goes out without a body. It needs a local user, so it
// returns false before logon and after a reset.
bool CServerItem::SendUserReady(void*, std::uint16_t)
{
    if (!m_pMeUserItem)
        return false;
    return SendSocketData(MDM_GF_FRAME, SUB_GF_USER_READY);
}

// Resets the connection first and then closes the scene, which therefore finds no local user. A
// second call repeats only the reset, since the sink is already null and CloseGameClient is not
// called again.
void CServerItem::OnGFGameClose(int iExitCode)
{
    utility::log("flow->OnGFGameClose %d\n", iExitCode);
    restSeverState();
    if (IClientKernelSink* sink = mIClientKernelSink) {
        // Forgotten first: the scene may reach back into the server item while it closes.
        mIClientKernelSink = nullptr;
        sink->CloseGameClient();
    }
}

// Separates game and system messages by main command before looking at the sub command, because
// the switch below applies to frame messages only.
bool CServerItem::OnSocketMainGameFrame(int main, int sub, void* data, int dataSize)
{
    if (dataSize > SOCKET_TCP_PAYLOAD_MAX) {
        FV_ASSERT_FAILED("frame message of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    if (main == MDM_GF_GAME) {
        // A game message needs a scene to judge it, so without one it is refused and the link
        // drops. Table talk without a scene is merely ignored.
        if (!mIClientKernelSink) {
            FV_ASSERT_FAILED("game message " + std::to_string(sub) + " without a game scene");
            return false;
        }
        return mIClientKernelSink->OnEventGameMessage(sub, data, dataSize);
    }
    if (main == MDM_CM_SYSTEM) {
        if (sub == SUB_CM_SYSTEM_MESSAGE)
            return OnSocketSubSystemMessage(data, dataSize);
        return true;
    }

    switch (sub) {
    case SUB_GF_USER_READY:
        return OnSocketSubUserReady(data, dataSize);
    case SUB_GF_USER_CHAT:
    case SUB_GF_USER_EXPRESSION:
    case SUB_GF_LOOKON_STATUS:
    case SUB_GF_ACTION_MESSAGE:
        utility::log("CServerItem::OnSocketMainGameFrame sub:%d size:%d\n", sub, dataSize);
        return true;
    case SUB_GF_TABLE_TALK:
        if (mIClientKernelSink)
            mIClientKernelSink->RevTalk(data, dataSize);
        return true;
    case SUB_GF_GAME_STATUS:
        return OnSocketSubGameStatus(data, dataSize);
    case SUB_GF_GAME_SCENE:
        return OnSocketSubGameScene(data, dataSize);
    case SUB_GF_SYSTEM_MESSAGE:
        return OnSocketSubSystemMessage(data, dataSize);
    case SUB_GF_MATCH_WAIT_TIP:
        return OnSocketSubMatchWaitTip(data, dataSize);
    case SUB_GF_MATCH_403:
    case SUB_GF_MATCH_405:
    default:
        return true;
    }
}

// Answers the server's ready message with our own, but only while the local user's status is not
// above US_SIT. A playing user, for instance, sends nothing, and the message still counts as
// accepted.
bool CServerItem::OnSocketSubUserReady(void*, int)
{
    if (!m_pMeUserItem || m_pMeUserItem->GetUserStatus() > US_SIT)
        return true;
    SendUserReady(nullptr, 0);
    if (mIClientKernelSink)
        mIClientKernelSink->OnGFMatchWaitTips(nullptr);
    return true;
}

// Keeps the first byte for OnSocketSubGameScene, which passes it to the scene. The status message
// must therefore arrive before the scene message it describes.
bool CServerItem::OnSocketSubGameStatus(void* data, int dataSize)
{
    if (dataSize != static_cast<int>(sizeof(CMD_GF_GameStatus))) {
        FV_ASSERT_FAILED("game status of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    m_cbGameStatus = static_cast<const std::uint8_t*>(data)[0];
    return true;
}

// The scene data is not size-checked here; the scene receives the length and its answer decides
// whether the link is kept. Without a local user or scene the message is dropped and the link
// stays.
bool CServerItem::OnSocketSubGameScene(void* data, int dataSize)
{
    utility::log("flow->CClientKernel::OnSocketSubGameScene1");
    if (!m_pMeUserItem || !mIClientKernelSink)
        return true;
    utility::log("flow->CClientKernel::OnSocketSubGameScene3");
    return mIClientKernelSink->OnEventSceneMessage(
        m_cbGameStatus, m_pMeUserItem->GetUserStatus() == US_LOOKON, data, dataSize);
}

// Only an empty message reaches the scene, as a null tip; one with a body is accepted and ignored.
bool CServerItem::OnSocketSubMatchWaitTip(void*, int dataSize)
{
    if (dataSize == 0 && mIClientKernelSink)
        mIClientKernelSink->OnGFMatchWaitTips(nullptr);
    return true;
}

bool CServerItem::OnSocketSubSystemMessage(void* data, int dataSize)
{
    const int head = static_cast<int>(sizeof(CMD_CM_SystemMessageHead));
    CMD_CM_SystemMessageHead message {};
    if (dataSize > head)
        std::memcpy(&message, data, sizeof message);
    // The length must match exactly: with wLength 10 only head + 10 bytes pass. A message with no
    // text is refused as well, and the first test also covers the case where the head was never
    // copied.
    if (dataSize <= head || dataSize != head + message.wLength) {
        FV_ASSERT_FAILED("system message of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    // The text stops at its first zero or at the end of the message.
    std::string text(static_cast<const char*>(data) + head, message.wLength);
    // The text is an own copy, so the steps below can still show it after a close has disconnected
    // the socket. Without a zero, find gives npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));

    auto show = [this, &text] {
        if (m_pIStringMessageSink)
            m_pIStringMessageSink->InsertSystemString(text.c_str());
    };
    // Every matching step runs: a room-closing message shows and closes twice (the second
    // close finds the connection already reset).
    if (message.wType & (SMT_CLOSE_ROOM | SMT_CLOSE_LINK)) {
        show();
        OnGFGameClose(0);
    }
    if (message.wType & SMT_CHAT)
        show();
    if (message.wType & SMT_CLOSE_GAME) {
        show();
        OnGFGameClose(0);
    }
    // An eject notice goes to the prompt instead of the system text and does not close anything by
    // itself.
    if ((message.wType & SMT_EJECT) && m_pIStringMessageSink)
        m_pIStringMessageSink->InsertPromptString(text.c_str(), 0);
    if (message.wType & SMT_CLOSE_ROOM) {
        show();
        OnGFGameClose(0);
    }
    return true;
}
