/*
 * Shows one image either as nine patches or stretched whole over a rectangle. File, sprite frame
 * and texture loading all end in adopt(), which replaces the texture, frame, rect and insets
 * together. draw() passes the node's content size and displayed colour to draw_image(), which
 * reads that shared state without changing it and can also be called directly with another size.
 * An explicitly set size outlives later image changes.
 */
#include "engine/nodes/ui/Scale9Sprite.h"

#include "engine/core/Log.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Canvas.h"
#include "engine/nodes/detail/NineSlice.h"

namespace engine::ui {

Scale9Sprite::Scale9Sprite()
{
    set_anchor_point({ 0.5f, 0.5f });
}

Scale9Sprite::~Scale9Sprite() = default;

Scale9Sprite* Scale9Sprite::create()
{
    return create_node<Scale9Sprite>();
}

Scale9Sprite* Scale9Sprite::create(std::string_view file, const Rect& rect, const Rect& cap_insets)
{
    Scale9Sprite* sprite = create();
    if (!sprite->init_with_file(file, rect, cap_insets))
        return nullptr; // autoreleased: the pool frees it
    return sprite;
}

Scale9Sprite* Scale9Sprite::create_with_sprite_frame(SpriteFrame* frame, const Rect& cap_insets)
{
    Scale9Sprite* sprite = create();
    if (!sprite->set_sprite_frame(frame, cap_insets))
        return nullptr;
    return sprite;
}

Scale9Sprite* Scale9Sprite::create_with_sprite_frame_name(std::string_view name, const Rect& cap_insets)
{
    SpriteFrame* frame = SpriteFrameCache::shared().get(name);
    if (!frame) {
        log_format(LogLevel::Warning, "SCALE9: no sprite frame '%.*s'", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    return create_with_sprite_frame(frame, cap_insets);
}

// Goes to Node::set_content_size() directly because the override in this class would set
// m_preferred_set. With the flag set, the next image could no longer give the node its own size: a
// 40 x 40 image replaced by a 60 x 20 one resizes the node only while the flag is false.
void Scale9Sprite::adopt(Texture* texture, SpriteFrame* frame, const Rect& rect, const Rect& cap_insets)
{
    m_texture = texture;
    m_frame = frame;
    m_rect = rect;
    m_cap_insets = cap_insets;
    if (!m_preferred_set)
        Node::set_content_size(rect.size);
}

bool Scale9Sprite::init_with_file(std::string_view file, const Rect& rect, const Rect& cap_insets)
{
    Texture* texture = TextureCache::shared().add_image(file);
    if (!texture)
        return false;
    set_texture(texture, rect, cap_insets);
    return true;
}

void Scale9Sprite::set_texture(Texture* texture, const Rect& rect, const Rect& cap_insets)
{
    Rect shown = rect;
    // A null texture stores an empty rect whatever rect was passed in, so draw_image() returns
    // early and a node without a preferred size takes the empty rect's size.
    if (texture && shown.is_empty())
        shown = { { 0, 0 }, texture->content_size() };
    adopt(texture, nullptr, texture ? shown : Rect {}, cap_insets);
}

bool Scale9Sprite::set_sprite_frame(SpriteFrame* frame, const Rect& cap_insets)
{
    if (!frame)
        return false;
    adopt(frame->texture(), frame, frame->rect(), cap_insets);
    return true;
}

void Scale9Sprite::set_preferred_size(Size size)
{
    set_content_size(size);
}

void Scale9Sprite::set_content_size(Size size)
{
    m_preferred_set = true;
    Node::set_content_size(size);
}

void Scale9Sprite::draw_image(Canvas& canvas, Size size, const AffineTransform& world, Color4B tint) const
{
    if (!m_texture || m_rect.is_empty())
        return;
    if (!m_scale9_enabled) {
        canvas.draw_texture(*m_texture, m_rect, { { 0, 0 }, size }, world, tint, m_flipped_x, m_flipped_y);
        return;
    }
    for (const detail::NineSlicePatch& patch : detail::nine_slice(m_rect, m_cap_insets, size)) {
        Rect destination = patch.destination;
        // Flipping takes two steps: the patch moves to the mirrored place, and draw_texture()
        // mirrors its pixels. At width 100, a left patch covering 0 to 10 moves to 100 - 10 = 90,
        // the right edge.
        if (m_flipped_x)
            destination.origin.x = size.width - destination.max_x();
        if (m_flipped_y)
            destination.origin.y = size.height - destination.max_y();
        canvas.draw_texture(*m_texture, patch.source, destination, world, tint, m_flipped_x, m_flipped_y);
    }
}

void Scale9Sprite::draw(Canvas& canvas, const AffineTransform& world)
{
    draw_image(canvas, content_size(), world, { displayed_color(), displayed_opacity() });
}

} // namespace engine::ui
