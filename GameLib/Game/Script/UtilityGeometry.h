#pragma once
// Geometry helpers without nodes, the location-proximity test and the described assertion.

#include "engine/core/Geometry.h"

#include <string>

namespace utility {

// Seconds to cover the distance at `speed` points per second; 0 when speed <= 0.
float getMoveTime(const engine::Point& a, const engine::Point& b, float speed);
float getMoveTime(float a, float b, float speed);
// The rotation in degrees (clockwise, as node rotation) that points along to - from. The
// formula uses 3.14, not pi, and callers' layouts are tuned to it.
float getRotation(const engine::Point& from, const engine::Point& to);

// `a` and `b` are locations "x:y"; true when both have exactly two fields and the points are
// less than 1/2400 apart (about 100 m at the table's scale).
bool isGPS100In(const std::string& a, const std::string& b);

// Reports an assertion "<text><description>" when the condition is false.
void AssertWithDes(bool condition, const std::string& text, const std::string& description);

} // namespace utility
