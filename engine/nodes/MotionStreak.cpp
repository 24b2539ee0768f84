/*
 * Records where the node has been and draws that record as a ribbon. update() ages the points,
 * drops the expired ones and appends the current position, so m_points runs from oldest to newest;
 * draw() only reads it, one quad for each pair of neighbours.
 */
#include "engine/nodes/MotionStreak.h"

#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Canvas.h"

#include <algorithm>
#include <cmath>

namespace engine {

MotionStreak::MotionStreak() = default;
MotionStreak::~MotionStreak() = default;

MotionStreak* MotionStreak::create(float fade, float min_segment, float stroke, Color3B color, std::string_view image)
{
    Texture* texture = TextureCache::shared().add_image(image);
    if (!texture)
        return nullptr;
    return create(fade, min_segment, stroke, color, texture);
}

MotionStreak* MotionStreak::create(float fade, float min_segment, float stroke, Color3B color, Texture* texture)
{
    MotionStreak* streak = create_node<MotionStreak>();
    // A fade of zero or less becomes 0: points then expire at the next update, and draw() returns
    // before it divides by the fade.
    streak->m_fade = std::max(fade, 0.0f);
    streak->m_min_segment = std::max(min_segment, 0.0f);
    streak->m_stroke = stroke;
    streak->set_color(color);
    streak->set_texture(texture);
    streak->schedule_update();
    return streak;
}

void MotionStreak::set_texture(Texture* texture)
{
    m_texture = texture;
}

void MotionStreak::update(float dt)
{
    for (TrailPoint& p : m_points)
        p.age += dt;
    std::erase_if(m_points, [this](const TrailPoint& p) { return p.age >= m_fade; });
    const Vec2 here = position();
    // In fast mode a minimum of 3 becomes 6, and a minimum of 0 becomes 2. Outside it, 0 adds a
    // point on each update even at rest.
    const float segment = m_fast_mode ? std::max(m_min_segment, 1.0f) * 2.0f : m_min_segment;
    if (m_points.empty() || m_points.back().position.distance(here) >= segment)
        m_points.push_back({ here, 0.0f });
}

void MotionStreak::draw(Canvas& canvas, const AffineTransform& world)
{
    if (!m_texture || m_points.size() < 2 || m_fade <= 0.0f)
        return;
    // Points are in the parent's space: undo our own transform.
    const AffineTransform parent_world = world.after(parent_to_node_transform());
    const Rect whole { { 0, 0 }, m_texture->content_size() };
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const Vec2 from = m_points[i - 1].position, to = m_points[i].position;
        const Vec2 d = to - from;
        const float length = d.length();
        // Points noted at rest coincide; skipping them avoids a division by zero.
        if (length <= 0.0f)
            continue;
        // Segment space: x along the segment, y across it.
        AffineTransform segment;
        // A rotation onto the segment's direction. From (0, 0) to (3, 4) the length is 5, a = 0.6
        // and b = 0.8, so (5, 0) lands on (3, 4).
        segment.a = d.x / length;
        segment.b = d.y / length;
        segment.c = -segment.b;
        segment.d = segment.a;
        segment.tx = from.x;
        segment.ty = from.y;
        // The older end sets the fade: at age 0.5 of 2 seconds life is 0.75, and opacity 255 gives
        // alpha 191.
        const float life = 1.0f - m_points[i - 1].age / m_fade;
        const auto alpha = static_cast<std::uint8_t>(std::clamp(life, 0.0f, 1.0f) * displayed_opacity());
        canvas.draw_texture(*m_texture, whole, { 0.0f, -m_stroke / 2.0f, length, m_stroke }, parent_world.after(segment),
                            { displayed_color(), alpha });
    }
}

} // namespace engine
