/*
 * Paints shapes, text and ready-made faces into an Image that the caller holds. The filled shapes
 * work out which pixels they cover and how strongly, then pass each one to blend, which composites
 * it over what is already there; text is rendered to an image of its own and stamped through the
 * same path. The quarter turns copy pixels into a new image instead. The builders of buttons,
 * tokens, panels and word art stack these calls from back to front, so the order of their calls
 * decides what stays visible.
 */
#include "tools/kqmj-artgen/Paint.h"

#include "engine/media/TextService.h"

#include <algorithm>
#include <cmath>

namespace artgen {

// Rounds to nearest instead of truncating, so mix(0, 255, 0.25) gives 64 from 63.75. t is not
// clamped here; callers keep it within 0 to 1 so the result fits a byte.
std::uint8_t mix(std::uint8_t a, std::uint8_t b, float t)
{
    return static_cast<std::uint8_t>(std::lround(a + (b - a) * t));
}

// Alpha is interpolated like the colours, so mixing an opaque colour with opaque black darkens it
// and leaves it opaque.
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
    // Both pixels are fully transparent; returning here keeps the division by out_a below defined.
    if (out_a <= 0.0f) {
        image.set_pixel(x, y, { 0, 0, 0, 0 });
        return;
    }
    // Each colour is weighted by its share of the final alpha, then divided by that alpha to get
    // back to straight colour. Over a transparent pixel the top colour therefore survives
    // unchanged, and white at alpha 128 over opaque black gives 128.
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
    // The outline is 3 pixels at any font size; draw_text_fit repeats this rule when measuring, so
    // change both together.
    style.outline_width = outline.a ? 3 : 0;
    Image text = engine::TextService::shared().render(utf8, style);
    stamp(image, text, cx - text.width / 2, cy - text.height / 2);
}

void fill_round_rect(
    Image& image, int left, int top, int width, int height, int radius, Color4B top_colour, Color4B bottom_colour)
{
    for (int y = 0; y < height; ++y) {
        // The first row gets exactly the top colour and the last exactly the bottom one; a single
        // row takes the top colour, avoiding a division by zero.
        Color4B colour = mix(top_colour, bottom_colour, height > 1 ? static_cast<float>(y) / (height - 1) : 0.0f);
        for (int x = 0; x < width; ++x) {
            // dx and dy count how far the pixel reaches into a corner zone, from 1 to radius, and
            // are 0 between the corners. With radius 14, pixel (4, 4) gives 10 and 10, and 200 >
            // 196 drops it, while (5, 4) gives 181 and is painted. The edge is hard, without
            // smoothing.
            int dx = x < radius ? radius - x : (x >= width - radius ? x - (width - radius - 1) : 0);
            int dy = y < radius ? radius - y : (y >= height - radius ? y - (height - radius - 1) : 0);
            if (dx * dx + dy * dy > radius * radius)
                continue;
            blend(image, left + x, top + y, colour);
        }
    }
}

} // namespace artgen

namespace artgen {

// Edges are smoothed over one pixel so small round shapes stay legible on 40-pixel tiles.
void fill_ellipse(Image& image, float cx, float cy, float rx, float ry, Color4B colour)
{
    // An empty or negative radius draws nothing and never reaches the divisions below.
    if (rx <= 0 || ry <= 0)
        return;
    const int x0 = static_cast<int>(std::floor(cx - rx - 1)), x1 = static_cast<int>(std::ceil(cx + rx + 1));
    const int y0 = static_cast<int>(std::floor(cy - ry - 1)), y1 = static_cast<int>(std::ceil(cy + ry + 1));
    const float r = std::min(rx, ry);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Sampling at the pixel's centre, in units of the radii, puts the rim at distance 1.
            float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
            // Scaling by the smaller radius is exact for circles. On a stretched ellipse the fade
            // widens along the long axis: with radii 20 and 12, one pixel inside the long end
            // counts as 0.6.
            float edge = (1.0f - std::sqrt(dx * dx + dy * dy)) * r; // pixels inside the rim
            if (edge <= -0.5f)
                continue;
            // Coverage rises from 0 half a pixel outside the rim, through 0.5 on it, to 1 half a
            // pixel inside.
            float cover = std::min(1.0f, edge + 0.5f);
            Color4B c = colour;
            c.a = static_cast<std::uint8_t>(std::lround(colour.a * cover));
            blend(image, x, y, c);
        }
    }
}

void fill_circle(Image& image, float cx, float cy, float r, Color4B colour)
{
    fill_ellipse(image, cx, cy, r, r, colour);
}

void draw_line(Image& image, float x0, float y0, float x1, float y1, float width, Color4B colour)
{
    const float half = width / 2;
    const int left = static_cast<int>(std::floor(std::min(x0, x1) - half - 1));
    const int right = static_cast<int>(std::ceil(std::max(x0, x1) + half + 1));
    const int top = static_cast<int>(std::floor(std::min(y0, y1) - half - 1));
    const int bottom = static_cast<int>(std::ceil(std::max(y0, y1) + half + 1));
    const float vx = x1 - x0, vy = y1 - y0, len2 = vx * vx + vy * vy;
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Projects the pixel onto the segment. Clamping to the end points is what rounds the
            // caps, and a segment of zero length becomes a dot as wide as the line.
            float t = len2 > 0 ? std::clamp((px * vx + py * vy) / len2, 0.0f, 1.0f) : 0.0f;
            float dx = px - t * vx, dy = py - t * vy;
            float edge = half - std::sqrt(dx * dx + dy * dy);
            if (edge <= -0.5f)
                continue;
            Color4B c = colour;
            c.a = static_cast<std::uint8_t>(std::lround(colour.a * std::min(1.0f, edge + 0.5f)));
            blend(image, x, y, c);
        }
    }
}

Image rotate_clockwise(const Image& image)
{
    // Width and height swap. In an image 3 wide and 2 high, pixel (0, 0) lands at (1, 0) of a 2 by
    // 3 result.
    Image out(image.height, image.width);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.set_pixel(image.height - 1 - y, x, image.pixel(x, y));
    return out;
}

Image rotate_counter_clockwise(const Image& image)
{
    // Undoes rotate_clockwise: pixel (0, 0) of a 3 by 2 image lands at (0, 2).
    Image out(image.height, image.width);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.set_pixel(y, image.width - 1 - x, image.pixel(x, y));
    return out;
}

void draw_text_fit(
    Image& image, const std::string& utf8, float size, Color4B colour, Color4B outline, int cx, int cy, int max_width)
{
    engine::TextStyle style;
    style.font_size = size;
    style.outline_width = outline.a ? 3 : 0;
    const float width = engine::TextService::shared().measure(utf8, style).width;
    // Shrinks in proportion: text measuring 340 at size 30 with a limit of 170 is drawn at 15.
    if (width > max_width && width > 0)
        size = size * max_width / width;
    draw_text(image, utf8, size, colour, outline, cx, cy);
}

} // namespace artgen

namespace artgen {

void draw_arc(Image& image, float cx, float cy, float r, float from, float to, float width, Color4B colour)
{
    const float step = 4.0f;
    // Straight pieces of 4 degrees, the last cut short at the end angle: -45 to 45 takes 23
    // pieces. Their round caps overlap and close the joints. Nothing is drawn unless from is below
    // to, so an arc across 0 starts at a negative angle.
    for (float a = from; a < to; a += step) {
        float b = std::min(to, a + step);
        float ra = a * 3.14159265f / 180.0f, rb = b * 3.14159265f / 180.0f;
        draw_line(image, cx + r * std::cos(ra), cy + r * std::sin(ra), cx + r * std::cos(rb), cy + r * std::sin(rb),
            width, colour);
    }
}

Image button_face(int width, int height, const std::string& label, Color4B top, Color4B bottom, float text_size)
{
    Image image(width, height);
    const int radius = std::min(height / 2, 22);
    // The shadow ends 4 rows below the body painted next, so only that strip shows under an opaque
    // button.
    fill_round_rect(image, 0, 3, width, height - 3, radius, { 0, 0, 0, 90 }, { 0, 0, 0, 90 });
    fill_round_rect(image, 0, 0, width, height - 4, radius, mix(top, { 255, 255, 255, 255 }, 0.25f), bottom);
    // Inset by 3 on every side of the body, leaving its lighter gradient visible as a rim.
    fill_round_rect(image, 3, 3, width - 6, height - 10, radius - 3, top, bottom);
    fill_round_rect(
        image, 8, 5, width - 16, (height - 10) / 2, radius - 6, { 255, 255, 255, 80 }, { 255, 255, 255, 10 });
    // An empty label leaves a plain face. Text is centred on the body, which is 4 rows shorter
    // than the image.
    if (!label.empty())
        draw_text_fit(image, label, text_size, { 255, 255, 255, 255 }, mix(bottom, { 0, 0, 0, 255 }, 0.5f), width / 2,
            (height - 4) / 2, width - 20);
    return image;
}

Image round_token(int diameter, const std::string& label, Color4B top, Color4B bottom)
{
    Image image(diameter, diameter);
    const float r = diameter / 2.0f;
    fill_circle(image, r, r + 2, r - 2, { 0, 0, 0, 90 });
    fill_circle(image, r, r, r - 3, { 255, 236, 170, 255 });
    // Painted row by row because fill_circle takes a single colour. At diameter 100 the face has
    // radius 42 inside a disc of 47, which leaves a ring of 5.
    for (int y = 0; y < diameter; ++y) {
        Color4B c = mix(top, bottom, static_cast<float>(y) / diameter);
        for (int x = 0; x < diameter; ++x) {
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            float edge = (r - 8) - std::sqrt(dx * dx + dy * dy);
            if (edge <= -0.5f)
                continue;
            Color4B p = c;
            // Alpha comes from edge coverage alone, so the alpha of top and bottom has no effect
            // on the face.
            p.a = static_cast<std::uint8_t>(std::lround(255 * std::min(1.0f, edge + 0.5f)));
            blend(image, x, y, p);
        }
    }
    fill_ellipse(image, r, r * 0.62f, r * 0.6f, r * 0.32f, { 255, 255, 255, 60 });
    draw_text_fit(image, label, diameter * 0.46f, { 255, 255, 255, 255 }, mix(bottom, { 0, 0, 0, 255 }, 0.45f),
        static_cast<int>(r), static_cast<int>(r), diameter - 24);
    return image;
}

Image panel_face(int width, int height, int radius, Color4B fill_top, Color4B fill_bottom, Color4B rim, int rim_width)
{
    Image image(width, height);
    fill_round_rect(image, 0, 0, width, height, radius, rim, mix(rim, { 0, 0, 0, 255 }, 0.3f));
    // Blended over the rim's full rectangle, so a translucent fill lets the rim colour show
    // through the whole panel.
    fill_round_rect(image, rim_width, rim_width, width - 2 * rim_width, height - 2 * rim_width,
        std::max(2, radius - rim_width), fill_top, fill_bottom);
    return image;
}

Image word_art(const std::string& label, float size, Color4B colour, Color4B outline)
{
    engine::TextStyle style;
    style.font_size = size;
    style.color = colour;
    style.outline_color = outline;
    // Grows with the font: size 40 stays at the minimum of 3, 96 gives 6 and 110 gives 7.
    style.outline_width = std::max(3, static_cast<int>(size / 14));
    Image text = engine::TextService::shared().render(label, style);
    Image image(text.width + 24, text.height + 24);
    // A soft glow behind the letters.
    fill_ellipse(image, image.width / 2.0f, image.height / 2.0f, image.width / 2.0f, image.height / 2.0f,
        { outline.r, outline.g, outline.b, 70 });
    // The offset is half of the 24 pixels added to each dimension, which keeps the letters centred
    // on the glow.
    stamp(image, text, 12, 12);
    return image;
}

} // namespace artgen
