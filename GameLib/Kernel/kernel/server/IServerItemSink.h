#pragma once
// The listeners of the server item: the game manager (server-item sink and text sink), the
// private-room scene and the match screens. Each is held as a non-owning pointer and stays set
// across connections. Main thread only.

#include <cstdint>

class IClientUserItem;
struct CMD_GR_Private_Info;
struct CMD_GR_Create_Private_Sucess;
struct CMD_GF_Private_Room_Info;
struct CMD_GF_Private_End_Info;
struct CMD_GF_Private_Dismiss_Info;

class IServerItemSink {
public:
    virtual ~IServerItemSink() = default;

    virtual void onGRRequestFailure(const char* szDescribeString) = 0;
    // The raw logon-success message.
    virtual void OnGRLogonSuccess(void* data, int dataSize) = 0;
    virtual void OnGRLogonFailure(long lErrorCode, const char* szDescribeString) = 0;
    virtual void OnGRLogonFinish() = 0;
    virtual void OnGRUpdateNotify(std::uint8_t cbMustUpdate, const char* szDescribeString) = 0;

    virtual void OnGRConfigColumn() = 0;
    virtual void OnGRConfigServer() = 0;
    virtual void OnGRConfigProperty() = 0;
    virtual void OnGRConfigUserRight() = 0;
    virtual void OnGRConfigFinish() = 0;

    virtual void OnGRUserEnter(IClientUserItem* pIClientUserItem) = 0;
    virtual void OnGRUserUpdate(IClientUserItem* pIClientUserItem) = 0;
    virtual void OnGRUserDelete(IClientUserItem* pIClientUserItem) = 0;

    virtual void OnGFUserInvite(const char* szMessage) = 0;
    virtual void OnGFUserInviteFailure(const char* szMessage) = 0;
    virtual void OnGFServerClose(const char* szMessage) = 0;

    virtual bool CreateKernel() = 0;
    // The local player took a seat; false closes the game.
    virtual bool StartGame() = 0;
    // The link showed life.
    virtual void HeartTick() = 0;
    // Called before the server item resets.
    virtual void onEventTCPSocketError(int errorCode) = 0;
};

// Texts meant for the player. Texts the server sent arrive in GBK; the prompts the server item
// makes itself are script keys shown as they stand.
class IStringMessageSink {
public:
    virtual ~IStringMessageSink() = default;
    virtual bool InsertUserEnter(const char* szUserName) = 0;
    virtual bool InsertUserLeave(const char* szUserName) = 0;
    virtual bool InsertUserOffLine(const char* szUserName) = 0;
    virtual bool InsertNormalString(const char* szString) = 0;
    virtual bool InsertSystemString(const char* szString) = 0;
    virtual bool InsertSystemStringScript(const char* szString) = 0;
    virtual bool InsertPromptString(const char* szString, int iType) = 0;
    virtual bool InsertGladString(const char* szContent, const char* szNickName, const char* szNum,
        std::uint32_t colText, std::uint32_t colName, std::uint32_t colNum)
        = 0;
};

// Match messages; nothing in this client is a match screen yet.
class IServerMatchSink {
public:
    virtual ~IServerMatchSink() = default;
};

// The private-room scene.
class IServerPrivateSink {
public:
    virtual ~IServerPrivateSink() = default;
    virtual void OnSocketSubPrivateInfo(CMD_GR_Private_Info* pNetInfo) = 0;
    virtual void OnSocketSubPrivateCreateSuceess(CMD_GR_Create_Private_Sucess* pNetInfo) = 0;
    virtual void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info* pNetInfo) = 0;
    virtual void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info* pNetInfo) = 0;
    virtual void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info* pNetInfo) = 0;
};
