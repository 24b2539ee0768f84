#pragma once
// Scale9SpriteEx: the engine's nine-slice sprite under a name of the module's own.

#include "engine/nodes/ui/Scale9Sprite.h"

#include <string>

class Scale9SpriteEx : public engine::ui::Scale9Sprite {
public:
    // Null when the image cannot be loaded.
    static Scale9SpriteEx* create(const std::string& file);
};
