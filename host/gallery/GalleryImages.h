#pragma once
// The gallery's images, drawn in code and registered with the texture cache under
// "gallery/<name>.png" keys, so the gallery runs without any resource file.

#include "engine/core/Geometry.h"

#include <string>

namespace gallery {

// Registers every image (once per texture cache content; calling again replaces them).
void register_images();

// Key names of the images.
namespace images {
inline const std::string card = "gallery/card.png";
inline const std::string button_normal = "gallery/button_normal.png";
inline const std::string button_pressed = "gallery/button_pressed.png";
inline const std::string check_background = "gallery/check_background.png";
inline const std::string check_cross = "gallery/check_cross.png";
inline const std::string panel = "gallery/panel.png";
inline const std::string field = "gallery/field.png";
inline const std::string digits = "gallery/digits.png"; // '0'..'9', cells of digit_cell
inline const std::string bar = "gallery/bar.png";
inline const std::string disc = "gallery/disc.png";
inline const std::string streak = "gallery/streak.png";
inline const std::string menu_normal = "gallery/menu_normal.png";
inline const std::string menu_selected = "gallery/menu_selected.png";

} // namespace images

inline constexpr engine::Size digit_cell { 24, 36 };

} // namespace gallery
