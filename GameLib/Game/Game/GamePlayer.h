#pragma once
// GamePlayer: one player at the local player's table as the game scene sees it. It reads the
// user item it is given (which may be null: every getter then answers 0 or an empty text). The
// table's seat objects derive from it and override the display hooks, which do nothing here.
//
// Player objects are recycled by GameBase (see its spare list): a derived seat must refresh all
// of its display in upPlayerInfo(), which setUserItem() calls.

#include <cstdint>
#include <string>

class IClientUserItem;
struct tagUserInfo;
struct CMD_GR_C_TableTalk;

class GamePlayer {
public:
    explicit GamePlayer(IClientUserItem* pUserItem = nullptr);
    virtual ~GamePlayer();

    virtual void PlayerEnter() { }
    virtual void PlayerLeave() { }
    virtual void upPlayerInfo() { }
    virtual void upPlayerState() { }
    // A table-talk record from this player (voice, text, phrase or expression).
    virtual void showTalkState(CMD_GR_C_TableTalk* pNetInfo) { (void)pNetInfo; }

    void setUserItem(IClientUserItem* pItem);
    // Logs "getUserItem" when the item is null and bShowError is set.
    IClientUserItem* getUserItem(bool bShowError = true);

    std::uint16_t GetTableID();
    std::uint16_t GetChairID();
    std::uint8_t GetUserStatus();
    std::int64_t GetUserScore();
    std::uint16_t GetFaceID();
    std::uint8_t GetGender();
    std::uint32_t GetUserID();
    std::uint32_t GetGameID();
    tagUserInfo* GetUserInfo();
    // UTF-8 (the server sends GBK).
    std::string GetNickName();
    std::string GetHeadHttp();
    std::string GetGPS();
    // Star total / star count, rounded half up; 0 without stars.
    std::uint32_t GetUserStarValue();

private:
    IClientUserItem* m_pUserItem { nullptr }; // owned by the user manager
};
