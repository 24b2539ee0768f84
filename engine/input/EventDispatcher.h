#pragma once
// Hands touch, key and custom events to listeners.
//
// Order of every dispatch: fixed-priority listeners below 0 (lowest first), then listeners bound
// to nodes of the running scene, topmost first (the reverse of draw order; listeners of one node
// in registration order), then fixed-priority listeners above 0. Paused and disabled listeners are
// skipped. A listener that stops the event's propagation ends the dispatch.
//
// Touches: a began touch goes only to node listeners whose node is visible (with its ancestors):
// what cannot be seen cannot be touched. Moved, ended and cancelled go to the one-by-one
// listeners that claimed the touch and to the all-at-once listeners unless a swallowing claimer
// took it. Keys and custom events go to every listener of their kind, visible or not.
//
// Re-entrancy: listeners may add and remove listeners (their own included), remove or destroy
// their nodes and dispatch other events. A listener added during a dispatch first hears the next
// one; a listener removed during a dispatch is not called again. Listener and node stay alive
// while their callback runs.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/input/Event.h"
#include "engine/nodes/Forward.h"

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

// A touch location handed to dispatch_touches: `id` distinguishes fingers, `location` is in window
// points (origin bottom-left, y up).
struct TouchPoint {
    int id { 0 };
    Vec2 location;
};

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    static EventDispatcher& main();

    // Binds `listener` to `node` (scene-graph priority). Paused until the node runs.
    bool add_listener_with_node(EventListener* listener, Node* node);
    // `priority` must not be 0 (that is the scene-graph level).
    bool add_listener_with_fixed_priority(EventListener* listener, int priority);
    // A custom listener with a fixed priority; returns it (owned by the dispatcher).
    EventListenerCustom* add_custom_listener(std::string_view event_name, std::function<void(EventCustom&)> callback,
                                             int priority = 1);

    void remove_listener(EventListener* listener);
    void remove_listeners_for_node(const Node* node);
    void remove_custom_listeners(std::string_view event_name);
    void remove_all_listeners();

    void pause_listeners_for_node(const Node* node);
    void resume_listeners_for_node(const Node* node);

    // Touch input. A began for an id that is still down cancels the old touch first; moved,
    // ended and cancelled for an unknown id are ignored.
    void dispatch_touches(EventTouch::Phase phase, const std::vector<TouchPoint>& points);
    void dispatch_touch(EventTouch::Phase phase, int id, Vec2 location) { dispatch_touches(phase, { TouchPoint { id, location } }); }
    // Cancels every touch that is down (scene change, focus loss).
    void cancel_all_touches();
    std::size_t touches_down() const;

    void dispatch_key(KeyCode key, EventKeyboard::Action action);
    void dispatch_custom_event(std::string_view event_name, void* user_data = nullptr);

    // While disabled, nothing is dispatched.
    bool is_enabled() const { return m_enabled; }
    void set_enabled(bool enabled) { m_enabled = enabled; }

    // Registered listeners (for tests and statistics).
    std::size_t listener_count() const;

private:
    struct ActiveTouch;

    bool register_listener(EventListener* listener);
    void unregister(EventListener* listener);
    void compact();
    // Registered listeners of `kind` in dispatch order. `visible_only`: node listeners need a
    // node that is visible with all its ancestors.
    std::vector<EventListener*> ordered(int kind_mask, bool visible_only) const;
    void collect_from_tree(Node* node, int kind_mask, bool visible_only, std::vector<EventListener*>& out) const;
    bool can_call(const EventListener* listener) const;
    void dispatch_touch_phase(EventTouch::Phase phase, std::vector<ActiveTouch*>& touches);

    std::vector<RefPtr<EventListener>> m_listeners; // registration order; removed ones until compaction
    std::unordered_map<const Node*, std::vector<EventListener*>> m_node_listeners;
    std::vector<std::unique_ptr<ActiveTouch>> m_touches;
    unsigned long long m_next_serial { 1 };
    int m_busy { 0 };
    bool m_needs_compaction { false };
    bool m_enabled { true };
};

} // namespace engine
