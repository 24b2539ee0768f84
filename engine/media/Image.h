#pragma once
// Decoded pixels: RGBA, 8 bits per channel, rows top to bottom (file order, not y-up).

#include "engine/core/Geometry.h"
#include "engine/core/Result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Image {
    int width { 0 };
    int height { 0 };
    std::vector<std::uint8_t> pixels; // width * height * 4 bytes

    Image() = default;
    Image(int w, int h, Color4B fill = { 0, 0, 0, 0 })
        : width(w)
        , height(h)
        , pixels(w > 0 && h > 0 ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 : 0)
    {
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            pixels[i] = fill.r;
            pixels[i + 1] = fill.g;
            pixels[i + 2] = fill.b;
            pixels[i + 3] = fill.a;
        }
    }

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) with y counted from the top row. Outside the image reads transparent black.
    Color4B pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return { 0, 0, 0, 0 };
        const std::uint8_t* p
            = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x))
                * 4];
        return { p[0], p[1], p[2], p[3] };
    }
    void set_pixel(int x, int y, Color4B c)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint8_t* p
            = &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x))
                * 4];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
};

// PNG or JPEG bytes to pixels (stb_image). Fails on anything that is not a decodable image.
Result<Image> decode_image(std::string_view bytes);
// A resource name or absolute path, read through Files and decoded.
Result<Image> load_image(std::string_view name);
// Writes the image as a PNG file (absolute path).
Result<void> save_png(const Image& image, const std::string& path);
// Each `factor` x `factor` block averaged into one pixel (a rest of fewer rows or columns than
// `factor` is dropped); a factor below 2 gives a copy.
Image shrink_image(const Image& image, int factor);

} // namespace engine
