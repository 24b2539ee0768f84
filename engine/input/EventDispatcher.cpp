/*
 * Routes touches, keys and named events to registered listeners, ordered by fixed priority and by
 * the draw order of the running scene. Each dispatch takes an ordered snapshot of raw listener
 * pointers, checks every listener again just before calling it, and stops when the event is
 * stopped. Listeners that accept the start of a touch are remembered with it and receive its later
 * phases. Callbacks may add or remove listeners freely because removal only marks them: while
 * m_busy is above 0 nothing is released, and the outermost dispatch cleans up through compact().
 */
#include "engine/input/EventDispatcher.h"

#include "engine/core/Macros.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"

#include <algorithm>

namespace engine {

namespace {

// Gives each kind its own bit, so one mask can select several kinds: kind value 2 becomes 4.
constexpr int kind_bit(EventListener::Kind kind)
{
    return 1 << static_cast<int>(kind);
}

} // namespace

// State of one touch from Began until Ended or Cancelled. Each is allocated separately, so
// pointers to it and to its Touch stay valid when m_touches grows.
struct EventDispatcher::ActiveTouch {
    Touch touch;
    // One-by-one listeners that returned true from on_touch_began; they alone among that kind get
    // the later phases.
    std::vector<RefPtr<EventListenerTouchOneByOne>> claimers;
    bool swallowed { false }; // a swallowing listener claimed it: all-at-once listeners do not see it
    bool finished { false };  // ended or cancelled; freed once no dispatch uses it
};

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher()
{
    remove_all_listeners();
}

EventDispatcher& EventDispatcher::main()
{
    static EventDispatcher* dispatcher = new EventDispatcher; // lives as long as the process
    return *dispatcher;
}

bool EventDispatcher::register_listener(EventListener* listener)
{
    ENGINE_FAIL_IF(!listener, false, "INPUT: no listener to add");
    // A second registration would put the listener into m_listeners twice and overwrite its place
    // in the order.
    ENGINE_FAIL_IF(listener->m_registered, false, "INPUT: listener is already registered");
    listener->m_registered = true;
    // Serials grow with each registration and break ties between equal priorities in ordered().
    listener->m_serial = m_next_serial++;
    m_listeners.emplace_back(listener);
    return true;
}

bool EventDispatcher::add_listener_with_node(EventListener* listener, Node* node)
{
    ENGINE_FAIL_IF(!node, false, "INPUT: no node for the listener");
    if (!register_listener(listener))
        return false;
    listener->m_node = node;
    // The plain address serves as the key into m_node_listeners; unregister() looks the listener
    // up by it and not through m_node.
    listener->m_node_identity = node;
    listener->m_fixed_priority = 0;
    // A listener added before its node runs starts paused and is not called until
    // resume_listeners_for_node().
    listener->m_paused = !node->is_running();
    m_node_listeners[node].push_back(listener);
    return true;
}

bool EventDispatcher::add_listener_with_fixed_priority(EventListener* listener, int priority)
{
    // ordered() takes priority 0 to mean "find it through the scene tree", and a listener without
    // a node is not found there, so it would never be called.
    ENGINE_FAIL_IF(priority == 0, false, "INPUT: fixed priority 0 is reserved for node listeners");
    if (!register_listener(listener))
        return false;
    listener->m_fixed_priority = priority;
    listener->m_paused = false;
    return true;
}

EventListenerCustom* EventDispatcher::add_custom_listener(std::string_view event_name,
                                                          std::function<void(EventCustom&)> callback, int priority)
{
    auto* listener = EventListenerCustom::create(event_name, std::move(callback));
    // Priority 0 is refused here too, and the caller then gets null.
    if (!add_listener_with_fixed_priority(listener, priority))
        return nullptr;
    return listener;
}

// Only marks the listener and detaches it from its node. m_listeners keeps its reference until
// compact(), so pointers in a running dispatch's snapshot stay valid. A second call does nothing;
// callers follow up with compact().
void EventDispatcher::unregister(EventListener* listener)
{
    if (!listener->m_registered)
        return;
    listener->m_registered = false;
    if (listener->m_node_identity) {
        auto it = m_node_listeners.find(listener->m_node_identity);
        if (it != m_node_listeners.end()) {
            std::erase(it->second, listener);
            // Empty lists are erased so that the map does not keep keys of nodes without
            // listeners.
            if (it->second.empty())
                m_node_listeners.erase(it);
        }
    }
    listener->m_node_identity = nullptr;
    listener->m_node.reset();
    m_needs_compaction = true;
}

void EventDispatcher::remove_listener(EventListener* listener)
{
    if (!listener)
        return;
    unregister(listener);
    compact();
}

void EventDispatcher::remove_listeners_for_node(const Node* node)
{
    auto it = m_node_listeners.find(node);
    if (it == m_node_listeners.end())
        return;
    // Works on a copy because unregister() erases from the original vector and, with the last
    // listener, erases the map entry that holds it.
    std::vector<EventListener*> listeners = it->second;
    for (EventListener* listener : listeners)
        unregister(listener);
    compact();
}

void EventDispatcher::remove_custom_listeners(std::string_view event_name)
{
    // Walking m_listeners directly works because unregister() leaves this vector alone; entries
    // leave it in compact().
    for (auto& listener : m_listeners) {
        if (listener->m_registered && listener->kind() == EventListener::Kind::Custom
            && static_cast<EventListenerCustom&>(*listener).event_name() == event_name)
            unregister(listener.get());
    }
    compact();
}

void EventDispatcher::remove_all_listeners()
{
    for (auto& listener : m_listeners)
        unregister(listener.get());
    // Claims go at once, even in the middle of a dispatch. A loop that is calling claimers works
    // on its own copy, and can_call() rejects the removed ones.
    for (auto& touch : m_touches)
        touch->claimers.clear();
    compact();
}

void EventDispatcher::pause_listeners_for_node(const Node* node)
{
    auto it = m_node_listeners.find(node);
    if (it == m_node_listeners.end())
        return;
    // Takes effect within a running dispatch, since can_call() reads the flag before each call.
    // Touches already claimed stay claimed, so after a resume the listener gets their remaining
    // phases.
    for (EventListener* listener : it->second)
        listener->m_paused = true;
}

void EventDispatcher::resume_listeners_for_node(const Node* node)
{
    auto it = m_node_listeners.find(node);
    if (it == m_node_listeners.end())
        return;
    for (EventListener* listener : it->second)
        listener->m_paused = false;
}

void EventDispatcher::compact()
{
    // During a dispatch this returns with m_needs_compaction still set, and the dispatch calls it
    // again when it ends.
    if (m_busy > 0 || !m_needs_compaction)
        return;
    std::erase_if(m_touches, [](const auto& touch) { return touch->finished; });
    m_needs_compaction = false;
    // Claims hold references too: drop those of removed listeners first.
    for (auto& touch : m_touches)
        std::erase_if(touch->claimers, [](const auto& listener) { return !listener->is_registered(); });
    // Releasing a listener may destroy what its callbacks captured (nodes that remove their own
    // listeners): take the dead ones out first, release them once the list is consistent.
    std::vector<RefPtr<EventListener>> dropped;
    // Moving from a RefPtr leaves null behind, which is what the erase below looks for.
    for (auto& listener : m_listeners) {
        if (!listener->is_registered())
            dropped.push_back(std::move(listener));
    }
    std::erase_if(m_listeners, [](const auto& listener) { return !listener; });
    // Destructors run by the clear may remove further listeners. With m_busy raised, their nested
    // compact() returns at once and leaves the flag set; the call at the end then handles them,
    // repeating until a round sets no flag.
    ++m_busy;
    dropped.clear();
    --m_busy;
    compact();
}

std::size_t EventDispatcher::listener_count() const
{
    return static_cast<std::size_t>(std::count_if(m_listeners.begin(), m_listeners.end(),
                                                  [](const auto& listener) { return listener->is_registered(); }));
}

std::size_t EventDispatcher::touches_down() const
{
    return static_cast<std::size_t>(
        std::count_if(m_touches.begin(), m_touches.end(), [](const auto& touch) { return !touch->finished; }));
}

bool EventDispatcher::can_call(const EventListener* listener) const
{
    // Asked right before each call and not when the snapshot is made, because an earlier callback
    // may have removed, disabled or paused this listener.
    return listener->is_registered() && listener->is_enabled() && !listener->is_paused();
}

void EventDispatcher::collect_from_tree(Node* node, int kind_mask, bool visible_only, std::vector<EventListener*>& out) const
{
    // Leaves out the whole subtree, so children of a hidden node get nothing either, whatever
    // their own visibility.
    if (visible_only && !node->is_visible())
        return;
    const auto& children = node->sorted_children();
    std::size_t i = 0;
    // Collects in draw order: children with negative z, then the node, then the other children.
    // For a node N with children A at z -1 and B at z 0 the order is A, N, B; ordered() reverses
    // it to B, N, A, so what is drawn on top is asked first.
    for (; i < children.size() && children[i]->local_z_order() < 0; ++i)
        collect_from_tree(children[i], kind_mask, visible_only, out);
    // Draw order is reversed at the end; push this node's listeners reversed so that they come
    // out in registration order.
    auto it = m_node_listeners.find(node);
    if (it != m_node_listeners.end()) {
        for (auto listener = it->second.rbegin(); listener != it->second.rend(); ++listener) {
            if (kind_mask & kind_bit((*listener)->kind()))
                out.push_back(*listener);
        }
    }
    for (; i < children.size(); ++i)
        collect_from_tree(children[i], kind_mask, visible_only, out);
}

// Call order is negative priorities ascending, then node listeners from the top of the scene down,
// then positive priorities ascending: -2, -1, nodes, 1, 5. The pointers are borrowed, so callers
// that run callbacks must hold m_busy up while they use them.
std::vector<EventListener*> EventDispatcher::ordered(int kind_mask, bool visible_only) const
{
    std::vector<EventListener*> below;
    std::vector<EventListener*> above;
    bool any_node_listener = false;
    for (const auto& listener : m_listeners) {
        if (!listener->is_registered() || !(kind_mask & kind_bit(listener->kind())))
            continue;
        if (listener->fixed_priority() < 0)
            below.push_back(listener.get());
        else if (listener->fixed_priority() > 0)
            above.push_back(listener.get());
        else
            any_node_listener = true;
    }
    auto by_priority = [](const EventListener* a, const EventListener* b) {
        if (a->fixed_priority() != b->fixed_priority())
            return a->fixed_priority() < b->fixed_priority();
        // std::sort does not keep the order of equal elements; the serial makes equal priorities
        // run in registration order.
        return a->m_serial < b->m_serial;
    };
    std::sort(below.begin(), below.end(), by_priority);
    std::sort(above.begin(), above.end(), by_priority);

    std::vector<EventListener*> result = std::move(below);
    // Spares the walk through the tree when no node listener of the wanted kinds exists. Without a
    // running scene, node listeners are left out.
    if (any_node_listener) {
        if (Scene* scene = Director::main().running_scene()) {
            std::vector<EventListener*> graph;
            collect_from_tree(scene, kind_mask, visible_only, graph);
            result.insert(result.end(), graph.rbegin(), graph.rend());
        }
    }
    result.insert(result.end(), above.begin(), above.end());
    return result;
}

void EventDispatcher::dispatch_touches(EventTouch::Phase phase, const std::vector<TouchPoint>& points)
{
    if (!m_enabled || points.empty())
        return;
    std::vector<ActiveTouch*> touches;
    if (phase == EventTouch::Phase::Began) {
        for (const TouchPoint& point : points) {
            auto same_id = std::find_if(m_touches.begin(), m_touches.end(), [&](const auto& touch) {
                return !touch->finished && touch->touch.id() == point.id;
            });
            if (same_id != m_touches.end()) {
                // The end of the old touch was lost (window focus, driver): finish it first.
                std::vector<ActiveTouch*> stale { same_id->get() };
                dispatch_touch_phase(EventTouch::Phase::Cancelled, stale);
            }
            m_touches.push_back(std::make_unique<ActiveTouch>(ActiveTouch { Touch(point.id, point.location), {}, false, false }));
            touches.push_back(m_touches.back().get());
        }
    } else {
        for (const TouchPoint& point : points) {
            auto it = std::find_if(m_touches.begin(), m_touches.end(), [&](const auto& touch) {
                return !touch->finished && touch->touch.id() == point.id;
            });
            // Points with no matching live touch are ignored, for example when the touch was
            // cancelled earlier or began while dispatching was disabled.
            if (it == m_touches.end())
                continue;
            (*it)->touch.move_to(point.location);
            touches.push_back(it->get());
        }
    }
    if (!touches.empty())
        dispatch_touch_phase(phase, touches);
}

// Does not look at m_enabled, so touches that are down can still be cancelled after dispatching
// was switched off.
void EventDispatcher::cancel_all_touches()
{
    if (m_touches.empty())
        return;
    std::vector<ActiveTouch*> touches;
    for (auto& touch : m_touches) {
        if (!touch->finished)
            touches.push_back(touch.get());
    }
    if (!touches.empty())
        dispatch_touch_phase(EventTouch::Phase::Cancelled, touches);
}

void EventDispatcher::dispatch_touch_phase(EventTouch::Phase phase, std::vector<ActiveTouch*>& touches)
{
    using Phase = EventTouch::Phase;
    // Keeps listeners and touch records in memory until the matching decrement, however callbacks
    // change the registrations.
    ++m_busy;
    std::vector<Touch*> plain;
    for (ActiveTouch* active : touches)
        plain.push_back(&active->touch);
    EventTouch event(phase, plain);

    if (phase == Phase::Began) {
        // Built once for all touches of the batch: a listener added by a callback here is first
        // asked about a later touch.
        std::vector<EventListener*> order = ordered(kind_bit(EventListener::Kind::TouchOneByOne), true);
        for (ActiveTouch* active : touches) {
            // Stopping the event for one touch must not keep the next touch of the batch from its
            // listeners.
            event.reset_propagation();
            for (EventListener* base : order) {
                if (!can_call(base))
                    continue;
                auto* listener = static_cast<EventListenerTouchOneByOne*>(base);
                if (!listener->on_touch_began)
                    continue;
                RefPtr<EventListenerTouchOneByOne> keep_listener(listener);
                // The callback may drop the last other reference to the node, which is still the
                // event's current target.
                RefPtr<Node> keep_node(listener->node());
                event.set_current_target(listener->node());
                bool claimed = listener->on_touch_began(active->touch, event);
                // A listener that removed itself inside the callback gets no claim, even if it
                // returned true.
                if (claimed && listener->is_registered()) {
                    active->claimers.emplace_back(listener);
                    // Without swallowing, the search goes on, so a touch can have several
                    // claimers. If A claims and B then claims and swallows, both follow the touch,
                    // and listeners after B are not asked.
                    if (listener->is_swallow_touches()) {
                        active->swallowed = true;
                        break;
                    }
                }
                // Stopping without swallowing ends only the one-by-one round; all-at-once
                // listeners still get the touch.
                if (event.is_stopped())
                    break;
            }
        }
    } else {
        for (ActiveTouch* active : touches) {
            event.reset_propagation();
            // A copy: a claimer may remove itself (and so its claim) while being called.
            auto claimers = active->claimers;
            for (auto& listener : claimers) {
                // Skipping does not remove the claim: a listener that is disabled for a while gets
                // later phases again once enabled.
                if (!can_call(listener.get()))
                    continue;
                RefPtr<Node> keep_node(listener->node());
                event.set_current_target(listener->node());
                auto& callback = phase == Phase::Moved   ? listener->on_touch_moved
                                 : phase == Phase::Ended ? listener->on_touch_ended
                                                         : listener->on_touch_cancelled;
                if (callback)
                    callback(active->touch, event);
                if (event.is_stopped())
                    break;
            }
        }
    }

    // All-at-once listeners: every touch no swallowing claimer took.
    std::vector<Touch*> open;
    // The swallowed mark lasts for the whole touch, so all-at-once listeners also miss its moves
    // and its end, even if the claimer has been removed since.
    for (ActiveTouch* active : touches) {
        if (!active->swallowed)
            open.push_back(&active->touch);
    }
    if (!open.empty()) {
        EventTouch all_event(phase, open);
        // Visibility counts only for Began. Later phases also reach listeners whose node was
        // hidden during the touch, so they can finish what they started.
        for (EventListener* base : ordered(kind_bit(EventListener::Kind::TouchAllAtOnce), phase == Phase::Began)) {
            if (!can_call(base))
                continue;
            auto* listener = static_cast<EventListenerTouchAllAtOnce*>(base);
            auto& callback = phase == Phase::Began   ? listener->on_touches_began
                             : phase == Phase::Moved ? listener->on_touches_moved
                             : phase == Phase::Ended ? listener->on_touches_ended
                                                     : listener->on_touches_cancelled;
            if (!callback)
                continue;
            RefPtr<EventListenerTouchAllAtOnce> keep_listener(listener);
            RefPtr<Node> keep_node(listener->node());
            all_event.set_current_target(listener->node());
            callback(open, all_event);
            // Here a stop covers all touches of the batch, since they are delivered in one call.
            if (all_event.is_stopped())
                break;
        }
    }

    if (phase == Phase::Ended || phase == Phase::Cancelled) {
        for (ActiveTouch* active : touches) {
            // From here on the id counts as free, so a new Began with it makes a new record while
            // this one awaits compact().
            active->finished = true;
            active->claimers.clear();
        }
        m_needs_compaction = true;
    }
    // Must come before compact(), which does nothing while the counter is above 0.
    --m_busy;
    compact();
}

void EventDispatcher::dispatch_key(KeyCode key, EventKeyboard::Action action)
{
    if (!m_enabled)
        return;
    ++m_busy;
    EventKeyboard event(key, action);
    // Keys have no position on screen, so listeners on hidden nodes are included.
    for (EventListener* base : ordered(kind_bit(EventListener::Kind::Keyboard), false)) {
        if (!can_call(base))
            continue;
        auto* listener = static_cast<EventListenerKeyboard*>(base);
        auto& callback = action == EventKeyboard::Action::Pressed ? listener->on_key_pressed : listener->on_key_released;
        if (!callback)
            continue;
        RefPtr<EventListenerKeyboard> keep_listener(listener);
        RefPtr<Node> keep_node(listener->node());
        event.set_current_target(listener->node());
        callback(key, event);
        if (event.is_stopped())
            break;
    }
    --m_busy;
    compact();
}

void EventDispatcher::dispatch_custom_event(std::string_view event_name, void* user_data)
{
    if (!m_enabled)
        return;
    // A callback may dispatch another event; because this is a counter, the inner dispatch leaves
    // the cleanup to the outer one.
    ++m_busy;
    EventCustom event(event_name, user_data);
    for (EventListener* base : ordered(kind_bit(EventListener::Kind::Custom), false)) {
        if (!can_call(base))
            continue;
        auto* listener = static_cast<EventListenerCustom*>(base);
        // The name is compared on every pass, so the text behind event_name must stay valid until
        // the last callback returns.
        if (listener->event_name() != event_name || !listener->on_event)
            continue;
        RefPtr<EventListenerCustom> keep_listener(listener);
        RefPtr<Node> keep_node(listener->node());
        event.set_current_target(listener->node());
        listener->on_event(event);
        if (event.is_stopped())
            break;
    }
    --m_busy;
    compact();
}

} // namespace engine
