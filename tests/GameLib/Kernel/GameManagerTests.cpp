// The game manager over loopback against the scripted game server: choosing the server, the
// logon and quick sit with their exact bytes, entering the registered table, the 15 s silence
// rule in fixed frames, heartbeats, socket errors with the private-room rejoin, and switching
// servers.

#include "tests/GameLib/Kernel/RecordingScreens.h"
#include "tests/GameLib/Kernel/ScriptedGameServer.h"

#include "GameLib/Game/Game/IGameScenceHost.h"
#include "GameLib/Game/Game/KQGameManager.h"
#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Kernel/kernel/server/DF.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Node.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace gametest;

namespace {

// The id that SetUp stores as the signed-in user and that the logon test expects back at byte 12
// of the logon packet. Tests drive the manager by hand through frame and pump_until, while the
// scripted servers answer over real sockets.
constexpr std::uint32_t kUser = 77;

// One turn of the main loop with a frame time chosen by the test, so long waits such as the 15 s
// silence need no real time.
void frame(float dt)
{
    // Queued work runs before the clock moves, so the timers of this frame already see its
    // effects.
    engine::MainThreadQueue::main().run_pending();
    engine::Scheduler::main().tick(dt);
    // Drained last, so objects waiting for release live through the queue and the tick of their
    // frame.
    engine::ReleasePool::current().drain();
}

// Small frames until `done` (real sockets need real time; the frame time stays far below the
// socket's connection time-out). False after 10 s of wall time.
bool pump_until(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the first frame: if it already holds, no frame runs and no
    // time passes.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        // Each pass adds 1 ms of frame time but sleeps only 0.2 ms, so frame time can run up to
        // about five times faster than the wall clock.
        frame(0.001f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Gives each test its own folder, cleared global user data and server list, and a factory that
// hands out recording tables. Host and tables write into one trace, so tests can check the order
// of calls across both.
class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KQ_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name is part of the path, so tests do not share settings; a folder left by an
        // earlier run is removed before use.
        folder = std::filesystem::path(root ? root : "/tmp") / "game-manager" / info->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::Files::shared().set_writable_directory(folder.string() + "/");
        engine::Settings::reset_shared((folder / "settings.xml").string());

        CGlobalUserInfo::GetInstance()->ResetUserData();
        tagGlobalUserData* user = CGlobalUserInfo::GetInstance()->GetGlobalUserData();
        user->dwUserID = kUser;
        std::strcpy(user->szPassword, "pw");
        CServerListData::shared()->ClearAll();
        // The manager's constructor calls this factory, so it must be registered before
        // make_manager. The fixture keeps ownership and the manager gets a plain pointer.
        KQGameTable::registerFactory([this](int, unsigned int) {
            tables.push_back(std::make_unique<TestTable>(trace));
            return tables.back().get();
        });
    }

    // The order matters: the manager goes first, while its table and host still exist, and then
    // the factory, whose lambda holds a pointer to this fixture.
    void TearDown() override
    {
        manager.reset();
        KQGameTable::registerFactory(nullptr);
        // Some tests store a private-room server id in this singleton, which must not reach the
        // next test.
        delete UserInfo::pInstance();
        CServerListData::shared()->ClearAll();
    }

    void make_manager() { manager = std::make_unique<KQGameManager>(&host); }

    // Lists a server on the loopback address. The defaults describe an ordinary server of kind
    // 310, the kind this client plays, with nobody online.
    static void add_server(std::uint16_t id, std::uint16_t port, std::uint16_t type = 0, std::uint16_t kind = 310,
        std::uint32_t online = 0)
    {
        tagGameServer server {};
        server.kindId = kind;
        server.serverId = id;
        server.serverType = type;
        server.serverPort = port;
        server.onlineCount = online;
        std::strcpy(server.serverAddr, "127.0.0.1");
        CServerListData::shared()->InsertGameServer(&server);
    }

    // Needs a manager; call make_manager first.
    CServerItem& item() { return *manager->GetServerItem(); }
    bool in_service()
    {
        return pump_until([this] { return item().IsService(); });
    }
    // Waits for the game on the table, not just for the logon as in_service does. It returns at
    // once if the game is already ready, so after a lost link wait for the loss first.
    bool seated()
    {
        return pump_until([this] { return item().IsGameReady(); });
    }

    engine::LogCapture log;
    std::filesystem::path folder;
    // Declared before host and tables because both keep a reference to it; members are destroyed
    // in reverse order.
    Trace trace;
    RecordingHost host { trace };
    // Holds pointers, so a table already handed to a manager stays at its address when the vector
    // grows.
    std::vector<std::unique_ptr<TestTable>> tables;
    std::unique_ptr<KQGameManager> manager;
};

TEST_F(GameManagerTest, is_made_without_screens_and_with_no_server_yet)
{
    // Undoes the registration from SetUp, so the manager finds no factory and makes no table.
    KQGameTable::registerFactory(nullptr);
    manager = std::make_unique<KQGameManager>();
    EXPECT_EQ(manager->getActServerID(), -1);
    EXPECT_EQ(manager->getGameTable(), nullptr);
    EXPECT_EQ(GameManagerBase::pInstanceBase(), manager.get());
    EXPECT_FALSE(manager->BackKey());
    frame(1.0f); // nothing to check without a server
    EXPECT_EQ(manager->GetSilenceTime(), 0.0f);
}

// Makes two managers in turn, the first with no variant set and the second with variant 0, and
// records the type each asks the factory for. The expected list 2, 0 shows 2 as the default.
TEST_F(GameManagerTest, makes_the_table_for_the_variant_the_deployment_names_and_hongzhong_otherwise)
{
    std::vector<int> variants;
    KQGameTable::registerFactory([&](int iGameType, unsigned int) {
        variants.push_back(iGameType);
        tables.push_back(std::make_unique<TestTable>(trace));
        return tables.back().get();
    });
    make_manager();
    ScriptDataManager::getInterface()->setValue<int>(KQGameManager::kTableGameTypeKey, 0);
    // The first manager must be gone before the second is made, since the current one is reachable
    // through a global pointer.
    manager.reset();
    make_manager();
    // The script values are global; without this, later tests would also get variant 0.
    ScriptDataManager::getInterface()->clear();
    EXPECT_EQ(variants, (std::vector<int> { 2, 0 }));
    for (const std::string& line : log.lines())
        EXPECT_EQ(line.find(KQGameManager::kTableGameTypeKey), std::string::npos)
            << "a deployment that names no variant is no fault: " << line;
}

TEST_F(GameManagerTest, logs_on_to_the_emptiest_server_quick_sits_and_enters_the_table)
{
    ScriptedGameServer busy;
    ScriptedGameServer quiet;
    add_server(11, busy.port(), 0, 310, 30);
    add_server(12, quiet.port(), 0, 310, 2);
    // With 0 players online this server would win over the one with 2 if the choice ignored the
    // type.
    add_server(13, busy.port(), 8, 310, 0); // a private-room server is another type
    make_manager();
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(trace.lines(), (std::vector<std::string> { "host.addGameNode" }));

    manager->connectGameServerByKindID(310, 0);
    EXPECT_EQ(manager->getActServerID(), 12);
    ASSERT_TRUE(seated());
    EXPECT_EQ(busy.accepted(), 0u);

    auto logons = quiet.received(MDM_GR_LOGON, SUB_GR_LOGON_USERID);
    ASSERT_EQ(logons.size(), 1u);
    // The whole packet is compared, so each byte not set below must be zero, including bytes 18 to
    // 81 after the two password letters. The kind fills the last two bytes, 82 and 83.
    Bytes expected(84, 0);
    auto put32 = [&expected](std::size_t at, std::uint32_t value) { std::memcpy(expected.data() + at, &value, 4); };
    put32(0, 0x060A0003);
    put32(8, 0x06060003);
    put32(12, kUser);
    expected[16] = 'p';
    expected[17] = 'w';
    std::uint16_t kind = 310;
    std::memcpy(expected.data() + 82, &kind, 2);
    EXPECT_EQ(logons[0].payload, expected);

    auto sits = quiet.received(MDM_GR_USER, SUB_GR_USER_SITDOWN);
    ASSERT_EQ(sits.size(), 1u);
    Bytes sit(37, 0);
    sit[0] = sit[1] = sit[2] = sit[3] = 0xFF; // any table, any chair, no password
    EXPECT_EQ(sits[0].payload, sit);

    // The client may be ready before the server has read its game option, so this waits for the
    // packet to arrive.
    ASSERT_TRUE(pump_until([&] { return !quiet.received(MDM_GF_FRAME, SUB_GF_GAME_OPTION).empty(); }));
    // After a zero byte come two 32-bit values, low byte first: 03 00 06 06 is 0x06060003, the
    // same value the logon carries at byte 8.
    EXPECT_EQ(quiet.received(MDM_GF_FRAME, SUB_GF_GAME_OPTION)[0].payload,
        (Bytes { 0, 0x03, 0x00, 0x06, 0x06, 0x03, 0x00, 0x06, 0x06 }));
    EXPECT_EQ(DF::shared()->GetGameKindID(), 310);
    EXPECT_EQ(DF::shared()->GetGamePlayer(), 4);

    // The full list is compared, so an extra call fails as well as a missing or misplaced one. The
    // table is entered and cleared before it gets its server item and is set up.
    EXPECT_EQ(trace.lines(),
        (std::vector<std::string> { "host.addGameNode", "host.HideAll", "table.EnterScence", "table.clearInfo",
            "table.OnGameServerItem", "table.SetupGameClient" }));
    EXPECT_EQ(item().GetUserAttribute().wTableID, 0);
    EXPECT_EQ(item().GetClientKernelSink(), tables[0]->getKernelSink());
    EXPECT_TRUE(manager->BackKey()) << "the table decides the back key";

    // Standing up closes the game.
    EXPECT_TRUE(item().PerformStandUpAction());
    ASSERT_TRUE(pump_until([&] { return !item().IsService(); }));
    auto stands = quiet.received(MDM_GR_USER, SUB_GR_USER_STANDUP);
    ASSERT_EQ(stands.size(), 1u);
    EXPECT_EQ(stands[0].payload, (Bytes { 0, 0, 0, 0, 0 }));
    EXPECT_EQ(trace.count("table.CloseGameClient"), 1u);
}

TEST_F(GameManagerTest, a_pending_sit_down_is_not_sent_again)
{
    ScriptedGameServer::Script script;
    // The server leaves the sit-down unanswered, which keeps the request pending for the whole
    // test.
    script.seat_on_sit = false;
    ScriptedGameServer server(script);
    add_server(12, server.port());
    make_manager();
    manager->connectGameServerByServerID(12);
    // The first request is the quick sit that follows the logon by itself; the calls below come on
    // top of it.
    ASSERT_TRUE(pump_until([&] { return server.received(MDM_GR_USER, SUB_GR_USER_SITDOWN).size() == 1; }));
    EXPECT_FALSE(item().PerformSitDownAction(0, 0, false));
    EXPECT_TRUE(item().PerformSitDownAction(1, 1, false)) << "another table and chair";
    ASSERT_TRUE(pump_until([&] { return server.received(MDM_GR_USER, SUB_GR_USER_SITDOWN).size() == 2; }));
    EXPECT_FALSE(item().PerformSitDownAction(0, 0, false)) << "still pending";
    frame(0.01f);
    EXPECT_EQ(server.received(MDM_GR_USER, SUB_GR_USER_SITDOWN).size(), 2u);
}

// Destroys the manager in mid-game. The close must reach the table exactly once, and the server
// must see its session end.
TEST_F(GameManagerTest, going_away_closes_a_running_game_once_while_its_table_exists)
{
    ScriptedGameServer server;
    add_server(12, server.port());
    make_manager();
    manager->connectGameServerByServerID(12);
    ASSERT_TRUE(seated());
    manager.reset();
    EXPECT_EQ(trace.count("table.CloseGameClient"), 1u);
    EXPECT_EQ(IServerItem::get(), nullptr) << "the last count of the server item went with it";
    ASSERT_TRUE(pump_until([&] { return server.sessions() == 0; }));
}

TEST_F(GameManagerTest, a_refused_logon_is_shown_and_closes)
{
    ScriptedGameServer::Script script;
    script.refuse = std::make_pair(5, "room closed");
    ScriptedGameServer server(script);
    add_server(12, server.port());
    make_manager();
    manager->connectGameServerByServerID(12);
    ASSERT_TRUE(pump_until([&] { return trace.count("host.ShowTopMsg:room closed") == 1; }));
    EXPECT_EQ(item().GetServiceStatus(), ServiceStatus_NetworkDown);
    // One frame of 20 s is longer than both the 15 s silence limit and the 3 s close delay, so a
    // reconnect wrongly left pending would have its chance to start.
    frame(20.0f);
    EXPECT_EQ(server.accepted(), 1u) << "no reconnect after a refusal";
}

TEST_F(GameManagerTest, a_silent_link_is_closed_after_15_seconds_and_reopened_once)
{
    ScriptedGameServer server;
    add_server(12, server.port());
    make_manager();
    manager->connectGameServerByServerID(12);
    ASSERT_TRUE(seated());
    // From here the trace counts only what follows the first entry, so the single
    // table.EnterScence expected at the end belongs to the reconnect.
    trace.clear();

    // 14.9 s of silence in fixed frames: nothing happens.
    for (int i = 0; i < 149; ++i)
        frame(0.1f);
    // 149 frames of 0.1 s make 14.9 s; the next frame of 0.2 s brings the silence to about 15.1 s.
    // The frames run without sleeping, so hardly any real time passes in which the server could
    // speak.
    EXPECT_TRUE(item().IsService());
    EXPECT_EQ(trace.count("host.ShowNoticeMsgByScript:NetReconnectError"), 0u);

    // The frame that passes 15 s closes the link; the next one connects again.
    frame(0.2f);
    EXPECT_EQ(trace.count("host.ShowNoticeMsgByScript:NetReconnectError"), 1u);
    EXPECT_FALSE(item().IsService());
    // The closing frame only records the request; the connection is opened by the frame after it.
    EXPECT_EQ(manager->GetReconnectState(), GameManagerBase::kReconnectRequested);
    frame(0.001f);
    EXPECT_EQ(item().GetServiceStatus(), ServiceStatus_Entering);

    // The same server again: logon, quick sit, the table entered anew.
    ASSERT_TRUE(pump_until([&] { return server.received(MDM_GR_LOGON, SUB_GR_LOGON_USERID).size() == 2; }));
    ASSERT_TRUE(seated());
    EXPECT_EQ(server.accepted(), 2u);
    EXPECT_EQ(manager->GetReconnectState(), GameManagerBase::kReconnectNone);
    EXPECT_EQ(trace.count("table.EnterScence"), 1u);
}

// Mixes two clocks: the server sends a heartbeat every 20 ms of real time, while each loop pass
// sleeps 25 ms and then advances the frame clock by 1 s. Forty passes cover 40 s of frame time in
// about one real second.
TEST_F(GameManagerTest, heartbeats_keep_a_quiet_game_alive)
{
    ScriptedGameServer::Script script;
    script.heartbeat = std::chrono::milliseconds(20);
    ScriptedGameServer server(script);
    add_server(12, server.port());
    make_manager();
    manager->connectGameServerByServerID(12);
    ASSERT_TRUE(seated());

    // 40 s of frame time, a heartbeat every few frames: the silence never reaches 15 s.
    float longest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        frame(1.0f);
        // The peak is kept after each frame, because a heartbeat resets the silence and the last
        // value alone would hide a long gap.
        longest = std::max(longest, manager->GetSilenceTime());
    }
    EXPECT_TRUE(item().IsService());
    EXPECT_LT(longest, GameManagerBase::kSilenceLimit);
    // A closed and reopened link would also be in service at the end; the single accepted
    // connection shows that it held throughout.
    EXPECT_EQ(server.accepted(), 1u);
    EXPECT_EQ(trace.count("host.ShowNoticeMsgByScript:NetReconnectError"), 0u);
}

TEST_F(GameManagerTest, a_lost_game_server_closes_the_game_three_seconds_later)
{
    auto server = std::make_unique<ScriptedGameServer>();
    add_server(12, server->port());
    make_manager();
    manager->connectGameServerByServerID(12);
    ASSERT_TRUE(seated());
    server->stop();
    ASSERT_TRUE(pump_until([&] { return !item().IsService(); }));
    EXPECT_TRUE(log.contains("GameManager::onEventTCPSocketError -1"));
    // The room is gone at once; the game scene is closed when the delay has passed.
    EXPECT_EQ(item().GetActiveUserCount(), 0u);
    // The kernel sink stays set during the delay, and it is cleared only with the close of the
    // game. Frames of 2.9 s and 0.2 s fall on either side of the 3 s mark.
    EXPECT_NE(item().GetClientKernelSink(), nullptr);
    frame(2.9f);
    EXPECT_EQ(trace.count("table.CloseGameClient"), 0u);
    frame(0.2f);
    EXPECT_EQ(trace.count("table.CloseGameClient"), 1u);
    EXPECT_EQ(item().GetClientKernelSink(), nullptr);
}

TEST_F(GameManagerTest, a_restarted_private_room_server_is_rejoined_and_the_game_kept)
{
    ScriptedGameServer::Script script;
    script.seat_at_logon = true;
    auto server = std::make_unique<ScriptedGameServer>(script);
    // Kept because the server list holds this port: the restarted server must listen on the same
    // one to be found again.
    const std::uint16_t port = server->port();
    add_server(12, port, GAME_GENRE_PRIVATE);
    // Marks server 12 as the one holding the player's private room. The lost-server test above
    // sets no such id and uses an ordinary server, and there the game is closed instead of
    // rejoined.
    UserInfo::Instance().setPrivateInGameServerID(12);
    make_manager();
    manager->connectGameServerByServerID(12);
    // Already seated at logon: the game starts without a quick sit.
    ASSERT_TRUE(seated());
    EXPECT_TRUE(server->received(MDM_GR_USER, SUB_GR_USER_SITDOWN).empty());

    // The server dies and comes back on the same port before the client notices.
    server.reset();
    script.port = port;
    server = std::make_unique<ScriptedGameServer>(script);
    ASSERT_EQ(server->port(), port);
    // Waiting for the error must come first: until the client notices the loss it still counts as
    // seated, and the next check would pass on the old link.
    ASSERT_TRUE(pump_until([&] { return log.contains("GameManager::onEventTCPSocketError"); }));
    ASSERT_TRUE(seated()) << "rejoined";
    // The new server object starts with an empty record, so the one logon it holds is the rejoin.
    EXPECT_EQ(server->received(MDM_GR_LOGON, SUB_GR_LOGON_USERID).size(), 1u);

    // The pending close was cancelled by the finished logon.
    for (int i = 0; i < 40; ++i)
        frame(0.1f);
    EXPECT_TRUE(item().IsService());
    EXPECT_EQ(item().GetClientKernelSink(), tables[0]->getKernelSink());
    // One entry for the first logon and one for the rejoin. The 4 s of frames before this go past
    // the 3 s after which a pending close would have run.
    EXPECT_EQ(trace.count("table.EnterScence"), 2u);
}

// A restarted server is seldom back before the client notices: the first return is refused.
TEST_F(GameManagerTest, a_private_room_server_down_for_a_moment_is_tried_again_until_it_is_back)
{
    ScriptedGameServer::Script script;
    script.seat_at_logon = true;
    auto server = std::make_unique<ScriptedGameServer>(script);
    const std::uint16_t port = server->port();
    add_server(12, port, GAME_GENRE_PRIVATE);
    UserInfo::Instance().setPrivateInGameServerID(12);
    make_manager();
    manager->connectGameServerByServerID(12);
    ASSERT_TRUE(seated());

    // Counts the socket errors in the log, one for the lost link and one for each refused return,
    // so it tells how many tries have been made.
    auto errors = [&] { return log.count("GameManager::onEventTCPSocketError"); };
    server.reset();
    ASSERT_TRUE(pump_until([&] { return errors() >= 2; })) << "the link lost, then the first return refused";
    // Just over one rejoin delay, enough for the next try to fall due.
    frame(GameManagerBase::kRejoinDelay + 0.1f);
    ASSERT_TRUE(pump_until([&] { return errors() >= 3; })) << "tried again, refused again";

    script.port = port;
    server = std::make_unique<ScriptedGameServer>(script);
    // The server is listening again before the next try falls due, so that try can succeed.
    frame(GameManagerBase::kRejoinDelay + 0.1f);
    ASSERT_TRUE(seated()) << "rejoined";
    for (int i = 0; i < 40; ++i)
        frame(0.1f);
    EXPECT_TRUE(item().IsService()) << "the close was cancelled by the finished logon";
    EXPECT_EQ(item().GetClientKernelSink(), tables[0]->getKernelSink());
    EXPECT_EQ(trace.count("table.EnterScence"), 2u);
}

TEST_F(GameManagerTest, a_private_room_server_that_stays_away_is_tried_every_half_second_until_the_close)
{
    auto server = std::make_unique<ScriptedGameServer>();
    add_server(12, server->port(), GAME_GENRE_PRIVATE);
    UserInfo::Instance().setPrivateInGameServerID(12);
    make_manager();
    manager->connectGameServerByServerID(12);
    ASSERT_TRUE(seated());

    auto errors = [&] { return log.count("GameManager::onEventTCPSocketError"); };
    // Advances frame time by 0.1 s a step and sleeps 3 ms each time, so the result of a refused
    // connection has real time to arrive between frames.
    auto frames = [](int count) {
        for (int i = 0; i < count; ++i) {
            frame(0.1f);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    };
    server.reset();
    ASSERT_TRUE(pump_until([&] { return errors() >= 2; }));
    // 3.5 s: the link lost, the first return, and one more every half second, then the close.
    frames(35);
    EXPECT_GE(errors(), 4u);
    // 3.5 s at one try every half second gives at most 7 more errors on top of the first 2.
    // Retrying in each of the 35 frames would go far beyond that.
    EXPECT_LE(errors(), 2u + 7u) << "not one per frame";
    const std::size_t given_up = errors();
    // Another 2 s would hold about four more tries if the retry timer had outlived the close.
    frames(20);
    EXPECT_EQ(errors(), given_up) << "no more tries once the game is closed";
    EXPECT_FALSE(item().IsService());
}

TEST_F(GameManagerTest, switching_servers_in_service_leaves_the_first_one)
{
    ScriptedGameServer first;
    ScriptedGameServer second;
    add_server(12, first.port());
    add_server(14, second.port());
    make_manager();
    manager->connectGameServerByServerID(12);
    ASSERT_TRUE(in_service());
    manager->connectGameServerByServerID(14);
    EXPECT_EQ(manager->getActServerID(), 14);
    // The switch takes effect inside the call: the new id and the entering state are visible
    // before a frame has run.
    EXPECT_EQ(item().GetServiceStatus(), ServiceStatus_Entering);
    // Connecting again while connecting changes nothing.
    manager->connectServer();
    ASSERT_TRUE(in_service());
    ASSERT_TRUE(pump_until([&] { return first.sessions() == 0; }));
    // One accepted connection shows that the extra connectServer call did not open another.
    EXPECT_EQ(second.accepted(), 1u);
    EXPECT_EQ(first.accepted(), 1u);
}

// The server is listed as kind 311 while the client plays 310. The logon goes ahead, but the
// connection is closed before the table is entered or a game option sent.
TEST_F(GameManagerTest, a_kind_this_client_cannot_play_closes_the_connection)
{
    ScriptedGameServer server;
    add_server(20, server.port(), 0, 311);
    make_manager();
    manager->connectGameServerByServerID(20);
    ASSERT_TRUE(pump_until([&] { return trace.count("host.HideAll") == 1; }));
    EXPECT_FALSE(item().IsService());
    EXPECT_EQ(trace.count("table.EnterScence"), 0u);
    EXPECT_TRUE(server.received(MDM_GF_FRAME, SUB_GF_GAME_OPTION).empty());
    // No server of a kind: only an error line.
    manager->connectGameServerByKindID(999, 0);
    EXPECT_TRUE(log.contains("GameManager::connectGameServerByKindID"));
    // The failed search leaves the earlier choice in place, so server 20 is still the active one.
    EXPECT_EQ(manager->getActServerID(), 20);
}

} // namespace
