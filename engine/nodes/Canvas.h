#pragma once
// The drawing surface a node draws itself onto. The tree walk (Director::render) visits nodes in
// draw order and calls Node::draw(canvas, world) for each visible node; the backend implements
// Canvas with SDL's software renderer (window or off-screen surface).
//
// Coordinates are engine points in world space (origin bottom-left, y up); the canvas maps them
// to its pixels. `world` is the node's node-to-world transform, so a node draws in its own
// coordinates (0,0 .. content size) and the transform places it.

#include "engine/core/Geometry.h"

#include <cstddef>

namespace engine {

class Texture;

class Canvas {
public:
    virtual ~Canvas() = default;

    // Size of the drawing area in engine points (the design size the window shows).
    virtual Size size() const = 0;

    // Draws `source` (texture pixels, y from the top row) of the texture onto the quad that
    // `world` makes of the node rectangle `destination` (node points). `tint` multiplies the
    // texels (its alpha is the node's displayed opacity). flip_x/flip_y mirror the source.
    virtual void draw_texture(const Texture& texture, const Rect& source, const Rect& destination,
                              const AffineTransform& world, Color4B tint, bool flip_x = false,
                              bool flip_y = false) = 0;

    // A textured triangle list (three vertices per triangle): `points` in node points, `uvs` in
    // texture pixels (y from the top row), `count` vertices of each. For shapes that are not a
    // rectangle (radial progress). A canvas that only records quads may ignore it.
    virtual void draw_texture_triangles(const Texture& /*texture*/, const Vec2* /*points*/, const Vec2* /*uvs*/,
                                        std::size_t /*count*/, const AffineTransform& /*world*/, Color4B /*tint*/)
    {
    }

    // Fills the quad `world` makes of `rect` (node points) with `color` (alpha blended).
    virtual void fill_rect(const Rect& rect, const AffineTransform& world, Color4B color) = 0;

    // Clipping: drawing is limited to the intersection of all pushed world-space quads' bounds.
    virtual void push_clip(const Rect& rect, const AffineTransform& world) = 0;
    virtual void pop_clip() = 0;
};

} // namespace engine
