/*
 * Draws textured quads, triangles, plain fills and clips into an in-memory RGBA surface through
 * SDL's software renderer. World coordinates run upwards from the bottom edge, and to_pixels()
 * flips and scales them to the surface. Engine textures are uploaded at their first visible draw
 * and the upload is kept by address while the texture lives; a quad tries the plain rectangle copy
 * first and falls back to textured triangles. A frame starts with begin_frame(), which clears the
 * surface and resets clips and the draw count, and ends with end_frame(), which makes SDL carry
 * out what it queued.
 */
#include "engine/backend/SdlCanvas.h"

#include "engine/backend/SdlScaledCopies.h"

#include "engine/core/Macros.h"
#include "engine/core/Ref.h"
#include "engine/media/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace engine::backend {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};

// One texture on the renderer side. The weak handle tells whether the engine texture it was
// made from still exists.
struct Upload {
    WeakPtr<Texture> source;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture;
    bool opaque { false }; // every pixel has full alpha
};

// Starts at byte 3, the alpha of the first RGBA pixel, and steps one pixel at a time. It may read
// the whole image, so the answer is worked out once per upload and stored there.
bool fully_opaque(const Image& image)
{
    for (std::size_t i = 3; i < image.pixels.size(); i += 4)
        if (image.pixels[i] != 255)
            return false;
    return true;
}

// Opaque pixels need no blending unless the tint makes them see-through: SDL then copies rows
// instead of blending every pixel. A queued draw keeps the mode it was queued with.
void choose_blend(SDL_Texture* texture, bool opaque, Color4B tint)
{
    SDL_SetTextureBlendMode(texture, opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

SDL_Color to_sdl(Color4B c)
{
    return SDL_Color { c.r, c.g, c.b, c.a };
}

} // namespace

// The order of the members matters: they are destroyed from last to first, so copies and uploads
// go before the renderer that owns them, and the renderer before the surface it draws into.
struct SdlCanvas::Native {
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface;
    std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
    std::unordered_map<const Texture*, Upload> uploads;
    std::vector<SDL_Vertex> vertices; // reused, so an idle frame allocates nothing
    std::unique_ptr<SdlScaledCopies> scaled;

    // Finds or makes the renderer's copy of a texture; null when SDL cannot create it. Pixels are
    // read once, and the upload is not refreshed while the texture lives. The returned pointer
    // survives later inserts, since unordered_map does not move its elements, and is good until
    // the entry is erased.
    const Upload* upload(const Texture& texture)
    {
        auto it = uploads.find(&texture);
        if (it != uploads.end() && it->second.source.get() == &texture)
            return &it->second;
        if (it != uploads.end())
            uploads.erase(it); // a dead texture's upload at a reused address

        const Image& image = texture.image();
        SDL_Texture* created = SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                 image.width, image.height);
        ENGINE_FAIL_IF(!created, nullptr, "RENDER: cannot upload texture '%s' (%dx%d): %s", texture.key().c_str(),
                       image.width, image.height, SDL_GetError());
        // The pitch is width times 4 because image rows are packed without padding.
        SDL_UpdateTexture(created, nullptr, image.pixels.data(), image.width * 4);
        // The canvas holds no reference: the handle only observes the texture's life.
        Upload entry { WeakPtr<Texture>(const_cast<Texture*>(&texture)),
                       std::unique_ptr<SDL_Texture, TextureDeleter>(created), fully_opaque(image) };
        return &uploads.emplace(&texture, std::move(entry)).first->second;
    }

    // Run once per frame. upload() notices a dead entry only when a new texture gets the same
    // address, so without this the uploads of freed textures would pile up.
    void drop_dead_uploads()
    {
        std::erase_if(uploads, [](const auto& item) { return !item.second.source; });
    }
};

// One pixel per design unit, rounded: a design 320.4 wide gets 320 pixels, and the horizontal
// scale absorbs the difference.
Result<std::unique_ptr<SdlCanvas>> SdlCanvas::create(Size design)
{
    return create(design, static_cast<int>(std::lround(design.width)), static_cast<int>(std::lround(design.height)));
}

Result<std::unique_ptr<SdlCanvas>> SdlCanvas::create(Size design, int pixels_wide, int pixels_high)
{
    if (design.width <= 0.0f || design.height <= 0.0f || pixels_wide <= 0 || pixels_high <= 0)
        return Error::with_message("RENDER: canvas sizes must be positive");
    auto native = std::make_unique<Native>();
    native->surface.reset(SDL_CreateRGBSurfaceWithFormat(0, pixels_wide, pixels_high, 32, SDL_PIXELFORMAT_RGBA32));
    if (!native->surface)
        return Error::with_message(std::string("RENDER: cannot create the canvas surface: ") + SDL_GetError());
    // The renderer keeps a pointer to the surface and draws straight into its pixels, so the
    // surface must outlive it.
    native->renderer.reset(SDL_CreateSoftwareRenderer(native->surface.get()));
    if (!native->renderer)
        return Error::with_message(std::string("RENDER: cannot create the software renderer: ") + SDL_GetError());
    SDL_SetRenderDrawBlendMode(native->renderer.get(), SDL_BLENDMODE_BLEND);
    native->scaled = std::make_unique<SdlScaledCopies>(native->renderer.get());
    return std::unique_ptr<SdlCanvas>(new SdlCanvas(design, pixels_wide, pixels_high, std::move(native)));
}

// create() has refused sizes that are not positive, so the divisions hold. The two scales are
// independent: a surface with other proportions than the design stretches the picture.
SdlCanvas::SdlCanvas(Size design, int pixels_wide, int pixels_high, std::unique_ptr<Native> native)
    : m_design(design)
    , m_pixels_wide(pixels_wide)
    , m_pixels_high(pixels_high)
    , m_scale_x(static_cast<float>(pixels_wide) / design.width)
    , m_scale_y(static_cast<float>(pixels_high) / design.height)
    , m_native(std::move(native))
{
}

SdlCanvas::~SdlCanvas()
{
    // Textures belong to the renderer: destroy them first.
    m_native->scaled.reset();
    m_native->uploads.clear();
}

// With a design height of 640 on 1280 pixels the vertical scale is 2: world y 640 lands on pixel
// row 0 and world y 0 on 1280, the bottom edge.
Vec2 SdlCanvas::to_pixels(Vec2 world) const
{
    return { world.x * m_scale_x, (m_design.height - world.y) * m_scale_y };
}

void SdlCanvas::begin_frame(Color4B clear)
{
    m_native->drop_dead_uploads();
    m_native->scaled->begin_frame();
    // Clips that the last frame pushed and did not pop must not cut into this one.
    m_clips.clear();
    apply_clip();
    SDL_Renderer* renderer = m_native->renderer.get();
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, clear.r, clear.g, clear.b, clear.a);
    SDL_RenderClear(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    m_draw_calls = 0;
}

// SDL queues draws, so the surface may lag behind them until this flush.
void SdlCanvas::end_frame()
{
    SDL_RenderFlush(m_native->renderer.get());
}

// The source is in texels with y downwards from the top row, the destination in node units with y
// upwards. Both are cut to the real texture, then mapped through the world transform to pixels.
void SdlCanvas::draw_texture(const Texture& texture, const Rect& source, const Rect& destination,
                             const AffineTransform& world, Color4B tint, bool flip_x, bool flip_y)
{
    const float tw = static_cast<float>(texture.pixels_wide());
    const float th = static_cast<float>(texture.pixels_high());
    if (tw <= 0.0f || th <= 0.0f || tint.a == 0 || source.is_empty() || destination.is_empty())
        return;

    // Texture coordinates must stay inside the texture: cut the source to it and cut the
    // destination by the same fractions, so a rect that overhangs shows only the real pixels.
    const float sx0 = std::max(source.min_x(), 0.0f), sx1 = std::min(source.max_x(), tw);
    const float sy0 = std::max(source.min_y(), 0.0f), sy1 = std::min(source.max_y(), th);
    if (sx1 <= sx0 || sy1 <= sy0)
        return;
    const Rect& d = destination;
    // Node units per texel. A source from x -10 to 30 shown on a destination from 0 to 80 gives 2;
    // the cut moves the source start to 0, so the quad covers 20 to 80 and the overhanging strip
    // stays empty.
    const float fx = d.size.width / source.size.width;
    const float fy = d.size.height / source.size.height;
    float nx0, nx1, ny0, ny1; // node rectangle covered by the cut source
    if (!flip_x) {
        nx0 = d.min_x() + (sx0 - source.min_x()) * fx;
        nx1 = d.min_x() + (sx1 - source.min_x()) * fx;
    } else {
        // Mirrored, the empty strip changes sides: the same example now covers 0 to 60.
        nx0 = d.min_x() + (source.max_x() - sx1) * fx;
        nx1 = d.min_x() + (source.max_x() - sx0) * fx;
    }
    if (!flip_y) { // the source's top row shows at the node's top edge
        ny1 = d.max_y() - (sy0 - source.min_y()) * fy;
        ny0 = d.max_y() - (sy1 - source.min_y()) * fy;
    } else {
        // Upside down, the source's top row is measured from the bottom edge of the destination.
        ny0 = d.min_y() + (sy0 - source.min_y()) * fy;
        ny1 = d.min_y() + (sy1 - source.min_y()) * fy;
    }
    // Asked for only after the early returns, so a fully transparent or fully cut draw uploads
    // nothing.
    const Upload* upload = m_native->upload(texture);
    if (!upload)
        return;
    SDL_Texture* uploaded = upload->texture.get();
    // Upright and unflipped in pixels: a rectangle copy, which SDL blends without its
    // per-pixel triangle setup, and unscaled whenever the size matches or a scaled copy exists.
    if (!flip_x && !flip_y && world.b == 0.0f && world.c == 0.0f && world.a > 0.0f && world.d > 0.0f
        && copy_rect(texture, uploaded, upload->opaque, { sx0, sy0, sx1, sy1 }, to_pixels(world.apply({ nx0, ny1 })),
                     to_pixels(world.apply({ nx1, ny0 })), tint))
        return;

    // The corners keep their places and the texture coordinates swap ends, which is what mirrors
    // the picture. SDL wants them as fractions of the texture, hence the division.
    const float u_left = (flip_x ? sx1 : sx0) / tw, u_right = (flip_x ? sx0 : sx1) / tw;
    const float v_top = (flip_y ? sy1 : sy0) / th, v_bottom = (flip_y ? sy0 : sy1) / th;
    choose_blend(uploaded, upload->opaque, tint);
    SDL_SetTextureScaleMode(uploaded, texture.mag_filter() == Texture::Filter::Nearest ? SDL_ScaleModeNearest
                                                                                       : SDL_ScaleModeLinear);
    const SDL_Color color = to_sdl(tint);
    auto vertex = [&](float x, float y, float u, float v) {
        Vec2 p = to_pixels(world.apply({ x, y }));
        return SDL_Vertex { SDL_FPoint { p.x, p.y }, color, SDL_FPoint { u, v } };
    };
    const SDL_Vertex vertices[4] = {
        vertex(nx0, ny1, u_left, v_top),     // top left
        vertex(nx1, ny1, u_right, v_top),    // top right
        vertex(nx1, ny0, u_right, v_bottom), // bottom right
        vertex(nx0, ny0, u_left, v_bottom),  // bottom left
    };
    // Two triangles that share the diagonal from top left to bottom right.
    static constexpr int indices[6] = { 0, 1, 2, 0, 2, 3 };
    if (SDL_RenderGeometry(m_native->renderer.get(), uploaded, vertices, 4, indices, 6) != 0)
        log_format(LogLevel::Warning, "RENDER: textured quad of '%s' refused: %s", texture.key().c_str(), SDL_GetError());
    ++m_draw_calls;
}

// Returns true when nothing is left to do, which includes a rectangle off the surface and a copy
// that SDL refused and that was logged. False tells draw_texture() to draw the textured quad
// instead.
bool SdlCanvas::copy_rect(const Texture& texture, SDL_Texture* uploaded, bool opaque, const SourceEdges& source,
                          Vec2 top_left, Vec2 bottom_right, Color4B tint)
{
    // Whole texels only; a fractional source (a sub-texel scroll) keeps the textured quad.
    if (std::floor(source.x0) != source.x0 || std::floor(source.y0) != source.y0
        || std::floor(source.x1) != source.x1 || std::floor(source.y1) != source.y1)
        return false;
    const float w = bottom_right.x - top_left.x, h = bottom_right.y - top_left.y;
    // Anything under one pixel would truncate to an empty rectangle below, so the quad takes it.
    if (w < 1.0f || h < 1.0f)
        return false;
    // Truncated as SDL truncates the rectangle it finds in a textured quad, so pixels land
    // where the quad put them.
    const SDL_Rect to { static_cast<int>(top_left.x), static_cast<int>(top_left.y), static_cast<int>(w),
                        static_cast<int>(h) };
    // Tested before a scaled copy is requested, so unseen sprites cost none. It does not count as
    // a draw call.
    if (to.x >= m_pixels_wide || to.y >= m_pixels_high || to.x + to.w <= 0 || to.y + to.h <= 0)
        return true; // off the surface: nothing to draw
    const SDL_Rect from { static_cast<int>(source.x0), static_cast<int>(source.y0),
                          static_cast<int>(source.x1 - source.x0), static_cast<int>(source.y1 - source.y0) };
    SDL_Texture* drawn = uploaded;
    const SDL_Rect* drawn_from = &from;
    // A 64x64 source shown at 96x96 asks for a copy already scaled to 96x96, keyed by texture,
    // source cut, target size and filter.
    if (from.w != to.w || from.h != to.h) {
        drawn = m_native->scaled->copy_for({ &texture, from.x, from.y, from.w, from.h, to.w, to.h,
                                             texture.mag_filter() != Texture::Filter::Nearest });
        if (!drawn)
            return false;
        // The scaled copy holds just the cut-out at its final size, so all of it is drawn.
        drawn_from = nullptr;
    }
    choose_blend(drawn, opaque, tint);
    // Untinted is the state textures are left in between draws, so a white, full-alpha tint needs
    // no state calls.
    const bool tinted = tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255;
    if (tinted) {
        SDL_SetTextureColorMod(drawn, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(drawn, tint.a);
    }
    if (SDL_RenderCopy(m_native->renderer.get(), drawn, drawn_from, &to) != 0)
        log_format(LogLevel::Warning, "RENDER: copy of '%s' refused: %s", texture.key().c_str(), SDL_GetError());
    if (tinted) { // the queued copy keeps its colour; the texture goes back untinted for the next draw
        SDL_SetTextureColorMod(drawn, 255, 255, 255);
        SDL_SetTextureAlphaMod(drawn, 255);
    }
    ++m_draw_calls;
    return true;
}

// Points are in node units and uvs in texels, three entries of each per triangle, read in
// parallel.
void SdlCanvas::draw_texture_triangles(const Texture& texture, const Vec2* points, const Vec2* uvs,
                                       std::size_t count, const AffineTransform& world, Color4B tint)
{
    const float tw = static_cast<float>(texture.pixels_wide());
    const float th = static_cast<float>(texture.pixels_high());
    // Leftover points that make no whole triangle are dropped: 7 become 6, and 2 become 0.
    count -= count % 3;
    if (tw <= 0.0f || th <= 0.0f || tint.a == 0 || count == 0 || !points || !uvs)
        return;
    const Upload* upload = m_native->upload(texture);
    if (!upload)
        return;
    SDL_Texture* uploaded = upload->texture.get();
    choose_blend(uploaded, upload->opaque, tint);
    const SDL_Color color = to_sdl(tint);
    // Clearing keeps the capacity, so the buffer grows only for a larger batch than before.
    m_native->vertices.clear();
    for (std::size_t i = 0; i < count; ++i) {
        Vec2 p = to_pixels(world.apply(points[i]));
        // SDL refuses coordinates outside the texture.
        float u = std::clamp(uvs[i].x / tw, 0.0f, 1.0f), v = std::clamp(uvs[i].y / th, 0.0f, 1.0f);
        m_native->vertices.push_back(SDL_Vertex { SDL_FPoint { p.x, p.y }, color, SDL_FPoint { u, v } });
    }
    if (SDL_RenderGeometry(m_native->renderer.get(), uploaded, m_native->vertices.data(), static_cast<int>(m_native->vertices.size()),
                           nullptr, 0)
        != 0)
        log_format(LogLevel::Warning, "RENDER: triangles of '%s' refused: %s", texture.key().c_str(), SDL_GetError());
    ++m_draw_calls;
}

// Drawn as two triangles so that a rotated or skewed transform works. Without a texture SDL
// ignores the texture coordinates and blends with the renderer's draw mode, which begin_frame()
// leaves at blending.
void SdlCanvas::fill_rect(const Rect& rect, const AffineTransform& world, Color4B color)
{
    if (color.a == 0 || rect.is_empty())
        return;
    const SDL_Color c = to_sdl(color);
    auto vertex = [&](float x, float y) {
        Vec2 p = to_pixels(world.apply({ x, y }));
        return SDL_Vertex { SDL_FPoint { p.x, p.y }, c, SDL_FPoint { 0.0f, 0.0f } };
    };
    const SDL_Vertex vertices[4] = {
        vertex(rect.min_x(), rect.max_y()),
        vertex(rect.max_x(), rect.max_y()),
        vertex(rect.max_x(), rect.min_y()),
        vertex(rect.min_x(), rect.min_y()),
    };
    static constexpr int indices[6] = { 0, 1, 2, 0, 2, 3 };
    if (SDL_RenderGeometry(m_native->renderer.get(), nullptr, vertices, 4, indices, 6) != 0)
        log_format(LogLevel::Warning, "RENDER: fill refused: %s", SDL_GetError());
    ++m_draw_calls;
}

// Each push needs a matching pop_clip(). The stack holds clips already cut by their parents, so
// the top entry is the whole clip in force.
void SdlCanvas::push_clip(const Rect& rect, const AffineTransform& world)
{
    // The pixel bounds of the transformed quad; a rotated clip therefore clips to its box.
    const Vec2 corners[4] = { to_pixels(world.apply({ rect.min_x(), rect.min_y() })),
                              to_pixels(world.apply({ rect.max_x(), rect.min_y() })),
                              to_pixels(world.apply({ rect.max_x(), rect.max_y() })),
                              to_pixels(world.apply({ rect.min_x(), rect.max_y() })) };
    float x0 = corners[0].x, x1 = corners[0].x, y0 = corners[0].y, y1 = corners[0].y;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    PixelRect next { static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), 0, 0 };
    // Both edges are rounded, not the width, so neighbouring clips meet without a gap: 10.4 to
    // 20.6 becomes 10 to 21, which is 11 wide, where the rounded width would give 10.
    next.w = std::max(0, static_cast<int>(std::lround(x1)) - next.x);
    next.h = std::max(0, static_cast<int>(std::lround(y1)) - next.y);
    // An empty rect must hide everything, but its corners can still span a box: a zero-width rect
    // turned by 45 degrees does.
    if (rect.is_empty()) {
        next.w = 0;
        next.h = 0;
    }
    const PixelRect outer = m_clips.empty() ? PixelRect { 0, 0, m_pixels_wide, m_pixels_high } : m_clips.back();
    const int ix0 = std::max(outer.x, next.x), iy0 = std::max(outer.y, next.y);
    const int ix1 = std::min(outer.x + outer.w, next.x + next.w), iy1 = std::min(outer.y + outer.h, next.y + next.h);
    // An outer clip from 0 to 100 and a new one from 80 to 150 leave x 80 and width 20. Clips that
    // do not meet would give a negative size, which becomes 0.
    m_clips.push_back({ ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0) });
    apply_clip();
}

void SdlCanvas::pop_clip()
{
    ENGINE_FAIL_IF_VOID(m_clips.empty(), "RENDER: pop_clip without push_clip");
    m_clips.pop_back();
    apply_clip();
}

void SdlCanvas::apply_clip()
{
    SDL_Renderer* renderer = m_native->renderer.get();
    if (m_clips.empty()) {
        // A null rectangle turns clipping off.
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    const PixelRect& c = m_clips.back();
    if (c.w <= 0 || c.h <= 0) {
        // SDL treats an empty clip rect as "no clipping"; a one-pixel rect outside the surface
        // clips everything away instead.
        const SDL_Rect nothing { -2, -2, 1, 1 };
        SDL_RenderSetClipRect(renderer, &nothing);
        return;
    }
    const SDL_Rect r { c.x, c.y, c.w, c.h };
    SDL_RenderSetClipRect(renderer, &r);
}

Image SdlCanvas::read_pixels()
{
    // Flush first, or draws still in SDL's queue would be missing from the result.
    end_frame();
    SDL_Surface* surface = m_native->surface.get();
    Image image(surface->w, surface->h);
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels);
    const std::size_t row_bytes = static_cast<std::size_t>(surface->w) * 4;
    // Copied row by row because the surface's pitch may be larger than width times 4, while the
    // image has no padding. The top row comes first.
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(&image.pixels[static_cast<std::size_t>(y) * row_bytes], row + static_cast<std::ptrdiff_t>(y) * surface->pitch,
                    row_bytes);
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    return image;
}

// May include uploads of textures that have died since the last begin_frame().
std::size_t SdlCanvas::upload_count() const
{
    return m_native->uploads.size();
}

std::size_t SdlCanvas::scaled_copy_count() const
{
    return m_native->scaled->count();
}

// The SDL_Surface stays owned by the canvas and dies with it. Call end_frame() before reading its
// pixels.
void* SdlCanvas::native_surface() const
{
    return m_native->surface.get();
}

} // namespace engine::backend
