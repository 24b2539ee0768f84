#include "server/game/peer/TablePlayer.h"

#include "GameLib/Kernel/network/WireCipher.h"
#include "server/game/rules/BotSeat.h"
#include "server/logon/peer/LogonTestPeer.h"

#include <algorithm>
#include <thread>

namespace kqsrv::game {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> logon_request(std::uint32_t user_id, const std::string& password)
{
    std::vector<std::uint8_t> bytes(84, 0);
    kqwire::write_u32le(bytes.data() + 0, 0x060A0003);
    kqwire::write_u32le(bytes.data() + 8, 0x06060003);
    kqwire::write_u32le(bytes.data() + 12, user_id);
    std::copy(password.begin(),
        password.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(password.size(), 32)), bytes.begin() + 16);
    kqwire::write_u16le(bytes.data() + 82, 310);
    return bytes;
}

// (3,3): any table, any chair, no password.
std::vector<std::uint8_t> sit_request()
{
    std::vector<std::uint8_t> bytes(37, 0);
    kqwire::write_u16le(bytes.data(), 0xFFFF);
    kqwire::write_u16le(bytes.data() + 2, 0xFFFF);
    return bytes;
}

std::vector<std::uint8_t> game_option()
{
    std::vector<std::uint8_t> bytes(9, 0);
    kqwire::write_u32le(bytes.data() + 1, 0x06060003);
    kqwire::write_u32le(bytes.data() + 5, 0x06060003);
    return bytes;
}

} // namespace

TableOutcome play_table(const TablePlan& plan)
{
    TableOutcome outcome;
    auto connected = LogonTestPeer::connect(plan.port);
    if (connected.is_error()) {
        outcome.failure = "connect: " + connected.error().message;
        return outcome;
    }
    auto peer = connected.release_value();
    std::optional<kqmj::rules::BotSeat> bot;
    bool waiting = false; // a timed request waits for its broadcast
    bool readied = false; // ready for a hand that has not been dealt yet
    Clock::time_point sent {};
    auto fail = [&outcome](std::string why) {
        if (outcome.failure.empty())
            outcome.failure = std::move(why);
        return false;
    };
    bool ok = !peer->send(1, 1, logon_request(plan.user_id, plan.password)).is_error() || fail("logon not sent");
    while (ok && (plan.hands == 0 || outcome.hands < plan.hands)) {
        // Past the end a table mate may have stopped instead of readying again: the hand this
        // player readied for is then never dealt, and that ends its play without a fault.
        bool may_end = readied && plan.until && Clock::now() >= *plan.until;
        auto received
            = peer->receive(may_end ? std::min(plan.patience, std::chrono::milliseconds(3000)) : plan.patience);
        if (received.is_error()) {
            if (!may_end || peer->closed_by_server(std::chrono::milliseconds(0)))
                ok = fail("link lost or silent: " + received.error().message);
            break;
        }
        const PeerMessage& m = received.value();
        if (m.main == 1 && m.sub == 101)
            ok = fail("logon refused");
        else if (m.main == 1 && m.sub == 102)
            ok = (!peer->send(3, 3, sit_request()).is_error() && !peer->send(100, 1, game_option()).is_error()
                     && !peer->send(100, 2).is_error())
                || fail("sit not sent");
        else if (m.main == 3 && m.sub == 102 && m.payload.size() == 9
            && kqwire::read_u32le(m.payload.data()) == plan.user_id)
            outcome.chair = kqwire::read_u16le(m.payload.data() + 6);
        if (m.main != 200)
            continue;
        if ((m.sub == KQMJ::SUB_S_OUT_CARD || m.sub == KQMJ::SUB_S_OPERATE_RESULT) && waiting && m.payload.size() >= 2
            && kqwire::read_u16le(m.payload.data()) == outcome.chair) {
            outcome.latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            waiting = false;
        }
        if (m.sub == KQMJ::SUB_S_GAME_START) {
            bot.emplace(kqmj::rules::Variant::Hongzhong, outcome.chair);
            readied = false;
        }
        if (!bot)
            continue;
        if (m.sub == KQMJ::SUB_S_GAME_END) {
            bot.reset();
            waiting = false;
            ++outcome.hands;
            bool more = (plan.hands == 0 || outcome.hands < plan.hands) && !(plan.until && Clock::now() >= *plan.until);
            if (!more)
                break;
            ok = !peer->send(100, 2).is_error() || fail("ready not sent");
            readied = true;
            continue;
        }
        auto request = bot->on_message(m.sub, m.payload);
        if (!request)
            continue;
        if (plan.think.count() > 0)
            std::this_thread::sleep_for(plan.think); // a player's pace, not a wait for anything
        bool timed = request->sub == KQMJ::SUB_C_OUT_CARD
            || (request->sub == KQMJ::SUB_C_OPERATE_CARD && request->payload.size() == 6
                && kqwire::read_u32le(request->payload.data() + 1) != 0);
        if (timed) {
            sent = Clock::now();
            waiting = true;
        }
        ok = !peer->send(200, request->sub, request->payload).is_error() || fail("request not sent");
    }
    outcome.ok = ok;
    return outcome;
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

} // namespace kqsrv::game
