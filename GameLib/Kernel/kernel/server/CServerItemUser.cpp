// User messages (main 3) and the user list's events: the table views, the game manager and the
// game scene hear of every user change from here.

#include "GameLib/Kernel/kernel/server/CServerItem.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/PacketHelper.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include <cstring>
#include <memory>
#include <string>

std::uint32_t CServerItem::localUserID() const
{
    return CGlobalUserInfo::getUserID();
}

bool CServerItem::isLookon(IClientUserItem* user) const
{
    return user && user->GetUserStatus() == US_LOOKON;
}

void CServerItem::reportOnlineCount()
{
    CServerListData::shared()->SetServerOnLineCount(mServerAttribute.wServerID, mUserManager->GetActiveUserCount());
}

bool CServerItem::OnSocketMainUser(int sub, void* data, int dataSize)
{
    switch (sub) {
    case SUB_GR_USER_ENTER:
        return OnSocketSubUserEnter(data, dataSize);
    case SUB_GR_USER_SCORE:
        return OnSocketSubUserScore(data, dataSize);
    case SUB_GR_USER_STATUS:
        return OnSocketSubUserStatus(data, dataSize);
    case SUB_GR_REQUEST_FAILURE:
        return OnSocketSubRequestFailure(data, dataSize);
    case SUB_GR_USER_CHAT:
    case SUB_GR_USER_EXPRESSION:
    case SUB_GR_WISPER_CHAT:
    case SUB_GR_WISPER_EXPRESSION:
    case SUB_GR_PROPERTY_SUCCESS:
    case SUB_GR_PROPERTY_FAILURE:
    case SUB_GR_PROPERTY_MESSAGE:
    case SUB_GR_PROPERTY_EFFECT:
    case SUB_GR_PROPERTY_TRUMPET:
    case SUB_GR_GLAD_MESSAGE:
        utility::log("CServerItem::OnSocketMainUser sub:%d size:%d\n", sub, dataSize);
        return true;
    default:
        return true;
    }
}

namespace {
// A tagged text item into its 32-byte field; longer items are ignored, an empty one (which has
// no data pointer) clears the field, and the field's last byte always stays zero.
void copy_item(char (&field)[32], const void* item, std::uint16_t size)
{
    if (size > sizeof field)
        return;
    std::memset(field, 0, sizeof field);
    if (size > 0 && item)
        std::memcpy(field, item, size);
    field[sizeof field - 1] = '\0';
}
} // namespace

bool CServerItem::OnSocketSubUserEnter(void* data, int dataSize)
{
    if (dataSize < static_cast<int>(sizeof(tagMobileUserInfoHead))) {
        FV_ASSERT_FAILED("user enter of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    tagMobileUserInfoHead head {};
    std::memcpy(&head, data, sizeof head);

    // The face block alone is 9 KiB: keep both records off the stack.
    auto info = std::make_unique<tagUserInfo>();
    auto face = std::make_unique<tagCustomFaceInfo>();
    *info = {};
    *face = {};
    info->dwGameID = head.dwGameID;
    info->dwUserID = head.dwUserID;
    info->dwGroupID = head.dwGroupID;
    info->wFaceID = head.wFaceID;
    info->dwCustomID = head.dwCustomID;
    info->cbGender = head.cbGender;
    info->cbMemberOrder = head.cbMemberOrder;
    info->cbMasterOrder = head.cbMasterOrder;
    info->wTableID = head.wTableID;
    info->wChairID = head.wChairID;
    info->cbUserStatus = head.cbUserStatus;
    info->lScore = head.lScore;
    info->lIngot = head.lIngot;
    info->lInsure = head.lInsure;
    info->dwWinCount = head.dwWinCount;
    info->dwLostCount = head.dwLostCount;
    info->dwDrawCount = head.dwDrawCount;
    info->dwFleeCount = head.dwFleeCount;
    info->dwExperience = head.dwExperience;
    info->lLoveLiness = head.lLoveLiness;

    const int tagged = dataSize - static_cast<int>(sizeof head);
    CRecvPacketHelper items(static_cast<const std::uint8_t*>(data) + sizeof head,
        static_cast<unsigned short>(tagged > 0xFFFF ? 0xFFFF : tagged));
    for (;;) {
        tagDataDescribe describe {};
        void* item = items.GetData(describe);
        if (describe.wDataType == 0)
            break;
        switch (describe.wDataType) {
        case DTP_GR_NICK_NAME:
            copy_item(info->szNickName, item, describe.wDataSize);
            break;
        case DTP_GR_GROUP_NAME:
            copy_item(info->szGroupName, item, describe.wDataSize);
            break;
        case DTP_GR_UNDER_WRITE:
            copy_item(info->szUnderWrite, item, describe.wDataSize);
            break;
        default:
            break;
        }
    }

    mUserManager->ActiveUserItem(*info, *face);
    reportOnlineCount();
    return true;
}

bool CServerItem::OnSocketSubUserScore(void* data, int dataSize)
{
    if (dataSize < static_cast<int>(sizeof(CMD_GR_UserScore))) {
        FV_ASSERT_FAILED("user score of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    CMD_GR_UserScore score {};
    std::memcpy(&score, data, sizeof score);
    IClientUserItem* user = mUserManager->SearchUserByUserID(score.dwUserID);
    if (!user)
        return true;
    mUserManager->UpdateUserItemScore(user, &score.UserScore);
    return true;
}

bool CServerItem::OnSocketSubUserStatus(void* data, int dataSize)
{
    if (dataSize < static_cast<int>(sizeof(CMD_GR_UserStatus))) {
        FV_ASSERT_FAILED("user status of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    CMD_GR_UserStatus status {};
    std::memcpy(&status, data, sizeof status);
    IClientUserItem* user = mUserManager->SearchUserByUserID(status.dwUserID);
    if (!user)
        return true;
    if (status.UserStatus.cbUserStatus == US_NULL) {
        mUserManager->DeleteUserItem(user);
        reportOnlineCount();
        return true;
    }
    mUserManager->UpdateUserItemStatus(user, &status.UserStatus);
    return true;
}

bool CServerItem::OnSocketSubRequestFailure(void* data, int dataSize)
{
    if (dataSize <= static_cast<int>(sizeof(CMD_GR_FailureHead))) {
        FV_ASSERT_FAILED("request failure of " + std::to_string(dataSize) + " bytes");
        return false;
    }
    std::string text = text_field::read(
        static_cast<const char*>(data) + sizeof(CMD_GR_FailureHead), dataSize - sizeof(CMD_GR_FailureHead));
    if (m_pIStringMessageSink)
        m_pIStringMessageSink->InsertSystemString(text.c_str());
    return true;
}

void CServerItem::OnUserItemAcitve(IClientUserItem* pIClientUserItem)
{
    // The local player is our own account's record, not whichever record came first.
    if (!m_pMeUserItem && pIClientUserItem->GetUserID() == localUserID())
        m_pMeUserItem = pIClientUserItem;

    std::uint8_t status = pIClientUserItem->GetUserStatus();
    if (status > US_FREE && status != US_LOOKON)
        m_TableFrame.SetClientUserItem(
            pIClientUserItem->GetTableID(), pIClientUserItem->GetChairID(), pIClientUserItem);

    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRUserEnter(pIClientUserItem);
    if (mIClientKernelSink)
        mIClientKernelSink->OnEventUserEnter(pIClientUserItem, isLookon(pIClientUserItem));
}

void CServerItem::OnUserItemDelete(IClientUserItem* pIClientUserItem)
{
    std::uint16_t table = pIClientUserItem->GetTableID();
    std::uint16_t chair = pIClientUserItem->GetChairID();
    if (m_TableFrame.GetClientUserItem(table, chair) == pIClientUserItem)
        m_TableFrame.SetClientUserItem(table, chair, nullptr);

    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRUserDelete(pIClientUserItem);
    if (mIClientKernelSink)
        mIClientKernelSink->OnEventUserLeave(pIClientUserItem, isLookon(pIClientUserItem));
    if (pIClientUserItem == m_pMeUserItem)
        m_pMeUserItem = nullptr;
}

void CServerItem::OnUserFaceUpdate(IClientUserItem* pIClientUserItem)
{
    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRUserUpdate(pIClientUserItem);
}

void CServerItem::OnUserItemUpdate(IClientUserItem* pIClientUserItem, const tagUserScore& LastScore)
{
    if (pIClientUserItem == m_pMeUserItem) {
        tagGlobalUserData* global = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
        global->lUserScore += pIClientUserItem->GetUserScore() - LastScore.lScore;
        global->lUserInsure += pIClientUserItem->GetUserInsure() - LastScore.lInsure;
    }
    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRUserUpdate(pIClientUserItem);
    if (mIClientKernelSink && m_pMeUserItem && m_pMeUserItem->GetTableID() != INVALID_TABLE
        && pIClientUserItem->GetTableID() == m_pMeUserItem->GetTableID())
        mIClientKernelSink->OnEventUserScore(pIClientUserItem, isLookon(pIClientUserItem));
}

void CServerItem::OnUserItemUpdate(IClientUserItem* pIClientUserItem, const tagUserStatus& LastStatus)
{
    const std::uint16_t lastTable = LastStatus.wTableID;
    const std::uint16_t lastChair = LastStatus.wChairID;
    const std::uint16_t nowTable = pIClientUserItem->GetTableID();
    const std::uint16_t nowChair = pIClientUserItem->GetChairID();
    const std::uint8_t nowStatus = pIClientUserItem->GetUserStatus();
    const bool seatChanged = lastTable != nowTable || lastChair != nowChair;
    const bool lookon = isLookon(pIClientUserItem);
    const bool isMe = pIClientUserItem == m_pMeUserItem;

    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRUserUpdate(pIClientUserItem);

    if (lastTable != INVALID_TABLE && seatChanged) {
        if (m_TableFrame.GetClientUserItem(lastTable, lastChair) == pIClientUserItem)
            m_TableFrame.SetClientUserItem(lastTable, lastChair, nullptr);
    }
    if (nowTable != INVALID_TABLE && nowStatus != US_LOOKON && seatChanged)
        m_TableFrame.SetClientUserItem(nowTable, nowChair, pIClientUserItem);

    const std::uint16_t myTable = m_pMeUserItem ? m_pMeUserItem->GetTableID() : INVALID_TABLE;
    if (lastTable != INVALID_TABLE && seatChanged && myTable != INVALID_TABLE && nowTable == myTable
        && mIClientKernelSink)
        mIClientKernelSink->OnEventUserStatus(pIClientUserItem, lookon);

    if (isMe && nowTable == INVALID_TABLE && (lastTable != INVALID_TABLE || lastChair != nowChair)) {
        // The local player left the table: the game ends with it.
        m_wReqTableID = INVALID_TABLE;
        m_wReqChairID = INVALID_CHAIR;
        OnGFGameClose(0);
        return;
    }

    if (nowTable == INVALID_TABLE || !seatChanged) {
        if (nowTable != INVALID_TABLE && nowTable == myTable && mIClientKernelSink)
            mIClientKernelSink->OnEventUserStatus(pIClientUserItem, lookon);
        return;
    }

    // The user took a new seat.
    if (isMe) {
        m_wReqTableID = INVALID_TABLE;
        m_wReqChairID = INVALID_CHAIR;
        if (!m_pIServerItemSink || !m_pIServerItemSink->StartGame())
            OnGFGameClose(1);
        return;
    }
    if (nowTable == myTable && mIClientKernelSink)
        mIClientKernelSink->OnEventUserEnter(pIClientUserItem, lookon);
}

void CServerItem::OnUserItemUpdate(IClientUserItem* pIClientUserItem, const tagUserAttrib&)
{
    if (m_pIServerItemSink)
        m_pIServerItemSink->OnGRUserUpdate(pIClientUserItem);
    if (mIClientKernelSink && m_pMeUserItem && m_pMeUserItem->GetTableID() != INVALID_TABLE
        && pIClientUserItem->GetTableID() == m_pMeUserItem->GetTableID())
        mIClientKernelSink->OnEventUserScore(pIClientUserItem, isLookon(pIClientUserItem));
}
