// The client's game-server stack against the reference game server (the logon part and the game
// part in this process, sharing one store), over loopback: logons and refusals, two clients at
// one table, a second logon of the same player, a server that goes silent or dies and comes back.

#include "tests/GameLib/Kernel/RecordingScreens.h"
#include "tests/GameLib/Kernel/ReferenceServerParts.h"

#include "GameLib/Game/Game/IGameScenceHost.h"
#include "GameLib/Game/Game/KQGameManager.h"
#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Game/KQPrivateScenceBase.h"
#include "GameLib/Game/Game/SaveGlobalData.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Script/UtilityScript.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "GameLib/Kernel/kernel/server/CMD_Private.h"
#include "GameLib/Kernel/kernel/server/DF.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFKernel/WeiXinSignIn.h"

#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/media/RecordingAudioEngine.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <thread>

using namespace gametest;

namespace {

void frame(float dt)
{
    engine::MainThreadQueue::main().run_pending();
    engine::Scheduler::main().tick(dt);
    engine::ReleasePool::current().drain();
}

bool pump_until(const std::function<bool()>& done, double wall_seconds = 15.0)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        frame(0.001f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The signed-in player's identity, to switch the one global user data between clients.
struct Player {
    std::uint32_t user_id { 0 };
    std::string password;
    void use() const
    {
        tagGlobalUserData* data = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
        data->dwUserID = user_id;
        std::snprintf(data->szPassword, sizeof data->szPassword, "%s", password.c_str());
    }
};

// A second client in the same process: a server item of its own whose sink logs on and quick-sits
// as the game manager does.
class SecondClient {
public:
    SecondClient()
    {
        item.SetServerItemSink(&sink);
        item.SetStringMessageSink(&sink);
        sink.on_logon_finish = [this] { item.PerformQuickSitDown(); };
        // The client-version record, as the game manager fills it before each connect.
        DF::shared()->init(
            KQGameManager::kKindID, KQGameManager::kPlayers, KQGameManager::kGameVersion, KQGameManager::kGameName);
    }
    Trace trace;
    RecordingItemSink sink { trace };
    CServerItem item;
};

class GameServerLoopback : public ::testing::Test, protected ReferenceServerParts {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KQ_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::path(root ? root : "/tmp") / "game-loopback" / info->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::Files::shared().set_writable_directory(folder.string() + "/");
        engine::Settings::reset_shared((folder / "settings.xml").string());
        CGlobalUserInfo::GetInstance()->ResetUserData();
        CServerListData::shared()->ClearAll();
        KQGameTable::registerFactory([this](int, unsigned int) {
            tables.push_back(std::make_unique<TestTable>(trace));
            return tables.back().get();
        });
    }

    void TearDown() override
    {
        manager.reset();
        KQGameTable::registerFactory(nullptr);
        delete UserInfo::pInstance();
        stop_parts();
        CServerListData::shared()->ClearAll();
    }

    void start(std::uint16_t server_type = kqsrv::game::kServerTypeOrdinary)
    {
        start_parts(folder / "data", [this, server_type](kqsrv::game::GameSettings& s) {
            s.server_type = server_type;
            if (adjust_game)
                adjust_game(s);
        });
    }

    // Signs a WeChat player in at the logon part as the logon scene does.
    Player sign_in(const std::string& openid)
    {
        weixin_account::SignInSession session("127.0.0.1", logon->port(), logon_config.settings.wechat_password,
            weixin_account::SignInSession::FollowUp::None);
        session.start({ openid, "player", "", 1 });
        EXPECT_TRUE(pump_until([&] { return session.finished(); }));
        EXPECT_EQ(session.state(), weixin_account::SignInSession::State::Complete) << openid;
        return { CGlobalUserInfo::getUserID(), CGlobalUserInfo::getPassword() };
    }

    void make_manager() { manager = std::make_unique<KQGameManager>(&host); }
    CServerItem& item() { return *manager->GetServerItem(); }
    // Logged on and, on an ordinary server, seated by the quick sit.
    bool seated(CServerItem& which)
    {
        return pump_until([&] {
            IClientUserItem* me = which.GetMeUserItem();
            return which.IsService() && me && me->GetTableID() != INVALID_TABLE;
        });
    }

    engine::LogCapture log;
    std::filesystem::path folder;
    std::function<void(kqsrv::game::GameSettings&)> adjust_game; // before the game part starts
    Trace trace;
    RecordingHost host { trace };
    std::vector<std::unique_ptr<TestTable>> tables;
    std::unique_ptr<KQGameManager> manager;
};

TEST_F(GameServerLoopback, the_game_manager_logs_on_to_the_listed_server_and_quick_sits)
{
    start();
    Player player = sign_in("oLoopOne");
    CGameServerItem* listed = CServerListData::shared()->getGameServerByKind(310, 0);
    ASSERT_NE(listed, nullptr) << "the logon part lists its game part";
    EXPECT_EQ(listed->m_GameServer.serverPort, game->port());

    make_manager();
    manager->connectGameServerByKindID(310, 0);
    ASSERT_TRUE(seated(item()));
    IClientUserItem* me = item().GetMeUserItem();
    EXPECT_EQ(me->GetUserID(), player.user_id);
    EXPECT_EQ(me->GetTableID(), 0);
    EXPECT_EQ(me->GetUserStatus(), US_SIT);
    EXPECT_EQ(item().GetServerAttribute().wTableCount, 3);
    EXPECT_EQ(item().GetServerAttribute().wChairCount, 4);
    EXPECT_EQ(item().GetTableFrame().GetClientUserItem(0, me->GetChairID()), me);
    // The seat started the game on the table, which sent the game option; the server answers
    // with the player's own record again and the game status.
    EXPECT_EQ(trace.count("table.EnterScence"), 1u);
    EXPECT_TRUE(item().IsGameReady());
    ASSERT_TRUE(
        pump_until([&] { return trace.count("table.OnEventUserEnter:" + std::to_string(player.user_id)) == 1; }));
    EXPECT_TRUE(item().IsService());
}

struct RefusalCase {
    const char* name;
    std::uint32_t user_delta; // added to the real user id
    const char* password; // null: the right one
    std::int32_t code;
};

TEST_F(GameServerLoopback, every_refusal_is_shown_and_closes_the_connection)
{
    start();
    Player player = sign_in("oLoopRefused");
    const RefusalCase cases[] = {
        { "unknown user", 5000, nullptr, kqsrv::game::GameServer::kUnknownUser },
        { "wrong password", 0, "not-the-password", kqsrv::game::GameServer::kWrongPassword },
    };
    make_manager();
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        Player wrong { player.user_id + c.user_delta, c.password ? c.password : player.password };
        wrong.use();
        trace.clear();
        manager->connectGameServerByKindID(310, 0);
        ASSERT_TRUE(pump_until(
            [&] { return !trace.lines().empty() && trace.lines().back().rfind("host.ShowTopMsg:", 0) == 0; }));
        EXPECT_TRUE(log.contains("GameManager::OnGRLogonFailure " + std::to_string(c.code)));
        ASSERT_TRUE(pump_until([&] { return item().GetServiceStatus() == ServiceStatus_NetworkDown; }));
        EXPECT_EQ(item().GetActiveUserCount(), 0u);
    }
}

TEST_F(GameServerLoopback, two_clients_quick_sit_at_the_same_table)
{
    start();
    Player first = sign_in("oLoopFirst");
    Player second = sign_in("oLoopSecond");

    // Two server items in one process, each logged on as its own player (the one global user data
    // is switched between their logons).
    first.use();
    SecondClient one;
    CGameServerItem* server = CServerListData::shared()->getGameServerByKind(310, 0);
    ASSERT_TRUE(one.item.ConnectServer(server, 0, 0));
    ASSERT_TRUE(seated(one.item));

    second.use();
    SecondClient two;
    ASSERT_TRUE(two.item.ConnectServer(server, 0, 0));
    ASSERT_TRUE(seated(two.item));

    IClientUserItem* a = one.item.GetMeUserItem();
    IClientUserItem* b = two.item.GetMeUserItem();
    EXPECT_EQ(a->GetTableID(), 0);
    EXPECT_EQ(b->GetTableID(), 0);
    EXPECT_NE(a->GetChairID(), b->GetChairID());
    // Each sees the other in its seat.
    ASSERT_TRUE(pump_until([&] { return one.item.SearchUserByUserID(second.user_id) != nullptr; }));
    IClientUserItem* b_seen_by_a = one.item.SearchUserByUserID(second.user_id);
    ASSERT_TRUE(pump_until([&] { return b_seen_by_a->GetTableID() == 0; }));
    EXPECT_EQ(one.item.GetTableFrame().GetClientUserItem(0, b->GetChairID()), b_seen_by_a);
    EXPECT_EQ(
        two.item.GetTableFrame().GetClientUserItem(0, a->GetChairID()), two.item.SearchUserByUserID(first.user_id));
    EXPECT_EQ(one.trace.count("StartGame"), 1u);
    EXPECT_EQ(two.trace.count("StartGame"), 1u);
}

TEST_F(GameServerLoopback, a_second_logon_of_the_same_player_replaces_the_first_and_keeps_the_seat)
{
    start();
    Player player = sign_in("oLoopTwice");
    CGameServerItem* server = CServerListData::shared()->getGameServerByKind(310, 0);
    SecondClient first;
    ASSERT_TRUE(first.item.ConnectServer(server, 0, 0));
    ASSERT_TRUE(seated(first.item));
    const std::uint16_t chair = first.item.GetMeUserItem()->GetChairID();

    SecondClient again;
    ASSERT_TRUE(again.item.ConnectServer(server, 0, 0));
    ASSERT_TRUE(pump_until([&] { return again.item.IsService() && !first.item.IsService(); }));
    IClientUserItem* me = again.item.GetMeUserItem();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->GetUserID(), player.user_id);
    EXPECT_EQ(me->GetTableID(), 0) << "the seat comes back with the logon";
    EXPECT_EQ(me->GetChairID(), chair);
    EXPECT_EQ(again.trace.count("StartGame"), 0u) << "already seated at logon: the game manager starts it";
    EXPECT_EQ(first.item.GetActiveUserCount(), 0u);
}

TEST_F(GameServerLoopback, a_server_silent_for_15_seconds_is_left_and_reconnected_once)
{
    start();
    sign_in("oLoopSilent");
    make_manager();
    manager->connectGameServerByKindID(310, 0);
    ASSERT_TRUE(pump_until([&] { return item().IsService(); }));
    // Fixed frames of frame time, far faster than the server's 5 s heartbeat in wall time.
    for (int i = 0; i < 151 && item().IsService(); ++i)
        frame(0.1f);
    EXPECT_FALSE(item().IsService());
    EXPECT_EQ(trace.count("host.ShowNoticeMsgByScript:NetReconnectError"), 1u);
    ASSERT_TRUE(pump_until([&] { return item().IsService(); })) << "logged on again";
    EXPECT_EQ(manager->GetReconnectState(), GameManagerBase::kReconnectNone);
    EXPECT_EQ(log.count("GameManagerBase::connectGameServer connectServer"), 1u) << "the same server, no new choice";
}

TEST_F(GameServerLoopback, a_private_room_left_running_is_joined_at_sign_in_and_again_after_a_restart)
{
    start(kqsrv::game::kServerTypePrivate);
    sign_in("oLoopRestart");
    UserInfo::Instance().setPrivateInGameServerID(game_settings.server_id);
    make_manager();
    // The check a finished sign-in runs: a private room left running is joined again.
    UserInfo::Instance().checkInGameServer();
    EXPECT_EQ(manager->getActServerID(), game_settings.server_id);
    EXPECT_TRUE(manager->IsPrivateGame());
    ASSERT_TRUE(pump_until([&] { return item().IsService(); }));

    // Killed and back on the same port with the same store, before the client notices.
    const std::uint16_t port = game->port();
    stop_game();
    start_game(port);
    ASSERT_EQ(game->port(), port);

    ASSERT_TRUE(pump_until([&] { return log.contains("GameManager::onEventTCPSocketError"); }));
    ASSERT_TRUE(pump_until([&] { return item().IsService(); })) << "rejoined";
    ASSERT_TRUE(pump_until([&] { return game->online_count() == 1; }));
    // The close that a socket error schedules was cancelled by the finished logon.
    for (int i = 0; i < 40; ++i)
        frame(0.1f);
    EXPECT_TRUE(item().IsService());
}

// A joiner's private sink: it answers the server's private information with its room number, as
// the join pad does, and keeps the room information it hears.
class JoinByNumber final : public IServerPrivateSink {
public:
    JoinByNumber(CServerItem& item, std::int32_t room)
        : m_item(item)
        , m_room(room)
    {
        m_item.SetServerPrivateSink(this);
    }
    ~JoinByNumber() override { m_item.SetServerPrivateSink(nullptr); }
    void OnSocketSubPrivateInfo(CMD_GR_Private_Info*) override
    {
        CMD_GR_Join_Private join { m_room };
        m_item.SendSocketData(MDM_GR_PRIVATE, SUB_GR_JOIN_PRIVATE, &join, sizeof join);
    }
    void OnSocketSubPrivateCreateSuceess(CMD_GR_Create_Private_Sucess*) override { }
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info*) override { }
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*) override { }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info*) override { }

private:
    CServerItem& m_item;
    std::int32_t m_room;
};

TEST_F(GameServerLoopback, a_room_created_with_rules_is_joined_by_its_number_and_a_wrong_number_is_refused)
{
    start(kqsrv::game::kServerTypePrivate);
    Player owner = sign_in("oRoomOwner");
    Player friend_player = sign_in("oRoomFriend");
    Player stranger = sign_in("oRoomStranger");

    owner.use();
    make_manager();
    KQPrivateScenceBase* rooms = new KQPrivateScenceBase;
    CMD_GR_Create_Private create {};
    create.bPlayCoutIdex = 1;
    create.bGameRuleIdex = 0x4008Au | PRIVATE_RULE_CREATED;
    rooms->ConnectAndCreatePrivateByKindID(KQGameManager::kKindID, create);
    EXPECT_EQ(manager->getActServerID(), game_settings.server_id) << "the listed private-room server";
    // The owner is seated, the table sends its game option, and the room's state follows.
    ASSERT_TRUE(pump_until([&] { return rooms->getRoomInfo().dwRoomNum != 0; }));
    const CMD_GF_Private_Room_Info& room = rooms->getRoomInfo();
    EXPECT_EQ(PrivateRoomServerID(static_cast<int>(room.dwRoomNum)), game_settings.server_id);
    EXPECT_EQ(room.bGameRuleIdex, 0x4008Au | PRIVATE_RULE_CREATED);
    EXPECT_EQ(room.dwPlayCout, 0u);
    EXPECT_EQ(room.dwPlayTotal, 16u) << "hand-count choice 1";
    EXPECT_EQ(room.dwCreateUserID, owner.user_id);
    EXPECT_EQ(UserInfo::Instance().getPrivateInGameServerID(), game_settings.server_id);
    IClientUserItem* me = item().GetMeUserItem();
    ASSERT_NE(me, nullptr);
    const std::uint16_t table = me->GetTableID();

    friend_player.use();
    SecondClient joiner;
    JoinByNumber join(joiner.item, static_cast<std::int32_t>(room.dwRoomNum));
    CGameServerItem* server = CServerListData::shared()->getGameServerByKind(310, kqsrv::game::kServerTypePrivate);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(joiner.item.ConnectServer(server, 0, 0));
    ASSERT_TRUE(seated(joiner.item));
    EXPECT_EQ(joiner.item.GetMeUserItem()->GetTableID(), table);
    EXPECT_NE(joiner.item.GetMeUserItem()->GetChairID(), me->GetChairID());
    ASSERT_TRUE(pump_until([&] {
        return trace.count("table.OnEventUserEnter:" + std::to_string(friend_player.user_id)) == 1;
    })) << "the owner's table hears the joiner";

    // A number of this server that names no room: refused with a text, and the link closes.
    stranger.use();
    SecondClient lost;
    const std::int32_t last = (game_settings.server_id + 10) * 10000 + 9999;
    JoinByNumber wrong(lost.item, static_cast<std::int32_t>(room.dwRoomNum) == last ? last - 1 : last);
    ASSERT_TRUE(lost.item.ConnectServer(server, 0, 0));
    ASSERT_TRUE(pump_until([&] {
        for (const std::string& line : lost.trace.lines()) {
            if (line.rfind("InsertSystemString:", 0) == 0)
                return true;
        }
        return false;
    }));
    ASSERT_TRUE(pump_until([&] { return lost.item.GetServiceStatus() == ServiceStatus_NetworkDown; }));
    EXPECT_EQ(lost.item.GetMeUserItem(), nullptr);
    EXPECT_EQ(joiner.item.GetMeUserItem()->GetTableID(), table) << "nothing changed for the room";
    rooms->release();
}

} // namespace

namespace {

// The first text the server item showed, in UTF-8; empty while there is none.
std::string shown_text(const Trace& trace)
{
    const std::string prefix = "InsertSystemString:";
    for (const std::string& line : trace.lines()) {
        if (line.rfind(prefix, 0) == 0)
            return utility::a_u8(line.substr(prefix.size()));
    }
    return {};
}

} // namespace

namespace {

// A joiner's game kernel that keeps every talk record it is handed, byte for byte.
class TalkKernel final : public RecordingKernel {
public:
    using RecordingKernel::RecordingKernel;
    bool RevTalk(void* data, int size) override
    {
        const auto* raw = static_cast<const std::uint8_t*>(data);
        heard.emplace_back(raw, raw + size);
        return true;
    }
    std::vector<Bytes> heard;
};

Bytes talk_record(std::uint8_t type, std::uint16_t chair, const std::string& text, const Bytes& voice = {})
{
    std::array<std::uint8_t, 134> head {};
    head[0] = type;
    head[1] = static_cast<std::uint8_t>(chair);
    std::memcpy(head.data() + 2, text.data(), text.size());
    auto size = static_cast<std::uint32_t>(voice.size());
    std::memcpy(head.data() + 130, &size, 4);
    Bytes bytes(head.begin(), head.end());
    for (std::uint8_t byte : voice)
        bytes.push_back(byte);
    return bytes;
}

} // namespace

TEST_F(GameServerLoopback, four_clients_fill_a_room_talk_a_fifth_is_refused_and_a_dismiss_before_the_first_hand_is_free)
{
    start(kqsrv::game::kServerTypePrivate);
    Player owner = sign_in("oFourOwner");
    std::vector<Player> friends { sign_in("oFourB"), sign_in("oFourC"), sign_in("oFourD") };
    Player late = sign_in("oFourLate");
    const std::int64_t cards_before = store->find_account(owner.user_id).value()->insure;

    owner.use();
    make_manager();
    KQPrivateScenceBase* rooms = new KQPrivateScenceBase;
    CMD_GR_Create_Private create {};
    create.bPlayCoutIdex = 0;
    create.bGameRuleIdex = 0x4008Au | PRIVATE_RULE_CREATED;
    rooms->ConnectAndCreatePrivateByKindID(KQGameManager::kKindID, create);
    ASSERT_TRUE(pump_until([&] { return rooms->getRoomInfo().dwRoomNum != 0; }));
    const auto number = static_cast<std::int32_t>(rooms->getRoomInfo().dwRoomNum);
    const std::uint16_t table = item().GetMeUserItem()->GetTableID();
    CGameServerItem* server = CServerListData::shared()->getGameServerByKind(310, kqsrv::game::kServerTypePrivate);
    ASSERT_NE(server, nullptr);

    // Three friends join by the number, each at its own chair of the owner's table.
    std::vector<std::unique_ptr<SecondClient>> joiners;
    std::vector<std::unique_ptr<JoinByNumber>> pads;
    std::set<std::uint16_t> chairs { item().GetMeUserItem()->GetChairID() };
    for (const Player& player : friends) {
        player.use();
        joiners.push_back(std::make_unique<SecondClient>());
        pads.push_back(std::make_unique<JoinByNumber>(joiners.back()->item, number));
        ASSERT_TRUE(joiners.back()->item.ConnectServer(server, 0, 0));
        ASSERT_TRUE(seated(joiners.back()->item));
        EXPECT_EQ(joiners.back()->item.GetMeUserItem()->GetTableID(), table);
        chairs.insert(joiners.back()->item.GetMeUserItem()->GetChairID());
    }
    EXPECT_EQ(chairs.size(), 4u);
    ASSERT_TRUE(pump_until([&] {
        return rooms->getRoomInfo().dwRoomNum == static_cast<std::uint32_t>(number)
            && trace.count("table.OnEventUserEnter:" + std::to_string(friends.back().user_id)) == 1;
    })) << "the owner's table hears the last joiner";

    // Talk of each kind from the owner's chair reaches the other three unchanged.
    std::vector<std::unique_ptr<TalkKernel>> kernels;
    for (const auto& joiner : joiners) {
        kernels.push_back(std::make_unique<TalkKernel>(joiner->trace));
        joiner->item.SetClientKernelSink(kernels.back().get());
    }
    const std::uint16_t my_chair = item().GetMeUserItem()->GetChairID();
    Bytes voice { '#', '!', 'A', 'M', 'R', '\n' };
    voice.insert(voice.end(), 32, 0x3C);
    const std::vector<Bytes> said { talk_record(1, my_chair, "hello 你好"),
        talk_record(2, my_chair, "GameKQMJ/sound/fix_msg_1.mp3:快点吧"),
        talk_record(3, my_chair, "GameKQMJ/Talk/EE3.png"), talk_record(0, my_chair, "", voice) };
    for (Bytes record : said)
        ASSERT_TRUE(item().SendSocketData(
            MDM_GF_FRAME, SUB_GF_TABLE_TALK, record.data(), static_cast<std::uint16_t>(record.size())));
    ASSERT_TRUE(pump_until([&] {
        for (const auto& kernel : kernels) {
            if (kernel->heard.size() < said.size())
                return false;
        }
        return true;
    }));
    for (const auto& kernel : kernels)
        EXPECT_EQ(kernel->heard, said);

    // A fifth player: the room is full, refused with a text, and the link closes.
    late.use();
    SecondClient fifth;
    JoinByNumber full(fifth.item, number);
    ASSERT_TRUE(fifth.item.ConnectServer(server, 0, 0));
    ASSERT_TRUE(pump_until([&] { return !shown_text(fifth.trace).empty(); }));
    EXPECT_EQ(shown_text(fifth.trace), "房间 " + std::to_string(number) + " 已经满了");
    ASSERT_TRUE(pump_until([&] { return fifth.item.GetServiceStatus() == ServiceStatus_NetworkDown; }));
    for (const auto& joiner : joiners)
        EXPECT_EQ(joiner->item.GetMeUserItem()->GetTableID(), table) << "nothing changed for the room";

    // The owner dismisses it before any hand: everyone is unseated, nothing is kept or charged.
    owner.use();
    rooms->Button_SureeDismissPrivate(nullptr, nullptr);
    ASSERT_TRUE(pump_until([&] {
        for (const auto& joiner : joiners) {
            IClientUserItem* me = joiner->item.GetMeUserItem();
            if (me && me->GetTableID() != INVALID_TABLE)
                return false;
        }
        return true;
    })) << "the joiners leave the table";
    ASSERT_TRUE(pump_until([&] { return store->kept_private_rooms(game_settings.server_id).value().empty(); }));
    EXPECT_EQ(store->find_account(owner.user_id).value()->insure, cards_before) << "a room never played is free";
    EXPECT_TRUE(store->rooms_of_user(owner.user_id, 10).value().empty()) << "and leaves no record";
    for (const auto& joiner : joiners)
        joiner->item.SetClientKernelSink(nullptr);
    rooms->release();
}

namespace {

// A second client's private sink that creates a room as soon as the server offers private play.
class CreateRoom final : public IServerPrivateSink {
public:
    explicit CreateRoom(CServerItem& item)
        : m_item(item)
    {
        m_item.SetServerPrivateSink(this);
    }
    ~CreateRoom() override { m_item.SetServerPrivateSink(nullptr); }
    void OnSocketSubPrivateInfo(CMD_GR_Private_Info*) override
    {
        CMD_GR_Create_Private create {};
        create.bGameRuleIdex = 0x4008Au | PRIVATE_RULE_CREATED;
        m_item.SendSocketData(MDM_GR_PRIVATE, SUB_GR_CREATE_PRIVATE, &create, sizeof create);
    }
    void OnSocketSubPrivateCreateSuceess(CMD_GR_Create_Private_Sucess*) override { }
    void OnSocketSubPrivateRoomInfo(CMD_GF_Private_Room_Info*) override { }
    void OnSocketSubPrivateEnd(CMD_GF_Private_End_Info*) override { }
    void OnSocketSubPrivateDismissInfo(CMD_GF_Private_Dismiss_Info*) override { }

private:
    CServerItem& m_item;
};

} // namespace

TEST_F(GameServerLoopback, a_join_by_a_number_of_another_server_or_by_a_player_in_another_room_is_refused)
{
    start(kqsrv::game::kServerTypePrivate);
    Player owner = sign_in("oRefuseOwner");
    Player other_owner = sign_in("oRefuseOther");
    Player wanderer = sign_in("oRefuseWanderer");
    CGameServerItem* server = CServerListData::shared()->getGameServerByKind(310, kqsrv::game::kServerTypePrivate);
    ASSERT_NE(server, nullptr);

    // Room A of the module's own create; room B of a second client.
    owner.use();
    make_manager();
    KQPrivateScenceBase* rooms = new KQPrivateScenceBase;
    CMD_GR_Create_Private create {};
    create.bGameRuleIdex = 0x4008Au | PRIVATE_RULE_CREATED;
    rooms->ConnectAndCreatePrivateByKindID(KQGameManager::kKindID, create);
    ASSERT_TRUE(pump_until([&] { return rooms->getRoomInfo().dwRoomNum != 0; }));
    const auto room_a = static_cast<std::int32_t>(rooms->getRoomInfo().dwRoomNum);
    other_owner.use();
    SecondClient creator;
    CreateRoom made(creator.item);
    ASSERT_TRUE(creator.item.ConnectServer(server, 0, 0));
    std::uint32_t room_b = 0; // the server keeps every open room in the store
    ASSERT_TRUE(pump_until([&] {
        auto open = store->kept_private_rooms(game_settings.server_id);
        if (open.is_error())
            return false;
        for (const kqsrv::KeptPrivateRoom& kept : open.value()) {
            if (static_cast<std::int32_t>(kept.number) != room_a)
                room_b = kept.number;
        }
        return room_b != 0;
    }));

    struct Case {
        const char* what;
        const Player* player;
        std::int32_t number;
        std::string text;
    };
    const std::int32_t elsewhere = (game_settings.server_id + 11) * 10000 + 1;
    const Case cases[] = {
        { "a number of another server", &wanderer, elsewhere,
            "房间号 " + std::to_string(elsewhere) + " 不在这台服务器上" },
        { "a player already in another room", &other_owner, room_a,
            "你已经在房间 " + std::to_string(room_b) + " 里了" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.player->use();
        SecondClient client;
        JoinByNumber join(client.item, c.number);
        ASSERT_TRUE(client.item.ConnectServer(server, 0, 0));
        ASSERT_TRUE(pump_until([&] { return !shown_text(client.trace).empty(); }));
        EXPECT_EQ(shown_text(client.trace), c.text);
    }
    // Nothing changed: room A holds its owner alone, room B is still the other owner's.
    auto kept = store->kept_private_rooms(game_settings.server_id);
    ASSERT_FALSE(kept.is_error());
    EXPECT_EQ(kept.value().size(), 2u);
    EXPECT_EQ(rooms->getRoomInfo().dwRoomNum, static_cast<std::uint32_t>(room_a));
    EXPECT_EQ(trace.count("table.OnEventUserEnter:" + std::to_string(other_owner.user_id)), 0u);
    rooms->release();
}

TEST_F(GameServerLoopback, a_changsha_room_is_played_on_the_changsha_table_for_the_create_panel_s_stake)
{
    using namespace std::chrono_literals;
    adjust_game = [](kqsrv::game::GameSettings& s) {
        s.play.variant = kqmj::rules::Variant::Changsha;
        // Three server bots take the other chairs later, once the owner's table has answered the
        // room's state with its stake: a room that fills before then plays for base 1.
        s.play.bots = 2s;
        s.play.bot_delay_low = s.play.bot_delay_high = 0ms;
        s.play.turn_time = 100ms; // the owner's table plays nothing itself: the server does
        s.play.trustee_time = 10ms;
    };
    start(kqsrv::game::kServerTypePrivate);
    Player owner = sign_in("oChangshaOwner");

    // A Changsha deployment: the resource pack with the table set to the default variant.
    engine::Files::shared().set_search_paths({ std::string(KQ_SOURCE_DIR) + "/resources/" });
    engine::backend::install_for_tests();
    engine::RecordingAudioEngine audio;
    engine::AudioEngine::set_shared(&audio);
    ScriptXMLparse kValues("Script/KQScriptValue.xml");
    ScriptXMLparse kTexts("Script/KQScriptValueStr.xml");
    WidgetSkinXMLparse kSkins("Script/KQWidgetSkin.xml");
    ScriptDataManager::getInterface()->setValue<int>(KQGameManager::kTableGameTypeKey, 0);
    KQMJGameScence::registerGameTable();
    owner.use();
    make_manager();
    auto* table = dynamic_cast<KQMJGameScence*>(manager->getGameTable());
    ASSERT_NE(table, nullptr);
    EXPECT_NE(WidgetFun::getChildWidget(table, "KQTableMark"), nullptr);
    EXPECT_EQ(WidgetFun::getChildWidget(table, "HZTableMark"), nullptr);

    // The create panel chose base score 3; the owner's table hands it to the server on the
    // room's state and shows what the server sends back.
    SaveGlobalData::getInstance().m_dwDiFen = 3;
    SaveGlobalData::getInstance().m_dwGameType = 0;
    KQPrivateScenceBase* rooms = new KQPrivateScenceBase;
    CMD_GR_Create_Private create {};
    create.bGameRuleIdex = 0x4008Au | PRIVATE_RULE_CREATED;
    rooms->ConnectAndCreatePrivateByKindID(KQGameManager::kKindID, create);
    ASSERT_TRUE(pump_until([&] { return log.count("KQMJGameScence::OnSubGetGameOption") >= 1; }));
    EXPECT_EQ(log.count("base score 3, option 0"), 1u);
    EXPECT_EQ(WidgetFun::getText(WidgetFun::getChildWidget(table, "BeiShuNum")), "3");
    EXPECT_EQ(rooms->getRoomInfo().cbGameType, 1) << "the server's game type: Changsha";

    // Ready through the table's own button; the bots are ready already.
    engine::Node* ready = WidgetFun::getChildWidget(table, "KQMJButton_Ready");
    ASSERT_NE(ready, nullptr);
    ASSERT_TRUE(pump_until([&] { return rooms->getRoomInfo().dwRoomNum != 0 && log.count("takes a chair") == 3; }));
    WidgetManager::Instance().callReleaseCB("KQMJButton_Ready", ready, WidgetFun::getUserInfo(ready));
    // The server plays the owner's seat once its time runs out; the hand ends on this table.
    ASSERT_TRUE(pump_until([&] { return log.count("KQMJGameScence::OnSubGameEnd") >= 1; }, 30.0));
    EXPECT_GE(log.count("KQMJGameScence::OnSubGameStart"), 1u);
    EXPECT_EQ(log.count("once play had begun: refused"), 0u) << "the stake was the room's before its first hand";
    EXPECT_EQ(SaveGlobalData::getInstance().m_dwDiFen, 3u);

    manager.reset();
    engine::AudioEngine::set_shared(nullptr);
}
