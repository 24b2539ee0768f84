// kqmj-artgen: writes the placeholder images of the resource pack.
//
// The pack's art is drawn here rather than painted by hand so that anyone can make it again
// and change it in review. Usage: kqmj-artgen <resources folder>

#include "engine/backend/Backend.h"
#include "engine/media/Image.h"
#include "engine/media/TextService.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using engine::Color4B;
using engine::Image;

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
    image.set_pixel(x, y, { channel(top.r, under.r), channel(top.g, under.g), channel(top.b, under.b),
                            static_cast<std::uint8_t>(std::lround(out_a * 255.0f)) });
}

void stamp(Image& image, const Image& text, int left, int top)
{
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x)
            blend(image, left + x, top + y, text.pixel(x, y));
    }
}

// Draws centred text with its centre at (cx, cy) (pixels, y down).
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

void fill_round_rect(Image& image, int left, int top, int width, int height, int radius, Color4B top_colour,
                     Color4B bottom_colour)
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

// The start-up backdrop: table felt with a faint tile pattern and the title.
Image backdrop()
{
    Image image(1280, 720);
    const Color4B centre { 22, 110, 70, 255 };
    const Color4B edge { 6, 46, 30, 255 };
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float dx = (x - 640.0f) / 640.0f;
            float dy = (y - 360.0f) / 360.0f;
            float t = std::min(1.0f, std::sqrt(dx * dx + dy * dy) / 1.3f);
            Color4B colour = mix(centre, edge, t);
            // Diamond lattice, barely visible, like the weave of the cloth.
            int u = (x + y) % 48;
            int v = (x - y + 4800) % 48;
            if (u == 0 || v == 0)
                colour = mix(colour, { 255, 255, 255, 255 }, 0.05f);
            image.set_pixel(x, y, colour);
        }
    }
    // A row of face-down tiles under the title.
    for (int i = 0; i < 13; ++i) {
        int left = 640 - 13 * 44 / 2 + i * 44;
        fill_round_rect(image, left + 3, 453, 40, 56, 6, { 0, 0, 0, 90 }, { 0, 0, 0, 90 });
        fill_round_rect(image, left, 448, 40, 56, 6, { 250, 246, 232, 255 }, { 214, 206, 180, 255 });
        fill_round_rect(image, left + 4, 452, 32, 36, 4, { 40, 140, 96, 255 }, { 24, 104, 70, 255 });
    }
    draw_text(image, "红中麻将", 112, { 255, 214, 92, 255 }, { 96, 28, 8, 255 }, 640, 260);
    draw_text(image, "KQMJ", 36, { 230, 240, 230, 255 }, { 0, 0, 0, 0 }, 640, 372);
    return image;
}

// The test-mode overlay: a design-size grid with the centre marked, to line screens up against.
Image overlay()
{
    Image image(1280, 720);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            bool major = x % 160 == 0 || y % 120 == 0;
            bool minor = x % 40 == 0 || y % 40 == 0;
            if (major)
                image.set_pixel(x, y, { 255, 60, 60, 200 });
            else if (minor)
                image.set_pixel(x, y, { 255, 255, 255, 90 });
        }
    }
    for (int y = 350; y <= 370; ++y)
        for (int x = 630; x <= 650; ++x)
            image.set_pixel(x, y, { 255, 40, 40, 255 });
    return image;
}

// The test-mode menu buttons (reload and overlay) share one image pair, so it carries no label.
Image button(Color4B top, Color4B bottom)
{
    Image image(140, 56);
    fill_round_rect(image, 0, 0, 140, 56, 14, top, bottom);
    fill_round_rect(image, 12, 8, 116, 16, 8, { 255, 255, 255, 70 }, { 255, 255, 255, 10 });
    return image;
}

// The fallback for an image that cannot be found: loud on purpose.
Image error_image()
{
    Image image(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            image.set_pixel(x, y, ((x / 8 + y / 8) % 2) ? Color4B { 255, 0, 255, 255 } : Color4B { 0, 0, 0, 255 });
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kqmj-artgen <resources folder>\n");
        return 2;
    }
    if (!engine::backend::install()) {
        std::fprintf(stderr, "kqmj-artgen: no font for the text service\n");
        return 1;
    }
    const std::string root = std::string(argv[1]) + "/";
    struct Output {
        const char* name;
        Image image;
    };
    Output outputs[] = {
        { "loginBg.png", backdrop() },
        { "Point.png", overlay() },
        { "progress_y.png", button({ 250, 200, 60, 255 }, { 214, 140, 20, 255 }) },
        { "progress_n.png", button({ 150, 150, 150, 255 }, { 100, 100, 100, 255 }) },
        { "public/Error.png", error_image() },
    };
    int status = 0;
    for (auto& output : outputs) {
        auto written = engine::save_png(output.image, root + output.name);
        if (written.is_error()) {
            std::fprintf(stderr, "kqmj-artgen: %s\n", written.error().message.c_str());
            status = 1;
        } else {
            std::printf("wrote %s%s (%dx%d)\n", root.c_str(), output.name, output.image.width, output.image.height);
        }
    }
    engine::backend::uninstall();
    return status;
}
