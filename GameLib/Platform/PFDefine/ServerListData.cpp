/*
 * Stores the kinds and servers of the logon server's list and tells the sink about changes. Each
 * insert looks up the id, overwrites the record inside an existing item or adds a new item, and
 * notifies only after the maps are up to date, so a listener can search the list from its
 * callback. Servers point at their kind's item, which makes the order of inserts matter.
 */
#include "GameLib/Platform/PFDefine/ServerListData.h"

CServerListData* CServerListData::shared()
{
    // Never destroyed: items are reached through raw pointers until the process ends.
    static CServerListData* instance = new CServerListData();
    return instance;
}

bool CServerListData::InsertGameKind(tagGameKind* gameKind)
{
    if (!gameKind)
        return false;
    auto found = m_GameKindItemMap.find(gameKind->kindId);
    if (found != m_GameKindItemMap.end()) {
        // Copying into the existing item keeps its address, so servers linked to this kind stay
        // linked.
        found->second->m_GameKind = *gameKind;
        if (m_pIServerListDataSink)
            m_pIServerListDataSink->OnGameItemUpdate(found->second.get());
        return true;
    }
    auto item = std::make_unique<CGameKindItem>();
    item->m_GameKind = *gameKind;
    CGameKindItem* inserted = item.get();
    m_GameKindItemMap.emplace(gameKind->kindId, std::move(item));
    if (m_pIServerListDataSink)
        m_pIServerListDataSink->OnGameItemInsert(inserted);
    return true;
}

bool CServerListData::InsertGameServer(tagGameServer* gameServer)
{
    if (!gameServer)
        return false;
    auto found = m_GameServerItemMap.find(gameServer->serverId);
    bool known = found != m_GameServerItemMap.end();
    std::unique_ptr<CGameServerItem> fresh;
    // A new item is owned by fresh until it moves into the map; a known one is reused and keeps
    // its match data and sign-up flag.
    CGameServerItem* item = known ? found->second.get() : (fresh = std::make_unique<CGameServerItem>()).get();
    item->m_GameServer = *gameServer;
    // The link is resolved only here, so kinds go in before their servers; a server stored first
    // keeps null until its own record is inserted again.
    item->m_pGameKindItem = SearchGameKind(gameServer->kindId);
    if (!known)
        m_GameServerItemMap.emplace(gameServer->serverId, std::move(fresh));
    if (m_pIServerListDataSink) {
        if (known)
            m_pIServerListDataSink->OnGameItemUpdate(item);
        else
            m_pIServerListDataSink->OnGameItemInsert(item);
    }
    return true;
}

bool CServerListData::InsertGameMatch(tagGameMatch* gameMatch)
{
    if (!gameMatch)
        return false;
    CGameServerItem* item = SearchGameServer(gameMatch->serverId);
    // True means the record was usable, not that it was stored.
    if (!item)
        return true;
    item->m_GameMatch = *gameMatch;
    if (m_pIServerListDataSink)
        m_pIServerListDataSink->OnGameItemUpdate(item);
    return true;
}

void CServerListData::OnEventListFinish()
{
    if (m_pIServerListDataSink)
        m_pIServerListDataSink->OnGameItemFinish();
}

CGameKindItem* CServerListData::SearchGameKind(unsigned short kindId)
{
    auto found = m_GameKindItemMap.find(kindId);
    return found == m_GameKindItemMap.end() ? nullptr : found->second.get();
}

CGameServerItem* CServerListData::SearchGameServer(unsigned short serverId)
{
    auto found = m_GameServerItemMap.find(serverId);
    return found == m_GameServerItemMap.end() ? nullptr : found->second.get();
}

CGameServerItem* CServerListData::EmunGameServerItem(CGameServerItemMap::iterator& position)
{
    if (m_GameServerItemMap.empty())
        return nullptr;
    // Tested before the dereference below. The walk never reports its end: with servers 3 and 7,
    // calls starting from the end give 3, 7, 3, so a caller that wants one pass counts up to
    // GetGameServerCount.
    if (position == m_GameServerItemMap.end())
        position = m_GameServerItemMap.begin();
    CGameServerItem* item = position->second.get();
    ++position;
    return item;
}

CGameServerItem* CServerListData::getGameServerByKind(unsigned short kindId, unsigned short serverType)
{
    CGameServerItem* best = nullptr;
    // Ascending ids: a later server wins only with strictly fewer players.
    for (auto& [id, item] : m_GameServerItemMap) {
        const tagGameServer& server = item->m_GameServer;
        if (server.kindId != kindId)
            continue;
        // The whole value is compared, not single bits: asking for 0x0004 skips a server whose
        // type is 0x000C.
        if (serverType != kAnyServerType && server.serverType != serverType)
            continue;
        // Servers 3, 5 and 9 with 12, 8 and 8 players give 5: it beats 3, and 9 only ties.
        if (!best || server.onlineCount < best->m_GameServer.onlineCount)
            best = item.get();
    }
    return best;
}

void CServerListData::SetServerOnLineCount(unsigned short serverId, unsigned int count)
{
    CGameServerItem* item = SearchGameServer(serverId);
    if (!item)
        return;
    item->m_GameServer.onlineCount = count;
    if (m_pIServerListDataSink)
        m_pIServerListDataSink->OnGameItemUpdate(item);
}

void CServerListData::ClearAll()
{
    // Servers go before kinds because they hold raw pointers to them. The sink stays set.
    m_GameServerItemMap.clear();
    m_GameKindItemMap.clear();
    m_GameTypeItemMap.clear();
}
