// Tables at full speed: 250 tables of four loopback clients (1,000 links) play hands on the game
// server at once, every client answering the moment it may (through the rules' bot seat, which
// sees only that client's messages). Each hand ends in the store, as in service.
//
// Counter:
//   p50_result_ms, p99_result_ms  from a client's discard or claim to the moment it receives the
//                                 table's broadcast of it (101 OutCard / 105 OperateResult)
//   hands                         hands finished by all tables together
//   requests                      requests timed
//   failed                        clients whose hands did not all end; any failure skips the run
//
//     build/test/bench/game/table_play_bench
//     KQ_BENCH_TABLES=50 KQ_BENCH_HANDS=3 build/test/bench/game/table_play_bench

#include "server/game/GameServer.h"
#include "server/game/rules/BotSeat.h"
#include "server/logon/peer/LogonTestPeer.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <latch>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int env_count(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    int n = text ? std::atoi(text) : fallback;
    return n > 0 ? n : fallback;
}

std::vector<std::uint8_t> logon_request(std::uint32_t user_id, const std::string& password)
{
    std::vector<std::uint8_t> bytes(84, 0);
    kqwire::write_u32le(bytes.data() + 0, 0x060A0003);
    kqwire::write_u32le(bytes.data() + 8, 0x06060003);
    kqwire::write_u32le(bytes.data() + 12, user_id);
    std::copy(password.begin(), password.end(), bytes.begin() + 16);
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

struct Figures {
    std::mutex mutex;
    std::vector<double> latencies_ms;
    std::atomic<int> hands { 0 };
    std::atomic<int> failed { 0 };
};

// One client: logs on, sits, plays `hands` hands, timing each of its discards and claims.
void play(std::uint16_t port, std::uint32_t user_id, const std::string& password, int hands, Figures& figures)
{
    auto connected = kqsrv::LogonTestPeer::connect(port);
    if (connected.is_error()) {
        ++figures.failed;
        return;
    }
    auto peer = connected.release_value();
    const auto patience = std::chrono::seconds(60);
    std::uint16_t chair = 0xFFFF;
    std::optional<kqmj::rules::BotSeat> bot;
    bool waiting = false; // a timed request waits for its broadcast
    Clock::time_point sent {};
    std::vector<double> mine;
    int ended = 0;
    bool ok = !peer->send(1, 1, logon_request(user_id, password)).is_error();
    while (ok && ended < hands) {
        auto received = peer->receive(patience);
        if (received.is_error()) {
            ok = false;
            break;
        }
        const kqsrv::PeerMessage& m = received.value();
        if (m.main == 1 && m.sub == 101)
            ok = false;
        else if (m.main == 1 && m.sub == 102)
            ok = !peer->send(3, 3, sit_request()).is_error() && !peer->send(100, 1, game_option()).is_error()
                && !peer->send(100, 2).is_error();
        else if (m.main == 3 && m.sub == 102 && m.payload.size() == 9
            && kqwire::read_u32le(m.payload.data()) == user_id)
            chair = kqwire::read_u16le(m.payload.data() + 6);
        if (m.main != 200)
            continue;
        if ((m.sub == KQMJ::SUB_S_OUT_CARD || m.sub == KQMJ::SUB_S_OPERATE_RESULT) && waiting && m.payload.size() >= 2
            && kqwire::read_u16le(m.payload.data()) == chair) {
            mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            waiting = false;
        }
        if (m.sub == KQMJ::SUB_S_GAME_START)
            bot.emplace(kqmj::rules::Variant::Hongzhong, chair);
        if (!bot)
            continue;
        if (m.sub == KQMJ::SUB_S_GAME_END) {
            bot.reset();
            waiting = false;
            if (++ended < hands)
                ok = !peer->send(100, 2).is_error();
            continue;
        }
        auto request = bot->on_message(m.sub, m.payload);
        if (!request)
            continue;
        bool timed = request->sub == KQMJ::SUB_C_OUT_CARD
            || (request->sub == KQMJ::SUB_C_OPERATE_CARD && request->payload.size() == 6
                && kqwire::read_u32le(request->payload.data() + 1) != 0);
        if (timed) {
            sent = Clock::now();
            waiting = true;
        }
        ok = !peer->send(200, request->sub, request->payload).is_error();
    }
    if (!ok)
        ++figures.failed;
    if (chair % 4 == 0)
        figures.hands += ended;
    std::lock_guard lock(figures.mutex);
    figures.latencies_ms.insert(figures.latencies_ms.end(), mine.begin(), mine.end());
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

void BM_TablesAtFullSpeed(benchmark::State& state)
{
    const int tables = env_count("KQ_BENCH_TABLES", 250);
    const int hands = env_count("KQ_BENCH_HANDS", 2);
    const int clients = tables * 4;
    if (!std::getenv("KQ_BENCH_LOG"))
        engine::set_log_console_echo(false); // a line per hand and per logon would drown the figures
    auto work = std::filesystem::temp_directory_path() / ("kqmj-table-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(work);
    auto opened = kqsrv::LogonStore::open(work, 1);
    if (opened.is_error()) {
        state.SkipWithError(opened.error().message.c_str());
        return;
    }
    std::shared_ptr<kqsrv::LogonStore> store(opened.release_value());
    const std::string password = "table-bench";
    std::vector<std::uint32_t> ids;
    for (int i = 0; i < clients; ++i) {
        kqsrv::NewAccount account_of;
        account_of.accounts = "bench" + std::to_string(i);
        account_of.password = password;
        auto account = store->create_account(account_of);
        if (account.is_error()) {
            state.SkipWithError(account.error().message.c_str());
            return;
        }
        ids.push_back(account.value().user_id);
    }
    kqsrv::game::GameSettings settings;
    settings.table_count = static_cast<std::uint16_t>(tables);
    settings.play.turn_time = std::chrono::seconds(60); // nobody waits on the clock
    settings.silence_timeout = std::chrono::seconds(120);
    auto created = kqsrv::game::GameServer::create(settings, store, {});
    if (created.is_error()) {
        state.SkipWithError(created.error().message.c_str());
        return;
    }
    auto server = created.release_value();
    server->start();

    Figures figures;
    for (auto _ : state) {
        std::latch ready(clients);
        std::vector<std::thread> threads;
        threads.reserve(static_cast<std::size_t>(clients));
        for (int i = 0; i < clients; ++i) {
            threads.emplace_back([&, i] {
                ready.arrive_and_wait();
                play(server->port(), ids[static_cast<std::size_t>(i)], password, hands, figures);
            });
        }
        for (auto& thread : threads)
            thread.join();
    }
    server->stop();
    std::filesystem::remove_all(work);
    if (figures.failed > 0) {
        state.SkipWithError((std::to_string(figures.failed.load()) + " clients did not finish their hands").c_str());
        return;
    }
    state.counters["p50_result_ms"] = percentile(figures.latencies_ms, 0.50);
    state.counters["p99_result_ms"] = percentile(figures.latencies_ms, 0.99);
    state.counters["hands"] = figures.hands.load();
    state.counters["requests"] = static_cast<double>(figures.latencies_ms.size());
    state.counters["failed"] = figures.failed.load();
}

BENCHMARK(BM_TablesAtFullSpeed)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
