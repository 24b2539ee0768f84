#pragma once
// The one server item: owns the socket engine, the user list and the table views of the room it
// is connected to, and routes every message of the game server by main command (logon,
// configuration, users, table status, private rooms, frame, game, system).
//
// A handler answers true when it accepted (or knowingly ignored) a message and false when it
// refuses it; the socket engine then drops the link and the shut handling resets the item.
// Every fixed-layout message is size-checked before it is read.
//
// Section index (files): CServerItem.cpp connection and dispatch; CServerItemLogon.cpp logon and
// configuration; CServerItemUser.cpp user messages and user-list events; CServerItemTable.cpp
// table actions; CServerItemFrame.cpp frame, game and system messages.

#include "GameLib/Kernel/kernel/server/CMD_GameServer.h"
#include "GameLib/Kernel/kernel/server/CTableViewFrame.h"
#include "GameLib/Kernel/kernel/server/IServerItem.h"
#include "GameLib/Kernel/kernel/server/ParameterGlobal.h"
#include "GameLib/Kernel/kernel/user/CPlazaUserManager.h"
#include "GameLib/Kernel/network/ISocketEngine.h"
#include "GameLib/Platform/PFDefine/GameListDefine.h"

struct tagFindTable {
    std::uint8_t bOneNull; // a table with exactly one empty chair qualifies
    std::uint8_t bTwoNull; // exactly two empty chairs
    std::uint8_t bAllNull; // an empty table
    std::uint8_t bNotFull; // any table with fewer empty chairs than chairs
    std::uint8_t bFilterPass; // skip locked tables
    std::uint16_t wBeginTableID;
    std::uint16_t wResultTableID; // INVALID_TABLE when nothing was found
    std::uint16_t wResultChairID;
};

class CServerItem final : public IServerItem, public IUserManagerSink, public ISocketEngineSink {
public:
    CServerItem();
    ~CServerItem() override;
    CServerItem(const CServerItem&) = delete;
    CServerItem& operator=(const CServerItem&) = delete;

    // IServerItem
    bool SetServerItemSink(IServerItemSink* pIServerItemSink) override;
    bool SetStringMessageSink(IStringMessageSink* pIStringMessageSink) override;
    bool SetServerMatchSink(IServerMatchSink* pIServerMatchSink) override;
    bool SetServerPrivateSink(IServerPrivateSink* pIServerPrivateSink) override;
    bool ConnectServer(
        CGameServerItem* pGameServerItem, std::uint16_t wServerType, std::uint32_t dwServerRule) override;
    bool IntermitConnect(bool bForce) override;
    const tagUserAttribute& GetUserAttribute() const override { return m_UserAttribute; }
    const tagServerAttribute& GetServerAttribute() const override { return mServerAttribute; }
    enServiceStatus GetServiceStatus() override { return m_ServiceStatus; }
    bool IsService() override { return m_ServiceStatus == ServiceStatus_ServiceIng; }
    void SetServiceStatus(enServiceStatus ServiceStatus) override { m_ServiceStatus = ServiceStatus; }
    bool IsPlayingMySelf() override;
    IClientUserItem* GetMeUserItem() override { return m_pMeUserItem; }
    IClientUserItem* GetTableUserItem(std::uint16_t wIndex) override;
    IClientUserItem* SearchUserByUserID(std::uint32_t dwUserID) override;
    IClientUserItem* SearchUserByGameID(std::uint32_t dwGameID) override;
    IClientUserItem* SearchUserByNickName(const char* szNickName) override;
    bool SendSocketData(std::uint16_t wMainCmdID, std::uint16_t wSubCmdID) override;
    bool SendSocketData(
        std::uint16_t wMainCmdID, std::uint16_t wSubCmdID, void* data, std::uint16_t wDataSize) override;
    bool PerformQuickSitDown() override;
    bool PerformLookonAction(std::uint16_t wTableID, std::uint16_t wChairID) override;
    bool PerformStandUpAction() override;
    bool PerformSitDownAction(
        std::uint16_t wTableID, std::uint16_t wChairID, bool bEfficacyPass, const char* psw = nullptr) override;
    bool PerformBuyProperty(std::uint8_t cbRequestArea, const char* pszNickName, std::uint16_t wItemCount,
        std::uint16_t wPropertyIndex) override;
    std::uint16_t GetSpaceTableId() override;
    std::uint16_t GetSpaceChairId(int wTableID) override;
    std::uint16_t GetTotalTableCount() override { return m_TableFrame.GetTableCount(); }
    bool OnGFGameReady() override;
    void OnGFGameClose(int iExitCode) override;
    void SetClientKernelSink(IClientKernelSink* pIClientKernelSink) override;
    bool SendUserReady(void* data, std::uint16_t wDataSize) override;
    bool GFSendData(int main, int sub, void* data, int size) override;

    // Own operations.
    virtual bool SetServerAttribute(
        CGameServerItem* pGameServerItem, std::uint16_t wServerType, std::uint32_t dwServerRule);
    // INVALID_CHAIR without a local player.
    virtual std::uint16_t GetMeChairID();
    virtual std::uint32_t GetActiveUserCount();
    virtual bool GetTableLockState(int wTableID);
    virtual bool GetTableGameState(int wTableID);
    virtual bool SendLogonPacket();
    virtual bool SendUserRulePacket() { return true; }
    virtual bool SendLookonPacket(std::uint16_t, std::uint16_t) { return true; }
    virtual bool SendSitDownPacket(std::uint16_t wTableID, std::uint16_t wChairID, const char* lpszPassword = nullptr);
    virtual bool SendStandUpPacket(std::uint16_t wTableID, std::uint16_t wChairID, std::uint8_t cbForceLeave);
    virtual bool SendExpressionPacket(std::uint32_t, std::uint16_t) { return true; }
    virtual bool SendUserChatPacket(std::uint32_t, const char*, std::uint32_t) { return true; }
    virtual bool FindGameTable(tagFindTable& FindInfo);

    // IUserManagerSink
    void OnUserItemAcitve(IClientUserItem* pIClientUserItem) override;
    void OnUserItemDelete(IClientUserItem* pIClientUserItem) override;
    void OnUserFaceUpdate(IClientUserItem* pIClientUserItem) override;
    void OnUserItemUpdate(IClientUserItem* pIClientUserItem, const tagUserScore& LastScore) override;
    void OnUserItemUpdate(IClientUserItem* pIClientUserItem, const tagUserStatus& LastStatus) override;
    void OnUserItemUpdate(IClientUserItem* pIClientUserItem, const tagUserAttrib& UserAttrib) override;

    // ISocketEngineSink
    bool onEventTCPSocketLink() override;
    bool onEventTCPSocketShut() override;
    bool onEventTCPSocketError(int errorCode) override;
    bool onEventTCPSocketRead(int main, int sub, void* data, int dataSize) override;
    bool onEventTCPHeartTick() override;

    // Disconnects, empties the user list and forgets the seat; the status becomes closed.
    void restSeverState();
    // The game scene's decision; false without one.
    bool BackKey();
    std::uint8_t GetGameStatus() const { return m_cbGameStatus; }
    void SetGameStatus(std::uint8_t cbGameStatus) { m_cbGameStatus = cbGameStatus; }
    bool EfficacyUserChat(const char* pszChatString, std::uint32_t wExpressionIndex);
    // False outside service, for a table or chair outside the room, and (with a reason in
    // `pszDescribe`, 128 bytes) for a playing table when bReqLookon is false.
    bool EfficacyTableRule(std::uint16_t wTableID, std::uint16_t wChairID, bool bReqLookon, char* pszDescribe);

    // The socket engine, for tests and tools that inspect the connection.
    ISocketEngine* GetSocketEngine() const { return mSocketEngine; }
    CTableViewFrame& GetTableFrame() { return m_TableFrame; }
    IClientKernelSink* GetClientKernelSink() const { return mIClientKernelSink; }
    bool IsGameReady() const { return m_bGameReady != 0; }

private:
    // Main 1 and 2.
    bool OnSocketMainLogon(int sub, void* data, int dataSize);
    bool OnSocketSubLogonSuccess(void* data, int dataSize);
    bool OnSocketSubLogonFailure(void* data, int dataSize);
    bool OnSocketSubLogonFinish(void* data, int dataSize);
    bool OnSocketSubUpdateNotify(void* data, int dataSize);
    bool OnSocketMainConfig(int sub, void* data, int dataSize);
    bool OnSocketSubConfigServer(void* data, int dataSize);
    // Main 3.
    bool OnSocketMainUser(int sub, void* data, int dataSize);
    bool OnSocketSubUserEnter(void* data, int dataSize);
    bool OnSocketSubUserScore(void* data, int dataSize);
    bool OnSocketSubUserStatus(void* data, int dataSize);
    bool OnSocketSubRequestFailure(void* data, int dataSize);
    // Main 100, 200 and 1000.
    bool OnSocketMainGameFrame(int main, int sub, void* data, int dataSize);
    bool OnSocketSubUserReady(void* data, int dataSize);
    bool OnSocketSubGameStatus(void* data, int dataSize);
    bool OnSocketSubGameScene(void* data, int dataSize);
    bool OnSocketSubSystemMessage(void* data, int dataSize);
    bool OnSocketSubMatchWaitTip(void* data, int dataSize);

    bool OnSocketMainPrivate(int sub, void* data, int dataSize);
    bool OnSocketSubPrivateInfo(void* data, int dataSize);
    bool OnSocketSubPrivateCreateSuceess(void* data, int dataSize);
    bool OnSocketSubPrivateRoomInfo(void* data, int dataSize);
    bool OnSocketSubPrivateEnd(void* data, int dataSize);
    bool OnSocketSubPrivateDismissInfo(void* data, int dataSize);

    std::uint32_t localUserID() const;
    bool isLookon(IClientUserItem* user) const;
    void reportOnlineCount();

    std::uint16_t m_wReqTableID { INVALID_TABLE };
    std::uint16_t m_wReqChairID { INVALID_CHAIR };
    std::uint16_t m_wFindTableID { INVALID_TABLE };
    std::uint8_t m_bGameReady { 0 };
    std::uint8_t m_bUserSpare { 0 }; // cleared at construction and logon success; nothing reads it
    IClientUserItem* m_pMeUserItem { nullptr };
    CPlazaUserManager* mUserManager { nullptr };
    enServiceStatus m_ServiceStatus { ServiceStatus_Unknow };
    tagGameKind m_GameKind {};
    tagGameServer m_GameServer {};
    tagUserAttribute m_UserAttribute {};
    tagServerAttribute mServerAttribute {};
    CParameterGame* m_pParameterGame { nullptr }; // owned by CParameterGlobal
    CParameterServer* m_pParameterServer { nullptr }; // owned by CParameterGlobal
    CTableViewFrame m_TableFrame;
    IServerItemSink* m_pIServerItemSink { nullptr };
    IServerMatchSink* m_pIServerMatchSink { nullptr };
    IServerPrivateSink* m_pIServerPrivateSink { nullptr };
    IStringMessageSink* m_pIStringMessageSink { nullptr };
    IClientKernelSink* mIClientKernelSink { nullptr };
    std::uint8_t m_cbGameStatus { 0 };
    ISocketEngine* mSocketEngine { nullptr };
    // Counts the connections started, so the error handling can tell that its sink already
    // started the next one (the private-room rejoin) and must not reset it.
    std::uint32_t m_dwConnectCount { 0 };
};
