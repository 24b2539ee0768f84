#pragma once
// A canvas that draws nothing and counts what it was asked to draw: for benchmarks and tests
// that check the tree walk, not pixels.

#include "engine/nodes/Canvas.h"

#include <cstddef>

namespace engine::testing {

class NullCanvas final : public Canvas {
public:
    explicit NullCanvas(Size size = { 1280.0f, 720.0f }) : m_size(size) {}

    Size size() const override { return m_size; }
    void draw_texture(const Texture&, const Rect&, const Rect&, const AffineTransform&, Color4B, bool, bool) override
    {
        ++m_textures;
    }
    void fill_rect(const Rect&, const AffineTransform&, Color4B) override { ++m_fills; }
    void push_clip(const Rect&, const AffineTransform&) override { ++m_clip_depth; }
    void pop_clip() override { --m_clip_depth; }

    std::size_t textures_drawn() const { return m_textures; }
    std::size_t rects_filled() const { return m_fills; }
    int clip_depth() const { return m_clip_depth; }
    void reset_counts()
    {
        m_textures = 0;
        m_fills = 0;
    }

private:
    Size m_size;
    std::size_t m_textures { 0 };
    std::size_t m_fills { 0 };
    int m_clip_depth { 0 };
};

} // namespace engine::testing
