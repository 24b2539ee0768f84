// Building a screen of 1,000 widgets from XML, the way a lobby screen builds itself: a skin
// file read into the registry, then a scene file read into a root node (creation of every
// widget, its children, properties, user info and start-up actions). Reported as the median of
// repeated runs; the goal is under 20 ms for the scene.
//
//     build/test/bench/widget/kqmj_widget_bench --benchmark_repetitions=15
//         --benchmark_report_aggregates_only=true   (one command line)
//
// The skins and the scene are generated into a scratch folder at start: 100 rows of 10 widgets
// each (a row node holding a nine-slice background, a head image, a hidden banker mark, two
// texts, a check box, a progress timer, a character-map label and a button with a title),
// mostly copies made by "WidgetSkinChild". A widget is a node that carries a WidgetUserInfo;
// engine nodes a widget makes for itself (a button's title label) are not counted.

#include "GameLib/Game/Widget/WidgetFun.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "GameLib/Game/Widget/WidgetScenceXMLparse.h"
#include "GameLib/Game/Widget/WidgetSkinXMLparse.h"
#include "engine/backend/Backend.h"
#include "engine/core/Log.h"
#include "engine/media/Image.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Files.h"
#include "engine/testing/FrameDriver.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

constexpr int kRows = 100;
constexpr int kWidgetsPerRow = 10;

const char* kSkinFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<KQWidgetSkin>
  <WidgetNode Name="Error"/>
  <WidgetButton Name="RowButton" NomalTexture="bench/btn.png" PressTexture="AutoPress">
    <Property Key="ShowTxt" Value="进入"/>
    <Property Key="FontSize" Value="22"/>
    <Action Key="Sound" Value=""/>
  </WidgetButton>
  <WidgetImagic Name="RowHead" TextureInfo="bench/head.png">
    <Property Key="ImagicSize" Value="60 60"/>
  </WidgetImagic>
  <WidgetTxt Name="RowText" ShowTxt="玩家" FontSize="20">
    <Property Key="AnchorPoint" Value="0 0.5"/>
    <Property Key="Color" Value="255 240 200"/>
  </WidgetTxt>
  <WidgetCheckBox Name="RowCheck" UnSelectTexture="bench/off.png" SelectTexture="bench/on.png"/>
  <Widget9Sprite Name="RowBack" BackTexture="bench/btn.png" Size="1000 70" InsetsRect="10 10 80 30"/>
  <WidgetProgressTimer Name="RowTimer" Texture="bench/head.png">
    <Property Key="Bar" Value="true"/>
    <Property Key="Percent" Value="50"/>
  </WidgetProgressTimer>
  <WidgetTxtAtlas Name="RowGold" ShowTxt="123456" Texture="bench/digits.png" Width="12" Height="16" StartChar="48"/>
  <WidgetNode Name="Row">
    <UserInfo Key="Idex" Value="0"/>
    <Widget9Sprite Name="Back" BackTexture="bench/btn.png" Size="1000 70" InsetsRect="10 10 80 30"/>
    <WidgetSkinChild SkinTempName="RowHead" Name="Head" Oder="1"/>
    <WidgetImagic Name="Banker" TextureInfo="bench/on.png" Oder="1">
      <Property Key="Visible" Value="false"/>
    </WidgetImagic>
    <WidgetSkinChild SkinTempName="RowText" Name="Name" Oder="1"/>
    <WidgetSkinChild SkinTempName="RowText" Name="Score" Oder="1"/>
    <WidgetSkinChild SkinTempName="RowCheck" Name="Pick" Oder="1"/>
    <WidgetSkinChild SkinTempName="RowTimer" Name="Left" Oder="1"/>
    <WidgetSkinChild SkinTempName="RowGold" Name="Gold" Oder="1"/>
    <WidgetSkinChild SkinTempName="RowButton" Name="Button_Row" Oder="2"/>
    <ScaleTo Time="0.2" Scale="1"/>
  </WidgetNode>
</KQWidgetSkin>
)";

std::string sceneFile()
{
    std::ostringstream scene;
    scene << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scence>\n";
    for (int row = 0; row < kRows; ++row) {
        scene << "  <Widget Name=\"Row" << row << "\" SkinTempName=\"Row\">\n"
              << "    <Property Key=\"Pos\" Value=\"640 " << 40 + 70 * row << "\"/>\n"
              << "    <UserInfo Key=\"Row\" Value=\"" << row << "\"/>\n"
              << "    <Property Key=\"ChildProperty\" Value=\"Name:ShowTxt:玩家" << row << "\"/>\n"
              << "  </Widget>\n";
    }
    scene << "</Scence>\n";
    return scene.str();
}

void writeFile(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The engine, the resources and the skins, once for every benchmark of the process.
class Fixture {
public:
    Fixture()
    {
        std::string scratch = "kqmj-widget-bench-" + std::to_string(::getpid());
        m_folder = (std::filesystem::temp_directory_path() / scratch).string() + "/";
        writeFile(m_folder + "Script/BenchSkin.xml", kSkinFile);
        writeFile(m_folder + "Script/BenchScene.xml", sceneFile());
        auto png = [this](const char* name, int w, int h) {
            std::filesystem::create_directories(m_folder + "bench");
            (void)engine::save_png(engine::Image(w, h, { 200, 200, 200, 255 }), m_folder + name);
        };
        png("bench/btn.png", 100, 50);
        png("bench/head.png", 132, 132);
        png("bench/off.png", 30, 30);
        png("bench/on.png", 30, 30);
        png("bench/digits.png", 120, 16);
        engine::Files::shared().set_search_paths({ m_folder });
        engine::backend::install_for_tests();
        engine::testing::FrameDriver::Options options;
        options.echo = engine::LogCapture::Echo::Off;
        m_driver = std::make_unique<engine::testing::FrameDriver>(options);
    }
    ~Fixture() { std::filesystem::remove_all(m_folder); }

    engine::Node& scene() { return m_driver->scene(); }

private:
    std::string m_folder;
    std::unique_ptr<engine::testing::FrameDriver> m_driver;
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

// The widgets below `node` (itself not included).
std::size_t countWidgets(engine::Node* node)
{
    std::size_t count = 0;
    for (engine::Node* child : node->get_children())
        count += (WidgetFun::getUserInfo(child) ? 1 : 0) + countWidgets(child);
    return count;
}

// One screen: a fresh root in the running scene with the scene file read into it.
void buildScreen(benchmark::State& state, bool bReadSkins)
{
    Fixture& f = fixture();
    WidgetManager& manager = WidgetManager::Instance();
    manager.clearWidgetSkin();
    WidgetSkinXMLparse("Script/BenchSkin.xml");
    std::size_t widgets = 0;
    for (auto _ : state) {
        if (bReadSkins) {
            manager.clearWidgetSkin();
            WidgetSkinXMLparse("Script/BenchSkin.xml");
        }
        engine::RefPtr<engine::Node> root = engine::Node::create();
        f.scene().add_child(root.get());
        WidgetScenceXMLparse("Script/BenchScene.xml", root.get());
        state.PauseTiming();
        widgets = countWidgets(root.get());
        root->remove_from_parent();
        root = nullptr;
        engine::ReleasePool::current().drain();
        state.ResumeTiming();
    }
    state.counters["widgets"] = static_cast<double>(widgets);
    if (widgets != static_cast<std::size_t>(kRows * kWidgetsPerRow))
        state.SkipWithError("the screen does not have the widgets it should");
}

void BM_SceneOf1000Widgets(benchmark::State& state)
{
    buildScreen(state, false);
}

void BM_SkinsAndSceneOf1000Widgets(benchmark::State& state)
{
    buildScreen(state, true);
}

} // namespace

BENCHMARK(BM_SceneOf1000Widgets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinsAndSceneOf1000Widgets)->Unit(benchmark::kMillisecond);
