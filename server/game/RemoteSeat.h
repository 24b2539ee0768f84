#pragma once
// A player at the other end of one link of the server core. Internal to server/game.

#include "server/core/Server.h"
#include "server/game/GameWire.h"
#include "server/game/Seat.h"

namespace kqsrv::game {

class RemoteSeat final : public Seat {
public:
    RemoteSeat(Server& server, SessionId session, std::uint32_t user_id)
        : m_server(server)
        , m_session(session)
        , m_user_id(user_id)
    {
    }

    std::uint32_t user_id() const override { return m_user_id; }
    SessionId session() const { return m_session; }
    // The client's game scene is up; from now on it takes game messages.
    void set_game_ready() { m_game_ready = true; }

    void deliver(std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload) override
    {
        // A game message before the client's game option makes it drop the link for good.
        if (main == cmd::kMainGame && !m_game_ready)
            return;
        m_server.send(m_session, main, sub, std::vector<std::uint8_t>(payload.begin(), payload.end()));
    }

private:
    Server& m_server;
    SessionId m_session;
    std::uint32_t m_user_id;
    bool m_game_ready { false };
};

} // namespace kqsrv::game
