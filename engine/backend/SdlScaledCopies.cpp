/*
 * Keeps stretched sprite textures between frames. copy_for looks a request up, stamps a hit with
 * the current frame number and hands a miss to make, which stretches the pixels on the CPU and
 * uploads the result. begin_frame advances the number and drops stale entries. m_bytes must equal
 * the summed bytes of the entries in m_copies, so code that adds or removes an entry has to adjust
 * it as well.
 */
#include "engine/backend/SdlScaledCopies.h"

#include "engine/core/Log.h"

#include <SDL.h>

#include <functional>
#include <utility>

namespace engine::backend {

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace

void SdlScaledCopies::TextureDeleter::operator()(SDL_Texture* texture) const
{
    SDL_DestroyTexture(texture);
}

// Multiplying before each xor makes the order count, so 64x32 and 32x64 mix differently. A field
// added to Key can be left out here at the cost of more collisions, since operator== decides the
// match.
std::size_t SdlScaledCopies::KeyHash::operator()(const Key& key) const
{
    std::size_t h = std::hash<const void*>()(key.texture);
    for (int v : { key.source_x, key.source_y, key.source_w, key.source_h, key.wide, key.high, key.linear ? 1 : 0 })
        h = h * 1000003u ^ std::hash<int>()(v);
    return h;
}

// The textures have to go while the renderer still exists, as SDL_DestroyRenderer frees its
// textures itself.
SdlScaledCopies::~SdlScaledCopies()
{
    clear();
}

void SdlScaledCopies::clear()
{
    m_copies.clear();
    m_bytes = 0;
}

void SdlScaledCopies::begin_frame()
{
    ++m_frame;
    std::erase_if(m_copies, [this](const auto& item) {
        const Copy& copy = item.second;
        // With kIdleFrames at 120, a copy last drawn in frame 10 survives up to frame 130 and is
        // dropped at the start of frame 131.
        bool drop = !copy.source || copy.last_frame + kIdleFrames < m_frame;
        if (drop)
            m_bytes -= copy.bytes;
        return drop;
    });
}

SDL_Texture* SdlScaledCopies::copy_for(const Request& request)
{
    const Key key { request.texture, request.source_x, request.source_y, request.source_w, request.source_h,
        request.wide, request.high, request.linear };
    auto it = m_copies.find(key);
    // The key holds a bare address, so the weak handle must confirm that the texture there is
    // still the one the copy was made from.
    if (it != m_copies.end() && it->second.source.get() == request.texture) {
        it->second.last_frame = m_frame;
        return it->second.texture.get();
    }
    if (it != m_copies.end()) { // a dead texture's copy at a reused address
        m_bytes -= it->second.bytes;
        m_copies.erase(it);
    }
    return make(request);
}

SDL_Texture* SdlScaledCopies::make(const Request& request)
{
    const std::size_t bytes = static_cast<std::size_t>(request.wide) * static_cast<std::size_t>(request.high) * 4;
    // The cap is 50331648 bytes. A 1280x720 copy takes 3686400, so thirteen fit and a fourteenth
    // is refused; nothing is evicted to make room.
    if (m_bytes + bytes > kByteCap)
        return nullptr;
    const Image& image = request.texture->image();
    // The texture's own pixels, read in place.
    SurfacePtr source(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
        image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32));
    SurfacePtr stretched(SDL_CreateRGBSurfaceWithFormat(0, request.wide, request.high, 32, SDL_PIXELFORMAT_RGBA32));
    if (!source || !stretched)
        return nullptr;
    // The stretch writes pixels without blending, so alpha arrives scaled but otherwise intact and
    // blending happens when the copy is drawn.
    SDL_Rect from { request.source_x, request.source_y, request.source_w, request.source_h };
    // The stretch SDL itself does when it draws a blended texture scaled.
    const int stretch = request.linear ? SDL_SoftStretchLinear(source.get(), &from, stretched.get(), nullptr)
                                       : SDL_SoftStretch(source.get(), &from, stretched.get(), nullptr);
    if (stretch != 0) {
        log_format(LogLevel::Warning, "RENDER: cannot scale '%s' to %dx%d: %s", request.texture->key().c_str(),
            request.wide, request.high, SDL_GetError());
        return nullptr;
    }
    SDL_Texture* created
        = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, request.wide, request.high);
    if (!created)
        return nullptr;
    SDL_UpdateTexture(created, nullptr, stretched->pixels, stretched->pitch);
    SDL_SetTextureBlendMode(created, SDL_BLENDMODE_BLEND);
    const Key key { request.texture, request.source_x, request.source_y, request.source_w, request.source_h,
        request.wide, request.high, request.linear };
    Copy copy { WeakPtr<Texture>(const_cast<Texture*>(request.texture)),
        std::unique_ptr<SDL_Texture, TextureDeleter>(created), bytes, m_frame };
    m_copies.insert_or_assign(key, std::move(copy));
    m_bytes += bytes;
    return created;
}

} // namespace engine::backend
