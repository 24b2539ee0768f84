#pragma once
// Menu items: things a Menu selects under the finger and activates on release.
//
// MenuItem is the base (a callback and the enabled and selected states). MenuItemSprite shows
// one of three image nodes (normal, selected, disabled; they are its children) by state: the
// selected image while selected, the disabled one while disabled, the normal one otherwise (a
// missing image falls back to the normal one). MenuItemImage builds the three from image files.
//
// Ownership: image nodes are children of the item; the callback is a plain function.

#include "engine/nodes/Node.h"

#include <functional>
#include <string_view>

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create(Callback callback = {});

    // Calls the callback with this item (only while enabled).
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool is_selected() const { return m_selected; }
    virtual void set_enabled(bool enabled);
    bool is_enabled() const { return m_enabled; }
    void set_callback(Callback callback) { m_callback = std::move(callback); }
    bool has_callback() const { return static_cast<bool>(m_callback); }

    MenuItem();
    ~MenuItem() override;

private:
    Callback m_callback;
    bool m_selected { false };
    bool m_enabled { true };
};

class MenuItemSprite : public MenuItem {
public:
    // Null without a normal image. The images become children.
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr, Callback callback = {});
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback)
    {
        return create(normal, selected, nullptr, std::move(callback));
    }

    void set_normal_image(Node* image);
    void set_selected_image(Node* image);
    void set_disabled_image(Node* image);
    Node* normal_image() const { return m_normal; }
    Node* selected_image() const { return m_selected_image; }
    Node* disabled_image() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void set_enabled(bool enabled) override;

    // The image shown now.
    Node* shown_image() const;

    MenuItemSprite();
    ~MenuItemSprite() override;

private:
    void replace(Node*& slot, Node* image, int z);
    void update_images_visibility();

    Node* m_normal { nullptr };
    Node* m_selected_image { nullptr };
    Node* m_disabled { nullptr };
};

class MenuItemImage : public MenuItemSprite {
public:
    // Null when the normal image cannot be loaded; a selected or disabled image that cannot be
    // loaded is left out (logged). Empty names leave the image out.
    static MenuItemImage* create(std::string_view normal, std::string_view selected, std::string_view disabled = {},
                                 Callback callback = {});
    static MenuItemImage* create(std::string_view normal, std::string_view selected, Callback callback)
    {
        return create(normal, selected, {}, std::move(callback));
    }

    // Images from the sprite-frame cache; false when the cache has no such frame.
    bool set_normal_sprite_frame(std::string_view frame_name);
    bool set_selected_sprite_frame(std::string_view frame_name);
    bool set_disabled_sprite_frame(std::string_view frame_name);
};

} // namespace engine
