#pragma once
// A push button: a normal, a pressed and a disabled image and an optional title.
//
// Looks: the pressed image while highlighted (the normal one when no pressed image is loaded),
// the disabled image while not bright (the normal one drawn grey when none is loaded). Each
// state image is a nine-slice renderer of its own, so it can be tinted alone (the pressed tint
// is renderer_clicked()->set_color). With "pressed action" on, the pressed look is also zoomed
// by the zoom scale around the button's centre.
//
// Size: the normal image's size, unless nine-slicing is on (then the size given is the
// content size and every image is nine-sliced to it).
//
// The title is a Label child, centred vertically and placed by the title alignment.
//
// Ownership: the button owns its three renderers and its title label.

#include "engine/media/TextService.h"
#include "engine/nodes/ui/Widget.h"

#include <string>
#include <string_view>

namespace engine {
class Label;
}

namespace engine::ui {

class Scale9Sprite;

class Button : public Widget {
public:
    static Button* create();
    // Empty names leave that state without an image.
    static Button* create(std::string_view normal, std::string_view pressed = {}, std::string_view disabled = {});
    bool init() override;

    // Each returns false (and keeps the old image) when the file cannot be loaded; an empty name
    // unloads that image.
    bool load_texture_normal(std::string_view file);
    bool load_texture_pressed(std::string_view file);
    bool load_texture_disabled(std::string_view file);
    void load_textures(std::string_view normal, std::string_view pressed, std::string_view disabled);
    const std::string& normal_file() const { return m_normal_file; }
    const std::string& pressed_file() const { return m_pressed_file; }
    const std::string& disabled_file() const { return m_disabled_file; }

    Scale9Sprite* renderer_normal() const { return m_normal.get(); }
    Scale9Sprite* renderer_clicked() const { return m_pressed.get(); }
    Scale9Sprite* renderer_disabled() const { return m_disabled.get(); }

    void set_scale9_enabled(bool enabled);
    bool is_scale9_enabled() const { return m_scale9; }
    void set_cap_insets(const Rect& insets);

    void set_pressed_action_enabled(bool enabled) { m_pressed_action = enabled; }
    bool is_pressed_action_enabled() const { return m_pressed_action; }
    // Extra scale of the pressed look (0.1 = 10 % larger).
    void set_zoom_scale(float scale) { m_zoom_scale = scale; }
    float zoom_scale() const { return m_zoom_scale; }

    void set_title_text(std::string_view text);
    std::string title_text() const;
    void set_title_font_name(std::string_view name);
    std::string title_font_name() const;
    void set_title_font_size(float size);
    float title_font_size() const;
    void set_title_color(Color3B color);
    Color3B title_color() const;
    void set_title_alignment(TextAlign align);
    TextAlign title_alignment() const { return m_title_align; }
    // The title's outline; width in points.
    void enable_title_outline(Color4B color, int width = 1);
    // The label showing the title (created on first use).
    Label* title_renderer();

    // The state shown now (for tests and the renderer).
    enum class Look { Normal, Pressed, Disabled };
    Look look() const;

    Size virtual_renderer_size() const override;
    void set_content_size(Size size) override;
    void draw(Canvas& canvas, const AffineTransform& world) override;

    Button();
    ~Button() override;

private:
    bool load_into(RefPtr<Scale9Sprite>& renderer, std::string& name, std::string_view file);
    void place_title();

    RefPtr<Scale9Sprite> m_normal;
    RefPtr<Scale9Sprite> m_pressed;
    RefPtr<Scale9Sprite> m_disabled;
    std::string m_normal_file;
    std::string m_pressed_file;
    std::string m_disabled_file;
    Label* m_title { nullptr }; // a child
    TextAlign m_title_align { TextAlign::Center };
    bool m_scale9 { false };
    bool m_pressed_action { false };
    float m_zoom_scale { 0.1f };
};

} // namespace engine::ui
