#pragma once
// A reference logon server on a free loopback port with the deployment's config files and a fresh
// data folder per test, and helpers that sign players in through the test peer.
//
// NOTE: fields of packed wire records go into EXPECT_* with a unary + (a copy): the macros take
// their arguments by reference, and a reference to a packed field may be misaligned.

#include "GameLib/Platform/PFDefine/GameListDefine.h"
#include "server/logon/GbkText.h"
#include "server/logon/LogonServer.h"
#include "server/logon/peer/LogonTestPeer.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace logontest {

using kqsrv::PeerMessage;
using Bytes = std::vector<std::uint8_t>;

inline std::filesystem::path scratch_folder(const std::string& name)
{
    const char* root = std::getenv("KQ_TEST_TMP");
    std::filesystem::path folder = std::filesystem::path(root ? root : "/tmp") / "logon" / name;
    std::filesystem::remove_all(folder);
    return folder;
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

inline kqsrv::LogonConfig deployment_config()
{
    auto config = kqsrv::load_logon_config(std::string(KQ_SOURCE_DIR) + "/config");
    EXPECT_FALSE(config.is_error()) << (config.is_error() ? config.error().message : "");
    kqsrv::LogonConfig loaded = config.is_error() ? kqsrv::LogonConfig {} : config.release_value();
    // Hashing is the slow part of a sign-in; the tests need many and prove nothing by the cost.
    loaded.settings.password_iterations = 100;
    // The deployment lists the game part of the same process (port 0), which these tests do not
    // run, so the logon part would leave it out; they list a game server of their own instead.
    loaded.server_list.servers = { { 1, 310, 1, GAME_GENRE_PRIVATE, 18490, 1, 0, "127.0.0.1", "红中麻将 私人房" } };
    return loaded;
}

struct SignedIn {
    std::uint32_t user_id { 0 };
    std::uint32_t game_id { 0 };
};

class LogonFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        data_dir = scratch_folder(test_name());
        config = deployment_config();
        start_server();
    }

    void TearDown() override
    {
        if (server)
            server->stop();
    }

    void start_server()
    {
        auto opened = kqsrv::LogonStore::open(data_dir, config.settings.password_iterations);
        ASSERT_FALSE(opened.is_error()) << opened.error().message;
        store = std::shared_ptr<kqsrv::LogonStore>(opened.release_value());
        kqsrv::ServerConfig network;
        network.heartbeat_interval = std::chrono::milliseconds(0);
        auto created = kqsrv::LogonServer::create(config, store, network);
        ASSERT_FALSE(created.is_error()) << created.error().message;
        server = created.release_value();
        server->start();
    }

    std::uint16_t port() const { return server->port(); }
    const std::string& password() const { return config.settings.wechat_password; }

    // Signs a WeChat player in (registering on first use) from `address`.
    SignedIn sign_in(
        const std::string& openid, const std::string& address = "127.0.0.1", const std::string& nickname = "玩家")
    {
        auto outcome = kqsrv::sign_in(port(), "WeiXin" + openid, password(), nickname, 1, address);
        EXPECT_FALSE(outcome.is_error()) << (outcome.is_error() ? outcome.error().message : "");
        if (outcome.is_error() || !outcome.value().success) {
            ADD_FAILURE() << "no logon success for " << openid;
            return {};
        }
        return { outcome.value().success->userId, outcome.value().success->gameId };
    }

    // One call request and its reply.
    PeerMessage call(std::uint16_t sub, const Bytes& payload, const std::string& address = "127.0.0.1")
    {
        auto replies = kqsrv::call(port(), { { sub, payload } }, address);
        EXPECT_FALSE(replies.is_error()) << (replies.is_error() ? replies.error().message : "");
        return replies.is_error() ? PeerMessage {} : replies.value().front();
    }

    // True when the server closes a link after it has been sent this request.
    bool call_is_refused(std::uint16_t sub, const Bytes& payload, const std::string& address = "127.0.0.1")
    {
        auto peer = kqsrv::LogonTestPeer::connect(port(), address);
        EXPECT_FALSE(peer.is_error());
        if (peer.is_error())
            return false;
        EXPECT_FALSE(peer.value()->send(MDM_GP_USER_SERVICE, sub, payload).is_error());
        return peer.value()->closed_by_server();
    }

    engine::LogCapture capture;
    std::filesystem::path data_dir;
    kqsrv::LogonConfig config;
    std::shared_ptr<kqsrv::LogonStore> store;
    std::unique_ptr<kqsrv::LogonServer> server;
};

inline std::uint32_t code_of(const PeerMessage& message)
{
    return message.payload.size() >= 4 ? kqwire::read_u32le(message.payload.data()) : 0xFFFFFFFFu;
}

// The UTF-8 form of the GBK text behind a code.
inline std::string text_of(const PeerMessage& message)
{
    return kqsrv::text::from_gbk(kqsrv::text_at(message.payload, 4));
}

template <typename Record>
Bytes bytes(const Record& record)
{
    return kqsrv::record_bytes(record);
}

inline Bytes user_id_payload(std::uint32_t user_id)
{
    Bytes payload(4);
    kqwire::write_u32le(payload.data(), user_id);
    return payload;
}

} // namespace logontest
