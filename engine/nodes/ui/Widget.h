#pragma once
// The base of the UI widgets: enabled and bright states, touch handling with callbacks, and
// content sizes that follow the widget's image or text unless a size is given.
//
// Touch: a widget with touch enabled listens for touches (bound to the widget, so topmost
// first by draw order). A touch is claimed when it starts on the widget (is_point_inside: the
// content rectangle, inside every clipping ancestor) while the widget is enabled and visible;
// the widget is highlighted while the touch stays inside; releasing inside reports Ended,
// anything else Cancelled (engine::TouchTracker, shared with check boxes and menu items).
// Claimed touches are swallowed unless swallowing is switched off. With "propagate touch" on (the
// default) the widget also hands each step to its nearest widget ancestor, which may take the
// touch over (a list scrolling when a drag starts on one of its buttons).
//
// Sizes: with "ignore content adapt" on (the default for widgets that show an image or a text),
// the content size is the size of what the widget shows and a size given is only remembered;
// with it off, the size given is the content size.
//
// Ownership: the touch listener belongs to the event dispatcher (bound to this node); the
// callbacks are plain functions held by the widget.

#include "engine/core/Ref.h"
#include "engine/input/Event.h"
#include "engine/input/EventListener.h"
#include "engine/nodes/Node.h"
#include "engine/input/TouchTracking.h"

#include <functional>

namespace engine::ui {

class Widget : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;
    using ClickCallback = std::function<void(Ref* sender)>;

    static Widget* create();
    bool init() override;

    // Disabled widgets take no touches. Changing it also sets the bright state to the same.
    virtual void set_enabled(bool enabled);
    bool is_enabled() const { return m_enabled; }
    // The normal look (true) or the disabled look (false).
    virtual void set_bright(bool bright);
    bool is_bright() const { return m_bright; }
    // Whether the widget listens for touches at all.
    virtual void set_touch_enabled(bool enabled);
    bool is_touch_enabled() const { return m_touch_enabled; }
    // The pressed look; set while a claimed touch is inside.
    virtual void set_highlighted(bool highlighted);
    bool is_highlighted() const { return m_highlighted; }
    void set_swallow_touches(bool swallow);
    bool is_swallow_touches() const { return m_swallow_touches; }
    void set_propagate_touch_events(bool propagate) { m_propagate_touch_events = propagate; }
    bool is_propagate_touch_events() const { return m_propagate_touch_events; }

    // Replaces the touch callback (null clears). Called with this widget as the sender.
    void add_touch_event_listener(TouchCallback callback) { m_touch_callback = std::move(callback); }
    // Called after the touch callback for every press that ended inside.
    void add_click_event_listener(ClickCallback callback) { m_click_callback = std::move(callback); }

    // Whether a world point would hit the widget: visible, inside its content rectangle and
    // inside every ancestor that clips.
    bool is_point_inside(Vec2 world_point) const;
    bool is_clipping_parent_contains_point(Vec2 world_point) const;

    // Where the current (or last) touch began, moved and ended, in world points.
    Vec2 touch_began_position() const { return m_touch_began_position; }
    Vec2 touch_move_position() const { return m_touch_move_position; }
    Vec2 touch_end_position() const { return m_touch_end_position; }

    // Called by a descendant widget that propagates its touch steps. The default passes them
    // further up.
    virtual void intercept_touch_event(TouchEventType type, Widget* sender, Touch& touch);
    // Makes the current press of this widget end as cancelled (a parent took the touch over).
    void steal_touch();

    void ignore_content_adapt_with_size(bool ignore);
    bool is_ignore_content_adapt_with_size() const { return m_ignore_size; }
    // The size given by set_content_size (used while ignoring is off).
    Size custom_size() const { return m_custom_size; }
    void set_content_size(Size size) override;
    // The size of what the widget shows (image, text); the content size while ignoring is on.
    virtual Size virtual_renderer_size() const { return content_size(); }

    // Nearest ancestor that is a widget, or null.
    Widget* widget_parent() const;

    // The dispatcher-facing handlers (kinds with their own touch rules override them).
    virtual bool on_touch_began(Touch& touch, Event& event);
    virtual void on_touch_moved(Touch& touch, Event& event);
    virtual void on_touch_ended(Touch& touch, Event& event);
    virtual void on_touch_cancelled(Touch& touch, Event& event);

    Widget();
    ~Widget() override;

protected:
    // What a press does when it ends inside (check boxes toggle here). Runs before the callbacks.
    virtual void release_up_event();
    virtual void cancel_up_event();
    virtual void push_down_event();
    virtual void move_event();
    // Look changes for kinds that draw state images.
    virtual void on_press_state_changed() {}
    // Re-applies the content-size rule after what the widget shows changed size.
    void update_content_size_from_renderer();
    bool interactive() const;

private:
    void install_touch_listener();
    void remove_touch_listener();
    void propagate(TouchEventType type, Widget* sender, Touch& touch);

    bool m_enabled { true };
    bool m_bright { true };
    bool m_touch_enabled { false };
    bool m_highlighted { false };
    bool m_swallow_touches { true };
    bool m_propagate_touch_events { true };
    bool m_ignore_size { false };
    Size m_custom_size;
    TouchTracker m_press;
    bool m_stolen { false }; // a parent took the current press over
    Vec2 m_touch_began_position;
    Vec2 m_touch_move_position;
    Vec2 m_touch_end_position;
    TouchCallback m_touch_callback;
    ClickCallback m_click_callback;
    RefPtr<EventListenerTouchOneByOne> m_listener;
};

} // namespace engine::ui
