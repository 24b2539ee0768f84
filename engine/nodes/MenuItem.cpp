/*
 * Holds the state and callback that a Menu drives through selected(), unselected() and activate().
 * The sprite version lets the base class change the state first, then works out again which of its
 * image children is visible. Its image setters share replace(), and the version built from files
 * or cached frames only creates sprites and hands them to those setters.
 */
#include "engine/nodes/MenuItem.h"

#include "engine/core/Log.h"
#include "engine/nodes/Sprite.h"

namespace engine {

MenuItem::MenuItem()
{
    // Positions then mean the item's centre, which the align methods of Menu count on.
    set_anchor_point({ 0.5f, 0.5f });
}

MenuItem::~MenuItem() = default;

MenuItem* MenuItem::create(Callback callback)
{
    MenuItem* item = create_node<MenuItem>();
    item->set_callback(std::move(callback));
    return item;
}

void MenuItem::activate()
{
    if (!m_enabled || !m_callback)
        return;
    // The callback may remove this item from its menu; the reference keeps it alive until the call
    // returns.
    RefPtr<MenuItem> keep(this);
    Callback callback = m_callback; // the callback may replace itself
    callback(this);
}

void MenuItem::selected()
{
    m_selected = true;
}

void MenuItem::unselected()
{
    m_selected = false;
}

void MenuItem::set_enabled(bool enabled)
{
    m_enabled = enabled;
}

MenuItemSprite::MenuItemSprite() = default;
MenuItemSprite::~MenuItemSprite() = default;

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback)
{
    if (!normal)
        return nullptr;
    MenuItemSprite* item = create_node<MenuItemSprite>();
    item->set_normal_image(normal);
    item->set_selected_image(selected);
    item->set_disabled_image(disabled);
    item->set_callback(std::move(callback));
    return item;
}

// slot refers to one of the three image members, so one routine serves them all. The members are
// plain pointers; the reference that keeps an image alive is the one held by the child list.
void MenuItemSprite::replace(Node*& slot, Node* image, int z)
{
    if (slot == image)
        return;
    if (slot)
        remove_child(slot);
    slot = image;
    if (image) {
        // add_child refuses a node that still has a parent. Leaving without cleanup lets the image
        // keep its actions and schedules.
        if (image->get_parent())
            image->remove_from_parent(Cleanup::No);
        image->set_anchor_point({ 0.0f, 0.0f });
        image->set_position(0.0f, 0.0f);
        add_child(image, z);
    }
    update_images_visibility();
}

void MenuItemSprite::set_normal_image(Node* image)
{
    replace(m_normal, image, 0);
    // hit_test uses the content size, so the normal image sets the touch area whichever image is
    // shown. A null image leaves the old size in place.
    if (m_normal)
        set_content_size(m_normal->content_size());
}

void MenuItemSprite::set_selected_image(Node* image)
{
    replace(m_selected_image, image, 0);
}

void MenuItemSprite::set_disabled_image(Node* image)
{
    replace(m_disabled, image, 0);
}

Node* MenuItemSprite::shown_image() const
{
    // Disabled is tested first and so wins over selected. The result is null when the image fallen
    // back on is missing, and then each image present is hidden.
    if (!is_enabled())
        return m_disabled ? m_disabled : m_normal;
    if (is_selected() && m_selected_image)
        return m_selected_image;
    return m_normal;
}

void MenuItemSprite::update_images_visibility()
{
    Node* shown = shown_image();
    for (Node* image : { m_normal, m_selected_image, m_disabled }) {
        if (image)
            image->set_visible(image == shown);
    }
}

void MenuItemSprite::selected()
{
    // The base goes first because shown_image() reads the state it sets.
    MenuItem::selected();
    update_images_visibility();
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    update_images_visibility();
}

void MenuItemSprite::set_enabled(bool enabled)
{
    MenuItem::set_enabled(enabled);
    update_images_visibility();
}

MenuItemImage* MenuItemImage::create(std::string_view normal, std::string_view selected, std::string_view disabled,
                                     Callback callback)
{
    Sprite* normal_sprite = Sprite::create(normal);
    if (!normal_sprite)
        return nullptr;
    auto optional_sprite = [](std::string_view file) -> Sprite* {
        // An empty name is a choice and stays silent; a failed load is logged.
        if (file.empty())
            return nullptr;
        Sprite* sprite = Sprite::create(file);
        if (!sprite)
            log_format(LogLevel::Warning, "MENU: image '%.*s' left out", static_cast<int>(file.size()), file.data());
        return sprite;
    };
    MenuItemImage* item = create_node<MenuItemImage>();
    item->set_normal_image(normal_sprite);
    item->set_selected_image(optional_sprite(selected));
    item->set_disabled_image(optional_sprite(disabled));
    item->set_callback(std::move(callback));
    return item;
}

// On failure the present image stays. On success the item also takes the new sprite's size.
bool MenuItemImage::set_normal_sprite_frame(std::string_view frame_name)
{
    Sprite* sprite = Sprite::create_with_sprite_frame_name(frame_name);
    if (sprite)
        set_normal_image(sprite);
    return sprite != nullptr;
}

bool MenuItemImage::set_selected_sprite_frame(std::string_view frame_name)
{
    Sprite* sprite = Sprite::create_with_sprite_frame_name(frame_name);
    if (sprite)
        set_selected_image(sprite);
    return sprite != nullptr;
}

bool MenuItemImage::set_disabled_sprite_frame(std::string_view frame_name)
{
    Sprite* sprite = Sprite::create_with_sprite_frame_name(frame_name);
    if (sprite)
        set_disabled_image(sprite);
    return sprite != nullptr;
}

} // namespace engine
