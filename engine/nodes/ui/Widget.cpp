/*
 * Turns dispatcher touches into presses and decides which size a widget takes. Each touch handler
 * first asks m_press whether the touch belongs to this widget, then updates the highlight, tells
 * the widget ancestors, and last calls the event hook that runs the user's callbacks. An ancestor
 * can take the press over in between, which m_stolen records until the touch ends. Sizes are
 * settled separately, between the size last given and the size of what is shown.
 */
#include "engine/nodes/ui/Widget.h"

#include "engine/input/EventDispatcher.h"

namespace engine::ui {

Widget::Widget()
{
    set_anchor_point({ 0.5f, 0.5f });
}

Widget::~Widget()
{
    // The listener's lambdas hold a plain `this`, so the listener has to leave the dispatcher
    // before the widget is gone.
    remove_touch_listener();
}

Widget* Widget::create()
{
    return create_node<Widget>();
}

bool Widget::init()
{
    return Node::init();
}

void Widget::set_enabled(bool enabled)
{
    m_enabled = enabled;
    set_bright(enabled);
}

void Widget::set_bright(bool bright)
{
    if (m_bright == bright)
        return;
    m_bright = bright;
    on_press_state_changed();
}

void Widget::set_touch_enabled(bool enabled)
{
    if (m_touch_enabled == enabled)
        return;
    m_touch_enabled = enabled;
    if (enabled)
        install_touch_listener();
    else
        remove_touch_listener();
}

void Widget::set_highlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    on_press_state_changed();
}

void Widget::set_swallow_touches(bool swallow)
{
    // Stored even without a listener, because install_touch_listener() applies it to each new one.
    m_swallow_touches = swallow;
    if (m_listener)
        m_listener->set_swallow_touches(swallow);
}

void Widget::install_touch_listener()
{
    if (m_listener)
        return;
    EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::create();
    listener->set_swallow_touches(m_swallow_touches);
    // The dispatcher keeps the node alive while it calls it and drops the listener with it.
    listener->on_touch_began = [this](Touch& touch, Event& event) { return on_touch_began(touch, event); };
    listener->on_touch_moved = [this](Touch& touch, Event& event) { on_touch_moved(touch, event); };
    listener->on_touch_ended = [this](Touch& touch, Event& event) { on_touch_ended(touch, event); };
    listener->on_touch_cancelled = [this](Touch& touch, Event& event) { on_touch_cancelled(touch, event); };
    m_listener = listener;
    EventDispatcher::main().add_listener_with_node(listener, this);
}

void Widget::remove_touch_listener()
{
    if (!m_listener)
        return;
    EventDispatcher::main().remove_listener(m_listener.get());
    m_listener = nullptr;
    m_press.reset();
    m_stolen = false;
}

bool Widget::interactive() const
{
    return m_enabled && m_touch_enabled && is_visible_in_tree();
}

bool Widget::is_clipping_parent_contains_point(Vec2 world_point) const
{
    // Starts at the parent, so the widget's own clipping plays no part.
    for (const Node* n = get_parent(); n; n = n->get_parent()) {
        if (n->clips_children() && !n->clip_contains(world_point))
            return false;
    }
    return true;
}

bool Widget::is_point_inside(Vec2 world_point) const
{
    return touch_reaches(*this, world_point);
}

Widget* Widget::widget_parent() const
{
    for (Node* n = get_parent(); n; n = n->get_parent()) {
        if (auto* widget = dynamic_cast<Widget*>(n))
            return widget;
    }
    return nullptr;
}

void Widget::propagate(TouchEventType type, Widget* sender, Touch& touch)
{
    if (!m_propagate_touch_events)
        return;
    if (Widget* parent = widget_parent())
        parent->intercept_touch_event(type, sender, touch);
}

void Widget::intercept_touch_event(TouchEventType type, Widget* sender, Touch& touch)
{
    // The sender stays the widget that was touched while the step climbs. The climb ends at the
    // first widget whose propagate flag is off, or at an override that does not pass the step on.
    propagate(type, sender, touch);
}

void Widget::steal_touch()
{
    if (!m_press.is_pressed())
        return;
    // The press stays tracked: moves still reach the callbacks, but the highlight stays off and
    // the release reports Canceled.
    m_stolen = true;
    set_highlighted(false);
}

bool Widget::on_touch_began(Touch& touch, Event&)
{
    if (!interactive() || m_press.began(*this, touch) != TouchTracker::Outcome::Began)
        return false;
    // Parents and callbacks run below and may drop the last other reference to this widget; this
    // one keeps it alive until the handler returns.
    RefPtr<Widget> keep(this);
    m_stolen = false;
    m_touch_began_position = touch.location();
    set_highlighted(true);
    propagate(TouchEventType::Began, this, touch);
    push_down_event();
    return true;
}

void Widget::on_touch_moved(Touch& touch, Event&)
{
    const TouchTracker::Outcome outcome = m_press.moved(*this, touch);
    if (outcome == TouchTracker::Outcome::Ignored)
        return;
    RefPtr<Widget> keep(this);
    m_touch_move_position = touch.location();
    // Must come before propagate(): a parent that steals the touch there switches the highlight
    // off, and setting it afterwards would switch it on again. On later moves m_stolen keeps it
    // off.
    set_highlighted(outcome == TouchTracker::Outcome::MovedInside && !m_stolen);
    propagate(TouchEventType::Moved, this, touch);
    move_event();
}

void Widget::on_touch_ended(Touch& touch, Event&)
{
    const TouchTracker::Outcome outcome = m_press.ended(*this, touch);
    if (outcome == TouchTracker::Outcome::Ignored)
        return;
    RefPtr<Widget> keep(this);
    m_touch_end_position = touch.location();
    // Parents hear Ended for a release outside too, while the widget's own callback then gets
    // Canceled. Whether the press counts is worked out only after this call, so a parent that
    // disables the widget here cancels the press.
    propagate(TouchEventType::Ended, this, touch);
    set_highlighted(false);
    // Disabled meanwhile, or taken over by a parent: the press does not count.
    const bool counts = outcome == TouchTracker::Outcome::Released && !m_stolen && interactive();
    m_stolen = false;
    if (counts)
        release_up_event();
    else
        cancel_up_event();
}

void Widget::on_touch_cancelled(Touch& touch, Event&)
{
    if (m_press.cancelled(touch) == TouchTracker::Outcome::Ignored)
        return;
    RefPtr<Widget> keep(this);
    m_stolen = false;
    m_touch_end_position = touch.location();
    propagate(TouchEventType::Canceled, this, touch);
    set_highlighted(false);
    cancel_up_event();
}

void Widget::push_down_event()
{
    if (m_touch_callback)
        m_touch_callback(this, TouchEventType::Began);
}

void Widget::move_event()
{
    if (m_touch_callback)
        m_touch_callback(this, TouchEventType::Moved);
}

void Widget::release_up_event()
{
    // The callbacks are called from this base version, so an override that does not call it
    // silences both.
    if (m_touch_callback)
        m_touch_callback(this, TouchEventType::Ended);
    if (m_click_callback)
        m_click_callback(this);
}

void Widget::cancel_up_event()
{
    if (m_touch_callback)
        m_touch_callback(this, TouchEventType::Canceled);
}

void Widget::ignore_content_adapt_with_size(bool ignore)
{
    // Takes effect at once. With a text measuring 80 x 20 and a given size of 200 x 50, true
    // yields 80 x 20 and false brings back 200 x 50.
    m_ignore_size = ignore;
    update_content_size_from_renderer();
}

void Widget::set_content_size(Size size)
{
    m_custom_size = size;
    if (m_ignore_size)
        Node::set_content_size(virtual_renderer_size());
    else
        Node::set_content_size(size);
}

void Widget::update_content_size_from_renderer()
{
    // Uses the Node version because Widget::set_content_size() would overwrite m_custom_size with
    // the measured size and lose the one given.
    Node::set_content_size(m_ignore_size ? virtual_renderer_size() : m_custom_size);
}

} // namespace engine::ui
