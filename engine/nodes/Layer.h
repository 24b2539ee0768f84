#pragma once
// A full-window node that can receive touches and keys through its virtual handlers.
//
// Geometry as a scene: content size = the director's window size at creation, position = its
// bottom-left corner (the anchor is ignored for position).
//
// Input is off until enabled. The layer's listeners are bound to the layer (scene-graph
// priority: topmost first by draw order, paused while the layer is outside the running tree).
// All-at-once mode (the default) hands every touch to the on_touches_* handlers without
// claiming; one-by-one mode calls on_touch_began per touch and follows only the touches it
// claimed (returned true for), swallowing them when swallowing is on.

#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Node.h"

#include <vector>

namespace engine {

class Layer : public Node {
public:
    enum class TouchMode { AllAtOnce, OneByOne };

    static Layer* create();
    bool init() override;

    bool is_touch_enabled() const;
    void set_touch_enabled(bool enabled);
    TouchMode touch_mode() const { return m_touch_mode; }
    void set_touch_mode(TouchMode mode);
    // One-by-one mode only: a claimed touch goes to no listener below this layer.
    bool is_swallows_touches() const { return m_swallows_touches; }
    void set_swallows_touches(bool swallows);

    bool is_keyboard_enabled() const;
    void set_keyboard_enabled(bool enabled);

    // One-by-one handlers. The default began claims nothing.
    virtual bool on_touch_began(Touch& touch, Event& event);
    virtual void on_touch_moved(Touch& touch, Event& event);
    virtual void on_touch_ended(Touch& touch, Event& event);
    virtual void on_touch_cancelled(Touch& touch, Event& event);

    // All-at-once handlers.
    virtual void on_touches_began(const std::vector<Touch*>& touches, Event& event);
    virtual void on_touches_moved(const std::vector<Touch*>& touches, Event& event);
    virtual void on_touches_ended(const std::vector<Touch*>& touches, Event& event);
    virtual void on_touches_cancelled(const std::vector<Touch*>& touches, Event& event);

    virtual void on_key_pressed(KeyCode key, Event& event);
    virtual void on_key_released(KeyCode key, Event& event);

protected:
    ~Layer() override = default;

private:
    void install_touch_listener();
    void remove_touch_listener();

    TouchMode m_touch_mode { TouchMode::AllAtOnce };
    bool m_swallows_touches { false };
    RefPtr<EventListener> m_touch_listener;
    RefPtr<EventListener> m_keyboard_listener;
};

} // namespace engine
