/*
 * Builds a nine-slice sprite from an image file, giving null if the load fails.
 */
#include "GameLib/Game/Widget/Scale9SpriteEx.h"

Scale9SpriteEx* Scale9SpriteEx::create(const std::string& file)
{
    Scale9SpriteEx* sprite = engine::create_node<Scale9SpriteEx>();
    if (!sprite || !sprite->init_with_file(file))
        return nullptr; // autoreleased: the pool frees it
    return sprite;
}
