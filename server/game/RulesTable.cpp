/*
 * Plays a table's hands by passing every move to a kqmj::rules::Table and turning its answers into
 * room events. start() sets up the hand, apply() feeds it client requests and on_time_out()
 * expired clocks; an accepted step from any of them goes through events_of() and then
 * after_step(), which arms the clock for the next wait or reports the ended hand. m_armed_wait and
 * m_armed_trustee record what the timers were last set for, and m_banker carries over from one
 * hand to the next.
 */
#include "server/game/RulesTable.h"

#include "server/game/rules/TableMessages.h"

#include "engine/core/Log.h"

#include <bit>

namespace kqsrv::game {

namespace {

bool is_master_request(std::uint16_t sub)
{
    return sub == KQMJ::SUB_C_MASTER_REQUEST || sub == KQMJ::SUB_C_MASTER_CHECK_CARD
        || sub == KQMJ::SUB_C_MASTER_BIRD_COUNT;
}

} // namespace

RulesTable::RulesTable(std::uint16_t table, std::shared_ptr<const TableHooks> hooks)
    : m_table(table)
    , m_hooks(std::move(hooks))
{
}

RulesTable::~RulesTable()
{
    // Both timers' callbacks capture this, so neither may stay pending once the table is gone.
    disarm();
}

std::vector<TableEvent> RulesTable::events_of(const kqmj::rules::Outcome& outcome) const
{
    std::vector<TableEvent> events;
    events.reserve(outcome.messages.size());
    for (const kqmj::rules::Outgoing& message : outcome.messages)
        events.push_back({ message.chair, cmd::kMainGame, message.sub, message.bytes });
    return events;
}

std::vector<TableEvent> RulesTable::start(std::span<const SeatInfo> seats)
{
    if (seats.size() != kqmj::rules::kSeats) {
        engine::log_format(
            engine::LogLevel::Error, "GAME: table %u: a hand needs 4 chairs, not %zu", m_table, seats.size());
        return {};
    }
    kqmj::rules::TableConfig config = m_hooks->config_of ? m_hooks->config_of(m_table) : kqmj::rules::TableConfig {};
    config.banker = m_banker;
    for (const SeatInfo& seat : seats) {
        // Indexed by chair number, not by place in the span: chair 2 fills slot 2 even when listed
        // first. The modulo keeps the index inside the arrays.
        m_users[seat.chair % kqmj::rules::kSeats] = seat.user_id;
        config.master[seat.chair % kqmj::rules::kSeats] = seat.master;
    }
    // Clears m_armed_wait too: after_step() compares the new hand's first wait with it, and a
    // leftover equal id would leave that wait without a fresh turn timer.
    disarm();
    m_game.emplace(config, m_hooks->next_seed());
    kqmj::rules::Outcome outcome = m_game->start();
    if (!outcome.accepted) {
        engine::log_format(
            engine::LogLevel::Error, "GAME: table %u: the hand did not start: %s", m_table, outcome.reason.c_str());
        m_game.reset();
        return {};
    }
    engine::log_format(engine::LogLevel::Info, "GAME: table %u: hand dealt (users %u, %u, %u, %u; banker %u)", m_table,
        m_users[0], m_users[1], m_users[2], m_users[3], m_banker);
    std::vector<TableEvent> events = events_of(outcome);
    after_step();
    return events;
}

std::vector<TableEvent> RulesTable::apply(std::uint16_t chair, std::uint16_t sub, std::span<const std::uint8_t> payload)
{
    if (chair >= kqmj::rules::kSeats || !playing()) {
        engine::log_format(engine::LogLevel::Debug, "GAME: table %u: request %u from chair %u with no hand running",
            m_table, sub, chair);
        return {};
    }
    if (is_master_request(sub) && !m_game->config().master[chair]) {
        engine::log_format(engine::LogLevel::Warning,
            "GAME: table %u: master request %u from chair %u (user %u), which has no master right: refused", m_table,
            sub, chair, m_users[chair]);
        return {};
    }
    kqmj::rules::Outcome outcome = m_game->apply(chair, sub, payload);
    // A refusal returns before after_step(), so it leaves the running clocks as they were and
    // gains the seat no time.
    if (!outcome.accepted) {
        engine::log_format(engine::LogLevel::Info, "GAME: table %u: request %u from chair %u (user %u) refused: %s",
            m_table, sub, chair, m_users[chair], outcome.reason.c_str());
        return {};
    }
    std::vector<TableEvent> events = events_of(outcome);
    after_step();
    return events;
}

std::optional<Bytes> RulesTable::scene(std::uint16_t chair) const
{
    // Outside a hand, or for a chair out of range, the free-status record goes out, so this
    // override always has a scene to give.
    if (playing() && chair < kqmj::rules::kSeats)
        return m_game->status_play(chair);
    return kqmj::rules::status_free_record();
}

std::vector<TableEvent> RulesTable::resumed(std::uint16_t chair) const
{
    if (!playing() || chair >= kqmj::rules::kSeats)
        return {};
    kqmj::rules::Outcome pending;
    pending.messages = m_game->pending_for(chair);
    std::vector<TableEvent> events = events_of(pending);
    for (TableEvent& event : events)
        event.chair = chair; // the restore goes to the returning chair only
    return events;
}

void RulesTable::disarm()
{
    if (m_hooks->timers) {
        m_hooks->timers->cancel(m_turn_timer);
        m_hooks->timers->cancel(m_trustee_timer);
    }
    m_turn_timer = m_trustee_timer = 0;
    m_armed_wait = 0;
    m_armed_trustee = 0;
}

void RulesTable::after_step()
{
    if (m_game->ended()) {
        disarm();
        // The result and the log passed on below are references into m_game, so the game stays in
        // place while hand_over runs; the next start() replaces it.
        const kqmj::rules::HandResult& result = *m_game->result();
        m_banker = result.next_banker;
        engine::log_format(engine::LogLevel::Info, "GAME: table %u: hand over (%s; scores %lld, %lld, %lld, %lld)",
            m_table, result.winner ? "won" : "drawn", static_cast<long long>(result.total[0]),
            static_cast<long long>(result.total[1]), static_cast<long long>(result.total[2]),
            static_cast<long long>(result.total[3]));
        if (m_hooks->hand_over)
            m_hooks->hand_over(m_table, m_users, result, m_game->log());
        return;
    }
    if (!m_hooks->timers)
        return;
    kqmj::rules::Wait wait = m_game->wait();
    // Seats both awaited and in trustee: seats 0b0110 with trustee 0b0011 gives 0b0010, and only
    // that seat gets the short clock.
    std::uint8_t trustee = wait.seats & wait.trustee;
    if (wait.id == m_armed_wait && trustee == m_armed_trustee)
        return;
    LoopTimers& timers = *m_hooks->timers;
    // Only a new wait restarts the turn clock. When just the trustee set changes within a wait,
    // the trustee timer alone is re-armed, so going in or out of trustee adds no turn time.
    if (wait.id != m_armed_wait) {
        timers.cancel(m_turn_timer);
        std::uint32_t id = wait.id;
        // 0x0F covers all four chairs; on_time_out() narrows it to those still awaited. The id is
        // captured by value so that a late call can be recognised.
        m_turn_timer = timers.after(m_hooks->play.turn_time, [this, id] { on_time_out(id, 0x0F); });
        m_armed_wait = wait.id;
    }
    timers.cancel(m_trustee_timer);
    m_trustee_timer = 0;
    if (trustee) {
        std::uint32_t id = wait.id;
        m_trustee_timer = timers.after(m_hooks->play.trustee_time, [this, id, trustee] { on_time_out(id, trustee); });
    }
    m_armed_trustee = trustee;
}

void RulesTable::on_time_out(std::uint32_t wait_id, std::uint8_t chairs)
{
    if (!playing())
        return;
    kqmj::rules::Wait wait = m_game->wait();
    if (wait.id != wait_id)
        return; // the table moved on before the post ran
    if (chairs == 0x0F)
        m_turn_timer = 0;
    else
        m_trustee_timer = 0;
    // Drops seats no longer awaited: 0x0F with seats 0b0100 leaves 0b0100.
    chairs &= wait.seats;
    engine::log_format(engine::LogLevel::Info, "GAME: table %u: time is up for chairs 0x%x", m_table, chairs);
    kqmj::rules::Outcome outcome = m_game->timeout(wait_id, chairs);
    if (!outcome.accepted) {
        engine::log_format(engine::LogLevel::Error, "GAME: table %u: time-out of wait %u refused: %s", m_table, wait_id,
            outcome.reason.c_str());
        return;
    }
    std::vector<TableEvent> events = events_of(outcome);
    // Runs before push, so the next clock is armed, or the ended hand reported through hand_over,
    // by the time the room delivers these events.
    after_step();
    if (m_hooks->push)
        m_hooks->push(m_table, std::move(events));
}

} // namespace kqsrv::game
