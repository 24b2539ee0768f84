/*
 * Gives a window-sized node optional touch and keyboard input. Enabling input creates a listener
 * whose callbacks forward to the layer's own handlers and registers it with the dispatcher, bound
 * to this node; disabling unregisters and drops it. Touch mode and swallowing are stored in the
 * layer, so they can be set before touch is enabled and carry over when the listener is rebuilt.
 */
#include "engine/nodes/Layer.h"

#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Director.h"

namespace engine {

Layer* Layer::create()
{
    return create_node<Layer>();
}

bool Layer::init()
{
    if (!Node::init())
        return false;
    set_ignore_anchor_point_for_position(true);
    set_anchor_point({ 0.5f, 0.5f });
    // Read once: Director::set_window_size() only stores its value, so a later change does not
    // resize this layer.
    set_content_size(Director::main().window_size());
    return true;
}

bool Layer::is_touch_enabled() const
{
    // Holding a listener is not enough. One that the dispatcher has dropped counts as disabled, so
    // set_touch_enabled(true) installs a fresh one.
    return m_touch_listener && m_touch_listener->is_registered();
}

bool Layer::is_keyboard_enabled() const
{
    return m_keyboard_listener && m_keyboard_listener->is_registered();
}

void Layer::set_touch_enabled(bool enabled)
{
    if (enabled == is_touch_enabled())
        return;
    if (enabled)
        install_touch_listener();
    else
        remove_touch_listener();
}

void Layer::set_touch_mode(TouchMode mode)
{
    if (mode == m_touch_mode)
        return;
    m_touch_mode = mode;
    // The two modes need different listener types, so an active listener is replaced rather than
    // changed. While touch is off, the stored mode waits for the next install.
    if (is_touch_enabled()) {
        remove_touch_listener();
        install_touch_listener();
    }
}

void Layer::set_swallows_touches(bool swallows)
{
    m_swallows_touches = swallows;
    // The kind test makes the downcast valid, since m_touch_listener may hold either type. In the
    // all-at-once mode the flag is only stored, and reaches the next one-by-one listener on
    // install.
    if (m_touch_listener && m_touch_listener->kind() == EventListener::Kind::TouchOneByOne)
        static_cast<EventListenerTouchOneByOne&>(*m_touch_listener).set_swallow_touches(swallows);
}

void Layer::install_touch_listener()
{
    // The callbacks capture `this` only: the listener is bound to this layer and removed with it,
    // and the dispatcher keeps the layer alive while a callback runs.
    if (m_touch_mode == TouchMode::OneByOne) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->set_swallow_touches(m_swallows_touches);
        listener->on_touch_began = [this](Touch& touch, Event& event) { return on_touch_began(touch, event); };
        listener->on_touch_moved = [this](Touch& touch, Event& event) { on_touch_moved(touch, event); };
        listener->on_touch_ended = [this](Touch& touch, Event& event) { on_touch_ended(touch, event); };
        listener->on_touch_cancelled = [this](Touch& touch, Event& event) { on_touch_cancelled(touch, event); };
        // The member takes its reference before registration, and is_touch_enabled() and
        // remove_touch_listener() later find the listener through it.
        m_touch_listener = listener;
    } else {
        auto* listener = EventListenerTouchAllAtOnce::create();
        listener->on_touches_began = [this](const std::vector<Touch*>& touches, Event& event) { on_touches_began(touches, event); };
        listener->on_touches_moved = [this](const std::vector<Touch*>& touches, Event& event) { on_touches_moved(touches, event); };
        listener->on_touches_ended = [this](const std::vector<Touch*>& touches, Event& event) { on_touches_ended(touches, event); };
        listener->on_touches_cancelled = [this](const std::vector<Touch*>& touches, Event& event) {
            on_touches_cancelled(touches, event);
        };
        m_touch_listener = listener;
    }
    EventDispatcher::main().add_listener_with_node(m_touch_listener.get(), this);
}

void Layer::remove_touch_listener()
{
    // Unregister first, while the member still holds a reference; clearing it earlier would lose
    // the pointer the dispatcher needs.
    if (m_touch_listener)
        EventDispatcher::main().remove_listener(m_touch_listener.get());
    m_touch_listener = nullptr;
}

void Layer::set_keyboard_enabled(bool enabled)
{
    if (enabled == is_keyboard_enabled())
        return;
    if (!enabled) {
        // The pointer cannot be null here: the early return has passed, so is_keyboard_enabled()
        // was true, and that requires a listener.
        EventDispatcher::main().remove_listener(m_keyboard_listener.get());
        m_keyboard_listener = nullptr;
        return;
    }
    auto* listener = EventListenerKeyboard::create();
    listener->on_key_pressed = [this](KeyCode key, Event& event) { on_key_pressed(key, event); };
    listener->on_key_released = [this](KeyCode key, Event& event) { on_key_released(key, event); };
    m_keyboard_listener = listener;
    EventDispatcher::main().add_listener_with_node(listener, this);
}

// The default handlers ignore their input. This one answers false, which the one-by-one callback
// returns to the dispatcher, so a layer that wants to claim touches has to supply its own answer.
bool Layer::on_touch_began(Touch&, Event&) { return false; }
void Layer::on_touch_moved(Touch&, Event&) { }
void Layer::on_touch_ended(Touch&, Event&) { }
void Layer::on_touch_cancelled(Touch&, Event&) { }
void Layer::on_touches_began(const std::vector<Touch*>&, Event&) { }
void Layer::on_touches_moved(const std::vector<Touch*>&, Event&) { }
void Layer::on_touches_ended(const std::vector<Touch*>&, Event&) { }
void Layer::on_touches_cancelled(const std::vector<Touch*>&, Event&) { }
void Layer::on_key_pressed(KeyCode, Event&) { }
void Layer::on_key_released(KeyCode, Event&) { }

} // namespace engine
