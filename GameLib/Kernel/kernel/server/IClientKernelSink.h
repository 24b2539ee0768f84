#pragma once
// What the running game scene hears from the server item: the table's users, the frame and
// game messages, and the closing of the game. Implemented by the game scene; held by the server
// item as a non-owning pointer. Main thread only.

#include <cstdint>

class IClientUserItem;
class CGameServerItem;
struct tagMatchInfo;
struct tagMatchWaitTip;
struct tagMatchResult;
struct CMD_GF_Private_Room_Info;
struct CMD_GF_Private_End_Info;
struct CMD_GF_Private_Dismiss_Info;

class IClientKernelSink {
public:
    virtual ~IClientKernelSink() = default;

    // This sink is being replaced by another.
    virtual void clearInfo() = 0;
    // The game option is about to be sent.
    virtual bool SetupGameClient() = 0;
    virtual void ResetGameClient() = 0;
    // The game was closed; the sink is forgotten right after.
    virtual void CloseGameClient() = 0;

    virtual bool OnGFTableMessage(const char* szMessage) = 0;
    virtual bool OnGFMatchInfo(tagMatchInfo* pMatchInfo) = 0;
    // Null: the player may still become ready.
    virtual bool OnGFMatchWaitTips(tagMatchWaitTip* pMatchWaitTip) = 0;
    virtual bool OnGFMatchResult(tagMatchResult* pMatchResult) = 0;

    virtual bool OnEventLookonMode(void* data, int dataSize) = 0;
    // False refuses the message, which ends the connection.
    virtual bool OnEventSceneMessage(std::uint8_t cbGameStatus, bool bLookonUser, void* data, int dataSize) = 0;
    // Every game message (main 200); false ends the connection.
    virtual bool OnEventGameMessage(int wSubCmdID, void* data, int dataSize) = 0;

    virtual void OnEventUserEnter(IClientUserItem* pIClientUserItem, bool bLookonUser) = 0;
    virtual void OnEventUserLeave(IClientUserItem* pIClientUserItem, bool bLookonUser) = 0;
    virtual void OnEventUserScore(IClientUserItem* pIClientUserItem, bool bLookonUser) = 0;
    virtual void OnEventUserStatus(IClientUserItem* pIClientUserItem, bool bLookonUser) = 0;
    virtual void OnEventUserAttrib(IClientUserItem* pIClientUserItem, bool bLookonUser) = 0;
    virtual void OnEventCustomFace(IClientUserItem* pIClientUserItem, bool bLookonUser) = 0;

    virtual void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* pNetInfo) = 0;
    virtual void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* pNetInfo) = 0;
    virtual void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* pNetInfo) = 0;

    // Table talk.
    virtual bool RevTalk(void* data, int dataSize) = 0;
    // The back key while the game runs; true when handled.
    virtual bool BackKey() = 0;
    // The server the game is played on (told by the game manager).
    virtual void OnGameServerItem(CGameServerItem* pGameServerItem) = 0;
};
