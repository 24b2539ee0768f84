#include "tools/kqmj-artgen/Paint.h"

#include "engine/media/TextService.h"

#include <cmath>

namespace artgen {

std::uint8_t mix(std::uint8_t a, std::uint8_t b, float t)
{
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

Color4B mix(Color4B a, Color4B b, float t)
{
    return { mix(a.r, b.r, t), mix(a.g, b.g, t), mix(a.b, b.b, t), mix(a.a, b.a, t) };
}

// Straight-alpha "over" of one pixel.
void blend(Image& image, int x, int y, Color4B top)
{
    Color4B under = image.pixel(x, y);
    float a = top.a / 255.0f;
    float out_a = a + under.a / 255.0f * (1.0f - a);
    if (out_a <= 0.0f) {
        image.set_pixel(x, y, { 0, 0, 0, 0 });
        return;
    }
    auto channel = [&](std::uint8_t t, std::uint8_t u) {
        return static_cast<std::uint8_t>(std::lround((t * a + u * (under.a / 255.0f) * (1.0f - a)) / out_a));
    };
    image.set_pixel(x, y,
        { channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b),
            static_cast<std::uint8_t>(std::lround(out_a * 255.0f)) });
}

void stamp(Image& image, const Image& text, int left, int top)
{
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x)
            blend(image, left + x, top + y, text.pixel(x, y));
    }
}

void draw_text(Image& image, const std::string& utf8, float size, Color4B colour, Color4B outline, int cx, int cy)
{
    engine::TextStyle style;
    style.font_size = size;
    style.color = colour;
    style.outline_color = outline;
    style.outline_width = outline.a ? 3 : 0;
    Image text = engine::TextService::shared().render(utf8, style);
    stamp(image, text, cx - text.width / 2, cy - text.height / 2);
}

void fill_round_rect(
    Image& image, int left, int top, int width, int height, int radius, Color4B top_colour, Color4B bottom_colour)
{
    for (int y = 0; y < height; ++y) {
        Color4B colour = mix(top_colour, bottom_colour, height > 1 ? static_cast<float>(y) / (height - 1) : 0.0f);
        for (int x = 0; x < width; ++x) {
            int dx = x < radius ? radius - x : (x >= width - radius ? x - (width - radius - 1) : 0);
            int dy = y < radius ? radius - y : (y >= height - radius ? y - (height - radius - 1) : 0);
            if (dx * dx + dy * dy > radius * radius)
                continue;
            blend(image, left + x, top + y, colour);
        }
    }
}

} // namespace artgen
