/*
 * Asks the logon server for a player's list of game records or for the total record of one room,
 * and hands the parsed answer to the sink. Each public call queues a closure and starts the
 * mission; the closure sends the request once it is run for the link, and the handler registered
 * in the constructor parses the reply, calls the sink and stops the mission.
 */
#include "GameLib/Platform/PFKernel/CGPGameRecordMission.h"

#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"

CGPGameRecordMission::CGPGameRecordMission(const char* url, int port)
    : CCallMission("CGPGameRecordMission", url, port)
{
    // The request and its reply share one sub-command, so the same constant appears here and in
    // the matching send().
    addNetCall([this](void* data, int size) { Net_GetGameRecordList(data, size); }, SUB_GP_GAME_RECORD_LIST);
    addNetCall([this](void* data, int size) { Net_PrivateRandTotalRecord(data, size); }, SUB_GP_GAME_RECORD_TOTAL);
}

void CGPGameRecordMission::GetGameRecordList(int userId)
{
    utility::log("CGPGameRecordMission::GetGameRecordList %d", userId);
    addLinkCallFun([this, userId] { CB_GetGameRecordList(userId); });
    start();
}

void CGPGameRecordMission::GetPrivateRandTotalRecord(int recordId)
{
    utility::log("CGPGameRecordMission::GetPrivateRandTotalRecord %d", recordId);
    addLinkCallFun([this, recordId] { CB_GetPrivateRandTotalRecord(recordId); });
    start();
}

void CGPGameRecordMission::CB_GetGameRecordList(int userId)
{
    CMD_GP_QueryGameRecordList request { static_cast<std::uint32_t>(userId) };
    send(MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_LIST, &request, sizeof request);
}

void CGPGameRecordMission::CB_GetPrivateRandTotalRecord(int recordId)
{
    // The record id belongs in the second field; the first is sent as 0.
    CMD_GP_QueryGameRecordTotal request { 0, static_cast<std::uint32_t>(recordId) };
    send(MDM_GP_USER_SERVICE, SUB_GP_GAME_RECORD_TOTAL, &request, sizeof request);
}

void CGPGameRecordMission::Net_GetGameRecordList(void* data, int dataSize)
{
    datastream stream(data, dataSize);
    tagPrivateRandTotalRecordList list;
    list.StreamValue(stream, false);
    // Without a sink the reply is still parsed and the mission still stopped.
    if (m_pGameRecordSink)
        m_pGameRecordSink->onGPBackGameRecordList(&list);
    stop();
}

void CGPGameRecordMission::Net_PrivateRandTotalRecord(void* data, int dataSize)
{
    datastream stream(data, dataSize);
    tagPrivateRandTotalRecord record;
    record.StreamValue(stream, false);
    if (m_pGameRecordSink)
        m_pGameRecordSink->onGPBackGameTotalRecord(&record);
    stop();
}
