// What keeping a table's running hand costs the store: one INSERT OR REPLACE of the whole encoded
// action log, as the game server does for a step of one table alone. Arguments: the
// log's size in bytes (a hand's log grows by a few bytes per action).
//
//     build/test/bench/logon/running_hand_bench

#include "server/logon/LogonStore.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

void keep_running_hand(benchmark::State& state)
{
    engine::LogCapture quiet;
    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("kq-running-hand-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        auto store = kqsrv::LogonStore::open(folder, 1);
        if (store.is_error()) {
            state.SkipWithError(store.error().message.c_str());
            return;
        }
        kqsrv::RunningHand hand { 1, 0, std::vector<std::uint8_t>(static_cast<std::size_t>(state.range(0)), 0x5A) };
        for (auto _ : state) {
            hand.table = static_cast<std::uint16_t>((hand.table + 1) % 50);
            if (store.value()->keep_running_hand(hand).is_error()) {
                state.SkipWithError("keep failed");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(keep_running_hand)->Arg(256)->Arg(1024)->Arg(4096)->Unit(benchmark::kMicrosecond);

} // namespace
