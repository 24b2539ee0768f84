#pragma once
// A finger on a widget, for the host's demonstrations: a touch that begins and ends at the
// widget's centre, through the same input dispatch the window's mouse feeds.

#include "engine/nodes/Forward.h"

#include <string>

namespace host {

// Touches the centre of `widget`; false (nothing touched) when it is null or not shown.
bool touch_widget(engine::Node* widget);
// The widget found by its name path below `root` (WidgetFun's search).
bool touch_widget(engine::Node* root, const std::string& path);

} // namespace host
