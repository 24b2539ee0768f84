#pragma once
// Shared setup of the start-up tests: a copy of the fixture resource pack (tests/Scene/fixtures,
// plus the start-up images written here) on the search path, so cases may edit it; the real
// text service; a frame driver with no scene running yet, as at launch; and none of the
// process-wide objects of start-up left over from another case.

#include "GameLib/Game/Script/ScriptDataManager.h"
#include "GameLib/Game/Script/TimeManager.h"
#include "GameLib/Game/Widget/MaskSprite.h"
#include "GameLib/Game/Widget/WidgetManager.h"
#include "Scene/ScenceManagerHook.h"
#include "Scene/WindowInfo.h"
#include "engine/backend/Backend.h"
#include "engine/media/Image.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/GLView.h"
#include "engine/platform/Files.h"
#include "engine/testing/FrameDriver.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace scene_test {

// Forgets every process-wide object the start-up makes.
inline void forget_start_up()
{
    KQScenceManagerHook::destroy();
    KQScenceManagerHook::setFactory(nullptr);
    delete WindowInfo::pInstance();
    if (WidgetManager* manager = WidgetManager::pInstance()) {
        manager->clearWidgetSkin();
        delete manager;
    }
    WidgetManager::clearButtonCB();
    ScriptDataManager::getInterface()->clear();
    if (TimeManager* timers = TimeManager::pInstance())
        timers->release();
    MaskSprite::releaseSharedEffect();
    engine::GLView::reset_surface_attributes();
}

class SceneTest : public ::testing::Test {
protected:
    // The window is larger than the 1280 x 720 design, so stretching shows.
    static constexpr engine::Size WindowSize { 1920.0f, 1080.0f };

    void SetUp() override
    {
        m_folder = fresh_test_folder();
        std::filesystem::copy(std::string(KQ_SOURCE_DIR) + "/tests/Scene/fixtures", m_folder,
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        write_png("loginBg.png", 64, 36);
        write_png("Point.png", 16, 16);
        write_png("progress_y.png", 40, 20);
        write_png("progress_n.png", 40, 20);
        m_saved_paths = engine::Files::shared().search_paths();
        engine::Files::shared().set_search_paths({ m_folder });
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::backend::install_for_tests();
        forget_start_up();
        engine::testing::FrameDriver::Options options;
        options.window_size = WindowSize;
        options.echo = engine::LogCapture::Echo::Off;
        options.run_scene = false;
        m_driver = std::make_unique<engine::testing::FrameDriver>(options);
    }

    void TearDown() override
    {
        m_driver.reset();
        forget_start_up();
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::ReleasePool::current().drain();
        engine::Files::shared().set_search_paths(m_saved_paths);
    }

    engine::testing::FrameDriver& driver() { return *m_driver; }
    engine::LogCapture& log() { return m_driver->log(); }

    void write_png(const std::string& name, int width, int height)
    {
        auto saved = engine::save_png(engine::Image(width, height, { 255, 255, 255, 255 }), m_folder + name);
        EXPECT_FALSE(saved.is_error()) << name;
    }

    std::string read_file(const std::string& name) const
    {
        std::ifstream in(m_folder + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    void write_file(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_folder + name, std::ios::binary | std::ios::trunc) << text;
    }
    // Replaces the first `from` in a resource file.
    void edit_file(const std::string& name, const std::string& from, const std::string& to) const
    {
        std::string text = read_file(name);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in " << name;
        text.replace(at, from.size(), to);
        write_file(name, text);
    }

    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::vector<std::string> m_saved_paths;
    std::unique_ptr<engine::testing::FrameDriver> m_driver;
};

} // namespace scene_test
