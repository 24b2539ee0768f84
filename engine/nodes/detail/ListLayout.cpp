/*
 * Computes list item positions without touching any nodes. It first adds up the length along the
 * list axis to size the inner container, then walks the items in order with a running edge. The
 * result holds one position per item, in input order.
 */
#include "engine/nodes/detail/ListLayout.h"

#include <algorithm>

namespace engine::detail {

ListPlacement place_list_items(const std::vector<ListItemBox>& items, ListAxis axis, ListAlign align, float margin,
                               Size view_size)
{
    ListPlacement placement;
    float length = 0.0f;
    for (const ListItemBox& item : items)
        length += axis == ListAxis::Vertical ? item.size.height : item.size.width;
    // Margins lie only between items: three items of 50 with margin 10 need 170. The empty check
    // matters because size() - 1 would wrap around at zero.
    if (!items.empty())
        length += margin * static_cast<float>(items.size() - 1);

    if (axis == ListAxis::Vertical) {
        placement.inner_size = { view_size.width, std::max(view_size.height, length) };
        // Starting at the container's top makes a short list hang from there: in a view 300 high,
        // those three items get bottoms 250, 190 and 130.
        float top = placement.inner_size.height;
        for (const ListItemBox& item : items) {
            float left = 0.0f;
            if (align == ListAlign::Right)
                left = placement.inner_size.width - item.size.width;
            else if (align == ListAlign::CenterHorizontal)
                left = (placement.inner_size.width - item.size.width) / 2.0f;
            float bottom = top - item.size.height;
            // A position is where the anchor lands, so the anchor's share of the size is added to
            // the bottom-left corner.
            placement.positions.push_back(
                { left + item.anchor.x * item.size.width, bottom + item.anchor.y * item.size.height });
            top = bottom - margin;
        }
        return placement;
    }

    placement.inner_size = { std::max(view_size.width, length), view_size.height };
    float left = 0.0f;
    for (const ListItemBox& item : items) {
        // The container is exactly as high as the view here, so a taller top-aligned item gets a
        // negative bottom.
        float bottom = placement.inner_size.height - item.size.height;
        if (align == ListAlign::Bottom)
            bottom = 0.0f;
        else if (align == ListAlign::CenterVertical)
            bottom = (placement.inner_size.height - item.size.height) / 2.0f;
        placement.positions.push_back(
            { left + item.anchor.x * item.size.width, bottom + item.anchor.y * item.size.height });
        left += item.size.width + margin;
    }
    return placement;
}

} // namespace engine::detail
