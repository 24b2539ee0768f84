/*
 * Plays one chair by turning table messages into delayed requests. deliver() feeds a rules seat
 * that is kept only while a hand runs, and whatever it answers goes through answer() to later(),
 * which keeps a single pending timer. When that fires, the request is passed to the room under the
 * bot's user id.
 */
#include "server/game/BotPlayer.h"

#include "server/game/Room.h"
#include "server/game/rules/TableMessages.h"

#include "engine/core/Log.h"

namespace kqsrv::game {

BotPlayer::BotPlayer(std::uint32_t user_id, Room& room, LoopTimers& timers,
    std::function<std::chrono::milliseconds()> delay, std::function<kqmj::rules::Variant(std::uint16_t)> variant_of)
    : m_user_id(user_id)
    , m_room(room)
    , m_timers(timers)
    , m_delay(std::move(delay))
    , m_variant_of(std::move(variant_of))
{
}

BotPlayer::~BotPlayer()
{
    m_timers.cancel(m_pending);
}

void BotPlayer::later(std::function<void()> action)
{
    // Only the answer to the latest message counts: an earlier one is stale by now.
    m_timers.cancel(m_pending);
    // The timer holds no ownership, so for a bot removed meanwhile the action is skipped. This
    // needs the bot to be held by a shared_ptr.
    std::weak_ptr<BotPlayer> self = weak_from_this();
    m_pending = m_timers.after(m_delay(), [self, action = std::move(action)] {
        if (auto bot = self.lock()) {
            // Cleared first: if the action leads back into later(), the new timer id set there
            // must survive.
            bot->m_pending = 0;
            action();
        }
    });
}

void BotPlayer::deliver(std::uint16_t main, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    if (main == cmd::kMainFrame && sub == cmd::kGameScene) {
        // Back at a hand under way (the server restarted): the scene gives the tiles, and the turn
        // when it is ours.
        auto place = m_room.place_of(m_user_id);
        if (!place || place->table == kNoTable)
            return;
        m_seat.emplace(m_variant_of(place->table), place->chair);
        auto request = m_seat->on_scene(payload);
        // A scene of another size leaves no seat, but a request it already gave is still sent.
        if (payload.size() != sizeof(CMD_S_StatusPlay))
            m_seat.reset(); // no hand is running
        if (request)
            answer(std::move(*request));
        return;
    }
    if (main != cmd::kMainGame)
        return;
    if (sub == KQMJ::SUB_S_GAME_START) {
        auto place = m_room.place_of(m_user_id);
        if (!place || place->table == kNoTable)
            return;
        // No return here: the new seat must also see the start message itself, further down.
        m_seat.emplace(m_variant_of(place->table), place->chair);
    }
    if (!m_seat)
        return;
    if (sub == KQMJ::SUB_S_GAME_END) {
        m_seat.reset();
        std::uint32_t id = m_user_id;
        Room& room = m_room;
        // Also replaces a move still pending from the finished hand.
        later([&room, id] { room.ready(id); });
        return;
    }
    if (auto request = m_seat->on_message(sub, payload))
        answer(std::move(*request));
}

void BotPlayer::answer(kqmj::rules::SeatRequest request)
{
    std::uint32_t id = m_user_id;
    Room& room = m_room;
    later([&room, id, request = std::move(request)] { room.game_request(id, request.sub, request.payload); });
}

} // namespace kqsrv::game
