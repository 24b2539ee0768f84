#include "engine/nodes/detail/ProgressGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::detail {

BarRegion progress_bar_region(float percentage, Vec2 midpoint, Vec2 change_rate, bool reverse)
{
    const float alpha = std::clamp(percentage, 0.0f, 100.0f) / 100.0f;
    const Vec2 mid { std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f) };
    const Vec2 rate { std::clamp(change_rate.x, 0.0f, 1.0f), std::clamp(change_rate.y, 0.0f, 1.0f) };
    // Half-extent on each axis: a rate of 0 keeps the axis whole, 1 scales it with the progress.
    const Vec2 half { ((1.0f - rate.x) + alpha * rate.x) * 0.5f, ((1.0f - rate.y) + alpha * rate.y) * 0.5f };
    Vec2 lo = mid - half, hi = mid + half;
    // Shift back inside the sprite, so a midpoint at an edge grows from that edge.
    if (lo.x < 0.0f) { hi.x -= lo.x; lo.x = 0.0f; }
    if (hi.x > 1.0f) { lo.x -= hi.x - 1.0f; hi.x = 1.0f; }
    if (lo.y < 0.0f) { hi.y -= lo.y; lo.y = 0.0f; }
    if (hi.y > 1.0f) { lo.y -= hi.y - 1.0f; hi.y = 1.0f; }
    lo = { std::max(lo.x, 0.0f), std::max(lo.y, 0.0f) };
    hi = { std::min(hi.x, 1.0f), std::min(hi.y, 1.0f) };

    BarRegion region;
    if (!reverse) {
        if (hi.x > lo.x && hi.y > lo.y)
            region.add({ lo.x, lo.y, hi.x - lo.x, hi.y - lo.y });
        return region;
    }
    // The complement along the growing axis (x when it changes, else y).
    if (rate.x > 0.0f || rate.y <= 0.0f) {
        if (lo.x > 0.0f)
            region.add({ 0.0f, 0.0f, lo.x, 1.0f });
        if (hi.x < 1.0f)
            region.add({ hi.x, 0.0f, 1.0f - hi.x, 1.0f });
    } else {
        if (lo.y > 0.0f)
            region.add({ 0.0f, 0.0f, 1.0f, lo.y });
        if (hi.y < 1.0f)
            region.add({ 0.0f, hi.y, 1.0f, 1.0f - hi.y });
    }
    return region;
}

namespace {

// Clockwise angle from "up" of the direction d, in [0, 2 pi).
float sweep_angle(Vec2 d)
{
    float a = std::atan2(d.x, d.y);
    return a < 0.0f ? a + 2.0f * std::numbers::pi_v<float> : a;
}

// Where the ray from `from` in direction d leaves the unit square.
Vec2 edge_hit(Vec2 from, Vec2 d)
{
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1.0f - from.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -from.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1.0f - from.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -from.y / d.y);
    return { std::clamp(from.x + d.x * t, 0.0f, 1.0f), std::clamp(from.y + d.y * t, 0.0f, 1.0f) };
}

} // namespace

std::vector<Vec2> progress_radial_fan(float percentage, Vec2 midpoint, bool reverse)
{
    std::vector<Vec2> fan;
    progress_radial_fan(percentage, midpoint, reverse, fan);
    return fan;
}

void progress_radial_fan(float percentage, Vec2 midpoint, bool reverse, std::vector<Vec2>& fan)
{
    fan.clear();
    const float alpha = std::clamp(percentage, 0.0f, 100.0f) / 100.0f;
    if (alpha <= 0.0f)
        return;
    Vec2 mid { std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f) };
    // Reversed is the mirror image: sweep the mirrored midpoint clockwise, then mirror back.
    if (reverse)
        mid.x = 1.0f - mid.x;
    const float end = alpha * 2.0f * std::numbers::pi_v<float>;
    fan.push_back(mid);
    fan.push_back({ mid.x, 1.0f });
    const Vec2 corners[4] = { { 1.0f, 1.0f }, { 1.0f, 0.0f }, { 0.0f, 0.0f }, { 0.0f, 1.0f } };
    for (const Vec2& corner : corners) {
        Vec2 d = corner - mid;
        if (d.length() < 1e-6f)
            continue;
        float a = sweep_angle(d);
        if (a > 0.0f && a < end)
            fan.push_back(corner);
    }
    if (alpha >= 1.0f)
        fan.push_back({ mid.x, 1.0f });
    else
        fan.push_back(edge_hit(mid, { std::sin(end), std::cos(end) }));
    if (reverse)
        for (Vec2& p : fan)
            p.x = 1.0f - p.x;
}

} // namespace engine::detail
