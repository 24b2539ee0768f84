#pragma once
// Drawing helpers shared by every section of the generated art: straight-alpha blending, rounded
// rectangles with a vertical gradient and outlined text through the engine's text service.
// Coordinates are image pixels with the origin top-left, y down.

#include "engine/media/Image.h"

#include <cstdint>
#include <string>

namespace artgen {

using engine::Color4B;
using engine::Image;

std::uint8_t mix(std::uint8_t a, std::uint8_t b, float t);
Color4B mix(Color4B a, Color4B b, float t);
// Straight-alpha "over" of one pixel; points outside the image are ignored by Image.
void blend(Image& image, int x, int y, Color4B top);
void stamp(Image& image, const Image& text, int left, int top);
// Draws centred text with its centre at (cx, cy). An outline with alpha 0 draws none.
void draw_text(Image& image, const std::string& utf8, float size, Color4B colour, Color4B outline, int cx, int cy);
void fill_round_rect(
    Image& image, int left, int top, int width, int height, int radius, Color4B top_colour, Color4B bottom_colour);

} // namespace artgen
