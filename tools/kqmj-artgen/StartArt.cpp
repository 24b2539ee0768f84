// The start-up screen's art: backdrop, test-mode overlay and menu buttons, the fallback image.

#include "tools/kqmj-artgen/ArtSection.h"

#include <algorithm>
#include <cmath>

namespace artgen {
namespace {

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

Section s_start("start", [](ArtList& out) {
    out.push_back({ "loginBg.png", backdrop() });
    out.push_back({ "Point.png", overlay() });
    out.push_back({ "progress_y.png", button({ 250, 200, 60, 255 }, { 214, 140, 20, 255 }) });
    out.push_back({ "progress_n.png", button({ 150, 150, 150, 255 }, { 100, 100, 100, 255 }) });
    out.push_back({ "public/Error.png", error_image() });
});

} // namespace
} // namespace artgen
