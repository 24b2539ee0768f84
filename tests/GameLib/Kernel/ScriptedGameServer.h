#pragma once
// A small game server of the tests' own, on the servers' wire core: it records every message a
// client sends (in order, with its session) and answers the logon, the sit-down and the stand-up
// the way the game server's conversation goes, with knobs for the cases a test needs (a refusal,
// a player already seated, heartbeats). Handlers run on the server's loop thread.

#include "tests/GameLib/Kernel/GameServerTestSupport.h"

#include "GameLib/Kernel/kernel/server/CMD_Private.h"
#include "server/core/Server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace gametest {

class ScriptedGameServer {
public:
    struct Received {
        std::uint64_t session { 0 };
        std::uint16_t main { 0 };
        std::uint16_t sub { 0 };
        Bytes payload;
    };

    struct Script {
        std::uint16_t tables { 2 };
        std::uint16_t chairs { 4 };
        // A refusal of every logon: code and text (1,101).
        std::optional<std::pair<std::int32_t, std::string>> refuse;
        // Players are seated by the server at logon (a private room), not by a quick sit.
        bool seat_at_logon { false };
        // Sit-down requests are answered with a seat (false: ignored, as a private-room server does).
        bool seat_on_sit { true };
        // The private-room information (10,401) follows the logon, as on a private-room server.
        bool private_info { false };
        std::chrono::milliseconds heartbeat { 0 };
        std::uint16_t port { 0 };
    };

    ScriptedGameServer()
        : ScriptedGameServer(Script())
    {
    }
    explicit ScriptedGameServer(Script script)
        : m_script(std::move(script))
    {
        kqsrv::ServerConfig config;
        config.heartbeat_interval = m_script.heartbeat;
        config.port = m_script.port;
        config.name = "scripted-game";
        auto created = kqsrv::Server::create(config);
        EXPECT_FALSE(created.is_error()) << (created.is_error() ? created.error().message : "");
        if (created.is_error())
            return;
        m_server = created.release_value();
        m_server->on(MDM_GR_LOGON, SUB_GR_LOGON_USERID, [this](kqsrv::Session& s, const kqsrv::Packet& p) {
            record(s, p);
            return logon(s, p);
        });
        m_server->on(MDM_GR_USER, SUB_GR_USER_SITDOWN, [this](kqsrv::Session& s, const kqsrv::Packet& p) {
            record(s, p);
            return m_script.seat_on_sit ? sit(s) : true;
        });
        m_server->on(MDM_GR_USER, SUB_GR_USER_STANDUP, [this](kqsrv::Session& s, const kqsrv::Packet& p) {
            record(s, p);
            s.send(MDM_GR_USER, SUB_GR_USER_STATUS, user_status(user_of(s), INVALID_TABLE, INVALID_CHAIR, US_FREE));
            return true;
        });
        m_server->on_unhandled([this](kqsrv::Session& s, const kqsrv::Packet& p) {
            record(s, p);
            return true;
        });
        m_server->start();
    }
    ~ScriptedGameServer() { stop(); }

    void stop()
    {
        if (m_server)
            m_server->stop();
    }

    std::uint16_t port() const { return m_server ? m_server->port() : 0; }

    // Sends a message to every session that has logged on (a game message, a scene...).
    void push(std::uint16_t main, std::uint16_t sub, Bytes payload = {})
    {
        std::vector<std::uint64_t> sessions;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [id, user] : m_users)
                sessions.push_back(id);
        }
        for (std::uint64_t id : sessions)
            m_server->send(id, main, sub, payload);
    }
    // Drops every logged-on session, as a lost link would.
    void drop_all()
    {
        std::vector<std::uint64_t> sessions;
        {
            std::lock_guard lock(m_mutex);
            for (const auto& [id, user] : m_users)
                sessions.push_back(id);
            m_users.clear();
        }
        for (std::uint64_t id : sessions)
            m_server->close(id);
    }
    std::uint64_t accepted() const { return m_server ? m_server->accepted_count() : 0; }
    std::size_t sessions() const { return m_server ? m_server->session_count() : 0; }

    std::vector<Received> received() const
    {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // The messages with that command, in order.
    std::vector<Received> received(std::uint16_t main, std::uint16_t sub) const
    {
        std::vector<Received> found;
        for (const Received& r : received()) {
            if (r.main == main && r.sub == sub)
                found.push_back(r);
        }
        return found;
    }

private:
    void record(kqsrv::Session& session, const kqsrv::Packet& packet)
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(
            { session.id(), packet.main, packet.sub, Bytes(packet.payload.begin(), packet.payload.end()) });
    }

    std::uint32_t user_of(kqsrv::Session& session)
    {
        std::lock_guard lock(m_mutex);
        return m_users[session.id()];
    }

    bool logon(kqsrv::Session& session, const kqsrv::Packet& packet)
    {
        if (packet.payload.size() != sizeof(CMD_GR_LogonUserID))
            return false;
        CMD_GR_LogonUserID request {};
        std::memcpy(&request, packet.payload.data(), sizeof request);
        {
            std::lock_guard lock(m_mutex);
            m_users[session.id()] = request.dwUserID;
        }
        if (m_script.refuse) {
            session.send(
                MDM_GR_LOGON, SUB_GR_LOGON_FAILURE, code_and_text(m_script.refuse->first, m_script.refuse->second));
            return true;
        }
        session.send(MDM_GR_LOGON, SUB_GR_LOGON_SUCCESS, Bytes(8, 0));
        session.send(MDM_GR_CONFIG, SUB_GR_CONFIG_SERVER, config_server(m_script.tables, m_script.chairs));
        session.send(MDM_GR_CONFIG, SUB_GR_CONFIG_FINISH);
        UserRecord me(request.dwUserID, request.dwUserID + 1000);
        if (m_script.seat_at_logon) {
            me.table = 0;
            me.chair = 0;
            me.status = US_SIT;
        }
        me.nickname = "player";
        session.send(MDM_GR_USER, SUB_GR_USER_ENTER, user_enter(me));
        session.send(MDM_GR_LOGON, SUB_GR_LOGON_FINISH);
        if (m_script.private_info)
            session.send(MDM_GR_PRIVATE, SUB_GR_PRIVATE_INFO, Bytes(sizeof(CMD_GR_Private_Info), 0));
        return true;
    }

    bool sit(kqsrv::Session& session)
    {
        std::uint16_t chair = 0;
        {
            std::lock_guard lock(m_mutex);
            chair = m_next_chair++;
        }
        session.send(MDM_GR_USER, SUB_GR_USER_STATUS, user_status(user_of(session), 0, chair, US_SIT));
        return true;
    }

    Script m_script;
    std::unique_ptr<kqsrv::Server> m_server;
    mutable std::mutex m_mutex;
    std::vector<Received> m_received;
    std::map<std::uint64_t, std::uint32_t> m_users;
    std::uint16_t m_next_chair { 0 };
};

} // namespace gametest
