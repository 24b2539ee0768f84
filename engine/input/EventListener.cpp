/*
 * Creates the concrete listeners and resolves the weak link to a bound node. Each factory returns
 * an autoreleased object, so a caller must register or retain it before the pool drains.
 */
#include "engine/input/EventListener.h"

#include "engine/nodes/Node.h"

namespace engine {

Node* EventListener::node() const
{
    return m_node.get();
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create()
{
    auto* listener = new EventListenerTouchOneByOne;
    listener->autorelease();
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create()
{
    auto* listener = new EventListenerTouchAllAtOnce;
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create()
{
    auto* listener = new EventListenerKeyboard;
    listener->autorelease();
    return listener;
}

EventListenerCustom* EventListenerCustom::create(std::string_view event_name, std::function<void(EventCustom&)> callback)
{
    // The name is copied into the listener, so the caller's view need not outlive this call.
    auto* listener = new EventListenerCustom(event_name);
    listener->on_event = std::move(callback);
    listener->autorelease();
    return listener;
}

} // namespace engine
