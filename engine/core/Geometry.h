/*
 * Provides small value types for positions, sizes, rectangles, colours and affine transforms,
 * nearly all usable in constant expressions. Vec2 is the common currency: rectangles are built
 * from it and tested against it, and transforms map it. Operations return new values, apart from
 * the compound assignments of Vec2. Equality compares members exactly, with no tolerance for
 * rounding in the floating-point types.
 */
#pragma once
// Plain geometry and colour values. Units: engine points; origin bottom-left, y up; angles in
// degrees, clockwise positive (as node rotation is).

#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
    float x { 0.0f };
    float y { 0.0f };

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return { x + o.x, y + o.y }; }
    constexpr Vec2 operator-(Vec2 o) const { return { x - o.x, y - o.y }; }
    constexpr Vec2 operator-() const { return { -x, -y }; }
    constexpr Vec2 operator*(float s) const { return { x * s, y * s }; }
    // The divisor is not checked; callers keep it away from zero.
    constexpr Vec2 operator/(float s) const { return { x / s, y / s }; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(Vec2 o) const { return (*this - o).length(); }
    // Angle of the vector in radians, counter-clockwise from +x.
    float angle() const { return std::atan2(y, x); }
};
using Point = Vec2;

struct Size {
    float width { 0.0f };
    float height { 0.0f };

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size&) const = default;
};

// The origin is the lower left corner as long as the size is not negative. The far edges are
// computed on demand, so changing the origin moves the whole rectangle.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}
    constexpr bool operator==(const Rect&) const = default;

    constexpr float min_x() const { return origin.x; }
    constexpr float min_y() const { return origin.y; }
    constexpr float max_x() const { return origin.x + size.width; }
    constexpr float max_y() const { return origin.y + size.height; }
    // Edges included.
    constexpr bool contains(Vec2 p) const
    {
        // Rect(10, 20, 30, 40) contains (40, 60), its far corner. Neighbours that share an edge
        // both contain the points on it, so a hit test over adjoining areas needs its own order of
        // preference.
        return p.x >= min_x() && p.x <= max_x() && p.y >= min_y() && p.y <= max_y();
    }
    constexpr bool intersects(const Rect& o) const
    {
        // Negates the four ways to lie apart. The comparisons are strict, so touching counts: x
        // ranges 0..10 and 10..15 intersect.
        return !(max_x() < o.min_x() || o.max_x() < min_x() || max_y() < o.min_y() || o.max_y() < min_y());
    }
    // contains() and intersects() do not ask this: a rectangle of zero width is empty yet still
    // contains the points on its line.
    constexpr bool is_empty() const { return size.width <= 0.0f || size.height <= 0.0f; }
};

struct Color3B {
    std::uint8_t r { 255 };
    std::uint8_t g { 255 };
    std::uint8_t b { 255 };
    constexpr bool operator==(const Color3B&) const = default;

    static constexpr Color3B white() { return { 255, 255, 255 }; }
    static constexpr Color3B black() { return { 0, 0, 0 }; }
};

struct Color4B {
    std::uint8_t r { 255 };
    std::uint8_t g { 255 };
    std::uint8_t b { 255 };
    std::uint8_t a { 255 };
    constexpr bool operator==(const Color4B&) const = default;

    constexpr Color4B() = default;
    constexpr Color4B(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Not explicit, so a Color3B can be passed where a Color4B is expected and becomes opaque.
    constexpr Color4B(Color3B c, std::uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr Color3B rgb() const { return { r, g, b }; }
};

// 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity. (a, b) is where the x unit vector goes and (c, d) where the
    // y unit vector goes.
    float a { 1.0f }, b { 0.0f }, c { 0.0f }, d { 1.0f };
    float tx { 0.0f }, ty { 0.0f };

    static constexpr AffineTransform identity() { return {}; }

    constexpr Vec2 apply(Vec2 p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    // Applies only the linear part (for directions and sizes).
    constexpr Vec2 apply_vector(Vec2 v) const { return { a * v.x + c * v.y, b * v.x + d * v.y }; }

    // this after `first`: result.apply(p) == this->apply(first.apply(p)).
    constexpr AffineTransform after(const AffineTransform& first) const
    {
        // Order matters. Moving by (5, 0) after scaling by 2 takes (1, 1) to (7, 2); scaling after
        // moving gives tx = 2 * 5 = 10 and takes it to (12, 2).
        return { a * first.a + c * first.b,
                 b * first.a + d * first.b,
                 a * first.c + c * first.d,
                 b * first.c + d * first.d,
                 a * first.tx + c * first.ty + tx,
                 b * first.tx + d * first.ty + ty };
    }

    // The inverse; a singular transform yields the identity.
    constexpr AffineTransform inverted() const
    {
        float det = a * d - b * c;
        // Only an exact zero counts as singular. The result does not tell this case from a true
        // identity, so a caller that cares checks the determinant itself.
        if (det == 0.0f)
            return identity();
        float inv = 1.0f / det;
        // Scale 2 with translation (10, 4) has det 4 and inverts to scale 0.5 with translation
        // (-5, -2): (1, 0) maps to (12, 4) and back to (1, 0).
        return { d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv };
    }
};

} // namespace engine
