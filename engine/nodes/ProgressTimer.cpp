/*
 * Draws the visible part of a retained sprite's texture straight to the canvas; the sprite's own
 * draw is not used. Each draw reads the sprite's current texture, rect, colour and opacity, asks
 * the geometry helpers for a region in fractions, and maps that region to both texture pixels and
 * node points. Bars go out as rectangles, sweeps as one triangle list built in reused buffers.
 */
#include "engine/nodes/ProgressTimer.h"

#include "engine/nodes/Canvas.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/detail/ProgressGeometry.h"

#include <algorithm>
#include <vector>

namespace engine {

ProgressTimer::ProgressTimer()
{
    set_anchor_point({ 0.5f, 0.5f });
}

ProgressTimer::~ProgressTimer() = default;

ProgressTimer* ProgressTimer::create(Sprite* sprite)
{
    ProgressTimer* timer = create_node<ProgressTimer>();
    timer->set_sprite(sprite);
    return timer;
}

void ProgressTimer::set_sprite(Sprite* sprite)
{
    m_sprite = sprite;
    // The size is copied here, while draw reads the texture rect live, so set the sprite again
    // after its size changes.
    set_content_size(sprite ? sprite->content_size() : Size {});
}

void ProgressTimer::set_percentage(float percentage)
{
    m_percentage = std::clamp(percentage, 0.0f, 100.0f);
}

void ProgressTimer::draw(Canvas& canvas, const AffineTransform& world)
{
    if (!m_sprite || !m_sprite->texture() || m_percentage <= 0.0f)
        return;
    const Texture& texture = *m_sprite->texture();
    const Rect source = m_sprite->texture_rect();
    // The sprite's rect fills the timer's content; fractions are x right, y up.
    const Size size = content_size();
    // Multiplies two 0..255 channels and rounds to nearest: 255 with 255 stays 255, 128 with 128
    // gives 16511 / 255 = 64.
    auto mul = [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>((x * y + 127) / 255); };
    const Color3B own = displayed_color(), theirs = m_sprite->color();
    const Color4B tint { mul(own.r, theirs.r), mul(own.g, theirs.g), mul(own.b, theirs.b),
                         mul(displayed_opacity(), m_sprite->opacity()) };
    auto uv = [&](Vec2 f) { return Vec2 { source.min_x() + f.x * source.size.width, source.min_y() + (1.0f - f.y) * source.size.height }; };
    auto point = [&](Vec2 f) { return Vec2 { f.x * size.width, f.y * size.height }; };

    if (m_type == Type::Bar) {
        for (const Rect& f : detail::progress_bar_region(m_percentage, m_midpoint, m_bar_change_rate, m_reverse)) {
            // The upper edge is used because texture rows count downwards: a strip from 0 to 0.25
            // of a 100-pixel source starts at row 75 and is 25 high.
            const Vec2 top_left_uv = uv({ f.min_x(), f.max_y() });
            const Rect part { top_left_uv, { f.size.width * source.size.width, f.size.height * source.size.height } };
            const Rect destination { point(f.origin), { f.size.width * size.width, f.size.height * size.height } };
            canvas.draw_texture(texture, part, destination, world, tint);
        }
        return;
    }
    detail::progress_radial_fan(m_percentage, m_midpoint, m_reverse, m_fan);
    const std::vector<Vec2>& fan = m_fan;
    if (fan.size() < 3)
        return;
    m_points.clear();
    m_uvs.clear();
    // Each neighbouring pair of edge points forms a triangle with the midpoint. A centred 50 %
    // sweep has 5 points, hence 3 triangles and 9 vertices.
    for (std::size_t i = 1; i + 1 < fan.size(); ++i) {
        for (Vec2 f : { fan[0], fan[i], fan[i + 1] }) {
            m_points.push_back(point(f));
            m_uvs.push_back(uv(f));
        }
    }
    canvas.draw_texture_triangles(texture, m_points.data(), m_uvs.data(), m_points.size(), world, tint);
}

} // namespace engine
