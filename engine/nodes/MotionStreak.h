#pragma once
// A fading trail behind a moving node: every frame the streak notes its position (in its
// parent's coordinates) when it moved at least the minimum segment since the last point, drops
// points older than the fade time, and draws a band of the stroke width through the points,
// the texture stretched along each segment and fading out with age.
//
// The streak draws in its parent's coordinates, so moving the streak node itself leaves the
// trail where it was drawn.
//
// Ownership: retains its texture.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

#include <string_view>
#include <vector>

namespace engine {

class Texture;

class MotionStreak : public Node {
public:
    struct TrailPoint {
        Vec2 position; // parent coordinates
        float age { 0.0f }; // seconds since it was noted
    };

    // fade in seconds, min_segment and stroke in points. Null when the image cannot be loaded.
    static MotionStreak* create(float fade, float min_segment, float stroke, Color3B color, std::string_view image);
    static MotionStreak* create(float fade, float min_segment, float stroke, Color3B color, Texture* texture);

    float fade_time() const { return m_fade; }
    float min_segment() const { return m_min_segment; }
    float stroke() const { return m_stroke; }
    void set_stroke(float stroke) { m_stroke = stroke; }
    Texture* texture() const { return m_texture.get(); }
    void set_texture(Texture* texture);
    // Fast mode takes fewer points (a larger minimum segment); kept for callers.
    void set_fast_mode(bool fast) { m_fast_mode = fast; }
    bool is_fast_mode() const { return m_fast_mode; }

    const std::vector<TrailPoint>& points() const { return m_points; }
    // Forgets every point.
    void reset() { m_points.clear(); }

    void update(float dt) override;
    void draw(Canvas& canvas, const AffineTransform& world) override;

    MotionStreak();
    ~MotionStreak() override;

private:
    RefPtr<Texture> m_texture;
    std::vector<TrailPoint> m_points;
    float m_fade { 0.0f };
    float m_min_segment { 0.0f };
    float m_stroke { 0.0f };
    bool m_fast_mode { false };
};

} // namespace engine
