/*
 * Computes travel times and a rotation from points, compares two location texts and forwards
 * described assertions. The functions keep no state; the location test relies on split and
 * parseNumber from the parse helpers.
 */
#include "GameLib/Game/Script/UtilityGeometry.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Script/UtilityParse_internal.h"

#include <cmath>

namespace utility {

float getMoveTime(const engine::Point& a, const engine::Point& b, float speed)
{
    if (speed <= 0.0f)
        return 0.0f;
    return a.distance(b) / speed;
}

float getMoveTime(float a, float b, float speed)
{
    if (speed <= 0.0f)
        return 0.0f;
    return std::fabs(a - b) / speed;
}

float getRotation(const engine::Point& from, const engine::Point& to)
{
    // The 3.14 makes results slightly larger than true degrees: an angle of pi/2 gives about
    // -90.05.
    return -(to - from).angle() * 180.0f / 3.14f;
}

bool isGPS100In(const std::string& a, const std::string& b)
{
    constexpr double kNear = 1.0 / 2400.0;
    auto fields_a = split(a, ":");
    auto fields_b = split(b, ":");
    if (fields_a.size() != 2 || fields_b.size() != 2)
        return false;
    // A field that is no number reads as 0 and does not fail the test. Differences of 0.0003 on
    // both axes are about 0.000424 apart, just over the limit of about 0.000417, and give false.
    double dx = detail::parseNumber<double>(fields_a[0]) - detail::parseNumber<double>(fields_b[0]);
    double dy = detail::parseNumber<double>(fields_a[1]) - detail::parseNumber<double>(fields_b[1]);
    return std::sqrt(dx * dx + dy * dy) < kNear;
}

void AssertWithDes(bool condition, const std::string& text, const std::string& description)
{
    FV_ASSERT(condition, text + description);
}

} // namespace utility
