/*
 * Paints the gallery's pictures pixel by pixel into Image buffers and hands each one to the shared
 * TextureCache under its key. register_images drives the work: plate makes the framed gradients,
 * glyphs has TextService render text, and blend lays that text onto the tile or the digit atlas.
 * put then moves the finished picture into the cache, so nothing is kept here between calls.
 */
#include "host/gallery/GalleryImages.h"

#include "engine/media/Image.h"
#include "engine/media/TextService.h"
#include "engine/media/Texture.h"

#include <algorithm>
#include <cmath>

namespace gallery {

using namespace images;

namespace {

using engine::Color4B;
using engine::Image;

// Source-over of `src` onto `dst` at (x, y), rows from the top.
void blend(Image& dst, const Image& src, int x, int y)
{
    for (int sy = 0; sy < src.height; ++sy)
        for (int sx = 0; sx < src.width; ++sx) {
            Color4B s = src.pixel(sx, sy);
            if (s.a == 0)
                continue;
            Color4B d = dst.pixel(x + sx, y + sy);
            auto mix = [&](std::uint8_t a, std::uint8_t b) {
                // The channels are promoted to int, so the products cannot overflow a byte; the
                // division truncates. With a = 200, b = 250 and s.a = 128 this is (25600 + 31750)
                // / 255 = 224.
                return static_cast<std::uint8_t>((a * s.a + b * (255 - s.a)) / 255);
            };
            // Alpha takes the larger of the two, so an opaque tile stays at 255 under the
            // half-transparent edges of a glyph.
            dst.set_pixel(x + sx, y + sy, { mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), std::max(s.a, d.a) });
        }
}

void frame(Image& image, int thickness, Color4B color)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (x < thickness || y < thickness || x >= image.width - thickness || y >= image.height - thickness)
                image.set_pixel(x, y, color);
}

// A vertical gradient with a border.
Image plate(int width, int height, Color4B top, Color4B bottom, Color4B border)
{
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        // t is 0 on the top row and 1 on the bottom one; the test keeps a one-row plate from
        // dividing by zero.
        float t = height > 1 ? static_cast<float>(y) / static_cast<float>(height - 1) : 0.0f;
        // b - a is an int and may be negative, so fades to a darker colour work: 250 to 230 at t =
        // 0.5 gives 240.
        auto lerp = [t](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(a + (b - a) * t); };
        for (int x = 0; x < width; ++x)
            image.set_pixel(x, y, { lerp(top.r, bottom.r), lerp(top.g, bottom.g), lerp(top.b, bottom.b), 255 });
    }
    // Drawn last, because the border overwrites the outer two pixels of the gradient.
    frame(image, 2, border);
    return image;
}

Image glyphs(std::string_view text, float size, Color4B color)
{
    engine::TextStyle style;
    style.font_size = size;
    style.color = color;
    return engine::TextService::shared().render(text, style);
}

void put(const std::string& key, Image image)
{
    engine::TextureCache::shared().add_image(std::move(image), key);
}

} // namespace

void register_images()
{
    // A mahjong tile: ivory face, green back edge, a red "中".
    Image tile = plate(60, 84, { 250, 246, 230, 255 }, { 230, 224, 200, 255 }, { 40, 120, 60, 255 });
    Image zhong = glyphs("中", 48, { 200, 20, 20, 255 });
    blend(tile, zhong, (tile.width - zhong.width) / 2, (tile.height - zhong.height) / 2);
    put(card, std::move(tile));

    put(button_normal, plate(40, 40, { 90, 160, 240, 255 }, { 30, 90, 190, 255 }, { 20, 40, 90, 255 }));
    put(button_pressed, plate(40, 40, { 30, 90, 190, 255 }, { 20, 60, 140, 255 }, { 250, 220, 80, 255 }));
    put(check_background, plate(40, 40, { 230, 230, 230, 255 }, { 190, 190, 190, 255 }, { 60, 60, 60, 255 }));
    Image cross(40, 40);
    // Two diagonal strokes, each five pixels wide. i + w and its mirror 39 - i + w both stay
    // within 6..33, inside the 40-pixel image.
    for (int i = 8; i < 32; ++i)
        for (int w = -2; w <= 2; ++w) {
            cross.set_pixel(i + w, i, { 20, 160, 40, 255 });
            cross.set_pixel(39 - i + w, i, { 20, 160, 40, 255 });
        }
    put(check_cross, std::move(cross));
    put(panel, plate(30, 30, { 250, 240, 200, 255 }, { 230, 210, 160, 255 }, { 140, 90, 30, 255 }));
    put(field, plate(30, 30, { 40, 40, 40, 255 }, { 60, 60, 60, 255 }, { 160, 160, 160, 255 }));

    const int cw = static_cast<int>(digit_cell.width), ch = static_cast<int>(digit_cell.height);
    Image atlas(cw * 10, ch);
    for (int d = 0; d < 10; ++d) {
        Image digit = glyphs(std::string(1, static_cast<char>('0' + d)), 32, { 255, 210, 60, 255 });
        // Each digit is centred in its own cell: a glyph 16 wide for d = 3 starts at 3 * 24 + (24
        // - 16) / 2 = 76.
        blend(atlas, digit, d * cw + (cw - digit.width) / 2, (ch - digit.height) / 2);
    }
    put(digits, std::move(atlas));

    put(bar, plate(240, 24, { 120, 230, 120, 255 }, { 40, 160, 40, 255 }, { 20, 80, 20, 255 }));
    Image round(80, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x) {
            // The centre of 80 pixels lies between pixels 39 and 40, hence 39.5. Radius 39 leaves
            // column 0 out (distance 39.5) and takes column 1 in (38.5), so a one-pixel margin
            // remains all round.
            float dx = static_cast<float>(x) - 39.5f, dy = static_cast<float>(y) - 39.5f;
            if (std::sqrt(dx * dx + dy * dy) <= 39.0f)
                round.set_pixel(x, y, { 250, 140, 30, 255 });
        }
    put(disc, std::move(round));
    put(streak, Image(8, 8, { 255, 255, 255, 200 }));
    put(menu_normal, plate(120, 44, { 200, 80, 80, 255 }, { 150, 40, 40, 255 }, { 90, 20, 20, 255 }));
    put(menu_selected, plate(120, 44, { 250, 130, 130, 255 }, { 200, 80, 80, 255 }, { 250, 220, 80, 255 }));
}

} // namespace gallery
