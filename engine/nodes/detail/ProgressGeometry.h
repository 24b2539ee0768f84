#pragma once
// What part of its sprite a progress timer shows, in fractions of the sprite (x right, y up,
// 0..1 each).
//
// Bar: the visible rectangle grows from the midpoint along the axes the change rate selects
// (rate (1, 0): horizontally only, the full height always shown); a midpoint at an edge makes
// it grow from that edge. Reversed, the bar shows the parts outside that rectangle instead.
// Radial: a clockwise sweep from twelve o'clock around the midpoint (anticlockwise reversed),
// as a fan of points on the sprite's edge.

#include "engine/core/Geometry.h"

#include <array>
#include <cstddef>
#include <vector>

namespace engine::detail {

// At most two rects (the reversed bar); fixed storage, so drawing a bar allocates nothing.
struct BarRegion {
    std::array<Rect, 2> rects; // in fractions
    std::size_t count { 0 };

    void add(const Rect& r) { rects[count++] = r; }
    const Rect* begin() const { return rects.data(); }
    const Rect* end() const { return rects.data() + count; }
};

BarRegion progress_bar_region(float percentage, Vec2 midpoint, Vec2 change_rate, bool reverse);

// The fan: first the midpoint, then the points on the edge in sweep order. Fewer than three
// points means nothing is shown; 100 % gives the whole rectangle.
std::vector<Vec2> progress_radial_fan(float percentage, Vec2 midpoint, bool reverse);
// The same into `fan` (cleared first), so a caller can reuse its storage.
void progress_radial_fan(float percentage, Vec2 midpoint, bool reverse, std::vector<Vec2>& fan);

} // namespace engine::detail
