/*
 * Limits the drawing of a node's subtree to the content rectangle of a stencil node, whose pixels
 * play no part. Drawing and point tests both place that rectangle through stencil_world(), so they
 * share one transform. Without a stencil, or when inverted, no clip applies.
 */
#include "engine/nodes/ClippingNode.h"

#include "engine/nodes/Canvas.h"

namespace engine {

ClippingNode::ClippingNode() = default;
ClippingNode::~ClippingNode() = default;

ClippingNode* ClippingNode::create()
{
    return create_node<ClippingNode>();
}

ClippingNode* ClippingNode::create(Node* stencil)
{
    ClippingNode* node = create();
    node->set_stencil(stencil);
    return node;
}

void ClippingNode::set_stencil(Node* stencil)
{
    m_stencil = stencil;
}

AffineTransform ClippingNode::stencil_world(const AffineTransform& world) const
{
    // A descendant: compose the transforms on the way up to this node.
    AffineTransform to_this = m_stencil->node_to_parent_transform();
    for (const Node* n = m_stencil->get_parent(); n; n = n->get_parent()) {
        if (n == this)
            return world.after(to_this);
        // Each ancestor's transform is applied after those below it. For a stencil S inside A
        // inside this node, the result is S first, then A, then world.
        to_this = n->node_to_parent_transform().after(to_this);
    }
    // Not below us: the stencil's own transform counts from this node.
    return world.after(m_stencil->node_to_parent_transform());
}

void ClippingNode::visit(Canvas& canvas, const AffineTransform& parent_world)
{
    if (!is_visible())
        return;
    if (!m_stencil || m_inverted) {
        Node::visit(canvas, parent_world);
        return;
    }
    const AffineTransform world = parent_world.after(node_to_parent_transform());
    canvas.push_clip({ { 0, 0 }, m_stencil->content_size() }, stencil_world(world));
    Node::visit(canvas, parent_world);
    // Balances the push above; otherwise nodes drawn later would stay clipped too.
    canvas.pop_clip();
}

bool ClippingNode::clips_children() const
{
    return m_stencil && !m_inverted;
}

bool ClippingNode::clip_contains(Vec2 world_point) const
{
    if (!clips_children())
        return true;
    const AffineTransform world = stencil_world(node_to_world_transform());
    // Taking the point into stencil coordinates lets a plain rectangle test work for a moved,
    // scaled or rotated stencil.
    const Vec2 local = world.inverted().apply(world_point);
    return Rect { { 0, 0 }, m_stencil->content_size() }.contains(local);
}

} // namespace engine
