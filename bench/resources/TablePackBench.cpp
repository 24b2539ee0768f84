// The table's screen files from resources/, the way the table and the game manager read them.
//
//     build/test/bench/resources/kqmj_table_pack_bench --benchmark_repetitions=15
//         --benchmark_report_aggregates_only=true   (one command line)
//
// BM_TableFromFiles: the four skin files, the table scene, its texts, the Hongzhong layout and
// settings, the private room, the game manager's extras, the replay controls and the master
// panel, into a fresh root (skins cleared every time; images stay in the texture cache, as they
// do after the first table of a run). BM_DealtTableFrame: one frame of the loaded table with a
// dealt hand (four seats, groups, 38 discards, the offer row) drawn by the software renderer.

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/ScriptXMLparse.h"
#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Files.h"
#include "engine/testing/FrameDriver.h"
#include "engine/testing/SdlScreenSurface.h"
#include "tests/resources/TableSample.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::unique_ptr<engine::testing::FrameDriver> table_driver(bool pixels)
{
    engine::Files::shared().set_search_paths({ std::string(KQ_SOURCE_DIR) + "/resources/" });
    engine::backend::install_for_tests();
    engine::testing::FrameDriver::Options options;
    options.echo = engine::LogCapture::Echo::Off;
    auto driver = std::make_unique<engine::testing::FrameDriver>(options);
    if (pixels)
        driver->set_surface(engine::testing::SdlScreenSurface::create({ 1280, 720 }));
    ScriptDataManager::getInterface()->clear();
    ScriptXMLparse kValues("Script/KQScriptValue.xml");
    return driver;
}

engine::Node* build_table(engine::Node* parent)
{
    WidgetManager::Instance().clearWidgetSkin();
    WidgetSkinXMLparse kSkins("Script/KQWidgetSkin.xml");
    engine::Node* root = engine::Node::create();
    parent->add_child(root);
    WidgetScenceXMLparse kTable("GameKQMJ/xml/GameScence.xml", root);
    ScriptXMLparse kTexts("GameKQMJ/xml/ScriptValueStr.xml");
    engine::Node* variant = WidgetFun::getChildWidget(root, "GameTypeScenceNode");
    WidgetScenceXMLparse kHZ("GameKQMJ/xml/GameScence_HZ.xml", variant);
    WidgetScenceXMLparse kSet("GameKQMJ/xml/GameSetScence.xml", variant);
    WidgetScenceXMLparse kPrivate("GameKQMJ/xml/KQGamePrivateScence.xml", root);
    WidgetScenceXMLparse kChange("GameKQMJ_EX/ChangeScence.xml", root);
    WidgetScenceXMLparse kRecord("Script/KQGameRecordChild.xml", root);
    WidgetScenceXMLparse kMaster("GameKQMJ/xml/MasterGameScence.xml", root);
    return root;
}

void BM_TableFromFiles(benchmark::State& state)
{
    auto driver = table_driver(false);
    build_table(&driver->scene())->remove_from_parent(); // images into the texture cache
    for (auto _ : state) {
        engine::Node* root = build_table(&driver->scene());
        state.PauseTiming();
        root->remove_from_parent();
        engine::ReleasePool::current().drain();
        ScriptDataManager::getInterface()->clear();
        state.ResumeTiming();
    }
    WidgetManager::Instance().clearWidgetSkin();
}
BENCHMARK(BM_TableFromFiles)->Unit(benchmark::kMillisecond);

void BM_DealtTableFrame(benchmark::State& state)
{
    auto driver = table_driver(true);
    table_pack::deal_sample(build_table(&driver->scene()));
    driver->run_frames(2); // every text rasterised, every texture uploaded
    for (auto _ : state)
        driver->run_frames(1);
    WidgetManager::Instance().clearWidgetSkin();
}
BENCHMARK(BM_DealtTableFrame)->Unit(benchmark::kMillisecond);

} // namespace
