#pragma once
// Limits what its children show to the shape of a stencil node.
//
// The renderer clips to rectangles: the stencil's content rectangle, transformed to the window,
// and its bounding box taken. That is exact for the unrotated panels the screens clip with;
// a rotated stencil clips to its box. The alpha threshold and the inverted flag are kept for
// callers but change nothing yet: inverted clipping draws the children unclipped.
//
// The stencil may be one of the clipping node's descendants (the widget files name a child) or
// a node of its own; an outside stencil is placed in the clipping node's coordinates.
//
// Ownership: retains the stencil.

#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void set_stencil(Node* stencil);
    Node* stencil() const { return m_stencil.get(); }
    // 0..1; a stencil pixel with alpha above it counts as inside (1 = the whole stencil).
    void set_alpha_threshold(float threshold) { m_alpha_threshold = threshold; }
    float alpha_threshold() const { return m_alpha_threshold; }
    void set_inverted(bool inverted) { m_inverted = inverted; }
    bool is_inverted() const { return m_inverted; }

    // The stencil's node-to-world transform while drawn below `world` (this node's own world).
    AffineTransform stencil_world(const AffineTransform& world) const;

    void visit(Canvas& canvas, const AffineTransform& parent_world) override;
    bool clips_children() const override;
    bool clip_contains(Vec2 world_point) const override;

    ClippingNode();
    ~ClippingNode() override;

private:
    RefPtr<Node> m_stencil;
    float m_alpha_threshold { 1.0f };
    bool m_inverted { false };
};

} // namespace engine
