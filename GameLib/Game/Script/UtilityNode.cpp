/*
 * Scales a node to a wanted size, tests its visibility and touch area, and converts an offset to
 * its parent's coordinates. Only the scaling changes the node; the others just read it.
 */
#include "GameLib/Game/Script/UtilityNode.h"

#include "engine/nodes/Node.h"

namespace utility {

void setSpriteScaleBySize(engine::Node* node, const engine::Size& size)
{
    if (!node)
        return;
    engine::Size content = node->content_size();
    // A zero content size would give an infinite scale and a broken transform.
    float scale_x = content.width != 0.0f ? size.width / content.width : node->scale_x();
    float scale_y = content.height != 0.0f ? size.height / content.height : node->scale_y();
    // Replaces the old scale instead of multiplying it: a content of 50 x 100 shown as 100 x 50
    // gets the scales 2 and 0.5.
    node->set_scale(scale_x, scale_y);
}

bool isAllVisible(engine::Node* node)
{
    return node && node->is_visible_in_tree();
}

bool IsSpriteInTouch(const engine::Point& point, engine::Node* sprite)
{
    if (!sprite)
        return false;
    engine::Size size = sprite->content_size();
    // The point is converted, not the rectangle, so the test can use the unscaled content size
    // from (0, 0).
    return engine::Rect(0.0f, 0.0f, size.width, size.height).contains(sprite->convert_to_node_space(point));
}

engine::Point getOffectParentPos(engine::Node* node, const engine::Point& offset)
{
    // Without a node there is no transform, so the offset comes back unchanged.
    if (!node)
        return offset;
    return node->node_to_parent_transform().apply(offset);
}

} // namespace utility
