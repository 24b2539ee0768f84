/*
 * Holds a table player's side of the game protocol and a blocking way to run it. start() gives the
 * logon; from then on take() turns each message into the requests to send next: sit and ready
 * after the logon, the bot seat's answers during a hand, ready again after it. The caller moves
 * the bytes and reports when a timed request leaves, which take() pairs with the table's broadcast
 * to get a latency. Play ends through a hand limit, a time limit or fail(), and finish() then
 * hands over the outcome.
 */
#include "server/game/peer/TablePlayer.h"

#include "GameLib/Kernel/network/WireCipher.h"
#include "server/game/rules/BotSeat.h"
#include "server/logon/peer/LogonTestPeer.h"

#include <algorithm>
#include <thread>

namespace kqsrv::game {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> game_option()
{
    std::vector<std::uint8_t> bytes(9, 0);
    kqwire::write_u32le(bytes.data() + 1, 0x06060003);
    kqwire::write_u32le(bytes.data() + 5, 0x06060003);
    return bytes;
}

} // namespace

std::vector<std::uint8_t> game_logon_request(std::uint32_t user_id, const std::string& password)
{
    // The user id sits at offset 12 and the password from 16, cut at 32 bytes, so it never reaches
    // the last field at 82. Bytes not written stay zero.
    std::vector<std::uint8_t> bytes(84, 0);
    kqwire::write_u32le(bytes.data() + 0, 0x060A0003);
    kqwire::write_u32le(bytes.data() + 8, 0x06060003);
    kqwire::write_u32le(bytes.data() + 12, user_id);
    std::copy(password.begin(),
        password.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(password.size(), 32)), bytes.begin() + 16);
    kqwire::write_u16le(bytes.data() + 82, 310);
    return bytes;
}

std::vector<std::uint8_t> quick_sit_request()
{
    std::vector<std::uint8_t> bytes(37, 0);
    kqwire::write_u16le(bytes.data(), 0xFFFF);
    kqwire::write_u16le(bytes.data() + 2, 0xFFFF);
    return bytes;
}

struct TableSeatPlay::Bot {
    kqmj::rules::BotSeat seat;
};

TableSeatPlay::TableSeatPlay(const TablePlan& plan)
    : m_plan(plan)
{
}

// Defaulted here and not in the header, because unique_ptr needs the whole of Bot to destroy it.
TableSeatPlay::~TableSeatPlay() = default;
TableSeatPlay::TableSeatPlay(TableSeatPlay&&) noexcept = default;
TableSeatPlay& TableSeatPlay::operator=(TableSeatPlay&&) noexcept = default;

std::vector<TableRequest> TableSeatPlay::start()
{
    return { TableRequest { 1, 1, game_logon_request(m_plan.user_id, m_plan.password) } };
}

bool TableSeatPlay::fail(std::string why)
{
    if (m_outcome.failure.empty())
        m_outcome.failure = std::move(why);
    m_over = true;
    return false;
}

bool TableSeatPlay::may_end(Clock::time_point now) const
{
    // m_readied is set only after a finished hand, so silence before the first hand or during one
    // is never a normal end.
    return m_readied && m_plan.until && now >= *m_plan.until;
}

std::chrono::milliseconds TableSeatPlay::patience(Clock::time_point now) const
{
    // The default 60 s drops to 3 s once play may end; a plan with 1 s keeps its 1 s.
    return may_end(now) ? std::min(m_plan.patience, std::chrono::milliseconds(3000)) : m_plan.patience;
}

void TableSeatPlay::sent_timed(Clock::time_point at)
{
    m_sent = at;
    m_waiting = true;
}

bool TableSeatPlay::take(const PeerMessage& m, Clock::time_point at, std::vector<TableRequest>& out)
{
    if (m_over)
        return false;
    if (m.main == 1 && m.sub == 101)
        return fail("logon refused");
    if (m.main == 1 && m.sub == 102) {
        out.push_back({ 3, 3, quick_sit_request() });
        out.push_back({ 100, 1, game_option() });
        out.push_back({ 100, 2, {} });
    } else if (m.main == 3 && m.sub == 102 && m.payload.size() == 9
        && kqwire::read_u32le(m.payload.data()) == m_plan.user_id) {
        // The user id check above passes over messages about other players, so this is the
        // player's own chair.
        m_outcome.chair = kqwire::read_u16le(m.payload.data() + 6);
    }
    if (m.main != 200)
        return true;
    // Only a broadcast for this player's chair counts, and only while a timed request is out;
    // m_waiting then goes off so that one request gives one latency.
    if ((m.sub == KQMJ::SUB_S_OUT_CARD || m.sub == KQMJ::SUB_S_OPERATE_RESULT) && m_waiting && m.payload.size() >= 2
        && kqwire::read_u16le(m.payload.data()) == m_outcome.chair) {
        m_outcome.latencies_ms.push_back(std::chrono::duration<double, std::milli>(at - m_sent).count());
        m_waiting = false;
    }
    if (m.sub == KQMJ::SUB_S_GAME_START) {
        // A fresh bot seat for every hand. The start message itself also goes on to on_message()
        // below.
        m_bot = std::make_unique<Bot>(Bot { kqmj::rules::BotSeat(kqmj::rules::Variant::Hongzhong, m_outcome.chair) });
        m_readied = false;
    }
    if (!m_bot)
        return true;
    if (m.sub == KQMJ::SUB_S_GAME_END) {
        m_bot.reset();
        m_waiting = false;
        ++m_outcome.hands;
        // With `hands` 2, the first end gives 1 < 2 and the player readies again; the second gives
        // 2 < 2 and play is over. If `until` is set as well, whichever limit comes first ends it.
        bool more = (m_plan.hands == 0 || m_outcome.hands < m_plan.hands) && !(m_plan.until && at >= *m_plan.until);
        if (!more) {
            m_over = true;
            return false;
        }
        out.push_back({ 100, 2, {} });
        m_readied = true;
        return true;
    }
    auto request = m_bot->seat.on_message(m.sub, m.payload);
    if (!request)
        return true;
    // Worked out before the payload is moved into the request. An operate request with zero at
    // offset 1 is an answer too, but not a timed one.
    bool timed = request->sub == KQMJ::SUB_C_OUT_CARD
        || (request->sub == KQMJ::SUB_C_OPERATE_CARD && request->payload.size() == 6
            && kqwire::read_u32le(request->payload.data() + 1) != 0);
    out.push_back({ 200, request->sub, std::move(request->payload), true, timed });
    return true;
}

TableOutcome TableSeatPlay::finish()
{
    m_outcome.ok = m_outcome.failure.empty();
    // Moves the outcome out, so call it once, at the end.
    return std::move(m_outcome);
}

TableOutcome play_table(const TablePlan& plan)
{
    auto connected = LogonTestPeer::connect(plan.port);
    if (connected.is_error()) {
        TableOutcome outcome;
        outcome.failure = "connect: " + connected.error().message;
        return outcome;
    }
    auto peer = connected.release_value();
    TableSeatPlay play(plan);
    const auto send_all = [&](const std::vector<TableRequest>& requests) {
        for (const TableRequest& request : requests) {
            if (request.answer && plan.think.count() > 0)
                std::this_thread::sleep_for(plan.think); // a player's pace, not a wait for anything
            if (request.timed)
                play.sent_timed(Clock::now());
            if (peer->send(request.main, request.sub, request.payload).is_error())
                return play.fail("request not sent");
        }
        return true;
    };
    std::vector<TableRequest> out = play.start();
    send_all(out);
    while (!play.over()) {
        // Asked before the wait, so a timeout is judged by the state the wait began in. Silence
        // then ends play normally, unless the server closed the link.
        bool may_end = play.may_end(Clock::now());
        auto received = peer->receive(play.patience(Clock::now()));
        if (received.is_error()) {
            if (!may_end || peer->closed_by_server(std::chrono::milliseconds(0)))
                play.fail("link lost or silent: " + received.error().message);
            break;
        }
        out.clear();
        play.take(received.value(), Clock::now(), out);
        send_all(out);
    }
    return play.finish();
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // Ten values with `p` 0.5 give index 5, the sixth smallest; `p` 1 gives 10, which is held to
    // the last index, 9. `p` must not be negative.
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

} // namespace kqsrv::game
