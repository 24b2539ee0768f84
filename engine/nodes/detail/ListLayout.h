#pragma once
// Where a list view puts its items: one after the other from the top (vertical list) or from
// the left (horizontal list), `margin` points apart, aligned across the list by the gravity.
// The inner container is at least as large as the view.

#include "engine/core/Geometry.h"

#include <vector>

namespace engine::detail {

enum class ListAxis { Vertical, Horizontal };
// Across-axis alignment. A vertical list honours Left/Right/CenterHorizontal (anything else is
// Left); a horizontal list honours Top/Bottom/CenterVertical (anything else is Top).
enum class ListAlign { Left, Right, CenterHorizontal, Top, Bottom, CenterVertical };

struct ListItemBox {
    Size size;  // content size times scale
    Vec2 anchor; // the item's anchor point (fractions of its size)
};

struct ListPlacement {
    std::vector<Vec2> positions; // item positions (of their anchor) in the inner container
    Size inner_size;
};

ListPlacement place_list_items(const std::vector<ListItemBox>& items, ListAxis axis, ListAlign align, float margin,
                               Size view_size);

} // namespace engine::detail
