/*
 * Turns property changes into edits of a text raster's style and keeps the node's content size in
 * step with it. Most setters copy the current style, change one field and hand it back; the
 * raster's answer decides whether the size is read again. Drawing passes the raster the node's
 * tint, opacity and transform.
 */
#include "engine/nodes/Label.h"

namespace engine {

Label::Label()
{
    set_anchor_point({ 0.5f, 0.5f });
}

Label* Label::create()
{
    return create_node<Label>();
}

Label* Label::create_with_system_font(std::string_view text, std::string_view font_name, float font_size,
                                      Size dimensions, TextAlign align, TextVAlign valign)
{
    Label* label = create();
    // The new label's style is edited in place, so refresh_size() below runs unconditionally,
    // whatever set_text() reports; an empty text still picks up the dimensions.
    TextStyle& style = label->m_raster.edit_style();
    style.font_size = font_size;
    style.dimensions = dimensions;
    style.align = align;
    style.valign = valign;
    // Keeps the name as the caller gave it, while the style gets the resolved file; font_name()
    // therefore returns the request, not the file used.
    label->m_font_name = font_name;
    style.font_name = detail::resolve_font_file(font_name);
    label->m_raster.set_text(std::string(text));
    label->refresh_size();
    return label;
}

Label* Label::create_with_ttf(std::string_view text, std::string_view font_file, float font_size, Size dimensions,
                              TextAlign align, TextVAlign valign)
{
    return create_with_system_font(text, font_file, font_size, dimensions, align, valign);
}

void Label::refresh_size()
{
    set_content_size(m_raster.size());
}

void Label::set_string(std::string_view text)
{
    if (m_raster.set_text(std::string(text)))
        refresh_size();
}

void Label::set_font_name(std::string_view name)
{
    // Compares requested names, so repeating a name skips resolving the font file again.
    if (name == m_font_name)
        return;
    m_font_name = name;
    TextStyle style = m_raster.style();
    style.font_name = detail::resolve_font_file(name);
    if (m_raster.set_style(style))
        refresh_size();
}

void Label::set_font_size(float size)
{
    TextStyle style = m_raster.style();
    style.font_size = size;
    if (m_raster.set_style(style))
        refresh_size();
}

void Label::set_text_color(Color4B color)
{
    TextStyle style = m_raster.style();
    style.color = color;
    // The result is ignored because colour does not alter the measured size; the alignment setters
    // do the same.
    m_raster.set_style(style);
}

void Label::set_dimensions(Size dimensions)
{
    TextStyle style = m_raster.style();
    style.dimensions = dimensions;
    if (m_raster.set_style(style))
        refresh_size();
}

void Label::set_horizontal_alignment(TextAlign align)
{
    TextStyle style = m_raster.style();
    style.align = align;
    m_raster.set_style(style);
}

void Label::set_vertical_alignment(TextVAlign valign)
{
    TextStyle style = m_raster.style();
    style.valign = valign;
    m_raster.set_style(style);
}

void Label::enable_outline(Color4B color, int width)
{
    TextStyle style = m_raster.style();
    style.outline_color = color;
    // A negative width counts as 0, so -3 means no outline.
    style.outline_width = width < 0 ? 0 : width;
    if (m_raster.set_style(style))
        refresh_size();
}

void Label::draw(Canvas& canvas, const AffineTransform& world)
{
    detail::draw_text_raster(canvas, m_raster, content_size(), world, { displayed_color(), displayed_opacity() });
}

} // namespace engine
