/*
 * Keeps the measured size and the rasterised texture of one styled text, and draws that texture
 * aligned inside a box. A setter compares before it stores, and a real change drops both results
 * through invalidate(). size() and texture() then each rebuild their own half when next asked, so
 * measuring does not force a render. draw_text_raster() asks for the texture, so the first draw
 * after a change pays for the rendering.
 */
#include "engine/nodes/detail/TextRaster.h"

#include "engine/nodes/Canvas.h"
#include "engine/platform/Files.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace engine::detail {

// set_style() keeps the cache when this returns true, so a TextStyle field that affects the
// picture must be compared here or a change to it would go unseen.
bool operator==(const TextStyle& a, const TextStyle& b)
{
    return a.font_name == b.font_name && a.font_size == b.font_size && a.color == b.color
        && a.dimensions == b.dimensions && a.align == b.align && a.valign == b.valign
        && a.outline_color == b.outline_color && a.outline_width == b.outline_width;
}

std::string resolve_font_file(std::string_view font_name)
{
    auto ends_with = [&](std::string_view suffix) {
        if (font_name.size() < suffix.size())
            return false;
        // Only the name is lowered, so suffixes must be passed in lower case: "Title.TTF" matches
        // ".ttf". The length check above keeps the start of the comparison inside the name.
        return std::equal(suffix.begin(), suffix.end(), font_name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    if (!ends_with(".ttf") && !ends_with(".ttc") && !ends_with(".otf"))
        return {};
    return Files::shared().full_path(font_name);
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
    // The cache is dropped before the caller writes, so changes must be made before the next
    // size() or texture() call; a later write through the same reference would not be noticed.
    invalidate();
    return m_style;
}

Size TextRaster::size()
{
    if (!m_size_valid) {
        // Fixed dimensions are the size whatever the text; a fixed width alone keeps the
        // measured height of the wrapped lines.
        Size measured = m_text.empty() ? Size {} : TextService::shared().measure(m_text, m_style);
        m_size = measured;
        if (m_style.dimensions.width > 0.0f)
            m_size.width = m_style.dimensions.width;
        if (m_style.dimensions.height > 0.0f)
            m_size.height = m_style.dimensions.height;
        m_size_valid = true;
    }
    return m_size;
}

Texture* TextRaster::texture()
{
    if (!m_texture_valid) {
        // Set before rendering, so an empty text or an empty render is remembered as null and not
        // tried again on every draw.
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

void draw_text_raster(Canvas& canvas, TextRaster& raster, Size box, const AffineTransform& world, Color4B tint)
{
    Texture* texture = raster.texture();
    if (!texture)
        return;
    const Size image = texture->content_size();
    const TextStyle& style = raster.style();
    // Zero offsets mean left and bottom. An image 40 wide in a box 100 wide starts at 30 when
    // centred and at 60 when right-aligned; one wider than the box gets a negative offset and
    // sticks out.
    float x = 0.0f, y = 0.0f;
    if (style.align == TextAlign::Center)
        x = (box.width - image.width) / 2.0f;
    else if (style.align == TextAlign::Right)
        x = box.width - image.width;
    if (style.valign == TextVAlign::Top)
        y = box.height - image.height;
    else if (style.valign == TextVAlign::Center)
        y = (box.height - image.height) / 2.0f;
    // Whole points keep glyph edges on pixel boundaries at one pixel per point.
    canvas.draw_texture(*texture, { { 0, 0 }, image }, { std::round(x), std::round(y), image.width, image.height }, world,
                        tint);
}

} // namespace engine::detail
