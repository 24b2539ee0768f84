#pragma once
// The game kinds and game servers the logon server sends after a successful sign-in.
//
// CServerListData is the process-wide list: kinds and servers keyed by their 16-bit ids, in
// ascending id order, owned by the list. One listener (the home scene) hears every insert and
// update and when the list is complete; every notification is skipped while no listener is set.
// Entries are added or refreshed in place, never removed, so item pointers stay valid for the
// whole run. Main thread only.

#include "GameLib/Platform/PFDefine/GameListDefine.h"

#include <cstddef>
#include <map>
#include <memory>

enum enItemGenre {
    ItemGenre_Type = 0,
    ItemGenre_Kind = 1,
    ItemGenre_Server = 4,
    ItemGenre_Inside = 5,
};

class CGameListItem {
public:
    virtual ~CGameListItem() = default;
    CGameListItem(const CGameListItem&) = delete;
    CGameListItem& operator=(const CGameListItem&) = delete;

    virtual unsigned short GetSortID() = 0;

    enItemGenre GetItemGenre() const { return m_ItemGenre; }
    // Always null: the list is flat.
    CGameListItem* GetParentListItem() const { return m_pParentListItem; }

protected:
    explicit CGameListItem(enItemGenre genre)
        : m_ItemGenre(genre)
    {
    }

private:
    enItemGenre m_ItemGenre;
    CGameListItem* m_pParentListItem { nullptr };
};

class CGameTypeItem : public CGameListItem {
public:
    CGameTypeItem()
        : CGameListItem(ItemGenre_Type)
    {
    }
    unsigned short GetSortID() override { return m_GameType.sortId; }

    tagGameType m_GameType {};
};

class CGameKindItem : public CGameListItem {
public:
    CGameKindItem()
        : CGameListItem(ItemGenre_Kind)
    {
    }
    unsigned short GetSortID() override { return m_GameKind.sortId; }

    tagGameKind m_GameKind {};
};

class CGameServerItem : public CGameListItem {
public:
    CGameServerItem()
        : CGameListItem(ItemGenre_Server)
    {
    }
    unsigned short GetSortID() override { return m_GameServer.sortId; }
    virtual bool IsMatchRoom() { return (m_GameServer.serverType & GAME_GENRE_MATCH) != 0; }
    virtual bool IsPrivateRoom() { return (m_GameServer.serverType & GAME_GENRE_PRIVATE) != 0; }

    tagGameServer m_GameServer {};
    tagGameMatch m_GameMatch {}; // zero unless the match list named this server
    unsigned char m_cbSignUp { 0 };
    CGameKindItem* m_pGameKindItem { nullptr }; // null while its kind is not in the list
};

class CGameInsideItem : public CGameListItem {
public:
    CGameInsideItem()
        : CGameListItem(ItemGenre_Inside)
    {
    }
    unsigned short GetSortID() override { return 0; }
};

class IServerListDataSink {
public:
    virtual ~IServerListDataSink() = default;
    virtual void OnGameItemFinish() = 0;
    virtual void OnGameKindFinish(unsigned short kindId) = 0;
    virtual void OnGameItemUpdateFinish() = 0;
    virtual void OnGameItemInsert(CGameListItem* item) = 0;
    virtual void OnGameItemUpdate(CGameListItem* item) = 0;
    virtual void OnGameItemDelete(CGameListItem* item) = 0;
};

using CGameTypeItemMap = std::map<unsigned short, std::unique_ptr<CGameTypeItem>>;
using CGameKindItemMap = std::map<unsigned short, std::unique_ptr<CGameKindItem>>;
using CGameServerItemMap = std::map<unsigned short, std::unique_ptr<CGameServerItem>>;

class CServerListData {
public:
    // 0xFFFF (-1 as a u16): any server type.
    static constexpr unsigned short kAnyServerType = 0xFFFF;

    // Created on first use, never destroyed while the program runs.
    static CServerListData* shared();

    CServerListData(const CServerListData&) = delete;
    CServerListData& operator=(const CServerListData&) = delete;

    void SetServerListDataSink(IServerListDataSink* sink) { m_pIServerListDataSink = sink; }
    IServerListDataSink* GetServerListDataSink() const { return m_pIServerListDataSink; }

    // Add a new entry (insert notification) or copy the record over a known one (update
    // notification). False only for a null record.
    bool InsertGameKind(tagGameKind* gameKind);
    bool InsertGameServer(tagGameServer* gameServer);
    // The match list entry of a known server; entries for other servers change nothing.
    bool InsertGameMatch(tagGameMatch* gameMatch);
    void OnEventListFinish();

    CGameKindItem* SearchGameKind(unsigned short kindId);
    CGameServerItem* SearchGameServer(unsigned short serverId);

    // Steps through the servers in ascending id: returns the server at `position` and advances;
    // a position at the end restarts at the first server. Null when there is no server. Start
    // from GameServerEnd() to begin with the first server.
    CGameServerItem* EmunGameServerItem(CGameServerItemMap::iterator& position);
    CGameServerItemMap::iterator GameServerEnd() { return m_GameServerItemMap.end(); }
    std::size_t GetGameKindCount() const { return m_GameKindItemMap.size(); }
    std::size_t GetGameServerCount() const { return m_GameServerItemMap.size(); }

    // The emptiest server (fewest online, then the lower id) of the kind whose type equals
    // `serverType` (kAnyServerType: any); null when none matches.
    CGameServerItem* getGameServerByKind(unsigned short kindId, unsigned short serverType);
    // Unknown server ids change nothing.
    void SetServerOnLineCount(unsigned short serverId, unsigned int count);

    // Empties the list without notifications: a fresh start for tools and tests that sign in
    // again and again in one process. Item pointers held elsewhere die with it.
    void ClearAll();

private:
    CServerListData() = default;

    CGameTypeItemMap m_GameTypeItemMap;
    CGameKindItemMap m_GameKindItemMap;
    CGameServerItemMap m_GameServerItemMap;
    IServerListDataSink* m_pIServerListDataSink { nullptr };
};
