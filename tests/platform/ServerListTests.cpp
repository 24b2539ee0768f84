// The server list on its own: notifications, the kind link, the choice of a server by kind.

#include "GameLib/Platform/PFDefine/ServerListData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Exercises the process-wide CServerListData directly, with no network. The listener turns insert,
// update and finish notifications into short strings, so a test can compare their order and
// content in one step. The fixture empties the shared list and attaches the listener before each
// test, and detaches it afterwards. Tests feed in records through the insert helpers, then look
// items up, ask for a server by kind, or walk the servers.
class Listener : public IServerListDataSink {
public:
    void OnGameItemFinish() override { events.push_back("finish"); }
    void OnGameKindFinish(unsigned short) override { }
    void OnGameItemUpdateFinish() override { }
    void OnGameItemInsert(CGameListItem* item) override { events.push_back("insert " + describe(item)); }
    void OnGameItemUpdate(CGameListItem* item) override { events.push_back("update " + describe(item)); }
    // Deletions, like the two other empty callbacks, leave no trace in events.
    void OnGameItemDelete(CGameListItem*) override { }
    std::vector<std::string> events;

private:
    // Gives genre/sort id: a kind with sort id 4 reads "1/4", a server with sort id 5 reads "4/5".
    static std::string describe(CGameListItem* item)
    {
        return std::to_string(item->GetItemGenre()) + "/" + std::to_string(item->GetSortID());
    }
};

using Events = std::vector<std::string>;

tagGameKind kind(std::uint16_t id, std::uint16_t sort)
{
    // The empty braces zero the fields that are not set here.
    tagGameKind record {};
    record.kindId = id;
    record.sortId = sort;
    return record;
}

tagGameServer server(
    std::uint16_t id, std::uint16_t kind_id, std::uint16_t type, std::uint32_t online, std::uint16_t sort = 1)
{
    tagGameServer record {};
    record.serverId = id;
    record.kindId = kind_id;
    record.serverType = type;
    record.onlineCount = online;
    record.sortId = sort;
    return record;
}

class ServerList : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The list outlives each test, so leftovers must go. Clearing comes before the listener is
        // attached, which keeps it out of the recorded events.
        list->ClearAll();
        list->SetServerListDataSink(&listener);
    }
    // The listener is destroyed with the fixture while the shared list lives on and would keep a
    // dangling pointer.
    void TearDown() override { list->SetServerListDataSink(nullptr); }

    void insert(tagGameServer record) { list->InsertGameServer(&record); }
    void insert(tagGameKind record) { list->InsertGameKind(&record); }

    CServerListData* list { CServerListData::shared() };
    Listener listener;
};

TEST_F(ServerList, a_record_received_twice_is_one_insert_then_one_update_keeping_the_second)
{
    insert(kind(310, 4));
    insert(kind(310, 9));
    insert(server(1, 310, GAME_GENRE_PRIVATE, 3, 5));
    // The id identifies a server, so this replaces the first record: online count 7 and sort id 6
    // remain.
    insert(server(1, 310, GAME_GENRE_PRIVATE, 7, 6));
    list->OnEventListFinish();
    EXPECT_EQ(listener.events, (Events { "insert 1/4", "update 1/9", "insert 4/5", "update 4/6", "finish" }));
    EXPECT_EQ(list->SearchGameKind(310)->GetSortID(), 9);
    EXPECT_EQ(list->SearchGameServer(1)->m_GameServer.onlineCount, 7u);
    EXPECT_EQ(list->SearchGameServer(1)->m_pGameKindItem, list->SearchGameKind(310));
    EXPECT_FALSE(list->InsertGameKind(nullptr));
    EXPECT_FALSE(list->InsertGameServer(nullptr));
}

TEST_F(ServerList, a_server_ahead_of_its_kind_keeps_a_null_link_until_it_comes_again)
{
    insert(server(2, 310, 0, 0));
    // The arrival of a kind does not link servers already in the list; only inserting the server
    // again looks its kind up.
    insert(kind(310, 1));
    EXPECT_EQ(list->SearchGameServer(2)->m_pGameKindItem, nullptr);
    insert(server(2, 310, 0, 0));
    EXPECT_EQ(list->SearchGameServer(2)->m_pGameKindItem, list->SearchGameKind(310));
}

TEST_F(ServerList, the_emptiest_server_of_the_kind_and_type_is_chosen)
{
    EXPECT_EQ(list->getGameServerByKind(310, CServerListData::kAnyServerType), nullptr);
    // For the private type, 9 and 4 tie at five players and 4 wins by its lower id, although 9
    // came first.
    insert(server(9, 310, GAME_GENRE_PRIVATE, 5));
    insert(server(4, 310, GAME_GENRE_PRIVATE, 5));
    insert(server(6, 310, GAME_GENRE_PRIVATE, 8));
    insert(server(3, 310, 0, 1));
    insert(server(1, 200, GAME_GENRE_PRIVATE, 0));
    // Empty, yet not chosen for GAME_GENRE_PRIVATE: the type must match exactly, so a combined
    // value is a type of its own. Only kAnyServerType reaches it.
    insert(server(7, 310, GAME_GENRE_PRIVATE | GAME_GENRE_MATCH, 0));

    auto chosen = [&](std::uint16_t type) {
        CGameServerItem* item = list->getGameServerByKind(310, type);
        return item ? item->m_GameServer.serverId : 0;
    };
    EXPECT_EQ(chosen(GAME_GENRE_PRIVATE), 4) << "equal counts: the lower id";
    EXPECT_EQ(chosen(CServerListData::kAnyServerType), 7);
    // Type 0 is an ordinary value that matches server 3, not a wildcard.
    EXPECT_EQ(chosen(0), 3);
    EXPECT_EQ(list->getGameServerByKind(311, CServerListData::kAnyServerType), nullptr);

    // Drops the insert events, so that only the count changes are compared.
    listener.events.clear();
    list->SetServerOnLineCount(4, 50);
    list->SetServerOnLineCount(99, 0); // not in the list: nothing
    EXPECT_EQ(listener.events, (Events { "update 4/1" }));
    // Server 4 now has 50 players, which leaves 9 with 5 ahead of 6 with 8.
    EXPECT_EQ(chosen(GAME_GENRE_PRIVATE), 9) << "the counts decide the choice";
    // These queries test single flags, so the combined type answers yes to both.
    EXPECT_TRUE(list->SearchGameServer(7)->IsMatchRoom());
    EXPECT_TRUE(list->SearchGameServer(7)->IsPrivateRoom());
    EXPECT_FALSE(list->SearchGameServer(3)->IsPrivateRoom());
}

TEST_F(ServerList, servers_are_walked_in_ascending_id_and_the_walk_wraps)
{
    auto position = list->GameServerEnd();
    EXPECT_EQ(list->EmunGameServerItem(position), nullptr);
    insert(server(30, 1, 0, 0));
    insert(server(10, 1, 0, 0));
    insert(server(20, 1, 0, 0));
    position = list->GameServerEnd();
    std::vector<int> walked;
    // Each call advances the position and goes from the last server back to the first, so the
    // fourth call over three servers gives 10 again. Null comes back only for an empty list; a
    // full walk has to be bounded by the server count.
    for (int i = 0; i < 4; ++i)
        walked.push_back(list->EmunGameServerItem(position)->m_GameServer.serverId);
    EXPECT_EQ(walked, (std::vector<int> { 10, 20, 30, 10 }));
}

TEST_F(ServerList, without_a_listener_nothing_is_notified_and_the_list_still_grows)
{
    list->SetServerListDataSink(nullptr);
    insert(kind(310, 1));
    insert(server(1, 310, 0, 0));
    // The online count goes from 0 to 2 here and to 3 below, still within a single entry.
    insert(server(1, 310, 0, 2));
    list->SetServerOnLineCount(1, 3);
    list->OnEventListFinish();
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(list->GetGameServerCount(), 1u);
    EXPECT_EQ(list->SearchGameServer(1)->m_GameServer.onlineCount, 3u);
}

TEST(ServerListItems, each_item_kind_has_its_genre_and_sort_order)
{
    CGameTypeItem type;
    type.m_GameType.sortId = 12;
    // This item has no sort id or parent of its own here, so the getters give 0 and null.
    CGameInsideItem inside;
    EXPECT_EQ(type.GetItemGenre(), ItemGenre_Type);
    EXPECT_EQ(type.GetSortID(), 12);
    EXPECT_EQ(inside.GetItemGenre(), ItemGenre_Inside);
    EXPECT_EQ(inside.GetSortID(), 0);
    EXPECT_EQ(inside.GetParentListItem(), nullptr);
}

} // namespace
