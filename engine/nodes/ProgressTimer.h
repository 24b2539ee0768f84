#pragma once
// Shows part of a sprite by a percentage: a bar that grows from its midpoint along the axes the
// change rate selects, or a radial sweep clockwise from twelve o'clock around the midpoint
// (detail/ProgressGeometry.h). Reversed, a bar shows the complement and a sweep runs
// anticlockwise. It is what the progress actions drive.
//
// The content size is the sprite's. The sprite is drawn with its own texture rect, colour and
// opacity, multiplied by the timer's.
//
// Ownership: retains its sprite (which is not a child).

#include "engine/actions/PercentageTarget.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

#include <vector>

namespace engine {

class Sprite;

class ProgressTimer : public Node, public PercentageTarget {
public:
    enum class Type { Radial, Bar };

    // Null sprite: a timer that draws nothing until it gets one.
    static ProgressTimer* create(Sprite* sprite);

    void set_sprite(Sprite* sprite);
    Sprite* sprite() const { return m_sprite.get(); }
    void set_type(Type type) { m_type = type; }
    Type type() const { return m_type; }
    void set_reverse_direction(bool reverse) { m_reverse = reverse; }
    bool is_reverse_direction() const { return m_reverse; }
    // Fractions of the sprite (0..1 each, values outside are clamped when drawing).
    void set_midpoint(Vec2 midpoint) { m_midpoint = midpoint; }
    Vec2 midpoint() const { return m_midpoint; }
    // Bar only: (1, 0) grows horizontally, (0, 1) vertically, (1, 1) both.
    void set_bar_change_rate(Vec2 rate) { m_bar_change_rate = rate; }
    Vec2 bar_change_rate() const { return m_bar_change_rate; }

    // 0..100; clamped.
    void set_percentage(float percentage) override;
    float percentage() const override { return m_percentage; }

    void draw(Canvas& canvas, const AffineTransform& world) override;

    ProgressTimer();
    ~ProgressTimer() override;

private:
    RefPtr<Sprite> m_sprite;
    Type m_type { Type::Radial };
    bool m_reverse { false };
    Vec2 m_midpoint { 0.5f, 0.5f };
    Vec2 m_bar_change_rate { 1.0f, 1.0f };
    float m_percentage { 0.0f };
    // Reused between frames, so drawing a sweep allocates nothing once warmed up.
    std::vector<Vec2> m_points;
    std::vector<Vec2> m_uvs;
    std::vector<Vec2> m_fan;
};

} // namespace engine
