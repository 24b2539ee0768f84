// What making a table's step durable costs the loop before the step's messages go out: the
// running hand's log staged and committed. Argument: how many tables took a step in the same loop
// iteration (their logs go into one transaction); the time is per iteration, items are steps.
//
//     build/test/bench/game/hand_writer_bench

#include "server/game/HandWriter.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

namespace {

void commit_steps(benchmark::State& state)
{
    engine::LogCapture quiet;
    std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("kq-hand-writer-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        auto store = kqsrv::LogonStore::open(folder, 1);
        if (store.is_error()) {
            state.SkipWithError(store.error().message.c_str());
            return;
        }
        kqsrv::game::HandWriter writer(std::shared_ptr<kqsrv::LogonStore>(store.release_value()), 1);
        const auto tables = static_cast<std::uint16_t>(state.range(0));
        std::vector<std::uint8_t> log(1024, 0x5A); // a hand some way in
        for (auto _ : state) {
            for (std::uint16_t table = 0; table < tables; ++table)
                writer.keep(table, log);
            writer.commit();
        }
        state.SetItemsProcessed(state.iterations() * tables);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(commit_steps)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMicrosecond);

} // namespace
