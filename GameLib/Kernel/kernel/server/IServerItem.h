#pragma once
// The client's end of one game-server connection, as the game manager, the game scene and the
// private-room scene see it.
//
// There is one server item in the process, reference counted: create() makes it on the first
// call and counts every call, destory() drops one count and destroys it at zero, get() never
// creates. It is reused for every game server the player visits, one at a time. Main thread
// only: its events arrive from the socket pump of the frame loop.

#include "GameLib/Kernel/kernel/server/IClientKernelSink.h"
#include "GameLib/Kernel/kernel/server/IServerItemSink.h"
#include "GameLib/Kernel/kernel/server/ServerAttribute.h"
#include "GameLib/Kernel/kernel/user/IClientUserItem.h"

#include <cstdint>

class CGameServerItem;

class IServerItem {
public:
    virtual ~IServerItem() = default;

    static IServerItem* create();
    static void destory();
    static IServerItem* get();

    virtual bool SetServerItemSink(IServerItemSink* pIServerItemSink) = 0;
    virtual bool SetStringMessageSink(IStringMessageSink* pIStringMessageSink) = 0;
    virtual bool SetServerMatchSink(IServerMatchSink* pIServerMatchSink) = 0;
    virtual bool SetServerPrivateSink(IServerPrivateSink* pIServerPrivateSink) = 0;

    // Only from idle or closed; false (nothing sent) otherwise, for server id 0 and when the
    // connect request fails.
    virtual bool ConnectServer(CGameServerItem* pGameServerItem, std::uint16_t wServerType, std::uint32_t dwServerRule)
        = 0;
    // Closes the game and the connection; false when already idle or closed.
    virtual bool IntermitConnect(bool bForce) = 0;

    virtual const tagUserAttribute& GetUserAttribute() const = 0;
    virtual const tagServerAttribute& GetServerAttribute() const = 0;
    virtual enServiceStatus GetServiceStatus() = 0;
    virtual bool IsService() = 0;
    virtual void SetServiceStatus(enServiceStatus ServiceStatus) = 0;
    virtual bool IsPlayingMySelf() = 0;
    virtual IClientUserItem* GetMeUserItem() = 0;
    // The user at that position of the user list (not a chair).
    virtual IClientUserItem* GetTableUserItem(std::uint16_t wIndex) = 0;
    virtual IClientUserItem* SearchUserByUserID(std::uint32_t dwUserID) = 0;
    virtual IClientUserItem* SearchUserByGameID(std::uint32_t dwGameID) = 0;
    virtual IClientUserItem* SearchUserByNickName(const char* szNickName) = 0;

    virtual bool SendSocketData(std::uint16_t wMainCmdID, std::uint16_t wSubCmdID) = 0;
    virtual bool SendSocketData(std::uint16_t wMainCmdID, std::uint16_t wSubCmdID, void* data, std::uint16_t wDataSize)
        = 0;

    virtual bool PerformQuickSitDown() = 0;
    virtual bool PerformLookonAction(std::uint16_t wTableID, std::uint16_t wChairID) = 0;
    virtual bool PerformStandUpAction() = 0;
    virtual bool PerformSitDownAction(
        std::uint16_t wTableID, std::uint16_t wChairID, bool bEfficacyPass, const char* psw = nullptr)
        = 0;
    virtual bool PerformBuyProperty(
        std::uint8_t cbRequestArea, const char* pszNickName, std::uint16_t wItemCount, std::uint16_t wPropertyIndex)
        = 0;
    virtual std::uint16_t GetSpaceTableId() = 0;
    virtual std::uint16_t GetSpaceChairId(int wTableID) = 0;
    virtual std::uint16_t GetTotalTableCount() = 0;

    // Sends the game option for the seated local player.
    virtual bool OnGFGameReady() = 0;
    // Resets the connection, then closes the game scene. 0: a disconnect or a closing message;
    // 1: the game could not be started.
    virtual void OnGFGameClose(int iExitCode) = 0;
    // The old sink hears clearInfo(); null is allowed.
    virtual void SetClientKernelSink(IClientKernelSink* pIClientKernelSink) = 0;
    virtual bool SendUserReady(void* data, std::uint16_t wDataSize) = 0;
    virtual bool GFSendData(int main, int sub, void* data, int size) = 0;
};
