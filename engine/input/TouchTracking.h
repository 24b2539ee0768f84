#pragma once
// The one press behaviour that every touchable widget kind shares (buttons, check boxes, menu
// items, image menu items): claim a touch that lands on the widget, follow whether it is still
// over the widget, and tell a release inside (a click) from anything else (a cancel).
//
//     bool on_touch_began(Touch& t, Event&)  { return enabled() && m_press.began(*this, t) == TouchTracker::Outcome::Began; }
//     void on_touch_moved(Touch& t, Event&)  { set_highlighted(m_press.moved(*this, t) == TouchTracker::Outcome::MovedInside); }
//     void on_touch_ended(Touch& t, Event&)  { if (m_press.ended(*this, t) == TouchTracker::Outcome::Released) click(); }
//     void on_touch_cancelled(Touch& t, Event&) { m_press.cancelled(t); }
//
// Points are window points (origin bottom-left, y up), as touches carry them.

#include "engine/core/Geometry.h"
#include "engine/nodes/Forward.h"

namespace engine {

// Whether a touch at `world_point` can reach `node`: the node and all its ancestors are visible,
// the point lies in the node's content rectangle (edges included), and inside every ancestor that
// clips its children.
bool touch_reaches(const Node& node, Vec2 world_point);

class TouchTracker {
public:
    enum class Outcome {
        Ignored,      // not for this tracker (no press, another finger, a miss on began)
        Began,        // the press started: claim the touch
        MovedInside,  // still over the widget
        MovedOutside, // dragged off the widget (it may come back)
        Released,     // ended over the widget: a click
        Cancelled,    // ended elsewhere, or the touch was cancelled
    };

    Outcome began(const Node& node, const Touch& touch);
    Outcome moved(const Node& node, const Touch& touch);
    Outcome ended(const Node& node, const Touch& touch);
    Outcome cancelled(const Touch& touch);
    // Drops a press without an outcome (the widget was disabled or hidden meanwhile).
    void reset();

    bool is_pressed() const { return m_pressed; }
    // Whether the pressing finger is over the widget now (the widget shows itself pressed).
    bool is_inside() const { return m_pressed && m_inside; }
    int touch_id() const { return m_touch_id; }

private:
    bool m_pressed { false };
    bool m_inside { false };
    int m_touch_id { -1 };
};

} // namespace engine
