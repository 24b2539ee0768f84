/*
 * Lays items out along one axis in an inner container and scrolls by moving that container behind
 * the list's clip. Changes to the items, margin, gravity, direction or size only mark the layout
 * dirty; the next visit runs do_layout, which places the items, resizes the container and clamps
 * the offset again. Drags on the list itself come through on_touch_moved, those begun on another
 * widget through intercept_touch_event, and both end in set_scroll_offset. m_items can hold nodes
 * that have since left the container, so methods purge or skip them before counting.
 */
#include "engine/nodes/ui/ListView.h"

#include "engine/input/Touch.h"
#include "engine/nodes/detail/ListLayout.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

ListView::ListView() = default;
ListView::~ListView() = default;

ListView* ListView::create()
{
    return create_node<ListView>();
}

bool ListView::init()
{
    if (!Layout::init())
        return false;
    m_inner = Layout::create();
    add_child(m_inner, 1);
    set_clipping_enabled(true);
    // Panels take no touches by default; the list needs them so that a drag on the space between
    // items scrolls.
    set_touch_enabled(true);
    return true;
}

void ListView::purge_departed_items()
{
    std::erase_if(m_items, [this](const RefPtr<Node>& item) { return item->get_parent() != m_inner; });
}

void ListView::push_back_custom_item(Node* item)
{
    insert_custom_item(item, m_items.size());
}

void ListView::insert_custom_item(Node* item, std::size_t index)
{
    if (!item || item->get_parent())
        return;
    // Purging first makes the index count live items only. With three entries of which one has
    // left, push_back_custom_item passes 3, the purge leaves two and the clamp turns 3 into 2.
    purge_departed_items();
    m_inner->add_child(item);
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_items.size())), RefPtr<Node>(item));
    m_layout_dirty = true;
}

void ListView::remove_item(std::size_t index)
{
    purge_departed_items();
    if (index >= m_items.size())
        return;
    // This reference keeps the item alive until remove_from_parent has returned.
    RefPtr<Node> item = m_items[index];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    item->remove_from_parent();
    m_layout_dirty = true;
}

void ListView::remove_last_item()
{
    purge_departed_items();
    if (!m_items.empty())
        remove_item(m_items.size() - 1);
}

void ListView::remove_all_items()
{
    // The list is emptied before any item is detached, so code run by a removal already sees no
    // items. The clear() is needed because a moved-from vector has no guaranteed content.
    std::vector<RefPtr<Node>> departing = std::move(m_items);
    m_items.clear();
    for (const RefPtr<Node>& item : departing) {
        if (item->get_parent() == m_inner)
            item->remove_from_parent();
    }
    m_layout_dirty = true;
}

std::vector<Node*> ListView::items() const
{
    std::vector<Node*> out;
    for (const RefPtr<Node>& item : m_items) {
        if (item->get_parent() == m_inner)
            out.push_back(item.get());
    }
    return out;
}

Node* ListView::item(std::size_t index) const
{
    std::vector<Node*> all = items();
    return index < all.size() ? all[index] : nullptr;
}

long ListView::index_of(const Node* item) const
{
    std::vector<Node*> all = items();
    auto it = std::find(all.begin(), all.end(), item);
    return it == all.end() ? -1 : static_cast<long>(it - all.begin());
}

void ListView::set_items_margin(float margin)
{
    m_margin = margin;
    m_layout_dirty = true;
}

void ListView::set_gravity(Gravity gravity)
{
    m_gravity = gravity;
    m_layout_dirty = true;
}

void ListView::set_direction(Direction direction)
{
    m_direction = direction;
    // An offset along the old axis means nothing on the new one. None and Both lay out vertically,
    // since vertical() is false for Horizontal alone.
    m_offset = 0.0f;
    m_layout_dirty = true;
}

void ListView::set_content_size(Size size)
{
    Layout::set_content_size(size);
    m_layout_dirty = true;
}

void ListView::do_layout()
{
    m_layout_dirty = false;
    purge_departed_items();
    std::vector<detail::ListItemBox> boxes;
    for (const RefPtr<Node>& item : m_items) {
        const Size size = item->content_size();
        const Vec2 anchor = item->is_ignore_anchor_point_for_position() ? Vec2 {} : item->anchor_point();
        // The absolute scale lets a mirrored item still take up room: width 100 at scale -0.5
        // counts as 50.
        boxes.push_back({ { size.width * std::fabs(item->scale_x()), size.height * std::fabs(item->scale_y()) }, anchor });
    }
    // The cast goes by number, so Gravity and detail::ListAlign must keep the same codes.
    const auto align = static_cast<detail::ListAlign>(static_cast<int>(m_gravity));
    const detail::ListPlacement placement = detail::place_list_items(
        boxes, vertical() ? detail::ListAxis::Vertical : detail::ListAxis::Horizontal, align, m_margin, content_size());
    for (std::size_t i = 0; i < m_items.size(); ++i)
        m_items[i]->set_position(placement.positions[i]);
    m_inner->set_content_size(placement.inner_size);
    // Clamps the old offset to the new content: at 150, with an inner height of 300 and a view of
    // 200, it drops to 100.
    set_scroll_offset(m_offset);
}

Size ListView::inner_container_size() const
{
    return m_inner->content_size();
}

Vec2 ListView::inner_container_position() const
{
    return m_inner->position();
}

float ListView::max_scroll_offset() const
{
    const Size inner = m_inner->content_size();
    const Size view = content_size();
    // Content shorter than the view gives 0, as std::clamp must not get an upper bound below its
    // lower one. The inner size dates from the last do_layout, so after adding items the limit
    // moves only once that has run.
    return std::max(0.0f, vertical() ? inner.height - view.height : inner.width - view.width);
}

void ListView::set_scroll_offset(float offset)
{
    m_offset = std::clamp(offset, 0.0f, max_scroll_offset());
    place_inner_container();
}

void ListView::place_inner_container()
{
    const Size inner = m_inner->content_size();
    const Size view = content_size();
    // Here y grows upwards and offset 0 must show the top. With a view of 200 and an inner height
    // of 500, offset 0 gives y = -300, which puts the container's top at 200, and offset 300 gives
    // y = 0.
    if (vertical())
        m_inner->set_position(0.0f, view.height - inner.height + m_offset);
    else
        m_inner->set_position(-m_offset, 0.0f);
}

// Only movement along the list's axis counts: from offset 50, a delta of (3, 12) leads to 62
// vertically or 47 horizontally, before clamping.
void ListView::scroll_by(Vec2 finger_delta)
{
    // The items follow the finger: up shows what is further down, left what is further right.
    set_scroll_offset(m_offset + (vertical() ? finger_delta.y : -finger_delta.x));
}

void ListView::visit(Canvas& canvas, const AffineTransform& parent_world)
{
    if (m_layout_dirty)
        do_layout();
    Layout::visit(canvas, parent_world);
}

void ListView::on_touch_moved(Touch& touch, Event& event)
{
    Layout::on_touch_moved(touch, event);
    scroll_by(touch.delta());
}

void ListView::intercept_touch_event(TouchEventType type, Widget* sender, Touch& touch)
{
    // The list's own touches are scrolled in on_touch_moved; handling them here too would count a
    // move twice.
    if (sender != this) {
        switch (type) {
        case TouchEventType::Began:
            m_dragging_item = false;
            break;
        case TouchEventType::Moved:
            // A move of exactly 10 points is still a press. Once past that, the flag holds until
            // the touch ends or a new one begins, so coming back near the start does not stop the
            // drag.
            if (!m_dragging_item && touch.location().distance(touch.start_location()) > drag_threshold) {
                m_dragging_item = true;
                sender->steal_touch();
                // The distance up to here counts too: the list catches up with the finger.
                scroll_by(touch.location() - touch.start_location());
            } else if (m_dragging_item) {
                sender->steal_touch();
                scroll_by(touch.delta());
            }
            break;
        case TouchEventType::Ended:
        case TouchEventType::Canceled:
            m_dragging_item = false;
            break;
        }
    }
    Layout::intercept_touch_event(type, sender, touch);
}

} // namespace engine::ui
