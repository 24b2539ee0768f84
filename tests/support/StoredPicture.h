#pragma once
// Rendered screens compared with small stored pictures: the capture is averaged down (a quarter
// of the screen each way keeps the stored file small and the comparison indifferent to
// single-pixel differences of text rasterising), then pixels are counted that differ beyond a
// level in any colour channel.

#include "engine/media/Image.h"

#include <cstdint>
#include <cstdlib>

namespace test_support {

inline engine::Image shrink_picture(const engine::Image& image, int factor = 4)
{
    return engine::shrink_image(image, factor);
}

// Pixels of two pictures of the same size that differ by more than `level` in red, green or blue.
inline int count_different_pixels(const engine::Image& a, const engine::Image& b, int level = 24)
{
    int different = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const engine::Color4B p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(p.r - q.r) > level || std::abs(p.g - q.g) > level || std::abs(p.b - q.b) > level)
                ++different;
        }
    }
    return different;
}

} // namespace test_support
