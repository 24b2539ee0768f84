#include "GameLib/Game/Widget/MoveExTxtTime.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/LabelAtlas.h"
#include "engine/nodes/ui/Text.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

// The decimal of `value` truncated toward zero; values beyond 64 bits stop at its ends.
std::string truncatedDecimal(double value)
{
    if (std::isnan(value))
        return "0";
    constexpr double limit = 9.2e18; // inside the int64 range
    if (value >= limit)
        value = limit;
    if (value <= -limit)
        value = -limit;
    return std::to_string(static_cast<std::int64_t>(value));
}

} // namespace

MoveExTxtTime::MoveExTxtTime(float fDuration, double fFrom, double fTo)
    : ActionInterval(std::fabs(fDuration))
    , m_fFrom(fFrom)
    , m_fTo(fTo)
{
}

MoveExTxtTime* MoveExTxtTime::create(float fDuration, double fFrom, double fTo)
{
    auto* action = new MoveExTxtTime(fDuration, fFrom, fTo);
    action->autorelease();
    return action;
}

MoveExTxtTime* MoveExTxtTime::create(float fSeconds)
{
    return create(fSeconds, fSeconds, 0.0);
}

void MoveExTxtTime::update(float t)
{
    engine::Node* node = target();
    if (!node)
        return;
    double value = m_fFrom + (m_fTo - m_fFrom) * static_cast<double>(t);
    // t carries float rounding (1 s of 10 is 0.1f, a hair above a tenth): a value within that
    // error of a whole number is that number, so a count shows n from the moment it reaches n.
    const double nearest = std::round(value);
    if (std::fabs(value - nearest) <= std::fabs(m_fTo - m_fFrom) * 0x1p-23)
        value = nearest;
    const std::string text = truncatedDecimal(value);
    if (auto* label = dynamic_cast<engine::Label*>(node))
        label->set_string(text);
    else if (auto* uiText = dynamic_cast<engine::ui::Text*>(node))
        uiText->set_string(text);
    else if (auto* atlas = dynamic_cast<engine::LabelAtlas*>(node))
        atlas->set_string(text);
}
