#pragma once
// A scrolling list: items one after the other in an inner container, `margin` points apart,
// aligned across the list by the gravity (detail/ListLayout.h). The list clips its items and
// scrolls when dragged, also when the drag starts on one of its buttons (the button's press is
// then cancelled).
//
// Layout runs before the list is next drawn after any change, or at once with do_layout() (or
// refresh_view()). The scroll offset is how far the items are scrolled from their start (the top
// of a vertical list, the left of a horizontal one), kept between 0 and the inner size minus the
// view size; bounce is kept as a flag only (the offset never overshoots).
//
// Ownership: the inner container is a child; items are its children (the list also holds a
// reference to each item it placed, dropped once the item has left the container).

#include "engine/core/Ref.h"
#include "engine/nodes/ui/Layout.h"

#include <vector>

namespace engine::ui {

class ListView : public Layout {
public:
    enum class Direction { None = 0, Vertical = 1, Horizontal = 2, Both = 3 };
    // The engine's list gravity codes, as the widget files write them.
    enum class Gravity { Left = 0, Right = 1, CenterHorizontal = 2, Top = 3, Bottom = 4, CenterVertical = 5 };

    static ListView* create();
    bool init() override;

    void push_back_custom_item(Node* item);
    // An index past the end appends.
    void insert_custom_item(Node* item, std::size_t index);
    // Out-of-range indices are ignored.
    void remove_item(std::size_t index);
    void remove_last_item();
    void remove_all_items();
    // Null when out of range.
    Node* item(std::size_t index) const;
    std::vector<Node*> items() const;
    std::size_t item_count() const { return items().size(); }
    // -1 when not an item of this list.
    long index_of(const Node* item) const;

    void set_items_margin(float margin);
    float items_margin() const { return m_margin; }
    void set_gravity(Gravity gravity);
    Gravity gravity() const { return m_gravity; }
    void set_direction(Direction direction);
    Direction direction() const { return m_direction; }
    void set_bounce_enabled(bool enabled) { m_bounce = enabled; }
    bool is_bounce_enabled() const { return m_bounce; }

    // Places the items now (otherwise before the next draw).
    void do_layout();
    void refresh_view() { do_layout(); }
    void request_do_layout() { m_layout_dirty = true; }
    bool is_layout_dirty() const { return m_layout_dirty; }

    Layout* inner_container() const { return m_inner; }
    Size inner_container_size() const;
    Vec2 inner_container_position() const;

    // Points scrolled from the start, and the largest possible value.
    float scroll_offset() const { return m_offset; }
    float max_scroll_offset() const;
    void set_scroll_offset(float offset);
    void jump_to_top() { set_scroll_offset(0.0f); }
    void jump_to_bottom() { set_scroll_offset(max_scroll_offset()); }
    void jump_to_left() { set_scroll_offset(0.0f); }
    void jump_to_right() { set_scroll_offset(max_scroll_offset()); }
    // 0 = start, 100 = end.
    void jump_to_percent(float percent) { set_scroll_offset(max_scroll_offset() * percent / 100.0f); }

    void set_content_size(Size size) override;
    void visit(Canvas& canvas, const AffineTransform& parent_world) override;
    void intercept_touch_event(TouchEventType type, Widget* sender, Touch& touch) override;
    void on_touch_moved(Touch& touch, Event& event) override;

    // Drag distance (points) after which a drag that started on an item scrolls the list.
    static constexpr float drag_threshold = 10.0f;

    ListView();
    ~ListView() override;

private:
    void purge_departed_items();
    void place_inner_container();
    void scroll_by(Vec2 finger_delta);
    bool vertical() const { return m_direction != Direction::Horizontal; }

    Layout* m_inner { nullptr }; // a child
    std::vector<RefPtr<Node>> m_items;
    float m_margin { 0.0f };
    Gravity m_gravity { Gravity::CenterVertical };
    Direction m_direction { Direction::Vertical };
    bool m_bounce { false };
    bool m_layout_dirty { true };
    float m_offset { 0.0f };
    bool m_dragging_item { false };
};

} // namespace engine::ui
