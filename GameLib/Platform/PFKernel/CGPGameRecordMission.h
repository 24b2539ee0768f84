#pragma once
// The player's game records at the logon server: the list of finished rooms and the detail of one
// room with its hands. A call mission (see CCallMission); both replies are whole datastream
// payloads read with the records' StreamValue, so a short reply leaves the missing fields at
// their initial values and never reads past its end.

#include "GameLib/Kernel/network/CCallMission.h"
#include "GameLib/Platform/PFKernel/GameRecordStream.h"

// Every operation does nothing by default. The records are valid during the call only.
class CGGameRecordSink {
public:
    virtual ~CGGameRecordSink() = default;
    virtual void onGPBackGameRecordList(tagPrivateRandTotalRecordList* list) { (void)list; }
    virtual void onGPBackGameTotalRecord(tagPrivateRandTotalRecord* record) { (void)record; }
    // Never called: the logon protocol has no reply with a single hand.
    virtual void onGPBackGameChildRecord(tagPrivateRandRecordChild* child) { (void)child; }
};

class CGPGameRecordMission : public CCallMission {
public:
    CGPGameRecordMission(const char* url, int port);

    void setMissionSink(CGGameRecordSink* sink) { m_pGameRecordSink = sink; }
    void GetGameRecordList(int userId);
    void GetPrivateRandTotalRecord(int recordId);

private:
    void CB_GetGameRecordList(int userId);
    void CB_GetPrivateRandTotalRecord(int recordId);
    void Net_GetGameRecordList(void* data, int dataSize);
    void Net_PrivateRandTotalRecord(void* data, int dataSize);

    CGGameRecordSink* m_pGameRecordSink { nullptr };
};
