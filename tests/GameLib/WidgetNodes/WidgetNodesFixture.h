#pragma once
// Shared setup of the custom-node tests: a fresh resource folder on the search path, empty
// texture and frame caches, the real text service (widths are measured with the real font), a
// headless frame driver running a scene, and no shared mask effect left over from another case.

#include "GameLib/Game/Widget/MaskSprite.h"
#include "engine/backend/Backend.h"
#include "engine/core/Ref.h"
#include "engine/media/Image.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/Files.h"
#include "engine/testing/FrameDriver.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace engine {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
inline void PrintTo(const Color3B& c, std::ostream* os) { *os << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")"; }
} // namespace engine

namespace widget_nodes_test {

class WidgetNodesTest : public ::testing::Test {
protected:
    // Frames of a quarter second: sums of it are exact in binary, so interval tests do not
    // depend on rounding.
    static constexpr float Dt = 0.25f;

    void SetUp() override
    {
        m_folder = fresh_test_folder();
        m_saved_paths = engine::Files::shared().search_paths();
        engine::Files::shared().set_search_paths({ m_folder });
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::backend::install_for_tests();
        MaskSprite::releaseSharedEffect();
        engine::testing::FrameDriver::Options options;
        options.dt = Dt;
        options.echo = engine::LogCapture::Echo::Off;
        m_driver = std::make_unique<engine::testing::FrameDriver>(options);
    }

    void TearDown() override
    {
        m_driver.reset();
        MaskSprite::releaseSharedEffect();
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::ReleasePool::current().drain();
        engine::Files::shared().set_search_paths(m_saved_paths);
    }

    engine::testing::FrameDriver& driver() { return *m_driver; }
    engine::Scene& scene() { return m_driver->scene(); }
    void frames(int count) { m_driver->run_frames(count); }
    engine::LogCapture& log() { return m_driver->log(); }

    // A solid image written as `name` in the resource folder.
    std::string write_png(const std::string& name, int width, int height, engine::Color4B colour = { 255, 255, 255, 255 })
    {
        auto saved = engine::save_png(engine::Image(width, height, colour), m_folder + name);
        EXPECT_FALSE(saved.is_error()) << name;
        return name;
    }

    std::string write_file(const std::string& name, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(m_folder + name).parent_path());
        std::ofstream(m_folder + name, std::ios::binary) << text;
        return name;
    }

    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::vector<std::string> m_saved_paths;
    std::unique_ptr<engine::testing::FrameDriver> m_driver;
};

} // namespace widget_nodes_test
