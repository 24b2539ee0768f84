#pragma once
// The root of a tree the director can run. Fills the window: its content size is the director's
// window size when it is created, its position is its bottom-left corner.

#include "engine/nodes/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

} // namespace engine
