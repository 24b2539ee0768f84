/*
 * Draws a string by cutting one fixed-size cell per byte out of a shared image. Initialisation
 * stores the texture and cell metrics, then passes the text to set_string(), which sizes the node;
 * draw() asks cell_of() for each byte's source rectangle.
 */
#include "engine/nodes/LabelAtlas.h"

#include "engine/core/Log.h"
#include "engine/core/Macros.h"
#include "engine/media/Texture.h"
#include "engine/nodes/Canvas.h"

namespace engine {

// Defined here, where Texture is a complete type; the header only declares it, and the texture
// reference must be able to release it.
LabelAtlas::LabelAtlas() = default;
LabelAtlas::~LabelAtlas() = default;

LabelAtlas* LabelAtlas::create()
{
    return create_node<LabelAtlas>();
}

LabelAtlas* LabelAtlas::create(std::string_view text, std::string_view char_map_file, int item_width,
                               int item_height, int start_char)
{
    LabelAtlas* label = create();
    if (!label->init_with_string(text, char_map_file, item_width, item_height, start_char))
        return nullptr; // autoreleased: the pool frees it
    return label;
}

bool LabelAtlas::init_with_string(std::string_view text, std::string_view char_map_file, int item_width,
                                  int item_height, int start_char)
{
    Texture* texture = TextureCache::shared().add_image(char_map_file);
    ENGINE_FAIL_IF(!texture, false, "ATLAS: cannot load character map '%.*s'", static_cast<int>(char_map_file.size()),
                   char_map_file.data());
    return init_with_string(text, texture, item_width, item_height, start_char);
}

bool LabelAtlas::init_with_string(std::string_view text, Texture* texture, int item_width, int item_height,
                                  int start_char)
{
    ENGINE_FAIL_IF(!texture, false, "ATLAS: no texture");
    ENGINE_FAIL_IF(item_width <= 0 || item_height <= 0, false, "ATLAS: cell size %dx%d", item_width, item_height);
    // Texture and cell metrics must be in place before set_string() runs, since it computes the
    // content size from them. The checks above leave an earlier setup untouched when they fail.
    m_texture = texture;
    m_item_width = item_width;
    m_item_height = item_height;
    m_start_char = start_char;
    m_string.clear();
    // Virtual on purpose: a kind that maps characters sees the first text too.
    set_string(text);
    return true;
}

void LabelAtlas::set_string(std::string_view text)
{
    m_string = text;
    // Counts bytes, so a multi-byte UTF-8 character takes several places. "120" with 8 x 16 cells
    // gives 24 x 16; an empty string gives zero width but keeps the height.
    set_content_size({ static_cast<float>(m_string.size() * static_cast<std::size_t>(m_item_width)),
                       static_cast<float>(m_item_height) });
}

// With start_char 48, 8 x 16 cells and a 40 x 32 image there are 5 cells per row and 2 rows.
// Character 55 has index 7, which is column 2, row 1, so its rectangle starts at (16, 16). Pixels
// left over at the right or bottom edge belong to no cell.
std::optional<Rect> LabelAtlas::cell_of(unsigned char character) const
{
    if (!m_texture || m_item_width <= 0 || m_item_height <= 0)
        return std::nullopt;
    const int index = static_cast<int>(character) - m_start_char;
    const int per_row = m_texture->pixels_wide() / m_item_width;
    const int rows = m_texture->pixels_high() / m_item_height;
    if (index < 0 || per_row <= 0 || index >= per_row * rows)
        return std::nullopt;
    return Rect { static_cast<float>((index % per_row) * m_item_width), static_cast<float>((index / per_row) * m_item_height),
                  static_cast<float>(m_item_width), static_cast<float>(m_item_height) };
}

void LabelAtlas::draw(Canvas& canvas, const AffineTransform& world)
{
    if (!m_texture)
        return;
    const Color4B tint { displayed_color(), displayed_opacity() };
    for (std::size_t i = 0; i < m_string.size(); ++i) {
        // The cast keeps bytes above 127 positive where char is signed; otherwise their index
        // would come out wrong.
        std::optional<Rect> cell = cell_of(static_cast<unsigned char>(m_string[i]));
        if (!cell)
            continue;
        // The place comes from the byte's index, not from the cells drawn so far, so a skipped
        // character leaves a gap.
        const Rect destination { static_cast<float>(i * static_cast<std::size_t>(m_item_width)), 0.0f,
                                 static_cast<float>(m_item_width), static_cast<float>(m_item_height) };
        canvas.draw_texture(*m_texture, *cell, destination, world, tint);
    }
}

} // namespace engine
