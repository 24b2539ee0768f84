#pragma once
// A nine-slice image: stretched to its preferred size while the corners keep their pixel size
// (see detail/NineSlice.h for the geometry and the default insets). With nine-slicing switched
// off the whole image is simply stretched to the size.
//
// The content size is the preferred size; it starts as the image's size. Reloading the image
// keeps a preferred size that was set explicitly.
//
// Ownership: retains its texture and sprite frame.

#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

#include <string_view>

namespace engine {
class Texture;
class SpriteFrame;
} // namespace engine

namespace engine::ui {

class Scale9Sprite : public Node {
public:
    static Scale9Sprite* create();
    // Null, with a log line, when the image cannot be loaded. An empty rect means the whole
    // image; empty cap insets mean a third of each side.
    static Scale9Sprite* create(std::string_view file, const Rect& rect = {}, const Rect& cap_insets = {});
    static Scale9Sprite* create_with_sprite_frame(SpriteFrame* frame, const Rect& cap_insets = {});
    static Scale9Sprite* create_with_sprite_frame_name(std::string_view name, const Rect& cap_insets = {});

    // Reloads the image; false (and nothing changed) when it cannot be loaded.
    bool init_with_file(std::string_view file, const Rect& rect = {}, const Rect& cap_insets = {});
    bool set_sprite_frame(SpriteFrame* frame, const Rect& cap_insets = {});
    void set_texture(Texture* texture, const Rect& rect = {}, const Rect& cap_insets = {});

    Texture* texture() const { return m_texture.get(); }
    SpriteFrame* sprite_frame() const { return m_frame.get(); }
    const Rect& texture_rect() const { return m_rect; }
    // The image's own size in points.
    Size original_size() const { return m_rect.size; }

    // Relative to the image rect's top-left corner (x right, y down).
    void set_cap_insets(const Rect& insets) { m_cap_insets = insets; }
    const Rect& cap_insets() const { return m_cap_insets; }

    void set_preferred_size(Size size);
    Size preferred_size() const { return content_size(); }
    // The content size is the preferred size.
    void set_content_size(Size size) override;

    void set_scale9_enabled(bool enabled) { m_scale9_enabled = enabled; }
    bool is_scale9_enabled() const { return m_scale9_enabled; }
    void set_flipped_x(bool flipped) { m_flipped_x = flipped; }
    void set_flipped_y(bool flipped) { m_flipped_y = flipped; }
    bool is_flipped_x() const { return m_flipped_x; }
    bool is_flipped_y() const { return m_flipped_y; }

    // Draws the image into the node rectangle (0, 0, size) with `world` and `tint`; buttons and
    // edit boxes draw their backgrounds through it.
    void draw_image(Canvas& canvas, Size size, const AffineTransform& world, Color4B tint) const;
    void draw(Canvas& canvas, const AffineTransform& world) override;

    Scale9Sprite();
    ~Scale9Sprite() override;

private:
    void adopt(Texture* texture, SpriteFrame* frame, const Rect& rect, const Rect& cap_insets);

    RefPtr<Texture> m_texture;
    RefPtr<SpriteFrame> m_frame;
    Rect m_rect;
    Rect m_cap_insets;
    bool m_preferred_set { false };
    bool m_scale9_enabled { true };
    bool m_flipped_x { false };
    bool m_flipped_y { false };
};

} // namespace engine::ui
