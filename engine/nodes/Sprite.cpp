/*
 * Shows a texture area as a node, with every change of picture going through show(), which sets
 * texture, source rect, draw rect and content size together so that they agree. Setting a texture
 * or rect directly forgets the current frame, while setting a frame records it after show() has
 * run. Drawing then only reads this state and adds mirroring and tint.
 */
#include "engine/nodes/Sprite.h"

#include "engine/core/Log.h"
#include "engine/media/SpriteFrame.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Canvas.h"
#include "engine/nodes/ProgramState.h"

namespace engine {

Sprite::Sprite()
{
    set_anchor_point({ 0.5f, 0.5f });
}

Sprite::~Sprite() = default;

Sprite* Sprite::create()
{
    return create_node<Sprite>();
}

Sprite* Sprite::create(std::string_view file)
{
    // The image is loaded before any node is made, so a failed load creates no sprite.
    Texture* texture = TextureCache::shared().add_image(file);
    if (!texture)
        return nullptr;
    return create_with_texture(texture);
}

Sprite* Sprite::create(std::string_view file, const Rect& rect)
{
    Texture* texture = TextureCache::shared().add_image(file);
    if (!texture)
        return nullptr;
    return create_with_texture(texture, rect);
}

Sprite* Sprite::create_with_texture(Texture* texture)
{
    if (!texture)
        return nullptr;
    Sprite* sprite = create();
    sprite->set_texture(texture);
    return sprite;
}

Sprite* Sprite::create_with_texture(Texture* texture, const Rect& rect)
{
    if (!texture)
        return nullptr;
    Sprite* sprite = create();
    sprite->set_texture(texture, rect);
    return sprite;
}

Sprite* Sprite::create_with_sprite_frame(SpriteFrame* frame)
{
    if (!frame)
        return nullptr;
    Sprite* sprite = create();
    sprite->set_sprite_frame(frame);
    return sprite;
}

Sprite* Sprite::create_with_sprite_frame_name(std::string_view name)
{
    SpriteFrame* frame = SpriteFrameCache::shared().get(name);
    if (!frame) {
        // A string_view need not end in a null byte, so its length is passed along with the
        // pointer.
        log_format(LogLevel::Warning, "SPRITE: no sprite frame '%.*s'", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    return create_with_sprite_frame(frame);
}

void Sprite::show(Texture* texture, const Rect& rect, Size content, Vec2 offset)
{
    m_texture = texture;
    m_rect = rect;
    // Centres the rect in the content, then shifts it by the offset: a 60x40 rect in 100x80
    // content with offset (5, -3) starts at (25, 17). With content equal to the rect and no offset
    // it starts at (0, 0).
    m_draw_rect = { (content.width - rect.size.width) / 2.0f + offset.x,
                    (content.height - rect.size.height) / 2.0f + offset.y, rect.size.width, rect.size.height };
    set_content_size(content);
}

void Sprite::set_texture(Texture* texture)
{
    // A null texture gets an empty rect, which also brings the content size down to zero.
    Rect whole = texture ? Rect { { 0, 0 }, texture->content_size() } : Rect {};
    set_texture(texture, whole);
}

void Sprite::set_texture(Texture* texture, const Rect& rect)
{
    m_frame = nullptr;
    show(texture, rect, rect.size, {});
}

bool Sprite::set_texture(std::string_view file)
{
    Texture* texture = TextureCache::shared().add_image(file);
    if (!texture)
        return false;
    set_texture(texture);
    return true;
}

void Sprite::set_texture_rect(const Rect& rect)
{
    m_frame = nullptr;
    // Keeps the current texture but drops any trimming: the content shrinks to the rect and the
    // offset becomes zero.
    show(m_texture.get(), rect, rect.size, {});
}

void Sprite::set_sprite_frame(SpriteFrame* frame)
{
    if (!frame) {
        m_frame = nullptr;
        // A null frame clears the picture and the size, unlike an unknown frame name, which leaves
        // the sprite as it was.
        show(nullptr, {}, {}, {});
        return;
    }
    // Keeps the frame alive until m_frame takes its own reference below.
    RefPtr<SpriteFrame> keep(frame);
    show(frame->texture(), frame->rect(), frame->original_size(), frame->offset());
    m_frame = frame;
}

bool Sprite::set_sprite_frame(std::string_view name)
{
    SpriteFrame* frame = SpriteFrameCache::shared().get(name);
    if (!frame) {
        log_format(LogLevel::Warning, "SPRITE: no sprite frame '%.*s'", static_cast<int>(name.size()), name.data());
        return false;
    }
    set_sprite_frame(frame);
    return true;
}

bool Sprite::is_frame_displayed(const SpriteFrame* frame) const
{
    if (!frame)
        return false;
    if (m_frame.get() == frame)
        return true;
    // A different frame object, or a rect set directly, still counts when it shows the same
    // texture area; offset and untrimmed size are not compared.
    return frame->texture() == m_texture.get() && frame->rect() == m_rect;
}

void Sprite::set_program_state(ProgramState* state)
{
    m_program_state = state;
}

void Sprite::draw(Canvas& canvas, const AffineTransform& world)
{
    if (!m_texture)
        return;
    // Flips change only this copy, so m_draw_rect stays unmirrored. In content 100 wide, a rect
    // from 25 to 85 flipped on x starts at 100 - 85 = 15, moving the 25-point gap to the right
    // side.
    Rect destination = m_draw_rect;
    // A mirrored trimmed frame mirrors its offset too.
    if (m_flipped_x)
        destination.origin.x = content_size().width - destination.max_x();
    if (m_flipped_y)
        destination.origin.y = content_size().height - destination.max_y();
    // The origin shift only moves the rectangle; the flip flags are passed on so the image inside
    // it is mirrored as well.
    canvas.draw_texture(*m_texture, m_rect, destination, world, tint(), m_flipped_x, m_flipped_y);
}

} // namespace engine
