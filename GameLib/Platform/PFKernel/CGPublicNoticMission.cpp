/*
 * Asks the logon server for one named text per call and passes the answer to the sink. The
 * constructor ties the two reply commands to their handlers; PublicNotice queues a call and starts
 * the mission, and the request goes out when that call runs. Both replies end in reportResult,
 * which reads them alike, so the sink tells them apart by the code alone.
 */
#include "GameLib/Platform/PFKernel/CGPublicNoticMission.h"

#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "GameLib/Platform/PFKernel/CallReply.h"
#include "GameLib/Platform/PFKernel/ServerText.h"

#include <algorithm>
#include <cstring>

CGPublicNoticMission::CGPublicNoticMission(const char* url, int port)
    : CCallMission("CGPublicNoticMission", url, port)
{
    addNetCall([this](void* data, int size) { Net_PublicNotice(data, size); }, SUB_GP_PUBLIC_NOTICE);
    addNetCall([this](void* data, int size) { Net_OperateFailure(data, size); }, SUB_GP_OPERATE_FAILURE);
}

void CGPublicNoticMission::PublicNotice(std::string key)
{
    utility::log("CGPublicNoticMission::PublicNotice %s", key.c_str());
    // The key is moved into the call, which may run after this function has returned.
    addLinkCallFun([this, key = std::move(key)] { CB_PublicNotice(key); });
    start();
}

void CGPublicNoticMission::CB_PublicNotice(const std::string& key)
{
    // Set when the request is sent, not when it is queued: with two keys waiting, the first answer
    // would otherwise be reported under the second key.
    m_kKey = key;
    // Zero-filled; a key of the whole 32 bytes travels without a terminator.
    CMD_GP_QueryNotice request {};
    std::memcpy(request.key, key.data(), std::min(key.size(), sizeof request.key));
    send(MDM_GP_USER_SERVICE, SUB_GP_QUERY_NOTICE, &request, sizeof request);
}

void CGPublicNoticMission::Net_PublicNotice(void* data, int dataSize)
{
    reportResult("notice", data, dataSize);
}

void CGPublicNoticMission::Net_OperateFailure(void* data, int dataSize)
{
    reportResult("notice failure", data, dataSize);
}

void CGPublicNoticMission::reportResult(const char* reply, void* data, int dataSize)
{
    // The code is copied from the front of the payload, so a reply without the whole fixed part
    // ends here and the sink hears nothing.
    if (dataSize < static_cast<int>(CMD_GP_Operate_FIXED)) {
        call_reply::refuse(*this, reply, dataSize);
        return;
    }
    std::uint32_t code = 0;
    std::memcpy(&code, data, sizeof code);
    std::string text = server_text::at(data, dataSize, CMD_GP_Operate_FIXED);
    if (m_pPublicNoticMissionSink)
        m_pPublicNoticMissionSink->onGPPublicNoticeResult(m_kKey, static_cast<int>(code), text.c_str());
    stop();
}
