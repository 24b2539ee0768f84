/*
 * Draws the round shapes of the lobby art: a filled circle blended pixel by pixel, and a shaded
 * icon built on it.
 */
#include "tools/kqmj-artgen/LobbyPaint.h"

namespace artgen {

void fill_circle(Image& image, int cx, int cy, int radius, Color4B colour)
{
    // Both ends are included, so radius 3 covers 7 pixels across.
    for (int y = -radius; y <= radius; ++y) {
        for (int x = -radius; x <= radius; ++x) {
            if (x * x + y * y <= radius * radius)
                blend(image, cx + x, cy + y, colour);
        }
    }
}

Image round_icon(int size, Color4B face_top, Color4B face_bottom, const std::string& glyph)
{
    Image image(size, size);
    const int c = size / 2;
    fill_circle(image, c, c + 2, c - 1, { 0, 0, 0, 80 });
    fill_circle(image, c, c, c - 2, { 255, 236, 180, 255 });
    // Size 96 gives c 48: a rim of radius 46 around a face of radius 42, with t running from 0 at
    // the top row to 1 at the bottom. c has to exceed 6, since c - 6 is also the divisor.
    for (int y = -(c - 6); y <= c - 6; ++y) {
        float t = static_cast<float>(y + c - 6) / static_cast<float>(2 * (c - 6));
        Color4B colour = mix(face_top, face_bottom, t);
        for (int x = -(c - 6); x <= c - 6; ++x) {
            if (x * x + y * y <= (c - 6) * (c - 6))
                blend(image, c + x, c + y, colour);
        }
    }
    draw_text(image, glyph, static_cast<float>(size) * 0.5f, { 255, 255, 255, 255 }, { 80, 40, 10, 255 }, c, c);
    return image;
}

} // namespace artgen
