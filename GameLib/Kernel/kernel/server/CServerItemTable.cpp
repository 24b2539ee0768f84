// Table actions: quick sit, sit down, stand up, look on, and the table searches behind them.
// Every sit-down request asks for any table and any chair: the server picks the seat.

#include "GameLib/Kernel/kernel/server/CServerItem.h"

#include "GameLib/Game/Script/UtilityLog.h"
#include "GameLib/Platform/PFDefine/TextField.h"

#include <cstring>

namespace {
void prompt(IStringMessageSink* sink, const char* key)
{
    if (sink)
        sink->InsertPromptString(key, 1);
}
} // namespace

bool CServerItem::PerformQuickSitDown()
{
    if (!IsService())
        return false;
    if (m_pMeUserItem && m_pMeUserItem->GetUserStatus() >= US_PLAYING)
        prompt(m_pIStringMessageSink, "InGame");

    tagFindTable find {};
    find.bOneNull = 1;
    find.bTwoNull = m_TableFrame.GetChairCount() != 2 ? 1 : 0;
    find.bAllNull = 0;
    find.bNotFull = 1;
    find.bFilterPass = 1;
    find.wBeginTableID = static_cast<std::uint16_t>(m_wFindTableID + 1);
    find.wResultTableID = INVALID_TABLE;
    find.wResultChairID = INVALID_CHAIR;
    FindGameTable(find);
    m_wFindTableID = find.wResultTableID;
    if (m_wFindTableID == INVALID_TABLE) {
        find.bOneNull = find.bTwoNull = find.bAllNull = find.bNotFull = find.bFilterPass = 1;
        find.wBeginTableID = static_cast<std::uint16_t>(m_wFindTableID + 1);
        FindGameTable(find);
        m_wFindTableID = find.wResultTableID;
    }

    if (m_wFindTableID != INVALID_TABLE)
        PerformSitDownAction(m_wFindTableID, find.wResultChairID, false, nullptr);
    else
        prompt(m_pIStringMessageSink, "No Table");
    return true;
}

bool CServerItem::FindGameTable(tagFindTable& FindInfo)
{
    const std::uint16_t tables = m_TableFrame.GetTableCount();
    const std::uint16_t chairs = m_TableFrame.GetChairCount();
    const std::uint16_t myTable = m_pMeUserItem ? m_pMeUserItem->GetTableID() : INVALID_TABLE;
    const std::uint32_t myUserID = m_pMeUserItem ? m_pMeUserItem->GetUserID() : 0;
    for (std::uint32_t i = 0; i < tables; ++i) {
        FindInfo.wResultTableID = static_cast<std::uint16_t>((FindInfo.wBeginTableID + i) % tables);
        const std::uint16_t table = FindInfo.wResultTableID;
        if (table == myTable)
            continue;
        if (m_TableFrame.GetPlayFlag(table))
            continue;
        if (FindInfo.bFilterPass && m_TableFrame.GetLockerFlag(table))
            continue;
        std::uint16_t empty = m_TableFrame.GetNullChairCount(table, FindInfo.wResultChairID, myUserID);
        if (empty == 0)
            continue;
        char reason[128] {};
        if (!EfficacyTableRule(table, FindInfo.wResultChairID, false, reason))
            continue;
        if ((FindInfo.bNotFull && empty < chairs) || (FindInfo.bOneNull && empty == 1)
            || (FindInfo.bTwoNull && empty == 2) || (FindInfo.bAllNull && empty == chairs))
            return true;
    }
    FindInfo.wResultTableID = INVALID_TABLE;
    FindInfo.wResultChairID = INVALID_CHAIR;
    return false;
}

bool CServerItem::EfficacyTableRule(std::uint16_t wTableID, std::uint16_t wChairID, bool bReqLookon, char* pszDescribe)
{
    if (!IsService())
        return false;
    if (wTableID >= m_TableFrame.GetTableCount() || wChairID >= m_TableFrame.GetChairCount())
        return false;
    if (m_TableFrame.GetPlayFlag(wTableID) && !bReqLookon) {
        if (pszDescribe)
            text_field::write(pszDescribe, 128, "Game alerdy start, you not come in!");
        return false;
    }
    return true;
}

bool CServerItem::EfficacyUserChat(const char*, std::uint32_t)
{
    return m_pMeUserItem && CUserRight::CanRoomChat(m_UserAttribute.dwUserRight);
}

bool CServerItem::PerformSitDownAction(std::uint16_t wTableID, std::uint16_t wChairID, bool, const char*)
{
    utility::log("CServerItem::PerformSitDownAction...\n");
    if (!IsService())
        return false;
    if (m_wReqTableID != INVALID_TABLE && m_wReqTableID == wTableID)
        return false;
    if (m_wReqChairID != INVALID_CHAIR && m_wReqChairID == wChairID)
        return false;
    // The arguments only decide whether a request goes out: a request is pending until the
    // server seats the player.
    m_wReqTableID = 0;
    m_wReqChairID = 0;
    m_wFindTableID = INVALID_TABLE;
    utility::log("CServerItem::PerformSitDownAction send... wTableID =%d  wCharID =%d \n,", wTableID, wChairID);
    SendSitDownPacket(INVALID_TABLE, INVALID_CHAIR, nullptr);
    return true;
}

bool CServerItem::SendSitDownPacket(std::uint16_t wTableID, std::uint16_t wChairID, const char* lpszPassword)
{
    if (!IsService())
        return false;
    if (m_pMeUserItem && m_pMeUserItem->GetUserStatus() >= US_PLAYING && wTableID != m_pMeUserItem->GetTableID()
        && wChairID != m_pMeUserItem->GetChairID()) {
        prompt(m_pIStringMessageSink, "InGame");
        return false;
    }
    CMD_GR_UserSitDown sit {};
    sit.wTableID = wTableID;
    sit.wChairID = wChairID;
    if (lpszPassword)
        text_field::write(sit.szPassword, lpszPassword);
    SendSocketData(MDM_GR_USER, SUB_GR_USER_SITDOWN, &sit, sizeof sit);
    return true;
}

bool CServerItem::PerformStandUpAction()
{
    utility::log("CServerItem::PerformStandUpAction...\n");
    if (!IsService())
        return false;
    utility::log("CServerItem::PerformStandUpAction send\n");
    std::uint16_t table = m_pMeUserItem ? m_pMeUserItem->GetTableID() : INVALID_TABLE;
    std::uint16_t chair = m_pMeUserItem ? m_pMeUserItem->GetChairID() : INVALID_CHAIR;
    SendStandUpPacket(table, chair, 0);
    return true;
}

bool CServerItem::SendStandUpPacket(std::uint16_t wTableID, std::uint16_t wChairID, std::uint8_t cbForceLeave)
{
    CMD_GR_UserStandUp stand {};
    stand.wTableID = wTableID;
    stand.wChairID = wChairID;
    stand.cbForceLeave = cbForceLeave;
    return SendSocketData(MDM_GR_USER, SUB_GR_USER_STANDUP, &stand, sizeof stand);
}

bool CServerItem::PerformLookonAction(std::uint16_t wTableID, std::uint16_t wChairID)
{
    utility::log("CServerItem::PerformLookonAction...\n");
    if (!IsService() || wTableID == INVALID_TABLE || wChairID == INVALID_CHAIR)
        return false;
    if (m_wReqTableID == wTableID && m_wReqChairID == wChairID)
        return false;
    if (m_pMeUserItem && m_pMeUserItem->GetUserStatus() >= US_PLAYING) {
        prompt(m_pIStringMessageSink, ">=US_PLAYING");
        return false;
    }
    if (!CUserRight::CanLookon(m_UserAttribute.dwUserRight)) {
        prompt(m_pIStringMessageSink, "CanLookon == false");
        return false;
    }
    if (m_wReqTableID != INVALID_TABLE && m_wReqChairID != INVALID_CHAIR && m_wReqChairID != MAX_CHAIR && m_pMeUserItem
        && m_TableFrame.GetClientUserItem(m_wReqTableID, m_wReqChairID) == m_pMeUserItem)
        m_TableFrame.SetClientUserItem(m_wReqTableID, m_wReqChairID, nullptr);
    m_wReqTableID = wTableID;
    m_wReqChairID = wChairID;
    m_wFindTableID = INVALID_TABLE;
    m_TableFrame.VisibleTable(wTableID);
    utility::log("CServerItem::PerformLookonAction send\n");
    return true;
}

bool CServerItem::PerformBuyProperty(std::uint8_t, const char*, std::uint16_t, std::uint16_t)
{
    utility::log("CServerItem::PerformBuyProperty...\n");
    return IsService();
}

std::uint16_t CServerItem::GetSpaceTableId()
{
    for (std::uint16_t table = 0; table < m_TableFrame.GetTableCount(); ++table) {
        if (GetSpaceChairId(table) != INVALID_CHAIR)
            return table;
    }
    return INVALID_TABLE;
}

std::uint16_t CServerItem::GetSpaceChairId(int wTableID)
{
    if (wTableID < 0 || wTableID >= m_TableFrame.GetTableCount())
        return INVALID_CHAIR;
    const auto table = static_cast<std::uint16_t>(wTableID);
    for (std::uint16_t chair = 0; chair < m_TableFrame.GetChairCount(); ++chair) {
        if (!m_TableFrame.GetClientUserItem(table, chair))
            return chair;
    }
    return INVALID_CHAIR;
}

bool CServerItem::GetTableLockState(int wTableID)
{
    return wTableID >= 0 && wTableID < 0xFFFF && m_TableFrame.GetLockerFlag(static_cast<std::uint16_t>(wTableID));
}

bool CServerItem::GetTableGameState(int wTableID)
{
    return wTableID >= 0 && wTableID < 0xFFFF && m_TableFrame.GetPlayFlag(static_cast<std::uint16_t>(wTableID));
}
