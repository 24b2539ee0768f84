#pragma once
// Shared setup of the media tests: encoded image bytes made by stb's own encoder (independent of
// the decoder under test), and a fixture that points the resource search path at a fresh folder
// and leaves the shared caches empty.

#include "engine/core/Ref.h"
#include "engine/media/Image.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/platform/Files.h"
#include "tests/engine/platform/TestFolder.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>

namespace media_test {

inline void append(void* context, void* data, int size)
{
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

inline std::string png_bytes(const engine::Image& image)
{
    std::string bytes;
    stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.pixels.data(), image.width * 4);
    return bytes;
}

inline std::string jpeg_bytes(const engine::Image& image, int quality = 95)
{
    std::string bytes;
    stbi_write_jpg_to_func(append, &bytes, image.width, image.height, 4, image.pixels.data(), quality);
    return bytes;
}

// A small image whose every pixel differs, alpha included.
inline engine::Image gradient(int width, int height)
{
    engine::Image image(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.set_pixel(x, y, { static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50),
                                    static_cast<std::uint8_t>(200 - x * 10), static_cast<std::uint8_t>(255 - (x + y) * 20) });
        }
    }
    return image;
}

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fresh_test_folder();
        m_saved_paths = engine::Files::shared().search_paths();
        engine::Files::shared().set_search_paths({ m_folder });
    }
    void TearDown() override
    {
        engine::SpriteFrameCache::shared().clear();
        engine::TextureCache::shared().clear();
        engine::ReleasePool::current().drain();
        engine::Files::shared().set_search_paths(m_saved_paths);
    }

    // Writes a resource into the test folder and returns its full path.
    std::string put(const std::string& name, const std::string& bytes)
    {
        EXPECT_FALSE(engine::Files::shared().write(m_folder + name, bytes).is_error());
        return m_folder + name;
    }
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
    std::vector<std::string> m_saved_paths;
};

} // namespace media_test
