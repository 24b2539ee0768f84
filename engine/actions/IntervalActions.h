#pragma once
// Interval actions: move, bezier, cardinal spline, scale, rotate, fade, progress and delay.
//
// Every factory returns an autoreleased action (durations in seconds; a negative one counts as 0).
// "To" forms read the target's value when the action starts and end on the given value; "By"
// forms end on start + amount (scale: start × amount). Moves, beziers and splines are stackable:
// several running on one node add up (see Tween.h).

#include "engine/actions/Tween.h"
#include "engine/core/Geometry.h"

#include <cstdint>
#include <vector>

namespace engine {

namespace detail {
struct PositionProperty {
    using Value = Vec2;
    static Value get(const Node& node);
    static void set(Node& node, Value value);
    static Value end_by(Value from, Value amount) { return from + amount; }
    static Value delta_to(Value from, Value to) { return to - from; }
    static constexpr bool stackable = true;
};
struct ScaleProperty {
    using Value = Vec2; // (scale x, scale y)
    static Value get(const Node& node);
    static void set(Node& node, Value value);
    static Value end_by(Value from, Value amount) { return { from.x * amount.x, from.y * amount.y }; }
    static Value delta_to(Value from, Value to) { return to - from; }
    static constexpr bool stackable = false;
};
struct RotationProperty {
    using Value = float; // degrees, clockwise
    static Value get(const Node& node);
    static void set(Node& node, Value value);
    static Value end_by(Value from, Value amount) { return from + amount; }
    // The shorter way round (at most half a turn either way).
    static Value delta_to(Value from, Value to);
    static constexpr bool stackable = false;
};
struct OpacityProperty {
    using Value = float; // 0..255, rounded when set
    static Value get(const Node& node);
    static void set(Node& node, Value value);
    static Value end_by(Value from, Value amount) { return from + amount; }
    static Value delta_to(Value from, Value to) { return to - from; }
    static constexpr bool stackable = false;
};
} // namespace detail

class MoveTo final : public PropertyTween<detail::PositionProperty> {
public:
    static MoveTo* create(float duration, Vec2 position);

private:
    MoveTo(float duration, Vec2 position) : PropertyTween(duration, Mode::To, position) {}
};

class MoveBy final : public PropertyTween<detail::PositionProperty> {
public:
    static MoveBy* create(float duration, Vec2 delta);

private:
    MoveBy(float duration, Vec2 delta) : PropertyTween(duration, Mode::By, delta) {}
};

class ScaleTo final : public PropertyTween<detail::ScaleProperty> {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scale_x, float scale_y);

private:
    ScaleTo(float duration, Vec2 scale) : PropertyTween(duration, Mode::To, scale) {}
};

class ScaleBy final : public PropertyTween<detail::ScaleProperty> {
public:
    static ScaleBy* create(float duration, float factor) { return create(duration, factor, factor); }
    static ScaleBy* create(float duration, float factor_x, float factor_y);

private:
    ScaleBy(float duration, Vec2 factor) : PropertyTween(duration, Mode::By, factor) {}
};

// Degrees, clockwise. RotateTo takes the shorter way round.
class RotateTo final : public PropertyTween<detail::RotationProperty> {
public:
    static RotateTo* create(float duration, float degrees);

private:
    RotateTo(float duration, float degrees) : PropertyTween(duration, Mode::To, degrees) {}
};

class RotateBy final : public PropertyTween<detail::RotationProperty> {
public:
    static RotateBy* create(float duration, float degrees);

private:
    RotateBy(float duration, float degrees) : PropertyTween(duration, Mode::By, degrees) {}
};

// Opacity 0..255. FadeIn ends at 255 and FadeOut at 0, from whatever the opacity is at the start.
class FadeTo : public PropertyTween<detail::OpacityProperty> {
public:
    static FadeTo* create(float duration, std::uint8_t opacity);

protected:
    FadeTo(float duration, float opacity) : PropertyTween(duration, Mode::To, opacity) {}
};

class FadeIn final : public FadeTo {
public:
    static FadeIn* create(float duration);

private:
    explicit FadeIn(float duration) : FadeTo(duration, 255.0f) {}
};

class FadeOut final : public FadeTo {
public:
    static FadeOut* create(float duration);

private:
    explicit FadeOut(float duration) : FadeTo(duration, 0.0f) {}
};

// Cubic Bézier: the path starts at the node's position; control points and end as given.
struct BezierConfig {
    Vec2 control_1;
    Vec2 control_2;
    Vec2 end;
};

// Control points and end relative to the start position.
class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    void start_with_target(Node* target) override;
    void update(float t) override;

protected:
    BezierBy(float duration, const BezierConfig& config) : ActionInterval(duration), m_config(config) {}
    // The relative path the update follows (BezierTo fills it at the start).
    BezierConfig m_relative;

private:
    BezierConfig m_config;
    Vec2 m_start;
    Vec2 m_previous;
};

// Control points and end in the parent's coordinates.
class BezierTo final : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    void start_with_target(Node* target) override;

private:
    BezierTo(float duration, const BezierConfig& config) : BezierBy(duration, config), m_absolute(config) {}
    BezierConfig m_absolute;
};

// Moves through `points` (at least one) along a cardinal spline; tension 0 is a Catmull-Rom
// curve, 1 straight lines. Each segment between two points takes an equal share of the time.
class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float duration, std::vector<Vec2> points, float tension);
    void start_with_target(Node* target) override;
    void update(float t) override;

    const std::vector<Vec2>& points() const { return m_points; }
    float tension() const { return m_tension; }

protected:
    CardinalSplineTo(float duration, std::vector<Vec2> points, float tension)
        : ActionInterval(duration), m_points(std::move(points)), m_tension(tension) {}
    // Where a point of the curve lands on the node (CardinalSplineBy adds the start position).
    virtual Vec2 place(Vec2 curve_point) const { return curve_point; }

private:
    std::vector<Vec2> m_points;
    float m_tension;
    Vec2 m_previous;
    Vec2 m_accumulated; // what else moved the node while the spline ran
};

// The same with points relative to the position at the start.
class CardinalSplineBy final : public CardinalSplineTo {
public:
    static CardinalSplineBy* create(float duration, std::vector<Vec2> points, float tension);
    void start_with_target(Node* target) override;

private:
    CardinalSplineBy(float duration, std::vector<Vec2> points, float tension)
        : CardinalSplineTo(duration, std::move(points), tension) {}
    Vec2 place(Vec2 curve_point) const override { return curve_point + m_start; }
    Vec2 m_start;
};

// A point on the cardinal spline through p1 and p2 (p0, p3 are the neighbours), t in 0..1.
Vec2 cardinal_spline_at(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t);

// Drives the percentage (0..100) of a PercentageTarget (progress timer) from its value at the
// start, or from a given value, to `to`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float to_percentage);
    void start_with_target(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo(float duration, float to_percentage) : ActionInterval(duration), m_to(to_percentage) {}
    virtual float start_percentage(const PercentageTarget& target) const;

private:
    PercentageTarget* m_percentage_target { nullptr };
    float m_to;
    Tween<float> m_tween;
};

class ProgressFromTo final : public ProgressTo {
public:
    static ProgressFromTo* create(float duration, float from_percentage, float to_percentage);

private:
    ProgressFromTo(float duration, float from, float to) : ProgressTo(duration, to), m_from(from) {}
    float start_percentage(const PercentageTarget&) const override { return m_from; }
    float m_from;
};

// Waits.
class DelayTime final : public ActionInterval {
public:
    static DelayTime* create(float duration);

private:
    explicit DelayTime(float duration) : ActionInterval(duration) {}
};

} // namespace engine
