// The soak: 500 rooms of four loopback players (2,000 links) play hand after hand at full speed
// for 10 minutes against a kqmj-server process; its resident memory is read every second.
//
// Counters:
//   p50_result_ms, p99_result_ms  from a player's discard or claim to the table's broadcast of it
//   hands, requests               hands played to their end by all tables, requests timed
//   failed                        players that did not end cleanly (any failure skips the run)
//   rss_1min_mib                  highest resident memory within the first minute
//   rss_after_mib                 highest resident memory after it
//   rss_end_mib                   the last sample
//
//     build/test/bench/game/table_soak_bench
//     KQ_SOAK_ROOMS=100 KQ_SOAK_SECONDS=120 KQ_SOAK_LOOPS=4 build/test/bench/game/table_soak_bench
//
// KQ_SOAK_TRACE=1 prints every sample as it is taken ("t=SECONDS rss=KIB"). KQ_SOAK_THINK_MS=N
// makes every player pause N ms before each answer: at full speed the players' own bot searches
// keep their event loops busy and a broadcast may wait its turn to be read; a paced run shows the
// server's latency. KQ_SOAK_CLIENT_THREADS=N sets the players' event loops (default a quarter of
// the cores, at least 2).

#include "server/game/peer/TableSoak.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

int env_count(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    int n = text ? std::atoi(text) : fallback;
    return n > 0 ? n : fallback;
}

void BM_TableSoak(benchmark::State& state)
{
    kqsrv::game::SoakPlan plan;
    plan.program = std::string(KQ_BINARY_DIR) + "/server/app/kqmj-server";
    plan.config_source = std::string(KQ_SOURCE_DIR) + "/config";
    plan.work = std::filesystem::temp_directory_path() / ("kqmj-soak-" + std::to_string(::getpid()));
    plan.rooms = env_count("KQ_SOAK_ROOMS", 500);
    plan.duration = std::chrono::seconds(env_count("KQ_SOAK_SECONDS", 600));
    if (std::getenv("KQ_SOAK_LOOPS"))
        plan.write_loops = static_cast<unsigned>(std::atoi(std::getenv("KQ_SOAK_LOOPS")));
    if (std::getenv("KQ_SOAK_THINK_MS"))
        plan.think = std::chrono::milliseconds(std::atoi(std::getenv("KQ_SOAK_THINK_MS")));
    if (std::getenv("KQ_SOAK_CLIENT_THREADS"))
        plan.client_threads = static_cast<unsigned>(std::atoi(std::getenv("KQ_SOAK_CLIENT_THREADS")));
    if (std::getenv("KQ_SOAK_TRACE"))
        plan.on_sample = [](double at, long kib) { std::fprintf(stderr, "t=%.0f rss=%ld\n", at, kib); };
    const double warmup = std::min(60.0, std::chrono::duration<double>(plan.duration).count() / 2);

    kqsrv::game::SoakFigures figures;
    for (auto _ : state)
        figures = kqsrv::game::run_soak(plan);
    std::filesystem::remove_all(plan.work);
    if (!figures.setup_error.empty()) {
        state.SkipWithError(figures.setup_error.c_str());
        return;
    }
    if (figures.failed > 0 || !figures.server_survived) {
        std::string why = std::to_string(figures.failed) + " players failed"
            + (figures.failures.empty() ? "" : " (first: " + figures.failures.front() + ")")
            + (figures.server_survived ? "" : "; the server died");
        state.SkipWithError(why.c_str());
        return;
    }
    state.counters["p50_result_ms"] = figures.p50_ms;
    state.counters["p99_result_ms"] = figures.p99_ms;
    state.counters["hands"] = figures.hands;
    state.counters["requests"] = static_cast<double>(figures.requests);
    state.counters["failed"] = figures.failed;
    state.counters["rss_1min_mib"] = static_cast<double>(figures.peak_kib(0, warmup)) / 1024.0;
    state.counters["rss_after_mib"] = static_cast<double>(figures.peak_kib(warmup, 1e9)) / 1024.0;
    state.counters["rss_end_mib"]
        = figures.rss_kib.empty() ? 0.0 : static_cast<double>(figures.rss_kib.back().second) / 1024.0;
}

BENCHMARK(BM_TableSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
