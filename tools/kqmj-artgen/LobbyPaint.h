#pragma once
// Drawing helpers of the lobby's art on top of Paint.h: filled circles and round icons with a
// glyph, shared by the lobby sections.

#include "tools/kqmj-artgen/Paint.h"

#include <cmath>
#include <string>

namespace artgen {

// Blends a filled circle centred at (cx, cy).
void fill_circle(Image& image, int cx, int cy, int radius, Color4B colour);
// A round icon: a rim, a face with a gradient and one glyph in the middle.
Image round_icon(int size, Color4B face_top, Color4B face_bottom, const std::string& glyph);

} // namespace artgen
