// The desktop host picks the module when the resource pack holds it, and the gallery otherwise
// or when asked; run headless in-process.

#include "host/HostLoop.h"
#include "host/HostOptions.h"
#include "host/Startup.h"

#include "Scene/ScenceManagerHook.h"
#include "engine/nodes/GLView.h"
#include "engine/platform/Files.h"
#include "tests/Scene/SceneFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Starts the host in-process for three headless frames and judges which start-up path it took from
// the Startup object, the printed text and process-wide engine state. A case builds its options,
// constructs a Startup from them and passes both to run(), which expects exit code 0. The search
// paths and start-up state are shared by the whole process, so SetUp and TearDown reset them
// around each case.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene_test::forget_start_up();
        m_saved_paths = engine::Files::shared().search_paths();
        // With the list emptied, paths set by earlier code cannot supply the resource pack; the
        // case relies on the paths in its own options.
        engine::Files::shared().set_search_paths({});
    }
    void TearDown() override
    {
        scene_test::forget_start_up();
        engine::Files::shared().set_search_paths(m_saved_paths);
    }

    // Runs the host for a few frames; returns what it printed.
    std::string run(host::Startup& startup, const host::HostOptions& options)
    {
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(host::run_host(options, startup.hooks(), out), 0);
        std::rewind(out);
        std::string text;
        char buffer[512];
        // A line longer than the buffer arrives in several pieces, which the appending joins
        // again.
        while (std::fgets(buffer, sizeof buffer, out))
            text += buffer;
        std::fclose(out);
        return text;
    }

    // Both variants name the same fixture directory, so the gallery cases run with the module's
    // pack present and differ in first_scene alone.
    static host::HostOptions options(bool gallery)
    {
        host::HostOptions options;
        options.display = host::HostOptions::Display::Headless;
        options.pace = host::HostOptions::Pace::AsFastAsPossible;
        options.frames = 3;
        options.resource_paths = { std::string(KQ_SOURCE_DIR) + "/tests/Scene/fixtures" };
        if (gallery)
            options.first_scene = host::HostOptions::FirstScene::Gallery;
        return options;
    }

private:
    std::vector<std::string> m_saved_paths;
};

TEST_F(StartupTest, a_resource_pack_with_the_module_skins_starts_the_module)
{
    const host::HostOptions opts = options(false);
    host::Startup startup(opts);
    const std::string out = run(startup, opts);
    EXPECT_EQ(startup.choice(), host::Startup::Choice::Module);
    EXPECT_NE(out.find("scene 1 shown"), std::string::npos) << out;
    EXPECT_NE(out.find("stopped after 3 frames"), std::string::npos) << out;
    EXPECT_TRUE(engine::GLView::surface_attributes_requested()) << "asked for before the window";
    EXPECT_NE(KQScenceManagerHook::pInstance(), nullptr) << "the first frame made the scene manager";
}

TEST_F(StartupTest, the_gallery_stays_reachable_by_its_switch)
{
    const host::HostOptions opts = options(true);
    host::Startup startup(opts);
    const std::string out = run(startup, opts);
    EXPECT_EQ(startup.choice(), host::Startup::Choice::Gallery);
    EXPECT_NE(out.find("scene 1 shown"), std::string::npos) << out;
    // The pack is there in this run too, so these two checks show that the switch kept the
    // module's start-up from running.
    EXPECT_FALSE(engine::GLView::surface_attributes_requested());
    EXPECT_EQ(KQScenceManagerHook::pInstance(), nullptr);
}

TEST_F(StartupTest, gallery_switch_parses)
{
    // argv points into these strings, so args must stay alive and unchanged until parse returns.
    std::vector<std::string> args { "kqmj-host", "--gallery" };
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    auto parsed = host::HostOptions::parse(static_cast<int>(argv.size()), argv.data());
    ASSERT_FALSE(parsed.is_error());
    EXPECT_EQ(parsed.value().first_scene, host::HostOptions::FirstScene::Gallery);
}

} // namespace
