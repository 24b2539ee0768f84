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
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->is_visible() && item->is_enabled() && item->hit_test(world_point))
            return item;
    }
    return nullptr;
}

bool Menu::on_touch_began(Touch& touch, Event&)
{
    if (m_tracking.active || !m_enabled || !is_visible_in_tree())
        return false;
    MenuItem* item = item_for_touch(touch.location());
    if (ui::touch_behavior(m_tracking, ui::TouchPhase::Began, item != nullptr, m_enabled) == ui::TouchOutcome::NotClaimed)
        return false;
    m_selected_item = item;
    item->selected();
    return true;
}

void Menu::on_touch_moved(Touch& touch, Event&)
{
    MenuItem* item = m_selected_item.get();
    const bool inside = item && item->is_visible() && item->is_enabled() && item->hit_test(touch.location());
    const bool was = m_tracking.highlighted();
    if (ui::touch_behavior(m_tracking, ui::TouchPhase::Moved, inside, m_enabled) == ui::TouchOutcome::NotClaimed || !item)
        return;
    if (m_tracking.highlighted() != was) {
        if (m_tracking.highlighted())
            item->selected();
        else
            item->unselected();
    }
}

void Menu::on_touch_ended(Touch& touch, Event&)
{
    RefPtr<MenuItem> item = m_selected_item.get();
    const bool inside = item && item->is_visible() && item->is_enabled() && item->hit_test(touch.location());
    const ui::TouchOutcome outcome = ui::touch_behavior(m_tracking, ui::TouchPhase::Ended, inside, m_enabled);
    m_selected_item.reset();
    if (outcome == ui::TouchOutcome::NotClaimed || !item)
        return;
    item->unselected();
    if (outcome == ui::TouchOutcome::Ended)
        item->activate();
}

void Menu::on_touch_cancelled(Touch&, Event&)
{
    RefPtr<MenuItem> item = m_selected_item.get();
    ui::touch_behavior(m_tracking, ui::TouchPhase::Cancelled, false, m_enabled);
    m_selected_item.reset();
    if (item)
        item->unselected();
}

void Menu::align_items_vertically(float padding)
{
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
