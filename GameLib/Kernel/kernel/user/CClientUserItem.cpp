/*
 * Works out what the user record does not hold directly: an ordering number, the games played and
 * the percentages.
 */
#include "GameLib/Kernel/kernel/user/CClientUserItem.h"

#include "GameLib/Platform/PFDefine/TextField.h"

CClientUserItem::CClientUserItem()
{
    m_UserInfo.wTableID = INVALID_TABLE;
    m_UserInfo.wChairID = INVALID_CHAIR;
}

std::int32_t CClientUserItem::GetImportOrder()
{
    // Companion 1, member order 2 and master order 1 give 1000 + 200 + 10000 = 11200; a companion
    // value other than 1 adds nothing.
    std::int32_t order = m_cbCompanion == 1 ? 1000 : 0;
    order += m_UserInfo.cbMemberOrder * 100;
    order += m_UserInfo.cbMasterOrder * 10000;
    return order;
}

std::uint32_t CClientUserItem::GetUserPlayCount()
{
    return m_UserInfo.dwWinCount + m_UserInfo.dwLostCount + m_UserInfo.dwDrawCount + m_UserInfo.dwFleeCount;
}

float CClientUserItem::rateOf(std::uint32_t count)
{
    // 30 wins in 50 games give 60; without games the early return avoids a division by zero.
    std::uint32_t played = GetUserPlayCount();
    if (played == 0)
        return 0.0f;
    return static_cast<float>(count) * 100.0f / static_cast<float>(played);
}

void CClientUserItem::SetUserNoteInfo(const char* note)
{
    if (!note)
        return;
    // The field always stays terminated: a 32-character note keeps its first 31.
    text_field::write(m_szUserNote, note);
}
