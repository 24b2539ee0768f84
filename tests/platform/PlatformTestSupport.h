#pragma once
// Shared pieces of the platform tests: the frame pump, a fresh client state per test, the
// reference logon server in-process, and a scripted logon server that records the exact bytes
// the client sends and answers with whatever a test wants.

#include "GameLib/Game/Game/UserInfo.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Platform/PFDefine/CMD_LogonServer.h"
#include "GameLib/Platform/PFDefine/GameListDefine.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/ServerListData.h"
#include "server/core/Server.h"
#include "server/logon/LogonServer.h"
#include "GameLib/Platform/PFKernel/WeiXinSignIn.h"

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/Files.h"
#include "engine/platform/Settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platformtest {

using Bytes = std::vector<std::uint8_t>;

// Frame time per tick while waiting for real sockets: small, so the socket's 5 s connection
// time-out (frame time) stays far away however slow the machine is.
inline constexpr float kWaitDt = 0.001f;

inline bool pump_until(const std::function<bool()>& done, double wall_seconds = 20.0, float dt = kWaitDt)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(wall_seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        engine::MainThreadQueue::main().run_pending();
        engine::Scheduler::main().tick(dt);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Ticks for a while of frame time (to show that nothing more happens).
inline void pump_for(float seconds, float dt = 0.01f)
{
    for (float t = 0; t < seconds; t += dt) {
        engine::Scheduler::main().tick(dt);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

inline std::string test_name()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    return name;
}

inline std::filesystem::path scratch_folder()
{
    const char* root = std::getenv("KQ_TEST_TMP");
    std::filesystem::path folder = std::filesystem::path(root ? root : "/tmp") / "platform" / test_name();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::uint32_t u32_at(const Bytes& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

inline std::uint16_t u16_at(const Bytes& bytes, std::size_t at)
{
    std::uint16_t value = 0;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// The bytes of a field as a text (up to its first zero).
inline std::string text_at(const Bytes& bytes, std::size_t at, std::size_t width)
{
    std::string text(reinterpret_cast<const char*>(bytes.data() + at), width);
    return text.substr(0, text.find('\0'));
}

inline bool all_zero(const Bytes& bytes, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

template <typename Record>
Bytes record_bytes(const Record& record)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(bytes, bytes + sizeof(Record));
}

inline Bytes code_text(std::uint32_t code, const std::string& text)
{
    // Built as one text: GCC 12 misreads an insert behind a 4-byte vector as out of bounds.
    std::string raw(4, '\0');
    std::memcpy(raw.data(), &code, 4);
    raw += text;
    raw.push_back('\0');
    return Bytes(raw.begin(), raw.end());
}

// A logon server whose every answer the test writes. It records each message it receives (in
// order, with its connection) and answers through the handler registered for its command;
// anything else closes that connection.
class ScriptedServer {
public:
    struct Received {
        std::uint64_t session { 0 };
        std::uint16_t main { 0 };
        std::uint16_t sub { 0 };
        Bytes payload;
    };
    using Reply = std::function<bool(kqsrv::Session&, const Received&)>;

    ScriptedServer()
    {
        kqsrv::ServerConfig config;
        config.heartbeat_interval = std::chrono::milliseconds(0);
        config.name = "scripted-logon";
        auto created = kqsrv::Server::create(config);
        EXPECT_FALSE(created.is_error()) << (created.is_error() ? created.error().message : "");
        if (!created.is_error())
            m_server = created.release_value();
    }
    ~ScriptedServer()
    {
        if (m_server)
            m_server->stop();
    }

    // Before start().
    void on(std::uint16_t main, std::uint16_t sub, Reply reply)
    {
        m_server->on(main, sub, [this, reply](kqsrv::Session& session, const kqsrv::Packet& packet) {
            Received received = record(session, packet);
            return reply(session, received);
        });
    }
    void start()
    {
        m_server->on_unhandled([this](kqsrv::Session& session, const kqsrv::Packet& packet) {
            record(session, packet);
            return packet.main == 0 && packet.sub == 1; // heartbeat echoes only
        });
        m_server->start();
    }

    std::uint16_t port() const { return m_server->port(); }
    std::uint64_t accepted() const { return m_server->accepted_count(); }
    std::size_t sessions() const { return m_server->session_count(); }

    std::vector<Received> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    std::size_t received_count() const
    {
        std::lock_guard lock(m_mutex);
        return m_received.size();
    }

private:
    Received record(kqsrv::Session& session, const kqsrv::Packet& packet)
    {
        Received received { session.id(), packet.main, packet.sub,
            Bytes(packet.payload.begin(), packet.payload.end()) };
        std::lock_guard lock(m_mutex);
        m_received.push_back(received);
        return received;
    }

    std::unique_ptr<kqsrv::Server> m_server;
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
};

// A fresh client per test: empty user data and server list, settings in a scratch folder, no
// UserInfo left from an earlier test.
class PlatformFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = scratch_folder();
        engine::Files::shared().set_writable_directory(folder.string() + "/");
        engine::Settings::reset_shared((folder / "settings.xml").string());
        CGlobalUserInfo::GetInstance()->ResetUserData();
        CGlobalUserInfo::setSink(nullptr);
        CServerListData::shared()->ClearAll();
        CServerListData::shared()->SetServerListDataSink(nullptr);
    }

    void TearDown() override
    {
        delete UserInfo::pInstance();
        CServerListData::shared()->SetServerListDataSink(nullptr);
        if (logon)
            logon->stop();
    }

    // The missions that read "address" and "Port" (UserInfo's, GameScriptNet's) go here.
    static void point_script_values_at(std::uint16_t port)
    {
        ScriptDataManager::getInterface()->setValue<std::string>("address", "127.0.0.1");
        ScriptDataManager::getInterface()->setValue<int>("Port", static_cast<int>(port));
    }

    // The reference logon server with a fresh data folder and the deployment's configuration (or
    // the one in `config_dir`).
    void start_reference_server(const std::filesystem::path& config_dir = deployment_config())
    {
        auto loaded = kqsrv::load_logon_config(config_dir.string());
        ASSERT_FALSE(loaded.is_error()) << loaded.error().message;
        config = loaded.release_value();
        // Hashing is the slow part of a sign-in and proves nothing here.
        config.settings.password_iterations = 100;
        // The deployment's port-0 entry names a game part of the same process, which is not run
        // here (it would be left out); a private-room server on a fixed port stands in.
        for (auto& server : config.server_list.servers) {
            if (server.port == 0)
                server = { 1, 310, 1, GAME_GENRE_PRIVATE, 18490, 1, 0, "127.0.0.1", "红中麻将 私人房" };
        }
        auto opened = kqsrv::LogonStore::open(folder / "logon-data", config.settings.password_iterations);
        ASSERT_FALSE(opened.is_error()) << opened.error().message;
        store = std::shared_ptr<kqsrv::LogonStore>(opened.release_value());
        kqsrv::ServerConfig network;
        network.heartbeat_interval = std::chrono::milliseconds(0);
        auto created = kqsrv::LogonServer::create(config, store, network);
        ASSERT_FALSE(created.is_error()) << created.error().message;
        logon = created.release_value();
        logon->start();
        point_script_values_at(logon->port());
    }

    std::uint16_t logon_port() const { return logon->port(); }

    static std::filesystem::path deployment_config() { return std::filesystem::path(KQ_SOURCE_DIR) / "config"; }

    // Signs a WeChat player in at the reference server as the logon scene does (registering on
    // first use); the player's user id, 0 when it failed.
    std::uint32_t sign_in(const std::string& openid, const std::string& nickname = "玩家")
    {
        weixin_account::SignInSession session(
            "127.0.0.1", logon_port(), config.settings.wechat_password, weixin_account::SignInSession::FollowUp::None);
        session.start({ openid, nickname, "", 1 });
        bool finished = pump_until([&] { return session.finished(); });
        EXPECT_TRUE(finished && session.state() == weixin_account::SignInSession::State::Complete) << openid;
        return session.state() == weixin_account::SignInSession::State::Complete ? CGlobalUserInfo::getUserID() : 0;
    }

    std::filesystem::path folder;
    kqsrv::LogonConfig config;
    std::shared_ptr<kqsrv::LogonStore> store;
    std::unique_ptr<kqsrv::LogonServer> logon;
};

} // namespace platformtest
