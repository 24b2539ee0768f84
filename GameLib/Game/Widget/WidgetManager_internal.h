#pragma once
// Helpers shared by the parts of the widget manager (creation, properties, buttons, actions).

#include "engine/core/Geometry.h"
#include "engine/nodes/Forward.h"

#include <cstdint>
#include <string>

namespace engine::ui {
class Widget;
}

namespace widget_detail {

// Sends the widget's touch events to WidgetManager::ButtonReleaseEx.
void wireButtonEvents(engine::ui::Widget* pWidget);

// 0..255 from a fraction of 255 or from a plain value, truncated and kept within the byte
// (a converted float outside it would be undefined).
std::uint8_t opacityFromFraction(float fFraction);
std::uint8_t opacityFromValue(float fValue);

} // namespace widget_detail
