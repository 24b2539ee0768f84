/*
 * Holds one user's data in place and answers queries straight from it. The user manager writes
 * whole records through the pointers from GetUserInfo and GetCustomFaceInfo, and the getters show
 * the new values at once because nothing is cached. Companion and note sit outside the record and
 * have setters of their own.
 */
#pragma once
// The user item the user manager creates: the user record and the blocks that travel with it.

#include "GameLib/Kernel/kernel/user/IClientUserItem.h"

class CClientUserItem final : public IClientUserItem {
public:
    // Everything zero except table and chair, which start at none.
    CClientUserItem();

    std::int32_t GetImportOrder() override;
    // A live, writable pointer into the item, not a copy. Writing through it tells no sink; the
    // manager's update methods do that after their own writes.
    tagUserInfo* GetUserInfo() override { return &m_UserInfo; }
    tagCustomFaceInfo* GetCustomFaceInfo() override { return &m_CustomFaceInfo; }
    // Points at the four bytes inside the item, so a caller must not go past index 3.
    std::uint8_t* GetPropertyPackage() override { return m_cbPropertyPackage; }

    std::uint16_t GetFaceID() override { return m_UserInfo.wFaceID; }
    std::uint32_t GetCustomID() override { return m_UserInfo.dwCustomID; }
    std::uint8_t GetGender() override { return m_UserInfo.cbGender; }
    std::uint32_t GetUserID() override { return m_UserInfo.dwUserID; }
    std::uint32_t GetGameID() override { return m_UserInfo.dwGameID; }
    std::uint32_t GetGroupID() override { return m_UserInfo.dwGroupID; }
    // The text belongs to the item and changes with the record: it turns empty when the manager
    // deletes the user, so copy it to keep it longer.
    const char* GetNickName() override { return m_UserInfo.szNickName; }
    const char* GetGroupName() override { return m_UserInfo.szGroupName; }
    const char* GetUnderWrite() override { return m_UserInfo.szUnderWrite; }
    std::uint32_t GetUserExperience() override { return m_UserInfo.dwExperience; }
    std::uint32_t GetUserLoveLiness() override { return m_UserInfo.lLoveLiness; }
    std::uint8_t GetMemberOrder() override { return m_UserInfo.cbMemberOrder; }
    std::uint8_t GetMasterOrder() override { return m_UserInfo.cbMasterOrder; }
    std::uint16_t GetTableID() override { return m_UserInfo.wTableID; }
    std::uint16_t GetChairID() override { return m_UserInfo.wChairID; }
    std::uint8_t GetUserStatus() override { return m_UserInfo.cbUserStatus; }
    std::int64_t GetUserScore() override { return m_UserInfo.lScore; }
    std::int64_t GetUserGrade() override { return m_UserInfo.lGrade; }
    std::int64_t GetUserInsure() override { return m_UserInfo.lInsure; }
    std::uint32_t GetUserWinCount() override { return m_UserInfo.dwWinCount; }
    std::uint32_t GetUserLostCount() override { return m_UserInfo.dwLostCount; }
    std::uint32_t GetUserDrawCount() override { return m_UserInfo.dwDrawCount; }
    std::uint32_t GetUserFleeCount() override { return m_UserInfo.dwFleeCount; }
    std::uint32_t GetUserPlayCount() override;
    // The four rates are percentages from 0 to 100 of the same play count, in which fled games are
    // included.
    float GetUserWinRate() override { return rateOf(m_UserInfo.dwWinCount); }
    float GetUserLostRate() override { return rateOf(m_UserInfo.dwLostCount); }
    float GetUserDrawRate() override { return rateOf(m_UserInfo.dwDrawCount); }
    float GetUserFleeRate() override { return rateOf(m_UserInfo.dwFleeCount); }
    std::uint8_t GetUserCompanion() override { return m_cbCompanion; }
    void SetUserCompanion(std::uint8_t companion) override { m_cbCompanion = companion; }
    const char* GetUserNoteInfo() override { return m_szUserNote; }
    void SetUserNoteInfo(const char* note) override;

private:
    float rateOf(std::uint32_t count);

    // The manager fills and clears this with memcpy and memset, so the struct must stay trivially
    // copyable; a std::string member would break it.
    tagUserInfo m_UserInfo {};
    tagCustomFaceInfo m_CustomFaceInfo {};
    std::uint8_t m_cbPropertyPackage[4] {};
    // Not part of tagUserInfo, so copying a record leaves it alone and the manager resets it
    // separately.
    std::uint8_t m_cbCompanion { 0 };
    char m_szUserNote[LEN_USER_NOTE] {};
};
