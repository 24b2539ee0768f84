/*
 * Sets up a window-sized root node; the size is read once in init, so later window changes need
 * their own update.
 */
#include "engine/nodes/Scene.h"

#include "engine/nodes/Director.h"

namespace engine {

Scene* Scene::create()
{
    return create_node<Scene>();
}

bool Scene::init()
{
    if (!Node::init())
        return false;
    set_ignore_anchor_point_for_position(true);
    set_anchor_point({ 0.5f, 0.5f });
    set_content_size(Director::main().window_size());
    return true;
}

} // namespace engine
