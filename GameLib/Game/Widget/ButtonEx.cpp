/*
 * Builds a button from image files and reuses its normal image for the pressed look, so that look
 * needs no picture of its own.
 */
#include "GameLib/Game/Widget/ButtonEx.h"

#include "engine/nodes/ui/Scale9Sprite.h"

ButtonEx* ButtonEx::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                           TextureResType)
{
    ButtonEx* button = engine::create_node<ButtonEx>();
    if (button)
        button->load_textures(normal, pressed, disabled);
    return button;
}

void ButtonEx::setPressColor(const engine::Color3B& colour)
{
    load_texture_pressed(normal_file());
    renderer_clicked()->set_color(colour);
}

// The pressed image is replaced even when the zoom is switched off.
void ButtonEx::setActionPress(bool bActionPress)
{
    load_texture_pressed(normal_file());
    set_pressed_action_enabled(bActionPress);
}
