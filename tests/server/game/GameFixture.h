#pragma once
// The reference logon part and game part in this process on free loopback ports, sharing one
// store in a fresh data folder per test (as kqmj-server runs them), and a player that signs in
// at the logon part and then talks to the game part through the wire-level test peer.
//
// The request records are written out byte by byte here, from the wire layout, so the tests do
// not share the server's readers.

#include "server/game/GameServer.h"
#include "server/logon/LogonServer.h"
#include "server/logon/peer/LogonTestPeer.h"
#include "tests/server/logon/LogonFixture.h"

#include <gtest/gtest.h>

namespace gametest {

using kqsrv::PeerMessage;
using Bytes = std::vector<std::uint8_t>;

inline void put16(Bytes& bytes, std::size_t at, std::uint16_t value)
{
    kqwire::write_u16le(bytes.data() + at, value);
}

inline void put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    kqwire::write_u32le(bytes.data() + at, value);
}

inline std::uint16_t get16(const Bytes& bytes, std::size_t at)
{
    return at + 2 <= bytes.size() ? kqwire::read_u16le(bytes.data() + at) : 0xEEEE;
}

inline std::uint32_t get32(const Bytes& bytes, std::size_t at)
{
    return at + 4 <= bytes.size() ? kqwire::read_u32le(bytes.data() + at) : 0xEEEEEEEEu;
}

// (1,1), 84 bytes: plaza version, 0, game version, user id, password[33], zero[33], kind id.
inline Bytes logon_request(std::uint32_t user_id, const std::string& password, std::uint16_t kind = 310,
    std::uint32_t plaza = 0x060A0003, std::uint32_t game = 0x06060003)
{
    Bytes bytes(84, 0);
    put32(bytes, 0, plaza);
    put32(bytes, 8, game);
    put32(bytes, 12, user_id);
    std::copy(password.begin(),
        password.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(password.size(), 32)), bytes.begin() + 16);
    put16(bytes, 82, kind);
    return bytes;
}

// (3,3), 37 bytes: table, chair (0xFFFF: any), empty password.
inline Bytes sit_request(std::uint16_t table = 0xFFFF, std::uint16_t chair = 0xFFFF)
{
    Bytes bytes(37, 0);
    put16(bytes, 0, table);
    put16(bytes, 2, chair);
    return bytes;
}

// (3,4), 5 bytes.
inline Bytes stand_request(std::uint16_t table, std::uint16_t chair)
{
    Bytes bytes(5, 0);
    put16(bytes, 0, table);
    put16(bytes, 2, chair);
    return bytes;
}

// (100,1), 9 bytes: no look-on, frame and game version.
inline Bytes game_option()
{
    Bytes bytes(9, 0);
    put32(bytes, 1, 0x06060003);
    put32(bytes, 5, 0x06060003);
    return bytes;
}

// (10,402), 39 bytes: zero, hand-count choice, zero, rule bits, 32 zero bytes.
inline Bytes create_request(std::uint8_t choice, std::uint32_t rules)
{
    Bytes bytes(39, 0);
    bytes[1] = choice;
    put32(bytes, 3, rules);
    return bytes;
}

// (10,404), 4 bytes: the room number.
inline Bytes join_request(std::uint32_t number)
{
    Bytes bytes(4, 0);
    put32(bytes, 0, number);
    return bytes;
}

// A (3,102) record.
struct Status {
    std::uint32_t user_id;
    std::uint16_t table;
    std::uint16_t chair;
    std::uint8_t status;
    bool operator==(const Status&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Status& s)
{
    return out << "{user " << s.user_id << ", table " << s.table << ", chair " << s.chair << ", status " << +s.status
               << "}";
}

inline Status status_of(const PeerMessage& message)
{
    EXPECT_EQ(message.main, 3);
    EXPECT_EQ(message.sub, 102);
    EXPECT_EQ(message.payload.size(), 9u);
    return { get32(message.payload, 0), get16(message.payload, 4), get16(message.payload, 6),
        message.payload.size() > 8 ? message.payload[8] : std::uint8_t(0xEE) };
}

// The seat a (3,100) record reports: user id @4, table @21, chair @23, status @25.
inline Status enter_of(const PeerMessage& message)
{
    EXPECT_EQ(message.main, 3);
    EXPECT_EQ(message.sub, 100);
    EXPECT_GE(message.payload.size(), 78u);
    return { get32(message.payload, 4), get16(message.payload, 21), get16(message.payload, 23),
        message.payload.size() > 25 ? message.payload[25] : std::uint8_t(0xEE) };
}

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // Starts both parts; `adjust` may change the game settings first.
    void start(const std::function<void(kqsrv::game::GameSettings&)>& adjust = {})
    {
        data_dir = logontest::scratch_folder(logontest::test_name());
        config = logontest::deployment_config();
        auto opened = kqsrv::LogonStore::open(data_dir, config.settings.password_iterations);
        ASSERT_FALSE(opened.is_error()) << opened.error().message;
        store = std::shared_ptr<kqsrv::LogonStore>(opened.release_value());

        auto loaded = kqsrv::game::load_game_settings(std::string(KQ_SOURCE_DIR) + "/config");
        ASSERT_FALSE(loaded.is_error()) << loaded.error().message;
        settings = loaded.release_value();
        settings.server_type = kqsrv::game::kServerTypeOrdinary;
        settings.table_count = 3;
        settings.hash_threads = 2;
        if (adjust)
            adjust(settings);
        auto game_server = kqsrv::game::GameServer::create(settings, store, {});
        ASSERT_FALSE(game_server.is_error()) << game_server.error().message;
        game = game_server.release_value();
        game->start();

        // The deployment's own list: its port-0 entry stands for the game part started above.
        auto deployment = kqsrv::load_logon_config(std::string(KQ_SOURCE_DIR) + "/config");
        ASSERT_FALSE(deployment.is_error());
        config.server_list = deployment.value().server_list;
        kqsrv::ServerConfig network;
        network.heartbeat_interval = std::chrono::milliseconds(0);
        auto logon_server = kqsrv::LogonServer::create(config, store, network);
        ASSERT_FALSE(logon_server.is_error()) << logon_server.error().message;
        logon = logon_server.release_value();
        kqsrv::game::GameServer* part = game.get();
        logon->set_local_game({ "127.0.0.1", part->port(), part->settings().server_id, part->settings().server_type,
            [part] { return part->online_count(); } });
        logon->start();
    }

    void stop()
    {
        if (logon)
            logon->stop();
        if (game)
            game->stop();
    }

    // Signs a WeChat player in at the logon part (registering it); its user id.
    std::uint32_t sign_in(const std::string& openid)
    {
        auto outcome = kqsrv::sign_in(logon->port(), "WeiXin" + openid, config.settings.wechat_password, openid);
        EXPECT_FALSE(outcome.is_error()) << (outcome.is_error() ? outcome.error().message : "");
        if (outcome.is_error() || !outcome.value().success)
            return 0;
        last_servers = outcome.value().servers;
        return outcome.value().success->userId;
    }

    std::unique_ptr<kqsrv::LogonTestPeer> connect()
    {
        auto peer = kqsrv::LogonTestPeer::connect(game->port());
        EXPECT_FALSE(peer.is_error()) << (peer.is_error() ? peer.error().message : "");
        return peer.is_error() ? nullptr : peer.release_value();
    }

    // Everything up to the logon finish (1,102) or the refusal (1,101), in order.
    std::vector<PeerMessage> log_on(kqsrv::LogonTestPeer& peer, const Bytes& request)
    {
        std::vector<PeerMessage> got;
        EXPECT_FALSE(peer.send(1, 1, request).is_error());
        for (;;) {
            auto message = peer.receive(std::chrono::seconds(10));
            if (message.is_error()) {
                ADD_FAILURE() << message.error().message;
                return got;
            }
            got.push_back(message.release_value());
            if (got.back().main == 1 && (got.back().sub == 102 || got.back().sub == 101))
                return got;
        }
    }

    // A signed-in player logged on to the game part, the logon replies read.
    std::unique_ptr<kqsrv::LogonTestPeer> player(const std::string& openid, std::uint32_t* user_id = nullptr)
    {
        std::uint32_t id = sign_in(openid);
        if (user_id)
            *user_id = id;
        auto peer = connect();
        if (!peer)
            return nullptr;
        auto replies = log_on(*peer, logon_request(id, config.settings.wechat_password));
        EXPECT_TRUE(!replies.empty() && replies.back().sub == 102) << openid << " was not logged on";
        return peer;
    }

    PeerMessage next(kqsrv::LogonTestPeer& peer)
    {
        auto message = peer.receive(std::chrono::seconds(10));
        EXPECT_FALSE(message.is_error()) << (message.is_error() ? message.error().message : "");
        return message.is_error() ? PeerMessage { 0xFFFF, 0xFFFF, {} } : message.release_value();
    }

    engine::LogCapture capture;
    std::filesystem::path data_dir;
    kqsrv::LogonConfig config;
    kqsrv::game::GameSettings settings;
    std::shared_ptr<kqsrv::LogonStore> store;
    std::unique_ptr<kqsrv::game::GameServer> game;
    std::unique_ptr<kqsrv::LogonServer> logon;
    std::vector<tagGameServer> last_servers;
};

} // namespace gametest
