#pragma once
// Listeners: callbacks the event dispatcher calls.
//
// A listener is registered either with a node (scene-graph priority: it follows the node's draw
// order, topmost first; paused while the node is outside the running tree; removed when the node
// is destroyed) or with a fixed priority (lower first; negative ones before every scene-graph
// listener, positive ones after). Unset callbacks are skipped.
//
// Ownership: listeners come from create() (autoreleased); the dispatcher retains a registered
// listener until it is removed. The node link is weak. A listener object is registered once.

#include "engine/core/Ref.h"
#include "engine/input/Event.h"
#include "engine/nodes/Forward.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class EventListener : public Ref {
public:
    enum class Kind { TouchOneByOne, TouchAllAtOnce, Keyboard, Custom };

    Kind kind() const { return m_kind; }
    // A disabled listener is skipped (it keeps its place).
    bool is_enabled() const { return m_enabled; }
    void set_enabled(bool enabled) { m_enabled = enabled; }
    bool is_registered() const { return m_registered; }

    // Dispatcher state (read by tests and kinds; set by the dispatcher only).
    // The node the listener is bound to; null for fixed-priority listeners or once the node died.
    Node* node() const;
    int fixed_priority() const { return m_fixed_priority; }
    bool is_paused() const { return m_paused; }

protected:
    explicit EventListener(Kind kind) : m_kind(kind) {}

private:
    friend class EventDispatcher;

    Kind m_kind;
    bool m_enabled { true };
    bool m_registered { false };
    bool m_paused { false };
    WeakPtr<Node> m_node;
    const Node* m_node_identity { nullptr }; // for removal while the node is being destroyed
    int m_fixed_priority { 0 };
    unsigned long long m_serial { 0 }; // registration order among equals
};

// One touch at a time: began claims the touch by returning true; moved, ended and cancelled of a
// claimed touch go to the claimers only. With swallowing on, a claimed touch goes to no listener
// after this one.
class EventListenerTouchOneByOne final : public EventListener {
public:
    static EventListenerTouchOneByOne* create();

    std::function<bool(Touch&, Event&)> on_touch_began;
    std::function<void(Touch&, Event&)> on_touch_moved;
    std::function<void(Touch&, Event&)> on_touch_ended;
    std::function<void(Touch&, Event&)> on_touch_cancelled;

    bool is_swallow_touches() const { return m_swallow; }
    void set_swallow_touches(bool swallow) { m_swallow = swallow; }

private:
    EventListenerTouchOneByOne() : EventListener(Kind::TouchOneByOne) {}
    bool m_swallow { false };
};

// Every touch of every phase that no one-by-one listener swallowed, in one call per dispatch.
class EventListenerTouchAllAtOnce final : public EventListener {
public:
    using Callback = std::function<void(const std::vector<Touch*>&, Event&)>;
    static EventListenerTouchAllAtOnce* create();

    Callback on_touches_began;
    Callback on_touches_moved;
    Callback on_touches_ended;
    Callback on_touches_cancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Kind::TouchAllAtOnce) {}
};

class EventListenerKeyboard final : public EventListener {
public:
    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event&)> on_key_pressed;
    std::function<void(KeyCode, Event&)> on_key_released;

private:
    EventListenerKeyboard() : EventListener(Kind::Keyboard) {}
};

// Custom events by name ("event_renderer_recreated", ...).
class EventListenerCustom final : public EventListener {
public:
    static EventListenerCustom* create(std::string_view event_name, std::function<void(EventCustom&)> callback);

    const std::string& event_name() const { return m_event_name; }
    std::function<void(EventCustom&)> on_event;

private:
    explicit EventListenerCustom(std::string_view event_name) : EventListener(Kind::Custom), m_event_name(event_name) {}
    std::string m_event_name;
};

} // namespace engine
