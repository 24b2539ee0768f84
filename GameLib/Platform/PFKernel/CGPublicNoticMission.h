#pragma once
// Named texts of the logon server, one per request: notices, news pages and the remote
// configuration. A call mission (see CCallMission): keys asked for together are served one after
// the other on one connection, each answer reported with the key it belongs to.

#include "GameLib/Kernel/network/CCallMission.h"

#include <string>

class CGPublicNoticMissionSink {
public:
    virtual ~CGPublicNoticMissionSink() = default;
    // `code` 0 with the text for a found key; the server's code and text otherwise. The text is
    // passed on as the server sent it (GBK) and is valid during the call only.
    virtual void onGPPublicNoticeResult(std::string key, int code, const char* text) = 0;
};

class CGPublicNoticMission : public CCallMission {
public:
    CGPublicNoticMission(const char* url, int port);

    void setMissionSink(CGPublicNoticMissionSink* sink) { m_pPublicNoticMissionSink = sink; }
    // Keys longer than 32 bytes are cut to 32.
    void PublicNotice(std::string key);

private:
    void CB_PublicNotice(const std::string& key);
    void Net_PublicNotice(void* data, int dataSize);
    void Net_OperateFailure(void* data, int dataSize);
    void reportResult(const char* reply, void* data, int dataSize);

    CGPublicNoticMissionSink* m_pPublicNoticMissionSink { nullptr };
    std::string m_kKey; // the key of the request in flight
};
