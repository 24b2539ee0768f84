/*
 * Changes a node's position, scale, rotation, opacity or percentage over time. The property
 * structs give PropertyTween its way to read and write one value, while the bezier, spline and
 * progress actions have their own start_with_target and update. Starting captures the state that
 * update then works from, so it has to come first, and starting again captures it afresh. The path
 * actions also remember the position they last wrote, and keep whatever movement others added
 * since.
 */
#include "engine/actions/IntervalActions.h"

#include "engine/actions/PercentageTarget.h"
#include "engine/core/Macros.h"
#include "engine/nodes/Node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
template<typename T>
T* autoreleased(T* action)
{
    action->autorelease();
    return action;
}
} // namespace

// --- Property access ---------------------------------------------------------------------------

Vec2 detail::PositionProperty::get(const Node& node)
{
    return node.position();
}

void detail::PositionProperty::set(Node& node, Vec2 value)
{
    node.set_position(value);
}

Vec2 detail::ScaleProperty::get(const Node& node)
{
    return { node.scale_x(), node.scale_y() };
}

void detail::ScaleProperty::set(Node& node, Vec2 value)
{
    node.set_scale(value.x, value.y);
}

float detail::RotationProperty::get(const Node& node)
{
    return node.rotation();
}

void detail::RotationProperty::set(Node& node, float value)
{
    node.set_rotation(value);
}

float detail::RotationProperty::delta_to(float from, float to)
{
    // From 350 to 10 the difference is -340, and the remainder is 20, so the node turns 20 degrees
    // forward instead of 340 back.
    float delta = std::remainder(to - from, 360.0f); // in [-180, 180]
    return delta;
}

float detail::OpacityProperty::get(const Node& node)
{
    return node.opacity();
}

void detail::OpacityProperty::set(Node& node, float value)
{
    // Clamping comes before the narrowing cast, so 300 becomes 255 instead of wrapping to 44.
    // Rounding takes 127.5 to 128, where a plain cast would cut it to 127.
    node.set_opacity(static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

// --- Factories ---------------------------------------------------------------------------------

MoveTo* MoveTo::create(float duration, Vec2 position)
{
    return autoreleased(new MoveTo(duration, position));
}

MoveBy* MoveBy::create(float duration, Vec2 delta)
{
    return autoreleased(new MoveBy(duration, delta));
}

ScaleTo* ScaleTo::create(float duration, float scale_x, float scale_y)
{
    return autoreleased(new ScaleTo(duration, { scale_x, scale_y }));
}

ScaleBy* ScaleBy::create(float duration, float factor_x, float factor_y)
{
    return autoreleased(new ScaleBy(duration, { factor_x, factor_y }));
}

RotateTo* RotateTo::create(float duration, float degrees)
{
    return autoreleased(new RotateTo(duration, degrees));
}

RotateBy* RotateBy::create(float duration, float degrees)
{
    return autoreleased(new RotateBy(duration, degrees));
}

FadeTo* FadeTo::create(float duration, std::uint8_t opacity)
{
    return autoreleased(new FadeTo(duration, static_cast<float>(opacity)));
}

FadeIn* FadeIn::create(float duration)
{
    return autoreleased(new FadeIn(duration));
}

FadeOut* FadeOut::create(float duration)
{
    return autoreleased(new FadeOut(duration));
}

DelayTime* DelayTime::create(float duration)
{
    return autoreleased(new DelayTime(duration));
}

// --- Bezier ------------------------------------------------------------------------------------

namespace {
float bezier_at(float a, float b, float c, float d, float t)
{
    // The four weights add up to 1, so t = 0 gives exactly a and t = 1 gives d. With 0, 0, 10, 10
    // and t = 0.5 the result is 3.75 + 1.25 = 5.
    float u = 1.0f - t;
    return u * u * u * a + 3.0f * t * u * u * b + 3.0f * t * t * u * c + t * t * t * d;
}
} // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config)
{
    return autoreleased(new BezierBy(duration, config));
}

void BezierBy::start_with_target(Node* target)
{
    ActionInterval::start_with_target(target);
    m_start = target->position();
    // Equal to m_start, so the first update sees no outside movement unless the node really moved
    // after the start.
    m_previous = m_start;
    m_relative = m_config;
}

void BezierBy::update(float t)
{
    Node* node = target();
    if (!node)
        return;
    // The curve starts at 0 because it is an offset; m_start is added afterwards.
    Vec2 offset { bezier_at(0.0f, m_relative.control_1.x, m_relative.control_2.x, m_relative.end.x, t),
                  bezier_at(0.0f, m_relative.control_1.y, m_relative.control_2.y, m_relative.end.y, t) };
    // Movement by others shifts the whole path. If the start is 100, this action last wrote 110
    // and the node is now at 115, the start becomes 105, and an offset of 20 puts the node at 125.
    // This must read m_previous before the next line overwrites it.
    m_start += node->position() - m_previous;
    m_previous = m_start + offset;
    node->set_position(m_previous);
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config)
{
    return autoreleased(new BezierTo(duration, config));
}

void BezierTo::start_with_target(Node* target)
{
    // Has to run first: it fills m_relative with the unconverted config, which the lines below
    // replace. m_absolute stays untouched, so a later start from another position still ends on
    // the same point.
    BezierBy::start_with_target(target);
    Vec2 start = target->position();
    m_relative = { m_absolute.control_1 - start, m_absolute.control_2 - start, m_absolute.end - start };
}

// --- Cardinal spline ---------------------------------------------------------------------------

Vec2 cardinal_spline_at(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float tension, float t)
{
    float t2 = t * t;
    float t3 = t2 * t;
    // Tension 0 gives 0.5; tension 1 gives 0, which takes all weight from the neighbours p0 and
    // p3.
    float s = (1.0f - tension) / 2.0f;
    // The weights add up to 1. At t = 0 only b2 is left and the result is p1; at t = 1 only b3 is
    // left and it is p2.
    float b1 = s * ((-t3 + 2.0f * t2) - t);
    float b2 = s * (-t3 + t2) + (2.0f * t3 - 3.0f * t2 + 1.0f);
    float b3 = s * (t3 - 2.0f * t2 + t) + (-2.0f * t3 + 3.0f * t2);
    float b4 = s * (t3 - t2);
    return { p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4 };
}

CardinalSplineTo* CardinalSplineTo::create(float duration, std::vector<Vec2> points, float tension)
{
    // With no points, last in update would be -1 and no index would be valid.
    ENGINE_FAIL_IF(points.empty(), nullptr, "ACTION: a spline needs at least one point");
    return autoreleased(new CardinalSplineTo(duration, std::move(points), tension));
}

void CardinalSplineTo::start_with_target(Node* target)
{
    ActionInterval::start_with_target(target);
    m_previous = target->position();
    // Cleared so that a repeated run does not inherit the offset gathered in the one before.
    m_accumulated = {};
}

void CardinalSplineTo::update(float t)
{
    Node* node = target();
    if (!node)
        return;
    // Signed, because segment - 1 is -1 in the first segment.
    const auto last = static_cast<std::ptrdiff_t>(m_points.size()) - 1;
    std::ptrdiff_t segment = 0;
    float local = 1.0f;
    if (last > 0) {
        if (t >= 1.0f) {
            // With local still 1, the clamped index makes the curve end exactly on the last point.
            // A single point takes the same values, so the node is put there from the first
            // update.
            segment = last;
        } else {
            // With four points last is 3, so t = 0.5 gives 1.5: segment 1, halfway between points
            // 1 and 2.
            float scaled = t * static_cast<float>(last);
            segment = static_cast<std::ptrdiff_t>(scaled);
            local = scaled - static_cast<float>(segment);
        }
    }
    // Clamping repeats the end points where a neighbour is missing.
    auto at = [&](std::ptrdiff_t i) { return m_points[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, last))]; };
    Vec2 curve = cardinal_spline_at(at(segment - 1), at(segment), at(segment + 1), at(segment + 2), m_tension, local);
    // Only the difference from the last written position counts as outside movement, so it is
    // measured before m_previous changes.
    m_accumulated += node->position() - m_previous;
    m_previous = place(curve) + m_accumulated;
    node->set_position(m_previous);
}

CardinalSplineBy* CardinalSplineBy::create(float duration, std::vector<Vec2> points, float tension)
{
    ENGINE_FAIL_IF(points.empty(), nullptr, "ACTION: a spline needs at least one point");
    return autoreleased(new CardinalSplineBy(duration, std::move(points), tension));
}

void CardinalSplineBy::start_with_target(Node* target)
{
    // place adds this to each curve point, so every start anchors the curve at the node's position
    // at that moment.
    m_start = target->position();
    CardinalSplineTo::start_with_target(target);
}

// --- Progress ----------------------------------------------------------------------------------

ProgressTo* ProgressTo::create(float duration, float to_percentage)
{
    return autoreleased(new ProgressTo(duration, to_percentage));
}

ProgressFromTo* ProgressFromTo::create(float duration, float from_percentage, float to_percentage)
{
    return autoreleased(new ProgressFromTo(duration, from_percentage, to_percentage));
}

float ProgressTo::start_percentage(const PercentageTarget& target) const
{
    // Called once per start; ProgressFromTo overrides it to return its given value instead.
    return target.percentage();
}

void ProgressTo::start_with_target(Node* target)
{
    ActionInterval::start_with_target(target);
    // Looked up again on every start. A node of another kind leaves it null, which is logged, and
    // update then changes nothing.
    m_percentage_target = dynamic_cast<PercentageTarget*>(target);
    ENGINE_FAIL_IF_VOID(!m_percentage_target, "ACTION: progress action on '%s', which shows no percentage",
                        target->name().c_str());
    m_tween = Tween<float>::between(start_percentage(*m_percentage_target), m_to);
}

void ProgressTo::update(float t)
{
    // The raw pointer refers to the target itself, so it is used only while the action still has
    // one.
    if (m_percentage_target && target())
        m_percentage_target->set_percentage(m_tween.at(t));
}

} // namespace engine
