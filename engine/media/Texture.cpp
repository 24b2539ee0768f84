/*
 * Wraps decoded images as reference-counted textures and keeps them in a map that owns one
 * reference per entry. Files are stored under their resolved full path, generated images under the
 * caller's key, and lookups try the given name before resolving it. Callers get plain pointers
 * without a reference of their own, so whoever keeps a texture beyond its cache entry must retain
 * it.
 */
#include "engine/media/Texture.h"

#include "engine/core/Log.h"
#include "engine/core/Macros.h"
#include "engine/platform/Files.h"

namespace engine {

Texture::Texture(Image image, std::string key) : m_image(std::move(image)), m_key(std::move(key)) {}

Texture* Texture::create(Image image, std::string key)
{
    auto* texture = new Texture(std::move(image), std::move(key));
    texture->autorelease();
    return texture;
}

void Texture::set_parameters(Filter min_filter, Filter mag_filter, Wrap wrap_s, Wrap wrap_t)
{
    m_min_filter = min_filter;
    m_mag_filter = mag_filter;
    m_wrap_s = wrap_s;
    m_wrap_t = wrap_t;
}

} // namespace engine

namespace engine {

TextureCache& TextureCache::shared()
{
    // Never destroyed: nodes released during static teardown may still ask for it.
    static auto* cache = new TextureCache;
    return *cache;
}

TextureCache::~TextureCache()
{
    clear();
}

Texture* TextureCache::get(std::string_view name) const
{
    if (auto it = m_textures.find(name); it != m_textures.end())
        return it->second;
    std::string full_path = Files::shared().full_path(name);
    if (full_path.empty())
        return nullptr;
    auto it = m_textures.find(full_path);
    return it == m_textures.end() ? nullptr : it->second;
}

Texture* TextureCache::add_image(std::string_view name)
{
    ENGINE_FAIL_IF(name.empty(), nullptr, "TEXTURE: empty image name");
    if (auto it = m_textures.find(name); it != m_textures.end())
        return it->second;
    std::string full_path = Files::shared().full_path(name);
    if (full_path.empty()) {
        log_format(LogLevel::Warning, "TEXTURE: image %.*s not found", static_cast<int>(name.size()), name.data());
        return nullptr;
    }
    // Several names can resolve to one path. A relative name misses the first lookup even when its
    // file is loaded, because the entry sits under the full path.
    if (auto it = m_textures.find(full_path); it != m_textures.end())
        return it->second;
    auto image = load_image(full_path);
    if (image.is_error()) {
        log_format(LogLevel::Warning, "TEXTURE: %s", image.error().message.c_str());
        return nullptr;
    }
    Texture* texture = Texture::create(image.release_value(), full_path);
    // create() returns an autoreleased texture; this extra reference is the cache's own and keeps
    // it alive after the pool lets go.
    texture->retain();
    m_textures.emplace(std::move(full_path), texture);
    return texture;
}

Texture* TextureCache::add_image(Image image, const std::string& key)
{
    ENGINE_FAIL_IF(key.empty(), nullptr, "TEXTURE: generated image without a key");
    Texture* texture = Texture::create(std::move(image), key);
    texture->retain();
    auto [it, inserted] = m_textures.try_emplace(key, texture);
    // try_emplace() leaves an existing entry untouched, so the cache's reference to the old
    // texture is given up here and the pointer swapped under the same key.
    if (!inserted) {
        it->second->release();
        it->second = texture;
    }
    return texture;
}

void TextureCache::remove(std::string_view name)
{
    auto it = m_textures.find(name);
    if (it == m_textures.end()) {
        std::string full_path = Files::shared().full_path(name);
        if (full_path.empty())
            return;
        it = m_textures.find(full_path);
        if (it == m_textures.end())
            return;
    }
    // Saved first because erase() invalidates the iterator.
    Texture* texture = it->second;
    m_textures.erase(it);
    texture->release();
}

void TextureCache::remove_unused()
{
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // One reference is the cache's own; an autoreleased-but-unowned new texture has two.
        if (it->second->reference_count() == 1 && !ReleasePool::current().contains(it->second)) {
            it->second->release();
            // erase() returns the next entry, so the loop goes on from a valid iterator.
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::clear()
{
    // The map is emptied before the first release, so a call back into the cache during the loop
    // finds no entry that is going away.
    auto textures = std::move(m_textures);
    m_textures.clear();
    for (auto& [key, texture] : textures)
        texture->release();
}

} // namespace engine
