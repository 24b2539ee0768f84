#pragma once
// A character-map label: every character of the string is a cell of `item_width` x
// `item_height` pixels cut from one image, the first cell (top-left, then left to right, row by
// row) standing for `start_char`. The content size is (characters x item width, item height);
// a character without a cell leaves its place empty.
//
// Ownership: the label retains its texture.

#include "engine/core/Ref.h"
#include "engine/nodes/Node.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Texture;

class LabelAtlas : public Node {
public:
    static LabelAtlas* create();
    // Null, with a log line, when the image cannot be loaded or a cell size is not positive.
    static LabelAtlas* create(std::string_view text, std::string_view char_map_file, int item_width,
                              int item_height, int start_char);
    bool init_with_string(std::string_view text, std::string_view char_map_file, int item_width, int item_height,
                          int start_char);
    bool init_with_string(std::string_view text, Texture* texture, int item_width, int item_height, int start_char);

    // Kinds that animate digits replace it; every text change goes through it.
    virtual void set_string(std::string_view text);
    const std::string& string() const { return m_string; }

    Texture* texture() const { return m_texture.get(); }
    int item_width() const { return m_item_width; }
    int item_height() const { return m_item_height; }
    int start_char() const { return m_start_char; }

    // The texture rect (pixels, y from the top) of a character, or none.
    std::optional<Rect> cell_of(unsigned char character) const;

    void draw(Canvas& canvas, const AffineTransform& world) override;

    LabelAtlas();
    ~LabelAtlas() override;

private:
    RefPtr<Texture> m_texture;
    std::string m_string;
    int m_item_width { 0 };
    int m_item_height { 0 };
    int m_start_char { 0 };
};

} // namespace engine
