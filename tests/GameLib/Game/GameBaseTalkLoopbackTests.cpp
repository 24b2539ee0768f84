// What a game scene sends, as the scripted game server receives it over loopback: talk records
// of each kind with their exact bytes, recordings that cannot be sent, and game messages.

#include "tests/GameLib/Game/GameBaseTestSupport.h"
#include "tests/GameLib/Kernel/ScriptedGameServer.h"

#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace gametest;

namespace {

// The user id that the rig signs in with.
constexpr std::uint32_t kMe = 7;

// Small frames until `done`; false after 10 s of wall time.
bool pump_until(const std::function<bool()>& done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the clock, so one that already holds returns true without
    // running a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine::MainThreadQueue::main().run_pending();
        // Each pass advances the scheduler by 1 ms but sleeps about 200 µs, so scheduler time and
        // the wall time of the deadline run apart.
        engine::Scheduler::main().tick(0.001f);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Gives each test a scene whose server item is connected to a scripted server and already in
// service. The server is real enough to need pumping, so tests wait through pump_until() before
// they look at what it received.
class GameBaseLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* root = std::getenv("KQ_TEST_TMP");
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // One folder per test name, emptied first, so recordings of an earlier run cannot be
        // picked up.
        folder = std::filesystem::path(root ? root : "/tmp") / "game-base-loopback" / info->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        engine::Files::shared().set_writable_directory(folder.string() + "/");
        rig = std::make_unique<GameSceneRig>(kMe);
        item = rig->item;
        game = rig->game;

        server_record.m_GameServer.kindId = 310;
        server_record.m_GameServer.serverId = 12;
        // The port is taken from the running server object, which as a member exists before SetUp.
        server_record.m_GameServer.serverPort = server.port();
        std::strcpy(server_record.m_GameServer.serverAddr, "127.0.0.1");
        // A fatal failure here skips the test body but still runs TearDown, which copes with a rig
        // that never got connected.
        ASSERT_TRUE(item->ConnectServer(&server_record, 0, 0));
        ASSERT_TRUE(pump_until([this] { return item->IsService(); }));
        // The game is attached only after service is reached, and the trace is emptied, so a test
        // sees just the entries it causes itself.
        item->SetClientKernelSink(game);
        rig->trace.clear();
    }

    // The scene goes while the server, its record and the log capture are still alive.
    void TearDown() override { rig.reset(); }

    // Waits for at least `count` talk records and returns all that have come, so a surplus one
    // already received shows up in the caller's size check. A timeout records a failure and still
    // returns what is there.
    std::vector<ScriptedGameServer::Received> talks(std::size_t count)
    {
        EXPECT_TRUE(pump_until([&] { return server.received(MDM_GF_FRAME, SUB_GF_TABLE_TALK).size() >= count; }));
        return server.received(MDM_GF_FRAME, SUB_GF_TABLE_TALK);
    }

    engine::LogCapture log;
    std::filesystem::path folder;
    ScriptedGameServer server;
    CGameServerItem server_record;
    std::unique_ptr<GameSceneRig> rig;
    // Both pointers are borrowed from the rig and must not be used once it has been reset.
    CServerItem* item { nullptr };
    TestGame* game { nullptr };
};

// Builds the expected head: type at byte 0, chair at 1, text from 2 to 129 and the size in host
// byte order at 130, 134 bytes in all. The zero fill ends the text. `text` may have at most 128
// bytes, or it would run into the size.
Bytes head(std::uint8_t type, std::uint8_t chair, const std::string& text, std::uint32_t size)
{
    Bytes bytes(134, 0);
    bytes[0] = type;
    bytes[1] = chair;
    std::memcpy(bytes.data() + 2, text.data(), text.size());
    std::memcpy(bytes.data() + 130, &size, 4);
    return bytes;
}

TEST_F(GameBaseLoopbackTest, texts_phrases_and_expressions_go_as_the_134_byte_head)
{
    game->sendTalkString(2, "hello");
    game->sendTalkDefine(2, "GameKQMJ/sound/fix_msg_1.mp3:快点吧");
    game->sendTalkBiaoQing(2, "GameKQMJ/Talk/EE3.png");
    game->sendTalkString(2, std::string(127, 'x'));
    game->sendTalkString(2, std::string(200, 'y'));

    auto sent = talks(5);
    ASSERT_EQ(sent.size(), 5u);
    // The records are compared by position, in the order sent. Their size field is 0 because no
    // recording follows the head.
    EXPECT_EQ(sent[0].payload, head(1, 2, "hello", 0));
    EXPECT_EQ(sent[1].payload, head(2, 2, "GameKQMJ/sound/fix_msg_1.mp3:快点吧", 0));
    EXPECT_EQ(sent[2].payload, head(3, 2, "GameKQMJ/Talk/EE3.png", 0));
    EXPECT_EQ(sent[3].payload, head(1, 2, std::string(127, 'x'), 0)) << "127 bytes fit; byte 129 ends them";
    EXPECT_EQ(sent[4].payload, head(1, 2, std::string(127, 'y'), 0)) << "a longer text is cut";
}

TEST_F(GameBaseLoopbackTest, a_recording_goes_whole_after_the_head_and_one_too_big_or_unreadable_does_not)
{
    // 6 + 500 = 506 bytes, the value expected in the size field of the head.
    std::string voice = "#!AMR\n" + std::string(500, '\x3c');
    std::ofstream(folder / "1700000000.wav", std::ios::binary) << voice;
    // The 6-byte "#!AMR\n" counts towards the limit: this file has 16243 bytes, one too many,
    // while max.wav has exactly 16242.
    std::ofstream(folder / "big.wav", std::ios::binary) << ("#!AMR\n" + std::string(16242 - 6 + 1, '\x3c'));
    std::ofstream(folder / "max.wav", std::ios::binary) << ("#!AMR\n" + std::string(16242 - 6, '\x3c'));

    game->sendTalkFile(1, (folder / "1700000000.wav").string());
    game->sendTalkFile(1, (folder / "big.wav").string());
    game->sendTalkFile(1, (folder / "missing.wav").string());
    // Sent last on purpose of order: had the two refused files gone out, their records would come
    // before this one and upset the checks below.
    game->sendTalkFile(1, (folder / "max.wav").string());

    auto sent = talks(2);
    ASSERT_EQ(sent.size(), 2u);
    Bytes expected = head(0, 1, "", static_cast<std::uint32_t>(voice.size()));
    append(expected, voice.data(), voice.size());
    EXPECT_EQ(sent[0].payload, expected);
    EXPECT_EQ(sent[1].payload.size(), 134u + 16242u) << "the largest voice one frame message carries";
    // One prompt each for big.wav and missing.wav.
    EXPECT_EQ(rig->trace.count("prompt.ShowTopMsg:Record Error"), 2u);
}

TEST_F(GameBaseLoopbackTest, game_messages_and_readiness_go_on_their_channels)
{
    Bytes card { 0x15 };
    game->SendSocketData(1, card.data(), 1);
    game->SendSocketData(4);
    game->sendReady();
    ASSERT_TRUE(pump_until([&] { return !server.received(MDM_GF_FRAME, SUB_GF_USER_READY).empty(); }));
    // Message 4 was sent after message 1 on the same connection, so its arrival lets the line
    // below read message 1 without a wait of its own.
    ASSERT_TRUE(pump_until([&] { return server.received(MDM_GF_GAME, 4).size() == 1; }));
    EXPECT_EQ(server.received(MDM_GF_GAME, 1)[0].payload, card);
    EXPECT_TRUE(server.received(MDM_GF_GAME, 4)[0].payload.empty());
}

} // namespace
