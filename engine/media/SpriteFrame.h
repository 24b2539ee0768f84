#pragma once
// Sprite frames: a named rectangle of a texture, and the frame cache filled from frame lists.
// The frame-list file format: engine/media/FRAME_LIST_FORMAT.md (reader and writer in
// engine/media/FrameList.h).

#include "engine/core/Geometry.h"
#include "engine/core/Ref.h"
#include "engine/core/Result.h"
#include "engine/media/Texture.h"

#include <map>
#include <string>
#include <string_view>

namespace engine {

class SpriteFrame : public Ref {
public:
    // rect in texture pixels, y counted from the top row of the image. Autoreleased; null (with a
    // log line) without a texture. The frame retains its texture.
    static SpriteFrame* create(Texture* texture, Rect rect);

    Texture* texture() const { return m_texture.get(); }
    const Rect& rect() const { return m_rect; }
    // Untrimmed size and the offset of the trimmed rect's centre from the untrimmed centre.
    const Size& original_size() const { return m_original_size; }
    const Vec2& offset() const { return m_offset; }
    void set_trim(Size original_size, Vec2 offset)
    {
        m_original_size = original_size;
        m_offset = offset;
    }

private:
    SpriteFrame(Texture* texture, Rect rect);

    RefPtr<Texture> m_texture;
    Rect m_rect;
    Size m_original_size;
    Vec2 m_offset;
};

// Frames by name. The cache retains what it holds until it is removed or cleared. Main thread.
class SpriteFrameCache {
public:
    static SpriteFrameCache& shared();
    ~SpriteFrameCache();

    // Reads a frame list and its image (resource names) and adds every frame it names. A frame
    // name already in the cache keeps its first frame. Malformed lines, rects outside the image
    // and repeated names are logged with file and line and skipped. An empty image name means the
    // list's name with the extension ".png". Fails (adding nothing) when the list or the image
    // cannot be read.
    Result<void> add_frames(std::string_view list_file, std::string_view image_file);
    // Adds or replaces the frame of a name (an explicit add is deliberate; lists never replace).
    void add(const std::string& name, SpriteFrame* frame);
    SpriteFrame* get(std::string_view name) const;
    void remove(std::string_view name);
    void clear();
    std::size_t size() const { return m_frames.size(); }

private:
    std::map<std::string, SpriteFrame*, std::less<>> m_frames;
};

} // namespace engine
