#pragma once
// Signs the player in at the logon server (or registers a new account) and receives the server
// list that follows a successful sign-in.
//
// A plain socket mission: one request at a time, sent when the link comes up (at once when it is
// already up). A sign-in runs: request (connect) -> link (request sent) -> logon success (user
// data filled) -> server list -> logon finish (link closed, completion reported). A refusal leaves
// the link open, so the next request goes out on it at once. Connection problems reach the sink
// as onGPError and are never retried here.
//
// Every received record is size-checked before it is read; a message that is too short for what
// is read from it, or carries a command this conversation does not have, drops the link.

#include "GameLib/Kernel/network/CSocketMission.h"
#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"

// The owner of a sign-in (the logon scene). Every operation does nothing by default.
class IGPLoginMissionSink {
public:
    virtual ~IGPLoginMissionSink() = default;
    // The logon success arrived and the user data is filled.
    virtual void onGPLoginSuccess() { }
    // The sign-in finished after the server list; the link is already closed.
    virtual void onGPLoginComplete() { }
    // The server refused; `text` is UTF-8.
    virtual void onGPLoginFailure(unsigned int code, const char* text)
    {
        (void)code;
        (void)text;
    }
    // The connection failed or broke (the socket engine's codes).
    virtual void onGPError(int code) { (void)code; }
};

class CGPLoginMission : public CSocketMission {
public:
    // What goes out when the link comes up.
    static constexpr unsigned char MISSION_NONE = 0;
    static constexpr unsigned char MISSION_LOGIN_ACCOUNT = 1;
    static constexpr unsigned char MISSION_REGISTER = 3;

    CGPLoginMission(const char* url, int port);

    // Not owned; null until set.
    void setMissionSink(IGPLoginMissionSink* sink) { m_pIGPLoginMissionSink = sink; }
    void loginAccount(const CMD_GP_LogonAccounts& account);
    void registerServer(const CMD_GP_RegisterAccounts& account);

    unsigned char getMissionType() const { return m_cbMissionType; }

    bool onEventTCPSocketLink() override;
    bool onEventTCPSocketShut() override;
    bool onEventTCPSocketError(int errorCode) override;
    bool onEventTCPSocketRead(int mainCmd, int subCmd, void* data, int dataSize) override;

private:
    void sendLoginAccount();
    void sendRegisterPacket();

    bool onLogonMessage(int subCmd, void* data, int dataSize);
    bool onServerListMessage(int subCmd, void* data, int dataSize);
    bool onSubLogonSuccess(void* data, int dataSize);
    bool onSubLogonFailure(void* data, int dataSize);
    bool onSubLogonFinish();
    bool onSubUpdateNotify(void* data, int dataSize);
    bool onSubGameKindList(void* data, int dataSize);
    bool onSubGameServerList(void* data, int dataSize);
    bool onSubGameMatchList(void* data, int dataSize);

    IGPLoginMissionSink* m_pIGPLoginMissionSink { nullptr };
    unsigned char m_cbMissionType { MISSION_NONE };
    CMD_GP_LogonAccounts m_kLoginAccount {};
    CMD_GP_RegisterAccounts m_kRegisterAccount {};
};
