#pragma once
// The users of the game server's room, in the order they became active.
//
// Ownership: the manager owns every item it created. A removed item moves to a keep list with
// its record cleared and is never handed out again, so a pointer to a user stays valid (and
// reads zero) until the manager itself is destroyed. Main thread only.

#include "GameLib/Kernel/kernel/user/IClientUserItem.h"

#include <memory>
#include <vector>

class IUserManagerSink {
public:
    virtual ~IUserManagerSink() = default;
    virtual void OnUserItemAcitve(IClientUserItem* pIClientUserItem) = 0;
    virtual void OnUserItemDelete(IClientUserItem* pIClientUserItem) = 0;
    virtual void OnUserFaceUpdate(IClientUserItem* pIClientUserItem) = 0;
    // Each with the values before the update.
    virtual void OnUserItemUpdate(IClientUserItem* pIClientUserItem, const tagUserScore& lastScore) = 0;
    virtual void OnUserItemUpdate(IClientUserItem* pIClientUserItem, const tagUserStatus& lastStatus) = 0;
    virtual void OnUserItemUpdate(IClientUserItem* pIClientUserItem, const tagUserAttrib& lastAttrib) = 0;
};

class CPlazaUserManager {
public:
    CPlazaUserManager() = default;
    virtual ~CPlazaUserManager();
    CPlazaUserManager(const CPlazaUserManager&) = delete;
    CPlazaUserManager& operator=(const CPlazaUserManager&) = delete;

    // Not owned. True.
    virtual bool SetUserManagerSink(IUserManagerSink* pIUserManagerSink);
    // Reports every active user as deleted, then moves them all to the keep list.
    virtual void ResetUserItem();
    // False for a user that is not active.
    virtual bool DeleteUserItem(IClientUserItem* pIClientUserItem);
    // The active user with the record's user id, updated in place, or a new one appended.
    virtual IClientUserItem* ActiveUserItem(const tagUserInfo& userInfo, const tagCustomFaceInfo& customFaceInfo);
    virtual bool UpdateUserItemScore(IClientUserItem* pIClientUserItem, const tagUserScore* pUserScore);
    virtual bool UpdateUserItemStatus(IClientUserItem* pIClientUserItem, const tagUserStatus* pUserStatus);
    virtual bool UpdateUserItemAttrib(IClientUserItem* pIClientUserItem, const tagUserAttrib* pUserAttrib);
    virtual bool UpdateUserCustomFace(
        IClientUserItem* pIClientUserItem, std::uint32_t dwCustomID, const tagCustomFaceInfo& customFaceInfo);

    // Null past the end.
    virtual IClientUserItem* EnumUserItem(std::uint16_t wEnumIndex);
    virtual IClientUserItem* SearchUserByUserID(std::uint32_t dwUserID);
    virtual IClientUserItem* SearchUserByGameID(std::uint32_t dwGameID);
    virtual IClientUserItem* SearchUserByNickName(const char* szNickName);
    virtual std::uint32_t GetActiveUserCount();

private:
    void keep(IClientUserItem* item);

    std::vector<IClientUserItem*> m_UserItemActive; // owned, see m_Owned
    std::vector<IClientUserItem*> m_UserItemStorage; // removed, kept until destruction
    std::vector<std::unique_ptr<IClientUserItem>> m_Owned;
    IUserManagerSink* m_pIUserManagerSink { nullptr };
};
