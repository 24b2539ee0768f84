#pragma once
// The player's profile at the logon server: the own account info, the profile texts (head-image
// address, IP, channel, location) of the own player or of anyone else, and changes of the own
// nickname, gender, head-image address or location.
//
// A call mission: requests queue up and are served one after the other on one connection (see
// CCallMission). Replies about the own player update the global user data and raise its
// data-changed notification. Every reply is size-checked; one too short for what is read from it
// drops the link.

#include "GameLib/Kernel/network/CCallMission.h"
#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"

#include <string>

// Every operation does nothing by default. Texts of success and failure are passed on as the
// server sent them (GBK).
class IGPIndividualMissionSink {
public:
    virtual ~IGPIndividualMissionSink() = default;
    virtual void onGPIndividualInfo(int kind) { (void)kind; }
    virtual void onGPAccountInfo(CMD_GP_UserAccountInfo* info) { (void)info; }
    virtual void onGPAccountInfoHttpIP(TAG_UserIndividual* profile) { (void)profile; }
    virtual void onGPIndividualSuccess(int kind, const char* text)
    {
        (void)kind;
        (void)text;
    }
    virtual void onGPIndividualFailure(int kind, const char* text)
    {
        (void)kind;
        (void)text;
    }
};

// The fields of one change; all zero except the ones being changed. The protocol's other change
// texts (types 2 to 9) are never filled by this client, so the record does not carry them.
struct tagModifyIndividual {
    unsigned char cbGender;
    char szNickName[LEN_NICKNAME];
    char szHeadHttp[LEN_HEAD_HTTP];
    char szUserChannel[LEN_CHANNEL];
    char szUserGps[LEN_LOCATION];
};

class CGPIndividualMission : public CCallMission {
public:
    // The kind of the request in flight.
    static constexpr unsigned REQUEST_INDIVIDUAL = 1;
    static constexpr unsigned REQUEST_ACCOUNT_INFO = 2;
    static constexpr unsigned REQUEST_MODIFY = 3;
    static constexpr unsigned REQUEST_MODIFY_HEAD = 5;

    CGPIndividualMission(const char* url, int port);

    void setMissionSink(IGPIndividualMissionSink* sink) { m_pIGPIndividualMissionSink = sink; }

    // The profile texts of any player.
    void query(int userId);
    // A negative id asks for the own account.
    void queryAccountInfo(int userId);
    // Each sends the player's gender and the one text.
    void modifyName(const std::string& nickname);
    void modifyHeadHttp(const std::string& headHttp);
    void modifyUserGps(const std::string& location);
    // Sends the new gender alone.
    void modifyGender(unsigned char gender);

    unsigned getRequestKind() const { return m_dwRequestKind; }

private:
    void queueModify(unsigned kind, const tagModifyIndividual& change);
    tagModifyIndividual changeRecord() const;

    void CB_query(int userId);
    void CB_queryAccountInfo(int userId);
    void CB_modify(unsigned kind, const tagModifyIndividual& change);

    void onSubUserIndividual(void* data, int dataSize);
    void onSubUserAccountInfo(void* data, int dataSize);
    void onSubOperateSuccess(void* data, int dataSize);
    void onSubOperateFailure(void* data, int dataSize);

    unsigned m_dwRequestKind { 0 };
    // The change in flight: each queued change carries its own copy, so a burst of changes
    // applies each reply to its own request.
    tagModifyIndividual m_kModifyIndividual {};
    IGPIndividualMissionSink* m_pIGPIndividualMissionSink { nullptr };
};
