#pragma once
// A text label drawn with a TrueType font (or the default CJK font for a system font name).
//
// The content size is the measured size of the text (the dimensions when they are set); the
// text is rasterised through engine::TextService when it is first drawn after a change and kept
// until the text or the style changes. The text colour is part of the style; the node colour
// tints the whole label on top of it, as it tints any node.

#include "engine/media/TextService.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/detail/TextRaster.h"

#include <string>
#include <string_view>

namespace engine {

class Label : public Node {
public:
    // An empty label in the default font at 20 points.
    static Label* create();
    // `font_name`: a system font name (drawn with the default font) or a font file.
    static Label* create_with_system_font(std::string_view text, std::string_view font_name, float font_size,
                                          Size dimensions = {}, TextAlign align = TextAlign::Left,
                                          TextVAlign valign = TextVAlign::Top);
    // `font_file`: a TrueType file (resource name or path); one that cannot be found is drawn
    // with the default font.
    static Label* create_with_ttf(std::string_view text, std::string_view font_file, float font_size,
                                  Size dimensions = {}, TextAlign align = TextAlign::Left,
                                  TextVAlign valign = TextVAlign::Top);

    // Kinds that map characters replace it; every text change goes through it.
    virtual void set_string(std::string_view text);
    const std::string& string() const { return m_raster.text(); }

    void set_font_name(std::string_view name);
    const std::string& font_name() const { return m_font_name; }
    void set_font_size(float size);
    float font_size() const { return m_raster.style().font_size; }
    void set_text_color(Color4B color);
    Color4B text_color() const { return m_raster.style().color; }
    // 0 x 0: as large as the text; a width wraps lines at that width.
    void set_dimensions(Size dimensions);
    Size dimensions() const { return m_raster.style().dimensions; }
    void set_horizontal_alignment(TextAlign align);
    TextAlign horizontal_alignment() const { return m_raster.style().align; }
    void set_vertical_alignment(TextVAlign valign);
    TextVAlign vertical_alignment() const { return m_raster.style().valign; }
    // Width in points; 0 switches the outline off.
    void enable_outline(Color4B color, int width = 1);
    void disable_outline() { enable_outline({ 0, 0, 0, 0 }, 0); }
    Color4B outline_color() const { return m_raster.style().outline_color; }
    int outline_width() const { return m_raster.style().outline_width; }

    // How often the text was rasterised (tests check that an unchanged label is not redrawn).
    unsigned render_count() const { return m_raster.render_count(); }

    void draw(Canvas& canvas, const AffineTransform& world) override;

    Label();

private:
    void refresh_size();

    detail::TextRaster m_raster;
    std::string m_font_name;
};

} // namespace engine
