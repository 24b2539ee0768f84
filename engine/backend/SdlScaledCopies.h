#pragma once
// Pre-scaled copies of texture regions for the software renderer.
//
// SDL's software renderer scales a blended texture by stretching it into a fresh surface of the
// destination size and blending that, on every draw: a sprite drawn at a fixed size other than
// its own costs an allocation and a full stretch each frame. The canvas keeps that stretched
// copy instead (the same stretch, made once) and blends it unscaled, which is SDL's fast path.
//
// A copy is keyed by its texture, the source pixels and the destination size; it is dropped once
// its texture is gone, or when it has not been drawn for a while (a sprite whose size animates
// makes a new copy each frame, and those must not pile up). The total size is capped.

#include "engine/core/Ref.h"
#include "engine/media/Texture.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::backend {

class SdlScaledCopies {
public:
    struct Request {
        const Texture* texture { nullptr };
        int source_x { 0 }, source_y { 0 }, source_w { 0 }, source_h { 0 }; // pixels of the texture
        int wide { 0 }, high { 0 }; // destination pixels
        bool linear { true };
    };

    explicit SdlScaledCopies(SDL_Renderer* renderer)
        : m_renderer(renderer)
    {
    }
    ~SdlScaledCopies();
    SdlScaledCopies(const SdlScaledCopies&) = delete;
    SdlScaledCopies& operator=(const SdlScaledCopies&) = delete;

    // The stretched copy for `request` (made on first use), or null when it cannot be made or
    // would exceed the cap; the caller then draws the texture scaled as before.
    SDL_Texture* copy_for(const Request& request);
    // Starts a frame: drops copies of dead textures and copies left undrawn for too long.
    void begin_frame();
    void clear();

    std::size_t count() const { return m_copies.size(); }
    std::size_t bytes() const { return m_bytes; }

    // Frames a copy may stay undrawn before it is dropped, and the cap on all copies' pixels.
    static constexpr std::uint64_t kIdleFrames = 120;
    static constexpr std::size_t kByteCap = 48u << 20;

private:
    struct Key {
        const Texture* texture;
        int source_x, source_y, source_w, source_h, wide, high;
        bool linear;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct TextureDeleter {
        void operator()(SDL_Texture* texture) const;
    };
    struct Copy {
        WeakPtr<Texture> source;
        std::unique_ptr<SDL_Texture, TextureDeleter> texture;
        std::size_t bytes { 0 };
        std::uint64_t last_frame { 0 };
    };

    SDL_Texture* make(const Request& request);

    SDL_Renderer* m_renderer;
    std::unordered_map<Key, Copy, KeyHash> m_copies;
    std::size_t m_bytes { 0 };
    std::uint64_t m_frame { 0 };
};

} // namespace engine::backend
