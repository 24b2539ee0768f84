#pragma once
// A textured rectangle: the whole texture, a rect of it, or a sprite frame; mirrored on either
// axis; tinted by the node colour and faded by its opacity.
//
// The texture rect is in texture pixels, y counted from the top row (as images are stored). The
// content size is the rect's size (for a trimmed frame, the frame's untrimmed size: the trimmed
// pixels sit inside it at the frame's offset). An empty sprite has no texture and draws nothing.
//
// Ownership: the sprite retains its texture, its frame and its program state.

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

#include <string>
#include <string_view>

namespace engine {

class Texture;
class SpriteFrame;
class ProgramState;

class Sprite : public Node {
public:
    // An empty sprite (no texture).
    static Sprite* create();
    // The image through the texture cache (resource name or absolute path); null, with a log
    // line, when it cannot be loaded. With a rect, only that part.
    static Sprite* create(std::string_view file);
    static Sprite* create(std::string_view file, const Rect& rect);
    // Null texture: null.
    static Sprite* create_with_texture(Texture* texture);
    static Sprite* create_with_texture(Texture* texture, const Rect& rect);
    static Sprite* create_with_sprite_frame(SpriteFrame* frame);
    // A frame of the sprite-frame cache; null when the cache has no such frame.
    static Sprite* create_with_sprite_frame_name(std::string_view name);

    // Shows the whole texture (null: shows nothing).
    void set_texture(Texture* texture);
    void set_texture(Texture* texture, const Rect& rect);
    // Loads through the texture cache; false (and the sprite unchanged) when it cannot.
    bool set_texture(std::string_view file);
    Texture* texture() const { return m_texture.get(); }

    // The part of the texture shown; the content size becomes its size.
    void set_texture_rect(const Rect& rect);
    const Rect& texture_rect() const { return m_rect; }

    void set_sprite_frame(SpriteFrame* frame);
    // From the sprite-frame cache; false (sprite unchanged) when the cache has no such frame.
    bool set_sprite_frame(std::string_view name);
    // The frame last set, or null once a texture or rect was set directly.
    SpriteFrame* sprite_frame() const { return m_frame.get(); }
    bool is_frame_displayed(const SpriteFrame* frame) const;

    void set_flipped_x(bool flipped) { m_flipped_x = flipped; }
    void set_flipped_y(bool flipped) { m_flipped_y = flipped; }
    bool is_flipped_x() const { return m_flipped_x; }
    bool is_flipped_y() const { return m_flipped_y; }

    // The shader state the sprite draws with; null is the default program. The renderer does not
    // run shaders: the state is kept for whoever set it.
    void set_program_state(ProgramState* state);
    ProgramState* program_state() const { return m_program_state.get(); }

    void draw(Canvas& canvas, const AffineTransform& world) override;

    // The colour the sprite multiplies into its texels (displayed colour and opacity).
    Color4B tint() const { return { displayed_color(), displayed_opacity() }; }

    Sprite();
    ~Sprite() override;

protected:
    // Where the texture rect is drawn in node space (differs from the content rect for trimmed
    // frames).
    Rect draw_rect() const { return m_draw_rect; }

private:
    void show(Texture* texture, const Rect& rect, Size content, Vec2 offset);

    RefPtr<Texture> m_texture;
    RefPtr<SpriteFrame> m_frame;
    RefPtr<ProgramState> m_program_state;
    Rect m_rect;      // texture pixels
    Rect m_draw_rect; // node points
    bool m_flipped_x { false };
    bool m_flipped_y { false };
};

} // namespace engine
