#pragma once
// Helpers over engine nodes (sprites, widgets: any node with a content size). A null node is
// a no-op or a false / zero answer.

#include "engine/core/Geometry.h"
#include "engine/nodes/Forward.h"

namespace utility {

// Scales the node so that its content size shows as `size` (each axis on its own). An axis
// whose content size is 0 keeps its scale: there is nothing to stretch.
void setSpriteScaleBySize(engine::Node* node, const engine::Size& size);
// True when the node and all its ancestors are visible.
bool isAllVisible(engine::Node* node);
// Whether the world point lies in the node's content rectangle (0, 0, width, height) in the
// node's own coordinates, edges included.
bool IsSpriteInTouch(const engine::Point& point, engine::Node* sprite);
// `offset` (in the node's coordinates) transformed into its parent's coordinates.
engine::Point getOffectParentPos(engine::Node* node, const engine::Point& offset);

} // namespace utility
