#pragma once
// Text metrics and rasterising. One service measures and draws every text of the client, so
// measured widths and drawn pixels always agree. The SDL2_ttf backend (CJK font) is installed by
// engine::backend::install(); until then a rough built-in estimate answers measure() and
// render() gives blank pixels of the estimated size, and a warning is logged once.

#include "engine/core/Geometry.h"
#include "engine/media/Image.h"

#include <string>
#include <string_view>

namespace engine {

enum class TextAlign { Left, Center, Right };
enum class TextVAlign { Top, Center, Bottom };

struct TextStyle {
    std::string font_name;      // "" = the default CJK font; a font file path otherwise
    float font_size { 20.0f };  // points (= pixels)
    Color4B color { 255, 255, 255, 255 };
    Size dimensions;            // 0 x 0: as large as the text; a width > 0 wraps lines at that width
    TextAlign align { TextAlign::Left };
    TextVAlign valign { TextVAlign::Top };
    Color4B outline_color { 0, 0, 0, 0 };
    int outline_width { 0 };    // 0 = no outline
};

class TextService {
public:
    virtual ~TextService() = default;

    // Size of the text as render() would draw it, in whole pixels (line feeds start new lines;
    // layout rules in engine/media/TextLayout.h). An empty text without dimensions is 0 x 0.
    virtual Size measure(std::string_view utf8, const TextStyle& style) = 0;
    // The text drawn into an image of exactly measure()'s size, rows top to bottom. Pixels are
    // straight (not premultiplied) RGBA like every decoded image: glyph coverage is in the alpha
    // channel, and where nothing is drawn the pixel is the text colour with alpha 0, so linear
    // filtering never darkens glyph edges. Draw it like any other texture.
    virtual Image render(std::string_view utf8, const TextStyle& style) = 0;

    static TextService& shared();
    // Installs the service (not owned; it must outlive its use). Null restores the estimate.
    static void set_shared(TextService* service);
};

} // namespace engine
