/*
 * Parses the textual parameters of scripted actions and resolves them to values, and manages the
 * tree of action records. Parsing only sorts a text into a form and stores its numbers or its key;
 * the get functions do the drawing or the user info lookup, so one parsed value can give a
 * different result on each call. A point is resolved through two float axes, which share the range
 * drawing with single numbers.
 */
#include "GameLib/Game/Widget/QYActionInfo.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "GameLib/Game/Widget/WidgetFun.h"

#include <climits>
#include <cmath>
#include <cstdlib>

// Deleting a record deletes its whole subtree, so children must be allocated with new.
QYActionInfo::~QYActionInfo()
{
    for (QYActionInfo* child : kChilds)
        delete child;
}

QYActionInfo* QYActionInfo::find(std::string_view name)
{
    if (kName == name)
        return this;
    for (QYActionInfo* child : kChilds) {
        if (QYActionInfo* found = child->find(name))
            return found;
    }
    return nullptr;
}

// Takes ownership of a child, which must not be null. Adding the same record twice, or to two
// parents, would delete it twice.
void QYActionInfo::addChild(QYActionInfo* child)
{
    child->pParent = this;
    kChilds.push_back(child);
}

namespace utility {

namespace {

constexpr std::string_view kKeyForm = "Key";

// A random value between the bounds in steps of 0.1, the larger bound excluded.
float drawRange(float minimum, float maximum)
{
    // Truncated like the float arithmetic it models, but kept within int: a huge range must not
    // turn into an undefined conversion.
    double steps = std::trunc(static_cast<double>((maximum - minimum) * 10.0f));
    // fmin and fmax pass over a NaN operand, so even a NaN step count ends as a finite number
    // here.
    steps = std::fmax(std::fmin(steps, static_cast<double>(INT_MAX)), -static_cast<double>(INT_MAX));
    long n = static_cast<long>(steps);
    // Bounds less than 0.1 apart give the minimum without using up a random number; this also
    // keeps zero out of the modulo below.
    if (n == 0)
        return minimum;
    long r = lrand48();
    // lrand48() is never negative, so "1:2" gives n = 10, a remainder of 0 to 9 and results from
    // 1.0 to 1.9.
    if (n > 0)
        return minimum + static_cast<float>(r % n) / 10.0f;
    // The bounds were written in reverse, so counting starts at the second, smaller one: "2:1"
    // also gives 1.0 to 1.9.
    return maximum + static_cast<float>(r % -n) / 10.0f;
}

} // namespace

RandFloat parseRandFloat(std::string_view text)
{
    RandFloat value;
    value.kText = std::string(text);
    // The number of fields chooses the form. Two fields are checked for the "Key" prefix first, as
    // otherwise a key would be parsed as the bounds of a range.
    std::vector<std::string> fields = split(text, ":");
    if (fields.size() == 1) {
        value.eForm = RandFloat::Form::Value;
        value.fMin = value.fMax = parseFloat(fields[0]);
    } else if (fields.size() == 2 && fields[0] == kKeyForm) {
        value.eForm = RandFloat::Form::Key;
        value.kUserKey = fields[1];
    } else if (fields.size() == 2) {
        value.eForm = RandFloat::Form::Range;
        value.fMin = parseFloat(fields[0]);
        value.fMax = parseFloat(fields[1]);
    } else {
        value.eForm = RandFloat::Form::Invalid;
    }
    return value;
}

RandPos parseRandPos(std::string_view text)
{
    RandPos value;
    value.kText = std::string(text);
    std::vector<std::string> fields = split(text, ":");
    // The axis keeps its default Value form, so getRandFloat() returns the number without drawing.
    auto fixed = [](float number) {
        RandFloat axis;
        axis.fMin = axis.fMax = number;
        return axis;
    };
    auto range = [](float from, float to) {
        RandFloat axis;
        axis.eForm = RandFloat::Form::Range;
        axis.fMin = from;
        axis.fMax = to;
        return axis;
    };
    if (fields.size() == 1) {
        engine::Point point = parsePoint(fields[0]);
        value.eForm = RandPos::Form::Value;
        value.kX = fixed(point.x);
        value.kY = fixed(point.y);
    } else if (fields.size() == 2 && fields[0] == kKeyForm) {
        value.eForm = RandPos::Form::Key;
        value.kUserKey = fields[1];
    } else if (fields.size() == 2) {
        engine::Point first = parsePoint(fields[0]);
        engine::Point second = parsePoint(fields[1]);
        value.eForm = RandPos::Form::Range;
        value.kX = range(first.x, second.x);
        value.kY = range(first.y, second.y);
    } else {
        value.eForm = RandPos::Form::Invalid;
    }
    return value;
}

UserString parseUserString(std::string_view text)
{
    UserString value;
    std::vector<std::string> fields = split(text, ":");
    // Only an exact two-field "Key" form is taken apart; other text keeps its colons, so "a:b"
    // stays "a:b".
    if (fields.size() == 2 && fields[0] == kKeyForm)
        value.kUserKey = fields[1];
    else
        value.kValue = std::string(text);
    return value;
}

float getRandFloat(engine::Node* node, const RandFloat& value)
{
    switch (value.eForm) {
    case RandFloat::Form::Value:
        return value.fMin;
    case RandFloat::Form::Range:
        return drawRange(value.fMin, value.fMax);
    case RandFloat::Form::Key:
        // The user info is read on each call, so a change made after parsing takes effect at the
        // next start.
        return parseFloat(WidgetFun::getWidgetUserInfo(node, value.kUserKey));
    case RandFloat::Form::Invalid:
        break;
    }
    FV_ASSERT_FAILED(value.kText + " RandFloat Error");
    return 0.0f;
}

engine::Point getRandPos(engine::Node* node, const RandPos& value)
{
    switch (value.eForm) {
    case RandPos::Form::Value:
    case RandPos::Form::Range: {
        // x is drawn before y, so a seeded generator gives the same point every run.
        float x = getRandFloat(node, value.kX);
        float y = getRandFloat(node, value.kY);
        return { x, y };
    }
    case RandPos::Form::Key:
        return parsePoint(WidgetFun::getWidgetUserInfo(node, value.kUserKey));
    case RandPos::Form::Invalid:
        break;
    }
    FV_ASSERT_FAILED(value.kText + " RandPos Error");
    return {};
}

std::string getUserString(engine::Node* node, const UserString& value)
{
    if (value.kUserKey.empty())
        return value.kValue;
    return WidgetFun::getWidgetUserInfo(node, value.kUserKey);
}

} // namespace utility
