/*
 * Follows one press at a time and turns it into calls on a single item. on_touch_began picks the
 * item and records it in both m_press, which judges the touch, and the weak m_selected_item; the
 * later handlers work from that pair and drop the item when the press ends. The align methods take
 * no part in this: they only position the children.
 */
#include "engine/nodes/Menu.h"

#include "engine/input/Touch.h"
#include "engine/nodes/Director.h"

#include <cmath>

namespace engine {

Menu* Menu::create()
{
    return create_with_array({});
}

Menu* Menu::create(std::initializer_list<MenuItem*> items)
{
    return create_with_array(std::vector<MenuItem*>(items));
}

Menu* Menu::create_with_array(const std::vector<MenuItem*>& items)
{
    Menu* menu = create_node<Menu>();
    if (!menu)
        return nullptr;
    for (MenuItem* item : items) {
        if (item)
            menu->add_child(item);
    }
    return menu;
}

bool Menu::init()
{
    if (!Layer::init())
        return false;
    const Size window = Director::main().window_size();
    // With the anchor ignored, the position places the menu's bottom-left corner, so node point
    // (0, 0) falls on the window's centre: (480, 320) in a 960 x 640 window.
    set_ignore_anchor_point_for_position(true);
    set_anchor_point({ 0.5f, 0.5f });
    set_position(window.width / 2.0f, window.height / 2.0f);
    set_touch_mode(TouchMode::OneByOne);
    set_swallows_touches(true);
    set_touch_enabled(true);
    return true;
}

MenuItem* Menu::item_for_touch(Vec2 world_point) const
{
    const std::vector<Node*>& order = sorted_children();
    // Draw order runs back to front, so walking it in reverse meets the topmost item first.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->is_visible() && item->is_enabled() && item->hit_test(world_point))
            return item;
    }
    return nullptr;
}

bool Menu::on_touch_began(Touch& touch, Event&)
{
    // A second finger is refused while a press is held. The whole parent chain is checked here
    // because item_for_touch looks only at each item's own visible flag.
    if (m_press.is_pressed() || !m_enabled || !is_visible_in_tree())
        return false;
    MenuItem* item = item_for_touch(touch.location());
    if (!item || m_press.began(*item, touch) != TouchTracker::Outcome::Began)
        return false;
    m_selected_item = item;
    item->selected();
    return true;
}

void Menu::on_touch_moved(Touch& touch, Event&)
{
    MenuItem* item = m_selected_item.get();
    if (!item)
        return;
    const TouchTracker::Outcome outcome = m_press.moved(*item, touch);
    // An item disabled during the press counts as left, so it loses its selected look.
    const bool inside = outcome == TouchTracker::Outcome::MovedInside && item->is_enabled();
    if (outcome == TouchTracker::Outcome::Ignored || inside == item->is_selected())
        return;
    if (inside)
        item->selected();
    else
        item->unselected();
}

void Menu::on_touch_ended(Touch& touch, Event&)
{
    // A strong reference, since the callback run by activate() may remove the item.
    RefPtr<MenuItem> item = m_selected_item.get();
    if (!item) {
        m_press.reset(); // the item went away during the press
        return;
    }
    const TouchTracker::Outcome outcome = m_press.ended(*item, touch);
    if (outcome == TouchTracker::Outcome::Ignored)
        return;
    // Cleared before the item is told, so its callback already finds selected_item() null.
    m_selected_item.reset();
    item->unselected();
    if (outcome == TouchTracker::Outcome::Released && item->is_enabled() && m_enabled)
        item->activate();
}

void Menu::on_touch_cancelled(Touch& touch, Event&)
{
    if (m_press.cancelled(touch) == TouchTracker::Outcome::Ignored)
        return;
    RefPtr<MenuItem> item = m_selected_item.get();
    m_selected_item.reset();
    if (item)
        item->unselected();
}

void Menu::align_items_vertically(float padding)
{
    // Starting at -padding cancels the one gap too many. Three items 40 high with padding 5 give
    // 130, so y starts at 65 and the centres land at 45, 0 and -45.
    float height = -padding;
    for (Node* child : get_children())
        height += child->content_size().height * child->scale_y() + padding;
    float y = height / 2.0f;
    for (Node* child : get_children()) {
        const float h = child->content_size().height * child->scale_y();
        child->set_position(0.0f, y - h / 2.0f);
        y -= h + padding;
    }
}

void Menu::align_items_horizontally(float padding)
{
    float width = -padding;
    for (Node* child : get_children())
        width += child->content_size().width * child->scale_x() + padding;
    float x = -width / 2.0f;
    for (Node* child : get_children()) {
        const float w = child->content_size().width * child->scale_x();
        child->set_position(x + w / 2.0f, 0.0f);
        x += w + padding;
    }
}

} // namespace engine
