// Bot-only hands of the table engine on one core.
//
// BM_SelfPlay: hands per second (items/s) with four bots, per variant; the goal is at least 2,000.
// BM_InvariantRun: the 10,000-hand run at full size with every invariant checked after every step
// (record sizes, tile conservation, zero-sum scores, no refused bot request, no stalled wait); it
// stops with an error at the first broken hand. Run with --benchmark_filter=... to pick one.

#include "GameLib/Game/Game/KQMJ/KQMJGameCodec.h"
#include "server/game/rules/SelfPlay.h"

#include <benchmark/benchmark.h>

#include <numeric>
#include <string>

namespace {

using namespace kqmj::rules;

TableConfig config_for(int variant)
{
    TableConfig config;
    config.variant = variant == 0 ? Variant::Changsha : Variant::Hongzhong;
    config.rule_word = rule_bit::Birds2;
    config.discard_win = variant == 2;
    return config;
}

void BM_SelfPlay(benchmark::State& state)
{
    TableConfig config = config_for(static_cast<int>(state.range(0)));
    uint32_t seed = 1;
    uint64_t wins = 0, hands = 0;
    for (auto _ : state) {
        config.banker = static_cast<uint16_t>(seed % kSeats);
        Table table(config, seed++);
        auto report = play_bot_hand(table);
        benchmark::DoNotOptimize(report);
        wins += table.result() && table.result()->winner ? 1 : 0;
        ++hands;
    }
    state.SetItemsProcessed(static_cast<int64_t>(hands));
    state.counters["won"] = benchmark::Counter(static_cast<double>(wins) / static_cast<double>(hands));
}
BENCHMARK(BM_SelfPlay)->ArgName("variant")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

std::string broken(const Table& table, const Outcome& out)
{
    for (const auto& message : out.messages)
        if (message.sub != KQMJ::SUB_S_MASTER_HANDCARD && message.bytes.size() != KQMJ::ServerRecordSize(message.sub))
            return "record " + std::to_string(message.sub) + " has the wrong size";
    if (!table.tiles_conserved())
        return "tiles not conserved";
    if (table.result()) {
        const auto& total = table.result()->total;
        if (std::accumulate(total.begin(), total.end(), int64_t { 0 }) != 0)
            return "scores do not sum to zero";
    }
    return {};
}

void BM_InvariantRun(benchmark::State& state)
{
    constexpr uint32_t kHands = 10'000;
    TableConfig config = config_for(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (uint32_t seed = 1; seed <= kHands; ++seed) {
            config.banker = static_cast<uint16_t>(seed % kSeats);
            Table table(config, seed);
            std::string fault;
            auto report = play_bot_hand(table, [&](const Table& t, const Outcome& out) {
                if (fault.empty())
                    fault = broken(t, out);
            });
            if (fault.empty() && (!report.ended || report.refused || report.timeouts))
                fault = "hand did not end cleanly: " + report.first_refusal;
            if (!fault.empty()) {
                state.SkipWithError(("seed " + std::to_string(seed) + ": " + fault).c_str());
                return;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kHands);
}
BENCHMARK(BM_InvariantRun)->ArgName("variant")->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
