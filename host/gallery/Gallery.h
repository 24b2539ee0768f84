#pragma once
// The living gallery: one 1280 x 720 scene that shows every node kind of the engine and a few
// actions, with widgets that react (a press counter, a check box, an edit box, a scrolling list,
// a menu). The desktop host shows it as its first scene until the module's start-up takes over;
// the rendered-screen tests capture it.
//
// Nodes that tests look for carry names (see the constants below).

#include "engine/nodes/Forward.h"

#include <string_view>

namespace gallery {

// Builds the scene (autoreleased, like every create()). Registers the gallery's images.
engine::Scene* create_scene();

// Names of the nodes the gallery's tests and logs refer to.
inline constexpr std::string_view press_button = "press_button";
inline constexpr std::string_view press_count = "press_count";
inline constexpr std::string_view check_box = "check_box";
inline constexpr std::string_view check_state = "check_state";
inline constexpr std::string_view edit_box = "edit_box";
inline constexpr std::string_view list = "list";
inline constexpr std::string_view menu_item = "menu_item";
inline constexpr std::string_view counter = "counter";
inline constexpr std::string_view progress_bar = "progress_bar";
inline constexpr std::string_view background = "background";

// Finds a node of that name anywhere below `root` (depth first, children in order).
engine::Node* find(engine::Node* root, std::string_view name);

} // namespace gallery
