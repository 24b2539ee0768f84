/*
 * Draws a PNG for an open id and keeps it for later requests. The size code is turned into a pixel
 * width first, then the cache is searched by open id and size code, and only a miss hashes the id
 * into a colour, paints the pixels and encodes them.
 */
#include "server/oauth/HeadImages.h"

#include <cstdint>
#include <stb_image_write.h>
#include <vector>

namespace kqsrv {

namespace {

// The PNG writer hands over its output through this callback; context is the string that collects
// it.
void append_bytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

std::uint32_t fnv1a(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    // Unsigned char keeps bytes above 127 from being sign-extended into the hash.
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

// A disc in a colour of the open id on a lighter ground: tells players apart at a glance.
std::string draw(const std::string& openid, int pixels)
{
    std::uint32_t hash = fnv1a(openid);
    // Each channel lies in 64 to 191, and the ground, 255 minus a quarter of it, in 208 to 239, so
    // the disc stays darker.
    std::uint8_t r = static_cast<std::uint8_t>(64 + (hash & 0x7F));
    std::uint8_t g = static_cast<std::uint8_t>(64 + ((hash >> 8) & 0x7F));
    std::uint8_t b = static_cast<std::uint8_t>(64 + ((hash >> 16) & 0x7F));
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(pixels * pixels * 3));
    double centre = (pixels - 1) / 2.0;
    double radius2 = (pixels * 0.4) * (pixels * 0.4);
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            double dx = x - centre;
            double dy = y - centre;
            bool inside = dx * dx + dy * dy <= radius2;
            std::uint8_t* p = &rgb[static_cast<std::size_t>((y * pixels + x) * 3)];
            p[0] = inside ? r : static_cast<std::uint8_t>(255 - r / 4);
            p[1] = inside ? g : static_cast<std::uint8_t>(255 - g / 4);
            p[2] = inside ? b : static_cast<std::uint8_t>(255 - b / 4);
        }
    }
    std::string png;
    stbi_write_png_to_func(append_bytes, &png, pixels, pixels, 3, rgb.data(), pixels * 3);
    return png;
}

} // namespace

int HeadImages::pixels_for(int size_code)
{
    switch (size_code) {
    case 0:
        return 640;
    case 46:
    case 64:
    case 96:
    case 132:
        return size_code;
    default:
        return 0;
    }
}

std::optional<std::string> HeadImages::png(const std::string& openid, int size_code)
{
    int pixels = pixels_for(size_code);
    if (pixels == 0)
        return std::nullopt;
    // Held while drawing too, so threads asking for the same new image draw it once, and others
    // wait meanwhile.
    std::lock_guard lock(m_mutex);
    auto key = std::make_pair(openid, size_code);
    auto it = m_cache.find(key);
    if (it == m_cache.end())
        it = m_cache.emplace(key, draw(openid, pixels)).first;
    return it->second;
}

} // namespace kqsrv
