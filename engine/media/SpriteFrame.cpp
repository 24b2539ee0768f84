#include "engine/media/SpriteFrame.h"

namespace engine {

SpriteFrame::SpriteFrame(Texture* texture, Rect rect)
    : m_texture(texture), m_rect(rect), m_original_size(rect.size)
{
}

SpriteFrame* SpriteFrame::create(Texture* texture, Rect rect)
{
    auto* frame = new SpriteFrame(texture, rect);
    frame->autorelease();
    return frame;
}

} // namespace engine
