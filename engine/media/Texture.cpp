#include "engine/media/Texture.h"

namespace engine {

Texture::Texture(Image image, std::string key) : m_image(std::move(image)), m_key(std::move(key)) {}

Texture* Texture::create(Image image, std::string key)
{
    auto* texture = new Texture(std::move(image), std::move(key));
    texture->autorelease();
    return texture;
}

void Texture::set_parameters(Filter min_filter, Filter mag_filter, Wrap wrap_s, Wrap wrap_t)
{
    m_min_filter = min_filter;
    m_mag_filter = mag_filter;
    m_wrap_s = wrap_s;
    m_wrap_t = wrap_t;
}

} // namespace engine
