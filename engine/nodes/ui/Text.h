#pragma once
// A UI text: a widget showing one text (see Label for the text rules). Its content size is the
// measured text, or the text area size once one is set (the text is then aligned inside it).

#include "engine/media/TextService.h"
#include "engine/nodes/detail/TextRaster.h"
#include "engine/nodes/ui/Widget.h"

#include <string>
#include <string_view>

namespace engine::ui {

class Text : public Widget {
public:
    static Text* create();
    // `font_name`: a system font name (drawn with the default font) or a font file.
    static Text* create(std::string_view text, std::string_view font_name, float font_size);
    bool init() override;

    virtual void set_string(std::string_view text);
    const std::string& string() const { return m_raster.text(); }
    // Length in characters (UTF-8).
    std::size_t string_length() const;

    void set_font_name(std::string_view name);
    const std::string& font_name() const { return m_font_name; }
    void set_font_size(float size);
    float font_size() const { return m_raster.style().font_size; }
    void set_text_color(Color4B color);
    Color4B text_color() const { return m_raster.style().color; }
    // 0 x 0 goes back to the measured size.
    void set_text_area_size(Size size);
    Size text_area_size() const { return m_raster.style().dimensions; }
    void set_text_horizontal_alignment(TextAlign align);
    TextAlign text_horizontal_alignment() const { return m_raster.style().align; }
    void set_text_vertical_alignment(TextVAlign valign);
    TextVAlign text_vertical_alignment() const { return m_raster.style().valign; }
    // Width in points; 0 switches it off.
    void enable_outline(Color4B color, int width = 1);
    void disable_outline() { enable_outline({ 0, 0, 0, 0 }, 0); }
    Color4B outline_color() const { return m_raster.style().outline_color; }
    int outline_width() const { return m_raster.style().outline_width; }

    // The measured size of the text as it is drawn.
    Size auto_rendered_size() { return m_raster.size(); }
    Size virtual_renderer_size() const override;
    unsigned render_count() const { return m_raster.render_count(); }

    void draw(Canvas& canvas, const AffineTransform& world) override;

    Text();

private:
    void change_style(const TextStyle& style);

    mutable detail::TextRaster m_raster;
    std::string m_font_name;
};

} // namespace engine::ui
