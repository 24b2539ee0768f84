/*
 * Decides whether a point gets through to a node, and follows one finger's press on top of that
 * test. A tracker holds at most one press: began() opens it, moved() updates it, and ended(),
 * cancelled() or reset() closes it.
 */
#include "engine/input/TouchTracking.h"

#include "engine/input/Touch.h"
#include "engine/nodes/Node.h"

namespace engine {

bool touch_reaches(const Node& node, Vec2 world_point)
{
    if (!node.is_visible_in_tree() || !node.hit_test(world_point))
        return false;
    // Starts at the parent because a node's clipping limits its children, not the node itself.
    for (const Node* ancestor = node.get_parent(); ancestor; ancestor = ancestor->get_parent()) {
        if (ancestor->clips_children() && !ancestor->clip_contains(world_point))
            return false;
    }
    return true;
}

TouchTracker::Outcome TouchTracker::began(const Node& node, const Touch& touch)
{
    // A second finger while pressed does not steal the press.
    if (m_pressed || !touch_reaches(node, touch.location()))
        return Outcome::Ignored;
    m_pressed = true;
    m_inside = true;
    m_touch_id = touch.id();
    return Outcome::Began;
}

TouchTracker::Outcome TouchTracker::moved(const Node& node, const Touch& touch)
{
    if (!m_pressed || touch.id() != m_touch_id)
        return Outcome::Ignored;
    // Leaving the widget keeps the press, so the finger can slide back and still release inside.
    m_inside = touch_reaches(node, touch.location());
    return m_inside ? Outcome::MovedInside : Outcome::MovedOutside;
}

TouchTracker::Outcome TouchTracker::ended(const Node& node, const Touch& touch)
{
    if (!m_pressed || touch.id() != m_touch_id)
        return Outcome::Ignored;
    // Tested afresh instead of reading m_inside, as the finger may lift at a point no moved()
    // reported.
    bool inside = touch_reaches(node, touch.location());
    reset();
    return inside ? Outcome::Released : Outcome::Cancelled;
}

TouchTracker::Outcome TouchTracker::cancelled(const Touch& touch)
{
    if (!m_pressed || touch.id() != m_touch_id)
        return Outcome::Ignored;
    reset();
    return Outcome::Cancelled;
}

void TouchTracker::reset()
{
    m_pressed = false;
    m_inside = false;
    m_touch_id = -1;
}

} // namespace engine
