#pragma once
// ButtonEx: the module's push button. Its pressed look can be its normal image tinted
// (setPressColor) or its normal image zoomed by the engine's pressed action (setActionPress).

#include "engine/core/Geometry.h"
#include "engine/nodes/ui/Button.h"

#include <string>

class ButtonEx : public engine::ui::Button {
public:
    // Where the image names are looked up; only image files are used by this client.
    enum class TextureResType { LOCAL = 0, PLIST = 1 };

    static ButtonEx* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "",
                            TextureResType resType = TextureResType::LOCAL);

    // The pressed image becomes the normal image, tinted with `colour`.
    void setPressColor(const engine::Color3B& colour);
    // The pressed image becomes the normal image; the pressed zoom is switched on or off.
    void setActionPress(bool bActionPress);
};
