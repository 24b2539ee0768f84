/*
 * Shows one text through a raster that holds both the string and its style. Each style setter
 * copies the current style, changes its own fields and hands the copy to change_style(); that
 * function and set_string() re-apply the widget's size rule when the raster's setter returns true.
 * Drawing fits the raster to the content size.
 */
#include "engine/nodes/ui/Text.h"

#include "engine/nodes/detail/RichTextLayout.h"

namespace engine::ui {

Text::Text() = default;

Text* Text::create()
{
    return create_node<Text>();
}

Text* Text::create(std::string_view text, std::string_view font_name, float font_size)
{
    Text* label = create();
    TextStyle style = label->m_raster.style();
    style.font_size = font_size;
    style.font_name = detail::resolve_font_file(font_name);
    label->m_font_name = font_name;
    // The style goes straight to the raster here, leaving the size update to set_string(), which
    // runs once the font and text are both in place.
    label->m_raster.set_style(style);
    label->set_string(text);
    return label;
}

bool Text::init()
{
    if (!Widget::init())
        return false;
    ignore_content_adapt_with_size(true);
    return true;
}

Size Text::virtual_renderer_size() const
{
    return m_raster.size();
}

std::size_t Text::string_length() const
{
    std::size_t count = 0;
    const std::string& s = m_raster.text();
    // Steps from one lead byte to the next. For "aé", 3 bytes long, i goes 0, 1, 3 and the count
    // is 2.
    for (std::size_t i = 0; i < s.size(); i += detail::utf8_char_length(static_cast<unsigned char>(s[i])))
        ++count;
    return count;
}

void Text::change_style(const TextStyle& style)
{
    if (m_raster.set_style(style))
        update_content_size_from_renderer();
}

void Text::set_string(std::string_view text)
{
    if (m_raster.set_text(std::string(text)))
        update_content_size_from_renderer();
}

void Text::set_font_name(std::string_view name)
{
    // Keeps the name as given for font_name(); the style gets the resolved font file instead.
    m_font_name = name;
    TextStyle style = m_raster.style();
    style.font_name = detail::resolve_font_file(name);
    change_style(style);
}

void Text::set_font_size(float size)
{
    TextStyle style = m_raster.style();
    style.font_size = size;
    change_style(style);
}

void Text::set_text_color(Color4B color)
{
    TextStyle style = m_raster.style();
    style.color = color;
    change_style(style);
}

void Text::set_text_area_size(Size size)
{
    TextStyle style = m_raster.style();
    style.dimensions = size;
    change_style(style);
    // A fixed area is the widget's size.
    if (size.width > 0.0f || size.height > 0.0f) {
        // One positive side is enough to count as a fixed area. Turning adaptation off first
        // applies the previously remembered size, which the next call replaces with the raster's
        // size under the new style.
        ignore_content_adapt_with_size(false);
        Widget::set_content_size(m_raster.size());
    } else {
        ignore_content_adapt_with_size(true);
    }
}

void Text::set_text_horizontal_alignment(TextAlign align)
{
    TextStyle style = m_raster.style();
    style.align = align;
    change_style(style);
}

void Text::set_text_vertical_alignment(TextVAlign valign)
{
    TextStyle style = m_raster.style();
    style.valign = valign;
    change_style(style);
}

void Text::enable_outline(Color4B color, int width)
{
    TextStyle style = m_raster.style();
    style.outline_color = color;
    style.outline_width = width < 0 ? 0 : width;
    change_style(style);
}

void Text::draw(Canvas& canvas, const AffineTransform& world)
{
    detail::draw_text_raster(canvas, m_raster, content_size(), world, { displayed_color(), displayed_opacity() });
}

} // namespace engine::ui
