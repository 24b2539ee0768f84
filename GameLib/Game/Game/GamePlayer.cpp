/*
 * Wraps a user item that may be absent, so the game scene can query a seat without testing for
 * null. The getters read the item afresh on each call and keep no copy, so they follow its
 * changes; the text and star getters go through GetUserInfo().
 */
#include "GameLib/Game/Game/GamePlayer.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Kernel/kernel/user/IClientUserItem.h"
#include "GameLib/Platform/PFDefine/TextField.h"

GamePlayer::GamePlayer(IClientUserItem* pUserItem)
    : m_pUserItem(pUserItem)
{
}

GamePlayer::~GamePlayer() = default;

// The new item is stored before upPlayerInfo() runs, so an override already reads the new player,
// or the empty answers when the item is null.
void GamePlayer::setUserItem(IClientUserItem* pItem)
{
    m_pUserItem = pItem;
    upPlayerInfo();
}

IClientUserItem* GamePlayer::getUserItem(bool bShowError)
{
    // Callers that expect an empty seat pass false to keep the assertion quiet.
    if (!m_pUserItem && bShowError)
        FV_ASSERT_FAILED("getUserItem");
    return m_pUserItem;
}

std::uint16_t GamePlayer::GetTableID()
{
    return m_pUserItem ? m_pUserItem->GetTableID() : 0;
}

std::uint16_t GamePlayer::GetChairID()
{
    // An empty seat also answers 0, so a caller that must tell it from chair 0 has to check
    // getUserItem(false).
    return m_pUserItem ? m_pUserItem->GetChairID() : 0;
}

std::uint8_t GamePlayer::GetUserStatus()
{
    return m_pUserItem ? m_pUserItem->GetUserStatus() : 0;
}

std::int64_t GamePlayer::GetUserScore()
{
    return m_pUserItem ? m_pUserItem->GetUserScore() : 0;
}

std::uint16_t GamePlayer::GetFaceID()
{
    return m_pUserItem ? m_pUserItem->GetFaceID() : 0;
}

std::uint8_t GamePlayer::GetGender()
{
    return m_pUserItem ? m_pUserItem->GetGender() : 0;
}

std::uint32_t GamePlayer::GetUserID()
{
    return m_pUserItem ? m_pUserItem->GetUserID() : 0;
}

std::uint32_t GamePlayer::GetGameID()
{
    return m_pUserItem ? m_pUserItem->GetGameID() : 0;
}

tagUserInfo* GamePlayer::GetUserInfo()
{
    return m_pUserItem ? m_pUserItem->GetUserInfo() : nullptr;
}

std::string GamePlayer::GetNickName()
{
    return m_pUserItem ? utility::a_u8(m_pUserItem->GetNickName()) : std::string();
}

std::string GamePlayer::GetHeadHttp()
{
    tagUserInfo* pInfo = GetUserInfo();
    return pInfo ? text_field::read(pInfo->szHeadHttp) : std::string();
}

std::string GamePlayer::GetGPS()
{
    tagUserInfo* pInfo = GetUserInfo();
    return pInfo ? text_field::read(pInfo->szUserGps) : std::string();
}

std::uint32_t GamePlayer::GetUserStarValue()
{
    tagUserInfo* pInfo = GetUserInfo();
    if (!pInfo || pInfo->dwStarCount == 0)
        return 0;
    // The division is done in double to keep the fraction, and adding 0.5 before the cut rounds
    // it: 9 stars over 2 ratings give 4.5 and then 5, while 13 over 3 give 4.33 and then 4.
    return static_cast<std::uint32_t>(static_cast<double>(pInfo->dwStarTotal) / pInfo->dwStarCount + 0.5);
}
