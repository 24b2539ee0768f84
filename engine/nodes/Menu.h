#pragma once
// A layer of menu items. A touch that starts on an enabled, visible item (topmost first)
// selects it; the item stays selected while the touch is on it and is activated when the touch
// is released on it (engine::TouchTracker, shared with the buttons). A touch that starts
// elsewhere is not taken. Claimed touches are swallowed.
//
// Like any layer it fills the window; it is centred on the window, so item positions are
// relative to the window's centre until the menu is moved.

#include "engine/nodes/Layer.h"
#include "engine/nodes/MenuItem.h"
#include "engine/input/TouchTracking.h"

#include <initializer_list>
#include <vector>

namespace engine {

class Menu : public Layer {
public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* create_with_array(const std::vector<MenuItem*>& items);
    bool init() override;

    void set_enabled(bool enabled) { m_enabled = enabled; }
    bool is_enabled() const { return m_enabled; }
    // The item the current touch selected, or null.
    MenuItem* selected_item() const { return m_selected_item.get(); }

    // Lines the items up in a column (or a row), centred on the menu's origin.
    void align_items_vertically(float padding = 5.0f);
    void align_items_horizontally(float padding = 5.0f);

    bool on_touch_began(Touch& touch, Event& event) override;
    void on_touch_moved(Touch& touch, Event& event) override;
    void on_touch_ended(Touch& touch, Event& event) override;
    void on_touch_cancelled(Touch& touch, Event& event) override;

protected:
    ~Menu() override = default;
    // The enabled, visible item under a window point, topmost first; null when none.
    MenuItem* item_for_touch(Vec2 world_point) const;

private:
    WeakPtr<MenuItem> m_selected_item;
    TouchTracker m_press;
    bool m_enabled { true };
};

} // namespace engine
