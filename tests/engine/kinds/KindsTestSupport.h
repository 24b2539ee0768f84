#pragma once
// Shared setup of the node-kind tests: a fresh resource folder on the search path holding the
// PNGs a test writes, empty texture and frame caches, the real text service (so sizes are
// measured with the real font), and a director that is reset after each test.

#include "engine/backend/Backend.h"
#include "engine/core/Ref.h"
#include "engine/media/Image.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Director.h"
#include "engine/platform/Files.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Readable failure messages for the engine's value types.
namespace engine {
inline void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << " x " << s.height; }
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
inline void PrintTo(const Color4B& c, std::ostream* os)
{
    *os << "rgba(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ")";
}
inline void PrintTo(const Color3B& c, std::ostream* os) { *os << "rgb(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")"; }
} // namespace engine

namespace kinds_test {

constexpr engine::Color4B red { 255, 0, 0, 255 };
constexpr engine::Color4B green { 0, 255, 0, 255 };
constexpr engine::Color4B blue { 0, 0, 255, 255 };
constexpr engine::Color4B white { 255, 255, 255, 255 };
constexpr engine::Color4B black { 0, 0, 0, 255 };

// A solid image.
inline engine::Image solid(int width, int height, engine::Color4B color)
{
    return engine::Image(width, height, color);
}

// Four coloured quadrants: red top-left, green top-right, blue bottom-left, white bottom-right
// (rows top to bottom, as images are stored).
inline engine::Image quadrants(int width, int height)
{
    engine::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool right = x >= width / 2, bottom = y >= height / 2;
            image.set_pixel(x, y, !bottom ? (right ? green : red) : (right ? white : blue));
        }
    return image;
}

class KindsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fresh_test_folder();
        m_saved_paths = engine::Files::shared().search_paths();
        engine::Files::shared().set_search_paths({ m_folder });
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::backend::install_for_tests();
        engine::Director::main().reset();
    }

    void TearDown() override
    {
        engine::Director::main().reset();
        engine::TextureCache::shared().clear();
        engine::SpriteFrameCache::shared().clear();
        engine::ReleasePool::current().drain();
        engine::Files::shared().set_search_paths(m_saved_paths);
    }

    // Writes `image` as <name> in the resource folder; returns the name.
    std::string write_png(const std::string& name, const engine::Image& image)
    {
        auto saved = engine::save_png(image, m_folder + name);
        EXPECT_FALSE(saved.is_error()) << name;
        return name;
    }

    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::vector<std::string> m_saved_paths;
};

} // namespace kinds_test
