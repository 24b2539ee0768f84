#pragma once
// The game manager: the one owner of the game-server connection for the whole run, reached
// through its singleton accessor (FvSingletonBase<GameManagerBase>).
//
// It creates the process-wide server item and listens to it as its server-item sink and text
// sink; it chooses the game server (the least-loaded of a kind and type, or by server id),
// creates the game scene when the local player is seated, and keeps the connection alive: every
// frame, upDataTime() adds the frame time to a silence timer while the item is in service, and
// each heartbeat of the link (or a logon success) resets it. A link silent for more than 15
// seconds in service is closed and, on the next frame, reopened to the same server; the logon
// that follows restarts the game for a player who is still seated. A socket error first offers
// the private room left behind ("InGameServerID"), then closes the game 3 seconds later unless
// a logon finishes before that; while the room's server refuses the connect, the return is
// tried again every kRejoinDelay seconds within those 3 seconds.
//
// Main thread only: the per-frame update, the timer callbacks and the server item's events all
// run in the frame loop. The game-specific parts (which game scene, which version numbers) come
// from the derived class.

#include "GameLib/Game/FV/FvSingleton.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Kernel/kernel/server/IServerItem.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"

#include "engine/core/Ref.h"

#include <cstdint>

class CServerItem;
namespace engine {
class Node;
}

class GameManagerBase : public IServerItemSink,
                        public IServerListDataSink,
                        public IStringMessageSink,
                        public engine::Ref,
                        public TimeNode,
                        public FvSingletonBase<GameManagerBase> {
public:
    // Seconds of silence in service after which the link is closed and reopened.
    static constexpr float kSilenceLimit = 15.0f;
    // Seconds between a socket error and the close of the game.
    static constexpr float kCloseDelay = 3.0f;
    // Seconds between tries to return to a private room whose server refused the last one.
    static constexpr float kRejoinDelay = 0.5f;
    static constexpr const char* kUpdateKey = "GameManagerBase";

    // Reconnect states.
    static constexpr int kReconnectNone = 0;
    static constexpr int kReconnectRequested = 1; // disconnecting
    static constexpr int kReconnecting = 2; // connect issued

    ~GameManagerBase() override;

    // IServerItemSink
    void onGRRequestFailure(const char* szDescribeString) override;
    void OnGRLogonSuccess(void* data, int dataSize) override;
    void OnGRLogonFailure(long lErrorCode, const char* szDescribeString) override;
    void OnGRLogonFinish() override;
    void OnGRUpdateNotify(std::uint8_t cbMustUpdate, const char* szDescribeString) override;
    void OnGRConfigColumn() override;
    void OnGRConfigServer() override;
    void OnGRConfigProperty() override;
    void OnGRConfigUserRight() override;
    void OnGRConfigFinish() override;
    void OnGRUserEnter(IClientUserItem* pIClientUserItem) override;
    void OnGRUserUpdate(IClientUserItem* pIClientUserItem) override;
    void OnGRUserDelete(IClientUserItem* pIClientUserItem) override;
    void OnGFUserInvite(const char* szMessage) override;
    void OnGFUserInviteFailure(const char* szMessage) override;
    void OnGFServerClose(const char* szMessage) override;
    bool CreateKernel() override;
    bool StartGame() override;
    void HeartTick() override;
    void onEventTCPSocketError(int errorCode) override;

    virtual void onEnterTransitionDidFinish() { }
    // After the logon: a quick sit, or "RoomFull" when the item is not in service.
    virtual void CB_GameLogonFinsh();

    // IServerListDataSink: the game manager needs no list notifications.
    void OnGameItemFinish() override { }
    void OnGameKindFinish(unsigned short) override { }
    void OnGameItemUpdateFinish() override { }
    void OnGameItemInsert(CGameListItem*) override { }
    void OnGameItemUpdate(CGameListItem*) override { }
    void OnGameItemDelete(CGameListItem*) override { }

    // The game scene of a kind (null: this client has none), after hiding the lobby.
    virtual IClientKernelSink* CreateGame(std::uint16_t wKindID);
    // The client-version record of a kind.
    virtual void loadGameBaseData(std::uint16_t wKindID);
    virtual void OnGameEnd(engine::Node*, float) { }

    // IStringMessageSink: server texts (GBK) are shown converted as top messages.
    bool InsertUserEnter(const char* szUserName) override;
    bool InsertUserLeave(const char* szUserName) override;
    bool InsertUserOffLine(const char* szUserName) override;
    bool InsertNormalString(const char* szString) override;
    bool InsertSystemString(const char* szString) override;
    bool InsertSystemStringScript(const char* szString) override;
    bool InsertPromptString(const char* szString, int iType) override;
    bool InsertGladString(const char* szContent, const char* szNickName, const char* szNum, std::uint32_t colText,
        std::uint32_t colName, std::uint32_t colNum) override;

    // The application went to the background: nothing to do, connections and timers stay as they
    // are (the silence check deals with a connection that died meanwhile).
    virtual void applicationDidEnterBackground() { }
    // Back in the foreground: the remote configuration may have changed while away.
    virtual void applicationWillEnterForeground();

    // The emptiest server of the kind with that server type (CServerListData::kAnyServerType:
    // any); an error-log line when there is none. True.
    bool connectGameServerByKindID(std::uint16_t wKindID, std::uint16_t wServerType);
    // Connects to the game server with this id when the server list has it. True.
    virtual bool connectGameServerByServerID(int serverId);
    CGameServerItem* SearchGameServer(int serverId);
    // Disconnects first when in service; the server becomes the current one. True.
    bool connectGameServer(CGameServerItem* pGameServerItem);
    // Connects to the current server unless the item is connecting or in service.
    void connectServer();
    void disconnectServer();
    // Closes the game (the player returns to the lobby).
    void closeClinet();
    void RestTick();
    // Closes the link in service; the next frame reopens it to the same server.
    void StartGameReconnect();
    // The per-frame update (registered under kUpdateKey).
    void upDataTime(float dt);
    bool IsPrivateGame();
    // -1 before any connect.
    int getActServerID();
    std::int64_t getGameDiFen();
    bool BackKey();

    CServerItem* GetServerItem() const { return m_pServerItem; }
    CGameServerItem* GetCurrentServer() const { return m_pCurrentServer; }
    int GetReconnectState() const { return m_iReconnectState; }
    float GetSilenceTime() const { return m_fSilenceTime; }

protected:
    // `host` (not owned, may be null) is the scene manager around the game; see IGameScenceHost.
    explicit GameManagerBase(class IGameScenceHost* host = nullptr);

    IGameScenceHost* GetScenceHost() const { return m_pScenceHost; }
    void showTopMsg(const std::string& utf8Text);
    void showTopMsgByScript(const std::string& key);
    void showNoticeMsgByScript(const std::string& key);

private:
    // The private room left behind, tried again after a connect that failed.
    void rejoinPrivateRoom();

    int m_iReconnectState { kReconnectNone };
    bool m_bClosePending { false }; // the close after a lost link is scheduled
    float m_fSilenceTime { 0.0f };
    CGameServerItem* m_pCurrentServer { nullptr }; // owned by the server list
    CServerItem* m_pServerItem { nullptr }; // one count of the process-wide item
    IGameScenceHost* m_pScenceHost { nullptr };
};
