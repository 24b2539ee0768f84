// Logon (main 1) and room configuration (main 2).

#include "GameLib/Kernel/kernel/server/CServerItem.h"
#include "GameLib/Kernel/kernel/server/DF.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include <cstring>
#include <string>

bool CServerItem::SendLogonPacket()
{
    CMD_GR_LogonUserID logon {};
    logon.dwPlazaVersion = DF::GetPlazaVersion();
    logon.dwFrameVersion = 0;
    logon.dwProcessVersion = DF::shared()->GetGameVersion();
    logon.dwUserID = CGlobalUserInfo::getUserID();
    text_field::write(logon.szPassword, CGlobalUserInfo::getPassword());
    logon.wKindID = m_GameKind.kindId;
    return SendSocketData(MDM_GR_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof logon);
}

bool CServerItem::OnSocketMainLogon(int sub, void* data, int dataSize)
{
    switch (sub) {
    case SUB_GR_LOGON_SUCCESS:
        return OnSocketSubLogonSuccess(data, dataSize);
    case SUB_GR_LOGON_FAILURE:
        return OnSocketSubLogonFailure(data, dataSize);
    case SUB_GR_LOGON_FINISH:
        return OnSocketSubLogonFinish(data, dataSize);
    case SUB_GR_UPDATE_NOTIFY:
        return OnSocketSubUpdateNotify(data, dataSize);
    default:
        return true;
    }
}

bool CServerItem::OnSocketSubLogonSuccess(void* data, int dataSize)
{
    m_bUserSpare = 0;
    m_ServiceStatus = ServiceStatus_Validate;
    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRLogonSuccess(data, dataSize);
    return true;
}

bool CServerItem::OnSocketSubLogonFailure(void* data, int dataSize)
{
    if (dataSize < static_cast<int>(sizeof(CMD_GR_FailureHead))) {
        FV_ASSERT_FAILED("logon failure of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    CMD_GR_FailureHead head {};
    std::memcpy(&head, data, sizeof head);
    std::string text = text_field::read(static_cast<const char*>(data) + sizeof head, dataSize - sizeof head);
    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRLogonFailure(head.lErrorCode, text.c_str());
    if (m_pIStringMessageSink)
        m_pIStringMessageSink->InsertSystemString(text.c_str());
    IntermitConnect(true);
    return true;
}

bool CServerItem::OnSocketSubLogonFinish(void*, int)
{
    if (!m_pMeUserItem) {
        // The server finished the logon without sending our own record: there is no seat to
        // take and nothing to start, so the logon has failed.
        FV_ASSERT_FAILED("logon finish without the local user's record");
        IntermitConnect(true);
        return true;
    }
    m_ServiceStatus = ServiceStatus_ServiceIng;
    m_UserAttribute.dwUserID = m_pMeUserItem->GetUserID();
    m_UserAttribute.wTableID = INVALID_TABLE;
    m_UserAttribute.wChairID = INVALID_CHAIR;
    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRLogonFinish();
    return true;
}

bool CServerItem::OnSocketSubUpdateNotify(void* data, int dataSize)
{
    if (dataSize < SIZE_UPDATE_NOTIFY_HEAD) {
        FV_ASSERT_FAILED("update notice of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    std::string url = text_field::read(
        static_cast<const char*>(data) + SIZE_UPDATE_NOTIFY_HEAD, dataSize - SIZE_UPDATE_NOTIFY_HEAD);
    IntermitConnect(true);
    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRUpdateNotify(0, url.c_str());
    return true;
}

bool CServerItem::OnSocketMainConfig(int sub, void* data, int dataSize)
{
    if (!m_pIServerItemSink && sub != SUB_GR_CONFIG_SERVER)
        return true;
    switch (sub) {
    case SUB_GR_CONFIG_COLUMN:
        m_pIServerItemSink->OnGRConfigColumn();
        return true;
    case SUB_GR_CONFIG_SERVER:
        return OnSocketSubConfigServer(data, dataSize);
    case SUB_GR_CONFIG_PROPERTY:
        m_pIServerItemSink->OnGRConfigProperty();
        return true;
    case SUB_GR_CONFIG_USER_RIGHT:
        m_pIServerItemSink->OnGRConfigUserRight();
        return true;
    case SUB_GR_CONFIG_FINISH:
        m_pIServerItemSink->OnGRConfigFinish();
        return true;
    default:
        return true;
    }
}

bool CServerItem::OnSocketSubConfigServer(void* data, int dataSize)
{
    if (dataSize < static_cast<int>(sizeof(CMD_GR_ConfigServer))) {
        FV_ASSERT_FAILED("server configuration of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    CMD_GR_ConfigServer config {};
    std::memcpy(&config, data, sizeof config);
    mServerAttribute.wTableCount = config.wTableCount;
    mServerAttribute.wChairCount = config.wChairCount;
    if (!m_TableFrame.ConfigTableFrame(config.wTableCount, config.wChairCount, mServerAttribute.wServerID)) {
        FV_ASSERT_FAILED("server configuration with " + std::to_string(config.wChairCount) + " chairs");
        IntermitConnect(false);
        return false;
    }
    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRConfigServer();
    return true;
}
