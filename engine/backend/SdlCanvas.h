#pragma once
// The canvas every frame is drawn onto: SDL's software renderer over an off-screen RGBA surface.
//
// The surface has a fixed pixel size; the canvas maps the design area (engine points, origin
// bottom-left, y up) onto it, so a design of 1280 x 720 points drawn into 1280 x 720 pixels is
// one pixel per point. The desktop window shows this surface scaled to fit (Window::present),
// and screen capture reads it back, so what a test captures is exactly what the window shows.
//
// Textures are uploaded to the renderer on first use and kept per engine texture; an upload is
// dropped once its engine texture is gone (checked at begin_frame), so a texture freed and a new
// one allocated at the same address never share pixels.
//
// Limits of the software renderer: texture coordinates stay inside the texture (a source rect
// that overhangs is cut, so Texture::Wrap::Repeat draws as clamp-to-edge), and the texture's
// magnification filter applies to rectangles only (rotated quads and triangles sample nearest).
//
// Ownership: the canvas owns its surface, renderer and uploads (RAII); it holds no reference to
// engine textures (weak handles only).

#include "engine/core/Result.h"
#include "engine/media/Image.h"
#include "engine/nodes/Canvas.h"

#include <memory>
#include <vector>

struct SDL_Texture;

namespace engine::backend {

class SdlCanvas final : public Canvas {
public:
    // A canvas of `pixels_wide` x `pixels_high` pixels showing a design area of `design` points.
    // Fails when the surface or the renderer cannot be created (or a size is not positive).
    static Result<std::unique_ptr<SdlCanvas>> create(Size design, int pixels_wide, int pixels_high);
    // One pixel per design point.
    static Result<std::unique_ptr<SdlCanvas>> create(Size design);
    ~SdlCanvas() override;
    SdlCanvas(const SdlCanvas&) = delete;
    SdlCanvas& operator=(const SdlCanvas&) = delete;

    Size size() const override { return m_design; }
    int pixels_wide() const { return m_pixels_wide; }
    int pixels_high() const { return m_pixels_high; }

    // Starts a frame: drops uploads of textures that no longer exist, resets the clip stack and
    // fills the whole surface with `clear`.
    void begin_frame(Color4B clear = { 0, 0, 0, 255 });
    // Runs every queued drawing command; the surface then holds the frame.
    void end_frame();

    void draw_texture(const Texture& texture, const Rect& source, const Rect& destination,
                      const AffineTransform& world, Color4B tint, bool flip_x = false,
                      bool flip_y = false) override;
    void draw_texture_triangles(const Texture& texture, const Vec2* points, const Vec2* uvs, std::size_t count,
                                const AffineTransform& world, Color4B tint) override;
    void fill_rect(const Rect& rect, const AffineTransform& world, Color4B color) override;
    void push_clip(const Rect& rect, const AffineTransform& world) override;
    void pop_clip() override;

    // The pixels drawn so far (flushes first), rows top to bottom.
    Image read_pixels();

    // Number of textures currently uploaded (for tests and statistics).
    std::size_t upload_count() const;
    // Number of pre-scaled sprite copies kept (sprites drawn upright at another size than their own).
    std::size_t scaled_copy_count() const;
    // Drawing calls made since begin_frame (textured quads and fills).
    std::size_t draw_calls() const { return m_draw_calls; }

    // The SDL surface the renderer draws into (an SDL_Surface*); for the window backend only.
    void* native_surface() const;

private:
    struct Native;
    struct PixelRect {
        int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    };

    struct SourceEdges {
        float x0, y0, x1, y1; // texture pixels, y down
    };

    SdlCanvas(Size design, int pixels_wide, int pixels_high, std::unique_ptr<Native> native);
    // Draws an upright, unflipped sprite as a rectangle copy; false when it must be drawn as a
    // textured quad instead.
    bool copy_rect(const Texture& texture, SDL_Texture* uploaded, bool opaque, const SourceEdges& source,
                   Vec2 top_left, Vec2 bottom_right, Color4B tint);
    // Design point (world space) to surface pixel (y down).
    Vec2 to_pixels(Vec2 world) const;
    void apply_clip();

    Size m_design;
    int m_pixels_wide { 0 };
    int m_pixels_high { 0 };
    float m_scale_x { 1.0f }; // pixels per point
    float m_scale_y { 1.0f };
    std::unique_ptr<Native> m_native;
    std::vector<PixelRect> m_clips; // each entry is already intersected with the one below
    std::size_t m_draw_calls { 0 };
};

} // namespace engine::backend
