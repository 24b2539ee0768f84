#pragma once
// A text and its style, measured and rasterised through engine::TextService on demand and kept
// until the text or the style changes. Every text-showing node owns one, so an unchanged label
// costs nothing per frame.

#include "engine/core/Ref.h"
#include "engine/media/TextService.h"
#include "engine/media/Texture.h"

#include <string>

namespace engine {
class Canvas;
}

namespace engine::detail {

class TextRaster {
public:
    // Both return whether anything changed (and the cache was dropped).
    bool set_text(std::string text);
    bool set_style(const TextStyle& style);

    const std::string& text() const { return m_text; }
    const TextStyle& style() const { return m_style; }
    TextStyle& edit_style(); // drops the cache: the caller is about to change the style

    // Size of the text in points: measured, with each fixed dimension (> 0) taking its place.
    Size size();
    // The rasterised text, or null for an empty text. The texture is the raster's own.
    Texture* texture();
    // Number of times the text was rasterised (tests check the cache).
    unsigned render_count() const { return m_render_count; }

private:
    void invalidate();

    std::string m_text;
    TextStyle m_style;
    bool m_size_valid { false };
    Size m_size;
    RefPtr<Texture> m_texture;
    bool m_texture_valid { false };
    unsigned m_render_count { 0 };
};

bool operator==(const TextStyle& a, const TextStyle& b);

// Draws the raster into the node rectangle (0, 0, box): the rendered text sits in the box as
// the style's alignment says (a raster of the box's size fills it).
void draw_text_raster(Canvas& canvas, TextRaster& raster, Size box, const AffineTransform& world, Color4B tint);

// The font file a node's font name stands for: a TrueType/OpenType file name (".ttf", ".ttc",
// ".otf") found through the resource search paths gives its full path; anything else (a system
// font name such as "Helvetica", or a missing file) gives "", the default CJK font, because
// only that font covers every text the client shows.
std::string resolve_font_file(std::string_view font_name);

} // namespace engine::detail
