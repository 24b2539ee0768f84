#pragma once
// Nine-slice geometry: which part of an image goes where when it is stretched to a size while
// its corners keep their pixel size.
//
// `source` is the image's rectangle in texture pixels (y from the top row). `cap_insets` is the
// centre part of that rectangle, relative to the rectangle's top-left corner (x right, y down);
// an empty rect means "a third of each side", as the widgets expect when no insets are given.
// Insets reaching outside the rectangle are cut to it. `size` is the node size in points; the
// patches' destinations are node rectangles (origin bottom-left, y up). When the size is smaller
// than both caps together the caps shrink proportionally and the centre disappears.

#include "engine/core/Geometry.h"

#include <array>

namespace engine::detail {

struct NineSlicePatch {
    Rect source;      // texture pixels, y from the top
    Rect destination; // node points, y up
};

// Patches in reading order (top-left first); patches of zero size are kept (and draw nothing).
std::array<NineSlicePatch, 9> nine_slice(const Rect& source, const Rect& cap_insets, Size size);

// The insets a rect of that size gets when none are given.
Rect default_cap_insets(Size source_size);

} // namespace engine::detail
