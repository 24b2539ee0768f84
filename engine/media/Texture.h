#pragma once
// Textures and the texture cache.
//
// A texture keeps its decoded pixels on the CPU side: the renderer is a software renderer, and
// tests read pixel sizes and pixels back. Sizes are in pixels; one pixel is one engine point.

#include "engine/core/Ref.h"
#include "engine/media/Image.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

class Texture : public Ref {
public:
    enum class Filter { Nearest, Linear };
    enum class Wrap { ClampToEdge, Repeat };

    // A new texture holding `image` (autoreleased). `key` names it in the cache, usually its path.
    static Texture* create(Image image, std::string key = {});

    int pixels_wide() const { return m_image.width; }
    int pixels_high() const { return m_image.height; }
    Size content_size() const { return { static_cast<float>(m_image.width), static_cast<float>(m_image.height) }; }
    const Image& image() const { return m_image; }
    const std::string& key() const { return m_key; }

    void set_parameters(Filter min_filter, Filter mag_filter, Wrap wrap_s, Wrap wrap_t);
    Filter min_filter() const { return m_min_filter; }
    Filter mag_filter() const { return m_mag_filter; }
    Wrap wrap_s() const { return m_wrap_s; }
    Wrap wrap_t() const { return m_wrap_t; }

private:
    Texture(Image image, std::string key);

    Image m_image;
    std::string m_key;
    Filter m_min_filter { Filter::Linear };
    Filter m_mag_filter { Filter::Linear };
    Wrap m_wrap_s { Wrap::ClampToEdge };
    Wrap m_wrap_t { Wrap::ClampToEdge };
};

// Loaded textures by full path (or by the key given for generated images). The cache retains
// what it holds until it is removed or the cache is cleared. A name is looked up as a key first
// and then as the full path it resolves to. A file that failed to load is not remembered, so a
// file that appears later (a finished download) loads on the next request. Main thread only.
class TextureCache {
public:
    static TextureCache& shared();
    ~TextureCache();

    // Loads (once) and returns the texture of a resource name or absolute path; null, with a
    // log line, when the file is missing or not an image.
    Texture* add_image(std::string_view name);
    // Adds pixels under a key (replacing an entry of that key) and returns the texture.
    Texture* add_image(Image image, const std::string& key);
    // The cached texture of a name or key, without loading.
    Texture* get(std::string_view name) const;
    // Drops the entry of a name or key; users that retain the texture keep it.
    void remove(std::string_view name);
    // Drops every texture that nobody but the cache retains.
    void remove_unused();
    void clear();
    std::size_t size() const { return m_textures.size(); }

private:
    std::map<std::string, Texture*, std::less<>> m_textures;
};

} // namespace engine
