/*
 * Keeps the users of the current room and tells one sink about each change. ActiveUserItem adds or
 * refreshes a user, the update methods change parts of the record, and DeleteUserItem or
 * ResetUserItem takes users off the active list. Searches and enumeration see the active list
 * only. Removed items move to a storage list while m_Owned still holds them, so old pointers stay
 * valid after a user leaves. The sink is optional, and the updates call it after the new values
 * are in place.
 */
#include "GameLib/Kernel/kernel/user/CPlazaUserManager.h"

#include "GameLib/Kernel/kernel/user/CClientUserItem.h"

#include <algorithm>
#include <cstring>

CPlazaUserManager::~CPlazaUserManager() = default;

bool CPlazaUserManager::SetUserManagerSink(IUserManagerSink* pIUserManagerSink)
{
    m_pIUserManagerSink = pIUserManagerSink;
    return true;
}

// Adds an item to storage at most once, so a repeated call for the same item is harmless.
void CPlazaUserManager::keep(IClientUserItem* item)
{
    if (std::find(m_UserItemStorage.begin(), m_UserItemStorage.end(), item) == m_UserItemStorage.end())
        m_UserItemStorage.push_back(item);
}

void CPlazaUserManager::ResetUserItem()
{
    // The sink may look users up while it hears of them: report first, then move.
    std::vector<IClientUserItem*> active = m_UserItemActive;
    // The loop runs over the copy, so a sink that changes the active list cannot invalidate the
    // iteration. The users are still in the active list here, unlike in DeleteUserItem, where the
    // user is gone from it before the sink hears.
    if (m_pIUserManagerSink) {
        for (IClientUserItem* item : active)
            m_pIUserManagerSink->OnUserItemDelete(item);
    }
    // A sink that deleted a user during the reports has already stored the item; keep() then skips
    // it.
    for (IClientUserItem* item : active)
        keep(item);
    m_UserItemActive.clear();
}

bool CPlazaUserManager::DeleteUserItem(IClientUserItem* pIClientUserItem)
{
    // Null or an item that is no longer active ends here, so a second delete of the same item
    // returns false and reports nothing.
    auto found = std::find(m_UserItemActive.begin(), m_UserItemActive.end(), pIClientUserItem);
    if (!pIClientUserItem || found == m_UserItemActive.end())
        return false;
    m_UserItemActive.erase(found);
    keep(pIClientUserItem);
    // The sink can no longer find the user by searching, but the record is still whole, so it can
    // read the name, table and chair from the pointer. The wipe has to stay after this call.
    if (m_pIUserManagerSink)
        m_pIUserManagerSink->OnUserItemDelete(pIClientUserItem);
    pIClientUserItem->SetUserCompanion(0);
    std::memset(pIClientUserItem->GetUserInfo(), 0, sizeof(tagUserInfo));
    return true;
}

IClientUserItem* CPlazaUserManager::ActiveUserItem(const tagUserInfo& userInfo, const tagCustomFaceInfo& customFaceInfo)
{
    // Only active users are searched: a user who is still present keeps the same item and has it
    // overwritten, while one who left and came back gets a new item.
    IClientUserItem* item = SearchUserByUserID(userInfo.dwUserID);
    if (!item) {
        m_Owned.push_back(std::make_unique<CClientUserItem>());
        item = m_Owned.back().get();
        m_UserItemActive.push_back(item);
    }
    // Companion and note lie outside the two copied structs, so a refreshed item would otherwise
    // carry them over from before.
    item->SetUserCompanion(0);
    item->SetUserNoteInfo("");
    std::memcpy(item->GetUserInfo(), &userInfo, sizeof(tagUserInfo));
    std::memcpy(item->GetCustomFaceInfo(), &customFaceInfo, sizeof(tagCustomFaceInfo));
    // Called last, so the sink sees a complete record. It is also called when an existing user was
    // only refreshed, so it can hear of the same item more than once.
    if (m_pIUserManagerSink)
        m_pIUserManagerSink->OnUserItemAcitve(item);
    return item;
}

bool CPlazaUserManager::UpdateUserItemScore(IClientUserItem* pIClientUserItem, const tagUserScore* pUserScore)
{
    if (!pIClientUserItem || !pUserScore)
        return false;
    tagUserInfo* info = pIClientUserItem->GetUserInfo();
    // The old values are saved before the record is overwritten, because the sink gets the item
    // with its new values and this copy to compare with. If the score goes from 500 to 800, it
    // reads 800 from the item and 500 from last.
    tagUserScore last {};
    last.lScore = info->lScore;
    last.lGrade = info->lGrade;
    last.lInsure = info->lInsure;
    last.dwWinCount = info->dwWinCount;
    last.dwLostCount = info->dwLostCount;
    last.dwDrawCount = info->dwDrawCount;
    last.dwFleeCount = info->dwFleeCount;
    last.dwExperience = info->dwExperience;
    last.lLoveLiness = info->lLoveLiness;

    info->lScore = pUserScore->lScore;
    info->lInsure = pUserScore->lInsure;
    info->dwWinCount = pUserScore->dwWinCount;
    info->dwLostCount = pUserScore->dwLostCount;
    info->dwDrawCount = pUserScore->dwDrawCount;
    info->dwFleeCount = pUserScore->dwFleeCount;
    info->dwExperience = pUserScore->dwExperience;
    if (m_pIUserManagerSink)
        m_pIUserManagerSink->OnUserItemUpdate(pIClientUserItem, last);
    return true;
}

bool CPlazaUserManager::UpdateUserItemStatus(IClientUserItem* pIClientUserItem, const tagUserStatus* pUserStatus)
{
    if (!pIClientUserItem || !pUserStatus)
        return false;
    tagUserInfo* info = pIClientUserItem->GetUserInfo();
    // The sink can tell a move from the difference: the old seat is in last and the new one in the
    // item.
    tagUserStatus last { info->wTableID, info->wChairID, info->cbUserStatus };
    info->wTableID = pUserStatus->wTableID;
    info->wChairID = pUserStatus->wChairID;
    info->cbUserStatus = pUserStatus->cbUserStatus;
    if (m_pIUserManagerSink)
        m_pIUserManagerSink->OnUserItemUpdate(pIClientUserItem, last);
    return true;
}

bool CPlazaUserManager::UpdateUserItemAttrib(IClientUserItem* pIClientUserItem, const tagUserAttrib* pUserAttrib)
{
    if (!pIClientUserItem || !pUserAttrib)
        return false;
    // The type of last selects the OnUserItemUpdate overload, here the one for attributes.
    tagUserAttrib last { pIClientUserItem->GetUserCompanion() };
    pIClientUserItem->SetUserCompanion(pUserAttrib->cbCompanion);
    if (m_pIUserManagerSink)
        m_pIUserManagerSink->OnUserItemUpdate(pIClientUserItem, last);
    return true;
}

bool CPlazaUserManager::UpdateUserCustomFace(
    IClientUserItem* pIClientUserItem, std::uint32_t dwCustomID, const tagCustomFaceInfo& customFaceInfo)
{
    if (!pIClientUserItem)
        return false;
    // Id and picture data change together before the sink is told, so it never sees one without
    // the other.
    pIClientUserItem->GetUserInfo()->dwCustomID = dwCustomID;
    std::memcpy(pIClientUserItem->GetCustomFaceInfo(), &customFaceInfo, sizeof(tagCustomFaceInfo));
    if (m_pIUserManagerSink)
        m_pIUserManagerSink->OnUserFaceUpdate(pIClientUserItem);
    return true;
}

IClientUserItem* CPlazaUserManager::EnumUserItem(std::uint16_t wEnumIndex)
{
    // Positions are not stable: deleting the second of three users moves the third from index 2 to
    // 1. An index past the end gives null, so a caller can count up until null.
    return wEnumIndex < m_UserItemActive.size() ? m_UserItemActive[wEnumIndex] : nullptr;
}

IClientUserItem* CPlazaUserManager::SearchUserByUserID(std::uint32_t dwUserID)
{
    for (IClientUserItem* item : m_UserItemActive) {
        if (item->GetUserID() == dwUserID)
            return item;
    }
    return nullptr;
}

IClientUserItem* CPlazaUserManager::SearchUserByGameID(std::uint32_t dwGameID)
{
    for (IClientUserItem* item : m_UserItemActive) {
        if (item->GetGameID() == dwGameID)
            return item;
    }
    return nullptr;
}

IClientUserItem* CPlazaUserManager::SearchUserByNickName(const char* szNickName)
{
    if (!szNickName)
        return nullptr;
    for (IClientUserItem* item : m_UserItemActive) {
        // Compares at most LEN_GR_NICKNAME characters. A search text of that length or longer is
        // refused even if they all agree, since its remainder would go uncompared.
        if (std::strncmp(item->GetNickName(), szNickName, LEN_GR_NICKNAME) == 0
            && std::strlen(szNickName) < LEN_GR_NICKNAME)
            return item;
    }
    return nullptr;
}

std::uint32_t CPlazaUserManager::GetActiveUserCount()
{
    // Users moved to storage are not counted, so this is also the first index for which
    // EnumUserItem gives null.
    return static_cast<std::uint32_t>(m_UserItemActive.size());
}
