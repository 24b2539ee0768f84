/*
 * Plays a list of frames on a sprite. runFrames rebuilds two lists, cached frames and file names,
 * and shows index 0; update then adds up frame time and steps the index through setActFrame. Names
 * are looked up in the cache once, when they are added, so addPlist has to run before runFrames.
 */
#include "GameLib/Game/Widget/AnimationWidget.h"

#include "GameLib/Game/FV/FvAssert.h"
#include "GameLib/Game/Script/UtilityParse.h"
#include "engine/core/Log.h"
#include "engine/media/SpriteFrame.h"

#include <limits>

namespace {

// The frame names of a "prefix:first:last:suffix[:unused]" pattern; none for any other text.
std::vector<std::string> namesOfPattern(const std::string& pattern)
{
    // "a_:1:3:.png" gives a_1.png, a_2.png and a_3.png.
    std::vector<std::string> fields = utility::split(pattern, ":");
    if (fields.size() != 4 && fields.size() != 5)
        return {};
    // Counted in 64 bits: a last index at the top of the int range must still end the loop.
    const long long first = utility::parseInt(fields[1]);
    const long long last = utility::parseInt(fields[2]);
    std::vector<std::string> names;
    // A first index above the last gives no names, so runFrames takes the pattern for an image
    // file.
    for (long long i = first; i <= last; ++i)
        names.push_back(fields[0] + std::to_string(i) + fields[3]);
    return names;
}

} // namespace

AnimationWidget::AnimationWidget() = default;
AnimationWidget::~AnimationWidget() = default;

AnimationWidget* AnimationWidget::createAnimation()
{
    AnimationWidget* widget = engine::create_node<AnimationWidget>();
    widget->schedule_update();
    return widget;
}

void AnimationWidget::addFrame(const std::string& name)
{
    FV_ASSERT(!name.empty(), "frame name error");
    // The list holds its own reference to a cached frame.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::shared().get(name))
        m_kFrames.emplace_back(frame);
    else
        m_kFrameFiles.push_back(name);
}

void AnimationWidget::addPlist(const std::string& plistFile, const std::string& imgFile)
{
    // A failed load is only logged; addFrame then treats names the cache lacks as image files.
    auto added = engine::SpriteFrameCache::shared().add_frames(plistFile, imgFile);
    if (added.is_error())
        engine::log_format(engine::LogLevel::Warning, "SKIN: frame list '%s' not loaded: %s", plistFile.c_str(),
                           added.error().message.c_str());
}

void AnimationWidget::runFrames(const std::string& pattern)
{
    if (pattern.empty())
        return;
    // Both lists go, because a single cached frame left over would keep new file names from being
    // counted.
    m_kFrames.clear();
    m_kFrameFiles.clear();
    std::vector<std::string> names = namesOfPattern(pattern);
    if (names.empty()) {
        // A still image: nothing animates.
        if (!set_texture(std::string_view(pattern)))
            FV_ASSERT_FAILED("");
        return;
    }
    for (const std::string& name : names)
        addFrame(name);
    setActFrame(0);
    // A run that ended without looping left the widget hidden. While the delay lasts, the next
    // update hides it again.
    set_visible(true);
}

void AnimationWidget::setIntervalTime(float fTime)
{
    FV_ASSERT(fTime > 0.0f, "time error");
    m_fIntervalTime = fTime;
}

int AnimationWidget::getFrameCout() const
{
    return static_cast<int>(m_kFrames.empty() ? m_kFrameFiles.size() : m_kFrames.size());
}

void AnimationWidget::setActFrame(int iIndex)
{
    m_iActFrame = iIndex;
    if (iIndex >= 0 && static_cast<std::size_t>(iIndex) < m_kFrames.size()) {
        set_sprite_frame(m_kFrames[static_cast<std::size_t>(iIndex)].get());
        return;
    }
    if (iIndex >= 0 && static_cast<std::size_t>(iIndex) < m_kFrameFiles.size()) {
        if (!set_texture(std::string_view(m_kFrameFiles[static_cast<std::size_t>(iIndex)])))
            FV_ASSERT_FAILED("");
        return;
    }
    FV_ASSERT_FAILED("");
}

void AnimationWidget::update(float dt)
{
    // The delay counts once, from creation: it is never reset.
    m_fDelayPast += dt;
    if (m_fDelayPast < m_fDelayTime) {
        set_visible(false);
        return;
    }
    m_fFrameTime += dt;
    const int count = getFrameCout();
    if (m_fFrameTime < m_fIntervalTime || count == 0)
        return;
    set_visible(true);
    // Set to zero, not reduced by the interval, so one update moves at most one frame: 0.05 s at
    // an interval of 1/60 s still advances by one.
    m_fFrameTime = 0.0f;
    // An ended run keeps counting, so the index stops at the top of the int range instead of
    // overflowing.
    if (m_iActFrame < std::numeric_limits<int>::max())
        ++m_iActFrame;
    // With three frames the index runs 0, 1, 2; at 3 the widget hides, or starts again at 0 when
    // looping.
    if (m_iActFrame >= count && !m_bLoop) {
        // Ended: every later interval lands here again and keeps it hidden.
        set_visible(false);
        return;
    }
    if (m_iActFrame >= count)
        m_iActFrame = 0;
    setActFrame(m_iActFrame);
}
