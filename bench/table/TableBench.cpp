// The mahjong table: a full table (four seats with groups, 60 discards, the offer row shown)
// drawn by the software renderer at 1280 x 720, and the table screen built from its files.
//
//     build/test/bench/table/kqmj_table_bench --benchmark_repetitions=5
//
// Goals: a frame under 4 ms; building the screen under 30 ms.

#include "GameLib/Game/Game/KQMJ/KQMJGameScence.h"
#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Script/UtilityText.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "GameLib/Kernel/kernel/user/CClientUserItem.h"
#include "GameLib/Kernel/kernel/user/UserDefine.h"
#include "GameLib/Platform/PFDefine/GlobalUserInfo.h"
#include "GameLib/Platform/PFDefine/TextField.h"
#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Files.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/SdlScreenSurface.h"
#include "tests/GameLib/Table/TableScene.h"

#include <array>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using engine::testing::FrameDriver;

std::unique_ptr<FrameDriver> table_driver()
{
    engine::Files::shared().set_search_paths({ std::string(KQ_SOURCE_DIR) + "/resources/" });
    engine::backend::install_for_tests();
    FrameDriver::Options options;
    options.echo = engine::LogCapture::Echo::Off;
    auto driver = std::make_unique<FrameDriver>(options);
    driver->set_surface(engine::testing::SdlScreenSurface::create({ 1280, 720 }));
    WidgetManager::Instance().clearWidgetSkin();
    WidgetManager::clearButtonCB();
    ScriptDataManager::getInterface()->clear();
    ScriptXMLparse values("Script/KQScriptValue.xml");
    WidgetSkinXMLparse skins("Script/KQWidgetSkin.xml");
    return driver;
}

// Four user items at table 0, the signed-in player at chair 0; they outlive every table.
CClientUserItem* bench_user(uint16_t chair)
{
    static std::array<CClientUserItem, 4> users;
    tagUserInfo* info = users[chair].GetUserInfo();
    info->dwUserID = 100u + chair;
    info->wTableID = 0;
    info->wChairID = chair;
    info->cbUserStatus = US_PLAYING;
    text_field::write(info->szNickName, utility::u8_a("玩家" + std::to_string(chair)));
    return &users[chair];
}

KQMJGameScence* seated_table()
{
    // No game link: requests go nowhere; profile requests to a closed port on loopback.
    ScriptDataManager::getInterface()->setValue<std::string>("address", "127.0.0.1");
    ScriptDataManager::getInterface()->setValue<int>("Port", 1);
    CGlobalUserInfo::GetInstance()->GetGlobalUserData()->dwUserID = 100;
    KQMJGameScence* table = KQMJGameScence::create(2, 1u << 9);
    table->EnterScence();
    for (uint16_t chair = 0; chair < 4; ++chair)
        table->addGamePlayerToList(table->CreatePlayer(bench_user(chair)));
    return table;
}

void BM_FullTableFrame(benchmark::State& state)
{
    auto driver = table_driver();
    KQMJGameScence* table = seated_table();
    driver->scene().add_child(table);
    if (state.range(0))
        table_test::play_busy_hand(*table, 15);
    driver->run_frames(240); // animations over, every texture uploaded
    if (state.range(0) && !WidgetFun::isWidgetVisble(table, "SelfActionNode"))
        state.SkipWithError("the offer row is not shown");
    for (auto _ : state)
        driver->run_frames(1);
    table->remove_from_parent();
}
// Arg 0: the empty table (its plane, seats and panels) for comparison; 1: the full table.
BENCHMARK(BM_FullTableFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BuildTableScreen(benchmark::State& state)
{
    auto driver = table_driver();
    // The art is loaded once by the first build, as in a running client.
    engine::RefPtr<KQMJGameScence> warm = KQMJGameScence::create(2, 0);
    warm = nullptr;
    for (auto _ : state) {
        WidgetManager::clearButtonCB();
        engine::RefPtr<KQMJGameScence> table = KQMJGameScence::create(2, 0);
        benchmark::DoNotOptimize(table.get());
        state.PauseTiming();
        table = nullptr;
        engine::ReleasePool::current().drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildTableScreen)->Unit(benchmark::kMillisecond);

} // namespace
