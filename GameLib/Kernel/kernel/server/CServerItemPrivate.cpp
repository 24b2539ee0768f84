// The private-room messages (main 10): the private-room scene hears all of them, the running
// game scene hears the room information, the votes and the room end as well.

#include "GameLib/Kernel/kernel/server/CMD_Private.h"
#include "GameLib/Kernel/kernel/server/CServerItem.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityLog.h"

#include <algorithm>
#include <cstring>
#include <string>

bool CServerItem::OnSocketMainPrivate(int sub, void* data, int dataSize)
{
    switch (sub) {
    case SUB_GR_PRIVATE_INFO:
        return OnSocketSubPrivateInfo(data, dataSize);
    case SUB_GR_CREATE_PRIVATE_SUCESS:
        return OnSocketSubPrivateCreateSuceess(data, dataSize);
    case SUB_GF_PRIVATE_ROOM_INFO:
        return OnSocketSubPrivateRoomInfo(data, dataSize);
    case SUB_GF_PRIVATE_END:
        return OnSocketSubPrivateEnd(data, dataSize);
    case SUB_GR_PRIVATE_DISMISS:
        return OnSocketSubPrivateDismissInfo(data, dataSize);
    default:
        // 402, 404 and 408 are requests of ours; a server echoing them changes nothing.
        return true;
    }
}

bool CServerItem::OnSocketSubPrivateInfo(void* data, int dataSize)
{
    utility::log("CServerItem::OnSocketSubPrivateInfo\n");
    // Its content is not read: a shorter or longer record is kept as far as it goes.
    CMD_GR_Private_Info kInfo {};
    if (data && dataSize > 0)
        std::memcpy(&kInfo, data, std::min<std::size_t>(static_cast<std::size_t>(dataSize), sizeof kInfo));
    if (m_pIServerPrivateSink)
        m_pIServerPrivateSink->OnSocketSubPrivateInfo(&kInfo);
    return true;
}

bool CServerItem::OnSocketSubPrivateCreateSuceess(void* data, int dataSize)
{
    utility::log("CServerItem::OnSocketSubPrivateCreateSuceess\n");
    if (dataSize != static_cast<int>(sizeof(CMD_GR_Create_Private_Sucess))) {
        FV_ASSERT_FAILED("private create success of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    CMD_GR_Create_Private_Sucess kInfo {};
    std::memcpy(&kInfo, data, sizeof kInfo);
    if (m_pIServerPrivateSink)
        m_pIServerPrivateSink->OnSocketSubPrivateCreateSuceess(&kInfo);
    return true;
}

bool CServerItem::OnSocketSubPrivateRoomInfo(void* data, int dataSize)
{
    utility::log("CServerItem::OnSocketSubPrivateRoomInfo\n");
    datastream kStream(data, dataSize);
    CMD_GF_Private_Room_Info kInfo;
    kInfo.StreamValue(kStream, false);
    if (m_pIServerPrivateSink)
        m_pIServerPrivateSink->OnSocketSubPrivateRoomInfo(&kInfo);
    if (mIClientKernelSink)
        mIClientKernelSink->OnSocketSubPrivateRoomInfo(&kInfo);
    return true;
}

bool CServerItem::OnSocketSubPrivateEnd(void* data, int dataSize)
{
    utility::log("CServerItem::OnSocketSubPrivateEnd\n");
    datastream kStream(data, dataSize);
    CMD_GF_Private_End_Info kInfo;
    kInfo.StreamValue(kStream, false);
    if (m_pIServerPrivateSink)
        m_pIServerPrivateSink->OnSocketSubPrivateEnd(&kInfo);
    if (mIClientKernelSink)
        mIClientKernelSink->OnSocketSubPrivateEnd(&kInfo);
    return true;
}

bool CServerItem::OnSocketSubPrivateDismissInfo(void* data, int dataSize)
{
    utility::log("CServerItem::OnSocketSubPrivateDismissInfo\n");
    if (dataSize != static_cast<int>(sizeof(CMD_GF_Private_Dismiss_Info))) {
        FV_ASSERT_FAILED("private dismiss information of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    CMD_GF_Private_Dismiss_Info kInfo {};
    std::memcpy(&kInfo, data, sizeof kInfo);
    if (m_pIServerPrivateSink)
        m_pIServerPrivateSink->OnSocketSubPrivateDismissInfo(&kInfo);
    if (mIClientKernelSink)
        mIClientKernelSink->OnSocketSubPrivateDismissInfo(&kInfo);
    return true;
}
