// Costs of the shell's per-frame and per-attribute work: timer frames (with the allocations an
// idle frame makes, which must be none), the number parsers every XML reader uses, the GBK
// conversion every server text goes through, and reading a script-value file.

#include "AllocationCounter.h"

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Script/UtilityText.h"

#include "engine/core/Log.h"
#include "engine/platform/Files.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Owner : TimeNode {
    int calls { 0 };
    void tick() { ++calls; }
};

void timer_frame(benchmark::State& state, float delay)
{
    auto& manager = TimeManager::Instance();
    std::vector<Owner> owners(static_cast<std::size_t>(state.range(0)));
    for (auto& owner : owners)
        manager.addCerterTimeCB(&Owner::tick, &owner, delay, true);
    manager.update(1.0f / 60.0f); // warm up: the pending list reaches its size once
    long long before = allocation_count();
    for (auto _ : state)
        manager.update(1.0f / 60.0f);
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocation_count() - before) /
                                                        static_cast<double>(state.iterations()));
    manager.release();
}

// Timers waiting for a far delay: the common idle frame.
void BM_TimerFrameNoneDue(benchmark::State& state)
{
    timer_frame(state, 1000.0f);
}
BENCHMARK(BM_TimerFrameNoneDue)->Arg(10)->Arg(100)->Arg(1000);

// Every timer fires every frame.
void BM_TimerFrameAllDue(benchmark::State& state)
{
    timer_frame(state, 0.0f);
}
BENCHMARK(BM_TimerFrameAllDue)->Arg(10)->Arg(100)->Arg(1000);

void BM_ParseFloat(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(utility::parseFloat(" 720.5 "));
}
BENCHMARK(BM_ParseFloat);

void BM_ParsePoint(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(utility::parsePoint("640 360"));
}
BENCHMARK(BM_ParsePoint);

void BM_GbkToUtf8Nickname(benchmark::State& state)
{
    const std::string gbk = "\xc2\xe9\xbd\xab\xb8\xdf\xca\xd6\xd0\xa1\xcd\xf5";
    for (auto _ : state)
        benchmark::DoNotOptimize(utility::a_u8(gbk));
}
BENCHMARK(BM_GbkToUtf8Nickname);

void BM_ReadScriptValueFile(benchmark::State& state)
{
    engine::Files::shared().set_search_paths({ std::string(KQ_SOURCE_DIR) + "/tests/GameLib/Script/fixtures" });
    engine::set_log_console_echo(false); // every round repeats the "have already Value" lines
    for (auto _ : state) {
        ScriptDataManager::getInterface()->clear();
        ScriptXMLparse("Script/KQScriptValue.xml");
    }
    engine::set_log_console_echo(true);
}
BENCHMARK(BM_ReadScriptValueFile);

} // namespace
