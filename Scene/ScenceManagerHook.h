#pragma once
// What the root layer needs of the scene manager, and how the scene manager gets made.
//
// The lobby's KQScenceManager plugs itself in with setFactory() (an adapter object that owns
// nothing the manager does not). Until something is plugged in, create() makes a placeholder
// with an empty root node whose back key only logs, so start-up runs the same whatever is
// linked. The object create() returns lives for the process; destroy() exists for tests.

#include "engine/nodes/Forward.h"

#include <functional>

class KQScenceManagerHook {
public:
    using Factory = std::function<KQScenceManagerHook*(engine::Node* pParent)>;

    virtual ~KQScenceManagerHook() = default;

    // The node every lobby screen and the game table hang under (a child of the root layer).
    virtual engine::Node* getRootNode() = 0;
    // The back-key decision (offer the key to the game and the panels, else ask to quit).
    virtual void BackKey() = 0;

    // Replaces how the scene manager is made (null: the placeholder).
    static void setFactory(Factory kFactory);
    // Makes the scene manager under pParent, once; later calls return the existing one.
    static KQScenceManagerHook* create(engine::Node* pParent);
    // The scene manager, or null before the first frame made it.
    static KQScenceManagerHook* pInstance();
    // Destroys it (tests start each case without one).
    static void destroy();
};
