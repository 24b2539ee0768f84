#pragma once
// The marquee of scrolling announcements.
//
// runPaoMaDeng finds the label and its frame by widget name below `root` (WidgetFun's name
// search), sets the text and slides it up into the frame: a text narrower than the frame stays
// 6 s; a text at least as wide (W <= w) stays 3 s, scrolls its end into view in 2 s and stays
// 3 s more. Then it slides up out of the frame, hides 0.2 s later and runs `finalAction` (the
// caller chains the next message there; null: nothing). Positions are the label's, in the
// frame's coordinates: it starts at (0, -H).
//
// Built into its own library (kqmj_marquee), since it needs the widget library, which in turn
// uses the rest of utility.

#include "engine/nodes/Forward.h"

#include <string>

namespace utility {

void runPaoMaDeng(engine::Node* root, const std::string& labelName, const std::string& frameName,
                  const std::string& text, engine::FiniteTimeAction* finalAction);

} // namespace utility
