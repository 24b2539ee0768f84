#include "engine/nodes/detail/TextRaster.h"

namespace engine::detail {

bool operator==(const TextStyle& a, const TextStyle& b)
{
    return a.font_name == b.font_name && a.font_size == b.font_size && a.color == b.color
        && a.dimensions == b.dimensions && a.align == b.align && a.valign == b.valign
        && a.outline_color == b.outline_color && a.outline_width == b.outline_width;
}

void TextRaster::invalidate()
{
    m_size_valid = false;
    m_texture_valid = false;
    m_texture = nullptr;
}

bool TextRaster::set_text(std::string text)
{
    if (text == m_text)
        return false;
    m_text = std::move(text);
    invalidate();
    return true;
}

bool TextRaster::set_style(const TextStyle& style)
{
    if (style == m_style)
        return false;
    m_style = style;
    invalidate();
    return true;
}

TextStyle& TextRaster::edit_style()
{
    invalidate();
    return m_style;
}

Size TextRaster::size()
{
    if (!m_size_valid) {
        if (m_text.empty())
            m_size = m_style.dimensions;
        else
            m_size = TextService::shared().measure(m_text, m_style);
        m_size_valid = true;
    }
    return m_size;
}

Texture* TextRaster::texture()
{
    if (!m_texture_valid) {
        m_texture_valid = true;
        m_texture = nullptr;
        if (!m_text.empty()) {
            // Rendered in the style's own colours (text and outline differ); the node's colour
            // tints the result when it is drawn.
            Image pixels = TextService::shared().render(m_text, m_style);
            ++m_render_count;
            if (!pixels.empty())
                m_texture = Texture::create(std::move(pixels), "text:" + m_text);
        }
    }
    return m_texture.get();
}

} // namespace engine::detail
