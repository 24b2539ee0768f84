/*
 * Turns a frame list and its image into named sprite frames and keeps them in a map from name to
 * frame. Loading reads the text, gets the texture, parses the lines, then checks each entry
 * against the image's size before a frame is made. The map holds one reference to each frame,
 * taken on insertion and given back when the entry is replaced, removed or cleared.
 */
#include "engine/media/SpriteFrame.h"

#include "engine/core/Log.h"
#include "engine/core/Macros.h"
#include "engine/media/FrameList.h"
#include "engine/platform/Files.h"

#include <set>

namespace engine {

// The untrimmed size starts as the rect's own size, so a frame without trim data counts as uncut.
SpriteFrame::SpriteFrame(Texture* texture, Rect rect)
    : m_texture(texture), m_rect(rect), m_original_size(rect.size)
{
}

SpriteFrame* SpriteFrame::create(Texture* texture, Rect rect)
{
    ENGINE_FAIL_IF(!texture, nullptr, "FRAMES: sprite frame without a texture");
    auto* frame = new SpriteFrame(texture, rect);
    frame->autorelease();
    return frame;
}

SpriteFrameCache& SpriteFrameCache::shared()
{
    // Never destroyed, like the texture cache: late releases during teardown still find it.
    static auto* cache = new SpriteFrameCache;
    return *cache;
}

SpriteFrameCache::~SpriteFrameCache()
{
    clear();
}

namespace {

// Only a dot after the last slash counts as an extension: "ui/icons.txt" gives "ui/icons.png",
// while "ui.v2/icons" gives "ui.v2/icons.png".
std::string default_image_name(std::string_view list_file)
{
    std::string name(list_file);
    std::size_t slash = name.find_last_of('/');
    std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        name.erase(dot);
    return name + ".png";
}

// Tests the far edges only, because parse_line has already refused negative positions. Touching
// the edge is allowed: x 60 with width 4 fits a 64 pixel wide image.
bool inside(const Rect& rect, const Texture& texture)
{
    return rect.max_x() <= static_cast<float>(texture.pixels_wide()) && rect.max_y() <= static_cast<float>(texture.pixels_high());
}

} // namespace

Result<void> SpriteFrameCache::add_frames(std::string_view list_file, std::string_view image_file)
{
    // Both failures return before the map is touched. Past them, bad entries only log a warning
    // and the call still succeeds.
    auto text = Files::shared().read(list_file);
    if (text.is_error())
        return Error::with_message("FRAMES: cannot read frame list " + std::string(list_file) + ": " + text.error().message);
    std::string image_name = image_file.empty() ? default_image_name(list_file) : std::string(image_file);
    Texture* texture = TextureCache::shared().add_image(image_name);
    if (!texture)
        return Error::with_message("FRAMES: frame list " + std::string(list_file) + " has no usable image " + image_name);

    const std::string list_name(list_file);
    auto report = [&](int line, const std::string& message) {
        log_format(LogLevel::Warning, "FRAMES: %s:%d: %s", list_name.c_str(), line, message.c_str());
    };
    ParsedFrameList list = parse_frame_list(text.value());
    for (const auto& problem : list.problems)
        report(problem.line, problem.message);

    std::set<std::string, std::less<>> seen;
    for (const auto& entry : list.entries) {
        if (!seen.insert(entry.name).second) {
            report(entry.line, "frame \"" + entry.name + "\" defined again; the first definition stays");
            continue;
        }
        if (!inside(entry.rect, *texture)) {
            report(entry.line, "frame \"" + entry.name + "\" lies outside the " + std::to_string(texture->pixels_wide())
                                   + "x" + std::to_string(texture->pixels_high()) + " image " + image_name);
            continue;
        }
        // Unlike add(), a name already cached keeps its frame, without a warning, so loading a
        // list twice changes nothing.
        if (m_frames.contains(entry.name))
            continue;
        SpriteFrame* frame = SpriteFrame::create(texture, entry.rect);
        if (entry.trim)
            frame->set_trim(entry.trim->original_size, entry.trim->offset);
        // create() returns an autoreleased frame; this reference keeps it alive in the map.
        frame->retain();
        m_frames.emplace(entry.name, frame);
    }
    return {};
}

void SpriteFrameCache::add(const std::string& name, SpriteFrame* frame)
{
    ENGINE_FAIL_IF_VOID(name.empty() || !frame, "FRAMES: add needs a name and a frame");
    // Retained before the old frame is released, so adding the same frame again under its name
    // cannot destroy it.
    frame->retain();
    auto [it, inserted] = m_frames.try_emplace(name, frame);
    if (!inserted) {
        it->second->release();
        it->second = frame;
    }
}

// The caller gets no reference of its own; an unknown name gives null.
SpriteFrame* SpriteFrameCache::get(std::string_view name) const
{
    auto it = m_frames.find(name);
    return it == m_frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::remove(std::string_view name)
{
    auto it = m_frames.find(name);
    if (it == m_frames.end())
        return;
    // The entry goes first, so code run by the release no longer finds the frame here.
    SpriteFrame* frame = it->second;
    m_frames.erase(it);
    frame->release();
}

void SpriteFrameCache::clear()
{
    // Emptying the map before releasing keeps the loop valid even if a release calls back into the
    // cache.
    auto frames = std::move(m_frames);
    m_frames.clear();
    for (auto& [name, frame] : frames)
        frame->release();
}

} // namespace engine
