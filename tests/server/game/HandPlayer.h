#pragma once
// A test client that plays hands over the wire: it learns its chair from its own seat records,
// keeps its tiles from the game messages it gets (through the rules' bot seat, which sees only
// what this client sees) and answers at once. Silent players let their turn clock run out.

#include "server/game/rules/BotSeat.h"
#include "tests/server/game/GameFixture.h"

#include <optional>
#include <utility>

namespace gametest {

struct HandPlayer {
    std::unique_ptr<kqsrv::LogonTestPeer> peer;
    std::uint32_t user_id { 0 };
    std::uint16_t chair { 0xFFFF };
    bool answers { true };
    kqmj::rules::Variant variant { kqmj::rules::Variant::Hongzhong }; // the server's
    std::optional<kqmj::rules::SeatRequest> held; // the latest answer not sent while silent
    std::optional<kqmj::rules::BotSeat> bot;
    std::vector<PeerMessage> game; // every main-200 message, in order
    std::vector<PeerMessage> statuses; // every (3,102)
    std::vector<PeerMessage> rooms; // every private-room message (main 10)
    int hands_ended { 0 };

    // Takes one message. False when the link is gone.
    bool take(const PeerMessage& message)
    {
        if (message.main == 3 && message.sub == 102) {
            statuses.push_back(message);
            if (get32(message.payload, 0) == user_id)
                chair = get16(message.payload, 6);
        }
        if (message.main == 10)
            rooms.push_back(message);
        if (message.main != 200)
            return true;
        game.push_back(message);
        if (message.sub == KQMJ::SUB_S_GAME_START)
            bot.emplace(variant, chair);
        if (message.sub == KQMJ::SUB_S_GAME_END)
            ++hands_ended;
        if (!bot)
            return true;
        auto request = bot->on_message(message.sub, message.payload);
        if (request && answers)
            return !peer->send(200, request->sub, request->payload).is_error();
        if (request)
            held = std::move(request);
        return true;
    }

    // Answers again, starting with the answer held back meanwhile. False when the link is gone.
    bool resume()
    {
        answers = true;
        auto request = std::exchange(held, std::nullopt);
        return !request || !peer->send(200, request->sub, request->payload).is_error();
    }

    // Reads what has arrived within `wait`. False when the link is gone.
    bool pump(std::chrono::milliseconds wait = std::chrono::milliseconds(1))
    {
        if (!peer)
            return false;
        for (auto message = peer->receive(wait); !message.is_error(); message = peer->receive(wait)) {
            if (!take(message.value()))
                return false;
            wait = std::chrono::milliseconds(0);
        }
        return true;
    }

    std::size_t count(std::uint16_t sub) const
    {
        return static_cast<std::size_t>(
            std::count_if(game.begin(), game.end(), [sub](const PeerMessage& m) { return m.sub == sub; }));
    }
};

// Pumps every player until `done` holds or `limit` passes; answers whether `done` held.
template <typename Done>
bool play_until(std::vector<HandPlayer*> players, Done done, std::chrono::seconds limit = std::chrono::seconds(30))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        for (HandPlayer* player : players)
            player->pump();
    }
    return true;
}

} // namespace gametest
