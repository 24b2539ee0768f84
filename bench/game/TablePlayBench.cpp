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
//   write_loops                   the server's write threads
//
//     build/test/bench/game/table_play_bench
//     KQ_BENCH_TABLES=50 KQ_BENCH_HANDS=3 build/test/bench/game/table_play_bench
//     KQ_BENCH_LOOPS=2 build/test/bench/game/table_play_bench     (write loops; default: game.json's 0)

#include "server/game/GameServer.h"
#include "server/game/peer/TablePlayer.h"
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

int env_count(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    int n = text ? std::atoi(text) : fallback;
    return n > 0 ? n : fallback;
}

struct Figures {
    std::mutex mutex;
    std::vector<double> latencies_ms;
    std::atomic<int> hands { 0 };
    std::atomic<int> failed { 0 };
};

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
    settings.write_loops = static_cast<unsigned>(env_count("KQ_BENCH_LOOPS", 0));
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
                kqsrv::game::TablePlan plan;
                plan.port = server->port();
                plan.user_id = ids[static_cast<std::size_t>(i)];
                plan.password = password;
                plan.hands = hands;
                auto outcome = kqsrv::game::play_table(plan);
                if (!outcome.ok)
                    ++figures.failed;
                if (outcome.chair % 4 == 0)
                    figures.hands += outcome.hands;
                std::lock_guard lock(figures.mutex);
                figures.latencies_ms.insert(
                    figures.latencies_ms.end(), outcome.latencies_ms.begin(), outcome.latencies_ms.end());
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
    state.counters["p50_result_ms"] = kqsrv::game::percentile(figures.latencies_ms, 0.50);
    state.counters["p99_result_ms"] = kqsrv::game::percentile(figures.latencies_ms, 0.99);
    state.counters["write_loops"] = kqsrv::write_loop_count(settings.write_loops);
    state.counters["hands"] = figures.hands.load();
    state.counters["requests"] = static_cast<double>(figures.latencies_ms.size());
    state.counters["failed"] = figures.failed.load();
}

BENCHMARK(BM_TablesAtFullSpeed)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
