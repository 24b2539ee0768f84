#pragma once
// A UI panel: a widget of a given size with an optional background (a solid colour or an
// image, nine-sliced when asked) that can clip its children to its rectangle.
//
// Clipping also limits touches: a child outside the visible rectangle cannot be hit.
// Touch is off by default (a panel does not take presses unless asked).
//
// Ownership: the background image is owned by the layout (drawn first, not a child).

#include "engine/core/Ref.h"
#include "engine/nodes/ui/Widget.h"

#include <string>
#include <string_view>

namespace engine::ui {

class Scale9Sprite;

class Layout : public Widget {
public:
    enum class BackGroundColorType { None, Solid };

    static Layout* create();
    bool init() override;

    void set_background_color_type(BackGroundColorType type) { m_background_type = type; }
    BackGroundColorType background_color_type() const { return m_background_type; }
    void set_background_color(Color3B color) { m_background_color = color; }
    Color3B background_color() const { return m_background_color; }
    void set_background_color_opacity(std::uint8_t opacity) { m_background_opacity = opacity; }
    std::uint8_t background_color_opacity() const { return m_background_opacity; }

    // False (keeping the old image) when it cannot be loaded; empty removes the image.
    bool set_background_image(std::string_view file);
    const std::string& background_image_file() const { return m_background_file; }
    void remove_background_image();
    void set_background_image_scale9_enabled(bool enabled);
    bool is_background_image_scale9_enabled() const { return m_background_scale9; }
    void set_background_image_cap_insets(const Rect& insets);
    Scale9Sprite* background_image() const { return m_background_image.get(); }

    void set_clipping_enabled(bool enabled) { m_clipping = enabled; }
    bool is_clipping_enabled() const { return m_clipping; }

    void visit(Canvas& canvas, const AffineTransform& parent_world) override;
    void draw(Canvas& canvas, const AffineTransform& world) override;
    bool clips_children() const override { return m_clipping; }

    Layout();
    ~Layout() override;

private:
    BackGroundColorType m_background_type { BackGroundColorType::None };
    Color3B m_background_color { 255, 255, 255 };
    std::uint8_t m_background_opacity { 255 };
    RefPtr<Scale9Sprite> m_background_image;
    std::string m_background_file;
    bool m_background_scale9 { false };
    bool m_clipping { false };
};

} // namespace engine::ui
