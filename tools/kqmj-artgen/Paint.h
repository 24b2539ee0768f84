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

namespace artgen {

void fill_ellipse(Image& image, float cx, float cy, float rx, float ry, Color4B colour);
void fill_circle(Image& image, float cx, float cy, float r, Color4B colour);
// Draws a straight band between two points, round-capped, of the given width.
void draw_line(Image& image, float x0, float y0, float x1, float y1, float width, Color4B colour);
// A quarter turn: clockwise moves the top edge to the right, counter-clockwise to the left.
Image rotate_clockwise(const Image& image);
Image rotate_counter_clockwise(const Image& image);
// Draws text scaled to fit a box (never enlarged past size), centred on (cx, cy).
void draw_text_fit(
    Image& image, const std::string& utf8, float size, Color4B colour, Color4B outline, int cx, int cy, int max_width);

} // namespace artgen

namespace artgen {

// An arc of a circle (angles in degrees, 0 = right, counted clockwise as y grows down).
void draw_arc(Image& image, float cx, float cy, float r, float from, float to, float width, Color4B colour);
// A rounded button face with a glossy top and an outlined label.
Image button_face(int width, int height, const std::string& label, Color4B top, Color4B bottom, float text_size);
// A round token with a single word, as the table's action choices are drawn.
Image round_token(int diameter, const std::string& label, Color4B top, Color4B bottom);
// A stretchable panel: rounded, with a rim of the given colour, for nine-slice widgets.
Image panel_face(int width, int height, int radius, Color4B fill_top, Color4B fill_bottom, Color4B rim, int rim_width);
// Large word art with a thick outline and a glow, for the table's call animations and titles.
Image word_art(const std::string& label, float size, Color4B colour, Color4B outline);

} // namespace artgen
